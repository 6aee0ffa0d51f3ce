// The settings file's reader and writer on real files: any starting content
// (8-bit text, or UTF-16 LE after its byte-order mark or without one), then writes of new
// values, writes of what a key reads as (a save after a load), removals of
// keys, and fresh opens of the file, in any order. A reader kept
// here, written from the reading rules alone, says what every key reads as;
// after a write the key written must read as the rules read the value written,
// and every other key as it did before, both through the ProfileFile and in
// the bytes on disk. A removal takes one stretch of bytes out of the file and
// nothing else, after which the key reads as its next copy in the section, if
// any; with nothing to remove the file stays as it was, and is not made.
// No temporary file may be left beside the target.
//
// The files live in a folder of their own under $VELMORA_FUZZ_TMPDIR, or
// /dev/shm when that is missing: the writer flushes and renames on every key,
// which a memory file system makes cheap.

#include "settings/codepage.h"
#include "settings/error.h"
#include "settings/profilefile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using Value = std::optional<std::string>;

// ---- The reading rules, as plainly as they can be put ----------------------

constexpr std::size_t kValueLimit = 2047;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string &text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string lowerCase(std::string_view text)
{
    std::string result(text);
    for (char &c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    }
    return result;
}

bool sameName(std::string_view a, std::string_view b)
{
    return lowerCase(a) == lowerCase(b);
}

// A value as read: blanks around it dropped, then one pair of matching
// enclosing quotes, and only the first 2047 characters seen.
std::string asRead(const std::string &rawValue)
{
    std::string value = trimmed(rawValue);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, std::min(value.size(), kValueLimit));
}

// What a key reads as once value has been written to it: a value is written
// only up to its first line break, and reads back as written, whatever
// blanks or quotes are at its ends, unless it is longer than a read sees.
std::string asReadAfterWriting(const std::string &value)
{
    const std::string line = value.substr(0, value.find_first_of("\r\n"));
    return line.size() <= kValueLimit ? line : asRead(line);
}

