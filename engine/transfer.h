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
#include <vector>

namespace engine {

// What the transfer needs of the serial port: hand over bytes to be written.
class SerialLink {
public:
    virtual ~SerialLink() = default;
    virtual void send(const std::uint8_t *data, std::size_t size) = 0;
};

// Why received bytes were passed over rather than taken as an acknowledgement.
enum class Discard {
    NotAnAcknowledgement,  // bytes that begin no frame: line noise, a stray byte
    DamagedChecksum,       // an acknowledgement whose checksum does not hold
    EchoOfFrame,           // one of our own upload frames coming back, as a looped line returns it
    NoRoom,                // a poll's bytes larger than the buffer's free room, dropped whole
    HeldWhenAbandoned,     // part of a frame still waiting for its rest when the run ended with its line
};

// Told what the transfer does, as it does it, for a trace or a notice; it
// only looks, and nothing it does changes the transfer.
class TransferObserver {
public:
    virtual ~TransferObserver() = default;
    // A Start, before its first frame; a run still going is left for it.
    virtual void started() {}
    virtual void frameSent(int /*slot*/, std::span<const std::uint8_t> /*frame*/) {}
    // Also one that arrives while no run waits for it.
    virtual void acknowledged(std::span<const std::uint8_t> /*frame*/) {}
    // Noise is told one run per poll; a damaged acknowledgement or an echo
    // as soon as it is seen, before the transfer has slid past all of it.
    virtual void discarded(std::span<const std::uint8_t> /*bytes*/, Discard /*reason*/) {}
    // The acknowledgement of slot 63 arrived.
    virtual void completed() {}
    // A run ended by Abandon.
    virtual void abandoned() {}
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

    // Observers are told in the order they were added; each must outlive
    // the transfer or be removed first.
    void addObserver(TransferObserver &observer);
    void removeObserver(TransferObserver &observer);

    int UploadState() const { return uploadState_; }
    void setUploadState(int state) { uploadState_ = state; }
    int RxCount() const { return rxCount_; }
    // The copy the last Start took: what is being sent, or was last sent.
    const Configuration &sentConfiguration() const { return sent_; }

private:
    void consume(int count);
    void passOver();
    void tellDiscarded();

    template <typename Call>
    void tell(Call call)
    {
        for (TransferObserver *observer : observers_)
            call(*observer);
    }

    const Configuration &model_;
    Configuration sent_;
    SerialLink &link_;
    int uploadState_ = kIdle;
    std::array<std::uint8_t, kRxBufSize> rxBuf_{};
    int rxCount_ = 0;
    std::string satNameBlock_ = std::string(kSatNameBlockSize, ' ');
    LnbOutBlock lnbOutBlock_{};

    std::vector<TransferObserver *> observers_;
    // Noise passed over and not yet told, and how many bytes at the head of
    // the buffer are the rest of a damaged frame or echo already told.
    std::vector<std::uint8_t> discard_;
    int discardSpanLeft_ = 0;
};

}  // namespace engine
