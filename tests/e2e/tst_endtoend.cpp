// The built program itself, as an installer and a hostile world use it: a
// copy of the executable in a folder of its own with a config.dat of the
// test's own, shown on a private X server, driven with real pointer and
// keyboard events, closed the way a window manager closes it, and uploading
// to the virtual meter. What counts is what leaves the program: the image the
// meter received, the config.dat it saved, how it ends.

#include "engine/image.h"
#include "engine/model.h"
#include "settings/configfile.h"
#include "tests/e2e/session.h"
#include "tests/scantables/realtables.h"
#include "tests/support/desktop.h"
#include "tests/support/fakeusbadapter.h"
#include "tests/support/qtfiles.h"
#include "tests/support/transferlogfile.h"

#include <QSerialPortInfo>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>

using engine::Configuration;

Q_DECLARE_METATYPE(engine::Configuration)

namespace {

// COM1 leads to the session's virtual meter.
const QByteArray kPortMap = "[PORTMAP]\r\nCOM1=@METER@\r\n";

QByteArray bytesOf(const engine::DeviceImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), engine::kImageSize);
}

QByteArray imageOf(const Configuration &config)
{
    return bytesOf(engine::buildDeviceImage(config));
}

Configuration defaultsWith(const std::function<void(Configuration &)> &change)
{
    Configuration config;
    change(config);
    return config;
}

// The configuration as the saved file reads back: LNB 1 is always saved as
// the fixed universal LNB.
Configuration asSaved(Configuration config)
{
    config.lnbs[1] = {std::string(engine::kLnb1Name), engine::kDefaultLowLof, engine::kDefaultSwitchFreq,
                      engine::kDefaultHighLof};
    return config;
}

// The defaults' worked example, the frames the engine's own tests check too:
// slots and their four bytes.
// clang-format off
const QList<std::pair<int, QByteArray>> kWorkedExample{
    {0, QByteArray::fromHex("2E8F5F7C")},  {1, QByteArray::fromHex("2E8F5F7C")},
    {32, QByteArray::fromHex("5455524B")}, {33, QByteArray::fromHex("53415420")},
    {54, QByteArray::fromHex("26162DB4")}, {58, QByteArray::fromHex("2968554E")},
    {63, QByteArray::fromHex("45525320")},
};
// clang-format on

// The text of a config.dat the program wrote, with a change to one key.
QByteArray withValue(QByteArray text, const QByteArray &section, const QByteArray &line, const QByteArray &newLine)
{
    const qsizetype at = text.indexOf(line, text.indexOf("[" + section + "]\r\n"));
    return text.replace(at, line.size(), newLine);
}

struct SettingsFileCase {
    QByteArray file;  // "@METER@" stands for the meter's device
    Configuration expected;
    QByteArray savedWhole;         // when not empty, the saved file exactly
    QByteArray savedPrefix;        // what the saved file must still begin with
    QList<QByteArray> savedKeeps;  // what it must still hold somewhere
};

const std::map<QString, SettingsFileCase> &settingsFileCases()
{
    // clang-format off
    static const std::map<QString, SettingsFileCase> cases = [] {
        std::map<QString, SettingsFileCase> table;

        table["the example file"] = {defaultFile() + kPortMap, Configuration(), defaultFile() + kPortMap, {}, {}};

        // A port map alone: every value is missing, and the save adds them all.
        table["a port map alone"] = {kPortMap, Configuration(), kPortMap + defaultFile(), {}, {}};

        table["MDU presets, hexadecimal, long and 8-bit names"] = {
            "[COMPORT]\r\nPORT=0x0\r\n"
            "[SATLIST]\r\nNO1=T\xDCRK\xDE" "AT 42.0E\r\nNO2=A NAME OF TWENTY CH\r\n"
            "[TPLIST1]\r\nFREQ1=0x2E8F\r\nFREQ2=$2EE0\r\nPOL2=H\r\nBAUD2=x6B6C\r\n"
            "[LNBLIST2]\r\nNAME=ANY\r\nLLOF=12977\r\nSW=54321\r\nHLOF=12647\r\n"
            "[LNBLIST3]\r\nNAME=X\r\nLLOF=0x254E\r\nSW=0xD431\r\nHLOF=0X26C5\r\n"
            "[LNBLIST4]\r\nNAME=\xC7" "ANAK KALE\r\nLLOF=0x6616\r\nSW=11700\r\nHLOF=10600\r\n" + kPortMap,
            defaultsWith([](Configuration &c) {
                c.satNames[1] = "T\xDCRK\xDE" "AT 42.0E";
                c.satNames[2] = "A NAME OF TWENTY CH";
                c.tpTable[1][2] = {12000, "H", 27500};
                c.lnbs[2] = {"MDU5", 12977, 54321, 12647};
                c.lnbs[3] = {"MDU2", 9550, 54321, 9925};
                c.lnbs[4] = {"\xC7" "ANAK KALE", 9750 | 0x4000, 11700, 10600};
            }),
            {},
            "[COMPORT]\r\nPORT=0\r\n[SATLIST]\r\nNO1=T\xDCRK\xDE" "AT 42.0E\r\nNO2=A NAME OF TWENTY CH\r\n",
            {"[TPLIST1]\r\nFREQ1=11919\r\nFREQ2=12000\r\nPOL2=H\r\nBAUD2=27500\r\n",
             "[LNBLIST2]\r\nNAME=MDU5\r\nLLOF=12977\r\nSW=54321\r\nHLOF=12647\r\n",
             "[LNBLIST3]\r\nNAME=MDU2\r\nLLOF=9550\r\nSW=54321\r\nHLOF=9925\r\n",
             "[LNBLIST4]\r\nNAME=\xC7" "ANAK KALE\r\nLLOF=26134\r\nSW=11700\r\nHLOF=10600\r\n"}};

        // Random bytes from a fixed seed, then a value the reader must still find.
        QByteArray junk(4096, '\0');
        std::mt19937 random(1254);
        for (char &byte : junk)
            byte = static_cast<char>(random() & 0xFF);
        table["binary junk"] = {junk + "\r\n[TPLIST3]\r\nFREQ2=12000\r\n" + kPortMap,
                                defaultsWith([](Configuration &c) { c.tpTable[3][2].Frequency = 12000; }),
                                {},
                                junk,
                                {"[TPLIST3]\r\nFREQ2=12000\r\n"}};

        // A whole settings file with ten megabytes of a log written into it.
        QByteArray log = "[LOG]\r\n";
        for (int line = 0; log.size() < 10 * 1024 * 1024; ++line)
            log += "2013-07-08 12:00:00 meter answered, frame " + QByteArray::number(line) + " acknowledged\r\n";
        QByteArray settings = withValue(defaultFile(), "SATLIST", "NO1=TURKSAT", "NO1=ASTRA");
        settings = withValue(settings, "TPLIST2", "FREQ1=11919", "FREQ1=$2EE0");
        settings = withValue(settings, "TPLIST2", "BAUD1=24444", "BAUD1=27 500");
        // Only the two values that change are written, in place.
        QByteArray saved = withValue(settings, "TPLIST2", "FREQ1=$2EE0", "FREQ1=12000");
        saved = withValue(saved, "TPLIST2", "BAUD1=27 500", "BAUD1=24444");
        table["10 MB"] = {kPortMap + settings + log, defaultsWith([](Configuration &c) {
                              c.satNames[1] = "ASTRA";
                              c.tpTable[2][1].Frequency = 12000;
                          }),
                          kPortMap + saved + log,
                          {},
                          {}};

        // A value is read through a 2048-character buffer; a line the program
        // does not know is kept whatever its length.
        QByteArray longName(1024 * 1024, 'A');
        for (qsizetype index = 0; index < longName.size(); ++index)
            longName[index] = static_cast<char>('A' + index % 26);
        const QByteArray longNote = QByteArray(1024 * 1024, 'n');
        table["a line of 1 MB"] = {
            "[SATLIST]\r\nNO3=" + longName + "\r\n[NOTES]\r\nTEXT=" + longNote + "\r\n" + kPortMap,
            defaultsWith([&](Configuration &c) { c.satNames[3] = longName.left(2047).toStdString(); }),
            {},
            "[SATLIST]\r\nNO3=" + longName.left(2047) + "\r\n",
            {"[NOTES]\r\nTEXT=" + longNote + "\r\n"}};

        // Text is bytes: a NUL inside a name is part of it. A number with one
        // is not a number, and a key name with one is another key.
        table["NUL bytes"] = {raw("[SATLIST]\r\nNO1=AB\0CD\r\nNO2\0=X\r\n"
                                  "[TPLIST1]\r\nFREQ1=12\0" "000\r\n\0\0\0\0\r\nFREQ2=12000\r\n") + kPortMap,
                              defaultsWith([](Configuration &c) {
                                  c.satNames[1] = std::string("AB\0CD", 5);
                                  c.tpTable[1][2].Frequency = 12000;
                              }),
                              {},
                              raw("[SATLIST]\r\nNO1=AB\0CD\r\nNO2\0=X\r\n"),
                              {raw("[TPLIST1]\r\nFREQ1=11919\r\n\0\0\0\0\r\nFREQ2=12000\r\n")}};

        table["a UTF-8 byte-order mark"] = {"\xEF\xBB\xBF[SATLIST]\r\nNO1=ASTRA\r\n" + kPortMap,
                                           defaultsWith([](Configuration &c) { c.satNames[1] = "ASTRA"; }),
                                           {},
                                           "\xEF\xBB\xBF[SATLIST]\r\nNO1=ASTRA\r\n",
                                           {}};

        // Saved as "Unicode" by Notepad: UTF-16 LE with its byte-order mark.
        // Read in the window's code page, and written back as UTF-16, the
        // comment the code page cannot hold included.
        const QString comment = QStringLiteral("; \u00D6l\u00E7er ayarlar\u0131 \u8A2D\u5B9A\r\n");
        const QString unicodeNames =
            QStringLiteral("[SATLIST]\r\nNO1=T\u00DCRK\u015EAT\r\nNO2=G\u00D6KT\u00DCRK \u20AC\r\n");
        const QString unicodePortMap = QString::fromLatin1(kPortMap);
        QString unicodeSaved = comment + unicodeNames;
        for (int s = 3; s <= 8; ++s)
            unicodeSaved += QStringLiteral("NO%1=TURKSAT\r\n").arg(s);
        const QByteArray defaults = defaultFile();
        unicodeSaved += unicodePortMap + QStringLiteral("[COMPORT]\r\nPORT=0\r\n") +
                        QString::fromLatin1(defaults.mid(defaults.indexOf("[TPLIST1]")));
        const QByteArray unicodeMark = "\xFF\xFE";
        table["UTF-16 with its byte-order mark"] = {
            unicodeMark + utf16Bytes(comment + unicodeNames + unicodePortMap),
            defaultsWith([](Configuration &c) {
                c.satNames[1] = "T\xDCRK\xDE" "AT";
                c.satNames[2] = "G\xD6KT\xDCRK \x80";
            }),
            unicodeMark + utf16Bytes(unicodeSaved),
            {},
            {}};

        table["CR line ends"] = {"[SATLIST]\rNO1=ASTRA\rNO2=HOT BIRD\r[TPLIST1]\rFREQ1=12000\rPOL1=H\r"
                                 "[PORTMAP]\rCOM1=@METER@\r",
                                 defaultsWith([](Configuration &c) {
                                     c.satNames[1] = "ASTRA";
                                     c.satNames[2] = "HOT BIRD";
                                     c.tpTable[1][1] = {12000, "H", engine::kDefaultSymbolRate};
                                 }),
                                 {},
                                 "[SATLIST]\rNO1=ASTRA\rNO2=HOT BIRD\r",
                                 {"[TPLIST1]\rFREQ1=12000\rPOL1=H\r"}};
        return table;
    }();
    return cases;
    // clang-format on
}

