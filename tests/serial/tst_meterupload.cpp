// Whole uploads through the real serial component to the virtual meter over a
// pseudo-terminal: the meter's copy of the image, its faults, and its hang-up.

#include "engine/image.h"
#include "engine/transfer.h"
#include "serial/commportdriver.h"
#include "tests/support/meterprocess.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace engine;

namespace {

using PortState = TCommPortDriver::PortState;

// Nothing at its default: long, empty and 8-bit names, both polarisations,
// values past their bit widths, each 22 kHz mode and a preset.
Configuration sampleConfiguration()
{
    Configuration config;
    config.satNames[1] = "ASTRA 19.2E";
    config.satNames[2] = "HOTBIRD 13E";
    config.satNames[3] = "TWELVE CHARS";
    config.satNames[4] = "";
    config.satNames[5] = "\xDC"
                         "RKSAT 42E";
    for (int s = 1; s <= kSatelliteCount; ++s) {
        for (int t = 1; t <= kTransponderCount; ++t) {
            Transponder &tp = config.tpTable[s][t];
            tp.Frequency = 10700 + s * 100 + t * 7;
            tp.Polarisation = (s + t) % 2 == 0 ? "H" : "V";
            tp.SymbolRate = 22000 + s * 1000 + t;
        }
    }
    config.tpTable[8][4] = {40000, "H", 70000};
    config.lnbs[2] = {"QUAD", LnbWord::encode(9750, Tone22k::On), 11700, 10600};
    config.lnbs[3] = {"MDU2", 9550, 54321, 9925};
    config.lnbs[4] = {"C-BAND L", LnbWord::encode(5150, Tone22k::Auto), 0, 5150};
    return config;
}

// The component, the transfer on it, and a record of what came back.
struct Upload {
    Configuration config = sampleConfiguration();
    TCommPortDriver driver;
    UploadTransfer transfer{config, driver};
    QList<int> progress;
    int completions = 0;
    qsizetype deliveredBytes = 0;

    Upload()
    {
        transfer.onProgress = [this](int slot) { progress.append(slot); };
        transfer.onComplete = [this] { ++completions; };
        driver.OnReceiveData = [this](std::span<const std::uint8_t> bytes) {
            deliveredBytes += static_cast<qsizetype>(bytes.size());
            transfer.CPDReceiveData(bytes);
        };
    }
    bool open(const QString &device)
    {
        driver.SetPortName(device);
        return driver.Connect();
    }
};

QList<int> slotsUpTo(int last)
{
    QList<int> numbers;
    for (int slot = 0; slot <= last; ++slot)
        numbers.append(slot);
    return numbers;
}

QByteArray bytesOf(const DeviceImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size()));
}

// Lets the event loop run for a while and returns the CPU time it took.
double cpuSecondsWhileIdle(int milliseconds)
{
    const double before = processCpuSeconds();
    QTest::qWait(milliseconds);
    return processCpuSeconds() - before;
}

// A spinning event loop uses a whole second of CPU in a second; an idle one almost none.
constexpr double kIdleCpuSeconds = 0.3;
constexpr int kUploadTimeoutMs = 30000;

}  // namespace

class TestMeterUpload : public QObject {
    Q_OBJECT
private slots:
    void wholeUpload();
    void meterFaults_data();
    void meterFaults();
    void silentMeterLeavesTransferWaiting();
    void hangUpIsReportedOnce();
};

void TestMeterUpload::wholeUpload()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString imagePath = folder.filePath(QStringLiteral("image.bin"));
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--image"), imagePath}));

    Upload upload;
    QVERIFY(upload.open(meter.device()));
    upload.transfer.Start();

    QTRY_COMPARE_WITH_TIMEOUT(upload.completions, 1, kUploadTimeoutMs);
    QCOMPARE(upload.progress, slotsUpTo(kLastSlot));
    QCOMPARE(upload.transfer.UploadState(), UploadTransfer::kIdle);

    QFile image(imagePath);
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), bytesOf(buildDeviceImage(upload.config)));

    // The meter's printout decodes the same image.
    QTRY_VERIFY_WITH_TIMEOUT(meter.output().contains("LNB 4"), 5000);
    const QByteArray printed = meter.output();
    QVERIFY2(printed.contains("upload 1 complete\n"), printed.constData());
    QVERIFY2(printed.contains("satellite 3 \"TWELVE CHAR\"\n"), printed.constData());
    QVERIFY2(printed.contains("satellite 5 \"\\xDCRKSAT 42E \"\n"), printed.constData());
    QVERIFY2(printed.contains("  transponder 4: 7232 MHz H, symbol rate 4464\n"), printed.constData());
    QVERIFY2(printed.contains("LNB 2 \"QUAD   \": low LOF 9750 MHz, 22 kHz on, switch 11700 MHz, high LOF 10600 MHz\n"),
             printed.constData());
    QVERIFY2(printed.contains("LNB 3 \"MDU2   \": low LOF 9550 MHz, 22 kHz off, switch 54321 MHz, high LOF 9925 MHz "
                              "(preset MDU2)\n"),
             printed.constData());
    QVERIFY2(printed.contains("LNB 4 \"C-BAND \": low LOF 5150 MHz, 22 kHz auto, switch 0 MHz, high LOF 5150 MHz\n"),
             printed.constData());

    // Nothing more arrives, so completion stays reported once.
    QCOMPARE(upload.completions, 1);
}

