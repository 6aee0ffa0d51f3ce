/*
 * Drives an UploadTransfer from both ends: acknowledgement bytes go in as chunks, and the frames
 * it sends are caught by a recording link. A Fixture ties configuration, link and transfer
 * together and collects the callbacks, so a test can compare frames, progress, state and bytes
 * still held with expected values. Start sends slot 0, and from then on one good acknowledgement
 * releases one further slot until the last one completes the run. A recording observer turns the
 * same events into text, and one test repeats its steps without it to show that watching changes
 * nothing.
 */
#include "engine/transfer.h"
#include "tests/support/check.h"
#include "tests/support/hex.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Stands in for the serial line: nothing is answered on its own, so a test decides when an
// acknowledgement arrives by calling the fixture's receive.
class RecordingLink : public SerialLink {
public:
    void send(const std::uint8_t *data, std::size_t size) override
    {
        // The bytes are copied with their length, so zero bytes survive and the record does not
        // depend on how long the sender's buffer lives.
        frames.emplace_back(reinterpret_cast<const char *>(data), size);
    }
    // Slot numbers of the frames sent, read back from their address byte.
    std::vector<int> slotNumbers() const
    {
        std::vector<int> numbers;
        // The address byte is the slot times 4, so 0x84 (132) reads back as 33. The cast to an
        // unsigned byte matters where char is signed: 0xFC would otherwise be -4 and give slot -1
        // instead of 63. A frame shorter than three bytes makes at() throw.
        for (const std::string &frame : frames)
            numbers.push_back(static_cast<std::uint8_t>(frame.at(2)) / 4);
        return numbers;
    }
    std::vector<std::string> frames;
};

// The last byte is the XOR of the six bytes between it and the leading FA; here that is 11
// combined with five zeros, so 11. No byte names a slot, so the same acknowledgement answers
// whichever slot is waiting.
const std::string kAck = hex::bytes("FA 11 00 00 00 00 00 11");
// Differs from kAck in the checksum alone, 12 where 11 is due, so a test using it exercises the
// checksum and not the recognition of the first two bytes.
const std::string kDamagedAck = hex::bytes("FA 11 00 00 00 00 00 12");

// Builds acknowledgements back to back with nothing between them, as one chunk may carry them; a
// count of zero gives an empty string.
std::string acks(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += kAck;
    return text;
}

// The image that frames carry, slot after slot.
std::string sentImage(const std::vector<std::string> &frames, std::size_t first, std::size_t count)
{
    std::string image;
    // Takes the four data bytes after FA, the type byte and the address. A run that sent fewer
    // frames than asked for makes at() throw instead of yielding a short image.
    for (std::size_t index = first; index < first + count; ++index)
        image += frames.at(index).substr(3, 4);
    return image;
}

// The explicit size keeps zero bytes of the image, which a conversion from a C string would stop
// at.
std::string bytesOf(const DeviceImage &image)
{
    return std::string(reinterpret_cast<const char *>(image.data()), image.size());
}

// The progress expected of one complete run: 0 up to kSlotCount - 1, once each and in order.
std::vector<int> everySlot()
{
    std::vector<int> slots;
    for (int slot = 0; slot < kSlotCount; ++slot)
        slots.push_back(slot);
    return slots;
}

using Change = std::function<void(Configuration &)>;

// The callbacks set in the constructor capture this, so a Fixture has to stay where it was built;
// a copy would go on reporting into the first object.
struct Fixture {
    Configuration config;
    RecordingLink link;
    // Declared after config and link because members are built in order of declaration and the
    // transfer is constructed from both.
    UploadTransfer transfer{config, link};
    std::vector<int> progress;
    int completions = 0;

    Fixture()
    {
        transfer.onProgress = [this](int slot) { progress.push_back(slot); };
        transfer.onComplete = [this] { ++completions; };
    }
    // One call is one chunk, and where a chunk ends is part of what the tests vary. The transfer
    // takes its count as an int, hence the cast.
    void receive(const std::string &chunk)
    {
        transfer.CPDReceiveData(reinterpret_cast<const std::uint8_t *>(chunk.data()), static_cast<int>(chunk.size()));
    }
};

