#pragma once

// The record that a write in place keeps of what it overwrites, so that a
// write cut short can be undone (settings/durablefile.h).

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace settings::durable {

// A checksum of bytes given in pieces: the same bytes give the same value
// however they are cut.
std::uint64_t checksumOf(std::initializer_list<std::string_view> pieces);

// What a write in place is about to overwrite, kept in the user's cache
// folder until the write is done: the file by its device and number, its
// old length, where the write begins and ends, checksums of the bytes
// before that place (which the write leaves alone) and of the bytes the
// write puts there, and the old bytes it overwrites or cuts off. A copy cut
// short fails its own checksum and is ignored: its write had not begun.
struct Rollback {
    static constexpr std::uint64_t kMark = 0x314B424C4F524D56u;  // "VMROLBK1"
    static constexpr std::size_t kFields = 10;

    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t oldLength = 0;
    std::uint64_t newLength = 0;
    std::uint64_t offset = 0;
    std::uint64_t writtenEnd = 0;
    std::uint64_t prefixChecksum = 0;
    std::uint64_t newChecksum = 0;
    std::string path;  // for whoever looks into the folder
    std::string oldBytes;

    std::string encode() const;
    // Nothing for bytes that are no whole record, or one whose places do not
    // fit together.
    static std::optional<Rollback> decode(std::string_view bytes);
};

}  // namespace settings::durable
