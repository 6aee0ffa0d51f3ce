// A save killed at any moment, or stopped by a full disk, must leave
// config.dat whole: every key holds its value from before the save or from
// after it, and the keys already saved are exactly the first ones the save
// writes. That holds whether the file is replaced or, where the folder
// refuses the replacement, written in place; what a killed save leaves
// behind (a temporary file, a rollback copy) is dealt with by the next load
// or save.

#include "savevariants.h"
#include "settings/configfile.h"
#include "testfiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// A folder in memory where there is one, for cheap flushes.
QString memoryFolder()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

class TestSaveCrash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void killedSaveLeavesWholeFile_data();
    void killedSaveLeavesWholeFile();
    void fullDiskLeavesWholeFile_data();
    void fullDiskLeavesWholeFile();

private:
    // Where the rollback copies of writes in place go, for the children and
    // for the loads here alike; in memory, like the files.
    QTemporaryDir cache_{memoryFolder() + QStringLiteral("/savecrash-cache-XXXXXX")};
};

namespace {

std::vector<std::string> fieldsOf(int variant)
{
    return savevariants::fieldsInSaveOrder(savevariants::port(variant), savevariants::config(variant));
}

std::vector<std::string> fieldsIn(const QString &file)
{
    const settings::LoadedSettings loaded = settings::Load(toPath(file));
    return savevariants::fieldsInSaveOrder(loaded.portIndex, loaded.config);
}

// The save of the first variant, in its own folder.
QByteArray savedText(const QString &folder)
{
    const QString file = folder + QStringLiteral("/variant0.dat");
    settings::Save(toPath(file), savevariants::port(0), savevariants::config(0));
    const QByteArray text = readBytes(file);
    QFile::remove(file);
    return text;
}

// Every key line spelled "KEY = VALUE": a save writes "KEY=VALUE", two bytes
// shorter than that with the same value, so that each key it writes moves
// everything after it.
QByteArray spelledWithBlanks(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            line.replace(equals, 1, " = ");
    }
    return lines.join('\n');
}

// Lines of a log kept at the end of the file, with no key among them.
QByteArray logOf(qsizetype size)
{
    QByteArray log = "[LOG]\r\n";
    for (int line = 0; log.size() < size; ++line)
        log += "2013-07-08 12:00:00 frame " + QByteArray::number(line) + " acknowledged\r\n";
    return log;
}

// The folder of a write in place refuses new files; root may create files
// anywhere, so a child of root's runs without that right.
QStringList asUserWhoMayNotCreate(const QStringList &command)
{
    if (::geteuid() != 0)
        return command;
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--bounding-set=-dac_override,-dac_read_search"),
                       QStringLiteral("--")} +
           command;
}

bool runChild(QProcess &child, const QString &file, bool inPlace)
{
    QStringList command{QStringLiteral(SAVE_CHILD_PATH), file, QStringLiteral("1")};
    if (inPlace)
        command = asUserWhoMayNotCreate(command);
    child.start(command.first(), command.mid(1));
    return child.waitForStarted(10000);
}

ino_t inodeOf(const QString &file)
{
    struct stat status {};
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_ino : 0;
}

void lockFolder(const QString &file, bool locked)
{
    ::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), locked ? 0555 : 0755);
}

// How many keys of the save the file holds, once it was found to hold for
// each key its old or its new value, the new ones first; -1 otherwise.
int savedKeys(const std::vector<std::string> &fields, const std::vector<std::string> &oldFields,
              const std::vector<std::string> &newFields, QString &why)
{
    if (fields.size() != oldFields.size()) {
        why = QStringLiteral("%1 keys instead of %2").arg(fields.size()).arg(oldFields.size());
        return -1;
    }
    std::size_t saved = 0;
    while (saved < fields.size() && fields[saved] == newFields[saved])
        ++saved;
    for (std::size_t i = saved; i < fields.size(); ++i) {
        if (fields[i] != oldFields[i]) {
            why = QStringLiteral("key %1 of %2 reads \"%3\"")
                      .arg(i)
                      .arg(fields.size())
                      .arg(QString::fromStdString(fields[i]));
            return -1;
        }
    }
    return static_cast<int>(saved);
}

}  // namespace

