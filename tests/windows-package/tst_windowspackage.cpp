// The Windows package as a Windows user runs it: the zip unpacked into a
// folder on C: of a private Wine prefix, velmora-downloader.exe started from
// there on a private X server, COM1 (or COM12) being Wine's own serial port
// that leads to the virtual meter, driven with real clicks and keystrokes and
// closed the way a window manager closes it. What counts is what leaves the
// program: the image the meter received, the config.dat it saved beside the
// .exe, and what the window says, read the way a user copies it: select and
// Ctrl+C. The console program beside it runs with no display, its output
// on pipes, and what counts is its exit code, its lines and the image.

#include "engine/image.h"
#include "engine/model.h"
#include "settings/configfile.h"
#include "tests/support/childprocess.h"
#include "tests/support/desktop.h"
#include "tests/support/qtfiles.h"
#include "tests/support/transferlogfile.h"
#include "tests/support/windowlayout.h"
#include "tests/windows-package/wineprefix.h"
#include "tests/windows-package/winesession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>

using engine::Configuration;

namespace {

QByteArray imageOf(const Configuration &config)
{
    const engine::DeviceImage image = engine::buildDeviceImage(config);
    return QByteArray(reinterpret_cast<const char *>(image.data()), engine::kImageSize);
}

// A configuration of a site, its image unlike that of the defaults.
const QByteArray kSite = "[SATLIST]\r\nNO1=ASTRA 19.2E\r\n"
                         "[TPLIST1]\r\nFREQ1=11362\r\nPOL1=H\r\nBAUD1=22000\r\n"
                         "[LNBLIST2]\r\nNAME=QUAD\r\nLLOF=26134\r\nSW=11700\r\nHLOF=10600\r\n";

// The C runtime the program is built with writes text to a pipe as Windows
// text, each line ending in CR LF (Wine hands a program's bytes to the pipe
// unchanged); what is left of a carriage return after those would be a line
// redrawn in place, which a pipe must not get.
QByteArray withoutLineEndCr(QByteArray text)
{
    return text.replace("\r\n", "\n");
}

QString toolMissing()
{
    const std::pair<const char *, const char *> tools[] = {{"unzip", "unzip"}, {"wrestool", "icoutils"}};
    for (const auto &[tool, package] : tools) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (Debian package %2)").arg(tool, package);
    }
    return {};
}

}  // namespace

class TestWindowsPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void exeCarriesVersionAndManifest();
    void exeCarriesTheProgramIcon();
    void sendUploadsAndCloseSavesTheDefaults();
    void typedTransponderIsSentAndSaved();
    void floodLargerThanOneChunkDrains();
    void readOnlySettingsKeepTheWindowOpen();
    void missingPortIsReportedAndTheProgramStaysUsable();
    void portBoundFromTheWindowOpensAtOnceAndAtTheNextStart_data();
    void portBoundFromTheWindowOpensAtOnceAndAtTheNextStart();
    void fillsFromTheTablesBesideTheProgram();
    void scalesWithDisplayScaling();
    void configurationFileOpenedAndSavedAs();
    void transferLogSavedAfterAnUpload();
    void windowExportsTheListAndTheSheet();
    void turkishWindowsSpeaksTurkishAndSendsTheSame();
    void consoleProgramSendsWithoutADisplay();
    void consoleProgramExitCodeTellsTheCause_data();
    void consoleProgramExitCodeTellsTheCause();
    void consoleProgramWritesASheet();

private:
    std::unique_ptr<WineSession> newSession() { return newSession(com1Link_); }
    // A session whose meter is behind the port that leads to meterLink.
    std::unique_ptr<WineSession> newSession(const QString &meterLink)
    {
        auto session = std::make_unique<WineSession>(desktop_, prefix_, meterLink);
        if (!session->unpack())
            return nullptr;
        return session;
    }

    Desktop desktop_;
    WinePrefix prefix_;
    QTemporaryDir links_;
    QString com1Link_;
    QString com12Link_;
};

void TestWindowsPackage::initTestCase()
{
    if (!QFile::exists(QStringLiteral(PACKAGE_ZIP)))
        QFAIL("There is no package to test: " PACKAGE_ZIP "; build it with bash scripts/windows-package.sh");
    const QString missing = toolMissing();
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
    QString failure = desktop_.start();
    if (!failure.isEmpty())
        QFAIL(qPrintable(QStringLiteral("No desktop: %1").arg(failure)));
    QElapsedTimer clock;
    clock.start();
    failure = prefix_.create(desktop_.environment());
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    qInfo("The Wine prefix took %.1f s to create", static_cast<double>(clock.elapsed()) / 1000.0);
    // COM1 leads to where each test's meter puts its link; no config.dat
    // here maps any port at the start, so the program opens \\.\COM1 as on
    // Windows. COM12 is a port above the list's eight, as a USB adapter's
    // number often is.
    com1Link_ = links_.filePath(QStringLiteral("com1"));
    com12Link_ = links_.filePath(QStringLiteral("com12"));
    failure = prefix_.setPorts({{QStringLiteral("COM1"), com1Link_}, {QStringLiteral("COM12"), com12Link_}});
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
}

