// Mouse events travel through the window as real ones do, so that they meet
// the window's handling before the focus moves.
#define QTEST_QPA_MOUSE_HANDLING

#include "engine/image.h"
#include "serial/commportdriver.h"
#include "settings/configfile.h"
#include "settings/rollback.h"
#include "tests/serial/pseudoterminal.h"
#include "tests/support/turkishlocale.h"
#include "ui/errorbox.h"
#include "ui/language.h"
#include "ui/main.h"
#include "ui/maskedit.h"
#include "ui/stringgrid.h"
#include "ui/transferlogwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

using Edit = std::function<void()>;
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(engine::Configuration)

namespace {

// A USB adapter the window is told is present; named by the status line when
// the port in use fails.
serial::PortInfo usbAdapter()
{
    serial::PortInfo adapter;
    adapter.name = QStringLiteral("ttyUSB0");
    adapter.device = QStringLiteral("/dev/velmora-ttyUSB0");
    adapter.description = QStringLiteral("USB Serial");
    return adapter;
}
const QString kHint = QStringLiteral("; present: ttyUSB0 (USB Serial): right-click the port list to use it");
// After a port that was open is lost.
const QString kLostHint = QStringLiteral("; plug it back in and press F5 (Port > Open again), or choose another: "
                                         "present: ttyUSB0 (USB Serial): right-click the port list to use it");

// Stands in for the meter at the far end of the line: keeps the image the
// frames carry and acknowledges each frame while it is told to.
class FakeMeter : public QObject {
public:
    explicit FakeMeter(PseudoTerminal &peer) : peer_(peer)
    {
        connect(&timer_, &QTimer::timeout, this, &FakeMeter::poll);
        timer_.start(2);
    }
    engine::DeviceImage image{};
    int frames = 0;
    int answerLimit = INT_MAX;

private:
    void poll()
    {
        pending_ += peer_.readAll();
        while (pending_.size() >= engine::kFrameSize) {
            const QByteArray frame = pending_.left(engine::kFrameSize);
            pending_.remove(0, engine::kFrameSize);
            const int address = static_cast<std::uint8_t>(frame.at(2));
            for (int index = 0; index < 4; ++index)
                image[static_cast<std::size_t>(address + index)] = static_cast<std::uint8_t>(frame.at(3 + index));
            if (++frames <= answerLimit) {
                const engine::Frame ack = engine::AckFrame();
                QVERIFY(peer_.write(QByteArray(reinterpret_cast<const char *>(ack.data()), engine::kFrameSize)));
            }
        }
    }
    PseudoTerminal &peer_;
    QTimer timer_;
    QByteArray pending_;
};

// Answers the error boxes as they open: records each and presses OK, after
// running whileOpen with the box still up.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer()
    {
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::look);
        timer_.start(10);
    }
    QStringList texts;
    QStringList titles;
    std::function<void()> whileOpen;
    // Answers the box that asks what to do after a failed save at the close.
    std::function<void(QMessageBox *)> answerFailedSave;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || busy_)
            return;
        busy_ = true;
        QCOMPARE(box->icon(), QMessageBox::Critical);
        const bool failedSave = box->objectName() == QLatin1String("FailedSaveBox");
        if (!failedSave)
            QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        texts << box->text();
        titles << box->windowTitle();
        if (whileOpen)
            whileOpen();
        if (failedSave && answerFailedSave)
            answerFailedSave(box);
        else
            box->button(QMessageBox::Ok)->click();
        busy_ = false;
    }
    QTimer timer_;
    bool busy_ = false;
};

// How a grid draws its current cell: filled with the selection highlight or
// not, and with a focus rectangle along its edges or not. The left and right
// edges are looked at, which the cell's text never reaches, as far as they are
// in view; a frame too faint to be seen against the fill does not count.
struct CurrentCellLook {
    bool highlighted = false;
    bool focusRectangle = false;
    bool operator==(const CurrentCellLook &) const = default;
};

char *toString(const CurrentCellLook &look)
{
    return qstrdup(QByteArray(look.highlighted ? "highlighted" : "not highlighted") +
                   (look.focusRectangle ? ", with a focus rectangle" : ", without a focus rectangle"));
}

int colourDistance(const QColor &one, const QColor &other)
{
    return std::max({std::abs(one.red() - other.red()), std::abs(one.green() - other.green()),
                     std::abs(one.blue() - other.blue())});
}

CurrentCellLook currentCellLook(TStringGrid *grid)
{
    const QImage image = grid->viewport()->grab().toImage();
    const QRect whole = grid->visualRect(grid->currentIndex());
    const QRect cell = whole & image.rect();
    const QColor fill = image.pixelColor(cell.right() - 3, cell.center().y());
    QList<int> edges;
    for (const int x : {whole.left(), whole.right()}) {
        if (x >= cell.left() && x <= cell.right())
            edges << x;
    }
    int edge = 0;
    int marked = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (const int x : edges) {
            ++edge;
            if (colourDistance(image.pixelColor(x, y), fill) >= 64)
                ++marked;
        }
    }
    const QPalette::ColorGroup group = grid->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor highlight = grid->palette().color(group, QPalette::Highlight);
    const QColor base = grid->palette().color(group, QPalette::Base);
    return {colourDistance(fill, highlight) < colourDistance(fill, base), marked * 3 >= edge};
}