// The rows cover how bytes are gathered into acknowledgements. With nothing held, 12 * 8 + 3 = 99
// bytes are taken and 100 are dropped whole. What is held counts too: 5 held and 95 arriving make
// 100, so the 95 are dropped while the 5 stay and are completed by the next 3.
void receive()
{
    struct Row {
        const char *name;
        bool started;
        std::vector<std::string> chunks;
        // Serves three checks: the frames on the link, the progress calls, and, through its last
        // entry, the slot being waited for. It is empty when the transfer was not started.
        std::vector<int> sentSlots;
        // Bytes still held after the last chunk. An echoed upload frame leaves 7: its first byte
        // is passed over, and the 7 behind it are too few to be judged as an 8-byte frame.
        int rxCount;
    };
    // clang-format off
    const Row rows[] = {
        {"ack split 5 + 3", true, {kAck.substr(0, 5), kAck.substr(5)}, {0, 1}, 0},
        {"ack split 7 + 1 + 8", true, {kAck.substr(0, 7), kAck.substr(7), kAck}, {0, 1, 2}, 0},
        {"noise before ack", true, {hex::bytes("00 FA FA 11") + kAck}, {0, 1}, 0},
        {"two acks in one chunk", true, {acks(2)}, {0, 1, 2}, 0},
        {"damaged ack costs its bytes", true, {kDamagedAck + kAck}, {0, 1}, 0},
        {"echoed upload frame is not an ack", true, {hex::bytes("FA 10 00 2E 8F 5F 7C 92")}, {0}, 7},
        {"ack while idle is consumed", false, {kAck}, {}, 0},
        {"partial frame waits", true, {kAck.substr(0, 6)}, {0}, 6},
        {"99-byte chunk taken", true, {acks(12) + kAck.substr(0, 3)}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3},
        {"100-byte chunk dropped", true, {acks(12) + kAck.substr(0, 4)}, {0}, 0},
        {"chunk larger than free space dropped",
         true,
         {kAck.substr(0, 5), std::string(95, '\0'), kAck.substr(5)},
         {0, 1},
         0},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Fixture fixture;
        if (row.started)
            fixture.transfer.Start();
        for (const std::string &chunk : row.chunks)
            fixture.receive(chunk);
        CHECK_EQ(fixture.link.slotNumbers(), row.sentSlots);
        CHECK_EQ(fixture.progress, row.sentSlots);
        // The state is the number of the slot sent last and not yet acknowledged, or kIdle when no
        // run was started.
        CHECK_EQ(fixture.transfer.UploadState(), row.sentSlots.empty() ? UploadTransfer::kIdle : row.sentSlots.back());
        CHECK_EQ(fixture.transfer.RxCount(), row.rxCount);
        // The longest row gets no further than slot 12, so a completion here would mean the run
        // ended early.
        CHECK_EQ(fixture.completions, 0);
    });
}

// The count of a chunk that can never fit, with bytes already held, must not
// wrap the sum with what is held into something small: the chunk is dropped
// unread. Only one byte is behind the pointer, so a read would run off it.
void chunkCountNearIntMaxDropped()
{
    struct Row {
        const char *name;
        int size;
    };
    // clang-format off
    const Row rows[] = {
        {"INT_MAX - 99", INT_MAX - 99},
        {"INT_MAX - 7", INT_MAX - 7},
        {"INT_MAX", INT_MAX},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Fixture fixture;
        fixture.transfer.Start();
        // Seven bytes held make the sums telling: INT_MAX - 7 plus 7 lands exactly on INT_MAX,
        // while INT_MAX plus 7 is more than an int can hold.
        fixture.receive(kAck.substr(0, 7));
        const std::uint8_t oneByte = 0xFA;
        fixture.transfer.CPDReceiveData(&oneByte, row.size);
        CHECK_EQ(fixture.transfer.RxCount(), 7);
        // The one byte that was missing completes the acknowledgement, which shows that the
        // dropped chunk left the seven held bytes untouched and in place.
        fixture.receive(kAck.substr(7));
        CHECK_EQ(fixture.link.slotNumbers(), (std::vector<int>{0, 1}));
        CHECK_EQ(fixture.transfer.RxCount(), 0);
    });
}

