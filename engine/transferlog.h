#pragma once

// What went over the line during uploads, record by record, for the user to
// read, copy or save when an upload does not go through: a heading at the
// start of each upload, each frame sent, each acknowledgement, the bytes
// passed over and why, the port's changes, and a summary at the end of each
// upload; and the file and port in use, for a saved log to name. Structured
// records only; the window puts them into words.

#include "engine/transfer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class Direction { Sent, Received, Port, Summary };

enum class PortEvent { Opened, OpenFailed, Lost, OpenedAgain, Closed };

// How an upload ended; StillWaiting only in the summary of one that runs.
enum class Ending { Complete, StartedOver, PortLost, StillWaiting };

struct UploadSummary {
    int framesSent = 0;
    int acknowledgements = 0;
    std::int64_t bytesDiscarded = 0;
    std::int64_t elapsedMs = 0;
    Ending ending = Ending::StillWaiting;
    int lastSlot = -1;  // the slot sent last
    friend bool operator==(const UploadSummary &, const UploadSummary &) = default;
};

struct LogRecord {
    enum class Kind { Start, Frame, Acknowledgement, Discarded, Port, Summary };

    Kind kind = Kind::Frame;
    // Milliseconds since the Send of the upload it belongs to, as the
    // program saw them at the poll; before any Send, since the log began.
    std::int64_t sinceSendMs = 0;
    int upload = 0;  // 1 for the first Send's upload; 0 before any Send
    std::vector<std::uint8_t> bytes;
    int slot = -1;     // Frame
    Discard reason{};  // Discarded
    PortEvent port{};  // Port
    // Port: what the port's owner said of it, in UTF-8, as its words before
    // translation, and what fills their %1, %2 in turn; the window says them
    // in the language in effect.
    std::string text;
    std::vector<std::string> arguments;
    UploadSummary summary;                            // Summary
    std::chrono::system_clock::time_point timeOfDay;  // Start: when Send was pressed
    std::filesystem::path file;                       // Start: the file in use then

    Direction direction() const;
};

// "FA 10 00 2E 8F 5F 7C 92": upper-case pairs with single spaces.
std::string hexBytes(std::span<const std::uint8_t> bytes);

class TransferLog : public TransferObserver {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    // The time of day, for the heading of each upload.
    using WallNow = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::size_t kDefaultBound = 20000;

    explicit TransferLog(Now now = Clock::now, std::size_t bound = kDefaultBound,
                         WallNow wallNow = std::chrono::system_clock::now);

    // At most this many records are kept; the oldest go first.
    void setBound(std::size_t bound);
    std::size_t bound() const { return bound_; }

    // Told by whoever owns the port; text says what became of it, in words
    // before translation, with the arguments that fill them.
    void portEvent(PortEvent event, std::string text, std::vector<std::string> arguments = {});

    // The file the window has in use, which the uploads started from now on
    // send; and the port in use with its device ("COM1 (/dev/ttyUSB0)", UTF-8).
    void setFileInUse(std::filesystem::path file) { fileInUse_ = std::move(file); }
    const std::filesystem::path &fileInUse() const { return fileInUse_; }
    void setPortInUse(std::string port) { portInUse_ = std::move(port); }
    const std::string &portInUse() const { return portInUse_; }

    // Called with each record as it is kept.
    std::function<void(const LogRecord &)> onRecord;

    const std::deque<LogRecord> &records() const { return records_; }
    // How many records the bound has dropped so far.
    std::uint64_t dropped() const { return dropped_; }
    // The summary of the upload that runs, as of now, ending StillWaiting;
    // nothing while none runs. It is not kept.
    std::optional<LogRecord> runningSummary() const;

    void started() override;
    void frameSent(int slot, std::span<const std::uint8_t> frame) override;
    void acknowledged(std::span<const std::uint8_t> frame) override;
    void discarded(std::span<const std::uint8_t> bytes, Discard reason) override;
    void completed() override;
    void abandoned() override;

private:
    LogRecord record(LogRecord::Kind kind, std::span<const std::uint8_t> bytes = {}) const;
    LogRecord summaryRecord(Ending ending) const;
    void keep(LogRecord record);
    void end(Ending ending);

    Now now_;
    std::size_t bound_;
    WallNow wallNow_;
    std::filesystem::path fileInUse_;
    std::string portInUse_;
    std::deque<LogRecord> records_;
    std::uint64_t dropped_ = 0;
    Clock::time_point sendAt_;
    int upload_ = 0;
    bool running_ = false;
    UploadSummary counts_;
};

}  // namespace engine
