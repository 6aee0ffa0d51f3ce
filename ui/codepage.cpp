#include "ui/codepage.h"

#include <array>

namespace ui {

namespace {

// 0x80 to 0x9F; unassigned bytes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
};

char16_t toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    switch (byte) {  // where the Turkish page departs from Latin-1
    case 0xD0: return 0x011E;
    case 0xDD: return 0x0130;
    case 0xDE: return 0x015E;
    case 0xF0: return 0x011F;
    case 0xFD: return 0x0131;
    case 0xFE: return 0x015F;
    default: return byte;
    }
}

struct ReverseTable {
    std::array<char16_t, 256> unicode{};
    ReverseTable()
    {
        for (int byte = 0; byte < 256; ++byte)
            unicode[static_cast<std::size_t>(byte)] = toUnicode(static_cast<unsigned char>(byte));
    }
    int byteFor(char16_t character) const
    {
        for (int byte = 0; byte < 256; ++byte) {
            if (unicode[static_cast<std::size_t>(byte)] == character)
                return byte;
        }
        return -1;
    }
};

const ReverseTable &table()
{
    static const ReverseTable instance;
    return instance;
}

}  // namespace

QString fromBytes(const std::string &bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char byte : bytes)
        text.append(QChar(toUnicode(static_cast<unsigned char>(byte))));
    return text;
}

std::string toBytes(const QString &text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar character : text) {
        const int byte = table().byteFor(character.unicode());
        bytes += static_cast<char>(byte < 0 ? '?' : byte);
    }
    return bytes;
}

bool isEncodable(QChar character)
{
    return table().byteFor(character.unicode()) >= 0;
}

bool isEncodable(const QString &text)
{
    for (QChar character : text) {
        if (!isEncodable(character))
            return false;
    }
    return true;
}

}  // namespace ui
