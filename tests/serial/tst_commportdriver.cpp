#include "serial/commportdriver.h"
#include "tests/serial/pseudoterminal.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <memory>
#include <span>

namespace {

using PortState = TCommPortDriver::PortState;

// The component on a pseudo-terminal, with every delivery recorded.
struct Fixture {
    // Declared before the driver, so it is destroyed after it: the terminal is still there when
    // the driver goes.
    PseudoTerminal line;
    TCommPortDriver driver;
    QList<QByteArray> chunks;

    Fixture()
    {
        driver.SetPortName(line.devicePath());
        // The span does not own its bytes, so they are copied to outlive the call. The lambda
        // holds this, so a Fixture must stay where it was built.
        driver.OnReceiveData = [this](std::span<const std::uint8_t> data) {
            chunks.append(QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(data.size())));
        };
    }
    void send(const QByteArray &bytes)
    {
        driver.send(reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    }
};

// The lock files created in the folders Qt Serial Port may keep them in, each
// folder watched from construction on.
class LockFolderWatch {
public:
    LockFolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const char *folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                                   "/var/lock/lockdev", "/run/lock"}) {
            if (fd_ >= 0)
                inotify_add_watch(fd_, folder, IN_CREATE);
        }
    }
    ~LockFolderWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isValid() const { return fd_ >= 0; }

    // Whether the lock file of the device at path was created since the last
    // call; Qt Serial Port names it "LCK.." and the path without "/dev/",
    // with "_" for each "/".
    bool lockedSince(const QString &path)
    {
        QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        return created().contains(QStringLiteral("LCK..") + name);
    }

private:
    QStringList created()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(fd_, buffer, sizeof buffer);
            if (count <= 0)
                return names;
            for (ssize_t at = 0; at < count;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const QString name = event->len ? QString::fromLocal8Bit(event->name) : QString();
                if (name.startsWith(QLatin1String("LCK..")))
                    names << name;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd_;
};

}  // namespace

class TestCommPortDriver : public QObject {
    Q_OBJECT
private slots:
    void openFailures_data();
    void openFailures();
    void opensWithLineSettings();
    void openEmptiesInput();
    void sendsNothingWhileClosed();
    void connectLater_data();
    void connectLater();
    void deliversOneChunkPerTick();
    void deliversAtMostOneBufferPerTick();
    void stalledSendIsDropped();
    void longPaths_data();
    void longPaths();
    void missingDeviceTakesNoLock();
};

void TestCommPortDriver::openFailures_data()
{
    // clang-format off
    QTest::addColumn<QString>("devicePath");  // empty: a pseudo-terminal someone already holds
    QTest::addColumn<QString>("text");

    QTest::newRow("missing device") << QStringLiteral("/dev/velmora-no-such-port")
                                    << QStringLiteral("no such device");
    QTest::newRow("port already open") << QString()
                                       << QStringLiteral("no permission, or the port is in use by another program");
    // /dev/null exists but is no terminal, so here it is the line settings that fail, not the
    // lookup of the path.
    QTest::newRow("not a serial port") << QStringLiteral("/dev/null")
                                       << QStringLiteral("not a serial port, or its settings cannot be applied");
    // clang-format on
}

void TestCommPortDriver::openFailures()
{
    QFETCH(QString, devicePath);
    QFETCH(QString, text);

    PseudoTerminal line;
    QVERIFY(line.isValid());
    TCommPortDriver holder;
    // QFETCH made a local copy, so the path can be filled in here. The holder must connect before
    // the driver tries the same device.
    if (devicePath.isEmpty()) {
        devicePath = line.devicePath();
        QVERIFY(holder.SetPortName(devicePath));
        QVERIFY(holder.Connect());
    }

    TCommPortDriver driver;
    QSignalSpy changes(&driver, &TCommPortDriver::stateChanged);
    QVERIFY(driver.SetPortName(devicePath));
    QVERIFY(!driver.Connect());

    QVERIFY(!driver.Connected());
    QCOMPARE(driver.State(), PortState::OpenFailed);
    QCOMPARE(driver.StateText(), text);
    // One signal in all: setting the name reports nothing, and a failed open passes through no
    // other reported state.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<PortState>(), PortState::OpenFailed);
    QCOMPARE(changes.at(0).at(1).toString(), text);
    // The refused second open must leave the first one working. In the other rows the holder was
    // never connected.
    if (holder.Connected())
        QCOMPARE(holder.State(), PortState::Open);
}

