/*
 * Packs a configuration into the meter's 256-byte image, wraps single slots in checksummed frames,
 * and decodes an image back into values. The satellite names and the LNB values are first laid out
 * as whole blocks, because their fields do not line up with the four-byte slots; buildSlot then
 * cuts its piece from the table or a block. The range checks stand apart from the packing:
 * building does not call them and keeps only the low bits of a number, so a caller who wants
 * values unchanged checks first. Decoding mirrors the same layout, so a change to one side needs
 * the other.
 */
#include "engine/image.h"

#include <stdexcept>

namespace engine {

namespace {

std::string fixedWidth(const std::string &text, std::size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

std::uint8_t byteAt(const std::string &text, std::size_t index)
{
    return static_cast<std::uint8_t>(text.at(index));
}

std::uint8_t highByte(std::int32_t value)
{
    // The cast to unsigned comes before the shift, so a negative value gives the bytes of its
    // two's complement form. 11919 is 0x2E8F, with high byte 0x2E and low byte 0x8F.
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) >> 8) & 0xFF);
}

std::uint8_t lowByte(std::int32_t value)
{
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFF);
}

void checkSlot(int slot)
{
    // A slot past the last would also address wrongly in a frame: 64 * 4 is 256, which wraps to 0
    // in the one address byte.
    if (slot < 0 || slot > kLastSlot)
        throw std::out_of_range("slot number out of range");
}

}  // namespace

std::string SatNameBlock(const SatNames &names)
{
    std::string block;
    block.reserve(kSatNameBlockSize);
    for (int s = 1; s <= kSatelliteCount; ++s)
        block += fixedWidth(names[s], kSatNameWidth);
    return block;
}

std::string LnbNameBlock(const LnbSettings &lnbs)
{
    std::string block;
    block.reserve(kLnbNameBlockSize);
    for (int n = 2; n <= kLnbCount; ++n)
        block += fixedWidth(lnbs[n].Name, kLnbNameWidth);
    // Three names of seven bytes make 21; the space makes the count even, so that the block splits
    // into eleven 16-bit words.
    block += ' ';
    return block;
}

LnbOutBlock buildLnbOutBlock(const LnbSettings &lnbs)
{
    LnbOutBlock values{};
    std::size_t position = 0;
    // The numbers fill entries 0 to 8, three for each LNB, and the name words follow in 9 to 19.
    // decodeDeviceImage relies on this split.
    for (int n = 2; n <= kLnbCount; ++n) {
        values[position++] = lnbs[n].LowLof;
        values[position++] = lnbs[n].SwitchFreq;
        values[position++] = lnbs[n].HighLof;
    }
    const std::string names = LnbNameBlock(lnbs);
    // "UN" becomes 0x55 * 256 + 0x4E = 21838, which buildSlot splits into the same two bytes
    // again.
    for (std::size_t word = 0; word < kLnbNameBlockSize / 2; ++word)
        values[position++] = byteAt(names, 2 * word) * 256 + byteAt(names, 2 * word + 1);
    return values;
}

Slot buildSlot(int slot, const TpTable &table, const std::string &satNameBlock, const LnbOutBlock &lnbOut)
{
    checkSlot(slot);
    if (slot < kFirstNameSlot) {
        // Four slots in a row belong to one satellite: slot 5 gives 5 / 4 + 1 = 2 and 5 % 4 + 1 =
        // 2, so satellite 2, transponder 2.
        const Transponder &tp = table[slot / kTransponderCount + 1][slot % kTransponderCount + 1];
        const std::uint8_t polarisation = tp.isHorizontal() ? 0x80 : 0x00;
        // The top bit of the first byte carries the polarisation, so the frequency is masked to 15
        // bits. 11919 with 24444 goes out as 2E 8F 5F 7C when vertical and AE 8F 5F 7C when
        // horizontal.
        return {static_cast<std::uint8_t>((highByte(tp.Frequency) & 0x7F) | polarisation), lowByte(tp.Frequency),
                highByte(tp.SymbolRate), lowByte(tp.SymbolRate)};
    }
    if (slot < kFirstLnbSlot) {
        // Slots 32 to 53 carry the 88 name bytes in order. With eleven bytes to a name, slot 34
        // holds the last three of the first name and the first byte of the second.
        const std::size_t first = static_cast<std::size_t>(slot - kFirstNameSlot) * kSlotSize;
        return {byteAt(satNameBlock, first), byteAt(satNameBlock, first + 1), byteAt(satNameBlock, first + 2),
                byteAt(satNameBlock, first + 3)};
    }
    // Two values go in each slot: slot 55 takes entries 2 and 3, the high LOF of LNB 2 and the
    // low-LOF word of LNB 3.
    const std::size_t first = static_cast<std::size_t>(slot - kFirstLnbSlot) * 2;
    return {highByte(lnbOut[first]), lowByte(lnbOut[first]), highByte(lnbOut[first + 1]), lowByte(lnbOut[first + 1])};
}