// The whole stop-and-wait run over a link that records what is sent, the
// acknowledgements arriving whole or in two pieces as a slow line delivers
// them; whatever arrives after the end changes nothing.
void wholeUpload()
{
    // Frames written out as literal bytes, so that the expected wire format does not rest on
    // buildDeviceImage alone. Slot 33, for example, has address 33 * 4 = 132, or 84 in hex.
    struct KnownFrame {
        std::size_t slot;
        const char *frame;
    };
    struct Row {
        const char *name;
        Change change;
        std::size_t firstPiece;  // bytes of each acknowledgement in its first piece; all of it when 8
        std::string afterTheEnd;
        bool nothingHeldAfterTheEnd;  // whole acknowledgements leave no byte behind
        std::vector<KnownFrame> knownFrames;
    };
    // clang-format off
    const Row rows[] = {
        {"defaults, each acknowledgement in two pieces, a damaged one after the end",
         [](Configuration &) {},
         5,
         kDamagedAck,
         false,
         {{0, "FA 10 00 2E 8F 5F 7C 92"},
          {33, "FA 10 84 53 41 54 20 F2"},
          {54, "FA 10 D8 26 16 2D B4 61"},
          {63, "FA 10 FC 45 52 53 20 88"}}},
        {"a satellite and an LNB changed, whole acknowledgements, three more after the end",
         [](Configuration &c) {
             // Both edits reach the fixture's configuration before Start, so this row checks that
             // changed values, not just defaults, arrive on the wire.
             c.satNames[2] = "HOT BIRD";
             c.lnbs[3] = LnbSetting{"MDU3", 12930, 54321, 9830};
         },
         8,
         acks(3),
         true,
         {}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Fixture fixture;
        row.change(fixture.config);
        CHECK_EQ(fixture.transfer.UploadState(), UploadTransfer::kIdle);

        fixture.transfer.Start();
        // Start has already sent slot 0, so the acknowledgement given in round n answers slot n.
        // The first 63 bring the next frame, and the 64th ends the run without sending another.
        for (int slot = 0; slot < kSlotCount; ++slot) {
            // Checked ahead of each acknowledgement, so a completion reported too early fails at
            // the slot where it happened and not just in the total.
            CHECK_EQ(fixture.completions, 0);
            fixture.receive(kAck.substr(0, row.firstPiece));
            // With a first piece of 8 the acknowledgement is already whole, and a second call
            // would only deliver an empty chunk.
            if (row.firstPiece < kAck.size())
                fixture.receive(kAck.substr(row.firstPiece));
        }

        CHECK_EQ(fixture.progress, everySlot());
        CHECK_EQ(fixture.completions, 1);
        CHECK_EQ(fixture.transfer.UploadState(), UploadTransfer::kIdle);

        // The frames on the wire carry exactly the image of the configuration.
        const DeviceImage image = buildDeviceImage(fixture.config);
        CHECK_EQ(fixture.link.frames.size(), std::size_t(kSlotCount));
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const std::string &frame = fixture.link.frames.at(static_cast<std::size_t>(slot));
            CHECK(isUploadFrame(reinterpret_cast<const std::uint8_t *>(frame.data())));
            // Slot n covers image bytes 4n to 4n + 3, so slot 63 ends at byte 255. Comparing as
            // hex makes a mismatch readable where the raw bytes might not print.
            CHECK_EQ(hex::of(frame.substr(3, 4)),
                     hex::of(bytesOf(image).substr(static_cast<std::size_t>(slot) * 4, 4)));
        }
        for (const KnownFrame &known : row.knownFrames)
            CHECK_EQ(hex::of(fixture.link.frames.at(known.slot)), known.frame);

        fixture.receive(row.afterTheEnd);
        // Bytes that arrive after the end must neither report the completion a second time nor
        // bring a 65th frame.
        CHECK_EQ(fixture.completions, 1);
        CHECK_EQ(fixture.link.frames.size(), std::size_t(kSlotCount));
        if (row.nothingHeldAfterTheEnd)
            CHECK_EQ(fixture.transfer.RxCount(), 0);
    });
}