void TestMeterUpload::meterFaults_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("stallSlot");  // -1: the upload completes
    QTest::addColumn<int>("acksSent");   // by the meter, when the transfer stalls
    QTest::addColumn<int>("noise");      // bytes before each acknowledgement

    // Split in two writes 20 ms apart, some acknowledgements straddle two polls.
    QTest::newRow("noise and split") << QStringList{"--noise", "11", "--split"} << -1 << 0 << 11;
    QTest::newRow("wire timing and latency") << QStringList{"--wire-timing", "--latency", "3"} << -1 << 0 << 0;
    // No retry: the damaged acknowledgement of slot 9 is discarded and the transfer waits for good.
    QTest::newRow("damaged tenth acknowledgement") << QStringList{"--damage-every", "10"} << 9 << 10 << 0;
    // Noise and acknowledgement make a chunk of 100 bytes, which is dropped whole.
    QTest::newRow("chunk too large for the buffer") << QStringList{"--noise", "92"} << 0 << 1 << 92;
    // clang-format on
}

void TestMeterUpload::meterFaults()
{
    QFETCH(QStringList, options);
    QFETCH(int, stallSlot);
    QFETCH(int, acksSent);
    QFETCH(int, noise);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString imagePath = folder.filePath(QStringLiteral("image.bin"));
    MeterProcess meter;
    QVERIFY(meter.start(options + QStringList{QStringLiteral("--image"), imagePath}));
    Upload upload;
    QVERIFY(upload.open(meter.device()));
    upload.transfer.Start();

    if (stallSlot < 0) {
        QTRY_COMPARE_WITH_TIMEOUT(upload.completions, 1, kUploadTimeoutMs);
        QCOMPARE(upload.progress, slotsUpTo(kLastSlot));
        QFile image(imagePath);
        QVERIFY(image.open(QIODevice::ReadOnly));
        QCOMPARE(image.readAll(), bytesOf(buildDeviceImage(upload.config)));
        return;
    }

    // Once every byte the meter sent has been delivered, the transfer must be stuck.
    QTRY_COMPARE_WITH_TIMEOUT(upload.deliveredBytes, qsizetype(acksSent * (kFrameSize + noise)), kUploadTimeoutMs);
    QCOMPARE(upload.transfer.UploadState(), stallSlot);
    QCOMPARE(upload.progress, slotsUpTo(stallSlot));
    QCOMPARE(upload.completions, 0);
    QVERIFY(!QFile::exists(imagePath));
}

void TestMeterUpload::silentMeterLeavesTransferWaiting()
{
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--silent-after"), QStringLiteral("5")}));
    Upload upload;
    QVERIFY(upload.open(meter.device()));
    QSignalSpy changes(&upload.driver, &TCommPortDriver::stateChanged);
    upload.transfer.Start();

    QTRY_COMPARE_WITH_TIMEOUT(upload.deliveredBytes, qsizetype(5 * kFrameSize), kUploadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(meter.output().contains("silent after 5 frames"), 5000);

    // Twenty polls with nothing to deliver: no spinning, no change.
    QVERIFY2(cpuSecondsWhileIdle(1000) < kIdleCpuSeconds, "the event loop spins while waiting");
    QCOMPARE(upload.transfer.UploadState(), 5);
    QCOMPARE(upload.progress, slotsUpTo(5));
    QCOMPARE(upload.completions, 0);
    QVERIFY(upload.driver.Connected());
    QCOMPARE(changes.count(), 0);
}

void TestMeterUpload::hangUpIsReportedOnce()
{
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--hangup-after"), QStringLiteral("10")}));
    Upload upload;
    QVERIFY(upload.open(meter.device()));
    QSignalSpy changes(&upload.driver, &TCommPortDriver::stateChanged);
    upload.transfer.Start();

    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, kUploadTimeoutMs);
    QCOMPARE(changes.at(0).at(0).value<PortState>(), PortState::Lost);
    QCOMPARE(changes.at(0).at(1).toString(), QStringLiteral("connection lost (the device was unplugged or closed)"));
    QCOMPARE(upload.driver.State(), PortState::Lost);
    QCOMPARE(upload.driver.StateText(), QStringLiteral("connection lost (the device was unplugged or closed)"));
    QVERIFY(!upload.driver.Connected());
    QCOMPARE(upload.transfer.UploadState(), 10);

    // A hung-up line makes Qt report errors without end; the port must be shut, not spinning.
    QVERIFY2(cpuSecondsWhileIdle(1000) < kIdleCpuSeconds, "the event loop spins after the hang-up");
    QCOMPARE(changes.count(), 1);

    // Sending on the lost port is harmless and reports nothing more.
    upload.transfer.Start();
    QTest::qWait(3 * TCommPortDriver::kPollIntervalMs);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(upload.driver.State(), PortState::Lost);
}

QTEST_GUILESS_MAIN(TestMeterUpload)
#include "tst_meterupload.moc"
