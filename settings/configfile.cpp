#include "settings/configfile.h"

#include "settings/error.h"
#include "settings/inirules.h"
#include "settings/integer.h"
#include "settings/location.h"
#include "settings/pathvalue.h"
#include "settings/profilefile.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

namespace settings {

namespace {

using namespace engine;
namespace fs = std::filesystem;

std::string numbered(std::string_view stem, int number)
{
    return std::string(stem) + std::to_string(number);
}

std::string readText(const ProfileFile &file, std::string_view section, std::string_view key, std::string_view fallback)
{
    return file.readString(section, key).value_or(std::string(fallback));
}

std::int32_t readInteger(const ProfileFile &file, std::string_view section, std::string_view key, std::int32_t fallback)
{
    const std::optional<std::string> text = file.readString(section, key);
    if (!text)
        return fallback;
    return parseInteger(*text).value_or(fallback);
}

// Where the keys of the configuration go, one by one: each on disk in
// config.dat's save, gathered for one write in a configuration file's.
using SetKey = std::function<void(std::string_view section, std::string_view key, std::string_view value)>;

void writeLnb(const SetKey &set, int n, std::string_view name, std::int32_t lowLof, std::int32_t switchFreq,
              std::int32_t highLof)
{
    const std::string section = numbered("LNBLIST", n);
    set(section, "NAME", name);
    set(section, "LLOF", std::to_string(lowLof));
    set(section, "SW", std::to_string(switchFreq));
    set(section, "HLOF", std::to_string(highLof));
}

// The configuration's keys in config.dat's order: shared by config.dat and
// the configuration files.
void writeConfiguration(const SetKey &set, const Configuration &config, LnbSections lnbs)
{
    for (int s = 1; s <= kSatelliteCount; ++s)
        set("SATLIST", numbered("NO", s), config.satNames[s]);

    for (int s = 1; s <= kSatelliteCount; ++s) {
        const std::string section = numbered("TPLIST", s);
        for (int t = 1; t <= kTransponderCount; ++t) {
            const Transponder &tp = config.tpTable[s][t];
            set(section, numbered("FREQ", t), std::to_string(tp.Frequency));
            set(section, numbered("POL", t), tp.Polarisation);
            set(section, numbered("BAUD", t), std::to_string(tp.SymbolRate));
        }
    }

    if (lnbs == LnbSections::Written) {
        // LNB 1 is the fixed universal LNB, whose numbers are the defaults.
        writeLnb(set, 1, kLnb1Name, kDefaultLowLof, kDefaultSwitchFreq, kDefaultHighLof);
        for (int n = 2; n <= kLnbCount; ++n) {
            const LnbSetting &lnb = config.lnbs[n];
            writeLnb(set, n, lnb.Name, lnb.LowLof, lnb.SwitchFreq, lnb.HighLof);
        }
    }
}

// A second key of the name, hidden by the first, would be read once the
// first is gone: every one goes. Each removal looks at the file on disk first.
void removeEveryCopy(ProfileFile &ini, std::string_view section, std::string_view key)
{
    do
        ini.removeKey(section, key);
    while (ini.readString(section, key));
}

void saveRecentFiles(ProfileFile &ini, const RecentFiles &recentFiles)
{
    int written = 0;
    for (const fs::path &file : recentFiles) {
        if (written == kRecentFileCount)
            break;
        if (const std::optional<std::string> value = valueOfPath(file))
            ini.writeString("RECENT", numbered("FILE", ++written), *value);
    }
    // A shorter list than the file's must not leave its old tail behind.
    for (int n = written + 1; n <= kRecentFileCount; ++n)
        removeEveryCopy(ini, "RECENT", numbered("FILE", n));
}

// INUSE names the file in use at the close for the next start; without one
// (config.dat in use, or a name config.dat cannot hold) it goes, so that the
// next start keeps config.dat's configuration.
void saveFileInUse(ProfileFile &ini, const fs::path &fileInUse)
{
    const std::optional<std::string> value = fileInUse.empty() ? std::nullopt : valueOfPath(fileInUse);
    if (value)
        ini.writeString("RECENT", "INUSE", *value);
    else
        removeEveryCopy(ini, "RECENT", "INUSE");
}

// The keys of a save in their order, each on disk before the next; without
// config, the configuration's keys are left as they are.
void saveInto(ProfileFile &ini, int portIndex, const Configuration *config, LnbSections lnbs,
              const PortMapEdits &portMap, const std::optional<RecentFiles> &recentFiles,
              const std::optional<std::string> &language, const fs::path &fileInUse)
{
    ini.writeString("COMPORT", "PORT", std::to_string(portIndex));
    // Each key on disk before the next.
    if (config)
        writeConfiguration([&](std::string_view section, std::string_view key,
                               std::string_view value) { ini.writeString(section, key, value); },
                           *config, lnbs);

    for (int n = 1; n <= kPortCount; ++n) {
        if (!portMap[n])
            continue;
        const std::string key = numbered("COM", n);
        if (*portMap[n] != defaultDevicePath(n)) {
            ini.writeString("PORTMAP", key, *portMap[n]);
            continue;
        }
        // Without any key of its own the entry opens its default.
        removeEveryCopy(ini, "PORTMAP", key);
    }

    if (recentFiles) {
        saveRecentFiles(ini, *recentFiles);
        saveFileInUse(ini, fileInUse);
    }
    if (language)
        ini.writeString("OPTIONS", "LANGUAGE", *language);
}

// A file that was there but could not be read at start-up holds settings
// the window never saw: it is not written.
void refuseUnread(const ProfileFile &ini)
{
    std::error_code error;
    if (ini.readFailed() && std::filesystem::status(ini.path(), error).type() != std::filesystem::file_type::not_found)
        throw Error("Unable to write to " + displayPath(ini.path()) + ": it could not be read at start-up");
}

// Control bytes other than tabs and line breaks, which no text editor
// writes, before any section: the file is something else named like one.
bool looksLikeText(std::string_view beforeSections)
{
    for (const char c : beforeSections) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F)
            return false;
    }
    return true;
}

