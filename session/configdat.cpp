#include "session/configdat.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace session {

ConfigDat::ConfigDat(std::filesystem::path file, settings::ProfileFile::MissingFolder missingFolder)
    : path_(std::move(file)), missingFolder_(missingFolder)
{
}

ConfigDat::~ConfigDat() = default;

ConfigDat::AtClose ConfigDat::atClose(const documents::Steps &steps)
{
    const auto has = [&steps](documents::Step step) { return std::ranges::find(steps, step) != steps.end(); };
    if (has(documents::Step::SaveConfigDat))
        return AtClose::Everything;
    if (has(documents::Step::SaveComputerSettings))
        return AtClose::ComputerSettings;
    return AtClose::Nothing;
}

ConfigDat::Loaded ConfigDat::load()
{
    loadedFile_ = std::make_unique<settings::ProfileFile>(path_, missingFolder_);
    Loaded loaded = settings::Load(*loadedFile_);
    lastInUse_ = loaded.fileInUse;
    return loaded;
}

settings::ProfileFile &ConfigDat::file()
{
    if (!loadedFile_)
        loadedFile_ = std::make_unique<settings::ProfileFile>(path_, missingFolder_);
    return *loadedFile_;
}

void ConfigDat::save(const Snapshot &now, settings::LnbSections lnbs)
{
    settings::Save(file(), now.portIndex, now.config, lnbs, now.portMap, now.recentFiles, languageChosen_);
}

void ConfigDat::saveComputerSettings(const Snapshot &now)
{
    settings::SaveComputerSettings(file(), now.portIndex, now.fileInUse, now.portMap, now.recentFiles,
                                   languageChosen_);
}

void ConfigDat::saveAtClose(AtClose what, const CloseEdits &window)
{
    switch (what) {
    case AtClose::Nothing:
        return;
    case AtClose::ComputerSettings:
        // config.dat's configuration is not the one shown, and stays as it
        // is: only this computer's keys, and the file in use for the next
        // start to open again.
        saveComputerSettings(window.snapshot());
        return;
    case AtClose::Everything:
        break;
    }
    // Closing never drops what was typed since a field last lost the focus.
    window.takeEdits();
    // The LNBs are collected before anything is written. One that does not
    // convert leaves the file's LNB sections as they are, and is reported
    // once the keys before them are written.
    std::exception_ptr lnbFailure;
    try {
        window.collectLnbs();
    } catch (const std::exception &) {
        lnbFailure = std::current_exception();
    }
    save(window.snapshot(), lnbFailure ? settings::LnbSections::Kept : settings::LnbSections::Written);
    if (lnbFailure)
        std::rethrow_exception(lnbFailure);
}

}  // namespace session
