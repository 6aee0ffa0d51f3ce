/*
 * Carries out the program's commands: each reads what its options name, prints its result to
 * standard output and returns an exit code. The commands that take a configuration file open it
 * first and end with kRefused when it cannot be read; sending and printing frames also refuse
 * values that fail the checks, while showing a file skips those checks. Sending is the one command
 * that runs an event loop: Sender reacts to the upload's signals, a poll timer, Enter and
 * interrupts, and moves from meter to meter until it leaves the loop with the exit code. Progress
 * and errors go to standard error, so standard output can be piped.
 */
#include "cli/commands.h"

#include "cli/exitcodes.h"
#include "cli/fileaccess.h"
#include "cli/progress.h"
#include "cli/sheetcommand.h"
#include "cli/system.h"
#include "engine/image.h"
#include "engine/transferlog.h"
#include "serial/commportdriver.h"
#include "serial/portinfo.h"
#include "session/checks.h"
#include "session/configdat.h"
#include "session/configlocation.h"
#include "session/logtext.h"
#include "session/pathtext.h"
#include "session/messages.h"
#include "session/portchoice.h"
#include "session/statustext.h"
#include "session/upload.h"
#include "settings/codepage.h"
#include "settings/error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace cli {

namespace {

void output(const QString &text)
{
    print(stdout, text);
}

// Compact JSON has no line breaks, so each document is one line, and a repeated send gives one
// line per meter.
void outputJson(const QJsonDocument &document)
{
    std::fputs(document.toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    // Into a pipe, stdout is buffered in blocks: without the flush a meter's line could stay
    // unseen while the run waits for the next meter.
    std::fflush(stdout);
}

// The program's 8-bit text as characters, as the window shows it.
QString fromBytes(const std::string &bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    // Where char is signed the byte 0xE9 reads as -23; the cast makes it 233, its place in the
    // code page.
    for (const char byte : bytes)
        text += QChar(settings::unicodeOf(static_cast<unsigned char>(byte)));
    return text;
}

// The configuration, when Send would send it; else every problem said and nothing.
std::optional<engine::Configuration> openChecked(const QString &file)
{
    // openFile has already said why a file cannot be read, so the empty result is passed on
    // without a second message.
    const std::optional<engine::Configuration> config = openFile(file);
    if (!config)
        return std::nullopt;
    const session::CheckResult checked = session::checkConfiguration(*config);
    if (checked.passed())
        return config;
    for (const QString &problem : session::problemTexts(checked))
        error(QCoreApplication::translate("cli", "%1: nothing was sent: %2")
                  .arg(QDir::toNativeSeparators(file), problem));
    return std::nullopt;
}

// Fixed words for the JSON output, left untranslated so that a script reads the same value in
// every language; toneText gives the translated ones. The switch has no default, which lets a
// compiler warn when a mode is added, and Off shares the final return.
QString toneKey(engine::Tone22k mode)
{
    switch (mode) {
    case engine::Tone22k::On: return QStringLiteral("on");
    case engine::Tone22k::Auto: return QStringLiteral("auto");
    case engine::Tone22k::Off: break;
    }
    return QStringLiteral("off");
}

QString toneText(engine::Tone22k mode)
{
    switch (mode) {
    case engine::Tone22k::On: return QCoreApplication::translate("cli", "on");
    case engine::Tone22k::Auto: return QCoreApplication::translate("cli", "auto");
    case engine::Tone22k::Off: break;
    }
    return QCoreApplication::translate("cli", "off");
}

// The "result" value of the JSON line, untranslated for the same reason as toneKey. A new result
// needs a case here, in exitCodeOf, in endText and in the list of summaryText.
QString resultKey(session::Upload::Result result)
{
    switch (result) {
    case session::Upload::Result::Complete: return QStringLiteral("complete");
    case session::Upload::Result::NoAnswer: return QStringLiteral("no answer");
    case session::Upload::Result::PortLost: return QStringLiteral("port lost");
    case session::Upload::Result::PortNotOpened: return QStringLiteral("port not opened");
    case session::Upload::Result::Interrupted: break;
    }
    return QStringLiteral("interrupted");
}

// Interrupted leaves the switch and shares the last return, so a value outside the enumeration
// would also end as kInterrupted.
int exitCodeOf(session::Upload::Result result)
{
    switch (result) {
    case session::Upload::Result::Complete: return kDone;
    case session::Upload::Result::NoAnswer: return kNoAnswer;
    case session::Upload::Result::PortLost: return kPortLost;
    case session::Upload::Result::PortNotOpened: return kPortNotOpened;
    case session::Upload::Result::Interrupted: break;
    }
    return kInterrupted;
}

// A choice with an entry above 0 shows its port name and device, as in "COM3 (/dev/ttyUSB0)";
// otherwise the device stands alone. Giving both texts to one arg() call replaces them in a single
// pass, so a percent sign in the first is not taken for a placeholder.
QString describedPort(const session::PortChoice &choice)
{
    return choice.entry > 0 ? QStringLiteral("%1 (%2)").arg(choice.port, choice.device) : choice.device;
}

// Asks for the ports at the moment of the call, so a message about a port that did not open lists
// what is there at that time.
QString presentPortsText()
{
    QStringList names;
    for (const serial::PortInfo &port : serial::presentPorts())
        names << (port.description.isEmpty() ? port.device
                                             : QStringLiteral("%1 (%2)").arg(port.device, port.description));
    if (names.isEmpty())
        return QCoreApplication::translate("cli", "no serial port is present");
    return QCoreApplication::translate("cli", "present: %1").arg(names.join(QStringLiteral(", ")));
}

// "2027-01-04T10:35:31.092+01:00": the offset always written out, "+00:00" in UTC too.
QString isoWithOffset(const QDateTime &at)
{
    const int offset = at.offsetFromUtc();
    // Hours and minutes come from the absolute offset, and the sign is written once in front:
    // -12600 seconds give 210 minutes, so "-03:30". Dividing the negative number would put a minus
    // into both fields.
    const int minutes = std::abs(offset) / 60;
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool writeLog(const QString &path, const engine::TransferLog &log)
{
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a log already
    // at this path survives a failed or short write.
    QSaveFile file(path);
    const QByteArray bytes = session::transferLogText(log).toUtf8();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    error(QCoreApplication::translate("cli", "the transfer log was not written to %1: %2")
              .arg(QDir::toNativeSeparators(path), file.errorString()));
    return false;
}

// One upload, or with --repeat one per meter: each meter connected in turn
// to the same port, the next one taken when the port goes away and comes
// back, or on Enter at a terminal.
class Sender {
public:
    // The options are held by reference and must outlive the Sender; the configuration and the
    // port choice are copied. Sender is no QObject, so upload_ serves as the context of the
    // connections, and they end when it is destroyed.
    Sender(const Options &options, const engine::Configuration &config, const session::PortChoice &choice)
        : options_(options), config_(config), choice_(choice),
          progress_(stderr, isTerminal(stderr), options.quiet, options.repeat)
    {
        upload_.setTimeout(std::chrono::seconds(options.timeoutSeconds));
        QObject::connect(&upload_, &session::Upload::progress, &upload_,
                         [this](int slot) { progress_.slotSent(slot, upload_.summary().elapsedMs); });
        QObject::connect(&upload_, &session::Upload::stalled, &upload_,
                         [this](const engine::Stall &stall) { progress_.stalled(stall); });
        QObject::connect(&upload_, &session::Upload::finished, &upload_,
                         [this](session::Upload::Result result) { finished(result); });
        // Ten meters in a row cost about ten uploads: the next one is looked
        // for as soon as the last is done, and then on the component's poll.
        watch_.setInterval(TCommPortDriver::kPollIntervalMs);
        QObject::connect(&watch_, &QTimer::timeout, &upload_, [this] { lookForNextMeter(); });
    }

    // Returns when end() leaves the event loop, with the exit code given there.
    int run()
    {
        onInterrupt([this] { interrupt(); });
        // Queued, so that the first upload starts inside exec(). QCoreApplication::exit() has no
        // effect before the loop runs: an upload that failed at once would otherwise lose its exit
        // code and leave the loop running with nothing to do.
        QMetaObject::invokeMethod(
            &upload_, [this] { startUpload(); }, Qt::QueuedConnection);
        return QCoreApplication::exec();
    }

private:
    // Reached from the queued call in run(), from Enter and from the poll. The port is opened
    // afresh for each meter, and finished() closes it again.
    void startUpload()
    {
        // An interrupt may have ended the run while the queued first call was still pending.
        if (stopped_)
            return;
        // Cleared before anything else happens, so that neither Enter nor a further poll starts a
        // second upload on top of this one.
        waiting_ = false;
        watch_.stop();
        // Counted at the start, so a meter whose upload fails counts towards the number asked for
        // as well.
        ++meters_;
        port_.SetPortName(choice_.device);
        port_.Connect();
        // As the window does once the port is open.
        port_.SetDTR(true);
        // One moment kept in two forms: the text for the JSON line, the date and time for the
        // sheet.
        startedAt_ = QDateTime::currentDateTime();
        started_ = isoWithOffset(startedAt_);
        // Only the "sending" message depends on the port being open; start() is called either way,
        // and a port that did not open is told by the result in finished().
        if (port_.Connected())
            progress_.started(QCoreApplication::translate("cli", "sending %1 to %2")
                                  .arg(QDir::toNativeSeparators(options_.file), describedPort(choice_)));
        // A saved log names what was sent, and where, as the window's does.
        upload_.log().setFileInUse(nativePath(options_.file));
        upload_.log().setPortInUse(describedPort(choice_).toStdString());
        upload_.start(config_);
    }

    // The end of each upload, whatever its result: log, port, exit code, messages, JSON and sheet
    // in that order, then either the end of the run or the wait for another meter.
    void finished(session::Upload::Result result)
    {
        const engine::UploadSummary summary = upload_.summary();
        // Written before the port closes, as the window's Save after an upload.
        if (options_.log)
            writeLog(*options_.log, upload_.log());
        // Read before Disconnect(), since the end text is to quote the state in which the upload
        // left the port, not that of a port just closed.
        const QString portState = port_.StateText();
        port_.SetDTR(false);
        port_.Disconnect();
        // operator[] enters a missing result with 0, so the first of its kind becomes 1.
        ++counts_[result];
        // A later success does not clear an earlier failure, and the last failure wins: complete,
        // no answer, complete ends with kNoAnswer, which is 4.
        if (result != session::Upload::Result::Complete)
            exitCode_ = exitCodeOf(result);

        QString text = endText(result, summary, portState);
        // The meter's text goes in last, so a percent sign within it is not read as a placeholder.
        if (options_.repeat)
            text = QCoreApplication::translate("cli", "meter %1: %2").arg(meters_).arg(text);
        progress_.ended(text, result != session::Upload::Result::Complete);
        if (options_.json)
            printJson(result, summary);
        if (options_.sheet)
            writeSheetAfterUpload(*options_.sheet, options_.file, config_, result, summary, choice_.port,
                                  choice_.device, startedAt_);

        // Without --repeat the first result ends the run. With a count of 3, the third meter ends
        // it because meters_ is then 3; with no count it goes on until interrupted.
        if (!options_.repeat || result == session::Upload::Result::Interrupted ||
            (options_.count && meters_ >= *options_.count)) {
            end();
            return;
        }
        waitForNextMeter();
    }

    // The sentence for people, where resultKey has the word for scripts. portState has to be
    // passed in, because the port is closed by the time this is called.
    QString endText(session::Upload::Result result, const engine::UploadSummary &summary,
                    const QString &portState) const
    {
        const QString slot = QString::number(summary.lastSlot);
        switch (result) {
        case session::Upload::Result::Complete:
            // "download complete: 64 frames in 3200 ms", its first words the window's.
            return QCoreApplication::translate("cli", "%1: %2 frames in %3 ms")
                .arg(session::downloadCompleteText())
                .arg(summary.framesSent)
                .arg(summary.elapsedMs);
        case session::Upload::Result::NoAnswer:
            return QCoreApplication::translate(
                       "cli", "no answer from the meter for %1 s after the frame of slot %2: nothing more was sent")
                .arg(options_.timeoutSeconds)
                .arg(slot);
        case session::Upload::Result::PortLost:
            return QCoreApplication::translate("cli", "%1 was lost during the upload, after the frame of slot %2: %3")
                .arg(describedPort(choice_), slot, portState);
        case session::Upload::Result::PortNotOpened:
            return QCoreApplication::translate("cli", "%1 could not be opened: %2; %3")
                .arg(describedPort(choice_), portState, presentPortsText());
        case session::Upload::Result::Interrupted: break;
        }
        return QCoreApplication::translate(
                   "cli", "interrupted after the frame of slot %1: nothing more was sent, the port is closed")
            .arg(slot);
    }

    // Written for failed uploads too, so a script gets a line for every upload that ends.
    void printJson(session::Upload::Result result, const engine::UploadSummary &summary) const
    {
        QJsonObject object;
        // Absolute, so the line still names the file when read from another directory.
        object[QStringLiteral("file")] = QDir::toNativeSeparators(QFileInfo(options_.file).absoluteFilePath());
        object[QStringLiteral("port")] = choice_.port;
        object[QStringLiteral("device")] = choice_.device;
        object[QStringLiteral("started")] = started_;
        object[QStringLiteral("ms")] = static_cast<qint64>(summary.elapsedMs);
        object[QStringLiteral("frames")] = summary.framesSent;
        object[QStringLiteral("acknowledgements")] = summary.acknowledgements;
        object[QStringLiteral("discarded")] = static_cast<qint64>(summary.bytesDiscarded);
        object[QStringLiteral("result")] = resultKey(result);
        // A negative slot number becomes null here.
        object[QStringLiteral("slot")] = summary.lastSlot >= 0 ? QJsonValue(summary.lastSlot) : QJsonValue();
        outputJson(QJsonDocument(object));
    }

    void waitForNextMeter()
    {
        // From here on Enter may start an upload; startUpload() and interrupt() clear it again.
        waiting_ = true;
        // The meter just served is the one on the port until it goes away
        // or another one is there in its place.
        lastMeter_ = deviceIdentity(choice_.device);
        // If the device is already gone, as after a pulled cable, its absence has been seen, and
        // its return alone starts the next upload.
        sawGone_ = lastMeter_.isEmpty();
        if (!options_.quiet) {
            const QString port = describedPort(choice_);
            if (isTerminal(stdin))
                print(stderr, QCoreApplication::translate(
                                  "cli", "waiting for the next meter on %1: connect it, or press Enter (Ctrl+C ends)")
                                      .arg(port) +
                                  u'\n');
            else
                print(stderr,
                      QCoreApplication::translate("cli", "waiting for the next meter on %1 (Ctrl+C ends)").arg(port) +
                          u'\n');
        }
        // The handler is set once and serves every later wait. It stays in place during uploads,
        // where the test of waiting_ makes Enter do nothing.
        if (isTerminal(stdin) && !enterWatched_) {
            enterWatched_ = true;
            onEnter([this] {
                if (waiting_)
                    startUpload();
            });
        }
        // The timer is started before the first look, because that look may call startUpload(),
        // which stops it. The other way round it would keep polling during the upload.
        watch_.start();
        lookForNextMeter();
    }

    // An empty identity means no device is there. With meter A just served, A still there does
    // nothing; A, then nothing, then A again starts an upload; and so does B in A's place, even
    // when the change fell between two polls and no gap was seen.
    void lookForNextMeter()
    {
        const QString now = deviceIdentity(choice_.device);
        if (now.isEmpty()) {
            sawGone_ = true;
            return;
        }
        if (sawGone_ || now != lastMeter_)
            startUpload();
    }

    // Called on an interrupt, which can fall into an upload, between two meters or before the
    // first one.
    void interrupt()
    {
        // A running upload is only told to stop; the run then ends through finished() with the
        // result Interrupted, so the port is closed and the log written as usual.
        if (upload_.isRunning()) {
            upload_.interrupt();
            return;
        }
        // Between meters nothing runs, so nothing is interrupted: the run
        // ends here with what the meters so far came to. Before the first
        // upload has begun, nothing will.
        if (!stopped_ && (waiting_ || meters_ == 0)) {
            // Stopping while waiting keeps the code so far: after three complete meters it is 0. A
            // run stopped before its first upload gives kInterrupted.
            if (meters_ == 0)
                exitCode_ = kInterrupted;
            // Makes a startUpload() still in the queue return at once, and keeps a second
            // interrupt from ending the run twice.
            stopped_ = true;
            waiting_ = false;
            watch_.stop();
            end();
        }
    }

    // exit() only asks the loop to stop, and control comes back to the caller, so callers must do
    // nothing more after it.
    void end()
    {
        if (options_.repeat && !options_.quiet)
            print(stderr, summaryText() + u'\n');
        QCoreApplication::exit(exitCode_);
    }

    // "3 complete, 1 no answer": the meters served, by how each ended.
    QString summaryText() const
    {
        using Result = session::Upload::Result;
        QStringList parts;
        // The order is written out because a QHash has no fixed order of its own.
        for (const Result result :
             {Result::Complete, Result::NoAnswer, Result::PortLost, Result::PortNotOpened, Result::Interrupted}) {
            // value() gives 0 for a result that never occurred and, unlike operator[], adds no
            // entry.
            const int count = counts_.value(result);
            if (count == 0)
                continue;
            switch (result) {
            // %n is replaced by the count and also lets a translation choose its singular or
            // plural form.
            case Result::Complete: parts << QCoreApplication::translate("cli", "%n complete", nullptr, count); break;
            case Result::NoAnswer: parts << QCoreApplication::translate("cli", "%n no answer", nullptr, count); break;
            case Result::PortLost: parts << QCoreApplication::translate("cli", "%n port lost", nullptr, count); break;
            case Result::PortNotOpened:
                parts << QCoreApplication::translate("cli", "%n port not opened", nullptr, count);
                break;
            case Result::Interrupted:
                parts << QCoreApplication::translate("cli", "%n interrupted", nullptr, count);
                break;
            }
        }
        // The case of a run interrupted before its first upload ended.
        if (parts.isEmpty())
            return QCoreApplication::translate("cli", "no meter was served");
        return parts.join(QStringLiteral(", "));
    }

    const Options &options_;
    const engine::Configuration config_;
    const session::PortChoice choice_;
    // Must stay declared before upload_, which is built on it: members are created in this order
    // and destroyed in reverse, so the port outlives the upload.
    TCommPortDriver port_;
    session::Upload upload_{port_};
    Progress progress_;
    QTimer watch_;
    QString started_;
    QDateTime startedAt_;
    // Uploads begun, the running one included.
    int meters_ = 0;
    QHash<session::Upload::Result, int> counts_;
    // kDone until an upload fails or the run is interrupted before the first.
    int exitCode_ = kDone;
    // True only between two meters, while Enter or the poll may start the next upload.
    bool waiting_ = false;
    bool stopped_ = false;
    // Whether the device has been absent since the last upload ended.
    bool sawGone_ = false;
    bool enterWatched_ = false;
    // Identity of the device when the wait began; empty if it was already gone.
    QString lastMeter_;
};

}  // namespace

session::ConfigDat::Loaded loadConfigDat()
{
    try {
        // Finding the path and loading both stand inside the try, so a settings::Error from either
        // leads to the defaults.
        return session::ConfigDat(session::configDatPath()).load();
    } catch (const settings::Error &) {
        // A program that cannot tell where it is has the defaults; a device
        // named on the command line opens all the same.
        session::ConfigDat::Loaded defaults;
        // Ports are numbered from 1, so the loop runs up to and including kPortCount.
        for (int n = 1; n <= settings::kPortCount; ++n)
            defaults.portMap[n] = settings::defaultDevicePath(n);
        return defaults;
    }
}

// The file is checked before a port is chosen, so a refused configuration never touches the port.
int runSend(const Options &options, const session::ConfigDat::Loaded &configDat)
{
    const std::optional<engine::Configuration> config = openChecked(options.file);
    if (!config)
        return kRefused;
    Sender sender(options, *config, session::choosePort(options.port, configDat));
    return sender.run();
}

int runCheck(const Options &options)
{
    // Uses openFile rather than openChecked, whose messages say that nothing was sent; here each
    // problem is told without those words.
    const std::optional<engine::Configuration> config = openFile(options.file);
    if (!config)
        return kRefused;
    const QStringList problems = session::problemTexts(session::checkConfiguration(*config));
    for (const QString &problem : problems)
        error(QCoreApplication::translate("cli", "%1: %2").arg(QDir::toNativeSeparators(options.file), problem));
    if (!problems.isEmpty())
        return kRefused;
    output(QCoreApplication::translate("cli", "%1: every value fits the meter")
               .arg(QDir::toNativeSeparators(options.file)) +
           u'\n');
    return kDone;
}

// The values are not checked, so a file that send would refuse can still be looked at. Text and
// JSON are built side by side in the same loops, and one of them is printed at the end.
int runShow(const Options &options)
{
    const std::optional<engine::Configuration> config = openFile(options.file);
    if (!config)
        return kRefused;

    QJsonArray satellites;
    QString text;
    // Satellites, transponders and LNBs are stored from index 1, so the numbers shown are the
    // indexes themselves.
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        const QString name = fromBytes(config->satNames[s]);
        text += QCoreApplication::translate("cli", "satellite %1 \"%2\"").arg(s).arg(name) + u'\n';
        QJsonArray transponders;
        for (int t = 1; t <= engine::kTransponderCount; ++t) {
            const engine::Transponder &tp = config->tpTable[s][t];
            const QString polarisation = fromBytes(tp.Polarisation);
            text += QCoreApplication::translate("cli", "  transponder %1: %2 MHz %3, symbol rate %4")
                        .arg(t)
                        .arg(tp.Frequency)
                        .arg(polarisation)
                        .arg(tp.SymbolRate) +
                    u'\n';
            transponders.append(QJsonObject{{QStringLiteral("number"), t},
                                            {QStringLiteral("frequency"), tp.Frequency},
                                            {QStringLiteral("polarisation"), polarisation},
                                            {QStringLiteral("symbol_rate"), tp.SymbolRate}});
        }
        satellites.append(QJsonObject{{QStringLiteral("number"), s},
                                      {QStringLiteral("name"), name},
                                      {QStringLiteral("transponders"), transponders}});
    }

    QJsonArray lnbs;
    for (int n = 1; n <= engine::kLnbCount; ++n) {
        const engine::LnbSetting &lnb = config->lnbs[n];
        // A preset is recognised by its three numbers alone, with LowLof as stored; the LNB's own
        // name plays no part.
        const std::optional<int> preset = engine::findMduPreset(lnb.LowLof, lnb.SwitchFreq, lnb.HighLof);
        // A preset shows its label as the LNB's name, as its panel does.
        const QString name = preset ? QString::fromLatin1(engine::kMduPresets[static_cast<std::size_t>(*preset)].label)
                                    : fromBytes(lnb.Name);
        // LowLof holds the frequency and the 22 kHz mode in one value, so both are taken out
        // through LnbWord; printed as it is, it would not be the frequency.
        const std::int32_t lof = engine::LnbWord::lof(lnb.LowLof);
        const engine::Tone22k mode = engine::LnbWord::mode(lnb.LowLof);
        // The text line of a preset leaves the tone out, while the JSON gives it for every LNB.
        if (preset)
            text +=
                QCoreApplication::translate("cli", "LNB %1: preset %2: low LOF %3 MHz, switch %4 MHz, high LOF %5 MHz")
                    .arg(n)
                    .arg(name)
                    .arg(lof)
                    .arg(lnb.SwitchFreq)
                    .arg(lnb.HighLof) +
                u'\n';
        else
            text += QCoreApplication::translate(
                        "cli", "LNB %1 \"%2\": low LOF %3 MHz, 22 kHz %4, switch %5 MHz, high LOF %6 MHz")
                        .arg(n)
                        .arg(name)
                        .arg(lof)
                        .arg(toneText(mode))
                        .arg(lnb.SwitchFreq)
                        .arg(lnb.HighLof) +
                    u'\n';
        lnbs.append(QJsonObject{{QStringLiteral("number"), n},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("low_lof"), lof},
                                {QStringLiteral("switch"), lnb.SwitchFreq},
                                {QStringLiteral("high_lof"), lnb.HighLof},
                                {QStringLiteral("tone"), toneKey(mode)},
                                {QStringLiteral("preset"), preset ? QJsonValue(name) : QJsonValue()}});
    }

