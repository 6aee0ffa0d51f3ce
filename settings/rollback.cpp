/*
 * Builds the undo record of a write in place as one flat string and reads its header back. head()
 * writes the numbers and the path, encode() adds the new and old bytes and a checksum over all
 * that stands before it, and decodeHead() accepts a header only when its sizes and places agree.
 * Numbers are copied as they lie in memory, so a record is read with the byte order it was written
 * with.
 */
#include "settings/rollback.h"

#include <cstdio>
#include <cstring>

namespace settings::durable {

void Checksum::add(std::string_view bytes)
{
    // Finishes a word left part filled by an earlier call; without this the words below would be
    // cut at other places and the value would depend on the pieces.
    std::size_t at = 0;
    for (; at < bytes.size() && filled_ != 0; ++at)
        addByte(bytes[at]);
    // Whole words at a time, each laid out as the bytes are in memory, as
    // addByte() lays them out.
    for (; at + 8 <= bytes.size(); at += 8) {
        std::memcpy(&word_, bytes.data() + at, 8);
        mix();
    }
    for (; at < bytes.size(); ++at)
        addByte(bytes[at]);
}

std::uint64_t Checksum::value() const
{
    // Works on a copy, so that more bytes can be added afterwards. The fill count, 0 to 7, is
    // mixed in so that trailing zero bytes count: "a" alone and "a" with a zero byte after it
    // leave the same word, but counts of 1 and 2.
    Checksum last = *this;
    last.word_ ^= std::uint64_t(last.filled_) << 56;
    last.mix();
    return last.hash_ ^ (last.hash_ >> 31);
}

void Checksum::addByte(char byte)
{
    std::memcpy(reinterpret_cast<char *>(&word_) + filled_, &byte, 1);
    if (++filled_ == 8)
        mix();
}

void Checksum::mix()
{
    hash_ = (hash_ ^ word_) * 0x9FB21C651E98DF25u;
    hash_ ^= hash_ >> 29;
    word_ = 0;
    filled_ = 0;
}

std::uint64_t checksumOf(std::initializer_list<std::string_view> pieces)
{
    Checksum checksum;
    for (const std::string_view piece : pieces)
        checksum.add(piece);
    return checksum.value();
}

std::string Rollback::head() const
{
    const std::uint64_t fields[kFields] = {kMark,          device,       file,        oldLength,   offset, removed,
                                           prefixChecksum, tailChecksum, path.size(), changedSize, oldSize};
    std::string bytes(reinterpret_cast<const char *>(fields), sizeof fields);
    bytes += path;
    return bytes;
}

std::string Rollback::encode(std::string_view changed, std::string_view old) const
{
    // changedSize and oldSize must already match the two arguments, since head() writes those
    // fields and not the lengths given.
    std::string bytes = head();
    bytes += changed;
    bytes += old;
    const std::uint64_t checksum = checksumOf({bytes});
    bytes.append(reinterpret_cast<const char *>(&checksum), sizeof checksum);
    return bytes;
}

std::optional<Rollback> Rollback::decodeHead(std::string_view first, std::uint64_t recordSize)
{
    std::uint64_t fields[kFields] = {};
    if (first.size() < sizeof fields)
        return std::nullopt;
    std::memcpy(fields, first.data(), sizeof fields);
    Rollback record;
    record.device = fields[1];
    record.file = fields[2];
    record.oldLength = fields[3];
    record.offset = fields[4];
    record.removed = fields[5];
    record.prefixChecksum = fields[6];
    record.tailChecksum = fields[7];
    const std::uint64_t pathSize = fields[8];
    record.changedSize = fields[9];
    record.oldSize = fields[10];
    // Each size on its own no larger than the record, so that none of the
    // sums below can wrap.
    if (fields[0] != kMark || pathSize > recordSize || record.changedSize > recordSize || record.oldSize > recordSize ||
        kHeaderSize + pathSize > first.size() ||
        kHeaderSize + pathSize + record.changedSize + record.oldSize + 8 != recordSize)
        return std::nullopt;
    record.path = first.substr(kHeaderSize, pathSize);
    // In this order oldLength - offset cannot wrap: with oldLength 100 and offset 90, oldSize may
    // be 10 at most, and removed no more than oldSize.
    if (record.offset > record.oldLength || record.oldSize > record.oldLength - record.offset ||
        record.removed > record.oldSize)
        return std::nullopt;
    return record;
}

std::string Rollback::nameFor(std::uint64_t device, std::uint64_t file)
{
    char name[64];
    std::snprintf(name, sizeof name, "rollback-%llx-%llx", static_cast<unsigned long long>(device),
                  static_cast<unsigned long long>(file));
    return name;
}

}  // namespace settings::durable
