/*
 * Turns transponders and satellites from a scan table into what the meter can store, and matches
 * satellites against the user's filter. Frequencies and symbol rates are rounded to the meter's
 * units first, and both the range test and the search for duplicates use the rounded values, so
 * two table rows that differ only in kilohertz can count as one. pickFour returns indices into the
 * caller's transponders, already tested with meterCanHold, which can go straight to toMeter. The
 * functions keep no state between calls.
 */
#include "scantables/choice.h"

#include "engine/image.h"
#include "text/ascii.h"

#include <algorithm>
#include <array>

namespace scantables {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSeparator(char c)
{
    return c == '-' || c == '_' || c == '+' || c == '.' || c == ' ';
}

bool isUniversalKu(std::int32_t megahertz)
{
    return megahertz >= kUniversalLowestMHz && megahertz <= kUniversalHighestMHz;
}

}  // namespace

std::string meterName(const Satellite &satellite)
{
    const std::string position = satellite.shortPosition();
    std::string name;
    // Bytes outside printable ASCII are dropped, so a letter that UTF-8 writes in several bytes
    // vanishes whole.
    for (const char c : satellite.name) {
        if (c >= 0x20 && c < 0x7F)
            name += ascii::upper(c);
    }
    // The extra 1 is the blank between name and position. The comparison keeps the unsigned
    // subtraction from wrapping when the position leaves no room. With a width of 11 and a
    // position of 3 characters, 7 are left for the name.
    const std::size_t room =
        engine::kSatNameWidth > position.size() + 1 ? engine::kSatNameWidth - position.size() - 1 : 0;
    if (name.size() > room) {
        // Hyphens and blanks go before any letter does, so that the number
        // at the end of "SES-14" stays.
        std::erase_if(name, [](char c) { return c == '-' || c == ' '; });
    }
    // The first character to be cut decides, so it is read before the resize. With room for 7,
    // "ABCDEF123" would lose "23"; as '2' is a digit, the '1' before it goes too and "ABCDEF"
    // stays. "TURKSAT4A" is cut at its '4' and keeps "TURKSAT", since no digit is left at its end.
    if (name.size() > room) {
        // Part of a number would name another satellite: "SES-1" is one.
        const bool insideNumber = isDigit(name[room]);
        name.resize(room);
        while (insideNumber && !name.empty() && isDigit(name.back()))
            name.pop_back();
        while (!name.empty() && isSeparator(name.back()))
            name.pop_back();
    }
    return name.empty() ? position : name + " " + position;
}

std::int32_t frequencyMHz(const Transponder &transponder)
{
    // Adding half a unit rounds to the nearest megahertz: 11747500 kHz gives 11748, 11747499 gives
    // 11747.
    return static_cast<std::int32_t>((transponder.frequencyKHz + 500) / 1000);
}

std::int32_t symbolRateK(const Transponder &transponder)
{
    return static_cast<std::int32_t>((transponder.symbolRate + 500) / 1000);
}

std::string meterPolarisation(Polarisation polarisation)
{
    // The meter knows two letters, so left circular shares H with horizontal and the rest become
    // V.
    return polarisation == Polarisation::Horizontal || polarisation == Polarisation::Left ? "H" : "V";
}

bool meterCanHold(const Transponder &transponder)
{
    // The limits apply after rounding, as toMeter rounds the same way: 499 kHz becomes 0 and is
    // refused, 500 kHz becomes 1.
    const std::int32_t megahertz = frequencyMHz(transponder);
    const std::int32_t kilosymbols = symbolRateK(transponder);
    return megahertz >= 1 && megahertz <= kMeterMaxFrequencyMHz && kilosymbols >= 1 &&
           kilosymbols <= kMeterMaxSymbolRateK;
}

engine::Transponder toMeter(const Transponder &transponder)
{
    // No range is checked here; meterCanHold has to be true first.
    return {frequencyMHz(transponder), meterPolarisation(transponder.polarisation), symbolRateK(transponder)};
}

