// The Windows installer as a user runs it, silently, in a fresh Wine prefix:
// setup.exe /S puts the program into the user's own folder with its
// shortcut, its uninstall entry and "Open with", without administrator
// rights; the program started from there uploads to the virtual meter
// behind COM1 and its close writes config.dat beside it; installing again
// keeps config.dat and adds the folder to PATH when asked; the uninstaller
// takes out exactly what was installed and keeps what the user made. The
// installer's window comes in English or Turkish, as Windows speaks, and
// its pages taken with Enter install and start the program. The steps build
// on each other and run in order.

#include "engine/image.h"
#include "engine/model.h"
#include "settings/configfile.h"
#include "tests/support/desktop.h"
#include "tests/support/qtfiles.h"
#include "tests/windows-package/wineprefix.h"
#include "tests/windows-package/winesession.h"

#include <QDirIterator>
#include <QtTest>

#include <memory>
#include <optional>

using engine::Configuration;

namespace {

const QString kUninstallKey = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmoraDownloader");
const QString kApplicationKey = QStringLiteral("HKCU\\Software\\Classes\\Applications\\velmora-downloader.exe");
const QString kEnvironmentKey = QStringLiteral("HKCU\\Environment");
// The user's PATH before the install, an entry with a variable in it too.
const QString kUserPath = QStringLiteral("C:\\tools;%USERPROFILE%\\bin");

const QByteArray kSite = "[SATLIST]\r\nNO1=ASTRA 19.2E\r\n"
                         "[TPLIST1]\r\nFREQ1=11362\r\nPOL1=H\r\nBAUD1=22000\r\n";

QByteArray imageOf(const Configuration &config)
{
    const engine::DeviceImage image = engine::buildDeviceImage(config);
    return QByteArray(reinterpret_cast<const char *>(image.data()), engine::kImageSize);
}

// Every file under a folder by its path there, with its bytes.
std::map<QString, QByteArray> filesUnder(const QString &folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        files[QDir(folder).relativeFilePath(path)] = readBytes(path);
    }
    return files;
}

QString valueOf(const std::optional<std::map<QString, WinePrefix::RegistryValue>> &values, const QString &name)
{
    if (!values)
        return QStringLiteral("(no such key)");
    const auto found = values->find(name);
    return found == values->end() ? QStringLiteral("(no such value)") : found->second.type + u' ' + found->second.data;
}

}  // namespace

class TestWindowsInstaller : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void installerSpeaksTheLanguageOfWindows_data();
    void installerSpeaksTheLanguageOfWindows();
    void silentInstallPutsTheProgramIntoTheUsersFolder();
    void installedProgramUploadsAndSavesBesideItself();
    void installingAgainKeepsConfigAndAddsToPath();
    void uninstallWhileTheProgramRunsRemovesNothing();
    void silentUninstallRemovesWhatItInstalledOnly();
    void pagesWithTheirDefaultsInstallAndStartTheProgram();

private:
    // Runs setup.exe with arguments and waits for it; false when it failed.
    bool install(const QStringList &arguments);
    // Runs the uninstaller silently and waits for it; its exit code.
    int uninstall();
    QString userPath() { return valueOf(prefix_.registryValues(kEnvironmentKey), QStringLiteral("Path")); }
    // The installed folder's Unix path.
    QString folder() const { return prefix_.unixPath(installed_); }
    QString startMenuShortcut() const
    {
        // C:\users\NAME\AppData\Local\... : the user's Start menu is under
        // the same profile.
        return prefix_.unixPath(installed_.section(u'\\', 0, 2) +
                                QStringLiteral("\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
                                               "Velmora Downloader.lnk"));
    }

    Desktop desktop_;
    WinePrefix prefix_;
    QTemporaryDir links_;
    QTemporaryDir zip_;
    QString com1Link_;
    // The install folder as Windows names it, from the uninstall entry.
    QString installed_;
    QByteArray config_;
};

