// config.dat as one snapshot: the load of every key, and saves that write
// what the settings layer's own Save and SaveComputerSettings write from the
// same values, byte for byte.

#include "session/configdat.h"
#include "settings/error.h"
#include "tests/support/qtfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using session::ConfigDat;

// Tests the object that loads config.dat once and later writes a snapshot of the program's values
// back into it. The save tests make two copies of the same starting bytes, write one through the
// settings functions and the other through ConfigDat, and require equal bytes, so the settings
// layer is the reference for the format. Other tests cover what a closing window saves, in which
// order its edits are taken, and what happens when an edit or the write fails. A ConfigDat is
// loaded before it saves, and each test works in a temporary folder of its own. These declarations
// let the types be used as test data columns.
Q_DECLARE_METATYPE(settings::LnbSections)
Q_DECLARE_METATYPE(std::optional<std::string>)
Q_DECLARE_METATYPE(documents::Steps)
Q_DECLARE_METATYPE(ConfigDat::AtClose)

namespace {

// Every key config.dat can hold, with a comment, blanks around a key and a
// section name in other case, which a save must keep as they are.
QByteArray everyKey()
{
    // QByteArray::replace changes nothing when its text is not found, so each pattern has to match
    // the default file exactly, \r\n included. If the default file changes, these edits can
    // silently drop out, and loadsEveryKey then fails on the values they should have set.
    QByteArray text = defaultFile();
    text.replace("PORT=0\r\n", "; chosen in the window\r\n PORT = 3 \r\n");
    text.replace("NO2=TURKSAT", "NO2=ASTRA 1");
    // The section name is in lower case here, and the load must still read it as satellite 3.
    text.replace("[TPLIST3]\r\nFREQ1=11919\r\nPOL1=V\r\nBAUD1=24444",
                 "[tplist3]\r\nFREQ1=12604\r\nPOL1=H\r\nBAUD1=22500");
    text.replace("[LNBLIST3]\r\nNAME=UNIVERS\r\nLLOF=9750", "[LNBLIST3]\r\nNAME=ROOF\r\nLLOF=5150");
    // FILE2 is left out on purpose: the load closes the gap and returns two recent files. The
    // value of com5 is in quotes, which the load strips. [PORTMAP] has to follow the
    // configuration's sections, because computerSettingsLeaveTheConfiguration cuts the text at
    // that point.
    text += "[PORTMAP]\r\n; my adapters\r\nCOM2=/dev/ttyUSB0\r\ncom5 = \"/dev/serial/by-id/usb-meter\"\r\n"
            "[RECENT]\r\nFILE1=/srv/meters/roof.dat\r\nFILE3=/srv/meters/shop.dat\r\n"
            "INUSE=/srv/meters/roof.dat\r\n[OPTIONS]\r\nLANGUAGE=tr\r\n";
    return text;
}

// What the window shows after a run that changed some of everything.
ConfigDat::Snapshot edited()
{
    // The values differ from those in everyKey, so a save that leaves an old one in place shows
    // up. A snapshot has no language; that goes through chooseLanguage.
    ConfigDat::Snapshot now;
    now.portIndex = 6;
    now.config.satNames[1] = "HOTBIRD";
    now.config.tpTable[2][4] = {10719, "V", 27500};
    now.config.lnbs[2] = {"SINGLE", 10000, 0, 10600};
    now.portMap[2] = "/dev/ttyACM0";
    now.portMap[7] = settings::defaultDevicePath(7);
    now.recentFiles = {"/srv/meters/shop.dat", "/srv/meters/new one.dat"};
    now.fileInUse = "/srv/meters/shop.dat";
    return now;
}

}  // namespace

