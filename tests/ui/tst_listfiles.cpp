// The window's transponder lists and sheet as a user meets them: File >
// Export list, Import list with its preview, and Export sheet as PDF, the
// files they write and what the window shows and sends after them. The
// file dialogs are stood in for by the paths the test chooses.
#include "engine/image.h"
#include "serial/commportdriver.h"
#include "settings/configfile.h"
#include "tests/serial/pseudoterminal.h"
#include "ui/listfiles.h"
#include "ui/maskedit.h"
#include "ui/main.h"
#include "ui/stringgrid.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <climits>
#include <functional>
#include <memory>

namespace {

// Expects bare LF line ends: a CR LF already in the input would come out as CR CR LF. The argument
// is a copy, so the caller's bytes stay as they were.
QByteArray crlf(QByteArray lines)
{
    return lines.replace("\n", "\r\n");
}

// A file that cannot be opened reads as empty, so a missing export shows up as a failed check of
// its contents.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes exactly as given, since the file is not opened in text mode. Leaving the
// function closes the file, so the window can read all of it afterwards.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The meter at the far end of the line: keeps the image the frames carry
// and acknowledges every frame.
class FakeMeter : public QObject {
public:
    // The meter has no thread of its own. It looks at the line every 2 ms from the event loop, so
    // it answers while a test waits in a QTRY macro and stands still while the test runs straight
    // on.
    explicit FakeMeter(PseudoTerminal &peer) : peer_(peer)
    {
        connect(&timer_, &QTimer::timeout, this, &FakeMeter::poll);
        timer_.start(2);
    }
    // Starts zeroed and is filled by address as frames arrive. It is kept from one upload to the
    // next, as is the frame count.
    engine::DeviceImage image{};
    int frames = 0;

private:
    void poll()
    {
        // A read may end in the middle of a frame. The rest waits in pending_ for the next poll,
        // and the loop below takes whole frames, of which one read may bring several.
        pending_ += peer_.readAll();
        while (pending_.size() >= engine::kFrameSize) {
            const QByteArray frame = pending_.left(engine::kFrameSize);
            pending_.remove(0, engine::kFrameSize);
            // Byte 2 is the address and bytes 3 to 6 are the data, so a frame with address 8 sets
            // image[8] to image[11]. Without the cast an address of 0x80 or more would turn
            // negative where char is signed. 64 such frames carry 256 bytes, as many as a one-byte
            // address can name.
            const int address = static_cast<std::uint8_t>(frame.at(2));
            for (int index = 0; index < 4; ++index)
                image[static_cast<std::size_t>(address + index)] = static_cast<std::uint8_t>(frame.at(3 + index));
            ++frames;
            // Sent after the bytes are stored and counted, so whoever sees the acknowledgement
            // finds the image up to date.
            const engine::Frame ack = engine::AckFrame();
            QVERIFY(peer_.write(QByteArray(reinterpret_cast<const char *>(ack.data()), engine::kFrameSize)));
        }
    }
    PseudoTerminal &peer_;
    QTimer timer_;
    QByteArray pending_;
};

// Runs answer on the first modal window that opens.
class ModalAnswer : public QObject {
public:
    // Has to exist before the action is triggered: the modal dialog holds up trigger() until it
    // closes, and this timer goes on running in the dialog's own event loop.
    explicit ModalAnswer(std::function<void(QWidget *)> answer) : answer_(std::move(answer))
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || answered)
                return;
            // Set before the answer runs, because an answer may start an event loop itself and the
            // next tick would then run it a second time.
            answered = true;
            answer_(modal);
        });
        timer_.start(10);
    }
    // Tests check this afterwards: the checks inside an answer prove nothing if no window opened
    // and the answer never ran.
    bool answered = false;

private:
    std::function<void(QWidget *)> answer_;
    QTimer timer_;
};

