#include "tests/serial/pseudoterminal.h"
#include "tests/support/fakeusbadapter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using Adapters = QList<FakeUsbAdapter>;

// The ports Qt Serial Port finds, as a program of ours run under the
// command given lists them: its lines, sorted, or why there are none.
struct Listing {
    QStringList lines;
    // Empty means success, even with no lines, which is how a list without ports differs from a
    // lister that failed.
    QString failure;
};

// The command is a prefix: the lister and its options are added as its last arguments, and its
// first element is the program started.
Listing listPorts(QStringList command, const QStringList &options = {})
{
    QProcess lister;
    command << QStringLiteral(LIST_SERIAL_PORTS_PATH) << options;
    lister.start(command.first(), command.mid(1));
    if (!lister.waitForFinished(30000))
        return {{}, QStringLiteral("the lister did not end")};
    // The exit code opens the text because refusesWrongAdapters looks for it there.
    if (lister.exitStatus() != QProcess::NormalExit || lister.exitCode() != 0)
        return {{},
                QStringLiteral("exit code %1: %2")
                    .arg(lister.exitCode())
                    .arg(QString::fromLocal8Bit(lister.readAllStandardError()))};
    QStringList lines = QString::fromLocal8Bit(lister.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Enumeration order is not relied on, so expected lines must be written in sorted order.
    lines.sort();
    return {lines, {}};
}

// Pseudo-terminals of the test's own, one for each adapter, which the
// adapters' devices become.
std::vector<std::unique_ptr<PseudoTerminal>> linesFor(Adapters &adapters)
{
    // The result has the same order as the adapters, so one index serves both. Pointers are used
    // because a PseudoTerminal cannot be copied.
    std::vector<std::unique_ptr<PseudoTerminal>> lines;
    for (FakeUsbAdapter &adapter : adapters) {
        lines.push_back(std::make_unique<PseudoTerminal>());
        // Changes the caller's list, so this has to come before the command is built from it. A
        // terminal that failed leaves the path empty; callers check isValid.
        adapter.device = lines.back()->devicePath();
    }
    return lines;
}

// Whether a pseudo-terminal received the lines written, waiting for them a while.
bool received(PseudoTerminal &line, const QStringList &written)
{
    // The lister ends each path with a line break, so two paths make two lines, the last one ended
    // as well.
    const QByteArray expected = (written.join('\n') + '\n').toLocal8Bit();
    QByteArray bytes;
    QDeadlineTimer deadline(5000);
    while (bytes.size() < expected.size() && !deadline.hasExpired()) {
        // A terminal may turn a line break into \r\n; without the \r both forms compare alike.
        bytes += line.readAll().replace('\r', "");
        QThread::msleep(10);
    }
    if (bytes != expected)
        qWarning("received \"%s\", not \"%s\"", bytes.constData(), expected.constData());
    return bytes == expected;
}

}  // namespace

class TestFakeUsbAdapter : public QObject {
    Q_OBJECT
private slots:
    void init();
    void listsAdapters_data();
    void listsAdapters();
    void refusesWrongAdapters_data();
    void refusesWrongAdapters();
    void plugsAndUnplugs();
    void opensWhatAnotherNamespaceHolds();
};

// Runs before each test and each data row, so all of them are skipped where the fake adapters
// cannot be set up.
void TestFakeUsbAdapter::init()
{
    if (!fakeUsbAdaptersPossible())
        QSKIP("adapters that are not there take a mount namespace of the test's own, which needs root");
}

