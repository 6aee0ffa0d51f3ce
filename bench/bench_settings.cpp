// How long closing the window waits for the settings save: a whole save of
// a configuration into a fresh folder, over a file that already holds it, and
// over a file in which every value changes. Each is set against the same
// number of plain flushed file replacements measured in the same run, which
// is the least any save that puts every key on disk at once can cost.
//
// Then a config.dat with a 16 MB log before the program's sections: its load,
// a save that changes nothing, and a save that changes one key, set against
// one plain reading of the file and one plain flushed replacement of it. The
// window's close as the user meets it: a fresh program that loads the file
// and saves it with nothing changed, over that file and over one without the
// log, and against one plain reading in a fresh program. And, on Linux, the
// memory a load of a 100 MB file of short lines takes, over the file's size,
// each load in a fresh child process; and the memory of a close over a
// 100 MB config.dat whose settings come before a long log, one key changed,
// with the file replaced and with it written in place, each in a fresh
// child process: the resident memory the load and the save added at their
// peak, over the file's size.
//
// Usage: bench_settings [folder]   (default: the system's temporary folder)
//        bench_settings --fresh-close FILE | --fresh-read FILE
//            (the fresh program: prints its milliseconds)

#include "engine/model.h"
#include "settings/configfile.h"
#include "settings/profilefile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;
constexpr int kLongRuns = 15;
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
    HANDLE handle =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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

// One plain reading: the whole file into room made once for it, as fast as
// the system gives it.
std::string readPlain(const fs::path &file)
{
#ifdef _WIN32
    return readAll(file);
#else
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        std::perror("reference reading");
        std::exit(1);
    }
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t count = ::read(fd, text.data() + got, text.size() - got);
        if (count <= 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    ::close(fd);
    text.resize(got);
    return text;
#endif
}

void writeFile(const fs::path &file, const std::string &content)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

#ifdef __linux__
// A figure of /proc/self/status, in kB.
long statusKilobytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

// Runs work() in a child process of its own and hands back what it returned
// (a plain value), so that nothing the bench holds counts in its memory; a
// child that fails gives back Result{}.
template <class Result, class Work> Result inChild(Work work)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const Result result = work();
        if (::write(channel[1], &result, sizeof result) != sizeof result)
            ::_exit(1);
        ::_exit(0);
    }
    ::close(channel[1]);
    Result result;
    if (::read(channel[0], &result, sizeof result) != sizeof result)
        result = Result{};
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

struct LoadMemory {
    bool loaded = false;
    double peakMegabytes = 0;  // resident memory the load added at its peak
    double milliseconds = 0;
};

// Loads the file in a child process of its own, so that nothing the bench
// did before counts, and reports how far the load raised its resident memory.
LoadMemory loadInChild(const fs::path &file)
{
    return inChild<LoadMemory>([&file] {
        // Writing 5 here resets the peak to what is resident now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKilobytes("VmRSS");
        const auto start = Clock::now();
        (void)settings::Load(file);
        const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const long peak = statusKilobytes("VmHWM");
        // A load that fails ends this process before it gets here.
        return LoadMemory{true, (peak - before) / 1024.0, milliseconds};
    });
}

struct SaveMemory {
    bool saved = false;
    bool inPlace = false;      // the file kept its number: it was written in place
    double peakMegabytes = 0;  // the process's peak resident memory, load and save
    double milliseconds = 0;   // the save alone
};

