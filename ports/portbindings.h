#pragma once

// Which device each entry COM1 to COM8 of the port list opens, and which
// entries the user bound during this run, which the close writes to
// config.dat.

#include "settings/configfile.h"

#include <QString>

namespace ports {

class PortBindings {
public:
    PortBindings() = default;
    explicit PortBindings(const settings::PortMap &loaded) : devices_(loaded) {}

    static bool isEntry(int entry) { return entry >= 1 && entry <= settings::kPortCount; }
    static QString defaultDevice(int entry);
    // Why config.dat could not give device back whole at the next start, in
    // words for the user; empty when it can, so that what is bound is what
    // the next start opens.
    static QString unkeptReason(const QString &device);

    QString device(int entry) const;
    // Binds an entry to a device; binding it back to its default device
    // later drops it from config.dat.
    void bind(int entry, const QString &device);
    const settings::PortMapEdits &edits() const { return edits_; }

private:
    settings::PortMap devices_{};
    settings::PortMapEdits edits_{};
};

}  // namespace ports