// A folder unpacked from a Windows zip with Turkish names: its name is in
// the Turkish code page, not UTF-8.
const QByteArray kBytesFolderName = "Yaz\xFDl\xFDm \xD6l\xE7"
                                    "er";

// Moves the program's folder to that name and leaves a link to it under the
// old one, so that the test reaches it by the session's own paths while the
// program finds itself in the folder of the odd name.
void moveIntoBytesFolder(Session &session)
{
    const QByteArray app = QFile::encodeName(session.folder());
    const QByteArray moved = app.left(app.lastIndexOf('/') + 1) + kBytesFolderName;
    QCOMPARE(::rename(app.constData(), moved.constData()), 0);
    QCOMPARE(::symlink(kBytesFolderName.constData(), app.constData()), 0);
}

// Puts the folder back under its old name, where the session's temporary
// folder removes it: that removal knows no names that are not UTF-8.
void moveOutOfBytesFolder(Session &session)
{
    const QByteArray app = QFile::encodeName(session.folder());
    const QByteArray moved = app.left(app.lastIndexOf('/') + 1) + kBytesFolderName;
    ::unlink(app.constData());
    ::rename(moved.constData(), app.constData());
}

// What the program has read so far through read(2) and its like, from
// anything: files, pipes, its X connection.
std::optional<qint64> bytesRead(const Session &session)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(session.processId()));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return std::nullopt;
}

ino_t inodeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// How the close of a row of settingsInHostilePlaces ends.
enum class Closing { Saves, Refused };

struct HostileCase {
    Closing closing = Closing::Saves;
    bool unprivileged = true;                // as nobody when the test runs as root
    qint64 addressSpace = 0;                 // when not 0, the program's address space is limited to it
    qint64 readsAtMost = 0;                  // when not 0, the most the close may read
    std::function<void(Session &)> prepare;  // before the start
    std::function<void(Session &)> started;  // once the window shows
    std::function<void(Session &)> check;    // after the close
    std::function<void(Session &)> cleanup;  // at the end, whatever happened
    bool hideSystemTables = false;           // the system's transponder tables hidden from the program
};

// Runs a command with /usr/share/dvb, where the system keeps the transponder
// tables, hidden by an empty file system in a mount namespace of its own.
// clang-format off
const QStringList kHideSystemTables{
    QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("sh"),
    QStringLiteral("-c"),
    QStringLiteral("if [ -d /usr/share/dvb ]; then mount -t tmpfs none /usr/share/dvb || exit 1; fi; exec \"$0\"")};

// config.dat where a field technician's machine puts it: in folders of odd
// names, as a link or a pipe, huge, beside temporary files of killed saves,
// in folders the user may not write. Most rows run as nobody: a program
// that reads no port map opens the machine's first serial port.
const std::map<QString, HostileCase> &hostileCases()
{
    static const std::map<QString, HostileCase> cases = [] {
        std::map<QString, HostileCase> table;

        table["a folder name that is not UTF-8"] = {
            Closing::Saves, true, 0, 0,
            [](Session &session) {
                moveIntoBytesFolder(session);
                QVERIFY(session.writeSettings("[SATLIST]\r\nNO1=ASTRA\r\n" + kPortMap));
            },
            {},
            // Read from there, since NO1 kept its value, and saved there.
            [](Session &session) {
                const settings::LoadedSettings saved = settings::Load(toPath(session.settingsPath()));
                QCOMPARE(QByteArray::fromStdString(saved.config.satNames[1]), QByteArray("ASTRA"));
                QVERIFY2(session.settings().contains("[LNBLIST4]\r\n"), "the close did not save config.dat");
            },
            moveOutOfBytesFolder};

        // The menu's tooltip names the tables' folder from the start: the
        // folder beside the program, or where the tables may be put when
        // there are none.
        table["transponder tables beside the program in a folder name that is not UTF-8"] = {
            Closing::Saves, true, 0, 0,
            [](Session &session) {
                moveIntoBytesFolder(session);
                QVERIFY(QDir(session.folder()).mkdir(QStringLiteral("dvb-s")));
                QVERIFY(writeBytes(session.folder() + QStringLiteral("/dvb-s/Turksat-42.0E"),
                                   "[CHANNEL]\n\tFREQUENCY = 10970000\n\tPOLARIZATION = HORIZONTAL\n"
                                   "\tSYMBOL_RATE = 30000000\n"));
                QVERIFY(session.writeSettings(kPortMap));
            },
            {},
            [](Session &session) {
                QVERIFY2(session.settings().contains("[LNBLIST4]\r\n"), "the close did not save config.dat");
            },
            moveOutOfBytesFolder};
        table["no transponder tables at all, in a folder name that is not UTF-8"] = {
            Closing::Saves, false, 0, 0,
            [](Session &session) {
                moveIntoBytesFolder(session);
                QVERIFY(session.writeSettings(kPortMap));
            },
            {},
            [](Session &session) {
                QVERIFY2(session.settings().contains("[LNBLIST4]\r\n"), "the close did not save config.dat");
            },
            moveOutOfBytesFolder,
            true};

        // The error box is titled with the program's name, found there too.
        table["a read-only config.dat in a folder name that is not UTF-8"] = {
            Closing::Refused, true, 0, 0,
            [](Session &session) {
                moveIntoBytesFolder(session);
                QVERIFY(session.writeSettings(kPortMap));
                QCOMPARE(::chmod(QFile::encodeName(session.settingsPath()).constData(), 0444), 0);
            },
            {},
            [](Session &session) { QCOMPARE(session.settings(), session.withMeterDevice(kPortMap)); },
            moveOutOfBytesFolder};

        // Neither is read, and the close says that it cannot write them.
        table["config.dat a named pipe"] = {
            Closing::Refused, true, 0, 0,
            [](Session &session) {
                QCOMPARE(::mkfifo(QFile::encodeName(session.settingsPath()).constData(), 0666), 0);
            },
            {},
            [](Session &session) {
                struct stat status {};
                QCOMPARE(::lstat(QFile::encodeName(session.settingsPath()).constData(), &status), 0);
                QVERIFY(S_ISFIFO(status.st_mode));
            },
            {}};
        table["config.dat a link to /dev/zero"] = {
            Closing::Refused, true, 0, 0,
            [](Session &session) { QVERIFY(QFile::link(QStringLiteral("/dev/zero"), session.settingsPath())); },
            {},
            [](Session &session) {
                QCOMPARE(QFileInfo(session.settingsPath()).symLinkTarget(), QStringLiteral("/dev/zero"));
            },
            {}};

        // A load costs memory in proportion to the file, not to its lines.
        const QByteArray lineBreaks = kPortMap + defaultFile() + QByteArray(30 * 1024 * 1024, '\n');
        table["30 MB of line breaks in 2 GB of address space"] = {
            Closing::Saves, false, 2LL * 1024 * 1024 * 1024, 0,
            [lineBreaks](Session &session) { QVERIFY(session.writeSettings(lineBreaks)); },
            {},
            [lineBreaks](Session &session) {
                QVERIFY2(session.settings() == session.withMeterDevice(lineBreaks), "config.dat changed");
            },
            {}};

        // A file larger than the memory the program may have reads as one
        // that cannot be read, and the close leaves it alone.
        constexpr qint64 kHuge = 4LL * 1024 * 1024 * 1024;
        table["a config.dat of 4 GB in 2 GB of address space"] = {
            Closing::Refused, true, 2LL * 1024 * 1024 * 1024, 0,
            [](Session &session) {
                QFile file(session.settingsPath());
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[COMPORT]\r\nPORT=3\r\n") > 0);
                QVERIFY(file.resize(kHuge));
            },
            {},
            [](Session &session) {
                QFile file(session.settingsPath());
                QCOMPARE(file.size(), kHuge);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.read(19), QByteArray("[COMPORT]\r\nPORT=3\r\n"));
            },
            {}};

        // A file that could not be read at start-up holds settings the
        // window never showed: the close leaves it alone, even once it can
        // be read.
        const QByteArray unread = "[SATLIST]\r\nNO1=ASTRA\r\n" + kPortMap;
        table["a config.dat that could not be read at start-up"] = {
            Closing::Refused, true, 0, 0,
            [unread](Session &session) {
                QVERIFY(session.writeSettings(unread));
                QCOMPARE(::chmod(QFile::encodeName(session.settingsPath()).constData(), 0200), 0);
            },
            [](Session &session) {
                QCOMPARE(::chmod(QFile::encodeName(session.settingsPath()).constData(), 0644), 0);
            },
            [unread](Session &session) { QCOMPARE(session.settings(), session.withMeterDevice(unread)); },
            {}};

        // The close uses the text read at start-up, when the file has not
        // changed since: it reads far less than the file, and the file is
        // dated a minute back, so that its time tells on any file system.
        QByteArray log = "[LOG]\r\n";
        for (int line = 0; log.size() < 16 * 1024 * 1024; ++line)
            log += "2013-07-08 12:00:00 frame " + QByteArray::number(line) + " acknowledged\r\n";
        const QByteArray logFirst = log + kPortMap + defaultFile();
        table["a 16 MB log before the settings, nothing changed"] = {
            Closing::Saves, false, 0, logFirst.size() / 4,
            [logFirst](Session &session) {
                QVERIFY(session.writeSettings(logFirst));
                const timespec minuteAgo{::time(nullptr) - 60, 0};
                const timespec times[2] = {minuteAgo, minuteAgo};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(session.settingsPath()).constData(), times, 0), 0);
            },
            {},
            [logFirst](Session &session) {
                QVERIFY2(session.settings() == session.withMeterDevice(logFirst), "config.dat changed");
            },
            {}};

        // The file is created where the link points, and the link stays.
        table["config.dat a link to a file not there yet"] = {
            Closing::Saves, true, 0, 0,
            [](Session &session) {
                QCOMPARE(::symlink("real-settings.ini", QFile::encodeName(session.settingsPath()).constData()), 0);
            },
            {},
            [](Session &session) {
                QVERIFY(QFileInfo(session.settingsPath()).isSymLink());
                QCOMPARE(readBytes(session.folder() + QStringLiteral("/real-settings.ini")), defaultFile());
                QCOMPARE(folderEntries(session.folder()),
                         (QStringList{"config.dat", "real-settings.ini", "velmora-downloader"}));
            },
            {}};

        // A save removes what killed saves left behind, never the file of a
        // save still running: here the test's own process stands for one.
        const auto leftovers = std::make_shared<QStringList>();
        table["temporary files of killed saves"] = {
            Closing::Saves, true, 0, 0,
            [leftovers](Session &session) {
                QVERIFY(session.writeSettings(kPortMap));
                QProcess ended;
                ended.start(QStringLiteral("true"), {});
                QVERIFY(ended.waitForStarted());
                const qint64 endedPid = ended.processId();
                QVERIFY(ended.waitForFinished());
                *leftovers = {QStringLiteral(".config.dat.tmp%1-0").arg(endedPid),
                              QStringLiteral(".config.dat.tmp%1-3").arg(QCoreApplication::applicationPid())};
                for (const QString &name : *leftovers)
                    QVERIFY(writeBytes(session.folder() + u'/' + name, "[COMPORT]\r\nPORT=3\r\n"));
            },
            {},
            [leftovers](Session &session) {
                QCOMPARE(folderEntries(session.folder()),
                         (QStringList{leftovers->at(1), "config.dat", "velmora-downloader"}));
                QCOMPARE(session.settings(), session.withMeterDevice(kPortMap + defaultFile()));
            },
            {}};

        // An administrator made config.dat writable for all in a folder that
        // is not: the file is written in place.
        const auto inode = std::make_shared<ino_t>(0);
        table["a writable config.dat in a folder the program may not write"] = {
            Closing::Saves, true, 0, 0,
            [](Session &session) { QVERIFY(session.writeSettings(kPortMap)); },
            [inode](Session &session) {
                *inode = inodeOf(session.settingsPath());
                QCOMPARE(::chmod(QFile::encodeName(session.folder()).constData(), 0555), 0);
            },
            [inode](Session &session) {
                QCOMPARE(session.settings(), session.withMeterDevice(kPortMap + defaultFile()));
                QCOMPARE(inodeOf(session.settingsPath()), *inode);
                QCOMPARE(folderEntries(session.folder()), (QStringList{"config.dat", "velmora-downloader"}));
            },
            [](Session &session) { ::chmod(QFile::encodeName(session.folder()).constData(), 0755); }};

        // A shared folder of root's where anyone may create files but remove
        // only their own, and a config.dat of root's that all may write: it
        // cannot be replaced, and is written in place, still root's. Only
        // root can hand the file to another user.
        const auto sticky = std::make_shared<ino_t>(0);
        if (::geteuid() == 0) {
            table["a config.dat of another user, writable for all, in a sticky shared folder"] = {
                Closing::Saves, true, 0, 0,
                [](Session &session) { QVERIFY(session.writeSettings(kPortMap)); },
                [sticky](Session &session) {
                    const QByteArray file = QFile::encodeName(session.settingsPath());
                    QCOMPARE(::chown(file.constData(), 0, 0), 0);
                    QCOMPARE(::chmod(file.constData(), 0666), 0);
                    const QByteArray folder = QFile::encodeName(session.folder());
                    QCOMPARE(::chown(folder.constData(), 0, 0), 0);
                    QCOMPARE(::chmod(folder.constData(), 01777), 0);
                    *sticky = inodeOf(session.settingsPath());
                },
                [sticky](Session &session) {
                    QCOMPARE(session.settings(), session.withMeterDevice(kPortMap + defaultFile()));
                    QCOMPARE(inodeOf(session.settingsPath()), *sticky);
                    QCOMPARE(QFileInfo(session.settingsPath()).ownerId(), 0u);
                    QCOMPARE(folderEntries(session.folder()), (QStringList{"config.dat", "velmora-downloader"}));
                },
                [](Session &session) { ::chmod(QFile::encodeName(session.folder()).constData(), 0755); }};
        }
        return table;
    }();
    return cases;
}

