// How long closing the window waits for the settings save: a whole save of
// a configuration into a fresh folder, over a file that already holds it, and
// over a file in which every value changes. Each is set against the same
// number of plain flushed file replacements measured in the same run, which
// is the least any save that puts every key on disk at once can cost.
//
// Usage: bench_settings [folder]   (default: the system's temporary folder)

#include "engine/model.h"
#include "settings/configfile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;
// PORT, NO1-NO8, 8 x 4 x (FREQ, POL, BAUD), 4 x (NAME, LLOF, SW, HLOF).
constexpr int kKeyWrites = 1 + 8 + 8 * 4 * 3 + 4 * 4;

double millisecondsOf(const std::function<void()> &action)
{
    const auto start = Clock::now();
    action();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One plain replacement: new file beside the old one, flushed, renamed over
// it, and the folder flushed so that the rename lasts.
void replaceFlushed(const fs::path &file, const std::string &content)
{
    const fs::path temporary = file.string() + ".tmp";
#ifdef _WIN32
    HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    DWORD written = 0;
    WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    FlushFileBuffers(handle);
    CloseHandle(handle);
    MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        std::perror("reference replacement");
        std::exit(1);
    }
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(folder);
    ::close(folder);
#endif
}

unsigned long processId()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

std::string readAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every key differs from the defaults, so a save over the default file
// rewrites each line.
engine::Configuration allChanged()
{
    engine::Configuration config;
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        config.satNames[s] = "SATELLITE" + std::to_string(s);
        for (int t = 1; t <= engine::kTransponderCount; ++t)
            config.tpTable[s][t] = {12000 + s * 10 + t, "H", 27500 + s * 10 + t};
    }
    for (int n = 2; n <= engine::kLnbCount; ++n)
        config.lnbs[n] = {"LNB" + std::to_string(n), 9750 | 0x8000, 11700 + n, 10600 + n};
    return config;
}

}  // namespace

int main(int argc, char **argv)
{
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path root = base / ("bench_settings." + std::to_string(processId()));
    fs::remove_all(root);
    fs::create_directories(root);

    const engine::Configuration defaults;
    const engine::Configuration changed = allChanged();
    const auto noLnbStep = [] {};

    std::vector<double> reference, fresh, unchanged, rewritten;
    std::size_t fileSize = 0;
    for (int run = 0; run < kRuns; ++run) {
        const fs::path folder = root / std::to_string(run);
        fs::create_directories(folder / "fresh");
        fs::create_directories(folder / "reference");
        const fs::path file = folder / "fresh" / "config.dat";

        fresh.push_back(millisecondsOf([&] { settings::Save(file, 0, defaults, noLnbStep); }));
        const std::string content = readAll(file);
        fileSize = content.size();

        unchanged.push_back(millisecondsOf([&] { settings::Save(file, 0, defaults, noLnbStep); }));
        rewritten.push_back(millisecondsOf([&] { settings::Save(file, 3, changed, noLnbStep); }));

        const fs::path referenceFile = folder / "reference" / "config.dat";
        reference.push_back(millisecondsOf([&] {
            for (int i = 0; i < kKeyWrites; ++i)
                replaceFlushed(referenceFile, content);
        }));
    }

    // A config.dat with a long log written into it: a load and a one-key save
    // should cost a few readings of the file, not one for each key. Each is
    // set against the least it must do: one plain reading of the file, and
    // one plain flushed replacement of it.
    std::vector<double> longRead, longLoad, longReplace, longSave;
    std::size_t longSize = 0;
    {
        const fs::path folder = root / "long";
        fs::create_directories(folder);
        const fs::path file = folder / "config.dat";
        settings::Save(file, 0, defaults, noLnbStep);
        std::string content = readAll(file) + "[LOG]\r\n";
        for (int line = 0; content.size() < 16 * 1024 * 1024; ++line)
            content += "2013-07-08 12:00:00 frame " + std::to_string(line) + " acknowledged\r\n";
        longSize = content.size();
        replaceFlushed(file, content);
        engine::Configuration oneChanged = defaults;
        for (int run = 0; run < kRuns; ++run) {
            longRead.push_back(millisecondsOf([&] { (void)readAll(file); }));
            longLoad.push_back(millisecondsOf([&] { (void)settings::Load(file); }));
            longReplace.push_back(millisecondsOf([&] { replaceFlushed(file, readAll(file)); }));
            oneChanged.tpTable[8][4].Frequency = 12000 + run;
            longSave.push_back(millisecondsOf([&] { settings::Save(file, 0, oneChanged, noLnbStep); }));
        }
    }
    fs::remove_all(root);

    const double referenceMs = median(reference);
    std::printf("settings save, median of %d runs in %s\n", kRuns, base.string().c_str());
    std::printf("reference: %d plain flushed replacements of a %zu-byte file: %.1f ms (%.2f ms each)\n", kKeyWrites,
                fileSize, referenceMs, referenceMs / kKeyWrites);
    const auto report = [&](const char *name, const std::vector<double> &times) {
        const double ms = median(times);
        std::printf("  %-34s %7.1f ms  %5.2f x reference  (fastest %.1f, slowest %.1f)\n", name, ms,
                    ms / referenceMs, *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()));
    };
    report("defaults into a fresh folder", fresh);
    report("defaults over the same file", unchanged);
    report("every value changed over the file", rewritten);
    std::printf("target: under 200 ms\n");
    // One tab-separated line per figure for bench/run-all.sh's table:
    // result, measure, value, ratio, reference, target.
    const auto result = [&](const char *name, const std::vector<double> &times) {
        const double ms = median(times);
        std::printf("result\tsave: %s\t%.1f ms\t%.2f\t%d flushed replacements (%.1f ms)\tunder 200 ms\n", name, ms,
                    ms / referenceMs, kKeyWrites, referenceMs);
    };
    result("defaults, fresh folder", fresh);
    result("same values, same file", unchanged);
    result("every value changed", rewritten);

    const double readMs = median(longRead);
    const double replaceMs = median(longReplace);
    std::printf("a %zu-byte config.dat with a long log\n", longSize);
    std::printf("  %-34s %7.1f ms  %5.2f x one plain reading (%.1f ms)\n", "load", median(longLoad),
                median(longLoad) / readMs, readMs);
    std::printf("  %-34s %7.1f ms  %5.2f x one plain flushed replacement (%.1f ms)\n", "save of one changed key",
                median(longSave), median(longSave) / replaceMs, replaceMs);
    std::printf("result\tload: 16 MB file\t%.1f ms\t%.2f\tone plain reading (%.1f ms)\t-\n", median(longLoad),
                median(longLoad) / readMs, readMs);
    std::printf("result\tsave: one key, 16 MB file\t%.1f ms\t%.2f\tone plain flushed replacement (%.1f ms)\t-\n",
                median(longSave), median(longSave) / replaceMs, replaceMs);
    return 0;
}
