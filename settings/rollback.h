#pragma once

// The record that a write in place keeps of what it overwrites, so that a
// write cut short can be undone (settings/durablefile.h).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace settings::durable {

// A checksum of bytes given in pieces: the same bytes give the same value
// however they are cut.
class Checksum {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    void addByte(char byte);
    void mix();

    std::uint64_t hash_ = 0x6A09E667F3BCC909u;
    std::uint64_t word_ = 0;
    unsigned filled_ = 0;
};

std::uint64_t checksumOf(std::initializer_list<std::string_view> pieces);

// What a write in place is about to do, kept outside the file until the write
// is done: the file by its device, number and path (links followed), its old
// length, where the write begins, a checksum of the bytes before that place
// (which the write leaves alone), the new bytes it puts there first, and the
// old bytes from there on that it overwrites or cuts off. After the new
// bytes the write puts the old ones from `removed` on, moved: a text of
// another length moves everything after the change. A text of the same
// length changes only as many bytes as it writes; the bytes after them are
// then kept by their checksum alone.
//
// So a write cut short leaves exactly the bytes before its place, the new
// bytes up to some point, then the old bytes; anything else is someone
// else's change, which the record must not undo.
struct Rollback {
    static constexpr std::uint64_t kMark = 0x324B424C4F524D56u;  // "VMROLBK2"
    static constexpr std::size_t kFields = 11;
    static constexpr std::size_t kHeaderSize = kFields * 8;

    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t oldLength = 0;
    std::uint64_t offset = 0;
    std::uint64_t removed = 0;  // how many of the old bytes the new ones stand for
    std::uint64_t prefixChecksum = 0;
    std::uint64_t tailChecksum = 0;  // of the old bytes after oldBytes, kept as they are
    std::string path;
    std::uint64_t changedSize = 0;
    std::uint64_t oldSize = 0;

    // What the write makes of the file: how long, and where its bytes end.
    std::uint64_t newLength() const { return oldLength - removed + changedSize; }
    std::uint64_t writtenSize() const { return changedSize + oldSize - removed; }
    // Where the bytes kept as they are begin, in the old file.
    std::uint64_t tailOffset() const { return offset + oldSize; }

    // The header and the path, which the new and old bytes follow in the
    // record, and then the checksum of all of them, 8 bytes.
    std::string head() const;
    std::uint64_t changedAt() const { return kHeaderSize + path.size(); }
    std::uint64_t oldAt() const { return changedAt() + changedSize; }
    std::uint64_t recordSize() const { return oldAt() + oldSize + 8; }

    // A whole record, for a test to lay down.
    std::string encode(std::string_view changed, std::string_view old) const;

    // The record whose first bytes (its header and path, or more) are first,
    // of recordSize bytes in all; nothing when it is no record, or its
    // places do not fit together. Its checksum is not looked at here.
    static std::optional<Rollback> decodeHead(std::string_view first, std::uint64_t recordSize);

    // The name of the record of a file, by its device and number.
    static std::string nameFor(std::uint64_t device, std::uint64_t file);
};

}  // namespace settings::durable
