#pragma once

// The entry of the port list in use and the serial-port component that opens
// its device: opened at the start, opened again on request after a failure or
// a loss, and switched at once when the user binds the entry in use to
// another device. Other entries take effect at the next start.

#include "ports/portbindings.h"
#include "serial/portinfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TCommPortDriver;

namespace ports {

class PortInUse {
public:
    using PortLister = std::function<std::vector<serial::PortInfo>()>;

    // lister reads the ports present; tests give their own.
    PortInUse(TCommPortDriver &cpd, PortBindings &bindings, PortLister lister = serial::presentPorts);

    // Makes entry the one in use (without opening it).
    void choose(int entry);
    int entry() const { return entry_; }
    // The device opened or tried for the entry in use.
    QString device() const;
    // The device entry is bound to now.
    QString deviceOf(int entry) const { return bindings_.device(entry); }
    bool isOpen() const;

    // Opens the entry in use with its binding; true when it is open.
    bool open();
    // Leaves the opening of the entry in use for openIfDue(), unless the port
    // is opened or closed before then.
    void openLater();
    // Opens the entry in use as open() does if openLater() asked for it and
    // nothing came first; returns whether it did.
    bool openIfDue();

    struct BindResult {
        bool bound = false;
        // Why the device was not bound, for the user; empty when it was.
        QString reason;
    };
    // Binds device to entry. For the entry in use the port is closed and the
    // device opened at once; when it does not open, the previous binding
    // stays and its port is opened again, unless keepIfNotOpened. The device
    // the entry is bound to already changes nothing.
    BindResult bind(int entry, const QString &device, bool keepIfNotOpened);
    // What a binding did, for the status line.
    QString bindingText(int entry, const QString &device, const BindResult &result) const;

    // The port's state as the component words it; when the port could not be
    // opened, followed by the ports present and where to choose; when it was
    // lost, by how to open it again, then the others present.
    QString stateText() const;
    // The entry chosen in the list and its device, as "COM3 (/dev/ttyUSB0)",
    // when it is an entry other than the one in use, which stays in use
    // until the next start; else nothing.
    QString nextStart(int chosenEntry) const;
    // The serial ports present now, the one in use excepted, with where to choose one.
    QString presentPortsHint() const;

    std::vector<serial::PortInfo> presentPorts() const { return lister_(); }

private:
    // The ports of present other than the one in use, as the user reads them:
    // with their descriptions while those of the first few fit.
    QStringList otherPorts(const std::vector<serial::PortInfo> &present) const;
    QString presentPortsHint(const std::vector<serial::PortInfo> &present) const;

    TCommPortDriver &cpd_;
    PortBindings &bindings_;
    PortLister lister_;
    int entry_ = settings::kPortCount;
};

}  // namespace ports
