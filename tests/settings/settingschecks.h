#pragma once

// What the settings checks share: config.dat in a folder of its own, the
// save of the defaults, the message of a failed write, and the cache folder
// where writes in place keep their rollback copies.

#include "tests/support/check.h"
#include "tests/support/defaultfile.h"
#include "tests/support/files.h"

#include "engine/model.h"
#include "settings/configfile.h"
#include "settings/error.h"
#include "settings/profilefile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settingschecks {

namespace fs = std::filesystem;

inline const std::vector<std::u16string> kOnlyConfig{u"config.dat"};

// The bytes of a literal, NUL bytes inside it included.
template <std::size_t N>
std::string raw(const char (&text)[N])
{
    return std::string(text, N - 1);
}

inline std::string repeated(std::string_view text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

inline void replaceOnce(std::string &text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    CHECK(at != std::string::npos);
    text.replace(at, from.size(), to);
}

inline void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

inline void saveDefaults(const fs::path &file)
{
    settings::Save(file, 0, engine::Configuration());
}

// The message of the settings error that action throws; nothing when it
// throws none.
inline std::optional<std::string> writeError(const std::function<void()> &action)
{
    return check::messageOf<settings::Error>(action);
}

// The cache folder of this run, where writes in place keep their rollback
// copies while they run; in memory where there is memory to hold it.
inline const files::TempFolder &cacheFolder()
{
    static const files::TempFolder folder(files::memoryFolder());
    return folder;
}

inline fs::path rollbackCopies()
{
    return cacheFolder() / "velmora-downloader";
}

inline std::vector<std::u16string> entriesIfThere(const fs::path &folder)
{
    std::error_code error;
    return fs::is_directory(folder, error) ? files::entries(folder) : std::vector<std::u16string>{};
}

// Runs action while this process may not read config.dat: without read
// permission on POSIX systems, held open without read sharing by another
// handle on Windows. The file is readable again when this returns.
void whileUnreadable(const fs::path &path, const std::function<void()> &action);

// The message of the settings error that action throws in a copy of this
// process that may take no more than extra bytes of memory beyond what it
// holds: what a file too large for the memory at hand does. Skipped where
// memory cannot be limited so (on Windows, and under the sanitizers, which
// reserve more address space than any limit leaves).
std::optional<std::string> errorWithMemoryBelow(std::uint64_t extra, const std::function<void()> &action);

// The tests of tst_profilefile that only one kind of system has, from the
// source file CMake chose for it.
std::vector<check::Test> platformTests();

}  // namespace settingschecks
