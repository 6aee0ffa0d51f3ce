// The console program's figures, each against a reference taken in the same
// run:
//
//  pace    `velmora-cli send` to the virtual meter at 9600-baud wire timing:
//          the first frame to the last acknowledgement, from the run's own
//          transfer log (--log), against 63 poll intervals of 50 ms; beside it
//          the window's upload (the serial component, the transfer and the
//          transfer log it runs on, in this process) measured the same way,
//          the two in turn.
//  start   the process started to the first frame on the line, for
//          `velmora-cli send` and for the window with Send clicked (XTest)
//          as soon as it maps on a private Xvfb; the two read the same
//          config.dat beside a copy of each, whose COM1 is a pseudo-terminal
//          this program holds and watches. In pairs, the order reversed from
//          pair to pair; the figure is the median of the pairs' ratios.
//  repeat  `velmora-cli send --repeat --count 10` to ten virtual meters, the
//          link it opens pointed at the next one as soon as it waits for it,
//          against ten single `velmora-cli send` runs to the same meters
//          behind the same link, one after another.
//
//   bench_cli [--part pace|start|repeat] [--runs N] [--pairs N] [--rounds N]

#include "xclose.h"
#include "xvfb.h"

#include "engine/model.h"
#include "engine/transfer.h"
#include "engine/transferlog.h"
#include "serial/commportdriver.h"
#include "settings/configfile.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int kIntervals = engine::kSlotCount - 1;
constexpr double kIntervalsMs = kIntervals * TCommPortDriver::kPollIntervalMs;
constexpr int kMeters = 10;
constexpr auto kUploadTimeout = 30s;

// The configuration every part sends: names, an H transponder, a tone, a preset.
const char kSite[] = "[SATLIST]\r\nNO1=ASTRA 19.2E\r\nNO2=HOTBIRD\r\n"
                     "[TPLIST1]\r\nFREQ1=11362\r\nPOL1=H\r\nBAUD1=22000\r\n"
                     "[LNBLIST2]\r\nNAME=QUAD\r\nLLOF=26134\r\nSW=11700\r\nHLOF=10600\r\n"
                     "[LNBLIST3]\r\nNAME=MDU2\r\nLLOF=9550\r\nSW=54321\r\nHLOF=9925\r\n";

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

void writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string readFile(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The environment the programs run in: English words, so that what the
// console program writes can be read here, and the display when one is given.
std::vector<std::string> environmentWith(const std::string &display)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const char *name : {"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=", "SESSION_MANAGER=", "QT_QPA_PLATFORM=",
                                 "LANGUAGE=", "LC_ALL=", "LANG="})
            replaced = replaced || variable.starts_with(name);
        if (!replaced)
            environment.push_back(variable);
    }
    environment.push_back("LANGUAGE=en");
    environment.push_back("LC_ALL=C.UTF-8");
    if (!display.empty()) {
        environment.push_back("DISPLAY=" + display);
        environment.push_back("QT_QPA_PLATFORM=xcb");
    }
    return environment;
}

// A child process: standard input from /dev/null, standard output to a file
// (or /dev/null), standard error to a pipe this program reads, or /dev/null.
struct Child {
    pid_t pid = 0;
    int error = -1;  // the read end of its standard error, when piped
};

