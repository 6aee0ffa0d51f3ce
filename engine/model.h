#pragma once

// The configuration the program edits, stores and uploads: eight satellites
// with four transponders each and four LNBs. Text is 8-bit bytes held in
// std::string with no code-page conversion; numbers are signed 32-bit.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kSatelliteCount = 8;
inline constexpr int kTransponderCount = 4;
inline constexpr int kLnbCount = 4;

// A fixed array indexed from 1, so that satellite s, transponder t and LNB n
// are written in code exactly as they are numbered everywhere else.
template <typename T, int N>
class OneBased {
public:
    OneBased() = default;
    explicit OneBased(const T &fill) { items_.fill(fill); }

    T &operator[](int index) { return items_.at(static_cast<std::size_t>(index - 1)); }
    const T &operator[](int index) const { return items_.at(static_cast<std::size_t>(index - 1)); }
    static constexpr int size() { return N; }

    friend bool operator==(const OneBased &, const OneBased &) = default;

private:
    std::array<T, N> items_{};
};

inline constexpr std::string_view kDefaultSatName = "TURKSAT";
inline constexpr std::int32_t kDefaultFrequency = 11919;
inline constexpr std::string_view kDefaultPolarisation = "V";
inline constexpr std::int32_t kDefaultSymbolRate = 24444;
inline constexpr std::string_view kDefaultLnbName = "UNIVERS";
inline constexpr std::int32_t kDefaultLowLof = 9750;
inline constexpr std::int32_t kDefaultSwitchFreq = 11700;
inline constexpr std::int32_t kDefaultHighLof = 10600;

// LNB 1 is a fixed universal LNB: never uploaded, always stored with these.
inline constexpr std::string_view kLnb1Name = "UNIVERSAL";

struct Transponder {
    std::int32_t Frequency = kDefaultFrequency;
    std::string Polarisation{kDefaultPolarisation};
    std::int32_t SymbolRate = kDefaultSymbolRate;

    // Only exactly "H" is horizontal; "h", "" and anything else is vertical.
    bool isHorizontal() const { return Polarisation == "H"; }

    friend bool operator==(const Transponder &, const Transponder &) = default;
};

using SatNames = OneBased<std::string, kSatelliteCount>;
using TpTable = OneBased<OneBased<Transponder, kTransponderCount>, kSatelliteCount>;

struct LnbSetting {
    std::string Name{kDefaultLnbName};
    std::int32_t LowLof = kDefaultLowLof;  // an LnbWord: LOF plus the 22 kHz mode bits
    std::int32_t SwitchFreq = kDefaultSwitchFreq;
    std::int32_t HighLof = kDefaultHighLof;

    friend bool operator==(const LnbSetting &, const LnbSetting &) = default;
};

using LnbSettings = OneBased<LnbSetting, kLnbCount>;

struct Configuration {
    SatNames satNames{std::string(kDefaultSatName)};
    TpTable tpTable;
    LnbSettings lnbs;

    friend bool operator==(const Configuration &, const Configuration &) = default;
};

enum class Tone22k { Off, On, Auto };

// The low-LOF word: bits 0-13 the LOF in MHz, bit 14 tone ON, bit 15 tone AUTO.
namespace LnbWord {
inline constexpr std::int32_t kLofMask = 0x3FFF;
inline constexpr std::int32_t kToneOnBit = 0x4000;
inline constexpr std::int32_t kToneAutoBit = 0x8000;

// OFF masks the value; ON and AUTO only add their bit to it.
std::int32_t encode(std::int32_t lof, Tone22k mode);
std::int32_t lof(std::int32_t word);
// Bit 14 is tested first, so a word with both bits reads as ON.
Tone22k mode(std::int32_t word);
}  // namespace LnbWord

struct MduPreset {
    std::string_view label;
    std::int32_t lowLof;
    std::int32_t switchFreq;
    std::int32_t highLof;
};

// In the order presets are tested; entry k-1 belongs to check box Mdu<k>,
// which is why the first one is labelled "MDU5".
inline constexpr std::array<MduPreset, 4> kMduPresets{{
    {"MDU5", 12977, 54321, 12647},
    {"MDU2", 9550, 54321, 9925},
    {"MDU3", 12930, 54321, 9830},
    {"MDU4", 12650, 54321, 13035},
}};

// The index into kMduPresets of the first preset whose three numbers all equal
// the triple (the low-LOF word compared whole), or nothing.
std::optional<int> findMduPreset(std::int32_t lowLof, std::int32_t switchFreq, std::int32_t highLof);

}  // namespace engine