void TestWindowsPackage::cleanupTestCase()
{
    prefix_.stopServer();
    desktop_.stop();
}

// Explorer's Properties show the version resource; Windows reads the
// manifest before the program runs.
void TestWindowsPackage::exeCarriesVersionAndManifest()
{
    auto session = newSession();
    QVERIFY(session);
    const QString exe = session->folder() + QStringLiteral("/velmora-downloader.exe");
    auto resource = [&](const QString &type) {
        QProcess wrestool;
        wrestool.start(QStringLiteral("wrestool"),
                       {QStringLiteral("-x"), QStringLiteral("--raw"), QStringLiteral("--type=") + type, exe});
        wrestool.waitForFinished(WineSession::kTimeoutMs);
        return wrestool.readAllStandardOutput();
    };
    const QByteArray manifest = resource(QStringLiteral("24"));
    QVERIFY2(manifest.contains("level=\"asInvoker\""), manifest.constData());
    QVERIFY2(manifest.contains("PerMonitorV2"), manifest.constData());
    QVERIFY2(manifest.contains("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), manifest.constData());

    const QByteArray version = resource(QStringLiteral("16"));
    for (const char *text : {"FileVersion", "2.1.0.0", "ProductName", "Velmora Downloader", "FileDescription"})
        QVERIFY2(version.contains(utf16Bytes(QString::fromLatin1(text))), text);
}

// Explorer and the taskbar show the first icon group of the .exe: it must be
// the program's icon, every size of it, image for image.
void TestWindowsPackage::exeCarriesTheProgramIcon()
{
    auto session = newSession();
    QVERIFY(session);
    const QString exe = session->folder() + QStringLiteral("/velmora-downloader.exe");
    auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(WineSession::kTimeoutMs);
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
    };
    const QStringList groups = run(QStringLiteral("wrestool"), {QStringLiteral("-l"), QStringLiteral("--type=14"), exe})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!groups.isEmpty(), "the .exe has no icon group");
    QVERIFY2(groups.first().startsWith(QStringLiteral("--type=14 --name='IDI_ICON1' ")), qPrintable(groups.first()));

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString extracted = work.filePath(QStringLiteral("exe.ico"));
    run(QStringLiteral("wrestool"), {QStringLiteral("-x"), QStringLiteral("--type=14"),
                                     QStringLiteral("--name=IDI_ICON1"), QStringLiteral("--output=") + extracted, exe});
    // Each image of both icons, unpacked the same way, so that a different
    // layout of the same images does not count.
    auto images = [&](const QString &icon, const QString &folder) {
        QDir().mkpath(work.filePath(folder));
        run(QStringLiteral("icotool"),
            {QStringLiteral("-x"), QStringLiteral("--output=") + work.filePath(folder), icon});
        QList<QByteArray> contents;
        const QFileInfoList files = QDir(work.filePath(folder)).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &file : files) {
            QFile image(file.filePath());
            if (image.open(QIODevice::ReadOnly))
                contents << file.fileName().section(QLatin1Char('_'), 1).toUtf8() + '\n' + image.readAll();
        }
        return contents;
    };
    const QList<QByteArray> inExe = images(extracted, QStringLiteral("exe"));
    const QList<QByteArray> drawn = images(QStringLiteral(PROGRAM_ICON), QStringLiteral("drawn"));
    QCOMPARE(inExe.size(), 5);
    QVERIFY(inExe == drawn);
}

// The first start without config.dat: Send uploads the defaults through
// COM1, and the close writes the example config.dat beside the .exe.
void TestWindowsPackage::sendUploadsAndCloseSavesTheDefaults()
{
    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    const std::optional<qint64> startUp = session->start();
    QVERIFY2(startUp, qPrintable(session->why()));
    qInfo("The window showed %lld ms after wine was started", static_cast<long long>(*startUp));
    const std::optional<QRect> geometry = session->geometry();
    QVERIFY(geometry);
    // The client area and the menu bar above it.
    QCOMPARE(geometry->width(), layout::kClientSize.width());
    QVERIFY(geometry->height() > layout::kClientSize.height());

    QVERIFY2(session->waitForStatus(QStringLiteral("COM1 (\\\\.\\COM1): open")), qPrintable(session->why()));
    // Nothing scrolls on a screen this large: where the scroll bars would
    // be, right of the grids and along the bottom left of the status line,
    // the window shows its background, as it does beside the LNB panels.
    const std::optional<QImage> shown = desktop_.image(session->window(), QRect(QPoint(0, 0), geometry->size()));
    QVERIFY(shown);
    const int menuBar = geometry->height() - layout::kClientSize.height();
    const QRgb background = shown->pixel(450, menuBar + 300);
    QVERIFY2(qGray(background) > 128, "the window is not drawn");
    const auto othersIn = [&](QRect area) {
        int others = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                others += shown->pixel(x, y) != background;
        }
        return others;
    };
    QCOMPARE(othersIn(QRect(QPoint(500, menuBar + 70), QPoint(geometry->width() - 1, menuBar + 600))), 0);
    QCOMPARE(othersIn(QRect(QPoint(0, menuBar + 645), QPoint(layout::kStatusLine.left() - 1, geometry->height() - 1))),
             0);

    QVERIFY2(session->clickSend(), qPrintable(session->why()));
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QTRY_COMPARE_WITH_TIMEOUT(session->image(), imageOf(Configuration()), 5000);
    QVERIFY2(session->waitForStatus(QStringLiteral("download complete")), qPrintable(session->why()));

    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
    QCOMPARE(session->settings(), defaultFile());
}

