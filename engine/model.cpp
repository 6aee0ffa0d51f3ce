/*
 * Packs an LNB's oscillator frequency and 22 kHz tone mode into one word, takes them apart again,
 * and finds the preset that matches an LNB's three numbers.
 */
#include "engine/model.h"

namespace engine {

namespace LnbWord {

std::int32_t encode(std::int32_t lof, Tone22k mode)
{
    switch (mode) {
    // 9750 with ON gives 9750 + 16384 = 26134, from which lof() and mode() recover both parts.
    case Tone22k::On: return lof | kToneOnBit;
    case Tone22k::Auto: return lof | kToneAutoBit;
    case Tone22k::Off: break;
    }
    return lof & kLofMask;
}

std::int32_t lof(std::int32_t word)
{
    return word & kLofMask;
}

Tone22k mode(std::int32_t word)
{
    if (word & kToneOnBit)
        return Tone22k::On;
    if (word & kToneAutoBit)
        return Tone22k::Auto;
    return Tone22k::Off;
}

}  // namespace LnbWord

std::optional<int> findMduPreset(std::int32_t lowLof, std::int32_t switchFreq, std::int32_t highLof)
{
    for (int index = 0; index < static_cast<int>(kMduPresets.size()); ++index) {
        const MduPreset &preset = kMduPresets[static_cast<std::size_t>(index)];
        // A tone bit in the low-LOF word prevents a match: 9550 with ON is 25934, not MDU2.
        if (preset.lowLof == lowLof && preset.switchFreq == switchFreq && preset.highLof == highLof)
            return index;
    }
    return std::nullopt;
}

}  // namespace engine
