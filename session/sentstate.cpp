#include "session/sentstate.h"

namespace session {

void SentState::sendPressed()
{
    completed_ = false;
    changedSince_ = false;
}

void SentState::uploadStarted()
{
    changedDuring_ = false;
}

void SentState::uploadCompleted(bool showsSent)
{
    completed_ = true;
    changedSince_ = !changedDuring_ && !showsSent;
}

void SentState::uploadEndedWithItsLine()
{
    changedDuring_ = false;
}

bool SentState::watching(bool uploading) const
{
    return uploading || changedDuring_ || completed_;
}

bool SentState::noteShown(bool uploading, bool showsSent)
{
    if (!watching(uploading))
        return false;
    const bool changed = !showsSent;
    bool during = false;
    bool since = false;
    // Once what changed during the upload is undone, a new edit is one made since it.
    if (uploading || changedDuring_)
        during = changed;
    else
        since = changed;
    if (during == changedDuring_ && since == changedSince_)
        return false;
    changedDuring_ = during;
    changedSince_ = since;
    return true;
}

SentState::Unsent SentState::unsent() const
{
    return changedDuring_ ? Unsent::ChangedDuringUpload : changedSince_ ? Unsent::ChangedSince : Unsent::Nothing;
}

bool SentState::sameAsSent(const engine::Configuration &shown, const engine::Configuration &sent)
{
    if (!(shown.satNames == sent.satNames) || !(shown.tpTable == sent.tpTable))
        return false;
    for (int n = 2; n <= engine::kLnbCount; ++n) {
        if (!(shown.lnbs[n] == sent.lnbs[n]))
            return false;
    }
    return true;
}

}  // namespace session
