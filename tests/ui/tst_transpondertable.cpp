// Filling a satellite row from the transponder tables: the dialog on its own
// (the list from east to west and its filter, the four checked at the start,
// never more than four, circular polarisation, transponders the meter cannot
// hold, damaged tables), and the window's menu on the satellite grid: a
// right-click or Ctrl+T, the row's name and transponders written where typed
// ones go, the grids showing them at once, the save at close holding them,
// Cancel changing nothing, and no tables at all.

// Mouse events travel through the window as real ones do, so that a right
// button press brings the context menu as it does on a desktop.
#define QTEST_QPA_MOUSE_HANDLING

#include "scantables/scantable.h"
#include "serial/commportdriver.h"
#include "settings/configfile.h"
#include "tests/scantables/realtables.h"
#include "tests/support/qtfiles.h"
#include "ui/main.h"
#include "ui/maskedit.h"
#include "ui/stringgrid.h"
#include "ui/transpondertable.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// One [CHANNEL] block in the units of the table files: kHz and symbols per second. The meter's
// units are a thousand times larger, so 10970000 is shown as 10970 and 30000000 as 30000.
struct Block {
    const char *system;
    int frequencyKHz;
    const char *polarisation;
    int symbolRate;
};

// Builds the text of a table file. An empty list still gives the comment line, which makes a file
// that holds no transponder.
QByteArray tableText(const QList<Block> &blocks)
{
    QByteArray text = "# made for the test\n";
    for (const Block &block : blocks)
        text += QStringLiteral("[CHANNEL]\n\tDELIVERY_SYSTEM = %1\n\tFREQUENCY = %2\n\tPOLARIZATION = %3\n"
                               "\tSYMBOL_RATE = %4\n\tINNER_FEC = AUTO\n\tINVERSION = AUTO\n\n")
                    .arg(QString::fromLatin1(block.system))
                    .arg(block.frequencyKHz)
                    .arg(QString::fromLatin1(block.polarisation))
                    .arg(block.symbolRate)
                    .toLatin1();
    return text;
}

// Seven transponders: the best of each band and polarisation are 10970 H,
// 11083 V, 11996 V and 12563 H; 11500 V and 12600 L lose to them, and
// 201500 kS/s is more than the meter holds.
// clang-format off
const QList<Block> kSeven{
    {"DVBS", 10970000, "HORIZONTAL", 30000000}, {"DVBS", 11083000, "VERTICAL", 8888000},
    {"DVBS2", 11500000, "VERTICAL", 5000000},   {"DVBS2", 11996000, "VERTICAL", 26000000},
    {"DVBS", 12563000, "HORIZONTAL", 24000000}, {"DVBS2", 12600000, "LEFT", 10000000},
    {"DVBS", 12384000, "LEFT", 201500000},
};
// clang-format on

// kSeven's four as a row filled from it holds them.
// clang-format off
const std::vector<engine::Transponder> kFourOfSeven{
    {10970, "H", 30000}, {11083, "V", 8888}, {11996, "V", 26000}, {12563, "H", 24000}};

// The rows of a tree as "col0 | col1 | ...", hidden rows left out.
QStringList rowsOf(const QTreeWidget *list)
{
    // The filter hides rows and does not delete them, so counting the items would not show its
    // effect. An empty last column leaves a trailing " | ", which the expected strings keep.
    QStringList rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = list->topLevelItem(row);
        if (item->isHidden())
            continue;
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells << item->text(column);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// The result follows the order of the list. For transponders that is rising frequency, so last()
// is the highest checked one, and chooseAndAccept relies on that.
QStringList checkedOf(const QTreeWidget *list)
{
    QStringList checked;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->checkState(0) == Qt::Checked)
            checked << list->topLevelItem(row)->text(0);
    }
    return checked;
}

// Returns the first exact match from the top. Callers use the pointer without a check, so a text
// that is not found ends the run with its name in the message.
QTreeWidgetItem *rowWithText(QTreeWidget *list, int column, const QString &text)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->text(column) == text)
            return list->topLevelItem(row);
    }
    qFatal("no row with %s", qPrintable(text));
}

