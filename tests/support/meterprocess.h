#pragma once

// Runs the virtual meter for one test and tells which device it answers on.

#include "tests/support/childprocess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <time.h>

class MeterProcess {
public:
    ~MeterProcess() { stop(); }

    // Starts the meter and waits for its first line, which names the device.
    bool start(const QStringList &arguments)
    {
        endsWithTheTest(process_);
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

    // Waits until the meter has printed text; false when it has not within the time.
    bool waitForOutput(const QByteArray &text, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!output().contains(text)) {
            if (deadline.hasExpired())
                return false;
            process_.waitForReadyRead(100);
        }
        return true;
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
