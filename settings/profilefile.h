#pragma once

// Single keys of an INI file, read and written the way the Windows
// private-profile functions do it, so that a config.dat moves between Windows
// and Linux unchanged. Text is bytes; nothing is converted.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

class ProfileFile {
public:
    // Values are read through a 2048-character buffer on Windows; the same
    // limit here keeps a long value reading the same on both systems.
    static constexpr std::size_t kMaxValueLength = 2047;

    // Reads the file once; a file that is missing or unreadable reads as empty.
    explicit ProfileFile(const std::filesystem::path &file);
    ~ProfileFile();
    ProfileFile(const ProfileFile &) = delete;
    ProfileFile &operator=(const ProfileFile &) = delete;

    // The full path, as it appears in the failure message.
    const std::filesystem::path &path() const { return file_; }

    // The value of key in the first section named section (names match
    // without regard to case), blanks and one pair of enclosing quotes
    // dropped; nothing when the section or the key is missing.
    std::optional<std::string> readString(std::string_view section, std::string_view key) const;

    // Sets key in section and has the whole file on disk before returning:
    // the file is replaced atomically, so a crash leaves either the old or the
    // new content. Only the key's own line changes; a new key goes after the
    // last key of its section, a new section to the end of the file. A value
    // is written up to its first line break, since the rest could not be read
    // back as part of it. Throws Error "Unable to write to <path>", leaving
    // the file as it was, when the folder is missing or unwritable, or the
    // file is read-only.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Lines;

    std::filesystem::path file_;
    std::string text_;  // as last read or written
    // text_ split into lines, once for all the reads of a load: splitting a
    // long file again for every key made a load cost keys times its length.
    mutable std::unique_ptr<Lines> lines_;
};

}  // namespace settings
