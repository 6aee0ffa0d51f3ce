#include "ui/language.h"
#include "ui/transferlogwindow.h"

#include "engine/transfer.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Frames need no receiver here: the log hears of them from the transfer, and answers come in
// through Session::poll.
class NullLink : public engine::SerialLink {
public:
    void send(const std::uint8_t *, std::size_t) override {}
};

// The last byte is the XOR of the bytes between it and FA: 11 with five zeros gives 11. The same
// rule gives 92 for the frame of slot 0 below.
const QByteArray kAck = QByteArray::fromHex("FA11000000000011");

// 09:15:30 on 18 December 2026, here.
const QDateTime kSendPressed(QDate(2026, 12, 18), QTime(9, 15, 30));

// An upload of the file in use, in a folder of its own, watched by a log on
// a clock that moves only when told, and the window following the log; Send
// was pressed at kSendPressed.
struct Session {
    QTemporaryDir folder;
    engine::Configuration config;
    NullLink link;
    engine::UploadTransfer transfer{config, link};
    engine::TransferLog::Clock::time_point now{std::chrono::hours(1)};
    engine::TransferLog log{[this] { return now; }, engine::TransferLog::kDefaultBound,
                            [] {
                                return std::chrono::system_clock::time_point(
                                    std::chrono::milliseconds(kSendPressed.toMSecsSinceEpoch()));
                            }};
    const QString fileInUse = folder.filePath(QStringLiteral("roof.dat"));

    Session()
    {
        transfer.addObserver(log);
        log.setFileInUse(fileInUse.toStdString());
        log.setPortInUse("COM1 (/dev/ttyUSB0)");
    }
    void poll(const QByteArray &bytes)
    {
        now += 50ms;
        transfer.CPDReceiveData(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                static_cast<int>(bytes.size()));
    }
};

// Reads the text on screen, not the log's records. It has no final line break, while copied and
// saved text does, hence the newline added in the comparisons.
QStringList linesOf(const ui::TransferLogWindow &window)
{
    return window.findChild<QPlainTextEdit *>(QStringLiteral("TransferLogLines"))->toPlainText().split(u'\n');
}

}  // namespace

class TestTransferLogWindow : public QObject {
    Q_OBJECT
private slots:
    void linesAppearAsTheUploadRuns();
    void copyTakesTheLines();
    void saveWritesTheWholeLog();
    void everyLineInTheLanguageInEffect();
    void failedSaveSaysWhyAndKeepsTheLog();
    void saveIntoAFolderNamedInAnotherEncoding();
    void windowAndLogGoInEitherOrder();
};

// Records kept before the window opens are shown, and each one after as it
// comes, one line each, with its time, direction, meaning and bytes.
void TestTransferLogWindow::linesAppearAsTheUploadRuns()
{
    Session session;
    session.log.portEvent(engine::PortEvent::Opened, "open at %1 baud", {"9600"});
    ui::TransferLogWindow window(session.log);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Transfer log"));
    QVERIFY(!window.isModal());

    session.transfer.Start();
    session.poll(QByteArray::fromHex("0055") + kAck);
    session.poll(QByteArray::fromHex("FA11000000000012"));
    const QStringList expected{
        QStringLiteral("       0 ms  port      opened: open at 9600 baud"),
        QStringLiteral("upload 1 started at 09:15:30 with %1").arg(session.fileInUse),
        QStringLiteral("       0 ms  sent      frame of slot 0: FA 10 00 2E 8F 5F 7C 92"),
        QStringLiteral("      50 ms  received  discarded, not an acknowledgement: 00 55"),
        QStringLiteral("      50 ms  received  acknowledgement: FA 11 00 00 00 00 00 11"),
        QStringLiteral("      50 ms  sent      frame of slot 1: FA 10 04 2E 8F 5F 7C 96"),
        QStringLiteral("     100 ms  received  discarded, damaged checksum: FA 11 00 00 00 00 00 12"),
    };
    QCOMPARE(linesOf(window), expected);

    session.now += 2s;
    session.log.portEvent(engine::PortEvent::Lost, "connection lost (the device was unplugged or closed)");
    session.transfer.Abandon();
    QCOMPARE(linesOf(window).mid(expected.size()),
             QStringList(
                 {QStringLiteral("    2100 ms  port      lost: connection lost (the device was unplugged or closed)"),
                  QStringLiteral("    2100 ms  upload    upload 1 ended with its port (lost, closed or opened "
                                 "again): 2 frames sent, 1 acknowledgements, 10 bytes discarded, 2100 ms")}));
}

