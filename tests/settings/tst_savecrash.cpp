// A save killed at any moment must leave config.dat whole: every key holds
// its value from before the save or from after it, and the keys already
// saved are exactly the first ones the save writes. The temporary file a
// killed save leaves is removed by the next save.

#include "savevariants.h"
#include "settings/configfile.h"
#include "testfiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

class TestSaveCrash : public QObject {
    Q_OBJECT
private slots:
    void killedSaveLeavesWholeFile();
};

namespace {

constexpr int kKills = 200;

std::vector<std::string> fieldsOf(int variant)
{
    return savevariants::fieldsInSaveOrder(savevariants::port(variant), savevariants::config(variant));
}

bool runChild(QProcess &child, const QString &file)
{
    child.start(QStringLiteral(SAVE_CHILD_PATH), {file, QStringLiteral("1")});
    return child.waitForStarted(10000);
}

}  // namespace

void TestSaveCrash::killedSaveLeavesWholeFile()
{
    // A killed process leaves the same file on any file system; memory
    // keeps the flushes cheap, so that many kills fit in the test.
    const QString memory = QStringLiteral("/dev/shm");
    QTemporaryDir folder(QFileInfo(memory).isDir() ? memory + QStringLiteral("/savecrash-XXXXXX") : QString());
    QVERIFY(folder.isValid());

    // The file before the save: a whole save of the first variant.
    const QString before = folder.filePath("before.dat");
    settings::Save(toPath(before), savevariants::port(0), savevariants::config(0), [] {});
    const QByteArray beforeText = readBytes(before);
    const std::vector<std::string> oldFields = fieldsOf(0);
    const std::vector<std::string> newFields = fieldsOf(1);

    // How long a whole save takes in the child, process start included, so
    // that the kills spread over all of it.
    std::vector<qint64> wholeRuns;
    for (int run = 0; run < 3; ++run) {
        const QString file = folder.filePath(QStringLiteral("whole%1/config.dat").arg(run));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(writeBytes(file, beforeText));
        QElapsedTimer timer;
        timer.start();
        QProcess child;
        QVERIFY(runChild(child, file));
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        wholeRuns.push_back(timer.nsecsElapsed() / 1000);
        const settings::LoadedSettings after = settings::Load(toPath(file));
        QVERIFY(savevariants::fieldsInSaveOrder(after.portIndex, after.config) == newFields);
    }
    std::sort(wholeRuns.begin(), wholeRuns.end());
    const qint64 saveMicroseconds = wholeRuns[1];

    const quint32 seed = QRandomGenerator::system()->generate();
    QRandomGenerator random(seed);
    int untouched = 0, halfway = 0, finished = 0, leftBehind = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const QString file = folder.filePath(QStringLiteral("kill%1/config.dat").arg(kill));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(writeBytes(file, beforeText));

        QProcess child;
        QVERIFY(runChild(child, file));
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(saveMicroseconds)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));

        const QByteArray text = readBytes(file);
        QVERIFY2(text.endsWith("\r\n"), qPrintable(QStringLiteral("seed %1, kill %2: file cut short").arg(seed).arg(kill)));
        const settings::LoadedSettings loaded = settings::Load(toPath(file));
        const std::vector<std::string> fields = savevariants::fieldsInSaveOrder(loaded.portIndex, loaded.config);
        QCOMPARE(fields.size(), oldFields.size());

        // The keys from the new save come first, the old ones after them.
        std::size_t saved = 0;
        while (saved < fields.size() && fields[saved] == newFields[saved])
            ++saved;
        for (std::size_t i = saved; i < fields.size(); ++i) {
            QVERIFY2(fields[i] == oldFields[i],
                     qPrintable(QStringLiteral("seed %1, kill %2: key %3 of %4 reads \"%5\"")
                                    .arg(seed)
                                    .arg(kill)
                                    .arg(i)
                                    .arg(fields.size())
                                    .arg(QString::fromStdString(fields[i]))));
        }
        if (saved == 0)
            ++untouched;
        else if (saved == fields.size())
            ++finished;
        else
            ++halfway;

        // The next save removes whatever temporary file the killed one left.
        if (folderEntries(QFileInfo(file).path()).size() > 1)
            ++leftBehind;
        settings::Save(toPath(file), savevariants::port(1), savevariants::config(1), [] {});
        QCOMPARE(folderEntries(QFileInfo(file).path()), QStringList{"config.dat"});
    }
    qInfo("save %lld us; of %d kills %d before the first key, %d halfway, %d after the last, %d left a "
          "temporary file (seed %u)",
          static_cast<long long>(saveMicroseconds), kKills, untouched, halfway, finished, leftBehind, seed);
    // Kills that all landed before or after the save would prove nothing.
    QVERIFY2(halfway >= kKills / 10, "too few kills landed during the save");
}

QTEST_GUILESS_MAIN(TestSaveCrash)
#include "tst_savecrash.moc"