void startDuringUploadRestarts()
{
    Fixture fixture;
    fixture.transfer.Start();
    // Five acknowledgements in one chunk move the run from slot 0 to slot 5, which is then sent
    // and still unanswered.
    fixture.receive(acks(5));
    CHECK_EQ(fixture.transfer.UploadState(), 5);

    fixture.transfer.Start();
    // A second Start does not wait for the slot in flight: it goes back to slot 0 and sends that
    // frame at once.
    CHECK_EQ(fixture.transfer.UploadState(), 0);
    CHECK_EQ(fixture.link.slotNumbers().back(), 0);
    // The acknowledgement still due for slot 5 advances the new run.
    fixture.receive(kAck);
    // An acknowledgement carries no slot number, so a late one for slot 5 cannot be told from one
    // for the new slot 0 and is taken as such.
    CHECK_EQ(fixture.transfer.UploadState(), 1);
    CHECK_EQ(fixture.link.slotNumbers(), (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1}));
}

// An upload sends the configuration as it was at Start, every slot of it;
// a change made meanwhile goes out with the next Start.
void changesAfterStartWaitForTheNextStart()
{
    struct Row {
        const char *name;
        Change change;
    };
    // clang-format off
    const Row rows[] = {
        {"transponder of a slot not yet sent", [](Configuration &c) { c.tpTable[4][2].Polarisation = "H"; }},
        {"satellite name", [](Configuration &c) { c.satNames[1] = "CHANGED"; }},
        {"LNB", [](Configuration &c) { c.lnbs[3] = LnbSetting{"MDU3", 12930, 54321, 9830}; }},
        {"satellite 8 filled",
         [](Configuration &c) {
             c.satNames[8] = "HOT BIRD";
             // The transponder index used here starts at 1, so the loop includes kTransponderCount
             // itself. The frequency 10700 + t differs for each t, which would expose entries
             // written to the wrong place.
             for (int t = 1; t <= kTransponderCount; ++t)
                 c.tpTable[8][t] = Transponder{10700 + t, "H", 27500};
         }},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Fixture fixture;
        // A copy, not a reference: it has to keep the old values once the row's change is applied
        // to the fixture's configuration.
        const Configuration atFirstStart = fixture.config;
        fixture.transfer.Start();
        // Leaves the run waiting on slot 3, so the change falls in the middle of an upload with
        // frames both behind and ahead of it.
        fixture.receive(acks(3));
        row.change(fixture.config);
        // Guards the row itself: if its change altered nothing, the comparisons below would hold
        // without proving anything.
        CHECK(!(fixture.config == atFirstStart));
        CHECK(fixture.transfer.sentConfiguration() == atFirstStart);
        // Three acknowledgements are already in, so counting from 3 supplies the remaining 61 and
        // ends the run exactly.
        for (int slot = 3; slot < kSlotCount; ++slot)
            fixture.receive(kAck);
        CHECK_EQ(fixture.completions, 1);

        fixture.transfer.Start();
        CHECK(fixture.transfer.sentConfiguration() == fixture.config);
        for (int slot = 0; slot < kSlotCount; ++slot)
            fixture.receive(kAck);
        CHECK_EQ(fixture.completions, 2);

        CHECK_EQ(fixture.link.frames.size(), std::size_t(2 * kSlotCount));
        // Both runs share one list of frames: the first fills indices 0 to 63 and the second 64 to
        // 127.
        const std::string first = sentImage(fixture.link.frames, 0, kSlotCount);
        const std::string second = sentImage(fixture.link.frames, kSlotCount, kSlotCount);
        CHECK_EQ(hex::of(first), hex::of(bytesOf(buildDeviceImage(atFirstStart))));
        CHECK_EQ(hex::of(second), hex::of(bytesOf(buildDeviceImage(fixture.config))));
    });
}

