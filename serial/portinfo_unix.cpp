#include "serial/portinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <climits>

namespace serial {

namespace {

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Qt Serial Port keeps other programs off a port with the lock file
// "LCK.." followed by the path, without "/dev/" and with "_" for each "/",
// in a folder such as /var/lock. A name longer than the file system takes
// makes the lock, and with it the open, fail as if permission were lacking.
bool lockFileNameFits(const QString &path)
{
    QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return (QStringLiteral("LCK..") + name).toLocal8Bit().size() <= NAME_MAX;
}

// Where Qt Serial Port looks for a device named by path or by a name in /dev.
QString systemLocation(const QString &devicePath)
{
    const bool path = devicePath.startsWith(QLatin1Char('/')) || devicePath.startsWith(QLatin1String("./")) ||
                      devicePath.startsWith(QLatin1String("../"));
    return path ? devicePath : QStringLiteral("/dev/") + devicePath;
}

const char *noSuchDevice()
{
    return QT_TRANSLATE_NOOP("TCommPortDriver", "no such device");
}

bool isMissing(const QString &devicePath)
{
    struct stat status;
    return ::stat(systemLocation(devicePath).toLocal8Bit().constData(), &status) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

}  // namespace

bool sameDevicePath(const QString &one, const QString &other)
{
    return one == other;
}

DeviceToOpen deviceToOpen(const QString &devicePath)
{
    // Said before Qt Serial Port is asked, which would first write its lock
    // file and sync it to disk: most starts find no adapter behind the port.
    if (isMissing(devicePath))
        return {devicePath, noSuchDevice()};
    if (lockFileNameFits(devicePath))
        return {devicePath, {}};
    const QFileInfo file(devicePath);
    if (!file.exists())
        return {devicePath, noSuchDevice()};
    // A long link opens its device by the path it leads to, which locks the same device.
    const QString resolved = file.canonicalFilePath();
    if (!resolved.isEmpty() && lockFileNameFits(resolved))
        return {resolved, {}};
    return {devicePath, QT_TRANSLATE_NOOP("TCommPortDriver", "its path is too long for the lock file that keeps other "
                                                             "programs off the port: bind it by a shorter path")};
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
