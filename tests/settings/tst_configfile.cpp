#include "settings/configfile.h"
#include "settings/error.h"
#include "testfiles.h"

#include <QtTest>

#include <functional>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace engine;
using namespace settings;

Q_DECLARE_METATYPE(engine::Configuration)

namespace {

Configuration defaultsWith(const std::function<void(Configuration &)> &change)
{
    Configuration config;
    change(config);
    return config;
}

void saveNoLnbStep(const QString &path, int port, const Configuration &config)
{
    Save(toPath(path), port, config);
}

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

}  // namespace

class TestConfigFile : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void saveDefaultsGivesFullFile();
    void saveThenLoad();
    void saveRewritesOnlyChangedLines();
    void failingLnbStepKeepsLnbSections();
    void longFileKeepsItsLog();
    void fileUnreadAtStartUp_data();
    void fileUnreadAtStartUp();
    void unwritableFileIsLeftAsItWas_data();
    void unwritableFileIsLeftAsItWas();
    void portMap_data();
    void portMap();
};

void TestConfigFile::load_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("port");
    QTest::addColumn<Configuration>("config");

    QTest::newRow("no file") << false << QByteArray() << 0 << Configuration();
    QTest::newRow("empty file") << true << QByteArray() << 0 << Configuration();
    QTest::newRow("22 kHz auto")
        << true << QByteArray("[LNBLIST2]\r\nLLOF=42518\r\n") << 0
        << defaultsWith([](Configuration &c) { c.lnbs[2].LowLof = 9750 | 0x8000; });
    QTest::newRow("22 kHz on")
        << true << QByteArray("[LNBLIST4]\r\nLLOF=26134\r\n") << 0
        << defaultsWith([](Configuration &c) { c.lnbs[4].LowLof = 9750 | 0x4000; });
    QTest::newRow("hexadecimal")
        << true << QByteArray("[TPLIST3]\r\nFREQ2=0x2E90\r\n") << 0
        << defaultsWith([](Configuration &c) { c.tpTable[3][2].Frequency = 11920; });
    QTest::newRow("not a number reads as default")
        << true << QByteArray("[TPLIST1]\r\nFREQ1=abc\r\nBAUD1=27500\r\n") << 0
        << defaultsWith([](Configuration &c) { c.tpTable[1][1].SymbolRate = 27500; });
    QTest::newRow("empty number reads as default")
        << true << QByteArray("[COMPORT]\r\nPORT=\r\n") << 0 << Configuration();
    QTest::newRow("port outside the list")
        << true << QByteArray("[COMPORT]\r\nPORT=9\r\n") << 9 << Configuration();
    QTest::newRow("no port selected")
        << true << QByteArray("[COMPORT]\r\nPORT=-1\r\n") << -1 << Configuration();
    QTest::newRow("empty texts stay empty")
        << true << QByteArray("[SATLIST]\r\nNO1=\r\n[TPLIST1]\r\nPOL1=\r\n") << 0
        << defaultsWith([](Configuration &c) {
               c.satNames[1] = "";
               c.tpTable[1][1].Polarisation = "";
           });
    QTest::newRow("long name whole")
        << true << QByteArray("[SATLIST]\r\nNO8=ABCDEFGHIJKLMNOPQRST\r\n") << 0
        << defaultsWith([](Configuration &c) { c.satNames[8] = "ABCDEFGHIJKLMNOPQRST"; });
    QTest::newRow("leading zeros")
        << true << QByteArray("[TPLIST8]\r\nBAUD4=0027500\r\n") << 0
        << defaultsWith([](Configuration &c) { c.tpTable[8][4].SymbolRate = 27500; });
    QTest::newRow("blank inside digits")
        << true << QByteArray("[TPLIST8]\r\nBAUD4=27 500\r\n") << 0 << Configuration();
    QTest::newRow("letter after digits")
        << true << QByteArray("[TPLIST8]\r\nBAUD4=27500k\r\n") << 0 << Configuration();
    QTest::newRow("names without case")
        << true << QByteArray("[lnblist3]\nname=MDU2\nllof=9550\nsw=54321\nhlof=9925") << 0
        << defaultsWith([](Configuration &c) { c.lnbs[3] = {"MDU2", 9550, 54321, 9925}; });
}

void TestConfigFile::load()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, text);
    QFETCH(int, port);
    QFETCH(Configuration, config);

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    if (exists)
        QVERIFY(writeBytes(path, text));

    const LoadedSettings loaded = Load(toPath(path));
    QCOMPARE(loaded.portIndex, port);
    QVERIFY(loaded.config == config);
}

void TestConfigFile::saveDefaultsGivesFullFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    saveNoLnbStep(path, 0, Configuration());
    QCOMPARE(readBytes(path), defaultFile());
    QCOMPARE(folderEntries(folder.path()), QStringList{"config.dat"});
}

