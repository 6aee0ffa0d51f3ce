#pragma once

// A pseudo-terminal for tests: the test holds the far end (the master), and
// the component under test opens the device path like any serial port.

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        if (const char *name = ptsname(master_))
            devicePath_ = QString::fromLocal8Bit(name);
        // Our own hold on the device keeps the line up when the component closes it.
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~PseudoTerminal()
    {
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return master_ >= 0 && slave_ >= 0 && !devicePath_.isEmpty(); }
    QString devicePath() const { return devicePath_; }

    // Writes as the device would send; false if the line did not take it all.
    bool write(const QByteArray &bytes)
    {
        return ::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }

    // Whatever the component has written so far.
    QByteArray readAll()
    {
        QByteArray bytes;
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(master_, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, count);
        return bytes;
    }

    // The line settings the component applied to the device.
    termios lineSettings() const
    {
        termios settings{};
        tcgetattr(slave_, &settings);
        return settings;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString devicePath_;
};
