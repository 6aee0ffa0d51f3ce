#include "settings/durablefile.h"

#include "settings/nativefile.h"
#include "settings/rollback.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include <system_error>

namespace settings::durable {

namespace fs = std::filesystem;

namespace {

// Records and files are compared in pieces of this size, so that neither is
// ever held whole.
constexpr std::uint64_t kComparePiece = 1 << 20;

// Hands [at, at + size) of source to each, piece by piece, while each
// returns true; false when a read fails.
template <typename Source, typename Each>
bool forEachPiece(const Source &source, std::uint64_t at, std::uint64_t size, Each each)
{
    std::string piece;
    for (std::uint64_t done = 0; done < size;) {
        const std::uint64_t length = std::min(size - done, kComparePiece);
        if (!source.readAt(at + done, length, piece))
            return false;
        if (!each(std::string_view(piece)))
            return true;
        done += length;
    }
    return true;
}

// How many bytes from the start of the two ranges are the same, up to size;
// nothing when a read fails.
std::optional<std::uint64_t> sameBytes(const OpenFile &file, std::uint64_t fileAt, const Journal &journal,
                                       std::uint64_t journalAt, std::uint64_t size)
{
    std::string fromFile, fromJournal;
    for (std::uint64_t done = 0; done < size;) {
        const std::uint64_t length = std::min(size - done, kComparePiece);
        if (!file.readAt(fileAt + done, length, fromFile) || !journal.readAt(journalAt + done, length, fromJournal))
            return std::nullopt;
        const auto mismatch = std::mismatch(fromFile.begin(), fromFile.end(), fromJournal.begin());
        done += static_cast<std::uint64_t>(mismatch.first - fromFile.begin());
        if (mismatch.first != fromFile.end())
            return done;
    }
    return size;
}

std::optional<std::uint64_t> checksumOfRange(const OpenFile &file, std::uint64_t at, std::uint64_t size)
{
    Checksum checksum;
    if (!forEachPiece(file, at, size, [&](std::string_view piece) { return checksum.add(piece), true; }))
        return std::nullopt;
    return checksum.value();
}

bool allZero(const OpenFile &file, std::uint64_t at, std::uint64_t size)
{
    bool zero = true;
    return forEachPiece(file, at, size,
                        [&](std::string_view piece) {
                            zero = piece.find_first_not_of('\0') == std::string_view::npos;
                            return zero;
                        }) &&
           zero;
}

// The record in journal, its own checksum looked at; nothing when it is cut
// short or no record.
std::optional<Rollback> readRecord(const Journal &journal)
{
    const std::optional<std::uint64_t> size = journal.size();
    std::string head;
    if (!size || *size < Rollback::kHeaderSize + 8 || !journal.readAt(0, Rollback::kHeaderSize, head))
        return std::nullopt;
    std::uint64_t pathSize = 0;
    // The path's size is the header's ninth field; the path follows it.
    std::memcpy(&pathSize, head.data() + 8 * sizeof pathSize, sizeof pathSize);
    if (pathSize > *size - Rollback::kHeaderSize - 8 || !journal.readAt(0, Rollback::kHeaderSize + pathSize, head))
        return std::nullopt;
    std::optional<Rollback> record = Rollback::decodeHead(head, *size);
    Checksum checksum;
    std::string stored;
    if (!record ||
        !forEachPiece(journal, 0, *size - 8, [&](std::string_view piece) { return checksum.add(piece), true; }) ||
        !journal.readAt(*size - 8, 8, stored))
        return std::nullopt;
    const std::uint64_t expected = checksum.value();
    if (std::memcmp(stored.data(), &expected, sizeof expected) != 0)
        return std::nullopt;
    return record;
}

enum class Found { Unfinished, Finished, Foreign, Unknown };

// What the file holds against the record: the state a write cut short at
// some point leaves (Unfinished, with how many new bytes it had written),
// the write done (Finished), or anything else (Foreign).
Found compare(const OpenFile &target, std::uint64_t size, const Rollback &record, const Journal &journal,
              std::uint64_t &written)
{
    if (size < record.offset)
        return Found::Foreign;
    const std::optional<std::uint64_t> prefix = checksumOfRange(target, 0, record.offset);
    if (!prefix)
        return Found::Unknown;
    if (*prefix != record.prefixChecksum)
        return Found::Foreign;
    const std::uint64_t here = size - record.offset;  // the file's bytes from the write's place on
    const std::uint64_t total = record.writtenSize(), oldSize = record.oldSize;
    const std::uint64_t tail = record.oldLength - record.tailOffset();

    // The new bytes the file holds from the place on: the changed ones, then
    // the old ones from `removed` on, moved.
    const std::uint64_t changedHere = std::min(record.changedSize, here);
    std::optional<std::uint64_t> same = sameBytes(target, record.offset, journal, record.changedAt(), changedHere);
    if (same && *same == record.changedSize) {
        const std::optional<std::uint64_t> more = sameBytes(
            target, record.offset + *same, journal, record.oldAt() + record.removed, std::min(total, here) - *same);
        same = more ? std::optional(*same + *more) : std::nullopt;
    }
    if (!same)
        return Found::Unknown;
    written = *same;

    const auto tailHolds = [&] {
        const std::optional<std::uint64_t> checksum = checksumOfRange(target, record.tailOffset(), tail);
        return checksum && *checksum == record.tailChecksum;
    };
    if (written == total && here == total + tail && (tail == 0 || tailHolds()))
        return Found::Finished;
    // Then the old bytes, up to the old length; a file system that cannot
    // reserve space beyond the end has made the file longer, with zeros,
    // up to the new length.
    const std::uint64_t oldEnd = std::max(written, oldSize);
    if (written < oldSize) {
        const std::optional<std::uint64_t> old = sameBytes(target, record.offset + written, journal,
                                                           record.oldAt() + written, std::min(here, oldSize) - written);
        if (!old)
            return Found::Unknown;
        if (*old != std::min(here, oldSize) - written)
            return Found::Foreign;
    }
    if (tail != 0)
        return here == oldSize + tail && tailHolds() ? Found::Unfinished : Found::Foreign;
    if (here == oldEnd)
        return Found::Unfinished;
    if (here == total && total > oldEnd && allZero(target, record.offset + oldEnd, total - oldEnd))
        return Found::Unfinished;
    return Found::Foreign;
}

}  // namespace

bool readOpened(std::string &bytes, const std::function<std::ptrdiff_t(char *, std::size_t)> &readInto,
                const Arrived &arrived)
{
    // Pieces small enough to stay in the cache between reading and looking.
    constexpr std::size_t kPiece = 1 << 18;
    std::size_t got = 0;
    std::ptrdiff_t count = 1;
    while (got < bytes.size() && (count = readInto(bytes.data() + got, std::min(bytes.size() - got, kPiece))) > 0) {
        arrived(got, got + static_cast<std::size_t>(count));
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    std::vector<char> block(1 << 16);
    while (count > 0 && (count = readInto(block.data(), block.size())) > 0) {
        bytes.append(block.data(), static_cast<std::size_t>(count));
        arrived(got, bytes.size());
        got = bytes.size();
    }
    return count >= 0;
}

fs::path folderOf(const fs::path &file)
{
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

fs::path linkTarget(fs::path file)
{
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(file, error)) || error)
            return file;
        const fs::path next = fs::read_symlink(file, error);
        if (error)
            return file;
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;  // a loop of links, which the write then fails on
}

namespace {

// Undoes what the copy in folder says, as rollBackUnfinishedWrite() does.
void undoFrom(const fs::path &folder, const fs::path &file, const Identity &identity, RollbackResult &result)
{
    Journal journal = Journal::open(folder / Rollback::nameFor(identity.device, identity.file));
    if (!journal.isOpen())
        return;
    // A copy cut short had not begun its write.
    const std::optional<Rollback> record = readRecord(journal);
    if (!record) {
        journal.remove();
        return;
    }
    // A file given the number of a file that is gone, in another folder
    // maybe, is not the one the copy was made for.
    if (record->device != identity.device || record->file != identity.file || record->path != resolvedPathBytes(file)) {
        journal.remove();
        result.dropped = true;
        return;
    }
    OpenFile target(file);
    const std::optional<Identity> now = target.isOpen() ? target.identity() : std::nullopt;
    if (!now || now->device != record->device || now->file != record->file)
        return;  // kept for a load that may write the file

    std::uint64_t written = 0;
    const Found found = compare(target, now->size, *record, journal, written);
    if (found == Found::Unknown)
        return;
    if (found != Found::Unfinished) {
        journal.remove();
        result.dropped = result.dropped || found == Found::Foreign;
        return;
    }
    // Only the bytes the write had overwritten go back.
    std::uint64_t at = 0;
    const bool restored =
        forEachPiece(journal, record->oldAt(), std::min(written, record->oldSize), [&](std::string_view piece) {
            if (!target.writeAt(record->offset + at, piece))
                return false;
            at += piece.size();
            return true;
        });
    if (restored && at == std::min(written, record->oldSize) && target.setLength(record->oldLength) && target.flush())
        journal.remove();
    result.changed = true;
}

}  // namespace

RollbackResult rollBackUnfinishedWrite(const fs::path &file, const Identity &identity)
{
    RollbackResult result;
    forEachJournalFolder(false, [&](const fs::path &folder) {
        undoFrom(folder, file, identity, result);
        return false;
    });
    return result;
}

bool writeInPlace(const fs::path &file, const NewContent &content, std::optional<Identity> &identity)
{
    OpenFile target(file);
    const std::optional<Identity> old = target.isOpen() ? target.identity() : std::nullopt;
    // The old bytes kept are the text in hand, which must be the file's.
    if (!old || old->size != content.oldSize())
        return false;
    // A text as long as the old one differs only in the changed bytes; the
    // bytes after them stay, and are kept by their checksum.
    const bool sameLength = content.size() == content.oldSize();
    const std::string_view after = sameLength ? std::string_view() : content.after;
    Rollback record;
    record.device = old->device;
    record.file = old->file;
    record.oldLength = old->size;
    record.offset = content.before.size();
    record.removed = content.replaced.size();
    record.prefixChecksum = checksumOf({content.before});
    record.tailChecksum = checksumOf({sameLength ? content.after : std::string_view()});
    record.path = resolvedPathBytes(file);
    record.changedSize = content.changed.size();
    record.oldSize = content.replaced.size() + after.size();
    const std::string head = record.head();
    const std::uint64_t checksum = checksumOf({head, content.changed, content.replaced, after});
    const std::string_view trailer(reinterpret_cast<const char *>(&checksum), sizeof checksum);

    // The first folder that takes the whole copy keeps it: a cache folder
    // that cannot be made, or is read-only or full, is passed over.
    Journal journal;
    forEachJournalFolder(true, [&](const fs::path &folder) {
        journal = Journal::create(folder / Rollback::nameFor(old->device, old->file));
        if (journal.isOpen() && journal.write({head, content.changed, content.replaced, after, trailer}))
            return true;
        if (journal.isOpen())
            journal.remove();
        return false;
    });
    if (!journal.isOpen())
        return false;
    // Reserved once the copy is there, since a file system that cannot
    // reserve space beyond the end makes the file longer for it.
    if (record.newLength() > record.oldLength && !target.reserve(record.oldLength, record.newLength())) {
        if (target.setLength(record.oldLength) && target.flush())
            journal.remove();
        return false;
    }

    const bool ok = target.writeAt(record.offset, content.changed) &&
                    target.writeAt(record.offset + content.changed.size(), after) &&
                    (sameLength || target.setLength(record.newLength())) && target.flush();
    if (!ok) {
        // Undone at once where it can be; otherwise by the next load or save.
        if (target.writeAt(record.offset, content.replaced) &&
            target.writeAt(record.offset + content.replaced.size(), after) && target.setLength(record.oldLength) &&
            target.flush())
            journal.remove();
        return false;
    }
    journal.remove();
    identity = target.identity();
    return target.close();
}

}  // namespace settings::durable
