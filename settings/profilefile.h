#pragma once

// Single keys of an INI file, read and written the way the Windows
// private-profile functions do it, so that a config.dat moves between Windows
// and Linux unchanged. Text is bytes; nothing is converted, except in a file
// saved as UTF-16, whose text is read and written through the program's code
// page (settings/codepage.h).

#include "settings/error.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace settings {

struct ProfileText;

namespace ini {
struct Edit;
}

namespace durable {
struct TargetState;
}

class ProfileFile {
public:
    // Values are read through a 2048-character buffer on Windows; the same
    // limit here keeps a long value reading the same on both systems.
    static constexpr std::size_t kMaxValueLength = 2047;

    // Reads the file once, after undoing a write in place of this user's
    // that was cut short (see writeString). Only a regular file is read: one
    // that is missing, unreadable, too large for the memory at hand, or
    // anything else (a pipe, a device, a folder) reads as empty.
    // A file that starts with the UTF-16 LE byte-order mark is read as
    // UTF-16, and so is UTF-16 LE without the mark, as
    // ProfileText::isUtf16WithoutMark says; the file keeps its mark or its
    // lack of one.
    //
    // A file in a folder that is missing fails to be written, unless
    // missingFolder says that a write makes the folder first.
    enum class MissingFolder {
        Fails,  // as for a file the user named, whose folder has gone
        Made,   // as for config.dat in a per-user folder of its own: each
                // folder missing on its way is made, for the user alone
    };
    explicit ProfileFile(const std::filesystem::path &file, MissingFolder missingFolder = MissingFolder::Fails);
    ~ProfileFile();
    ProfileFile(const ProfileFile &) = delete;
    ProfileFile &operator=(const ProfileFile &) = delete;

    // The full path, as it appears in the failure message.
    const std::filesystem::path &path() const { return file_; }

    // Whether something was there when this was made that could not be read
    // (unreadable, too large, not a regular file): its keys then read as
    // missing, though it may hold them.
    bool readFailed() const { return readFailed_; }

    // Whether a rollback copy was there when this was made that the file did
    // not match (see durable::rollBackUnfinishedWrite): a write of the
    // user's was cut short, and the file has been changed since by someone
    // else, or is another file now. The copy was dropped and the file kept
    // as it is, the user's cut-short save not undone.
    bool rollbackDropped() const { return rollbackDropped_; }

    // The value of key in the first section named section (names match
    // without regard to case), blanks and one pair of enclosing quotes
    // dropped; nothing when the section or the key is missing.
    std::optional<std::string> readString(std::string_view section, std::string_view key) const;

    // Whether the file as read holds a section of that name (names match
    // without regard to case).
    bool hasSection(std::string_view section) const;

    // The text as read, in the program's code page, that comes before the
    // first section line: where a file that is not an INI file shows it.
    std::string_view textBeforeSections() const;

    // Sets key in section and has the whole file on disk before returning,
    // so that a crash leaves either the old or the new content. Only the
    // key's own line changes, in the file's own encoding, as ini::planEdit
    // (settings/inirules.h) says; a key that already holds the value costs
    // no write.
    //
    // The text read is used for the next key as long as the file on disk is
    // the one read or last written (ProfileText::timeTells says when a change
    // would show), and read again otherwise. A file reached through a link is
    // written where the link leads, and created there when it is not there
    // yet. The file is replaced atomically, keeping its owner, group and
    // permissions; where that cannot be done but the file itself opens for
    // writing, it is written in place behind a rollback copy
    // (settings/durablefile.h), so that it holds each key's old or new value
    // even when the disk is full or the write is cut short. A write in place
    // cut short is undone by the next load or save. The first write removes
    // the temporary files that killed saves left in the folder.
    //
    // Throws Error "Unable to write to <path>", leaving the file as it was,
    // when the folder is missing or unwritable and the file cannot be written
    // in place (or no rollback copy can be kept), when the disk has no room
    // for a longer text, or when the file is read-only, not a regular file,
    // or too large to be held in memory.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    // One key of writeStrings.
    struct KeyValue {
        std::string_view section;
        std::string_view key;
        std::string_view value;
    };

    // Sets each key in turn as writeString does, but has the file on disk
    // with all of them or with none: one replacement (or one write in place)
    // of the bytes from the first changed line to the last, each changed line
    // alone in the file's own encoding and the lines between kept byte for
    // byte. Keys that hold their values already cost no write. Throws as
    // writeString does, leaving the file as it was.
    void writeStrings(std::span<const KeyValue> values);

    // Makes the file hold these keys and nothing else, as writeStrings would
    // write them into a new file: 8-bit, CR LF line breaks, in their order.
    // Whatever the file held goes, in one replacement (or one write in
    // place) as writeStrings makes; a file that holds that text already
    // costs no write. Throws as writeString does, leaving the file as it was.
    void replaceWith(std::span<const KeyValue> values);

    // Removes key from section, its whole line going as ini::planRemoval
    // says, and has the file on disk as writeString does, with the same
    // failures. A key, section or file that is missing costs no write, and
    // no file is made.
    void removeKey(std::string_view section, std::string_view key);

private:
    // The change to make in the text in hand, once that stands for the file
    // on disk; nothing when the file already holds what is asked.
    using PlanEdit = std::function<std::optional<ini::Edit>(ProfileText &)>;

    void change(const std::function<void()> &write);
    void write(const PlanEdit &plan);
    void writeAll(std::span<const KeyValue> values);
    void replaceAll(std::span<const KeyValue> values);
    // Brings the text in hand up to the file on disk, which is where the
    // state returned says; throws when the file must not be written.
    durable::TargetState prepare();

    std::filesystem::path file_;
    std::unique_ptr<ProfileText> content_;  // as last read or written
    MissingFolder missingFolder_;
    bool leftoversRemoved_ = false;
    bool readFailed_ = false;
    bool rollbackDropped_ = false;
};

}  // namespace settings