QByteArray crlf(const QByteArray &lines)
{
    QByteArray text = lines;
    return text.replace("\n", "\r\n");
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsWithDefaults();
    void tabOrder();
    void statusLineSaysWhatBecameOfThePort();
    void windowShowsBeforeWhatItDoesNotDraw();
    void sendBeforeThePortHasOpenedSendsTheUpload();
    void closeBeforeThePortHasOpenedLeavesItClosed();
    void windowThatFitsTheScreenShowsAllItHolds_data();
    void windowThatFitsTheScreenShowsAllItHolds();
    void statusLineForAPortInUse();
    void statusLineWhenTheLineDropsMidUpload();
    void statusLineNamesThePortInUse_data();
    void statusLineNamesThePortInUse();
    void statusLineAfterASendThatSentNothing();
    void statusLineSaysADroppedRollbackCopyOnce();
    void enterPressesAFocusedButton_data();
    void enterPressesAFocusedButton();
    void programFilledFieldsShowTheirBeginning();
    void currentCellShowsWhichGridHasTheFocus();
    void gridsStartUnscrolled();
    void portChoice_data();
    void portChoice();
    void uploadSendsTheEditedConfiguration();
    void changeDuringAnUploadWaitsForTheNextSend_data();
    void changeDuringAnUploadWaitsForTheNextSend();
    void transponderEditsFollowTheFocus();
    void typingRightAfterAClickEditsThatCell_data();
    void typingRightAfterAClickEditsThatCell();
    void failedConversionStopsTheClick();
    void refusedSendLeavesNoSuccessShown_data();
    void refusedSendLeavesNoSuccessShown();
    void changedSinceTheUploadWaitsForTheNextSend_data();
    void changedSinceTheUploadWaitsForTheNextSend();
    void closeKeepsOpenEdits();
    void failedSaveKeepsTheWindowOpen();
    void lnbPanels();
    void lnbConversionFailureSendsNothing();
    void pollRunsWhileABoxIsOpen();
    void eightBitTextSurvives();
    void errorBoxText_data();
    void errorBoxText();
    void portMenuOffersThePortsAndOpenAgain();
    void portsDialogBindsTheEntryInUse();
    void portsDialogKeepsAFailedBindingOut();
    void lostPortOpensAgain();
    void uploadEndsWithItsLine_data();
    void uploadEndsWithItsLine();
    void portsDialogOpensOnTheBindingInUse();
    void userTextShowsAsItIs();
    void portsDialogRefusesWhatConfigDatCannotKeep();

    // Values the meter cannot hold.
    void sendRefusesValuesTheMeterCannotHold_data();
    void sendRefusesValuesTheMeterCannotHold();
    void sendRefusesLnbValuesTheMeterCannotHold_data();
    void sendRefusesLnbValuesTheMeterCannotHold();

    // The polarisation cell's editor.
    void polarisationTakesHOrV();

    // A close that cannot save.
    void failedSaveAsksWhatToDo_data();
    void failedSaveAsksWhatToDo();

    void turkishUserSeesPlainDigits();

    // The language.
    void languageOfTheSystem_data();
    void languageOfTheSystem();
    void speaksTurkishWhenConfigDatSaysSo();
    void languageChangesAtOnce();
    void statusLineSpeaksTheLanguageChosen();
    void transferLogNamesTheFileAndThePort();
    void transferLogOfASendThatSentNothing();
    void statusLineShowsAllOfTheLongestHint_data();
    void statusLineShowsAllOfTheLongestHint();
    void followsTheSystemsLanguage();

private:
    void writeSettings(const QByteArray &lines, const QString &portMap = {});
    void start();
    QByteArray savedSettings() const;
    template <typename T>
    T *child(const QString &name) const
    {
        T *found = form->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    TStringGrid *grid(const char *name) const { return child<TStringGrid>(QString::fromLatin1(name)); }
    void clickCell(TStringGrid *grid, int column, int row);
    void typeIntoCell(TStringGrid *grid, int column, int row, const QString &typed);
    void click(QWidget *widget);
    // Opens the ports dialog with its key and runs whileOpen in it.
    void withPortsDialog(const std::function<void(QDialog *)> &whileOpen);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<PseudoTerminal> peer;
    std::unique_ptr<TCommPortDriver> cpd;
    std::unique_ptr<TForm1> form;
    // The serial ports the window is told are present.
    std::vector<serial::PortInfo> present{usbAdapter()};
};

void TestMainWindow::init()
{
    dir = std::make_unique<QTemporaryDir>();
    peer = std::make_unique<PseudoTerminal>();
    QVERIFY(peer->isValid());
    cpd = std::make_unique<TCommPortDriver>();
    present = {usbAdapter()};
}

void TestMainWindow::cleanup()
{
    form.reset();
    cpd.reset();
    peer.reset();
    dir.reset();
}

void TestMainWindow::writeSettings(const QByteArray &lines, const QString &portMap)
{
    QFile file(dir->filePath("config.dat"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString map = portMap.isEmpty() ? QStringLiteral("COM1=%1\n").arg(peer->devicePath()) : portMap;
    file.write(crlf(lines + "[PORTMAP]\n" + map.toUtf8()));
}

void TestMainWindow::start()
{
    if (!QFile::exists(dir->filePath("config.dat")))
        writeSettings({});
    form = std::make_unique<TForm1>(dir->filePath("config.dat"), cpd.get(), nullptr, [this] { return present; });
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

QByteArray TestMainWindow::savedSettings() const
{
    QFile file(dir->filePath("config.dat"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestMainWindow::click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void TestMainWindow::clickCell(TStringGrid *target, int column, int row)
{
    QTest::mouseClick(target->viewport(), Qt::LeftButton, {},
                      target->visualItemRect(target->item(row, column)).center());
}

void TestMainWindow::typeIntoCell(TStringGrid *target, int column, int row, const QString &typed)
{
    clickCell(target, column, row);
    QTest::keyClick(target, Qt::Key_Return);  // opens the editor with its text selected
    QVERIFY(target->editor());
    QTest::keyClicks(target->editor(), typed);
}

void TestMainWindow::startsWithDefaults()
{
    start();
    QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA DOWNLOADER Ver.2.1 (08/07/2013)"));
    // The program's icon in each size a title bar, a taskbar or a switcher asks for.
    const QList<QSize> iconSizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {256, 256}};
    QTRY_COMPARE(form->windowIcon().availableSizes(), iconSizes);
    QCOMPARE(form->windowIcon().pixmap(QSize(48, 48)).size(), QSize(48, 48));
    QCOMPARE(child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("COM1"));
    QVERIFY(cpd->Connected());
    QCOMPARE(cpd->PortName(), peer->devicePath());
    QVERIFY(child<QLabel>("StatusLine")->text().startsWith(QStringLiteral("COM1 (%1): ").arg(peer->devicePath())));
    QLabel *label = child<QLabel>("Label17");
    QVERIFY(!label->isVisible());
    QCOMPARE(label->palette().color(label->foregroundRole()), QColor(0x00, 0x80, 0x00));
    QVERIFY(label->font().bold());
    QVERIFY(label->width() >= label->sizeHint().width());
    QVERIFY(!child<QTimer>("Timer1")->isActive());
    QCOMPARE(child<QProgressBar>("PB_Upload")->maximum(), 61);

    TStringGrid *sats = grid("SG_SatList");
    TStringGrid *tps = grid("SG_TPList");
    QVERIFY(sats->hasFocus());
    QCOMPARE(sats->Cells(1, 0), QStringLiteral("SATELLITE"));
    QCOMPARE(sats->Cells(0, 8), QStringLiteral("SAT8"));
    QCOMPARE(sats->Cells(1, 8), QStringLiteral("TURKSAT"));
    QCOMPARE(tps->Cells(3, 0), QStringLiteral("SYMBOL RATE"));
    QCOMPARE(tps->Cells(0, 4), QStringLiteral("TP4"));
    QCOMPARE(tps->Cells(1, 4), QStringLiteral("11919"));
    QCOMPARE(tps->Cells(2, 4), QStringLiteral("V"));
    QCOMPARE(tps->Cells(3, 4), QStringLiteral("24444"));

    for (int n = 1; n <= 4; ++n) {
        const QString prefix = QStringLiteral("Lnb%1_").arg(n);
        QCOMPARE(child<QLineEdit>(prefix + "Name")->text(), QStringLiteral("UNIVERS"));
        QCOMPARE(child<QLineEdit>(prefix + "LLof")->text(), QStringLiteral("9750"));
        QCOMPARE(child<QLineEdit>(prefix + "Sw")->text(), QStringLiteral("11700"));
        QCOMPARE(child<QLineEdit>(prefix + "HLof")->text(), QStringLiteral("10600"));
        QCOMPARE(child<QComboBox>(prefix + "22Khz")->currentText(), QStringLiteral("OFF"));
        QCOMPARE(child<QLineEdit>(prefix + "LLof")->isEnabled(), n != 1);
        QCOMPARE(child<QCheckBox>(prefix + "Mdu1")->text(), QStringLiteral("MDU5"));
    }
    QVERIFY(!child<QComboBox>("Lnb1_22Khz")->isEnabled());
    // Panel 1's labels look like the others', its caption disabled.
    QLabel *fixedLabel = child<QLabel>("LnbName1");
    QLabel *freeLabel = child<QLabel>("LnbName2");
    QVERIFY(fixedLabel->isEnabled());
    QCOMPARE(fixedLabel->palette().color(fixedLabel->foregroundRole()),
             freeLabel->palette().color(freeLabel->foregroundRole()));
    QGroupBox *fixedBox = child<QGroupBox>("GroupBox1");
    QCOMPARE(fixedBox->palette().color(QPalette::Active, QPalette::WindowText),
             fixedBox->palette().color(QPalette::Disabled, QPalette::WindowText));
}

void TestMainWindow::tabOrder()
{
    start();
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int step = 0; step < 13; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // An editable combo box may pass its focus to its own, unnamed, line edit.
        if (focus->objectName().isEmpty())
            focus = focus->parentWidget();
        visited << focus->objectName();
    }
    // Panel 1 is disabled and skipped.
    QCOMPARE(visited,
             (QStringList{"SG_SatList", "SG_TPList", "ComboBox1", "Button6", "Lnb2_LLof", "Lnb2_Sw", "Lnb2_HLof",
                          "Lnb2_22Khz", "Lnb2_Mdu1", "Lnb2_Mdu2", "Lnb2_Mdu3", "Lnb2_Mdu4", "Lnb2_Name", "Lnb3_LLof"}));
}

void TestMainWindow::statusLineSaysWhatBecameOfThePort()
{
    const QString missing = dir->filePath("no-adapter");
    writeSettings({}, QStringLiteral("COM1=%1\nCOM2=%2\n").arg(missing, peer->devicePath()));
    start();
    QLabel *status = child<QLabel>("StatusLine");
    QTRY_COMPARE(status->text(), QStringLiteral("COM1 (%1): no such device").arg(missing) + kHint);
    QVERIFY(status->geometry().bottom() < form->height());
    QVERIFY(status->geometry().top() > child<QGroupBox>("GroupBox4")->geometry().bottom());
    click(child<QPushButton>("Button6"));
    QCOMPARE(status->text(),
             QStringLiteral("COM1 (%1): not open (no such device); nothing was sent").arg(missing) + kHint);
    QCOMPARE(child<QProgressBar>("PB_Upload")->value(), 0);

    // A port that goes away during the run is said once it is gone.
    form.reset();
    const QString device = peer->devicePath();
    writeSettings("[COMPORT]\nPORT=1\n", QStringLiteral("COM2=%1\n").arg(device));
    start();
    status = child<QLabel>("StatusLine");
    QCOMPARE(status->text(), QStringLiteral("COM2 (%1): open at 9600 baud").arg(device));
    peer.reset();  // the cable is pulled out
    QTRY_COMPARE(status->text(),
                 QStringLiteral("COM2 (%1): connection lost (the device was unplugged or closed)").arg(device) +
                     kLostHint);
    QVERIFY(!cpd->Connected());
}

// A save cut short left a rollback copy, and the file was changed since by
// someone else (here: another file now has its number): the start keeps the
// file as it is and says so once; the next start has nothing to say.
void TestMainWindow::statusLineSaysADroppedRollbackCopyOnce()
{
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&cache] {
        if (cache.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", cache);
    });
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir->filePath("cache")));
    writeSettings("[COMPORT]\nPORT=0\n");
    const QByteArray before = savedSettings();

    const std::filesystem::path path(dir->filePath("config.dat").toStdString());
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    struct stat status {};
    QCOMPARE(::stat(path.c_str(), &status), 0);
    settings::durable::Rollback record;
    record.device = status.st_dev;
    record.file = status.st_ino;
    record.oldLength = static_cast<std::uint64_t>(before.size());
    record.path = (resolved.parent_path() / "gone" / "config.dat").native();
    const std::filesystem::path copies(dir->filePath("cache/velmora-downloader").toStdString());
    std::filesystem::create_directories(copies);
    QFile copy(QString::fromStdString((copies / record.nameFor(record.device, record.file)).native()));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    const std::string bytes = record.encode({}, {});
    copy.write(bytes.data(), static_cast<qint64>(bytes.size()));
    copy.close();

    start();
    const QString open = QStringLiteral("COM1 (%1): open at 9600 baud").arg(peer->devicePath());
    QCOMPARE(child<QLabel>("StatusLine")->text(),
             open + "; config.dat was changed after a save of it was cut short, so that save was not undone");
    QCOMPARE(savedSettings(), before);
    QVERIFY(!copy.exists());

    form.reset();
    start();
    QCOMPARE(child<QLabel>("StatusLine")->text(), open);
}

void TestMainWindow::windowThatFitsTheScreenShowsAllItHolds_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("styleSheet");
    QTest::newRow("Fusion") << QStringLiteral("Fusion") << QString();
    // Its menu bar is laid out a pixel taller than its size hint.
    QTest::newRow("Windows") << QStringLiteral("Windows") << QString();
    // Set by a style sheet, the menu bar's font takes effect once it is polished.
    QTest::newRow("larger menu font") << QStringLiteral("Fusion")
                                      << QStringLiteral("QMenuBar { font-size: 30px; }");
}

// The screen has room for the whole window: it opens as large as the menu
// bar and the client area below it need, without a scroll bar.
void TestMainWindow::windowThatFitsTheScreenShowsAllItHolds()
{
    QFETCH(QString, style);
    QFETCH(QString, styleSheet);
    const QString styleBefore = QApplication::style()->name();
    QApplication::setStyle(style);
    qApp->setStyleSheet(styleSheet);
    const auto restore = qScopeGuard([this, styleBefore] {
        form.reset();
        qApp->setStyleSheet({});
        QApplication::setStyle(styleBefore);
    });
    start();
    auto *area = child<QScrollArea>("ClientScrollArea");
    auto *menuBar = child<QMenuBar>("MenuBar");
    const QString sizes = QStringLiteral("window %1 x %2, menu bar %3 high, client area shown %4 x %5")
                              .arg(form->width())
                              .arg(form->height())
                              .arg(menuBar->height())
                              .arg(area->viewport()->width())
                              .arg(area->viewport()->height());
    QVERIFY2(!area->horizontalScrollBar()->isVisible() && !area->verticalScrollBar()->isVisible(),
             qPrintable(sizes));
    QCOMPARE(area->viewport()->size(), form->clientArea()->size());
    QCOMPARE(form->size(), form->clientArea()->size() + QSize(0, menuBar->height()));
}

// The ports present are listed, and the title bar's icon read, once the
// window is on screen; the status line names the ports then, and before says
// what became of the port.
void TestMainWindow::windowShowsBeforeWhatItDoesNotDraw()
{
    const QString missing = dir->filePath("no-adapter");
    writeSettings({}, QStringLiteral("COM1=%1\n").arg(missing));
    QList<bool> exposedWhenListed;
    form = std::make_unique<TForm1>(dir->filePath("config.dat"), cpd.get(), nullptr, [this, &exposedWhenListed] {
        exposedWhenListed << (form && form->windowHandle() && form->windowHandle()->isExposed());
        return present;
    });
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): no such device").arg(missing);
    // The port is opened at the event loop's first turn, not by the window's making.
    QCOMPARE(cpd->State(), TCommPortDriver::PortState::Closed);
    QTRY_COMPARE(status->text(), port);
    QVERIFY(exposedWhenListed.isEmpty());
    QVERIFY(form->windowIcon().isNull());

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_COMPARE(status->text(), port + kHint);
    QCOMPARE(exposedWhenListed, QList<bool>{true});
    QVERIFY(!form->windowIcon().isNull());
}

// Send pressed before the event loop has turned once, when the port is still
// to be opened, opens it first; the upload goes out whole, and the opening
// that was due does not come again to cut it off.
void TestMainWindow::sendBeforeThePortHasOpenedSendsTheUpload()
{
    writeSettings({});
    form = std::make_unique<TForm1>(dir->filePath("config.dat"), cpd.get(), nullptr, [this] { return present; });
    QVERIFY(!cpd->Connected());
    FakeMeter meter(*peer);
    child<QPushButton>("Button6")->click();
    QVERIFY(cpd->Connected());
    QTRY_COMPARE_WITH_TIMEOUT(meter.frames, 64, 15000);
    QTRY_VERIFY(child<QTimer>("Timer1")->isActive());
    QCOMPARE(meter.image, engine::buildDeviceImage(engine::Configuration()));
    QCOMPARE(child<QLabel>("StatusLine")->text(),
             QStringLiteral("COM1 (%1): download complete").arg(peer->devicePath()));
}

// A window closed before the port was opened leaves it closed.
void TestMainWindow::closeBeforeThePortHasOpenedLeavesItClosed()
{
    writeSettings({});
    form = std::make_unique<TForm1>(dir->filePath("config.dat"), cpd.get(), nullptr, [this] { return present; });
    QSignalSpy states(cpd.get(), &TCommPortDriver::stateChanged);
    QVERIFY(form->close());
    QTest::qWait(3 * TCommPortDriver::kPollIntervalMs);
    QCOMPARE(states.size(), 0);
    QVERIFY(!cpd->Connected());
    QVERIFY(savedSettings().contains("[COMPORT]\r\nPORT=0\r\n"));
}

// A second copy of the program finds the port held by the first.
void TestMainWindow::statusLineForAPortInUse()
{
    TCommPortDriver holder;
    QVERIFY(holder.SetPortName(peer->devicePath()));
    QVERIFY(holder.Connect());
    start();
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    QTRY_COMPARE(status->text(),
                 port + QStringLiteral("no permission, or the port is in use by another program") + kHint);
    QVERIFY(!cpd->Connected());

    click(child<QPushButton>("Button6"));
    QCOMPARE(
        status->text(),
        port + QStringLiteral("not open (no permission, or the port is in use by another program); nothing was sent") +
            kHint);
    QTest::qWait(3 * TCommPortDriver::kPollIntervalMs);
    QCOMPARE(peer->readAll(), QByteArray());
    QVERIFY(holder.Connected());
}

// The cable is pulled out while slots are going out: the line says so, and
// a Send after it says that nothing was sent.
void TestMainWindow::statusLineWhenTheLineDropsMidUpload()
{
    start();
    auto meter = std::make_unique<FakeMeter>(*peer);
    meter->answerLimit = 10;
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(meter->frames, 11);
    QCOMPARE(status->text(), port + QStringLiteral("sending slot 10 of 63"));

    meter.reset();
    peer.reset();
    const QString lost = QStringLiteral("connection lost (the device was unplugged or closed)");
    QTRY_COMPARE(status->text(), port + lost + kLostHint);
    // The upload ended with its line.
    QCOMPARE(child<QProgressBar>("PB_Upload")->value(), 0);
    QVERIFY(!child<QTimer>("Timer1")->isActive());

    click(child<QPushButton>("Button6"));
    QCOMPARE(status->text(), port + QStringLiteral("not open (%1); nothing was sent").arg(lost) + kHint);
}