// A cell without an item gives an empty text instead of being left out, so every text keeps the
// position of its column.
QStringList rowOf(const QTableWidget *table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

// The last "-" makes pdftotext write to its standard output. A failure comes back as text too, so
// the caller's search fails and prints the reason along with it.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("pdftotext failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A list as a spreadsheet on a Turkish or German system saves it: UTF-8
// with its mark, semicolons, CR LF; satellite 2 renamed, its first
// transponder changed, and a row for a fifth transponder.
const QByteArray kExcelList = "\xEF\xBB\xBF"
                              "satellite;name;tp;frequency;polarisation;symbol_rate\r\n"
                              "2;HOT BIRD;;;;\r\n"
                              "2;;1;11000;H;27500\r\n"
                              "3;;5;11000;;\r\n";

}  // namespace

// Each test calls start() for a window on a fresh site file, puts the paths for the coming dialogs
// into choices, and triggers a menu action. Windows that open on the way are closed by a
// ModalAnswer set up beforehand. The test then compares the files, the grids, the status line and,
// after an upload, the image the FakeMeter has gathered.
class TestListFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void exportWritesWhatTheWindowShows_data();
    void exportWritesWhatTheWindowShows();
    void importShowsThePreviewAndTakesTheGoodRows();
    void importCancelledChangesNothing();
    void importOfAFileRefusedWholeChangesNothing_data();
    void importOfAFileRefusedWholeChangesNothing();
    void previewSpeaksTheLanguageInEffect();
    void sheetHoldsTheWindowAndTheLastUpload();

private:
    // options: config.dat's lines before its port list.
    void start(const QByteArray &options = {});
    QAction *action(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    TStringGrid *grid(const char *name) const { return form->findChild<TStringGrid *>(QString::fromLatin1(name)); }
    QString status() const { return form->findChild<QLabel *>(QStringLiteral("StatusLine"))->text(); }
    void send(FakeMeter &meter, int frames);

    // Listed in the order they are built. The form gets the driver as a plain pointer, so cpd must
    // outlive it.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<PseudoTerminal> peer;
    std::unique_ptr<TCommPortDriver> cpd;
    std::unique_ptr<TForm1> form;
    QString site;  // the file in use, in a folder of its own
    // What the next dialog returns, and the filter it has chosen ("" keeps the one offered).
    QStringList choices;
    QString filterChosen;
    QStringList captions;
    QStringList starts;
    QStringList filtersOffered;
};

void TestListFiles::init()
{
    dir = std::make_unique<QTemporaryDir>();
    peer = std::make_unique<PseudoTerminal>();
    QVERIFY(peer->isValid());
    cpd = std::make_unique<TCommPortDriver>();
    // The port map gives COM1 the path of the pseudo-terminal, so what the window sends to COM1
    // arrives at peer.
    writeFile(dir->filePath(QStringLiteral("config.dat")),
              crlf("[PORTMAP]\nCOM1=" + peer->devicePath().toUtf8() + "\n"));
    // The folder has to be there before the site file, as QFile creates no folders. Being apart
    // from config.dat, it also shows which of the two files a dialog takes its starting folder
    // from.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sites")));
    site = dir->filePath(QStringLiteral("sites/site.dat"));
    writeFile(site, crlf("[SATLIST]\nNO1=ASTRA\n[TPLIST1]\nFREQ1=12188\nPOL1=H\n"));
    // Qt Test runs all tests and data rows on one object, so what an earlier one recorded would
    // still be here.
    choices.clear();
    filterChosen.clear();
    captions.clear();
    starts.clear();
    filtersOffered.clear();
}

void TestListFiles::cleanup()
{
    // Taken down from the user to the used: the form before its driver, the driver before the far
    // end of its line. The folder goes last, since deleting the QTemporaryDir removes the files in
    // it.
    form.reset();
    cpd.reset();
    peer.reset();
    dir.reset();
}