void TestWindowsInstaller::initTestCase()
{
    if (!QFile::exists(QStringLiteral(SETUP_EXE)))
        QFAIL("There is no installer to test: " SETUP_EXE "; build it with bash scripts/windows-package.sh");
    qInfo("%s is %lld bytes", SETUP_EXE, static_cast<long long>(QFileInfo(QStringLiteral(SETUP_EXE)).size()));
    QString failure = desktop_.start();
    if (!failure.isEmpty())
        QFAIL(qPrintable(QStringLiteral("No desktop: %1").arg(failure)));
    failure = prefix_.create(desktop_.environment());
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    com1Link_ = links_.filePath(QStringLiteral("com1"));
    failure = prefix_.setPorts({{QStringLiteral("COM1"), com1Link_}});
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    failure = prefix_.wine({QStringLiteral("reg"), QStringLiteral("add"), kEnvironmentKey, QStringLiteral("/v"),
                            QStringLiteral("Path"), QStringLiteral("/t"), QStringLiteral("REG_EXPAND_SZ"),
                            QStringLiteral("/d"), kUserPath, QStringLiteral("/f")});
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    // The zip holds the same folder the installer is made of.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral(PACKAGE_ZIP), QStringLiteral("-d"), zip_.path()});
    if (!unzip.waitForFinished(WineSession::kTimeoutMs) || unzip.exitCode() != 0)
        QFAIL("The zip did not unpack: " PACKAGE_ZIP);
}

void TestWindowsInstaller::cleanupTestCase()
{
    prefix_.stopServer();
    desktop_.stop();
}

bool TestWindowsInstaller::install(const QStringList &arguments)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    const QString failure = prefix_.wine(QStringList{QStringLiteral(SETUP_EXE)} + arguments, &output);
    if (!failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
        return false;
    }
    qInfo("setup.exe %s took %lld ms", qPrintable(arguments.join(u' ')), static_cast<long long>(clock.elapsed()));
    return true;
}

void TestWindowsInstaller::installerSpeaksTheLanguageOfWindows_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << QStringLiteral("en_US.UTF-8") << QStringLiteral("Velmora Downloader Setup");
    QTest::newRow("Turkish") << QStringLiteral("tr_TR.UTF-8") << QStringLiteral("Velmora Downloader Kurulumu");
}

// Started as a user starts it, the installer's window is in the language of
// Windows, which Wine takes from the locale; nothing is installed until its
// pages are gone through.
void TestWindowsInstaller::installerSpeaksTheLanguageOfWindows()
{
    QFETCH(QString, locale);
    QFETCH(QString, title);
    QProcessEnvironment environment = prefix_.environment();
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    QProcess setup;
    setup.setProcessEnvironment(environment);
    setup.start(QStringLiteral("wine"), {QStringLiteral(SETUP_EXE)});
    QVERIFY(setup.waitForStarted());
    const std::uint32_t window =
        desktop_.waitForWindow(u'^' + title + u'$', std::nullopt, WineSession::kTimeoutMs);
    prefix_.stopServer();
    setup.waitForFinished(WineSession::kTimeoutMs);
    QVERIFY2(window != 0, qPrintable(QStringLiteral("no window titled %1").arg(title)));
    QVERIFY(!prefix_.registryValues(kUninstallKey));
}

