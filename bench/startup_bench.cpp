// Times the program's start, from the process started to its window mapped
// on a private X server (the server's MapNotify), and sets it against
// reference windows built the same way: the goal is set against the controls
// window, a window of the program's size with a combo box, a push button and
// a 9 x 2 table and nothing else, the least a window with the program's kinds
// of controls costs; a bare Qt window is measured beside it. Two cases: COM1
// opens (a pseudo-terminal, or the device given), and COM1 names a device
// that is not there, so the status line names the ports present. Runs come
// in rounds, the program and each reference one right after the other, in
// one order and then the reverse from round to round, and each figure is the
// median of the rounds' ratios, so that a machine busy with other work weighs
// on both alike. Two more cases time the bare window with one empty text
// field, and the controls window, against the bare window the same way.
//
//   bench_startup [--pairs N] [--program EXE --bare EXE [--text EXE] [--controls EXE]]
//                 [--launcher PATH] [--open-device DEVICE --open-link PATH] [--missing-device DEVICE]
//
// The options run the Windows build under Wine (bench/startup-wine.sh): each
// program is started through the launcher, COM1 names the device given, and
// the link, Wine's name for a COM port, leads to the pseudo-terminal. A bare
// window given without a text window, or without a controls window, leaves
// that one out. --open-device alone names a real serial device for COM1
// (/dev/ttyS0, for one), opened in place of the pseudo-terminal.

#include "xclose.h"
#include "xvfb.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMapTimeoutMs = 60000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

// Starts programs on the display and waits for their top-level window to map.
class Watcher {
public:
    explicit Watcher(const std::string &display) : display_(display)
    {
        connection_ = ::xcb_connect(display.c_str(), nullptr);
        if (::xcb_connection_has_error(connection_))
            return;
        root_ = ::xcb_setup_roots_iterator(::xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        ::xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        roundTrip();

        // The environment of a desktop session on this display alone.
        const auto replaced = [](const std::string &variable) {
            for (const char *name :
                 {"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=", "SESSION_MANAGER=", "QT_QPA_PLATFORM="}) {
                if (variable.starts_with(name))
                    return true;
            }
            return false;
        };
        for (char **entry = environ; *entry; ++entry) {
            if (!replaced(*entry))
                environment_.push_back(*entry);
        }
        environment_.push_back("DISPLAY=" + display_);
        environment_.push_back("QT_QPA_PLATFORM=xcb");
    }
    ~Watcher()
    {
        if (connection_)
            ::xcb_disconnect(connection_);
    }

    bool connected() const { return connection_ && !::xcb_connection_has_error(connection_); }

    // Milliseconds from the start of program to its window's MapNotify; the
    // program is then closed. Nothing when no window came.
    std::optional<double> timeToMap(const std::string &program, const std::string &launcher)
    {
        std::vector<char *> envp;
        for (std::string &variable : environment_)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string path = launcher.empty() ? program : launcher;
        std::string argument = program;
        char *argv[] = {path.data(), launcher.empty() ? nullptr : argument.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        const Clock::time_point started = Clock::now();
        pid_t pid = 0;
        const int failed = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            return std::nullopt;

        std::optional<double> result;
        xcb_window_t mapped = XCB_NONE;
        while (!mapped) {
            xcb_generic_event_t *event = nextEvent(started + std::chrono::milliseconds(kMapTimeoutMs));
            if (!event)
                break;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
                if (map->event == root_ && !map->override_redirect) {
                    result = milliseconds(Clock::now() - started);
                    mapped = map->window;
                }
            }
            std::free(event);
        }
        // Closed as a window manager's close button does, so that the port's
        // lock is gone before the next start, as after any ordinary run.
        if (mapped)
            closeWindow(connection_, mapped);
        const Clock::time_point closing = Clock::now();
        while (::waitpid(pid, nullptr, WNOHANG) == 0) {
            if (Clock::now() - closing > std::chrono::seconds(10)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                break;
            }
            ::usleep(5000);
        }
        // The next start begins once the server has let this one's window go.
        while (mapped) {
            xcb_generic_event_t *event = nextEvent(Clock::now() + std::chrono::seconds(10));
            if (!event)
                break;
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == mapped)
                mapped = XCB_NONE;
            std::free(event);
        }
        return result;
    }

private:
    void roundTrip()
    {
        std::free(::xcb_get_input_focus_reply(connection_, ::xcb_get_input_focus(connection_), nullptr));
    }

