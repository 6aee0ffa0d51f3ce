/*
 * Drives an upload by hand and checks what the transfer log writes down about it. A Fixture joins
 * a real UploadTransfer to a link that swallows its frames and to a TransferLog that watches as an
 * observer. Each poll moves a hand-held clock and feeds the transfer bytes as if the meter had
 * answered; the resulting records are turned into lines of text and compared with expected lines.
 * They are gathered twice, from the log's own store and from its onRecord callback, so the tests
 * can tell what was reported from what is still kept.
 */
#include "engine/transferlog.h"
#include "tests/support/check.h"
#include "tests/support/hex.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Frames sent here go nowhere, so the tests see them only through the log. The meter's side is
// played by the bytes handed to Fixture::poll.
class NullLink : public SerialLink {
public:
    void send(const std::uint8_t *, std::size_t) override {}
};

// In these frames the last byte is the exclusive or of the six bytes after FA. Here that is 11
// with six zeros' worth of nothing added, so 11; the damaged one below ends in 12 and fails to
// match.
const std::string kAck = hex::bytes("FA 11 00 00 00 00 00 11");
const std::string kDamagedAck = hex::bytes("FA 11 00 00 00 00 00 12");
// The third byte is the slot's offset, 4 for each slot, and the last byte follows it: 92 for
// offset 00, 92 xor 04 = 96 for slot 1, 92 xor 08 = 9A for slot 2. The four bytes between stay the
// same because the configuration is the default one.
const std::string kSlot0 = "FA 10 00 2E 8F 5F 7C 92";
const std::string kSlot1 = "FA 10 04 2E 8F 5F 7C 96";
const std::string kSlot2 = "FA 10 08 2E 8F 5F 7C 9A";
const std::string kAckHex = "FA 11 00 00 00 00 00 11";
// The heading of the first upload, sent at the fixture's first moment.
const std::string kFirstHeading = "1 0 ms summary start at 3600000 ms: /data/roof.dat";

// An upload of /data/roof.dat to a meter that is not there, on a clock that
// moves only when told, written down by the log. The time of day is the
// clock's own time.
struct Fixture {
    // The order of these members matters: transfer is built from config and link, and the log's
    // clock functions read now, so each must exist before its user.
    Configuration config;
    NullLink link;
    UploadTransfer transfer{config, link};
    // One hour on the clock is the 3600000 ms of kFirstHeading; changing this start changes every
    // expected heading.
    TransferLog::Clock::time_point now{std::chrono::hours(1)};
    // Both functions capture this, so a Fixture has to stay where it was built; a copy's log would
    // read the clock of the original.
    TransferLog log{[this] { return now; }, TransferLog::kDefaultBound,
                    [this] {
                        return std::chrono::system_clock::time_point(
                            std::chrono::duration_cast<std::chrono::system_clock::duration>(now.time_since_epoch()));
                    }};
    std::vector<std::string> told;  // what onRecord was called with

    Fixture()
    {
        // The file is named before any Start, because the heading record of an upload carries the
        // file in use at that moment.
        log.setFileInUse("/data/roof.dat");
        transfer.addObserver(log);
        log.onRecord = [this](const LogRecord &record) { told.push_back(describe(record)); };
    }
    // The clock moves before the bytes arrive, so the first poll after Start is stamped 50 ms, not
    // 0. An empty string is a poll that found nothing to read.
    void poll(const std::string &bytes)
    {
        now += 50ms;
        transfer.CPDReceiveData(reinterpret_cast<const std::uint8_t *>(bytes.data()), static_cast<int>(bytes.size()));
    }
    // Only what the log still holds. It differs from told once the bound has dropped records.
    std::vector<std::string> kept() const
    {
        std::vector<std::string> lines;
        for (const LogRecord &record : log.records())
            lines.push_back(describe(record));
        return lines;
    }

