// The built console program, its output on pipes: each command, each exit
// code from its real cause, and uploads to the virtual meter compared byte
// for byte with what the meter received.

#include "engine/image.h"
#include "settings/configfile.h"
#include "tests/serial/pseudoterminal.h"
#include "tests/support/childprocess.h"
#include "tests/support/meterprocess.h"
#include "tests/support/transferlogfile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <stdio.h>

namespace {

// The limit for a program to end and for awaited output to appear. sendToTheMeter expects an
// upload to take at least 63 times 50 ms, about 3.2 s, so a minute leaves ample room.
constexpr int kUploadTimeoutMs = 60000;

// What a run left behind. exitCode stays -1 when the program did not end in time and is -2 after a
// crash; no test expects either, so the check of the exit code fails and shown() puts both streams
// in the message.
struct Ran {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QByteArray shown() const
    {
        return "exit " + QByteArray::number(exitCode) + "\n--- stdout:\n" + out + "\n--- stderr:\n" + err;
    }
};

// LANGUAGE picks the language of the texts, while LC_ALL fixes a UTF-8 locale, so the output can
// be decoded the same way whatever the machine is set to.
QProcessEnvironment environmentIn(const QString &language)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANGUAGE"), language);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // As under cron or su, with no login session's runtime folder, of which
    // Qt Gui would remark on standard error.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    return environment;
}

// Returns without waiting, for tests that act while the program runs. A redirection such as
// setStandardErrorFile has to be made on process before this call, because it takes effect at
// start().
void startCli(QProcess &process, const QStringList &arguments, const QString &program = QStringLiteral(CLI_PATH),
              const QString &language = QStringLiteral("en"))
{
    endsWithTheTest(process);
    process.setProcessEnvironment(environmentIn(language));
    process.start(program, arguments);
}

// Waits for the end, then takes what is left on both streams; what a test has read already, as
// waitForError does, is not repeated. Call it while the process still counts as running:
// waitForFinished is false for one already seen to end, and the result would read as -1.
Ran finish(QProcess &process)
{
    Ran ran;
    if (!process.waitForFinished(kUploadTimeoutMs))
        return ran;
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    return ran;
}

// Starts and waits in one go. The process is local, so a program still running at the time limit
// is killed when it goes out of scope.
Ran runCli(const QStringList &arguments, const QString &program = QStringLiteral(CLI_PATH),
           const QString &language = QStringLiteral("en"))
{
    QProcess process;
    startCli(process, arguments, program, language);
    return finish(process);
}

// Writes byte for byte: without the Text flag, \r\n and \n stay as the test gave them. The file is
// closed, and so flushed, before the caller has the path. The path comes back even when the open
// failed.
QString write(const QTemporaryDir &folder, const QString &name, const QByteArray &text)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// A configuration with nothing at its default where it shows: a name, an H
// transponder, a tone, a preset.
const QByteArray kSite = "[SATLIST]\r\nNO1=ASTRA 19.2E\r\nNO2=HOTBIRD\r\n"
                         "[TPLIST1]\r\nFREQ1=11362\r\nPOL1=H\r\nBAUD1=22000\r\n"
                         "[LNBLIST2]\r\nNAME=QUAD\r\nLLOF=26134\r\nSW=11700\r\nHLOF=10600\r\n"
                         "[LNBLIST3]\r\nNAME=MDU2\r\nLLOF=9550\r\nSW=54321\r\nHLOF=9925\r\n";

// The image expected for a file, built in the test process by the engine. Equality with the
// meter's image shows that the upload carried it unchanged; the literal first frame in
// framesAreWhatTheMeterReceives pins part of the layout itself.
engine::DeviceImage imageOf(const QString &file)
{
    return engine::buildDeviceImage(settings::OpenConfiguration(file.toStdString()));
}

QByteArray bytesOf(const engine::DeviceImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A line that is not JSON, or holds an array, gives an empty object, whose values convert to ""
// and 0. Tests therefore compare result, a non-empty text, before counts that might rightly be 0.
QJsonObject jsonObject(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

}  // namespace

// The tests share no members: folders, meters and processes are locals, so a test can be run alone
// by name.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void helpAndVersion();
    void usageErrors_data();
    void usageErrors();
    void refusedBeforeAnyFrame_data();
    void refusedBeforeAnyFrame();
    void checkListsEveryProblem();
    void sendToTheMeter();
    void framesAreWhatTheMeterReceives();
    void portThatIsNotThere();
    void meterFallsSilent();
    void meterHangsUp();
    void interruptedByCtrlC();
    void portFromConfigDat();
    void showAsJson();
    void portsAsJson();
    void speaksTurkish();
    void sendSpeaksTurkish();
    void meterAfterMeter();
    void ctrlCBetweenMeters();
    void progressInPlaceOnATerminal();
    void sheetOfAFile_data();
    void sheetOfAFile();
    void sendWritesTheSheet_data();
    void sendWritesTheSheet();
};