// Typing as on a Turkish keyboard: a letter outside ASCII comes as a key
// event that carries the letter, as keyClicks cannot send "ş" or "İ".
void typeInto(QWidget *widget, const QString &text)
{
    // Sent one character at a time, so the filter runs after each as it does for a user. Below
    // 0x80 a character has a key code that keyClick can derive; above it the event's text has to
    // carry the letter.
    for (const QChar character : text) {
        if (character.unicode() < 0x80)
            QTest::keyClick(widget, character.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// Where the style draws an item's check box.
QRect checkBoxRect(QTreeWidget *list, QTreeWidgetItem *item)
{
    // Rebuilds enough of the option the view paints with for the style to say where the box is, so
    // clicks land whatever style is in use. Without the check indicator feature the style would
    // reserve no place for a box.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    // visualItemRect spans all columns, while the box is placed within the first.
    option.rect.setWidth(list->columnWidth(0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
}

// A click on an item's check box.
void clickCheckBox(QTreeWidget *list, QTreeWidgetItem *item)
{
    // Item views take their mouse events on the viewport, and checkBoxRect is in its coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkBoxRect(list, item).center());
}

// Bytes into a file whose path need not be text.
bool writeFile(const std::filesystem::path &path, const QByteArray &bytes)
{
    // Opened through std::filesystem, because a name that is not valid text would not survive the
    // way through QString. A stream that failed to open or write stays failed, so the one test
    // after flush covers all three steps.
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.constData(), bytes.size());
    return bool(file.flush());
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives the same form as transponderCells, such as "10970 H 30000", so that values of the engine
// and cells of the grid can be compared.
QStringList shown(const std::vector<engine::Transponder> &transponders)
{
    QStringList lines;
    for (const engine::Transponder &tp : transponders)
        lines << QStringLiteral("%1 %2 %3").arg(tp.Frequency).arg(fromUtf8(tp.Polarisation)).arg(tp.SymbolRate);
    return lines;
}

// Once the application has taken the window as its active one, which gives
// the window's focus widget the focus: the platform may report the window
// active a little before.
bool isActive(QWidget *window)
{
    // Events are processed while waiting; the result is false when the window is not active within
    // the default time of qWaitFor.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Runs work on the dialog once it is the open modal window, while the
// window's handler waits in its exec().
class DialogDriver : public QObject {
public:
    // Create the driver before the click or key that opens the dialog. That call does not return
    // until the dialog has closed, and the event loop inside exec() is what runs this timer.
    explicit DialogDriver(std::function<void(TTransponderTableDialog *)> work) : work_(std::move(work))
    {
        connect(&timer_, &QTimer::timeout, this, &DialogDriver::look);
        timer_.start(10);
    }
    // Tells whether a dialog came up at all. Tests of a disabled entry expect it to stay false.
    bool ran = false;
    QString title;

private:
    void look()
    {
        // Until the dialog is open the cast gives null, and the next tick looks again.
        auto *dialog = qobject_cast<TTransponderTableDialog *>(QApplication::activeModalWidget());
        if (!dialog || ran)
            return;
        // Set before the work, which processes events itself: a further tick during it would
        // otherwise start the work a second time.
        ran = true;
        timer_.stop();
        title = dialog->windowTitle();
        // When the dialog does not become active the work is skipped although ran is true; the
        // test then fails on the values it expected.
        if (isActive(dialog))
            work_(dialog);
        // Whatever the work did not end, Cancel ends.
        if (dialog->isVisible())
            dialog->reject();
    }
    std::function<void(TTransponderTableDialog *)> work_;
    QTimer timer_;
};
// clang-format on

}  // namespace

// The first group of tests builds the dialog directly on folder(); the second opens the main
// window with start() and reaches the dialog through its menu or shortcut, with a DialogDriver
// acting inside.
class TestTransponderTable : public QObject {
    Q_OBJECT
private slots:
    // QTest runs init and cleanup around each test function and each of its data rows, so tables
    // written for one row are not there for the next.
    void init();
    void cleanup();

    void listFromEastToWestAndItsFilter_data();
    void listFromEastToWestAndItsFilter();
    void downInTheFilterChoosesTheFirstShown();
    void fourCheckedAtMostFourCheckable();
    void okGivesNameAndCheckedInFrequencyOrder();
    void circularAndOutOfRangeTransponders();
    void damagedTableShowsWhatCouldBeRead();
    void reopenedOnAFilledRowShowsItsSatellite();
    void filterHidesTheChosenSatellite();
    void satellitesOfOneMeterNameAreNamed();
    void fileTextIsShownAsItIs_data();
    void fileTextIsShownAsItIs();
    void fullAndBeyondTheMeterLookDifferent();

    void rightClickFillsThatRow();
    void fewerThanFourLeaveTheRest();
    void cancelChangesNothing();
    void shortcutFillsTheCurrentRowOverAnOpenEditor();
    void menuKeyOpensTheMenuForTheCurrentRow();
    void withoutTablesTheEntryIsDisabled();
    void realTablesWhenNoneBesideTheProgram();
    void reopenedShowsTheFileTheRowWasFilledFrom_data();
    void reopenedShowsTheFileTheRowWasFilledFrom();
    void folderNameThatIsNotUtf8();

private:
    void writeTable(const QString &name, const QList<Block> &blocks);
    std::filesystem::path folder() const { return toPath(dir->filePath(QStringLiteral("dvb-s"))); }
    void start(const QByteArray &settings = {});
    void open();
    QByteArray saved() const { return readBytes(dir->filePath(QStringLiteral("config.dat"))); }
    TStringGrid *grid(const char *name) const { return form->findChild<TStringGrid *>(QString::fromLatin1(name)); }
    QStringList transponderCells() const;
    void rightClickSatellite(int row);
    // The dialog's OK: the satellite found by the filter, then OK.
    static void chooseAndAccept(TTransponderTableDialog *dialog, const QString &filter, int uncheck = 0);

    // Members are destroyed in reverse order, so the window goes before the port driver it points
    // to, and the folder goes last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TCommPortDriver> cpd;
    std::unique_ptr<TForm1> form;
};

void TestTransponderTable::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // The folder for the tables sits beside config.dat, where the window looks first. It starts
    // empty.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("dvb-s")));
    cpd = std::make_unique<TCommPortDriver>();
}

void TestTransponderTable::cleanup()
{
    // The window was given the driver as a plain pointer and works on files in the folder, so it
    // must be the first to go.
    form.reset();
    cpd.reset();
    dir.reset();
}

// A QVERIFY that fails in a helper leaves just the helper: the failure is recorded, but the
// calling test runs on.
void TestTransponderTable::writeTable(const QString &name, const QList<Block> &blocks)
{
    QVERIFY(writeBytes(dir->filePath(QStringLiteral("dvb-s/") + name), tableText(blocks)));
}

// The file has to be in place before open() builds the window on it. [PORTMAP] is appended
// directly, so the settings passed in must be whole sections that end with a line break.
void TestTransponderTable::start(const QByteArray &settings)
{
    // No port opens: COM1 leads nowhere.
    QVERIFY(writeBytes(dir->filePath(QStringLiteral("config.dat")),
                       settings + "[PORTMAP]\r\nCOM1=" + QFile::encodeName(dir->filePath(QStringLiteral("none"))) +
                           "\r\n"));
    open();
}

// Separate from start() so that a test can open a second window on the file as the first one saved
// it.
void TestTransponderTable::open()
{
    form = std::make_unique<TForm1>(dir->filePath(QStringLiteral("config.dat")), cpd.get());
    form->show();
    QVERIFY(isActive(form.get()));
}

// The transponder grid shows the satellite that is current in the other grid, so the result
// depends on the row clicked last. Cells count from 1: columns 1 to 3 are frequency, polarisation
// and symbol rate.
QStringList TestTransponderTable::transponderCells() const
{
    QStringList rows;
    const TStringGrid *tps = grid("SG_TPList");
    for (int t = 1; t <= 4; ++t)
        rows << QStringLiteral("%1 %2 %3").arg(tps->Cells(1, t), tps->Cells(2, t), tps->Cells(3, t));
    return rows;
}

// The menu may come up after this returns, so callers wait for it with QTRY_VERIFY.
void TestTransponderTable::rightClickSatellite(int row)
{
    TStringGrid *sats = grid("SG_SatList");
    QTest::mouseClick(sats->viewport(), Qt::RightButton, {}, sats->visualItemRect(sats->item(row, 1)).center());
}

// Down in the filter picks the first satellite shown, which loads its transponders and checks the
// best of them. The filter text must therefore leave the wanted satellite on top.
void TestTransponderTable::chooseAndAccept(TTransponderTableDialog *dialog, const QString &filter, int uncheck)
{
    auto *filterField = dialog->findChild<QLineEdit *>(QStringLiteral("Filter"));
    QVERIFY(filterField->hasFocus());
    QTest::keyClicks(filterField, filter);
    QTest::keyClick(filterField, Qt::Key_Down);
    auto *transponders = dialog->findChild<QTreeWidget *>(QStringLiteral("Transponders"));
    // The checked rows are read again on each turn, because the click before has changed them.
    // With 10970, 11083, 11996 and 12563 checked and uncheck at 2, first 12563 goes and then
    // 11996.
    for (int n = 0; n < uncheck; ++n) {
        const QStringList checked = checkedOf(transponders);
        clickCheckBox(transponders, rowWithText(transponders, 0, checked.last()));
    }
    // Return in the satellite list accepts the dialog, which ends the exec() of the window's
    // handler.
    QTest::keyClick(dialog->findChild<QTreeWidget *>(QStringLiteral("Satellites")), Qt::Key_Return);
}

void TestTransponderTable::listFromEastToWestAndItsFilter_data()
{
    // clang-format off
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");

    // The columns are position, name from the file, name for the meter, and other satellites that
    // share that meter name, here none.
    const QString turk = "42.0E | Turksat | TURKSAT 42E | ";
    const QString nig = "42.5E | NigComSat-1R | NIGCO 42.5E | ";
    const QString apstar = "142.0E | Apstar-9 | APSTAR 142E | ";
    const QString astra = "19.2E | Astra | ASTRA 19.2E | ";
    const QString thor = "0.8W | Thor-5 | THOR-5 0.8W | ";
    // From east to west means falling east values first, then west: 142.0E, 42.5E, 42.0E, 19.2E,
    // 0.8W.
    QTest::newRow("everything") << "" << QStringList{apstar, nig, turk, astra, thor};
    QTest::newRow("a name") << "turk" << QStringList{turk};
    // A number is matched from the start of the position: 42 finds 42.5E and 42.0E but not 142.0E,
    // although that contains it.
    QTest::newRow("a position") << "42" << QStringList{nig, turk};
    QTest::newRow("a position with a decimal") << "19.2" << QStringList{astra};
    QTest::newRow("west") << "0.8w" << QStringList{thor};
    QTest::newRow("nothing") << "hotbird" << QStringList{};
    // In this row and the four after it, Turkish letters match their plain forms in either case: ü
    // as u, İ and ı as i, ş as s.
    QTest::newRow("u with diaeresis") << "Türksat" << QStringList{turk};
    QTest::newRow("Turkish capitals") << "TÜRKSAT 42E" << QStringList{turk};
    QTest::newRow("dotted capital I") << "NİGCOM" << QStringList{nig};
    QTest::newRow("dotless i") << "nıg" << QStringList{nig};
    QTest::newRow("s with cedilla") << "aştra" << QStringList{astra};
    // clang-format on
}

void TestTransponderTable::listFromEastToWestAndItsFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    // Written in an order unlike the one expected, so the sorting must come from the dialog.
    for (const char *name : {"Astra-19.2E", "Turksat-42.0E", "Thor-5-0.8W", "Apstar-9-142.0E", "NigComSat-1R-42.5E"})
        writeTable(QString::fromLatin1(name), kSeven);
    // This name carries no position, so the file is no satellite and the count below stays at 5.
    writeTable(QStringLiteral("COPYING"), {});

    // The row holds TURKSAT, but the table gives TURKSAT 42E. The names differ, so no satellite is
    // chosen at the start.
    TTransponderTableDialog dialog(folder(), 2, QStringLiteral("TURKSAT"));
    dialog.show();
    QVERIFY(isActive(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Fill SAT2 from transponder table"));
    auto *filterField = dialog.findChild<QLineEdit *>(QStringLiteral("Filter"));
    QVERIFY(filterField->hasFocus());
    typeInto(filterField, filter);
    // Makes sure the letters arrived as typed; without this, a lost key event would look like an
    // error of the filter.
    QCOMPARE(filterField->text(), filter);
    QCOMPARE(rowsOf(dialog.findChild<QTreeWidget *>(QStringLiteral("Satellites"))), shown);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Shown"))->text(),
             QStringLiteral("%1 of 5 satellites, from east to west").arg(shown.size()));
    // Nothing chosen yet: no transponders, and OK cannot be pressed.
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"))->topLevelItemCount(), 0);
    QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
}

void TestTransponderTable::downInTheFilterChoosesTheFirstShown()
{
    writeTable(QStringLiteral("Turksat-42.0E"), kSeven);
    // One transponder here against seven for Turksat, so the lists below show which table was
    // loaded.
    writeTable(QStringLiteral("NigComSat-1R-42.5E"), {{"DVBS", 12518000, "HORIZONTAL", 29500000}});
    writeTable(QStringLiteral("Astra-19.2E"), kSeven);
    TTransponderTableDialog dialog(folder(), 1, {});
    dialog.show();
    QVERIFY(isActive(&dialog));
    auto *filterField = dialog.findChild<QLineEdit *>(QStringLiteral("Filter"));
    auto *satellites = dialog.findChild<QTreeWidget *>(QStringLiteral("Satellites"));
    // Both positions that begin with 42 stay, and 42.5E is the further east, so Down lands on
    // NigComSat-1R.
    QTest::keyClicks(filterField, QStringLiteral("42"));
    QTest::keyClick(filterField, Qt::Key_Down);
    QVERIFY(satellites->hasFocus());
    QCOMPARE(satellites->currentItem()->text(1), QStringLiteral("NigComSat-1R"));
    QCOMPARE(rowsOf(dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"))),
             QStringList{"12518 | H | 29500 | DVB-S"});
    // Moving through the satellite list loads each table as its row becomes current, with no
    // further key.
    QTest::keyClick(satellites, Qt::Key_Down);
    QCOMPARE(satellites->currentItem()->text(1), QStringLiteral("Turksat"));
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"))->topLevelItemCount(), 7);
    QVERIFY(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
}

void TestTransponderTable::fourCheckedAtMostFourCheckable()
{
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    TTransponderTableDialog dialog(folder(), 3, {});
    dialog.show();
    QVERIFY(isActive(&dialog));
    QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("Filter")), Qt::Key_Down);
    auto *transponders = dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"));
    QLabel *count = dialog.findChild<QLabel *>(QStringLiteral("Checked"));

    // In frequency order, the four best of band and polarisation checked.
    QCOMPARE(rowsOf(transponders),
             (QStringList{"10970 | H | 30000 | DVB-S", "11083 | V | 8888 | DVB-S", "11500 | V | 5000 | DVB-S2",
                          "11996 | V | 26000 | DVB-S2", "12384 | L, as H | 201500 | DVB-S", "12563 | H | 24000 | DVB-S",
                          "12600 | L, as H | 10000 | DVB-S2"}));
    // 11500 V and 12600 L could be written too, but they lose to the transponder checked in their
    // band and polarisation; 12384 is out because of its symbol rate.
    QCOMPARE(checkedOf(transponders), (QStringList{"10970", "11083", "11996", "12563"}));
    QVERIFY(count->text().startsWith(QStringLiteral("4 of at most 4 checked: uncheck one to check another.")));

    // A fifth cannot be checked.
    QTreeWidgetItem *fifth = rowWithText(transponders, 0, QStringLiteral("11500"));
    // The limit works by disabling the unchecked rows, so the click that follows has nothing to
    // act on.
    QVERIFY(!(fifth->flags() & Qt::ItemIsEnabled));
    clickCheckBox(transponders, fifth);
    QCOMPARE(fifth->checkState(0), Qt::Unchecked);
    QCOMPARE(checkedOf(transponders).size(), 4);

    // One unchecked, and any other may take its place.
    clickCheckBox(transponders, rowWithText(transponders, 0, QStringLiteral("11083")));
    QCOMPARE(checkedOf(transponders), (QStringList{"10970", "11996", "12563"}));
    QVERIFY(count->text().startsWith(QStringLiteral("3 of at most 4 checked.")));
    // The same item is enabled again; items are updated in place, so the pointer taken before
    // stays good.
    QVERIFY(fifth->flags() & Qt::ItemIsEnabled);
    clickCheckBox(transponders, fifth);
    QCOMPARE(checkedOf(transponders), (QStringList{"10970", "11500", "11996", "12563"}));
    // With four checked once more, the row just given up is the one that is now locked.
    QVERIFY(!(rowWithText(transponders, 0, QStringLiteral("11083"))->flags() & Qt::ItemIsEnabled));

    // The keyboard too: Space on a checked one unchecks it.
    transponders->setFocus();
    // Space acts on the current item, so the row has to be made current as well as the list
    // focused.
    transponders->setCurrentItem(rowWithText(transponders, 0, QStringLiteral("10970")));
    QTest::keyClick(transponders, Qt::Key_Space);
    QCOMPARE(checkedOf(transponders), (QStringList{"11500", "11996", "12563"}));
}

void TestTransponderTable::okGivesNameAndCheckedInFrequencyOrder()
{
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    TTransponderTableDialog dialog(folder(), 3, {});
    dialog.show();
    QVERIFY(isActive(&dialog));
    QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("Filter")), Qt::Key_Down);
    auto *transponders = dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"));
    // One is unchecked before the other is checked: in the reverse order the limit of four would
    // refuse 12600.
    clickCheckBox(transponders, rowWithText(transponders, 0, QStringLiteral("10970")));
    clickCheckBox(transponders, rowWithText(transponders, 0, QStringLiteral("12600")));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("Checked"))
                ->text()
                .contains(QStringLiteral("OK writes \"TEST 42E\" into SAT3")));
    QTest::keyClick(dialog.findChild<QTreeWidget *>(QStringLiteral("Satellites")), Qt::Key_Return);
    // The dialog was opened with show(), so there is no return value of exec() to look at and the
    // result is read here.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fromUtf8(dialog.chosenName()), QStringLiteral("TEST 42E"));
    // 12600 is circular LEFT in the table and comes out as H, in the form in which it goes into
    // the row.
    QCOMPARE(shown(dialog.chosenTransponders()),
             (QStringList{"11083 V 8888", "11996 V 26000", "12563 H 24000", "12600 H 10000"}));
}