    // Writes a record as one line: upload number, milliseconds, direction, then what its kind
    // adds, then its bytes. For example "1 50 ms received ack: FA 11 00 00 00 00 00 11".
    static std::string describe(const LogRecord &record)
    {
        // These four tables are indexed by the numeric values of the enums, so their entries must
        // stand in the enumerators' order. A new enumerator needs an entry here too, or the index
        // runs past the end.
        static const char *const kDirections[] = {"sent", "received", "port", "summary"};
        static const char *const kReasons[] = {"noise", "damaged", "echo", "no room", "held"};
        static const char *const kPorts[] = {"opened", "failed", "lost", "opened again", "closed"};
        static const char *const kEndings[] = {"complete", "started over", "port lost", "still waiting"};
        std::string text = std::to_string(record.upload) + " " + std::to_string(record.sinceSendMs) + " ms " +
                           kDirections[static_cast<int>(record.direction())];
        switch (record.kind) {
        case LogRecord::Kind::Frame: text += " slot " + std::to_string(record.slot); break;
        case LogRecord::Kind::Acknowledgement: text += " ack"; break;
        case LogRecord::Kind::Discarded: text += std::string(" ") + kReasons[static_cast<int>(record.reason)]; break;
        case LogRecord::Kind::Port:
            text += std::string(" ") + kPorts[static_cast<int>(record.port)] + " " + record.text;
            for (const std::string &argument : record.arguments)
                text += " [" + argument + "]";
            break;
        case LogRecord::Kind::Start:
            // The time of day is printed as milliseconds since the epoch, which keeps the text
            // free of time zones. generic_string gives forward slashes on each platform.
            text += " start at " +
                    std::to_string(
                        std::chrono::duration_cast<std::chrono::milliseconds>(record.timeOfDay.time_since_epoch())
                            .count()) +
                    " ms: " + record.file.generic_string();
            break;
        case LogRecord::Kind::Summary: {
            const UploadSummary &s = record.summary;
            text += std::string(" ") + kEndings[static_cast<int>(s.ending)] + ", " + std::to_string(s.framesSent) +
                    " frames, " + std::to_string(s.acknowledgements) + " acks, " + std::to_string(s.bytesDiscarded) +
                    " bytes discarded, " + std::to_string(s.elapsedMs) + " ms, last slot " + std::to_string(s.lastSlot);
            break;
        }
        }
        // Records without bytes, such as headings and summaries, end without the colon.
        if (!record.bytes.empty())
            text += ": " + hexBytes(record.bytes);
        return text;
    }
};

// The rows pin the leading zero of 0A, the single space between pairs with none at the end, and an
// empty text for no bytes.
void hexBytesAreUpperCasePairs()
{
    struct Row {
        const char *name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // clang-format off
    const Row rows[] = {
        {"none", {}, ""},
        {"one", {0x0A}, "0A"},
        {"a frame", {0xFA, 0x10, 0x00, 0x2E, 0x8F, 0x5F, 0x7C, 0x92}, "FA 10 00 2E 8F 5F 7C 92"},
        {"both ends of the range", {0x00, 0xFF, 0xab}, "00 FF AB"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) { CHECK_EQ(hexBytes(row.bytes), row.text); });
}

// A whole upload: every frame and acknowledgement in order, with the time
// of its poll, and a summary that says it completed.
void wholeUpload()
{
    Fixture fixture;
    fixture.transfer.Start();
    for (int slot = 0; slot < kSlotCount; ++slot)
        fixture.poll(kAck);

    const std::deque<LogRecord> &records = fixture.log.records();
    // One heading, a frame and an acknowledgement for each of the 64 slots, and one summary: 1 +
    // 128 + 1 = 130. Frame n is therefore at index 1 + 2n and its acknowledgement right after it.
    CHECK_EQ(records.size(), std::size_t(1 + 2 * kSlotCount + 1));
    CHECK_EQ(fixture.kept().front(), kFirstHeading);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const LogRecord &frame = records.at(static_cast<std::size_t>(1 + 2 * slot));
        CHECK_EQ(frame.kind, LogRecord::Kind::Frame);
        CHECK_EQ(frame.slot, slot);
        // Slot 0 goes out within Start, at 0 ms. Each later frame goes out in the poll that took
        // the acknowledgement before it, so slot 3 is sent at 150 ms, the time of slot 2's
        // acknowledgement.
        CHECK_EQ(frame.sinceSendMs, std::int64_t(50 * slot));
        // The highest offset, 63 * 4 = 252, still fits in the one byte.
        CHECK_EQ(frame.bytes.at(2), std::uint8_t(slot * kSlotSize));
        const LogRecord &ack = records.at(static_cast<std::size_t>(1 + 2 * slot + 1));
        CHECK_EQ(ack.kind, LogRecord::Kind::Acknowledgement);
        CHECK_EQ(ack.sinceSendMs, std::int64_t(50 * (slot + 1)));
    }
    CHECK_EQ(fixture.kept().back(),
             std::string("1 3200 ms summary complete, 64 frames, 64 acks, 0 bytes discarded, 3200 ms, last slot 63"));
    CHECK(!fixture.log.runningSummary());
    CHECK_EQ(fixture.told, fixture.kept());
}

