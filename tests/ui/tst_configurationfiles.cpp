// The window's configuration files as a user meets them: the menu bar, Open,
// Save and Save As through their dialogs, the question about unsaved changes,
// a drop, bad files and a failed save, Reset to defaults.

#include "serial/commportdriver.h"
#include "ui/configurationfiles.h"
#include "ui/main.h"
#include "ui/stringgrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

namespace {

// Takes its argument by value because replace works in place. The input must have bare \n line
// ends: a line that already ended in \r\n would come out as \r\r\n.
QByteArray crlf(QByteArray lines)
{
    return lines.replace("\n", "\r\n");
}

// A configuration file as a colleague hands it over: a comment, a key of
// another program's, and a few of ours.
const QByteArray kSite = crlf("; hotel MDU set\n[SATLIST]\nNO1=ASTRA\nNO2=HOTBIRD\n[TPLIST1]\nFREQ1=12188\nPOL1=H\n"
                              "[OTHER]\nKEY=kept\n");

// A file that cannot be opened reads as empty bytes, the same as an empty file, so a check that
// some text is present also proves that the file is there.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY records the failure and returns from this helper only; the test that
    // called it runs on to its own next check.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs answer on each modal window as it opens, in turn, until none is left.
class ModalAnswers : public QObject {
public:
    // Must exist before the command that opens the dialogs: a modal dialog holds that command in
    // an event loop of its own, and only the timer, which fires inside that loop, can get at the
    // window.
    explicit ModalAnswers(QList<std::function<void(QWidget *)>> answers) : answers_(std::move(answers))
    {
        connect(&timer_, &QTimer::timeout, this, &ModalAnswers::look);
        timer_.start(10);
    }
    QStringList texts;  // each message box's text
    bool done() const { return answers_.isEmpty(); }

private:
    // Handles at most one new modal window per tick. A window stays the active modal one for many
    // ticks, so it is compared with last_ and answered once.
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == last_)
            return;
        // Set before the answer runs, because an answer may itself wait in an event loop. The
        // timer then calls look again, and without this the next answer would be spent on the same
        // window.
        last_ = modal;
        // The text is taken before the answer, which may close the box.
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            texts << box->text();
        if (answers_.isEmpty()) {
            // One more than expected: noted, and closed so the test goes on.
            texts << QStringLiteral("unexpected %1").arg(QString::fromLatin1(modal->metaObject()->className()));
            // Rejecting ends the dialog's event loop, so the command that opened it returns and
            // the test fails on the extra text instead of hanging.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        // The answer leaves the list before it runs, so a second dialog opened while it is still
        // running gets the next one. It also means that done() turns true when the last answer
        // starts, not when it ends.
        answers_.takeFirst()(modal);
    }
    QList<std::function<void(QWidget *)>> answers_;
    // A QPointer goes null when its window is deleted, so a later dialog that happens to be
    // created at the same address is not taken for one already answered.
    QPointer<QWidget> last_;
    QTimer timer_;
};

// Clicks the button of a message box whose text is given.
std::function<void(QWidget *)> pressButton(const QString &text)
{
    // The text is captured by value, since the function runs long after pressButton has returned.
    // The checks inside return from this lambda, not from the test.
    return [text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY2(box, "no message box opened");
        for (QAbstractButton *button : box->buttons()) {
            // Labels carry & for their access key, so "&Save" has to match "Save". text() returns
            // a copy, so removing the & leaves the button's own label alone.
            if (button->text().remove(QLatin1Char('&')) == text) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button %1").arg(text)));
    };
}

const QString kCaption = QStringLiteral("VELMORA DOWNLOADER Ver.2.1 (08/07/2013)");

}  // namespace

// Each test, and each row of a test with data, gets a new temporary folder from init and calls
// start() itself once its files are written. Calling form.reset() and then start() again within a
// test plays the part of closing the program and running it a second time on the same files.
class TestConfigurationFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuBarEntriesAndKeys_data();
    void menuBarEntriesAndKeys();
    void openSaveAndSaveAs();
    void askAboutUnsavedChanges_data();
    void askAboutUnsavedChanges();
    void dropOpensTheFirstFile();
    void badFilesLeaveTheWindowAlone_data();
    void badFilesLeaveTheWindowAlone();
    void failedSaveKeepsTheChanges();
    void resetToDefaults();
    void resetSaysWhatTheCloseWrites_data();
    void resetSaysWhatTheCloseWrites();
    void recentFilesAreKeptAndOpened();
    void closeWithAnotherFileKeepsConfigDat_data();
    void closeWithAnotherFileKeepsConfigDat();
    void fileInUseAtTheCloseOpensAgain_data();
    void fileInUseAtTheCloseOpensAgain();
    void saveAsReplacesTheFileWhole();
    void saveAsGivesANameDat_data();
    void saveAsGivesANameDat();
    void savesAndMissingFilesSayWhatHappened();
    void closeRefusedByAFieldOffersTheChoices_data();
    void closeRefusedByAFieldOffersTheChoices();
    void recentFilesKeepNamesOutsideTheCodePage();
    void folderNamedInAnotherEncoding();

private:
    void start();
    // Finds the action by its object name, not by its text. The result is null when the window has
    // no such action.
    QAction *action(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    TStringGrid *satellites() const { return form->findChild<TStringGrid *>(QStringLiteral("SG_SatList")); }
    QString status() const { return form->findChild<QLabel *>(QStringLiteral("StatusLine"))->text(); }
    // Runs command while the answers answer what it opens.
    QStringList answering(QList<std::function<void(QWidget *)>> answers, const std::function<void()> &command);
    // The file dialogs the next commands open answer these paths in turn.
    void choosing(QStringList paths);
    QStringList choices;
    QStringList captions;
    // The file dialog the window would open, before the test's stands in.
    std::function<QString(const QString &, const QString &, bool)> systemDialog;
    // Looked up at each call rather than kept, because a second start() replaces the window and
    // this object with it.
    ui::ConfigurationFiles *files() const
    {
        return form->findChild<ui::ConfigurationFiles *>(QStringLiteral("ConfigurationFiles"));
    }
    // Emptied in cleanup, so a test can compare the whole list with the dialogs it opened itself.
    QStringList starts;  // where each dialog was asked to start
    std::optional<std::filesystem::path> configDatPath;  // config.dat by its bytes, in place of configDat
    // Opens site.dat through the Open action. Call it while nothing is unsaved: the question about
    // changes would otherwise wait here with no one to answer it.
    void openSite();

    std::unique_ptr<QTemporaryDir> dir;
    // Declared before form, which gets a raw pointer to it. Members are destroyed in reverse
    // order, so the window goes first.
    std::unique_ptr<TCommPortDriver> cpd;
    std::unique_ptr<TForm1> form;
    QString configDat;
    QString site;
};