    xcb_generic_event_t *nextEvent(Clock::time_point deadline)
    {
        for (;;) {
            if (xcb_generic_event_t *event = ::xcb_poll_for_event(connection_))
                return event;
            if (::xcb_connection_has_error(connection_))
                return nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return nullptr;
            pollfd descriptor{::xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&descriptor, 1, static_cast<int>(left));
        }
    }

    std::string display_;
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::vector<std::string> environment_;
};

// A copy of the program in a folder of its own, beside a config.dat whose
// COM1 is device.
std::string programIn(const fs::path &program, const fs::path &folder, const std::string &device)
{
    fs::create_directories(folder);
    const fs::path copy = folder / program.filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    std::ofstream(folder / "config.dat") << "[COMPORT]\r\nPORT=0\r\n[PORTMAP]\r\nCOM1=" << device << "\r\n";
    return copy.string();
}

}  // namespace

int main(int argc, char **argv)
{
    int pairs = 10;
    std::string programPath = PROGRAM_PATH;
    std::string barePath = BARE_WINDOW_PATH;
    std::string textPath = TEXT_WINDOW_PATH;
    std::string controlsPath = CONTROLS_WINDOW_PATH;
    bool textGiven = false;
    bool controlsGiven = false;
    bool bareGiven = false;
    std::string launcher, openDevice, openLink, missingDevice;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        const std::string value = argv[index + 1];
        if (option == "--pairs")
            pairs = std::max(1, std::atoi(value.c_str()));
        else if (option == "--program")
            programPath = value;
        else if (option == "--bare") {
            barePath = value;
            bareGiven = true;
        } else if (option == "--text") {
            textPath = value;
            textGiven = true;
        } else if (option == "--controls") {
            controlsPath = value;
            controlsGiven = true;
        } else if (option == "--launcher")
            launcher = value;
        else if (option == "--open-device")
            openDevice = value;
        else if (option == "--open-link")
            openLink = value;
        else if (option == "--missing-device")
            missingDevice = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    // The references built here run natively; a bare window of another
    // build (under Wine) comes with references of its own, or without them.
    if (bareGiven && !textGiven)
        textPath.clear();
    if (bareGiven && !controlsGiven)
        controlsPath.clear();

    // COM1's device when it opens: a pseudo-terminal kept open by this
    // program, as the virtual meter's line is.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    const std::string line = ::ptsname(terminal);
    if (!openLink.empty()) {
        std::error_code ignored;
        fs::remove(openLink, ignored);
        fs::create_symlink(line, openLink);
    }

    char folderTemplate[] = "/tmp/bench-startup-XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const fs::path folder = folderTemplate;

    struct Reference {
        const char *name;
        const char *words;  // for the table
        std::string path;
    };
    std::vector<Reference> references{{"bare window", "a bare Qt window", barePath}};
    constexpr std::size_t kBare = 0;
    std::optional<std::size_t> controls;
    if (!controlsPath.empty()) {
        controls = references.size();
        references.push_back({"controls window", "the controls window", controlsPath});
    }
    // The reference the goal is set against: the controls window when there is one.
    const std::size_t goal = controls.value_or(kBare);

    struct Against {
        std::size_t reference;
        std::vector<double> times, ratios;
        bool goal = false;
    };
    struct Case {
        const char *name;
        std::string measure;
        std::string program;
        std::vector<Against> against;
        std::vector<double> times;
    };
    if (missingDevice.empty())
        missingDevice = (folder / "no-adapter").string();
    const auto programAgainst = [&] {
        std::vector<Against> against{{goal, {}, {}, true}};
        if (goal != kBare)
            against.push_back({kBare, {}, {}, false});
        return against;
    };
    const std::string opened =
        "COM1 open (" + (openDevice.empty() ? std::string("a pseudo-terminal") : openDevice) + ")";
    std::vector<Case> cases{{"COM1 open",
                             opened,
                             programIn(programPath, folder / "open", openDevice.empty() ? line : openDevice),
                             programAgainst(),
                             {}},
                            {"COM1 missing",
                             "COM1 missing",
                             programIn(programPath, folder / "missing", missingDevice),
                             programAgainst(),
                             {}}};
    if (!textPath.empty())
        cases.push_back({"text field", "Qt's bare window with one text field", textPath, {{kBare, {}, {}, false}}, {}});
    if (controls)
        cases.push_back({"controls", "the controls window", controlsPath, {{kBare, {}, {}, false}}, {}});

    XvfbServer server;
    const std::optional<std::string> display = server.start();
    if (!display) {
        std::fprintf(stderr, "Xvfb did not start (Debian package xvfb)\n");
        fs::remove_all(folder);
        return 1;
    }
    Watcher watcher(*display);
    if (!watcher.connected()) {
        std::fprintf(stderr, "cannot connect to the X server on %s\n", display->c_str());
        fs::remove_all(folder);
        return 1;
    }

    bool complete = true;
    const auto timed = [&](const std::string &program) {
        const std::optional<double> ms = watcher.timeToMap(program, launcher);
        if (!ms) {
            std::fprintf(stderr, "%s showed no window\n", program.c_str());
            complete = false;
        }
        return ms.value_or(0);
    };
    // A first start of each fills the caches that every later start finds full.
    for (const Reference &reference : references)
        timed(reference.path);
    for (const Case &each : cases)
        timed(each.program);

    std::printf("start to the window mapped (MapNotify) on Xvfb %s, %d rounds, each in the reverse order of the one "
                "before\n",
                display->c_str(), pairs);
    for (int pair = 0; pair < pairs && complete; ++pair) {
        for (Case &each : cases) {
            // The program first and its references after, or the other way round.
            std::vector<std::string> order{each.program};
            for (const Against &against : each.against)
                order.push_back(references[against.reference].path);
            if (pair % 2)
                std::reverse(order.begin(), order.end());
            std::vector<double> times;
            for (const std::string &program : order)
                times.push_back(timed(program));
            if (!complete)
                break;
            if (pair % 2)
                std::reverse(times.begin(), times.end());
            each.times.push_back(times[0]);
            std::printf("  round %2d  %-12s  %7.1f ms", pair + 1, each.name, times[0]);
            for (std::size_t index = 0; index < each.against.size(); ++index) {
                Against &against = each.against[index];
                const double reference = times[index + 1];
                against.times.push_back(reference);
                against.ratios.push_back(times[0] / reference);
                std::printf("  %s %7.1f ms, ratio %.2f", references[against.reference].name, reference,
                            times[0] / reference);
            }
            std::printf("\n");
        }
    }
    ::close(terminal);
    fs::remove_all(folder);
    if (!complete)
        return 1;

    // One tab-separated line per figure for bench/run-all.sh's table:
    // result, measure, value, ratio, reference, target.
    for (const Case &each : cases) {
        for (const Against &against : each.against) {
            const Reference &reference = references[against.reference];
            const char *target = against.goal ? "1.25 or less" : "-";
            std::printf("%-12s median %7.1f ms, %s %7.1f ms, median of the ratios %.2f (target %s)\n", each.name,
                        median(each.times), reference.name, median(against.times), median(against.ratios), target);
            std::printf("result\tstart to window mapped: %s, median of %d rounds\t%.0f ms\t%.2f\t%s (%.0f "
                        "ms)\t%s\n",
                        each.measure.c_str(), pairs, median(each.times), median(against.ratios), reference.words,
                        median(against.times), target);
        }
    }
    return 0;
}
