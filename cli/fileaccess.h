#pragma once

// What every command that reads a configuration file shares: the file's
// name as the system holds it, the file opened as File > Open opens it, and
// an error said on standard error with the program's name.

#include "engine/model.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace cli {

// "velmora-cli: text" on standard error.
void error(const QString &text);

// By the name's own bytes, which need not be UTF-8 on Linux.
std::filesystem::path nativePath(const QString &file);

// The configuration file read by the start-up load's rules; nothing, with
// the reason said, when it cannot be.
std::optional<engine::Configuration> openFile(const QString &file);

}  // namespace cli
