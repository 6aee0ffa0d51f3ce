#pragma once

// Whether an upload is stuck waiting for the meter: the transfer waits for
// each acknowledgement as long as it takes, so the user is told when one is
// long overdue, and how long, while the wait goes on. Numbers only; the
// window words them.

#include "engine/transfer.h"

#include <chrono>
#include <functional>
#include <optional>

namespace engine {

struct Stall {
    int slot = 0;            // the slot whose acknowledgement is awaited
    int seconds = 0;         // whole seconds since its frame went out
    int damagedAnswers = 0;  // answers passed over meanwhile, each run of noise or damaged frame once
    friend bool operator==(const Stall &, const Stall &) = default;
};

class StallWatch : public TransferObserver {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // A wait is shown from this long on.
    static constexpr std::chrono::seconds kShownAfter{2};

    explicit StallWatch(Now now = Clock::now);

    // The stall as of now; nothing while no frame waits or its wait is
    // still short.
    std::optional<Stall> stall() const;
    // When stall() next changes if nothing arrives meanwhile: when it first
    // shows, then each time its seconds count on; nothing while no frame waits.
    std::optional<Clock::time_point> nextChange() const;

    void started() override;
    void frameSent(int slot, std::span<const std::uint8_t> frame) override;
    void acknowledged(std::span<const std::uint8_t> frame) override;
    void discarded(std::span<const std::uint8_t> bytes, Discard reason) override;
    void completed() override;
    void abandoned() override;

private:
    Now now_;
    std::optional<int> waitingSlot_;
    Clock::time_point sentAt_{};
    int damagedAnswers_ = 0;
};

}  // namespace engine
