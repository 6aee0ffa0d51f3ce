// The virtual meter: stands in for the instrument on a pseudo-terminal. It
// acknowledges upload frames the way the meter does, rebuilds the 256-byte
// image, and prints the configuration when the last slot has arrived. Options
// make it slow, noisy, faulty, silent or hang up, for tests and demonstrations.

#include "engine/image.h"
#include "engine/model.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One byte on the wire at 9600 baud 8N1: a start bit, 8 data bits, a stop bit.
constexpr auto kByteTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / 9600));
// The same 20 ms are promised in the text of --split below, so the two change together.
constexpr auto kSplitPause = 20ms;
// Long enough for the program to read the last acknowledgement before we hang up.
constexpr auto kDrainTimeout = 2s;

// The 8.33 ms per frame are 8 bytes of 10 bits each at 9600 baud: 80 / 9600 s.
const char kUsage[] = "Usage: virtual-meter [options]\n"
                      "Stands in for the satellite meter on a pseudo-terminal. The first line of\n"
                      "output is \"device PATH\": the serial device the program should open.\n"
                      "\n"
                      "  --link PATH         also make PATH a symbolic link to the device (removed at exit)\n"
                      "  --image FILE        write the received 256-byte image to FILE after each upload\n"
                      "  --once              exit after one complete upload (default: serve uploads until stopped)\n"
                      "  --wire-timing       take as long as 9600 baud would: 8.33 ms per frame each way\n"
                      "  --latency MS        wait MS milliseconds before each acknowledgement\n"
                      "  --noise N           send N noise bytes before each acknowledgement\n"
                      "  --split             send each acknowledgement in two writes, 20 ms apart\n"
                      "  --damage-every N    give every Nth acknowledgement a bad checksum, and say so\n"
                      "  --silent-after N    answer the first N frames, then no more\n"
                      "  --pause-after N     answer the first N frames, then hold the next one's\n"
                      "                      acknowledgement for the time --pause-for gives (once)\n"
                      "  --pause-for SECONDS how long --pause-after holds that acknowledgement\n"
                      "  --hangup-after N    answer the first N frames, then hang up at the next one\n"
                      "                      as a pulled-out cable does\n"
                      "  --help              show this text\n"
                      "\n"
                      "Stops on SIGINT or SIGTERM.\n";

// For the plain counts 0 means off. The optional ones tell "not given" from 0, because 0 is a
// useful value there: --silent-after 0 leaves even the first frame unanswered.
struct Options {
    std::string linkPath;
    std::string imagePath;
    bool once = false;
    bool wireTiming = false;
    bool split = false;
    int latencyMs = 0;
    int noise = 0;
    int damageEvery = 0;
    std::optional<int> silentAfter;
    std::optional<int> hangupAfter;
    std::optional<int> pauseAfter;
    std::optional<int> pauseForSeconds;
};

// The signal handler only writes one byte here; the main loop watches the other end.
int stopPipe[2] = {-1, -1};