void TestMainWindow::statusLineNamesThePortInUse_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("storedPort");
    QTest::addColumn<int>("meterPort");  // the entry that leads to the line; the others lead nowhere
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QString>("afterChoice");  // {COMn} stands for the entry and its device
    QTest::addColumn<QString>("afterSend");

    QTest::newRow("a port that did not open, another chosen")
        << QByteArray("2") << 8 << QList<int>{7} << "{COM3}: no such device{HINT}; {COM8} is used from the next start"
        << "{COM3}: not open (no such device); nothing was sent{HINT}; {COM8} is used from the next start";
    QTest::newRow("the open port, another chosen")
        << QByteArray("0") << 1 << QList<int>{6} << "{COM1}: open at 9600 baud; {COM7} is used from the next start"
        << "{COM1}: sending slot 0 of 63; {COM7} is used from the next start";
    QTest::newRow("no entry stored, one chosen")
        << QByteArray("-1") << 8 << QList<int>{0} << "{COM8}: open at 9600 baud; {COM1} is used from the next start"
        << "{COM8}: sending slot 0 of 63; {COM1} is used from the next start";
    QTest::newRow("another chosen, then the one in use again")
        << QByteArray("2") << 8 << QList<int>{7, 2} << "{COM3}: no such device{HINT}"
        << "{COM3}: not open (no such device); nothing was sent{HINT}";
    // clang-format on
}

// The line speaks of the port the program opened, or tried to, at start-up;
// a choice in the list is named as the one for the next start.
void TestMainWindow::statusLineNamesThePortInUse()
{
    QFETCH(QByteArray, storedPort);
    QFETCH(int, meterPort);
    QFETCH(QList<int>, choices);
    QFETCH(QString, afterChoice);
    QFETCH(QString, afterSend);

    QString map;
    std::map<int, QString> devices;
    for (int number = 1; number <= 8; ++number) {
        devices[number] =
            number == meterPort ? peer->devicePath() : dir->filePath(QStringLiteral("missing-COM%1").arg(number));
        map += QStringLiteral("COM%1=%2\n").arg(number).arg(devices[number]);
    }
    const auto expand = [&](QString text) {
        for (const auto &[number, device] : devices)
            text.replace(QStringLiteral("{COM%1}").arg(number), QStringLiteral("COM%1 (%2)").arg(number).arg(device));
        return text.replace(QStringLiteral("{HINT}"), kHint);
    };
    writeSettings("[COMPORT]\nPORT=" + storedPort + "\n", map);
    start();
    for (const int index : choices)
        child<QComboBox>("ComboBox1")->setCurrentIndex(index);
    QLabel *status = child<QLabel>("StatusLine");
    QTRY_COMPARE(status->text(), expand(afterChoice));
    click(child<QPushButton>("Button6"));
    QCOMPARE(status->text(), expand(afterSend));
}

// A Send that sends nothing says so, not what the Send before it did, and
// says it while its error box is still open.
void TestMainWindow::statusLineAfterASendThatSentNothing()
{
    start();
    FakeMeter meter(*peer);
    BoxAnswerer boxes;
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), port + QStringLiteral("download complete"), 15000);

    child<QLineEdit>("Lnb3_Sw")->setText(QStringLiteral("11 700"));
    QString shownWithTheBox;
    boxes.whileOpen = [&] { shownWithTheBox = status->text(); };
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(boxes.texts.size(), 1);
    const QString expected = port + QStringLiteral("open at 9600 baud; nothing was sent: LNB3 switch frequency: "
                                                   "'11 700' is not a valid integer value");
    QCOMPARE(shownWithTheBox, expected);
    QCOMPARE(status->text(), expected);
    QCOMPARE(boxes.texts.first(), QStringLiteral("'11 700' is not a valid integer value."));
    // The field to mend has the keyboard focus.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("Lnb3_Sw"));
    QTest::qWait(200);
    QCOMPARE(meter.frames, 64);
}

void TestMainWindow::enterPressesAFocusedButton_data()
{
    // clang-format off
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("the keypad's Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    // clang-format on
}

// As on Windows, a push button with the keyboard focus is pressed by Enter
// as well as by Space.
void TestMainWindow::enterPressesAFocusedButton()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    start();
    FakeMeter meter(*peer);
    meter.answerLimit = 0;  // slot 0 alone shows that Send was pressed
    const QList<QPushButton *> buttons = form->findChildren<QPushButton *>();
    QVERIFY(buttons.contains(child<QPushButton>("Button6")));
    for (QPushButton *button : buttons) {
        QSignalSpy clicked(button, &QPushButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        QTest::keyClick(button, static_cast<Qt::Key>(key), modifiers);
        QVERIFY2(clicked.size() == 1, qPrintable(button->objectName()));
    }
    QTRY_COMPARE(meter.frames, 1);
}

// The program's own texts show from their first character, however long:
// the field does not scroll to the cursor at the end.
void TestMainWindow::programFilledFieldsShowTheirBeginning()
{
    writeSettings("[LNBLIST2]\nNAME=LONGNAME12\nLLOF=9750\nSW=-2147483648\nHLOF=2147483647\n");
    start();
    for (const char *name : {"Lnb2_Name", "Lnb2_Sw", "Lnb2_HLof"}) {
        QLineEdit *edit = child<QLineEdit>(QString::fromLatin1(name));
        // The field is too short for its text.
        QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width(), name);
        edit->grab();  // lays the text out as it is shown
        const int middle = edit->height() / 2;
        QVERIFY2(edit->cursorPositionAt(QPoint(0, middle)) == 0, name);
        QVERIFY2(edit->cursorPositionAt(QPoint(edit->width() - 1, middle)) < edit->text().size(), name);
    }
}

// The grid with the focus draws its current cell as the one typing goes to:
// not highlighted, inside a focus rectangle. The other grid, and both while
// another window is active, draw it highlighted without one.
void TestMainWindow::currentCellShowsWhichGridHasTheFocus()
{
    start();
    TStringGrid *sats = grid("SG_SatList");
    TStringGrid *tps = grid("SG_TPList");
    const CurrentCellLook focused{false, true};
    const CurrentCellLook unfocused{true, false};

    QVERIFY(sats->hasFocus());
    QCOMPARE(currentCellLook(sats), focused);
    QCOMPARE(currentCellLook(tps), unfocused);

    QTest::keyClick(sats, Qt::Key_Tab);
    QVERIFY(tps->hasFocus());
    QCOMPARE(currentCellLook(sats), unfocused);
    QCOMPARE(currentCellLook(tps), focused);

    clickCell(sats, 1, 3);
    QVERIFY(sats->hasFocus());
    QCOMPARE(currentCellLook(sats), focused);
    QCOMPARE(currentCellLook(tps), unfocused);

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(currentCellLook(sats), unfocused);
    QCOMPARE(currentCellLook(tps), unfocused);

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(currentCellLook(sats), focused);
    QCOMPARE(currentCellLook(tps), unfocused);
}

// The satellite grid's columns are wider than its inside; still, neither
// grid is scrolled at start-up, nor by choosing and editing cells.
void TestMainWindow::gridsStartUnscrolled()
{
    start();
    TStringGrid *sats = grid("SG_SatList");
    TStringGrid *tps = grid("SG_TPList");
    QVERIFY(sats->columnWidth(0) + sats->columnWidth(1) > sats->viewport()->width());
    const auto unscrolled = [](TStringGrid *grid) {
        return grid->columnViewportPosition(0) == 0 && grid->rowViewportPosition(0) == 0 &&
               grid->horizontalScrollBar()->value() == 0 && grid->verticalScrollBar()->value() == 0;
    };
    QVERIFY(unscrolled(sats));
    QVERIFY(unscrolled(tps));

    clickCell(sats, 1, 8);
    // A click scrolls to its cell only after a double-click's time.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QVERIFY(unscrolled(sats));
    QTest::keyClick(sats, Qt::Key_Up);
    QVERIFY(unscrolled(sats));
    typeIntoCell(sats, 1, 4, QStringLiteral("ASTRA"));
    QVERIFY(unscrolled(sats));
    typeIntoCell(tps, 3, 4, QStringLiteral("27500"));
    QVERIFY(unscrolled(tps));
    QVERIFY(unscrolled(sats));
}

void TestMainWindow::portChoice_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("openedPort");
    QTest::addColumn<QByteArray>("savedPort");
    QTest::newRow("PORT=3 opens COM4") << QByteArray("3") << "COM4" << "COM4" << QByteArray("3");
    QTest::newRow("PORT=9 keeps COM8") << QByteArray("9") << "" << "COM8" << QByteArray("-1");
    QTest::newRow("PORT=-1 keeps COM8") << QByteArray("-1") << "" << "COM8" << QByteArray("-1");
    QTest::newRow("no PORT is COM1") << QByteArray() << "COM1" << "COM1" << QByteArray("0");
    // clang-format on
}

void TestMainWindow::portChoice()
{
    QFETCH(QByteArray, port);
    QFETCH(QString, shown);
    QFETCH(QString, openedPort);
    QFETCH(QByteArray, savedPort);

    // Only the expected entry leads to the line; the others name no device.
    QString map;
    for (int number = 1; number <= 8; ++number) {
        const QString name = QStringLiteral("COM%1").arg(number);
        map += QStringLiteral("%1=%2\n").arg(name, name == openedPort ? peer->devicePath()
                                                                      : dir->filePath("missing-" + name));
    }
    writeSettings(port.isEmpty() ? QByteArray() : "[COMPORT]\nPORT=" + port + "\n", map);
    start();
    QCOMPARE(child<QComboBox>("ComboBox1")->currentText(), shown);
    QCOMPARE(cpd->PortName(), peer->devicePath());
    QVERIFY(cpd->Connected());

    // Another choice waits for the next start; the open port stays in use.
    child<QComboBox>("ComboBox1")->setCurrentIndex(6);
    QCOMPARE(cpd->PortName(), peer->devicePath());
    child<QComboBox>("ComboBox1")->setCurrentIndex(shown.isEmpty() ? -1 : shown.mid(3).toInt() - 1);

    QVERIFY(form->close());
    QVERIFY(!cpd->Connected());
    QVERIFY(savedSettings().contains("[COMPORT]\r\nPORT=" + savedPort + "\r\n"));
}

void TestMainWindow::uploadSendsTheEditedConfiguration()
{
    writeSettings(
        "[TPLIST8]\nFREQ4=12345\nPOL4=H\nBAUD4=27500\n[LNBLIST4]\nNAME=MDU5\nLLOF=12977\nSW=54321\nHLOF=12647\n");
    start();
    FakeMeter meter(*peer);
    QSignalSpy progress(child<QProgressBar>("PB_Upload"), &QProgressBar::valueChanged);

    // Selecting row 2 of the satellite grid makes satellite 2 the one edited below.
    typeIntoCell(grid("SG_SatList"), 1, 2, QStringLiteral("HOT BIRD"));
    typeIntoCell(grid("SG_TPList"), 1, 2, QStringLiteral("1170"));
    typeIntoCell(grid("SG_TPList"), 2, 2, QStringLiteral("H"));
    child<QComboBox>("Lnb3_22Khz")->setCurrentIndex(1);
    child<QLineEdit>("Lnb2_Name")->setText(QStringLiteral("KU"));
    click(child<QPushButton>("Button6"));

    QTRY_COMPARE_WITH_TIMEOUT(meter.frames, 64, 15000);
    QTRY_VERIFY(child<QTimer>("Timer1")->isActive());

    engine::Configuration expected;
    expected.satNames[2] = "HOT BIRD   ";
    expected.tpTable[2][2] = engine::Transponder{1170, "H", 24444};
    expected.tpTable[8][4] = engine::Transponder{12345, "H", 27500};
    expected.lnbs[2].Name = "KU";
    expected.lnbs[3].LowLof = 9750 | 0x4000;
    expected.lnbs[4] = engine::LnbSetting{"MDU5", 12977, 54321, 12647};
    QCOMPARE(meter.image, engine::buildDeviceImage(expected));

    QCOMPARE(progress.first().at(0).toInt(), 1);  // 0 was already shown
    QCOMPARE(progress.last().at(0).toInt(), 61);
    QVERIFY(child<QLabel>("StatusLine")->text().endsWith(QStringLiteral("download complete")));

    // The label blinks until the next Send.
    QLabel *label = child<QLabel>("Label17");
    QTRY_VERIFY(label->isVisible());
    QTRY_VERIFY(!label->isVisible());
    meter.answerLimit = meter.frames;  // the next upload stays at slot 0
    click(child<QPushButton>("Button6"));
    QVERIFY(!child<QTimer>("Timer1")->isActive());
    QVERIFY(!label->isVisible());
    QTRY_COMPARE(meter.frames, 65);
    QCOMPARE(child<QProgressBar>("PB_Upload")->value(), 0);
}