// Abandon ends a run whose line went away: no slot follows, whatever
// arrives later, and the bytes held from the old line are dropped, so that
// only the next Start sends again.
void abandonEndsTheRun()
{
    Fixture fixture;
    fixture.transfer.Start();
    // Ten whole acknowledgements bring slot 10 out, and the five bytes after them stay held as the
    // start of an eleventh.
    fixture.receive(acks(10) + kAck.substr(0, 5));
    CHECK_EQ(fixture.transfer.UploadState(), 10);
    CHECK_EQ(fixture.transfer.RxCount(), 5);

    fixture.transfer.Abandon();
    CHECK_EQ(fixture.transfer.UploadState(), UploadTransfer::kIdle);
    CHECK_EQ(fixture.transfer.RxCount(), 0);
    // The first three bytes would complete the held acknowledgement had Abandon kept its
    // beginning. The three whole ones that follow check that an idle transfer sends nothing in
    // answer.
    fixture.receive(kAck.substr(5) + acks(3));
    // Slots 0 to 10 make 11 frames, the number sent before Abandon.
    CHECK_EQ(fixture.link.frames.size(), std::size_t(11));
    CHECK_EQ(fixture.progress.back(), 10);
    CHECK_EQ(fixture.completions, 0);

    fixture.transfer.Start();
    for (int slot = 0; slot < kSlotCount; ++slot)
        fixture.receive(kAck);
    CHECK_EQ(fixture.completions, 1);
    // The new run begins at slot 0 and sends the full 64 frames, not just those left over, giving
    // 11 + 64 = 75.
    CHECK_EQ(fixture.link.frames.size(), std::size_t(11 + kSlotCount));
}

const char *nameOf(Discard reason)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators will point
    // here when Discard gains one; until it is handled, its events read as a question mark.
    switch (reason) {
    case Discard::NotAnAcknowledgement: return "noise";
    case Discard::DamagedChecksum: return "damaged";
    case Discard::EchoOfFrame: return "echo";
    case Discard::NoRoom: return "no room";
    case Discard::HeldWhenAbandoned: return "held";
    }
    return "?";
}

// Writes down what the transfer tells, one line per call.
class RecordingObserver : public TransferObserver {
public:
    void started() override { events.push_back("started"); }
    void frameSent(int slot, std::span<const std::uint8_t> frame) override
    {
        // The bytes become text during the call, because a span does not own what it points to and
        // the buffer may be reused afterwards.
        events.push_back("sent " + std::to_string(slot) + ": " + hex::of(frame.data(), frame.size()));
    }
    void acknowledged(std::span<const std::uint8_t> frame) override
    {
        events.push_back("ack: " + hex::of(frame.data(), frame.size()));
    }
    void discarded(std::span<const std::uint8_t> bytes, Discard reason) override
    {
        events.push_back(std::string(nameOf(reason)) + ": " + hex::of(bytes.data(), bytes.size()));
    }
    void completed() override { events.push_back("completed"); }
    void abandoned() override { events.push_back("abandoned"); }
    std::vector<std::string> events;
};

// One thing done to the transfer: Start, Abandon, or the bytes of one poll.
struct Step {
    // The bytes have a meaning for Poll alone; run ignores them for Start and Abandon.
    enum class Kind { Start, Abandon, Poll } kind;
    std::string bytes;
};
const Step kStart{Step::Kind::Start, {}};
const Step kAbandon{Step::Kind::Abandon, {}};
Step poll(const std::string &bytes)
{
    return {Step::Kind::Poll, bytes};
}

