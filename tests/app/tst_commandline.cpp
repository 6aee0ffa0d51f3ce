/*
 * Checks how a list of arguments becomes an action, an exit code, a file and a text to print. The
 * rows of parse_data() pair arguments with what is expected, and Qt Test runs parse() once for
 * each row; the parser is called directly, so no program is started. The exit code is 0 for
 * running, help and version, and 2 for a usage error.
 */
#include "app/commandline.h"

#include <QTest>

using app::CommandLine;

// Lets QVariant hold the enum, which addColumn() and QFETCH need for the action column.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<int>("exitCode");
    // A null string: no file named.
    QTest::addColumn<QString>("file");
    // Pieces the printed text must hold; the text is empty for Run.
    QTest::addColumn<QStringList>("textHolds");

    const QString program = QStringLiteral("velmora-downloader");
    const QString version = QStringLiteral(VELMORA_VERSION);
    // Pieces that stand for the whole help text, so that its layout may change without breaking
    // the rows. Usage errors expect them too, beside their own message.
    const QStringList usage{QStringLiteral("Usage: velmora-downloader [options] [file]"), QStringLiteral("--help"),
                            QStringLiteral("--version"), QStringLiteral("The configuration file to open after start-up.")};
    // The line break is part of the piece, so that anything put after the version on its line
    // fails.
    const QStringList versionLine{QStringLiteral("velmora-downloader %1\n").arg(version)};

    using Action = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{program} << Action::Run << 0 << QString() << QStringList();
    QTest::newRow("a file") << QStringList{program, QStringLiteral("site.dat")} << Action::Run << 0
                            << QStringLiteral("site.dat") << QStringList();
    QTest::newRow("a file with a space and accents")
        << QStringList{program, QStringLiteral("/home/zoë/Astra été.dat")} << Action::Run << 0
        << QStringLiteral("/home/zoë/Astra été.dat") << QStringList();
    // After -- nothing is read as an option, so -old.dat is a file here; without it the dash would
    // make it an option.
    QTest::newRow("a file that starts with a dash, after --")
        << QStringList{program, QStringLiteral("--"), QStringLiteral("-old.dat")} << Action::Run << 0
        << QStringLiteral("-old.dat") << QStringList();
    // offscreen is the value of -platform and must not count as a file: if it did, two files would
    // be named and the row would end as a usage error. The options come in three forms: value
    // apart, no value, and value after an equals sign.
    QTest::newRow("Qt's own options, left to QApplication")
        << QStringList{program, QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
                       QStringLiteral("-style=fusion"), QStringLiteral("site.dat")}
        << Action::Run << 0 << QStringLiteral("site.dat") << QStringList();
    QTest::newRow("--help") << QStringList{program, QStringLiteral("--help")} << Action::ShowHelp << 0 << QString()
                            << usage;
    QTest::newRow("-h") << QStringList{program, QStringLiteral("-h")} << Action::ShowHelp << 0 << QString() << usage;
    QTest::newRow("-?") << QStringList{program, QStringLiteral("-?")} << Action::ShowHelp << 0 << QString() << usage;
    // Help wins over a file: none is reported, although it was named before the option.
    QTest::newRow("--help with a file") << QStringList{program, QStringLiteral("site.dat"), QStringLiteral("--help")}
                                        << Action::ShowHelp << 0 << QString() << usage;
    // The usage piece has the bare name straight after "Usage: ", so a folder left in front of the
    // name fails.
    QTest::newRow("help names the program without its folder")
        << QStringList{QStringLiteral("/opt/velmora/velmora-downloader"), QStringLiteral("--help")}
        << Action::ShowHelp << 0 << QString() << usage;
    QTest::newRow("--version") << QStringList{program, QStringLiteral("--version")} << Action::ShowVersion << 0
                               << QString() << versionLine;
    // The ending is in capitals here, and the expected line is still the one for the plain name.
    QTest::newRow("version names a Windows program without .exe")
        << QStringList{QStringLiteral("C:/Program Files/Velmora/velmora-downloader.EXE"), QStringLiteral("--version")}
        << Action::ShowVersion << 0 << QString() << versionLine;
    QTest::newRow("-v") << QStringList{program, QStringLiteral("-v")} << Action::ShowVersion << 0 << QString()
                        << versionLine;
    QTest::newRow("an unknown long option")
        << QStringList{program, QStringLiteral("--colour")} << Action::UsageError << 2 << QString()
        << (QStringList{QStringLiteral("Unknown option 'colour'.\n")} + usage);
    QTest::newRow("an unknown short option with a file")
        << QStringList{program, QStringLiteral("-x"), QStringLiteral("site.dat")} << Action::UsageError << 2
        << QString() << (QStringList{QStringLiteral("Unknown option 'x'.\n")} + usage);
    // An error outranks help, even with --help first: the exit code is 2, not 0.
    QTest::newRow("an unknown option beside --help")
        << QStringList{program, QStringLiteral("--help"), QStringLiteral("--colour")} << Action::UsageError << 2
        << QString() << (QStringList{QStringLiteral("Unknown option 'colour'.\n")} + usage);
    QTest::newRow("--help-all, which would list Qt's options")
        << QStringList{program, QStringLiteral("--help-all")} << Action::UsageError << 2 << QString()
        << (QStringList{QStringLiteral("Unknown option 'help-all'.\n")} + usage);
    // Just the usage text and the exit code are pinned here, not the words of the message.
    QTest::newRow("a value given to --version")
        << QStringList{program, QStringLiteral("--version=2")} << Action::UsageError << 2 << QString() << usage;
    QTest::newRow("two files")
        << QStringList{program, QStringLiteral("a.dat"), QStringLiteral("b.dat")} << Action::UsageError << 2
        << QString() << (QStringList{QStringLiteral("Only one file can be opened: 2 were named.\n")} + usage);
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(int, exitCode);
    QFETCH(QString, file);
    QFETCH(QStringList, textHolds);

    const CommandLine commandLine = app::parseCommandLine(arguments);
    QCOMPARE(commandLine.action, action);
    QCOMPARE(commandLine.exitCode, exitCode);
    // Null and empty differ: QString() means no file. A failed QCOMPARE leaves the function, so
    // the value read below is there.
    QCOMPARE(commandLine.file.has_value(), !file.isNull());
    if (!file.isNull())
        QCOMPARE(*commandLine.file, file);
    // With no pieces the loop below would check nothing, so the text must be empty instead.
    if (textHolds.isEmpty())
        QVERIFY(commandLine.text.isEmpty());
    for (const QString &piece : textHolds)
        QVERIFY2(commandLine.text.contains(piece), qPrintable(commandLine.text));
    // The placeholder QCommandLineParser prints without an application object
    // never reaches the user.
    QVERIFY(!commandLine.text.contains(QStringLiteral("<executable_name>")));
    QVERIFY(!commandLine.text.contains(QStringLiteral("/opt/velmora")));
    // Qt's own options are taken but not offered.
    QVERIFY(!commandLine.text.contains(QStringLiteral("-platform")));
    // Holds for the --help-all row too, whose message names the option without its dashes.
    QVERIFY(!commandLine.text.contains(QStringLiteral("--help-all")));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
