/*
 * Turns a COM port name into a device path and takes a fresh snapshot of the ports Qt reports. The
 * platform's stableNameFolder and stableDevicePath supply the stable link for each port.
 */
#include "serial/portinfo.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

namespace serial {

QString windowsDevicePath(const QString &name)
{
    static const QRegularExpression comPort(QRegularExpression::anchoredPattern(QStringLiteral("COM([0-9]+)")),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comPort.match(name);
    // The pattern must match the whole name, so a path that already has the prefix comes back
    // unchanged and a second call does no harm.
    return match.hasMatch() ? QStringLiteral("\\\\.\\COM") + match.captured(1) : name;
}

std::vector<PortInfo> presentPorts()
{
    std::vector<PortInfo> ports;
    const QString folder = stableNameFolder();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PortInfo port;
        port.name = info.portName();
        port.device = info.systemLocation();
        port.stableDevice = folder.isEmpty() ? QString() : stableDevicePath(port.device, folder);
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        // Left without a value when the system reports none, since Qt would return 0, which reads
        // like a real identifier.
        if (info.hasVendorIdentifier())
            port.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            port.productId = info.productIdentifier();
        ports.push_back(port);
    }
    return ports;
}

}  // namespace serial