bool holdsConfigurationSection(const ProfileFile &ini)
{
    if (ini.hasSection("SATLIST"))
        return true;
    for (int s = 1; s <= kSatelliteCount; ++s)
        if (ini.hasSection(numbered("TPLIST", s)))
            return true;
    for (int n = 1; n <= kLnbCount; ++n)
        if (ini.hasSection(numbered("LNBLIST", n)))
            return true;
    return false;
}

}  // namespace

std::string defaultDevicePath(int comNumber)
{
#ifdef _WIN32
    return "\\\\.\\COM" + std::to_string(comNumber);
#else
    // Wine's numbering, so a port chosen under Wine and here is the same device.
    return "/dev/ttyS" + std::to_string(comNumber - 1);
#endif
}

LoadedSettings Load(const std::filesystem::path &file)
{
    return Load(ProfileFile(file));
}

LoadedSettings Load(const ProfileFile &ini)
{
    LoadedSettings loaded;
    Configuration &config = loaded.config;
    loaded.rollbackDropped = ini.rollbackDropped();

    loaded.portIndex = readInteger(ini, "COMPORT", "PORT", 0);

    for (int s = 1; s <= kSatelliteCount; ++s)
        config.satNames[s] = readText(ini, "SATLIST", numbered("NO", s), kDefaultSatName);

    for (int s = 1; s <= kSatelliteCount; ++s) {
        const std::string section = numbered("TPLIST", s);
        for (int t = 1; t <= kTransponderCount; ++t) {
            Transponder &tp = config.tpTable[s][t];
            tp.Frequency = readInteger(ini, section, numbered("FREQ", t), kDefaultFrequency);
            tp.Polarisation = readText(ini, section, numbered("POL", t), kDefaultPolarisation);
            tp.SymbolRate = readInteger(ini, section, numbered("BAUD", t), kDefaultSymbolRate);
        }
    }

    for (int n = 1; n <= kLnbCount; ++n) {
        const std::string section = numbered("LNBLIST", n);
        LnbSetting &lnb = config.lnbs[n];
        lnb.Name = readText(ini, section, "NAME", kDefaultLnbName);
        lnb.LowLof = readInteger(ini, section, "LLOF", kDefaultLowLof);
        lnb.SwitchFreq = readInteger(ini, section, "SW", kDefaultSwitchFreq);
        lnb.HighLof = readInteger(ini, section, "HLOF", kDefaultHighLof);
    }

    // An empty entry names no device, so it falls back like a missing one.
    for (int n = 1; n <= kPortCount; ++n) {
        const std::optional<std::string> device = ini.readString("PORTMAP", numbered("COM", n));
        loaded.portMap[n] = device && !device->empty() ? *device : defaultDevicePath(n);
    }

    // A list edited by hand may leave gaps, which close up.
    for (int n = 1; n <= kRecentFileCount; ++n) {
        const std::optional<std::string> file = ini.readString("RECENT", numbered("FILE", n));
        if (file && !file->empty())
            loaded.recentFiles.push_back(pathOfValue(*file));
    }
    const std::optional<std::string> inUse = ini.readString("RECENT", "INUSE");
    if (inUse && !inUse->empty())
        loaded.fileInUse = pathOfValue(*inUse);
    loaded.language = ini.readString("OPTIONS", "LANGUAGE").value_or(std::string());
    return loaded;
}