void recordsOfShortRuns()
{
    using Steps = std::function<void(Fixture &)>;
    struct Row {
        const char *name;
        Steps steps;
        std::vector<std::string> records;
    };
    // clang-format off
    const Row rows[] = {
        {"acknowledgement split over two polls",
         [](Fixture &f) { f.transfer.Start(); f.poll(kAck.substr(0, 3)); f.poll(kAck.substr(3)); },
         {kFirstHeading, "1 0 ms sent slot 0: " + kSlot0, "1 100 ms received ack: " + kAckHex,
          "1 100 ms sent slot 1: " + kSlot1}},
        {"noise before an acknowledgement",
         [](Fixture &f) { f.transfer.Start(); f.poll(hex::bytes("00 55 FF") + kAck); },
         {kFirstHeading, "1 0 ms sent slot 0: " + kSlot0, "1 50 ms received noise: 00 55 FF",
          "1 50 ms received ack: " + kAckHex,
          "1 50 ms sent slot 1: " + kSlot1}},
        {"a damaged acknowledgement, then the wait",
         [](Fixture &f) { f.transfer.Start(); f.poll(kDamagedAck); f.poll(""); },
         {kFirstHeading, "1 0 ms sent slot 0: " + kSlot0, "1 50 ms received damaged: FA 11 00 00 00 00 00 12"}},
        {"port lost mid-upload",
         [](Fixture &f) {
             // The time counts from Start, not from the last frame: two polls and the second's
             // wait give 50 + 50 + 1000 = 1100 ms. The four bytes of the unfinished
             // acknowledgement count as discarded.
             f.transfer.Start();
             f.poll(kAck);
             f.poll(kAck.substr(0, 4));
             f.now += 1s;
             // The loss is told before Abandon, which matches the expected order: the port's line,
             // then the held bytes, then the summary.
             f.log.portEvent(PortEvent::Lost, "the device was removed");
             f.transfer.Abandon();
         },
         {kFirstHeading, "1 0 ms sent slot 0: " + kSlot0, "1 50 ms received ack: " + kAckHex, "1 50 ms sent slot 1: " + kSlot1,
          "1 1100 ms port lost the device was removed", "1 1100 ms received held: FA 11 00 00",
          "1 1100 ms summary port lost, 2 frames, 1 acks, 4 bytes discarded, 1100 ms, last slot 1"}},
        {"Send again during an upload, of another file",
         [](Fixture &f) {
             f.transfer.Start(); f.poll(kAck); f.poll(kAck);
             // Set before the second Start so that heading 2 names the new file. The summary of
             // upload 1 still comes first, with slot 2 sent but not acknowledged: 3 frames, 2
             // acks.
             f.log.setFileInUse("/data/hotel.dat");
             f.transfer.Start(); f.poll(kAck);
         },
         {kFirstHeading, "1 0 ms sent slot 0: " + kSlot0, "1 50 ms received ack: " + kAckHex, "1 50 ms sent slot 1: " + kSlot1,
          "1 100 ms received ack: " + kAckHex, "1 100 ms sent slot 2: " + kSlot2,
          "1 100 ms summary started over, 3 frames, 2 acks, 0 bytes discarded, 100 ms, last slot 2",
          "2 0 ms summary start at 3600100 ms: /data/hotel.dat", "2 0 ms sent slot 0: " + kSlot0, "2 50 ms received ack: " + kAckHex, "2 50 ms sent slot 1: " + kSlot1}},
        {"port events before any Send, and an acknowledgement while idle",
         [](Fixture &f) {
             // Before any Start the records carry upload 0, and their time runs from the fixture's
             // beginning: 2000 ms here, 2050 ms after the poll.
             f.now += 2s;
             f.log.portEvent(PortEvent::OpenFailed, "no permission");
             // The text keeps its %1 and the argument is recorded beside it, so the expected line
             // shows both unmerged.
             f.log.portEvent(PortEvent::OpenedAgain, "open at %1 baud", {"9600"});
             f.poll(kAck);
         },
         {"0 2000 ms port failed no permission", "0 2000 ms port opened again open at %1 baud [9600]",
          "0 2050 ms received ack: " + kAckHex}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Fixture fixture;
        row.steps(fixture);
        CHECK_EQ(fixture.kept(), row.records);
        CHECK_EQ(fixture.told, row.records);
    });
}