void TestFakeUsbAdapter::listsAdapters_data()
{
    // clang-format off
    // Each adapter's device is a pseudo-terminal of the test's, filled in.
    QTest::addColumn<Adapters>("adapters");
    // Name, device, description, manufacturer, serial number, ids, by-id
    // names: what the program's own enumeration shows, sorted.
    QTest::addColumn<QStringList>("lines");

    // The listed texts keep their blanks, while the by-id name has underscores in their place.
    QTest::newRow("texts with blanks")
        << Adapters{{"ttyUSB0", {}, "1a86", "7523", "QinHeng Electronics", "USB Serial", "A1B2C3"}}
        << QStringList{"ttyUSB0\t/dev/ttyUSB0\tUSB Serial\tQinHeng Electronics\tA1B2C3\t1a86:7523\t"
                       "/dev/serial/by-id/usb-QinHeng_Electronics_USB_Serial_A1B2C3-if00-port0"};
    // udev puts the vendor id where the adapter has no maker's name.
    QTest::newRow("no maker, no serial number")
        << Adapters{{"ttyUSB3", {}, "1a86", "7523", {}, "USB2.0-Serial", {}}}
        << QStringList{"ttyUSB3\t/dev/ttyUSB3\tUSB2.0-Serial\t1a86\t\t1a86:7523\t"
                       "/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0"};
    // Given with ttyUSB1 first, while the expected lines are sorted, so adapter and line positions
    // differ.
    QTest::newRow("two adapters")
        << Adapters{{"ttyUSB1", {}, "0403", "6001", "Meter Works", "Field Cable", "FC-0042"},
                    {"ttyUSB0", {}, "067b", "2303", "Prolific", "USB-Serial Controller D", "0001"}}
        << QStringList{"ttyUSB0\t/dev/ttyUSB0\tUSB-Serial Controller D\tProlific\t0001\t067b:2303\t"
                       "/dev/serial/by-id/usb-Prolific_USB-Serial_Controller_D_0001-if00-port0",
                       "ttyUSB1\t/dev/ttyUSB1\tField Cable\tMeter Works\tFC-0042\t0403:6001\t"
                       "/dev/serial/by-id/usb-Meter_Works_Field_Cable_FC-0042-if00-port0"};
    // clang-format on
}

void TestFakeUsbAdapter::listsAdapters()
{
    QFETCH(Adapters, adapters);
    QFETCH(QStringList, lines);

    const auto terminals = linesFor(adapters);
    for (const auto &terminal : terminals)
        QVERIFY(terminal->isValid());

    const Listing listing = listPorts(fakeUsbAdapters(adapters), {QStringLiteral("--write")});
    QVERIFY2(listing.failure.isEmpty(), qPrintable(listing.failure));
    // The whole list must match, so a port of the machine itself showing up would fail the test
    // too.
    QCOMPARE(listing.lines, lines);

    // Opened through its device and through its by-id name, each adapter
    // reached its own pseudo-terminal.
    for (qsizetype i = 0; i < adapters.size(); ++i) {
        // Finds the line by port name, not by index. The tab in the pattern keeps ttyUSB1 from
        // matching ttyUSB10.
        const QString line = lines.filter(QRegularExpression('^' + adapters[i].port + '\t')).value(0);
        // Field 1 is the device path and field 6 the by-id name, the order in which the lister
        // writes them.
        QVERIFY(received(*terminals[static_cast<std::size_t>(i)], {line.section('\t', 1, 1), line.section('\t', 6)}));
    }
}

void TestFakeUsbAdapter::refusesWrongAdapters_data()
{
    // clang-format off
    QTest::addColumn<Adapters>("adapters");
    // A part of the message is enough; the rest of the wording is free.
    QTest::addColumn<QString>("error");

    QTest::newRow("not a USB serial port name")
        << Adapters{{"ttyS0", "/dev/null", "1a86", "7523", {}, {}, {}}} << "the port name must be ttyUSB<n>";
    QTest::newRow("no such device")
        << Adapters{{"ttyUSB0", "/dev/velmora-no-such-port", "1a86", "7523", {}, {}, {}}} << "no device";
    // Upper case is what is wrong here: 1A86 is refused where 1a86 is accepted.
    QTest::newRow("id not four hex digits")
        << Adapters{{"ttyUSB0", "/dev/null", "1A86", "7523", {}, {}, {}}} << "ids are four hex digits";
    QTest::newRow("port given twice")
        << Adapters{{"ttyUSB0", "/dev/null", "1a86", "7523", {}, {}, {}},
                    {"ttyUSB0", "/dev/null", "1a86", "7523", {}, {}, {}}} << "ttyUSB0 is given twice";
    // clang-format on
}

void TestFakeUsbAdapter::refusesWrongAdapters()
{
    QFETCH(Adapters, adapters);
    QFETCH(QString, error);

    const Listing listing = listPorts(fakeUsbAdapters(adapters));
    // The lister itself returns only 0 or 1, so 125 shows that the refusal came from the command
    // around it.
    QVERIFY2(listing.failure.startsWith(QStringLiteral("exit code 125: ")), qPrintable(listing.failure));
    QVERIFY2(listing.failure.contains(error), qPrintable(listing.failure));
}