void TestTransponderTable::circularAndOutOfRangeTransponders()
{
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    TTransponderTableDialog dialog(folder(), 1, {});
    dialog.show();
    QVERIFY(isActive(&dialog));
    QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("Filter")), Qt::Key_Down);
    // kSeven has transponders with LEFT polarisation, which is why the note is visible.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("CircularNote"))->text(),
             QStringLiteral("The meter knows H and V only: circular LEFT is written as \"H\", RIGHT as \"V\"."));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("CircularNote"))->isVisible());

    auto *transponders = dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"));
    // Found by its symbol rate in column 2, since that is what rules it out: 201500 is over 65535,
    // while 12384 MHz is well below 32767.
    QTreeWidgetItem *beyond = rowWithText(transponders, 2, QStringLiteral("201500"));
    // Both flags are off: the row can neither be used nor be checked.
    QVERIFY(!(beyond->flags() & (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable)));
    QCOMPARE(beyond->toolTip(0), QStringLiteral("The meter holds frequencies up to 32767 MHz and symbol rates up "
                                                "to 65535 kS/s."));
    // It stays so when fewer than four are checked.
    clickCheckBox(transponders, rowWithText(transponders, 0, QStringLiteral("10970")));
    QVERIFY(!(beyond->flags() & Qt::ItemIsEnabled));
    clickCheckBox(transponders, beyond);
    QCOMPARE(beyond->checkState(0), Qt::Unchecked);
}