// The help is checked by its start, its end and four pieces: a command with a file, one without,
// an option and the exit code of an interrupt. The version has to match to the byte.
void TestCli::helpAndVersion()
{
    const Ran help = runCli({QStringLiteral("--help")});
    QVERIFY2(help.exitCode == 0, help.shown());
    QVERIFY2(help.out.startsWith("Usage: velmora-cli COMMAND [FILE] [options]\n"), help.shown());
    for (const char *line : {"  send FILE", "  ports", "  --timeout SECONDS", "  130"})
        QVERIFY2(help.out.contains(line), help.shown());
    QVERIFY(help.err.isEmpty());
    // Where config.dat is, last: beside the program in this build.
    const QString settings = QFileInfo(QStringLiteral(CLI_PATH)).absolutePath() + QStringLiteral("/config.dat");
    QVERIFY2(help.out.endsWith("\n\nSettings: " + settings.toLocal8Bit() + '\n'), help.shown());

    const Ran version = runCli({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, QByteArray("velmora-cli " VELMORA_VERSION "\n"));
}

void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("said");

    QTest::newRow("an unknown option") << QStringList{"send", "site.dat", "--colour"}
                                       << QByteArray("Unknown option 'colour'.");
    QTest::newRow("no command") << QStringList{} << QByteArray("No command given.");
    QTest::newRow("an unknown command") << QStringList{"upload", "site.dat"}
                                        << QByteArray("Unknown command \"upload\".");
    QTest::newRow("send without a file") << QStringList{"send"} << QByteArray("send needs a FILE.");
    QTest::newRow("two files") << QStringList{"check", "a.dat", "b.dat"} << QByteArray("\"b.dat\" is one too many");
    QTest::newRow("an option of another command")
        << QStringList{"check", "a.dat", "--port", "COM1"} << QByteArray("check does not take --port.");
    // 0 lies just below the range of 1 to 86400 seconds, a day, so the row pins the lower bound
    // along with the wording.
    QTest::newRow("a timeout of 0") << QStringList{"send", "a.dat", "--timeout", "0"}
                                    << QByteArray(
                                           "--timeout takes a whole number of seconds from 1 to 86400, not \"0\".");
    QTest::newRow("a timeout that is no number")
        << QStringList{"send", "a.dat", "--timeout", "ten"} << QByteArray("not \"ten\"");
    QTest::newRow("sheet without its PDF")
        << QStringList{"sheet", "a.dat"} << QByteArray("sheet needs OUT.pdf, the file to write.");
    QTest::newRow("sheet with a third name")
        << QStringList{"sheet", "a.dat", "a.pdf", "b.pdf"} << QByteArray("\"b.pdf\" is one too many");
    QTest::newRow("--sheet for check") << QStringList{"check", "a.dat", "--sheet", "a.pdf"}
                                       << QByteArray("check does not take --sheet.");
}

// The test creates none of the files it names, so the arguments have to be judged before a file is
// opened. Standard output stays empty, and a script reading it gets nothing; the complaint and the
// help go to standard error.
void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, said);
    const Ran ran = runCli(arguments);
    QVERIFY2(ran.exitCode == 2, ran.shown());
    QVERIFY2(ran.err.startsWith("velmora-cli: "), ran.shown());
    QVERIFY2(ran.err.contains(said), ran.shown());
    QVERIFY2(ran.err.contains("Exit codes:"), ran.shown());
    QVERIFY(ran.out.isEmpty());
}

// 40000 and 99999 lie beyond two different limits: 32767 for a transponder frequency, whose 16-bit
// word gives its top bit to the polarisation, and 65535 for a full word.
void TestCli::refusedBeforeAnyFrame_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<QByteArray>("said");

    QTest::newRow("a missing file") << QByteArray() << QByteArray("the file does not exist");
    QTest::newRow("a file that is not a configuration")
        << QByteArray("[GENERAL]\nNAME=x\n") << QByteArray("it holds no satellites, transponders or LNBs");
    QTest::newRow("a frequency of 40000")
        << QByteArray("[TPLIST2]\nFREQ3=40000\n")
        << QByteArray("nothing was sent: SAT2 TP3 frequency 40000 is more than the meter holds (32767)");
    QTest::newRow("an LNB switch frequency of 99999")
        << QByteArray("[LNBLIST3]\nSW=99999\n")
        << QByteArray("nothing was sent: LNB3 switch frequency 99999 is more than the meter holds (65535)");
}

// A working meter stands ready, so exit code 1 comes from the file and not from the port. --json
// is given to show that a refusal before the upload prints no object.
void TestCli::refusedBeforeAnyFrame()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, said);
    QTemporaryDir folder;
    const QString file = content.isEmpty() ? folder.filePath(QStringLiteral("missing.dat"))
                                           : write(folder, QStringLiteral("site.dat"), content);
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--image"), folder.filePath(QStringLiteral("image.bin"))}));

    const Ran ran =
        runCli({QStringLiteral("send"), file, QStringLiteral("--port"), meter.device(), QStringLiteral("--json")});
    QVERIFY2(ran.exitCode == 1, ran.shown());
    QVERIFY2(ran.err.contains(said), ran.shown());
    QVERIFY2(ran.out.isEmpty(), ran.shown());
    // Not a byte reached the meter.
    QTest::qWait(200);
    // Read after the wait, so that a byte sent late has had time to show; the absent image file is
    // a second witness.
    QCOMPARE(meter.output(), QByteArray());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("image.bin"))));
}

