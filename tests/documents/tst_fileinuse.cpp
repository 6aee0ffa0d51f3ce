/*
 * Checks the rules for which configuration file is in use and what Open, Save, Save as and closing
 * the window must do about unsaved changes. The rules return a list of steps and carry none out,
 * so the tests create no files and compare the steps as text. A decision takes two calls when
 * there is something to ask: the first, without an answer, gives AskToSave, and the second, with
 * the answer, gives the steps to take. Other tests report finished steps back to the state and
 * check the path, name and modified flag it then holds. The last two cover which file is opened
 * from a drop and at the start.
 */
#include "documents/fileinuse.h"

#include <QStringList>
#include <QTest>

using documents::Answer;
using documents::FileInUse;
using documents::Step;

namespace {

// The rows below spell this path out, twice with an extra "./", so a change here has to be made
// there too.
const std::filesystem::path configDat = "/opt/velmora/config.dat";

// Turns a step into the word the rows use, so that a failed comparison shows names and not
// numbers.
QString stepName(Step step)
{
    // Has no default, so a compiler that warns about unhandled enumerators points here when a step
    // is added.
    switch (step) {
    case Step::AskToSave: return QStringLiteral("AskToSave");
    case Step::SaveFileInUse: return QStringLiteral("SaveFileInUse");
    case Step::SaveConfigDat: return QStringLiteral("SaveConfigDat");
    case Step::SaveComputerSettings: return QStringLiteral("SaveComputerSettings");
    case Step::ChooseFileName: return QStringLiteral("ChooseFileName");
    case Step::SaveChosenFile: return QStringLiteral("SaveChosenFile");
    case Step::ReadFile: return QStringLiteral("ReadFile");
    case Step::CloseWindow: return QStringLiteral("CloseWindow");
    case Step::KeepWindow: return QStringLiteral("KeepWindow");
    }
    // Reached by a value without a case. No row expects "?", so such a step fails its comparison.
    return QStringLiteral("?");
}

// Joins the steps in their order, as in "SaveFileInUse ReadFile", so a missing, extra or swapped
// step makes the texts differ.
QString stepNames(const documents::Steps &steps)
{
    QStringList names;
    for (Step step : steps)
        names.append(stepName(step));
    return names.join(QLatin1Char(' '));
}

// An empty name means the question has not been asked yet. A misspelt one gives nullopt as well,
// so a typing error in a row would test the unanswered case.
std::optional<Answer> answerNamed(const QString &name)
{
    if (name == QLatin1String("Save"))
        return Answer::Save;
    if (name == QLatin1String("DontSave"))
        return Answer::DontSave;
    if (name == QLatin1String("Cancel"))
        return Answer::Cancel;
    return std::nullopt;
}

// The state a row starts from: config.dat in use when file is empty.
FileInUse stateOf(const QString &file, bool modified)
{
    FileInUse state(configDat);
    if (!file.isEmpty())
        state.opened(file.toStdString());
    // Has to come after opened(), which clears the flag; the other way round, a row with a file
    // and unsaved changes would start without them.
    state.setModified(modified);
    return state;
}

}  // namespace

// The tests share no state: the ones that need a FileInUse build their own for each row.
class TestFileInUse : public QObject {
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void stepsDone_data();
    void stepsDone();
    void drop_data();
    void drop();
    void atStart_data();
    void atStart();
};