void TestTransponderTable::damagedTableShowsWhatCouldBeRead()
{
    // The first block has an unreadable fourth line and no symbol rate. The second is complete but
    // for its delivery system, so it is listed with an empty last column.
    QVERIFY(writeBytes(dir->filePath(QStringLiteral("dvb-s/Test-42.0E")),
                       "[CHANNEL]\nFREQUENCY = 11000000\nPOLARIZATION = V\n\x01\x02\xFF junk\n"
                       "[CHANNEL]\nFREQUENCY = 11500000\nPOLARIZATION = H\nSYMBOL_RATE = 27500000\n"));
    TTransponderTableDialog dialog(folder(), 1, {});
    dialog.show();
    QVERIFY(isActive(&dialog));
    QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("Filter")), Qt::Key_Down);
    QCOMPARE(rowsOf(dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"))),
             QStringList{"11500 | H | 27500 | "});
    QLabel *problems = dialog.findChild<QLabel *>(QStringLiteral("Problems"));
    QVERIFY(problems->isVisible());
    QCOMPARE(problems->text(), QStringLiteral("Not all of Test-42.0E could be read; the list shows what could: "
                                              "line 4: not understood, left out; line 1: transponder left out: no "
                                              "SYMBOL_RATE"));

    // A table that is gone by the time it is chosen: an empty list that says why.
    writeTable(QStringLiteral("Gone-19.2E"), kSeven);
    // The names are collected when the dialog is built and a table is read when its satellite is
    // chosen. Removing the file between the two steps gives a listed satellite without a table.
    TTransponderTableDialog second(folder(), 1, {});
    QVERIFY(QFile::remove(dir->filePath(QStringLiteral("dvb-s/Gone-19.2E"))));
    second.show();
    QVERIFY(isActive(&second));
    QTest::keyClicks(second.findChild<QLineEdit *>(QStringLiteral("Filter")), QStringLiteral("gone"));
    QTest::keyClick(second.findChild<QLineEdit *>(QStringLiteral("Filter")), Qt::Key_Down);
    QCOMPARE(second.findChild<QTreeWidget *>(QStringLiteral("Transponders"))->topLevelItemCount(), 0);
    QCOMPARE(second.findChild<QLabel *>(QStringLiteral("Problems"))->text(),
             QStringLiteral("Not all of Gone-19.2E could be read; the list shows what could: "
                            "it is not there any more"));
}