// Line faults the upload must come through.
const std::map<QString, QStringList> &lineFaultCases()
{
    static const std::map<QString, QStringList> cases{
        {"noise before each acknowledgement", {"--noise", "13"}},
        {"acknowledgements in two parts", {"--split"}},
        {"9600 baud timing", {"--wire-timing"}},
        // A chunk of 100 bytes or more is dropped whole: the acknowledgement
        // after 2058 bytes counts only when a poll hands over 2048 bytes and
        // the next one the rest.
        {"more than one poll's chunk before each acknowledgement", {"--noise", "2058"}},
    };
    return cases;
}

// After how many answered frames the meter hangs up.
const std::map<QString, int> &hangUpCases()
{
    static const std::map<QString, int> cases{
        {"at the first frame", 0},
        {"in the middle of the upload", 30},
    };
    return cases;
}

// Text read from a session's window, or why it could not be read.
QString readable(const std::optional<QString> &text, const Session &session)
{
    return text ? *text : QStringLiteral("(nothing read: %1)").arg(session.why());
}

// What the status line says once it says text, or after ten seconds; read
// once when it says text already, as each reading takes a second.
QString statusLineOnceItSays(Session &session, const QString &text)
{
    QDeadlineTimer deadline(10000);
    QString shown = readable(session.statusLine(), session);
    while (shown != text && !deadline.hasExpired())
        shown = readable(session.statusLine(), session);
    return shown;
}

// Where the window of the n-th of several side-by-side sessions goes: two
// rows of five, none covering another.
QPoint placeOf(int index)
{
    return {(index % 5) * 520, (index / 5) * 700};
}

// The device a binding of the port keeps, as the test finds it itself: the
// name udev gives the adapter by its maker and serial number, when it has one.
QString deviceToBind(const QSerialPortInfo &port)
{
    const QString target = QFileInfo(port.systemLocation()).canonicalFilePath();
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo &link :
         byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!target.isEmpty() && link.canonicalFilePath() == target)
            return link.filePath();
    }
    return port.systemLocation();
}

// What the status line adds when the port in use does not open or is lost:
// the machine's serial ports, as the test reads them itself; none of them is
// the failing device in these tests.
QString presentPortsHint()
{
    QStringList names;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        names << (port.description().isEmpty() ? port.portName()
                                               : QStringLiteral("%1 (%2)").arg(port.portName(), port.description()));
    if (names.isEmpty())
        return QStringLiteral("no serial port is present: plug in the meter, then right-click the port list");
    // One line holds three names.
    if (names.size() > 3) {
        const qsizetype more = names.size() - 3;
        names = names.first(3);
        names << QStringLiteral("%1 more").arg(more);
    }
    return QStringLiteral("present: %1: right-click the port list to use it").arg(names.join(QStringLiteral(", ")));
}

// What follows the state of a port that was open and is lost: how to open it
// again, then the others present, if any.
QString lostPortHint()
{
    const QString again = QStringLiteral("plug it back in and press F5 (Port > Open again)");
    if (QSerialPortInfo::availablePorts().isEmpty())
        return again;
    return again + QStringLiteral(", or choose another: ") + presentPortsHint();
}

}  // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void firstStartWritesTheDefaults();
    void settingsFiles_data();
    void settingsFiles();
    void typedTransponderIsSentAndSaved();
    void filledFromTheTransponderTables();
    void changedDuringAnUploadWaitsForTheNextSend();
    void failedSaveKeepsTheWindowOpen_data();
    void failedSaveKeepsTheWindowOpen();
    void settingsInHostilePlaces_data();
    void settingsInHostilePlaces();
    void unknownFolderIsAnErrorAtStartUp();
    void meterHangsUp_data();
    void meterHangsUp();
    void secondInstanceLeavesTheUploadAlone();
    void lineFaults_data();
    void lineFaults();
    void damagedAcknowledgementWaitsForTheNextSend();
    void statusLineNamesThePortInUse();
    void statusLineSaysWhatEachSendDid();
    void enterPressesTheFocusedSend();
    void longLnbNameShowsItsBeginning();
    void portsDialogListsThePortsPresent();
    void typedDeviceIsBoundAndOpenedAtOnce();
    void lostPortOpensAgain();
    void configurationFilesByTheKeyboard();
    void listImportedAndSheetExportedByTheKeyboard();
    void fileNamedOnTheCommandLineOpens();
    void folderNamedInAnotherEncoding();
    void stalledUploadIsSaidAndLogged();
    void smallScreenScrollsToTheStatusLine();
    void turkishDesktopSendsAndSavesTheSame();
    void oneUsbAdapterIsFoundAndBound();

private:
    // The rows of one table run side by side: the first row to run starts
    // every row's session and presses Send in each, since every upload
    // takes 64 polls of 50 ms; each row then checks its own session.
    struct Launch {
        QStringList meterOptions;
        QByteArray settings;
    };
    std::unique_ptr<Session> sideBySide(const std::map<QString, Launch> &launches);
    // Why this row's session could not be started.
    QString sideBySideFailure() const;

    // Waits for the upload to complete and checks the image the meter got.
    void checkUpload(Session &session, int upload, const Configuration &expected);
    // Presses Send, checks that upload as checkUpload does, and closes the
    // window, which ends the program cleanly.
    void sendCheckAndClose(Session &session, int upload, const Configuration &expected);
    // Fills a satellite's row from the tables through its menu: the
    // satellite whose name the filter finds first.
    void fillFromTables(Session &session, int row, const QString &filter);
    // Types into a transponder cell through its editor.
    void typeIntoTransponderCell(Session &session, int column, int row, const QString &text);
    // Opens the port list's menu with a right-click on its text and chooses
    // an entry by keys: the first Up goes to the menu's last entry, "Open
    // again", which is there whenever a port is in use.
    void chooseFromPortMenu(Session &session, int ups);
    // Checks the rows of the open port dialog against the machine's ports;
    // binding is the device of the entry it opened on, which is not listed.
    void checkPortsDialogRows(Session &session, std::uint32_t dialog, const QString &binding);
    // The one shown window of the program other than its main window.
    std::uint32_t waitForOtherWindow(std::uint32_t mainWindow);

    Desktop desktop_;
    QString sideBySideFunction_;
    std::map<QString, std::unique_ptr<Session>> sideBySide_;
    std::map<QString, QString> sideBySideFailures_;
};
// clang-format on

void TestEndToEnd::initTestCase()
{
    const QString failure = desktop_.start();
    if (!failure.isEmpty())
        QFAIL(qPrintable(QStringLiteral("No desktop for the end-to-end tests: %1").arg(failure)));
}

void TestEndToEnd::cleanupTestCase()
{
    sideBySide_.clear();
    desktop_.stop();
}

std::unique_ptr<Session> TestEndToEnd::sideBySide(const std::map<QString, Launch> &launches)
{
    if (sideBySideFunction_ != QLatin1String(QTest::currentTestFunction())) {
        sideBySideFunction_ = QLatin1String(QTest::currentTestFunction());
        sideBySide_.clear();
        sideBySideFailures_.clear();
        for (const auto &[tag, launch] : launches) {
            auto session = std::make_unique<Session>(desktop_);
            if (!session->startMeter(launch.meterOptions) || !session->writeSettings(launch.settings) ||
                !session->launch())
                sideBySideFailures_[tag] = session->why();
            sideBySide_[tag] = std::move(session);
        }
        // Each window opens where every other does, so all are placed
        // before the first click, which another could otherwise catch.
        int index = 0;
        for (auto &[tag, session] : sideBySide_) {
            const QPoint place = placeOf(index++);
            if (!sideBySideFailures_.count(tag) && (!session->waitForWindow() || !session->moveWindow(place)))
                sideBySideFailures_[tag] = session->why();
        }
        for (auto &[tag, session] : sideBySide_) {
            if (!sideBySideFailures_.count(tag) && !session->clickSend())
                sideBySideFailures_[tag] = session->why();
        }
    }
    const QString tag = QLatin1String(QTest::currentDataTag());
    auto found = sideBySide_.find(tag);
    if (found == sideBySide_.end() || sideBySideFailures_.count(tag))
        return nullptr;
    std::unique_ptr<Session> session = std::move(found->second);
    sideBySide_.erase(found);
    return session;
}

QString TestEndToEnd::sideBySideFailure() const
{
    const auto found = sideBySideFailures_.find(QLatin1String(QTest::currentDataTag()));
    return found == sideBySideFailures_.end() ? QStringLiteral("no session for this row") : found->second;
}