std::optional<ValueOutOfRange> transponderValueOutOfRange(int s, int t, ValueOutOfRange::Field field,
                                                          std::int32_t value)
{
    const std::int32_t most = field == ValueOutOfRange::Field::Frequency ? kMaxFrequency : kMaxSymbolRate;
    if (value < 0 || value > most)
        return ValueOutOfRange{s, t, field, value, 0, most};
    return std::nullopt;
}

std::optional<ValueOutOfRange> firstValueOutOfRange(const TpTable &table)
{
    for (int s = 1; s <= kSatelliteCount; ++s) {
        for (int t = 1; t <= kTransponderCount; ++t) {
            const Transponder &tp = table[s][t];
            if (auto found = transponderValueOutOfRange(s, t, ValueOutOfRange::Field::Frequency, tp.Frequency))
                return found;
            if (auto found = transponderValueOutOfRange(s, t, ValueOutOfRange::Field::SymbolRate, tp.SymbolRate))
                return found;
        }
    }
    return std::nullopt;
}

std::vector<ValueOutOfRange> valuesOutOfRange(const TpTable &table)
{
    std::vector<ValueOutOfRange> found;
    for (int s = 1; s <= kSatelliteCount; ++s) {
        for (int t = 1; t <= kTransponderCount; ++t) {
            const Transponder &tp = table[s][t];
            for (const std::optional<ValueOutOfRange> &value :
                 {transponderValueOutOfRange(s, t, ValueOutOfRange::Field::Frequency, tp.Frequency),
                  transponderValueOutOfRange(s, t, ValueOutOfRange::Field::SymbolRate, tp.SymbolRate)}) {
                if (value)
                    found.push_back(*value);
            }
        }
    }
    return found;
}

std::optional<LnbValueOutOfRange> lnbWordOutOfRange(int lnb, std::int32_t word)
{
    // The stored word may carry tone bits, so the limit is wider than for a typed LOF: 9750 with
    // the AUTO bit is 42518, which passes here but which lnbValueOutOfRange would report as a
    // LowLof.
    if (word < 0 || word > kMaxLowLofWord)
        return LnbValueOutOfRange{lnb, LnbValueOutOfRange::Field::LowLof, word, 0, kMaxLowLofWord};
    return std::nullopt;
}

std::vector<LnbValueOutOfRange> lnbValuesOutOfRange(const LnbSettings &lnbs)
{
    std::vector<LnbValueOutOfRange> found;
    for (int n = 2; n <= kLnbCount; ++n) {
        const LnbSetting &lnb = lnbs[n];
        for (const std::optional<LnbValueOutOfRange> &value :
             {lnbWordOutOfRange(n, lnb.LowLof),
              lnbValueOutOfRange(n, LnbValueOutOfRange::Field::SwitchFreq, lnb.SwitchFreq),
              lnbValueOutOfRange(n, LnbValueOutOfRange::Field::HighLof, lnb.HighLof)}) {
            if (value)
                found.push_back(*value);
        }
    }
    return found;
}

std::optional<LnbValueOutOfRange> lnbValueOutOfRange(int lnb, LnbValueOutOfRange::Field field, std::int32_t value)
{
    const std::int32_t most = field == LnbValueOutOfRange::Field::LowLof ? kMaxLowLof
                              : field == LnbValueOutOfRange::Field::SwitchFreq ? kMaxSwitchFreq
                                                                                 : kMaxHighLof;
    if (value < 0 || value > most)
        return LnbValueOutOfRange{lnb, field, value, 0, most};
    return std::nullopt;
}

std::uint8_t frameChecksum(const std::uint8_t *frame)
{
    std::uint8_t sum = 0;
    // The lead byte and the checksum's own place, byte 7, stay out of the sum, so the result is
    // the same before and after byte 7 is filled in.
    for (int index = 1; index <= 6; ++index)
        sum ^= frame[index];
    return sum;
}

