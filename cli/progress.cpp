#include "cli/progress.h"

#include "engine/image.h"
#include "session/statustext.h"

#include <QCoreApplication>

namespace cli {

namespace {

constexpr int kBarWidth = 32;
// Plain lines say every this many slots, so that a pipe gets a few lines.
constexpr int kSlotsPerLine = 16;

}  // namespace

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

Progress::Progress(std::FILE *stream, bool terminal, bool quiet, bool brief)
    : stream_(stream), terminal_(terminal), quiet_(quiet), brief_(brief && !terminal)
{
}

void Progress::started(const QString &what)
{
    if (!quiet_ && !brief_)
        line(what);
}

void Progress::slotSent(int slot, std::int64_t elapsedMs)
{
    if (quiet_)
        return;
    if (terminal_) {
        const int filled = (slot + 1) * kBarWidth / engine::kSlotCount;
        const QString bar = QString(filled, u'#') + QString(kBarWidth - filled, u'.');
        redraw(
            QCoreApplication::translate("cli", "slot %1 of 63 [%2] %3 s").arg(slot, 2).arg(bar).arg(elapsedMs / 1000));
        return;
    }
    if (!brief_ && slot > 0 && slot % kSlotsPerLine == 0)
        line(session::sendingSlotText(slot));
}

void Progress::stalled(const engine::Stall &stall)
{
    if (quiet_)
        return;
    if (terminal_)
        redraw(session::stallText(stall, session::StallAdvice::CheckTheLine));
    else
        line(session::stallText(stall, session::StallAdvice::CheckTheLine));
}

void Progress::ended(const QString &text, bool error)
{
    if (quiet_ && !error)
        return;
    line(error ? QStringLiteral("velmora-cli: %1").arg(text) : text);
}

void Progress::redraw(const QString &text)
{
    // Spaces wipe what a longer line before left.
    const qsizetype width = std::max(drawn_, text.size());
    print(stream_, u'\r' + text.leftJustified(width));
    drawn_ = text.size();
}

void Progress::line(const QString &text)
{
    if (drawn_ > 0) {
        // The line drawn in place stays, and the new one goes below it.
        print(stream_, QStringLiteral("\n"));
        drawn_ = 0;
    }
    print(stream_, text + u'\n');
}

}  // namespace cli
