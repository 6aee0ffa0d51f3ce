// One upload run through the real serial component to the virtual meter over
// a pseudo-terminal: complete, and each way it ends without completing.

#include "engine/image.h"
#include "session/logtext.h"
#include "session/upload.h"
#include "tests/serial/pseudoterminal.h"
#include "tests/support/meterprocess.h"
#include "tests/support/transferlogfile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace engine;
using Result = session::Upload::Result;

namespace {

constexpr int kUploadTimeoutMs = 30000;

Configuration sampleConfiguration()
{
    Configuration config;
    config.satNames[1] = "ASTRA 19.2E";
    config.tpTable[2][3] = {12345, "H", 27500};
    config.lnbs[2] = {"QUAD", LnbWord::encode(9750, Tone22k::On), 11700, 10600};
    config.lnbs[3] = {"MDU2", 9550, 54321, 9925};
    return config;
}

QByteArray bytesOf(const DeviceImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size()));
}

// The component opened on device and an upload on it, with what it said.
struct Run {
    TCommPortDriver port;
    session::Upload upload{port};
    QList<int> progress;
    QSignalSpy finished{&upload, &session::Upload::finished};

    explicit Run(const QString &device)
    {
        QObject::connect(&upload, &session::Upload::progress, &upload, [this](int slot) { progress.append(slot); });
        port.SetPortName(device);
        port.Connect();
    }
    Result result() const { return finished.at(0).at(0).value<Result>(); }
};

}  // namespace

class TestUpload : public QObject {
    Q_OBJECT
private slots:
    void complete();
    void portNotOpened();
    void noAnswerForTheTimeout();
    void stallToldEachSecond();
    void portLost();
    void endsWithALineOpenedAgain();
    void interrupted();
};

void TestUpload::complete()
{
    QTemporaryDir folder;
    const QString imagePath = folder.filePath(QStringLiteral("image.bin"));
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--image"), imagePath, QStringLiteral("--noise"), QStringLiteral("3")}));
    Run run(meter.device());
    run.upload.setTimeout(std::chrono::seconds(10));
    run.upload.log().setFileInUse(std::filesystem::path("site.dat"));
    run.upload.log().setPortInUse("COM1 (virtual meter)");
    run.upload.start(sampleConfiguration());
    QVERIFY(run.upload.isRunning());

    QTRY_COMPARE_WITH_TIMEOUT(run.finished.count(), 1, kUploadTimeoutMs);
    QCOMPARE(run.result(), Result::Complete);
    QCOMPARE(run.upload.result(), std::optional<Result>(Result::Complete));
    QVERIFY(!run.upload.isRunning());
    QCOMPARE(run.progress.size(), kSlotCount);
    QCOMPARE(run.progress.last(), kLastSlot);

    QFile image(imagePath);
    QVERIFY(image.open(QIODevice::ReadOnly));
    const QByteArray received = image.readAll();
    QCOMPARE(received, bytesOf(buildDeviceImage(sampleConfiguration())));

    const UploadSummary summary = run.upload.summary();
    QCOMPARE(summary.framesSent, 64);
    QCOMPARE(summary.acknowledgements, 64);
    QCOMPARE(summary.bytesDiscarded, std::int64_t(64 * 3));
    QCOMPARE(summary.lastSlot, kLastSlot);
    QCOMPARE(summary.ending, Ending::Complete);
    QVERIFY(summary.elapsedMs >= 63 * TCommPortDriver::kPollIntervalMs);

    // The log begins with the port opened and holds every frame as the meter got it.
    const QString text = session::transferLogText(run.upload.log());
    static const QRegularExpression opened(QStringLiteral("^ {7}\\d ms  port      opened: open at 9600 baud\n"),
                                           QRegularExpression::MultilineOption);
    QVERIFY2(opened.match(text).hasMatch(), qPrintable(text));
    const QString fault =
        transferLogFault(text.toUtf8(), received, {QStringLiteral("site.dat"), QStringLiteral("COM1 (virtual meter)")});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // Finished once, and nothing more is sent after the end.
    QTest::qWait(200);
    QCOMPARE(run.finished.count(), 1);
}