void TestMainWindow::changeDuringAnUploadWaitsForTheNextSend_data()
{
    // clang-format off
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<engine::Configuration>("changed");

    engine::Configuration transponder;
    transponder.tpTable[8][4].Frequency = 12345;
    engine::Configuration name;
    name.satNames[7] = "HOT BIRD   ";
    // The satellite grid takes the focus from the transponder grid, which
    // stores the edit then.
    QTest::newRow("transponder edited and left") << Edit([this] {
        typeIntoCell(grid("SG_TPList"), 1, 4, QStringLiteral("12345"));
        clickCell(grid("SG_SatList"), 1, 8);
    }) << transponder;
    QTest::newRow("transponder left with its own value") << Edit([this] {
        typeIntoCell(grid("SG_TPList"), 1, 4, QStringLiteral("11919"));
        clickCell(grid("SG_SatList"), 1, 8);
    }) << engine::Configuration();
    QTest::newRow("satellite name typed")
        << Edit([this] { typeIntoCell(grid("SG_SatList"), 1, 7, QStringLiteral("HOT BIRD")); }) << name;
    // clang-format on
}

// The meter holds the upload at slot 5 while satellites 7 and 8, whose slots
// come later, are edited: the upload sends the configuration as it was at Send,
// the status line says from the change on that the edit waits for the next
// Send, and that Send loads it.
void TestMainWindow::changeDuringAnUploadWaitsForTheNextSend()
{
    QFETCH(Edit, edit);
    QFETCH(engine::Configuration, changed);

    start();
    FakeMeter meter(*peer);
    meter.answerLimit = 5;
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    const QString note = changed == engine::Configuration()
                             ? QString()
                             : QStringLiteral("; changed during the upload: press Send to load it");
    clickCell(grid("SG_SatList"), 1, 8);
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(meter.frames, 6);

    edit();
    QCOMPARE(status->text(), port + QStringLiteral("sending slot 5 of 63") + note);
    meter.answerLimit = INT_MAX;
    const engine::Frame ack = engine::AckFrame();
    QVERIFY(peer->write(QByteArray(reinterpret_cast<const char *>(ack.data()), engine::kFrameSize)));
    QTRY_COMPARE_WITH_TIMEOUT(meter.frames, 64, 15000);
    QTRY_VERIFY(child<QTimer>("Timer1")->isActive());
    QCOMPARE(meter.image, engine::buildDeviceImage(engine::Configuration()));
    QCOMPARE(status->text(), port + QStringLiteral("download complete") + note);

    click(child<QPushButton>("Button6"));
    QCOMPARE(status->text(), port + QStringLiteral("sending slot 0 of 63"));
    QTRY_COMPARE_WITH_TIMEOUT(meter.frames, 128, 15000);
    QTRY_VERIFY(child<QTimer>("Timer1")->isActive());
    QCOMPARE(meter.image, engine::buildDeviceImage(changed));
    QCOMPARE(status->text(), port + QStringLiteral("download complete"));
}

void TestMainWindow::transponderEditsFollowTheFocus()
{
    start();
    TStringGrid *sats = grid("SG_SatList");
    TStringGrid *tps = grid("SG_TPList");
    typeIntoCell(tps, 3, 1, QStringLiteral("2750"));
    QCOMPARE(tps->Cells(3, 1), QStringLiteral("2750 "));  // written at each change
    QTest::keyClick(tps->editor(), Qt::Key_Escape);       // takes nothing back
    QVERIFY(tps->editor());
    QTest::keyClick(tps->editor(), Qt::Key_Return);  // closes the editor, keeping the text
    QTRY_VERIFY(!tps->editor());
    QCOMPARE(tps->Cells(3, 1), QStringLiteral("2750 "));
    clickCell(sats, 1, 3);  // stores the edit under satellite 1, then shows satellite 3
    QCOMPARE(tps->Cells(3, 1), QStringLiteral("24444"));
    clickCell(sats, 1, 8);
    clickCell(sats, 0, 1);  // a header cell selects nothing
    QCOMPARE(sats->currentRow(), 8);
    clickCell(sats, 1, 1);
    QCOMPARE(tps->Cells(3, 1), QStringLiteral("2750"));

    QVERIFY(form->close());
    QVERIFY(savedSettings().contains("[TPLIST1]\r\nFREQ1=11919\r\nPOL1=V\r\nBAUD1=2750\r\n"));
}

void TestMainWindow::typingRightAfterAClickEditsThatCell_data()
{
    // clang-format off
    QTest::addColumn<bool>("enterFirst");
    QTest::newRow("typing") << false;
    QTest::newRow("Enter, then typing") << true;
    // clang-format on
}

// A quick typist clicks the current cell and types at once; every key goes to
// that cell, none to a search that moves to a row with matching text.
void TestMainWindow::typingRightAfterAClickEditsThatCell()
{
    QFETCH(bool, enterFirst);

    start();
    TStringGrid *tps = grid("SG_TPList");
    QCOMPARE(tps->currentRow(), 1);
    QCOMPARE(tps->currentColumn(), 1);
    clickCell(tps, 1, 1);
    QVERIFY(tps->editor());  // at once, not a double-click interval later
    if (enterFirst)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    for (const QChar digit : QStringLiteral("12000"))
        QTest::keyClick(QApplication::focusWidget(), digit.toLatin1());

    QCOMPARE(tps->Cells(1, 1), QStringLiteral("12000"));
    QCOMPARE(tps->Cells(1, 2), QStringLiteral("11919"));
    QCOMPARE(tps->currentRow(), 1);
    QVERIFY(tps->editor());

    // A click on another cell only selects it.
    clickCell(tps, 3, 2);
    QVERIFY(!tps->editor());
    QCOMPARE(tps->currentRow(), 2);
    QCOMPARE(tps->Cells(1, 1), QStringLiteral("12000"));
}

void TestMainWindow::failedConversionStopsTheClick()
{
    start();
    FakeMeter meter(*peer);
    BoxAnswerer boxes;
    TStringGrid *tps = grid("SG_TPList");
    typeIntoCell(tps, 1, 3, QString());
    QTest::keyClick(tps->editor(), Qt::Key_Backspace);  // empties the selected frequency
    QCOMPARE(tps->Cells(1, 3), QStringLiteral("     "));

    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("'' is not a valid integer value.")});
    QCOMPARE(boxes.titles.first(), ui::programTitle());
    QTest::qWait(200);
    QCOMPARE(meter.frames, 0);
    // The focus stays with the cell to be mended.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(tps->editor());
    QCOMPARE(QApplication::focusWidget(), tps->editor());

    // The satellite grid's click does not happen either, and the typed text stays.
    clickCell(grid("SG_SatList"), 1, 4);
    QTRY_COMPARE(boxes.texts.size(), 2);
    QCOMPARE(grid("SG_SatList")->currentRow(), 1);
    QCOMPARE(tps->Cells(1, 3), QStringLiteral("     "));
}

void TestMainWindow::refusedSendLeavesNoSuccessShown_data()
{
    QTest::addColumn<bool>("editorOnTheCell");
    QTest::newRow("editor open on the emptied cell") << true;
    QTest::newRow("another cell current") << false;
}

// After a complete upload, a Send that the transponder grid refuses as the
// focus leaves it for the button is a Send that sent nothing: the success is
// no longer shown, the line names the cell, and the cell has the focus.
void TestMainWindow::refusedSendLeavesNoSuccessShown()
{
    QFETCH(bool, editorOnTheCell);

    start();
    FakeMeter meter(*peer);
    BoxAnswerer boxes;
    QLabel *status = child<QLabel>("StatusLine");
    QLabel *label = child<QLabel>("Label17");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), port + QStringLiteral("download complete"), 15000);
    QTRY_VERIFY(label->isVisible());

    TStringGrid *tps = grid("SG_TPList");
    typeIntoCell(tps, 3, 3, QString());
    QTest::keyClick(tps->editor(), Qt::Key_Backspace);  // empties the symbol rate of TP3
    QCOMPARE(tps->Cells(3, 3), QStringLiteral("     "));
    if (!editorOnTheCell)
        clickCell(tps, 1, 1);
    QCOMPARE(bool(tps->editor()), editorOnTheCell);

    QString shownWithTheBox;
    boxes.whileOpen = [&] { shownWithTheBox = status->text(); };
    QTest::mouseClick(child<QPushButton>("Button6"), Qt::LeftButton);
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("'' is not a valid integer value.")});
    const QString expected = port + QStringLiteral("open at 9600 baud; nothing was sent: SAT1 TP3 symbol rate: "
                                                   "'' is not a valid integer value");
    QCOMPARE(shownWithTheBox, expected);
    QCOMPARE(status->text(), expected);
    QVERIFY(!child<QTimer>("Timer1")->isActive());
    QVERIFY(!label->isVisible());
    QTest::qWait(300);
    QVERIFY(!label->isVisible());
    QCOMPARE(meter.frames, 64);

    // The keyboard focus is in the cell to mend.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(tps->currentRow(), 3);
    QCOMPARE(tps->currentColumn(), 3);
    QCOMPARE(QApplication::focusWidget(), editorOnTheCell ? static_cast<QWidget *>(tps->editor()) : tps);
}

void TestMainWindow::changedSinceTheUploadWaitsForTheNextSend_data()
{
    // clang-format off
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Edit>("undo");  // the window shows what was sent again
    QTest::addColumn<QString>("said");  // what the line says before the note, %1 the test's folder

    QTest::newRow("transponder typed") << Edit([this] {
        typeIntoCell(grid("SG_TPList"), 1, 4, QStringLiteral("12345"));
    }) << Edit([this] {
        QTest::keyClick(grid("SG_TPList")->editor(), Qt::Key_Return);
        typeIntoCell(grid("SG_TPList"), 1, 4, QStringLiteral("11919"));
    }) << "download complete";
    QTest::newRow("satellite name typed") << Edit([this] {
        typeIntoCell(grid("SG_SatList"), 1, 7, QStringLiteral("HOT BIRD"));
    }) << Edit([this] {
        grid("SG_SatList")->closeEditor();
        grid("SG_SatList")->SetCells(1, 7, QStringLiteral("TURKSAT"));
    }) << "download complete";
    QTest::newRow("LNB field typed") << Edit([this] {
        child<QLineEdit>("Lnb2_HLof")->setText(QStringLiteral("10750"));
    }) << Edit([this] {
        child<QLineEdit>("Lnb2_HLof")->setText(QStringLiteral("10600"));
    }) << "download complete";
    QTest::newRow("LNB 22 kHz mode") << Edit([this] {
        child<QComboBox>("Lnb4_22Khz")->setCurrentIndex(1);
    }) << Edit([this] {
        child<QComboBox>("Lnb4_22Khz")->setCurrentIndex(0);
    }) << "download complete";
    QTest::newRow("a file opened") << Edit([this] {
        QFile file(dir->filePath("other.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(crlf("[TPLIST2]\nFREQ1=12000\n"));
        file.close();
        form->openFile(dir->filePath("other.dat").toStdString());
    }) << Edit([this] {
        QFile file(dir->filePath("same.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(crlf("[TPLIST2]\nFREQ1=11919\n"));
        file.close();
        form->openFile(dir->filePath("same.dat").toStdString());
    }) << "opened %1/other.dat";
    // clang-format on
}

// After a complete upload, the line says while the window shows other than
// what the meter got; the label blinks on until the next Send.
void TestMainWindow::changedSinceTheUploadWaitsForTheNextSend()
{
    QFETCH(Edit, edit);
    QFETCH(Edit, undo);
    QFETCH(QString, said);

    start();
    FakeMeter meter(*peer);
    BoxAnswerer boxes;
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    const QString note = QStringLiteral("; changed since: press Send to load it");
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), port + QStringLiteral("download complete"), 15000);

    edit();
    QCOMPARE(status->text(), port + said.arg(dir->path()) + note);
    QVERIFY(child<QTimer>("Timer1")->isActive());
    undo();
    QVERIFY2(!status->text().contains(note), qPrintable(status->text()));
    for (TStringGrid *edited : {grid("SG_SatList"), grid("SG_TPList")}) {
        if (edited->editor())
            QTest::keyClick(edited->editor(), Qt::Key_Return);
    }
    edit();
    QVERIFY(status->text().endsWith(note));

    grid("SG_SatList")->setFocus();
    click(child<QPushButton>("Button6"));
    QCOMPARE(status->text(), port + QStringLiteral("sending slot 0 of 63"));
    QTRY_COMPARE_WITH_TIMEOUT(meter.frames, 128, 15000);
    QTRY_COMPARE(status->text(), port + QStringLiteral("download complete"));
    QVERIFY(boxes.texts.isEmpty());
}

void TestMainWindow::closeKeepsOpenEdits()
{
    start();
    BoxAnswerer boxes;
    TStringGrid *tps = grid("SG_TPList");
    typeIntoCell(tps, 1, 4, QStringLiteral("12"));
    QVERIFY(tps->editor());
    QVERIFY(form->close());
    QVERIFY(savedSettings().contains("FREQ4=12\r\n"));
    QVERIFY(boxes.texts.isEmpty());
}

void TestMainWindow::failedSaveKeepsTheWindowOpen()
{
    start();
    BoxAnswerer boxes;
    const QString file = dir->filePath("config.dat");
    const QByteArray before = savedSettings();

    // An emptied cell refuses the close before anything is written, with
    // the failed save's choices; Cancel keeps the window.
    TStringGrid *tps = grid("SG_TPList");
    typeIntoCell(tps, 3, 2, QString());
    QTest::keyClick(tps->editor(), Qt::Key_Delete);
    boxes.answerFailedSave = [](QMessageBox *box) { box->button(QMessageBox::Cancel)->click(); };
    QVERIFY(!form->close());
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("'' is not a valid integer value.")});
    QCOMPARE(savedSettings(), before);
    QTest::keyClicks(tps->editor(), QStringLiteral("27500"));

    // A read-only settings file refuses it with the port still open and DTR
    // up, once the user cancels the close.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(!form->close());
    QCOMPARE(boxes.texts.last(), QStringLiteral("Unable to write to %1.").arg(QDir::toNativeSeparators(file)));
    QVERIFY(form->isVisible());
    QVERIFY(cpd->Connected());
    QCOMPARE(savedSettings(), before);

    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(form->close());
    QVERIFY(!cpd->Connected());
    QVERIFY(savedSettings().contains("BAUD2=27500\r\n"));
    QVERIFY(savedSettings().contains("[PORTMAP]"));
}

