#pragma once

// The meter's 256-byte configuration image, the blocks built from the model,
// and the 8-byte frames that carry it: pure computation, no state.

#include "engine/model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kSlotCount = 64;
inline constexpr int kSlotSize = 4;
inline constexpr int kImageSize = kSlotCount * kSlotSize;
inline constexpr int kFrameSize = 8;

inline constexpr int kFirstNameSlot = 32;
inline constexpr int kFirstLnbSlot = 54;
inline constexpr int kLastSlot = kSlotCount - 1;

inline constexpr std::size_t kSatNameWidth = 11;
inline constexpr std::size_t kSatNameBlockSize = kSatNameWidth * kSatelliteCount;  // 88
inline constexpr std::size_t kLnbNameWidth = 7;
inline constexpr std::size_t kLnbNameBlockSize = 22;
inline constexpr int kLnbOutValues = 20;

inline constexpr std::uint8_t kFrameLead = 0xFA;
inline constexpr std::uint8_t kUploadCommand = 0x10;
inline constexpr std::uint8_t kAckCommand = 0x11;

using Slot = std::array<std::uint8_t, kSlotSize>;
using Frame = std::array<std::uint8_t, kFrameSize>;
using DeviceImage = std::array<std::uint8_t, kImageSize>;
using LnbOutBlock = std::array<std::int32_t, kLnbOutValues>;

// The eight names, each in a field of exactly 11 bytes (cut or padded with
// spaces), so that a long name can never shift the names after it.
std::string SatNameBlock(const SatNames &names);

// The names of LNBs 2 to 4, each in exactly 7 bytes, then one space: 22 bytes.
std::string LnbNameBlock(const LnbSettings &lnbs);

// LowLof (whole word), SwitchFreq, HighLof of LNBs 2, 3, 4, then the eleven
// name words, the earlier character in the high byte.
LnbOutBlock buildLnbOutBlock(const LnbSettings &lnbs);

// Slot n's four bytes. Transponder slots read the table as it is now.
Slot buildSlot(int slot, const TpTable &table, const std::string &satNameBlock, const LnbOutBlock &lnbOut);

// FA 10, the slot's byte address, its four bytes, and the XOR of bytes 1 to 6.
Frame UploadFrame(int slot, const Slot &bytes);

// An acknowledgement as the meter sends it; bytes 2 to 6 carry nothing.
Frame AckFrame(const std::array<std::uint8_t, 5> &payload = {});

// What a transponder slot holds as it is: the frequency has 15 bits beside the
// polarisation bit and the symbol rate 16, both read by the meter as
// unsigned. Anything else keeps only its low bits and arrives as another
// number, a negative one as a large positive one.
inline constexpr std::int32_t kMaxFrequency = 0x7FFF;
inline constexpr std::int32_t kMaxSymbolRate = 0xFFFF;

struct ValueOutOfRange {
    enum class Field { Frequency, SymbolRate };
    int satellite = 0;
    int transponder = 0;
    Field field = Field::Frequency;
    std::int32_t value = 0;
    // The range the meter holds: a value is below least or above most.
    std::int32_t least = 0;
    std::int32_t most = 0;
    friend bool operator==(const ValueOutOfRange &, const ValueOutOfRange &) = default;
};

// Whether transponder t of satellite s would reach the meter with field as
// another number; nothing when value arrives as it stands.
std::optional<ValueOutOfRange> transponderValueOutOfRange(int s, int t, ValueOutOfRange::Field field,
                                                          std::int32_t value);

// The first value of the table, in slot order, that its slot would carry
// changed; nothing when the meter would get every value as it stands.
std::optional<ValueOutOfRange> firstValueOutOfRange(const TpTable &table);
// Every such value of the table, in slot order, the frequency of a
// transponder before its symbol rate: what a check lists all at once.
std::vector<ValueOutOfRange> valuesOutOfRange(const TpTable &table);

// What an LNB slot holds of a value as the user gives it: the low LOF has 14
// bits beside the two 22 kHz bits of its word, the switch frequency and the
// high LOF 16 each, all read by the meter as unsigned. A low LOF of more is
// not only sent changed but also changes the 22 kHz mode its word reads as.
inline constexpr std::int32_t kMaxLowLof = LnbWord::kLofMask;
inline constexpr std::int32_t kMaxSwitchFreq = 0xFFFF;
inline constexpr std::int32_t kMaxHighLof = 0xFFFF;

struct LnbValueOutOfRange {
    enum class Field { LowLof, SwitchFreq, HighLof };
    int lnb = 0;
    Field field = Field::LowLof;
    std::int32_t value = 0;
    // The range the meter holds: a value is below least or above most.
    std::int32_t least = 0;
    std::int32_t most = 0;
    friend bool operator==(const LnbValueOutOfRange &, const LnbValueOutOfRange &) = default;
};

// Whether LNB lnb's field, the low LOF as typed (before its 22 kHz mode joins
// it), would reach the meter as another number; nothing when it arrives as it
// stands.
std::optional<LnbValueOutOfRange> lnbValueOutOfRange(int lnb, LnbValueOutOfRange::Field field, std::int32_t value);

// A low-LOF word as stored (config.dat's LLOF), its 22 kHz bits included,
// travels as 16 bits: a word outside 0 to 0xFFFF loses the bits above them.
// Its LOF part, the low 14 bits, always fits.
inline constexpr std::int32_t kMaxLowLofWord = 0xFFFF;

// The word of LNB lnb as a Field::LowLof value whose range is 0 to
// kMaxLowLofWord, when it lies outside; nothing when it arrives as it stands.
std::optional<LnbValueOutOfRange> lnbWordOutOfRange(int lnb, std::int32_t word);

// Every value of LNBs 2 to 4, which the upload sends, that would reach the
// meter as another number: in LNB order, the low-LOF word, the switch
// frequency, then the high LOF. A preset's values always fit.
std::vector<LnbValueOutOfRange> lnbValuesOutOfRange(const LnbSettings &lnbs);

std::uint8_t frameChecksum(const std::uint8_t *frame);
bool isAcknowledgement(const std::uint8_t *frame);
bool isUploadFrame(const std::uint8_t *frame);

DeviceImage buildDeviceImage(const Configuration &config);

// What an image holds, read back the way the meter reads it.
struct DecodedTransponder {
    int frequency = 0;  // 15 bits
    bool horizontal = false;
    int symbolRate = 0;  // 16 bits
    friend bool operator==(const DecodedTransponder &, const DecodedTransponder &) = default;
};

struct DecodedLnb {
    std::uint16_t lowLof = 0;  // the whole 16-bit word, tone bits included
    std::uint16_t switchFreq = 0;
    std::uint16_t highLof = 0;
    std::string name;  // 7 bytes
    friend bool operator==(const DecodedLnb &, const DecodedLnb &) = default;
};

struct DecodedImage {
    OneBased<std::string, kSatelliteCount> satNames;  // 11 bytes each
    OneBased<OneBased<DecodedTransponder, kTransponderCount>, kSatelliteCount> transponders;
    std::array<DecodedLnb, 3> lnbs;  // LNBs 2, 3 and 4
    friend bool operator==(const DecodedImage &, const DecodedImage &) = default;
};

DecodedImage decodeDeviceImage(const DeviceImage &image);

}  // namespace engine
