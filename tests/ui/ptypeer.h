#pragma once

// The far end of a pseudo-terminal for window tests: the window opens the
// device path, the test reads the frames it sends and answers them.

#include <QByteArray>
#include <QString>

class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    QString devicePath() const { return devicePath_; }
    // Everything that has arrived since the last call.
    QByteArray readAvailable();
    void write(const QByteArray &bytes);

private:
    int master_ = -1;
    int slave_ = -1;  // held open so the line stays up between the window's opens
    QString devicePath_;
};