// Shared by the watched and the plain transfer, so both are given the same calls with the same
// chunk boundaries.
void run(Fixture &fixture, const std::vector<Step> &steps)
{
    for (const Step &step : steps) {
        if (step.kind == Step::Kind::Start)
            fixture.transfer.Start();
        else if (step.kind == Step::Kind::Abandon)
            fixture.transfer.Abandon();
        else
            fixture.receive(step.bytes);
    }
}

// What an observer is told, in order; and the transfer with an observer does
// exactly what it does without one.
void observerIsToldWhatHappens()
{
    // The first three slots hold the same data, so their frames differ only in address and
    // checksum: 92 XOR 04 gives 96 for slot 1, and 92 XOR 08 gives 9A for slot 2.
    const std::string slot0 = "sent 0: FA 10 00 2E 8F 5F 7C 92";
    const std::string slot1 = "sent 1: FA 10 04 2E 8F 5F 7C 96";
    const std::string slot2 = "sent 2: FA 10 08 2E 8F 5F 7C 9A";
    const std::string ack = "ack: FA 11 00 00 00 00 00 11";
    const std::string echo = hex::bytes("FA 10 00 2E 8F 5F 7C 92");
    struct Row {
        const char *name;
        std::vector<Step> steps;
        // Passed-over bytes are told in runs that end with the poll. Of nine noise bytes, two go
        // at once and seven wait, since they could still begin an 8-byte frame, so two events
        // result. A damaged frame is told up to where an acknowledgement may begin: FA 11 FA 11
        // followed by six more bytes reports just the first FA 11.
        std::vector<std::string> events;
    };
    // clang-format off
    const Row rows[] = {
        {"whole acknowledgement", {kStart, poll(kAck)}, {"started", slot0, ack, slot1}},
        {"acknowledgement split over two polls", {kStart, poll(kAck.substr(0, 3)), poll(kAck.substr(3))},
         {"started", slot0, ack, slot1}},
        {"noise before an acknowledgement is one run", {kStart, poll(hex::bytes("00 55 FF") + kAck)},
         {"started", slot0, "noise: 00 55 FF", ack, slot1}},
        {"noise in two polls is two runs", {kStart, poll(hex::bytes("00 01 02 03 04 05 06 07 08")), poll(kAck)},
         {"started", slot0, "noise: 00 01", "noise: 02 03 04 05 06 07 08", ack, slot1}},
        {"damaged acknowledgement, whole", {kStart, poll(kDamagedAck + kAck)},
         {"started", slot0, "damaged: FA 11 00 00 00 00 00 12", ack, slot1}},
        {"damaged acknowledgement over two polls", {kStart, poll(kDamagedAck.substr(0, 5)), poll(kDamagedAck.substr(5)),
         poll(kAck)}, {"started", slot0, "damaged: FA 11 00 00 00 00 00 12", ack, slot1}},
        {"acknowledgement cuts a damaged one short", {kStart, poll(hex::bytes("FA 11 FA 11") + kAck.substr(2))},
         {"started", slot0, "damaged: FA 11", ack, slot1}},
        {"damaged acknowledgement told before the rest is passed over", {kStart, poll(kDamagedAck)},
         {"started", slot0, "damaged: FA 11 00 00 00 00 00 12"}},
        {"damaged frame ending where an acknowledgement may begin",
         {kStart, poll(hex::bytes("FA 11 00 00 00 00 00 FA")), poll(kAck.substr(1))},
         {"started", slot0, "damaged: FA 11 00 00 00 00 00", ack, slot1}},
        {"echo told once, as it is seen", {kStart, poll(echo), poll(kAck)},
         {"started", slot0, "echo: FA 10 00 2E 8F 5F 7C 92", ack, slot1}},
        {"noise then an echo", {kStart, poll(hex::bytes("00") + echo + kAck)},
         {"started", slot0, "noise: 00", "echo: FA 10 00 2E 8F 5F 7C 92", ack, slot1}},
        {"chunk without room", {kStart, poll(kAck.substr(0, 5)), poll(std::string(95, '\x55')), poll(kAck.substr(5))},
         {"started", slot0, "no room: " + hex::of(std::string(95, '\x55')), ack, slot1}},
        {"acknowledgement while idle", {poll(kAck)}, {ack}},
        {"abandon tells the bytes held", {kStart, poll(acks(2) + kAck.substr(0, 5)), kAbandon},
         {"started", slot0, ack, slot1, ack, slot2, "held: FA 11 00 00 00", "abandoned"}},
        {"abandon does not tell a damaged frame twice", {kStart, poll(kDamagedAck), kAbandon},
         {"started", slot0, "damaged: FA 11 00 00 00 00 00 12", "abandoned"}},
        {"abandon while idle tells nothing", {kAbandon}, {}},
        {"start during a run", {kStart, poll(kAck), kStart}, {"started", slot0, ack, slot1, "started", slot0}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Fixture watched;
        RecordingObserver observer;
        // Registered before the first step, because Start itself tells the observer of the start
        // and of slot 0.
        watched.transfer.addObserver(observer);
        run(watched, row.steps);
        CHECK_EQ(observer.events, row.events);

        Fixture plain;
        run(plain, row.steps);
        // The events are text about the run; these comparisons cover what it did, namely frames,
        // progress, bytes held and state.
        CHECK_EQ(watched.link.frames, plain.link.frames);
        CHECK_EQ(watched.progress, plain.progress);
        CHECK_EQ(watched.transfer.RxCount(), plain.transfer.RxCount());
        CHECK_EQ(watched.transfer.UploadState(), plain.transfer.UploadState());
    });
}

