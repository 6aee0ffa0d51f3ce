#include "settings/rollback.h"

#include <cstring>

namespace settings::durable {

namespace {

class Checksum {
public:
    void add(std::string_view bytes)
    {
        std::size_t at = 0;
        for (; at < bytes.size() && filled_ != 0; ++at)
            addByte(bytes[at]);
        // Whole words at a time, each laid out as the bytes are in memory,
        // as addByte() lays them out.
        for (; at + 8 <= bytes.size(); at += 8) {
            std::memcpy(&word_, bytes.data() + at, 8);
            mix();
        }
        for (; at < bytes.size(); ++at)
            addByte(bytes[at]);
    }

    std::uint64_t value() const
    {
        Checksum last = *this;
        last.word_ ^= std::uint64_t(last.filled_) << 56;
        last.mix();
        return last.hash_ ^ (last.hash_ >> 31);
    }

private:
    void addByte(char byte)
    {
        std::memcpy(reinterpret_cast<char *>(&word_) + filled_, &byte, 1);
        if (++filled_ == 8)
            mix();
    }

    void mix()
    {
        hash_ = (hash_ ^ word_) * 0x9FB21C651E98DF25u;
        hash_ ^= hash_ >> 29;
        word_ = 0;
        filled_ = 0;
    }

    std::uint64_t hash_ = 0x6A09E667F3BCC909u;
    std::uint64_t word_ = 0;
    unsigned filled_ = 0;
};

}  // namespace

std::uint64_t checksumOf(std::initializer_list<std::string_view> pieces)
{
    Checksum checksum;
    for (const std::string_view piece : pieces)
        checksum.add(piece);
    return checksum.value();
}

std::string Rollback::encode() const
{
    const std::uint64_t fields[kFields] = {kMark,  device,     file,           oldLength,   newLength,
                                           offset, writtenEnd, prefixChecksum, newChecksum, path.size()};
    std::string bytes(reinterpret_cast<const char *>(fields), sizeof fields);
    bytes += path;
    bytes += oldBytes;
    const std::uint64_t checksum = checksumOf({bytes});
    bytes.append(reinterpret_cast<const char *>(&checksum), sizeof checksum);
    return bytes;
}

std::optional<Rollback> Rollback::decode(std::string_view bytes)
{
    std::uint64_t fields[kFields] = {};
    std::uint64_t checksum = 0;
    if (bytes.size() < sizeof fields + sizeof checksum)
        return std::nullopt;
    std::memcpy(fields, bytes.data(), sizeof fields);
    std::memcpy(&checksum, bytes.data() + bytes.size() - sizeof checksum, sizeof checksum);
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof checksum);
    if (fields[0] != kMark || checksumOf({body}) != checksum || fields[9] > body.size() - sizeof fields)
        return std::nullopt;
    Rollback record;
    record.device = fields[1];
    record.file = fields[2];
    record.oldLength = fields[3];
    record.newLength = fields[4];
    record.offset = fields[5];
    record.writtenEnd = fields[6];
    record.prefixChecksum = fields[7];
    record.newChecksum = fields[8];
    record.path = body.substr(sizeof fields, fields[9]);
    record.oldBytes = body.substr(sizeof fields + fields[9]);
    if (record.offset > record.oldLength || record.offset > record.writtenEnd || record.writtenEnd > record.newLength ||
        record.offset + record.oldBytes.size() > record.oldLength)
        return std::nullopt;
    return record;
}

}  // namespace settings::durable
