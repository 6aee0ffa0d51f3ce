#pragma once

// What the window says on its status line: each report with the edits that
// wait for the next Send and the port of the next start, the port's state,
// and at the start what the load found. Until the window is first drawn the
// line leaves out the serial ports present, as listing them can take longer
// than showing the window.

#include "session/sentstate.h"
#include "ui/words.h"

#include <QCoreApplication>
#include <QString>

class QComboBox;
class TCommPortDriver;

namespace ports {
class PortInUse;
}

namespace ui {

class StatusLine;

class StatusReporter {
    // The texts are the window's, and translated as its own.
    Q_DECLARE_TR_FUNCTIONS(TForm1)

public:
    // portList is the list whose entry the next start opens.
    StatusReporter(StatusLine *line, QComboBox *portList, ports::PortInUse &portInUse, TCommPortDriver &cpd,
                   const session::SentState &sent);

    // what is said again in the language in effect whenever the line is
    // shown again, as after Help > Language.
    void show(const Words &what);
    // Says the line's last report again, with what is unsent now.
    void showAgain();
    // Said again as the port is then: its state does not change unsaid.
    void showPortState();
    // What became of the port in use, named with its entry and device.
    void showPortReport(const Words &what);

    // What the load found, said after the port's state until the window is
    // first drawn.
    void setStartNote(const QString &note) { startNote_ = note; }
    // The port was opened at the event loop's first turn.
    void portOpenedAtStart();
    // The window's first frame is on screen: the line names the ports
    // present now, unless it has said something else since it told what
    // became of the port (and what the load found).
    void windowDrawn();

private:
    // The line's text with the start note after it.
    void showStartNote();

    StatusLine *line_;
    QComboBox *portList_;
    ports::PortInUse &portInUse_;
    TCommPortDriver &cpd_;
    const session::SentState &sent_;
    bool drawn_ = false;
    QString startNote_;
};

}  // namespace ui
