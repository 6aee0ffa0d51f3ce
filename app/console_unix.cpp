#include "console.h"

#include <QByteArray>

namespace app {

namespace {

// How many bytes the well-formed UTF-8 character at the start of bytes takes;
// 0 when it is not one.
std::size_t utf8Length(const unsigned char *bytes, std::size_t left)
{
    const unsigned char lead = bytes[0];
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (length > left || bytes[1] < low || bytes[1] > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// A byte that is no part of a UTF-8 character stands for itself as one of
// these, which no decoded text holds: a low surrogate without its pair.
constexpr char16_t kByteMarks = 0xDC00;

bool isByteMark(const QString &text, qsizetype at)
{
    const char16_t unit = text.at(at).unicode();
    return unit >= kByteMarks + 0x80 && unit <= kByteMarks + 0xFF &&
           (at == 0 || !text.at(at - 1).isHighSurrogate());
}

}  // namespace

QStringList programArguments(int argc, char *argv[])
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int index = 0; index < argc; ++index) {
        // Names on Linux are bytes: a file named on an 8-bit system keeps
        // its bytes through the text, so that argumentPath finds it.
        const QByteArray bytes(argv[index]);
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        const auto size = static_cast<std::size_t>(bytes.size());
        QString text;
        std::size_t run = 0;  // where the UTF-8 not yet taken begins
        for (std::size_t at = 0; at < size;) {
            const std::size_t length = utf8Length(data + at, size - at);
            if (length > 0) {
                at += length;
                continue;
            }
            text += QString::fromUtf8(bytes.constData() + run, static_cast<qsizetype>(at - run));
            text += QChar(static_cast<char16_t>(kByteMarks + data[at]));
            run = ++at;
        }
        text += QString::fromUtf8(bytes.constData() + run, static_cast<qsizetype>(size - run));
        arguments.append(text);
    }
    return arguments;
}

std::filesystem::path argumentPath(const QString &argument)
{
    std::string bytes;
    qsizetype run = 0;
    for (qsizetype at = 0; at < argument.size(); ++at) {
        if (!isByteMark(argument, at))
            continue;
        bytes += argument.mid(run, at - run).toStdString();
        bytes += static_cast<char>(argument.at(at).unicode() - kByteMarks);
        run = at + 1;
    }
    bytes += argument.mid(run).toStdString();
    return std::filesystem::path(bytes);
}

void attachToParentConsole() {}

}  // namespace app
