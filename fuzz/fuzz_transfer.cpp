// The receive handler fed any sequence of chunks and restarts, next to a
// model of the meter link kept here in the plainest form: the received bytes
// as a string, cut from the front exactly as the receive rule says. After
// every call the transfer must agree with the model on the slot awaited, the
// bytes held, every frame sent and every completion, so no acknowledgement
// that reaches the buffer whole is lost or counted twice.

#include "engine/image.h"
#include "engine/model.h"
#include "engine/transfer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::UploadTransfer;

constexpr int kIdle = 255;
constexpr std::size_t kBufferSize = 100;

[[noreturn]] void fail(const char *what, long got, long expected)
{
    std::fprintf(stderr, "%s: got %ld, expected %ld\n", what, got, expected);
    std::abort();
}

void expectEqual(const char *what, long got, long expected)
{
    if (got != expected)
        fail(what, got, expected);
}

// FA 11, five bytes nobody looks at, and the XOR of bytes 1 to 6.
bool isAcknowledgement(const std::string &bytes)
{
    std::uint8_t sum = 0;
    for (int i = 1; i <= 6; ++i)
        sum ^= static_cast<std::uint8_t>(bytes[i]);
    return static_cast<std::uint8_t>(bytes[0]) == 0xFA && static_cast<std::uint8_t>(bytes[1]) == 0x11 &&
           static_cast<std::uint8_t>(bytes[7]) == sum;
}

struct Model {
    int state = kIdle;
    std::string held;
    std::vector<int> sent;
    int completions = 0;
    int acknowledgements = 0;

    void send(int slot)
    {
        state = slot;
        sent.push_back(slot);
    }

    void receive(const std::string &chunk, long long declaredSize)
    {
        if (static_cast<long long>(held.size()) + declaredSize < static_cast<long long>(kBufferSize))
            held += chunk;
        while (held.size() >= 8) {
            if (!isAcknowledgement(held)) {
                held.erase(0, 1);
                continue;
            }
            held.erase(0, 8);
            ++acknowledgements;
            if (state == 63) {
                state = kIdle;
                ++completions;
            }
            if (state != kIdle)
                send(state + 1);
        }
    }
};

class RecordingLink : public engine::SerialLink {
public:
    void send(const std::uint8_t *data, std::size_t size) override
    {
        expectEqual("frame size", static_cast<long>(size), 8);
        expectEqual("frame lead", data[0], 0xFA);
        expectEqual("frame command", data[1], 0x10);
        expectEqual("frame address is a slot's", data[2] % 4, 0);
        std::uint8_t sum = 0;
        for (int i = 1; i <= 6; ++i)
            sum ^= data[i];
        expectEqual("frame checksum", data[7], sum);
        sentSlots.push_back(data[2] / 4);
    }
    std::vector<int> sentSlots;
};

std::string acknowledgement(FuzzedDataProvider &input, bool damaged)
{
    std::string frame = "\xFA\x11";
    std::uint8_t sum = 0x11;
    for (int i = 0; i < 5; ++i) {
        const auto byte = input.ConsumeIntegral<std::uint8_t>();
        frame += static_cast<char>(byte);
        sum ^= byte;
    }
    if (damaged)
        sum ^= input.ConsumeIntegralInRange<std::uint8_t>(1, 255);
    frame += static_cast<char>(sum);
    return frame;
}