void TestEndToEnd::checkUpload(Session &session, int upload, const Configuration &expected)
{
    const QByteArray done = "upload " + QByteArray::number(upload) + " complete";
    QVERIFY2(session.waitForMeter(done + "\n"), qPrintable(session.why()));
    QVERIFY2(!session.meterReport().contains(done + ", slots never received"), session.meterReport().constData());
    // The meter reports before it acknowledges the last slot; the program
    // has taken that acknowledgement once it shows the upload complete.
    QVERIFY2(session.waitForCompletionShown(), qPrintable(session.why()));
    // The meter prints the report a moment before it puts the image in place.
    QTRY_COMPARE_WITH_TIMEOUT(session.image(), imageOf(expected), 5000);
}

void TestEndToEnd::sendCheckAndClose(Session &session, int upload, const Configuration &expected)
{
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    checkUpload(session, upload, expected);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
}

void TestEndToEnd::typeIntoTransponderCell(Session &session, int column, int row, const QString &text)
{
    QVERIFY2(session.clickTransponderCell(column, row), qPrintable(session.why()));
    // The click selects the cell, or opens the editor of the one already
    // current; Enter opens or closes that editor, and the typing goes into
    // the cell either way, as it does for a user who types at once.
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QVERIFY2(session.typeInto(session.window(), text), qPrintable(session.why()));
}

// Without config.dat the program starts on the defaults and the close writes
// them all. It runs unprivileged here: its default port is the machine's
// first serial port, which a test has no business opening.
void TestEndToEnd::firstStartWritesTheDefaults()
{
    Session session(desktop_);
    QVERIFY2(session.start(/*unprivileged=*/true), qPrintable(session.why()));
    QVERIFY(!QFile::exists(session.settingsPath()));
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
    QCOMPARE(session.settings(), defaultFile());
    QCOMPARE(folderEntries(session.folder()), (QStringList{"config.dat", "velmora-downloader"}));
}

void TestEndToEnd::settingsFiles_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    for (const auto &[name, row] : settingsFileCases())
        QTest::newRow(qPrintable(name)) << name;
    // clang-format on
}

// Whatever config.dat holds, the program starts, reads what it can, sends
// it, and a save keeps what it does not know.
void TestEndToEnd::settingsFiles()
{
    QFETCH(QString, name);
    const SettingsFileCase &row = settingsFileCases().at(name);

    std::map<QString, Launch> launches;
    for (const auto &[tag, each] : settingsFileCases())
        launches[tag] = {{}, each.file};
    std::unique_ptr<Session> session = sideBySide(launches);
    QVERIFY2(session, qPrintable(sideBySideFailure()));

    checkUpload(*session, 1, row.expected);
    if (QTest::currentTestFailed())
        return;
    if (row.expected == Configuration()) {
        const QByteArray image = session->image();
        for (const auto &[slot, bytes] : kWorkedExample)
            QCOMPARE(image.mid(slot * engine::kSlotSize, engine::kSlotSize).toHex(' '), bytes.toHex(' '));
    }

    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
    const QByteArray saved = session->settings();
    const QByteArray device = session->meterDevice().toLocal8Bit();
    const auto withDevice = [&](const QByteArray &text) { return session->withMeterDevice(text); };
    if (!row.savedWhole.isEmpty())
        QCOMPARE(saved, withDevice(row.savedWhole));
    QVERIFY2(saved.startsWith(withDevice(row.savedPrefix)), "the save changed the start of the file");
    for (const QByteArray &kept : row.savedKeeps)
        QVERIFY2(saved.contains(withDevice(kept)), qPrintable("the save lost " + kept.left(60).toPercentEncoding(" ")));

    // Read back, the file gives what was sent, and the same port.
    const settings::LoadedSettings reread = settings::Load(toPath(session->settingsPath()));
    QCOMPARE(reread.portIndex, 0);
    QCOMPARE(QByteArray::fromStdString(reread.portMap[1]), device);
    QVERIFY(reread.config == asSaved(row.expected));
    QCOMPARE(folderEntries(session->folder()), (QStringList{"config.dat", "velmora-downloader"}));
}

// A transponder edited by typing reaches the meter when Send takes the
// focus from the grid, and the saved file.
void TestEndToEnd::typedTransponderIsSentAndSaved()
{
    Session session(desktop_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));

    QVERIFY2(session.clickSatellite(3), qPrintable(session.why()));
    typeIntoTransponderCell(session, 1, 2, QStringLiteral("12345"));
    if (QTest::currentTestFailed())
        return;
    // Another cell of the grid closes the editor; typing opens this one's.
    QVERIFY2(session.clickTransponderCell(2, 2), qPrintable(session.why()));
    QVERIFY2(session.typeInto(session.window(), QStringLiteral("H")), qPrintable(session.why()));
    QCOMPARE(session.showsCompletion(), std::optional<bool>(false));

    const Configuration expected = defaultsWith([](Configuration &c) { c.tpTable[3][2] = {12345, "H", 24444}; });
    sendCheckAndClose(session, 1, expected);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(session.settings().contains("[TPLIST3]\r\nFREQ1=11919\r\nPOL1=V\r\nBAUD1=24444\r\n"
                                        "FREQ2=12345\r\nPOL2=H\r\nBAUD2=24444\r\n"));
    QVERIFY(settings::Load(toPath(session.settingsPath())).config == asSaved(expected));
}

std::uint32_t TestEndToEnd::waitForOtherWindow(std::uint32_t mainWindow)
{
    const std::optional<QByteArray> pid =
        desktop_.xdotool({QStringLiteral("getwindowpid"), QString::number(mainWindow)});
    if (!pid)
        return 0;
    QDeadlineTimer deadline(Session::kTimeoutMs);
    do {
        const std::optional<QByteArray> found =
            desktop_.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::fromLatin1(pid->trimmed())});
        QList<std::uint32_t> others;
        for (const QByteArray &id : found ? found->trimmed().split('\n') : QList<QByteArray>()) {
            if (id.toUInt() != 0 && id.toUInt() != mainWindow)
                others << id.toUInt();
        }
        if (others.size() == 1)
            return others.first();
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return 0;
}

// Satellite 3 filled from the package's tables: the menu opened with a
// right-click on its row, its one entry clicked, the dialog's filter typed,
// the satellite chosen and OK pressed with the keyboard. Send uploads the name
// and the four transponders, and the close saves them.
void TestEndToEnd::filledFromTheTransponderTables()
{
    REQUIRE_REAL_TABLES();
    Session session(desktop_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));

    fillFromTables(session, 3, QStringLiteral("turksat"));
    if (QTest::currentTestFailed())
        return;

    const Configuration expected = defaultsWith([](Configuration &c) {
        c.satNames[3] = realtables::kTurksatName;
        for (int t = 1; t <= engine::kTransponderCount; ++t)
            c.tpTable[3][t] = realtables::turksatFour().at(static_cast<std::size_t>(t - 1));
    });
    sendCheckAndClose(session, 1, expected);
    if (QTest::currentTestFailed())
        return;
    // The meter, which outlives the program, prints the configuration it
    // received after the line that says the upload is complete.
    QVERIFY2(session.waitForMeter("\"TURKSAT 42E\""), qPrintable(session.why()));
    const QByteArray saved = session.settings();
    QVERIFY(saved.contains("NO3=TURKSAT 42E\r\n"));
    QVERIFY(saved.contains("[TPLIST3]\r\nFREQ1=10970\r\nPOL1=H\r\nBAUD1=30000\r\nFREQ2=11083\r\nPOL2=V\r\n"
                           "BAUD2=8888\r\nFREQ3=11996\r\nPOL3=V\r\nBAUD3=26000\r\nFREQ4=12563\r\nPOL4=H\r\n"
                           "BAUD4=24000\r\n"));
    QVERIFY(settings::Load(toPath(session.settingsPath())).config == asSaved(expected));
}

void TestEndToEnd::fillFromTables(Session &session, int row, const QString &filter)
{
    const std::optional<QRect> where = session.clientGeometry();
    QVERIFY(where);
    const QPoint cell = where->topLeft() + layout::satelliteCell(row);
    QVERIFY(desktop_.click(cell, 3));
    // The menu is a window of the program's own, without a name; its one
    // entry fills it.
    const std::uint32_t menu = waitForOtherWindow(session.window());
    QVERIFY2(menu != 0, "no menu opened at the right-click");
    const std::optional<QRect> menuArea = desktop_.geometry(menu);
    QVERIFY(menuArea);
    QVERIFY(desktop_.click(menuArea->center()));

    const QString title = QStringLiteral("^Fill SAT%1 from transponder table$").arg(row);
    const std::uint32_t dialog = desktop_.waitForWindow(title, std::nullopt, Session::kTimeoutMs);
    QVERIFY2(dialog != 0, "the dialog did not open");
    QVERIFY2(session.typeInto(dialog, filter), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Down")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    // xdotool finds no such window any more once OK has closed it.
    QVERIFY2(desktop_.waitForNoWindow(title, std::nullopt, Session::kTimeoutMs), "the dialog stayed open");
}

// Satellite 8 filled from the tables while an upload runs, before its slots
// go out: the meter answers each frame 200 ms late, so its transponders,
// slots 28 to 31, leave some seven seconds after Send. The upload sends the
// configuration as it was at Send, byte for byte; the status line says the
// change waits for the next Send, which loads it, and the close saves it.
void TestEndToEnd::changedDuringAnUploadWaitsForTheNextSend()
{
    REQUIRE_REAL_TABLES();
    Session session(desktop_);
    QVERIFY2(session.startMeter({QStringLiteral("--latency"), QStringLiteral("200")}), qPrintable(session.why()));
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    const QString port = QStringLiteral("COM1 (%1): ").arg(session.meterDevice());

    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    fillFromTables(session, 8, QStringLiteral("turksat"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!session.meterReport().contains("upload 1 complete"), "the upload was over before the fill");
    checkUpload(session, 1, Configuration());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readable(session.statusLine(), session),
             port + QStringLiteral("download complete; changed during the upload: press Send to load it"));

    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    const Configuration filled = defaultsWith([](Configuration &c) {
        c.satNames[8] = realtables::kTurksatName;
        for (int t = 1; t <= engine::kTransponderCount; ++t)
            c.tpTable[8][t] = realtables::turksatFour().at(static_cast<std::size_t>(t - 1));
    });
    checkUpload(session, 2, filled);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readable(session.statusLine(), session), port + QStringLiteral("download complete"));

    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
    const QByteArray saved = session.settings();
    QVERIFY(saved.contains("NO8=TURKSAT 42E\r\n"));
    QVERIFY(settings::Load(toPath(session.settingsPath())).config == asSaved(filled));
}

void TestEndToEnd::failedSaveKeepsTheWindowOpen_data()
{
    // clang-format off
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("fileReadOnly");
    QTest::addColumn<bool>("folderLocked");
    QTest::newRow("read-only config.dat") << true << true << false;
    // Root may write into any folder, so the program runs as nobody in these.
    QTest::newRow("a folder the program may not write, without config.dat") << false << false << true;
    QTest::newRow("read-only config.dat in a folder the program may not write") << true << true << true;
    // clang-format on
}

