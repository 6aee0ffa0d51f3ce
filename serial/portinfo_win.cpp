#include "serial/portinfo.h"

namespace serial {

namespace {

// "COM12" from "\\.\COM12", so that both spellings name the same port.
QString withoutDevicePrefix(const QString &path)
{
    const QString prefix = QStringLiteral("\\\\.\\");
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

}  // namespace

bool PortInfo::isOpenedBy(const QString &path) const
{
    return sameDevicePath(path, device);
}

bool sameDevicePath(const QString &one, const QString &other)
{
    // Windows device names ignore case.
    return withoutDevicePrefix(one).compare(withoutDevicePrefix(other), Qt::CaseInsensitive) == 0;
}

DeviceToOpen deviceToOpen(const QString &devicePath)
{
    return {windowsDevicePath(devicePath), {}};
}

QString stableNameFolder()
{
    // A COM number stays with its adapter on Windows; there is no other name.
    return {};
}

QString stableDevicePath(const QString &, const QString &)
{
    return {};
}

}  // namespace serial