void TestFileInUse::decide_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("command");
    // Empty: the decision before any question.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("steps");

    // Builds the row's name from its values, so that a failure tells the case. row("", true,
    // "open", "Save", ...) becomes "config.dat changed, open, Save", and an empty answer leaves
    // out the last part.
    const auto row = [](const char *file, bool modified, const char *command, const char *answer, const char *steps) {
        const QString name = QStringLiteral("%1%2, %3%4")
                                 .arg(*file ? QString::fromLatin1(file) : QStringLiteral("config.dat"),
                                      modified ? QStringLiteral(" changed") : QString(), QString::fromLatin1(command),
                                      *answer ? QStringLiteral(", ") + QString::fromLatin1(answer) : QString());
        QTest::newRow(qPrintable(name)) << QString::fromLatin1(file) << modified << QString::fromLatin1(command)
                                        << QString::fromLatin1(answer) << QString::fromLatin1(steps);
    };

    // config.dat in use: the close never asks, since it writes config.dat;
    // Open asks about its changes, which the file opened would replace.
    row("", false, "open", "", "ReadFile");
    row("", true, "open", "", "AskToSave");
    // The save has to come before the read, which replaces the configuration in memory.
    row("", true, "open", "Save", "SaveConfigDat ReadFile");
    row("", true, "open", "DontSave", "ReadFile");
    row("", true, "open", "Cancel", "KeepWindow");
    row("", false, "close", "", "SaveConfigDat CloseWindow");
    row("", true, "close", "", "SaveConfigDat CloseWindow");
    // An answer makes no difference here: the steps are the same as without one.
    row("", true, "close", "Cancel", "SaveConfigDat CloseWindow");
    row("", false, "save", "", "SaveConfigDat");
    row("", true, "save", "", "SaveConfigDat");
    row("", true, "saveAs", "", "ChooseFileName SaveChosenFile");

    // Another file in use, no unsaved changes: nothing to ask either, and the
    // close leaves config.dat's configuration alone, writing only what
    // belongs to this computer and which file was in use.
    row("/home/tech/site.dat", false, "open", "", "ReadFile");
    row("/home/tech/site.dat", false, "close", "", "SaveComputerSettings CloseWindow");
    row("/home/tech/site.dat", false, "save", "", "SaveFileInUse");
    row("/home/tech/site.dat", false, "saveAs", "", "ChooseFileName SaveChosenFile");

    // Another file with unsaved changes: Open and the close ask first.
    row("/home/tech/site.dat", true, "open", "", "AskToSave");
    row("/home/tech/site.dat", true, "open", "Save", "SaveFileInUse ReadFile");
    row("/home/tech/site.dat", true, "open", "DontSave", "ReadFile");
    // Cancel gives KeepWindow alone, so nothing is saved and nothing read.
    row("/home/tech/site.dat", true, "open", "Cancel", "KeepWindow");
    row("/home/tech/site.dat", true, "close", "", "AskToSave");
    // Your changes go to the file in use, then the computer's own settings are stored, and the
    // window closes last. SaveConfigDat is absent, as config.dat's configuration is not the one
    // being edited.
    row("/home/tech/site.dat", true, "close", "Save", "SaveFileInUse SaveComputerSettings CloseWindow");
    row("/home/tech/site.dat", true, "close", "DontSave", "SaveComputerSettings CloseWindow");
    row("/home/tech/site.dat", true, "close", "Cancel", "KeepWindow");
    // Save does not depend on the flag: the steps are the same with and without changes.
    row("/home/tech/site.dat", true, "save", "", "SaveFileInUse");
    row("/home/tech/site.dat", true, "saveAs", "", "ChooseFileName SaveChosenFile");
}

void TestFileInUse::decide()
{
    QFETCH(QString, file);
    QFETCH(bool, modified);
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(QString, steps);

    // Const, so asking for a decision cannot change the state; that happens in the calls stepsDone
    // makes.
    const FileInUse state = stateOf(file, modified);
    documents::Steps decided;
    // Open and close take an answer, while save and saveAs have nothing to ask. A command with any
    // other name is run as saveAs.
    if (command == QLatin1String("open"))
        decided = state.onOpen(answerNamed(answer));
    else if (command == QLatin1String("close"))
        decided = state.onClose(answerNamed(answer));
    else if (command == QLatin1String("save"))
        decided = state.onSave();
    else
        decided = state.onSaveAs();
    QCOMPARE(stepNames(decided), steps);
}

void TestFileInUse::stepsDone_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("modified");
    // opened PATH, savedAs PATH or saved.
    QTest::addColumn<QString>("done");
    // Empty when config.dat is in use; stepsDone derives the expected isConfigDat() from that.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("modifiedAfter");

    QTest::newRow("config.dat, another file opened")
        << QString() << true << QStringLiteral("opened /home/tech/site.dat") << QStringLiteral("/home/tech/site.dat")
        << QStringLiteral("site.dat") << false;
    QTest::newRow("a file, another opened") << QStringLiteral("/home/tech/a.dat") << true
                                            << QStringLiteral("opened /home/tech/b.dat")
                                            << QStringLiteral("/home/tech/b.dat") << QStringLiteral("b.dat") << false;
    // The "./" makes the text differ from configDat, yet it is the same file: the state must go
    // back to config.dat with an empty path, not treat it as another file.
    QTest::newRow("a file, config.dat opened by its path")
        << QStringLiteral("/home/tech/a.dat") << false << QStringLiteral("opened /opt/velmora/./config.dat")
        << QString() << QStringLiteral("config.dat") << false;
    QTest::newRow("config.dat, saved as a file") << QString() << true << QStringLiteral("savedAs /media/usb/new.dat")
                                                 << QStringLiteral("/media/usb/new.dat") << QStringLiteral("new.dat")
                                                 << false;
    // Saving under config.dat's own path also makes config.dat the file in use.
    QTest::newRow("a file, saved as config.dat")
        << QStringLiteral("/home/tech/a.dat") << true << QStringLiteral("savedAs /opt/velmora/config.dat") << QString()
        << QStringLiteral("config.dat") << false;
    // A plain save clears the flag and leaves the file in use as it was.
    QTest::newRow("a file, saved") << QStringLiteral("/home/tech/a.dat") << true << QStringLiteral("saved")
                                   << QStringLiteral("/home/tech/a.dat") << QStringLiteral("a.dat") << false;
    QTest::newRow("config.dat, saved") << QString() << true << QStringLiteral("saved") << QString()
                                       << QStringLiteral("config.dat") << false;
    // "changed" matches none of the words stepsDone looks for and so reaches its last branch,
    // which sets the flag.
    QTest::newRow("a file, changed") << QStringLiteral("/home/tech/a.dat") << false << QStringLiteral("changed")
                                     << QStringLiteral("/home/tech/a.dat") << QStringLiteral("a.dat") << true;
}

