#include "settings/profiletext.h"

#include "settings/codepage.h"
#include "text/ascii.h"

namespace settings {

namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

}  // namespace

std::optional<ProfileText> ProfileText::read(const std::filesystem::path &file)
{
    ProfileText content;
    std::string &text = content.text;
    // Whether the text started with the UTF-8 mark when the first piece
    // came; looked at again once all of it is there.
    std::optional<bool> marked;
    // Taken before the read, so that seenAt is never later than the moment the bytes were seen;
    // timeTells depends on that.
    content.seenAt = durable::clockNow();
    const std::optional<durable::Identity> identity =
        durable::readRegularFile(file, text, [&](std::size_t from, std::size_t to) {
            if (!marked && to >= ini::kUtf8Bom.size())
                marked = std::string_view(text).starts_with(ini::kUtf8Bom);
            ini::findSectionLines(text, from, to, marked.value_or(false) ? ini::kUtf8Bom.size() : 0, content.sections);
        });
    if (!identity)
        return std::nullopt;
    const bool utf16Marked = std::string_view(text).starts_with(kUtf16LeBom);
    if (utf16Marked || isUtf16WithoutMark(text)) {
        content.utf16 = true;
        content.utf16Mark = utf16Marked ? kUtf16LeBom.size() : 0;
        content.raw = std::move(text);
        const std::string &raw = content.raw;
        // An odd last byte makes no unit: it stays in raw but has no character in text.
        const std::size_t units = (raw.size() - content.utf16Mark) / 2;
        text = std::string();
        text.reserve(units + durable::kGrowthRoom);
        text.assign(units, '\0');
        for (std::size_t i = 0; i < units; ++i) {
            const std::size_t at = content.utf16Mark + 2 * i;
            const auto unit = static_cast<char16_t>(static_cast<unsigned char>(raw[at]) |
                                                    static_cast<unsigned char>(raw[at + 1]) << 8);
            // A unit the code page lacks shows as '?' in text only; raw still holds the real one.
            text[i] = static_cast<char>(byteOf(unit).value_or('?'));
        }
        // The offsets found so far count UTF-16 bytes and do not fit the converted text.
        content.sections.clear();
        ini::findSectionLines(text, 0, text.size(), 0, content.sections);
    } else if (marked.value_or(false) != std::string_view(text).starts_with(ini::kUtf8Bom)) {
        content.sections.clear();
        ini::findSectionLines(text, 0, text.size(), ini::kUtf8Bom.size(), content.sections);
    }
    content.identity = identity;
    return content;
}

bool ProfileText::isUtf16WithoutMark(std::string_view bytes)
{
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return false;
    std::string firstLine;
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        const auto low = static_cast<unsigned char>(bytes[at]);
        if (bytes[at + 1] != '\0' || low == 0 || low >= 0x80)
            return false;
        if (low == '\r' || low == '\n')
            break;
        firstLine += static_cast<char>(low);
    }
    if (ini::classify(firstLine, 0, firstLine.size(), firstLine.size()).kind == ini::Line::Kind::Other)
        return false;
    // Its line breaks are whole units. A CR or LF byte in the high half of a
    // unit (U+0Axx, U+0Dxx, outside every 8-bit code page) is a line break of
    // 8-bit text, such as one a write of 8-bit text added: read as UTF-16, the
    // file would lose it.
    for (std::size_t at = 1; at < bytes.size(); at += 2) {
        if (bytes[at] == '\r' || bytes[at] == '\n')
            return false;
    }
    return true;
}

// A time of whole seconds comes from a file system that keeps no finer ones
// (FAT keeps every other second, on Linux too): a change made within that
// step of the time keeps the time the file had. Seen later than the step,
// and a second more for the clocks that stamp the files, any change gives
// the file a later time.
bool ProfileText::timeTells() const
{
    // A file stamped at exactly 100 s is relied on only if seen at 103 s or later; a time with a
    // fraction of a second is relied on at once.
    const std::int64_t coarseStep = 2 * durable::kTimeStepsPerSecond;
    const std::int64_t clockMargin = durable::kTimeStepsPerSecond;
    return !identity || identity->modified % durable::kTimeStepsPerSecond != 0 ||
           seenAt >= identity->modified + coarseStep + clockMargin;
}

// Each answer is remembered under the lower-case name as an index into sections, with
// sections.size() standing for a missing section. The first section of a name wins, and it ends
// where the next section line starts or the text ends.
std::optional<ini::SectionSpan> ProfileText::findSection(std::string_view name)
{
    const std::string lowered = ascii::lowerCase(name);
    std::optional<std::size_t> index;
    for (const auto &[seen, place] : looked) {
        if (seen == lowered) {
            index = place;
            break;
        }
    }
    if (!index) {
        std::size_t place = 0;
        if (ini::isPossibleSectionName(name)) {
            while (place < sections.size() && !ini::isSectionNamed(text, sections[place], lowered))
                ++place;
        } else {
            place = sections.size();
        }
        looked.emplace_back(lowered, place);
        index = place;
    }
    if (*index == sections.size())
        return std::nullopt;
    const std::size_t end = *index + 1 < sections.size() ? sections[*index + 1] : text.size();
    return ini::SectionSpan{sections[*index], end};
}

std::string ProfileText::encoded(std::string_view part) const
{
    if (!utf16)
        return std::string(part);
    std::string bytes;
    bytes.reserve(part.size() * 2);
    for (const char byte : part) {
        const char16_t unit = unicodeOf(static_cast<unsigned char>(byte));
        // Low byte first, the order in which read puts units together.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::size_t ProfileText::fileOffset(std::size_t at) const
{
    // Behind a mark of 2 bytes, character 10 starts at byte 22.
    return utf16 ? utf16Mark + 2 * at : at;
}

// For UTF-16, changed must be the replacement as encoded gives it; otherwise only the edit's own
// replacement is used.
void ProfileText::apply(const ini::Edit &edit, std::string_view changed)
{
    const std::size_t removed = edit.end - edit.begin;
    if (utf16)
        raw.replace(fileOffset(edit.begin), 2 * removed, changed);
    text.replace(edit.begin, removed, edit.replacement);
    for (std::size_t &at : sections) {
        // Replacing 10 to 15 by 8 characters moves a section at 15 to 18. Subtracting first cannot
        // go below zero, as at is no smaller than the edit's end.
        if (at >= edit.end)
            at = at - removed + edit.replacement.size();
    }
    if (edit.newSection) {
        // Added after the shift, so its offset counts in the edited text.
        sections.push_back(*edit.newSection);
        // A missing name was remembered as the old section count, which is now the index of the
        // new section, so a kept entry would find the wrong one.
        looked.clear();
    }
}

}  // namespace settings