// The byte is never read back, so once a stop signal has come the pipe stays readable and every
// later poll on it returns at once. That is how a stop reaches nested waits as well as the main
// loop.
void onStopSignal(int)
{
    // The signal may land between a failed call and the code that looks at its errno, so write()
    // must not leave its own value behind.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

// Accepts 0 to 1000000 and leaves value untouched on failure.
bool parseCount(const char *text, int &value)
{
    // strtol leaves end at the first character it could not use: at the start for "abc" or an
    // empty text, at the "x" for "12x". Both are refused, as only a number that fills the whole
    // text counts.
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < 0 || parsed > 1'000'000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Returns the exit code to leave with, or nothing to go on.
std::optional<int> parseOptions(int argc, char **argv, Options &options)
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view name = argv[index];
        // Moves index on to the value, so the outer loop does not take it for an option. Whatever
        // follows is taken as it is: "--link --once" makes a link called "--once".
        auto needsValue = [&]() -> const char * {
            if (index + 1 >= argc) {
                std::fprintf(stderr, "virtual-meter: %s needs a value\n", argv[index]);
                return nullptr;
            }
            return argv[++index];
        };
        auto count = [&](int &target) {
            const char *value = needsValue();
            if (value && parseCount(value, target))
                return true;
            // needsValue() has already moved index on, so the option's name is one place back.
            // When the value was absent, it has printed its own message and nothing is added here.
            if (value)
                std::fprintf(stderr, "virtual-meter: %s takes a whole number, not \"%s\"\n", argv[index - 1], value);
            return false;
        };
        // Parses into a local first, so the option stays unset when the number is bad.
        auto optionalCount = [&](std::optional<int> &target) {
            int value = 0;
            if (!count(value))
                return false;
            target = value;
            return true;
        };

        bool ok = true;
        if (name == "--help" || name == "-h") {
            std::fputs(kUsage, stdout);
            // Ends the program with success at once; arguments after --help are not looked at.
            return 0;
        } else if (name == "--link" || name == "--image") {
            const char *value = needsValue();
            ok = value != nullptr;
            if (ok)
                (name == "--link" ? options.linkPath : options.imagePath) = value;
        } else if (name == "--once") {
            options.once = true;
        } else if (name == "--wire-timing") {
            options.wireTiming = true;
        } else if (name == "--split") {
            options.split = true;
        } else if (name == "--latency") {
            ok = count(options.latencyMs);
        } else if (name == "--noise") {
            ok = count(options.noise);
        } else if (name == "--damage-every") {
            ok = count(options.damageEvery);
            // 0 is the value that means "no damage", so an explicit 0 would silently do nothing
            // and is refused.
            if (ok && options.damageEvery == 0) {
                std::fputs("virtual-meter: --damage-every needs a number above 0\n", stderr);
                ok = false;
            }
        } else if (name == "--silent-after") {
            ok = optionalCount(options.silentAfter);
        } else if (name == "--hangup-after") {
            ok = optionalCount(options.hangupAfter);
        } else if (name == "--pause-after") {
            ok = optionalCount(options.pauseAfter);
        } else if (name == "--pause-for") {
            ok = optionalCount(options.pauseForSeconds);
        } else {
            std::fprintf(stderr, "virtual-meter: unknown option %s\n", argv[index]);
            ok = false;
        }
        if (!ok) {
            std::fputs("Try virtual-meter --help\n", stderr);
            return 2;
        }
    }
    // Checked after the loop because the two options may come in either order. handleFrame()
    // relies on this when it reads pauseForSeconds after testing pauseAfter alone.
    if (options.pauseAfter.has_value() != options.pauseForSeconds.has_value()) {
        std::fputs("virtual-meter: --pause-after and --pause-for go together\n"
                   "Try virtual-meter --help\n",
                   stderr);
        return 2;
    }
    return std::nullopt;
}