void Save(const std::filesystem::path &file, int portIndex, const Configuration &config, LnbSections lnbs,
          const PortMapEdits &portMap, const std::optional<RecentFiles> &recentFiles,
          const std::optional<std::string> &language)
{
    ProfileFile ini(file);
    saveInto(ini, portIndex, &config, lnbs, portMap, recentFiles, language, {});
}

void Save(ProfileFile &ini, int portIndex, const Configuration &config, LnbSections lnbs, const PortMapEdits &portMap,
          const std::optional<RecentFiles> &recentFiles, const std::optional<std::string> &language)
{
    refuseUnread(ini);
    saveInto(ini, portIndex, &config, lnbs, portMap, recentFiles, language, {});
}

void SaveComputerSettings(ProfileFile &ini, int portIndex, const fs::path &fileInUse, const PortMapEdits &portMap,
                          const RecentFiles &recentFiles, const std::optional<std::string> &language)
{
    refuseUnread(ini);
    saveInto(ini, portIndex, nullptr, LnbSections::Kept, portMap, recentFiles, language, fileInUse);
}

Configuration OpenConfiguration(const std::filesystem::path &file)
{
    const auto refused = [&](const fs::path &path, std::string_view reason) {
        return Error("Unable to open " + displayPath(path) + ": " + std::string(reason));
    };
    std::error_code error;
    fs::path full = fs::absolute(file, error);
    if (error)
        full = file;
    full.make_preferred();
    const fs::file_status status = fs::status(full, error);
    if (status.type() == fs::file_type::not_found)
        throw refused(full, "the file does not exist");
    if (status.type() == fs::file_type::directory)
        throw refused(full, "it is a folder");

    const ProfileFile ini(full);
    if (ini.readFailed())
        throw refused(full, "the file cannot be read");
    if (!looksLikeText(ini.textBeforeSections()))
        throw refused(full, "it is not a text file");
    if (!holdsConfigurationSection(ini))
        throw refused(full, "it holds no satellites, transponders or LNBs");
    return Load(ini).config;
}

void SaveConfiguration(const std::filesystem::path &file, const Configuration &config, ExistingFile existing)
{
    ProfileFile ini(file);
    std::error_code error;
    if (existing == ExistingFile::Merged && ini.readFailed() &&
        fs::status(ini.path(), error).type() != fs::file_type::not_found)
        throw Error("Unable to write to " + displayPath(ini.path()) + ": it could not be read");
    // The keys gathered, then written at once, so that a save cut short or
    // refused leaves the file as it was.
    std::vector<std::array<std::string, 3>> keys;
    writeConfiguration(
        [&](std::string_view section, std::string_view key, std::string_view value) {
            keys.push_back({std::string(section), std::string(key), std::string(value)});
        },
        config, LnbSections::Written);
    std::vector<ProfileFile::KeyValue> values;
    values.reserve(keys.size());
    for (const std::array<std::string, 3> &key : keys)
        values.push_back({key[0], key[1], key[2]});
    if (existing == ExistingFile::Replaced)
        ini.replaceWith(values);
    else
        ini.writeStrings(values);
}

}  // namespace settings
