// The virtual meter on its own: its line protocol spoken directly on its
// device, its command line, and its clean exit.

#include "engine/image.h"
#include "tests/support/meterprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

using namespace engine;

namespace {

// The meter's device opened the plain POSIX way, without the serial component.
class RawLine {
public:
    // A failed open leaves the descriptor negative, so the tests check isValid() before they write
    // or read.
    explicit RawLine(const QString &devicePath)
    {
        // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_CLOEXEC
        // keeps the descriptor out of programs the test starts.
        fd_ = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
            // Frames are binary. Without raw mode the terminal layer could echo bytes back,
            // translate carriage returns, take some values as control characters and hold input
            // until a line ends.
            cfmakeraw(&settings);
            tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~RawLine()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isValid() const { return fd_ >= 0; }

    bool write(const QByteArray &bytes)
    {
        // A partial write counts as failure, and so does an error, since -1 equals no size.
        return ::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }

    // Exactly count bytes, or fewer if none come for waitMs.
    QByteArray read(int count, int waitMs = 10000)
    {
        QByteArray bytes;
        // The wait starts anew for each chunk, so a slow but steady answer may take longer than
        // waitMs in total.
        while (bytes.size() < count) {
            pollfd watched{fd_, POLLIN, 0};
            if (poll(&watched, 1, waitMs) <= 0)
                break;
            char buffer[64];
            // Asking for no more than is still missing leaves the bytes of a following answer for
            // the next call. For a count of 100 the requests are at most 64 and then, if those
            // came whole, 36.
            const ssize_t got = ::read(fd_, buffer, static_cast<size_t>(qMin<qsizetype>(count - bytes.size(), 64)));
            // At end of file or on an error, the caller gets what has been gathered so far and
            // sees the failure as a short size.
            if (got <= 0)
                break;
            bytes.append(buffer, got);
        }
        return bytes;
    }

private:
    int fd_ = -1;
};

// The bytes are copied, so a temporary frame may be passed in.
QByteArray bytesOf(const Frame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), kFrameSize);
}

}  // namespace

// The tests share no state: each run, and each data row, starts a meter process of its own.
class TestVirtualMeter : public QObject {
    Q_OBJECT
private slots:
    void answersValidFramesOnceThenExits();
    void saysWhichAcknowledgementItDamaged();
    void pausesOnceThenAnswersAgain();
    void stopsCleanlyOnSignal_data();
    void stopsCleanlyOnSignal();
    void rejectsBadOptions_data();
    void rejectsBadOptions();
};

void TestVirtualMeter::answersValidFramesOnceThenExits()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString imagePath = folder.filePath(QStringLiteral("image.bin"));
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--once"), QStringLiteral("--image"), imagePath}));
    RawLine line(meter.device());
    QVERIFY(line.isValid());

    Configuration config;
    config.satNames[2] = "EUTELSAT 7A";
    config.tpTable[3][2] = {12245, "H", 27500};
    const std::string names = SatNameBlock(config.satNames);
    const LnbOutBlock lnbOut = buildLnbOutBlock(config.lnbs);
    // The names and the LNB block were built once from config, so a change to config after this
    // point would reach the frames only in part.
    auto frameOf = [&](int slot) { return bytesOf(UploadFrame(slot, buildSlot(slot, config.tpTable, names, lnbOut))); };

    for (int slot = 0; slot < kSlotCount; ++slot) {
        QByteArray bytes = frameOf(slot);
        if (slot == 5) {
            // Noise and a frame with a bad checksum first: neither may be answered.
            QByteArray damaged = frameOf(40);
            // One flipped bit is enough to make the checksum wrong. Were this frame answered all
            // the same, the address check below would see slot 40's address instead of slot 5's.
            damaged[7] = static_cast<char>(damaged.at(7) ^ 0x01);
            bytes = QByteArray::fromHex("00FA10FA") + damaged + bytes;
        }
        QVERIFY(line.write(bytes));
        const QByteArray ack = line.read(kFrameSize);
        QCOMPARE(ack.size(), kFrameSize);
        QVERIFY(isAcknowledgement(reinterpret_cast<const std::uint8_t *>(ack.constData())));
        // The meter echoes the address it answers, which tells whose acknowledgement this is.
        QCOMPARE(static_cast<std::uint8_t>(ack.at(2)), static_cast<std::uint8_t>(slot * kSlotSize));
    }

    // The image is read only after the meter has exited, when nothing can still be writing it.
    QVERIFY(meter.process().waitForFinished(10000));
    QCOMPARE(meter.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(meter.process().exitCode(), 0);
    QFile image(imagePath);
    QVERIFY(image.open(QIODevice::ReadOnly));
    // The expected image is built in one piece from the same configuration, so it also shows that
    // the 64 slots landed in the right places.
    const DeviceImage expected = buildDeviceImage(config);
    QCOMPARE(image.readAll(), QByteArray(reinterpret_cast<const char *>(expected.data()), kImageSize));
    QVERIFY(meter.output().contains("satellite 2 \"EUTELSAT 7A\"\n  transponder 1"));
    // Names are padded with blanks to 11 characters: TURKSAT has 7 and gets 4 more, while EUTELSAT
    // 7A fills the field.
    QVERIFY(meter.output().contains("satellite 3 \"TURKSAT    \"\n  transponder 1: 11919 MHz V, symbol rate 24444\n"
                                    "  transponder 2: 12245 MHz H, symbol rate 27500\n"));
}

