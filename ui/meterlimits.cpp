#include "ui/meterlimits.h"

#include "session/checks.h"

namespace ui {

// The console program says them in the same words.
QString valueOutOfRangeText(const engine::ValueOutOfRange &found)
{
    return session::problemText(found);
}

QString valueOutOfRangeText(const engine::LnbValueOutOfRange &found)
{
    return session::problemText(found);
}

}  // namespace ui
