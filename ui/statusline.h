#pragma once

// The line along the foot of the window: the port in use, what became of it
// or of the last Send, whether edits wait for the next Send, and the port of
// the next start. It is as high as the room below the LNB panels, so that the
// longest of these says all of itself in either language.

#include "session/sentstate.h"
#include "ui/words.h"

#include <QLabel>
#include <QString>

namespace ui {

class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent);

    // The port opened, or tried, at start-up: its list entry and device.
    void setPortInUse(int comNumber, const QString &device);

    // What the window shows that the meter has not got.
    using Unsent = session::SentState::Unsent;

    // nextStart names the port chosen for the next start, as "COM3 (device)";
    // it is empty while that is the port in use.
    void report(const Words &what, Unsent unsent, const QString &nextStart);
    // What the line says last became of the port or of the Send, as said now.
    QString what() const { return what_.said(); }
    // The same, as the way to say it again.
    const Words &words() const { return what_; }
    // Says the last report again, all of it in the language in effect.
    void retranslate();

private:
    QString portInUse_;
    Words what_;
    Unsent unsent_ = Unsent::Nothing;
    QString nextStart_;
};

}  // namespace ui