// A whole run tells 64 frames and 64 acknowledgements, then its end once;
// an observer removed hears no more.
void observerFollowsAWholeUpload()
{
    Fixture fixture;
    RecordingObserver observer;
    fixture.transfer.addObserver(observer);
    fixture.transfer.Start();
    for (int slot = 0; slot < kSlotCount; ++slot)
        fixture.receive(kAck);
    // Counts by the beginning of the line, as the rest of it varies with the slot and its bytes.
    const auto count = [&](const std::string &prefix) {
        return std::count_if(observer.events.begin(), observer.events.end(),
                             [&](const std::string &event) { return event.starts_with(prefix); });
    };
    CHECK_EQ(count("sent "), kSlotCount);
    CHECK_EQ(count("ack"), kSlotCount);
    CHECK_EQ(observer.events.back(), std::string("completed"));
    // The run ends with three events: slot 63 sent, its acknowledgement, then the completion. The
    // frame is therefore third from the end.
    CHECK_EQ(observer.events.at(observer.events.size() - 3), std::string("sent 63: FA 10 FC 45 52 53 20 88"));

    fixture.transfer.removeObserver(observer);
    // Had the removal not worked, the Start and the acknowledgement below would add four events:
    // the start, slot 0, the acknowledgement and slot 1.
    const std::size_t before = observer.events.size();
    fixture.transfer.Start();
    fixture.receive(kAck);
    CHECK_EQ(observer.events.size(), before);
}

}  // namespace

// A test function takes part by being listed in this table, and the value returned by runAll
// becomes the exit status.
int main(int argc, char **argv)
{
    // clang-format off
    const check::Test tests[] = {
        {"receive", receive},
        {"chunkCountNearIntMaxDropped", chunkCountNearIntMaxDropped},
        {"wholeUpload", wholeUpload},
        {"startDuringUploadRestarts", startDuringUploadRestarts},
        {"changesAfterStartWaitForTheNextStart", changesAfterStartWaitForTheNextStart},
        {"abandonEndsTheRun", abandonEndsTheRun},
        {"observerIsToldWhatHappens", observerIsToldWhatHappens},
        {"observerFollowsAWholeUpload", observerFollowsAWholeUpload},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
