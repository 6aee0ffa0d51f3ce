#pragma once

// config.dat as one run has it: read once at the start into one snapshot,
// and written back from one, into the text that start read, by File > Save
// while it is the file in use and by the close. The window and the console
// program read it alike.

#include "documents/fileinuse.h"
#include "settings/configfile.h"
#include "settings/profilefile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace session {

class ConfigDat {
public:
    // What the start takes from config.dat: the port list's entry, the
    // configuration, the port map, the recent files, the language, the file
    // in use when the window last closed, and whether a save cut short was
    // left as someone else changed the file since.
    using Loaded = settings::LoadedSettings;

    // What a save writes, as the run has it now.
    struct Snapshot {
        // The port list's entry chosen, 0 for COM1 to 7 for COM8; -1 for none.
        int portIndex = 0;
        // Written by save() alone.
        engine::Configuration config;
        // The entries of the port list bound during the run.
        settings::PortMapEdits portMap;
        settings::RecentFiles recentFiles;
        // The file in use, empty while it is config.dat; INUSE is written by
        // saveComputerSettings() alone, since a save of config.dat's
        // configuration makes config.dat the file in use.
        std::filesystem::path fileInUse;
    };

    // What the close writes into config.dat, as the file in use decided
    // (documents::FileInUse::onClose).
    enum class AtClose {
        Nothing,
        Everything,        // the configuration and this computer's keys
        ComputerSettings,  // only this computer's keys and the file in use
    };
    static AtClose atClose(const documents::Steps &steps);

    // What the window does for the close's save of everything, in this order.
    struct CloseEdits {
        // Takes the edits still open into the configuration; a throw ends the
        // save there, nothing written.
        std::function<void()> takeEdits;
        // Collects the LNBs; a throw leaves the file's LNB sections as they
        // are, and is thrown again once the keys before them are written.
        std::function<void()> collectLnbs;
        // What the save writes, once the edits are taken.
        std::function<Snapshot()> snapshot;
    };

    // missingFolder: whether the first save makes config.dat's folder.
    explicit ConfigDat(std::filesystem::path file,
                       settings::ProfileFile::MissingFolder missingFolder = settings::ProfileFile::MissingFolder::Fails);
    ~ConfigDat();
    ConfigDat(const ConfigDat &) = delete;
    ConfigDat &operator=(const ConfigDat &) = delete;

    const std::filesystem::path &path() const { return path_; }

    // Reads config.dat and keeps its text for the saves; never fails, a
    // missing file, section or key reading as its default (settings::Load).
    Loaded load();
    // The file in use when the window last closed, as the load found it.
    const std::optional<std::filesystem::path> &lastInUse() const { return lastInUse_; }

    // Help > Language's choice during this run, which the saves write; left
    // unchosen, config.dat keeps what it had, or nothing.
    void chooseLanguage(std::string key) { languageChosen_ = std::move(key); }
    const std::optional<std::string> &languageChosen() const { return languageChosen_; }

    // settings::Save of now into the text the load read (a save before any
    // load reads the file first): the port, the configuration (its LNB
    // sections unless lnbs is Kept), the port map's edits, the recent files
    // and the language chosen. Throws settings::Error when a key cannot be
    // written, or the file could not be read at the load.
    void save(const Snapshot &now, settings::LnbSections lnbs = settings::LnbSections::Written);
    // settings::SaveComputerSettings of now: as save() without the
    // configuration's keys, which stay byte for byte, and with INUSE.
    void saveComputerSettings(const Snapshot &now);
    // The close's save, as what says: Everything takes the window's edits
    // first (CloseEdits); ComputerSettings writes the window's snapshot
    // alone. Throws what failed.
    void saveAtClose(AtClose what, const CloseEdits &window);

private:
    settings::ProfileFile &file();

    std::filesystem::path path_;
    settings::ProfileFile::MissingFolder missingFolder_;
    std::unique_ptr<settings::ProfileFile> loadedFile_;
    std::optional<std::filesystem::path> lastInUse_;
    std::optional<std::string> languageChosen_;
};

}  // namespace session