void TestMainWindow::lnbPanels()
{
    writeSettings("[LNBLIST2]\nNAME=X\nLLOF=12977\nSW=54321\nHLOF=12647\n"
                  "[LNBLIST3]\nNAME=LONGNAME9\nLLOF=9550\nSW=11700\nHLOF=9925\n"
                  "[LNBLIST4]\nNAME=KU\nLLOF=42518\nSW=11700\nHLOF=10600\n");
    start();
    // A stored preset is recognised from its numbers.
    QVERIFY(child<QCheckBox>("Lnb2_Mdu1")->isChecked());
    QVERIFY(!child<QLineEdit>("Lnb2_LLof")->isVisible());
    QVERIFY(!child<QLineEdit>("Lnb2_Name")->isVisible());
    QCOMPARE(child<QLineEdit>("Lnb2_Name")->text(), QStringLiteral("MDU5"));
    // Two of three numbers are not a preset.
    QVERIFY(!child<QCheckBox>("Lnb3_Mdu2")->isChecked());
    QCOMPARE(child<QLineEdit>("Lnb3_LLof")->text(), QStringLiteral("9550"));
    QCOMPARE(child<QLineEdit>("Lnb3_HLof")->text(), QStringLiteral("9925"));
    QCOMPARE(child<QComboBox>("Lnb3_22Khz")->currentText(), QStringLiteral("OFF"));
    QCOMPARE(child<QLineEdit>("Lnb3_Name")->text(), QStringLiteral("LONGNAME9"));
    // 9750 with the AUTO bit.
    QCOMPARE(child<QLineEdit>("Lnb4_LLof")->text(), QStringLiteral("9750"));
    QCOMPARE(child<QComboBox>("Lnb4_22Khz")->currentText(), QStringLiteral("AUTO"));
    // Panel 1 shows the fixed universal LNB.
    QCOMPARE(child<QLineEdit>("Lnb1_Name")->text(), QStringLiteral("UNIVERS"));

    // The boxes of a panel act as a group; the last one checked wins.
    click(child<QCheckBox>("Lnb4_Mdu2"));
    click(child<QCheckBox>("Lnb4_Mdu3"));
    QVERIFY(!child<QCheckBox>("Lnb4_Mdu2")->isChecked());
    QVERIFY(child<QCheckBox>("Lnb4_Mdu3")->isChecked());
    QVERIFY(!child<QLineEdit>("Lnb4_Sw")->isVisible());
    QCOMPARE(child<QLineEdit>("Lnb4_Name")->text(), QStringLiteral("MDU3"));
    click(child<QCheckBox>("Lnb4_Mdu3"));
    QVERIFY(child<QLineEdit>("Lnb4_Sw")->isVisible());
    QCOMPARE(child<QLineEdit>("Lnb4_LLof")->text(), QStringLiteral("9750"));
    QCOMPARE(child<QLineEdit>("Lnb4_Name")->text(), QStringLiteral("MDU3"));

    // Typing stops at seven characters; a longer loaded name stays whole.
    QLineEdit *name3 = child<QLineEdit>("Lnb3_Name");
    name3->setFocus();
    name3->end(false);
    QTest::keyClicks(name3, QStringLiteral("X"));
    QCOMPARE(name3->text(), QStringLiteral("LONGNAME9"));
    QTest::keyClick(name3, Qt::Key_Backspace);
    QTest::keyClicks(name3, QStringLiteral("X"));
    QCOMPARE(name3->text(), QStringLiteral("LONGNAME"));
    child<QComboBox>("Lnb3_22Khz")->setCurrentIndex(1);

    QVERIFY(form->close());
    const QByteArray saved = savedSettings();
    QVERIFY(saved.contains("[LNBLIST1]\r\nNAME=UNIVERSAL\r\nLLOF=9750\r\nSW=11700\r\nHLOF=10600\r\n"));
    QVERIFY(saved.contains("[LNBLIST2]\r\nNAME=MDU5\r\nLLOF=12977\r\nSW=54321\r\nHLOF=12647\r\n"));
    QVERIFY(saved.contains("[LNBLIST3]\r\nNAME=LONGNAME\r\nLLOF=" + QByteArray::number(9550 | 0x4000) +
                           "\r\nSW=11700\r\nHLOF=9925\r\n"));
    QVERIFY(saved.contains("[LNBLIST4]\r\nNAME=MDU3\r\nLLOF=42518\r\nSW=11700\r\nHLOF=10600\r\n"));
}

void TestMainWindow::lnbConversionFailureSendsNothing()
{
    start();
    FakeMeter meter(*peer);
    BoxAnswerer boxes;
    child<QLineEdit>("Lnb3_Sw")->setText(QStringLiteral("11 700"));
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("'11 700' is not a valid integer value.")});
    QTest::qWait(200);
    QCOMPARE(meter.frames, 0);

    // The save stops before the LNB sections, and the close is refused once
    // the user, offered the failed save's choices, cancels.
    boxes.answerFailedSave = [](QMessageBox *box) { box->button(QMessageBox::Cancel)->click(); };
    QVERIFY(!form->close());
    QCOMPARE(boxes.texts.size(), 2);
    QCOMPARE(boxes.texts.at(1), QStringLiteral("'11 700' is not a valid integer value."));
    QVERIFY(savedSettings().contains("[TPLIST8]"));
    QVERIFY(!savedSettings().contains("[LNBLIST"));
}

void TestMainWindow::pollRunsWhileABoxIsOpen()
{
    start();
    FakeMeter meter(*peer);
    BoxAnswerer boxes;
    QProgressBar *bar = child<QProgressBar>("PB_Upload");
    click(child<QPushButton>("Button6"));
    QTRY_VERIFY(meter.frames >= 3);

    int atOpen = -1;
    boxes.whileOpen = [&] {
        atOpen = bar->value();
        QTRY_VERIFY(bar->value() >= atOpen + 3);  // acknowledgements are still taken
    };
    child<QLineEdit>("Lnb2_HLof")->setText(QString());
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY(atOpen >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(meter.frames, 64, 15000);
    QTRY_VERIFY(child<QTimer>("Timer1")->isActive());
}

void TestMainWindow::eightBitTextSurvives()
{
    const QByteArray turkish("T\xDCRK\xDE"
                             "AT\x81");
    writeSettings("[SATLIST]\nNO1=" + turkish + "\nNO2=A NAME OF TWENTY CH\n[LNBLIST2]\nNAME=\x8D\xFE\n");
    start();
    QCOMPARE(grid("SG_SatList")->Cells(1, 1), QStringLiteral("T\u00dcRK\u015eAT\u0081"));
    QCOMPARE(grid("SG_SatList")->Cells(1, 2), QStringLiteral("A NAME OF TWENTY CH"));
    QCOMPARE(child<QLineEdit>("Lnb2_Name")->text(), QStringLiteral("\u008d\u015f"));
    QVERIFY(form->close());
    const QByteArray saved = savedSettings();
    QVERIFY(saved.contains("NO1=" + turkish + "\r\n"));
    QVERIFY(saved.contains("NO2=A NAME OF TWENTY CH\r\n"));
    QVERIFY(saved.contains("[LNBLIST2]\r\nNAME=\x8D\xFE\r\n"));
}

void TestMainWindow::errorBoxText_data()
{
    // clang-format off
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Unable to write to /x/config.dat" << "Unable to write to /x/config.dat.";
    QTest::newRow("full stop kept") << "Done." << "Done.";
    QTest::newRow("quote sorts before the stop") << "'x'" << "'x'";
    QTest::newRow("digit sorts after it") << "value 5" << "value 5.";
    QTest::newRow("slash sorts after it") << "a/" << "a/.";
    QTest::newRow("hyphen sorts before it") << "a-" << "a-";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void TestMainWindow::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ui::errorBoxText(message), shown);
    QCOMPARE(ui::programTitle(), QStringLiteral("Tst_mainwindow"));
}

void TestMainWindow::withPortsDialog(const std::function<void(QDialog *)> &whileOpen)
{
    bool ran = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The offscreen platform leaves the main window active under a dialog.
        if (dialog && dialog->objectName() == QLatin1String("PortsDialog")) {
            dialog->activateWindow();
            QTRY_VERIFY(dialog->isActiveWindow());
            whileOpen(dialog);
            ran = true;
        }
        if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(ran);
}

// The port list's text field offers its own entries, then the ports and
// Open again with their keys.
void TestMainWindow::portMenuOffersThePortsAndOpenAgain()
{
    start();
    // A right-click reaches the text field; the menu key reaches the combo
    // box, which has the focus.
    QComboBox *portList = child<QComboBox>("ComboBox1");
    QLineEdit *text = portList->lineEdit();
    const QList<std::pair<QWidget *, QContextMenuEvent::Reason>> requests{{text, QContextMenuEvent::Mouse},
                                                                          {portList, QContextMenuEvent::Keyboard}};
    for (const auto &[target, reason] : requests) {
        QStringList offered;
        QTimer::singleShot(0, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (const QAction *action : menu->actions()) {
                    if (!action->isSeparator())
                        offered << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) + "|" +
                                       action->shortcut().toString();
                }
                menu->close();
            }
        });
        QContextMenuEvent request(reason, target->rect().center(), target->mapToGlobal(target->rect().center()));
        QApplication::sendEvent(target, &request);
        QVERIFY2(offered.contains(QStringLiteral("Select All|")), qPrintable(offered.join(", ")));
        QCOMPARE(offered.mid(offered.size() - 2), (QStringList{"Serial ports...|Ctrl+L", "Open again|F5"}));
    }
    // Open again is offered while the port in use is open too: a pulled
    // cable may show only at the next write.
    QVERIFY(cpd->Connected());
    QVERIFY(form->findChild<QAction *>(QStringLiteral("OpenAgainAction"))->isEnabled());
}

