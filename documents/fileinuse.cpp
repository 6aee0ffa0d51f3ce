/*
 * Decides which steps the window takes to open, close, save or start, and leaves carrying them out
 * to the caller. The decisions are const and depend only on the path in use, the modified flag and
 * the user's answer. A decision without a needed answer returns AskToSave, and the caller asks
 * again with the answer. State changes only through calls such as opened() and saved(), made once
 * a step has succeeded.
 */
#include "documents/fileinuse.h"

#include <utility>

namespace documents {

FileInUse::FileInUse(std::filesystem::path configDat) : configDat_(std::move(configDat)) {}

std::filesystem::path FileInUse::name() const
{
    return (isConfigDat() ? configDat_ : path_).filename();
}

Steps FileInUse::onOpen(std::optional<Answer> answer) const
{
    if (!mustAskBeforeReplacing())
        return {Step::ReadFile};
    if (!answer)
        return {Step::AskToSave};
    switch (*answer) {
    case Answer::Save:
        // The save comes before the read, so a failed save stops the list while the changes are
        // still in the window.
        return {isConfigDat() ? Step::SaveConfigDat : Step::SaveFileInUse, Step::ReadFile};
    case Answer::DontSave:
        return {Step::ReadFile};
    case Answer::Cancel:
        break;
    }
    return {Step::KeepWindow};
}

bool FileInUse::isConfigDatPath(const std::filesystem::path &file) const
{
    // The comparison is of the text alone and does not touch the disk: "a/./config.dat" matches
    // "a/config.dat", but a link under another name does not.
    return file.lexically_normal() == configDat_.lexically_normal();
}

Steps FileInUse::onClose(std::optional<Answer> answer) const
{
    if (isConfigDat())
        return {Step::SaveConfigDat, Step::CloseWindow};
    // config.dat's configuration is not the one shown: it stays as it is.
    if (!mustAsk())
        return {Step::SaveComputerSettings, Step::CloseWindow};
    if (!answer)
        return {Step::AskToSave};
    switch (*answer) {
    case Answer::Save:
        return {Step::SaveFileInUse, Step::SaveComputerSettings, Step::CloseWindow};
    case Answer::DontSave:
        return {Step::SaveComputerSettings, Step::CloseWindow};
    case Answer::Cancel:
        break;
    }
    return {Step::KeepWindow};
}

Steps FileInUse::onSave() const
{
    return {isConfigDat() ? Step::SaveConfigDat : Step::SaveFileInUse};
}

Steps FileInUse::onSaveAs() const
{
    return {Step::ChooseFileName, Step::SaveChosenFile};
}

std::optional<StartFile> FileInUse::atStart(const std::optional<std::filesystem::path> &named,
                                            const std::optional<std::filesystem::path> &lastInUse) const
{
    if (named)
        return StartFile{*named, false};
    // An empty path is how config.dat in use is represented, so it names nothing to reopen.
    if (lastInUse && !lastInUse->empty() && !isConfigDatPath(*lastInUse))
        return StartFile{*lastInUse, true};
    return std::nullopt;
}

std::optional<std::filesystem::path> FileInUse::fileToOpen(const std::vector<std::filesystem::path> &dropped)
{
    if (dropped.empty())
        return std::nullopt;
    return dropped.front();
}

void FileInUse::opened(const std::filesystem::path &file)
{
    // config.dat opened or saved as by its own path is config.dat again, so
    // the close does not ask about it as if it were another file.
    path_ = isConfigDatPath(file) ? std::filesystem::path() : file;
    modified_ = false;
}

}  // namespace documents
