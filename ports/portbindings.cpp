#include "ports/portbindings.h"

namespace ports {

QString PortBindings::defaultDevice(int entry)
{
    return QString::fromStdString(settings::defaultDevicePath(entry));
}

QString PortBindings::device(int entry) const
{
    return QString::fromStdString(devices_[entry]);
}

void PortBindings::bind(int entry, const QString &device)
{
    devices_[entry] = device.toStdString();
    edits_[entry] = devices_[entry];
}

}  // namespace ports
