#pragma once

// Files that are on disk whole before a call returns: read as a regular file
// or not at all, replaced atomically, or written in place with a rollback
// copy that undoes a write cut short. Each system's calls are in the
// durablefile_<system>.cpp and inplacefile_<system>.cpp the build picks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace settings::durable {

// How many steps of a file time make a second: nanoseconds on POSIX
// systems, 100 ns steps on Windows.
extern const std::int64_t kTimeStepsPerSecond;

// Now, as a file time.
std::int64_t clockNow();

// Who a file on disk is and what state it is in: a file replaced by another
// or changed since differs in one of these.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;

    bool operator==(const Identity &) const = default;
};

// Told of each piece of a file as it is read, by where it begins and ends,
// so that the piece is looked at while it is still in the processor's cache.
using Arrived = std::function<void(std::size_t from, std::size_t to)>;

// Room kept free after a file's text as read, so that the keys of a save
// grow the text where it is: a text that had to move would be held twice
// while it moves.
inline constexpr std::size_t kGrowthRoom = 64 * 1024;

// The whole file into bytes, with kGrowthRoom to spare, and who it is;
// nothing when it is not a regular file or cannot be read.
std::optional<Identity> readRegularFile(const std::filesystem::path &file, std::string &bytes, const Arrived &arrived);

// Who the regular file is; nothing when it is no regular file or missing.
std::optional<Identity> identityOfFile(const std::filesystem::path &file);

// Whether the last file looked at could be written, and what it was then:
// while none of it changes, the answer stands.
struct WriteCheck {
    Identity identity;
    std::uint64_t mode = 0;
    std::int64_t changed = 0;
    bool writable = false;
};

// What a file about to be written is.
struct TargetState {
    std::filesystem::path target;  // where the file really is, links followed
    bool ok = false;               // false: the target must not be replaced
    bool exists = false;
    // What its replacement takes over: owner, group and mode on POSIX
    // systems; on Windows mode holds the file's attributes.
    std::uint64_t owner = 0;
    std::uint64_t group = 0;
    std::uint32_t mode = 0;
    std::optional<Identity> identity;
};

// Looks at the file to be written, following links, for every key of a save:
// lastCheck keeps a permission check as long as the file stays as it was.
TargetState inspectTarget(const std::filesystem::path &file, std::optional<WriteCheck> &lastCheck);

// The new text of the file in three parts: the bytes before the change, the
// changed bytes, and the bytes after it; and the old bytes that the changed
// ones stand for, between before and after in the old file.
struct NewContent {
    std::string_view before;
    std::string_view changed;
    std::string_view after;
    std::string_view replaced;

    std::size_t size() const { return before.size() + changed.size() + after.size(); }
    std::size_t oldSize() const { return before.size() + replaced.size() + after.size(); }
};

enum class Outcome { Written, NotReplaced, Failed };

// Writes a flushed temporary file beside file and renames it over file, with
// the old file's owner, group and permissions (attributes on Windows).
// NotReplaced when the replacement cannot be made, cannot keep them, or
// cannot take the old file's place: the file may then be written in place.
// identity is who the file is once written.
Outcome replaceAtomically(const std::filesystem::path &file, const NewContent &content, const TargetState &target,
                          std::optional<Identity> &identity);

// Writes the new text over the old one in the file itself, which keeps who
// owns it and who may read it. The old text is the one in content, which
// must be the file's. What the write overwrites is first kept in a flushed
// rollback copy outside the file's folder: in the user's cache folder, else
// in the first other folder of the user's that can take it
// (forEachJournalFolder() in settings/nativefile.h). The space a longer
// text needs is taken before the first old byte changes: a full disk stops
// the write before anything changed, and a write cut short is undone at the
// next load or save. Without a rollback copy nothing is written.
bool writeInPlace(const std::filesystem::path &file, const NewContent &content, std::optional<Identity> &identity);

// What became of a rollback copy of the file.
struct RollbackResult {
    bool changed = false;  // a write cut short was undone
    // A copy was there that the file does not match: the file is another
    // one with the same number, or was changed by someone since the write
    // was cut short. The copy is gone and the file left as it is.
    bool dropped = false;
};

// A write in place that a killed process or a power cut left unfinished is
// undone: the old bytes go back and the file gets its old length. That is
// done only when the file is the one the copy was made for, by its path
// too, and holds exactly what a write cut short leaves: the bytes before its
// place as they were, then new bytes up to some point, then the old bytes.
// A copy whose write finished is removed; one that the file does not match
// is removed too, and said so.
RollbackResult rollBackUnfinishedWrite(const std::filesystem::path &file, const Identity &identity);

// Removes the temporary files that killed saves of target left in its
// folder; never one whose save may still run.
void removeLeftovers(const std::filesystem::path &target);

}  // namespace settings::durable
