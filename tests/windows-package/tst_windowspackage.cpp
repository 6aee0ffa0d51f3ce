// The Windows package as a Windows user runs it: the zip unpacked into a
// folder on C: of a private Wine prefix, velmora-downloader.exe started from
// there on a private X server, COM1 being Wine's own serial port that leads
// to the virtual meter, driven with real clicks and keystrokes and closed the
// way a window manager closes it. What counts is what leaves the program:
// the image the meter received, the config.dat it saved beside the .exe, and
// what the window says, read the way a user copies it: select and Ctrl+C.

#include "engine/image.h"
#include "engine/model.h"
#include "settings/configfile.h"
#include "tests/e2e/desktop.h"
#include "tests/serial/meterprocess.h"
#include "tests/settings/testfiles.h"
#include "tests/windows-package/wineprefix.h"

#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <optional>

using engine::Configuration;

namespace {

constexpr int kTimeoutMs = 60000;

// Where the window's controls are, in client pixels at 100 % scaling.
constexpr QPoint kSend{120 + 75 / 2, 8 + 25 / 2};
constexpr QPoint kStatusLine{24 + 473 / 2, 604 + 20 / 2};
constexpr QSize kClientSize{507, 668};
inline QPoint satelliteCell(int row)
{
    constexpr int left = 24 + 1, top = 64 + 1, rowHeight = 16;
    return {left + 50 + 105 / 2, top + row * rowHeight + rowHeight / 2};
}
inline QPoint transponderCell(int column, int row)
{
    constexpr int left = 184 + 1, top = 64 + 1, rowHeight = 18;
    constexpr int widths[] = {50, 87, 37, 86};
    int x = left;
    for (int before = 0; before < column; ++before)
        x += widths[before];
    return {x + widths[column] / 2, top + row * rowHeight + rowHeight / 2};
}

QByteArray imageOf(const Configuration &config)
{
    const engine::DeviceImage image = engine::buildDeviceImage(config);
    return QByteArray(reinterpret_cast<const char *>(image.data()), engine::kImageSize);
}

QString toolMissing()
{
    const std::pair<const char *, const char *> tools[] = {
        {"unzip", "unzip"}, {"wrestool", "icoutils"}};
    for (const auto &[tool, package] : tools) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (Debian package %2)").arg(tool, package);
    }
    return {};
}

}  // namespace

// One installation: the package unpacked into its own folder on C:, its
// config.dat, a virtual meter behind COM1, and the running program.
class WineSession {
public:
    WineSession(Desktop &desktop, WinePrefix &prefix, const QString &com1Link)
        : desktop_(desktop), prefix_(prefix), com1Link_(com1Link)
    {
        static int count = 0;
        name_ = QStringLiteral("install-%1").arg(++count);
    }
    ~WineSession() { stopProgram(); }

    const QString &why() const { return why_; }

    // The unpacked folder, as Linux and as the program see it.
    QString folder() const { return prefix_.driveC() + u'/' + name_ + QStringLiteral("/velmora-downloader"); }
    QString windowsFolder() const { return QStringLiteral("C:\\%1\\velmora-downloader").arg(name_); }
    QString settingsPath() const { return folder() + QStringLiteral("/config.dat"); }
    QString imagePath() const { return prefix_.driveC() + u'/' + name_ + QStringLiteral("-meter.bin"); }