void TestFakeUsbAdapter::plugsAndUnplugs()
{
    Adapters first{{"ttyUSB0", {}, "1a86", "7523", {}, "USB Serial", {}}};
    // Same port name, other adapter: only the terminal behind it tells the two apart when written
    // to.
    Adapters second{{"ttyUSB0", {}, "0403", "6001", "Meter Works", "Field Cable", "FC-0042"}};
    const auto firstLine = linesFor(first), secondLine = linesFor(second);
    QVERIFY(firstLine[0]->isValid() && secondLine[0]->isValid());

    // A program that runs until the test ends, and says when it has started.
    QStringList command = fakeUsbAdapters(first) << QStringLiteral("sh") << QStringLiteral("-c")
                                                 << QStringLiteral("echo started; exec sleep 600");
    QProcess program;
    program.start(command.first(), command.mid(1));
    // Once the shell has spoken, its adapters are in place. The exec then lets sleep take over the
    // shell's process, so no child is left behind by the kill.
    QVERIFY(program.waitForReadyRead(30000));
    QCOMPARE(program.readAll(), QByteArray("started\n"));
    const qint64 id = program.processId();

    const QString byUsbSerial = QStringLiteral("/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0");
    // Nothing to unplug and nothing to plug in: this only looks at the adapters the running
    // program has.
    Listing listing = listPorts(changeFakeUsbAdapters(id, {}), {QStringLiteral("--write")});
    QVERIFY2(listing.failure.isEmpty(), qPrintable(listing.failure));
    QCOMPARE(listing.lines, QStringList{"ttyUSB0\t/dev/ttyUSB0\tUSB Serial\t1a86\t\t1a86:7523\t" + byUsbSerial});
    QVERIFY(received(*firstLine[0], {QStringLiteral("/dev/ttyUSB0"), byUsbSerial}));

    // The change lasts beyond this command: the next one can plug in another ttyUSB0 without a
    // clash.
    listing = listPorts(changeFakeUsbAdapters(id, {"ttyUSB0"}));
    QVERIFY2(listing.failure.isEmpty(), qPrintable(listing.failure));
    QCOMPARE(listing.lines, QStringList());

    // Another adapter in the same place leads to its own device.
    const QString byFieldCable = QStringLiteral("/dev/serial/by-id/usb-Meter_Works_Field_Cable_FC-0042-if00-port0");
    listing = listPorts(changeFakeUsbAdapters(id, {}, second), {QStringLiteral("--write")});
    QVERIFY2(listing.failure.isEmpty(), qPrintable(listing.failure));
    QCOMPARE(listing.lines,
             QStringList{"ttyUSB0\t/dev/ttyUSB0\tField Cable\tMeter Works\tFC-0042\t0403:6001\t" + byFieldCable});
    QVERIFY(received(*secondLine[0], {QStringLiteral("/dev/ttyUSB0"), byFieldCable}));
    // The earlier text was already read by received, so anything here would have been written to
    // the unplugged adapter's device.
    QCOMPARE(firstLine[0]->readAll(), QByteArray());

    program.kill();
    // Waits for the end so that the QProcess is not destroyed while its program still runs.
    program.waitForFinished();
}

// Two tests that run at once may each plug an adapter of the same name, and
// a program opening it takes a lock file named after its path: the lock
// another namespace's program holds, here the test's own in the machine's
// lock folder, must not keep this one from opening its own adapter.
void TestFakeUsbAdapter::opensWhatAnotherNamespaceHolds()
{
    Adapters adapters{{"ttyUSB0", {}, "1a86", "7523", "QinHeng Electronics", "USB Serial", "A1B2C3"}};
    const auto terminals = linesFor(adapters);
    QVERIFY(terminals[0]->isValid());
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-QinHeng_Electronics_USB_Serial_A1B2C3-if00-port0");
    // Where Qt Serial Port looks first, under the name it gives the path.
    const QString lockFolder = QStringLiteral("/var/lock");
    if (!QDir(lockFolder).exists())
        QSKIP("the machine has no /var/lock");
    QLockFile held(lockFolder + QStringLiteral("/LCK..") + byId.mid(5).replace('/', '_'));
    QVERIFY2(held.tryLock(0), "the test could not take the lock itself");

    const Listing listing = listPorts(fakeUsbAdapters(adapters), {QStringLiteral("--write")});
    QVERIFY2(listing.failure.isEmpty(), qPrintable(listing.failure));
    QVERIFY(received(*terminals[0], {QStringLiteral("/dev/ttyUSB0"), byId}));
}

// No display is needed, and the waits on QProcess block by themselves without a running event
// loop.
QTEST_GUILESS_MAIN(TestFakeUsbAdapter)
#include "tst_fakeusbadapter.moc"
