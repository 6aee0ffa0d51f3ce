#pragma once

// The question a close asks when its save fails: a failure that persists
// (a file or folder the user may not write, a full disk) must not keep the
// user from ending the program, and nothing may be lost unless chosen.

#include <QString>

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

}  // namespace ui