// Every key is read back from where it was written, LNBs 2 to 4 as the
// model holds them; LNB 1 is always the fixed one.
void TestConfigFile::saveThenLoad()
{
    Configuration config;
    for (int s = 1; s <= kSatelliteCount; ++s) {
        config.satNames[s] = "SAT " + std::to_string(s);
        for (int t = 1; t <= kTransponderCount; ++t)
            config.tpTable[s][t] = {10000 + 10 * s + t, t % 2 ? "H" : "v", 20000 + 10 * s + t};
    }
    config.lnbs[1] = {"MDU5", 12977, 54321, 12647};
    config.lnbs[2] = {"LNB2", 9750 | 0x8000, 11700, 10600};
    config.lnbs[3] = {"MDU3", 12930, 54321, 9830};
    config.lnbs[4] = {"C-BAND", 5150 | 0x4000, 0, -1};

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    Save(toPath(path), -1, config);

    Configuration expected = config;
    expected.lnbs[1] = {"UNIVERSAL", 9750, 11700, 10600};
    const LoadedSettings loaded = Load(toPath(path));
    QCOMPARE(loaded.portIndex, -1);
    QVERIFY(loaded.config == expected);
    QCOMPARE(loaded.config.lnbs[4].Name, std::string("C-BAND"));
}

// Comments, unknown sections and keys, LF line ends, the file's spelling of
// names and the port map all survive; only lines whose value changed differ.
void TestConfigFile::saveRewritesOnlyChangedLines()
{
    QByteArray before = defaultFile();
    before.replace("\r\n", "\n");
    before.prepend("; meter settings\n\n");
    before.replace("[SATLIST]\n", "[PORTMAP]\nCOM1=/dev/ttyUSB0\n[SATLIST]\n");
    before.replace("NO8=TURKSAT\n", "NO8=TURKSAT\nNOTE=keep me\n");
    before.replace("[TPLIST5]\nFREQ1=11919\nPOL1=V\nBAUD1=24444\nFREQ2=11919\n",
                   "[tplist5]\nFREQ1=11919\nPOL1=V\nBAUD1=24444\n  freq2 = 11919\n");
    before.append("[EXTRA]\nKEY=value");

    QByteArray after = before;
    after.replace("NO3=TURKSAT\n", "NO3=ASTRA\n");
    after.replace("  freq2 = 11919\n", "freq2=12000\n");
    after.replace("[LNBLIST3]\nNAME=UNIVERS\n", "[LNBLIST3]\nNAME=MDU2\n");

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    QVERIFY(writeBytes(path, before));
    Configuration config;
    config.satNames[3] = "ASTRA";
    config.tpTable[5][2].Frequency = 12000;
    config.lnbs[3].Name = "MDU2";
    saveNoLnbStep(path, 0, config);

    QCOMPARE(readBytes(path), after);
}

void TestConfigFile::failingLnbStepKeepsLnbSections()
{
    QByteArray before = defaultFile();
    before.replace("[LNBLIST2]\r\nNAME=UNIVERS\r\nLLOF=9750\r\n", "[LNBLIST2]\r\nNAME=OLD\r\nLLOF=26134\r\n");
    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    QVERIFY(writeBytes(path, before));

    Configuration config;
    config.satNames[1] = "NEW";
    config.tpTable[8][4].Polarisation = "H";
    config.lnbs[2].Name = "UNSAVED";
    QCOMPARE(errorOf([&] { Save(toPath(path), 5, config, LnbSections::Kept); }), QString());

    QByteArray expected = before;
    expected.replace("PORT=0\r\n", "PORT=5\r\n");
    expected.replace("NO1=TURKSAT\r\n", "NO1=NEW\r\n");
    expected.replace("[TPLIST8]\r\nFREQ1=11919\r\nPOL1=V\r\nBAUD1=24444\r\nFREQ2=11919\r\nPOL2=V\r\nBAUD2=24444\r\n"
                     "FREQ3=11919\r\nPOL3=V\r\nBAUD3=24444\r\nFREQ4=11919\r\nPOL4=V\r\n",
                     "[TPLIST8]\r\nFREQ1=11919\r\nPOL1=V\r\nBAUD1=24444\r\nFREQ2=11919\r\nPOL2=V\r\nBAUD2=24444\r\n"
                     "FREQ3=11919\r\nPOL3=V\r\nBAUD3=24444\r\nFREQ4=11919\r\nPOL4=H\r\n");
    QCOMPARE(readBytes(path), expected);
}

// A settings file with a long log written into it loads as the keys it
// holds, and a save changes only its one key and keeps the log whole. How
// long both take is measured by bench_settings.
void TestConfigFile::longFileKeepsItsLog()
{
    QByteArray log = "[LOG]\r\n";
    for (int line = 0; log.size() < 16 * 1024 * 1024; ++line)
        log += "2013-07-08 12:00:00 frame " + QByteArray::number(line) + " acknowledged\r\n";
    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    QVERIFY(writeBytes(path, defaultFile() + log));

    const LoadedSettings loaded = Load(toPath(path));
    QVERIFY(loaded.config == defaultsWith([](Configuration &c) { c.lnbs[1].Name = "UNIVERSAL"; }));

    const Configuration changed = defaultsWith([](Configuration &c) { c.tpTable[8][4].Frequency = 12000; });
    saveNoLnbStep(path, 0, changed);
    QByteArray expected = defaultFile();
    expected.replace(expected.lastIndexOf("FREQ4=11919"), 11, "FREQ4=12000");
    QCOMPARE(readBytes(path), expected + log);
}

