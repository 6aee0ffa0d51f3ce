/*
 * Converts between 8-bit strings and QString one unit at a time through the settings code page, so
 * the result has as many units as the input; isEncodable tells beforehand whether toBytes would
 * substitute.
 */
#include "ui/codepage.h"

#include "settings/codepage.h"

namespace ui {

QString fromBytes(const std::string &bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    // Where char is signed, byte 0xFE would otherwise reach the lookup as -2 instead of 254.
    for (char byte : bytes)
        text.append(QChar(settings::unicodeOf(static_cast<unsigned char>(byte))));
    return text;
}

std::string toBytes(const QString &text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar character : text)
        bytes += static_cast<char>(settings::byteOf(character.unicode()).value_or('?'));
    return bytes;
}

bool isEncodable(QChar character)
{
    return settings::byteOf(character.unicode()).has_value();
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