// The close's save fails: the error box shows, the window stays, and once
// the file can be written a second close saves everything, the edit made
// before the failure included.
void TestEndToEnd::failedSaveKeepsTheWindowOpen()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, fileReadOnly);
    QFETCH(bool, folderLocked);

    Session session(desktop_);
    if (fileExists)
        QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    QVERIFY2(session.start(/*unprivileged=*/folderLocked), qPrintable(session.why()));
    const QByteArray folder = QFile::encodeName(session.folder());
    const QByteArray file = QFile::encodeName(session.settingsPath());
    if (folderLocked)
        QCOMPARE(::chmod(folder.constData(), 0555), 0);
    if (fileReadOnly)
        QCOMPARE(::chmod(file.constData(), 0444), 0);
    const QByteArray before = session.settings();
    const QStringList entries = folderEntries(session.folder());

    // The grid still has the focus at the close; its edit is taken all the same.
    typeIntoTransponderCell(session, 3, 4, QStringLiteral("27500"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    const std::uint32_t box = session.waitForErrorBox();
    QVERIFY2(box != 0, "no error box showed");
    QVERIFY(session.isRunning());
    QVERIFY(session.windowIsShown());
    QVERIFY2(session.dismissErrorBox(box), qPrintable(session.why()));
    QVERIFY(session.isRunning());
    QVERIFY(session.windowIsShown());
    QCOMPARE(session.settings(), before);
    QCOMPARE(folderEntries(session.folder()), entries);

    if (folderLocked)
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
    if (fileReadOnly)
        QCOMPARE(::chmod(file.constData(), 0644), 0);
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
    const Configuration expected = defaultsWith([](Configuration &c) { c.tpTable[1][4].SymbolRate = 27500; });
    QVERIFY(session.settings().startsWith(before));
    QVERIFY(settings::Load(toPath(session.settingsPath())).config == asSaved(expected));
    QCOMPARE(folderEntries(session.folder()), (QStringList{"config.dat", "velmora-downloader"}));
}

void TestEndToEnd::settingsInHostilePlaces_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    for (const auto &[name, row] : hostileCases())
        QTest::newRow(qPrintable(name)) << name;
    // clang-format on
}

// Wherever and whatever config.dat is, the program starts, and its close
// either saves into the file it read or says that it cannot.
void TestEndToEnd::settingsInHostilePlaces()
{
    QFETCH(QString, name);
    const HostileCase &row = hostileCases().at(name);

    Session session(desktop_);
    const auto cleanup = qScopeGuard([&] {
        session.stopProgram();
        if (row.cleanup)
            row.cleanup(session);
    });
    if (row.addressSpace != 0) {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer's shadow memory does not fit a limited address space");
#endif
        session.wrapWith(
            {QStringLiteral("prlimit"), QStringLiteral("--as=%1").arg(row.addressSpace), QStringLiteral("--")});
    }
    if (row.hideSystemTables) {
        if (QProcess::execute(kHideSystemTables.first(), kHideSystemTables.mid(1) << QStringLiteral("true")) != 0)
            QSKIP("hiding the system's tables takes a mount namespace of the test's own, which needs root");
        session.wrapWith(kHideSystemTables);
    }
    if (row.prepare)
        row.prepare(session);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session.start(row.unprivileged), qPrintable(session.why()));
    if (row.started)
        row.started(session);
    if (QTest::currentTestFailed())
        return;

    const std::optional<qint64> readBefore = bytesRead(session);
    QVERIFY(readBefore);
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    if (row.closing == Closing::Saves) {
        // The most the program was seen to read while it closed.
        qint64 readDuringClose = 0;
        QDeadlineTimer deadline(Session::kTimeoutMs);
        while (!session.waitForExit(5) && !deadline.hasExpired()) {
            if (const std::optional<qint64> now = bytesRead(session))
                readDuringClose = std::max(readDuringClose, *now - *readBefore);
        }
        QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
        if (row.readsAtMost != 0)
            QVERIFY2(
                readDuringClose <= row.readsAtMost,
                qPrintable(
                    QStringLiteral("the close read %1 bytes, more than %2").arg(readDuringClose).arg(row.readsAtMost)));
    } else {
        const std::uint32_t box = session.waitForErrorBox();
        QVERIFY2(box != 0, "no error box titled with the program's name showed");
        QVERIFY(session.isRunning());
        QVERIFY(session.windowIsShown());
        QVERIFY2(session.dismissErrorBox(box), qPrintable(session.why()));
        QVERIFY(session.isRunning());
        QVERIFY(session.windowIsShown());
    }
    if (row.check)
        row.check(session);
}

// Where the program cannot find its own folder it says so at start-up and
// ends, rather than keep its settings anywhere else. /proc, where Linux
// names the executable, is hidden from it by an empty file system.
void TestEndToEnd::unknownFolderIsAnErrorAtStartUp()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer finds the program's stack through /proc, and cannot run with it hidden");
#endif
    const QStringList hideProc{QStringLiteral("unshare"), QStringLiteral("--mount"),
                               QStringLiteral("--"),      QStringLiteral("sh"),
                               QStringLiteral("-c"),      QStringLiteral("mount -t tmpfs none /proc && exec \"$0\"")};
    if (QProcess::execute(hideProc.first(), hideProc.mid(1) << QStringLiteral("true")) != 0)
        QSKIP("hiding /proc takes a mount namespace of the test's own, which needs root");

    Session session(desktop_);
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    const QByteArray before = session.settings();
    session.wrapWith(hideProc);
    QVERIFY2(session.launch(), qPrintable(session.why()));

    const std::uint32_t box = session.waitForErrorBox();
    QVERIFY2(box != 0, "no error box showed at start-up");
    QVERIFY(desktop_.windows(QStringLiteral("^VELMORA DOWNLOADER"), session.processId()).isEmpty());
    QVERIFY2(session.dismissErrorBox(box), qPrintable(session.why()));
    QVERIFY2(session.waitForExit(), "the program did not end");
    QVERIFY(session.exitCode() != 0);
    QCOMPARE(session.settings(), before);
    QCOMPARE(folderEntries(session.folder()), (QStringList{"config.dat", "velmora-downloader"}));
}

void TestEndToEnd::meterHangsUp_data()
{
    // clang-format off
    QTest::addColumn<int>("frames");
    for (const auto &[name, frames] : hangUpCases())
        QTest::newRow(qPrintable(name)) << frames;
    // clang-format on
}

// The cable is pulled out during an upload: the program neither crashes nor
// spins, and still closes and saves.
void TestEndToEnd::meterHangsUp()
{
    QFETCH(int, frames);

    std::map<QString, Launch> launches;
    for (const auto &[tag, each] : hangUpCases())
        launches[tag] = {{QStringLiteral("--hangup-after"), QString::number(each)}, kPortMap};
    std::unique_ptr<Session> owned = sideBySide(launches);
    QVERIFY2(owned, qPrintable(sideBySideFailure()));
    Session &session = *owned;

    QVERIFY2(session.waitForMeter("hanging up after " + QByteArray::number(frames) + " frames\n"),
             qPrintable(session.why()));
    QVERIFY(session.meter().process().waitForFinished(Session::kTimeoutMs));

    // A few polls for the program to find the line gone, then a second of watching.
    QTest::qWait(200);
    const std::optional<double> before = session.cpuSeconds();
    QTest::qWait(1000);
    const std::optional<double> after = session.cpuSeconds();
    QVERIFY(before && after);
    QVERIFY2(*after - *before < 0.3, qPrintable(QStringLiteral("the program used %1 s of processor time in a second "
                                                               "after the hang-up")
                                                    .arg(*after - *before)));
    QVERIFY(session.isRunning());
    QVERIFY(session.windowIsShown());
    QVERIFY2(session.showsNoCompletionFor(600), qPrintable(session.why()));

    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
    QCOMPARE(session.settings(),
             QByteArray(kPortMap).replace("@METER@", session.meterDevice().toLocal8Bit()) + defaultFile());
}

// A second copy of the program on the same port can neither open it nor
// disturb the first one's upload, not by its start, its Send or its close.
void TestEndToEnd::secondInstanceLeavesTheUploadAlone()
{
    Session first(desktop_);
    QVERIFY2(first.startMeter(), qPrintable(first.why()));
    QVERIFY2(first.writeSettings("[SATLIST]\r\nNO1=FIRST\r\n" + kPortMap), qPrintable(first.why()));
    QVERIFY2(first.start(), qPrintable(first.why()));
    QVERIFY2(first.moveWindow(placeOf(0)), qPrintable(first.why()));

    Session second(desktop_);
    const QByteArray device = first.meterDevice().toLocal8Bit();
    QVERIFY2(second.writeSettings("[SATLIST]\r\nNO1=SECOND\r\n[PORTMAP]\r\nCOM1=" + device + "\r\n"),
             qPrintable(second.why()));
    QVERIFY2(second.start(), qPrintable(second.why()));
    QVERIFY2(second.moveWindow(placeOf(1)), qPrintable(second.why()));

    QVERIFY2(second.clickSend(), qPrintable(second.why()));
    QVERIFY2(first.clickSend(), qPrintable(first.why()));
    QVERIFY2(second.clickSend(), qPrintable(second.why()));
    QVERIFY2(second.requestClose(), qPrintable(second.why()));
    QVERIFY2(second.waitForCleanExit(), qPrintable(second.why()));

    checkUpload(first, 1, defaultsWith([](Configuration &c) { c.satNames[1] = "FIRST"; }));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!first.meterReport().contains("upload 2"), first.meterReport().constData());

    QVERIFY2(first.requestClose(), qPrintable(first.why()));
    QVERIFY2(first.waitForCleanExit(), qPrintable(first.why()));
    QVERIFY(second.settings().contains("NO1=SECOND\r\n"));
    QVERIFY(first.settings().contains("NO1=FIRST\r\n"));
}

void TestEndToEnd::lineFaults_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("options");
    for (const auto &[name, options] : lineFaultCases())
        QTest::newRow(qPrintable(name)) << options;
    // clang-format on
}

// The upload comes through a line that is noisy, that splits the
// acknowledgements, or that takes as long as 9600 baud does.
void TestEndToEnd::lineFaults()
{
    QFETCH(QStringList, options);

    std::map<QString, Launch> launches;
    for (const auto &[tag, each] : lineFaultCases())
        launches[tag] = {each, kPortMap};
    std::unique_ptr<Session> session = sideBySide(launches);
    QVERIFY2(session, qPrintable(QStringLiteral("meter %1: %2").arg(options.join(u' '), sideBySideFailure())));

    checkUpload(*session, 1, Configuration());
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session->requestClose(), qPrintable(session->why()));
    QVERIFY2(session->waitForCleanExit(), qPrintable(session->why()));
}

// No retry: a damaged acknowledgement leaves the upload waiting, and the
// next Send starts it over from slot 0.
void TestEndToEnd::damagedAcknowledgementWaitsForTheNextSend()
{
    // The first upload takes acknowledgements 1 to 64; the second's 63rd,
    // the one for slot 62, is the 127th.
    Session session(desktop_);
    QVERIFY2(session.startMeter({QStringLiteral("--damage-every"), QStringLiteral("127")}), qPrintable(session.why()));
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    checkUpload(session, 1, Configuration());
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    QVERIFY2(session.waitForMeter("damaged acknowledgement 127 (slot 62)\n"), qPrintable(session.why()));
    // Had the program taken it, slot 63 would follow at its next poll, the
    // meter would report the upload complete and the window would say so.
    QVERIFY2(session.showsNoCompletionFor(600), qPrintable(session.why()));
    QVERIFY2(!session.meterReport().contains("upload 2 complete"), session.meterReport().constData());

    // An edit of slot 0's transponder shows that the next Send starts over.
    typeIntoTransponderCell(session, 1, 1, QStringLiteral("12000"));
    if (QTest::currentTestFailed())
        return;
    sendCheckAndClose(session, 2, defaultsWith([](Configuration &c) { c.tpTable[1][1].Frequency = 12000; }));
}