// Five bad values in one file must give five lines, so the check may not stop at the first. They
// come satellites first, then LNBs, in ascending number. Two sit right at the edge: -1 is one
// below 0 and 65536 one above 65535.
void TestCli::checkListsEveryProblem()
{
    QTemporaryDir folder;
    const QString bad = write(folder, QStringLiteral("bad.dat"),
                              "[TPLIST1]\nFREQ1=40000\nBAUD4=70000\n[TPLIST8]\nFREQ4=-1\n[LNBLIST2]\nLLOF=70000\n"
                              "[LNBLIST4]\nHLOF=65536\n");
    const Ran ran = runCli({QStringLiteral("check"), bad});
    QVERIFY2(ran.exitCode == 1, ran.shown());
    const QList<QByteArray> lines = ran.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines.at(0).endsWith("SAT1 TP1 frequency 40000 is more than the meter holds (32767)"), ran.shown());
    QVERIFY2(lines.at(1).endsWith("SAT1 TP4 symbol rate 70000 is more than the meter holds (65535)"), ran.shown());
    QVERIFY2(lines.at(2).endsWith("SAT8 TP4 frequency -1 is less than the meter holds (0)"), ran.shown());
    // For the low LOF the limit applies to the stored word, tone bits included, hence the
    // different wording from the high LOF below.
    QVERIFY2(
        lines.at(3).endsWith("LNB2 low LOF word 70000 (22 kHz bits included) is more than the meter holds (65535)"),
        ran.shown());
    QVERIFY2(lines.at(4).endsWith("LNB4 high LOF 65536 is more than the meter holds (65535)"), ran.shown());

    const Ran good = runCli({QStringLiteral("check"), write(folder, QStringLiteral("good.dat"), kSite)});
    QVERIFY2(good.exitCode == 0, good.shown());
    QVERIFY2(good.out.endsWith("good.dat: every value fits the meter\n"), good.shown());
}

// Looks at one upload from four sides: the image the meter wrote, the progress on standard error,
// the JSON on standard output and the log. A second upload to the same meter then tries --quiet.
void TestCli::sendToTheMeter()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    const QString imagePath = folder.filePath(QStringLiteral("image.bin"));
    const QString logPath = folder.filePath(QStringLiteral("log.txt"));
    MeterProcess meter;
    // With --noise 2 the meter adds stray bytes that the program has to skip: 2 for each of 64
    // acknowledgements makes the 128 discarded below.
    QVERIFY(meter.start({QStringLiteral("--image"), imagePath, QStringLiteral("--noise"), QStringLiteral("2")}));

    const Ran ran = runCli({QStringLiteral("send"), file, QStringLiteral("--port"), meter.device(),
                            QStringLiteral("--log"), logPath, QStringLiteral("--json")});
    QVERIFY2(ran.exitCode == 0, ran.shown());
    const QByteArray image = readFile(imagePath);
    QCOMPARE(image, bytesOf(imageOf(file)));

    // Plain lines on a pipe: the start, every 16th slot, the end.
    QVERIFY2(!ran.err.contains('\r'), ran.shown());
    const QList<QByteArray> progress = ran.err.trimmed().split('\n');
    // That makes five: the start, slots 16, 32 and 48, then the completion. 64 would be the next
    // multiple, but slots count from 0 and end at 63.
    QCOMPARE(progress.size(), 5);
    QCOMPARE(progress.at(0), "sending " + file.toLocal8Bit() + " to " + meter.device().toLocal8Bit());
    QCOMPARE(progress.at(1), QByteArray("sending slot 16 of 63"));
    QCOMPARE(progress.at(3), QByteArray("sending slot 48 of 63"));
    QVERIFY2(progress.at(4).startsWith("download complete: 64 frames in "), ran.shown());

    const QList<QByteArray> out = ran.out.trimmed().split('\n');
    QCOMPARE(out.size(), 1);
    const QJsonObject json = jsonObject(out.at(0));
    QCOMPARE(json.value("result").toString(), QStringLiteral("complete"));
    QCOMPARE(json.value("file").toString(), file);
    // A port given as a path has no other name, so port and device are the same here;
    // portFromConfigDat has the case where they differ.
    QCOMPARE(json.value("port").toString(), meter.device());
    QCOMPARE(json.value("device").toString(), meter.device());
    QCOMPARE(json.value("frames").toInt(), 64);
    QCOMPARE(json.value("acknowledgements").toInt(), 64);
    QCOMPARE(json.value("discarded").toInt(), 128);
    QCOMPARE(json.value("slot").toInt(), 63);
    // 64 frames have 63 gaps between them; at 50 ms or more each, the upload takes at least 3150
    // ms.
    QVERIFY(json.value("ms").toInt() >= 63 * 50);
    const QDateTime started = QDateTime::fromString(json.value("started").toString(), Qt::ISODateWithMs);
    // 120 s leaves room for the upload and a slow machine, yet still catches a time given in the
    // wrong zone, which would be off by a quarter of an hour or more.
    QVERIFY2(started.isValid() && qAbs(started.secsTo(QDateTime::currentDateTime())) < 120, out.at(0).constData());
    QVERIFY2(
        QRegularExpression(QStringLiteral("[+-]\\d\\d:\\d\\d$")).match(json.value("started").toString()).hasMatch(),
        out.at(0).constData());

    // The log reads as the window's transfer log saved after the same upload.
    const QString fault = transferLogFault(readFile(logPath), image);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The port's record first, timed from the start of the log.
    static const QRegularExpression opened(QStringLiteral("^ {7}\\d ms  port      opened: open at 9600 baud\n"),
                                           QRegularExpression::MultilineOption);
    // Seven spaces and one digit are a time right-aligned in eight places, so the port must be
    // recorded as open within 10 ms of the log's start.
    QVERIFY2(opened.match(QString::fromUtf8(readFile(logPath))).hasMatch(), readFile(logPath).constData());

    // --quiet says nothing of an upload that completes.
    const Ran quiet =
        runCli({QStringLiteral("send"), file, QStringLiteral("--port"), meter.device(), QStringLiteral("--quiet")});
    QVERIFY2(quiet.exitCode == 0 && quiet.err.isEmpty() && quiet.out.isEmpty(), quiet.shown());
}

