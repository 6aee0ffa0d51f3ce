#include "session/logtext.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace session {

namespace {

// The window's transfer log says these; they are translated once, for both.
QString tr(const char *text)
{
    return QCoreApplication::translate("ui::TransferLogWindow", text);
}

QString directionWord(engine::Direction direction)
{
    switch (direction) {
    case engine::Direction::Sent: return tr("sent");
    case engine::Direction::Received: return tr("received");
    case engine::Direction::Port: return tr("port");
    case engine::Direction::Summary: break;
    }
    return tr("upload");
}

QString reasonText(engine::Discard reason)
{
    switch (reason) {
    case engine::Discard::NotAnAcknowledgement: return tr("not an acknowledgement");
    case engine::Discard::DamagedChecksum: return tr("damaged checksum");
    case engine::Discard::EchoOfFrame: return tr("echo of a frame");
    case engine::Discard::NoRoom: return tr("no room in the receive buffer");
    case engine::Discard::HeldWhenAbandoned: break;
    }
    return tr("held when the upload ended with its port");
}

QString portText(engine::PortEvent event)
{
    switch (event) {
    case engine::PortEvent::Opened: return tr("opened");
    case engine::PortEvent::OpenFailed: return tr("could not be opened");
    case engine::PortEvent::Lost: return tr("lost");
    case engine::PortEvent::OpenedAgain: return tr("opened again");
    case engine::PortEvent::Closed: break;
    }
    return tr("closed");
}

QString endingText(const engine::UploadSummary &summary)
{
    switch (summary.ending) {
    case engine::Ending::Complete: return tr("complete");
    case engine::Ending::StartedOver: return tr("started over by Send");
    case engine::Ending::PortLost: return tr("ended with its port (lost, closed or opened again)");
    case engine::Ending::StillWaiting: break;
    }
    return tr("still waiting for the acknowledgement of slot %1").arg(summary.lastSlot);
}

// The direction words padded to the longest, so that what follows them lines
// up in any language; counted in the language in effect now.
int directionWidth()
{
    int width = 0;
    for (const auto direction :
         {engine::Direction::Sent, engine::Direction::Received, engine::Direction::Port, engine::Direction::Summary})
        width = std::max(width, static_cast<int>(directionWord(direction).size()));
    return width;
}

}  // namespace

QString transferLogLine(const engine::LogRecord &record)
{
    const QString hex = QString::fromLatin1(engine::hexBytes(record.bytes));
    QString what;
    switch (record.kind) {
    case engine::LogRecord::Kind::Frame: what = tr("frame of slot %1: %2").arg(record.slot).arg(hex); break;
    case engine::LogRecord::Kind::Acknowledgement: what = tr("acknowledgement: %1").arg(hex); break;
    case engine::LogRecord::Kind::Discarded: what = tr("discarded, %1: %2").arg(reasonText(record.reason), hex); break;
    case engine::LogRecord::Kind::Port:
        what = record.text.empty() ? portText(record.port)
                                   : tr("%1: %2").arg(portText(record.port), QString::fromStdString(record.text));
        break;
    case engine::LogRecord::Kind::Summary: {
        const engine::UploadSummary &s = record.summary;
        what = tr("upload %1 %2: %3 frames sent, %4 acknowledgements, %5 bytes discarded, %6 ms")
                   .arg(record.upload)
                   .arg(endingText(s))
                   .arg(s.framesSent)
                   .arg(s.acknowledgements)
                   .arg(s.bytesDiscarded)
                   .arg(s.elapsedMs);
        break;
    }
    }
    return tr("%1 ms  %2  %3")
        .arg(record.sinceSendMs, 8)
        .arg(directionWord(record.direction()), -directionWidth())
        .arg(what);
}

QString transferLogText(const engine::TransferLog &log)
{
    QString text;
    if (log.dropped() > 0)
        text += tr("(%1 earlier records are no longer kept)").arg(log.dropped()) + u'\n';
    for (const engine::LogRecord &record : log.records())
        text += transferLogLine(record) + u'\n';
    if (const std::optional<engine::LogRecord> running = log.runningSummary())
        text += transferLogLine(*running) + u'\n';
    return text;
}

}  // namespace session
