#pragma once

// What became of the serial port, as a record of the transfer log.

#include "engine/transferlog.h"
#include "serial/commportdriver.h"

namespace session {

// Records the port's new state with the component's words before
// translation, which the log's text says in the language in effect when it
// is shown or saved. openedBefore tells an opening from an opening again,
// and is set by the first.
void recordPortState(engine::TransferLog &log, const TCommPortDriver &port, TCommPortDriver::PortState state,
                     bool &openedBefore);

}  // namespace session
