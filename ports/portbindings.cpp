/*
 * Holds the device of each port-list entry and, next to it, the edits that bind records, and tells
 * beforehand whether a path would survive config.dat. bind checks neither the entry nor the path,
 * so isEntry and unkeptReason are for the caller to ask first.
 */
#include "ports/portbindings.h"

#include "settings/inirules.h"
#include "settings/profilefile.h"

#include <QCoreApplication>

#include <string>

namespace ports {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ports::PortBindings", text);
}

}  // namespace

QString PortBindings::defaultDevice(int entry)
{
    return QString::fromStdString(settings::defaultDevicePath(entry));
}

QString PortBindings::unkeptReason(const QString &device)
{
    // The file's own reading rules decide, so that the two cannot drift apart.
    const std::string value = device.toStdString();
    if (value.find_first_of("\r\n") != std::string::npos)
        return tr("config.dat keeps a device path on one line, and this one has a line break");
    // The length is counted in UTF-8 bytes, so a letter outside ASCII counts more than once.
    if (value.size() > settings::ProfileFile::kMaxValueLength) {
        return tr("config.dat keeps at most %1 characters of a device path, and this one has %2")
            .arg(settings::ProfileFile::kMaxValueLength)
            .arg(value.size());
    }
    // The empty test comes first because front and back need at least one character.
    if (!value.empty() && (settings::ini::isBlank(value.front()) || settings::ini::isBlank(value.back())))
        return tr("config.dat drops the blanks at the ends of a device path");
    if (settings::ini::unquote(value) != value)
        return tr("config.dat drops the quotes around a device path");
    return {};
}

QString PortBindings::device(int entry) const
{
    return QString::fromStdString(devices_[entry]);
}

void PortBindings::bind(int entry, const QString &device)
{
    devices_[entry] = device.toStdString();
    // Only entries bound here get an edit; devices passed to the constructor do not.
    edits_[entry] = devices_[entry];
}

}  // namespace ports