// Asked while an upload waits, as a save does, the summary says so and is
// not kept; the upload's own summary still comes at its end.
void runningSummaryIsStillWaiting()
{
    Fixture fixture;
    CHECK(!fixture.log.runningSummary());
    fixture.transfer.Start();
    fixture.poll(kAck);
    // Two bytes of noise and the eight of the damaged acknowledgement make the 10 bytes discarded.
    // Neither moves the upload on, so slot 1 stays the last slot.
    fixture.poll(hex::bytes("00 00") + kDamagedAck);
    fixture.now += 3s;
    const std::optional<LogRecord> running = fixture.log.runningSummary();
    CHECK(running.has_value());
    CHECK_EQ(
        Fixture::describe(*running),
        std::string("1 3100 ms summary still waiting, 2 frames, 1 acks, 10 bytes discarded, 3100 ms, last slot 1"));
    CHECK_EQ(fixture.log.records().back().kind, LogRecord::Kind::Discarded);

    // Starts at 1 because slot 0 was acknowledged above. One acknowledgement more would reach a
    // transfer that has already finished.
    for (int slot = 1; slot < kSlotCount; ++slot)
        fixture.poll(kAck);
    CHECK_EQ(fixture.log.records().back().summary.ending, Ending::Complete);
    CHECK(!fixture.log.runningSummary());
}

// What the run uses now, for a saved log to say at its top: the file in use
// and the port with its device, each as last told.
void runsFileAndPort()
{
    TransferLog log;
    CHECK(log.fileInUse().empty());
    CHECK(log.portInUse().empty());
    log.setFileInUse("/data/roof.dat");
    log.setPortInUse("COM1 (/dev/ttyUSB0)");
    log.setFileInUse("/data/hotel.dat");
    CHECK_EQ(log.fileInUse().generic_string(), std::string("/data/hotel.dat"));
    CHECK_EQ(log.portInUse(), std::string("COM1 (/dev/ttyUSB0)"));
    // Naming a file or a port is not an event, so it leaves no record.
    CHECK(log.records().empty());
}

// The log keeps the newest records up to its bound, across uploads.
void boundDropsTheOldestFirst()
{
    struct Row {
        const char *name;
        std::size_t bound;
        int uploads;
    };
    // clang-format off
    const Row rows[] = {
        {"ten records", 10, 1},
        {"one record", 1, 2},
        {"more than one upload holds", 200, 3},
        {"the default keeps all of a few uploads", TransferLog::kDefaultBound, 3},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        // Both fixtures start at the same moment and take the same steps, so their lines can be
        // compared word for word. The second, with a bound far above what is produced, supplies
        // the full list.
        Fixture fixture;
        Fixture unbounded;
        unbounded.log.setBound(1'000'000);
        fixture.log.setBound(row.bound);
        for (Fixture *f : {&fixture, &unbounded}) {
            for (int upload = 0; upload < row.uploads; ++upload) {
                f->transfer.Start();
                for (int slot = 0; slot < kSlotCount; ++slot)
                    f->poll(kAck);
            }
        }
        const std::vector<std::string> all = unbounded.kept();
        // An upload gives 130 records. With a bound of 200 and three uploads, 200 of 390 are kept
        // and 190 dropped; when the bound exceeds the total, all are kept and none dropped.
        const std::size_t kept = std::min(row.bound, all.size());
        CHECK_EQ(fixture.kept(), std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(kept), all.end()));
        CHECK_EQ(fixture.log.dropped(), std::uint64_t(all.size() - kept));
        // Every record was told as it came, the dropped ones too.
        CHECK_EQ(fixture.told, all);
    });

    // A bound made smaller drops at once.
    Fixture fixture;
    fixture.transfer.Start();
    fixture.poll(kAck);
    // The heading, slot 0, its acknowledgement and slot 1; the smaller bound then leaves only the
    // last of them.
    CHECK_EQ(fixture.log.records().size(), std::size_t(4));
    fixture.log.setBound(1);
    CHECK_EQ(fixture.kept(), (std::vector<std::string>{"1 50 ms sent slot 1: " + kSlot1}));
}

}  // namespace

// A test function runs only if it is listed in this table.
int main(int argc, char **argv)
{
    // clang-format off
    const check::Test tests[] = {
        {"hexBytesAreUpperCasePairs", hexBytesAreUpperCasePairs},
        {"wholeUpload", wholeUpload},
        {"recordsOfShortRuns", recordsOfShortRuns},
        {"runningSummaryIsStillWaiting", runningSummaryIsStillWaiting},
        {"runsFileAndPort", runsFileAndPort},
        {"boundDropsTheOldestFirst", boundDropsTheOldestFirst},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
