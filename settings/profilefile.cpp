#include "settings/profilefile.h"

#include "settings/durablefile.h"
#include "settings/error.h"
#include "settings/inirules.h"
#include "settings/location.h"
#include "settings/profiletext.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace settings {

namespace fs = std::filesystem;

static_assert(ProfileFile::kMaxValueLength == ini::kMaxValueLength, "a value is written as it can be read");

ProfileFile::ProfileFile(const fs::path &file, MissingFolder missingFolder) : missingFolder_(missingFolder)
{
    std::error_code error;
    file_ = fs::absolute(file, error);
    if (error)
        file_ = file;
    // Windows accepts "/" but spells its paths with "\", and so does the
    // failure message; elsewhere this changes nothing.
    file_.make_preferred();
    content_ = std::make_unique<ProfileText>();
    if (const std::optional<durable::Identity> identity = durable::identityOfFile(file_))
        rollbackDropped_ = durable::rollBackUnfinishedWrite(file_, *identity).dropped;
    // A file too large for the memory at hand reads as one that cannot be
    // read, and a save then leaves it alone.
    bool read = false;
    try {
        if (std::optional<ProfileText> text = ProfileText::read(file_)) {
            *content_ = std::move(*text);
            read = true;
        }
    } catch (const std::bad_alloc &) {
        *content_ = ProfileText();
    } catch (const std::length_error &) {
        *content_ = ProfileText();
    }
    // Only a file known to be missing holds nothing; one that could not be
    // looked at may be there.
    readFailed_ = !read && fs::status(file_, error).type() != fs::file_type::not_found;
}

ProfileFile::~ProfileFile() = default;

std::optional<std::string> ProfileFile::readString(std::string_view section, std::string_view key) const
{
    const std::optional<ini::SectionSpan> span = content_->findSection(section);
    if (!span)
        return std::nullopt;
    const std::optional<std::string_view> value = ini::findValue(content_->text, *span, key);
    if (!value)
        return std::nullopt;
    return std::string(value->substr(0, kMaxValueLength));
}

bool ProfileFile::hasSection(std::string_view section) const
{
    return content_->findSection(section).has_value();
}

std::string_view ProfileFile::textBeforeSections() const
{
    const std::string_view text = content_->text;
    return text.substr(0, content_->sections.empty() ? text.size() : content_->sections.front());
}

void ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    change([&] {
        write([&](ProfileText &content) {
            return ini::planEdit(content.text, content.firstLine(), content.findSection(section), section, key, value);
        });
    });
}

void ProfileFile::writeStrings(std::span<const KeyValue> values)
{
    change([&] { writeAll(values); });
}

void ProfileFile::replaceWith(std::span<const KeyValue> values)
{
    change([&] { replaceAll(values); });
}

void ProfileFile::removeKey(std::string_view section, std::string_view key)
{
    change([&] {
        write([&](ProfileText &content) { return ini::planRemoval(content.text, content.findSection(section), key); });
    });
}

void ProfileFile::change(const std::function<void()> &write)
{
    try {
        write();
    } catch (const std::bad_alloc &) {
        // Whether the key reached the file or not, the text in hand is not
        // known to match it any more: the next key reads the file again.
        *content_ = ProfileText();
        throw Error("Unable to write to " + displayPath(file_));
    }
}

namespace {

struct Written {
    std::optional<durable::Identity> identity;
    std::int64_t at = 0;
};

// Has the new bytes on disk: the file replaced, or, where it cannot be, as
// the Windows profile functions do, the file itself written in place when it
// may be, which an administrator allows by making it writable for all.
Written commit(const fs::path &file, const durable::TargetState &state, const durable::NewContent &updated)
{
    Written written;
    written.at = durable::clockNow();
    durable::Outcome outcome = durable::replaceAtomically(state.target, updated, state, written.identity);
    if (outcome == durable::Outcome::NotReplaced && state.exists)
        outcome = durable::writeInPlace(state.target, updated, written.identity) ? durable::Outcome::Written
                                                                                 : durable::Outcome::Failed;
    if (outcome != durable::Outcome::Written)
        throw Error("Unable to write to " + displayPath(file));
    return written;
}

}  // namespace

namespace {

// Makes each missing folder on the way to folder, readable by its owner
// alone, as the base directory rules ask of a configuration folder. What
// cannot be made is left for the write to fail on.
void makeFolder(const fs::path &folder)
{
    std::error_code error;
    if (folder.empty() || fs::exists(folder, error) || error)
        return;
    makeFolder(folder.parent_path());
    if (fs::create_directory(folder, error) && !error)
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
}

}  // namespace