void TestListFiles::start(const QByteArray &options)
{
    // config.dat is written again with the options in front, and this must happen before the form
    // is made from its path. Without options the file from init() stands.
    if (!options.isEmpty())
        writeFile(dir->filePath(QStringLiteral("config.dat")),
                  crlf(options + "[PORTMAP]\nCOM1=" + peer->devicePath().toUtf8() + "\n"));
    // The last argument reports no ports, so the devices of the machine running the test play no
    // part.
    form = std::make_unique<TForm1>(dir->filePath(QStringLiteral("config.dat")), cpd.get(), nullptr,
                                    [] { return std::vector<serial::PortInfo>{}; });
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->openFile(site.toStdString());
    // ASTRA comes from the site file, so this shows that the file was really opened before a test
    // goes on.
    QCOMPARE(grid("SG_SatList")->Cells(1, 1), QStringLiteral("ASTRA"));
    auto *lists = form->findChild<ui::ListFiles *>(QStringLiteral("ListFiles"));
    QVERIFY(lists);
    // Takes the place of the file dialog. It notes what it was offered, changes the filter if the
    // test asks for one, and hands out the paths in choices in turn. With none left it returns an
    // empty string, as QFileDialog does when cancelled. A caller without filters may pass no
    // selected, which is noted as an empty text.
    lists->chooseFile = [this](const QString &caption, const QString &start, const QStringList &, QString *selected,
                               const QString &) {
        captions << caption;
        starts << start;
        filtersOffered << (selected ? *selected : QString());
        if (selected && !filterChosen.isEmpty())
            *selected = filterChosen;
        return choices.isEmpty() ? QString() : choices.takeFirst();
    };
}

// The number of frames is the total since the meter was made, not that of this upload: a first
// upload of 64 waits for 64, a second one for 128.
void TestListFiles::send(FakeMeter &meter, int frames)
{
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("Button6")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(meter.frames, frames, 15000);
    // Waited for separately, because the window still has to read the last acknowledgement when
    // the meter has counted its frame.
    QTRY_VERIFY(status().endsWith(QStringLiteral("download complete")));
}

void TestListFiles::exportWritesWhatTheWindowShows_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<char>("separator");
    // The system's own: a decimal comma (as VELMORA_EXPECTED_SEPARATOR says
    // of the locale the test runs in) takes semicolons.
    const QByteArray expected = qgetenv("VELMORA_EXPECTED_SEPARATOR");
    // The empty filter keeps the one the dialog offers, so this row tests the default. With the
    // variable set to ";" it expects semicolons, and with the variable unset, commas.
    QTest::newRow("as the system's numbers") << QString() << (expected.isEmpty() ? ',' : expected.at(0));
    QTest::newRow("semicolons chosen") << QStringLiteral("CSV, semicolons (*.csv)") << ';';
    QTest::newRow("commas chosen") << QStringLiteral("CSV, commas (*.csv)") << ',';
}

void TestListFiles::exportWritesWhatTheWindowShows()
{
    QFETCH(QString, filter);
    QFETCH(char, separator);
    start();
    // A frequency typed and still in its editor is exported, as Save takes it.
    TStringGrid *tps = grid("SG_TPList");
    // item() takes the row first and Cells() the column first: item(2, 1) is Cells(1, 2), the
    // frequency of transponder 2.
    QTest::mouseClick(tps->viewport(), Qt::LeftButton, {}, tps->visualItemRect(tps->item(2, 1)).center());
    QTest::keyClick(tps, Qt::Key_Return);
    QVERIFY(tps->editor());
    // No Return follows, so the number is still in the editor and not yet in the cell when the
    // export starts.
    QTest::keyClicks(tps->editor(), QStringLiteral("12345"));

    const QString list = dir->filePath(QStringLiteral("list.csv"));
    choices = {list};
    filterChosen = filter;
    action("ExportListAction")->trigger();
    QCOMPARE(captions, QStringList{QStringLiteral("Export list")});
    QCOMPARE(starts, QStringList{QDir::toNativeSeparators(dir->filePath(QStringLiteral("sites")))});
    // The dialog offers the system's own first.
    if (filter.isEmpty())
        QCOMPARE(filtersOffered, QStringList{separator == ';' ? QStringLiteral("CSV, semicolons (*.csv)")
                                                              : QStringLiteral("CSV, commas (*.csv)")});

    const QByteArray bytes = readAll(list);
    const QByteArray sep(1, separator);
    const QByteArray header =
        "satellite" + sep + "name" + sep + "tp" + sep + "frequency" + sep + "polarisation" + sep + "symbol_rate\r\n";
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF" + header), bytes.left(80).constData());
    // One header line and a row for each of 8 satellites with 4 transponders: 1 + 8 * 4 = 33. The
    // same count of bare LF below shows that no line ends without its CR.
    QCOMPARE(bytes.count("\r\n"), 33);
    QCOMPARE(bytes.count('\n'), 33);
    // The CR LF in front ties the match to the start of a row. The satellite's name is repeated on
    // the row of each transponder, as the next check shows.
    QVERIFY2(bytes.contains("\r\n1" + sep + "ASTRA" + sep + "1" + sep + "12188" + sep + "H" + sep), bytes.constData());
    QVERIFY2(bytes.contains("\r\n1" + sep + "ASTRA" + sep + "2" + sep + "12345" + sep), bytes.constData());
    QCOMPARE(status(),
             QStringLiteral("COM1 (%1): exported %2").arg(peer->devicePath(), QDir::toNativeSeparators(list)));
}

