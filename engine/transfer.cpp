#include "engine/transfer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine {

UploadTransfer::UploadTransfer(const Configuration &model, SerialLink &link) : model_(model), link_(link) {}

void UploadTransfer::Start()
{
    sent_ = model_;
    lnbOutBlock_ = buildLnbOutBlock(sent_.lnbs);
    satNameBlock_ = SatNameBlock(sent_.satNames);
    SendPacket(0);
}

void UploadTransfer::Abandon()
{
    uploadState_ = kIdle;
    rxCount_ = 0;
}

void UploadTransfer::SendPacket(int slot)
{
    uploadState_ = slot;
    if (onProgress)
        onProgress(slot);
    const Frame frame = UploadFrame(slot, buildSlot(slot, sent_.tpTable, satNameBlock_, lnbOutBlock_));
    link_.send(frame.data(), frame.size());
}

void UploadTransfer::consume(int count)
{
    std::memmove(rxBuf_.data(), rxBuf_.data() + count, static_cast<std::size_t>(rxCount_ - count));
    rxCount_ -= count;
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
    }

    while (rxCount_ >= kFrameSize) {
        if (!isAcknowledgement(rxBuf_.data())) {
            consume(1);  // noise: slide one byte to find the next frame boundary
            continue;
        }
        consume(kFrameSize);
        if (uploadState_ == kLastSlot) {
            uploadState_ = kIdle;
            if (onComplete)
                onComplete();
        }
        if (uploadState_ != kIdle)
            SendPacket(uploadState_ + 1);
    }
}

}  // namespace engine
