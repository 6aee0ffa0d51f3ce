#include "session/upload.h"

#include "session/portlog.h"

#include <utility>

namespace session {

Upload::Upload(TCommPortDriver &port, QObject *parent) : QObject(parent), port_(port)
{
    noAnswer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which would give up before the
    // meter has had the whole timeout.
    noAnswer_.setTimerType(Qt::PreciseTimer);
    connect(&noAnswer_, &QTimer::timeout, this, [this] { finish(Result::NoAnswer); });
    // Four times a second, so that the notice counts on close to each second.
    stallTimer_.setInterval(250);
    connect(&stallTimer_, &QTimer::timeout, this, &Upload::watchStall);

    transfer_.addObserver(stallWatch_);
    transfer_.addObserver(log_);
    transfer_.addObserver(*this);
    transfer_.onProgress = [this](int slot) { emit progress(slot); };
    transfer_.onComplete = [this] { finish(Result::Complete); };
    // A run that was stopped takes nothing more from the line; between runs
    // the transfer only notes what arrives, for the log.
    port_.OnReceiveData = [this](std::span<const std::uint8_t> bytes) {
        if (running_ || transfer_.UploadState() == engine::UploadTransfer::kIdle)
            transfer_.CPDReceiveData(bytes);
    };
    connect(&port_, &TCommPortDriver::stateChanged, this, &Upload::logPortState);
}

Upload::~Upload()
{
    port_.OnReceiveData = nullptr;
    transfer_.removeObserver(*this);
    transfer_.removeObserver(log_);
    transfer_.removeObserver(stallWatch_);
}

void Upload::start(const engine::Configuration &config)
{
    result_.reset();
    shownStall_.reset();
    if (!port_.Connected()) {
        running_ = true;
        ended_ = engine::UploadSummary();
        finish(Result::PortNotOpened);
        return;
    }
    config_ = config;
    running_ = true;
    stallTimer_.start();
    transfer_.Start();
}

void Upload::interrupt()
{
    finish(Result::Interrupted);
}

engine::UploadSummary Upload::summary() const
{
    if (running_) {
        if (const std::optional<engine::LogRecord> now = log_.runningSummary())
            return now->summary;
    }
    return ended_;
}

std::optional<engine::Stall> Upload::stall() const
{
    return running_ ? stallWatch_.stall() : std::nullopt;
}

void Upload::logPortState(TCommPortDriver::PortState state)
{
    if (portName_)
        log_.setPortInUse(portName_().toStdString());
    // The port's record comes before the summary of the run it ends.
    recordPortState(log_, port_, state, portOpenedBefore_);
    // A run ends with its line, whatever became of it.
    if (running_ && transfer_.UploadState() != engine::UploadTransfer::kIdle) {
        transfer_.Abandon();
        finish(Result::PortLost);
    }
}

void Upload::finish(Result result)
{
    if (!running_)
        return;
    // What the run did, as it ended: a complete or abandoned run has its
    // summary in the log; one that still waits, as of now.
    if (const std::optional<engine::LogRecord> now = log_.runningSummary()) {
        ended_ = now->summary;
    } else if (result != Result::PortNotOpened) {
        for (auto record = log_.records().rbegin(); record != log_.records().rend(); ++record) {
            if (record->kind == engine::LogRecord::Kind::Summary) {
                ended_ = record->summary;
                break;
            }
        }
    }
    running_ = false;
    result_ = result;
    noAnswer_.stop();
    stallTimer_.stop();
    emit ended(result);
    // Said from the event loop, so that whoever ends the program on it does
    // not do so inside the port's poll.
    QMetaObject::invokeMethod(
        this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
}

void Upload::watchStall()
{
    const std::optional<engine::Stall> now = stall();
    // A wait as long as the timeout is the end of the run, said by finished.
    const bool ending =
        now && timeout_ > std::chrono::milliseconds::zero() && std::chrono::seconds(now->seconds) >= timeout_;
    if (now && now != shownStall_ && !ending)
        emit stalled(*now);
    shownStall_ = now;
}

void Upload::frameSent(int, std::span<const std::uint8_t>)
{
    if (running_ && timeout_ > std::chrono::milliseconds::zero())
        noAnswer_.start(timeout_);
}

}  // namespace session