    bool unpack()
    {
        QProcess unzip;
        unzip.setProcessChannelMode(QProcess::MergedChannels);
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral(PACKAGE_ZIP), QStringLiteral("-d"),
                                               prefix_.driveC() + u'/' + name_});
        if (!unzip.waitForFinished(kTimeoutMs) || unzip.exitCode() != 0)
            return fail(QStringLiteral("the package did not unpack: %1").arg(QString::fromLocal8Bit(unzip.readAll())));
        return QFile::exists(folder() + QStringLiteral("/velmora-downloader.exe"))
               || fail(QStringLiteral("the package holds no velmora-downloader/velmora-downloader.exe"));
    }

    // A virtual meter whose device COM1 leads to.
    bool startMeter(QStringList options = {})
    {
        options << QStringLiteral("--link") << com1Link_ << QStringLiteral("--image") << imagePath();
        meter_ = std::make_unique<MeterProcess>();
        return meter_->start(options) || fail(QStringLiteral("the virtual meter did not start"));
    }

    bool waitForMeter(const QByteArray &text)
    {
        QDeadlineTimer deadline(kTimeoutMs);
        while (!meter_->output().contains(text)) {
            if (deadline.hasExpired())
                return fail(QStringLiteral("the meter never printed \"%1\"; it printed:\n%2")
                                .arg(QString::fromLatin1(text), QString::fromLatin1(meter_->output())));
            meter_->process().waitForReadyRead(100);
        }
        return true;
    }

    QByteArray image() const { return readBytes(imagePath()); }

    bool writeSettings(const QByteArray &text)
    {
        return writeBytes(settingsPath(), text) || fail(QStringLiteral("cannot write %1").arg(settingsPath()));
    }
    QByteArray settings() const { return readBytes(settingsPath()); }

    // Starts the program as Explorer would, by its Windows path, and waits
    // for its window; returns how long that took.
    std::optional<qint64> start()
    {
        QElapsedTimer clock;
        clock.start();
        program_.setProcessEnvironment(prefix_.environment());
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.setStandardOutputFile(prefix_.driveC() + u'/' + name_ + QStringLiteral("-output.txt"));
        Desktop::endsWithTheTest(program_);
        program_.start(QStringLiteral("wine"), {windowsFolder() + QStringLiteral("\\velmora-downloader.exe")});
        if (!program_.waitForStarted(kTimeoutMs)) {
            fail(QStringLiteral("wine did not start: %1").arg(program_.errorString()));
            return std::nullopt;
        }
        window_ = waitForWindow(QStringLiteral("^VELMORA DOWNLOADER Ver\\.2\\.1 \\(08/07/2013\\)$"));
        if (window_ == 0) {
            fail(QStringLiteral("the window never showed; the program %1 and printed:\n%2")
                     .arg(program_.state() == QProcess::Running ? "runs" : "has ended",
                          QString::fromLocal8Bit(readBytes(prefix_.driveC() + u'/' + name_ + "-output.txt"))));
            return std::nullopt;
        }
        return clock.elapsed();
    }

    std::uint32_t window() const { return window_; }

    // Waits for exactly one window of that title, of this session's program;
    // Wine's windows carry the process of the Windows program, so the title
    // tells them apart, and one program runs at a time.
    std::uint32_t waitForWindow(const QString &titlePattern, int timeoutMs = kTimeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        do {
            const std::optional<QByteArray> output =
                desktop_.xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), titlePattern});
            if (output) {
                const QList<QByteArray> lines = output->trimmed().split('\n');
                bool ok = false;
                const std::uint32_t id = lines.size() == 1 ? lines.first().toUInt(&ok) : 0;
                if (ok)
                    return id;
            }
            QThread::msleep(50);
        } while (!deadline.hasExpired() && program_.state() == QProcess::Running);
        return 0;
    }

    // Waits until no window of that title shows.
    bool waitForNoWindow(const QString &titlePattern)
    {
        QDeadlineTimer deadline(kTimeoutMs);
        while (desktop_.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 titlePattern})) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    bool windowIsShown()
    {
        const std::optional<QByteArray> output = desktop_.xdotool(
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^VELMORA")});
        return output && output->split('\n').contains(QByteArray::number(window_));
    }

    std::optional<QRect> geometry() { return desktop_.geometry(window_); }

    // A click at a point of the window's client area at 100 %, scaled by the
    // display's scaling.
    bool clickAt(QPoint client, double scale = 1.0)
    {
        const std::optional<QRect> where = desktop_.geometry(window_);
        if (!where)
            return fail(QStringLiteral("the window has no geometry"));
        const QPoint scaled(static_cast<int>(std::lround(client.x() * scale)),
                            static_cast<int>(std::lround(client.y() * scale)));
        return desktop_.click(where->topLeft() + scaled) || fail(QStringLiteral("xdotool could not click"));
    }

    // A click on a transponder cell, Enter to open its editor, the text
    // in place of the value, Enter to close it.
    bool typeIntoTransponderCell(int column, int row, const QString &text)
    {
        return clickAt(transponderCell(column, row)) && key(QStringLiteral("Return")) && type(text)
               && key(QStringLiteral("Return"));
    }

    bool key(const QString &name) { return desktop_.key(name) || fail(QStringLiteral("xdotool could not press %1").arg(name)); }
    bool type(const QString &text) { return desktop_.type(text) || fail(QStringLiteral("xdotool could not type")); }

    // Copies the status line as a user does: a click into it, Ctrl+A, Ctrl+C.
    std::optional<QString> copyStatusLine(double scale = 1.0)
    {
        if (!emptyClipboard() || !clickAt(kStatusLine, scale) || !key(QStringLiteral("ctrl+a"))
            || !key(QStringLiteral("ctrl+c")))
            return std::nullopt;
        return copied();
    }

    // Copies an error box's title and text with Ctrl+C, as Windows offers.
    std::optional<QString> copyBox(std::uint32_t box)
    {
        if (!emptyClipboard())
            return std::nullopt;
        if (!desktop_.keyInWindow(box, QStringLiteral("ctrl+c"))) {
            fail(QStringLiteral("xdotool could not press Ctrl+C in the box"));
            return std::nullopt;
        }
        return copied();
    }

    // Waits until the status line reads as expected; its text then.
    std::optional<QString> waitForStatus(const QString &part, double scale = 1.0)
    {
        QDeadlineTimer deadline(kTimeoutMs);
        QString last = QStringLiteral("(nothing could be copied)");
        do {
            if (const std::optional<QString> text = copyStatusLine(scale)) {
                last = *text;
                if (last.contains(part))
                    return last;
            }
            QThread::msleep(200);
        } while (!deadline.hasExpired());
        fail(QStringLiteral("the status line never said \"%1\"; it says \"%2\"").arg(part, last));
        return std::nullopt;
    }

    bool requestClose() { return desktop_.closeWindow(window_) || fail(QStringLiteral("the close message could not be sent")); }

    bool waitForCleanExit()
    {
        if (!program_.waitForFinished(kTimeoutMs))
            return fail(QStringLiteral("the program did not end"));
        if (program_.exitStatus() != QProcess::NormalExit || program_.exitCode() != 0)
            return fail(QStringLiteral("the program ended badly, exit code %1").arg(program_.exitCode()));
        return true;
    }

    bool isRunning() const { return program_.state() == QProcess::Running; }

    void stopProgram()
    {
        if (program_.state() == QProcess::NotRunning)
            return;
        program_.kill();
        program_.waitForFinished(10000);
    }

private:
    // Windows keeps the clipboard's content after the program that copied
    // it has ended, and Wine hands it to X; the clipboard is emptied before
    // each copy, so that the same text copied again shows as a new copy.
    bool emptyClipboard()
    {
        return desktop_.clearSelection("CLIPBOARD") || fail(QStringLiteral("the clipboard could not be emptied"));
    }

    // What Wine has handed to X's clipboard once the program copied.
    std::optional<QString> copied()
    {
        const std::optional<QByteArray> text = desktop_.selectionText("CLIPBOARD", 10000);
        if (!text || text->isEmpty()) {
            fail(QStringLiteral("nothing was copied to the clipboard"));
            return std::nullopt;
        }
        return QString::fromUtf8(*text);
    }

    bool fail(const QString &why)
    {
        why_ = why;
        return false;
    }

    Desktop &desktop_;
    WinePrefix &prefix_;
    QString com1Link_;
    QString name_;
    std::unique_ptr<MeterProcess> meter_;
    QProcess program_;
    std::uint32_t window_ = 0;
    QString why_;
};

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
    void fillsFromTheTablesBesideTheProgram();
    void scalesWithDisplayScaling();