// A fresh child process loads the file as the window does at start-up and
// saves it with one key changed, as the close does. Written in place, the
// file cannot be replaced: it is a mount point of its own (root, in a mount
// namespace of the child's own), or its folder refuses new files.
SaveMemory saveInChild(const fs::path &file, bool inPlace)
{
    struct stat before {};
    ::stat(file.c_str(), &before);
    const bool root = ::geteuid() == 0;
    if (inPlace && !root)
        ::chmod(file.parent_path().c_str(), 0555);
    SaveMemory result = inChild<SaveMemory>([&file, inPlace, root] {
        if (inPlace && root &&
            (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             ::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0))
            ::_exit(1);
        // What the process holds from the bench before it is not the close's.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKilobytes("VmRSS");
        SaveMemory result;
        try {
            settings::ProfileFile loadedFile(file);
            settings::LoadedSettings loaded = settings::Load(loadedFile);
            loaded.config.tpTable[1][1].Frequency += 100000;  // a digit longer, so the rest moves
            const auto start = Clock::now();
            settings::Save(loadedFile, loaded.portIndex, loaded.config);
            result.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            result.saved = true;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "save: %s\n", error.what());
        }
        result.peakMegabytes = (statusKilobytes("VmHWM") - before) / 1024.0;
        return result;
    });
    if (inPlace && !root)
        ::chmod(file.parent_path().c_str(), 0755);
    struct stat after {};
    result.inPlace = ::stat(file.c_str(), &after) == 0 && after.st_ino == before.st_ino;
    return result;
}
#endif