void TestWindowsPackage::typedTransponderIsSentAndSaved()
{
    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->writeSettings(defaultFile()), qPrintable(session->why()));
    QVERIFY2(session->start(), qPrintable(session->why()));

    // Satellite 1's second transponder.
    QVERIFY2(session->typeIntoTransponderCell(1, 2, QStringLiteral("12345")), qPrintable(session->why()));
    QVERIFY2(session->clickSend(), qPrintable(session->why()));

    Configuration expected;
    expected.tpTable[1][2].Frequency = 12345;
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QTRY_COMPARE_WITH_TIMEOUT(session->image(), imageOf(expected), 5000);

    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
    QVERIFY2(session->settings().contains("[TPLIST1]\r\nFREQ1=11919\r\nPOL1=V\r\nBAUD1=24444\r\nFREQ2=12345\r\n"),
             session->settings().left(400).constData());
}

// Before every acknowledgement the meter sends more than one poll's chunk
// of noise: 2048 bytes and 10 more. A chunk of 100 bytes or more is dropped
// whole, so the upload comes through only when each poll hands over exactly
// one chunk of 2048 bytes and the rest, with the acknowledgement, at the
// next poll; reading nothing, or everything at once, stalls it at slot 0.
void TestWindowsPackage::floodLargerThanOneChunkDrains()
{
    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(session->startMeter({QStringLiteral("--noise"), QStringLiteral("2058")}), qPrintable(session->why()));
    QVERIFY2(session->start(), qPrintable(session->why()));
    QVERIFY2(session->clickSend(), qPrintable(session->why()));
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QTRY_COMPARE_WITH_TIMEOUT(session->image(), imageOf(Configuration()), 5000);
    QVERIFY2(session->waitForStatus(QStringLiteral("download complete")), qPrintable(session->why()));
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
}

// A read-only config.dat: the close shows the error box with the file's
// Windows path, the window stays, the file is untouched.
void TestWindowsPackage::readOnlySettingsKeepTheWindowOpen()
{
    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->writeSettings(defaultFile()), qPrintable(session->why()));
    QCOMPARE(::chmod(QFile::encodeName(session->settingsPath()).constData(), 0444), 0);
    QVERIFY2(session->start(), qPrintable(session->why()));

    QVERIFY2(session->typeIntoTransponderCell(3, 4, QStringLiteral("27500")), qPrintable(session->why()));
    QVERIFY2(session->requestClose(), qPrintable(session->why()));

    const std::uint32_t box = session->waitForErrorBox();
    QVERIFY2(box != 0, "no error box showed");
    const std::optional<QString> text = session->copyBox(box);
    QVERIFY2(text, qPrintable(session->why()));
    const QString expected = QStringLiteral("Unable to write to %1\\config.dat.").arg(session->windowsFolder());
    QVERIFY2(text->contains(expected),
             qPrintable(QStringLiteral("the box says:\n%1\nexpected: %2").arg(*text, expected)));
    QVERIFY2(text->contains(QStringLiteral("Velmora-downloader")), qPrintable(*text));
    QVERIFY2(session->isRunning(), "the program ended");
    QVERIFY(session->windowIsShown());
    QCOMPARE(session->settings(), defaultFile());
}