void TestUpload::portNotOpened()
{
    Run run(QStringLiteral("/dev/velmora-no-such-tty"));
    run.upload.start(sampleConfiguration());
    QTRY_COMPARE(run.finished.count(), 1);
    QCOMPARE(run.result(), Result::PortNotOpened);
    QVERIFY(run.progress.isEmpty());
    QCOMPARE(run.upload.summary().framesSent, 0);
    QCOMPARE(run.upload.summary().lastSlot, -1);
    // After the heading's three lines.
    QCOMPARE(session::transferLogText(run.upload.log()).section(u'\n', 3),
             QStringLiteral("       0 ms  port      could not be opened: no such device\n"));
}

void TestUpload::noAnswerForTheTimeout()
{
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--silent-after"), QStringLiteral("5")}));
    Run run(meter.device());
    run.upload.setTimeout(std::chrono::seconds(1));
    run.upload.start(sampleConfiguration());

    QTRY_COMPARE_WITH_TIMEOUT(run.finished.count(), 1, kUploadTimeoutMs);
    QCOMPARE(run.result(), Result::NoAnswer);
    const UploadSummary summary = run.upload.summary();
    QCOMPARE(summary.lastSlot, 5);
    QCOMPARE(summary.framesSent, 6);
    QCOMPARE(summary.acknowledgements, 5);
    // A second without an answer after the frame of slot 5, not sooner.
    const std::int64_t slot5SentMs = run.upload.log().records().back().sinceSendMs;
    QCOMPARE(run.upload.log().records().back().slot, 5);
    QVERIFY2(summary.elapsedMs >= slot5SentMs + 1000, qPrintable(QString::number(summary.elapsedMs)));
    QVERIFY(session::transferLogText(run.upload.log())
                .contains(QStringLiteral("still waiting for the acknowledgement of slot 5: 6 frames sent")));
}

void TestUpload::stallToldEachSecond()
{
    // A scripted meter that answers the first frame and then nothing, with a
    // damaged answer meanwhile.
    PseudoTerminal line;
    QVERIFY(line.isValid());
    Run run(line.devicePath());
    QSignalSpy stalls(&run.upload, &session::Upload::stalled);
    run.upload.setTimeout(std::chrono::seconds(4));
    run.upload.start(sampleConfiguration());
    QByteArray sent;
    QTRY_COMPARE((sent += line.readAll()).size(), qsizetype(kFrameSize));
    const Frame ack = AckFrame();
    QVERIFY(line.write(QByteArray(reinterpret_cast<const char *>(ack.data()), kFrameSize)));
    QTRY_COMPARE(run.progress.size(), 2);
    Frame damaged = AckFrame();
    damaged[7] ^= 0xFF;
    QVERIFY(line.write(QByteArray(reinterpret_cast<const char *>(damaged.data()), kFrameSize)));

    QTRY_COMPARE_WITH_TIMEOUT(run.finished.count(), 1, 10000);
    QCOMPARE(run.result(), Result::NoAnswer);
    // Told at 2 s and at 3 s; at 4 s the run ends instead.
    QCOMPARE(stalls.count(), 2);
    QCOMPARE(stalls.at(0).at(0).value<Stall>(), (Stall{1, 2, 1}));
    QCOMPARE(stalls.at(1).at(0).value<Stall>(), (Stall{1, 3, 1}));
    QCOMPARE(run.upload.stall(), std::nullopt);
}