// Binding a typed device to the entry in use opens it at once; the close
// writes the binding.
void TestMainWindow::portsDialogBindsTheEntryInUse()
{
    const QString missing = dir->filePath("no-adapter");
    writeSettings({}, QStringLiteral("COM1=%1\n").arg(missing));
    present.front().stableDevice = QStringLiteral("/dev/serial/by-id/usb-Velmora_USB_Serial-if00-port0");
    present.push_back(serial::PortInfo{QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), {}, {}, {}, {}, {}, {}});
    present.front().vendorId = 0x1a86;
    present.front().productId = 0x7523;
    start();
    QLabel *status = child<QLabel>("StatusLine");
    QTRY_COMPARE(status->text(), QStringLiteral("COM1 (%1): no such device; present: ttyUSB0 (USB Serial), ttyS0: "
                                                "right-click the port list to use it")
                                     .arg(missing));

    withPortsDialog([&](QDialog *dialog) {
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("PortList"));
        QCOMPARE(list->topLevelItemCount(), 2);
        QStringList first;
        for (int column = 0; column < list->columnCount(); ++column)
            first << list->topLevelItem(0)->text(column);
        QCOMPARE(first, (QStringList{"ttyUSB0", "/dev/velmora-ttyUSB0", "USB Serial", "", "", "1a86:7523"}));
        QVERIFY(list->hasFocus());
        // The dialog opens on the entry's binding, which is not listed.
        auto *device = dialog->findChild<QLineEdit *>(QStringLiteral("DevicePath"));
        QCOMPARE(device->text(), missing);
        QCOMPARE(list->currentItem(), nullptr);
        // A listed port is bound by its stable name.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(device->text(), present.front().stableDevice);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(device->text(), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("BindEntry"))->currentText(), QStringLiteral("COM1"));

        QTest::keyClick(dialog, Qt::Key_D, Qt::AltModifier);
        QVERIFY(device->hasFocus());
        device->selectAll();
        QTest::keyClicks(device, peer->devicePath());
        QTest::keyClick(device, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    QVERIFY(cpd->Connected());
    QCOMPARE(cpd->PortName(), peer->devicePath());
    QCOMPARE(status->text(), QStringLiteral("COM1 (%1): open at 9600 baud").arg(peer->devicePath()));
    // Nothing is written before the close.
    QVERIFY(savedSettings().contains(("COM1=" + missing).toUtf8()));

    FakeMeter meter(*peer);
    click(child<QPushButton>("Button6"));
    QTRY_VERIFY(child<QTimer>("Timer1")->isActive());
    QCOMPARE(meter.frames, 64);

    QVERIFY(form->close());
    const QByteArray saved = savedSettings();
    QVERIFY(saved.contains(("[PORTMAP]\r\nCOM1=" + peer->devicePath() + "\r\n").toUtf8()));
    QVERIFY(!saved.contains(missing.toUtf8()));
}

// A device that does not open leaves the entry on its device, open, and the
// dialog up with the reason.
void TestMainWindow::portsDialogKeepsAFailedBindingOut()
{
    start();
    const QString nowhere = dir->filePath("nowhere");
    QLabel *status = child<QLabel>("StatusLine");
    withPortsDialog([&](QDialog *dialog) {
        auto *device = dialog->findChild<QLineEdit *>(QStringLiteral("DevicePath"));
        device->setText(nowhere);
        QTest::keyClick(device, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("PortsDialogMessage"))->text(),
                 QStringLiteral("%1 was not bound: no such device").arg(nowhere));
        QCOMPARE(status->text(), QStringLiteral("COM1 (%1): open at 9600 baud; %2 was not bound: no such device")
                                     .arg(peer->devicePath(), nowhere));
    });
    QVERIFY(cpd->Connected());
    QCOMPARE(cpd->PortName(), peer->devicePath());
    QVERIFY(form->close());
    QVERIFY(!savedSettings().contains(nowhere.toUtf8()));
}

// The cable pulled and put back: Open again reopens the port in use, and
// the next Send loads the whole configuration.
void TestMainWindow::lostPortOpensAgain()
{
    const QString link = dir->filePath("adapter");
    QVERIFY(QFile::link(peer->devicePath(), link));
    writeSettings({}, QStringLiteral("COM1=%1\n").arg(link));
    start();
    QAction *openAgain = form->findChild<QAction *>(QStringLiteral("OpenAgainAction"));
    peer.reset();
    QTRY_VERIFY(!cpd->Connected());
    // The component closes a lost port from the event loop, and says so then.
    QTRY_VERIFY(openAgain->isEnabled());

    peer = std::make_unique<PseudoTerminal>();
    QVERIFY(QFile::remove(link) && QFile::link(peer->devicePath(), link));
    QTest::keyClick(form.get(), Qt::Key_F5);
    QVERIFY(cpd->Connected());
    QVERIFY(openAgain->isEnabled());
    QCOMPARE(child<QLabel>("StatusLine")->text(), QStringLiteral("COM1 (%1): open at 9600 baud").arg(link));

    FakeMeter meter(*peer);
    click(child<QPushButton>("Button6"));
    QTRY_VERIFY(child<QTimer>("Timer1")->isActive());
    QCOMPARE(meter.frames, 64);
}

// ---- Values the meter cannot hold ------------------------------------------

void TestMainWindow::sendRefusesValuesTheMeterCannotHold_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("refusal");  // empty when the configuration is sent
    QTest::addColumn<engine::Configuration>("sent");
    QTest::addColumn<QByteArray>("saved");

    engine::Configuration largest;
    largest.tpTable[1][2].Frequency = 32767;
    largest.tpTable[1][2].SymbolRate = 65535;
    QTest::newRow("typed frequency") << QByteArray() << Edit([this] {
        typeIntoCell(grid("SG_TPList"), 1, 2, QStringLiteral("40000"));
    }) << "SAT1 TP2 frequency 40000 is more than the meter holds (32767)" << engine::Configuration()
       << QByteArray("[TPLIST1]\r\nFREQ1=11919\r\nPOL1=V\r\nBAUD1=24444\r\nFREQ2=40000\r\n");
    QTest::newRow("typed symbol rate") << QByteArray() << Edit([this] {
        clickCell(grid("SG_SatList"), 1, 3);
        typeIntoCell(grid("SG_TPList"), 3, 4, QStringLiteral("99999"));
    }) << "SAT3 TP4 symbol rate 99999 is more than the meter holds (65535)" << engine::Configuration()
       << QByteArray("POL4=V\r\nBAUD4=99999\r\n[TPLIST4]");
    QTest::newRow("negative frequency read from the file") << QByteArray("[TPLIST5]\nFREQ1=-1\n") << Edit([] {})
        << "SAT5 TP1 frequency -1 is less than the meter holds (0)" << engine::Configuration()
        << QByteArray("[TPLIST5]\r\nFREQ1=-1\r\n");
    QTest::newRow("negative symbol rate read from the file") << QByteArray("[TPLIST8]\nBAUD3=-24444\n")
        << Edit([] {}) << "SAT8 TP3 symbol rate -24444 is less than the meter holds (0)" << engine::Configuration()
        << QByteArray("BAUD3=-24444\r\n");
    QTest::newRow("largest values held are sent") << QByteArray() << Edit([this] {
        typeIntoCell(grid("SG_TPList"), 1, 2, QStringLiteral("32767"));
        typeIntoCell(grid("SG_TPList"), 3, 2, QStringLiteral("65535"));
    }) << QString() << largest << QByteArray("FREQ2=32767\r\nPOL2=V\r\nBAUD2=65535\r\n");
    // clang-format on
}

// A value whose slot would carry it changed stops the Send before any frame,
// naming where it is, as an LNB field that is not a number does; what was
// typed stays in the grid and is saved as it is.
void TestMainWindow::sendRefusesValuesTheMeterCannotHold()
{
    QFETCH(QByteArray, settings);
    QFETCH(Edit, edit);
    QFETCH(QString, refusal);
    QFETCH(engine::Configuration, sent);
    QFETCH(QByteArray, saved);

    writeSettings(settings);
    start();
    FakeMeter meter(*peer);
    BoxAnswerer boxes;
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    edit();
    const QStringList shownBefore{grid("SG_TPList")->Cells(1, 2), grid("SG_TPList")->Cells(3, 4)};
    click(child<QPushButton>("Button6"));
    if (refusal.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(meter.frames, 64, 15000);
        QCOMPARE(meter.image, engine::buildDeviceImage(sent));
        QVERIFY(boxes.texts.isEmpty());
    } else {
        QTRY_COMPARE(boxes.texts, QStringList{refusal});
        QCOMPARE(status->text(), port + QStringLiteral("open at 9600 baud; nothing was sent: ") + refusal);
        QTest::qWait(200);
        QCOMPARE(meter.frames, 0);
        QVERIFY(!child<QTimer>("Timer1")->isActive());
    }
    QCOMPARE((QStringList{grid("SG_TPList")->Cells(1, 2), grid("SG_TPList")->Cells(3, 4)}), shownBefore);

    QVERIFY(form->close());
    QVERIFY2(savedSettings().contains(saved), savedSettings().constData());
}

void TestMainWindow::sendRefusesLnbValuesTheMeterCannotHold_data()
{
    // clang-format off
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("tone");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QByteArray>("saved");  // empty: the save is refused too

    QTest::newRow("switch frequency above 16 bits") << "Lnb2_Sw" << "99999" << 2
        << "LNB2 switch frequency 99999 is more than the meter holds (65535)"
        << QByteArray("[LNBLIST2]\r\nNAME=UNIVERS\r\nLLOF=42518\r\nSW=99999\r\n");
    QTest::newRow("high LOF above 16 bits") << "Lnb3_HLof" << "70000" << 2
        << "LNB3 high LOF 70000 is more than the meter holds (65535)"
        << QByteArray("[LNBLIST3]\r\nNAME=UNIVERS\r\nLLOF=42518\r\nSW=11700\r\nHLOF=70000\r\n");
    QTest::newRow("negative switch frequency") << "Lnb4_Sw" << "-1" << 2
        << "LNB4 switch frequency -1 is less than the meter holds (0)"
        << QByteArray("[LNBLIST4]\r\nNAME=UNIVERS\r\nLLOF=42518\r\nSW=-1\r\n");
    // Saved, the word would read back as 3616, with 22 kHz OFF or ON.
    QTest::newRow("low LOF above 14 bits, 22 kHz off") << "Lnb2_LLof" << "20000" << 0
        << "LNB2 low LOF 20000 is more than the meter holds (16383)" << QByteArray();
    QTest::newRow("low LOF above 14 bits, 22 kHz on") << "Lnb2_LLof" << "20000" << 1
        << "LNB2 low LOF 20000 is more than the meter holds (16383)" << QByteArray();
    // clang-format on
}

// An LNB number whose slot would carry it changed stops the Send before any
// frame, naming the LNB, the field and the value, and puts the focus there.
// The save refuses a low LOF so too, which would read back as another number,
// and keeps the LNB sections as they were; it keeps the others as typed.
void TestMainWindow::sendRefusesLnbValuesTheMeterCannotHold()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, tone);
    QFETCH(QString, refusal);
    QFETCH(QByteArray, saved);

    start();
    FakeMeter meter(*peer);
    BoxAnswerer boxes;
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    const QString panel = field.left(4);
    child<QComboBox>(panel + QStringLiteral("_22Khz"))->setCurrentIndex(tone);
    child<QLineEdit>(field)->setText(typed);
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(boxes.texts, QStringList{refusal});
    QCOMPARE(status->text(), port + QStringLiteral("open at 9600 baud; nothing was sent: ") + refusal);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(field));
    QTest::qWait(200);
    QCOMPARE(meter.frames, 0);
    QCOMPARE(child<QLineEdit>(field)->text(), typed);

    // File > Save of config.dat.
    const QByteArray before = savedSettings();
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    if (saved.isEmpty()) {
        QTRY_COMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts.at(1), refusal);
        QCOMPARE(savedSettings(), before);
        QVERIFY(!savedSettings().contains("[LNBLIST"));
    } else {
        QTRY_VERIFY2(savedSettings().contains(saved), savedSettings().constData());
        QCOMPARE(boxes.texts.size(), 1);
    }
}

// ---- The polarisation cell's editor -------------------------------------------

// Typed in lower case, a polarisation shows and goes out as the letter it is
// read as; one read in lower case from config.dat is left as it was.
void TestMainWindow::polarisationTakesHOrV()
{
    writeSettings("[TPLIST1]\nPOL3=h\n");
    start();
    FakeMeter meter(*peer);
    TStringGrid *tps = grid("SG_TPList");
    QCOMPARE(tps->Cells(2, 3), QStringLiteral("h"));
    typeIntoCell(tps, 2, 2, QStringLiteral("h"));
    QCOMPARE(tps->editor()->text(), QStringLiteral("H"));
    QCOMPARE(tps->Cells(2, 2), QStringLiteral("H"));
    typeIntoCell(tps, 2, 4, QStringLiteral("x"));  // refused: the cell keeps its V
    QCOMPARE(tps->Cells(2, 4), QStringLiteral("V"));
    QTest::keyClicks(tps->editor(), QStringLiteral("v"));
    QCOMPARE(tps->Cells(2, 4), QStringLiteral("V"));
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE_WITH_TIMEOUT(meter.frames, 64, 15000);

    engine::Configuration sent;
    sent.tpTable[1][2].Polarisation = "H";
    sent.tpTable[1][3].Polarisation = "h";
    QCOMPARE(meter.image, engine::buildDeviceImage(sent));
    QCOMPARE(engine::decodeDeviceImage(meter.image).transponders[1][2].horizontal, true);
    QCOMPARE(engine::decodeDeviceImage(meter.image).transponders[1][3].horizontal, false);
    QCOMPARE(tps->Cells(2, 3), QStringLiteral("h"));

    QVERIFY(form->close());
    const QByteArray saved = savedSettings();
    QVERIFY(saved.contains("[TPLIST1]\r\nPOL3=h\r\n"));
    QVERIFY(saved.contains("POL2=H\r\nBAUD2=24444\r\n"));
    QVERIFY(saved.contains("POL4=V\r\n"));
}