// Sets the frames the program prints against the image the meter built from an upload of the same
// file, so printing one thing and sending another is caught.
void TestCli::framesAreWhatTheMeterReceives()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    const QString imagePath = folder.filePath(QStringLiteral("image.bin"));
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--image"), imagePath}));
    QCOMPARE(runCli({QStringLiteral("send"), file, QStringLiteral("--port"), meter.device()}).exitCode, 0);
    const QByteArray image = readFile(imagePath);
    QCOMPARE(image.size(), engine::kImageSize);

    const Ran frames = runCli({QStringLiteral("frames"), file});
    QVERIFY2(frames.exitCode == 0, frames.shown());
    const QList<QByteArray> lines = frames.out.split('\n');
    QCOMPARE(lines.size(), engine::kSlotCount + 1);  // each line ends in a newline
    // This follows from kSite: 11362 is 0x2C62 and H sets the top bit, giving AC 62; the symbol
    // rate 22000 is 0x55F0. The third byte is 00, the offset of slot 0.
    QCOMPARE(lines.first(), QByteArray("FA 10 00 AC 62 55 F0 7B"));
    for (int slot = 0; slot < engine::kSlotCount; ++slot) {
        // Bytes 3 to 6 of each frame are the slot the meter wrote into its image.
        const QByteArray frame = QByteArray::fromHex(lines.at(slot));
        QCOMPARE(frame.size(), engine::kFrameSize);
        QCOMPARE(frame.mid(3, 4), image.mid(slot * engine::kSlotSize, engine::kSlotSize));
        // The cast is needed because char may be signed: slot 32 has offset 128, which would read
        // as -128. The largest offset, 63 times 4, is 252 and still fits the byte.
        QCOMPARE(static_cast<int>(static_cast<std::uint8_t>(frame.at(2))), slot * engine::kSlotSize);
        // The engine's own test of a whole frame; the comparisons above look at bytes 2 to 6
        // alone.
        QVERIFY(engine::isUploadFrame(reinterpret_cast<const std::uint8_t *>(frame.constData())));
    }
}

// --quiet drops the progress but not the complaint, and --json still prints its object, so a
// script learns of the failure either way.
void TestCli::portThatIsNotThere()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    const Ran ran =
        runCli({QStringLiteral("send"), file, QStringLiteral("--port"), QStringLiteral("/dev/velmora-no-such-tty"),
                QStringLiteral("--json"), QStringLiteral("--quiet")});
    QVERIFY2(ran.exitCode == 3, ran.shown());
    QVERIFY2(ran.err.startsWith("velmora-cli: /dev/velmora-no-such-tty could not be opened: no such device; "),
             ran.shown());
    const QJsonObject json = jsonObject(ran.out.trimmed());
    QCOMPARE(json.value("result").toString(), QStringLiteral("port not opened"));
    QCOMPARE(json.value("frames").toInt(), 0);
    // No frame went out, so there is no last slot. toInt() would turn null into 0, the number of a
    // real slot, so null itself is asked for; a missing key would read as undefined and fail.
    QVERIFY(json.value("slot").isNull());
}

// The meter answers slots 0 to 19 and stops. The frame of slot 20 is the 21st sent and goes
// unanswered, which gives 21 frames, 20 acknowledgements and 20 as the last slot.
void TestCli::meterFallsSilent()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--silent-after"), QStringLiteral("20")}));
    const Ran ran = runCli({QStringLiteral("send"), file, QStringLiteral("--port"), meter.device(),
                            QStringLiteral("--timeout"), QStringLiteral("1"), QStringLiteral("--json")});
    QVERIFY2(ran.exitCode == 4, ran.shown());
    QVERIFY2(ran.err.contains("velmora-cli: no answer from the meter for 1 s after the frame of slot 20: nothing more "
                              "was sent\n"),
             ran.shown());
    const QJsonObject json = jsonObject(ran.out.trimmed());
    QCOMPARE(json.value("result").toString(), QStringLiteral("no answer"));
    QCOMPARE(json.value("slot").toInt(), 20);
    QCOMPARE(json.value("frames").toInt(), 21);
    QCOMPARE(json.value("acknowledgements").toInt(), 20);
}

// The connection goes while the frame of slot 30 is the last one sent. That is exit code 5, kept
// apart from 4, a meter that is still connected but silent.
void TestCli::meterHangsUp()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    MeterProcess meter;
    QVERIFY(meter.start({QStringLiteral("--hangup-after"), QStringLiteral("30")}));
    const Ran ran =
        runCli({QStringLiteral("send"), file, QStringLiteral("--port"), meter.device(), QStringLiteral("--json")});
    QVERIFY2(ran.exitCode == 5, ran.shown());
    QVERIFY2(ran.err.contains(" was lost during the upload, after the frame of slot 30: connection lost"), ran.shown());
    QCOMPARE(jsonObject(ran.out.trimmed()).value("result").toString(), QStringLiteral("port lost"));
}

// Holds the upload at a known point before interrupting it: slots 0 to 6 are answered and the
// meter pauses on slot 7, so 8 frames are out and one acknowledgement is missing when SIGINT
// comes.
void TestCli::interruptedByCtrlC()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    const QString logPath = folder.filePath(QStringLiteral("log.txt"));
    MeterProcess meter;
    QVERIFY(meter.start(
        {QStringLiteral("--pause-after"), QStringLiteral("7"), QStringLiteral("--pause-for"), QStringLiteral("30")}));
    QProcess process;
    startCli(process, {QStringLiteral("send"), file, QStringLiteral("--port"), meter.device(), QStringLiteral("--json"),
                       QStringLiteral("--log"), logPath});
    // processId() is 0 until the process has started, and kill() with 0 would signal the test's
    // own process group.
    QVERIFY(process.waitForStarted());
    // Waiting for the meter's word and not for a fixed time makes sure the signal falls in the
    // pause and not at an earlier slot.
    QVERIFY(meter.waitForOutput("pausing", kUploadTimeoutMs));
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const Ran ran = finish(process);
    // 130 is 128 plus 2, the number of SIGINT, as shells report it. The program has to return it
    // itself: had the signal killed it, finish() would give -2.
    QVERIFY2(ran.exitCode == 130, ran.shown());
    QVERIFY2(ran.err.contains("velmora-cli: interrupted after the frame of slot 7: nothing more was sent"),
             ran.shown());
    QCOMPARE(jsonObject(ran.out.trimmed()).value("result").toString(), QStringLiteral("interrupted"));
    QVERIFY(readFile(logPath).contains("still waiting for the acknowledgement of slot 7: 8 frames sent"));
}