// The preview lists the changes and the refused row; OK shows the good rows
// in the window, unsaved, and the next Send sends them.
void TestListFiles::importShowsThePreviewAndTakesTheGoodRows()
{
    start();
    FakeMeter meter(*peer);
    // The meter needs to hold something first, so that the import can make the window differ from
    // it and bring up the note checked below.
    send(meter, 64);

    const QString list = dir->filePath(QStringLiteral("excel.csv"));
    writeFile(list, kExcelList);
    choices = {list};
    QStringList changes;
    QStringList refused;
    QString title;
    // The answer runs inside trigger() below, while the lists it fills by reference are still in
    // scope.
    ModalAnswer answer([&](QWidget *modal) {
        title = modal->windowTitle();
        auto *changed = modal->findChild<QTableWidget *>(QStringLiteral("ImportChanges"));
        auto *refusals = modal->findChild<QTableWidget *>(QStringLiteral("ImportRefused"));
        QVERIFY(changed && refusals);
        for (int row = 0; row < changed->rowCount(); ++row)
            changes << rowOf(changed, row).join(QLatin1Char('|'));
        for (int row = 0; row < refusals->rowCount(); ++row)
            refused << rowOf(refusals, row).join(QLatin1Char('|'));
        // The click closes the dialog and lets trigger() return, so the tables have to be read
        // before it.
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    action("ImportListAction")->trigger();
    QVERIFY(answer.answered);
    QCOMPARE(captions, QStringList{QStringLiteral("Import list")});
    QCOMPARE(starts, QStringList{QDir::toNativeSeparators(dir->filePath(QStringLiteral("sites")))});
    QCOMPARE(title, QStringLiteral("Import excel.csv"));
    // The site file says nothing of satellite 2, so its old values are the defaults of a new
    // Configuration.
    const engine::Transponder before = engine::Configuration{}.tpTable[2][1];
    // Each entry reads satellite, transponder, field, present value, new value. The transponder is
    // empty for the name, which belongs to the whole satellite.
    QCOMPARE(changes,
             (QStringList{QStringLiteral("2||name|TURKSAT|HOT BIRD"),
                          QStringLiteral("2|1|frequency|%1|11000").arg(before.Frequency),
                          QStringLiteral("2|1|polarisation|%1|H").arg(QString::fromStdString(before.Polarisation)),
                          QStringLiteral("2|1|symbol rate|%1|27500").arg(before.SymbolRate)}));
    QCOMPARE(refused, QStringList{QStringLiteral("4|tp|5|'5' is not a transponder from 1 to 4")});

    // The window shows them, with the unsaved mark and the note that the
    // meter has other than the window shows.
    QCOMPARE(grid("SG_SatList")->Cells(1, 2), QStringLiteral("HOT BIRD"));
    TStringGrid *sats = grid("SG_SatList");
    // The transponder grid shows the satellite chosen in the list, so row 2 is clicked before the
    // imported transponder can be read there.
    QTest::mouseClick(sats->viewport(), Qt::LeftButton, {}, sats->visualItemRect(sats->item(2, 1)).center());
    QCOMPARE(grid("SG_TPList")->Cells(1, 1), QStringLiteral("11000"));
    QCOMPARE(grid("SG_TPList")->Cells(2, 1), QStringLiteral("H"));
    QCOMPARE(grid("SG_TPList")->Cells(3, 1), QStringLiteral("27500"));
    QVERIFY(form->isWindowModified());
    // Of the three rows the one for transponder 5 is refused. The other two change four values:
    // the name, the frequency, the polarisation and the symbol rate.
    QVERIFY2(
        status().contains(
            QStringLiteral("imported %1: 2 of 3 rows taken, 4 values changed").arg(QDir::toNativeSeparators(list))),
        qPrintable(status()));
    QVERIFY2(status().endsWith(QStringLiteral("; changed since: press Send to load it")), qPrintable(status()));

    // The count goes on from the first upload: 64 + 64 = 128.
    send(meter, 128);
    // Built from the site file plus the two rows taken, so the comparison covers the whole image
    // and would also show a change to a satellite the list did not name.
    engine::Configuration expected = settings::OpenConfiguration(site.toStdString());
    expected.satNames[2] = "HOT BIRD";
    expected.tpTable[2][1] = engine::Transponder{11000, "H", 27500};
    QCOMPARE(meter.image, engine::buildDeviceImage(expected));
}

void TestListFiles::importCancelledChangesNothing()
{
    start();
    const QString list = dir->filePath(QStringLiteral("excel.csv"));
    writeFile(list, kExcelList);
    // Kept before the import, so that even a changed status line would count as a trace of the
    // cancelled import.
    const QString before = status();
    choices = {list};
    ModalAnswer answer([](QWidget *modal) {
        // Makes sure that the window being cancelled is the preview and not a message about a
        // failure.
        QVERIFY(modal->findChild<QTableWidget *>(QStringLiteral("ImportChanges")));
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    action("ImportListAction")->trigger();
    QVERIFY(answer.answered);
    QCOMPARE(grid("SG_SatList")->Cells(1, 2), QStringLiteral("TURKSAT"));
    QVERIFY(!form->isWindowModified());
    QCOMPARE(status(), before);
}

void TestListFiles::importOfAFileRefusedWholeChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");  // nothing: the file is not there
    QTest::addColumn<QString>("why");
    // The %1 is filled in by the test, since the path lies in a temporary folder made anew for
    // each row.
    QTest::newRow("no satellite column")
        << QByteArray("name;tp\r\nHOT BIRD;1\r\n")
        << QStringLiteral("Nothing of %1 was taken: its header has no column \"satellite\" (in Turkish \"uydu\")");
    QTest::newRow("not readable") << QByteArray() << QStringLiteral("Unable to read %1: No such file or directory.");
}

void TestListFiles::importOfAFileRefusedWholeChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    start();
    const QString list = dir->filePath(QStringLiteral("names.csv"));
    // Without bytes the file is never written, which gives the import a path where nothing exists.
    if (!bytes.isEmpty())
        writeFile(list, bytes);
    choices = {list};
    QString said;
    ModalAnswer answer([&](QWidget *modal) {
        // A refusal of the whole file comes as a message box. Any other window, the preview
        // included, gives null here and fails the check.
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        said = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    action("ImportListAction")->trigger();
    QVERIFY(answer.answered);
    QCOMPARE(said, why.arg(QDir::toNativeSeparators(list)));
    QCOMPARE(grid("SG_SatList")->Cells(1, 1), QStringLiteral("ASTRA"));
    QVERIFY(!form->isWindowModified());
}

// The menu entries, the preview and its reasons in Turkish.
void TestListFiles::previewSpeaksTheLanguageInEffect()
{
    // The language has to be in config.dat before the window is made, hence as an option to
    // start().
    start("[OPTIONS]\nLANGUAGE=tr\n");
    QCOMPARE(action("ExportListAction")->text(), QStringLiteral("Listeyi &dışa aktar..."));
    QCOMPARE(action("ImportListAction")->text(), QStringLiteral("Liste &içe aktar..."));
    QCOMPARE(action("ExportSheetAction")->text(), QStringLiteral("Sayfayı PDF ola&rak dışa aktar..."));
    const QString list = dir->filePath(QStringLiteral("excel.csv"));
    writeFile(list, kExcelList);
    choices = {list};
    QStringList said;
    ModalAnswer answer([&](QWidget *modal) {
        said << modal->windowTitle();
        auto *changed = modal->findChild<QTableWidget *>(QStringLiteral("ImportChanges"));
        auto *refusals = modal->findChild<QTableWidget *>(QStringLiteral("ImportRefused"));
        QVERIFY(changed && refusals);
        // Takes one sample of each kind: the heading of the column with the present values, the
        // field name in the second change (the frequency), and the reason for the first refusal.
        said << changed->horizontalHeaderItem(3)->text() << rowOf(changed, 1).at(2) << rowOf(refusals, 0).at(3);
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    action("ImportListAction")->trigger();
    QVERIFY(answer.answered);
    QCOMPARE(captions, QStringList{QStringLiteral("Liste içe aktar")});
    QCOMPARE(said,
             (QStringList{QStringLiteral("excel.csv içe aktar"), QStringLiteral("Şimdi"), QStringLiteral("frekans"),
                          QStringLiteral("'5', 1 ile 4 arasında bir transponder değil")}));
}

// The sheet of what the window shows; after an upload, with where it went
// and how it ended.
void TestListFiles::sheetHoldsTheWindowAndTheLastUpload()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (Debian package poppler-utils)");
    start();
    // Put into the grid and not into the file, so finding it in the PDF shows that the sheet is
    // made from the window.
    grid("SG_SatList")->SetCells(1, 3, QStringLiteral("EUTELSAT"));
    const QString first = dir->filePath(QStringLiteral("before.pdf"));
    const QString second = dir->filePath(QStringLiteral("after.pdf"));
    choices = {first};
    action("ExportSheetAction")->trigger();
    QCOMPARE(captions, QStringList{QStringLiteral("Export sheet as PDF")});
    QCOMPARE(starts, QStringList{QDir::toNativeSeparators(dir->filePath(QStringLiteral("sites")))});
    const QString before = pdfText(first);
    // Trimmed, since blanks at the ends of a cell need not come back from the PDF's text.
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        QVERIFY2(before.contains(grid("SG_SatList")->Cells(1, s).trimmed()), qPrintable(before));
    QVERIFY2(before.contains(QStringLiteral("12188")) && before.contains(QStringLiteral("site.dat")),
             qPrintable(before));
    // Nothing has been sent yet, so the sheet must not speak of an upload. The second sheet, made
    // after send(), has to.
    QVERIFY2(!before.contains(QStringLiteral("Last upload")), qPrintable(before));
    QCOMPARE(status(),
             QStringLiteral("COM1 (%1): exported %2").arg(peer->devicePath(), QDir::toNativeSeparators(first)));

    FakeMeter meter(*peer);
    send(meter, 64);
    choices = {second};
    action("ExportSheetAction")->trigger();
    const QString after = pdfText(second);
    // The sheet names the port both as COM1 and by the device path it is mapped to. On a failure
    // the message gives the missing text followed by all the text found.
    for (const QString &shown :
         {QStringLiteral("EUTELSAT"), QStringLiteral("Last upload"),
          QStringLiteral("Port: COM1 (%1)").arg(peer->devicePath()), QStringLiteral("64 of 64 frames acknowledged")})
        QVERIFY2(after.contains(shown), qPrintable(shown + QStringLiteral(" missing in:\n") + after));
}

QTEST_MAIN(TestListFiles)
#include "tst_listfiles.moc"
