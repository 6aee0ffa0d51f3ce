#pragma once

// Which device a run opens: an entry of the port list (COM1 to COM8) opens the
// device config.dat binds it to, as the window opens it; anything else is a
// device, taken as the Serial ports dialog takes a typed one.

#include "session/configdat.h"

#include <QString>

#include <optional>

namespace session {

struct PortChoice {
    QString port;    // "COM3" for an entry, else the device as given
    QString device;  // what is opened: "/dev/ttyUSB0", "\\.\COM12", "COM12"
    int entry = 0;   // 1 to 8 for an entry of the port list, else 0
    friend bool operator==(const PortChoice &, const PortChoice &) = default;
};

// given is what the user named, or nothing for the entry config.dat has
// chosen (COMPORT/PORT), which is COM8 when PORT selects none, as at the
// window's start. An entry's name is taken in any case ("com3").
PortChoice choosePort(const std::optional<QString> &given, const ConfigDat::Loaded &configDat);

}  // namespace session