void TestCli::portFromConfigDat()
{
    // A copy of the program with its own config.dat: PORT chooses COM3, which
    // [PORTMAP] binds to the meter, as the window would open it.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("velmora-cli"));
    // QFile::copy carries the permissions over, so the copy can be run.
    QVERIFY(QFile::copy(QStringLiteral(CLI_PATH), program));
    MeterProcess meter;
    const QString link = folder.filePath(QStringLiteral("meter"));
    QVERIFY(meter.start({QStringLiteral("--link"), link}));
    // PORT counts from 0, so 2 means COM3.
    write(folder, QStringLiteral("config.dat"),
          "[COMPORT]\r\nPORT=2\r\n[PORTMAP]\r\nCOM3=" + link.toLocal8Bit() + "\r\n");
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);

    // Once with the port from config.dat and once named in lower case; both must be reported as
    // COM3.
    for (const QStringList &port : {QStringList{}, QStringList{QStringLiteral("--port"), QStringLiteral("com3")}}) {
        const Ran ran = runCli(QStringList{QStringLiteral("send"), file, QStringLiteral("--json")} + port, program);
        QVERIFY2(ran.exitCode == 0, ran.shown());
        const QJsonObject json = jsonObject(ran.out.trimmed());
        QCOMPARE(json.value("port").toString(), QStringLiteral("COM3"));
        QCOMPARE(json.value("device").toString(), link);
        QVERIFY2(ran.err.startsWith("sending " + file.toLocal8Bit() + " to COM3 (" + link.toLocal8Bit() + ")\n"),
                 ran.shown());
    }
}

// Looks at values kSite sets and at some it leaves out. The file names satellites 1 and 2 alone,
// so TURKSAT for the eighth is a default, and so is the tone of LNB 4.
void TestCli::showAsJson()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    const Ran ran = runCli({QStringLiteral("show"), file, QStringLiteral("--json")});
    QVERIFY2(ran.exitCode == 0, ran.shown());
    const QJsonObject json = jsonObject(ran.out);
    const QJsonArray satellites = json.value("satellites").toArray();
    QCOMPARE(satellites.size(), 8);
    QCOMPARE(satellites.at(0)["name"].toString(), QStringLiteral("ASTRA 19.2E"));
    QCOMPARE(satellites.at(7)["name"].toString(), QStringLiteral("TURKSAT"));
    const QJsonObject tp = satellites.at(0)["transponders"].toArray().at(0).toObject();
    QCOMPARE(tp, (QJsonObject{{"number", 1}, {"frequency", 11362}, {"polarisation", "H"}, {"symbol_rate", 22000}}));
    const QJsonArray lnbs = json.value("lnbs").toArray();
    QCOMPARE(lnbs.size(), 4);
    // The file's LLOF=26134 holds frequency and tone in one word: 26134 - 16384 = 9750, the rest
    // being the tone. The whole object is compared, so a key added or dropped fails, and preset
    // has to be there as null.
    QCOMPARE(lnbs.at(1).toObject(), (QJsonObject{{"number", 2},
                                                 {"name", "QUAD"},
                                                 {"low_lof", 9750},
                                                 {"switch", 11700},
                                                 {"high_lof", 10600},
                                                 {"tone", "on"},
                                                 {"preset", QJsonValue()}}));
    QCOMPARE(lnbs.at(2)["preset"].toString(), QStringLiteral("MDU2"));
    QCOMPARE(lnbs.at(3)["tone"].toString(), QStringLiteral("off"));

    const Ran text = runCli({QStringLiteral("show"), file});
    QVERIFY2(text.out.contains("satellite 1 \"ASTRA 19.2E\"\n  transponder 1: 11362 MHz H, symbol rate 22000\n"),
             text.shown());
    QVERIFY2(text.out.contains("LNB 2 \"QUAD\": low LOF 9750 MHz, 22 kHz on, switch 11700 MHz, high LOF 10600 MHz\n"),
             text.shown());
    QVERIFY2(text.out.contains("LNB 3: preset MDU2: low LOF 9550 MHz, switch 54321 MHz, high LOF 9925 MHz\n"),
             text.shown());
}

// A machine may have no serial ports, so an empty array passes; whatever is listed needs a name
// and a device. The top level is an array, which jsonObject() would turn into an empty object.
void TestCli::portsAsJson()
{
    const Ran ran = runCli({QStringLiteral("ports"), QStringLiteral("--json")});
    QVERIFY2(ran.exitCode == 0, ran.shown());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(ran.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError && document.isArray(), ran.shown());
    for (const QJsonValue &port : document.array()) {
        QVERIFY(!port["name"].toString().isEmpty());
        QVERIFY(!port["device"].toString().isEmpty());
    }
}

