#pragma once

// Whether what the window shows has reached the meter: an edit made while an
// upload runs goes out only with the next Send, and so does one made after an
// upload completed. The window reads its fields; this decides what the
// status line adds.

#include "engine/model.h"

namespace session {

class SentState {
public:
    enum class Unsent {
        Nothing,
        // Edits made while an upload ran, which went out without them.
        ChangedDuringUpload,
        // Edits made since the last upload completed.
        ChangedSince,
    };

    // A Send was pressed: from here on the line no longer reports the
    // upload before it, whether or not this one sends anything.
    void sendPressed();
    // Its upload takes every edit made so far.
    void uploadStarted();
    // The meter holds what was sent; showsSent tells whether the window
    // still shows it.
    void uploadCompleted(bool showsSent);
    // The upload ended with its line: what changed during it is not noted.
    void uploadEndedWithItsLine();

    // Whether a change of what is shown can change the note, so that the
    // window compares only then.
    bool watching(bool uploading) const;
    // After a change of what is shown, with whether it is what was sent;
    // true when the note changed and the line is to say it.
    bool noteShown(bool uploading, bool showsSent);

    Unsent unsent() const;

    // What the meter gets of shown is what sent gave it: the names, every
    // transponder and LNBs 2 to 4 (LNB 1 is fixed).
    static bool sameAsSent(const engine::Configuration &shown, const engine::Configuration &sent);

private:
    bool changedDuring_ = false;
    // The meter holds what the last Send sent, until the next Send.
    bool completed_ = false;
    bool changedSince_ = false;
};

}  // namespace session