void TestFileInUse::stepsDone()
{
    QFETCH(QString, file);
    QFETCH(bool, modified);
    QFETCH(QString, done);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(bool, modifiedAfter);

    FileInUse state = stateOf(file, modified);
    // Everything after the first blank: "opened /home/tech/b.dat" gives "/home/tech/b.dat", and
    // "saved" gives an empty text. A path with blanks would stay whole.
    const QString argument = done.section(QLatin1Char(' '), 1);
    if (done.startsWith(QLatin1String("opened ")))
        state.opened(argument.toStdString());
    else if (done.startsWith(QLatin1String("savedAs ")))
        state.savedAs(argument.toStdString());
    else if (done == QLatin1String("saved"))
        state.saved();
    else
        state.setModified(true);
    QCOMPARE(QString::fromStdString(state.path().string()), path);
    // The path and isConfigDat() must agree: an empty path if and only if config.dat is in use.
    QCOMPARE(state.isConfigDat(), path.isEmpty());
    QCOMPARE(QString::fromStdString(state.name().string()), name);
    QCOMPARE(state.isModified(), modifiedAfter);
}

void TestFileInUse::drop_data()
{
    QTest::addColumn<QStringList>("dropped");
    // Null: nothing to open.
    QTest::addColumn<QString>("opens");

    QTest::newRow("nothing") << QStringList() << QString();
    QTest::newRow("one file") << QStringList{QStringLiteral("/home/tech/a.dat")} << QStringLiteral("/home/tech/a.dat");
    // b.dat stands before a.dat so that picking by name instead of by drop order would fail.
    QTest::newRow("three files, the first opened")
        << QStringList{QStringLiteral("/home/tech/b.dat"), QStringLiteral("/home/tech/a.dat"),
                       QStringLiteral("/home/tech/c.dat")}
        << QStringLiteral("/home/tech/b.dat");
}

void TestFileInUse::drop()
{
    QFETCH(QStringList, dropped);
    QFETCH(QString, opens);

    std::vector<std::filesystem::path> paths;
    for (const QString &path : dropped)
        paths.emplace_back(path.toStdString());
    // Called on the class and not on an object: the choice depends on the dropped paths alone, not
    // on the file in use.
    const std::optional<std::filesystem::path> chosen = FileInUse::fileToOpen(paths);
    // isNull() and not isEmpty(), since the rows mark "nothing to open" with a null QString.
    QCOMPARE(chosen.has_value(), !opens.isNull());
    if (chosen)
        QCOMPARE(QString::fromStdString(chosen->string()), opens);
}

void TestFileInUse::atStart_data()
{
    // Empty: none.
    QTest::addColumn<QString>("named");      // on the command line
    QTest::addColumn<QString>("lastInUse");  // INUSE in config.dat
    QTest::addColumn<QString>("opens");
    QTest::addColumn<bool>("again");  // the file in use at the last close, opened again

    QTest::newRow("neither: config.dat") << QString() << QString() << QString() << false;
    QTest::newRow("the file in use at the last close")
        << QString() << QStringLiteral("/home/tech/site.dat") << QStringLiteral("/home/tech/site.dat") << true;
    QTest::newRow("a file named") << QStringLiteral("/home/tech/a.dat") << QString()
                                  << QStringLiteral("/home/tech/a.dat") << false;
    // The file named on the command line wins, and again is false because the file opened is not
    // the one from the last close.
    QTest::newRow("the file named before the one last in use")
        << QStringLiteral("/home/tech/a.dat") << QStringLiteral("/home/tech/site.dat")
        << QStringLiteral("/home/tech/a.dat") << false;
    // The state already starts with config.dat, so there is nothing further to open, even when the
    // path is spelt differently.
    QTest::newRow("config.dat as the one last in use: nothing to open")
        << QString() << QStringLiteral("/opt/velmora/./config.dat") << QString() << false;
}

void TestFileInUse::atStart()
{
    QFETCH(QString, named);
    QFETCH(QString, lastInUse);
    QFETCH(QString, opens);
    QFETCH(bool, again);

    // Turns the rows' empty text into nullopt, since an optional holding an empty path would count
    // as a file given.
    const auto pathOf = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional(std::filesystem::path(text.toStdString()));
    };
    const FileInUse state(configDat);
    const std::optional<documents::StartFile> chosen = state.atStart(pathOf(named), pathOf(lastInUse));
    QCOMPARE(chosen.has_value(), !opens.isEmpty());
    // Rows that expect no file end here; chosen must not be dereferenced without a value.
    if (!chosen)
        return;
    QCOMPARE(QString::fromStdString(chosen->file.string()), opens);
    QCOMPARE(chosen->again, again);
}

// Runs without an application object: the tests use no event loop, timers or processes.
QTEST_APPLESS_MAIN(TestFileInUse)
#include "tst_fileinuse.moc"