private:
    std::unique_ptr<WineSession> newSession()
    {
        auto session = std::make_unique<WineSession>(desktop_, prefix_, com1Link_);
        if (!session->unpack())
            return nullptr;
        return session;
    }

    Desktop desktop_;
    WinePrefix prefix_;
    QTemporaryDir links_;
    QString com1Link_;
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
    // here maps any port, so the program opens \\.\COM1 as on Windows.
    com1Link_ = links_.filePath(QStringLiteral("com1"));
    failure = prefix_.setCom1(com1Link_);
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
        wrestool.start(QStringLiteral("wrestool"), {QStringLiteral("-x"), QStringLiteral("--raw"), QStringLiteral("--type=") + type, exe});
        wrestool.waitForFinished(kTimeoutMs);
        return wrestool.readAllStandardOutput();
    };
    const QByteArray manifest = resource(QStringLiteral("24"));
    QVERIFY2(manifest.contains("level=\"asInvoker\""), manifest.constData());
    QVERIFY2(manifest.contains("PerMonitorV2"), manifest.constData());
    QVERIFY2(manifest.contains("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), manifest.constData());

    const QByteArray version = resource(QStringLiteral("16"));
    auto utf16 = [](const char *text) {
        const QString string = QString::fromLatin1(text);
        return QByteArray(reinterpret_cast<const char *>(string.utf16()), string.size() * 2);
    };
    for (const char *text : {"FileVersion", "2.1.0.0", "ProductName", "Velmora Downloader", "FileDescription"})
        QVERIFY2(version.contains(utf16(text)), text);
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
        process.waitForFinished(kTimeoutMs);
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
    };
    const QStringList groups = run(QStringLiteral("wrestool"), {QStringLiteral("-l"), QStringLiteral("--type=14"), exe})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!groups.isEmpty(), "the .exe has no icon group");
    QVERIFY2(groups.first().startsWith(QStringLiteral("--type=14 --name='IDI_ICON1' ")), qPrintable(groups.first()));

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString extracted = work.filePath(QStringLiteral("exe.ico"));
    run(QStringLiteral("wrestool"), {QStringLiteral("-x"), QStringLiteral("--type=14"), QStringLiteral("--name=IDI_ICON1"),
                                     QStringLiteral("--output=") + extracted, exe});
    // Each image of both icons, unpacked the same way, so that a different
    // layout of the same images does not count.
    auto images = [&](const QString &icon, const QString &folder) {
        QDir().mkpath(work.filePath(folder));
        run(QStringLiteral("icotool"), {QStringLiteral("-x"), QStringLiteral("--output=") + work.filePath(folder), icon});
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
    QCOMPARE(geometry->size(), kClientSize);

    QVERIFY2(session->waitForStatus(QStringLiteral("COM1 (\\\\.\\COM1): open")), qPrintable(session->why()));
    QVERIFY2(session->clickAt(kSend), qPrintable(session->why()));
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
    QVERIFY2(session->clickAt(kSend), qPrintable(session->why()));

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
    QVERIFY2(session->clickAt(kSend), qPrintable(session->why()));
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

    const std::uint32_t box = session->waitForWindow(QStringLiteral("^Velmora-downloader$"));
    QVERIFY2(box != 0, "no error box showed");
    const std::optional<QString> text = session->copyBox(box);
    QVERIFY2(text, qPrintable(session->why()));
    const QString expected = QStringLiteral("Unable to write to %1\\config.dat.").arg(session->windowsFolder());
    QVERIFY2(text->contains(expected), qPrintable(QStringLiteral("the box says:\n%1\nexpected: %2").arg(*text, expected)));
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
    QVERIFY2(!status->contains(QStringLiteral("open at")) && status->size() > QStringLiteral("COM1 (\\\\.\\COM1): ").size() + 5,
             qPrintable(*status));

    QVERIFY2(session->typeIntoTransponderCell(2, 1, QStringLiteral("H")), qPrintable(session->why()));
    QVERIFY2(session->clickAt(kSend), qPrintable(session->why()));
    QVERIFY2(session->waitForStatus(QStringLiteral("nothing was sent")), qPrintable(session->why()));

    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
    QVERIFY2(session->settings().contains("[TPLIST1]\r\nFREQ1=11919\r\nPOL1=H\r\n"), session->settings().left(400).constData());
}