// Qt Test runs this before every test function and every data row, so no row sees files that an
// earlier one wrote. The window is left to start(), which lets a test replace config.dat first.
void TestConfigurationFiles::init()
{
    dir = std::make_unique<QTemporaryDir>();
    configDat = dir->filePath(QStringLiteral("config.dat"));
    site = dir->filePath(QStringLiteral("site.dat"));
    // No meter here: the port in use leads nowhere.
    writeFile(configDat, crlf("[PORTMAP]\nCOM1=/nonexistent/velmora-meter\n"));
    writeFile(site, kSite);
    cpd = std::make_unique<TCommPortDriver>();
}

void TestConfigurationFiles::cleanup()
{
    // The window goes before the driver it was given a pointer to, and before the folder its files
    // are in.
    form.reset();
    // A path left set here would make the next test's start() open it in place of that test's
    // configDat.
    configDatPath.reset();
    starts.clear();
    cpd.reset();
    // By its bytes: QTemporaryDir would look for a folder named in another
    // encoding by the name as Qt shows it.
    std::error_code ignored;
    // The error_code overload reports a failure in ignored instead of throwing out of the cleanup.
    std::filesystem::remove_all(QFile::encodeName(dir->path()).toStdString(), ignored);
    dir.reset();
}

void TestConfigurationFiles::start()
{
    // Gives the window an empty list of ports, so that the tests do not depend on the serial
    // hardware of the machine they run on.
    const auto noPorts = [] { return std::vector<serial::PortInfo>{}; };
    form = configDatPath ? std::make_unique<TForm1>(*configDatPath, cpd.get(), nullptr, noPorts)
                         : std::make_unique<TForm1>(configDat, cpd.get(), nullptr, noPorts);
    form->show();
    // Key clicks reach the menu shortcuts only while the window is active, so Ctrl+O and the like
    // would be lost without this wait.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *files = form->findChild<ui::ConfigurationFiles *>(QStringLiteral("ConfigurationFiles"));
    QVERIFY(files);
    // Kept before it is replaced, so that saveAsGivesANameDat can put the real dialog back.
    systemDialog = files->chooseFile;
    // From here on Open and Save As get their path from choices without any window appearing. The
    // caption and the starting place asked for are recorded so that tests can check them.
    files->chooseFile = [this](const QString &caption, const QString &start, bool) {
        captions << caption;
        starts << start;
        return choices.isEmpty() ? QString() : choices.takeFirst();
    };
}

// The answerer is made first, then the command runs, usually blocked inside the dialogs it opens
// until the answers have closed them. The texts returned are those of message boxes, plus a note
// for any window beyond the expected ones; a file dialog that was expected adds nothing.
QStringList TestConfigurationFiles::answering(QList<std::function<void(QWidget *)>> answers,
                                              const std::function<void()> &command)
{
    ModalAnswers answerer(std::move(answers));
    command();
    // Runs events still queued by the command before the answers are counted.
    QCoreApplication::processEvents();
    // Only a warning: an answer that was not needed does not fail the test. Where that matters,
    // the caller compares the texts returned.
    if (!answerer.done())
        qWarning("not every expected dialog opened");
    return answerer.texts;
}

void TestConfigurationFiles::openSite()
{
    // Replaces whatever was queued, so a test that needs a choice of its own sets it after this
    // call.
    choices = {site};
    action("OpenAction")->trigger();
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("ASTRA"));
}

// Each entry is written as its text, a bar and its shortcut, so "&Save|Ctrl+S" has a key and
// "&About|" has none. A lone "-" is a separator.
void TestConfigurationFiles::menuBarEntriesAndKeys_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("File") << QStringLiteral("&File")
                          << QStringList{QStringLiteral("&Open...|Ctrl+O"), QStringLiteral("&Save|Ctrl+S"),
                                         QStringLiteral("Save &As...|Ctrl+Shift+S"), QStringLiteral("-"),
                                         QStringLiteral("&Export list...|"), QStringLiteral("&Import list...|"),
                                         QStringLiteral("Export shee&t as PDF...|"), QStringLiteral("-"),
                                         QStringLiteral("&Reset to defaults...|"),
                                         QStringLiteral("-"), QStringLiteral("E&xit|Ctrl+Q")};
    QTest::newRow("Port") << QStringLiteral("&Port")
                          << QStringList{QStringLiteral("Serial ports...|Ctrl+L"), QStringLiteral("Open again|F5"),
                                         QStringLiteral("-"), QStringLiteral("&Transfer log...|Ctrl+J")};
    QTest::newRow("Help") << QStringLiteral("&Help")
                          << QStringList{QStringLiteral("&Language|"), QStringLiteral("-"), QStringLiteral("&About|")};
}

void TestConfigurationFiles::menuBarEntriesAndKeys()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    start();
    auto *bar = form->findChild<QMenuBar *>();
    QVERIFY(bar);
    QMenu *found = nullptr;
    // The menu is found by its title with the & in it, so a change of access key fails here as
    // well.
    for (QAction *title : bar->actions()) {
        if (title->text() == menu)
            found = title->menu();
    }
    QVERIFY2(found, qPrintable(menu));
    QStringList shown;
    for (QAction *entry : found->actions()) {
        if (!entry->isVisible())
            continue;  // the recent files' entries, while there are none
        // A separator is turned into "-" without a bar, which keeps it apart from an entry with
        // that text and no shortcut, which would read "-|".
        shown << (entry->isSeparator() ? QStringLiteral("-")
                                       : entry->text() + QLatin1Char('|') + entry->shortcut().toString());
    }
    QCOMPARE(shown, entries);
    // The controls stay where they were, below the menu bar.
    auto *send = form->findChild<QPushButton *>(QStringLiteral("Button6"));
    // geometry() counts from the button's parent, so these numbers hold whatever the height of the
    // menu bar. The next check maps the button into the window's coordinates, where it must lie
    // below the bar.
    QCOMPARE(send->geometry(), QRect(120, 8, 75, 25));
    QVERIFY(send->mapTo(form.get(), QPoint()).y() >= bar->height());
}

