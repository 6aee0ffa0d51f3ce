#include "settings/durablefile.h"

#include "settings/nativefile.h"
#include "settings/rollback.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <system_error>

namespace settings::durable {

namespace fs = std::filesystem;

namespace {

// One copy for each file, named by its device and number.
fs::path journalPath(const fs::path &folder, const Identity &identity)
{
    char name[64];
    std::snprintf(name, sizeof name, "rollback-%llx-%llx", static_cast<unsigned long long>(identity.device),
                  static_cast<unsigned long long>(identity.file));
    return folder / name;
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

bool rollBackUnfinishedWrite(const fs::path &file, const Identity &identity)
{
    const std::optional<fs::path> folder = journalFolder(false);
    if (!folder)
        return false;
    Journal journal = Journal::open(journalPath(*folder, identity));
    if (!journal.isOpen())
        return false;
    const std::optional<std::string> bytes = journal.readAll();
    if (!bytes)
        return false;
    const std::optional<Rollback> record = Rollback::decode(*bytes);
    if (!record || record->device != identity.device || record->file != identity.file) {
        journal.remove();
        return false;
    }
    OpenFile target(file);
    const std::optional<Identity> now = target.isOpen() ? target.identity() : std::nullopt;
    if (!now || now->device != record->device || now->file != record->file)
        return false;  // kept for a load that may write the file

    std::string piece;
    const bool finished = now->size == record->newLength &&
                          target.readAt(record->offset, record->writtenEnd - record->offset, piece) &&
                          checksumOf({piece}) == record->newChecksum;
    const bool ours = now->size >= std::min(record->oldLength, record->newLength) &&
                      now->size <= std::max(record->oldLength, record->newLength) &&
                      target.readAt(0, record->offset, piece) && checksumOf({piece}) == record->prefixChecksum;
    if (finished || !ours) {
        journal.remove();
        return false;
    }
    if (target.writeAt(record->offset, record->oldBytes) && target.setLength(record->oldLength) && target.flush())
        journal.remove();
    return true;
}

bool writeInPlace(const fs::path &file, const NewContent &content, std::optional<Identity> &identity)
{
    OpenFile target(file);
    const std::optional<Identity> old = target.isOpen() ? target.identity() : std::nullopt;
    if (!old || content.before.size() > old->size)
        return false;
    Rollback record;
    record.device = old->device;
    record.file = old->file;
    record.oldLength = old->size;
    record.newLength = content.size();
    record.offset = content.before.size();
    // A text as long as the old one differs only in the changed bytes.
    const bool sameLength = record.newLength == record.oldLength;
    const std::string_view after = sameLength ? std::string_view() : content.after;
    record.writtenEnd = record.offset + content.changed.size() + after.size();
    record.prefixChecksum = checksumOf({content.before});
    record.newChecksum = checksumOf({content.changed, after});
    record.path = pathBytes(file);
    if (!target.readAt(record.offset, (sameLength ? record.writtenEnd : record.oldLength) - record.offset,
                       record.oldBytes))
        return false;

    const std::optional<fs::path> folder = journalFolder(true);
    Journal journal = Journal::create(folder ? journalPath(*folder, *old) : fs::path());
    if (!journal.isOpen() || !journal.write(record.encode())) {
        if (journal.isOpen())
            journal.remove();
        return false;
    }
    // Reserved once the copy is there, since a file system that cannot
    // reserve space beyond the end makes the file longer for it.
    if (record.newLength > record.oldLength && !target.reserve(record.oldLength, record.newLength)) {
        if (target.setLength(record.oldLength) && target.flush())
            journal.remove();
        return false;
    }

    const bool ok = target.writeAt(record.offset, content.changed) &&
                    target.writeAt(record.offset + content.changed.size(), after) &&
                    (sameLength || target.setLength(record.newLength)) && target.flush();
    if (!ok) {
        // Undone at once where it can be; otherwise by the next load or save.
        if (target.writeAt(record.offset, record.oldBytes) && target.setLength(record.oldLength) && target.flush())
            journal.remove();
        return false;
    }
    journal.remove();
    identity = target.identity();
    return target.close();
}

}  // namespace settings::durable