// In the comparing tests, the folder named positional holds the file written by the settings
// functions and the one named snapshot the file written by ConfigDat.
class TestConfigDat : public QObject {
    Q_OBJECT
private slots:
    void init();
    void loadsEveryKey();
    void loadsDefaultsWithoutAFile();
    void saveWritesAsSettingsSave_data();
    void saveWritesAsSettingsSave();
    void computerSettingsLeaveTheConfiguration_data();
    void computerSettingsLeaveTheConfiguration();
    void atClose_data();
    void atClose();
    void closeSaveTakesTheEditsFirst();
    void closeSaveKeepsLnbSectionsOfAFailedCollection();
    void closeSaveWritesNothingWhenAnEditFails();
    void failingSaveReported_data();
    void failingSaveReported();

private:
    // A folder of its own under the temporary one, with config.dat holding bytes.
    QString configDat(const QString &folder, const QByteArray &bytes);

    // Replaced by init before every test and every data row. Destroying the old QTemporaryDir
    // removes its folder, so no config.dat carries over from one row to the next.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestConfigDat::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Ends the program on failure, because QVERIFY returns without a value and cannot be used in a
// function that returns a path. The folder is made first, as writing the file does not get tried
// without it.
QString TestConfigDat::configDat(const QString &folder, const QByteArray &bytes)
{
    const QString path = dir_->filePath(folder + QStringLiteral("/config.dat"));
    if (!QDir(dir_->path()).mkpath(folder) || !writeBytes(path, bytes))
        qFatal("cannot make %s", qPrintable(path));
    return path;
}

// Whole structures are compared, so the values everyKey does not touch are checked too: they must
// equal those of a default Configuration, with LNB1 under its fixed name.
void TestConfigDat::loadsEveryKey()
{
    ConfigDat file(toPath(configDat(QStringLiteral("a"), everyKey())));
    QCOMPARE(file.lastInUse(), std::nullopt);  // before the load, nothing

    const ConfigDat::Loaded loaded = file.load();
    QCOMPARE(loaded.portIndex, 3);
    engine::Configuration config;
    config.lnbs[1].Name = engine::kLnb1Name;
    config.satNames[2] = "ASTRA 1";
    config.tpTable[3][1] = {12604, "H", 22500};
    config.lnbs[3].Name = "ROOF";
    config.lnbs[3].LowLof = 5150;
    QVERIFY(loaded.config == config);
    // Entries that the file does not bind load as their default device paths, not as empty ones.
    settings::PortMap portMap;
    for (int n = 1; n <= settings::kPortCount; ++n)
        portMap[n] = settings::defaultDevicePath(n);
    portMap[2] = "/dev/ttyUSB0";
    portMap[5] = "/dev/serial/by-id/usb-meter";
    QVERIFY(loaded.portMap == portMap);
    QCOMPARE(loaded.recentFiles, (settings::RecentFiles{"/srv/meters/roof.dat", "/srv/meters/shop.dat"}));
    QCOMPARE(loaded.fileInUse, std::filesystem::path("/srv/meters/roof.dat"));
    QCOMPARE(file.lastInUse(), std::filesystem::path("/srv/meters/roof.dat"));
    QCOMPARE(loaded.language, std::string("tr"));
    QVERIFY(!loaded.rollbackDropped);
    // What the load reads is what the settings layer reads.
    const settings::LoadedSettings direct = settings::Load(file.path());
    QVERIFY(loaded.config == direct.config && loaded.portMap == direct.portMap);
}

// A missing file is not an error: the load returns defaults, with index 0 for the port and an
// empty language.
void TestConfigDat::loadsDefaultsWithoutAFile()
{
    ConfigDat file(toPath(dir_->filePath(QStringLiteral("config.dat"))));
    const ConfigDat::Loaded loaded = file.load();
    QCOMPARE(loaded.portIndex, 0);
    QVERIFY(loaded.config == engine::Configuration());
    QVERIFY(loaded.recentFiles.empty());
    QCOMPARE(loaded.fileInUse, std::nullopt);
    QCOMPARE(loaded.language, std::string());
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("config.dat"))));  // a load writes nothing
}