// Follows one configuration through Open, edit, Save, Save As and close. The steps build on each
// other: the bytes kept in saved are what the later saves are measured against.
void TestConfigurationFiles::openSaveAndSaveAs()
{
    start();
    QCOMPARE(form->windowTitle(), kCaption);
    // Ctrl+O opens the dialog; the file chosen is the file in use.
    choices = {site};
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(captions, QStringList{QStringLiteral("Open configuration")});
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("ASTRA"));
    QCOMPARE(satellites()->Cells(1, 3), QStringLiteral("TURKSAT"));  // missing keys take their defaults
    // windowTitle() returns the text with Qt's [*] placeholder still in it, so the title reads the
    // same before and after an edit; isWindowModified tells the two states apart.
    QCOMPARE(form->windowTitle(), QStringLiteral("site.dat[*] - ") + kCaption);
    QVERIFY(!form->isWindowModified());
    QVERIFY2(status().contains(QStringLiteral("opened ") + QDir::toNativeSeparators(site)), qPrintable(status()));

    // An edit marks it; Ctrl+S writes that one line and keeps the rest.
    satellites()->SetCells(1, 2, QStringLiteral("EUTELSAT"));
    QVERIFY(form->isWindowModified());
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(!form->isWindowModified(), qPrintable(status()));
    // The keys the file lacked are added; its own lines stay as they were.
    const QByteArray saved = readAll(site);
    // NO2 is changed in its own line, and NO3, which the file lacked, follows it with its default.
    // The comment at the top shows that the file was merged and not written anew.
    QVERIFY(saved.startsWith(crlf("; hotel MDU set\n[SATLIST]\nNO1=ASTRA\nNO2=EUTELSAT\nNO3=TURKSAT\n")));
    QVERIFY(saved.contains(crlf("[TPLIST1]\nFREQ1=12188\nPOL1=H\n")));
    QVERIFY(saved.contains(crlf("[OTHER]\nKEY=kept\n")));
    // Saved again, only the line edited changes.
    satellites()->SetCells(1, 8, QStringLiteral("HISPASAT"));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    // The copy is needed because replace changes the array in place, and saved is compared again
    // below once the edit has been taken back.
    QCOMPARE(readAll(site), QByteArray(saved).replace("NO8=TURKSAT", "NO8=HISPASAT"));
    satellites()->SetCells(1, 8, QStringLiteral("TURKSAT"));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readAll(site), saved);
    // Taking the edit back and forth leaves it unmarked once it matches again.
    satellites()->SetCells(1, 2, QStringLiteral("X"));
    QVERIFY(form->isWindowModified());
    satellites()->SetCells(1, 2, QStringLiteral("EUTELSAT"));
    // The mark follows from comparing the contents, not from the fact that something was typed:
    // the cell holds EUTELSAT again, as in the file last saved.
    QVERIFY(!form->isWindowModified());

    // Save As writes a new file with the configuration keys only.
    const QString copy = dir->filePath(QStringLiteral("copy.dat"));
    choices = {copy};
    action("SaveAsAction")->trigger();
    const QByteArray written = readAll(copy);
    QVERIFY(written.startsWith("[SATLIST]\r\nNO1=ASTRA\r\nNO2=EUTELSAT\r\n"));
    // One search rules out both [COMPORT] with its PORT key and [PORTMAP], which belong to
    // config.dat alone.
    QVERIFY(!written.contains("PORT"));
    QVERIFY(written.contains("[LNBLIST4]"));
    QCOMPARE(form->windowTitle(), QStringLiteral("copy.dat[*] - ") + kCaption);
    // config.dat is untouched until the close, which, with another file in
    // use, writes no configuration into it, only which file that was.
    QCOMPARE(readAll(configDat), crlf("[PORTMAP]\nCOM1=/nonexistent/velmora-meter\n"));
    // No answerer is running, so this close must not ask anything. It does not, because Save As
    // left nothing unsaved.
    QVERIFY(form->close());
    QVERIFY(!readAll(configDat).contains("EUTELSAT"));
    QVERIFY(!readAll(configDat).contains("[SATLIST]"));
    QVERIFY(readAll(configDat).contains(QStringLiteral("INUSE=%1\r\n").arg(copy).toUtf8()));
    QVERIFY(readAll(configDat).contains("COM1=/nonexistent/velmora-meter"));
}

// fileInUseSaved says whether the edit must be found in the file that was in use when the command
// ran, and windowStays whether the window is still open afterwards. There is no row for closing
// with config.dat in use, since that close writes the file without this question.
void TestConfigurationFiles::askAboutUnsavedChanges_data()
{
    QTest::addColumn<bool>("siteInUse");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("fileInUseSaved");
    QTest::addColumn<bool>("windowStays");

    QTest::newRow("close, Save") << true << "close" << "Save" << "Save the changes to site.dat?" << true << false;
    QTest::newRow("close, Don't Save") << true << "close" << "Don't Save" << "Save the changes to site.dat?" << false
                                       << false;
    QTest::newRow("close, Cancel") << true << "close" << "Cancel" << "Save the changes to site.dat?" << false << true;
    QTest::newRow("open, Save") << true << "open" << "Save" << "Save the changes to site.dat?" << true << true;
    QTest::newRow("open, Cancel") << true << "open" << "Cancel" << "Save the changes to site.dat?" << false << true;
    QTest::newRow("config.dat, open, Save") << false << "open" << "Save" << "Save the changes to config.dat?" << true
                                            << true;
    QTest::newRow("config.dat, open, Don't Save")
        << false << "open" << "Don't Save" << "Save the changes to config.dat?" << false << true;
}

