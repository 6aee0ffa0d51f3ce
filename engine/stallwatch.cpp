/*
 * Follows an upload through the transfer's observer calls and works out, when asked, how long the
 * current frame has gone unanswered. waitingSlot_ is the switch: frameSent sets it, an
 * acknowledgement or the start or end of a run clears it, and the other fields count only while it
 * is set.
 */
#include "engine/stallwatch.h"

#include <algorithm>
#include <utility>

namespace engine {

StallWatch::StallWatch(Now now) : now_(std::move(now)) {}

std::optional<Stall> StallWatch::stall() const
{
    if (!waitingSlot_)
        return std::nullopt;
    // The cast cuts off fractions, so 1.9 s counts as 1 and is not shown yet.
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now_() - sentAt_);
    if (waited < kShownAfter)
        return std::nullopt;
    return Stall{*waitingSlot_, static_cast<int>(waited.count()), damagedAnswers_};
}

std::optional<StallWatch::Clock::time_point> StallWatch::nextChange() const
{
    if (!waitingSlot_)
        return std::nullopt;
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now_() - sentAt_);
    // After 0.5 s this gives the 2 s mark; after 3.4 s it gives the 4 s mark.
    return sentAt_ + std::max(kShownAfter, waited + std::chrono::seconds(1));
}

void StallWatch::started()
{
    waitingSlot_.reset();
}

void StallWatch::frameSent(int slot, std::span<const std::uint8_t>)
{
    waitingSlot_ = slot;
    sentAt_ = now_();
    damagedAnswers_ = 0;
}

void StallWatch::acknowledged(std::span<const std::uint8_t>)
{
    waitingSlot_.reset();
}

void StallWatch::discarded(std::span<const std::uint8_t>, Discard reason)
{
    // Our own frame coming back is no answer from the meter, and bytes held
    // when the run ends are dropped with the run.
    if (waitingSlot_ && reason != Discard::EchoOfFrame && reason != Discard::HeldWhenAbandoned)
        ++damagedAnswers_;
}

void StallWatch::completed()
{
    waitingSlot_.reset();
}

void StallWatch::abandoned()
{
    waitingSlot_.reset();
}

}  // namespace engine
