// Times whole uploads of the default configuration through the serial
// component to the virtual meter at 9600-baud wire timing, and sets each time
// against the pace of the 50 ms poll and against the wire itself.

#include "engine/image.h"
#include "engine/model.h"
#include "engine/transfer.h"
#include "serial/commportdriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        QEventLoop loop;
        transfer.onComplete = [&loop] { loop.quit(); };
        QTimer::singleShot(kUploadTimeoutMs, &loop, [&loop] { loop.exit(1); });
        QElapsedTimer clock;
        clock.start();
        transfer.Start();
        if (loop.exec() != 0) {
            std::fprintf(stderr, "upload %d did not complete (stopped at slot %d)\n", run, transfer.UploadState());
            return 1;
        }
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        report(qPrintable(QStringLiteral("run %1").arg(run)), times.back());
    }

    std::sort(times.begin(), times.end());
    report("best", times.front());
    report("median", times[times.size() / 2]);
    report("worst", times.back());
    // One tab-separated line per figure for bench/run-all.sh's table:
    // result, measure, value, ratio, reference, target.
    const double medianSeconds = times[times.size() / 2];
    std::printf("result\tupload, median of %d\t%.3f s\t%.3f\t64 x 50 ms poll pace (%.2f s)\t1.03 or less\n", runs,
                medianSeconds, medianSeconds / kPollPaceSeconds, kPollPaceSeconds);
    std::printf("result\tupload, median of %d\t%.3f s\t%.2f\t9600-baud wire limit (%.3f s)\t-\n", runs, medianSeconds,
                medianSeconds / kWireLimitSeconds, kWireLimitSeconds);

    driver.Disconnect();
    meter.terminate();
    meter.waitForFinished(5000);
    return 0;
}