void TestConfigurationFiles::askAboutUnsavedChanges()
{
    QFETCH(bool, siteInUse);
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(bool, fileInUseSaved);
    QFETCH(bool, windowStays);
    const QString other = dir->filePath(QStringLiteral("other.dat"));
    writeFile(other, crlf("[SATLIST]\nNO1=OTHER\n"));
    start();
    if (siteInUse)
        openSite();
    const QString inUse = siteInUse ? site : configDat;
    // Taken before the edit, to show that Don't Save and Cancel leave site.dat byte for byte as it
    // was.
    const QByteArray before = readAll(inUse);
    satellites()->SetCells(1, 4, QStringLiteral("CHANGED"));

    // Set after openSite, which fills choices itself. After Cancel the path is not used, because
    // the question comes before the file dialog.
    choices = {other};
    const QStringList asked = answering({pressButton(answer)}, [&] {
        if (command == QLatin1String("open"))
            action("OpenAction")->trigger();
        else
            form->close();
    });
    QCOMPARE(asked, QStringList{question});
    // Compares two booleans, so the row fails both when a wanted save is missing and when an
    // unwanted one took place.
    QCOMPARE(readAll(inUse).contains("NO4=CHANGED"), fileInUseSaved);
    if (!fileInUseSaved && siteInUse)
        QCOMPARE(readAll(site), before);
    QCOMPARE(form->isVisible(), windowStays);
    const bool opened = command == QLatin1String("open") && answer != QLatin1String("Cancel");
    // A file opened shows OTHER. Otherwise the old contents must still be there: ASTRA from
    // site.dat, or the default TURKSAT, because the config.dat that init writes names no
    // satellites. For "open, Cancel" with site.dat in use, for example, opened is false and ASTRA
    // is expected.
    QCOMPARE(satellites()->Cells(1, 1), opened ? QStringLiteral("OTHER") : siteInUse ? QStringLiteral("ASTRA")
                                                                                      : QStringLiteral("TURKSAT"));
    // A close that was cancelled writes nothing, config.dat included.
    if (windowStays && command == QLatin1String("close"))
        QVERIFY(!readAll(configDat).contains("CHANGED"));
    // A close with another file in use leaves config.dat's configuration.
    if (!windowStays)
        QVERIFY(!readAll(configDat).contains("CHANGED"));
}

void TestConfigurationFiles::dropOpensTheFirstFile()
{
    start();
    const QString other = dir->filePath(QStringLiteral("other.dat"));
    writeFile(other, crlf("[SATLIST]\nNO1=OTHER\n"));
    // Both events hold only a pointer to this object, so it has to live until the drop has been
    // handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(site), QUrl::fromLocalFile(other)});
    QWidget *target = satellites()->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The events are sent to the window itself, in the order in which Qt delivers a drag: the
    // enter event has to be accepted before a drop would follow.
    QCoreApplication::sendEvent(form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    QVERIFY(drop.isAccepted());
    // Polls for a while, so the file may be opened after the drop event has already returned.
    QTRY_COMPARE(satellites()->Cells(1, 1), QStringLiteral("ASTRA"));
    QCOMPARE(form->windowTitle(), QStringLiteral("site.dat[*] - ") + kCaption);
    // Two files were dropped, so the status must name the first and say that one was left out.
    QVERIFY2(status().endsWith(QStringLiteral(": opened %1; the other file dropped was not opened")
                                   .arg(QDir::toNativeSeparators(site))),
             qPrintable(status()));
}

void TestConfigurationFiles::badFilesLeaveTheWindowAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // null: no file; "folder": a folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "gone.dat" << QByteArray() << "the file does not exist";
    QTest::newRow("folder") << "folder.dat" << QByteArray("folder") << "it is a folder";
    // The length is given because the bytes hold NULs, at which the literal would otherwise end: 4
    // + 3 + 3 + 10 = 20. The literal is split after \x7f because E is a hexadecimal digit and
    // would join the escape. The section name is there to show that the binary bytes decide, not
    // the missing section.
    QTest::newRow("binary") << "image.dat" << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0[SATLIST]\n", 20)
                            << "it is not a text file";
    QTest::newRow("none of our sections") << "notes.ini" << QByteArray("[Fonts]\r\nSize=9\r\n")
                                          << "it holds no satellites, transponders or LNBs";
}

// Tries to open a bad file while site.dat has an unsaved edit, and checks that the window, its
// title, its mark and both files are as they were before.
void TestConfigurationFiles::badFilesLeaveTheWindowAlone()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = dir->filePath(name);
    // The word "folder" stands for a directory of that name and null bytes for no file at all, so
    // the "missing" row creates nothing.
    if (bytes == "folder")
        QVERIFY(QDir(dir->path()).mkdir(name));
    else if (!bytes.isNull())
        writeFile(path, bytes);
    start();
    openSite();
    // The edit makes the question appear, and later shows that answering Don't Save did not throw
    // the changes away before the new file had proved readable.
    satellites()->SetCells(1, 5, QStringLiteral("KEPT"));
    const QByteArray configBefore = readAll(configDat);

    // Two boxes in a fixed order: first the question about the unsaved edit, then the message
    // about the file. openFile takes the path directly, so no file dialog comes between them.
    const QStringList boxes = answering({pressButton(QStringLiteral("Don't Save")),
                                         [](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->accept(); }},
                                        [&] { form->openFile(path.toStdString()); });
    // Checked before at(1) is used below, which needs two entries.
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.at(1).contains(QDir::toNativeSeparators(path)) && boxes.at(1).contains(reason),
             qPrintable(boxes.at(1)));
    QCOMPARE(satellites()->Cells(1, 5), QStringLiteral("KEPT"));
    QCOMPARE(form->windowTitle(), QStringLiteral("site.dat[*] - ") + kCaption);
    QVERIFY(form->isWindowModified());
    QCOMPARE(readAll(configDat), configBefore);
    QCOMPARE(readAll(site), kSite);
}

void TestConfigurationFiles::failedSaveKeepsTheChanges()
{
    start();
    openSite();
    satellites()->SetCells(1, 1, QStringLiteral("NEW"));

    // A folder where the file in use was: no one, root included, can write it.
    QVERIFY(QFile::remove(site));
    // A folder under the file's name fails the write for every user. Taking away write permission
    // would not do, as root ignores it.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("site.dat")));
    const QStringList failed = answering({[](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->accept(); }},
                                         [this] { action("SaveAction")->trigger(); });
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.at(0).contains(QStringLiteral("Unable to write to")), qPrintable(failed.at(0)));
    // The mark and the edit have to survive the failure, so that the user can still save
    // elsewhere.
    QVERIFY(form->isWindowModified());
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("NEW"));
}

void TestConfigurationFiles::resetToDefaults()
{
    start();
    openSite();
    // Cancel comes first, while the window still shows site.dat, to prove that nothing is reset
    // before the box is answered.
    const QStringList cancelled =
        answering({pressButton(QStringLiteral("Cancel"))}, [this] { action("ResetToDefaultsAction")->trigger(); });
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("ASTRA"));
    answering({pressButton(QStringLiteral("Reset"))}, [this] { action("ResetToDefaultsAction")->trigger(); });
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("TURKSAT"));
    // Row 2 was HOTBIRD in site.dat, so both names it set must give way to the defaults, not just
    // the first.
    QCOMPARE(satellites()->Cells(1, 2), QStringLiteral("TURKSAT"));
    QVERIFY(form->isWindowModified());
    QCOMPARE(readAll(site), kSite);  // written only when saved
}

