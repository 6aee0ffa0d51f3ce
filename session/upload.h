#pragma once

// One upload run on a serial-port component: the engine's transfer with its
// stall watch and transfer log, and how the run ended. The caller opens the
// port (the log records what became of it) and checks the configuration
// first (session/checks.h); the run then sends the 64 frames stop and wait on
// the component's 50 ms poll. The window keeps one for its whole life, so
// that its log goes on across runs and the port's changes.

#include "engine/stallwatch.h"
#include "engine/transfer.h"
#include "engine/transferlog.h"
#include "serial/commportdriver.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace session {

class Upload : public QObject, private engine::TransferObserver {
    Q_OBJECT
public:
    enum class Result {
        Complete,       // the meter acknowledged slot 63
        NoAnswer,       // no valid acknowledgement for the timeout
        PortLost,       // the port was lost, closed or opened again during the run
        PortNotOpened,  // the port was not open at the start: nothing was sent
        Interrupted,    // the user stopped it
    };
    Q_ENUM(Result)

    // Takes the component's receiver for the life of the upload, and logs
    // each change of its state from now on.
    explicit Upload(TCommPortDriver &port, QObject *parent = nullptr);
    ~Upload() override;

    // No valid acknowledgement for this long ends a run with NoAnswer; zero,
    // the default, waits as long as it takes, as the window's does.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // Sends config as it is now. A port that is not open ends the run at
    // once with PortNotOpened, nothing sent. A run still going ends as
    // Send's start over does.
    void start(const engine::Configuration &config);
    // Ends the run with Interrupted: nothing more is sent.
    void interrupt();

    bool isRunning() const { return running_; }
    // How the last run ended; nothing before one ends.
    std::optional<Result> result() const { return result_; }
    // The last run's frames, acknowledgements, bytes discarded and time: as
    // of now while it runs, else as it ended.
    engine::UploadSummary summary() const;
    // The wait for the meter, from 2 s on, while a run waits.
    std::optional<engine::Stall> stall() const;

    // What the last run sent, or sends: the configuration as it was at its start.
    const engine::Configuration &sentConfiguration() const { return transfer_.sentConfiguration(); }

    // Every run's records, and each change of the port's state, for as long
    // as the upload lives.
    const engine::TransferLog &log() const { return log_; }
    engine::TransferLog &log() { return log_; }
    // Asked each time the port's state changes, before its record: the name
    // the log's heading gives the port in use then. Unset, the log keeps
    // the name it was given.
    void setPortName(std::function<QString()> name) { portName_ = std::move(name); }

signals:
    // The slot just sent, 0 to 63.
    void progress(int slot);
    // While a run waits for the meter: at 2 s and at each further second.
    void stalled(const engine::Stall &stall);
    // Once per run, as it ends, inside whatever ended it: for a caller that
    // has to follow before anything else is said, as the window does when
    // the port's state changes.
    void ended(session::Upload::Result result);
    // Once per run, from the event loop, after the run has ended.
    void finished(session::Upload::Result result);

private:
    void logPortState(TCommPortDriver::PortState state);
    void finish(Result result);
    void watchStall();

    void frameSent(int slot, std::span<const std::uint8_t> frame) override;

    TCommPortDriver &port_;
    engine::Configuration config_;
    engine::UploadTransfer transfer_{config_, port_};
    engine::StallWatch stallWatch_;
    engine::TransferLog log_;
    std::function<QString()> portName_;
    std::chrono::milliseconds timeout_{0};
    QTimer noAnswer_;
    QTimer stallTimer_;
    std::optional<engine::Stall> shownStall_;
    bool portOpenedBefore_ = false;
    bool running_ = false;
    std::optional<Result> result_;
    engine::UploadSummary ended_;
};

}  // namespace session
