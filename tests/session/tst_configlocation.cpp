// Where the installed program keeps config.dat: per user, in
// $XDG_CONFIG_HOME/velmora-downloader, else ~/.config/velmora-downloader,
// whatever the build this test runs in keeps for itself.

#include "session/configlocation.h"

#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

// Checks where session::configDatPath() puts config.dat, what configDatFolder() reports, and which
// folder userFilesFolder() offers a file dialog. Each _data function fills a table, and Qt Test
// runs the function of the same name once per row. The functions under test are steered through
// HOME and XDG_CONFIG_HOME, which belong to the whole process. So a row's run saves both, sets its
// own, makes one call and puts them back before it compares.
class TestConfigLocation : public QObject {
    Q_OBJECT

private slots:
    void perUser_data();
    void perUser();
    void folderMadeByTheFirstSave();
    void dialogsStartAtHomeForConfigDat_data();
    void dialogsStartAtHomeForConfigDat();
};

namespace {

// No value removes the variable, while an empty value sets it to the empty string; the rows need
// both cases kept apart. setenv copies the bytes, so value need not outlive the call.
void setOrUnset(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        ::setenv(name, value->constData(), 1);
    else
        ::unsetenv(name);
}

}  // namespace

void TestConfigLocation::perUser_data()
{
    QTest::addColumn<std::optional<QByteArray>>("xdgConfigHome");
    QTest::addColumn<std::optional<QByteArray>>("home");
    QTest::addColumn<QByteArray>("expected");

    // The expected folder comes from the user database for whoever runs the test, so it does not
    // depend on HOME. Without an entry getpwuid gives null, and QVERIFY leaves before a row is
    // added. pw_dir is copied because a later lookup may overwrite its storage.
    const passwd *user = ::getpwuid(::getuid());
    QVERIFY(user);
    const QByteArray fromDatabase = QByteArray(user->pw_dir) + "/.config/velmora-downloader/config.dat";
    const std::optional<QByteArray> unset;
    QTest::newRow("XDG_CONFIG_HOME") << std::optional<QByteArray>("/srv/cfg") << std::optional<QByteArray>("/home/ayse")
                                     << QByteArray("/srv/cfg/velmora-downloader/config.dat");
    QTest::newRow("XDG_CONFIG_HOME with a trailing slash")
        << std::optional<QByteArray>("/srv/cfg/") << std::optional<QByteArray>("/home/ayse")
        << QByteArray("/srv/cfg/velmora-downloader/config.dat");
    QTest::newRow("XDG_CONFIG_HOME unset") << unset << std::optional<QByteArray>("/home/ayse")
                                           << QByteArray("/home/ayse/.config/velmora-downloader/config.dat");
    QTest::newRow("XDG_CONFIG_HOME empty") << std::optional<QByteArray>("") << std::optional<QByteArray>("/home/ayse")
                                           << QByteArray("/home/ayse/.config/velmora-downloader/config.dat");
    QTest::newRow("XDG_CONFIG_HOME relative, which counts as unset")
        << std::optional<QByteArray>("cfg") << std::optional<QByteArray>("/home/ayse")
        << QByteArray("/home/ayse/.config/velmora-downloader/config.dat");
    // The bytes FE and FF never occur in UTF-8, so a path that went through a text conversion on
    // the way would come back changed and fail here.
    QTest::newRow("bytes that are not UTF-8, kept")
        << std::optional<QByteArray>("/home/\xFE\xFF/cfg") << std::optional<QByteArray>("/home/ayse")
        << QByteArray("/home/\xFE\xFF/cfg/velmora-downloader/config.dat");
    QTest::newRow("no HOME: the user database's") << unset << unset << fromDatabase;
    QTest::newRow("HOME empty: the user database's") << unset << std::optional<QByteArray>("") << fromDatabase;
}

void TestConfigLocation::perUser()
{
    QFETCH(std::optional<QByteArray>, xdgConfigHome);
    QFETCH(std::optional<QByteArray>, home);
    QFETCH(QByteArray, expected);
    const QByteArray savedHome = qgetenv("HOME");
    // qgetenv gives an empty array both for an unset and for an empty variable, so whether
    // XDG_CONFIG_HOME was there is remembered separately.
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    setOrUnset("XDG_CONFIG_HOME", xdgConfigHome);
    setOrUnset("HOME", home);
    const std::string found = session::configDatPath().native();
    // Put back before QCOMPARE, which returns from the function when it fails and would skip these
    // lines.
    qputenv("HOME", savedHome);
    setOrUnset("XDG_CONFIG_HOME", hadXdg ? std::optional<QByteArray>(savedXdg) : std::nullopt);
    QCOMPARE(QByteArray::fromStdString(found), expected);
}

void TestConfigLocation::folderMadeByTheFirstSave()
{
    QCOMPARE(session::configDatFolder(), settings::ProfileFile::MissingFolder::Made);
}

void TestConfigLocation::dialogsStartAtHomeForConfigDat_data()
{
    QTest::addColumn<QByteArray>("fileInUse");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("config.dat: home, not its hidden folder")
        << QByteArray("/home/ayse/.config/velmora-downloader/config.dat") << QByteArray("/home/ayse");
    QTest::newRow("a file of the user's: its own folder")
        << QByteArray("/home/ayse/sites/west.dat") << QByteArray("/home/ayse/sites");
    // Same file name as the first row but another path: the home folder is offered by the whole
    // path, not by the name config.dat.
    QTest::newRow("another config.dat, not the one in use: its own folder")
        << QByteArray("/media/stick/config.dat") << QByteArray("/media/stick");
    QTest::newRow("nothing in use yet: nothing") << QByteArray() << QByteArray();
}

void TestConfigLocation::dialogsStartAtHomeForConfigDat()
{
    QFETCH(QByteArray, fileInUse);
    QFETCH(QByteArray, expected);
    const QByteArray savedHome = qgetenv("HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME unset, this HOME makes the program's own file
    // /home/ayse/.config/velmora-downloader/config.dat, exactly the first row's. Under the real
    // HOME that row would be just another file.
    qputenv("HOME", "/home/ayse");
    const std::string found = session::userFilesFolder(fileInUse.toStdString()).native();
    qputenv("HOME", savedHome);
    setOrUnset("XDG_CONFIG_HOME", hadXdg ? std::optional<QByteArray>(savedXdg) : std::nullopt);
    QCOMPARE(QByteArray::fromStdString(found), expected);
}

QTEST_GUILESS_MAIN(TestConfigLocation)
#include "tst_configlocation.moc"
