#pragma once

// The question a close asks when its save fails: a failure that persists
// (a file or folder the user may not write, a full disk) must not keep the
// user from ending the program, and nothing may be lost unless chosen.

#include <QString>

#include <functional>

class QWidget;

namespace ui {

enum class FailedSaveAnswer {
    Retry,               // save again
    CloseWithoutSaving,  // end the program, writing nothing more
    Cancel,              // keep the window, as it was before the close
};

// Shows the reason as it is, never as markup, in the error box's look, with
// Retry, "Close without saving" (Alt+W) and Cancel; Enter and Escape are Cancel.
FailedSaveAnswer askAfterFailedSave(QWidget *parent, const QString &reason);

// Runs save, and asks so after each failure (any exception, its what() the
// reason) until it succeeds or the answer ends it: false when the answer is
// to keep the window.
bool saveOrAskAfterFailure(QWidget *parent, const std::function<void()> &save);

}  // namespace ui
