// The core's image and frames that go to the meter, and the transponder
// tables beside the program. Builds with the standard library alone, so that
// the Windows cross-build runs it under Wine.

#include "tests/support/check.h"
#include "scantablechecks.h"

#include "engine/image.h"
#include "engine/model.h"
#include "engine/transfer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace engine;

std::string hex(const std::uint8_t *bytes, std::size_t size)
{
    std::string text;
    for (std::size_t index = 0; index < size; ++index) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", bytes[index]);
        text += (index ? " " : "") + std::string(digits);
    }
    return text;
}

std::string repeated(std::string_view text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// --- The image and the frames -------------------------------------------------

std::string frameOf(const Configuration &config, int slot)
{
    const Slot bytes = buildSlot(slot, config.tpTable, SatNameBlock(config.satNames), buildLnbOutBlock(config.lnbs));
    const Frame frame = UploadFrame(slot, bytes);
    return hex(frame.data(), frame.size());
}

std::string asHex(std::string_view text)
{
    return hex(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

void workedExampleFrames()
{
    struct Row {
        const char *name;
        int slot;
        const char *frame;
    };
    const Row rows[] = {
        {"0", 0, "FA 10 00 2E 8F 5F 7C 92"},  {"1", 1, "FA 10 04 2E 8F 5F 7C 96"},
        {"32", 32, "FA 10 80 54 55 52 4B 88"}, {"33", 33, "FA 10 84 53 41 54 20 F2"},
        {"54", 54, "FA 10 D8 26 16 2D B4 61"}, {"58", 58, "FA 10 E8 29 68 55 4E A2"},
        {"63", 63, "FA 10 FC 45 52 53 20 88"},
    };
    check::forEachRow(rows, [](const Row &row) { CHECK_EQ(frameOf(Configuration(), row.slot), row.frame); });

    Configuration horizontal;
    horizontal.tpTable[1][2].Polarisation = "H";
    CHECK_EQ(frameOf(horizontal, 1), "FA 10 04 AE 8F 5F 7C 16");
}

// The 256 bytes of the defaults: 32 transponders, the eight padded names,
// LNBs 2 to 4 and their name block.
void defaultImage()
{
    const std::string expected = repeated("2E 8F 5F 7C ", 32) + asHex(repeated("TURKSAT    ", 8)) + " " +
                                 repeated("26 16 2D B4 29 68 ", 3) + asHex("UNIVERSUNIVERSUNIVERS ");
    const DeviceImage image = buildDeviceImage(Configuration());
    CHECK_EQ(hex(image.data(), image.size()), expected);
    CHECK_EQ(LnbNameBlock(LnbSettings{}), "UNIVERSUNIVERSUNIVERS ");
}

// The whole stop-and-wait run over a link that records what is sent, with
// every acknowledgement arriving in two pieces as a slow line delivers it.
void wholeUpload()
{
    struct RecordingLink : SerialLink {
        void send(const std::uint8_t *data, std::size_t size) override { frames.push_back(hex(data, size)); }
        std::vector<std::string> frames;
    };
    const std::uint8_t ack[8] = {0xFA, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11};

    Configuration config;
    RecordingLink link;
    UploadTransfer transfer(config, link);
    std::vector<int> progress;
    int completions = 0;
    transfer.onProgress = [&](int slot) { progress.push_back(slot); };
    transfer.onComplete = [&] { ++completions; };

    transfer.Start();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CHECK_EQ(completions, 0);
        transfer.CPDReceiveData(ack, 5);
        transfer.CPDReceiveData(ack + 5, 3);
    }

    CHECK_EQ(completions, 1);
    CHECK_EQ(transfer.UploadState(), UploadTransfer::kIdle);
    CHECK_EQ(link.frames.size(), std::size_t(kSlotCount));
    CHECK_EQ(progress.size(), std::size_t(kSlotCount));
    CHECK_EQ(progress.back(), 63);
    CHECK_EQ(link.frames[0], "FA 10 00 2E 8F 5F 7C 92");
    CHECK_EQ(link.frames[33], "FA 10 84 53 41 54 20 F2");
    CHECK_EQ(link.frames[54], "FA 10 D8 26 16 2D B4 61");
    CHECK_EQ(link.frames[63], "FA 10 FC 45 52 53 20 88");

    // A damaged acknowledgement after the end changes nothing.
    const std::uint8_t damaged[8] = {0xFA, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12};
    transfer.CPDReceiveData(damaged, 8);
    CHECK_EQ(link.frames.size(), std::size_t(kSlotCount));
    CHECK_EQ(completions, 1);
}

}  // namespace

int main(int argc, char **argv)
{
    const check::Test tests[] = {
        {"worked example frames", workedExampleFrames},
        {"image of the defaults", defaultImage},
        {"whole upload", wholeUpload},
        {"transponder tables beside the program", scantablechecks::tablesBesideTheProgram},
    };
    return check::runAll(tests, argc, argv);
}