// Runs the window twice on one config.dat: the first run fills the list and writes it at the
// close, the second reads it back and uses its entries.
void TestConfigurationFiles::recentFilesAreKeptAndOpened()
{
    const QString gone = dir->filePath(QStringLiteral("gone.dat"));
    writeFile(gone, crlf("[SATLIST]\nNO1=GONE\n"));
    start();
    form->openFile(gone.toStdString());
    openSite();
    QVERIFY(form->close());
    // site.dat was opened last and so comes as FILE1, ahead of gone.dat. The path opened with
    // openFile is listed just like the one chosen in the dialog.
    QVERIFY2(readAll(configDat).contains(crlf(QStringLiteral("[RECENT]\nFILE1=%1\nFILE2=%2\n").arg(site, gone).toUtf8())),
             readAll(configDat).constData());

    // The next start lists them, most recent first, and opens the one chosen.
    QVERIFY(QFile::remove(gone));
    // The old window goes before start() makes the new one, so the list below can only have come
    // from config.dat.
    form.reset();
    start();
    QStringList listed;
    QList<QAction *> entries;
    for (QAction *entry : form->findChild<QMenu *>(QStringLiteral("FileMenu"))->actions()) {
        // A recent file's text is & and its number, as in "&1 site.dat", while the menu's fixed
        // entries have a letter after the &. The test for & comes first, so separators, whose text
        // is empty, never reach at(1).
        if (entry->isVisible() && entry->text().startsWith(QLatin1Char('&')) && entry->text().at(1).isDigit()) {
            listed << entry->text();
            entries << entry;
        }
    }
    QCOMPARE(listed, (QStringList{QStringLiteral("&1 site.dat"), QStringLiteral("&2 gone.dat")}));
    // start() alone shows config.dat, so ASTRA in the grid proves that this entry opened site.dat.
    // That file already led the list, so the second entry still stands for gone.dat.
    entries.at(0)->trigger();
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("ASTRA"));
    // A file that is gone says so and leaves the list.
    const QStringList boxes = answering({[](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->accept(); }},
                                        [&] { entries.at(1)->trigger(); });
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.at(0).contains(QStringLiteral("the file does not exist")));
    QVERIFY2(status().contains(QStringLiteral("no longer there")), qPrintable(status()));
    QVERIFY(form->close());
    QVERIFY(!readAll(configDat).contains("gone.dat"));
}

// config.dat with a configuration of its own, which only the close of
// config.dat in use may change.
const QByteArray kHome = crlf("[COMPORT]\nPORT=0\n[SATLIST]\n; ours\nNO1=HOME\n[PORTMAP]\n"
                              "COM1=/nonexistent/velmora-meter\n");

// Everything of config.dat's text before [PORTMAP], which the close of
// another file in use leaves as it was.
QByteArray configurationPart(const QByteArray &text)
{
    // The text must contain [PORTMAP]. It does for its callers' files, which come from kHome,
    // where that section follows the satellites.
    return text.left(text.indexOf("[PORTMAP]"));
}

// The two typed rows differ in whether the edit reaches config.dat at Open. In none of the three
// may the close that follows change it further.
void TestConfigurationFiles::closeWithAnotherFileKeepsConfigDat_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("configDatName");  // config.dat's first name once the other file is open

    QTest::newRow("a name typed, saved into config.dat at Open, another file opened") << "typed, Save" << "MINE";
    QTest::newRow("a name typed, Don't Save at Open") << "typed, Don't Save" << "HOME";
    QTest::newRow("a file opened at the start, closed with no edits") << "at start" << "HOME";
}

void TestConfigurationFiles::closeWithAnotherFileKeepsConfigDat()
{
    QFETCH(QString, how);
    QFETCH(QString, configDatName);
    writeFile(configDat, kHome);
    start();
    if (how == QLatin1String("at start")) {
        // Opens the file as one named on the command line would be, without an edit or a question
        // before it.
        form->openAtStart(std::filesystem::path(site.toStdString()));
    } else {
        satellites()->SetCells(1, 1, QStringLiteral("MINE"));
        choices = {site};
        // Both values of how end in "Save", so the longer ending is tested: "typed, Save" does not
        // end in "Don't Save" and presses Save. Once the question is answered, Open takes site.dat
        // from choices.
        answering({pressButton(how.endsWith(QLatin1String("Don't Save")) ? QStringLiteral("Don't Save")
                                                                         : QStringLiteral("Save"))},
                  [this] { QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier); });
    }
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("ASTRA"));
    // Read after Open, not at the start of the test, since the Save row has rightly changed
    // config.dat by then. Only what the close does is measured from here.
    const QByteArray opened = readAll(configDat);
    QVERIFY(opened.contains("NO1=" + configDatName.toLatin1() + "\r\n"));
    // File > Exit, Ctrl+Q's action.
    const QStringList asked = answering({}, [this] { action("ExitAction")->trigger(); });
    QCOMPARE(asked, QStringList());
    QVERIFY(!form->isVisible());
    const QByteArray saved = readAll(configDat);
    QCOMPARE(configurationPart(saved), configurationPart(opened));
    // INUSE follows FILE1 directly: there is no FILE2, so config.dat, in use before site.dat, is
    // not counted among the recent files.
    QVERIFY2(saved.contains(crlf(QStringLiteral("[RECENT]\nFILE1=%1\nINUSE=%1\n").arg(site).toUtf8())),
             saved.constData());
    QVERIFY(saved.contains("COM1=/nonexistent/velmora-meter"));
    QCOMPARE(readAll(site), kSite);
}

// HOME in the column shown stands for a fall back to config.dat, whose title has no file name
// before it, hence the empty caption in those rows.
void TestConfigurationFiles::fileInUseAtTheCloseOpensAgain_data()
{
    QTest::addColumn<QString>("next");  // what becomes of the file, or the file named at the next start
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("caption");

    QTest::newRow("still there") << "" << "ASTRA" << "site.dat[*] - ";
    QTest::newRow("gone") << "gone" << "HOME" << "";
    QTest::newRow("no longer a configuration") << "letter" << "HOME" << "";
    QTest::newRow("a file named at the start comes first") << "named" << "OTHER" << "other.dat[*] - ";
}