std::optional<Child> spawn(std::vector<std::string> arguments, std::vector<std::string> environment,
                           const std::string &output = "/dev/null", bool pipeError = false)
{
    int channel[2] = {-1, -1};
    if (pipeError && ::pipe2(channel, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<char *> argv, envp;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string &variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (pipeError)
        posix_spawn_file_actions_adddup2(&actions, channel[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Child child;
    const int failed = ::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (pipeError) {
        ::close(channel[1]);
        child.error = channel[0];
    }
    if (failed) {
        if (pipeError)
            ::close(channel[0]);
        return std::nullopt;
    }
    return child;
}

// The exit code, or nothing when it did not end by itself within the time.
std::optional<int> waitFor(pid_t pid, Clock::duration within)
{
    const Clock::time_point deadline = Clock::now() + within;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// A virtual meter at wire timing, its output in a file of its own.
class Meter {
public:
    Meter() = default;
    Meter(const Meter &) = delete;
    Meter &operator=(const Meter &) = delete;
    ~Meter()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool start(const fs::path &output)
    {
        const std::optional<Child> child =
            spawn({VIRTUAL_METER_PATH, "--wire-timing"}, environmentWith({}), output.string());
        if (!child)
            return false;
        pid_ = child->pid;
        const Clock::time_point deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            const std::string text = readFile(output);
            if (const std::size_t end = text.find('\n'); end != std::string::npos && text.starts_with("device ")) {
                device_ = text.substr(7, end - 7);
                return true;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    const std::string &device() const { return device_; }

private:
    pid_t pid_ = 0;
    std::string device_;
};

// Points link at target in one step, as udev replaces a by-id link.
bool pointLink(const fs::path &link, const std::string &target)
{
    const fs::path fresh = link.string() + ".new";
    std::error_code ignored;
    fs::remove(fresh, ignored);
    fs::create_symlink(target, fresh, ignored);
    return !ignored && std::rename(fresh.c_str(), link.c_str()) == 0;
}

// ---- pace -------------------------------------------------------------------------

// The first frame to the last acknowledgement in a saved transfer log, in ms;
// nothing unless it holds a whole upload.
std::optional<double> paceFromLog(const std::string &text)
{
    static const std::regex line(R"(^\s*(\d+) ms\s+(sent|received)\s+(frame of slot|acknowledgement))");
    std::optional<long> first, last;
    int acknowledgements = 0;
    std::istringstream lines(text);
    for (std::string each; std::getline(lines, each);) {
        std::smatch match;
        if (!std::regex_search(each, match, line))
            continue;
        const long ms = std::stol(match[1]);
        if (match[2] == "sent" && !first)
            first = ms;
        if (match[2] == "received") {
            last = ms;
            ++acknowledgements;
        }
    }
    if (!first || !last || acknowledgements != engine::kSlotCount)
        return std::nullopt;
    return static_cast<double>(*last - *first);
}

// The window's upload, measured the same way from its transfer log.
std::optional<double> windowPace(const std::string &device, const engine::Configuration &config)
{
    TCommPortDriver driver;
    driver.SetPortName(QString::fromStdString(device));
    if (!driver.Connect())
        return std::nullopt;
    driver.SetDTR(true);
    engine::UploadTransfer transfer(config, driver);
    engine::TransferLog log;
    transfer.addObserver(log);
    driver.OnReceiveData = [&transfer](std::span<const std::uint8_t> bytes) { transfer.CPDReceiveData(bytes); };
    QEventLoop loop;
    transfer.onComplete = [&loop] { loop.quit(); };
    QTimer::singleShot(std::chrono::milliseconds(kUploadTimeout), &loop, [&loop] { loop.exit(1); });
    transfer.Start();
    const bool complete = loop.exec() == 0;
    transfer.removeObserver(log);
    driver.OnReceiveData = nullptr;
    driver.SetDTR(false);
    driver.Disconnect();
    if (!complete)
        return std::nullopt;
    std::optional<std::int64_t> first, last;
    for (const engine::LogRecord &record : log.records()) {
        if (record.kind == engine::LogRecord::Kind::Frame && !first)
            first = record.sinceSendMs;
        if (record.kind == engine::LogRecord::Kind::Acknowledgement)
            last = record.sinceSendMs;
    }
    if (!first || !last)
        return std::nullopt;
    return static_cast<double>(*last - *first);
}

bool pacePart(const fs::path &folder, int runs)
{
    Meter meter;
    if (!meter.start(folder / "pace-meter.txt")) {
        std::fprintf(stderr, "the virtual meter did not start\n");
        return false;
    }
    const fs::path site = folder / "site.dat";
    const fs::path log = folder / "pace-log.txt";
    const engine::Configuration config = settings::OpenConfiguration(site);
    const auto console = [&]() -> std::optional<double> {
        fs::remove(log);
        const std::optional<Child> child = spawn({CLI_PATH, "send", site.string(), "--port", meter.device(), "--log",
                                                  log.string(), "--quiet"},
                                                 environmentWith({}));
        if (!child || waitFor(child->pid, kUploadTimeout) != 0)
            return std::nullopt;
        return paceFromLog(readFile(log));
    };

    std::printf("pace: %d uploads each, first frame to last acknowledgement against %d x 50 ms = %.0f ms\n", runs,
                kIntervals, kIntervalsMs);
    std::vector<double> consoleMs, windowMs, ratios;
    for (int run = 0; run < runs; ++run) {
        std::optional<double> one, other;
        if (run % 2) {
            other = windowPace(meter.device(), config);
            one = console();
        } else {
            one = console();
            other = windowPace(meter.device(), config);
        }
        if (!one || !other) {
            std::fprintf(stderr, "upload %d did not complete (%s)\n", run + 1, one ? "the window's" : "the console's");
            return false;
        }
        consoleMs.push_back(*one);
        windowMs.push_back(*other);
        ratios.push_back(*one / *other);
        std::printf("  run %d  console %6.0f ms (%.4f)  window %6.0f ms (%.4f)\n", run + 1, *one, *one / kIntervalsMs,
                    *other, *other / kIntervalsMs);
    }
    const double console_ = median(consoleMs), window = median(windowMs);
    std::printf("result\tconsole upload, first frame to last acknowledgement, median of %d\t%.3f s\t%.3f\t%d x 50 ms "
                "poll intervals (%.2f s)\t1.02 or less\n",
                runs, console_ / 1e3, console_ / kIntervalsMs, kIntervals, kIntervalsMs / 1e3);
    std::printf("result\twindow's upload, first frame to last acknowledgement, median of %d\t%.3f s\t%.3f\t%d x 50 ms "
                "poll intervals (%.2f s)\t-\n",
                runs, window / 1e3, window / kIntervalsMs, kIntervals, kIntervalsMs / 1e3);
    std::printf("result\tconsole upload, first frame to last acknowledgement, median of %d\t%.3f s\t%.3f\tthe "
                "window's, measured the same way (%.3f s)\t-\n",
                runs, console_ / 1e3, median(ratios), window / 1e3);
    return true;
}

// ---- start -------------------------------------------------------------------------

// XTest's FakeInput, sent as libxcb-xtest would, so that a click reaches
// the window through the server as a mouse's does.
class FakeInput {
public:
    explicit FakeInput(xcb_connection_t *connection) : connection_(connection)
    {
        const xcb_query_extension_reply_t *reply = ::xcb_get_extension_data(connection_, &extension_);
        present_ = reply && reply->present;
    }

    bool present() const { return present_; }

    void send(std::uint8_t type, std::uint8_t detail, xcb_window_t root, std::int16_t x, std::int16_t y)
    {
        struct Request {
            std::uint8_t majorOpcode, minorOpcode;
            std::uint16_t length;
            std::uint8_t type, detail, pad0[2];
            std::uint32_t time;
            xcb_window_t root;
            std::uint8_t pad1[8];
            std::int16_t rootX, rootY;
            std::uint8_t pad2[7];
            std::uint8_t deviceId;
        } request{};
        static_assert(sizeof(Request) == 36);
        request.type = type;
        request.detail = detail;
        request.root = root;
        request.rootX = x;
        request.rootY = y;
        static const xcb_protocol_request_t protocol = {2, &extension_, 2 /* FakeInput */, 1};
        iovec parts[4] = {};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        ::xcb_send_request(connection_, 0, parts + 2, &protocol);
    }

private:
    static inline xcb_extension_t extension_ = {"XTEST", 0};
    xcb_connection_t *connection_;
    bool present_ = false;
};

// Send's middle in the window, from its bottom left: the controls are laid
// out in the window's lowest 668 pixels, below the menu bar.
constexpr int kClientHeight = 668;
constexpr int kSendX = 120 + 75 / 2;
constexpr int kSendY = 8 + 25 / 2;

class Starter {
public:
    Starter(const std::string &display, int line) : line_(line), environment_(environmentWith(display))
    {
        connection_ = ::xcb_connect(display.c_str(), nullptr);
        if (::xcb_connection_has_error(connection_))
            return;
        root_ = ::xcb_setup_roots_iterator(::xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        ::xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        input_.emplace(connection_);
        std::free(::xcb_get_input_focus_reply(connection_, ::xcb_get_input_focus(connection_), nullptr));
    }
    ~Starter()
    {
        if (connection_)
            ::xcb_disconnect(connection_);
    }

    bool ready() const { return connection_ && !::xcb_connection_has_error(connection_) && input_->present(); }

    struct Times {
        double firstFrame = 0;
        double mapped = 0;   // the window's, else 0
        double clicked = 0;  // when Send was clicked, the window's
    };

    // From the start of program to its first byte on the line; a window is
    // clicked on Send once it has mapped and clickAfter has passed, and each
    // is closed after.
    std::optional<Times> timeToFirstFrame(const std::vector<std::string> &arguments, bool window,
                                          Clock::duration clickAfter = {})
    {
        drain();
        const Clock::time_point started = Clock::now();
        const std::optional<Child> child = spawn(arguments, environment_);
        if (!child)
            return std::nullopt;
        Times times;
        std::optional<double> frame;
        xcb_window_t mapped = XCB_NONE;
        bool clickDue = false;
        Clock::time_point clickAt;
        const Clock::time_point deadline = started + 30s;
        while (!frame && Clock::now() < deadline) {
            while (xcb_generic_event_t *event = ::xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && window && !mapped) {
                    const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
                    if (map->event == root_ && !map->override_redirect) {
                        times.mapped = milliseconds(Clock::now() - started);
                        mapped = map->window;
                        clickAt = Clock::now() + clickAfter;
                        clickDue = true;
                    }
                }
                std::free(event);
            }
            if (clickDue && Clock::now() >= clickAt) {
                times.clicked = milliseconds(Clock::now() - started);
                clickSend(mapped);
                clickDue = false;
            }
            int timeoutMs = 100;
            if (clickDue) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(clickAt - Clock::now()).count();
                timeoutMs = std::clamp(static_cast<int>(left), 0, 100);
            }
            pollfd watched[2] = {{line_, POLLIN, 0}, {::xcb_get_file_descriptor(connection_), POLLIN, 0}};
            ::poll(watched, 2, timeoutMs);
            if (watched[0].revents & POLLIN)
                frame = milliseconds(Clock::now() - started);
        }
        // Closed as a window manager's close button does, the console
        // program with SIGTERM, as Ctrl+C would: both close the port.
        if (mapped)
            closeWindow(connection_, mapped);
        else
            ::kill(child->pid, SIGTERM);
        waitFor(child->pid, 10s);
        while (mapped) {
            xcb_generic_event_t *event = ::xcb_wait_for_event(connection_);
            if (!event)
                break;
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == mapped)
                mapped = XCB_NONE;
            std::free(event);
        }
        if (!frame)
            return std::nullopt;
        times.firstFrame = *frame;
        return times;
    }

private:
    void drain()
    {
        char buffer[4096];
        while (::read(line_, buffer, sizeof buffer) > 0) {
        }
    }

    void clickSend(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            ::xcb_get_geometry_reply(connection_, ::xcb_get_geometry(connection_, window), nullptr);
        xcb_translate_coordinates_reply_t *origin = ::xcb_translate_coordinates_reply(
            connection_, ::xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        if (geometry && origin) {
            const auto x = static_cast<std::int16_t>(origin->dst_x + kSendX);
            const auto y = static_cast<std::int16_t>(origin->dst_y + geometry->height - kClientHeight + kSendY);
            input_->send(XCB_MOTION_NOTIFY, 0, root_, x, y);
            input_->send(XCB_BUTTON_PRESS, 1, XCB_NONE, 0, 0);
            input_->send(XCB_BUTTON_RELEASE, 1, XCB_NONE, 0, 0);
            ::xcb_flush(connection_);
        }
        std::free(geometry);
        std::free(origin);
    }

    int line_;
    std::vector<std::string> environment_;
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::optional<FakeInput> input_;
};

// A copy of program in folder, beside a config.dat whose COM1 is device.
std::string copyInto(const fs::path &program, const fs::path &folder)
{
    fs::create_directories(folder);
    const fs::path copy = folder / program.filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    return copy.string();
}

bool startPart(const fs::path &folder, int pairs)
{
    // The line: a pseudo-terminal held open at both ends, as the virtual
    // meter holds it, so that a program's close does not hang it up.
    const int line = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (line < 0 || ::grantpt(line) != 0 || ::unlockpt(line) != 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return false;
    }
    const std::string device = ::ptsname(line);
    const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY);

    XvfbServer server;
    const std::optional<std::string> display = server.start();
    if (!display) {
        std::fprintf(stderr, "Xvfb did not start (Debian package xvfb)\n");
        return false;
    }
    Starter starter(*display, line);
    if (!starter.ready()) {
        std::fprintf(stderr, "cannot connect to the X server on %s, or it has no XTEST\n", display->c_str());
        return false;
    }
    const fs::path consoleFolder = folder / "console", windowFolder = folder / "window";
    const std::string console = copyInto(CLI_PATH, consoleFolder);
    const std::string window = copyInto(PROGRAM_PATH, windowFolder);
    // Both read the same config.dat, as it is before each start: COM1 chosen,
    // the device this program watches, and the configuration sent.
    const std::string configDat =
        std::string("[COMPORT]\r\nPORT=0\r\n[PORTMAP]\r\nCOM1=") + device + "\r\n" + kSite;
    const auto run = [&](bool isWindow, Clock::duration clickAfter = {}) {
        const fs::path in = isWindow ? windowFolder : consoleFolder;
        writeFile(in / "config.dat", configDat);
        return isWindow ? starter.timeToFirstFrame({window}, true, clickAfter)
                        : starter.timeToFirstFrame({console, "send", (in / "config.dat").string(), "--quiet"}, false);
    };
    // Send clicked once the window has long finished starting: what the
    // press itself takes to the first frame, the port then open.
    constexpr auto kSettled = 1s;
    // A first start of each fills the caches every later start finds full.
    if (!run(false) || !run(true)) {
        std::fprintf(stderr, "a first start wrote no frame\n");
        return false;
    }
    std::printf("start to the first frame on the line, %d pairs, each in the reverse order of the one before\n",
                pairs);
    std::vector<double> consoleMs, windowMs, mappedMs, ratios, settledMs;
    for (int pair = 0; pair < pairs; ++pair) {
        std::optional<Starter::Times> one, other;
        if (pair % 2) {
            other = run(true);
            one = run(false);
        } else {
            one = run(false);
            other = run(true);
        }
        if (!one || !other) {
            std::fprintf(stderr, "pair %d: %s wrote no frame\n", pair + 1, one ? "the window" : "the console program");
            return false;
        }
        consoleMs.push_back(one->firstFrame);
        windowMs.push_back(other->firstFrame);
        mappedMs.push_back(other->mapped);
        ratios.push_back(one->firstFrame / other->firstFrame);
        const std::optional<Starter::Times> settled = run(true, kSettled);
        if (!settled) {
            std::fprintf(stderr, "pair %d: the window clicked once settled wrote no frame\n", pair + 1);
            return false;
        }
        settledMs.push_back(settled->firstFrame - settled->clicked);
        std::printf("  pair %2d  console %6.1f ms  window %6.1f ms (mapped at %5.1f ms)  ratio %.2f  settled window: "
                    "click to frame %.1f ms\n",
                    pair + 1, one->firstFrame, other->firstFrame, other->mapped, ratios.back(), settledMs.back());
    }
    ::close(held);
    ::close(line);
    std::printf("result\tstart to first frame: velmora-cli send, median of %d pairs\t%.1f ms\t%.2f\tthe window, Send "
                "clicked at its map (%.1f ms)\t-\n",
                pairs, median(consoleMs), median(ratios), median(windowMs));
    std::printf("result\tstart to window mapped, the window of the pairs above\t%.1f ms\t%.2f\tits start to first "
                "frame (%.1f ms)\t-\n",
                median(mappedMs), median(mappedMs) / median(windowMs), median(windowMs));
    std::printf("result\tSend clicked 1 s after the map, click to first frame\t%.1f ms\t%.2f\tthe window's start to "
                "first frame (%.1f ms)\t-\n",
                median(settledMs), median(settledMs) / median(windowMs), median(windowMs));
    return true;
}

// ---- repeat ------------------------------------------------------------------------

// Ten meters with --repeat, the link pointed at the next one each time the
// program says it waits for it; seconds from its start to its end.
std::optional<double> repeatRun(const fs::path &site, const fs::path &link, const std::vector<Meter> &meters)
{
    if (!pointLink(link, meters[0].device()))
        return std::nullopt;
    const Clock::time_point started = Clock::now();
    const std::optional<Child> child =
        spawn({CLI_PATH, "send", site.string(), "--port", link.string(), "--repeat", "--count",
               std::to_string(meters.size())},
              environmentWith({}), "/dev/null", true);
    if (!child)
        return std::nullopt;
    std::string said;
    std::size_t next = 1, searchedTo = 0;
    const std::string waiting = "waiting for the next meter";
    char buffer[4096];
    for (;;) {
        pollfd watched{child->error, POLLIN, 0};
        ::poll(&watched, 1, 1000);
        const ssize_t count = ::read(child->error, buffer, sizeof buffer);
        if (count <= 0)
            break;
        said.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t at; (at = said.find(waiting, searchedTo)) != std::string::npos;) {
            searchedTo = at + waiting.size();
            if (next < meters.size())
                pointLink(link, meters[next++].device());
        }
        if (Clock::now() - started > kUploadTimeout * static_cast<int>(meters.size()))
            break;
    }
    ::close(child->error);
    const std::optional<int> exitCode = waitFor(child->pid, 10s);
    const double seconds = milliseconds(Clock::now() - started) / 1e3;
    if (exitCode != 0 || said.find(std::to_string(meters.size()) + " complete") == std::string::npos) {
        std::fprintf(stderr, "the run with --repeat did not complete:\n%s\n", said.c_str());
        return std::nullopt;
    }
    return seconds;
}

// One single run after another, the link pointed at the next meter before each.
std::optional<double> singleRuns(const fs::path &site, const fs::path &link, const std::vector<Meter> &meters)
{
    const Clock::time_point started = Clock::now();
    for (const Meter &meter : meters) {
        if (!pointLink(link, meter.device()))
            return std::nullopt;
        const std::optional<Child> child =
            spawn({CLI_PATH, "send", site.string(), "--port", link.string()}, environmentWith({}));
        if (!child || waitFor(child->pid, kUploadTimeout) != 0) {
            std::fprintf(stderr, "a single run did not complete\n");
            return std::nullopt;
        }
    }
    return milliseconds(Clock::now() - started) / 1e3;
}

bool repeatPart(const fs::path &folder, int rounds)
{
    std::vector<Meter> meters(kMeters);
    for (int index = 0; index < kMeters; ++index) {
        if (!meters[static_cast<std::size_t>(index)].start(folder / ("meter" + std::to_string(index + 1) + ".txt"))) {
            std::fprintf(stderr, "virtual meter %d did not start\n", index + 1);
            return false;
        }
    }
    const fs::path site = folder / "site.dat";
    const fs::path link = folder / "meter";
    std::printf("%d meters behind one link: --repeat --count %d against %d single runs, %d rounds, each in the "
                "reverse order of the one before\n",
                kMeters, kMeters, kMeters, rounds);
    std::vector<double> repeated, singles, ratios;
    for (int round = 0; round < rounds; ++round) {
        std::optional<double> one, other;
        if (round % 2) {
            other = singleRuns(site, link, meters);
            one = other ? repeatRun(site, link, meters) : std::nullopt;
        } else {
            one = repeatRun(site, link, meters);
            other = one ? singleRuns(site, link, meters) : std::nullopt;
        }
        if (!one || !other)
            return false;
        repeated.push_back(*one);
        singles.push_back(*other);
        ratios.push_back(*one / *other);
        std::printf("  round %d  --repeat %.3f s  single runs %.3f s  ratio %.4f\n", round + 1, *one, *other,
                    ratios.back());
    }
    std::printf("result\t%d meters: velmora-cli send --repeat --count %d, median of %d rounds\t%.3f s\t%.3f\t%d "
                "single velmora-cli send runs (%.3f s)\t-\n",
                kMeters, kMeters, rounds, median(repeated), median(ratios), kMeters, median(singles));
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::string part;
    int runs = 5, pairs = 10, rounds = 2;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        const int value = std::max(1, std::atoi(argv[index + 1]));
        if (option == "--part")
            part = argv[index + 1];
        else if (option == "--runs")
            runs = value;
        else if (option == "--pairs")
            pairs = value;
        else if (option == "--rounds")
            rounds = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    char folderTemplate[] = "/tmp/bench-cli-XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const fs::path folder = folderTemplate;
    writeFile(folder / "site.dat", kSite);
    bool done = true;
    if (done && (part.empty() || part == "pace"))
        done = pacePart(folder, runs);
    if (done && (part.empty() || part == "start"))
        done = startPart(folder, pairs);
    if (done && (part.empty() || part == "repeat"))
        done = repeatPart(folder, rounds);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return done ? 0 : 1;
}