std::vector<std::size_t> pickFour(std::span<const Transponder> transponders)
{
    constexpr std::size_t kPicks = 4;
    // Higher symbol rate wins, then lower frequency, then the earlier row. The index as last
    // resort leaves no ties, so the unstable std::sort still gives the same order each time.
    const auto better = [&](std::size_t a, std::size_t b) {
        const Transponder &x = transponders[a];
        const Transponder &y = transponders[b];
        if (x.symbolRate != y.symbolRate)
            return x.symbolRate > y.symbolRate;
        if (x.frequencyKHz != y.frequencyKHz)
            return x.frequencyKHz < y.frequencyKHz;
        return a < b;
    };

    std::vector<std::size_t> universal;
    std::vector<std::size_t> others;
    for (std::size_t index = 0; index < transponders.size(); ++index) {
        if (!meterCanHold(transponders[index]))
            continue;
        (isUniversalKu(frequencyMHz(transponders[index])) ? universal : others).push_back(index);
    }
    std::sort(universal.begin(), universal.end(), better);
    std::sort(others.begin(), others.end(), better);

    std::vector<std::size_t> picked;
    const auto sameAsPicked = [&](std::size_t candidate) {
        return std::any_of(picked.begin(), picked.end(), [&](std::size_t chosen) {
            return frequencyMHz(transponders[chosen]) == frequencyMHz(transponders[candidate]) &&
                   meterPolarisation(transponders[chosen].polarisation) ==
                       meterPolarisation(transponders[candidate].polarisation);
        });
    };

    // The best of each band and polarisation first: the lists are in order,
    // so the first of a combination is its best.
    for (const bool highBand : {false, true}) {
        // Two bands times two letters make at most four picks, and no two can be duplicates, as
        // they differ in band or letter. A combination with no transponder leaves its place to the
        // filling below.
        for (const char *letter : {"H", "V"}) {
            const auto found = std::find_if(universal.begin(), universal.end(), [&](std::size_t index) {
                const Transponder &transponder = transponders[index];
                return (frequencyMHz(transponder) >= kUniversalSwitchMHz) == highBand &&
                       meterPolarisation(transponder.polarisation) == letter;
            });
            if (found != universal.end())
                picked.push_back(*found);
        }
    }
    // The places left go to the remaining universal ones by rank, and to the others only when
    // those run out, even if an outsider has a higher symbol rate. A row at 11747600 kHz is passed
    // over when 11748400 kHz with the same letter is picked, as both round to 11748.
    for (const std::vector<std::size_t> *pool : {&universal, &others}) {
        for (const std::size_t index : *pool) {
            if (picked.size() >= kPicks)
                break;
            if (std::find(picked.begin(), picked.end(), index) == picked.end() && !sameAsPicked(index))
                picked.push_back(index);
        }
    }
    // The picks stand in order of choice until here; the result goes by frequency.
    std::sort(picked.begin(), picked.end(), [&](std::size_t a, std::size_t b) {
        if (transponders[a].frequencyKHz != transponders[b].frequencyKHz)
            return transponders[a].frequencyKHz < transponders[b].frequencyKHz;
        return a < b;
    });
    return picked;
}

std::string foldTurkishLetters(std::string_view text)
{
    struct Letter {
        std::string_view utf8;
        char base;
    };
    static constexpr Letter kLetters[] = {
        {"\xC3\x87", 'C'}, {"\xC3\xA7", 'c'}, {"\xC4\x9E", 'G'}, {"\xC4\x9F", 'g'},
        {"\xC4\xB0", 'I'}, {"\xC4\xB1", 'i'}, {"\xC3\x96", 'O'}, {"\xC3\xB6", 'o'},
        {"\xC5\x9E", 'S'}, {"\xC5\x9F", 's'}, {"\xC3\x9C", 'U'}, {"\xC3\xBC", 'u'},
    };
    // A decomposed spelling puts the mark after the base letter; only the
    // marks that make a Turkish letter of that base are dropped.
    struct Mark {
        std::string_view utf8;
        std::string_view bases;
    };
    static constexpr Mark kMarks[] = {
        {"\xCC\x86", "Gg"},    // breve
        {"\xCC\x87", "Ii"},    // dot above
        {"\xCC\x88", "OoUu"},  // diaeresis
        {"\xCC\xA7", "CcSs"},  // cedilla
    };
    std::string folded;
    folded.reserve(text.size());
    while (!text.empty()) {
        std::size_t taken = 0;
        for (const Letter &letter : kLetters) {
            if (text.starts_with(letter.utf8)) {
                folded += letter.base;
                taken = letter.utf8.size();
                break;
            }
        }
        for (const Mark &mark : kMarks) {
            // The base letter was copied in an earlier round, so it is the last character of
            // folded. "u" and a diaeresis give "u", while "a" and a diaeresis keep both, as does a
            // mark at the very start.
            if (taken == 0 && !folded.empty() && text.starts_with(mark.utf8) &&
                mark.bases.find(folded.back()) != std::string_view::npos)
                taken = mark.utf8.size();
        }
        // Whatever matched nothing is copied byte by byte, so other UTF-8 text passes unchanged
        // and each round takes at least one byte.
        if (taken == 0) {
            folded += text.front();
            taken = 1;
        }
        text.remove_prefix(taken);
    }
    return folded;
}

bool matchesFilter(const Satellite &satellite, std::string_view filter)
{
    // Name and filter are folded alike, so either spelling finds the other. Folding comes before
    // lower case because the table's replacements include capitals.
    const std::string name = ascii::lowerCase(foldTurkishLetters(satellite.name));
    const std::array<std::string, 2> positions{ascii::lowerCase(satellite.positionAsWritten),
                                               ascii::lowerCase(satellite.shortPosition())};
    const std::string words = ascii::lowerCase(foldTurkishLetters(filter));
    std::size_t start = 0;
    while (start < words.size()) {
        if (words[start] == ' ' || words[start] == '\t') {
            ++start;
            continue;
        }
        std::size_t end = words.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = words.size();
        const std::string_view word = std::string_view(words).substr(start, end - start);
        // Every word has to match, in the name at any place but in a position only from its start.
        // For "Türksat 4A" at "42E", the filter "turk 42" matches and "turk 2" does not. A filter
        // of blanks alone has no words and matches.
        const bool matches = name.find(word) != std::string::npos ||
                             std::any_of(positions.begin(), positions.end(),
                                         [&](const std::string &position) { return position.starts_with(word); });
        if (!matches)
            return false;
        start = end;
    }
    return true;
}

}  // namespace scantables