void TestConfigDat::saveWritesAsSettingsSave_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<settings::LnbSections>("lnbs");
    QTest::addColumn<std::optional<std::string>>("language");

    // A typed variable is needed because a bare std::nullopt would not match the column's type. It
    // means that the user chose no language, so the save has to leave the key as it is in the
    // file.
    const std::optional<std::string> unchosen;
    QTest::newRow("every key, LNBs written") << everyKey() << settings::LnbSections::Written << unchosen;
    QTest::newRow("every key, LNB sections kept") << everyKey() << settings::LnbSections::Kept << unchosen;
    QTest::newRow("every key, a language chosen")
        << everyKey() << settings::LnbSections::Written << std::optional<std::string>("system");
    QTest::newRow("no file yet") << QByteArray() << settings::LnbSections::Written
                                 << std::optional<std::string>("en");
}

// Both sides load before they save, so comments, blanks and the case of names in the starting
// bytes can be kept. The language reaches one side as an argument and the other through
// chooseLanguage, which is not called when none was chosen.
void TestConfigDat::saveWritesAsSettingsSave()
{
    QFETCH(QByteArray, before);
    QFETCH(settings::LnbSections, lnbs);
    QFETCH(std::optional<std::string>, language);
    const ConfigDat::Snapshot now = edited();

    const QString positional = configDat(QStringLiteral("positional"), before);
    {
        settings::ProfileFile loaded(toPath(positional));
        settings::Load(loaded);
        settings::Save(loaded, now.portIndex, now.config, lnbs, now.portMap, now.recentFiles, language);
    }
    const QString snapshot = configDat(QStringLiteral("snapshot"), before);
    ConfigDat file(toPath(snapshot));
    file.load();
    if (language)
        file.chooseLanguage(*language);
    file.save(now, lnbs);

    QCOMPARE(readBytes(snapshot), readBytes(positional));
    // Without this, two saves that both wrote nothing would pass the comparison above.
    QVERIFY(readBytes(snapshot) != before);
    const engine::Configuration saved = settings::Load(file.path()).config;
    QCOMPARE(saved.satNames[1], now.config.satNames[1]);
    QVERIFY(saved.tpTable == now.config.tpTable);
    // Compares two truths: the edited LNB2 is in the file exactly when the LNB sections were to be
    // written. With Kept, the file still holds its own LNB2, which is not the edited SINGLE.
    QCOMPARE(saved.lnbs[2] == now.config.lnbs[2], lnbs == settings::LnbSections::Written);
}

void TestConfigDat::computerSettingsLeaveTheConfiguration_data()
{
    QTest::addColumn<std::filesystem::path>("fileInUse");
    QTest::newRow("another file in use") << std::filesystem::path("/srv/meters/shop.dat");
    // An empty path means that config.dat itself is in use. It loads back as no file at all,
    // although everyKey starts with an INUSE entry, so the save must clear the old one.
    QTest::newRow("config.dat in use") << std::filesystem::path();
}

// The snapshot carries a changed configuration, such as HOTBIRD for satellite 1, and none of it
// may reach the file. Only the port, the port map, the recent files, the file in use and the
// language may change.
void TestConfigDat::computerSettingsLeaveTheConfiguration()
{
    QFETCH(std::filesystem::path, fileInUse);
    ConfigDat::Snapshot now = edited();
    now.fileInUse = fileInUse;

    const QString positional = configDat(QStringLiteral("positional"), everyKey());
    {
        settings::ProfileFile loaded(toPath(positional));
        settings::Load(loaded);
        settings::SaveComputerSettings(loaded, now.portIndex, now.fileInUse, now.portMap, now.recentFiles, "en");
    }
    const QString snapshot = configDat(QStringLiteral("snapshot"), everyKey());
    ConfigDat file(toPath(snapshot));
    const engine::Configuration before = file.load().config;
    file.chooseLanguage("en");
    file.saveComputerSettings(now);

    const QByteArray after = readBytes(snapshot);
    QCOMPARE(after, readBytes(positional));
    // The configuration's sections byte for byte as they were; this
    // computer's keys as the snapshot has them.
    const auto configuration = [](const QByteArray &text) {
        // Cuts out the text from [SATLIST] up to [PORTMAP]. The port's key and the computer's
        // other sections lie outside this range, so they can change without upsetting the
        // comparison.
        const qsizetype from = text.indexOf("[SATLIST]");
        return text.mid(from, text.indexOf("[PORTMAP]") - from);
    };
    QCOMPARE(configuration(after), configuration(everyKey()));
    const settings::LoadedSettings saved = settings::Load(file.path());
    QVERIFY(saved.config == before);
    QCOMPARE(saved.portIndex, 6);
    QCOMPARE(saved.portMap[2], std::string("/dev/ttyACM0"));
    QCOMPARE(saved.recentFiles, now.recentFiles);
    QCOMPARE(saved.fileInUse, fileInUse.empty() ? std::nullopt : std::optional(fileInUse));
    QCOMPARE(saved.language, std::string("en"));
}

