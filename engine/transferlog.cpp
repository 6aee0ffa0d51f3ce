/*
 * Turns the transfer's callbacks and the port's events into a bounded queue of timed records. Each
 * callback builds a record stamped with the current upload number and passes it to keep(), which
 * stores it, drops the oldest beyond the bound and tells onRecord. A run opens in started() and
 * closes through end(), whose summary is taken from counts gathered in between.
 */
#include "engine/transferlog.h"

#include <utility>

namespace engine {

Direction LogRecord::direction() const
{
    switch (kind) {
    case Kind::Frame: return Direction::Sent;
    case Kind::Acknowledgement:
    case Kind::Discarded: return Direction::Received;
    case Kind::Port: return Direction::Port;
    case Kind::Start:
    case Kind::Summary: break;
    }
    // Start headings land here too, beside the summaries.
    return Direction::Summary;
}

std::string hexBytes(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        // The space goes before each byte but the first, so FA 10 gets none at its end.
        if (!text.empty())
            text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// now_ is declared ahead of sendAt_, so it is already set when called here; the parameter has been
// moved from by then.
TransferLog::TransferLog(Now now, std::size_t bound, WallNow wallNow)
    : now_(std::move(now)), bound_(bound), wallNow_(std::move(wallNow)), sendAt_(now_())
{
}

void TransferLog::setBound(std::size_t bound)
{
    bound_ = bound;
    while (records_.size() > bound_) {
        records_.pop_front();
        ++dropped_;
    }
}

LogRecord TransferLog::record(LogRecord::Kind kind, std::span<const std::uint8_t> bytes) const
{
    LogRecord made;
    made.kind = kind;
    made.sinceSendMs = std::chrono::duration_cast<std::chrono::milliseconds>(now_() - sendAt_).count();
    made.upload = upload_;
    made.bytes.assign(bytes.begin(), bytes.end());
    return made;
}

LogRecord TransferLog::summaryRecord(Ending ending) const
{
    LogRecord made = record(LogRecord::Kind::Summary);
    made.summary = counts_;
    // Set after the counts are copied, which would overwrite both fields.
    made.summary.ending = ending;
    made.summary.elapsedMs = made.sinceSendMs;
    return made;
}

void TransferLog::keep(LogRecord made)
{
    records_.push_back(std::move(made));
    setBound(bound_);
    if (onRecord)
        onRecord(records_.back());
}

void TransferLog::end(Ending ending)
{
    // Without a run there is nothing to sum up, so the first Start adds no summary.
    if (!running_)
        return;
    keep(summaryRecord(ending));
    running_ = false;
}

std::optional<LogRecord> TransferLog::runningSummary() const
{
    if (!running_)
        return std::nullopt;
    return summaryRecord(Ending::StillWaiting);
}

void TransferLog::portEvent(PortEvent event, std::string text, std::vector<std::string> arguments)
{
    LogRecord made = record(LogRecord::Kind::Port);
    made.port = event;
    made.text = std::move(text);
    made.arguments = std::move(arguments);
    keep(std::move(made));
}

void TransferLog::started()
{
    // Must come first: the old run's summary still needs its own send time, upload number and
    // counts, all replaced below.
    end(Ending::StartedOver);
    sendAt_ = now_();
    ++upload_;
    running_ = true;
    counts_ = UploadSummary();
    // Times count from here again: the heading says from when, and what is sent.
    LogRecord heading = record(LogRecord::Kind::Start);
    heading.timeOfDay = wallNow_();
    heading.file = fileInUse_;
    keep(std::move(heading));
}

void TransferLog::frameSent(int slot, std::span<const std::uint8_t> frame)
{
    LogRecord made = record(LogRecord::Kind::Frame, frame);
    made.slot = slot;
    ++counts_.framesSent;
    counts_.lastSlot = slot;
    keep(std::move(made));
}

void TransferLog::acknowledged(std::span<const std::uint8_t> frame)
{
    // An acknowledgement outside a run is logged but not counted. The last one is told before
    // completed(), so a full run's summary counts all 64.
    if (running_)
        ++counts_.acknowledgements;
    keep(record(LogRecord::Kind::Acknowledgement, frame));
}

void TransferLog::discarded(std::span<const std::uint8_t> bytes, Discard reason)
{
    LogRecord made = record(LogRecord::Kind::Discarded, bytes);
    made.reason = reason;
    // Abandon tells the held bytes before abandoned(), so the summary includes them.
    if (running_)
        counts_.bytesDiscarded += static_cast<std::int64_t>(bytes.size());
    keep(std::move(made));
}

void TransferLog::completed()
{
    end(Ending::Complete);
}

void TransferLog::abandoned()
{
    end(Ending::PortLost);
}

}  // namespace engine
