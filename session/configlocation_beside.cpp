/*
 * Places config.dat where settings::settingsFilePath() says, has no missing folder made, and
 * starts file dialogs beside the file in use.
 */
#include "session/configlocation.h"

#include "settings/location.h"

namespace session {

std::filesystem::path configDatPath()
{
    return settings::settingsFilePath();
}

settings::ProfileFile::MissingFolder configDatFolder()
{
    return settings::ProfileFile::MissingFolder::Fails;
}

std::filesystem::path userFilesFolder(const std::filesystem::path &fileInUse)
{
    return fileInUse.parent_path();
}

}  // namespace session