// Names come from raw image bytes and are printed between quotes, so quotes, backslashes and
// everything outside printable ASCII are written as hex: a zero byte becomes \x00. The output
// stays one line per item whatever was sent.
std::string printable(const std::string &text)
{
    std::string out;
    for (const char character : text) {
        // Where char is signed, a byte such as 0xD6 would be negative and print with leading FFs.
        const auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            out += character;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

// Off leaves the switch and shares the final return with values outside the enumeration, so the
// result is never null.
const char *toneText(std::int32_t word)
{
    switch (engine::LnbWord::mode(word)) {
    case engine::Tone22k::On: return "on";
    case engine::Tone22k::Auto: return "auto";
    case engine::Tone22k::Off: break;
    }
    return "off";
}

void printConfiguration(const engine::DeviceImage &image, const std::bitset<engine::kSlotCount> &slotsSeen,
                        int uploadNumber)
{
    std::printf("upload %d complete", uploadNumber);
    // An upload counts as complete when its last slot arrives, even with gaps before it. The gaps
    // are named here because the image then still holds older bytes, or zeros, in those places.
    if (!slotsSeen.all()) {
        std::printf(", slots never received:");
        for (int slot = 0; slot < engine::kSlotCount; ++slot)
            if (!slotsSeen.test(static_cast<std::size_t>(slot)))
                std::printf(" %d", slot);
    }
    std::printf("\n");

    const engine::DecodedImage decoded = engine::decodeDeviceImage(image);
    // Satellites and transponders are numbered from 1 in the decoded arrays too, so the index is
    // also the number printed.
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        std::printf("satellite %d \"%s\"\n", s, printable(decoded.satNames[s]).c_str());
        for (int t = 1; t <= engine::kTransponderCount; ++t) {
            const engine::DecodedTransponder &tp = decoded.transponders[s][t];
            std::printf("  transponder %d: %d MHz %s, symbol rate %d\n", t, tp.frequency, tp.horizontal ? "H" : "V",
                        tp.symbolRate);
        }
    }
    // The LNB list starts at index 0 but its first entry is LNB 2, hence index + 2. The lowLof
    // word carries both the frequency and the 22 kHz mode, which are taken out of it separately.
    for (std::size_t index = 0; index < decoded.lnbs.size(); ++index) {
        const engine::DecodedLnb &lnb = decoded.lnbs[index];
        std::printf("LNB %zu \"%s\": low LOF %d MHz, 22 kHz %s, switch %d MHz, high LOF %d MHz", index + 2,
                    printable(lnb.name).c_str(), engine::LnbWord::lof(lnb.lowLof), toneText(lnb.lowLof), lnb.switchFreq,
                    lnb.highLof);
        if (const auto preset = engine::findMduPreset(lnb.lowLof, lnb.switchFreq, lnb.highLof))
            std::printf(" (preset %s)",
                        std::string(engine::kMduPresets[static_cast<std::size_t>(*preset)].label).c_str());
        std::printf("\n");
    }
    std::fflush(stdout);
}

bool writeImage(const std::string &path, const engine::DeviceImage &image)
{
    // Written aside and renamed, so a reader never sees half an image.
    const std::string partial = path + ".part";
    {
        // The enclosing braces close the stream before the rename, so that buffered bytes go to
        // the partial file and not to one already visible under its final name.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
        if (!file)
            return false;
    }
    // The partial file lies in the same folder, so this is a rename within one file system, which
    // replaces an older image in one step.
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

// Control runs from run() through receive(), handleFrame() and acknowledge() to transmit(), all on
// one thread. A wait anywhere on that path holds up reading, as the frames that arrive meanwhile
// stay in the terminal's buffer. Any step can end the service by setting finished_, which the
// loops above it test. open() must succeed before run() is called.
class Meter {
public:
    explicit Meter(const Options &options) : options_(options) {}
    ~Meter() { hangUp(); }

    bool open()
    {
        // grantpt and unlockpt have to come before the device side can be opened. O_NOCTTY keeps
        // the new terminal from becoming this process's controlling terminal.
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return fail("cannot create a pseudo-terminal");
        const char *name = ptsname(master_);
        if (!name)
            return fail("cannot name the pseudo-terminal");
        // ptsname returns a buffer that a later call may overwrite, so the name is copied here.
        devicePath_ = name;
        // Holding the device open ourselves keeps the line up while the program
        // closes and reopens it; without it, the last close would hang us up.
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0)
            return fail("cannot open the pseudo-terminal's device");
        termios settings{};
        if (tcgetattr(slave_, &settings) != 0)
            return fail("cannot read the line settings");
        // In the default mode the terminal would hold input back until a line end, echo it and
        // translate CR and LF. It could also swallow 0x11, the second byte of every
        // acknowledgement, as the XON flow-control character.
        cfmakeraw(&settings);
        // The speed is only a setting on a pseudo-terminal and slows nothing down; --wire-timing
        // does its delays with its own clock sums.
        cfsetispeed(&settings, B9600);
        cfsetospeed(&settings, B9600);
        if (tcsetattr(slave_, TCSANOW, &settings) != 0)
            return fail("cannot set raw mode");
        // With a blocking line, a write to a program that does not read could hang where no stop
        // signal is noticed. transmit() counts on EAGAIN instead.
        if (fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0)
            return fail("cannot make the line non-blocking");
        return true;
    }

    const std::string &devicePath() const { return devicePath_; }

    bool failed() const { return failed_; }

    // Serves until a stop signal, a hang-up, or the end of the one upload asked for.
    void run()
    {
        std::vector<std::uint8_t> chunk(4096);
        while (!finished_) {
            // There is no timeout, since nothing has to be done while the line is idle.
            pollfd watched[2] = {{master_, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (poll(watched, 2, -1) < 0) {
                // A stop signal interrupts poll as well; the next round finds its byte in the
                // pipe.
                if (errno == EINTR)
                    continue;
                fail("poll failed");
                return;
            }
            // Tested before the line, so a steady stream of frames cannot delay a stop.
            if (watched[1].revents != 0)
                return;
            if (watched[0].revents == 0)
                continue;
            const ssize_t count = read(master_, chunk.data(), chunk.size());
            if (count > 0)
                receive(chunk.data(), static_cast<std::size_t>(count));
            else if (count < 0 && errno != EAGAIN && errno != EINTR)
                fail("cannot read from the line");
        }
    }

private:
    // Reads errno, so it must be called straight after the call that failed. It always returns
    // false, which lets open() report and leave in one statement.
    bool fail(const char *what)
    {
        std::fprintf(stderr, "virtual-meter: %s: %s\n", what, std::strerror(errno));
        finished_ = true;
        failed_ = true;
        return false;
    }

    // Sleeps until the deadline; false when a stop signal came first.
    bool waitUntil(Clock::time_point deadline)
    {
        // The time left is worked out anew on each round, so a wait cut short by a signal or ended
        // slightly early goes on for the rest only.
        for (;;) {
            const auto remaining = deadline - Clock::now();
            if (remaining <= Clock::duration::zero())
                return true;
            const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(remaining).count();
            // Seconds and the remainder are split for timespec: 1500000000 ns become 1 s and
            // 500000000 ns.
            const timespec timeout{static_cast<time_t>(nanoseconds / 1'000'000'000),
                                   static_cast<long>(nanoseconds % 1'000'000'000)};
            pollfd watched{stopPipe[0], POLLIN, 0};
            // ppoll takes nanoseconds; poll's whole milliseconds would be too coarse for a byte
            // time of about 1.04 ms.
            const int ready = ppoll(&watched, 1, &timeout, nullptr);
            if (ready > 0) {
                // Set here so that callers need only return; the loops further up then end by
                // themselves.
                finished_ = true;
                return false;
            }
        }
    }

    // A read may hold part of a frame or several frames, so bytes are gathered in pending_ across
    // calls and taken out eight at a time.
    void receive(const std::uint8_t *data, std::size_t size)
    {
        // One time stands for the whole chunk. Under wire timing its bytes are then laid end to
        // end from there: eight bytes read at once on an idle line are complete 8.33 ms after this
        // moment.
        const Clock::time_point readAt = Clock::now();
        for (std::size_t index = 0; index < size && !finished_; ++index) {
            // At 9600 baud a byte is only complete one byte time after the one before.
            if (options_.wireTiming)
                rxWireFree_ = std::max(rxWireFree_, readAt) + kByteTime;
            pending_.push_back(data[index]);
            while (pending_.size() >= engine::kFrameSize && !finished_) {
                // After a stray byte the first window of eight fails, one byte is dropped, and the
                // window fits again as soon as the frame's last byte arrives.
                if (!engine::isUploadFrame(pending_.data())) {
                    pending_.erase(pending_.begin());  // not a frame start: look one byte further
                    continue;
                }
                engine::Frame frame;
                std::copy_n(pending_.begin(), engine::kFrameSize, frame.begin());
                pending_.erase(pending_.begin(), pending_.begin() + engine::kFrameSize);
                // The frame is handled only when its last byte would have come in at 9600 baud.
                if (options_.wireTiming && !waitUntil(rxWireFree_))
                    return;
                handleFrame(frame);
            }
        }
    }

    void handleFrame(const engine::Frame &frame)
    {
        // Counts over the whole run and is not reset between uploads, so the --silent-after,
        // --pause-after and --hangup-after limits may fall in a later upload.
        ++framesReceived_;
        // Comes before the frame is stored: with --hangup-after 10 the eleventh frame leaves no
        // trace in the image and gets no answer.
        if (options_.hangupAfter && framesReceived_ > *options_.hangupAfter) {
            std::printf("hanging up after %d frames\n", *options_.hangupAfter);
            std::fflush(stdout);
            hangUp();
            finished_ = true;
            return;
        }

        // Byte 2 is the address within the image: 0xD8 is 216, and 216 / 4 gives slot 54. A byte
        // cannot exceed 255, so the slot stays within 0 to 63 and the copy below within the image.
        const int slot = frame[2] / engine::kSlotSize;
        // Slot 0 starts a new upload. Only the record of slots is cleared; image_ keeps its bytes
        // until they are overwritten.
        if (slot == 0)
            slotsSeen_.reset();
        slotsSeen_.set(static_cast<std::size_t>(slot));
        std::copy_n(frame.begin() + 3, engine::kSlotSize, image_.begin() + slot * engine::kSlotSize);

        // Decided by the slot number and not by a count, so a last slot that is sent again prints
        // and writes the image again under the next upload number.
        const bool uploadDone = slot == engine::kLastSlot;
        if (uploadDone) {
            // Printed and written before the acknowledgement, so that whoever
            // sees the upload complete finds the image already in place.
            printConfiguration(image_, slotsSeen_, ++uploads_);
            if (!options_.imagePath.empty() && !writeImage(options_.imagePath, image_))
                std::fprintf(stderr, "virtual-meter: cannot write %s: %s\n", options_.imagePath.c_str(),
                             std::strerror(errno));
        }

        // The frame has been stored by now and a finished image already reported; only the answer
        // is withheld. The message appears once, at frame N + 1. The return also skips the --once
        // exit, so a silent meter runs on until it is stopped.
        if (options_.silentAfter && framesReceived_ > *options_.silentAfter) {
            if (framesReceived_ == *options_.silentAfter + 1) {
                std::printf("silent after %d frames\n", *options_.silentAfter);
                std::fflush(stdout);
            }
            return;
        }
        // Equality makes this happen once: --pause-after 5 holds the answer to frame 6 and no
        // other.
        if (options_.pauseAfter && framesReceived_ == *options_.pauseAfter + 1) {
            // Said as it happens, so that whoever watches knows the program is now left waiting.
            std::printf("pausing %d s before answering frame %d (slot %d)\n", *options_.pauseForSeconds,
                        framesReceived_, slot);
            std::fflush(stdout);
            if (!waitUntil(Clock::now() + std::chrono::seconds(*options_.pauseForSeconds)))
                return;
            std::printf("answering again\n");
            std::fflush(stdout);
        }
        acknowledge(frame);

        // Must follow acknowledge(), as there is otherwise nothing to drain and the program would
        // lose its last answer to the hang-up.
        if (uploadDone && options_.once) {
            drainThenFinish();
        }
    }

    void acknowledge(const engine::Frame &frame)
    {
        // Bytes 2 to 6 are not examined by the program; echoing the address helps reading a trace.
        engine::Frame ack = engine::AckFrame({frame[2], 0, 0, 0, 0});
        // Damaged acknowledgements count too, so --damage-every 3 spoils the 3rd, 6th, 9th and so
        // on, including answers to frames sent again.
        ++acksSent_;
        if (options_.damageEvery > 0 && acksSent_ % options_.damageEvery == 0) {
            // Flipping all eight bits can never give the right checksum back: 0x11 for slot 0
            // becomes 0xEE.
            ack[7] ^= 0xFF;
            // Said as it happens, so that whoever watches knows the program is now left waiting.
            std::printf("damaged acknowledgement %d (slot %d)\n", acksSent_, frame[2] / engine::kSlotSize);
            std::fflush(stdout);
        }

        std::vector<std::uint8_t> bytes;
        // A fixed pattern with lead and command bytes in it, which never forms
        // an acknowledgement, so the noise tests the program's resynchronising.
        static constexpr std::uint8_t kNoisePattern[] = {0x00, 0xFA, 0xFF, 0x11, 0x55, 0xFA, 0x10};
        // The pattern repeats after seven bytes, so --noise 10 sends it once and then its first
        // three bytes again.
        for (int index = 0; index < options_.noise; ++index)
            bytes.push_back(kNoisePattern[static_cast<std::size_t>(index) % sizeof kNoisePattern]);
        bytes.insert(bytes.end(), ack.begin(), ack.end());

        // This delay comes on top of the time transmit() adds under wire timing.
        if (options_.latencyMs > 0 && !waitUntil(Clock::now() + std::chrono::milliseconds(options_.latencyMs)))
            return;
        if (options_.split) {
            // The cut is made in noise and acknowledgement together. A bare acknowledgement splits
            // 4 and 4; with three noise bytes the eleven split 5 and 6, which leaves two bytes of
            // the acknowledgement in the first piece.
            const std::size_t half = bytes.size() / 2;
            transmit(bytes.data(), half);
            if (!waitUntil(Clock::now() + kSplitPause))
                return;
            transmit(bytes.data() + half, bytes.size() - half);
        } else {
            transmit(bytes.data(), bytes.size());
        }
    }

    // Hands the bytes to the line; under wire timing, only once they would have
    // been sent in full at 9600 baud.
    void transmit(const std::uint8_t *data, std::size_t size)
    {
        if (options_.wireTiming) {
            // Sending starts now or when the previous bytes are through, whichever is later, so
            // pieces sent close together queue up as on a real line.
            txWireFree_ = std::max(txWireFree_, Clock::now()) + static_cast<int>(size) * kByteTime;
            if (!waitUntil(txWireFree_))
                return;
        }
        std::size_t written = 0;
        // The terminal may take only part of the bytes, so the loop goes on from what was
        // accepted. An interrupted write is simply tried again.
        while (written < size && !finished_) {
            const ssize_t count = write(master_, data + written, size - written);
            if (count > 0) {
                written += static_cast<std::size_t>(count);
            } else if (count < 0 && errno == EAGAIN) {
                // The program is not reading; wait for room, or for a stop signal.
                pollfd watched[2] = {{master_, POLLOUT, 0}, {stopPipe[0], POLLIN, 0}};
                if (poll(watched, 2, -1) > 0 && watched[1].revents != 0)
                    finished_ = true;
            } else if (count < 0 && errno != EINTR) {
                return;
            }
        }
    }

    // Leaves once the program has read the last acknowledgement, or after a
    // while: a hang-up would throw away what it has not read yet.
    void drainThenFinish()
    {
        // Bounds the second wait below, so a program that never reads cannot keep the meter from
        // ending.
        const auto giveUp = Clock::now() + kDrainTimeout;
        // The bytes reach the device's input a moment after our write; wait for
        // them to show before waiting for them to go.
        const auto arrivalDeadline = Clock::now() + 100ms;
        int waiting = 0;
        // FIONREAD on the device side tells how many bytes the program has yet to read. If it
        // reads them between two looks the count stays 0, and the 100 ms limit ends this wait.
        while (ioctl(slave_, FIONREAD, &waiting) == 0 && waiting == 0 && Clock::now() < arrivalDeadline)
            if (!waitUntil(Clock::now() + 1ms))
                break;
        while (ioctl(slave_, FIONREAD, &waiting) == 0 && waiting > 0 && Clock::now() < giveUp)
            if (!waitUntil(Clock::now() + 5ms))
                break;
        finished_ = true;
    }

    // Called from handleFrame() and again by the destructor. Setting both descriptors to -1 makes
    // the second call do nothing, where a repeated close could hit a number reused by another
    // file.
    void hangUp()
    {
        if (master_ >= 0)
            close(master_);
        if (slave_ >= 0)
            close(slave_);
        master_ = slave_ = -1;
    }

    // A reference, so the options must outlive the meter; main() declares them first.
    const Options &options_;
    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
    // Once true it stays true: a Meter serves one run().
    bool finished_ = false;
    bool failed_ = false;
    // Bytes not yet part of a handled frame; fewer than one frame's worth between calls while the
    // meter is serving.
    std::vector<std::uint8_t> pending_;
    engine::DeviceImage image_{};
    std::bitset<engine::kSlotCount> slotsSeen_;
    int framesReceived_ = 0;
    int acksSent_ = 0;
    int uploads_ = 0;
    // The two directions keep separate times because a serial line carries both at once. They
    // start at the clock's epoch, so the first max() picks the present.
    Clock::time_point rxWireFree_{};
    Clock::time_point txWireFree_{};
};

bool installStopHandlers()
{
    // The pipe has to exist before the handlers do, since they write to it. Non-blocking mode
    // keeps a handler from hanging on a full pipe.
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A reader that went away must not kill us before the link is removed.
    std::signal(SIGPIPE, SIG_IGN);
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

// Replaces only an older link of ours, never a file someone else put there.
bool makeLink(const std::string &linkPath, const std::string &target)
{
    struct stat status {};
    // lstat looks at the link itself, so a link whose device is gone is still found and replaced;
    // stat would report it as absent and symlink would then fail.
    if (lstat(linkPath.c_str(), &status) == 0) {
        if (!S_ISLNK(status.st_mode)) {
            std::fprintf(stderr, "virtual-meter: %s exists and is not a symbolic link\n", linkPath.c_str());
            return false;
        }
        unlink(linkPath.c_str());
    }
    if (symlink(target.c_str(), linkPath.c_str()) != 0) {
        std::fprintf(stderr, "virtual-meter: cannot make the link %s: %s\n", linkPath.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void removeLink(const std::string &linkPath, const std::string &target)
{
    char pointsTo[4096];
    // readlink adds no terminating zero, so the length it returns bounds the comparison.
    const ssize_t length = readlink(linkPath.c_str(), pointsTo, sizeof pointsTo - 1);
    // Another meter started with the same --link may have put its own link here since; that one
    // points elsewhere and is left alone.
    if (length > 0 && std::string_view(pointsTo, static_cast<std::size_t>(length)) == target)
        unlink(linkPath.c_str());
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (const auto exitCode = parseOptions(argc, argv, options))
        return *exitCode;

    // Whoever reads our output through a pipe gets each line as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Done before the link is made, so a signal in between still leads to the removal below: its
    // byte waits in the pipe and run() returns at its first poll.
    if (!installStopHandlers()) {
        std::perror("virtual-meter: cannot install signal handlers");
        return 1;
    }

    Meter meter(options);
    if (!meter.open())
        return 1;
    if (!options.linkPath.empty() && !makeLink(options.linkPath, meter.devicePath()))
        return 1;

    // Printed after the link is in place, so whoever waits for this line can open either path.
    std::printf("device %s\n", meter.devicePath().c_str());
    std::fflush(stdout);
    meter.run();

    if (!options.linkPath.empty())
        removeLink(options.linkPath, meter.devicePath());
    // A stop signal, a requested hang-up and the end of --once all count as success; only a
    // failure reported through fail() gives 1.
    return meter.failed() ? 1 : 0;
}