void TestSaveCrash::initTestCase()
{
    QVERIFY(cache_.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
}

void TestSaveCrash::killedSaveLeavesWholeFile_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("kills");
    QTest::newRow("replacing the file") << false << 200;
    // Each key moves a log of 1 MB that follows the settings.
    QTest::newRow("writing in place") << true << 100;
}

void TestSaveCrash::killedSaveLeavesWholeFile()
{
    QFETCH(bool, inPlace);
    QFETCH(int, kills);

    // A killed process leaves the same file on any file system; memory
    // keeps the flushes cheap, so that many kills fit in the test.
    QTemporaryDir folder(memoryFolder() + QStringLiteral("/savecrash-XXXXXX"));
    QVERIFY(folder.isValid());

    // The file before the save: a whole save of the first variant; written
    // in place, each key line spelled so that a save moves the rest.
    const QByteArray tail = inPlace ? logOf(1024 * 1024) : QByteArray();
    const QByteArray beforeText = inPlace ? spelledWithBlanks(savedText(folder.path())) + tail
                                          : savedText(folder.path());
    const std::vector<std::string> oldFields = fieldsOf(0);
    const std::vector<std::string> newFields = fieldsOf(1);
    const QString journals = cache_.filePath(QStringLiteral("velmora-downloader"));

    // How long a whole save takes in the child, process start included, so
    // that the kills spread over all of it.
    std::vector<qint64> wholeRuns;
    for (int run = 0; run < 3; ++run) {
        const QString file = folder.filePath(QStringLiteral("whole%1/config.dat").arg(run));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(writeBytes(file, beforeText));
        const ino_t inode = inodeOf(file);
        lockFolder(file, inPlace);
        QElapsedTimer timer;
        timer.start();
        QProcess child;
        QVERIFY(runChild(child, file, inPlace));
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        wholeRuns.push_back(timer.nsecsElapsed() / 1000);
        QVERIFY(fieldsIn(file) == newFields);
        QCOMPARE(inodeOf(file) == inode, inPlace);
    }
    std::sort(wholeRuns.begin(), wholeRuns.end());
    const qint64 saveMicroseconds = wholeRuns[1];

    const quint32 seed = QRandomGenerator::system()->generate();
    QRandomGenerator random(seed);
    int untouched = 0, halfway = 0, finished = 0, leftBehind = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const QString file = folder.filePath(QStringLiteral("kill%1/config.dat").arg(kill));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(writeBytes(file, beforeText));
        lockFolder(file, inPlace);

        QProcess child;
        QVERIFY(runChild(child, file, inPlace));
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(saveMicroseconds)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        const QString where = QStringLiteral("seed %1, kill %2: ").arg(seed).arg(kill);

        // A write in place cut short is made whole by the next load.
        const std::vector<std::string> fields = fieldsIn(file);
        const QByteArray text = readBytes(file);
        QVERIFY2(text.endsWith("\r\n"), qPrintable(where + "file cut short"));
        QString why;
        const int saved = savedKeys(fields, oldFields, newFields, why);
        QVERIFY2(saved >= 0, qPrintable(where + why));
        if (inPlace) {
            // Nothing lost or doubled anywhere in it: the log after the keys
            // is whole, and the file as long as its keys make it.
            QVERIFY2(text.endsWith(tail), qPrintable(where + "the log after the settings is damaged"));
            qsizetype length = beforeText.size();
            for (int i = 0; i < saved; ++i)
                length += qsizetype(newFields[i].size()) - qsizetype(oldFields[i].size()) - 2;
            QCOMPARE(text.size(), length);
            QCOMPARE(folderEntries(journals), QStringList());
        }
        if (saved == 0)
            ++untouched;
        else if (saved == static_cast<int>(fields.size()))
            ++finished;
        else
            ++halfway;

        // The next save removes whatever temporary file the killed one left.
        if (!inPlace) {
            if (folderEntries(QFileInfo(file).path()).size() > 1)
                ++leftBehind;
            settings::Save(toPath(file), savevariants::port(1), savevariants::config(1));
            QCOMPARE(folderEntries(QFileInfo(file).path()), QStringList{"config.dat"});
        }
        lockFolder(file, false);
    }
    qInfo("save %lld us; of %d kills %d before the first key, %d halfway, %d after the last, %d left a "
          "temporary file (seed %u)",
          static_cast<long long>(saveMicroseconds), kills, untouched, halfway, finished, leftBehind, seed);
    // Kills that all landed before or after the save would prove nothing.
    QVERIFY2(halfway >= kills / 10, "too few kills landed during the save");
}

