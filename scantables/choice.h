#pragma once

// What the program makes of a table for the meter: the satellite's name in
// its 11 characters, the transponders in the meter's own units, the four
// that test a dish on a universal LNB, and the filter of the satellite list.

#include "engine/model.h"
#include "scantables/scantable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scantables {

// The universal Ku-band LNB: 10700 to 12750 MHz, its high band from 11700 MHz.
inline constexpr std::int32_t kUniversalLowestMHz = 10700;
inline constexpr std::int32_t kUniversalSwitchMHz = 11700;
inline constexpr std::int32_t kUniversalHighestMHz = 12750;

// The meter keeps a frequency in 15 bits and a symbol rate in 16.
inline constexpr std::int32_t kMeterMaxFrequencyMHz = 0x7FFF;
inline constexpr std::int32_t kMeterMaxSymbolRateK = 0xFFFF;

// The name the satellite gets in the meter: the file's name in upper case, a
// space, the position without trailing zeros ("Turksat-42.0E" gives
// "TURKSAT 42E"), at most 11 characters. A longer one keeps its position whole
// and shortens the name: first its hyphens and blanks go ("SES-14-47.5W"
// gives "SES14 47.5W"), then its end, never leaving part of a number
// ("AMC-21-124.9W" gives "AMC 124.9W", not "AMC2"), nor a separator at the
// end. Characters outside printable ASCII are left out. Several files may
// give one name ("Eutelsat-16A-16.0E" and "EutelsatW2-16E").
std::string meterName(const Satellite &satellite);

// Frequency and symbol rate rounded to whole MHz and kS/s, half up.
std::int32_t frequencyMHz(const Transponder &transponder);
std::int32_t symbolRateK(const Transponder &transponder);

// "H" or "V": the meter switches a circular LNB the same way, LEFT as "H" and
// RIGHT as "V".
std::string meterPolarisation(Polarisation polarisation);

// Whether the meter can hold the transponder's frequency and symbol rate.
bool meterCanHold(const Transponder &transponder);

// The transponder as the meter holds it.
engine::Transponder toMeter(const Transponder &transponder);

// The indices of up to four transponders to test a dish with, in frequency
// order. Among those the meter can hold, from 10700 to 12750 MHz: the highest
// symbol rate in each of the four combinations of band (below or from 11700
// MHz) and polarisation letter; where a combination has none, the next
// highest symbol rates of that range fill up; where the range holds fewer
// than four, the highest of the others. A tie goes to the lower frequency,
// then to the one earlier in the file; a transponder whose frequency in MHz
// and polarisation letter equal one already chosen is not chosen again.
std::vector<std::size_t> pickFour(std::span<const Transponder> transponders);

// UTF-8 text with the Turkish letters written as their ASCII base letters,
// case kept: Ç Ğ İ Ö Ş Ü as C G I O S U, ç ğ ı ö ş ü as c g i o s u,
// also when spelt as the base letter followed by its combining mark. The
// tables name their satellites in ASCII, and a user with a Turkish keyboard
// types "Türksat" or "İntelsat". Every other byte stays as it is.
std::string foldTurkishLetters(std::string_view text);

// Whether every word of the filter matches the satellite, letters in any
// case and Turkish letters folded: a word matches when the name contains it
// or either spelling of the position begins with it ("turk", "42", "19.2",
// "42e", "türk"). No words match all.
bool matchesFilter(const Satellite &satellite, std::string_view filter);

}  // namespace scantables
