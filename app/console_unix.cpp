#include "console.h"

#include "text/utf8.h"

#include <QByteArray>

#include <string_view>

namespace app {

namespace {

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
            const std::size_t length = text::utf8Length(std::string_view(bytes.constData() + at, size - at));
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