void TestCommPortDriver::opensWithLineSettings()
{
    Fixture fixture;
    QVERIFY(fixture.line.isValid());
    QSignalSpy changes(&fixture.driver, &TCommPortDriver::stateChanged);

    // A pseudo-terminal refuses DTR and RTS; that must not fail the open.
    QVERIFY(fixture.driver.Connect());
    QVERIFY(fixture.driver.Connected());
    QCOMPARE(fixture.driver.State(), PortState::Open);
    QCOMPARE(fixture.driver.StateText(), QStringLiteral("open at 9600 baud"));
    QCOMPARE(changes.count(), 1);
    // An open port refuses a new name and keeps the old one.
    QVERIFY(!fixture.driver.SetPortName(QStringLiteral("/dev/other")));
    QCOMPARE(fixture.driver.PortName(), fixture.line.devicePath());

    // Terminal settings belong to the device, not to a descriptor, so the line's own slave
    // descriptor shows what the driver applied.
    const termios settings = fixture.line.lineSettings();
    QCOMPARE(cfgetospeed(&settings), speed_t(B9600));
    QCOMPARE(cfgetispeed(&settings), speed_t(B9600));
    QCOMPARE(settings.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    // With software flow control on, the byte 0x11 (XON), which other tests here send as data,
    // would be taken as a control character.
    QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t(0));

    fixture.driver.Disconnect();
    QVERIFY(!fixture.driver.Connected());
    QCOMPARE(fixture.driver.State(), PortState::Closed);
    // Disconnecting a closed port reports nothing, so the count stays at two: one open, one close.
    fixture.driver.Disconnect();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).value<PortState>(), PortState::Closed);

    // Closed, the port is free for the next open.
    QVERIFY(fixture.driver.Connect());
    QCOMPARE(changes.count(), 3);
}

void TestCommPortDriver::openEmptiesInput()
{
    Fixture fixture;
    QVERIFY(fixture.line.isValid());
    // The line holds its own slave descriptor, so these bytes can wait in the device before the
    // driver opens it.
    QVERIFY(fixture.line.write("stale bytes from before the open"));

    QVERIFY(fixture.driver.Connect());
    QVERIFY(fixture.line.write("fresh"));
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.chunks.isEmpty(), 5000);
    QCOMPARE(fixture.chunks.join(), QByteArray("fresh"));
}

void TestCommPortDriver::sendsNothingWhileClosed()
{
    Fixture fixture;
    QVERIFY(fixture.line.isValid());
    fixture.send("before the open");
    QVERIFY(fixture.driver.Connect());
    // No event loop turn comes between this send and the Disconnect, yet the bytes must reach the
    // line. The sends around them are discarded, not kept for a later open.
    fixture.send("open");
    fixture.driver.Disconnect();
    fixture.send("after the close");

    QCOMPARE(fixture.line.readAll(), QByteArray("open"));
}

void TestCommPortDriver::connectLater_data()
{
    QTest::addColumn<bool>("disconnectFirst");
    QTest::newRow("opened when due") << false;
    QTest::newRow("closed before") << true;
}