// ---- A close that cannot save ----------------------------------------------------

// What the user does in the box, and whether the file may be written from
// then on.
struct FailedSaveStep {
    QString answer;  // "retry", "cancel", "escape", "enter", "without saving" (clicked) or "alt+w"
    bool fileWritable = false;
};
using FailedSaveSteps = QList<FailedSaveStep>;
Q_DECLARE_METATYPE(FailedSaveSteps)

void TestMainWindow::failedSaveAsksWhatToDo_data()
{
    // clang-format off
    QTest::addColumn<FailedSaveSteps>("steps");  // one per box, in turn
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Cancel keeps the window") << FailedSaveSteps{{"cancel"}} << false << false;
    QTest::newRow("Escape is Cancel") << FailedSaveSteps{{"escape"}} << false << false;
    QTest::newRow("Enter is Cancel") << FailedSaveSteps{{"enter"}} << false << false;
    QTest::newRow("Retry once the file may be written")
        << FailedSaveSteps{{"retry", true}} << true << true;
    QTest::newRow("Retry that fails again asks again")
        << FailedSaveSteps{{"retry"}, {"retry"}, {"cancel"}} << false << false;
    QTest::newRow("Close without saving, clicked") << FailedSaveSteps{{"without saving"}} << true << false;
    QTest::newRow("Close without saving with Alt+W after a retry")
        << FailedSaveSteps{{"retry"}, {"alt+w"}} << true << false;
    // clang-format on
}

// A save that fails at the close keeps its reason on screen and lets the user
// try again, end the program without saving, or go back to the window; only
// the second loses the edits.
void TestMainWindow::failedSaveAsksWhatToDo()
{
    QFETCH(FailedSaveSteps, steps);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    start();
    BoxAnswerer boxes;
    const QString file = dir->filePath("config.dat");
    const QByteArray before = savedSettings();
    typeIntoCell(grid("SG_TPList"), 3, 2, QStringLiteral("27500"));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    int answered = 0;
    QStringList offered;
    boxes.answerFailedSave = [&](QMessageBox *box) {
        QCOMPARE(box->textFormat(), Qt::PlainText);  // a path is never read as markup
        offered.clear();
        for (QAbstractButton *button : box->buttons())
            offered << button->text();
        if (answered >= steps.size())
            return box->button(QMessageBox::Cancel)->click();
        const FailedSaveStep &step = steps.at(answered++);
        if (step.fileWritable)
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        if (step.answer == "retry") {
            box->button(QMessageBox::Retry)->click();
        } else if (step.answer == "cancel") {
            box->button(QMessageBox::Cancel)->click();
        } else if (step.answer == "escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (step.answer == "enter") {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            // The offscreen platform leaves the main window active under a box.
            box->activateWindow();
            QTRY_VERIFY(box->isActiveWindow());
            if (step.answer == "alt+w") {
                QTest::keyClick(box, Qt::Key_W, Qt::AltModifier);
                QTRY_VERIFY(!box->isVisible());  // a shortcut clicks its button a moment later
            } else {
                click(box->buttons().at(offered.indexOf(QStringLiteral("Close &without saving"))));
            }
        }
    };
    QCOMPARE(form->close(), closed);

    const QString reason = QStringLiteral("Unable to write to %1.").arg(QDir::toNativeSeparators(file));
    QCOMPARE(answered, steps.size());
    QCOMPARE(boxes.texts, QStringList(steps.size(), reason));
    QCOMPARE(boxes.titles.last(), ui::programTitle());
    offered.sort();
    QCOMPARE(offered, (QStringList{"Cancel", "Close &without saving", "Retry"}));
    QCOMPARE(form->isVisible(), !closed);
    QCOMPARE(cpd->Connected(), !closed);
    if (saved)
        QVERIFY(savedSettings().contains("BAUD2=27500\r\n"));
    else
        QCOMPARE(savedSettings(), before);

    // Nothing is lost while the window stays: the next close saves it all.
    if (!closed) {
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(form->close());
        QVERIFY(savedSettings().contains("BAUD2=27500\r\n"));
    }
}

void TestMainWindow::uploadEndsWithItsLine_data()
{
    // clang-format off
    QTest::addColumn<QString>("how");
    QTest::newRow("the meter hangs up and is back: F5") << QStringLiteral("lost");
    // A pulled cable may show only at the next write: F5 is there meanwhile.
    QTest::newRow("F5 while the meter keeps silent") << QStringLiteral("silent");
    QTest::newRow("the entry in use bound to another meter") << QStringLiteral("bound");
    // clang-format on
}

// The upload that waited on a line that was lost, closed or opened again
// ends there: the bar goes back, no note of a change is added, an answer on
// the line sends nothing, and only Send starts an upload again.
void TestMainWindow::uploadEndsWithItsLine()
{
    QFETCH(QString, how);

    const QString link = dir->filePath("adapter");
    QVERIFY(QFile::link(peer->devicePath(), link));
    writeSettings({}, QStringLiteral("COM1=%1\n").arg(link));
    start();
    QLabel *status = child<QLabel>("StatusLine");
    QProgressBar *bar = child<QProgressBar>("PB_Upload");
    auto meter = std::make_unique<FakeMeter>(*peer);
    meter->answerLimit = 10;
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(meter->frames, 11);
    QCOMPARE(bar->value(), 10);
    meter.reset();

    QString device = link;
    std::unique_ptr<PseudoTerminal> previous;  // the meter left behind stays on its line
    if (how == QLatin1String("lost")) {
        peer.reset();
        QTRY_VERIFY(status->text().contains(QStringLiteral("connection lost")));
        peer = std::make_unique<PseudoTerminal>();
        QVERIFY(QFile::remove(link) && QFile::link(peer->devicePath(), link));
        QTest::keyClick(form.get(), Qt::Key_F5);
    } else if (how == QLatin1String("silent")) {
        QVERIFY(form->findChild<QAction *>(QStringLiteral("OpenAgainAction"))->isEnabled());
        QTest::keyClick(form.get(), Qt::Key_F5);
    } else {
        previous = std::move(peer);
        peer = std::make_unique<PseudoTerminal>();
        device = peer->devicePath();
        withPortsDialog([&](QDialog *dialog) {
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("DevicePath"));
            field->setText(device);
            QTest::keyClick(field, Qt::Key_Return);
        });
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    QVERIFY(cpd->Connected());
    const QString open = QStringLiteral("COM1 (%1): open at 9600 baud").arg(device);
    QCOMPARE(status->text(), open);
    QCOMPARE(bar->value(), 0);
    peer->readAll();

    typeIntoCell(grid("SG_TPList"), 1, 4, QStringLiteral("12345"));
    clickCell(grid("SG_SatList"), 1, 8);
    QCOMPARE(status->text(), open);

    const engine::Frame ack = engine::AckFrame();
    QVERIFY(peer->write(QByteArray(reinterpret_cast<const char *>(ack.data()), engine::kFrameSize)));
    QTest::qWait(4 * TCommPortDriver::kPollIntervalMs);
    QCOMPARE(peer->readAll(), QByteArray());
    QCOMPARE(status->text(), open);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!child<QTimer>("Timer1")->isActive());

    FakeMeter next(*peer);
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE_WITH_TIMEOUT(next.frames, 64, 15000);
    QTRY_VERIFY(child<QTimer>("Timer1")->isActive());
    engine::Configuration edited;
    edited.tpTable[1][4].Frequency = 12345;
    QCOMPARE(next.image, engine::buildDeviceImage(edited));
}

// Ctrl+L and Enter bind the entry in use to what it has: the port that works
// stays open as it is, though another port is listed first.
void TestMainWindow::portsDialogOpensOnTheBindingInUse()
{
    present.insert(present.begin(),
                   serial::PortInfo{QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), {}, {}, {}, {}, {}, {}});
    start();
    QSignalSpy changes(cpd.get(), &TCommPortDriver::stateChanged);
    withPortsDialog([&](QDialog *dialog) {
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("DevicePath"))->text(), peer->devicePath());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(changes.count(), 0);
    QVERIFY(cpd->Connected());
    QCOMPARE(cpd->PortName(), peer->devicePath());
    QCOMPARE(child<QLabel>("StatusLine")->text(),
             QStringLiteral("COM1 (%1): open at 9600 baud").arg(peer->devicePath()));
    QVERIFY(form->close());
    QVERIFY(savedSettings().contains(("[PORTMAP]\r\nCOM1=" + peer->devicePath() + "\r\n").toUtf8()));
}

// Paths and values are shown as they were typed, never read as markup.
void TestMainWindow::userTextShowsAsItIs()
{
    const QString bold = dir->filePath("<b>meter</b>");
    writeSettings({}, QStringLiteral("COM1=%1\n").arg(bold));
    start();
    QLabel *status = child<QLabel>("StatusLine");
    QVERIFY(status->text().startsWith(QStringLiteral("COM1 (%1): no such device").arg(bold)));
    QCOMPARE(status->textFormat(), Qt::PlainText);

    const QString italic = dir->filePath("<i>nowhere");
    withPortsDialog([&](QDialog *dialog) {
        auto *device = dialog->findChild<QLineEdit *>(QStringLiteral("DevicePath"));
        device->setText(italic);
        QTest::keyClick(device, Qt::Key_Return);
        auto *message = dialog->findChild<QLabel *>(QStringLiteral("PortsDialogMessage"));
        QCOMPARE(message->text(), QStringLiteral("%1 was not bound: no such device").arg(italic));
        QCOMPARE(message->textFormat(), Qt::PlainText);
    });

    BoxAnswerer boxes;
    Qt::TextFormat format = Qt::AutoText;
    boxes.whileOpen = [&] { format = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->textFormat(); };
    child<QLineEdit>("Lnb3_Sw")->setText(QStringLiteral("<b>1"));
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("'<b>1' is not a valid integer value.")});
    QCOMPARE(format, Qt::PlainText);
}

// A path config.dat cannot give back whole is refused in the dialog with
// the reason, and the close writes the binding the entry had.
void TestMainWindow::portsDialogRefusesWhatConfigDatCannotKeep()
{
    start();
    const QString pasted = peer->devicePath() + QStringLiteral("\n/dev/ttyS0");
    withPortsDialog([&](QDialog *dialog) {
        auto *device = dialog->findChild<QLineEdit *>(QStringLiteral("DevicePath"));
        device->setText(pasted);
        QTest::keyClick(device, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("PortsDialogMessage"))->text(),
                 QStringLiteral("%1 was not bound: config.dat keeps a device path on one line, and this one has a "
                                "line break")
                     .arg(pasted));
    });
    QVERIFY(cpd->Connected());
    QCOMPARE(cpd->PortName(), peer->devicePath());
    QVERIFY(form->close());
    QVERIFY(savedSettings().contains(("[PORTMAP]\r\nCOM1=" + peer->devicePath() + "\r\n").toUtf8()));
    QVERIFY(!savedSettings().contains("/dev/ttyS0"));
}

// Under a Turkish user's locale config.dat's sections are found in any case,
// and the grids, the fields and the saved file keep numbers in plain digits.
void TestMainWindow::turkishUserSeesPlainDigits()
{
    writeSettings("[satlist]\nno1=ISTANBUL\n[tplist1]\nfreq1=12188\nbaud1=27500\n[lnblist2]\nllof=9550\n");
    const TurkishLocale turkish;
    start();
    QCOMPARE(grid("SG_SatList")->Cells(1, 1), QStringLiteral("ISTANBUL"));
    TStringGrid *tps = grid("SG_TPList");
    QCOMPARE(tps->Cells(1, 1), QStringLiteral("12188"));
    QCOMPARE(tps->Cells(3, 1), QStringLiteral("27500"));
    QCOMPARE(child<QLineEdit>("Lnb2_LLof")->text(), QStringLiteral("9550"));

    typeIntoCell(tps, 1, 2, QStringLiteral("12345"));
    QVERIFY(form->close());
    // Keys already in the file keep their spelling.
    const QByteArray saved = savedSettings().toUpper();
    for (const char *line : {"FREQ1=12188\r\n", "BAUD1=27500\r\n", "FREQ2=12345\r\n", "LLOF=9550\r\n"})
        QVERIFY2(saved.contains(line), saved.constData());
}

void TestMainWindow::languageOfTheSystem_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("code");
    QTest::newRow("Turkish") << QStringList{"tr-TR", "en-US"} << "tr";
    QTest::newRow("Turkish after one the program lacks") << QStringList{"de-DE", "tr_TR", "en"} << "tr";
    QTest::newRow("English before Turkish") << QStringList{"en-GB", "tr-TR"} << "en";
    QTest::newRow("none the program has") << QStringList{"de-DE", "fr"} << "en";
    QTest::newRow("no language") << QStringList{} << "en";
}