// Maps the steps decided for a close to the part of config.dat to write. Steps that do not concern
// config.dat, such as CloseWindow, add nothing to the result.
void TestConfigDat::atClose_data()
{
    using documents::Step;
    QTest::addColumn<documents::Steps>("steps");
    QTest::addColumn<ConfigDat::AtClose>("expected");
    QTest::newRow("config.dat in use") << documents::Steps{Step::SaveConfigDat, Step::CloseWindow}
                                       << ConfigDat::AtClose::Everything;
    QTest::newRow("another file in use")
        << documents::Steps{Step::SaveComputerSettings, Step::CloseWindow} << ConfigDat::AtClose::ComputerSettings;
    // Saving the other file does not change the answer: the result is the same as in the row
    // above, which lacks that step.
    QTest::newRow("another file saved first")
        << documents::Steps{Step::SaveFileInUse, Step::SaveComputerSettings, Step::CloseWindow}
        << ConfigDat::AtClose::ComputerSettings;
    QTest::newRow("staying open") << documents::Steps{Step::KeepWindow} << ConfigDat::AtClose::Nothing;
    QTest::newRow("closing alone") << documents::Steps{Step::CloseWindow} << ConfigDat::AtClose::Nothing;
}

void TestConfigDat::atClose()
{
    QFETCH(documents::Steps, steps);
    QFETCH(ConfigDat::AtClose, expected);
    QCOMPARE(ConfigDat::atClose(steps), expected);
}

// One ConfigDat runs through all three kinds of close in turn, so each part starts from the file
// the part before it left.
void TestConfigDat::closeSaveTakesTheEditsFirst()
{
    const QString path = configDat(QStringLiteral("a"), everyKey());
    ConfigDat file(toPath(path));
    file.load();
    ConfigDat::Snapshot now = edited();
    QStringList calls;
    // The three functions take the pending edits, collect the LNB values and return the snapshot.
    // The last one copies now when it is called, so TYPED reaches the file only if the snapshot is
    // asked for after the edits are taken.
    const ConfigDat::CloseEdits window{
        [&] {
            calls << QStringLiteral("take");
            now.config.satNames[8] = "TYPED";
        },
        [&] { calls << QStringLiteral("collect"); }, [&] { return now; }};

    file.saveAtClose(ConfigDat::AtClose::Everything, window);
    QCOMPARE(calls, (QStringList{"take", "collect"}));
    QCOMPARE(settings::Load(file.path()).config.satNames[8], std::string("TYPED"));
    QVERIFY(settings::Load(file.path()).config.lnbs[2] == now.config.lnbs[2]);

    // Only this computer's keys: the window's edits are not taken.
    calls.clear();
    // Changed from 6 so that the next save has something to show; the configuration is not written
    // this time.
    now.portIndex = 1;
    file.saveAtClose(ConfigDat::AtClose::ComputerSettings, window);
    QVERIFY(calls.isEmpty());
    QCOMPARE(settings::Load(file.path()).portIndex, 1);
    QCOMPARE(settings::Load(file.path()).fileInUse, now.fileInUse);

    const QByteArray saved = readBytes(path);
    file.saveAtClose(ConfigDat::AtClose::Nothing, window);
    QVERIFY(calls.isEmpty());
    QCOMPARE(readBytes(path), saved);
}

