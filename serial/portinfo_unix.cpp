#include "serial/portinfo.h"

#include <QDir>
#include <QFileInfo>

namespace serial {

namespace {

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

}  // namespace

bool sameDevicePath(const QString &one, const QString &other)
{
    return one == other;
}

bool PortInfo::isOpenedBy(const QString &path) const
{
    if (path == device || (!stableDevice.isEmpty() && path == stableDevice))
        return true;
    const QString target = canonical(path);
    return !target.isEmpty() && target == canonical(device);
}

QString stableNameFolder()
{
    // udev's links by the adapter's maker, model and serial number.
    return QStringLiteral("/dev/serial/by-id");
}

QString stableDevicePath(const QString &device, const QString &folder)
{
    const QString target = canonical(device);
    if (target.isEmpty())
        return {};
    const QDir names(folder);
    for (const QString &name : names.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (canonical(names.filePath(name)) == target)
            return names.filePath(name);
    }
    return {};
}

}  // namespace serial