void TestMainWindow::languageOfTheSystem()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, code);
    QCOMPARE(ui::Language::codeFor(ui::Language::Choice::System, uiLanguages), code);
    // A language chosen is the one in effect, whatever the system's.
    QCOMPARE(ui::Language::codeFor(ui::Language::Choice::English, uiLanguages), QStringLiteral("en"));
    QCOMPARE(ui::Language::codeFor(ui::Language::Choice::Turkish, uiLanguages), QStringLiteral("tr"));
}

// Texts of the window, of the status line, of an error box and of Qt's own
// dialogs in Turkish; config.dat keeps the choice as it was.
void TestMainWindow::speaksTurkishWhenConfigDatSaysSo()
{
    writeSettings("[OPTIONS]\nLANGUAGE=tr\n");
    start();
    QCOMPARE(child<QPushButton>("Button6")->text(), QStringLiteral("Gönder"));
    QCOMPARE(child<QLabel>("Label17")->text(), QStringLiteral("Yükleme Başarılı"));
    QCOMPARE(grid("SG_TPList")->Cells(1, 0), QStringLiteral("FREKANS"));
    QCOMPARE(child<QLabel>("LnbName2")->text(), QStringLiteral("LNB Adı"));
    QCOMPARE(child<QMenu>("FileMenu")->title(), QStringLiteral("&Dosya"));

    FakeMeter meter(*peer);
    BoxAnswerer boxes;
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), port + QStringLiteral("yükleme tamamlandı"), 15000);

    child<QLineEdit>("Lnb3_Sw")->setText(QStringLiteral("11 700"));
    QString okButton;
    boxes.whileOpen = [&] {
        okButton = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->button(QMessageBox::Ok)->text();
    };
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts.at(0), QStringLiteral("'11 700' geçerli bir tam sayı değil."));
    QCOMPARE(okButton, QStringLiteral("Tamam"));
    QCOMPARE(status->text(), port + QStringLiteral("%1 baud ile açık; hiçbir şey gönderilmedi: LNB3 geçiş frekansı: "
                                                   "'11 700' geçerli bir tam sayı değil")
                                        .arg(9600));
    QCOMPARE(child<QCheckBox>("Lnb3_Mdu2")->toolTip(),
             QStringLiteral("MDU2: alt LOF 9550, geçiş frekansı 54321, üst LOF 9925"));
    child<QLineEdit>("Lnb3_Sw")->setText(QStringLiteral("11700"));

    QFileDialog dialog(form.get());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("İptal"));

    QVERIFY(form->close());
    QCOMPARE(savedSettings().count("[OPTIONS]\r\nLANGUAGE=tr\r\n"), 1);
}

// Help > Language changes every text of the window and of the transfer log
// at once, and only a choice made adds the key to config.dat.
void TestMainWindow::languageChangesAtOnce()
{
    if (ui::Language::codeFor(ui::Language::Choice::System, QLocale::system().uiLanguages()) != u"en")
        QSKIP("the system's language is not English");
    start();
    child<QAction>("TransferLogAction")->trigger();
    auto *log = child<QWidget>("TransferLogWindow");
    QPushButton *send = child<QPushButton>("Button6");
    QCOMPARE(send->text(), QStringLiteral("Send"));
    QVERIFY(child<QAction>("LanguageSystem")->isChecked());

    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    QTRY_COMPARE(status->text(), port + QStringLiteral("open at 9600 baud"));

    struct Shown {
        const char *action;
        QString send, heading, menu, log, status;
    };
    const QList<Shown> steps{
        {"LanguageTurkish", "Gönder", "FREKANS", "&Dosya", "Aktarım kaydı", "9600 baud ile açık"},
        {"LanguageEnglish", "Send", "FREQUENCY", "&File", "Transfer log", "open at 9600 baud"},
    };
    for (const Shown &step : steps) {
        child<QAction>(QString::fromLatin1(step.action))->trigger();
        QVERIFY(child<QAction>(QString::fromLatin1(step.action))->isChecked());
        QCOMPARE(send->text(), step.send);
        QCOMPARE(grid("SG_TPList")->Cells(1, 0), step.heading);
        QCOMPARE(child<QMenu>("FileMenu")->title(), step.menu);
        QCOMPARE(status->text(), port + step.status);
        QTRY_COMPARE(log->windowTitle(), step.log);
    }
    QVERIFY(form->close());
    QCOMPARE(savedSettings().count("[OPTIONS]\r\nLANGUAGE=en\r\n"), 1);

    // A run that chooses nothing leaves the file without the key.
    form.reset();
    writeSettings({});
    start();
    QVERIFY(form->close());
    QVERIFY(!savedSettings().contains("[OPTIONS]"));
}

// What the line says of a file saved, and of the port, is said again in the
// language chosen, either way.
void TestMainWindow::statusLineSpeaksTheLanguageChosen()
{
    writeSettings("[OPTIONS]\nLANGUAGE=en\n");
    const std::filesystem::path file = dir->filePath("meter.cfg").toStdString();
    settings::SaveConfiguration(file, engine::Configuration());
    start();
    form->openFile(file);
    child<QAction>("SaveAction")->trigger();
    QLabel *status = child<QLabel>("StatusLine");
    const QString port = QStringLiteral("COM1 (%1): ").arg(peer->devicePath());
    const QString saved = QString::fromStdString(file.string());
    QCOMPARE(status->text(), port + QStringLiteral("saved %1").arg(saved));

    const QList<std::pair<const char *, QString>> steps{
        {"LanguageTurkish", QStringLiteral("%1 kaydedildi").arg(saved)},
        {"LanguageEnglish", QStringLiteral("saved %1").arg(saved)},
    };
    for (const auto &[action, said] : steps) {
        child<QAction>(QString::fromLatin1(action))->trigger();
        QCOMPARE(status->text(), port + said);
        QCOMPARE(status->toolTip(), port + said);
    }

    // A lost port's words, which come from the port and from the window, too.
    peer.reset();
    QTRY_VERIFY(status->text().startsWith(port + QStringLiteral("connection lost")));
    child<QAction>("LanguageTurkish")->trigger();
    QCOMPARE(status->text(), port + QStringLiteral("bağlantı koptu (aygıt çıkarıldı ya da kapatıldı); cihazı yeniden "
                                                   "takın ve F5'e basın (Port > Yeniden aç) ya da başka birini seçin: "
                                                   "takılı: ttyUSB0 (USB Serial): kullanmak için port listesine sağ "
                                                   "tıklayın"));
}

// The transfer log is told the port in use with its device and the file in
// use, which each upload's heading names as it was at the Send.
void TestMainWindow::transferLogNamesTheFileAndThePort()
{
    const std::filesystem::path file = dir->filePath("meter.cfg").toStdString();
    settings::SaveConfiguration(file, engine::Configuration());
    FakeMeter meter(*peer);
    meter.answerLimit = 0;
    start();
    child<QAction>("TransferLogAction")->trigger();
    auto *log = child<ui::TransferLogWindow>("TransferLogWindow");
    const QStringList top = log->text().split(u'\n').mid(1, 2);
    QCOMPARE(top, QStringList({QStringLiteral("file in use: %1").arg(dir->filePath("config.dat")),
                               QStringLiteral("port in use: COM1 (%1)").arg(peer->devicePath())}));

    form->openFile(file);
    click(child<QPushButton>("Button6"));
    const QStringList lines = log->text().split(u'\n');
    QCOMPARE(lines.at(1), QStringLiteral("file in use: %1").arg(dir->filePath("meter.cfg")));
    QVERIFY2(QRegularExpression(QStringLiteral("^upload 1 started at \\d{2}:\\d{2}:\\d{2} with %1$")
                                    .arg(QRegularExpression::escape(dir->filePath("meter.cfg"))))
                 .match(lines.at(4))
                 .hasMatch(),
             qPrintable(log->text()));
}

// A Send on a port that is not open sends nothing, and the transfer log
// says only what became of the port: no upload that never went out.
void TestMainWindow::transferLogOfASendThatSentNothing()
{
    writeSettings({}, QStringLiteral("COM1=%1\n").arg(dir->filePath("missing")));
    start();
    QTRY_VERIFY(child<QLabel>("StatusLine")->text().contains(QStringLiteral("no such device")));
    click(child<QPushButton>("Button6"));
    QVERIFY(child<QLabel>("StatusLine")->text().contains(QStringLiteral("nothing was sent")));
    child<QAction>("TransferLogAction")->trigger();
    const QString text = child<ui::TransferLogWindow>("TransferLogWindow")->text();
    // After the heading's three lines.
    static const QRegularExpression portOnly(
        QStringLiteral("^ +\\d+ ms  port      could not be opened: no such device\n$"));
    QVERIFY2(portOnly.match(text.section(u'\n', 3)).hasMatch(), qPrintable(text));
    QCOMPARE(child<QProgressBar>("PB_Upload")->value(), 0);
}

void TestMainWindow::statusLineShowsAllOfTheLongestHint_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<bool>("lost");  // else the meter stops answering, with damaged answers and edits since the Send
    for (const char *language : {"en", "tr"}) {
        QTest::addRow("%s, port lost", language) << QByteArray(language) << true;
        QTest::addRow("%s, meter silent", language) << QByteArray(language) << false;
    }
}

// The longest the line says: the port in use lost mid-upload, with more
// ports present than it names, or the meter silent with damaged answers and
// edits made since the Send; each with another entry chosen for the next
// start. All of it shows at the window's size, none of it cut off.
void TestMainWindow::statusLineShowsAllOfTheLongestHint()
{
    QFETCH(QByteArray, language);
    QFETCH(bool, lost);
    present.clear();
    for (int n = 0; n < 5; ++n) {
        serial::PortInfo adapter;
        adapter.name = QStringLiteral("ttyUSB%1").arg(n);
        adapter.device = QStringLiteral("/dev/ttyUSB%1").arg(n);
        adapter.description = QStringLiteral("USB-SERIAL CH340");
        present.push_back(adapter);
    }
    const QString inUse = dir->filePath(QStringLiteral("ttyUSB9"));
    QVERIFY(QFile::link(peer->devicePath(), inUse));
    const QString next = QStringLiteral("\\\\.\\COM12");
    writeSettings("[OPTIONS]\nLANGUAGE=" + language + "\n", QStringLiteral("COM1=%1\nCOM8=%2\n").arg(inUse, next));
    auto meter = std::make_unique<FakeMeter>(*peer);
    meter->answerLimit = 11;
    start();
    click(child<QPushButton>("Button6"));
    QTRY_COMPARE(meter->frames, 12);
    child<QComboBox>("ComboBox1")->setCurrentIndex(7);
    QLabel *status = child<QLabel>("StatusLine");
    if (lost) {
        meter.reset();  // it reads the line that goes with the cable
        peer.reset();
        QTRY_VERIFY(status->text().contains(QStringLiteral("F5")));
    } else {
        typeIntoCell(grid("SG_SatList"), 1, 2, QStringLiteral("ASTRA 19E"));
        QTest::keyClick(grid("SG_SatList")->editor(), Qt::Key_Return);
        const QByteArray damaged("\xFA\x11\x00\x00\x00\x00\x00\x00", engine::kFrameSize);
        QVERIFY(peer->write(damaged + damaged));
        QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral("2 s")), 5000);
    }
    QVERIFY2(status->text().contains(next), qPrintable(status->text()));

    QVERIFY(status->wordWrap());
    QVERIFY2(status->heightForWidth(status->width()) <= status->height(),
             qPrintable(
                 QStringLiteral("%1 pixels for %2").arg(status->heightForWidth(status->width())).arg(status->text())));
    QVERIFY(status->geometry().top() > child<QGroupBox>("GroupBox4")->geometry().bottom());
    QVERIFY(status->geometry().bottom() < form->clientArea()->height());
}

// Without a choice in config.dat the window speaks the system's language;
// the run with a Turkish environment says which it must be.
void TestMainWindow::followsTheSystemsLanguage()
{
    const QString code = ui::Language::codeFor(ui::Language::Choice::System, QLocale::system().uiLanguages());
    const QString expected = qEnvironmentVariable("VELMORA_EXPECTED_LANGUAGE");
    if (!expected.isEmpty())
        QCOMPARE(code, expected);
    start();
    QCOMPARE(child<QPushButton>("Button6")->text(), code == u"tr" ? QStringLiteral("Gönder") : QStringLiteral("Send"));
    QVERIFY(child<QAction>("LanguageSystem")->isChecked());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
