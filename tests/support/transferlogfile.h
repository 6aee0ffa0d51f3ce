#pragma once

// What a transfer log saved after one complete upload must hold, as support
// reads it: at the top the program's version with the date and time, the
// file in use and the port in use; the upload's heading with its time of day
// and the file it sent; the 64 frames exactly as the meter received them,
// slot 0 to 63 in order, times that never go back, and a summary that says
// complete.

#include "engine/image.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>

// What the top of the log and the upload's heading must name; a part left
// empty is only looked for, not compared.
struct TransferLogNames {
    QString fileInUse;
    QString port;  // "COM1 (/dev/ttyUSB0)"
};

// Why the log's text falls short, or nothing. image is the 256 bytes the
// meter received.
inline QString transferLogFault(const QByteArray &log, const QByteArray &image, const TransferLogNames &names = {})
{
    const QStringList lines = QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 3)
        return QStringLiteral("no heading: %1").arg(QString::fromUtf8(log));
    static const QRegularExpression version(QStringLiteral(
        "^Velmora Downloader \\d+\\.\\d+\\S*, transfer log of \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (!version.match(lines.at(0)).hasMatch())
        return QStringLiteral("the first line does not name the version and the time: %1").arg(lines.at(0));
    const auto named = [](const QString &line, const QString &label, const QString &name) {
        return line.startsWith(label) && line.size() > label.size() && (name.isEmpty() || line == label + name);
    };
    if (!named(lines.at(1), QStringLiteral("file in use: "), names.fileInUse))
        return QStringLiteral("the second line does not name the file in use %1: %2").arg(names.fileInUse, lines.at(1));
    if (!named(lines.at(2), QStringLiteral("port in use: "), names.port))
        return QStringLiteral("the third line does not name the port %1: %2").arg(names.port, lines.at(2));
    static const QRegularExpression heading(
        QStringLiteral("^upload (\\d+) started at \\d{2}:\\d{2}:\\d{2} with (.+)$"));
    int headings = 0;
    int slot = 0;
    qint64 before = -1;
    QString summary;
    for (const QString &line : lines.mid(3)) {
        if (const QRegularExpressionMatch match = heading.match(line); match.hasMatch()) {
            if (slot != 0 || match.captured(1) != QStringLiteral("1") ||
                (!names.fileInUse.isEmpty() && match.captured(2) != names.fileInUse))
                return QStringLiteral("a heading out of place, or of another file: %1").arg(line);
            ++headings;
            before = -1;  // the times count from the heading
            continue;
        }
        bool isTime = false;
        const qint64 ms = line.section(QLatin1Char(' '), 0, 0).toLongLong(&isTime);
        if (isTime) {
            if (ms < before)
                return QStringLiteral("the time goes back at: %1").arg(line);
            before = ms;
        }
        const int at = line.indexOf(QStringLiteral("frame of slot "));
        if (at >= 0) {
            if (headings != 1)
                return QStringLiteral("a frame without the upload's heading before it: %1").arg(line);
            if (line.mid(at).section(QLatin1Char(':'), 0, 0) != QStringLiteral("frame of slot %1").arg(slot))
                return QStringLiteral("slot %1 expected at: %2").arg(slot).arg(line);
            engine::Slot bytes{};
            for (int index = 0; index < engine::kSlotSize; ++index)
                bytes[static_cast<std::size_t>(index)] =
                    static_cast<std::uint8_t>(image.at(slot * engine::kSlotSize + index));
            QStringList hex;
            for (const std::uint8_t byte : engine::UploadFrame(slot, bytes))
                hex << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
            if (!line.trimmed().endsWith(hex.join(QLatin1Char(' '))))
                return QStringLiteral("slot %1 should carry %2: %3").arg(slot).arg(hex.join(QLatin1Char(' ')), line);
            ++slot;
        }
        if (line.contains(QStringLiteral("frames sent")))
            summary = line;
    }
    if (slot != 64)
        return QStringLiteral("%1 frame lines, not 64").arg(slot);
    if (!summary.contains(QStringLiteral("64 frames sent, 64 acknowledgements")) ||
        !summary.contains(QStringLiteral("complete")))
        return QStringLiteral("the summary says: %1").arg(summary);
    return {};
}