// Lines selected and Ctrl+C copy those lines; Copy all takes the whole log
// with the summary of the upload that still waits.
void TestTransferLogWindow::copyTakesTheLines()
{
    Session session;
    ui::TransferLogWindow window(session.log);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    session.transfer.Start();
    session.poll(kAck);

    auto *lines = window.findChild<QPlainTextEdit *>(QStringLiteral("TransferLogLines"));
    lines->setFocus();
    QTextCursor cursor = lines->textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
    lines->setTextCursor(cursor);
    QApplication::clipboard()->clear();
    QTest::keyClick(lines, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text().split(QChar::ParagraphSeparator).join(u'\n'),
             linesOf(window).mid(0, 2).join(u'\n') + u'\n');

    window.findChild<QPushButton *>(QStringLiteral("CopyAll"))->click();
    const QString all = QApplication::clipboard()->text();
    QCOMPARE(all, window.text());
    QVERIFY(all.section(u'\n', 3).startsWith(linesOf(window).join(u'\n') + u'\n'));
    QVERIFY(all.endsWith(
        QStringLiteral("upload 1 still waiting for the acknowledgement of slot 1: 2 frames sent, 1 acknowledgements, "
                       "0 bytes discarded, 50 ms\n")));
}

// Alt+S asks where, offering the dated name beside the file in use, and
// writes in UTF-8 what support needs first: the program's version, when, the
// file and the port in use; then every line.
void TestTransferLogWindow::saveWritesTheWholeLog()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("log.txt"));
    Session session;
    session.log.portEvent(engine::PortEvent::OpenFailed, "could not be opened (%1)", {"kein Zugriff – no permission"});
    ui::TransferLogWindow window(session.log);
    QString offered;
    window.setSavePathChooser([&](QWidget *, const QString &suggested) {
        offered = suggested;
        return path;
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    session.transfer.Start();
    for (int slot = 0; slot < engine::kSlotCount; ++slot)
        session.poll(kAck);

    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    // A mnemonic clicks its button after a moment, as a click is shown.
    QTRY_VERIFY(QFileInfo::exists(path));
    QVERIFY(QRegularExpression(QStringLiteral("^velmora-transfer-\\d{4}-\\d{2}-\\d{2}-\\d{4}\\.txt$"))
                .match(QFileInfo(offered).fileName())
                .hasMatch());
    QCOMPARE(QFileInfo(offered).absolutePath(), session.folder.path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    const QStringList top = saved.split(u'\n').mid(0, 3);
    QVERIFY2(QRegularExpression(QStringLiteral("^Velmora Downloader %1, transfer log of \\d{4}-\\d{2}-\\d{2} "
                                               "\\d{2}:\\d{2}:\\d{2}$")
                                    .arg(QRegularExpression::escape(QStringLiteral(VELMORA_VERSION))))
                 .match(top.at(0))
                 .hasMatch(),
             qPrintable(top.at(0)));
    QCOMPARE(top.mid(1), QStringList({QStringLiteral("file in use: %1").arg(session.fileInUse),
                                      QStringLiteral("port in use: COM1 (/dev/ttyUSB0)")}));
    QCOMPARE(saved.section(u'\n', 3), linesOf(window).join(u'\n') + u'\n');
    QCOMPARE(saved.count(u'\n'), 3 + 1 + 1 + 2 * engine::kSlotCount + 1);
    QVERIFY(saved.contains(QStringLiteral("could not be opened: could not be opened (kein Zugriff – no permission)")));
    QVERIFY(saved.contains(QStringLiteral("\nupload 1 started at 09:15:30 with %1\n").arg(session.fileInUse)));
    QVERIFY(
        saved.endsWith(QStringLiteral("complete: 64 frames sent, 64 acknowledgements, 0 bytes discarded, 3200 ms\n")));
    QVERIFY(!window.findChild<QMessageBox *>());

    QCOMPARE(ui::TransferLogWindow::suggestedFileName(QDateTime(QDate(2026, 3, 4), QTime(9, 5))),
             QStringLiteral("velmora-transfer-2026-03-04-0905.txt"));
}

// The window, the lines it shows and what it saves all speak the language
// chosen, the port's own words among them, and speak it again once another
// is chosen.
void TestTransferLogWindow::everyLineInTheLanguageInEffect()
{
    Session session;
    session.log.portEvent(engine::PortEvent::Opened, "open at %1 baud", {"9600"});
    session.transfer.Start();
    session.poll(kAck);
    ui::TransferLogWindow window(session.log);
    ui::Language language;
    struct Said {
        ui::Language::Choice choice;
        QString title, port, heading, fileInUse;
    };
    // The direction's column is as wide as the longest of its words in the
    // language in effect.
    const QList<Said> steps{
        {ui::Language::Choice::Turkish, "Aktarım kaydı", "       0 ms  port     açıldı: 9600 baud ile açık",
         "yükleme 1 başladı, saat 09:15:30, dosya %1", "kullanılan dosya: %1"},
        {ui::Language::Choice::English, "Transfer log", "       0 ms  port      opened: open at 9600 baud",
         "upload 1 started at 09:15:30 with %1", "file in use: %1"},
    };
    for (const Said &said : steps) {
        language.apply(said.choice);
        QTRY_COMPARE(window.windowTitle(), said.title);
        QCOMPARE(linesOf(window).mid(0, 2), QStringList({said.port, said.heading.arg(session.fileInUse)}));
        QCOMPARE(window.text().section(u'\n', 1, 1), said.fileInUse.arg(session.fileInUse));
        QVERIFY(window.text().section(u'\n', 3).startsWith(linesOf(window).join(u'\n')));
    }
}

// A save that cannot be made says why, writes nothing, and keeps every line
// for a save elsewhere; a cancelled save does nothing at all.
void TestTransferLogWindow::failedSaveSaysWhyAndKeepsTheLog()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("gone/log.txt"));
    Session session;
    ui::TransferLogWindow window(session.log);
    QString answer;
    window.setSavePathChooser([&](QWidget *, const QString &) { return answer; });
    window.show();
    session.transfer.Start();
    session.poll(kAck);
    const QStringList before = linesOf(window);

    QVERIFY(!window.save());
    QVERIFY(!window.findChild<QMessageBox *>());

    answer = missing;
    QVERIFY(!window.save());
    auto *box = window.findChild<QMessageBox *>(QStringLiteral("SaveFailed"));
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QVERIFY2(box->text().contains(QDir::toNativeSeparators(folder.filePath(QStringLiteral("gone")))) &&
                 box->text().contains(QStringLiteral("does not exist")),
             qPrintable(box->text()));
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(linesOf(window), before);
    box->close();

    answer = folder.filePath(QStringLiteral("log.txt"));
    QVERIFY(window.save());
    QFile file(answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).section(u'\n', 3).startsWith(before.join(u'\n') + u'\n'));
}