void TestConfigFile::fileUnreadAtStartUp_data()
{
    QTest::addColumn<QString>("atTheSave");  // what the file is when the window closes
    QTest::newRow("readable now") << "readable";
    QTest::newRow("removed") << "removed";
}

// The load at start-up could not read config.dat, so the window holds the
// defaults: the save at the close leaves the file alone, and says why,
// while the file is there; when it is gone, the save creates it.
void TestConfigFile::fileUnreadAtStartUp()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX permissions; the Windows checks cover a file held without read sharing");
#else
    QFETCH(QString, atTheSave);

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    const QByteArray before = "; mine\r\n[SATLIST]\r\nNO1=ASTRA\r\n";
    QVERIFY(writeBytes(path, before));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chmod(name.constData(), 0200), 0);
    // Root reads any file: the load runs as nobody, to whom the folder is closed too.
    const passwd *nobody = ::getpwnam("nobody");
    const bool root = ::geteuid() == 0;
    QVERIFY(!root || nobody);
    if (root)
        QCOMPARE(::seteuid(nobody->pw_uid), 0);
    ProfileFile file(toPath(path));
    const LoadedSettings loaded = Load(file);
    if (root)
        QCOMPARE(::seteuid(0), 0);
    QVERIFY(loaded.config == Configuration());

    if (atTheSave == "readable")
        QCOMPARE(::chmod(name.constData(), 0644), 0);
    else
        QVERIFY(QFile::remove(path));
    const QString message = errorOf([&] { Save(file, loaded.portIndex, loaded.config); });
    if (atTheSave == "readable") {
        QCOMPARE(message, "Unable to write to " + path + ": it could not be read at start-up");
        QCOMPARE(readBytes(path), before);
    } else {
        QCOMPARE(message, QString());
        QCOMPARE(readBytes(path), defaultFile());
    }
    QCOMPARE(folderEntries(folder.path()), QStringList{"config.dat"});
#endif
}

void TestConfigFile::unwritableFileIsLeftAsItWas_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("folder is a file") << "folder is a file";
}

void TestConfigFile::unwritableFileIsLeftAsItWas()
{
    QFETCH(QString, setup);

    QTemporaryDir folder;
    QString path = folder.filePath("config.dat");
    const QByteArray before = "; mine\r\n[COMPORT]\r\nPORT=3\r\n";
    if (setup == "read-only") {
        QVERIFY(writeBytes(path, before));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (setup == "missing folder") {
        path = folder.filePath("gone/config.dat");
    } else {
        QVERIFY(writeBytes(folder.filePath("plain"), before));
        path = folder.filePath("plain/config.dat");
    }
    const QStringList entries = folderEntries(folder.path());

    const QString message = errorOf([&] { saveNoLnbStep(path, 0, Configuration()); });
    QCOMPARE(message, "Unable to write to " + QDir::toNativeSeparators(path));
    QCOMPARE(folderEntries(folder.path()), entries);
    if (setup == "read-only")
        QCOMPARE(readBytes(path), before);
    if (setup == "folder is a file")
        QCOMPARE(readBytes(folder.filePath("plain")), before);
}

void TestConfigFile::portMap_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("devices");

    QStringList defaults;
    for (int n = 1; n <= kPortCount; ++n)
        defaults << QString::fromStdString(defaultDevicePath(n));
#ifdef Q_OS_WIN
    QCOMPARE(defaults.first(), QString("\\\\.\\COM1"));
    QCOMPARE(defaults.last(), QString("\\\\.\\COM8"));
#else
    QCOMPARE(defaults.first(), QString("/dev/ttyS0"));
    QCOMPARE(defaults.last(), QString("/dev/ttyS7"));
#endif

    QStringList mapped = defaults;
    mapped[0] = "/dev/ttyUSB0";
    mapped[2] = "/tmp/my meter";
    QTest::newRow("no section") << QByteArray("[COMPORT]\r\nPORT=1\r\n") << defaults;
    QTest::newRow("mapped entries") << QByteArray("[PORTMAP]\r\nCOM1=/dev/ttyUSB0\r\ncom3 = \"/tmp/my meter\"\r\n")
                                    << mapped;
    QTest::newRow("empty entry and COM9 ignored") << QByteArray("[PORTMAP]\r\nCOM2=\r\nCOM9=/dev/ttyUSB9\r\n")
                                                  << defaults;
}

void TestConfigFile::portMap()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, devices);

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    QVERIFY(writeBytes(path, text));

    const LoadedSettings loaded = Load(toPath(path));
    QStringList read;
    for (int n = 1; n <= kPortCount; ++n)
        read << QString::fromStdString(loaded.portMap[n]);
    QCOMPARE(read, devices);
}

QTEST_APPLESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
