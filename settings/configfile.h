#pragma once

// Loading and saving config.dat: the chosen port, the whole configuration,
// and which device each entry of the port list opens.

#include "engine/model.h"
#include "settings/pathvalue.h"
#include "settings/profilefile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace settings {

inline constexpr int kPortCount = 8;

// Which device each entry COM1 to COM8 of the port list opens.
using PortMap = engine::OneBased<std::string, kPortCount>;

// The entries of the port list bound during a run, each to the device it opens now; entries without a
// value were not bound and are left as the file has them.
using PortMapEdits = engine::OneBased<std::optional<std::string>, kPortCount>;

// "\\.\COMn" on Windows; /dev/ttyS(n-1) on other systems.
std::string defaultDevicePath(int comNumber);

// How many recently used files the list keeps, as FILE1 to FILE8 under
// [RECENT], the most recent first, each path as valueOfPath
// (settings/pathvalue.h) gives it.
inline constexpr int kRecentFileCount = 8;

using RecentFiles = std::vector<std::filesystem::path>;

struct LoadedSettings {
    int portIndex = 0;  // 0 for COM1 ... 7 for COM8; anything else selects nothing
    engine::Configuration config;
    PortMap portMap;  // the optional PORTMAP section over the default paths
    // FILE1 to FILE8 of [RECENT] in their order, empty and missing keys
    // skipped: the most recent first.
    RecentFiles recentFiles;
    // INUSE of [RECENT]: the configuration file that was in use when the
    // window last closed, which the next start opens again; nothing when
    // config.dat was, or the key is empty or missing.
    std::optional<std::filesystem::path> fileInUse;
    // LANGUAGE of [OPTIONS] as the file has it ("system", "en", "tr"),
    // empty when the file has none: the system's language.
    std::string language;
    // A save of the user's was cut short and the file changed since by
    // someone else: the save was not undone, and its rollback copy dropped
    // (ProfileFile::rollbackDropped), which the window says once.
    bool rollbackDropped = false;
};

// Never fails: a missing file, section or key, and an integer that does not
// parse, read as the key's default.
LoadedSettings Load(const std::filesystem::path &file);
// The same from the file's text as read at start-up, which the window keeps
// for the save at the close.
LoadedSettings Load(const ProfileFile &file);

// Whether a save writes the LNB sections, or leaves them as they are in the
// file: a window whose LNB panels could not be collected saves what comes
// before them and reports the failure.
enum class LnbSections { Written, Kept };

// Writes the port index, satellites and transponders, then, unless lnbs is
// Kept, LNB 1's fixed values and LNBs 2 to 4 from config, and last, whatever
// lnbs says, the entries of portMap that have a value: COMn=<device> under
// [PORTMAP], or the key COMn removed when the device is the entry's default,
// so that it reads as the default again. Then, when recentFiles is given, its
// first 8 paths that have a value (valueOfPath: all but the empty path and
// one too long to be read back), in their order, as FILE1 and on under
// [RECENT], every key after the last one removed, and INUSE removed, since
// config.dat is then the file in use; without it [RECENT] is left as it is.
// Each key is on disk before the next is written,
// and one that holds its value already costs no write. Throws
// settings::Error "Unable to write to <full path>" when a key cannot be
// written.
void Save(const std::filesystem::path &file, int portIndex, const engine::Configuration &config,
          LnbSections lnbs = LnbSections::Written, const PortMapEdits &portMap = {},
          const std::optional<RecentFiles> &recentFiles = std::nullopt,
          const std::optional<std::string> &language = std::nullopt);
// The same into the file Load read at start-up, whose text is used again
// while the file on disk is the one read. A file that was there but could
// not be read at start-up is not written while it is there, since config
// holds the defaults in place of its settings: throws settings::Error
// "Unable to write to <full path>: it could not be read at start-up" before
// writing anything. One that was missing is created.
void Save(ProfileFile &file, int portIndex, const engine::Configuration &config,
          LnbSections lnbs = LnbSections::Written, const PortMapEdits &portMap = {},
          const std::optional<RecentFiles> &recentFiles = std::nullopt,
          const std::optional<std::string> &language = std::nullopt);

// What the close writes into config.dat while another file is in use, whose
// configuration is not config.dat's: only what belongs to this computer,
// PORT under [COMPORT], the entries of portMap, the recent files and the
// language as Save writes them, and INUSE under [RECENT], fileInUse written
// as the recent files' paths are (removed when config.dat cannot hold it),
// for the next start to open again. The configuration's keys stay byte for
// byte as they are. Refuses a file that could not be read at start-up as
// Save does.
void SaveComputerSettings(ProfileFile &file, int portIndex, const std::filesystem::path &fileInUse,
                          const PortMapEdits &portMap, const RecentFiles &recentFiles,
                          const std::optional<std::string> &language = std::nullopt);

// What a configuration file's save does with the file that is there: keeps
// its other lines, or, when the user chose to replace it, makes it a new
// file whatever it held.
enum class ExistingFile { Merged, Replaced };

// A configuration kept in a file of the user's choosing, in config.dat's
// format: the satellites, their transponders and the LNBs, never the port,
// the port list or the recently used files, which belong to this computer.
//
// Reads the file by the rules of Load, a missing key taking its default.
// Throws settings::Error "Unable to open <full path>: <reason>", giving back
// nothing of the file, when the file is missing, is a folder, cannot be read
// (no permission, not a regular file, too large for the memory at hand),
// has control bytes (a NUL, say) before its first section, so is no text,
// or holds none of the sections SATLIST, TPLIST1 to 8 and LNBLIST1 to 4.
engine::Configuration OpenConfiguration(const std::filesystem::path &file);

// Writes the satellites, transponders and LNBs as Save writes them into
// config.dat, but all at once (ProfileFile::writeStrings): each line that
// changes alone, in the file's own encoding, every other line kept byte for
// byte, and the file on disk with all the keys or, when the save fails,
// as it was. A new file gets only those sections, in config.dat's order.
// Throws settings::Error "Unable to write to <full path>" as Save does, and
// "Unable to write to <full path>: it could not be read" when the file is
// there but cannot be read, so that keys are never written into a file whose
// other lines are unknown.
//
// Replaced makes the file what a save to a new file writes, 8-bit with CR LF
// line breaks, whatever it held (another program's bytes, UTF-16, other
// keys), in one replacement as the merge does; the file there is then only
// read, for the rollback copy a write in place keeps.
void SaveConfiguration(const std::filesystem::path &file, const engine::Configuration &config,
                       ExistingFile existing = ExistingFile::Merged);

}  // namespace settings
