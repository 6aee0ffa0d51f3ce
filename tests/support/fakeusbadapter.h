#pragma once

// USB serial adapters that are not there, for a program a test starts; root
// only, so a test skips when fakeUsbAdaptersPossible() is false.
//   fakeUsbAdapters({adapter, ...}) + the program's command
// runs the program in a mount namespace where udev and sysfs list each adapter
// with its texts and ids, and where /dev/<port> and its by-id name,
// /dev/serial/by-id/usb-<manufacturer>_<product>[_<serial>]-if00-port0 (blanks
// as _, the ids for absent texts), open its device, e.g. the virtual meter's.
// The machine's own serial ports are hidden, and the lock files of ports
// opened in there stay in there, since other tests' adapters may bear the same
// names; the program gets SYSTEMD_DEVICE_VERIFY_SYSFS=0. Its process id is
// the program's; while it runs,
//   changeFakeUsbAdapters(id, {port, ...}, {adapter, ...}) [+ a command]
// unplugs and plugs adapters in there, then runs the command in there. An
// unplug does not cut an open line: end the device's other side. A change of
// user goes after fakeUsbAdapters(...). Exit code 125: a wrong adapter, or no
// namespace. Needs FAKE_USB_ADAPTER_SCRIPT, the path of fakeusbadapter.sh.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

struct FakeUsbAdapter {
    QString port = QStringLiteral("ttyUSB0");   // ttyUSB<n>
    QString device;                             // what /dev/<port> opens; it must exist when plugged
    QString vendorId = QStringLiteral("1a86");  // four lowercase hex digits
    QString productId = QStringLiteral("7523");
    QString manufacturer;  // empty: the adapter has no such string
    QString product;
    QString serial;
};

namespace fakeusb {

inline QStringList options(const QList<FakeUsbAdapter> &adapters)
{
    QStringList options;
    for (const FakeUsbAdapter &adapter : adapters) {
        options << QStringLiteral("--port") << adapter.port << QStringLiteral("--device") << adapter.device
                << QStringLiteral("--vendor-id") << adapter.vendorId << QStringLiteral("--product-id")
                << adapter.productId;
        if (!adapter.manufacturer.isEmpty())
            options << QStringLiteral("--manufacturer") << adapter.manufacturer;
        if (!adapter.product.isEmpty())
            options << QStringLiteral("--product") << adapter.product;
        if (!adapter.serial.isEmpty())
            options << QStringLiteral("--serial") << adapter.serial;
    }
    return options;
}

}  // namespace fakeusb

// The command to put before a program's own, which follows it.
inline QStringList fakeUsbAdapters(const QList<FakeUsbAdapter> &adapters)
{
    return QStringList{QStringLiteral("bash"), QStringLiteral(FAKE_USB_ADAPTER_SCRIPT)} << fakeusb::options(adapters)
                                                                                        << QStringLiteral("--");
}

// The command that unplugs the ports named, then plugs the adapters given,
// in the namespace of a running program; a command to run in there, such as
// one that lists the ports then, may follow it.
inline QStringList changeFakeUsbAdapters(qint64 programId, const QStringList &unplug,
                                         const QList<FakeUsbAdapter> &plug = {})
{
    QStringList command{QStringLiteral("bash"), QStringLiteral(FAKE_USB_ADAPTER_SCRIPT), QStringLiteral("--in"),
                        QString::number(programId)};
    for (const QString &port : unplug)
        command << QStringLiteral("--unplug") << port;
    return command << fakeusb::options(plug) << QStringLiteral("--");
}

// Whether this process may make the mount namespace: root only.
inline bool fakeUsbAdaptersPossible()
{
    return ::geteuid() == 0 && QProcess::execute(QStringLiteral("unshare"), {"--mount", "true"}) == 0;
}
