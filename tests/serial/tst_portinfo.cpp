/*
 * Checks how a port's device path, its stable name and the paths a user may type relate to one
 * another. Pseudo-terminals play the adapters, and links in temporary folders play the system's
 * folder of stable names. Each test builds its own, so none relies on another having run. The slot
 * ending in _data fills a table, and Qt Test runs its namesake once per row.
 */
#include "serial/portinfo.h"
#include "tests/serial/pseudoterminal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The names that lead to a port: the stable names of the system's folder,
// and the links a binding may use.
class TestPortInfo : public QObject {
    Q_OBJECT
private slots:
    void stableNameOfADevice();
    void pathsThatOpenAPort();
    void windowsDevicePath_data();
    void windowsDevicePath();
};

void TestPortInfo::stableNameOfADevice()
{
    PseudoTerminal adapter;
    PseudoTerminal other;
    QVERIFY(adapter.isValid() && other.isValid());
    QTemporaryDir byId;
    QVERIFY(QFile::link(other.devicePath(), byId.filePath(QStringLiteral("usb-Other_Adapter-if00-port0"))));
    QVERIFY(QFile::link(adapter.devicePath(), byId.filePath(QStringLiteral("usb-1a86_USB_Serial-if00-port0"))));
    // Two links now lead to the same device; the first by name, port0, is the one expected below.
    QVERIFY(QFile::link(adapter.devicePath(), byId.filePath(QStringLiteral("usb-1a86_USB_Serial-if00-port1"))));

    QCOMPARE(serial::stableDevicePath(adapter.devicePath(), byId.path()),
             byId.filePath(QStringLiteral("usb-1a86_USB_Serial-if00-port0")));
    // An unknown device and a missing folder both give an empty string.
    QCOMPARE(serial::stableDevicePath(QStringLiteral("/dev/velmora-no-such-port"), byId.path()), QString());
    QCOMPARE(serial::stableDevicePath(adapter.devicePath(), byId.filePath(QStringLiteral("missing"))), QString());

    serial::PortInfo port;
    port.device = adapter.devicePath();
    // Without a stable name the plain device path is used; once set, the stable name wins.
    QCOMPARE(port.deviceToBind(), adapter.devicePath());
    port.stableDevice = serial::stableDevicePath(port.device, byId.path());
    QCOMPARE(port.deviceToBind(), port.stableDevice);
}

void TestPortInfo::pathsThatOpenAPort()
{
    PseudoTerminal adapter;
    PseudoTerminal other;
    QVERIFY(adapter.isValid() && other.isValid());
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("meter"));
    QVERIFY(QFile::link(adapter.devicePath(), link));

    serial::PortInfo port;
    port.device = adapter.devicePath();
    // No device is expected under this name, so it has to match as text, whereas the link above
    // matches only when followed to its target.
    port.stableDevice = QStringLiteral("/dev/serial/by-id/velmora-none");
    QVERIFY(port.isOpenedBy(adapter.devicePath()));
    QVERIFY(port.isOpenedBy(link));
    QVERIFY(port.isOpenedBy(port.stableDevice));
    QVERIFY(!port.isOpenedBy(other.devicePath()));
    QVERIFY(!port.isOpenedBy(QStringLiteral("/dev/velmora-no-such-port")));
}

void TestPortInfo::windowsDevicePath_data()
{
    // clang-format off
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::newRow("COM10") << "COM10" << "\\\\.\\COM10";
    QTest::newRow("com10") << "com10" << "\\\\.\\COM10";
    QTest::newRow("Com3") << "Com3" << "\\\\.\\COM3";
    // A path that already has the prefix comes back as typed, its case included.
    QTest::newRow("with the prefix, in lower case") << "\\\\.\\com10" << "\\\\.\\com10";
    QTest::newRow("another device") << "\\\\.\\CNCA0" << "\\\\.\\CNCA0";
    QTest::newRow("no number") << "com" << "com";
    QTest::newRow("more after the number") << "com10x" << "com10x";
    // A regular expression ending in $ would also match before this line break.
    QTest::newRow("a line break after the number") << "com10\n" << "com10\n";
    QTest::newRow("a POSIX path") << "/dev/ttyS0" << "/dev/ttyS0";
    // clang-format on
}

// Windows names devices without regard to case, and opens COM10 and above
// only with the "\\.\" prefix.
void TestPortInfo::windowsDevicePath()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QCOMPARE(serial::windowsDevicePath(typed), opened);
}

QTEST_GUILESS_MAIN(TestPortInfo)
#include "tst_portinfo.moc"
