// The Debian package as a Linux user gets it: installed with apt-get, the
// window /usr/bin/velmora-downloader started by an ordinary user on a
// private X server, a port bound and a transponder typed in the window, an
// upload to the virtual meter, and the close that writes the user's
// ~/.config/velmora-downloader/config.dat; the console program
// /usr/bin/velmora-cli run by the same user with no display; and the
// package removed, which leaves the user's config.dat as it was. The tests
// run in their order: each takes what the one before left.

#include "engine/image.h"
#include "engine/model.h"
#include "settings/configfile.h"
#include "tests/linux-package/packagesession.h"
#include "tests/support/childprocess.h"
#include "tests/support/desktop.h"
#include "tests/support/qtfiles.h"

#include <QDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using engine::Configuration;

namespace {

constexpr int kAptTimeoutMs = 180000;

QByteArray imageOf(const Configuration &config)
{
    const engine::DeviceImage image = engine::buildDeviceImage(config);
    return QByteArray(reinterpret_cast<const char *>(image.data()), engine::kImageSize);
}

// The package scripts/package-linux.sh built; empty when there is none.
QString builtPackage()
{
    const QStringList found = QDir(QStringLiteral(PACKAGE_DIR))
                                  .entryList({QStringLiteral("velmora-downloader_" VELMORA_VERSION "_amd64.deb")});
    return found.isEmpty() ? QString() : QStringLiteral(PACKAGE_DIR "/") + found.constFirst();
}

// Runs apt-get or dpkg as root with no questions; what it printed when it failed.
std::optional<QString> runAsRoot(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    endsWithTheTest(process);
    process.start(program, arguments);
    if (!process.waitForFinished(kAptTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3")
            .arg(program, arguments.join(u' '), QString::fromLocal8Bit(process.readAll()));
    return std::nullopt;
}

bool packageInstalled()
{
    QProcess query;
    query.start(QStringLiteral("dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("velmora-downloader")});
    query.waitForFinished(30000);
    return query.readAllStandardOutput().contains("install ok installed");
}

// A configuration of a site, its image unlike that of the defaults.
const QByteArray kSite = "[SATLIST]\r\nNO1=ASTRA 19.2E\r\n"
                         "[TPLIST1]\r\nFREQ1=11362\r\nPOL1=H\r\nBAUD1=22000\r\n"
                         "[LNBLIST2]\r\nNAME=QUAD\r\nLLOF=26134\r\nSW=11700\r\nHLOF=10600\r\n";

}  // namespace

class TestLinuxPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void installsTheProgramsAndTheirFiles_data();
    void installsTheProgramsAndTheirFiles();
    void windowUploadsAndKeepsConfigDatPerUser();
    void consoleProgramRunsInstalled();
    void removalLeavesTheUsersConfigDat();

private:
    Desktop desktop_;
    std::unique_ptr<PackageSession> session_;
    QByteArray savedSettings_;
};

void TestLinuxPackage::initTestCase()
{
    const QString package = builtPackage();
    if (package.isEmpty())
        QFAIL("There is no package to test in " PACKAGE_DIR "; build it with bash scripts/package-linux.sh");
    session_ = std::make_unique<PackageSession>(desktop_);
    if (const QString why = session_->unusable(); !why.isEmpty())
        QFAIL(qPrintable(why));
    // --reinstall: a package of the same version built again replaces the
    // one a run before installed.
    if (const std::optional<QString> failed = runAsRoot(
            QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("--reinstall"),
                                        QFileInfo(package).absoluteFilePath()}))
        QFAIL(qPrintable(*failed));
    const QString failure = desktop_.start();
    if (!failure.isEmpty())
        QFAIL(qPrintable(QStringLiteral("No desktop: %1").arg(failure)));
}

void TestLinuxPackage::cleanupTestCase()
{
    session_.reset();
    desktop_.stop();
    // The machine is left without the package, as it was found.
    if (packageInstalled()) {
        if (const std::optional<QString> failed =
                runAsRoot(QStringLiteral("apt-get"),
                          {QStringLiteral("remove"), QStringLiteral("-y"), QStringLiteral("velmora-downloader")}))
            qWarning("%s", qPrintable(*failed));
    }
}

void TestLinuxPackage::installsTheProgramsAndTheirFiles_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path :
         {"/usr/bin/velmora-downloader", "/usr/bin/velmora-cli", "/usr/share/applications/velmora-downloader.desktop",
          "/usr/share/icons/hicolor/16x16/apps/velmora-downloader.png",
          "/usr/share/icons/hicolor/24x24/apps/velmora-downloader.png",
          "/usr/share/icons/hicolor/32x32/apps/velmora-downloader.png",
          "/usr/share/icons/hicolor/48x48/apps/velmora-downloader.png",
          "/usr/share/icons/hicolor/256x256/apps/velmora-downloader.png",
          "/usr/share/icons/hicolor/scalable/apps/velmora-downloader.svg",
          "/usr/share/metainfo/org.velmora.Downloader.metainfo.xml", "/usr/share/man/man1/velmora-downloader.1.gz",
          "/usr/share/man/man1/velmora-cli.1.gz", "/usr/share/doc/velmora-downloader/copyright",
          "/usr/share/doc/velmora-downloader/changelog.gz"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestLinuxPackage::installsTheProgramsAndTheirFiles()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    if (path.startsWith(QStringLiteral("/usr/bin/")))
        QVERIFY(QFileInfo(path).isExecutable());
}

// The first start of the user's: no config.dat yet. The meter's link typed
// into the port dialog is bound to COM1, a transponder typed into the grid
// and a satellite filled from the system's tables go out with Send, and the close makes the user's folder and writes
// config.dat there, with the binding and the configuration sent.
void TestLinuxPackage::windowUploadsAndKeepsConfigDatPerUser()
{
    PackageSession &session = *session_;
    QVERIFY(!QFile::exists(session.home() + QStringLiteral("/.config")));
    QVERIFY2(session.startUsersMeter(), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    const std::optional<QRect> geometry = session.geometry();
    QVERIFY(geometry);
    QCOMPARE(geometry->width(), layout::kClientSize.width());

    QVERIFY2(session.bindCom1To(session.meterLink()), qPrintable(session.why()));
    const QString opened = QStringLiteral("COM1 (%1): open at 9600 baud").arg(session.meterLink());
    const std::optional<QString> status = session.waitForStatus(opened);
    QVERIFY2(status, qPrintable(session.why()));

    // Satellite 1's second transponder, typed as a user types it; then
    // satellite 3 filled from the tables the package's dependency
    // dtv-scan-tables installed in /usr/share/dvb/dvb-s.
    QVERIFY2(session.clickTransponderCell(1, 2), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QVERIFY2(session.typeInto(session.window(), QStringLiteral("12345")), qPrintable(session.why()));
    QVERIFY2(session.clickSatellite(3), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("ctrl+t")), qPrintable(session.why()));
    QVERIFY2(session.waitForWindow(QStringLiteral("^Fill SAT3 from transponder table$")) != 0,
             "the dialog did not open: no tables found");
    QVERIFY2(session.type(QStringLiteral("turksat")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Down")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QVERIFY2(session.waitForNoWindow(QStringLiteral("^Fill SAT3")), qPrintable(session.why()));
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    Configuration expected;
    expected.tpTable[1][2].Frequency = 12345;
    expected.satNames[3] = "TURKSAT 42E";
    expected.tpTable[3][1] = {10970, "H", 30000};
    expected.tpTable[3][2] = {11083, "V", 8888};
    expected.tpTable[3][3] = {11996, "V", 26000};
    expected.tpTable[3][4] = {12563, "H", 24000};
    QVERIFY2(session.waitForMeter("upload 1 complete\n"), qPrintable(session.why()));
    QTRY_COMPARE_WITH_TIMEOUT(session.image(), imageOf(expected), 5000);
    QVERIFY(session.image() != imageOf(Configuration()));

    QVERIFY(!QFile::exists(session.settingsPath()));
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));

    // The user's own, made by the save: readable by the user alone.
    const QString configHome = session.home() + QStringLiteral("/.config");
    for (const QString &folder : {configHome, session.folder()}) {
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        QVERIFY(status.st_uid != 0);
    }
    QCOMPARE(QDir(session.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("config.dat")});
    savedSettings_ = session.settings();
    QVERIFY2(savedSettings_.contains("\r\n[PORTMAP]\r\nCOM1=" + session.meterLink().toLocal8Bit() + "\r\n"),
             savedSettings_.constData());
    QVERIFY2(!savedSettings_.contains("\n\n") && savedSettings_.count("\r\n") == savedSettings_.count('\n'),
             "config.dat's lines do not all end in CR LF");
    const settings::LoadedSettings saved = settings::Load(toPath(session.settingsPath()));
    QCOMPARE(saved.portIndex, 0);
    QCOMPARE(QString::fromStdString(saved.portMap[1]), session.meterLink());
    QCOMPARE(imageOf(saved.config), imageOf(expected));
}

// The console program of the package, run by the same user with no display:
// its version, its help naming the user's config.dat, its Turkish, and a
// send to the meter through the port the window bound in config.dat.
void TestLinuxPackage::consoleProgramRunsInstalled()
{
    PackageSession &session = *session_;
    const PackageSession::ConsoleRun version = session.runConsole({QStringLiteral("--version")});
    QVERIFY2(version.exitCode == 0, version.shown());
    QCOMPARE(version.out, QByteArray("velmora-cli " VELMORA_VERSION "\n"));

    const PackageSession::ConsoleRun help = session.runConsole({QStringLiteral("--help")});
    QVERIFY2(help.exitCode == 0, help.shown());
    QVERIFY2(help.out.endsWith("\nSettings: " + session.settingsPath().toLocal8Bit() + '\n'), help.shown());
    QProcessEnvironment elsewhere;
    elsewhere.insert(QStringLiteral("XDG_CONFIG_HOME"), session.path(QStringLiteral("config")));
    const PackageSession::ConsoleRun moved = session.runConsole({QStringLiteral("--help")}, elsewhere);
    QVERIFY2(moved.out.endsWith("\nSettings: " + session.path(QStringLiteral("config")).toLocal8Bit() +
                                "/velmora-downloader/config.dat\n"),
             moved.shown());
    // The translations are built into the program, so the installed one
    // speaks Turkish too.
    QProcessEnvironment turkish;
    turkish.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    const PackageSession::ConsoleRun inTurkish = session.runConsole({QStringLiteral("--help")}, turkish);
    QVERIFY2(inTurkish.out.contains("\nAyarlar: "), inTurkish.shown());

    QVERIFY2(session.writeUsersFile(QStringLiteral("site.dat"), kSite), qPrintable(session.why()));
    const Configuration site = settings::OpenConfiguration(toPath(session.home() + QStringLiteral("/site.dat")));
    QVERIFY(imageOf(site) != imageOf(Configuration()));
    const PackageSession::ConsoleRun sent = session.runConsole(
        {QStringLiteral("send"), QStringLiteral("site.dat"), QStringLiteral("--port"), QStringLiteral("COM1")});
    QVERIFY2(sent.exitCode == 0, sent.shown());
    QVERIFY2(session.waitForMeter("upload 2 complete\n"), qPrintable(session.why()));
    QCOMPARE(session.image(), imageOf(site));
    QVERIFY2(sent.err.contains("download complete: 64 frames in "), sent.shown());
    // Reading config.dat leaves it as it was.
    QCOMPARE(session.settings(), savedSettings_);
}

// apt-get remove takes the programs and leaves what the user saved.
void TestLinuxPackage::removalLeavesTheUsersConfigDat()
{
    QVERIFY(!savedSettings_.isEmpty());
    if (const std::optional<QString> failed =
            runAsRoot(QStringLiteral("apt-get"),
                      {QStringLiteral("remove"), QStringLiteral("-y"), QStringLiteral("velmora-downloader")}))
        QFAIL(qPrintable(*failed));
    QVERIFY(!packageInstalled());
    QVERIFY(!QFile::exists(PackageSession::kProgram));
    QVERIFY(!QFile::exists(PackageSession::kConsoleProgram));
    QCOMPARE(session_->settings(), savedSettings_);
}

QTEST_GUILESS_MAIN(TestLinuxPackage)
#include "tst_linuxpackage.moc"