// The files, each byte of them, those of the zip; the shortcut, the
// uninstall entry and "Open with", and nothing on the desktop or in PATH,
// which are left to the user's choice.
void TestWindowsInstaller::silentInstallPutsTheProgramIntoTheUsersFolder()
{
    QVERIFY(install({QStringLiteral("/S")}));

    const auto entry = prefix_.registryValues(kUninstallKey);
    QVERIFY2(entry, "no uninstall entry");
    installed_ = entry->at(QStringLiteral("InstallLocation")).data;
    QVERIFY2(installed_.startsWith(QStringLiteral("C:\\users\\")) &&
                 installed_.endsWith(QStringLiteral("\\AppData\\Local\\Programs\\Velmora Downloader")) &&
                 installed_.count(u'\\') == 6,
             qPrintable(installed_));
    const std::map<QString, WinePrefix::RegistryValue> expected = {
        {QStringLiteral("DisplayName"), {QStringLiteral("REG_SZ"), QStringLiteral("Velmora Downloader")}},
        {QStringLiteral("DisplayVersion"), {QStringLiteral("REG_SZ"), QStringLiteral(PROJECT_VERSION)}},
        {QStringLiteral("Publisher"), {QStringLiteral("REG_SZ"), QStringLiteral("Velmora Downloader")}},
        {QStringLiteral("DisplayIcon"), {QStringLiteral("REG_SZ"), installed_ + QStringLiteral("\\velmora-downloader.exe")}},
        {QStringLiteral("InstallLocation"), {QStringLiteral("REG_SZ"), installed_}},
        {QStringLiteral("UninstallString"), {QStringLiteral("REG_SZ"), u'"' + installed_ + QStringLiteral("\\uninstall.exe\"")}},
        {QStringLiteral("QuietUninstallString"),
         {QStringLiteral("REG_SZ"), u'"' + installed_ + QStringLiteral("\\uninstall.exe\" /S")}},
        {QStringLiteral("NoModify"), {QStringLiteral("REG_DWORD"), QStringLiteral("0x1")}},
        {QStringLiteral("NoRepair"), {QStringLiteral("REG_DWORD"), QStringLiteral("0x1")}},
    };
    for (const auto &[name, value] : expected)
        QCOMPARE(valueOf(entry, name), value.type + u' ' + value.data);
    // In KB, as Apps & features shows it: the installed files' size.
    bool number = false;
    const qint64 estimated = entry->at(QStringLiteral("EstimatedSize")).data.toLongLong(&number, 16);
    QVERIFY(number);
    qint64 bytes = 0;
    for (const auto &[path, content] : filesUnder(zip_.filePath(QStringLiteral("velmora-downloader"))))
        bytes += content.size();
    QVERIFY2(estimated >= bytes / 1024 && estimated < bytes / 1024 * 2, qPrintable(QString::number(estimated)));

    std::map<QString, QByteArray> files = filesUnder(folder());
    QVERIFY(files.erase(QStringLiteral("uninstall.exe")) == 1);
    QVERIFY(files == filesUnder(zip_.filePath(QStringLiteral("velmora-downloader"))));

    // The shortcut leads to the installed program.
    const QByteArray shortcut = readBytes(startMenuShortcut());
    QVERIFY2(shortcut.contains(utf16Bytes(installed_ + QStringLiteral("\\velmora-downloader.exe"))),
             qPrintable(startMenuShortcut()));
    QVERIFY(!QFile::exists(prefix_.unixPath(installed_.section(u'\\', 0, 2) + QStringLiteral("\\Desktop\\Velmora Downloader.lnk"))));

    // "Open with" offers the program for .dat and .ini; neither default changes.
    QCOMPARE(valueOf(prefix_.registryValues(kApplicationKey + QStringLiteral("\\shell\\open\\command")),
                     QStringLiteral("(Default)")),
             QStringLiteral("REG_SZ \"%1\\velmora-downloader.exe\" \"%2\"").arg(installed_, QStringLiteral("%1")));
    const auto types = prefix_.registryValues(kApplicationKey + QStringLiteral("\\SupportedTypes"));
    QCOMPARE(valueOf(types, QStringLiteral(".dat")), QStringLiteral("REG_SZ "));
    QCOMPARE(valueOf(types, QStringLiteral(".ini")), QStringLiteral("REG_SZ "));
    for (const char *extension : {".dat", ".ini"}) {
        const QString key = QStringLiteral("HKCU\\Software\\Classes\\") + QLatin1String(extension);
        QVERIFY(prefix_.registryValues(key + QStringLiteral("\\OpenWithList\\velmora-downloader.exe")));
        QCOMPARE(valueOf(prefix_.registryValues(key), QStringLiteral("(Default)")), QStringLiteral("(no such value)"));
    }

    QCOMPARE(userPath(), QStringLiteral("REG_EXPAND_SZ ") + kUserPath);
}