// The port stored in config.dat has no device and another one is chosen in
// the list: the line speaks of the stored port, and of the chosen one only as
// the port of the next start.
void TestEndToEnd::statusLineNamesThePortInUse()
{
    Session session(desktop_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    const QString missing = session.folder() + QStringLiteral("/no-adapter");
    QVERIFY2(session.writeSettings("[COMPORT]\r\nPORT=2\r\n[PORTMAP]\r\nCOM3=" + missing.toLocal8Bit() +
                                   "\r\nCOM8=@METER@\r\n"),
             qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    const QString inUse = QStringLiteral("COM3 (%1): ").arg(missing);
    const QString failed = QStringLiteral("no such device; ") + presentPortsHint();
    QCOMPARE(readable(session.statusLine(), session), inUse + failed);

    // The port list is two Tabs on from the satellite grid; COM8 is five entries down.
    QVERIFY2(session.clickSatellite(2), qPrintable(session.why()));
    for (const char *key : {"Tab", "Tab", "Down", "Down", "Down", "Down", "Down"})
        QVERIFY2(session.key(QString::fromLatin1(key)), qPrintable(session.why()));
    const QString next = QStringLiteral("; COM8 (%1) is used from the next start").arg(session.meterDevice());
    QCOMPARE(readable(session.statusLine(), session), inUse + failed + next);

    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    QCOMPARE(readable(session.statusLine(), session),
             inUse + QStringLiteral("not open (no such device); nothing was sent; ") + presentPortsHint() + next);

    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
    QVERIFY(session.settings().startsWith("[COMPORT]\r\nPORT=7\r\n"));
    QVERIFY2(!session.meterReport().contains("upload"), session.meterReport().constData());
}

// After a complete upload, a Send stopped by an LNB value that is not a
// number says that it sent nothing and names the field; "download complete"
// is gone.
void TestEndToEnd::statusLineSaysWhatEachSendDid()
{
    Session session(desktop_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    const QString port = QStringLiteral("COM1 (%1): ").arg(session.meterDevice());
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    checkUpload(session, 1, Configuration());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readable(session.statusLine(), session), port + QStringLiteral("download complete"));

    QVERIFY2(session.clickAt(layout::kLnb2LowLof.center()), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("ctrl+a")), qPrintable(session.why()));
    QVERIFY2(session.typeInto(session.window(), QStringLiteral("x")), qPrintable(session.why()));
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    const std::uint32_t box = session.waitForErrorBox();
    QVERIFY2(box != 0, "no error box showed");
    QVERIFY2(session.dismissErrorBox(box), qPrintable(session.why()));
    QCOMPARE(readable(session.statusLine(), session),
             port + QStringLiteral("open at 9600 baud; nothing was sent: LNB2 low LOF: "
                                   "'x' is not a valid integer value"));
    QVERIFY2(!session.meterReport().contains("upload 2"), session.meterReport().constData());

    QVERIFY2(session.clickAt(layout::kLnb2LowLof.center()), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("ctrl+a")), qPrintable(session.why()));
    QVERIFY2(session.typeInto(session.window(), QStringLiteral("9750")), qPrintable(session.why()));
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
}