    if (options.json)
        outputJson(
            QJsonDocument(QJsonObject{{QStringLiteral("satellites"), satellites}, {QStringLiteral("lnbs"), lnbs}}));
    else
        output(text);
    return kDone;
}

// Prints the frames built from the file without opening a port, after the same check as send, so a
// refused file gives no partial output.
int runFrames(const Options &options)
{
    const std::optional<engine::Configuration> config = openChecked(options.file);
    if (!config)
        return kRefused;
    // The name block and the LNB block are the same for all slots, so they are built once before
    // the loop.
    const std::string names = engine::SatNameBlock(config->satNames);
    const engine::LnbOutBlock lnbOut = engine::buildLnbOutBlock(config->lnbs);
    QString text;
    // Slots count from 0, unlike the tables, so the first line printed is slot 0.
    for (int slot = 0; slot < engine::kSlotCount; ++slot) {
        const engine::Frame frame = engine::UploadFrame(slot, engine::buildSlot(slot, config->tpTable, names, lnbOut));
        text += QString::fromLatin1(engine::hexBytes(frame)) + u'\n';
    }
    output(text);
    return kDone;
}

// Having no port is an answer, not a failure: the JSON is then an empty array, the text a
// sentence, and the code kDone both times.
int runPorts(const Options &options)
{
    const std::vector<serial::PortInfo> present = serial::presentPorts();
    if (options.json) {
        QJsonArray ports;
        // Details the system does not give become null, so a script need not tell an empty text
        // from a missing one.
        const auto textOrNull = [](const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); };
        const auto idOrNull = [](const std::optional<quint16> &id) { return id ? QJsonValue(*id) : QJsonValue(); };
        for (const serial::PortInfo &port : present) {
            ports.append(QJsonObject{{QStringLiteral("name"), port.name},
                                     {QStringLiteral("device"), port.device},
                                     {QStringLiteral("stable_device"), textOrNull(port.stableDevice)},
                                     {QStringLiteral("description"), textOrNull(port.description)},
                                     {QStringLiteral("manufacturer"), textOrNull(port.manufacturer)},
                                     {QStringLiteral("serial_number"), textOrNull(port.serialNumber)},
                                     {QStringLiteral("vendor_id"), idOrNull(port.vendorId)},
                                     {QStringLiteral("product_id"), idOrNull(port.productId)}});
        }
        outputJson(QJsonDocument(ports));
        return kDone;
    }
    if (present.empty()) {
        output(QCoreApplication::translate("cli", "no serial port is present") + u'\n');
        return kDone;
    }
    QString text;
    for (const serial::PortInfo &port : present) {
        QStringList told;
        if (!port.description.isEmpty())
            told << port.description;
        if (!port.manufacturer.isEmpty())
            told << QCoreApplication::translate("cli", "made by %1").arg(port.manufacturer);
        if (!port.serialNumber.isEmpty())
            told << QCoreApplication::translate("cli", "serial number %1").arg(port.serialNumber);
        // The id is shown only when both halves are known, each as four hexadecimal digits: 0x403
        // is written "0403".
        if (port.vendorId && port.productId)
            told << QCoreApplication::translate("cli", "USB id %1:%2")
                        .arg(*port.vendorId, 4, 16, QLatin1Char('0'))
                        .arg(*port.productId, 4, 16, QLatin1Char('0'));
        if (!port.stableDevice.isEmpty())
            told << QCoreApplication::translate("cli", "stable name %1").arg(port.stableDevice);
        // Name and device are there on every line; the third column is dropped when nothing more
        // is known.
        text += told.isEmpty()
                    ? QStringLiteral("%1  %2\n").arg(port.name, port.device)
                    : QStringLiteral("%1  %2  %3\n").arg(port.name, port.device, told.join(QStringLiteral("; ")));
    }
    output(text);
    return kDone;
}

}  // namespace cli