// A failure while collecting the LNB values must not cost the user the other changes. Everything
// else is saved with the LNB sections kept as they were in the file, and the failure is then
// thrown again for the caller to report.
void TestConfigDat::closeSaveKeepsLnbSectionsOfAFailedCollection()
{
    const ConfigDat::Snapshot now = edited();
    const QString positional = configDat(QStringLiteral("positional"), everyKey());
    {
        settings::ProfileFile loaded(toPath(positional));
        settings::Load(loaded);
        settings::Save(loaded, now.portIndex, now.config, settings::LnbSections::Kept, now.portMap, now.recentFiles);
    }
    const QString path = configDat(QStringLiteral("snapshot"), everyKey());
    ConfigDat file(toPath(path));
    file.load();
    // Written as try and catch because the message is checked as well as the type: the caller must
    // get the original failure, not a new one.
    try {
        file.saveAtClose(ConfigDat::AtClose::Everything,
                         {[] {}, [] { throw std::runtime_error("LNB2 low LOF"); }, [&] { return now; }});
        QFAIL("the collection's failure was not thrown again");
    } catch (const std::runtime_error &failure) {
        QCOMPARE(failure.what(), "LNB2 low LOF");
    }
    QCOMPARE(readBytes(path), readBytes(positional));
}

// Unlike a failed collection, a failure in the first step stops the whole save: the LNB values are
// not collected and the file keeps its bytes.
void TestConfigDat::closeSaveWritesNothingWhenAnEditFails()
{
    const QString path = configDat(QStringLiteral("a"), everyKey());
    ConfigDat file(toPath(path));
    file.load();
    bool collected = false;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             file.saveAtClose(ConfigDat::AtClose::Everything,
                                              {[] { throw std::runtime_error("SAT1 TP1 frequency"); },
                                               [&] { collected = true; }, [] { return edited(); }}));
    QVERIFY(!collected);
    QCOMPARE(readBytes(path), everyKey());
}

// An empty reason means that the message ends with the path. The longer text belongs to a file
// that was there at the load but could not be read.
void TestConfigDat::failingSaveReported_data()
{
    QTest::addColumn<bool>("folderAsFile");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder missing") << false << QString();
    QTest::newRow("unreadable at the load") << true << QStringLiteral(": it could not be read at start-up");
}

void TestConfigDat::failingSaveReported()
{
    QFETCH(bool, folderAsFile);
    QFETCH(QString, reason);
    const QString path = dir_->filePath(folderAsFile ? QStringLiteral("config.dat") : QStringLiteral("gone/config.dat"));
    // A folder named config.dat cannot be read as a file. In the other row the folder gone is
    // never made, so there is nothing to read and nowhere to write.
    if (folderAsFile)
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("config.dat")));
    ConfigDat file(toPath(path));
    // Neither case makes the load throw; the trouble is reported only when something is to be
    // saved.
    file.load();

    const QString expected = QStringLiteral("Unable to write to %1%2").arg(QDir::toNativeSeparators(path), reason);
    // Returns the message of a settings::Error, or an empty string if the save went through, which
    // then fails the comparison. An exception of another type is not caught here.
    const auto failure = [](const std::function<void()> &save) {
        try {
            save();
        } catch (const settings::Error &error) {
            return QString::fromStdString(error.what());
        }
        return QString();
    };
    QCOMPARE(failure([&] { file.save(edited()); }), expected);
    QCOMPARE(failure([&] { file.saveComputerSettings(edited()); }), expected);
    QCOMPARE(failure([&] {
                 file.saveAtClose(ConfigDat::AtClose::Everything, {[] {}, [] {}, [] { return edited(); }});
             }),
             expected);
    // A failed save must not have put a file in place of the folder. In the other row nothing is
    // at the path, and isDir is false for that too.
    QCOMPARE(QFileInfo(path).isDir(), folderAsFile);
}

QTEST_GUILESS_MAIN(TestConfigDat)
#include "tst_configdat.moc"