void TestUpload::portLost()
{
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--hangup-after"), QStringLiteral("10")}));
    Run run(meter.device());
    run.upload.setTimeout(std::chrono::seconds(10));
    run.upload.start(sampleConfiguration());

    QTRY_COMPARE_WITH_TIMEOUT(run.finished.count(), 1, kUploadTimeoutMs);
    QCOMPARE(run.result(), Result::PortLost);
    QCOMPARE(run.upload.summary().lastSlot, 10);
    QCOMPARE(run.upload.summary().ending, Ending::PortLost);
    const QString text = session::transferLogText(run.upload.log());
    QVERIFY2(text.contains(QStringLiteral("port      lost: connection lost (the device was unplugged or closed)\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("upload 1 ended with its port")), qPrintable(text));
}

// The run waiting on a line that is opened again, as the window's F5 does
// (closed, then opened), ends there at once: before anything else hears of
// the port's new state. An answer on the line then sends nothing, the log
// keeps it and the run before, and only a start begins another run.
void TestUpload::endsWithALineOpenedAgain()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    TCommPortDriver port;
    session::Upload upload(port);
    int names = 0;
    upload.setPortName([&names] { return QStringLiteral("COM%1 (meter)").arg(++names); });
    QList<Result> ended;
    QObject::connect(&upload, &session::Upload::ended, &upload, [&](Result result) { ended << result; });
    QSignalSpy finished(&upload, &session::Upload::finished);
    // What a later listener to the port sees of the run as the state changes.
    QList<bool> runningWhenTold;
    QList<int> endedWhenTold;
    QObject::connect(&port, &TCommPortDriver::stateChanged, &upload, [&] {
        runningWhenTold << upload.isRunning();
        endedWhenTold << static_cast<int>(ended.size());
    });
    port.SetPortName(line.devicePath());
    port.Connect();
    upload.start(sampleConfiguration());
    QByteArray sent;
    QTRY_COMPARE((sent += line.readAll()).size(), qsizetype(kFrameSize));
    const Frame ack = AckFrame();
    QVERIFY(line.write(QByteArray(reinterpret_cast<const char *>(ack.data()), kFrameSize)));
    QTRY_COMPARE((sent += line.readAll()).size(), qsizetype(2 * kFrameSize));

    port.Disconnect();
    QVERIFY(port.Connect());
    QCOMPARE(ended, QList<Result>{Result::PortLost});
    // Opened before the run, closed, opened again: the run had ended when the
    // close was told.
    QCOMPARE(runningWhenTold, (QList<bool>{false, false, false}));
    QCOMPARE(endedWhenTold, (QList<int>{0, 1, 1}));
    QVERIFY(!upload.isRunning());
    QCOMPARE(upload.summary().lastSlot, 1);
    QCOMPARE(upload.summary().ending, Ending::PortLost);
    QTRY_COMPARE(finished.count(), 1);

    QVERIFY(line.write(QByteArray(reinterpret_cast<const char *>(ack.data()), kFrameSize)));
    QTest::qWait(4 * TCommPortDriver::kPollIntervalMs);
    QCOMPARE(line.readAll(), QByteArray());
    QCOMPARE(upload.stall(), std::nullopt);

    sent.clear();
    upload.start(sampleConfiguration());
    QTRY_COMPARE((sent += line.readAll()).size(), qsizetype(kFrameSize));
    QCOMPARE(upload.sentConfiguration(), sampleConfiguration());
    const QString text = session::transferLogText(upload.log());
    // The heading names the port as it was asked at the last change.
    QCOMPARE(text.section(u'\n', 2, 2), QStringLiteral("port in use: COM%1 (meter)").arg(names));
    const qsizetype closed = text.indexOf(QStringLiteral("port      closed: closed\n"));
    const qsizetype firstEnd = text.indexOf(QStringLiteral("upload 1 ended with its port"));
    const qsizetype again = text.indexOf(QStringLiteral("port      opened again: open at 9600 baud\n"));
    const qsizetype stray = text.indexOf(QStringLiteral("received  acknowledgement: "), again);
    const qsizetype second = text.indexOf(QStringLiteral("upload 2 started"));
    QVERIFY2(closed >= 0 && firstEnd > closed && again > firstEnd && stray > again && second > stray, qPrintable(text));
}

void TestUpload::interrupted()
{
    MeterProcess meter;
    QVERIFY(meter.start(
        {QStringLiteral("--pause-after"), QStringLiteral("3"), QStringLiteral("--pause-for"), QStringLiteral("30")}));
    Run run(meter.device());
    run.upload.start(sampleConfiguration());
    QTRY_VERIFY_WITH_TIMEOUT(meter.output().contains("pausing"), kUploadTimeoutMs);
    run.upload.interrupt();
    QVERIFY(!run.upload.isRunning());
    QTRY_COMPARE(run.finished.count(), 1);
    QCOMPARE(run.result(), Result::Interrupted);
    QCOMPARE(run.upload.summary().lastSlot, 3);
    // Interrupting again, or the port closing now, ends nothing more.
    run.upload.interrupt();
    run.port.Disconnect();
    QTest::qWait(100);
    QCOMPARE(run.finished.count(), 1);
}

QTEST_GUILESS_MAIN(TestUpload)
#include "tst_upload.moc"