// An opening asked for later keeps the port closed, and its name, until the
// owner says it is due; a close before then cancels it.
void TestCommPortDriver::connectLater()
{
    QFETCH(bool, disconnectFirst);
    Fixture fixture;
    QVERIFY(fixture.line.isValid());
    QSignalSpy states(&fixture.driver, &TCommPortDriver::stateChanged);
    fixture.driver.ConnectLater();
    QVERIFY(fixture.driver.ConnectDue());
    QVERIFY(!fixture.driver.Connected());
    QVERIFY(!fixture.driver.SetPortName(QStringLiteral("/dev/velmora-no-such-port")));
    QCOMPARE(fixture.driver.PortName(), fixture.line.devicePath());
    QCOMPARE(states.size(), 0);

    if (disconnectFirst)
        fixture.driver.Disconnect();
    fixture.driver.ConnectIfDue();
    QVERIFY(!fixture.driver.ConnectDue());
    QCOMPARE(fixture.driver.Connected(), !disconnectFirst);
    QCOMPARE(states.size(), disconnectFirst ? 0 : 1);
    fixture.driver.ConnectIfDue();  // done once
    QCOMPARE(states.size(), disconnectFirst ? 0 : 1);
}

void TestCommPortDriver::deliversOneChunkPerTick()
{
    Fixture fixture;
    QVERIFY(fixture.line.isValid());
    QVERIFY(fixture.driver.Connect());

    // Right after a delivery, write two pieces a moment apart, giving the event
    // loop a turn in between: both must wait for the next tick and come together.
    const QByteArray first = QByteArray::fromHex("FA11000000");
    const QByteArray second = QByteArray::fromHex("000011FA1100000000000011");
    // The fixture's recorder is kept and called first, so the chunk count below already includes
    // the delivery in hand. Only the first delivery starts the timers.
    auto deliver = fixture.driver.OnReceiveData;
    fixture.driver.OnReceiveData = [&](std::span<const std::uint8_t> data) {
        deliver(data);
        if (fixture.chunks.size() != 1)
            return;
        QTimer::singleShot(0, [&] { QVERIFY(fixture.line.write(first)); });
        QTimer::singleShot(2, [&] { QVERIFY(fixture.line.write(second)); });
    };
    QVERIFY(fixture.line.write("start"));

    QTRY_COMPARE_WITH_TIMEOUT(fixture.chunks.size(), 2, 5000);
    QCOMPARE(fixture.chunks.at(0), QByteArray("start"));
    // 5 and 12 bytes must come as one chunk of 17; delivering on arrival would give two.
    QCOMPARE(fixture.chunks.at(1), first + second);
}

void TestCommPortDriver::deliversAtMostOneBufferPerTick()
{
    Fixture fixture;
    QVERIFY(fixture.line.isValid());
    QVERIFY(fixture.driver.Connect());

    QByteArray burst;
    // Three full buffers and 100 bytes need at least four ticks. The pattern repeats every 251
    // bytes, out of step with power-of-two blocks, so a lost or swapped block shows. It also
    // includes control characters, which a line not in raw mode would alter.
    for (int index = 0; index < 3 * TCommPortDriver::kMaxChunk + 100; ++index)
        burst.append(static_cast<char>(index % 251));
    QVERIFY(fixture.line.write(burst));

    QTRY_COMPARE_WITH_TIMEOUT(fixture.chunks.join().size(), burst.size(), 10000);
    QCOMPARE(fixture.chunks.join(), burst);
    qsizetype largest = 0;
    for (const QByteArray &chunk : fixture.chunks)
        largest = qMax(largest, chunk.size());
    // Equality, not just an upper limit: at least one delivery filled the buffer, and none went
    // beyond it.
    QCOMPARE(largest, qsizetype(TCommPortDriver::kMaxChunk));
}

