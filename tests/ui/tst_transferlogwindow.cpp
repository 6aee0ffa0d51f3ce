#include "ui/stallnotice.h"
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

class NullLink : public engine::SerialLink {
public:
    void send(const std::uint8_t *, std::size_t) override {}
};

const QByteArray kAck = QByteArray::fromHex("FA11000000000011");

// An upload watched by a log on a clock that moves only when told, and the
// window following the log.
struct Session {
    engine::Configuration config;
    NullLink link;
    engine::UploadTransfer transfer{config, link};
    engine::TransferLog::Clock::time_point now{std::chrono::hours(1)};
    engine::TransferLog log{[this] { return now; }};

    Session() { transfer.addObserver(log); }
    void poll(const QByteArray &bytes)
    {
        now += 50ms;
        transfer.CPDReceiveData(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                static_cast<int>(bytes.size()));
    }
};

QStringList linesOf(const ui::TransferLogWindow &window)
{
    return window.findChild<QPlainTextEdit *>(QStringLiteral("TransferLogLines"))->toPlainText().split(u'\n');
}

}  // namespace

class TestTransferLogWindow : public QObject {
    Q_OBJECT
private slots:
    void stallText_data();
    void stallText();
    void linesAppearAsTheUploadRuns();
    void copyTakesTheLines();
    void saveWritesTheWholeLog();
    void failedSaveSaysWhyAndKeepsTheLog();
    void saveIntoAFolderNamedInAnotherEncoding();
    void windowAndLogGoInEitherOrder();
};

void TestTransferLogWindow::stallText_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("damaged");
    QTest::addColumn<QString>("text");
    const QString advice = QStringLiteral("check the cable and the meter, then press Send to start over");
    // clang-format off
    QTest::newRow("no damaged answers") << 12 << 2 << 0
        << QStringLiteral("sending slot 12 of 63: no answer from the meter for 2 s; ") + advice;
    QTest::newRow("one damaged answer") << 0 << 17 << 1
        << QStringLiteral("sending slot 0 of 63: no answer from the meter for 17 s; ") + advice +
               QStringLiteral("; 1 damaged answer ignored");
    QTest::newRow("three damaged answers") << 63 << 125 << 3
        << QStringLiteral("sending slot 63 of 63: no answer from the meter for 125 s; ") + advice +
               QStringLiteral("; 3 damaged answers ignored");
    // clang-format on
}

void TestTransferLogWindow::stallText()
{
    QFETCH(int, slot);
    QFETCH(int, seconds);
    QFETCH(int, damaged);
    QFETCH(QString, text);
    QCOMPARE(ui::stallText(engine::Stall{slot, seconds, damaged}), text);
}

// Records kept before the window opens are shown, and each one after as it
// comes, one line each, with its time, direction, meaning and bytes.
void TestTransferLogWindow::linesAppearAsTheUploadRuns()
{
    Session session;
    session.log.portEvent(engine::PortEvent::Opened, "open at 9600 baud");
    ui::TransferLogWindow window(session.log);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Transfer log"));
    QVERIFY(!window.isModal());

    session.transfer.Start();
    session.poll(QByteArray::fromHex("0055") + kAck);
    session.poll(QByteArray::fromHex("FA11000000000012"));
    const QStringList expected{
        QStringLiteral("       0 ms  port      opened: open at 9600 baud"),
        QStringLiteral("       0 ms  sent      frame of slot 0: FA 10 00 2E 8F 5F 7C 92"),
        QStringLiteral("      50 ms  received  discarded, not an acknowledgement: 00 55"),
        QStringLiteral("      50 ms  received  acknowledgement: FA 11 00 00 00 00 00 11"),
        QStringLiteral("      50 ms  sent      frame of slot 1: FA 10 04 2E 8F 5F 7C 96"),
        QStringLiteral("     100 ms  received  discarded, damaged checksum: FA 11 00 00 00 00 00 12"),
    };
    QCOMPARE(linesOf(window), expected);

    session.now += 2s;
    session.log.portEvent(engine::PortEvent::Lost, "the device was removed");
    session.transfer.Abandon();
    QCOMPARE(linesOf(window).mid(expected.size()),
             QStringList({QStringLiteral("    2100 ms  port      lost: the device was removed"),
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
    QVERIFY(all.startsWith(linesOf(window).join(u'\n') + u'\n'));
    QVERIFY(all.endsWith(
        QStringLiteral("upload 1 still waiting for the acknowledgement of slot 1: 2 frames sent, 1 acknowledgements, "
                       "0 bytes discarded, 50 ms\n")));
}

// Alt+S asks where, offering the dated name, and writes every line in UTF-8.
void TestTransferLogWindow::saveWritesTheWholeLog()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("log.txt"));
    Session session;
    session.log.portEvent(engine::PortEvent::OpenFailed, "kein Zugriff – no permission");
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
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    QCOMPARE(saved, linesOf(window).join(u'\n') + u'\n');
    QCOMPARE(saved.count(u'\n'), 1 + 2 * engine::kSlotCount + 1);
    QVERIFY(saved.contains(QStringLiteral("kein Zugriff – no permission")));
    QVERIFY(
        saved.endsWith(QStringLiteral("complete: 64 frames sent, 64 acknowledgements, 0 bytes discarded, 3200 ms\n")));
    QVERIFY(!window.findChild<QMessageBox *>());

    QCOMPARE(ui::TransferLogWindow::suggestedFileName(QDateTime(QDate(2026, 3, 4), QTime(9, 5))),
             QStringLiteral("velmora-transfer-2026-03-04-0905.txt"));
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
    QVERIFY(QString::fromUtf8(file.readAll()).startsWith(before.join(u'\n') + u'\n'));
}

// A folder whose name is Latin-1 bytes, which the dialog hands back as Qt
// shows it, with U+FFFD for the byte: the log goes into that folder, twice.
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
    QCOMPARE(session.log.records().size(), std::size_t(3));

    auto log = std::make_unique<engine::TransferLog>();
    auto window = std::make_unique<ui::TransferLogWindow>(*log);
    log.reset();
    window.reset();
}

QTEST_MAIN(TestTransferLogWindow)
#include "tst_transferlogwindow.moc"
