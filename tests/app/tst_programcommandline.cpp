// The built program asked for its help and its version, and given an option
// it does not know, with no display of any kind: it must answer and end
// without making a window.
#include <QFileInfo>
#include <QProcess>
#include <QTest>

class TestProgramCommandLine : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
};

// An empty string in a "holds" column is a demand too: that stream must stay empty. Help and
// version go to standard output with exit code 0, the usage after an error to standard error with
// 2.
void TestProgramCommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutputHolds");
    QTest::addColumn<QString>("standardErrorHolds");

    const QString usage = QStringLiteral("Usage: velmora-downloader [options] [file]");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << usage << QString();
    // This build keeps config.dat beside the program.
    const QString settings = QFileInfo(QStringLiteral(PROGRAM_PATH)).absolutePath() + QStringLiteral("/config.dat");
    // The blank line before Settings and the newline after the path are part of the match, so the
    // path has to end its line.
    QTest::newRow("--help says where config.dat is") << QStringList{QStringLiteral("--help")} << 0
                                                     << QStringLiteral("\n\nSettings: %1\n").arg(settings) << QString();
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                               << QStringLiteral("velmora-downloader %1\n").arg(QStringLiteral(VELMORA_VERSION))
                               << QString();
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--colour"), QStringLiteral("site.dat")} << 2
                                       << QString() << usage;
}

void TestProgramCommandLine::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutputHolds);
    QFETCH(QString, standardErrorHolds);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: set to offscreen where the tests run, it would let a program that
    // makes a QApplication too early pass without a display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PROGRAM_PATH), arguments);
    // This is false as well when the program could not be started, so a wrong PROGRAM_PATH also
    // fails here.
    QVERIFY2(program.waitForFinished(30000), "the program did not end");
    const QString standardOutput = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString standardError = QString::fromLocal8Bit(program.readAllStandardError());
    // Both streams go into the failure messages; the array is named because constData() points
    // into it.
    const QByteArray shown = (standardOutput + QStringLiteral("\n--- standard error:\n") + standardError).toLocal8Bit();

    // Asked before the exit code, which means nothing after a crash. Qt aborts when a QApplication
    // finds no usable platform, and that would show here.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode, shown.constData());
    // Each answer goes to its one stream and leaves the other empty.
    if (standardOutputHolds.isEmpty())
        QVERIFY2(standardOutput.isEmpty(), shown.constData());
    else
        QVERIFY2(standardOutput.contains(standardOutputHolds), shown.constData());
    if (standardErrorHolds.isEmpty())
        QVERIFY2(standardError.isEmpty(), shown.constData());
    else
        QVERIFY2(standardError.contains(standardErrorHolds), shown.constData());
}

QTEST_GUILESS_MAIN(TestProgramCommandLine)
#include "tst_programcommandline.moc"