durable::TargetState ProfileFile::prepare()
{
    // Messages are UTF-8 on every system, whatever the path's native encoding.
    const auto failure = [this] { return Error("Unable to write to " + displayPath(file_)); };

    if (missingFolder_ == MissingFolder::Made)
        makeFolder(file_.parent_path());

    // A settings file reached through a link is written where it really
    // lives, so that the link stays.
    durable::TargetState state = durable::inspectTarget(file_, content_->lastCheck);
    // A write in place cut short, by this process or another of the user's,
    // is undone before the file is read or written again.
    if (state.identity && durable::rollBackUnfinishedWrite(state.target, *state.identity).changed)
        state = durable::inspectTarget(file_, content_->lastCheck);
    if (!state.ok)
        throw failure();
    const fs::path &target = state.target;
    if (!leftoversRemoved_) {
        durable::removeLeftovers(target);
        leftoversRemoved_ = true;
    }

    // The text in hand stands for the file while the file is the one it came
    // from, and its time would show a change; a change made to it by anyone
    // else is read, and kept.
    ProfileText &content = *content_;
    if (!state.exists) {
        content = ProfileText();
    } else if (!state.identity || content.identity != state.identity || !content.timeTells()) {
        // The text in hand goes first, so that a large file is never held
        // twice.
        content = ProfileText();
        std::optional<ProfileText> read = ProfileText::read(target);
        if (!read)
            throw failure();
        content = std::move(*read);
    }
    return state;
}

void ProfileFile::write(const PlanEdit &plan)
{
    const durable::TargetState state = prepare();
    ProfileText &content = *content_;
    const std::optional<ini::Edit> edit = plan(content);
    if (!edit)
        return;

    // The new file is the old one's bytes around the changed ones, in the
    // file's own encoding.
    const std::string changed = content.encoded(edit->replacement);
    const std::string_view bytes = content.bytes();
    const std::size_t begin = content.fileOffset(edit->begin), end = content.fileOffset(edit->end);
    const durable::NewContent updated{bytes.substr(0, begin), changed, bytes.substr(end),
                                      bytes.substr(begin, end - begin)};
    const Written written = commit(file_, state, updated);

    content.apply(*edit, changed);
    content.identity = written.identity;
    content.seenAt = written.at;
}

void ProfileFile::writeAll(std::span<const KeyValue> values)
{
    const durable::TargetState state = prepare();
    // The keys are set in a copy, which becomes the text in hand once the
    // file holds it: a file that has room for the keys of a configuration,
    // not a large one.
    ProfileText next = *content_;
    bool changedAny = false;
    for (const KeyValue &value : values) {
        const std::optional<ini::Edit> edit = ini::planEdit(
            next.text, next.firstLine(), next.findSection(value.section), value.section, value.key, value.value);
        if (!edit)
            continue;
        next.apply(*edit, next.encoded(edit->replacement));
        changedAny = true;
    }
    if (!changedAny)
        return;

    // One write of the bytes from the first difference to the last, so that
    // the lines between keep their own bytes.
    const std::string_view old = content_->bytes(), now = next.bytes();
    std::size_t before = 0;
    while (before < old.size() && before < now.size() && old[before] == now[before])
        ++before;
    std::size_t after = 0;
    while (after < old.size() - before && after < now.size() - before &&
           old[old.size() - 1 - after] == now[now.size() - 1 - after])
        ++after;
    const durable::NewContent updated{old.substr(0, before), now.substr(before, now.size() - before - after),
                                      old.substr(old.size() - after), old.substr(before, old.size() - before - after)};
    const Written written = commit(file_, state, updated);

    next.identity = written.identity;
    next.seenAt = written.at;
    *content_ = std::move(next);
}

void ProfileFile::replaceAll(std::span<const KeyValue> values)
{
    const durable::TargetState state = prepare();
    // The keys go into an empty text, which has no encoding of its own: 8-bit.
    ProfileText next;
    for (const KeyValue &value : values) {
        const std::optional<ini::Edit> edit = ini::planEdit(
            next.text, next.firstLine(), next.findSection(value.section), value.section, value.key, value.value);
        if (edit)
            next.apply(*edit, next.encoded(edit->replacement));
    }
    const std::string_view old = content_->bytes(), now = next.bytes();
    if (state.exists && old == now)
        return;
    const durable::NewContent updated{{}, now, {}, old};
    const Written written = commit(file_, state, updated);

    next.identity = written.identity;
    next.seenAt = written.at;
    *content_ = std::move(next);
}

}  // namespace settings