void TestTransponderTable::reopenedOnAFilledRowShowsItsSatellite()
{
    writeTable(QStringLiteral("Astra-19.2E"), kSeven);
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    // The name is padded with spaces at the end, and they must not keep it from matching. Both
    // files hold the same transponders, so here it is the name that decides for Test.
    TTransponderTableDialog dialog(folder(), 1, QStringLiteral("TEST 42E   "), kFourOfSeven);
    dialog.show();
    QVERIFY(isActive(&dialog));
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("Satellites"))->currentItem()->text(1),
             QStringLiteral("Test"));
    QCOMPARE(checkedOf(dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"))).size(), 4);
}

void TestTransponderTable::filterHidesTheChosenSatellite()
{
    writeTable(QStringLiteral("Astra-19.2E"), kSeven);
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    TTransponderTableDialog dialog(folder(), 1, QStringLiteral("TEST 42E"), kFourOfSeven);
    dialog.show();
    QVERIFY(isActive(&dialog));
    QCOMPARE(dialog.chosenName(), std::string("TEST 42E"));
    // The chosen satellite is hidden by this filter and the choice is dropped with it, so OK
    // cannot write a satellite that is out of sight.
    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("Filter")), QStringLiteral("astra"));
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"))->topLevelItemCount(), 0);
    QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
    QCOMPARE(dialog.chosenName(), std::string());
}

// Several files give one name in the meter; the list says which.
void TestTransponderTable::satellitesOfOneMeterNameAreNamed()
{
    // The meter's name leaves out -1KR and -1L, so three files end as ASTRA 19.2E. Turksat shares
    // its name with none and keeps an empty column.
    for (const char *name : {"Astra-19.2E", "Astra-1KR-19.2E", "Astra-1L-19.2E", "Turksat-42.0E"})
        writeTable(QString::fromLatin1(name), kSeven);
    TTransponderTableDialog dialog(folder(), 1, {});
    dialog.show();
    QVERIFY(isActive(&dialog));
    auto *satellites = dialog.findChild<QTreeWidget *>(QStringLiteral("Satellites"));
    QCOMPARE(satellites->headerItem()->text(3), QStringLiteral("Same name as"));
    // Satellites at the same position follow in the order of their names, and each one lists the
    // other two but not itself.
    QCOMPARE(rowsOf(satellites),
             (QStringList{"42.0E | Turksat | TURKSAT 42E | ", "19.2E | Astra | ASTRA 19.2E | Astra-1KR, Astra-1L",
                          "19.2E | Astra-1KR | ASTRA 19.2E | Astra, Astra-1L",
                          "19.2E | Astra-1L | ASTRA 19.2E | Astra, Astra-1KR"}));
}

void TestTransponderTable::fileTextIsShownAsItIs_data()
{
    // clang-format off
    QTest::addColumn<QString>("label");
    // The row's name says where the markup comes from, and its value is the object name of the
    // label that shows it.
    QTest::newRow("the folder's name") << "Source";
    QTest::newRow("the file's name") << "Checked";
    QTest::newRow("a value in the file") << "Problems";
    // clang-format on
}

// Names and values that look like markup are shown as the characters they
// are: what a user selects is what the label holds.
void TestTransponderTable::fileTextIsShownAsItIs()
{
    QFETCH(QString, label);
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("<i>tables")));
    // The frequency of the first block is no number, so its text is quoted among the problems. The
    // second block can be read and gives the list one transponder.
    QVERIFY(writeBytes(dir->filePath(QStringLiteral("<i>tables/<b>Big-1.0E")),
                       "[CHANNEL]\nFREQUENCY = <b>big</b><br>11\nPOLARIZATION = H\nSYMBOL_RATE = 1000\n"
                       "[CHANNEL]\nFREQUENCY = 11000000\nPOLARIZATION = H\nSYMBOL_RATE = 1000\n"));
    TTransponderTableDialog dialog(toPath(dir->filePath(QStringLiteral("<i>tables"))), 1, {});
    dialog.show();
    QVERIFY(isActive(&dialog));
    QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("Filter")), Qt::Key_Down);
    auto *shown = dialog.findChild<QLabel *>(label);
    QVERIFY(shown->isVisible());
    // The capital form is needed for the label with the meter's name, which is written in
    // capitals.
    QVERIFY(shown->text().contains(QStringLiteral("<b>")) || shown->text().contains(QStringLiteral("<i>")) ||
            shown->text().contains(QStringLiteral("<B>")));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A label that took the text as markup would select what it had rendered, without the tags,
    // and the two texts would then differ.
    shown->setSelection(0, int(shown->text().size()));
    QCOMPARE(shown->selectedText(), shown->text());
}

// A row that four checked ones keep from being checked can be checked once
// one is unchecked; one beyond the meter never can: they are drawn unlike.
void TestTransponderTable::fullAndBeyondTheMeterLookDifferent()
{
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    TTransponderTableDialog dialog(folder(), 1, {});
    dialog.show();
    QVERIFY(isActive(&dialog));
    QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("Filter")), Qt::Key_Down);
    auto *transponders = dialog.findChild<QTreeWidget *>(QStringLiteral("Transponders"));
    QCOMPARE(checkedOf(transponders).size(), 4);
    QTreeWidgetItem *full = rowWithText(transponders, 0, QStringLiteral("11500"));
    QTreeWidgetItem *beyond = rowWithText(transponders, 2, QStringLiteral("201500"));
    // Both rows are disabled, so this flag alone would leave them looking alike; the difference
    // has to be in what is drawn.
    QVERIFY(!(full->flags() & Qt::ItemIsEnabled) && !(beyond->flags() & Qt::ItemIsEnabled));
    // Grabs just the check box, so that the different numbers in the two rows cannot account for a
    // difference.
    const auto checkBoxArea = [&](QTreeWidgetItem *item) {
        return transponders->viewport()->grab(checkBoxRect(transponders, item)).toImage();
    };
    // Compares the images pixel by pixel, so any visible difference in the box is enough.
    QVERIFY(checkBoxArea(full) != checkBoxArea(beyond));
}