// Send is reached with Tab and pressed with Enter, then with the keypad's
// Enter, as on Windows.
void TestEndToEnd::enterPressesTheFocusedSend()
{
    Session session(desktop_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));

    // From the satellite grid, Tab goes to the transponder grid, the port list, then Send.
    QVERIFY2(session.clickSatellite(2), qPrintable(session.why()));
    for (int step = 0; step < 3; ++step)
        QVERIFY2(session.key(QStringLiteral("Tab")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QVERIFY2(session.waitForMeter("upload 1 complete\n", 10000), qPrintable(session.why()));
    checkUpload(session, 1, Configuration());
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(session.key(QStringLiteral("KP_Enter")), qPrintable(session.why()));
    QVERIFY2(session.waitForMeter("upload 2 complete\n", 10000), qPrintable(session.why()));
    checkUpload(session, 2, Configuration());
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
}

// A name longer than its field shows from its first letter: selecting from
// the field's left edge onwards takes the whole name.
void TestEndToEnd::longLnbNameShowsItsBeginning()
{
    Session session(desktop_);
    QVERIFY2(session.writeSettings("[LNBLIST2]\r\nNAME=LONGNAME12\r\n" + QByteArray(kPortMap)),
             qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    const QRect field = layout::kLnb2Name;
    const QPoint leftEdge(field.left() + 2, field.center().y());
    const QPoint pastTheEnd(field.right() + 30, field.center().y());
    QCOMPARE(readable(session.selectByDragging(leftEdge, pastTheEnd), session), QStringLiteral("LONGNAME12"));

    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
}

void TestEndToEnd::chooseFromPortMenu(Session &session, int ups)
{
    const std::optional<QRect> where = session.clientGeometry();
    QVERIFY(where);
    QVERIFY(desktop_.click(where->topLeft() + layout::kPortListText, 3));
    QVERIFY2(waitForOtherWindow(session.window()) != 0, "no menu opened at the right-click");
    for (int up = 0; up < ups; ++up)
        QVERIFY2(session.key(QStringLiteral("Up")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
}

void TestEndToEnd::checkPortsDialogRows(Session &session, std::uint32_t dialog, const QString &binding)
{
    // The keys here, and the Escape that closes the dialog afterwards, go to
    // it once it has the keyboard.
    QVERIFY2(session.waitForKeyboard(dialog), qPrintable(session.why()));
    const QList<QSerialPortInfo> present = QSerialPortInfo::availablePorts();
    if (present.isEmpty()) {
        QCOMPARE(readable(session.portsDialogMessage(dialog), session),
                 QStringLiteral("No serial port is present: type the device's path, or plug in the meter and press "
                                "Refresh."));
        return;
    }
    // The Device field shows the entry's binding, and no row is current;
    // Shift+Tab goes from the field back to the list, whose Down goes to the
    // first row and stops at the last, each row putting its device into the
    // field.
    QStringList expected{binding};
    for (const QSerialPortInfo &port : present)
        expected << deviceToBind(port);
    expected << expected.last();
    QStringList shown;
    for (qsizetype row = 0; row < expected.size(); ++row) {
        if (row > 0) {
            QVERIFY2(session.key(QStringLiteral("shift+Tab")), qPrintable(session.why()));
            QVERIFY2(session.key(QStringLiteral("Down")), qPrintable(session.why()));
        }
        shown << readable(session.portsDialogDevice(dialog), session);
    }
    QCOMPARE(shown, expected);
}

// The port dialog shows the machine's serial ports, whichever way it opens:
// by its key, and from the port list's menu.
void TestEndToEnd::portsDialogListsThePortsPresent()
{
    Session session(desktop_);
    const QString nowhere = session.path(QStringLiteral("nowhere"));
    QVERIFY2(session.writeSettings("[PORTMAP]\r\nCOM1=" + nowhere.toLocal8Bit() + "\r\n"), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));

    QVERIFY(desktop_.keyInWindow(session.window(), QStringLiteral("ctrl+l")));
    std::uint32_t dialog = session.waitForPortsDialog();
    QVERIFY2(dialog != 0, "Ctrl+L opened no port dialog");
    checkPortsDialogRows(session, dialog, nowhere);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session.key(QStringLiteral("Escape")), qPrintable(session.why()));
    QVERIFY2(session.waitForNoPortsDialog(), qPrintable(session.why()));

    // "Serial ports..." is the entry above "Open again".
    chooseFromPortMenu(session, 2);
    if (QTest::currentTestFailed())
        return;
    dialog = session.waitForPortsDialog();
    QVERIFY2(dialog != 0, "the port list's menu opened no port dialog");
    checkPortsDialogRows(session, dialog, nowhere);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session.key(QStringLiteral("Escape")), qPrintable(session.why()));
    QVERIFY2(session.waitForNoPortsDialog(), qPrintable(session.why()));

    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
}

// COM1 leads nowhere; the meter's path typed into the port dialog is bound
// and opened at once, a typed path that names no device is refused and
// leaves COM1 on the meter, the close writes the binding in place of the
// old one, and the next start opens it.
void TestEndToEnd::typedDeviceIsBoundAndOpenedAtOnce()
{
    Session session(desktop_);
    const QString link = session.path(QStringLiteral("meter-link"));
    QVERIFY2(session.startMeter({QStringLiteral("--link"), link}), qPrintable(session.why()));
    const QString nowhere = session.path(QStringLiteral("nowhere"));
    const QByteArray portMap = "[PORTMAP]\r\nCOM1=" + nowhere.toLocal8Bit() +
                               "\r\nCOM2=" + session.path(QStringLiteral("second-adapter")).toLocal8Bit() + "\r\n";
    const QByteArray file = defaultFile() + portMap;
    QVERIFY2(session.writeSettings(file), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    QCOMPARE(readable(session.statusLine(), session),
             QStringLiteral("COM1 (%1): no such device; %2").arg(nowhere, presentPortsHint()));

    const QString open = QStringLiteral("COM1 (%1): open at 9600 baud").arg(link);
    const auto bindTyped = [&](const QString &device) {
        QVERIFY(desktop_.keyInWindow(session.window(), QStringLiteral("ctrl+l")));
        const std::uint32_t dialog = session.waitForPortsDialog();
        QVERIFY2(dialog != 0, "Ctrl+L opened no port dialog");
        QVERIFY2(session.waitForKeyboard(dialog), qPrintable(session.why()));
        for (const char *key : {"alt+d", "ctrl+a"})
            QVERIFY2(session.key(QString::fromLatin1(key)), qPrintable(session.why()));
        QVERIFY2(session.typeInto(dialog, device), qPrintable(session.why()));
        QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    };
    bindTyped(link);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session.waitForNoPortsDialog(), qPrintable(session.why()));
    QCOMPARE(readable(session.statusLine(), session), open);
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    checkUpload(session, 1, Configuration());
    if (QTest::currentTestFailed())
        return;

    const QString missing = session.path(QStringLiteral("no-adapter"));
    bindTyped(missing);
    if (QTest::currentTestFailed())
        return;
    const std::uint32_t dialog = session.waitForPortsDialog();
    QVERIFY2(dialog != 0, "the port dialog closed");
    const QString refused = QStringLiteral("%1 was not bound: no such device").arg(missing);
    QCOMPARE(readable(session.portsDialogMessage(dialog), session), refused);
    QVERIFY2(session.key(QStringLiteral("Escape")), qPrintable(session.why()));
    QVERIFY2(session.waitForNoPortsDialog(), qPrintable(session.why()));
    QCOMPARE(readable(session.statusLine(), session), open + QStringLiteral("; ") + refused);
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    checkUpload(session, 2, Configuration());
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(session.settings(), file);
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
    const QByteArray saved = QByteArray(file).replace("COM1=" + nowhere.toLocal8Bit(), "COM1=" + link.toLocal8Bit());
    QCOMPARE(session.settings(), saved);

    QVERIFY2(session.start(), qPrintable(session.why()));
    QCOMPARE(readable(session.statusLine(), session), open);
    sendCheckAndClose(session, 3, Configuration());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(session.settings(), saved);
}

// The meter hangs up during an upload; a meter back at the same place opens
// again with F5, and once more from the port list's menu, and takes a whole
// upload.
void TestEndToEnd::lostPortOpensAgain()
{
    Session session(desktop_);
    const QString link = session.path(QStringLiteral("meter-link"));
    const QStringList at{QStringLiteral("--link"), link};
    QVERIFY2(session.startMeter(at + QStringList{QStringLiteral("--hangup-after"), QStringLiteral("30")}),
             qPrintable(session.why()));
    QVERIFY2(session.writeSettings("[PORTMAP]\r\nCOM1=" + link.toLocal8Bit() + "\r\n"), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    const QString open = QStringLiteral("COM1 (%1): open at 9600 baud").arg(link);
    const QString lost =
        QStringLiteral("COM1 (%1): connection lost (the device was unplugged or closed); %2").arg(link, lostPortHint());

    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    QVERIFY2(session.waitForMeter("hanging up after 30 frames\n"), qPrintable(session.why()));
    QVERIFY(session.meter().process().waitForFinished(Session::kTimeoutMs));
    QCOMPARE(statusLineOnceItSays(session, lost), lost);

    // This one hangs up at the first frame of the next Send.
    QVERIFY2(session.startMeter(at + QStringList{QStringLiteral("--hangup-after"), QStringLiteral("0")}),
             qPrintable(session.why()));
    QVERIFY(desktop_.keyInWindow(session.window(), QStringLiteral("F5")));
    QCOMPARE(readable(session.statusLine(), session), open);
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    QVERIFY2(session.waitForMeter("hanging up after 0 frames\n"), qPrintable(session.why()));
    QVERIFY(session.meter().process().waitForFinished(Session::kTimeoutMs));
    QCOMPARE(statusLineOnceItSays(session, lost), lost);

    QVERIFY2(session.startMeter(at), qPrintable(session.why()));
    chooseFromPortMenu(session, 1);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readable(session.statusLine(), session), open);
    sendCheckAndClose(session, 1, Configuration());
}

// An installer's laptop without a serial port of its own, the meter on one
// USB adapter: the status line names the adapter, the list offers it by its
// stable name, and Down and Enter bind it to the entry in use at once (the
// dialog opens on the entry's binding, COM1's missing default); Send loads
// the meter, the close keeps the binding, and the next start opens it.
void TestEndToEnd::oneUsbAdapterIsFoundAndBound()
{
    if (!fakeUsbAdaptersPossible())
        QSKIP("a USB adapter is shown to the program in a mount namespace of its own, which needs root");
    Session session(desktop_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    FakeUsbAdapter adapter;
    adapter.device = session.meterDevice();
    adapter.manufacturer = QStringLiteral("Generic");
    adapter.product = QStringLiteral("USB-SERIAL CH340");
    adapter.serial = QStringLiteral("A10K3V2");
    const QString stableName = QStringLiteral("/dev/serial/by-id/usb-Generic_USB-SERIAL_CH340_A10K3V2-if00-port0");
    // No motherboard UART: COM1's default device is not there.
    session.wrapWith(fakeUsbAdapters({adapter}) +
                     QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                 QStringLiteral("rm -f /dev/ttyS* && exec \"$0\" \"$@\"")});
    QVERIFY2(session.start(), qPrintable(session.why()));
    QCOMPARE(readable(session.statusLine(), session),
             QStringLiteral("COM1 (/dev/ttyS0): no such device; present: ttyUSB0 (USB-SERIAL CH340): right-click the "
                            "port list to use it"));

    QVERIFY2(session.key(QStringLiteral("ctrl+l")), qPrintable(session.why()));
    const std::uint32_t dialog = session.waitForWindow(QStringLiteral("^Serial ports$"));
    QVERIFY2(dialog != 0, "Ctrl+L opened no port dialog");
    QVERIFY2(session.waitForKeyboard(dialog), qPrintable(session.why()));
    // The dialog opens on the entry's binding; Down reaches the adapter's row.
    QVERIFY2(session.key(QStringLiteral("Down")) && session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QVERIFY2(session.waitForNoWindow(QStringLiteral("^Serial ports$")), qPrintable(session.why()));
    const QString opened = QStringLiteral("COM1 (%1): open at 9600 baud").arg(stableName);
    QCOMPARE(readable(session.statusLine(), session), opened);
    sendCheckAndClose(session, 1, Configuration());
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session.settings().endsWith(("[PORTMAP]\r\nCOM1=" + stableName + "\r\n").toLocal8Bit()),
             session.settings().constData());

    QVERIFY2(session.start(), qPrintable(session.why()));
    QCOMPARE(readable(session.statusLine(), session), opened);
    sendCheckAndClose(session, 2, Configuration());
}

QTEST_GUILESS_MAIN(TestEndToEnd)
// A colleague's configuration opened with Ctrl+O and a path typed into the
// file dialog: Send loads it into the meter; a name changed and Ctrl+S
// changes that line of the file alone; Ctrl+Shift+S writes a new file; the
// close writes config.dat with its port map as it was and both files as recent.
void TestEndToEnd::configurationFilesByTheKeyboard()
{
    Session session(desktop_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    const Configuration region = defaultsWith([](Configuration &c) {
        c.satNames[1] = "ASTRA";
        c.tpTable[1][1] = {12188, "H", 27500};
        c.lnbs[2] = {"SINGLE", 9750, 11700, 9750};
    });
    const QString site = QFileInfo(session.folder()).dir().filePath(QStringLiteral("western-europe.dat"));
    settings::SaveConfiguration(toPath(site), region);
    QByteArray original = "; from a colleague\r\n" + readBytes(site);
    QVERIFY(writeBytes(site, original));
    QVERIFY2(session.start(), qPrintable(session.why()));

    // No window manager here gives the window the focus; a click does.
    QVERIFY2(session.clickSatellite(1), qPrintable(session.why()));
    QVERIFY2(session.waitForKeyboard(session.window()), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("ctrl+o")), qPrintable(session.why()));
    std::uint32_t dialog = session.waitForWindow(QStringLiteral("^Open configuration"));
    QVERIFY2(dialog != 0, "no file dialog opened at Ctrl+O");
    QVERIFY2(session.typeInto(dialog, site), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QVERIFY2(session.waitForWindow(QStringLiteral("^western-europe.dat - VELMORA")) != 0, "the caption names no file");
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    checkUpload(session, 1, region);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(session.clickSatellite(2), qPrintable(session.why()));
    // Typing on a selected cell edits it; the name's mask shows its free places.
    QVERIFY2(session.type(QStringLiteral("HOTBIRD")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("ctrl+s")), qPrintable(session.why()));
    // The mask's blanks are part of the name, kept inside quotes so that
    // the name reads back as sent.
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(site), QByteArray(original).replace("NO2=TURKSAT", "NO2=\"HOTBIRD    \""),
                              5000);

    const QString copy = QFileInfo(session.folder()).dir().filePath(QStringLiteral("hotel.dat"));
    QVERIFY2(session.key(QStringLiteral("ctrl+shift+s")), qPrintable(session.why()));
    dialog = session.waitForWindow(QStringLiteral("^Save configuration as"));
    QVERIFY2(dialog != 0, "no file dialog opened at Ctrl+Shift+S");
    QVERIFY2(session.typeInto(dialog, copy), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QVERIFY2(session.waitForWindow(QStringLiteral("^hotel.dat - VELMORA")) != 0, "Save As left the caption");
    const Configuration edited = defaultsWith([&](Configuration &c) {
        c = region;
        c.satNames[2] = "HOTBIRD    ";  // read back with the blanks of the name's mask
    });
    QVERIFY(settings::OpenConfiguration(toPath(copy)) == asSaved(edited));
    QVERIFY(!readBytes(copy).contains("PORT"));

    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
    const QByteArray saved = session.settings();
    QVERIFY2(saved.contains(session.withMeterDevice(kPortMap)), saved.constData());
    QVERIFY2(saved.contains(QStringLiteral("[RECENT]\r\nFILE1=%1\r\nFILE2=%2\r\nINUSE=%1\r\n")
                                .arg(copy, site)
                                .toUtf8()),
             saved.constData());
    // config.dat's configuration is not the one the window worked on: it
    // stays as it was, and the next start opens the file in use again.
    QVERIFY(settings::Load(toPath(session.settingsPath())).config == Configuration());
    QVERIFY2(session.start(), qPrintable(session.why()));
    QVERIFY2(session.waitForWindow(QStringLiteral("^hotel.dat - VELMORA")) != 0, "the file in use did not open again");
    sendCheckAndClose(session, 2, asSaved(edited));
}

// A list as a spreadsheet on a Turkish or German system saves it (UTF-8 with
// its mark, semicolons, CR LF, a row for a fifth transponder) goes in by
// File > Import list and its preview, by the keyboard alone; Send loads the
// rows taken. The sheet exported then holds what the window shows.
void TestEndToEnd::listImportedAndSheetExportedByTheKeyboard()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (Debian package poppler-utils)");
    Session session(desktop_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    QVERIFY2(session.writeSettings("[LNBLIST2]\r\nNAME=QUAD\r\nLLOF=9751\r\nSW=11701\r\nHLOF=10601\r\n" + kPortMap),
             qPrintable(session.why()));
    const QDir beside = QFileInfo(session.folder()).dir();
    const QString list = beside.filePath(QStringLiteral("excel.csv"));
    QVERIFY(writeBytes(list, "\xEF\xBB\xBF"
                             "satellite;name;tp;frequency;polarisation;symbol_rate\r\n"
                             "2;HOT BIRD;;;;\r\n"
                             "2;;1;11000;H;27500\r\n"
                             "3;;5;11000;;\r\n"));
    QVERIFY2(session.start(), qPrintable(session.why()));

    QVERIFY2(session.clickSatellite(1), qPrintable(session.why()));
    QVERIFY2(session.waitForKeyboard(session.window()), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("alt+f")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("i")), qPrintable(session.why()));
    std::uint32_t dialog = session.waitForWindow(QStringLiteral("^Import list"));
    QVERIFY2(dialog != 0, "no file dialog opened at File > Import list");
    QVERIFY2(session.typeInto(dialog, list), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    const std::uint32_t preview = session.waitForWindow(QStringLiteral("^Import excel.csv"));
    QVERIFY2(preview != 0, "no preview of the import");
    QVERIFY2(session.waitForKeyboard(preview), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QTRY_VERIFY_WITH_TIMEOUT(session.statusLine().value_or(QString()).contains(QStringLiteral("imported")), 5000);

    const Configuration expected = defaultsWith([](Configuration &c) {
        c.lnbs[2] = {"QUAD", 9751, 11701, 10601};
        c.satNames[2] = "HOT BIRD";
        c.tpTable[2][1] = {11000, "H", 27500};
    });
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    checkUpload(session, 1, expected);
    if (QTest::currentTestFailed())
        return;

    const QString pdf = beside.filePath(QStringLiteral("sheet.pdf"));
    QVERIFY2(session.waitForKeyboard(session.window()), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("alt+f")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("t")), qPrintable(session.why()));
    dialog = session.waitForWindow(QStringLiteral("^Export sheet as PDF"));
    QVERIFY2(dialog != 0, "no file dialog opened at File > Export sheet as PDF");
    QVERIFY2(session.typeInto(dialog, pdf), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 10000);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000) && pdftotext.exitCode() == 0);
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QStringList shown{QStringLiteral("64 of 64 frames acknowledged")};
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        shown << QString::fromStdString(expected.satNames[s]);
        for (int t = 1; t <= engine::kTransponderCount; ++t)
            shown << QString::number(expected.tpTable[s][t].Frequency);
    }
    for (int n = 1; n <= engine::kLnbCount; ++n) {
        const engine::LnbSetting &lnb = expected.lnbs[n];
        shown << QString::fromStdString(lnb.Name) << QString::number(engine::LnbWord::lof(lnb.LowLof))
              << QString::number(lnb.SwitchFreq) << QString::number(lnb.HighLof);
    }
    for (const QString &each : shown)
        QVERIFY2(text.contains(each), qPrintable(each + QStringLiteral(" missing in:\n") + text));
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
}