// Translation is shown by the English phrase being gone while the numbers stay. For the missing
// file the whole sentence is compared, path included.
void TestCli::speaksTurkish()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("bad.dat"), "[TPLIST1]\nFREQ1=40000\n");
    const Ran ran = runCli({QStringLiteral("check"), file}, QStringLiteral(CLI_PATH), QStringLiteral("tr"));
    QVERIFY2(ran.exitCode == 1, ran.shown());
    QVERIFY2(!ran.err.contains("more than the meter holds"), ran.shown());
    QVERIFY2(ran.err.contains("40000") && ran.err.contains("32767"), ran.shown());
    // The settings store's English is said in Turkish too, with the path kept.
    const QString missing = folder.filePath(QStringLiteral("missing.dat"));
    const Ran refused = runCli({QStringLiteral("check"), missing}, QStringLiteral(CLI_PATH), QStringLiteral("tr"));
    QVERIFY2(refused.exitCode == 1, refused.shown());
    QCOMPARE(QString::fromUtf8(refused.err), QStringLiteral("velmora-cli: %1 açılamıyor: dosya yok\n").arg(missing));
    const Ran help = runCli({QStringLiteral("--help")}, QStringLiteral(CLI_PATH), QStringLiteral("tr"));
    QVERIFY2(!help.out.contains("Exit codes:"), help.shown());
}

// The words the console shares with the window's status line come out in
// Turkish here too: the slots, the stall notice and the completion.
void TestCli::sendSpeaksTurkish()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    MeterProcess meter;
    QVERIFY(meter.start({}));
    const Ran ran = runCli({QStringLiteral("send"), file, QStringLiteral("--port"), meter.device()},
                           QStringLiteral(CLI_PATH), QStringLiteral("tr"));
    QVERIFY2(ran.exitCode == 0, ran.shown());
    const QStringList lines = QString::fromUtf8(ran.err).trimmed().split(u'\n');
    QVERIFY2(lines.size() == 5, ran.shown());
    QCOMPARE(lines.at(1), QStringLiteral("63 bloktan 16. gönderiliyor"));
    QVERIFY2(
        QRegularExpression(QStringLiteral("^yükleme tamamlandı: \\d+ ms'de 64 çerçeve$")).match(lines.at(4)).hasMatch(),
        ran.shown());

    MeterProcess silent;
    QVERIFY(silent.start({QStringLiteral("--silent-after"), QStringLiteral("20")}));
    // The 3 s timeout lies beyond the 2 s of the notice, so the notice appears before the program
    // gives up; with a timeout of 1 s the run would end first.
    const Ran stalled = runCli({QStringLiteral("send"), file, QStringLiteral("--port"), silent.device(),
                                QStringLiteral("--timeout"), QStringLiteral("3")},
                               QStringLiteral(CLI_PATH), QStringLiteral("tr"));
    QVERIFY2(stalled.exitCode == 4, stalled.shown());
    QVERIFY2(QString::fromUtf8(stalled.err)
                 .contains(QStringLiteral("63 bloktan 20. gönderiliyor: cihaz 2 sn'dir yanıt vermiyor; kabloyu ve "
                                          "cihazı kontrol edin\n")),
             stalled.shown());
}

namespace {

// Reads the program's standard error until it holds text the given number of
// times; false when it does not in time.
bool waitForError(QProcess &process, QByteArray &error, const QByteArray &text, qsizetype times = 1)
{
    QDeadlineTimer deadline(kUploadTimeoutMs);
    // error gathers over several calls, so times counts from the start of the run: the second wait
    // for the same text has to ask for 2. Reading comes before the checks below, so text that
    // arrived with the program's end still counts.
    while ((error += process.readAllStandardError()).count(text) < times) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        // This waits on standard output, the default read channel, while the loop is after
        // standard error; 100 ms bounds how long new text there goes unseen.
        process.waitForReadyRead(100);
    }
    return true;
}

// Points link at target in one step, as udev replaces a by-id link.
bool pointLink(const QString &link, const QString &target)
{
    // The new link needs a name of its own because QFile::link does not overwrite. The removal
    // clears a leftover, and its failure when there is none does not matter.
    const QString fresh = link + QStringLiteral(".new");
    QFile::remove(fresh);
    // rename() replaces the path atomically, so a program opening it meets the old or the new
    // target and no gap between; QFile::rename would refuse an existing name.
    return QFile::link(target, fresh) && ::rename(fresh.toLocal8Bit().constData(), link.toLocal8Bit().constData()) == 0;
}

}  // namespace