// COM1 leads nowhere: the status line says why the port is not open (in
// Wine's words, which differ from Windows' own), Send says nothing was sent,
// and the close still saves.
void TestWindowsPackage::missingPortIsReportedAndTheProgramStaysUsable()
{
    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(!QFile::exists(com1Link_), "a meter's link was left behind");
    QVERIFY2(session->start(), qPrintable(session->why()));
    const std::optional<QString> status = session->waitForStatus(QStringLiteral("COM1 (\\\\.\\COM1): "));
    QVERIFY2(status, qPrintable(session->why()));
    QVERIFY2(!status->contains(QStringLiteral("open at")) &&
                 status->size() > QStringLiteral("COM1 (\\\\.\\COM1): ").size() + 5,
             qPrintable(*status));

    QVERIFY2(session->typeIntoTransponderCell(2, 1, QStringLiteral("H")), qPrintable(session->why()));
    QVERIFY2(session->clickSend(), qPrintable(session->why()));
    QVERIFY2(session->waitForStatus(QStringLiteral("nothing was sent")), qPrintable(session->why()));

    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
    QVERIFY2(session->settings().contains("[TPLIST1]\r\nFREQ1=11919\r\nPOL1=H\r\n"),
             session->settings().left(400).constData());
}

// COM1 leads nowhere and the meter is behind COM12: the status line names
// COM12 as present; the list of ports (Ctrl+L) binds COM12, chosen in the
// list or its device typed by hand, to COM1, which opens at once, and Send
// uploads through it. The close keeps the binding in config.dat, and the
// next start opens COM12 at once.
void TestWindowsPackage::portBoundFromTheWindowOpensAtOnceAndAtTheNextStart_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("chosen in the list") << false;
    QTest::newRow("typed by hand") << true;
}

void TestWindowsPackage::portBoundFromTheWindowOpensAtOnceAndAtTheNextStart()
{
    QFETCH(bool, typed);
    auto session = newSession(com12Link_);
    QVERIFY(session);
    QVERIFY2(!QFile::exists(com1Link_), "a meter's link was left behind");
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->writeSettings(defaultFile()), qPrintable(session->why()));
    QVERIFY2(session->start(), qPrintable(session->why()));

    const std::optional<QString> failed = session->waitForStatus(QStringLiteral("COM1 (\\\\.\\COM1): "));
    QVERIFY2(failed, qPrintable(session->why()));
    qInfo("The status line: %s", qPrintable(*failed));
    const QStringList present = failed->section(QStringLiteral("; present: "), 1)
                                    .section(QStringLiteral(": right-click the port list to use it"), 0, 0)
                                    .split(QStringLiteral(", "));
    QVERIFY2(present.contains(QStringLiteral("COM12")) && !present.contains(QStringLiteral("COM1")),
             qPrintable(*failed));

    QVERIFY2(session->key(QStringLiteral("ctrl+l")), qPrintable(session->why()));
    QVERIFY2(session->waitForWindow(QStringLiteral("^Serial ports$")) != 0, "the list of ports did not open");
    if (typed) {
        QVERIFY2(session->key(QStringLiteral("alt+d")) && session->key(QStringLiteral("ctrl+a")) &&
                     session->type(QStringLiteral("\\\\.\\COM12")),
                 qPrintable(session->why()));
    } else {
        // The list has the keys; typing a port's name goes to its row.
        QVERIFY2(session->type(QStringLiteral("COM12")), qPrintable(session->why()));
    }
    QVERIFY2(session->key(QStringLiteral("alt+d")), qPrintable(session->why()));
    const std::optional<QString> device = session->copyField();
    QVERIFY2(device, qPrintable(session->why()));
    QCOMPARE(*device, QStringLiteral("\\\\.\\COM12"));
    QVERIFY2(session->key(QStringLiteral("Return")), qPrintable(session->why()));
    QVERIFY2(session->waitForNoWindow(QStringLiteral("^Serial ports$")), qPrintable(session->why()));
    const QString opened = QStringLiteral("COM1 (\\\\.\\COM12): open at 9600 baud");
    std::optional<QString> status = session->waitForStatus(opened);
    QVERIFY2(status, qPrintable(session->why()));
    QCOMPARE(*status, opened);

    QVERIFY2(session->clickSend(), qPrintable(session->why()));
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QTRY_COMPARE_WITH_TIMEOUT(session->image(), imageOf(Configuration()), 5000);
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
    const QByteArray binding = "\r\n[PORTMAP]\r\nCOM1=\\\\.\\COM12\r\n";
    QVERIFY2(session->settings().contains(binding), session->settings().constData());

    QVERIFY2(session->start(), qPrintable(session->why()));
    status = session->waitForStatus(opened);
    QVERIFY2(status, qPrintable(session->why()));
    QCOMPARE(*status, opened);
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
    QVERIFY2(session->settings().contains(binding), session->settings().constData());
}

