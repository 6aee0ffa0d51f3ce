#pragma once

// Runs the virtual meter for one test and tells which device it answers on.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <time.h>

#ifdef __linux__
#include <signal.h>
#include <sys/prctl.h>
#endif

class MeterProcess {
public:
    ~MeterProcess() { stop(); }

    // Starts the meter and waits for its first line, which names the device.
    bool start(const QStringList &arguments)
    {
#ifdef __linux__
        // The meter ends with the test even when the test is killed.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        process_.start(QStringLiteral(VIRTUAL_METER_PATH), arguments);
        if (!process_.waitForStarted(10000))
            return false;
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(10000))
                return false;
        }
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith("device "))
            return false;
        device_ = QString::fromLocal8Bit(line.mid(7));
        return true;
    }

    QString device() const { return device_; }

    // Everything the meter has printed after the device line.
    QByteArray output()
    {
        output_ += process_.readAllStandardOutput();
        return output_;
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

    QProcess &process() { return process_; }

private:
    QProcess process_;
    QString device_;
    QByteArray output_;
};

// CPU time this process has used, in seconds: a spinning event loop shows here.
inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
