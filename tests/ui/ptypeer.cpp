/*
 * Opens both ends of a pseudo-terminal and passes bytes through the master end: write() feeds
 * whoever has the device path open, and readAvailable() drains what they sent.
 */
#include "ptypeer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    devicePath_ = QString::fromLocal8Bit(ptsname(master_));
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(slave_, &raw);
    // In the default mode the line would echo bytes and translate line ends, which would corrupt
    // binary frames.
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    // Lets readAvailable() stop once nothing is waiting instead of blocking.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPeer::~PtyPeer()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

QByteArray PtyPeer::readAvailable()
{
    QByteArray received;
    char buffer[512];
    for (;;) {
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count <= 0)
            break;
        received.append(buffer, count);
    }
    return received;
}

void PtyPeer::write(const QByteArray &bytes)
{
    qsizetype written = 0;
    // A write may take only part of the bytes; a full buffer or an interruption is simply tried
    // again.
    while (written < bytes.size()) {
        const ssize_t count = ::write(master_, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno != EINTR && errno != EAGAIN)
            throw std::runtime_error("pseudo-terminal write failed");
        if (count > 0)
            written += count;
    }
}
