/*
 * Checks when a StallWatch reports that an upload is waiting for an answer, and when that report
 * will next change. A real UploadTransfer is driven by scripted steps, its frames go to a link
 * that drops them, and the answers are fed in as bytes. The watch observes the transfer and reads
 * a clock that only the Wait steps move, so seconds pass without real waiting. Every row starts
 * with a new Fixture and compares the state after its last step.
 */
#include "engine/stallwatch.h"
#include "tests/support/check.h"
#include "tests/support/hex.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Discards what is sent; the meter's answers come from the Poll steps instead.
class NullLink : public SerialLink {
public:
    void send(const std::uint8_t *, std::size_t) override {}
};

const std::string kAck = hex::bytes("FA 11 00 00 00 00 00 11");
// Differs from kAck only in the checksum, 12 where the XOR gives 11.
const std::string kDamagedAck = hex::bytes("FA 11 00 00 00 00 00 12");
const std::string kEcho = hex::bytes("FA 10 00 2E 8F 5F 7C 92");

// One thing that happens: Start, Abandon, the bytes of one poll, or time passing.
struct Step {
    // bytes matters only for Poll and wait only for Wait; the other kinds leave both empty.
    enum class Kind { Start, Abandon, Poll, Wait } kind;
    std::string bytes;
    std::chrono::milliseconds wait{};
};
const Step kStart{Step::Kind::Start, {}, {}};
const Step kAbandon{Step::Kind::Abandon, {}, {}};
Step poll(const std::string &bytes)
{
    return {Step::Kind::Poll, bytes, {}};
}
Step wait(std::chrono::milliseconds time)
{
    return {Step::Kind::Wait, {}, time};
}
// One Start and one acknowledgement per slot, which is what a run needs to complete.
std::vector<Step> wholeUpload()
{
    std::vector<Step> steps{kStart};
    for (int slot = 0; slot < kSlotCount; ++slot)
        steps.push_back(poll(kAck));
    return steps;
}
// Takes the first list by value, so it can be extended and returned while the caller's list stays
// as it was.
std::vector<Step> operator+(std::vector<Step> first, const std::vector<Step> &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A transfer watched on a clock that moves only when told.
struct Fixture {
    // The order of the members matters: transfer is built from config and link, and watch gets a
    // function that reads now, so those come first. That function holds this, so a Fixture has to
    // stay where it was created.
    Configuration config;
    NullLink link;
    UploadTransfer transfer{config, link};
    StallWatch::Clock::time_point now{std::chrono::hours(1)};
    StallWatch watch{[this] { return now; }};

    Fixture() { transfer.addObserver(watch); }
    void run(const std::vector<Step> &steps)
    {
        for (const Step &step : steps) {
            switch (step.kind) {
            case Step::Kind::Start: transfer.Start(); break;
            case Step::Kind::Abandon: transfer.Abandon(); break;
            case Step::Kind::Wait: now += step.wait; break;
            case Step::Kind::Poll:
                // One Poll step is one call, however many bytes it holds, so rows can put noise
                // and several answers into a single chunk.
                transfer.CPDReceiveData(reinterpret_cast<const std::uint8_t *>(step.bytes.data()),
                                        static_cast<int>(step.bytes.size()));
                break;
            }
        }
    }
};

// Turns both sides of the comparison into text, such as "slot 0, 2 s, 1 damaged", so a failing row
// can be read directly.
std::string show(const std::optional<Stall> &stall)
{
    if (!stall)
        return "none";
    return "slot " + std::to_string(stall->slot) + ", " + std::to_string(stall->seconds) + " s, " +
           std::to_string(stall->damagedAnswers) + " damaged";
}

// The time counts from the sending of the current slot's frame and is cut to whole seconds: 5999
// ms shows as 5, and below 2 s there is no stall. A damaged answer raises the count but does not
// restart the time, so 1 s, a bad chunk and 1 s more give 2 s. A good acknowledgement moves on to
// the next slot with a fresh time and a count of 0.
void stallAfterSteps()
{
    // Damage is not counted by the byte. The two noise bytes before a damaged answer count as one
    // and the answer as another, making 2, while a chunk of 100 stray bytes counts once. Echoes of
    // an upload frame add nothing.
    struct Row {
        const char *name;
        std::vector<Step> steps;
        std::optional<Stall> stall;
    };
    // clang-format off
    const Row rows[] = {
        {"nothing before any Start", {wait(10s)}, std::nullopt},
        {"a wait under 2 s is not shown", {kStart, wait(1999ms)}, std::nullopt},
        {"shown from 2 s", {kStart, wait(2s)}, Stall{0, 2, 0}},
        {"whole seconds, counting on", {kStart, wait(5999ms)}, Stall{0, 5, 0}},
        {"a late acknowledgement clears it", {kStart, wait(30s), poll(kAck)}, std::nullopt},
        {"the next slot waits from its own frame", {kStart, wait(3s), poll(kAck), wait(2500ms)}, Stall{1, 2, 0}},
        {"noise and a damaged answer are counted", {kStart, wait(1s), poll(hex::bytes("00 55") + kDamagedAck),
         wait(1s)}, Stall{0, 2, 2}},
        {"a damaged answer alone is counted", {kStart, poll(kDamagedAck), wait(2s)}, Stall{0, 2, 1}},
        {"a chunk without room is counted", {kStart, poll(std::string(100, '\x55')), wait(2s)}, Stall{0, 2, 1}},
        {"an echo of our frame is no answer", {kStart, poll(kEcho + kEcho), wait(2s)}, Stall{0, 2, 0}},
        {"the count starts again with each slot", {kStart, poll(kDamagedAck + kAck), wait(2s)}, Stall{1, 2, 0}},
        {"an abandoned run waits for nothing", {kStart, wait(3s), kAbandon}, std::nullopt},
        {"a completed run waits for nothing", wholeUpload() + std::vector<Step>{wait(5s)}, std::nullopt},
        {"a new Start clears it", {kStart, wait(5s), kStart, wait(1s)}, std::nullopt},
        {"a new Start waits anew", {kStart, poll(kDamagedAck), wait(5s), kStart, wait(2s)}, Stall{0, 2, 0}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Fixture fixture;
        fixture.run(row.steps);
        CHECK_EQ(show(fixture.watch.stall()), show(row.stall));
    });
}

// A window refreshes its notice at the moment it changes, not before.
void nextChangeIsWhenTheNoticeChanges()
{
    struct Row {
        const char *name;
        std::vector<Step> steps;
        std::optional<std::chrono::milliseconds> inFromNow;
    };
    // clang-format off
    const Row rows[] = {
        {"idle", {}, std::nullopt},
        {"just sent: when it first shows", {kStart, wait(300ms)}, 1700ms},
        {"shown: at its next second", {kStart, wait(2300ms)}, 700ms},
        {"on a whole second: the one after", {kStart, wait(4s)}, 1000ms},
        {"acknowledged and the next frame out", {kStart, wait(3s), poll(kAck)}, 2000ms},
        {"complete", wholeUpload(), std::nullopt},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Fixture fixture;
        fixture.run(row.steps);
        const auto next = fixture.watch.nextChange();
        // Compared first, because the check below is skipped when either side is empty and would
        // not notice a missing value.
        CHECK_EQ(next.has_value(), row.inFromNow.has_value());
        if (next && row.inFromNow)
            CHECK_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*next - fixture.now).count(),
                     row.inFromNow->count());
    });
}

}  // namespace

// Both tests must be listed here to run; the exit code comes from runAll.
int main(int argc, char **argv)
{
    // clang-format off
    const check::Test tests[] = {
        {"stallAfterSteps", stallAfterSteps},
        {"nextChangeIsWhenTheNoticeChanges", nextChangeIsWhenTheNoticeChanges},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
