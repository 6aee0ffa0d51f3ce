#pragma once

// What a transfer log saved after one complete upload must hold, as support
// reads it: the 64 frames exactly as the meter received them, slot 0 to 63
// in order, times that never go back, and a summary that says complete.

#include "engine/image.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Why the log's text falls short, or nothing. image is the 256 bytes the
// meter received.
inline QString transferLogFault(const QByteArray &log, const QByteArray &image)
{
    const QStringList lines = QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int slot = 0;
    qint64 before = -1;
    QString summary;
    for (const QString &line : lines) {
        bool isTime = false;
        const qint64 ms = line.section(QLatin1Char(' '), 0, 0).toLongLong(&isTime);
        if (isTime) {
            if (ms < before)
                return QStringLiteral("the time goes back at: %1").arg(line);
            before = ms;
        }
        const int at = line.indexOf(QStringLiteral("frame of slot "));
        if (at >= 0) {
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