// A folder whose name is Latin-1 bytes, that of the file in use, which the
// dialog is offered and hands back as Qt shows it, with U+FFFD for the byte:
// the log goes into that folder, twice.
void TestTransferLogWindow::saveIntoAFolderNamedInAnotherEncoding()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16, never bytes of another encoding");
#else
    QTemporaryDir dir;
    const std::filesystem::path folder = std::filesystem::path(QFile::encodeName(dir.path()).toStdString()) / "caf\xE9";
    QVERIFY(std::filesystem::create_directory(folder));
    const QString shown = QFile::decodeName(QByteArray::fromStdString(folder.native()));
    Session session;
    session.log.setFileInUse(folder / "site.dat");
    ui::TransferLogWindow window(session.log);
    QString answer = shown + QStringLiteral("/log.txt");
    QString offered;
    window.setSavePathChooser([&](QWidget *, const QString &suggested) {
        offered = suggested;
        return answer;
    });
    session.transfer.Start();
    session.poll(kAck);
    QVERIFY(window.save());
    QVERIFY(window.save());
    QCOMPARE(QFileInfo(offered).absolutePath(), shown);
    QVERIFY(std::filesystem::is_regular_file(folder / "log.txt"));
    QVERIFY(!window.findChild<QMessageBox *>());
    std::filesystem::remove_all(folder);
#endif
}

// A window closed and deleted while uploads go on, and a window that outlives
// its log, as a child window outlives its owner's members.
void TestTransferLogWindow::windowAndLogGoInEitherOrder()
{
    Session session;
    delete new ui::TransferLogWindow(session.log);
    session.transfer.Start();
    session.poll(kAck);
    QCOMPARE(session.log.records().size(), std::size_t(4));

    auto log = std::make_unique<engine::TransferLog>();
    auto window = std::make_unique<ui::TransferLogWindow>(*log);
    log.reset();
    window.reset();
}

QTEST_MAIN(TestTransferLogWindow)
#include "tst_transferlogwindow.moc"