// A right-click on row 3 makes it current and opens the menu; the dialog's
// choice lands in the grid at once and in config.dat at close.
void TestTransponderTable::rightClickFillsThatRow()
{
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    writeTable(QStringLiteral("Astra-19.2E"), {{"DVBS2", 11362000, "HORIZONTAL", 22000000}});
    start();
    // Row 3 has not been clicked before, so it becomes current through the right-click itself.
    rightClickSatellite(3);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("SatListMenu"));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(grid("SG_SatList")->currentRow(), 3);
    QAction *fill = form->findChild<QAction *>(QStringLiteral("FillFromTable"));
    // The menu has this single action, which is why other tests take it as actions().first().
    QCOMPARE(menu->actions(), QList<QAction *>{fill});
    QCOMPARE(fill->text(), QStringLiteral("Fill from transponder table…"));
    QVERIFY(fill->isEnabled());
    QCOMPARE(fill->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    QVERIFY(fill->isShortcutVisibleInContextMenu());
    QCOMPARE(fill->toolTip(), QStringLiteral("Fill SAT3's name and transponders from the tables in %1")
                                  .arg(QDir::toNativeSeparators(dir->filePath(QStringLiteral("dvb-s")))));

    DialogDriver driver([](TTransponderTableDialog *dialog) { chooseAndAccept(dialog, QStringLiteral("test"), 0); });
    // The call returns after the dialog has closed, so the grids can be read straight away.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(fill).center());
    QVERIFY(driver.ran);
    QCOMPARE(driver.title, QStringLiteral("Fill SAT3 from transponder table"));
    QVERIFY(!menu->isVisible());

    QCOMPARE(grid("SG_SatList")->Cells(1, 3), QStringLiteral("TEST 42E"));
    QCOMPARE(transponderCells(), (QStringList{"10970 H 30000", "11083 V 8888", "11996 V 26000", "12563 H 24000"}));
    // The row above keeps the default name: the fill went to row 3 alone.
    QCOMPARE(grid("SG_SatList")->Cells(1, 2), QStringLiteral("TURKSAT"));

    // Another row, by a right-click too: row 3 keeps what it was given.
    rightClickSatellite(5);
    QTRY_VERIFY(menu->isVisible());
    DialogDriver second([](TTransponderTableDialog *dialog) { chooseAndAccept(dialog, QStringLiteral("astra"), 0); });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(fill).center());
    QVERIFY(second.ran);
    QCOMPARE(grid("SG_SatList")->Cells(1, 5), QStringLiteral("ASTRA 19.2E"));
    // This table has one transponder, so the first line is replaced and the other three keep the
    // default 11919 V 24444.
    QCOMPARE(transponderCells(), (QStringList{"11362 H 22000", "11919 V 24444", "11919 V 24444", "11919 V 24444"}));

    QVERIFY(form->close());
    const settings::LoadedSettings reread = settings::Load(toPath(dir->filePath(QStringLiteral("config.dat"))));
    // Starts from the default values and is compared as a whole, so a change in a row that was not
    // filled would show as well.
    engine::Configuration expected;
    expected.lnbs[1] = {"UNIVERSAL", 9750, 11700, 10600};
    expected.satNames[3] = "TEST 42E";
    expected.satNames[5] = "ASTRA 19.2E";
    expected.tpTable[3][1] = {10970, "H", 30000};
    expected.tpTable[3][2] = {11083, "V", 8888};
    expected.tpTable[3][3] = {11996, "V", 26000};
    expected.tpTable[3][4] = {12563, "H", 24000};
    // One entry for satellite 5; its entries 2 to 4 stay at their defaults.
    expected.tpTable[5][1] = {11362, "H", 22000};
    QVERIFY(reread.config == expected);
    // The text itself is checked beside the values read back, because it also settles key names,
    // their order and the CR LF line ends.
    QVERIFY(saved().contains("[SATLIST]\r\nNO1=TURKSAT\r\nNO2=TURKSAT\r\nNO3=TEST 42E\r\nNO4=TURKSAT\r\n"
                             "NO5=ASTRA 19.2E\r\n"));
    QVERIFY(saved().contains("[TPLIST3]\r\nFREQ1=10970\r\nPOL1=H\r\nBAUD1=30000\r\nFREQ2=11083\r\nPOL2=V\r\n"
                             "BAUD2=8888\r\nFREQ3=11996\r\nPOL3=V\r\nBAUD3=26000\r\nFREQ4=12563\r\nPOL4=H\r\n"
                             "BAUD4=24000\r\n"));
}

void TestTransponderTable::fewerThanFourLeaveTheRest()
{
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    // Entries 3 and 4 get values unlike the defaults and unlike the table, so it can be seen that
    // they stay. Entries 1 and 2 are not given and show the defaults.
    start("[TPLIST2]\r\nFREQ3=12000\r\nPOL3=H\r\nBAUD3=27500\r\nFREQ4=12100\r\nPOL4=V\r\nBAUD4=22000\r\n");
    rightClickSatellite(2);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("SatListMenu"));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(transponderCells(), (QStringList{"11919 V 24444", "11919 V 24444", "12000 H 27500", "12100 V 22000"}));
    // Two of the four unchecked: the highest two frequencies go.
    DialogDriver driver([](TTransponderTableDialog *dialog) { chooseAndAccept(dialog, QStringLiteral("42"), 2); });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
    QVERIFY(driver.ran);
    // The two transponders fill the lines from the top, and the lines below are neither cleared
    // nor moved up.
    QCOMPARE(transponderCells(), (QStringList{"10970 H 30000", "11083 V 8888", "12000 H 27500", "12100 V 22000"}));
    QVERIFY(form->close());
    // This local hides the member function of the same name, so saved() cannot be called in the
    // rest of the test.
    const engine::TpTable saved = settings::Load(toPath(dir->filePath(QStringLiteral("config.dat")))).config.tpTable;
    QVERIFY(saved[2][1] == (engine::Transponder{10970, "H", 30000}));
    QVERIFY(saved[2][2] == (engine::Transponder{11083, "V", 8888}));
    QVERIFY(saved[2][3] == (engine::Transponder{12000, "H", 27500}));
    QVERIFY(saved[2][4] == (engine::Transponder{12100, "V", 22000}));
}

void TestTransponderTable::cancelChangesNothing()
{
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    start("[SATLIST]\r\nNO4=HOT BIRD\r\n");
    // A file the program has written whole, so that a save changes it only
    // where a value changed.
    QVERIFY(form->close());
    // start() writes a few sections and the close adds the rest. Taken before that, the copy would
    // differ from the final file even though nothing was filled in.
    const QByteArray before = saved();
    // Without this, open() would build the second window while the first still held the same port
    // driver.
    form.reset();
    open();

    rightClickSatellite(4);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("SatListMenu"));
    QTRY_VERIFY(menu->isVisible());
    const QStringList cellsBefore = transponderCells();
    // A satellite is chosen first, so that there is something which Escape has to throw away.
    DialogDriver driver([](TTransponderTableDialog *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("Filter")), QStringLiteral("test"));
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("Filter")), Qt::Key_Down);
        QTest::keyClick(dialog->findChild<QTreeWidget *>(QStringLiteral("Satellites")), Qt::Key_Escape);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
    QVERIFY(driver.ran);
    QCOMPARE(grid("SG_SatList")->Cells(1, 4), QStringLiteral("HOT BIRD"));
    QCOMPARE(transponderCells(), cellsBefore);
    QVERIFY(form->close());
    // Compared byte by byte, so a rewritten but equal value passes while a changed line break does
    // not.
    QCOMPARE(saved(), before);
}