// The moment now, in milliseconds of the clock that every process of the
// machine shares.
double sharedClockMs()
{
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// The fresh program's part: what the window does at start-up and at the
// close, with nothing changed between them, or one plain reading. Prints the
// milliseconds of the load or of the reading, and then the moment the close
// begins: the close lasts until this program has ended, as a window's close
// lasts until its program has, its kept text given back on the way.
int freshProgram(const std::string &mode, const fs::path &file)
{
    if (mode == "--fresh-read") {
        std::printf("%.3f\n", millisecondsOf([&] { (void)readPlain(file); }));
        return 0;
    }
    std::unique_ptr<settings::ProfileFile> loadedFile;
    settings::LoadedSettings loaded;
    const double loadMs = millisecondsOf([&] {
        loadedFile = std::make_unique<settings::ProfileFile>(file);
        loaded = settings::Load(*loadedFile);
    });
    std::printf("%.3f %.3f\n", loadMs, sharedClockMs());
    std::fflush(stdout);
    settings::Save(*loadedFile, loaded.portIndex, loaded.config);
    return 0;
}

// Runs this program again as a fresh process in one of its fresh-program
// modes, and returns the figures it printed, then the moment it ended.
std::vector<double> runFresh(const std::string &self, const char *mode, const fs::path &file)
{
    const std::string command = "\"" + self + "\" " + mode + " \"" + file.string() + "\"";
#ifdef _WIN32
    FILE *output = _popen(("\"" + command + "\"").c_str(), "r");
#else
    FILE *output = ::popen(command.c_str(), "r");
#endif
    std::vector<double> figures;
    double figure = 0;
    while (output && std::fscanf(output, "%lf", &figure) == 1)
        figures.push_back(figure);
#ifdef _WIN32
    const int status = output ? _pclose(output) : -1;
#else
    const int status = output ? ::pclose(output) : -1;
#endif
    figures.push_back(sharedClockMs());
    if (status != 0 || figures.size() < 2) {
        std::fprintf(stderr, "the fresh program %s failed\n", command.c_str());
        std::exit(1);
    }
    return figures;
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
    if (argc == 3 && std::string(argv[1]).rfind("--fresh-", 0) == 0)
        return freshProgram(argv[1], argv[2]);
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path root = base / ("bench_settings." + std::to_string(processId()));
    fs::remove_all(root);
    fs::create_directories(root);

    const engine::Configuration defaults;
    const engine::Configuration changed = allChanged();

    std::vector<double> reference, fresh, unchanged, rewritten;
    std::size_t fileSize = 0;
    for (int run = 0; run < kRuns; ++run) {
        const fs::path folder = root / std::to_string(run);
        fs::create_directories(folder / "fresh");
        fs::create_directories(folder / "reference");
        const fs::path file = folder / "fresh" / "config.dat";

        fresh.push_back(millisecondsOf([&] { settings::Save(file, 0, defaults); }));
        const std::string content = readAll(file);
        fileSize = content.size();

        unchanged.push_back(millisecondsOf([&] { settings::Save(file, 0, defaults); }));
        rewritten.push_back(millisecondsOf([&] { settings::Save(file, 3, changed); }));

        const fs::path referenceFile = folder / "reference" / "config.dat";
        reference.push_back(millisecondsOf([&] {
            for (int i = 0; i < kKeyWrites; ++i)
                replaceFlushed(referenceFile, content);
        }));
    }

    // A config.dat with a long log written into it before the program's
    // sections: a load and a save should cost one reading of the file, and
    // a save one flushed replacement for each key it changes, not a reading
    // for each key. Each is set against the least it must do: one plain
    // reading of the file, and one plain flushed replacement of it.
    std::vector<double> longRead, longLoad, longReplace, longUnchanged, longSave;
    std::size_t longSize = 0;
    {
        const fs::path folder = root / "long";
        fs::create_directories(folder);
        const fs::path file = folder / "config.dat";
        settings::Save(file, 0, defaults);
        std::string content = "[LOG]\r\n";
        for (int line = 0; content.size() < 16 * 1024 * 1024; ++line)
            content += "2013-07-08 12:00:00 frame " + std::to_string(line) + " acknowledged\r\n";
        content += readAll(file);
        longSize = content.size();
        replaceFlushed(file, content);
        const fs::path referenceFile = folder / "reference.dat";
        engine::Configuration oneChanged = defaults;
        for (int run = 0; run < kLongRuns; ++run) {
            longRead.push_back(millisecondsOf([&] { (void)readPlain(file); }));
            longLoad.push_back(millisecondsOf([&] { (void)settings::Load(file); }));
            longReplace.push_back(millisecondsOf([&] { replaceFlushed(referenceFile, content); }));
            longUnchanged.push_back(millisecondsOf([&] { settings::Save(file, 0, oneChanged); }));
            oneChanged.tpTable[8][4].Frequency = 12000 + run;
            longSave.push_back(millisecondsOf([&] { settings::Save(file, 0, oneChanged); }));
        }
    }

    // The window's close, in fresh programs: over the file with the log and
    // over the same settings without it, in turn, and one plain reading of
    // the file with the log. The file is put back to its settings first and
    // dated back, as a config.dat is that was saved at an earlier close.
    std::vector<double> freshLogLoad, freshLogClose, freshPlainClose, freshRead;
    {
        const fs::path folder = root / "fresh-program";
        fs::create_directories(folder / "log");
        fs::create_directories(folder / "plain");
        const fs::path logFile = folder / "log" / "config.dat";
        const fs::path plainFile = folder / "plain" / "config.dat";
        settings::Save(plainFile, 0, defaults);
        std::string content = "[LOG]\r\n";
        for (int line = 0; content.size() < 16 * 1024 * 1024; ++line)
            content += "2013-07-08 12:00:00 frame " + std::to_string(line) + " acknowledged\r\n";
        replaceFlushed(logFile, content + readAll(plainFile));
        const auto earlier = fs::file_time_type::clock::now() - std::chrono::minutes(1);
        fs::last_write_time(logFile, earlier);
        fs::last_write_time(plainFile, earlier);
        const std::string self = argv[0];
        for (int run = 0; run < kLongRuns; ++run) {
            const std::vector<double> withLog = runFresh(self, "--fresh-close", logFile);
            freshLogLoad.push_back(withLog.at(0));
            freshLogClose.push_back(withLog.at(2) - withLog.at(1));
            const std::vector<double> withoutLog = runFresh(self, "--fresh-close", plainFile);
            freshPlainClose.push_back(withoutLog.at(2) - withoutLog.at(1));
            freshRead.push_back(runFresh(self, "--fresh-read", logFile).at(0));
        }
    }

#ifdef __linux__
    // The memory of a load: files of 100 MB of short lines.
    struct MemoryCase {
        const char *name;
        std::string (*line)(int);
    };
    // clang-format off
    const MemoryCase memoryCases[] = {
        {"line breaks", [](int) { return std::string("\n"); }},
        {"log lines", [](int n) { return "2013-07-08 12:00:00 frame " + std::to_string(n) + " acknowledged\r\n"; }},
        {"section lines", [](int n) { return "[" + std::to_string(n) + "]\r\n"; }},
    };
    // clang-format on
    struct MemoryResult {
        const char *name;
        std::size_t size;
        double readMs;
        LoadMemory load;
    };
    std::vector<MemoryResult> memory;
    {
        const fs::path folder = root / "memory";
        fs::create_directories(folder);
        for (const MemoryCase &memoryCase : memoryCases) {
            const fs::path file = folder / "config.dat";
            std::string content;
            content.reserve(100 * 1024 * 1024 + 64);
            for (int n = 0; content.size() < 100 * 1024 * 1024; ++n)
                content += memoryCase.line(n);
            writeFile(file, content);
            const std::size_t size = content.size();
            content = std::string();
            const double readMs = millisecondsOf([&] { (void)readPlain(file); });
            memory.push_back({memoryCase.name, size, readMs, loadInChild(file)});
            fs::remove(file);
        }
    }
    // The close over 100 MB: the program's settings first, then a log.
    struct SaveMemoryResult {
        const char *name;
        bool inPlace;
        std::size_t size;
        SaveMemory save;
    };
    std::vector<SaveMemoryResult> saveMemory;
    {
        const fs::path folder = root / "save-memory";
        fs::create_directories(folder);
        const fs::path file = folder / "config.dat";
        for (const bool inPlace : {false, true}) {
            settings::Save(file, 0, defaults);
            std::string content = readAll(file);
            content.reserve(100 * 1024 * 1024 + 64);
            content += "[LOG]\r\n";
            for (int line = 0; content.size() < 100 * 1024 * 1024; ++line)
                content += "2013-07-08 12:00:00 frame " + std::to_string(line) + " acknowledged\r\n";
            writeFile(file, content);
            const std::size_t size = content.size();
            content = std::string();
            saveMemory.push_back(
                {inPlace ? "written in place" : "replaced", inPlace, size, saveInChild(file, inPlace)});
            fs::remove(file);
        }
    }
#endif
    fs::remove_all(root);

    const double referenceMs = median(reference);
    std::printf("settings save, median of %d runs in %s\n", kRuns, base.string().c_str());
    std::printf("reference: %d plain flushed replacements of a %zu-byte file: %.1f ms (%.2f ms each)\n", kKeyWrites,
                fileSize, referenceMs, referenceMs / kKeyWrites);
    const auto report = [&](const char *name, const std::vector<double> &times) {
        const double ms = median(times);
        std::printf("  %-34s %7.1f ms  %5.2f x reference  (fastest %.1f, slowest %.1f)\n", name, ms, ms / referenceMs,
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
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

    // These take a few milliseconds, where a busy machine's scheduling
    // shows; the fastest of the runs is the cost itself.
    const auto fastest = [](const std::vector<double> &times) { return *std::min_element(times.begin(), times.end()); };
    const double readMs = fastest(longRead);
    const double replaceMs = fastest(longReplace);
    struct LongFigure {
        const char *name;
        double ms;
        double referenceMs;
        const char *reference;
        const char *target;
    };
    // clang-format off
    const LongFigure longFigures[] = {
        {"load", fastest(longLoad), readMs, "one plain reading", "-"},
        {"save, nothing changed", fastest(longUnchanged), readMs, "one plain reading", "1.5 or less"},
        {"save, one key changed", fastest(longSave), readMs + replaceMs, "plain reading + flushed replacement",
         "1.5 or less"},
    };
    // clang-format on
    std::printf("a %zu-byte config.dat with a 16 MB log before its sections, fastest of %d runs\n", longSize,
                kLongRuns);
    for (const LongFigure &figure : longFigures) {
        std::printf("  %-34s %7.1f ms  %5.2f x %s (%.1f ms), target %s\n", figure.name, figure.ms,
                    figure.ms / figure.referenceMs, figure.reference, figure.referenceMs, figure.target);
        std::printf("result\t%s: 16 MB log first\t%.1f ms\t%.2f\t%s (%.1f ms)\t%s\n", figure.name, figure.ms,
                    figure.ms / figure.referenceMs, figure.reference, figure.referenceMs, figure.target);
    }

    {
        const double logCloseMs = fastest(freshLogClose);
        const double plainCloseMs = fastest(freshPlainClose);
        std::vector<double> loadAndClose;
        for (std::size_t run = 0; run < freshLogLoad.size(); ++run)
            loadAndClose.push_back(freshLogLoad[run] + freshLogClose[run]);
        const double loadAndCloseMs = fastest(loadAndClose);
        const double freshReadMs = fastest(freshRead);
        std::printf("the window's close in a fresh program that loaded the file, nothing changed, until the program "
                    "ended, fastest of %d runs\n",
                    kLongRuns);
        std::printf("  %-34s %7.1f ms  %5.2f x the close without the log (%.1f ms), target 1.5 or less\n",
                    "close: 16 MB log first", logCloseMs, logCloseMs / plainCloseMs, plainCloseMs);
        std::printf("  %-34s %7.1f ms  %5.2f x one plain reading in a fresh program (%.1f ms)\n",
                    "load and close: 16 MB log first", loadAndCloseMs, loadAndCloseMs / freshReadMs, freshReadMs);
        std::printf("result\tclose, fresh program: 16 MB log first\t%.1f ms\t%.2f\tthe close without the log "
                    "(%.1f ms)\t1.5 or less\n",
                    logCloseMs, logCloseMs / plainCloseMs, plainCloseMs);
        std::printf("result\tload and close, fresh program: 16 MB log first\t%.1f ms\t%.2f\tone plain reading, "
                    "fresh program (%.1f ms)\t-\n",
                    loadAndCloseMs, loadAndCloseMs / freshReadMs, freshReadMs);
    }

#ifdef __linux__
    std::printf("a load of 100 MB of short lines, each in a fresh process\n");
    for (const MemoryResult &result : memory) {
        const double megabytes = result.size / (1024.0 * 1024.0);
        if (!result.load.loaded) {
            std::printf("  %-14s %6.1f MB: the load failed\n", result.name, megabytes);
            std::printf("result\tload memory: 100 MB of %s\tfailed\t-\tthe file's size (%.1f MB)\t2 or less\n",
                        result.name, megabytes);
            continue;
        }
        std::printf("  %-14s %6.1f MB: resident memory +%.1f MB (%.2f x the file), %.0f ms (%.2f x one plain reading, "
                    "%.0f ms)\n",
                    result.name, megabytes, result.load.peakMegabytes, result.load.peakMegabytes / megabytes,
                    result.load.milliseconds, result.load.milliseconds / result.readMs, result.readMs);
        std::printf("result\tload memory: 100 MB of %s\t%.1f MB\t%.2f\tthe file's size (%.1f MB)\t2 or less\n",
                    result.name, result.load.peakMegabytes, result.load.peakMegabytes / megabytes, megabytes);
    }
    std::printf(
        "a close over 100 MB, settings first and a log after, one key made a digit longer, each in a fresh process\n");
    for (const SaveMemoryResult &result : saveMemory) {
        const double megabytes = result.size / (1024.0 * 1024.0);
        if (!result.save.saved || result.save.inPlace != result.inPlace) {
            std::printf("  %-16s %6.1f MB: the save failed or was not %s\n", result.name, megabytes, result.name);
            std::printf("result\tclose memory: 100 MB %s\tfailed\t-\tthe file's size (%.1f MB)\t2 or less\n",
                        result.name, megabytes);
            continue;
        }
        std::printf("  %-16s %6.1f MB: resident memory +%.1f MB at the peak of the load and save (%.2f x the file), "
                    "save %.0f ms\n",
                    result.name, megabytes, result.save.peakMegabytes, result.save.peakMegabytes / megabytes,
                    result.save.milliseconds);
        std::printf("result\tclose memory: 100 MB %s\t%.1f MB\t%.2f\tthe file's size (%.1f MB)\t2 or less\n",
                    result.name, result.save.peakMegabytes, result.save.peakMegabytes / megabytes, megabytes);
    }
#endif
    return 0;
}