void TestConfigurationFiles::fileInUseAtTheCloseOpensAgain()
{
    QFETCH(QString, next);
    QFETCH(QString, shown);
    QFETCH(QString, caption);
    writeFile(configDat, kHome);
    const QString other = dir->filePath(QStringLiteral("other.dat"));
    writeFile(other, crlf("[SATLIST]\nNO1=OTHER\n"));
    start();
    // Leaves site.dat in use at the close, which is what records it under INUSE for the second
    // start.
    openSite();
    QVERIFY(form->close());
    if (next == QLatin1String("gone"))
        QVERIFY(QFile::remove(site));
    if (next == QLatin1String("letter"))
        writeFile(site, "Dear user,\r\nthis is a letter.\r\n");
    form.reset();

    start();
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("HOME"));  // until the window shows
    std::optional<std::filesystem::path> named;
    if (next == QLatin1String("named"))
        named = std::filesystem::path(other.toStdString());
    // Opened again without a box, whatever became of it.
    QCOMPARE(answering({}, [&] { form->openAtStart(named); }), QStringList());
    QCOMPARE(satellites()->Cells(1, 1), shown);
    QCOMPARE(form->windowTitle(), caption + kCaption);
    QVERIFY(!form->isWindowModified());
    // Derived from the row: only "gone" and "letter" expect HOME, so these are the rows where the
    // file could not be opened again.
    const bool failed = shown == QLatin1String("HOME");
    // Compares the presence of the message with failed, so it must appear in those two rows and
    // must not in the others.
    QVERIFY2(status().contains(QStringLiteral("could not be opened again, so config.dat's configuration is shown")) ==
                 failed,
             qPrintable(status()));
    if (failed)
        QVERIFY2(status().contains(QDir::toNativeSeparators(site)), qPrintable(status()));
    // With config.dat in use, the close writes its configuration, the one
    // shown, and forgets the file.
    QVERIFY(form->close());
    // In the "named" row INUSE remains as well, since other.dat is then the file in use. It goes
    // only when config.dat itself is in use at the close.
    QCOMPARE(readAll(configDat).contains("INUSE"), !failed);
    if (failed)
        QVERIFY(readAll(configDat).startsWith(crlf("[COMPORT]\nPORT=0\n[SATLIST]\n; ours\nNO1=HOME\nNO2=TURKSAT\n")));
}

// The box has to say what becomes of the file in use, which differs: config.dat is written at the
// close without asking, another file only when the user saves it.
void TestConfigurationFiles::resetSaysWhatTheCloseWrites_data()
{
    QTest::addColumn<bool>("siteInUse");
    QTest::addColumn<QString>("said");

    QTest::newRow("config.dat in use")
        << false
        << "The port and its settings stay as they are. config.dat receives the defaults when the window closes; "
           "use File > Save As... first to keep another copy of this configuration.";
    QTest::newRow("another file in use")
        << true << "The port and its settings stay as they are. The file in use changes only when it is saved.";
}

void TestConfigurationFiles::resetSaysWhatTheCloseWrites()
{
    QFETCH(bool, siteInUse);
    QFETCH(QString, said);
    writeFile(configDat, kHome);
    start();
    if (siteInUse)
        openSite();
    QString informative;
    // The answerer records only a box's main text, so the informative text is read here, before
    // the click on Reset closes the box.
    answering({[&](QWidget *modal) {
                   informative = qobject_cast<QMessageBox *>(modal)->informativeText();
                   pressButton(QStringLiteral("Reset"))(modal);
               }},
              [this] { action("ResetToDefaultsAction")->trigger(); });
    QCOMPARE(informative, said);
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("TURKSAT"));
    // What the box said is what the close does.
    answering({pressButton(QStringLiteral("Don't Save"))}, [this] { form->close(); });
    QVERIFY(!form->isVisible());
    // The reset gives NO1=TURKSAT in config.dat when it was in use. With site.dat in use
    // config.dat keeps NO1=HOME, so exactly one of the two names is expected in each row.
    QCOMPARE(readAll(configDat).contains("NO1=TURKSAT"), !siteInUse);
    QCOMPARE(readAll(configDat).contains("NO1=HOME"), siteInUse);
}

// Save As onto an existing file must leave nothing of its old bytes, whereas Save merges into the
// file it finds. Both are checked here, so that neither takes on the other's behaviour.
void TestConfigurationFiles::saveAsReplacesTheFileWhole()
{
    const QString image = dir->filePath(QStringLiteral("image.dat"));
    writeFile(image, QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0[SATLIST]\nNO1=X\n", 22));
    start();
    openSite();
    choices = {image};
    action("SaveAsAction")->trigger();
    const QByteArray written = readAll(image);
    QVERIFY2(written.startsWith("[SATLIST]\r\nNO1=ASTRA\r\nNO2=HOTBIRD\r\n"), written.constData());
    QVERIFY(!written.contains("ELF"));
    // A doubled \r would mean that line ends already written as \r\n had been translated once
    // more.
    QVERIFY(!written.contains("\r\r"));
    QVERIFY(written.endsWith("HLOF=10600\r\n"));
    QVERIFY2(status().contains(QStringLiteral("saved ") + QDir::toNativeSeparators(image)), qPrintable(status()));
    // It opens again, as what it now is.
    satellites()->SetCells(1, 1, QStringLiteral("CHANGED"));
    // The edit just made brings up one question. Only that box may appear: a second one would mean
    // that the file written over the binary one could not be read.
    const QStringList boxes = answering({pressButton(QStringLiteral("Don't Save"))},
                                        [&] { form->openFile(image.toStdString()); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("ASTRA"));
    // Save of the file in use still merges: the colleague's lines stay.
    form->openFile(site.toStdString());
    satellites()->SetCells(1, 2, QStringLiteral("EUTELSAT"));
    action("SaveAction")->trigger();
    // These lines are unknown to the program and survive only if Save works on the file's existing
    // text.
    QVERIFY(readAll(site).contains(crlf("[OTHER]\nKEY=kept\n")));
}

// Only a name without an extension gets .dat. The row with an existing west.dat matters because
// the user typed "west", and the question about overwriting must concern the name that will really
// be written.
void TestConfigurationFiles::saveAsGivesANameDat_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("existing");

    QTest::newRow("no extension") << "west" << "west.dat" << false;
    QTest::newRow("no extension, the .dat file there") << "west" << "west.dat" << true;
    QTest::newRow(".ini kept") << "east.ini" << "east.ini" << false;
    QTest::newRow("another extension kept") << "north.cfg" << "north.cfg" << false;
}

void TestConfigurationFiles::saveAsGivesANameDat()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, existing);
    const QString path = dir->filePath(written);
    if (existing)
        writeFile(path, crlf("[SATLIST]\nNO1=OLD\n"));
    start();
    openSite();
    // Puts back the dialog that start() replaced, because the added extension and the overwrite
    // question belong to the real dialog.
    files()->chooseFile = systemDialog;
    // Captures by reference, which holds because answering runs it before this test's variables go
    // out of scope.
    QList<std::function<void(QWidget *)>> answers{[&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, modal->metaObject()->className());
        // Once the dialog has read its folder it puts the file it was given
        // into the name field; a name typed before then would be replaced.
        auto *model = dialog->findChild<QFileSystemModel *>();
        QVERIFY(model);
        // The spy is made before the folder is set, so a signal sent straight away is counted too.
        // The wait below is then skipped, as it would run its full 2000 ms for a signal already
        // past.
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog->setDirectory(dir->path());
        if (loaded.isEmpty())
            loaded.wait(2000);
        QTest::qWait(100);
        // This is the object name of the name field inside Qt's own file dialog; a native dialog
        // of the system has no such child.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(typed);
        // Later, so that a question the dialog asks is answered in turn.
        QTimer::singleShot(0, dialog, &QDialog::accept);
    }};
    if (existing)
        answers << pressButton(QStringLiteral("Yes"));
    const QStringList asked = answering(answers, [this] { action("SaveAsAction")->trigger(); });
    if (existing) {
        QCOMPARE(asked.size(), 1);
        // The file dialog adds no text, so the single entry is the overwrite question. It must
        // begin with west.dat, not west, which shows that the extension was added before the check
        // for an existing file.
        QVERIFY2(asked.at(0).startsWith(written + QStringLiteral(" already exists")), qPrintable(asked.at(0)));
    } else {
        QCOMPARE(asked, QStringList());
    }
    QVERIFY2(readAll(path).startsWith("[SATLIST]\r\nNO1=ASTRA\r\n"), readAll(path).constData());
    // Where an extension was added, no file may have been made under the bare name. For "east.ini"
    // the typed and the written name are the same, so the file is expected to exist.
    QVERIFY(!QFileInfo::exists(dir->filePath(typed)) || typed == written);
    QCOMPARE(form->windowTitle(), written + QStringLiteral("[*] - ") + kCaption);
}