void TestSaveCrash::fullDiskLeavesWholeFile_data()
{
    QTest::addColumn<bool>("folderLocked");
    QTest::newRow("in a folder the user may not write") << true;
    QTest::newRow("in a folder the user may write") << false;
}

// The disk is full to its last page, and the save has a key to add in the
// middle of the file: it stops with the message, and the file holds the keys
// before that one saved and every other as it was, the lines after it whole.
void TestSaveCrash::fullDiskLeavesWholeFile()
{
    QFETCH(bool, folderLocked);

    // A small file system of the test's own, seen by it and its children.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP("a small file system takes a mount namespace of the test's own, which needs root");
    QTemporaryDir disk;
    QVERIFY(disk.isValid());
    const QByteArray diskName = QFile::encodeName(disk.path());
    QCOMPARE(::mount("tmpfs", diskName.constData(), "tmpfs", 0, "size=256k,mode=0755"), 0);
    const auto unmount = qScopeGuard([&] { ::umount2(diskName.constData(), MNT_DETACH); });

    // The settings without NO3, the port map and a log after them, in whole
    // pages, so that the line the save adds needs a page more.
    const QString folder = disk.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(folder));
    QByteArray settingsPart = savedText(folder);
    settingsPart.replace("NO3=SAT3A\r\n", "");
    QByteArray tail = "[PORTMAP]\r\nCOM1=/dev/ttyUSB0\r\n" + logOf(8 * 1024);
    tail.append(QByteArray(4096 - (settingsPart.size() + tail.size() + 2) % 4096, ';') + "\r\n");
    const QByteArray beforeText = settingsPart + tail;
    QCOMPARE(beforeText.size() % 4096, 0);
    const QString file = folder + QStringLiteral("/config.dat");
    QVERIFY(writeBytes(file, beforeText));
    const std::vector<std::string> oldFields = fieldsIn(file);
    const std::vector<std::string> newFields = fieldsOf(1);

    // Every page left taken.
    {
        QFile filler(disk.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'x');
        while (filler.write(page) == page.size()) {
        }
    }

    lockFolder(file, folderLocked);
    QProcess child;
    QVERIFY(runChild(child, file, folderLocked));
    QVERIFY(child.waitForFinished(60000));
    lockFolder(file, false);
    QCOMPARE(child.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(child.readAllStandardError()).trimmed(), "Unable to write to " + file);

    const std::vector<std::string> fields = fieldsIn(file);
    const QByteArray text = readBytes(file);
    QString why;
    const int saved = savedKeys(fields, oldFields, newFields, why);
    QVERIFY2(saved >= 0, qPrintable(why));
    QVERIFY2(text.endsWith(tail), "the lines after the settings are damaged");
    QCOMPARE(text.size(), beforeText.size());
    QCOMPARE(folderEntries(folder), QStringList{"config.dat"});
    QCOMPARE(folderEntries(cache_.filePath(QStringLiteral("velmora-downloader"))), QStringList());
}

QTEST_GUILESS_MAIN(TestSaveCrash)
#include "tst_savecrash.moc"