// The order of steps matters: the link moves once the program says it is waiting for the next
// meter, so no upload is running then, and the second move waits for that notice to appear a
// second time.
void TestCli::meterAfterMeter()
{
    // Three meters, one after another behind the same path; the second falls silent.
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    const QString link = folder.filePath(QStringLiteral("meter"));
    MeterProcess meters[3];
    for (int index = 0; index < 3; ++index) {
        QStringList arguments{QStringLiteral("--image"), folder.filePath(QStringLiteral("image%1.bin").arg(index + 1))};
        if (index == 1)
            arguments << QStringLiteral("--silent-after") << QStringLiteral("5");
        QVERIFY(meters[index].start(arguments));
    }
    QVERIFY(pointLink(link, meters[0].device()));

    QProcess process;
    startCli(process, {QStringLiteral("send"), file, QStringLiteral("--port"), link, QStringLiteral("--repeat"),
                       QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--timeout"), QStringLiteral("1"),
                       QStringLiteral("--json")});
    QByteArray error;
    QVERIFY2(waitForError(process, error, "waiting for the next meter"), error.constData());
    QVERIFY(pointLink(link, meters[1].device()));
    QVERIFY2(waitForError(process, error, "meter 2: "), error.constData());
    QVERIFY2(waitForError(process, error, "waiting for the next meter", 2), error.constData());
    QVERIFY(pointLink(link, meters[2].device()));
    const Ran ran = finish(process);
    error += ran.err;

    // The last that did not complete gives the exit code.
    QVERIFY2(ran.exitCode == 4, error.constData());
    QVERIFY2(!error.contains('\r'), error.constData());
    const QList<QByteArray> lines = error.trimmed().split('\n');
    // Six lines: a result for each meter, a waiting notice after the first and the second, and the
    // totals. Unlike a single send to a pipe, a repeated one prints no start or slot lines.
    QCOMPARE(lines.size(), 6);
    QVERIFY2(lines.at(0).startsWith("meter 1: download complete: 64 frames in "), error.constData());
    QCOMPARE(lines.at(2),
             QByteArray("velmora-cli: meter 2: no answer from the meter for 1 s after the frame of slot 5: "
                        "nothing more was sent"));
    QVERIFY2(lines.at(4).startsWith("meter 3: download complete"), error.constData());
    QCOMPARE(lines.at(5), QByteArray("2 complete, 1 no answer"));

    const QList<QByteArray> json = ran.out.trimmed().split('\n');
    QCOMPARE(json.size(), 3);
    QCOMPARE(jsonObject(json.at(0)).value("result").toString(), QStringLiteral("complete"));
    QCOMPARE(jsonObject(json.at(1)).value("result").toString(), QStringLiteral("no answer"));
    QCOMPARE(jsonObject(json.at(2)).value("result").toString(), QStringLiteral("complete"));
    const QByteArray expected = bytesOf(imageOf(file));
    QCOMPARE(readFile(folder.filePath(QStringLiteral("image1.bin"))), expected);
    // Meter 2 stopped answering at slot 5, and an upload broken off there leaves no image file.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("image2.bin"))));
    QCOMPARE(readFile(folder.filePath(QStringLiteral("image3.bin"))), expected);
}

// Without --count the program goes on until it is interrupted. The signal waits for the notice
// after meter 1, so it falls between uploads and the code is 0, where interruptedByCtrlC gets 130
// in the middle of one.
void TestCli::ctrlCBetweenMeters()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    MeterProcess meter;
    QVERIFY(meter.start({}));
    QProcess process;
    startCli(process,
             {QStringLiteral("send"), file, QStringLiteral("--port"), meter.device(), QStringLiteral("--repeat")});
    QByteArray error;
    QVERIFY2(waitForError(process, error, "waiting for the next meter"), error.constData());
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const Ran ran = finish(process);
    error += ran.err;
    // Nothing ran when it came, so the run ends as its meters did.
    QVERIFY2(ran.exitCode == 0, error.constData());
    QVERIFY2(error.endsWith("\n1 complete\n"), error.constData());
}

// Standard error is a terminal here and not a pipe, so the program redraws one line with \r;
// sendToTheMeter has the plain lines a pipe gets.
void TestCli::progressInPlaceOnATerminal()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    MeterProcess meter;
    QVERIFY(meter.start({}));
    PseudoTerminal terminal;
    QVERIFY(terminal.isValid());
    QProcess process;
    // This has to come before startCli starts the process. finish() then finds err empty, and the
    // text is read from the terminal's other end.
    process.setStandardErrorFile(terminal.devicePath());
    startCli(process, {QStringLiteral("send"), file, QStringLiteral("--port"), meter.device()});
    const Ran ran = finish(process);
    QVERIFY2(ran.exitCode == 0, ran.shown());
    QByteArray shown;
    // The last text may still be on its way when the process has ended, so this reads until it is
    // there. The macro can evaluate its expression more than once, which does no harm because each
    // reading is appended.
    QTRY_VERIFY((shown += terminal.readAll()).contains("download complete"));
    // One line redrawn for each slot, the bar full at the last; the start and
    // the end on lines of their own.
    QVERIFY2(shown.startsWith("sending " + file.toLocal8Bit() + " to " + meter.device().toLocal8Bit() + "\r\n"),
             shown.constData());
    QVERIFY2(shown.contains("\rslot  0 of 63 [................................] 0 s"), shown.constData());
    // The bar has 32 places for 64 slots, so at slot 31, the 32nd frame, 16 of them are filled.
    QVERIFY2(shown.contains("\rslot 31 of 63 [################................] "), shown.constData());
    static const QRegularExpression last(
        QStringLiteral("\rslot 63 of 63 \\[#{32}\\] \\d+ s\r\ndownload complete: 64 frames in "));
    QVERIFY2(last.match(QString::fromLocal8Bit(shown)).hasMatch(), shown.constData());
    // One redraw for each slot from 0 to 63; drawing the same slot twice would raise the count.
    QCOMPARE(shown.count("\rslot "), 64);
}

namespace {

// A site with a Turkish name, in the code page as the window saves it.
const QByteArray kTurkishSite = QByteArray(kSite).replace("NO2=HOTBIRD\r\n", "NO2=HOTBIRD\r\nNO3=T\xDCRKSAT\r\n");

// What the sheet commands need beside the program: poppler's readers.
QString pdfToolMissing()
{
    // Returns the reason in words, or an empty string when both tools are found. The callers fail
    // with it and do not skip, so a sheet test cannot pass without having read a PDF.
    for (const char *tool : {"pdftotext", "pdfinfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (Debian package poppler-utils)").arg(tool);
    }
    return {};
}

QString pdfTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A failure comes back as text in place of the output, so the caller's contains() fails and
    // prints the reason. A tool that did not start ends up here too.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(tool, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The program with no display at all, nor a platform chosen for it: the
// sheet commands choose offscreen themselves.
Ran runWithoutDisplay(const QStringList &arguments, const QString &language, const QString &locale)
{
    // startCli is not used because it would set the environment itself and put LC_ALL back to
    // C.UTF-8.
    QProcess process;
    endsWithTheTest(process);
    QProcessEnvironment environment = environmentIn(language);
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // Language and locale vary separately: the texts follow LANGUAGE, the paper follows the
    // locale.
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CLI_PATH), arguments);
    return finish(process);
}

}  // namespace

