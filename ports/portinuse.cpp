/*
 * Opens the device bound to the entry in use through the serial driver, and words the outcome for
 * the status line. The device is looked up in the bindings each time it is needed, so a change
 * there takes effect at the next open. A new binding for the entry in use is tried at once and can
 * be rolled back; one for another entry is only recorded. When the port is lost or fails to open,
 * the ports then present are listed and added to the text as hints.
 */
#include "ports/portinuse.h"

#include "serial/commportdriver.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace ports {

namespace {

// The default n of -1 means the text has no plural; a count of 0 or more picks the plural form and
// fills %n.
QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("ports::PortInUse", text, nullptr, n);
}

// Enough names for one line of the status line; their descriptions are
// shown while the names with them take about a line, at most.
constexpr qsizetype kNamesShown = 3;
constexpr qsizetype kNamesRoom = 72;

QString described(const serial::PortInfo &port)
{
    return port.description.isEmpty() ? port.name : QStringLiteral("%1 (%2)").arg(port.name, port.description);
}

}  // namespace

PortInUse::PortInUse(TCommPortDriver &cpd, PortBindings &bindings, PortLister lister)
    : cpd_(cpd), bindings_(bindings), lister_(std::move(lister))
{
}

void PortInUse::choose(int entry)
{
    entry_ = entry;
    // The driver refuses a name while its port is open or due to open; open() and openLater() set
    // it again after disconnecting.
    cpd_.SetPortName(device());
}

QString PortInUse::device() const
{
    return bindings_.device(entry_);
}

bool PortInUse::isOpen() const
{
    return cpd_.Connected();
}

bool PortInUse::open()
{
    // Disconnecting comes first because it also cancels a pending request, and either an open port
    // or a request would make SetPortName() refuse the new device.
    cpd_.Disconnect();
    cpd_.SetPortName(device());
    const bool opened = cpd_.Connect();
    cpd_.SetDTR(true);
    return opened;
}

void PortInUse::openLater()
{
    cpd_.Disconnect();
    // The name must be set before ConnectLater(), since a pending request blocks it.
    cpd_.SetPortName(device());
    cpd_.ConnectLater();
}

bool PortInUse::openIfDue()
{
    if (!cpd_.ConnectDue())
        return false;
    open();
    // True means an attempt was made, even if the port did not open.
    return true;
}

PortInUse::BindResult PortInUse::bind(int entry, const QString &device, bool keepIfNotOpened)
{
    if (device.trimmed().isEmpty())
        return {false, tr("no device given")};
    if (const QString reason = PortBindings::unkeptReason(device); !reason.isEmpty())
        return {false, reason};
    const QString previous = bindings_.device(entry);
    if (serial::sameDevicePath(device, previous))
        return {true, {}};
    bindings_.bind(entry, device);
    if (entry != entry_)
        return {true, {}};

    // open() stands first so that the device is tried even when keepIfNotOpened is set.
    if (open() || keepIfNotOpened)
        return {true, {}};
    // Read before the previous device is reopened, which replaces the driver's state text.
    const QString reason = cpd_.StateText();
    bindings_.bind(entry, previous);
    open();
    return {false, reason};
}

QString PortInUse::bindingText(int entry, const QString &device, const BindResult &result) const
{
    if (!result.bound)
        return tr("%1; %2 was not bound: %3").arg(stateText(), device, result.reason);
    if (entry == entry_)
        return stateText();
    return tr("%1; COM%2 now opens %3").arg(stateText()).arg(entry).arg(device);
}

QString PortInUse::nextStart(int chosenEntry) const
{
    if (!PortBindings::isEntry(chosenEntry) || chosenEntry == entry_)
        return {};
    return QStringLiteral("COM%1 (%2)").arg(chosenEntry).arg(bindings_.device(chosenEntry));
}

QString PortInUse::stateText() const
{
    switch (cpd_.State()) {
    case TCommPortDriver::PortState::OpenFailed:
        return QStringLiteral("%1; %2").arg(cpd_.StateText(), presentPortsHint());
    case TCommPortDriver::PortState::Lost: {
        // A port that was open most likely comes back where it was: Open
        // again is named before the others present.
        const std::vector<serial::PortInfo> present = lister_();
        if (otherPorts(present).isEmpty())
            return tr("%1; plug it back in and press F5 (Port > Open again)").arg(cpd_.StateText());
        return tr("%1; plug it back in and press F5 (Port > Open again), or choose another: %2")
            .arg(cpd_.StateText(), presentPortsHint(present));
    }
    case TCommPortDriver::PortState::Open:
    case TCommPortDriver::PortState::Closed: break;
    }
    return cpd_.StateText();
}

QStringList PortInUse::otherPorts(const std::vector<serial::PortInfo> &present) const
{
    QStringList names;
    QStringList plain;
    for (const serial::PortInfo &port : present) {
        if (port.isOpenedBy(device()))
            continue;
        names << described(port);
        plain << port.name;
    }
    // Only the first three names are measured, separators included: at 72 characters the
    // descriptions stay, at 73 every name goes plain. The full list is returned either way.
    const QStringList shown = names.first(std::min(names.size(), kNamesShown));
    return shown.join(QStringLiteral(", ")).size() <= kNamesRoom ? names : plain;
}

QString PortInUse::presentPortsHint() const
{
    return presentPortsHint(lister_());
}

QString PortInUse::presentPortsHint(const std::vector<serial::PortInfo> &present) const
{
    QStringList names = otherPorts(present);
    if (names.isEmpty()) {
        return present.empty() ? tr("no serial port is present: plug in the meter, then right-click the port list")
                               : tr("no other serial port is present: plug in the meter, then right-click the port "
                                    "list");
    }
    if (names.size() > kNamesShown) {
        // Counted before the list is cut: five ports give three names and "2 more".
        const qsizetype more = names.size() - kNamesShown;
        names = names.first(kNamesShown);
        names << tr("%n more", static_cast<int>(more));
    }
    return tr("present: %1: right-click the port list to use it").arg(names.join(QStringLiteral(", ")));
}

}  // namespace ports
