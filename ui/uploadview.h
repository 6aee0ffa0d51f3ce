#pragma once

// What the window shows of a Send and its upload: the progress bar, the
// completion label and its blink, and what the status line says of each
// slot, of a wait, of the end and of a Send refused; while the grids and
// the LNB panels show other than what was sent, that edits wait for the next
// Send; and the port the transfer log's headings name.

#include "session/sentstate.h"
#include "session/upload.h"

class QLabel;
class QProgressBar;
class QTimer;
class QWidget;
class TCommPortDriver;

namespace engine {
struct ValueOutOfRange;
}
namespace ports {
class PortInUse;
}

namespace ui {

class ConfigurationView;
class FieldError;
class StatusReporter;

class UploadView {
public:
    struct Controls {
        // Where the error boxes open; what the upload's reports live with.
        QWidget *window = nullptr;
        QLabel *completion = nullptr;
        QTimer *blink = nullptr;
        QProgressBar *progress = nullptr;
    };

    UploadView(Controls controls, session::Upload &upload, TCommPortDriver &cpd, const ports::PortInUse &portInUse,
               session::SentState &sent, StatusReporter &status, const ConfigurationView &view);

    // From this Send on, the line no longer reports the upload before it.
    void sendPressed();
    // A Send that sends nothing because of that field: the blink stops, the
    // status line names the field, its error box opens and the focus goes there.
    void refuse(const FieldError &failure);
    // One that sends nothing because the frame would carry that value changed.
    void refuse(const engine::ValueOutOfRange &found);
    // This Send takes every edit made so far.
    void uploadStarted() { sent_.uploadStarted(); }
    // The completion label shown or hidden in turn.
    void blink();
    // An edit made while an upload runs, or after it completed, goes out
    // with the next Send; the status line says so as long as the window
    // shows other than what was sent.
    void noteChange();

private:
    // An upload that waited on the line that was lost, closed or opened
    // again has ended there, as nothing it sent can be answered by the line
    // there now.
    void ended(session::Upload::Result result);
    // The grids and the LNB panels show what the last Send sent, the cells
    // of the transponder grid as typed.
    bool showsSent() const;

    Controls controls_;
    session::Upload &upload_;
    TCommPortDriver &cpd_;
    const ports::PortInUse &portInUse_;
    session::SentState &sent_;
    StatusReporter &status_;
    const ConfigurationView &view_;
};

}  // namespace ui