// Whoever watches the meter learns when the program has been left waiting.
void TestVirtualMeter::saysWhichAcknowledgementItDamaged()
{
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--damage-every"), QStringLiteral("2")}));
    RawLine line(meter.device());
    QVERIFY(line.isValid());

    const Configuration config;
    const std::string names = SatNameBlock(config.satNames);
    const LnbOutBlock lnbOut = buildLnbOutBlock(config.lnbs);
    for (int slot = 0; slot < 3; ++slot) {
        QVERIFY(line.write(bytesOf(UploadFrame(slot, buildSlot(slot, config.tpTable, names, lnbOut)))));
        const QByteArray ack = line.read(kFrameSize);
        QCOMPARE(ack.size(), kFrameSize);
        // With every second answer damaged, slots 0 and 2 are acknowledged properly and slot 1 is
        // not. The damaged answer still has full length, so only its content gives it away.
        QCOMPARE(isAcknowledgement(reinterpret_cast<const std::uint8_t *>(ack.constData())), slot != 1);
    }
    // The meter's text arrives apart from its answer on the line and may come later, hence the
    // retries. Acknowledgements count from 1 and slots from 0.
    QTRY_VERIFY_WITH_TIMEOUT(meter.output().contains("damaged acknowledgement 2 (slot 1)\n"), 5000);
    QVERIFY(!meter.output().contains("damaged acknowledgement 1 "));
    QVERIFY(!meter.output().contains("damaged acknowledgement 3 "));
}

// A meter that stops answering for a while and then answers the frame it
// held, once, and goes on as before.
void TestVirtualMeter::pausesOnceThenAnswersAgain()
{
    MeterProcess meter;
    QVERIFY(meter.start(
        {QStringLiteral("--pause-after"), QStringLiteral("2"), QStringLiteral("--pause-for"), QStringLiteral("3")}));
    RawLine line(meter.device());
    QVERIFY(line.isValid());

    const Configuration config;
    const std::string names = SatNameBlock(config.satNames);
    const LnbOutBlock lnbOut = buildLnbOutBlock(config.lnbs);
    auto send = [&](int slot) {
        return line.write(bytesOf(UploadFrame(slot, buildSlot(slot, config.tpTable, names, lnbOut))));
    };
    for (int slot = 0; slot < 2; ++slot) {
        QVERIFY(send(slot));
        QCOMPARE(line.read(kFrameSize).size(), kFrameSize);
    }
    QVERIFY(send(2));
    // Well inside the pause: nothing yet, however slow the machine.
    QCOMPARE(line.read(kFrameSize, 1000), QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(meter.output().contains("pausing 3 s before answering frame 3 (slot 2)\n"), 5000);
    // The default wait of 10 seconds outlasts what remains of the 3 second pause. The frame is not
    // sent again, so this answer belongs to the one held.
    const QByteArray held = line.read(kFrameSize);
    QCOMPARE(held.size(), kFrameSize);
    QVERIFY(isAcknowledgement(reinterpret_cast<const std::uint8_t *>(held.constData())));
    QCOMPARE(static_cast<std::uint8_t>(held.at(2)), static_cast<std::uint8_t>(2 * kSlotSize));
    QTRY_VERIFY_WITH_TIMEOUT(meter.output().contains("answering again\n"), 5000);

    QVERIFY(send(3));
    QCOMPARE(line.read(kFrameSize).size(), kFrameSize);
    QCOMPARE(meter.output().count("pausing"), 1);
}

// Qt Test runs the test of the same name once for each row; the column's name and type must match
// its QFETCH.
void TestVirtualMeter::stopsCleanlyOnSignal_data()
{
    // clang-format off
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    // clang-format on
}

void TestVirtualMeter::stopsCleanlyOnSignal()
{
    QFETCH(int, signalNumber);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString linkPath = folder.filePath(QStringLiteral("meter"));
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--link"), linkPath}));
    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), meter.device());

    QCOMPARE(::kill(static_cast<pid_t>(meter.process().processId()), signalNumber), 0);
    QVERIFY(meter.process().waitForFinished(10000));
    // A process killed by the signal's default action would count as crashed, so a normal exit
    // shows that the meter handled the signal itself.
    QCOMPARE(meter.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(meter.process().exitCode(), 0);
    // isSymLink() also sees a link whose target is gone, which exists() would miss because it
    // follows the link.
    QVERIFY(!QFileInfo(linkPath).isSymLink());
}

void TestVirtualMeter::rejectsBadOptions_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << QStringList{"--verbose"};
    QTest::newRow("missing value") << QStringList{"--noise"};
    QTest::newRow("not a number") << QStringList{"--latency", "5ms"};
    QTest::newRow("negative") << QStringList{"--silent-after", "-1"};
    QTest::newRow("damage every zeroth") << QStringList{"--damage-every", "0"};
    // The two pause options need each other, so either one alone is refused.
    QTest::newRow("pause without its length") << QStringList{"--pause-after", "3"};
    QTest::newRow("pause length alone") << QStringList{"--pause-for", "3"};
    QTest::newRow("pause length not a number") << QStringList{"--pause-after", "3", "--pause-for", "2s"};
    // clang-format on
}

void TestVirtualMeter::rejectsBadOptions()
{
    QFETCH(QStringList, arguments);

    QProcess meter;
    meter.start(QStringLiteral(VIRTUAL_METER_PATH), arguments);
    QVERIFY(meter.waitForFinished(10000));
    QCOMPARE(meter.exitCode(), 2);
    // The complaint belongs on standard error alone; standard output must stay empty.
    QCOMPARE(meter.readAllStandardOutput(), QByteArray());
    QVERIFY(meter.readAllStandardError().contains("Try virtual-meter --help"));
}

// The guiless main makes a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestVirtualMeter)
#include "tst_virtualmeter.moc"