void TestConfigurationFiles::savesAndMissingFilesSayWhatHappened()
{
    start();
    // Ctrl+S with config.dat in use says what every save says.
    satellites()->SetCells(1, 1, QStringLiteral("MINE"));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(readAll(configDat).contains("NO1=MINE"));
    QVERIFY2(status().endsWith(QStringLiteral("saved ") + QDir::toNativeSeparators(configDat)), qPrintable(status()));
    // A file named at the start that is not there was never on the recent files.
    const QString gone = dir->filePath(QStringLiteral("gone.dat"));
    // A file the user named at the start gets a box when it is missing, unlike the one remembered
    // from the last close, which falls back with a line in the status only.
    const QStringList boxes = answering({[](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->accept(); }},
                                        [&] { form->openAtStart(std::filesystem::path(gone.toStdString())); });
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(status().endsWith(QDir::toNativeSeparators(gone) + QStringLiteral(" does not exist")),
             qPrintable(status()));
    QVERIFY2(!status().contains(QStringLiteral("recent")), qPrintable(status()));
}

// The answers are pressed in turn, one box each. With site.dat in use the first is the question
// about saving, and the refused field comes second.
void TestConfigurationFiles::closeRefusedByAFieldOffersTheChoices_data()
{
    QTest::addColumn<bool>("siteInUse");
    QTest::addColumn<QString>("field");  // "TP": a transponder cell; "LNB": an LNB field
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("closed");

    const QString retry = QStringLiteral("Retry"), cancel = QStringLiteral("Cancel"),
                  without = QStringLiteral("Close without saving"), save = QStringLiteral("Save");
    QTest::newRow("config.dat, a transponder cell, Cancel") << false << "TP" << QStringList{cancel} << false;
    // Retry tries the close again with the field still wrong, so the same box must come back and
    // take the second answer.
    QTest::newRow("config.dat, a transponder cell, Retry then close without saving")
        << false << "TP" << QStringList{retry, without} << true;
    QTest::newRow("config.dat, an LNB field, close without saving") << false << "LNB" << QStringList{without} << true;
    QTest::newRow("site.dat saved at the close, a transponder cell, close without saving")
        << true << "TP" << QStringList{save, without} << true;
    QTest::newRow("site.dat saved at the close, an LNB field, Cancel") << true << "LNB" << QStringList{save, cancel}
                                                                       << false;
}

void TestConfigurationFiles::closeRefusedByAFieldOffersTheChoices()
{
    QFETCH(bool, siteInUse);
    QFETCH(QString, field);
    QFETCH(QStringList, answers);
    QFETCH(bool, closed);
    writeFile(configDat, kHome);
    start();
    if (siteInUse)
        openSite();
    if (field == QLatin1String("TP")) {
        // "12a" begins with digits but is no integer, so it also catches a conversion that would
        // stop at the letter and accept 12.
        form->findChild<TStringGrid *>(QStringLiteral("SG_TPList"))->SetCells(1, 2, QStringLiteral("12a"));
    } else {
        auto *lowLof = form->findChild<QLineEdit *>(QStringLiteral("Lnb2_LLof"));
        QVERIFY(lowLof);
        lowLof->setText(QStringLiteral("12a"));
    }
    const QByteArray configBefore = readAll(configDat);
    QList<std::function<void(QWidget *)>> pressing;
    for (const QString &answer : answers)
        pressing << pressButton(answer);
    const QStringList asked = answering(pressing, [this] { form->close(); });
    // One box for each answer: fewer would mean that the close went through too early, more that
    // it asked again after the last choice.
    QCOMPARE(asked.size(), answers.size());
    // Starts at 1 with site.dat in use, because the text at 0 is the question about saving and
    // does not mention the field.
    for (qsizetype n = siteInUse ? 1 : 0; n < asked.size(); ++n)
        QVERIFY2(asked.at(n).contains(QStringLiteral("'12a' is not a valid integer value")), qPrintable(asked.at(n)));
    QCOMPARE(!form->isVisible(), closed);
    // A failure of the transponder grid comes before anything is written;
    // another file in use is not written with a field that did not convert.
    if (field == QLatin1String("TP"))
        QCOMPARE(readAll(configDat), configBefore);
    // Holds in the rows that press Save too: the field fails to convert before site.dat is
    // touched.
    QCOMPARE(readAll(site), kSite);
}