// Ctrl+T fills the current row; a name being typed there is closed first and
// then replaced.
void TestTransponderTable::shortcutFillsTheCurrentRowOverAnOpenEditor()
{
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    start();
    TStringGrid *sats = grid("SG_SatList");
    // The left click makes row 6 current, and Return then opens the editor on its name.
    QTest::mouseClick(sats->viewport(), Qt::LeftButton, {}, sats->visualItemRect(sats->item(6, 1)).center());
    QTest::keyClick(sats, Qt::Key_Return);
    QVERIFY(sats->editor());
    QTest::keyClicks(sats->editor(), QStringLiteral("TYPED"));

    DialogDriver driver([](TTransponderTableDialog *dialog) { chooseAndAccept(dialog, QStringLiteral("test"), 0); });
    // The key goes to the editor, a child of the grid, so the shortcut has to work while the focus
    // is inside the grid and not just on it.
    QTest::keyClick(sats->editor(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(driver.ran);
    QCOMPARE(driver.title, QStringLiteral("Fill SAT6 from transponder table"));
    // Waited for, because an editor may be deleted later than it is closed.
    QTRY_VERIFY(!sats->editor());
    // TYPED has gone: closing the editor comes before the fill, so the typed name does not
    // overwrite the new one.
    QCOMPARE(sats->Cells(1, 6), QStringLiteral("TEST 42E"));
    QCOMPARE(transponderCells(), (QStringList{"10970 H 30000", "11083 V 8888", "11996 V 26000", "12563 H 24000"}));
    // The window's focus stays where it was, on the satellite grid.
    QCOMPARE(form->focusWidget(), static_cast<QWidget *>(sats));
    // The closed dialog may have left no window active, and without an active window
    // QApplication::focusWidget() below would give null.
    form->activateWindow();
    QVERIFY(isActive(form.get()));

    // On the transponder grid the key is not the satellite grid's.
    TStringGrid *tps = grid("SG_TPList");
    QTest::mouseClick(tps->viewport(), Qt::LeftButton, {}, tps->visualItemRect(tps->item(1, 1)).center());
    QWidget *focus = QApplication::focusWidget();
    // The click may leave the focus on the grid or on something inside it; both are outside the
    // satellite grid.
    QVERIFY(focus == tps || tps->isAncestorOf(focus));
    // Has no work to do: it just watches whether a dialog opens.
    DialogDriver none([](TTransponderTableDialog *) {});
    QTest::keyClick(focus, Qt::Key_T, Qt::ControlModifier);
    // Several ticks of the driver's 10 ms timer, so a dialog that opened a little later would
    // still be noticed.
    QTest::qWait(50);
    QVERIFY(!none.ran);
}

// The keyboard's menu key, or Shift+F10, asks the grid itself for its menu.
void TestTransponderTable::menuKeyOpensTheMenuForTheCurrentRow()
{
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    start();
    TStringGrid *sats = grid("SG_SatList");
    QTest::mouseClick(sats->viewport(), Qt::LeftButton, {}, sats->visualItemRect(sats->item(7, 1)).center());
    // The position is the corner of the grid, far from row 7. The row must therefore come from the
    // current cell and not from the event.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2), sats->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(sats, &request);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("SatListMenu"));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(sats->currentRow(), 7);
    QAction *fill = form->findChild<QAction *>(QStringLiteral("FillFromTable"));
    QVERIFY(fill->toolTip().startsWith(QStringLiteral("Fill SAT7's")));
    // Below the current cell, not where the event says.
    const QPoint cellBottom = sats->visualItemRect(sats->item(7, 1)).bottomLeft();
    QCOMPARE(menu->geometry().top(), sats->viewport()->mapToGlobal(cellBottom).y());
    // Closed here, so that no popup is open when the window is destroyed.
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
}

void TestTransponderTable::withoutTablesTheEntryIsDisabled()
{
    // Removed before the window is built, so it starts without tables beside it.
    QVERIFY(QDir(dir->filePath(QStringLiteral("dvb-s"))).removeRecursively());
    start();
    const QString beside = dir->filePath(QStringLiteral("dvb-s"));
    // The second folder is replaced by one that does not exist as well; tables installed on the
    // machine that runs the test would otherwise enable the entry.
    form->setTransponderTableFolders({toPath(beside), toPath(dir->filePath(QStringLiteral("system")))});
    QAction *fill = form->findChild<QAction *>(QStringLiteral("FillFromTable"));
    QVERIFY(!fill->isEnabled());
    // Names the first of the two folders, the one beside the program, where a user can put the
    // tables.
    const QString why = QStringLiteral("No transponder tables found. Install the package dtv-scan-tables (on Debian: "
                                       "sudo apt install dtv-scan-tables), or put its dvb-s folder beside the "
                                       "program: %1")
                            .arg(QDir::toNativeSeparators(beside));
    QCOMPARE(fill->toolTip(), why);

    rightClickSatellite(2);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("SatListMenu"));
    QTRY_VERIFY(menu->isVisible());
    // A QMenu shows no tooltips unless told to, and the reason stands in the tooltip.
    QVERIFY(menu->toolTipsVisible());
    QVERIFY(!fill->isEnabled());
    QCOMPARE(fill->toolTip(), why);
    DialogDriver none([](TTransponderTableDialog *) {});
    // A click on a disabled entry triggers nothing and leaves the menu open, hence the Escape
    // after it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(fill).center());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    // The shortcut belongs to the same action, so it is off together with the entry.
    QTest::keyClick(grid("SG_SatList"), Qt::Key_T, Qt::ControlModifier);
    QTest::qWait(50);
    QVERIFY(!none.ran);

    // Tables put in place later are found when the menu opens.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("dvb-s")));
    writeTable(QStringLiteral("Test-42.0E"), kSeven);
    rightClickSatellite(2);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(fill->isEnabled());
    QTest::keyClick(menu, Qt::Key_Escape);
}

void TestTransponderTable::realTablesWhenNoneBesideTheProgram()
{
    REQUIRE_REAL_TABLES();
    // With no folder beside config.dat, the window turns to the tables installed on the system.
    QVERIFY(QDir(dir->filePath(QStringLiteral("dvb-s"))).removeRecursively());
    start();
    rightClickSatellite(1);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("SatListMenu"));
    QTRY_VERIFY(menu->isVisible());
    QAction *fill = form->findChild<QAction *>(QStringLiteral("FillFromTable"));
    QCOMPARE(fill->toolTip(), QStringLiteral("Fill SAT1's name and transponders from the tables in %1")
                                  .arg(QString::fromStdString(realtables::folder())));
    // Copied out while the dialog is open, since its labels cannot be read after the handler has
    // returned.
    QString source;
    DialogDriver driver([&](TTransponderTableDialog *dialog) {
        source = dialog->findChild<QLabel *>(QStringLiteral("Source"))->text();
        chooseAndAccept(dialog, QStringLiteral("turksat"), 0);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(fill).center());
    QVERIFY(driver.ran);
    // The count belongs to the set of tables installed; a set with more or fewer satellites needs
    // another number here.
    QCOMPARE(source, QStringLiteral("328 satellites in %1").arg(QString::fromStdString(realtables::folder())));
    QCOMPARE(grid("SG_SatList")->Cells(1, 1), QString::fromLatin1(realtables::kTurksatName));
    QCOMPARE(transponderCells(), shown(realtables::turksatFour()));
}

// Astra-19.2E and Astra-1KR-19.2E both give "ASTRA 19.2E": the dialog opened
// on a filled row shows the file whose four the row holds, and none when
// neither's do.
void TestTransponderTable::reopenedShowsTheFileTheRowWasFilledFrom_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("shown");  // the satellite chosen, or empty

    // The four best of kSeven as the settings of satellite 1, in the form in which a fill saves
    // them.
    const QByteArray fourOfSeven = "[TPLIST1]\r\nFREQ1=10970\r\nPOL1=H\r\nBAUD1=30000\r\nFREQ2=11083\r\nPOL2=V\r\n"
                                   "BAUD2=8888\r\nFREQ3=11996\r\nPOL3=V\r\nBAUD3=26000\r\nFREQ4=12563\r\nPOL4=H\r\n"
                                   "BAUD4=24000\r\n";
    // Both files give this name, but these four are in the table of Astra-1KR alone.
    QTest::newRow("filled from Astra-1KR") << "[SATLIST]\r\nNO1=ASTRA 19.2E\r\n" + fourOfSeven << "Astra-1KR";
    // Astra-19.2E has one transponder: the other three stay as they were.
    QTest::newRow("filled from Astra") << QByteArray("[SATLIST]\r\nNO1=ASTRA 19.2E\r\n[TPLIST1]\r\nFREQ1=11362\r\n"
                                                     "POL1=H\r\nBAUD1=22000\r\n")
                                       << "Astra";
    // replace works on a copy, so the next row still gets the text unchanged. With 27500 in the
    // fourth entry the row matches neither file, and none is chosen.
    QTest::newRow("a transponder typed over since")
        << "[SATLIST]\r\nNO1=ASTRA 19.2E\r\n" + QByteArray(fourOfSeven).replace("BAUD4=24000", "BAUD4=27500")
        << "";
    // The transponders match, but ASTRA is not ASTRA 19.2E: name and transponders both have to
    // agree.
    QTest::newRow("another name") << "[SATLIST]\r\nNO1=ASTRA\r\n" + fourOfSeven << "";
    // clang-format on
}