// velmora-downloader FILE: config.dat loads as at every start, then FILE
// opens as the file in use, and Send loads it. Closed with no edits, it
// leaves config.dat's configuration byte for byte, and the next start, with
// no file named, opens FILE again.
void TestEndToEnd::fileNamedOnTheCommandLineOpens()
{
    Session session(desktop_);
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    const QByteArray home = "[SATLIST]\r\n; ours\r\nNO1=HOME\r\n";
    QVERIFY2(session.writeSettings(home + kPortMap), qPrintable(session.why()));
    const Configuration region = defaultsWith([](Configuration &c) { c.satNames[3] = "NILESAT"; });
    const QString file = QFileInfo(session.folder()).dir().filePath(QStringLiteral("north-africa.dat"));
    settings::SaveConfiguration(toPath(file), region);
    QVERIFY2(session.start(false, {file}), qPrintable(session.why()));
    QVERIFY2(session.waitForWindow(QStringLiteral("^north-africa.dat - VELMORA")) != 0, "the file did not open");
    sendCheckAndClose(session, 1, region);
    if (QTest::currentTestFailed())
        return;
    const QByteArray saved = session.settings();
    QVERIFY2(saved.startsWith(home + session.withMeterDevice(kPortMap)), saved.constData());
    QVERIFY2(saved.contains(QStringLiteral("INUSE=%1\r\n").arg(file).toUtf8()), saved.constData());

    QVERIFY2(session.start(), qPrintable(session.why()));
    QVERIFY2(session.waitForWindow(QStringLiteral("^north-africa.dat - VELMORA")) != 0,
             "the file in use at the close did not open again");
    sendCheckAndClose(session, 2, region);
}

// The program in a folder whose name is Latin-1 bytes, as one unpacked from
// an 8-bit system's archive, with config.dat beside it and a file there named
// on the command line by its bytes: the file opens, and the close saves
// config.dat there with the file among the recent ones.
void TestEndToEnd::folderNamedInAnotherEncoding()
{
    Session session(desktop_);
    const QString root = QFileInfo(session.folder()).dir().path();
    const std::filesystem::path folder = std::filesystem::path(QFile::encodeName(root).toStdString()) / "caf\xE9";
    const auto cleanup = qScopeGuard([&] {
        session.stopProgram();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    QVERIFY(std::filesystem::create_directory(folder));
    const auto write = [](const std::filesystem::path &file, const std::string &bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    };
    write(folder / "config.dat", "[SATLIST]\r\nNO1=HOME\r\n");
    const Configuration site = defaultsWith([](Configuration &c) { c.satNames[1] = "ASTRA"; });
    settings::SaveConfiguration(folder / "site.dat", site);
    // The program's own folder and its argument are made of bytes no text of
    // the test's can carry, so the shell puts them together.
    session.wrapWith({QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("d=\"$(printf '%s/caf\\351' \"$0\")\" && cp \"$1\" \"$d/\" && "
                                     "exec \"$d/velmora-downloader\" \"$d/site.dat\""),
                      root});
    QVERIFY2(session.launch() && session.waitForWindow(), qPrintable(session.why()));
    QVERIFY2(session.waitForWindow(QStringLiteral("^site.dat - VELMORA")) != 0, "the file did not open");
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
    std::ifstream in(folder / "config.dat", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    // The file in use is kept, by its bytes, for the next start to open
    // again; config.dat's own configuration stays as it was.
    const std::string value = "?utf8:" + QFile::encodeName(root).toStdString() + "/caf%E9/site.dat\r\n";
    const std::string recent = "[RECENT]\r\nFILE1=" + value + "INUSE=" + value;
    QVERIFY2(saved.find(recent) != std::string::npos, saved.c_str());
    QVERIFY2(saved.find("NO1=HOME\r\n") != std::string::npos, saved.c_str());
}

// The meter stops answering after slot 12 for six seconds: the status line
// says so within four, the upload then completes, and the transfer log saved
// through its dialog, which opens beside config.dat, the file in use, names
// the program's version, the time, config.dat and the port with its device,
// then holds the upload's heading, the 64 frames the meter received, in
// order, with times that never go back, and a summary that says complete.
void TestEndToEnd::stalledUploadIsSaidAndLogged()
{
    Session session(desktop_);
    QVERIFY2(session.startMeter({QStringLiteral("--pause-after"), QStringLiteral("12"), QStringLiteral("--pause-for"),
                                 QStringLiteral("6")}),
             qPrintable(session.why()));
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));
    QVERIFY2(session.clickSend(), qPrintable(session.why()));
    QVERIFY2(session.waitForMeter("pausing"), qPrintable(session.why()));
    QElapsedTimer waited;
    waited.start();
    QString shown;
    while (!shown.contains(QStringLiteral("no answer from the meter for")) && waited.elapsed() < 4000)
        shown = session.statusLine().value_or(QString());
    QVERIFY2(shown.contains(QStringLiteral("sending slot 12 of 63: no answer from the meter for ")) &&
                 shown.contains(QStringLiteral("check the cable and the meter, then press Send to start over")),
             qPrintable(shown));
    checkUpload(session, 1, Configuration());
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(session.waitForKeyboard(session.window()), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("ctrl+j")), qPrintable(session.why()));
    const std::uint32_t logWindow = session.waitForWindow(QStringLiteral("^Transfer log"));
    QVERIFY2(logWindow != 0, "no transfer log at Ctrl+J");
    QVERIFY2(session.waitForKeyboard(logWindow), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("alt+s")), qPrintable(session.why()));
    const std::uint32_t dialog = session.waitForWindow(QStringLiteral("^Save transfer log"));
    QVERIFY2(dialog != 0, "no file dialog at Alt+S");
    // The name alone, typed over the one offered: the dialog is in config.dat's folder.
    const QString logFile = QFileInfo(session.settingsPath()).dir().filePath(QStringLiteral("support.txt"));
    QVERIFY2(session.typeInto(dialog, QStringLiteral("support.txt")), qPrintable(session.why()));
    QVERIFY2(session.key(QStringLiteral("Return")), qPrintable(session.why()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(logFile), 5000);

    const QString fault =
        transferLogFault(readBytes(logFile), imageOf(Configuration()),
                         {session.settingsPath(), QStringLiteral("COM1 (%1)").arg(session.meterDevice())});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
}

// A 1920 x 1080 laptop screen scaled to 175 %, less its taskbar: 1920 x
// 1040 pixels with a window manager. The window opens within the screen, and
// the status line, below the fold, is reached with the mouse wheel.
void TestEndToEnd::smallScreenScrollsToTheStatusLine()
{
    constexpr double scale = 1.75;
    constexpr QSize screen(1920, 1040);
    Desktop small;
    QString failure = small.start(screen);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure = small.startWindowManager();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Session session(small);
    session.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    QVERIFY2(session.startMeter(), qPrintable(session.why()));
    QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
    QVERIFY2(session.start(), qPrintable(session.why()));

    // The window manager frames the window; give it a moment to place it.
    std::optional<QRect> client;
    QDeadlineTimer settled(5000);
    do {
        QThread::msleep(200);
        client = session.geometry();
    } while (client && client->top() < 10 && !settled.hasExpired());
    QVERIFY(client);
    // The client area with room for the title bar above it, all on the screen.
    const QString where = QStringLiteral("%1,%2 %3x%4").arg(client->x()).arg(client->y()).arg(client->width()).arg(
        client->height());
    QVERIFY2(client->top() >= 10 && client->left() >= 0 && client->right() < screen.width() &&
                 client->bottom() < screen.height(),
             qPrintable(where));
    QVERIFY2(client->height() < (layout::kClientSize.height() + 20) * scale, qPrintable(where));

    // The wheel over an LNB panel's labels, which take no wheel themselves.
    const QPoint overLnb3 = client->topLeft() + QPoint(static_cast<int>(40 * scale), client->height() / 2);
    QVERIFY(small.wheel(overLnb3, 15));
    // Scrolled to the end, the status line's first line of text sits this
    // far above the bottom of the client area.
    const QPoint statusText(client->left() + static_cast<int>(layout::kStatusLineText.x() * scale),
                            client->bottom() -
                                static_cast<int>((layout::kClientSize.height() - layout::kStatusLineText.y()) * scale));
    QThread::msleep(500);
    QVERIFY(small.clearSelection());
    QVERIFY(small.tripleClick(statusText));
    const std::optional<QString> shown = session.selectedText();
    QVERIFY2(shown && shown->startsWith(QStringLiteral("COM1 (")), qPrintable(shown.value_or(session.why())));
    QVERIFY2(session.requestClose(), qPrintable(session.why()));
    QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
}

// On a Turkish desktop (LANG=tr_TR.UTF-8) the window speaks Turkish, read
// from its status line as a user copies it; the same edit and Send load the
// meter byte for byte as under C.UTF-8, and config.dat after the close is
// byte for byte the one the English run writes.
void TestEndToEnd::turkishDesktopSendsAndSavesTheSame()
{
    const Configuration expected = defaultsWith([](Configuration &c) { c.tpTable[3][2].Frequency = 12345; });
    QMap<QString, QByteArray> saved;
    for (const QString &lang : {QStringLiteral("C.UTF-8"), QStringLiteral("tr_TR.UTF-8")}) {
        const bool turkish = lang.startsWith(QLatin1String("tr"));
        Session session(desktop_);
        session.setEnvironment(QStringLiteral("LANG"), lang);
        session.setEnvironment(QStringLiteral("LC_ALL"), lang);
        session.setEnvironment(QStringLiteral("LANGUAGE"), turkish ? QStringLiteral("tr") : QStringLiteral("en"));
        QVERIFY2(session.startMeter(), qPrintable(session.why()));
        QVERIFY2(session.writeSettings(kPortMap), qPrintable(session.why()));
        QVERIFY2(session.start(), qPrintable(session.why()));
        QVERIFY2(session.clickSatellite(3), qPrintable(session.why()));
        typeIntoTransponderCell(session, 1, 2, QStringLiteral("12345"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(session.clickSend(), qPrintable(session.why()));
        checkUpload(session, 1, expected);
        if (QTest::currentTestFailed())
            return;
        const QString done = turkish ? QStringLiteral("yükleme tamamlandı") : QStringLiteral("download complete");
        const QString shown = statusLineOnceItSays(session, session.withMeterDevice("COM1 (@METER@): ") + done);
        QVERIFY2(shown.endsWith(done), qPrintable(shown));
        QVERIFY2(session.requestClose(), qPrintable(session.why()));
        QVERIFY2(session.waitForCleanExit(), qPrintable(session.why()));
        saved[lang] = session.settings().replace(session.withMeterDevice("@METER@"), "@METER@");
    }
    QCOMPARE(saved.value(QStringLiteral("tr_TR.UTF-8")), saved.value(QStringLiteral("C.UTF-8")));
}

#include "tst_endtoend.moc"
