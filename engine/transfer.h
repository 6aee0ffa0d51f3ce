#pragma once

// Stop-and-wait upload of the 64 slots: slot 0 goes out at Start, each valid
// acknowledgement sends the next, and the one for slot 63 completes the run.
// There is no timeout and no retry; acknowledgements are not matched to slots.
// Every slot of a run comes from the configuration as it was at its Start, so
// the meter never gets a mix of that and later edits.

#include "engine/image.h"
#include "engine/model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace engine {

// What the transfer needs of the serial port: hand over bytes to be written.
class SerialLink {
public:
    virtual ~SerialLink() = default;
    virtual void send(const std::uint8_t *data, std::size_t size) = 0;
};

class UploadTransfer {
public:
    static constexpr int kIdle = 255;
    static constexpr int kRxBufSize = 100;

    // Copies the model at each Start.
    UploadTransfer(const Configuration &model, SerialLink &link);

    // The slot just sent, 0 to 63.
    std::function<void(int slot)> onProgress;
    std::function<void()> onComplete;

    void Start();
    // Ends the run without completing it, when its line has gone: no slot
    // follows until the next Start, and the bytes held from that line are
    // dropped.
    void Abandon();
    void SendPacket(int slot);
    // Takes in the bytes of one poll and advances the transfer.
    void CPDReceiveData(std::span<const std::uint8_t> bytes);
    void CPDReceiveData(const std::uint8_t *data, int size);

    int UploadState() const { return uploadState_; }
    void setUploadState(int state) { uploadState_ = state; }
    int RxCount() const { return rxCount_; }
    // The copy the last Start took: what is being sent, or was last sent.
    const Configuration &sentConfiguration() const { return sent_; }

private:
    void consume(int count);

    const Configuration &model_;
    Configuration sent_;
    SerialLink &link_;
    int uploadState_ = kIdle;
    std::array<std::uint8_t, kRxBufSize> rxBuf_{};
    int rxCount_ = 0;
    std::string satNameBlock_ = std::string(kSatNameBlockSize, ' ');
    LnbOutBlock lnbOutBlock_{};
};

}  // namespace engine
