#pragma once

// What the window says while an upload waits too long for the meter, so that
// the user knows it is stuck and what to do, rather than watching a bar that
// does not move.

#include "engine/stallwatch.h"

#include <QString>

namespace ui {

// "sending slot 12 of 63: no answer from the meter for 2 s; check the cable
// and the meter, then press Send to start over", with "; 3 damaged answers
// ignored" when some came.
QString stallText(const engine::Stall &stall);

}  // namespace ui