// A name config.dat's code page cannot hold is kept all the same, escaped,
// and the next start lists it and opens it.
void TestConfigurationFiles::recentFilesKeepNamesOutsideTheCodePage()
{
    const QString greek = dir->filePath(QString::fromUtf16(u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1.dat"));
    writeFile(greek, crlf("[SATLIST]\nNO1=HELLAS\n"));
    start();
    choices = {greek};
    action("OpenAction")->trigger();
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("HELLAS"));
    QVERIFY2(status().endsWith(QStringLiteral("opened ") + QDir::toNativeSeparators(greek)), qPrintable(status()));
    QVERIFY(form->close());
    // The path is written as its encoded bytes with percent escapes, so a capital epsilon, U+0395,
    // becomes %CE%95 in UTF-8. Slashes, backslashes and colons are exempted and plain letters are
    // not escaped anyway, which keeps the rest of the path readable.
    const QByteArray escaped = "?utf8:" + QFile::encodeName(QDir::toNativeSeparators(greek)).toPercentEncoding("/\\:");
    QVERIFY2(readAll(configDat).contains(crlf("[RECENT]\nFILE1=" + escaped + "\n")), readAll(configDat).constData());

    form.reset();
    start();
    QAction *first = form->findChild<QAction *>(QStringLiteral("RecentFile1"));
    QVERIFY(first && first->isVisible());
    // The menu must show the name decoded again, not the escaped form kept in config.dat.
    QCOMPARE(first->text(), QString::fromUtf16(u"&1 \u0395\u03BB\u03BB\u03AC\u03B4\u03B1.dat"));
    first->trigger();
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("HELLAS"));
}

// A folder whose name is Latin-1 bytes, as one unpacked from an 8-bit
// system's archive, with config.dat in it: the dialogs hand back its name as
// Qt shows it, with U+FFFD for the byte, and Open, Save As, the status line
// and the recent files all reach the real folder.
void TestConfigurationFiles::folderNamedInAnotherEncoding()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16, never bytes of another encoding");
#else
    namespace fs = std::filesystem;
    // E9 is an e with an acute accent in Latin-1, but alone at the end of a name it is not valid
    // UTF-8, so no QString can carry this name and give the same bytes back.
    const fs::path folder = fs::path(QFile::encodeName(dir->path()).toStdString()) / "caf\xE9";
    QVERIFY(fs::create_directory(folder));
    // Works in one direction only: the byte E9 turns into U+FFFD, and encoding that again gives a
    // different name. The expected texts are therefore made from the real path, never the path
    // from the text.
    const auto shown = [](const fs::path &path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); };
    // Reads through the path's own bytes, since readAll takes a QString and could not name this
    // folder.
    const auto bytesOf = [](const fs::path &path) {
        std::ifstream in(path, std::ios::binary);
        return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    };
    {
        // The inner block closes the stream, so the bytes are on disk before the window reads
        // them.
        std::ofstream out(folder / "site.dat", std::ios::binary);
        out << kSite.toStdString();
    }
    // Makes start() use the constructor that takes a path, for both starts in this test; cleanup
    // clears it.
    configDatPath = folder / "config.dat";
    {
        std::ofstream out(*configDatPath, std::ios::binary);
        out << crlf("[PORTMAP]\nCOM1=/nonexistent/velmora-meter\n").toStdString();
    }
    const QString folderText = shown(folder);
    // Checks the premise of the test: if Qt showed the name without loss here, the steps below
    // would prove nothing.
    QVERIFY(folderText.endsWith(QStringLiteral("/caf\uFFFD")));
    start();

    // The text handed back names no existing folder once encoded, so the window has to match it to
    // the real path by itself.
    choices = {folderText + QStringLiteral("/site.dat")};
    action("OpenAction")->trigger();
    QCOMPARE(starts, QStringList{folderText});
    QCOMPARE(satellites()->Cells(1, 1), QStringLiteral("ASTRA"));
    QVERIFY2(status().endsWith(QStringLiteral("opened ") + folderText + QStringLiteral("/site.dat")),
             qPrintable(status()));

    satellites()->SetCells(1, 2, QStringLiteral("EUTELSAT"));
    choices = {folderText + QStringLiteral("/copy.dat")};
    action("SaveAsAction")->trigger();
    // Save As starts at the file in use, so its full name is expected here, whereas the first
    // Open, with config.dat in use, started at the folder.
    QCOMPARE(starts.last(), folderText + QStringLiteral("/site.dat"));
    QVERIFY2(status().endsWith(QStringLiteral("saved ") + folderText + QStringLiteral("/copy.dat")),
             qPrintable(status()));
    QVERIFY(bytesOf(folder / "copy.dat").startsWith("[SATLIST]\r\nNO1=ASTRA\r\nNO2=EUTELSAT\r\n"));
    QCOMPARE(form->windowTitle(), QStringLiteral("copy.dat[*] - ") + kCaption);

    // Saved again where it is, and config.dat at the close, in that folder.
    satellites()->SetCells(1, 3, QStringLiteral("HISPASAT"));
    action("SaveAction")->trigger();
    QVERIFY(bytesOf(folder / "copy.dat").contains("NO3=HISPASAT"));
    QVERIFY(form->close());
    // The raw byte appears as %E9, not as the %EF%BF%BD that U+FFFD would give, which shows that
    // the list was written from the path's bytes and not from the text shown.
    const QByteArray escapedFolder = "?utf8:" + QFile::encodeName(dir->path()) + "/caf%E9";
    QVERIFY2(bytesOf(*configDatPath)
                 .contains(crlf("[RECENT]\nFILE1=" + escapedFolder + "/copy.dat\nFILE2=" + escapedFolder +
                                "/site.dat\n")),
             bytesOf(*configDatPath).constData());
    QCOMPARE(fs::directory_iterator(folder) == fs::directory_iterator(), false);
    // A folder named with the encoded U+FFFD must not exist: it would mean that a save had gone to
    // the name as shown.
    QVERIFY(!fs::exists(fs::path(QFile::encodeName(folderText).toStdString())));

    // The next start lists them, shown as Qt shows the name, and opens them by their bytes.
    form.reset();
    start();
    QAction *first = form->findChild<QAction *>(QStringLiteral("RecentFile1"));
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->statusTip(), folderText + QStringLiteral("/copy.dat"));
    first->trigger();
    // Only copy.dat has HISPASAT in row 3, as site.dat leaves that key out, so this tells the two
    // files apart.
    QCOMPARE(satellites()->Cells(1, 3), QStringLiteral("HISPASAT"));
    QVERIFY2(status().endsWith(QStringLiteral("opened ") + folderText + QStringLiteral("/copy.dat")),
             qPrintable(status()));
#endif
}

QTEST_MAIN(TestConfigurationFiles)
#include "tst_configurationfiles.moc"