Frame UploadFrame(int slot, const Slot &bytes)
{
    checkSlot(slot);
    // The address is in bytes, not slots; the last slot, 63, gives 252 and still fits.
    Frame frame{
        kFrameLead, kUploadCommand, static_cast<std::uint8_t>(slot * kSlotSize), bytes[0], bytes[1], bytes[2], bytes[3],
        0};
    frame[7] = frameChecksum(frame.data());
    return frame;
}

Frame AckFrame(const std::array<std::uint8_t, 5> &payload)
{
    Frame frame{kFrameLead, kAckCommand, payload[0], payload[1], payload[2], payload[3], payload[4], 0};
    frame[7] = frameChecksum(frame.data());
    return frame;
}

bool isAcknowledgement(const std::uint8_t *frame)
{
    // The payload may be anything, but the checksum covers it. The caller must supply eight
    // readable bytes.
    return frame[0] == kFrameLead && frame[1] == kAckCommand && frame[7] == frameChecksum(frame);
}

bool isUploadFrame(const std::uint8_t *frame)
{
    // An address inside a slot, such as 6, is refused even when the checksum matches.
    return frame[0] == kFrameLead && frame[1] == kUploadCommand && frame[2] % kSlotSize == 0 &&
           frame[7] == frameChecksum(frame);
}

DeviceImage buildDeviceImage(const Configuration &config)
{
    const std::string names = SatNameBlock(config.satNames);
    const LnbOutBlock lnbOut = buildLnbOutBlock(config.lnbs);
    DeviceImage image{};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const Slot bytes = buildSlot(slot, config.tpTable, names, lnbOut);
        for (int index = 0; index < kSlotSize; ++index)
            image[static_cast<std::size_t>(slot * kSlotSize + index)] = bytes[static_cast<std::size_t>(index)];
    }
    return image;
}

DecodedImage decodeDeviceImage(const DeviceImage &image)
{
    // Words are stored high byte first, as buildSlot writes them.
    auto word = [&image](std::size_t address) {
        return static_cast<std::uint16_t>(image[address] << 8 | image[address + 1]);
    };

    DecodedImage decoded;
    for (int slot = 0; slot < kFirstNameSlot; ++slot) {
        const std::size_t address = static_cast<std::size_t>(slot * kSlotSize);
        DecodedTransponder &tp = decoded.transponders[slot / kTransponderCount + 1][slot % kTransponderCount + 1];
        // The polarisation bit is taken off here and read on its own below: AE 8F gives 11919 and
        // horizontal.
        tp.frequency = word(address) & 0x7FFF;
        tp.horizontal = (image[address] & 0x80) != 0;
        tp.symbolRate = word(address + 2);
    }

    const std::size_t nameStart = kFirstNameSlot * kSlotSize;
    for (int s = 1; s <= kSatelliteCount; ++s) {
        // Names start at address 128, so satellite 2 is read from 139. The padding spaces stay in
        // the decoded name.
        const std::size_t first = nameStart + static_cast<std::size_t>(s - 1) * kSatNameWidth;
        decoded.satNames[s].assign(image.begin() + static_cast<std::ptrdiff_t>(first),
                                   image.begin() + static_cast<std::ptrdiff_t>(first + kSatNameWidth));
    }

    const std::size_t lnbStart = kFirstLnbSlot * kSlotSize;
    std::string lnbNames;
    for (std::size_t index = 0; index < kLnbNameBlockSize / 2; ++index) {
        // Nine number words come before the names, so these start 18 bytes into the LNB area, at
        // address 234.
        const std::uint16_t value = word(lnbStart + (9 + index) * 2);
        lnbNames += static_cast<char>(value >> 8);
        lnbNames += static_cast<char>(value & 0xFF);
    }
    for (std::size_t lnb = 0; lnb < decoded.lnbs.size(); ++lnb) {
        DecodedLnb &out = decoded.lnbs[lnb];
        // Each LNB takes three words, or six bytes. Index 0 is LNB 2, because LNB 1 has no place
        // in the image.
        out.lowLof = word(lnbStart + lnb * 6);
        out.switchFreq = word(lnbStart + lnb * 6 + 2);
        out.highLof = word(lnbStart + lnb * 6 + 4);
        out.name = lnbNames.substr(lnb * kLnbNameWidth, kLnbNameWidth);
    }
    return decoded;
}

}  // namespace engine
