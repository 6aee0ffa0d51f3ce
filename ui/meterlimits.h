#pragma once

// What the window says of a transponder or LNB value the meter cannot hold,
// which stops a Send before any frame goes out.

#include "engine/image.h"

#include <QString>

namespace ui {

// "SAT1 TP2 frequency 40000 is more than the meter holds (32767)".
QString valueOutOfRangeText(const engine::ValueOutOfRange &found);
// "LNB2 switch frequency 99999 is more than the meter holds (65535)".
QString valueOutOfRangeText(const engine::LnbValueOutOfRange &found);

}  // namespace ui
