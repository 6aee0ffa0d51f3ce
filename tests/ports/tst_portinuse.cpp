/*
 * Drives ports::PortInUse with a real TCommPortDriver on pseudo-terminals and checks the device,
 * the driver's state and the texts shown to the user. PortBindings maps each numbered entry to a
 * device path and collects the edits to be saved; PortInUse chooses one entry and opens its device
 * through the driver. A list of present ports is handed in as a function, so the hints do not
 * depend on the machine. The usual order is to bind a device, choose the entry, open it, and then
 * bind again or lose the line. The last test carries the edits on through settings::Save and
 * settings::Load.
 */
#include "ports/portinuse.h"
#include "serial/commportdriver.h"
#include "tests/serial/pseudoterminal.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using PortState = TCommPortDriver::PortState;
using serial::PortInfo;

// The description may stay empty; a hint then shows the bare name, with no brackets after it.
PortInfo port(const QString &name, const QString &device, const QString &description = {})
{
    PortInfo info;
    info.name = name;
    info.device = device;
    info.description = description;
    return info;
}

// The entry in use, COM1, on a pseudo-terminal, with the ports present given
// by the test.
struct Fixture {
    // A pseudo-terminal stands in for the meter's serial line; tests check isValid() before they
    // rely on it.
    PseudoTerminal line;
    TCommPortDriver driver;
    ports::PortBindings bindings;
    std::vector<PortInfo> present;
    // Declared last because it is built from the driver, the bindings and the list above it;
    // members are destroyed in reverse order, so it also goes first. The lambda holds this, so a
    // copied or moved Fixture would still read the old object's list.
    ports::PortInUse portInUse{driver, bindings, [this] { return present; }};