// Lines end at CR LF, LF or CR; a UTF-8 byte-order mark at the very start
// belongs to no line.
std::vector<std::string> linesOf(std::string text)
{
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// What the rules find in a file: for each section line, its name and its
// keys in order, each with its value as read.
struct Key {
    std::string name;
    std::string value;  // as read
    std::string held;   // the whole value the line holds: blanks and one pair of quotes aside
    std::string text;   // what the line holds after its "=", blanks at the ends aside
};

struct Section {
    std::string name;
    std::vector<Key> keys;
};

// Blank lines and comments (";" first) are nothing; "[" first makes a
// section line, named up to the first "]"; any other line with "=" is a key,
// and belongs to the section above it, if any.
std::vector<Section> referenceParse(const std::string &text)
{
    std::vector<Section> sections;
    for (const std::string &raw : linesOf(text)) {
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            sections.push_back({trimmed(close == std::string::npos ? line.substr(1) : line.substr(1, close - 1)), {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!sections.empty() && equals != std::string::npos) {
            const std::string raw = line.substr(equals + 1);
            std::string held = trimmed(raw);
            if (held.size() >= 2 && (held.front() == '"' || held.front() == '\'') && held.back() == held.front())
                held = held.substr(1, held.size() - 2);
            sections.back().keys.push_back({trimmed(line.substr(0, equals)), asRead(raw), held, trimmed(raw)});
        }
    }
    return sections;
}

// Only the first section of a name is read, and the first key of a name in it.
const Key *referenceKey(const std::vector<Section> &sections, std::string_view section, std::string_view key)
{
    for (const Section &candidate : sections) {
        if (!sameName(candidate.name, section))
            continue;
        for (const Key &entry : candidate.keys) {
            if (sameName(entry.name, key))
                return &entry;
        }
        return nullptr;
    }
    return nullptr;
}

Value referenceRead(const std::vector<Section> &sections, std::string_view section, std::string_view key)
{
    const Key *entry = referenceKey(sections, section, key);
    return entry ? Value(entry->value) : std::nullopt;
}

// What a key reads as once the copy of it that is read has been removed: the
// next copy of that name in the same section, if any.
Value referenceReadAfterRemoval(const std::vector<Section> &sections, std::string_view section, std::string_view key)
{
    for (const Section &candidate : sections) {
        if (!sameName(candidate.name, section))
            continue;
        bool first = true;
        for (const Key &entry : candidate.keys) {
            if (!sameName(entry.name, key))
                continue;
            if (!first)
                return entry.value;
            first = false;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- Reporting ---------------------------------------------------------------

std::string shown(const Value &value)
{
    if (!value)
        return "(missing)";
    std::string text = "\"";
    for (const char c : value->substr(0, 120)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    text += value->size() > 120 ? "\"... (" + std::to_string(value->size()) + " bytes)" : "\"";
    return text;
}

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

// ---- The files -----------------------------------------------------------------

// A folder of this process's own, removed when the process ends normally.
// A crash leaves it behind, so the folders of processes that are gone are
// removed at the start.
class Folder {
public:
    Folder()
    {
        const char *base = std::getenv("VELMORA_FUZZ_TMPDIR");
        std::error_code error;
        fs::path parent = base && *base ? fs::path(base) : fs::path("/dev/shm");
        if (!fs::is_directory(parent, error))
            parent = fs::temp_directory_path();
        removeLeftovers(parent);
        path_ = parent / (std::string(kPrefix) + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~Folder()
    {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path &path() const { return path_; }

private:
    static constexpr std::string_view kPrefix = "fuzz_profilefile.";

    static void removeLeftovers(const fs::path &parent)
    {
        std::error_code error;
        for (auto it = fs::directory_iterator(parent, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (!name.starts_with(kPrefix))
                continue;
            const std::string pid = name.substr(kPrefix.size());
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) {
                std::error_code ignored;
                fs::remove_all(it->path(), ignored);
            }
        }
    }

    fs::path path_;
};

std::string contentOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::string_view kUtf16Mark = "\xFF\xFE";

bool isMarkedUtf16(const std::string &content)
{
    return content.rfind(kUtf16Mark, 0) == 0;
}

// UTF-16 LE without its mark: an even length, a first line of ASCII
// characters, each followed by a zero byte, that is a section line or a key
// line, and no CR or LF byte at an odd place, where it would be the high
// half of a unit.
bool isUnmarkedUtf16(const std::string &content)
{
    if (content.size() < 4 || content.size() % 2 != 0)
        return false;
    std::string line;
    for (std::size_t at = 0; at < content.size(); at += 2) {
        const auto low = static_cast<unsigned char>(content[at]);
        if (content[at + 1] != '\0' || low == 0 || low >= 0x80)
            return false;
        if (low == '\r' || low == '\n')
            break;
        line += static_cast<char>(low);
    }
    line = trimmed(line);
    if (line.empty() || line[0] == ';' || (line[0] != '[' && line.find('=') == std::string::npos))
        return false;
    for (std::size_t at = 1; at < content.size(); at += 2) {
        if (content[at] == '\r' || content[at] == '\n')
            return false;
    }
    return true;
}

bool isUtf16(const std::string &content)
{
    return isMarkedUtf16(content) || isUnmarkedUtf16(content);
}

// The text the reading rules see: a file in UTF-16 LE has each unit read as
// its byte in the program's code page, '?' where it has none; any other file
// is its bytes.
std::string textOf(const std::string &content)
{
    if (!isUtf16(content))
        return content;
    std::string text;
    for (std::size_t at = isMarkedUtf16(content) ? kUtf16Mark.size() : 0; at + 1 < content.size(); at += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(content[at]) |
                                                static_cast<unsigned char>(content[at + 1]) << 8);
        text += static_cast<char>(settings::byteOf(unit).value_or('?'));
    }
    return text;
}

// ---- Names ---------------------------------------------------------------------

// The names the program uses, names that differ only in case, an empty one,
// and one made from the input.
struct Names {
    std::vector<std::string> sections{"SATLIST", "TPLIST1", "tplist10", "A B", ""};
    std::vector<std::string> keys{"NO1", "no10", "FREQ1", "K", "x y", ""};
};

// A name the file can hold at all: printable, no line break, no blanks at its
// ends, a key without "=" that does not start like a comment or a section,
// a section without "]".
std::string usableName(const std::string &raw, bool isSection)
{
    std::string name;
    for (const char c : raw) {
        const bool printable = c >= 0x20 && c < 0x7F;
        if (printable && !(isSection && c == ']') && !(!isSection && c == '='))
            name += c;
    }
    while (!name.empty() && (isBlank(name[0]) || (!isSection && (name[0] == ';' || name[0] == '['))))
        name.erase(0, 1);
    return trimmed(name);
}

// The name spelled in another case, chosen by the bits of how.
std::string spelled(const std::string &name, std::uint8_t how)
{
    std::string result = name;
    for (std::size_t i = 0; i < result.size(); ++i) {
        const char c = result[i];
        const bool flip = (how >> (i % 8)) & 1u;
        if (!flip)
            continue;
        if (c >= 'a' && c <= 'z')
            result[i] = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            result[i] = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

class Session {
public:
    Session(const fs::path &file, const Names &names) : file_(file), names_(names) {}

    // The ProfileFile agrees with the rules reading the bytes on disk, for
    // every name. Each read parses the whole file, so this is the costly check.
    void checkAll(const settings::ProfileFile &profile, const char *when) const
    {
        const std::vector<Section> onDisk = referenceParse(textOf(contentOf(file_)));
        for (const std::string &section : names_.sections) {
            for (const std::string &key : names_.keys)
                compare(profile.readString(section, key), referenceRead(onDisk, section, key), section, key, when);
        }
    }

    void write(settings::ProfileFile &profile, const std::string &section, const std::string &key,
               const std::string &value, std::uint8_t how)
    {
        const std::string before = contentOf(file_);
        const std::vector<Section> readBefore = referenceParse(textOf(before));
        try {
            profile.writeString(spelled(section, how), spelled(key, static_cast<std::uint8_t>(how >> 4 | how << 4)),
                                value);
        } catch (const settings::Error &error) {
            fail(std::string("write failed: ") + error.what());
        }
        const std::string after = contentOf(file_);
        const std::vector<Section> readAfter = referenceParse(textOf(after));
        // A file in UTF-16 stays one, unit for unit, with its mark or without.
        if (isUtf16(before) && (!isUtf16(after) || isMarkedUtf16(after) != isMarkedUtf16(before) ||
                                after.size() % 2 != before.size() % 2))
            fail("a write left UTF-16 for other bytes\nfile before: " + shown(before) +
                 "\nfile after:  " + shown(after));

        // Every name on disk; the ProfileFile itself for the key written, the
        // others through it are compared by checkAll.
        // A line that already holds the value is left as it is, so it reads
        // as before; any other write reads as the rules read the value.
        const Key *old = referenceKey(readBefore, section, key);
        const bool kept = old && old->held == value.substr(0, value.find_first_of("\r\n"));
        const Value expected = kept ? Value(old->value) : Value(asReadAfterWriting(value));
        compare(profile.readString(section, key), expected, section, key, "the key just written", &before, &after);
        // A value that reads back as it is goes on its line as it is, so that
        // files keep their bytes; any other inside one pair of double quotes.
        const std::string line = value.substr(0, value.find_first_of("\r\n"));
        const Key *now = referenceKey(readAfter, section, key);
        if (!kept && now && line.size() <= kValueLimit) {
            const std::string text = asRead(line) == line ? line : "\"" + line + "\"";
            if (now->text != text)
                fail("a write put " + shown(Value(now->text)) + " on the line for " + shown(Value(line)) +
                     "\nfile before: " + shown(before) + "\nfile after:  " + shown(after));
        }
        for (const std::string &otherSection : names_.sections) {
            for (const std::string &otherKey : names_.keys) {
                const bool written = sameName(otherSection, section) && sameName(otherKey, key);
                compare(referenceRead(readAfter, otherSection, otherKey),
                        written ? expected : referenceRead(readBefore, otherSection, otherKey), otherSection, otherKey,
                        written ? "the key just written, on disk" : "another key after a write", &before, &after);
            }
        }

        checkOnlyTheFile(1, "a write");
    }

    void remove(settings::ProfileFile &profile, const std::string &section, const std::string &key, std::uint8_t how)
    {
        std::error_code error;
        const bool existed = fs::exists(file_, error);
        const std::string before = contentOf(file_);
        const std::vector<Section> readBefore = referenceParse(textOf(before));
        try {
            profile.removeKey(spelled(section, how), spelled(key, static_cast<std::uint8_t>(how >> 4 | how << 4)));
        } catch (const settings::Error &error) {
            fail(std::string("removal failed: ") + error.what());
        }
        const std::string after = contentOf(file_);
        const std::vector<Section> readAfter = referenceParse(textOf(after));
        const bool present = referenceKey(readBefore, section, key) != nullptr;

        if (!present && (after != before || fs::exists(file_, error) != existed))
            fail("a removal of a key that is not there changed the file\nfile before: " + shown(before) +
                 "\nfile after:  " + shown(after));
        // One stretch of bytes goes, a whole line of one byte per character or
        // two per UTF-16 unit, and the bytes before and after it stay.
        const bool shorter = after.size() < before.size();
        std::size_t prefix = 0, suffix = 0;
        while (shorter && prefix < after.size() && after[prefix] == before[prefix])
            ++prefix;
        while (shorter && suffix < after.size() &&
               after[after.size() - 1 - suffix] == before[before.size() - 1 - suffix])
            ++suffix;
        // The line's break goes with it: one CR, one LF or both, or none when
        // it was the last line and had none.
        const std::string textBefore = textOf(before), textAfter = textOf(after);
        const auto breaksGone = [&](char c) {
            return std::count(textBefore.begin(), textBefore.end(), c) -
                   std::count(textAfter.begin(), textAfter.end(), c);
        };
        const auto crGone = breaksGone('\r'), lfGone = breaksGone('\n');
        const bool wholeLine = crGone >= 0 && lfGone >= 0 && crGone <= 1 && lfGone <= 1 &&
                               (crGone + lfGone > 0 || textBefore.starts_with(textAfter));
        if (present && (!shorter || !wholeLine || prefix + suffix < after.size() ||
                        (isUtf16(before) && (!isUtf16(after) || (before.size() - after.size()) % 2 != 0))))
            fail("a removal did more than take a line out\nfile before: " + shown(before) +
                 "\nfile after:  " + shown(after));

        const Value expected = referenceReadAfterRemoval(readBefore, section, key);
        compare(profile.readString(section, key), expected, section, key, "the key just removed", &before, &after);
        for (const std::string &otherSection : names_.sections) {
            for (const std::string &otherKey : names_.keys) {
                const bool removed = present && sameName(otherSection, section) && sameName(otherKey, key);
                compare(referenceRead(readAfter, otherSection, otherKey),
                        removed ? expected : referenceRead(readBefore, otherSection, otherKey), otherSection, otherKey,
                        removed ? "the key just removed, on disk" : "another key after a removal", &before, &after);
            }
        }
        checkOnlyTheFile(existed ? 1 : 0, "a removal");
    }

private:
    void checkOnlyTheFile(int expected, const char *after) const
    {
        std::error_code error;
        int entries = 0;
        for (auto it = fs::directory_iterator(file_.parent_path(), error); !error && it != fs::directory_iterator();
             it.increment(error))
            ++entries;
        if (entries != expected)
            fail("the folder holds " + std::to_string(entries) + " entries after " + after + ", not " +
                 std::to_string(expected));
    }

    static void compare(const Value &got, const Value &expected, const std::string &section, const std::string &key,
                        const char *when, const std::string *before = nullptr, const std::string *after = nullptr)
    {
        if (got == expected)
            return;
        std::string message =
            std::string(when) + ": [" + section + "] " + key + " reads " + shown(got) + ", expected " + shown(expected);
        if (before)
            message += "\nfile before: " + shown(*before);
        if (after)
            message += "\nfile after:  " + shown(*after);
        fail(message);
    }

    fs::path file_;
    const Names &names_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Folder folder;
    const fs::path file = folder.path() / "config.dat";

    FuzzedDataProvider input(data, size);
    Names names;
    names.sections.push_back(usableName(input.ConsumeRandomLengthString(12), true));
    names.keys.push_back(usableName(input.ConsumeRandomLengthString(12), false));

    // Missing file, empty file, or any content at all.
    const std::uint8_t start = input.ConsumeIntegral<std::uint8_t>();
    if (start % 8 != 0) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const std::string content = start % 8 == 1 ? std::string() : input.ConsumeRandomLengthString(2048);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    {
        Session session(file, names);
        settings::ProfileFile profile(file);
        session.checkAll(profile, "as opened");

        for (int step = 0; step < 24 && input.remaining_bytes() > 0; ++step) {
            const auto action = input.ConsumeIntegral<std::uint8_t>();
            const std::string &section =
                names.sections[input.ConsumeIntegralInRange<std::size_t>(0, names.sections.size() - 1)];
            const std::string &key = names.keys[input.ConsumeIntegralInRange<std::size_t>(0, names.keys.size() - 1)];
            const auto how = input.ConsumeIntegral<std::uint8_t>();
            switch (action % 16) {
            case 0: session.checkAll(settings::ProfileFile(file), "opened again after writes"); break;
            case 1: {
                // A value long enough to reach the read limit.
                std::string piece = input.ConsumeRandomLengthString(16);
                if (piece.empty())
                    piece = "a";
                std::string value;
                const std::size_t length = 2040 + input.ConsumeIntegralInRange<std::size_t>(0, 16);
                while (value.size() < length)
                    value += piece;
                session.write(profile, section, key, value, how);
                break;
            }
            case 2:
            case 3: {
                // What a key reads as, written back as a save after a load
                // does, or with blanks or quotes put around it.
                std::string value = profile.readString(section, key).value_or(std::string());
                switch (input.ConsumeIntegralInRange(0, 3)) {
                case 1: value = " " + value + "\t"; break;
                case 2: value = "\"" + value + "\""; break;
                case 3: value = "' " + value + " '"; break;
                default: break;
                }
                session.write(profile, section, key, value, how);
                break;
            }
            case 4: session.remove(profile, section, key, how); break;
            default: session.write(profile, section, key, input.ConsumeRandomLengthString(40), how); break;
            }
        }
        session.checkAll(profile, "at the end");
        session.checkAll(settings::ProfileFile(file), "opened again at the end");
    }

    std::error_code error;
    fs::remove(file, error);
    return 0;
}