// The zip carries the published transponder tables beside the program:
// Ctrl+T on a satellite row opens the dialog on them, and the satellite
// chosen there is what the meter receives.
void TestWindowsPackage::fillsFromTheTablesBesideTheProgram()
{
    auto session = newSession();
    QVERIFY(session);
    QVERIFY2(QFile::exists(session->folder() + QStringLiteral("/dvb-s/Turksat-42.0E")), "the zip has no dvb-s/Turksat-42.0E");
    QVERIFY2(session->startMeter(), qPrintable(session->why()));
    QVERIFY2(session->start(), qPrintable(session->why()));

    QVERIFY2(session->clickAt(satelliteCell(3)), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("ctrl+t")), qPrintable(session->why()));
    QVERIFY2(session->waitForWindow(QStringLiteral("^Fill SAT3 from transponder table$")) != 0, "the dialog did not open");
    QVERIFY2(session->type(QStringLiteral("turksat")), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("Down")), qPrintable(session->why()));
    QVERIFY2(session->key(QStringLiteral("Return")), qPrintable(session->why()));
    QVERIFY2(session->waitForNoWindow(QStringLiteral("^Fill SAT3")), "the dialog stayed open");
    QVERIFY2(session->clickAt(kSend), qPrintable(session->why()));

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
    QVERIFY2(std::abs(geometry->width() - kClientSize.width() * 3 / 2) <= 2
                 && std::abs(geometry->height() - kClientSize.height() * 3 / 2) <= 2,
             qPrintable(QStringLiteral("the window is %1 x %2 at 150 %").arg(geometry->width()).arg(geometry->height())));

    QVERIFY2(session->clickAt(kSend, 1.5), qPrintable(session->why()));
    QVERIFY2(session->waitForMeter("upload 1 complete\n"), qPrintable(session->why()));
    QVERIFY2(session->waitForStatus(QStringLiteral("download complete"), 1.5), qPrintable(session->why()));
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
}

QTEST_GUILESS_MAIN(TestWindowsPackage)
#include "tst_windowspackage.moc"