void TestTransponderTable::reopenedShowsTheFileTheRowWasFilledFrom()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, shown);
    writeTable(QStringLiteral("Astra-19.2E"), {{"DVBS2", 11362000, "HORIZONTAL", 22000000}});
    writeTable(QStringLiteral("Astra-1KR-19.2E"), kSeven);
    start(settings);
    rightClickSatellite(1);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("SatListMenu"));
    QTRY_VERIFY(menu->isVisible());
    // This text and the -1 below cannot come from the dialog, so work that did not run is told
    // apart from a dialog with nothing chosen and nothing checked.
    QString chosen = QStringLiteral("(not read)");
    int checked = -1;
    // The work just reads and presses nothing; the driver then cancels the dialog.
    DialogDriver driver([&](TTransponderTableDialog *dialog) {
        const QTreeWidgetItem *item = dialog->findChild<QTreeWidget *>(QStringLiteral("Satellites"))->currentItem();
        chosen = item ? item->text(1) : QString();
        checked = int(checkedOf(dialog->findChild<QTreeWidget *>(QStringLiteral("Transponders"))).size());
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
    QVERIFY(driver.ran);
    QCOMPARE(chosen, shown);
    // No choice means no transponders. Astra has a single one to check, and Astra-1KR has the full
    // four.
    QCOMPARE(checked, shown.isEmpty() ? 0 : shown == QStringLiteral("Astra") ? 1 : 4);
}

// A folder unpacked from a Windows zip on Linux keeps the bytes of its
// Turkish name; the window names it through its code page and works there.
void TestTransponderTable::folderNameThatIsNotUtf8()
{
    // The byte DE is the letter Ş in the Turkish code page, but on its own it is not valid UTF-8.
    // The path is built from bytes, as a QString could not carry it.
    const std::filesystem::path program = toPath(dir->path()) / std::filesystem::path(std::string("Ayarlar\xDE"));
    // Runs on every way out, also when a QVERIFY returns early. The window goes first because it
    // works on files in this folder, and the error code keeps a failed removal from throwing.
    const auto removeIt = qScopeGuard([&] {
        form.reset();
        std::error_code ignored;
        std::filesystem::remove_all(program, ignored);
    });
    QVERIFY(std::filesystem::create_directories(program / "dvb-s"));
    // writeFile is used because writeBytes is given its path as a QString.
    QVERIFY(writeFile(program / "dvb-s" / "Test-42.0E", tableText(kSeven)));
    QVERIFY(
        writeFile(program / "config.dat", "[PORTMAP]\r\nCOM1=" + QFile::encodeName(dir->filePath("none")) + "\r\n"));
    // The folder as the user should read it: the byte DE has become U+015E.
    const QString shownFolder = QDir::toNativeSeparators(dir->path() + QStringLiteral("/Ayarlar\u015E/dvb-s"));

    // Built here and not by open(), which takes config.dat from the temporary folder itself.
    form = std::make_unique<TForm1>(program / "config.dat", cpd.get());
    form->show();
    QVERIFY(isActive(form.get()));
    QAction *fill = form->findChild<QAction *>(QStringLiteral("FillFromTable"));
    // The tables are found while the window starts, before any menu has been opened.
    QVERIFY(fill->isEnabled());
    QVERIFY2(fill->toolTip().endsWith(QStringLiteral(" from the tables in ") + shownFolder),
             qPrintable(fill->toolTip()));

    rightClickSatellite(2);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("SatListMenu"));
    QTRY_VERIFY(menu->isVisible());
    QString source;
    DialogDriver driver([&](TTransponderTableDialog *dialog) {
        source = dialog->findChild<QLabel *>(QStringLiteral("Source"))->text();
        chooseAndAccept(dialog, QStringLiteral("test"), 0);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(fill).center());
    QVERIFY(driver.ran);
    // A single table, so the label says "satellite" and not "satellites".
    QCOMPARE(source, QStringLiteral("1 satellite in ") + shownFolder);
    QCOMPARE(grid("SG_SatList")->Cells(1, 2), QStringLiteral("TEST 42E"));

    // No tables anywhere: the tooltip names the folder to put them in.
    std::filesystem::remove(program / "dvb-s" / "Test-42.0E");
    // The system folder is pointed at a path that does not exist, so installed tables cannot step
    // in. Setting the folders checks them at once: the entry is disabled without a menu being
    // opened.
    form->setTransponderTableFolders({program / "dvb-s", program / "system"});
    QVERIFY(!fill->isEnabled());
    QVERIFY2(fill->toolTip().endsWith(QStringLiteral("beside the program: ") + shownFolder),
             qPrintable(fill->toolTip()));
}

QTEST_MAIN(TestTransponderTable)
#include "tst_transpondertable.moc"
