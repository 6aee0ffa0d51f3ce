// The transfer log's text written by the session library is the window's,
// line for line, and in Turkish in the window's Turkish.

#include "session/logtext.h"
#include "ui/transferlogwindow.h"

#include <QApplication>
#include <QTranslator>
#include <QtTest>

#include <cstdint>
#include <vector>

using namespace engine;

namespace {

// One record of every kind, told to a log on a clock the test moves.
struct Recorded {
    TransferLog::Clock::time_point now{};
    TransferLog log{[this] { return now; }};

    Recorded()
    {
        const std::vector<std::uint8_t> frame{0xFA, 0x10, 0x00, 0x2E, 0x8F, 0x5F, 0x7C, 0x92};
        const std::vector<std::uint8_t> ack{0xFA, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11};
        log.portEvent(PortEvent::Opened, "open at 9600 baud");
        log.started();
        log.frameSent(0, frame);
        now += std::chrono::milliseconds(50);
        log.discarded(std::vector<std::uint8_t>{0x00, 0x55}, Discard::NotAnAcknowledgement);
        log.discarded(std::vector<std::uint8_t>{0xFA, 0x11, 0x00}, Discard::DamagedChecksum);
        log.discarded(frame, Discard::EchoOfFrame);
        log.discarded(std::vector<std::uint8_t>(100, 0xAA), Discard::NoRoom);
        log.acknowledged(ack);
        log.frameSent(1, frame);
        now += std::chrono::milliseconds(12345);
        log.portEvent(PortEvent::Lost, "connection lost (the device was unplugged or closed)");
        log.discarded(std::vector<std::uint8_t>{0xFA}, Discard::HeldWhenAbandoned);
        log.abandoned();
        log.portEvent(PortEvent::OpenedAgain, "");
        log.portEvent(PortEvent::OpenFailed, "no such device");
        log.started();
        log.frameSent(0, frame);
        log.acknowledged(ack);
        log.completed();
        log.started();
        log.frameSent(0, frame);
        log.started();  // started over
        log.portEvent(PortEvent::Closed, "closed");
        log.frameSent(0, frame);  // still waiting at the end
    }
};

}  // namespace

class TestLogText : public QObject {
    Q_OBJECT
private slots:
    void windowsFormat();
    void sameLinesAsTheWindow();
    void sameLinesInTurkish();
};

void TestLogText::windowsFormat()
{
    Recorded recorded;
    const QStringList lines = session::transferLogText(recorded.log).split(u'\n');
    QCOMPARE(lines.at(0), QStringLiteral("       0 ms  port      opened: open at 9600 baud"));
    QCOMPARE(lines.at(1), QStringLiteral("       0 ms  sent      frame of slot 0: FA 10 00 2E 8F 5F 7C 92"));
    QCOMPARE(lines.at(2), QStringLiteral("      50 ms  received  discarded, not an acknowledgement: 00 55"));
    QVERIFY(session::transferLogText(recorded.log)
                .endsWith(QStringLiteral(
                    "upload    upload 4 still waiting for the acknowledgement of slot 0: 1 frames sent, 0 "
                    "acknowledgements, 0 bytes discarded, 0 ms\n")));
}

void TestLogText::sameLinesAsTheWindow()
{
    Recorded recorded;
    QCOMPARE(recorded.log.records().size(), std::size_t(20));
    for (const LogRecord &record : recorded.log.records())
        QCOMPARE(session::transferLogLine(record), ui::transferLogLine(record));
    ui::TransferLogWindow window(recorded.log);
    QCOMPARE(session::transferLogText(recorded.log), window.text());

    // With records dropped by the bound, the text says so first, as the window's does.
    recorded.log.setBound(5);
    QVERIFY(
        session::transferLogText(recorded.log).startsWith(QStringLiteral("(15 earlier records are no longer kept)\n")));
    QCOMPARE(session::transferLogText(recorded.log), window.text());
}

void TestLogText::sameLinesInTurkish()
{
    QTranslator turkish;
    QVERIFY(turkish.load(QStringLiteral(":/i18n/velmora_tr.qm")));
    QCoreApplication::installTranslator(&turkish);
    Recorded recorded;
    for (const LogRecord &record : recorded.log.records()) {
        if (record.kind != LogRecord::Kind::Frame)
            continue;
        // The window counts its column once per run, so only the words are compared here.
        QVERIFY(session::transferLogLine(record).endsWith(QStringLiteral(": FA 10 00 2E 8F 5F 7C 92")));
        QVERIFY2(!session::transferLogLine(record).contains(QStringLiteral("frame of slot")),
                 qPrintable(session::transferLogLine(record)));
    }
    QCoreApplication::removeTranslator(&turkish);
}

QTEST_MAIN(TestLogText)
#include "tst_logtext.moc"
