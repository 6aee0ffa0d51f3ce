/*
 * Words the transfer log as plain text, from single records up to the whole log with its heading.
 * transferLogLine picks the words by the record's kind, with the small helpers naming directions,
 * discard reasons, port events and endings; transferLogText puts the heading first, then the
 * records, then the summary of an upload still running. The records hold data and the words are
 * chosen at each call, so a text made after a change of language is in the new one throughout.
 */
#include "session/logtext.h"

#include "serial/commportdriver.h"
#include "session/pathtext.h"
#include "text/version.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

// The words are in the transfer log window's translation context, where the
// window's own texts are too.

namespace session {

namespace {

// Summary leaves the switch by break and is worded at the end, as the last case of the other
// helpers here is; with no default, a compiler can warn of an enumerator without a case.
QString directionWord(engine::Direction direction)
{
    switch (direction) {
    case engine::Direction::Sent: return QCoreApplication::translate("ui::TransferLogWindow", "sent");
    case engine::Direction::Received: return QCoreApplication::translate("ui::TransferLogWindow", "received");
    case engine::Direction::Port: return QCoreApplication::translate("ui::TransferLogWindow", "port");
    case engine::Direction::Summary: break;
    }
    return QCoreApplication::translate("ui::TransferLogWindow", "upload");
}

QString reasonText(engine::Discard reason)
{
    switch (reason) {
    case engine::Discard::NotAnAcknowledgement:
        return QCoreApplication::translate("ui::TransferLogWindow", "not an acknowledgement");
    case engine::Discard::DamagedChecksum:
        return QCoreApplication::translate("ui::TransferLogWindow", "damaged checksum");
    case engine::Discard::EchoOfFrame: return QCoreApplication::translate("ui::TransferLogWindow", "echo of a frame");
    case engine::Discard::NoRoom:
        return QCoreApplication::translate("ui::TransferLogWindow", "no room in the receive buffer");
    case engine::Discard::HeldWhenAbandoned: break;
    }
    return QCoreApplication::translate("ui::TransferLogWindow", "held when the upload ended with its port");
}

QString portText(engine::PortEvent event)
{
    switch (event) {
    case engine::PortEvent::Opened: return QCoreApplication::translate("ui::TransferLogWindow", "opened");
    case engine::PortEvent::OpenFailed:
        return QCoreApplication::translate("ui::TransferLogWindow", "could not be opened");
    case engine::PortEvent::Lost: return QCoreApplication::translate("ui::TransferLogWindow", "lost");
    case engine::PortEvent::OpenedAgain: return QCoreApplication::translate("ui::TransferLogWindow", "opened again");
    case engine::PortEvent::Closed: break;
    }
    return QCoreApplication::translate("ui::TransferLogWindow", "closed");
}

// StillWaiting alone needs a number, the slot from the summary. It is filled in here, so the text
// returned has no marker left that the caller's own arg calls could fill by mistake.
QString endingText(const engine::UploadSummary &summary)
{
    switch (summary.ending) {
    case engine::Ending::Complete: return QCoreApplication::translate("ui::TransferLogWindow", "complete");
    case engine::Ending::StartedOver:
        return QCoreApplication::translate("ui::TransferLogWindow", "started over by Send");
    case engine::Ending::PortLost:
        return QCoreApplication::translate("ui::TransferLogWindow",
                                           "ended with its port (lost, closed or opened again)");
    case engine::Ending::StillWaiting: break;
    }
    return QCoreApplication::translate("ui::TransferLogWindow", "still waiting for the acknowledgement of slot %1")
        .arg(summary.lastSlot);
}

// The direction words padded to the longest, so that what follows them lines
// up in any language; counted in the language in effect now.
int directionWidth()
{
    int width = 0;
    // A new Direction must be added to this list too, or a longer word for it would push its lines
    // out of the column. In English the longest is "received" with 8 characters, so "sent" gets
    // four spaces after it.
    for (const auto direction :
         {engine::Direction::Sent, engine::Direction::Received, engine::Direction::Port, engine::Direction::Summary})
        width = std::max(width, static_cast<int>(directionWord(direction).size()));
    return width;
}

// What the port's owner said, in the language in effect now.
QString portWords(const engine::LogRecord &record)
{
    QStringList arguments;
    // The arguments are read as UTF-8 and keep their order, since the sentence refers to them by
    // position.
    for (const std::string &argument : record.arguments)
        arguments << QString::fromStdString(argument);
    return TCommPortDriver::say(record.text.c_str(), arguments);
}

// Gives the local time of day. The clock's ticks are first cut to milliseconds, the unit Qt takes,
// and the format then shows whole seconds.
QString timeOfDay(std::chrono::system_clock::time_point at)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

// A Start record returns its own line at once. The other kinds only set what, and share the last
// statement, which puts the time and the direction before it.
QString transferLogLine(const engine::LogRecord &record)
{
    // Made for any kind of record, though only frames, acknowledgements and discarded bytes show
    // it.
    const QString hex = QString::fromLatin1(engine::hexBytes(record.bytes));
    QString what;
    switch (record.kind) {
    case engine::LogRecord::Kind::Start:
        // A heading of its own: the times below count from it.
        if (record.file.empty())
            return QCoreApplication::translate("ui::TransferLogWindow", "upload %1 started at %2")
                .arg(record.upload)
                .arg(timeOfDay(record.timeOfDay));
        // The time and the path go in by one arg call, so a percent sign followed by a digit in a
        // file name is not taken for a marker.
        return QCoreApplication::translate("ui::TransferLogWindow", "upload %1 started at %2 with %3")
            .arg(record.upload)
            .arg(timeOfDay(record.timeOfDay), pathText(record.file));
    case engine::LogRecord::Kind::Frame:
        what = QCoreApplication::translate("ui::TransferLogWindow", "frame of slot %1: %2").arg(record.slot).arg(hex);
        break;
    case engine::LogRecord::Kind::Acknowledgement:
        what = QCoreApplication::translate("ui::TransferLogWindow", "acknowledgement: %1").arg(hex);
        break;
    case engine::LogRecord::Kind::Discarded:
        what = QCoreApplication::translate("ui::TransferLogWindow", "discarded, %1: %2")
                   .arg(reasonText(record.reason), hex);
        break;
    case engine::LogRecord::Kind::Port:
        // Without words from the port's owner the event stands alone, as in "lost"; with them it
        // comes first and they follow the colon.
        what = record.text.empty() ? portText(record.port)
                                   : QCoreApplication::translate("ui::TransferLogWindow", "%1: %2")
                                         .arg(portText(record.port), portWords(record));
        break;
    case engine::LogRecord::Kind::Summary: {
        const engine::UploadSummary &s = record.summary;
        // Each arg call fills the lowest marker left, so the order of the calls must follow the
        // numbers in the sentence: upload, ending, frames, acknowledgements, bytes, milliseconds.
        what =
            QCoreApplication::translate("ui::TransferLogWindow",
                                        "upload %1 %2: %3 frames sent, %4 acknowledgements, %5 bytes discarded, %6 ms")
                .arg(record.upload)
                .arg(endingText(s))
                .arg(s.framesSent)
                .arg(s.acknowledgements)
                .arg(s.bytesDiscarded)
                .arg(s.elapsedMs);
        break;
    }
    }
    // A width of 8 sets the time to the right, so 250 gets five spaces before it; the negative
    // width sets the direction word to the left and pads it after. The text in what goes in last,
    // so that nothing in it is searched for markers.
    return QCoreApplication::translate("ui::TransferLogWindow", "%1 ms  %2  %3")
        .arg(record.sinceSendMs, 8)
        .arg(directionWord(record.direction()), -directionWidth())
        .arg(what);
}

// Each of the three heading lines ends with a line break, so the caller can add the records
// directly. An empty file or port is shown as the word for none, and at comes from the caller, so
// the clock is not read here.
QString transferLogHeading(const engine::TransferLog &log, const QDateTime &at)
{
    const QString none = QCoreApplication::translate("ui::TransferLogWindow", "none");
    const QString file = log.fileInUse().empty() ? none : pathText(log.fileInUse());
    const QString port = log.portInUse().empty() ? none : QString::fromStdString(log.portInUse());
    return QCoreApplication::translate("ui::TransferLogWindow", "Velmora Downloader %1, transfer log of %2")
               .arg(QString::fromLatin1(text::kProgramVersion), at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) +
           u'\n' + QCoreApplication::translate("ui::TransferLogWindow", "file in use: %1").arg(file) + u'\n' +
           QCoreApplication::translate("ui::TransferLogWindow", "port in use: %1").arg(port) + u'\n';
}

QString transferLogText(const engine::TransferLog &log, const QDateTime &at)
{
    QString text = transferLogHeading(log, at);
    // Stands before the records because the dropped ones are earlier than those still kept; with
    // none dropped, the line is left out.
    if (log.dropped() > 0)
        text += QCoreApplication::translate("ui::TransferLogWindow", "(%1 earlier records are no longer kept)")
                    .arg(log.dropped()) +
                u'\n';
    for (const engine::LogRecord &record : log.records())
        text += transferLogLine(record) + u'\n';
    // The log hands this summary over apart from its records, and only when there is one. It goes
    // last and through the same function, so it reads like a stored summary.
    if (const std::optional<engine::LogRecord> running = log.runningSummary())
        text += transferLogLine(*running) + u'\n';
    return text;
}

}  // namespace session