// A chunk made of pieces the meter link really carries: whole
// acknowledgements, damaged ones, parts of them, echoes of upload frames and
// single noise bytes.
std::string builtChunk(FuzzedDataProvider &input)
{
    std::string chunk;
    const int pieces = input.ConsumeIntegralInRange(1, 14);
    for (int i = 0; i < pieces; ++i) {
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
        case 1: chunk += acknowledgement(input, false); break;
        case 2: chunk += acknowledgement(input, true); break;
        case 3: chunk += acknowledgement(input, false).substr(0, input.ConsumeIntegralInRange(1, 7)); break;
        case 4: {
            const int slot = input.ConsumeIntegralInRange(0, 63);
            const engine::Frame frame = engine::UploadFrame(slot, {});
            chunk.append(reinterpret_cast<const char *>(frame.data()), frame.size());
            break;
        }
        default: chunk += static_cast<char>(input.ConsumeIntegral<std::uint8_t>()); break;
        }
    }
    return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    engine::Configuration config;
    RecordingLink link;
    UploadTransfer transfer(config, link);
    std::vector<int> progress;
    int completions = 0;
    transfer.onProgress = [&progress](int slot) { progress.push_back(slot); };
    transfer.onComplete = [&completions] { ++completions; };
    Model model;

    for (int step = 0; step < 256 && input.remaining_bytes() > 0; ++step) {
        const auto action = input.ConsumeIntegralInRange(0, 9);
        std::string chunk;
        long long declaredSize = 0;
        switch (action) {
        case 0:
            transfer.Start();
            model.send(0);
            break;
        case 1:
        case 2:
        case 3:
        case 4: {
            chunk = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 110));
            declaredSize = static_cast<long long>(chunk.size());
            break;
        }
        case 5:
        case 6:
        case 7:
            chunk = builtChunk(input);
            declaredSize = static_cast<long long>(chunk.size());
            break;
        case 8:
            // Whole acknowledgements filling the room the buffer has left.
            while (chunk.size() + 8 < kBufferSize - model.held.size())
                chunk += acknowledgement(input, false);
            declaredSize = static_cast<long long>(chunk.size());
            break;
        default: {
            // A chunk far too large for the buffer, also one whose count
            // reaches the end of the int range: it must be dropped unread.
            static constexpr int kLargeSizes[] = {100, 101, 2048, INT_MAX - 99, INT_MAX - 1, INT_MAX};
            declaredSize = kLargeSizes[input.ConsumeIntegralInRange(0, 5)];
            if (declaredSize <= 2048)
                chunk.assign(static_cast<std::size_t>(declaredSize), '\xFA');
            break;
        }
        }

        if (action != 0) {
            const int acknowledgementsBefore = model.acknowledgements;
            const bool fits = static_cast<long long>(model.held.size()) + declaredSize < 100;
            const bool startsEmpty = model.held.empty();
            // A huge declared size comes with a one-byte buffer: any read of it
            // past that byte is caught by the address sanitizer.
            const char *bytes = chunk.empty() && declaredSize == 0 ? nullptr : chunk.c_str();
            transfer.CPDReceiveData(reinterpret_cast<const std::uint8_t *>(bytes), static_cast<int>(declaredSize));
            model.receive(chunk, declaredSize);
            if (action == 8 && startsEmpty && fits)
                expectEqual("acknowledgements in a chunk of whole ones",
                            model.acknowledgements - acknowledgementsBefore, static_cast<long>(chunk.size() / 8));
        }

        const int state = transfer.UploadState();
        if (!((state >= 0 && state <= 63) || state == kIdle))
            fail("UploadState out of range", state, model.state);
        expectEqual("UploadState", state, model.state);
        if (transfer.RxCount() < 0 || transfer.RxCount() >= 100)
            fail("RxCount out of range", transfer.RxCount(), static_cast<long>(model.held.size()));
        expectEqual("RxCount", transfer.RxCount(), static_cast<long>(model.held.size()));
        expectEqual("frames sent", static_cast<long>(link.sentSlots.size()), static_cast<long>(model.sent.size()));
        expectEqual("progress reports", static_cast<long>(progress.size()), static_cast<long>(model.sent.size()));
        for (std::size_t i = 0; i < model.sent.size(); ++i) {
            expectEqual("slot of frame sent", link.sentSlots[i], model.sent[i]);
            expectEqual("slot of progress", progress[i], model.sent[i]);
        }
        expectEqual("completions", completions, model.completions);
    }
    return 0;
}