    Fixture()
    {
        // Binding through bind() rather than a loaded map makes entry 1 an edit from the start,
        // which bindEntryInUse counts on. Opening is left to the test.
        bindings.bind(1, line.devicePath());
        portInUse.choose(1);
    }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the table for
// the slot of the same name, which then runs once per row. QFETCH looks the columns up by name and
// type, so both must match addColumn.
class TestPortInUse : public QObject {
    Q_OBJECT
private slots:
    void presentPortsHint_data();
    void presentPortsHint();
    void bindingBackToTheDefault();
    void bindEntryInUse_data();
    void bindEntryInUse();
    void bindAnotherEntry();
    void lostPortOpenedAgain();
    void bindingWhatIsBoundChangesNothing();
    void bindingWhatConfigDatCannotKeep_data();
    void bindingWhatConfigDatCannotKeep();
};

// The rows go from no port at all to more than the line has room for. The expected texts are
// complete, so any change of wording has to be made here too.
void TestPortInUse::presentPortsHint_data()
{
    // clang-format off
    QTest::addColumn<std::vector<PortInfo>>("present");
    QTest::addColumn<QString>("hint");

    // The same path is bound to entry 1 in presentPortsHint, which makes a present port with this
    // device the one that failed.
    const QString failing = QStringLiteral("/dev/velmora-no-such-port");
    QTest::newRow("none present") << std::vector<PortInfo>{}
        << QStringLiteral("no serial port is present: plug in the meter, then right-click the port list");
    // The port that just failed is no help as a suggestion, so the list counts as empty, but the
    // text says "no other" because something is present.
    QTest::newRow("only the port that failed") << std::vector<PortInfo>{port("velmora-no-such-port", failing)}
        << QStringLiteral("no other serial port is present: plug in the meter, then right-click the port list");
    QTest::newRow("one with its description")
        << std::vector<PortInfo>{port("COM12", "\\\\.\\COM12", "USB-SERIAL CH340")}
        << QStringLiteral("present: COM12 (USB-SERIAL CH340): right-click the port list to use it");
    QTest::newRow("without descriptions, the failing one left out")
        << std::vector<PortInfo>{port("COM2", "\\\\.\\COM2"), port("velmora-no-such-port", failing),
                                 port("COM12", "\\\\.\\COM12")}
        << QStringLiteral("present: COM2, COM12: right-click the port list to use it");
    // Five ports are present: three are named and the remaining 5 - 3 = 2 are only counted.
    QTest::newRow("more than fit")
        << std::vector<PortInfo>{port("ttyS0", "/dev/ttyS0"), port("ttyS1", "/dev/ttyS1"),
                                 port("ttyUSB0", "/dev/ttyUSB0", "CP2102"), port("ttyUSB1", "/dev/ttyUSB1"),
                                 port("ttyACM0", "/dev/ttyACM0")}
        << QStringLiteral("present: ttyS0, ttyS1, ttyUSB0 (CP2102), 2 more: right-click the port list to use it");
    // Two descriptions of 36 characters each would make the line too long, so both are dropped and
    // the names are kept.
    QTest::newRow("descriptions too long for a line")
        << std::vector<PortInfo>{port("ttyUSB0", "/dev/ttyUSB0", "CP2102 USB to UART Bridge Controller"),
                                 port("ttyUSB1", "/dev/ttyUSB1", "CP2102 USB to UART Bridge Controller")}
        << QStringLiteral("present: ttyUSB0, ttyUSB1: right-click the port list to use it");
    // clang-format on
}

void TestPortInUse::presentPortsHint()
{
    QFETCH(std::vector<PortInfo>, present);
    QFETCH(QString, hint);

    TCommPortDriver driver;
    ports::PortBindings bindings;
    bindings.bind(1, QStringLiteral("/dev/velmora-no-such-port"));
    // The lambda refers to the fetched list, which lives until the end of the test and so outlasts
    // portInUse.
    ports::PortInUse portInUse(driver, bindings, [&] { return present; });
    portInUse.choose(1);
    // The open has to fail first, since the state text gives the hint after the reason for a
    // failure.
    QVERIFY(!portInUse.open());

    QCOMPARE(portInUse.presentPortsHint(), hint);
    QCOMPARE(portInUse.stateText(), QStringLiteral("no such device; ") + hint);
}

// Checks which bindings count as edits when the loaded map already differs from the defaults.
void TestPortInUse::bindingBackToTheDefault()
{
    settings::PortMap loaded;
    // Entries count from 1 to kPortCount inclusive. Each gets its default, then entry 2 is changed
    // as if the file had been edited by hand.
    for (int entry = 1; entry <= settings::kPortCount; ++entry)
        loaded[entry] = settings::defaultDevicePath(entry);
    loaded[2] = "/dev/by-hand";
    ports::PortBindings bindings(loaded);

    QCOMPARE(bindings.device(2), QStringLiteral("/dev/by-hand"));
    QCOMPARE(bindings.edits(), settings::PortMapEdits());  // nothing bound yet, nothing to write

    bindings.bind(3, QStringLiteral("/dev/ttyUSB0"));
    // Going back to the default is still a change from the loaded /dev/by-hand, so it must appear
    // among the edits; otherwise the file would keep the old path.
    bindings.bind(2, ports::PortBindings::defaultDevice(2));
    QCOMPARE(bindings.device(3), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(bindings.device(2), ports::PortBindings::defaultDevice(2));
    QCOMPARE(bindings.edits()[3], std::optional<std::string>("/dev/ttyUSB0"));
    QCOMPARE(bindings.edits()[2], std::optional<std::string>(settings::defaultDevicePath(2)));
    // An entry never bound has no edit at all, which differs from an edit that holds the default.
    QCOMPARE(bindings.edits()[1], std::nullopt);
}

void TestPortInUse::bindEntryInUse_data()
{
    // clang-format off
    QTest::addColumn<QString>("device");  // "held": a pseudo-terminal another program has open
    // When true, the binding stays even if the device can't be opened.
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("reason");
    // The driver's state afterwards. A refused binding still expects Open, because the previous
    // device is opened again.
    QTest::addColumn<PortState>("state");

    QTest::newRow("typed path that opens") << QStringLiteral("free") << false << true << QString() << PortState::Open;
    QTest::newRow("no such device") << QStringLiteral("/dev/velmora-no-such-port") << false << false
                                    << QStringLiteral("no such device") << PortState::Open;
    QTest::newRow("held by another program") << QStringLiteral("held") << false << false
        << QStringLiteral("no permission, or the port is in use by another program") << PortState::Open;
    // The same missing device as above, now kept: it counts as bound with no reason given, and the
    // failure shows in the driver's state alone.
    QTest::newRow("no such device, kept") << QStringLiteral("/dev/velmora-no-such-port") << true << true << QString()
                                          << PortState::OpenFailed;
    // Blanks alone are no device, and keep does not override that.
    QTest::newRow("nothing typed") << QStringLiteral("  ") << true << false << QStringLiteral("no device given")
                                   << PortState::Open;
    // clang-format on
}

void TestPortInUse::bindEntryInUse()
{
    QFETCH(QString, device);
    QFETCH(bool, keep);
    QFETCH(bool, bound);
    QFETCH(QString, reason);
    QFETCH(PortState, state);

    Fixture fixture;
    QVERIFY(fixture.line.isValid());
    // The port must be open before the binding, or the return to the previous device would prove
    // nothing.
    QVERIFY(fixture.portInUse.open());
    PseudoTerminal other;
    // A second driver in this process plays the other program.
    TCommPortDriver holder;
    if (device == QLatin1String("free") || device == QLatin1String("held")) {
        QVERIFY(other.isValid());
        if (device == QLatin1String("held")) {
            holder.SetPortName(other.devicePath());
            // Has to be connected before the binding is tried; otherwise the device would be free
            // and the row would succeed.
            QVERIFY(holder.Connect());
        }
        // From here on the placeholder is a real path, which the checks below compare with.
        device = other.devicePath();
    }
    const QString previous = fixture.line.devicePath();

    const ports::PortInUse::BindResult result = fixture.portInUse.bind(1, device, keep);
    QCOMPARE(result.bound, bound);
    QCOMPARE(result.reason, reason);
    QCOMPARE(fixture.driver.State(), state);
    // The binding that failed leaves the entry on its previous device, open again.
    const QString expected = bound ? device : previous;
    // The chosen entry, the stored binding and the driver must all name the same device, after a
    // success as after a refusal.
    QCOMPARE(fixture.portInUse.device(), expected);
    QCOMPARE(fixture.bindings.device(1), expected);
    QCOMPARE(fixture.driver.PortName(), expected);
    // An edit exists even where the binding was refused, since the fixture itself had bound entry
    // 1 to the previous device.
    QCOMPARE(fixture.bindings.edits()[1], std::optional<std::string>(expected.toStdString()));
    // The failed attempt must not have disturbed the driver that holds the port.
    if (holder.Connected())
        QCOMPARE(holder.State(), PortState::Open);
}

// Binding an entry other than the chosen one only records the device.
void TestPortInUse::bindAnotherEntry()
{
    Fixture fixture;
    QVERIFY(fixture.line.isValid());
    QVERIFY(fixture.portInUse.open());
    // Created after the port was opened, so the count below covers nothing but the binding.
    QSignalSpy changes(&fixture.driver, &TCommPortDriver::stateChanged);

    const ports::PortInUse::BindResult result =
        fixture.portInUse.bind(3, QStringLiteral("/dev/velmora-no-such-port"), false);
    // Bound although the device does not exist and keep is false: an entry not in use is not
    // tried.
    QVERIFY(result.bound);
    // The message starts with the state of the port in use, which did not change, and then names
    // the entry and its new device.
    QCOMPARE(fixture.portInUse.bindingText(3, QStringLiteral("/dev/velmora-no-such-port"), result),
             QStringLiteral("open at 9600 baud; COM3 now opens /dev/velmora-no-such-port"));
    QCOMPARE(fixture.bindings.device(3), QStringLiteral("/dev/velmora-no-such-port"));
    // The port in use is left alone: the entry is opened at a start that chooses it.
    QCOMPARE(changes.count(), 0);
    QVERIFY(fixture.driver.Connected());
    QCOMPARE(fixture.driver.PortName(), fixture.line.devicePath());
}

void TestPortInUse::lostPortOpenedAgain()
{
    // The entry is bound to a link, as a stable name leads to its adapter;
    // the adapter plugged in again is another device behind the same link.
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("adapter"));
    // Held by a pointer so that the test can close the line midway and later put another in its
    // place.
    auto line = std::make_unique<PseudoTerminal>();
    QVERIFY(QFile::link(line->devicePath(), link));

    TCommPortDriver driver;
    ports::PortBindings bindings;
    bindings.bind(1, link);
    // This device differs from the bound link, so it is offered as another choice in the hint.
    std::vector<PortInfo> present{port(QStringLiteral("ttyUSB3"), QStringLiteral("/dev/velmora-no-such-usb"))};
    ports::PortInUse portInUse(driver, bindings, [&] { return present; });
    portInUse.choose(1);
    QVERIFY(portInUse.open());

    line.reset();  // the cable pulled
    // The loss is noticed some time after the line closes, so the state is checked repeatedly,
    // with events processed in between, for up to 5000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(driver.State(), PortState::Lost, 5000);
    // Open again comes first: the meter is most likely plugged back in where it was.
    QCOMPARE(
        portInUse.stateText(),
        QStringLiteral("connection lost (the device was unplugged or closed); plug it back in and press F5 (Port > "
                       "Open again), or choose another: present: ttyUSB3: right-click the port list to use it"));
    // The lambda reads this list by reference, so the next state text already lacks the
    // suggestion. With no port present the advice to open again stands alone.
    present.clear();
    QCOMPARE(portInUse.stateText(), QStringLiteral("connection lost (the device was unplugged or closed); plug it back "
                                                   "in and press F5 (Port > Open again)"));
    // The link is still there but its target went with the closed line, so the open fails with "no
    // such device".
    QVERIFY(!portInUse.open());
    // The port that could not be opened again keeps the hint of a failed open.
    QCOMPARE(driver.State(), PortState::OpenFailed);
    QCOMPARE(portInUse.stateText(),
             QStringLiteral("no such device; no serial port is present: plug in the meter, then right-click the port "
                            "list"));

    line = std::make_unique<PseudoTerminal>();
    // The old link has to go first, because QFile::link does not replace an existing file. The
    // binding itself is untouched: the same path now leads to the new line.
    QVERIFY(QFile::remove(link) && QFile::link(line->devicePath(), link));
    QVERIFY(portInUse.open());
    QCOMPARE(driver.State(), PortState::Open);
    QCOMPARE(portInUse.stateText(), QStringLiteral("open at 9600 baud"));
}

// Enter in the dialog on the binding it opened with leaves the port alone,
// and the close writes nothing for it.
void TestPortInUse::bindingWhatIsBoundChangesNothing()
{
    // Built without Fixture, whose constructor binds entry 1 and so would leave an edit behind.
    PseudoTerminal line;
    QVERIFY(line.isValid());
    settings::PortMap loaded;
    for (int entry = 1; entry <= settings::kPortCount; ++entry)
        loaded[entry] = settings::defaultDevicePath(entry);
    // The device comes in with the loaded map, as if read at the start, so binding it again is no
    // change.
    loaded[1] = line.devicePath().toStdString();
    TCommPortDriver driver;
    ports::PortBindings bindings(loaded);
    ports::PortInUse portInUse(driver, bindings, [] { return std::vector<PortInfo>{}; });
    portInUse.choose(1);
    QVERIFY(portInUse.open());
    // Watches the driver from here on: closing and opening the same device again would show up as
    // state changes.
    QSignalSpy changes(&driver, &TCommPortDriver::stateChanged);

    QVERIFY(portInUse.bind(1, line.devicePath(), false).bound);
    // The same rule for an entry not in use, here one still at its default.
    QVERIFY(portInUse.bind(3, ports::PortBindings::defaultDevice(3), false).bound);
    QCOMPARE(changes.count(), 0);
    QVERIFY(driver.Connected());
    // Both calls report success, yet nothing is left to be written.
    QCOMPARE(bindings.edits(), settings::PortMapEdits());
}

// Rows with an empty reason are accepted paths that look risky; the others name what the file
// would lose.
void TestPortInUse::bindingWhatConfigDatCannotKeep_data()
{
    // clang-format off
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("reason");  // empty: bound, and read back whole at the next start

    // "/dev/" has 5 characters, and 5 + 2042 = 2047 is the longest path accepted. The row with one
    // more x has 2048 and is refused.
    const QString longest = QStringLiteral("/dev/") + QString(2042, QLatin1Char('x'));
    QTest::newRow("blanks inside") << QStringLiteral("/tmp/the meter") << QString();
    // These characters have a meaning in files of sections and keys, but inside a value they must
    // come back unchanged.
    QTest::newRow("a semicolon, an equals sign and brackets") << QStringLiteral("/tmp/[a];b=c") << QString();
    // A quote at one end alone is kept; a path is refused when a matching pair surrounds it.
    QTest::newRow("a quote at one end") << QStringLiteral("'/tmp/meter") << QString();
    QTest::newRow("letters beyond ASCII") << QStringLiteral("/tmp/saya\u00e7") << QString();
    QTest::newRow("2047 characters") << longest << QString();
    QTest::newRow("a line break") << QStringLiteral("/dev/ttyUSB0\n/dev/ttyS0")
        << QStringLiteral("config.dat keeps a device path on one line, and this one has a line break");
    // A carriage return counts as a line break even at the very end, so the reason is this one and
    // not the one about blanks.
    QTest::newRow("a carriage return at the end") << QStringLiteral("/dev/ttyUSB0\r")
        << QStringLiteral("config.dat keeps a device path on one line, and this one has a line break");
    QTest::newRow("2048 characters") << longest + QLatin1Char('x')
        << QStringLiteral("config.dat keeps at most 2047 characters of a device path, and this one has 2048");
    QTest::newRow("in double quotes") << QStringLiteral("\"/tmp/meter\"")
        << QStringLiteral("config.dat drops the quotes around a device path");
    QTest::newRow("in single quotes") << QStringLiteral("'/tmp/meter'")
        << QStringLiteral("config.dat drops the quotes around a device path");
    QTest::newRow("a blank at the end") << QStringLiteral("/tmp/meter ")
        << QStringLiteral("config.dat drops the blanks at the ends of a device path");
    // Tabs count as blanks here, at the start as well as at the end.
    QTest::newRow("a tab at the start") << QStringLiteral("\t/tmp/meter")
        << QStringLiteral("config.dat drops the blanks at the ends of a device path");
    // clang-format on
}

// What is bound is what the next start reads: a device config.dat would not
// give back whole is refused with the reason, and every other one comes back
// from the file as it was bound.
void TestPortInUse::bindingWhatConfigDatCannotKeep()
{
    QFETCH(QString, device);
    QFETCH(QString, reason);

    Fixture fixture;
    // Gives the entry a known device, the one it must still have when the new one is refused.
    fixture.bindings.bind(3, ports::PortBindings::defaultDevice(3));
    // Entry 3 is not the chosen one, so its device is not opened and the paths under /tmp need not
    // exist.
    const ports::PortInUse::BindResult result = fixture.portInUse.bind(3, device, false);
    QCOMPARE(result.reason, reason);
    QCOMPARE(result.bound, reason.isEmpty());
    QCOMPARE(fixture.bindings.device(3), reason.isEmpty() ? device : ports::PortBindings::defaultDevice(3));

    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath(QStringLiteral("config.dat")).toStdString();
    // Writes the edits to a fresh file in a temporary folder, so that nothing but this binding can
    // explain what is read back.
    settings::Save(file, 2, engine::Configuration(), settings::LnbSections::Written, fixture.bindings.edits());
    // Holds for refused rows too: the file then gives back the default. The path travels as UTF-8
    // in a std::string, which is how the letter beyond ASCII survives.
    QCOMPARE(QString::fromStdString(settings::Load(file).portMap[3]), fixture.bindings.device(3));
}

// Runs the tests under a QCoreApplication, which gives the event loop without needing a display.
// The moc file is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestPortInUse)
#include "tst_portinuse.moc"