// Started by its installed path with COM1 leading to the meter: the window's
// Send uploads byte for byte and its close writes config.dat beside it; then
// velmora-cli.exe beside it sends a file the user made there.
void TestWindowsInstaller::installedProgramUploadsAndSavesBesideItself()
{
    QVERIFY2(!installed_.isEmpty(), "nothing was installed");
    WineSession session(desktop_, prefix_, com1Link_, installed_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    QVERIFY2(session.waitForStatus(QStringLiteral("COM1 (\\\\.\\COM1): open")), qPrintable(session.why()));
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    QVERIFY2(session.waitForMeter("upload 1 complete\n"), qPrintable(session.why()));
    QTRY_COMPARE_WITH_TIMEOUT(session.image(), imageOf(Configuration()), 5000);
    QVERIFY2(session.waitForStatus(QStringLiteral("download complete")), qPrintable(session.why()));
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
    QCOMPARE(readBytes(folder() + QStringLiteral("/config.dat")), defaultFile());

    QVERIFY(writeBytes(folder() + QStringLiteral("/site.dat"), kSite));
    const Configuration site = settings::OpenConfiguration(toPath(folder() + QStringLiteral("/site.dat")));
    QVERIFY(imageOf(site) != imageOf(Configuration()));
    prefix_.stopServer();
    const WineSession::ConsoleRun ran = session.runConsole(
        {QStringLiteral("send"), installed_ + QStringLiteral("\\site.dat"), QStringLiteral("--port"), QStringLiteral("COM1")});
    prefix_.stopServer();
    QVERIFY2(ran.exitCode == 0, ran.shown());
    QVERIFY2(session.waitForMeter("upload 2 complete\n"), qPrintable(session.why()));
    QCOMPARE(session.image(), imageOf(site));
    config_ = readBytes(folder() + QStringLiteral("/config.dat"));
}

// An update over the installed program: config.dat and the user's file stay
// as they were; /PATH adds the folder to the end of the user's PATH, once.
void TestWindowsInstaller::installingAgainKeepsConfigAndAddsToPath()
{
    QVERIFY2(!config_.isEmpty(), "the program saved no config.dat");
    QVERIFY(install({QStringLiteral("/S"), QStringLiteral("/PATH")}));
    QCOMPARE(readBytes(folder() + QStringLiteral("/config.dat")), config_);
    QCOMPARE(readBytes(folder() + QStringLiteral("/site.dat")), kSite);
    QCOMPARE(userPath(), QStringLiteral("REG_EXPAND_SZ ") + kUserPath + u';' + installed_);
    // Once more: the entry is there already and comes only once.
    QVERIFY(install({QStringLiteral("/S")}));
    QCOMPARE(userPath(), QStringLiteral("REG_EXPAND_SZ ") + kUserPath + u';' + installed_);
}

// The uninstall entry's quiet command, run as Windows runs it. An NSIS
// uninstaller copies itself away and returns at once; run from a copy with
// _?= naming the folder, as it does itself, it works in place and ends
// when it is done, so the test waits for it.
int TestWindowsInstaller::uninstall()
{
    const QString quiet = valueOf(prefix_.registryValues(kUninstallKey), QStringLiteral("QuietUninstallString"));
    const QString uninstaller = installed_ + QStringLiteral("\\uninstall.exe");
    if (quiet != QStringLiteral("REG_SZ \"%1\" /S").arg(uninstaller)) {
        qWarning("The quiet uninstall command is %s", qPrintable(quiet));
        return -1;
    }
    const QString copy = prefix_.driveC() + QStringLiteral("/uninstall-copy");
    QFile::remove(copy + QStringLiteral("/uninstall.exe"));
    // _?= takes the rest of the command line, spaces and all, unquoted;
    // Wine would quote it as an argument, a batch file passes it as written.
    if (!QDir().mkpath(copy) || !QFile::copy(prefix_.unixPath(uninstaller), copy + QStringLiteral("/uninstall.exe")) ||
        !writeBytes(copy + QStringLiteral("/run.bat"),
                    QStringLiteral("@\"C:\\uninstall-copy\\uninstall.exe\" /S _?=%1\r\n@exit %errorlevel%\r\n")
                        .arg(installed_)
                        .toUtf8()))
        return -1;
    QElapsedTimer clock;
    clock.start();
    QProcess cmd;
    cmd.setProcessEnvironment(prefix_.environment());
    cmd.start(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("C:\\uninstall-copy\\run.bat")});
    if (!cmd.waitForFinished(WineSession::kTimeoutMs))
        return -1;
    qInfo("uninstall.exe /S took %lld ms and ended with %d", static_cast<long long>(clock.elapsed()), cmd.exitCode());
    return cmd.exitCode();
}

