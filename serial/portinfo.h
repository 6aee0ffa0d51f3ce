#pragma once

// The serial ports the system has now, with what it tells of each, for the
// port dialog and the status line.

#include <QString>

#include <optional>
#include <vector>

namespace serial {

struct PortInfo {
    QString name;          // "COM12", "ttyUSB0"
    QString device;        // "\\.\COM12", "/dev/ttyUSB0"
    QString stableDevice;  // a name that survives another USB socket (/dev/serial/by-id/...), or empty
    QString description;   // "USB-SERIAL CH340"
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;

    // The device a binding keeps: the stable name where the system has one.
    QString deviceToBind() const { return stableDevice.isEmpty() ? device : stableDevice; }
    // Whether opening path opens this port: its device, its stable name, or
    // a link that leads to it.
    bool isOpenedBy(const QString &path) const;
};

// Read from the system at each call, so that a cable plugged in since the
// start is there.
std::vector<PortInfo> presentPorts();

// Whether two device paths name the same device as the system compares
// names: as they are on POSIX systems; on Windows without regard to case or
// to the "\\.\" prefix.
bool sameDevicePath(const QString &one, const QString &other);

// What to hand Qt Serial Port for a device path, and why the device cannot
// be opened when that is known before trying it.
struct DeviceToOpen {
    QString path;
    // Why it is not tried, in words before translation in the context
    // "TCommPortDriver"; none when the path is to be tried.
    const char *problem = nullptr;
};
DeviceToOpen deviceToOpen(const QString &devicePath);

// A COM port's name in any case ("com10") as the device path Windows opens
// ("\\.\COM10"); any other path as it is. Qt Serial Port adds the prefix only
// to names that start with "COM" in upper case, and Windows opens COM10 and
// above only with it.
QString windowsDevicePath(const QString &name);

// The folder of stable names the system keeps, empty where it keeps none.
QString stableNameFolder();
// The entry of folder that leads to device, or empty; the first by name
// when several do.
QString stableDevicePath(const QString &device, const QString &folder);

}  // namespace serial
