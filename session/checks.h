#pragma once

// Send's checks on a configuration, before any frame goes out: every value
// the meter would get as another number, as data, and their words in one
// place.

#include "engine/image.h"
#include "engine/model.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace session {

struct CheckResult {
    // Transponders in slot order, then LNBs 2 to 4 in theirs.
    std::vector<engine::ValueOutOfRange> transponders;
    std::vector<engine::LnbValueOutOfRange> lnbs;

    bool passed() const { return transponders.empty() && lnbs.empty(); }
    friend bool operator==(const CheckResult &, const CheckResult &) = default;
};

// Every problem: nothing is sent while there is one. Presets always pass.
CheckResult checkConfiguration(const engine::Configuration &config);

// "SAT1 TP2 frequency 40000 is more than the meter holds (32767)", as the
// window says it.
QString problemText(const engine::ValueOutOfRange &found);
// "LNB2 switch frequency 99999 is more than the meter holds (65535)"; a
// stored low-LOF word is named as one, since its 22 kHz bits count.
QString problemText(const engine::LnbValueOutOfRange &found);
// Each problem's words, in the order of the result.
QStringList problemTexts(const CheckResult &result);

}  // namespace session