// The zip carries the published transponder tables beside the program:
// Ctrl+T on a satellite row opens the dialog on them, and the satellite
// chosen there is what the meter receives.
void TestWindowsPackage::fillsFromTheTablesBesideTheProgram()
{
    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(QFile::exists(session->folder() + QStringLiteral("/dvb-s/Turksat-42.0E")),
             "the zip has no dvb-s/Turksat-42.0E");
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->start(), qPrintable(session->why()));

    QVERIFY2(session->clickSatellite(3), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("ctrl+t")), qPrintable(session->why()));
    QVERIFY2(session->waitForWindow(QStringLiteral("^Fill SAT3 from transponder table$")) != 0,
             "the dialog did not open");
    QVERIFY2(session->type(QStringLiteral("turksat")), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("Down")), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("Return")), qPrintable(session->why()));
    QVERIFY2(session->waitForNoWindow(QStringLiteral("^Fill SAT3")), "the dialog stayed open");
    QVERIFY2(session->clickSend(), qPrintable(session->why()));

    Configuration expected;
    expected.satNames[3] = "TURKSAT 42E";
    expected.tpTable[3][1] = {10970, "H", 30000};
    expected.tpTable[3][2] = {11083, "V", 8888};
    expected.tpTable[3][3] = {11996, "V", 26000};
    expected.tpTable[3][4] = {12563, "H", 24000};
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QTRY_COMPARE_WITH_TIMEOUT(session->image(), imageOf(expected), 5000);
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
    QVERIFY(session->settings().contains("NO3=TURKSAT 42E\r\n"));
}

// At 150 % the window and every control are half as large again: the
// window's client area, and Send where 150 % puts it.
void TestWindowsPackage::scalesWithDisplayScaling()
{
    QString failure = prefix_.setDpi(144);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    auto restore = qScopeGuard([this] { prefix_.setDpi(96); });

    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->start(), qPrintable(session->why()));
    const std::optional<QRect> geometry = session->geometry();
    QVERIFY(geometry);
    QVERIFY2(
        std::abs(geometry->width() - layout::kClientSize.width() * 3 / 2) <= 2 &&
            geometry->height() > layout::kClientSize.height() * 3 / 2,
        qPrintable(QStringLiteral("the window is %1 x %2 at 150 %").arg(geometry->width()).arg(geometry->height())));

    QVERIFY2(session->clickAt(layout::kSend, 1.5), qPrintable(session->why()));
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QVERIFY2(session->waitForStatus(QStringLiteral("download complete"), 1.5), qPrintable(session->why()));
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
}

// Ctrl+O in Wine's own file dialog, a Windows path typed and Enter: Send
// loads the file's configuration byte for byte; Save As writes a new file.
void TestWindowsPackage::configurationFileOpenedAndSavedAs()
{
    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->writeSettings(defaultFile()), qPrintable(session->why()));
    Configuration region;
    region.satNames[1] = "ASTRA";
    region.tpTable[1][1] = {12188, "H", 27500};
    settings::SaveConfiguration(QFile::encodeName(session->folder() + QStringLiteral("/region.dat")).toStdString(),
                                region);
    QVERIFY2(session->start(), qPrintable(session->why()));

    // A click gives the window the keyboard.
    QVERIFY2(session->clickSatellite(2), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("ctrl+o")), qPrintable(session->why()));
    const std::uint32_t openDialog = session->waitForWindow(QStringLiteral("^Open configuration"));
    QVERIFY2(openDialog != 0, "no file dialog at Ctrl+O");
    QVERIFY2(session->waitForKeyboard(openDialog), qPrintable(session->why()));
    QVERIFY2(session->type(session->windowsFolder() + QStringLiteral("\\region.dat")), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("Return")), qPrintable(session->why()));
    QVERIFY2(session->waitForWindow(QStringLiteral("^region.dat - VELMORA")) != 0, "the caption names no file");
    QVERIFY2(session->clickSend(), qPrintable(session->why()));
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QTRY_COMPARE_WITH_TIMEOUT(session->image(), imageOf(region), 5000);

    QVERIFY2(session->key(QStringLiteral("ctrl+shift+s")), qPrintable(session->why()));
    const std::uint32_t saveDialog = session->waitForWindow(QStringLiteral("^Save configuration as"));
    QVERIFY2(saveDialog != 0, "no file dialog at Ctrl+Shift+S");
    QVERIFY2(session->waitForKeyboard(saveDialog), qPrintable(session->why()));
    // The name field offers the file in use; a new path replaces it whole.
    QVERIFY2(session->key(QStringLiteral("ctrl+a")), qPrintable(session->why()));
    QVERIFY2(session->type(session->windowsFolder() + QStringLiteral("\\copy.dat")), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("Return")), qPrintable(session->why()));
    QVERIFY2(session->waitForWindow(QStringLiteral("^copy.dat - VELMORA")) != 0, "Save As left the caption");
    const Configuration copied =
        settings::OpenConfiguration(QFile::encodeName(session->folder() + QStringLiteral("/copy.dat")).toStdString());
    QVERIFY(copied.satNames == region.satNames);
    QVERIFY(copied.tpTable == region.tpTable);
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
}

