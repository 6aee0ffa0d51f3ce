// Times whole uploads of the default configuration through the serial
// component to the virtual meter at 9600-baud wire timing, and sets each time
// against the pace of the 50 ms poll and against the wire itself; then the
// same uploads with the transfer log fed and its window showing the lines,
// against those without, taken in turn in the same run.

#include "engine/image.h"
#include "engine/model.h"
#include "engine/transfer.h"
#include "engine/transferlog.h"
#include "serial/commportdriver.h"
#include "ui/transferlogwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Every acknowledgement taken at the first poll after it arrives.
constexpr double kPollPaceSeconds = engine::kSlotCount * TCommPortDriver::kPollIntervalMs / 1000.0;
// 64 frames and 64 acknowledgements of 8 bytes, 10 bits a byte, at 9600 baud.
constexpr double kWireLimitSeconds = 2.0 * engine::kSlotCount * engine::kFrameSize * 10 / TCommPortDriver::kBaudRate;
constexpr int kUploadTimeoutMs = 30000;

void report(const char *label, double seconds)
{
    std::printf("%-8s %.3f s   %.3f x 64 x 50 ms   %.2f x wire limit\n", label, seconds, seconds / kPollPaceSeconds,
                seconds / kWireLimitSeconds);
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

class NullLink : public engine::SerialLink {
public:
    void send(const std::uint8_t *, std::size_t) override {}
};

// The work the log and its window add to one upload, without the wire: 64
// frames and acknowledgements back to back, each recorded and shown as a line.
double logWorkPerUploadSeconds(engine::TransferLog &log)
{
    constexpr int kUploads = 200;
    const engine::Configuration config;
    NullLink link;
    engine::UploadTransfer transfer(config, link);
    transfer.addObserver(log);
    const engine::Frame ack = engine::AckFrame();
    QElapsedTimer clock;
    clock.start();
    for (int upload = 0; upload < kUploads; ++upload) {
        transfer.Start();
        for (int slot = 0; slot < engine::kSlotCount; ++slot)
            transfer.CPDReceiveData(ack);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9 / kUploads;
}

}  // namespace

int main(int argc, char **argv)
{
    // The log window draws as it would in the program; without a display,
    // on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 5;
    if (argc == 3 && QByteArray(argv[1]) == "--runs")
        runs = std::max(1, QByteArray(argv[2]).toInt());

    QProcess meter;
    meter.start(QStringLiteral(VIRTUAL_METER_PATH), {QStringLiteral("--wire-timing")});
    while (meter.waitForReadyRead(10000) && !meter.canReadLine()) {
    }
    const QByteArray firstLine = meter.readLine().trimmed();
    if (!firstLine.startsWith("device ")) {
        std::fprintf(stderr, "the virtual meter did not start\n");
        return 1;
    }

    TCommPortDriver driver;
    driver.SetPortName(QString::fromLocal8Bit(firstLine.mid(7)));
    if (!driver.Connect()) {
        std::fprintf(stderr, "cannot open the meter's line: %s\n", qPrintable(driver.StateText()));
        return 1;
    }
    const engine::Configuration config;
    engine::UploadTransfer transfer(config, driver);
    driver.OnReceiveData = [&transfer](std::span<const std::uint8_t> bytes) { transfer.CPDReceiveData(bytes); };

    std::printf("%d uploads of the default configuration, 9600-baud wire timing\n", runs);
    std::printf("poll pace 64 x 50 ms = %.2f s (target: 1.03 or less), wire limit %.3f s\n", kPollPaceSeconds,
                kWireLimitSeconds);
    engine::TransferLog log;
    ui::TransferLogWindow window(log);
    window.show();
    auto upload = [&]() -> std::optional<double> {
        QEventLoop loop;
        transfer.onComplete = [&loop] { loop.quit(); };
        QTimer::singleShot(kUploadTimeoutMs, &loop, [&loop] { loop.exit(1); });
        QElapsedTimer clock;
        clock.start();
        transfer.Start();
        if (loop.exec() != 0)
            return std::nullopt;
        return static_cast<double>(clock.nsecsElapsed()) / 1e9;
    };

    // Each run is an upload without the log, then one with it, so that both
    // meet the same state of the machine.
    std::vector<double> times;
    std::vector<double> loggedTimes;
    for (int run = 1; run <= runs; ++run) {
        for (const bool logged : {false, true}) {
            if (logged)
                transfer.addObserver(log);
            const std::optional<double> seconds = upload();
            transfer.removeObserver(log);
            if (!seconds) {
                std::fprintf(stderr, "upload %d%s did not complete (stopped at slot %d)\n", run,
                             logged ? " with the log" : "", transfer.UploadState());
                return 1;
            }
            (logged ? loggedTimes : times).push_back(*seconds);
            report(qPrintable(QString::fromLatin1(logged ? "logged %1" : "run %1").arg(run)), *seconds);
        }
    }

    std::sort(times.begin(), times.end());
    report("best", times.front());
    report("median", times[times.size() / 2]);
    report("worst", times.back());
    const double loggedMedian = median(loggedTimes);
    report("logged", loggedMedian);
    const std::size_t recordsPerUpload = log.records().size() / static_cast<std::size_t>(runs);
    const double workSeconds = logWorkPerUploadSeconds(log);
    std::printf("log and window: %zu records a logged upload, %.3f ms of work per upload without the wire\n",
                recordsPerUpload, workSeconds * 1e3);
    // One tab-separated line per figure for bench/run-all.sh's table:
    // result, measure, value, ratio, reference, target.
    const double medianSeconds = times[times.size() / 2];
    std::printf("result\tupload, median of %d\t%.3f s\t%.3f\t64 x 50 ms poll pace (%.2f s)\t1.03 or less\n", runs,
                medianSeconds, medianSeconds / kPollPaceSeconds, kPollPaceSeconds);
    std::printf("result\tupload, median of %d\t%.3f s\t%.2f\t9600-baud wire limit (%.3f s)\t-\n", runs, medianSeconds,
                medianSeconds / kWireLimitSeconds, kWireLimitSeconds);
    std::printf("result\tupload with the transfer log and its window, median of %d\t%.3f s\t%.3f\tupload without "
                "them (%.3f s)\t1.02 or less\n",
                runs, loggedMedian, loggedMedian / medianSeconds, medianSeconds);
    std::printf("result\ttransfer log and window, work per upload\t%.3f ms\t%.5f\tupload without them (%.3f s)\t-\n",
                workSeconds * 1e3, workSeconds / medianSeconds, medianSeconds);

    driver.Disconnect();
    meter.terminate();
    meter.waitForFinished(5000);
    return 0;
}
