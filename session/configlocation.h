#pragma once

// Where config.dat is kept, for the window and the console program alike.
// The build picks one of two answers (the VELMORA_PER_USER_CONFIG option):
// beside the executable, so that each copy of the program keeps its own, as
// the build tree, the demo and the Windows zip have it; or per user in
// $XDG_CONFIG_HOME/velmora-downloader, as the program installed for the
// whole system by the Debian package has it, whose folder /usr/bin no user
// may write to.

#include "settings/profilefile.h"

#include <filesystem>

namespace session {

// The full path of config.dat. Throws settings::Error when the program cannot
// tell where that is: the settings must then not go to any other folder.
std::filesystem::path configDatPath();

// Whether the first save makes config.dat's folder when it is missing: the
// per-user folder is made then, while the executable's folder is there or
// the program would not run.
settings::ProfileFile::MissingFolder configDatFolder();

// Where a file dialog starts for files that go with fileInUse: its own
// folder; but the home folder while the file in use is a per-user config.dat,
// whose folder is hidden and holds nothing of the user's.
std::filesystem::path userFilesFolder(const std::filesystem::path &fileInUse);

}  // namespace session
