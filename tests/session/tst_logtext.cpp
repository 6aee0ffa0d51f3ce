// The transfer log's text, which the window shows and saves and the console
// program writes: its heading, its lines, and the same in Turkish.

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
    // Declared before log, so it has its value by the time the log can call the clock. The lambda
    // holds this: a copied or moved Recorded would have a log that still reads the first one's
    // now.
    TransferLog::Clock::time_point now{};
    TransferLog log{[this] { return now; }};

    // Tells four uploads: the first sends slots 0 and 1 and is abandoned, the second completes,
    // the third is started over, and the fourth is left waiting. The tests below count on this
    // order, since windowsFormat checks the first seven lines and the last one.
    Recorded()
    {
        const std::vector<std::uint8_t> frame{0xFA, 0x10, 0x00, 0x2E, 0x8F, 0x5F, 0x7C, 0x92};
        const std::vector<std::uint8_t> ack{0xFA, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11};
        log.portEvent(PortEvent::Opened, "open at 9600 baud");
        log.started();
        log.frameSent(0, frame);
        // Moves the clock on after the frame of slot 0, so what is received next is shown at 50
        // ms.
        now += std::chrono::milliseconds(50);
        log.discarded(std::vector<std::uint8_t>{0x00, 0x55}, Discard::NotAnAcknowledgement);
        log.discarded(std::vector<std::uint8_t>{0xFA, 0x11, 0x00}, Discard::DamagedChecksum);
        log.discarded(frame, Discard::EchoOfFrame);
        log.discarded(std::vector<std::uint8_t>(100, 0xAA), Discard::NoRoom);
        log.acknowledged(ack);
        log.frameSent(1, frame);
        // The clock's last move. Uploads 2 to 4 pass without time going by, which is why the last
        // line in windowsFormat ends in 0 ms.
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
    recorded.log.setFileInUse(std::filesystem::path("/data") / "site.dat");
    // The heading's date is handed in and the times in the lines come from Recorded's clock, so
    // whole lines can be compared.
    recorded.log.setPortInUse("COM1 (/dev/ttyUSB0)");
    const QString text =
        session::transferLogText(recorded.log, QDateTime(QDate(2027, 1, 4), QTime(9, 15, 30)));
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.at(0), QStringLiteral("Velmora Downloader 2.1, transfer log of 2027-01-04 09:15:30"));
    QCOMPARE(lines.at(1), QStringLiteral("file in use: ") + QDir::toNativeSeparators(QStringLiteral("/data/site.dat")));
    QCOMPARE(lines.at(2), QStringLiteral("port in use: COM1 (/dev/ttyUSB0)"));
    QCOMPARE(lines.at(3), QStringLiteral("       0 ms  port      opened: open at 9600 baud"));
    // Only the beginning is compared, as the start time that follows is not fixed by this test.
    QVERIFY2(lines.at(4).startsWith(QStringLiteral("upload 1 started at ")), qPrintable(lines.at(4)));
    QCOMPARE(lines.at(5), QStringLiteral("       0 ms  sent      frame of slot 0: FA 10 00 2E 8F 5F 7C 92"));
    QCOMPARE(lines.at(6), QStringLiteral("      50 ms  received  discarded, not an acknowledgement: 00 55"));
    // The counts are upload 4's alone: one frame and no discarded bytes, though upload 1 discarded
    // plenty. The closing newline belongs to the text.
    QVERIFY(text.endsWith(QStringLiteral("upload    upload 4 still waiting for the acknowledgement of slot 0: 1 "
                                         "frames sent, 0 acknowledgements, 0 bytes discarded, 0 ms\n")));
}

void TestLogText::sameLinesAsTheWindow()
{
    Recorded recorded;
    const QDateTime at = QDateTime::currentDateTime();
    // Drops the first line, which holds the time the text was made; the window's and this test's
    // may differ by a second.
    const auto withoutTime = [](QString text) { return text.section(u'\n', 1); };
    ui::TransferLogWindow window(recorded.log);
    QCOMPARE(withoutTime(window.text()), withoutTime(session::transferLogText(recorded.log, at)));

    // With records dropped by the bound, the text says so after its heading.
    recorded.log.setBound(5);
    // section(u'\n', 3) skips the three heading lines: title, file and port. The number is asked
    // of the log after the bound is set, so it stays right when Recorded gains records.
    QVERIFY(session::transferLogText(recorded.log, at)
                .section(u'\n', 3)
                .startsWith(QStringLiteral("(%1 earlier records are no longer kept)\n")
                                .arg(recorded.log.dropped())));
    // The same window is asked again, so it has to follow a log that changed after it was opened.
    QCOMPARE(withoutTime(window.text()), withoutTime(session::transferLogText(recorded.log, at)));
}

void TestLogText::sameLinesInTurkish()
{
    QTranslator turkish;
    QVERIFY(turkish.load(QStringLiteral(":/i18n/velmora_tr.qm")));
    // If a check below fails, the function returns before removeTranslator; the QTranslator's
    // destructor then takes it out of the application.
    QCoreApplication::installTranslator(&turkish);
    Recorded recorded;
    for (const LogRecord &record : recorded.log.records()) {
        if (record.kind != LogRecord::Kind::Frame)
            continue;
        // The window counts its column once per run, so only the words are compared here.
        QVERIFY(session::transferLogLine(record).endsWith(QStringLiteral(": FA 10 00 2E 8F 5F 7C 92")));
        // The line must not hold the English words, which shows that a translation was found. The
        // bytes checked above stay the same in either language, and Recorded sends the same frame
        // each time.
        QVERIFY2(!session::transferLogLine(record).contains(QStringLiteral("frame of slot")),
                 qPrintable(session::transferLogLine(record)));
    }
    QCoreApplication::removeTranslator(&turkish);
}

// sameLinesAsTheWindow makes a window, so this needs a GUI application object; the guiless main
// would make only a QCoreApplication.
QTEST_MAIN(TestLogText)
#include "tst_logtext.moc"