// Windows keeps the file of a program that runs: with the window open, the
// uninstaller stops before it removes anything and says why.
void TestWindowsInstaller::uninstallWhileTheProgramRunsRemovesNothing()
{
    QVERIFY2(!config_.isEmpty(), "the program saved no config.dat");
    WineSession session(desktop_, prefix_, com1Link_, installed_);
    QVERIFY2(session.start(), qPrintable(session.why()));
    const std::map<QString, QByteArray> files = filesUnder(folder());
    QVERIFY(uninstall() != 0);
    QVERIFY(filesUnder(folder()) == files);
    QVERIFY(QFile::exists(startMenuShortcut()));
    QVERIFY(prefix_.registryValues(kUninstallKey));
    QVERIFY(prefix_.registryValues(kApplicationKey));
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
}

void TestWindowsInstaller::silentUninstallRemovesWhatItInstalledOnly()
{
    QVERIFY2(!config_.isEmpty(), "the program saved no config.dat");
    QCOMPARE(uninstall(), 0);

    QCOMPARE(folderEntries(folder()), (QStringList{QStringLiteral("config.dat"), QStringLiteral("site.dat")}));
    QCOMPARE(readBytes(folder() + QStringLiteral("/config.dat")), config_);
    QCOMPARE(readBytes(folder() + QStringLiteral("/site.dat")), kSite);
    QVERIFY(!QFile::exists(startMenuShortcut()));
    QVERIFY(!prefix_.registryValues(kUninstallKey));
    QVERIFY(!prefix_.registryValues(kApplicationKey));
    QVERIFY(!prefix_.registryValues(QStringLiteral("HKCU\\Software\\Classes\\.dat\\OpenWithList\\velmora-downloader.exe")));
    QVERIFY(!prefix_.registryValues(QStringLiteral("HKCU\\Software\\Classes\\.ini\\OpenWithList\\velmora-downloader.exe")));
    QCOMPARE(userPath(), QStringLiteral("REG_EXPAND_SZ ") + kUserPath);
}

// A user pressing Enter on each page: Welcome, Components, Directory, the
// install and Finish, whose "Run" is ticked, install into the same folder
// as before, beside the config.dat kept there, and start the program.
void TestWindowsInstaller::pagesWithTheirDefaultsInstallAndStartTheProgram()
{
    QVERIFY2(!config_.isEmpty(), "the program saved no config.dat");
    QProcess setup;
    setup.setProcessEnvironment(prefix_.environment());
    setup.start(QStringLiteral("wine"), {QStringLiteral(SETUP_EXE)});
    QVERIFY(setup.waitForStarted());
    // Past the first page, NSIS puts a space after the title.
    const QString setupTitle = QStringLiteral("^Velmora Downloader Setup");
    QVERIFY(desktop_.waitForWindow(setupTitle, std::nullopt, WineSession::kTimeoutMs));
    QDeadlineTimer deadline(WineSession::kTimeoutMs);
    int presses = 0;
    std::uint32_t program = 0;
    while (!program && !deadline.hasExpired()) {
        const QList<std::uint32_t> windows = desktop_.windows(setupTitle);
        if (!windows.isEmpty() && desktop_.keyInWindow(windows.first(), QStringLiteral("Return")))
            ++presses;
        program = desktop_.waitForWindow(QStringLiteral("^VELMORA DOWNLOADER Ver"), std::nullopt, 1500);
    }
    QVERIFY2(program, qPrintable(QStringLiteral("the program did not start after %1 presses of Enter").arg(presses)));
    QVERIFY2(presses >= 4, qPrintable(QString::number(presses)));
    QCOMPARE(valueOf(prefix_.registryValues(kUninstallKey), QStringLiteral("InstallLocation")),
             QStringLiteral("REG_SZ ") + installed_);
    QVERIFY(QFile::exists(folder() + QStringLiteral("/velmora-downloader.exe")));
    QVERIFY(QFile::exists(startMenuShortcut()));
    QCOMPARE(readBytes(folder() + QStringLiteral("/config.dat")), config_);
    prefix_.stopServer();
    setup.waitForFinished(WineSession::kTimeoutMs);
}

QTEST_GUILESS_MAIN(TestWindowsInstaller)
#include "tst_windowsinstaller.moc"