// After an upload, Ctrl+J opens the transfer log and Alt+S saves it through
// Wine's file dialog: its 64 frame lines are the frames the meter received.
void TestWindowsPackage::transferLogSavedAfterAnUpload()
{
    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->writeSettings(defaultFile()), qPrintable(session->why()));
    QVERIFY2(session->start(), qPrintable(session->why()));
    QVERIFY2(session->clickSend(), qPrintable(session->why()));
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QTRY_COMPARE_WITH_TIMEOUT(session->image(), imageOf(Configuration()), 5000);
    QVERIFY2(session->waitForStatus(QStringLiteral("download complete")), qPrintable(session->why()));

    QVERIFY2(session->key(QStringLiteral("ctrl+j")), qPrintable(session->why()));
    const std::uint32_t logWindow = session->waitForWindow(QStringLiteral("^Transfer log"));
    QVERIFY2(logWindow != 0, "no transfer log at Ctrl+J");
    // Without a window manager the new window waits for a click to take the keyboard.
    const std::optional<QRect> logArea = desktop_.geometry(logWindow);
    QVERIFY(logArea);
    QVERIFY(desktop_.click(logArea->center()));
    QVERIFY2(session->waitForKeyboard(logWindow), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("alt+s")), qPrintable(session->why()));
    const std::uint32_t dialog = session->waitForWindow(QStringLiteral("^Save transfer log"));
    QVERIFY2(dialog != 0, "no file dialog at Alt+S");
    QVERIFY2(session->waitForKeyboard(dialog), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("ctrl+a")), qPrintable(session->why()));
    QVERIFY2(session->type(session->windowsFolder() + QStringLiteral("\\support.txt")), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("Return")), qPrintable(session->why()));
    const QString saved = session->folder() + QStringLiteral("/support.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saved), 10000);
    const QString fault = transferLogFault(readBytes(saved), imageOf(Configuration()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
}

// After an upload, File > Export list and File > Export sheet as PDF write
// to the Windows paths typed into Wine's file dialogs: the list as a
// spreadsheet opens it, the sheet with the window's names and the upload.
void TestWindowsPackage::windowExportsTheListAndTheSheet()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext is not installed (Debian package poppler-utils)");
    auto session = newSession();
    QVERIFY(session);
    // The sheet's fonts, from the Windows Fonts folder, as for the console program's.
    const QString fonts = prefix_.driveC() + QStringLiteral("/windows/Fonts/");
    QDir().mkpath(fonts);
    const QStringList faces{QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf")};
    const auto removeFonts = qScopeGuard([&] {
        for (const QString &face : faces)
            QFile::remove(fonts + face);
    });
    for (const QString &face : faces)
        QVERIFY2(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + face, fonts + face),
                 qPrintable(face + QStringLiteral(" not found: install fonts-dejavu-core")));
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->writeSettings(kSite + defaultFile()), qPrintable(session->why()));
    QVERIFY2(session->start(), qPrintable(session->why()));
    QVERIFY2(session->clickSend(), qPrintable(session->why()));
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QVERIFY2(session->waitForStatus(QStringLiteral("download complete")), qPrintable(session->why()));

    const auto exportTo = [&](const char *accessKey, const QString &title, const QString &name) {
        // Copying the status line took the keyboard; a click gives it back.
        QVERIFY2(session->clickSatellite(1), qPrintable(session->why()));
        QVERIFY2(session->waitForKeyboard(session->window()), qPrintable(session->why()));
        QVERIFY2(session->key(QStringLiteral("alt+f")), qPrintable(session->why()));
        QVERIFY2(session->key(QString::fromLatin1(accessKey)), qPrintable(session->why()));
        const std::uint32_t dialog = session->waitForWindow(title);
        QVERIFY2(dialog != 0, qPrintable(QStringLiteral("no file dialog for %1").arg(title)));
        QVERIFY2(session->waitForKeyboard(dialog), qPrintable(session->why()));
        QVERIFY2(session->key(QStringLiteral("ctrl+a")), qPrintable(session->why()));
        QVERIFY2(session->type(session->windowsFolder() + u'\\' + name), qPrintable(session->why()));
        QVERIFY2(session->key(QStringLiteral("Return")), qPrintable(session->why()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(session->folder() + u'/' + name).size() > 0, 10000);
        QVERIFY2(session->waitForStatus(QStringLiteral("exported ") + session->windowsFolder() + u'\\' + name),
                 qPrintable(session->why()));
    };
    exportTo("e", QStringLiteral("^Export list"), QStringLiteral("list.csv"));
    if (QTest::currentTestFailed())
        return;
    const QByteArray list = readBytes(session->folder() + QStringLiteral("/list.csv"));
    QVERIFY2(list.startsWith("\xEF\xBB\xBFsatellite,name,tp,frequency,polarisation,symbol_rate\r\n1,ASTRA 19.2E,1,"),
             list.left(120).constData());
    QCOMPARE(list.count("\r\n"), 33);
    QCOMPARE(list.count('\n'), 33);

    exportTo("t", QStringLiteral("^Export sheet as PDF"), QStringLiteral("sheet.pdf"));
    if (QTest::currentTestFailed())
        return;
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {session->folder() + QStringLiteral("/sheet.pdf"), QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString sheet = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const QString &shown : {QStringLiteral("ASTRA 19.2E"), QStringLiteral("TURKSAT"), QStringLiteral("Last upload"),
                                 QStringLiteral("64 of 64 frames acknowledged")})
        QVERIFY2(sheet.contains(shown), qPrintable(shown + QStringLiteral(" missing in:\n") + sheet));
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
}

// A Turkish user's Windows: the window speaks Turkish, as the status line
// copied with Ctrl+C says, and the upload is the one an English Windows sends.
void TestWindowsPackage::turkishWindowsSpeaksTurkishAndSendsTheSame()
{
    auto session = newSession();
    QVERIFY(session);
    session->setEnvironment(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    session->setEnvironment(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->writeSettings(defaultFile()), qPrintable(session->why()));
    QVERIFY2(session->start(), qPrintable(session->why()));
    QVERIFY2(session->typeIntoTransponderCell(1, 2, QStringLiteral("12345")), qPrintable(session->why()));
    QVERIFY2(session->clickSend(), qPrintable(session->why()));
    Configuration expected;
    expected.tpTable[1][2].Frequency = 12345;
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QTRY_COMPARE_WITH_TIMEOUT(session->image(), imageOf(expected), 5000);
    QVERIFY2(session->waitForStatus(QStringLiteral("yükleme tamamlandı")), qPrintable(session->why()));
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
    // config.dat holds what an English run writes: no language was chosen.
    QVERIFY(!session->settings().contains("[OPTIONS]"));
}

// velmora-cli.exe send with COM12 leading to the meter, run by a script on a
// machine with no desktop: the 64 frames arrive byte for byte, the progress
// comes as plain lines and the exit code says the upload is complete.
void TestWindowsPackage::consoleProgramSendsWithoutADisplay()
{
    auto session = newSession(com12Link_);
    QVERIFY(session);
    QVERIFY(QFile::exists(session->folder() + QStringLiteral("/velmora-cli.exe")));
    QVERIFY(writeBytes(session->folder() + QStringLiteral("/site.dat"), kSite));
    const QString windowsFile = session->windowsFolder() + QStringLiteral("\\site.dat");
    const Configuration config = settings::OpenConfiguration(toPath(session->folder() + QStringLiteral("/site.dat")));
    QVERIFY(imageOf(config) != imageOf(Configuration()));
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    // The Wine server and its desktop process start afresh without the test's
    // X server, so that nothing of the run has a display to fall back on.
    prefix_.stopServer();

    const WineSession::ConsoleRun ran =
        session->runConsole({QStringLiteral("send"), windowsFile, QStringLiteral("--port"), QStringLiteral("COM12"),
                             QStringLiteral("--json")});
    prefix_.stopServer();
    QVERIFY2(ran.exitCode == 0, ran.shown());
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QCOMPARE(session->image(), imageOf(config));

    const QByteArray err = withoutLineEndCr(ran.err);
    const QByteArray out = withoutLineEndCr(ran.out);
    QVERIFY2(!err.contains('\r') && !out.contains('\r'), ran.shown());
    const QList<QByteArray> progress = err.trimmed().split('\n');
    QCOMPARE(progress.size(), 5);
    QCOMPARE(progress.at(0), "sending " + windowsFile.toUtf8() + " to COM12");
    QCOMPARE(progress.at(1), QByteArray("sending slot 16 of 63"));
    QCOMPARE(progress.at(3), QByteArray("sending slot 48 of 63"));
    QVERIFY2(progress.at(4).startsWith("download complete: 64 frames in "), ran.shown());

    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    const QJsonObject json = QJsonDocument::fromJson(lines.at(0)).object();
    QCOMPARE(json.value("result").toString(), QStringLiteral("complete"));
    QCOMPARE(json.value("port").toString(), QStringLiteral("COM12"));
    QCOMPARE(json.value("device").toString(), QStringLiteral("COM12"));
    QCOMPARE(json.value("frames").toInt(), 64);
    QCOMPARE(json.value("acknowledgements").toInt(), 64);
}

void TestWindowsPackage::consoleProgramExitCodeTellsTheCause_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("a COM port nothing is behind")
        << QStringLiteral("site.dat") << QStringLiteral("COM40") << 3
        << QByteArray("velmora-cli: COM40 could not be opened: no such device");
    QTest::newRow("a file that does not exist") << QStringLiteral("missing.dat") << QStringLiteral("COM12") << 1
                                                << QByteArray("missing.dat: the file does not exist");
}

// A failure ends with the code of its cause, named on standard error, and
// not a byte reaches the meter behind COM12.
void TestWindowsPackage::consoleProgramExitCodeTellsTheCause()
{
    QFETCH(QString, file);
    QFETCH(QString, port);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    auto session = newSession(com12Link_);
    QVERIFY(session);
    QVERIFY(writeBytes(session->folder() + QStringLiteral("/site.dat"), kSite));
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    prefix_.stopServer();

    const WineSession::ConsoleRun ran = session->runConsole(
        {QStringLiteral("send"), session->windowsFolder() + u'\\' + file, QStringLiteral("--port"), port});
    prefix_.stopServer();
    QVERIFY2(ran.exitCode == exitCode, ran.shown());
    const QByteArray err = withoutLineEndCr(ran.err);
    QVERIFY2(!err.contains('\r') && ran.out.isEmpty(), ran.shown());
    QVERIFY2(err.contains(said), ran.shown());
    QCOMPARE(session->meterReport(), QByteArray());
    QVERIFY(!QFile::exists(session->imagePath()));
}

// velmora-cli.exe draws its sheet with no display, on the offscreen platform
// the zip carries, in a font of the Windows Fonts folder embedded: for a
// file alone, and after an upload to the meter behind COM12 with how it
// ended. The PDF is read back as a reader of PDFs reads it.
void TestWindowsPackage::consoleProgramWritesASheet()
{
    for (const char *tool : {"pdftotext", "pdffonts"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is not installed (Debian package poppler-utils)").arg(tool)));
    }
    auto session = newSession(com12Link_);
    QVERIFY(session);
    QVERIFY(QFile::exists(session->folder() + QStringLiteral("/platforms/qoffscreen.dll")));
    // A Wine prefix keeps no font files in its Fonts folder, where Windows
    // has Arial and Segoe UI; DejaVu Sans is put there as a user installs a
    // font, and taken away again for the tests after this one.
    const QString fonts = prefix_.driveC() + QStringLiteral("/windows/Fonts/");
    QDir().mkpath(fonts);
    const QStringList faces{QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf")};
    const auto removeFonts = qScopeGuard([&] {
        for (const QString &face : faces)
            QFile::remove(fonts + face);
    });
    for (const QString &face : faces)
        QVERIFY2(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + face, fonts + face),
                 qPrintable(face + QStringLiteral(" not found: install fonts-dejavu-core")));

    // A Turkish name, in the code page as the window saves it.
    QVERIFY(writeBytes(session->folder() + QStringLiteral("/site.dat"),
                       QByteArray(kSite).replace("NO1=ASTRA 19.2E\r\n", "NO1=ASTRA 19.2E\r\nNO2=T\xDCRKSAT\r\n")));
    const QString windowsFile = session->windowsFolder() + QStringLiteral("\\site.dat");
    const auto pdfText = [](const QString &pdf) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const auto pdfFonts = [](const QString &pdf) {
        QProcess process;
        process.start(QStringLiteral("pdffonts"), {pdf});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    prefix_.stopServer();

    const WineSession::ConsoleRun alone = session->runConsole(
        {QStringLiteral("sheet"), windowsFile, session->windowsFolder() + QStringLiteral("\\site.pdf")});
    QVERIFY2(alone.exitCode == 0, alone.shown());
    const QString sheet = pdfText(session->folder() + QStringLiteral("/site.pdf"));
    for (const QString &shown :
         {QStringLiteral("site.dat"), QStringLiteral("ASTRA 19.2E"), QStringLiteral("TÜRKSAT"), QStringLiteral("11362"),
          QStringLiteral("22000"), QStringLiteral("QUAD"), QStringLiteral("Satellites and transponders")})
        QVERIFY2(sheet.contains(shown), qPrintable(shown + QStringLiteral(" missing in:\n") + sheet));
    QVERIFY2(!sheet.contains(QStringLiteral("Last upload")), qPrintable(sheet));
    const QString embedded = pdfFonts(session->folder() + QStringLiteral("/site.pdf"));
    QVERIFY2(embedded.contains(QStringLiteral("DejaVuSans")), qPrintable(embedded));

    const WineSession::ConsoleRun sent =
        session->runConsole({QStringLiteral("send"), windowsFile, QStringLiteral("--port"), QStringLiteral("COM12"),
                             QStringLiteral("--sheet"), session->windowsFolder() + QStringLiteral("\\sent.pdf")});
    prefix_.stopServer();
    QVERIFY2(sent.exitCode == 0, sent.shown());
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    const QString after = pdfText(session->folder() + QStringLiteral("/sent.pdf"));
    for (const QString &shown : {QStringLiteral("TÜRKSAT"), QStringLiteral("Last upload"), QStringLiteral("Port: COM12"),
                                 QStringLiteral("Result: 64 of 64 frames acknowledged")})
        QVERIFY2(after.contains(shown), qPrintable(shown + QStringLiteral(" missing in the end:\n") + after.right(500)));
}

QTEST_GUILESS_MAIN(TestWindowsPackage)
#include "tst_windowspackage.moc"