void TestCommPortDriver::stalledSendIsDropped()
{
    Fixture fixture;
    QVERIFY(fixture.line.isValid());
    QVERIFY(fixture.driver.Connect());

    // Far more than the line can take while nobody reads the other end.
    const QByteArray block(256 * 1024, 'x');
    fixture.send(block);
    // Nothing is read meanwhile, so no byte can go out: give the send ample time to give up.
    QTest::qWait(4 * TCommPortDriver::kSendGiveUpMs);

    fixture.send("after");
    QByteArray received;
    // Each retry reads more and adds it to what came before; reading also makes room on the line
    // again.
    QTRY_VERIFY_WITH_TIMEOUT((received += fixture.line.readAll()).endsWith("after"), 5000);
    QVERIFY2(received.size() < block.size(), "the stalled block went out in full");
    // "after" has five letters and no x, so everything before it must be x. If 4096 bytes of the
    // block got out, 4101 are received and 4096 counted.
    QCOMPARE(received.count('x'), received.size() - 5);
}

void TestCommPortDriver::longPaths_data()
{
    // clang-format off
    QTest::addColumn<QString>("leadsTo");  // "free" or "held": a pseudo-terminal; empty: nothing
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("text");

    QTest::newRow("a link to a free line") << QStringLiteral("free") << true << QStringLiteral("open at 9600 baud");
    QTest::newRow("a link to a line held by another program") << QStringLiteral("held") << false
        << QStringLiteral("no permission, or the port is in use by another program");
    QTest::newRow("a path to nothing") << QString() << false << QStringLiteral("no such device");
    // clang-format on
}

// A path of 261 characters makes a lock file name longer than a file system
// takes; the device behind it is opened all the same, and the reason given
// when it is not is the true one.
void TestCommPortDriver::longPaths()
{
    QFETCH(QString, leadsTo);
    QFETCH(bool, opened);
    QFETCH(QString, text);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString prefix = folder.path() + QLatin1Char('/');
    // A prefix of 30 characters gets 231 letters, so the last name stays within the usual limit of
    // 255 bytes although the whole path has 261.
    const QString path = prefix + QString(261 - prefix.size(), QLatin1Char('m'));
    QCOMPARE(path.size(), 261);
    PseudoTerminal line;
    QVERIFY(line.isValid());
    TCommPortDriver holder;
    if (!leadsTo.isEmpty())
        QVERIFY(QFile::link(line.devicePath(), path));
    if (leadsTo == QLatin1String("held")) {
        // The holder uses the real device path and the driver the link, so the two names differ
        // and only the device itself is shared.
        QVERIFY(holder.SetPortName(line.devicePath()));
        QVERIFY(holder.Connect());
    }

    TCommPortDriver driver;
    QVERIFY(driver.SetPortName(path));
    QCOMPARE(driver.Connect(), opened);
    QCOMPARE(driver.StateText(), text);
    // The name stays as it was given; the link is not replaced by its target.
    QCOMPARE(driver.PortName(), path);
    if (opened) {
        QVERIFY(line.write("\xFA\x11"));
        QByteArray received;
        driver.OnReceiveData = [&](std::span<const std::uint8_t> data) {
            received.append(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(data.size()));
        };
        QTRY_COMPARE(received, QByteArray("\xFA\x11"));
    }
}

// Most starts find no adapter behind the port in use; saying so needs no lock
// file written and synced to disk, which a port that opens does need.
void TestCommPortDriver::missingDeviceTakesNoLock()
{
    LockFolderWatch locks;
    QVERIFY(locks.isValid());
    {
        Fixture fixture;
        QVERIFY(fixture.driver.Connect());
        fixture.driver.Disconnect();
        if (!locks.lockedSince(fixture.line.devicePath()))
            QSKIP("no lock folder that this user may write, so no port is locked here");
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("no-adapter"));
    TCommPortDriver driver;
    QVERIFY(driver.SetPortName(missing));
    QVERIFY(!driver.Connect());
    QCOMPARE(driver.StateText(), QStringLiteral("no such device"));
    QVERIFY(!locks.lockedSince(missing));
}

// Timers and ports need an event loop but no display. The moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCommPortDriver)
#include "tst_commportdriver.moc"
