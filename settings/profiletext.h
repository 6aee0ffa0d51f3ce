#pragma once

// The text of an INI file as last read or written, kept between the keys of
// a load or save, with where its sections start.

#include "settings/durablefile.h"
#include "settings/inirules.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace settings {

// A file in UTF-16 is kept as it is, beside its text in the program's code
// page, one byte for each UTF-16 unit, so that a line's place in the one
// gives its place in the other and the lines the program does not change
// keep every character.
struct ProfileText {
    std::string text;
    bool utf16 = false;
    std::string raw;  // the UTF-16 file's own bytes
    // The size of the UTF-16 file's byte-order mark: 0 for a file written
    // without one, which stays without.
    std::size_t utf16Mark = 0;
    // Where each section line begins in text, in order; 8 bytes a section
    // whatever the file's other lines, so that memory follows the file's
    // size, and held in blocks, so that it grows without being copied.
    std::deque<std::size_t> sections;
    // The file on disk that text stands for; nothing when there was none.
    std::optional<durable::Identity> identity;
    // A moment, as a file time, no later than the one at which identity was
    // taken from the file.
    std::int64_t seenAt = 0;
    // Sections looked up so far, by name in lower case, with their place in
    // sections (sections.size() when missing): a load or save asks for a few
    // sections many times, and a file may hold very many.
    std::vector<std::pair<std::string, std::size_t>> looked;
    std::optional<durable::WriteCheck> lastCheck;

    // The file read, its section lines found on the way; nothing when it is
    // not a regular file or cannot be read. A file is UTF-16 LE when it
    // starts with that byte-order mark, or, without one, when
    // isUtf16WithoutMark() says so.
    static std::optional<ProfileText> read(const std::filesystem::path &file);

    // UTF-16 LE written without its byte-order mark, by a script or an
    // editor that drops it: an even length, a first line of ASCII
    // characters, each followed by a zero byte, that is a section or a key,
    // and no CR or LF byte but as the low half of a unit. 8-bit text has no
    // zero bytes between its characters, and its line breaks are single bytes.
    static bool isUtf16WithoutMark(std::string_view bytes);

    // Whether a change made to the file since it was seen would show in its
    // modification time.
    bool timeTells() const;

    // The lines of the first section of that name; nothing when there is none.
    std::optional<ini::SectionSpan> findSection(std::string_view name);

    // Where the text's first line begins, after a byte-order mark.
    std::size_t firstLine() const { return ini::firstLine(text, utf16); }

    // The bytes of the file, and text in the file's own encoding.
    std::string_view bytes() const { return utf16 ? std::string_view(raw) : std::string_view(text); }
    std::string encoded(std::string_view part) const;
    // Where a place in text is in the file's bytes.
    std::size_t fileOffset(std::size_t at) const;

    // Takes in an edit whose bytes, encoded as changed, are now on disk.
    void apply(const ini::Edit &edit, std::string_view changed);
};

}  // namespace settings
