#include "engine/transfer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine {

UploadTransfer::UploadTransfer(const Configuration &model, SerialLink &link) : model_(model), link_(link) {}

void UploadTransfer::addObserver(TransferObserver &observer)
{
    observers_.push_back(&observer);
}

void UploadTransfer::removeObserver(TransferObserver &observer)
{
    std::erase(observers_, &observer);
}

void UploadTransfer::Start()
{
    // What was passed over so far belongs to the run before.
    tellDiscarded();
    tell([](TransferObserver &o) { o.started(); });
    sent_ = model_;
    lnbOutBlock_ = buildLnbOutBlock(sent_.lnbs);
    satNameBlock_ = SatNameBlock(sent_.satNames);
    SendPacket(0);
}

void UploadTransfer::Abandon()
{
    const bool running = uploadState_ != kIdle;
    tellDiscarded();
    // The rest of a damaged frame or echo was told when it was seen.
    if (rxCount_ > discardSpanLeft_) {
        const std::span<const std::uint8_t> held(rxBuf_.data() + discardSpanLeft_,
                                                 static_cast<std::size_t>(rxCount_ - discardSpanLeft_));
        tell([held](TransferObserver &o) { o.discarded(held, Discard::HeldWhenAbandoned); });
    }
    discardSpanLeft_ = 0;
    uploadState_ = kIdle;
    rxCount_ = 0;
    if (running)
        tell([](TransferObserver &o) { o.abandoned(); });
}

void UploadTransfer::SendPacket(int slot)
{
    uploadState_ = slot;
    if (onProgress)
        onProgress(slot);
    const Frame frame = UploadFrame(slot, buildSlot(slot, sent_.tpTable, satNameBlock_, lnbOutBlock_));
    link_.send(frame.data(), frame.size());
    tell([slot, &frame](TransferObserver &o) { o.frameSent(slot, frame); });
}

void UploadTransfer::consume(int count)
{
    std::memmove(rxBuf_.data(), rxBuf_.data() + count, static_cast<std::size_t>(rxCount_ - count));
    rxCount_ -= count;
}

void UploadTransfer::tellDiscarded()
{
    if (discard_.empty())
        return;
    tell([this](TransferObserver &o) { o.discarded(discard_, Discard::NotAnAcknowledgement); });
    discard_.clear();
}

// The byte at the head of the buffer begins no acknowledgement: it goes, and
// observers learn what it was part of. A damaged acknowledgement or an echo
// is told as soon as it is seen, since the meter may send nothing after it;
// it is cut short where an acknowledgement could begin, so that no byte told
// as passed over can turn out to be part of one.
void UploadTransfer::passOver()
{
    if (!observers_.empty() && discardSpanLeft_ == 0) {
        const std::uint8_t *head = rxBuf_.data();
        if (isUploadFrame(head) || (head[0] == kFrameLead && head[1] == kAckCommand)) {
            const Discard reason = head[1] == kAckCommand ? Discard::DamagedChecksum : Discard::EchoOfFrame;
            int length = 1;
            while (length < kFrameSize &&
                   !(head[length] == kFrameLead && (length + 1 >= rxCount_ || head[length + 1] == kAckCommand)))
                ++length;
            tellDiscarded();
            const std::span<const std::uint8_t> frame(head, static_cast<std::size_t>(length));
            tell([frame, reason](TransferObserver &o) { o.discarded(frame, reason); });
            discardSpanLeft_ = length;
        } else {
            discard_.push_back(head[0]);
        }
    }
    if (discardSpanLeft_ > 0)
        --discardSpanLeft_;
    consume(1);  // noise: slide one byte to find the next frame boundary
}

void UploadTransfer::CPDReceiveData(std::span<const std::uint8_t> bytes)
{
    // A count beyond the int range can never fit, and is dropped as any chunk that does not.
    CPDReceiveData(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX)));
}

void UploadTransfer::CPDReceiveData(const std::uint8_t *data, int size)
{
    if (size < 0)
        return;
    // A chunk that does not fit is dropped whole; the buffer keeps what it had.
    // The free room is compared, not the sum, which a count near INT_MAX wraps.
    if (size > 0 && size < kRxBufSize - rxCount_) {
        std::memcpy(rxBuf_.data() + rxCount_, data, static_cast<std::size_t>(size));
        rxCount_ += size;
    } else if (size > 0) {
        const std::span<const std::uint8_t> dropped(data, static_cast<std::size_t>(size));
        tell([dropped](TransferObserver &o) { o.discarded(dropped, Discard::NoRoom); });
    }

    while (rxCount_ >= kFrameSize) {
        if (!isAcknowledgement(rxBuf_.data())) {
            passOver();
            continue;
        }
        if (!observers_.empty()) {
            tellDiscarded();
            const std::span<const std::uint8_t> ack(rxBuf_.data(), kFrameSize);
            tell([ack](TransferObserver &o) { o.acknowledged(ack); });
        }
        consume(kFrameSize);
        if (uploadState_ == kLastSlot) {
            uploadState_ = kIdle;
            tell([](TransferObserver &o) { o.completed(); });
            if (onComplete)
                onComplete();
        }
        if (uploadState_ != kIdle)
            SendPacket(uploadState_ + 1);
    }
    // A run of noise ends with its poll.
    tellDiscarded();
}

}  // namespace engine