void TestCli::sheetOfAFile_data()
{
    // The second row differs from the first in the locale alone, which shows that the paper does
    // not depend on the language of the texts.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("English, A4") << QStringLiteral("en") << QStringLiteral("C.UTF-8")
                                 << QStringLiteral("Satellites and transponders") << QStringLiteral("(A4)");
    QTest::newRow("English, Letter in the United States")
        << QStringLiteral("en") << QStringLiteral("en_US.UTF-8") << QStringLiteral("Satellites and transponders")
        << QStringLiteral("(letter)");
    QTest::newRow("Turkish, A4") << QStringLiteral("tr") << QStringLiteral("tr_TR.UTF-8")
                                 << QStringLiteral("Uydular ve transponderler") << QStringLiteral("(A4)");
}

void TestCli::sheetOfAFile()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    QFETCH(QString, heading);
    QFETCH(QString, pageSize);
    const QString missing = pdfToolMissing();
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
    QTemporaryDir folder;
    // The file holds one byte, \xDC, for the Ü; the PDF's text must give TÜRKSAT, so the name has
    // to pass through the code page on the way.
    const QString file = write(folder, QStringLiteral("site.dat"), kTurkishSite);
    const QString pdf = folder.filePath(QStringLiteral("site.pdf"));
    const Ran ran = runWithoutDisplay({QStringLiteral("sheet"), file, pdf}, language, locale);
    QVERIFY2(ran.exitCode == 0, ran.shown());
    QVERIFY2(ran.out.contains(pdf.toUtf8()) && ran.err.isEmpty(), ran.shown());

    const QString text = pdfTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString &shown : {heading, QStringLiteral("site.dat"), QStringLiteral("ASTRA 19.2E"),
                                 QStringLiteral("HOTBIRD"), QStringLiteral("TÜRKSAT"), QStringLiteral("11362"),
                                 QStringLiteral("22000"), QStringLiteral("QUAD"), QStringLiteral("9550"),
                                 QStringLiteral("54321"), QStringLiteral("9925"), QStringLiteral("MDU2")})
        QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" missing in:\n") + text));
    // Nothing was uploaded, so the section on the upload has to be missing, under its English
    // heading and its Turkish one.
    QVERIFY2(!text.contains(QStringLiteral("Last upload")) && !text.contains(QStringLiteral("Son yükleme")),
             qPrintable(text));
    const QString info = pdfTool(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(pageSize), qPrintable(info));

    // Nothing is written for a file that is not there, and the code says so.
    const QString none = folder.filePath(QStringLiteral("none.pdf"));
    const Ran refused =
        runWithoutDisplay({QStringLiteral("sheet"), folder.filePath(QStringLiteral("missing.dat")), none}, language,
                          locale);
    QVERIFY2(refused.exitCode == 1, refused.shown());
    QVERIFY(!QFile::exists(none));
}

// A failed upload gets its sheet too, along with the exit code of the failure. With --silent-after
// 20, slots 0 to 19 are answered, hence 20 of 64 although the frame of slot 20 went out as well.
void TestCli::sendWritesTheSheet_data()
{
    QTest::addColumn<QStringList>("meterOptions");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");
    QTest::newRow("complete") << QStringList{} << 0 << QStringLiteral("Result: 64 of 64 frames acknowledged");
    QTest::newRow("no answer") << QStringList{QStringLiteral("--silent-after"), QStringLiteral("20")} << 4
                               << QStringLiteral("Result: no answer from the meter after the frame of slot 20: 20 of "
                                                 "64 frames acknowledged");
}

void TestCli::sendWritesTheSheet()
{
    QFETCH(QStringList, meterOptions);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    const QString missing = pdfToolMissing();
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kTurkishSite);
    const QString imagePath = folder.filePath(QStringLiteral("image.bin"));
    const QString pdf = folder.filePath(QStringLiteral("sent.pdf"));
    MeterProcess meter;
    QVERIFY(meter.start(QStringList{QStringLiteral("--image"), imagePath} + meterOptions));

    const Ran ran = runWithoutDisplay({QStringLiteral("send"), file, QStringLiteral("--port"), meter.device(),
                                       QStringLiteral("--timeout"), QStringLiteral("1"), QStringLiteral("--sheet"),
                                       pdf},
                                      QStringLiteral("en"), QStringLiteral("C.UTF-8"));
    QVERIFY2(ran.exitCode == exitCode, ran.shown());
    if (exitCode == 0)
        QCOMPARE(readFile(imagePath), bytesOf(imageOf(file)));

    const QString text = pdfTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString &shown : {QStringLiteral("TÜRKSAT"), QStringLiteral("11362"), QStringLiteral("Last upload"),
                                 QStringLiteral("Port: ") + meter.device(), result})
        QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" missing in:\n") + text));
    // The time cannot be known beforehand, so its form is checked, from the year to the second.
    static const QRegularExpression started(QStringLiteral("Started: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    QVERIFY2(started.match(text).hasMatch(), qPrintable(text));
}

// A QCoreApplication is enough here, since the drawing is done by the program under test.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
