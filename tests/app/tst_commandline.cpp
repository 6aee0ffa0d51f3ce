/*
 * Checks how the window program reads its arguments, up to the action, exit code, file and text
 * that come out. One table feeds ready string lists to app::parseCommandLine. Another starts from
 * raw argv bytes, which app::programArguments turns into strings and app::argumentPath turns back
 * into a path; the last test makes the same round trip with a real folder on disk. The path has to
 * be got back through argumentPath, since the string in between may stand for bytes that are no
 * text.
 */
#include "app/commandline.h"
#include "app/console.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <vector>

using app::CommandLine;

// Lets the enum travel in a QVariant, as the action column needs for addColumn and QFETCH; the
// macro has to stand outside any namespace or class.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void fileKeepsItsBytes_data();
    void fileKeepsItsBytes();
    void fileInAFolderNamedInAnotherEncoding();
};

// Each row holds the arguments, program name first as in argv, and what parse() compares. The exit
// code is 0 except in the UsageError rows, where it is 2. Help, version and errors leave the file
// unset even when the arguments named one.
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
    const QStringList usage{QStringLiteral("Usage: velmora-downloader [options] [file]"), QStringLiteral("--help"),
                            QStringLiteral("--version"), QStringLiteral("The configuration file to open after start-up.")};
    // The name, the space and the newline are all part of the match, so in the Windows row a name
    // still ending in .EXE would fail.
    const QStringList versionLine{QStringLiteral("velmora-downloader %1\n").arg(version)};

    using Action = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{program} << Action::Run << 0 << QString() << QStringList();
    QTest::newRow("a file") << QStringList{program, QStringLiteral("site.dat")} << Action::Run << 0
                            << QStringLiteral("site.dat") << QStringList();
    QTest::newRow("a file with a space and accents")
        << QStringList{program, QStringLiteral("/home/zoë/Astra été.dat")} << Action::Run << 0
        << QStringLiteral("/home/zoë/Astra été.dat") << QStringList();
    QTest::newRow("a file that starts with a dash, after --")
        << QStringList{program, QStringLiteral("--"), QStringLiteral("-old.dat")} << Action::Run << 0
        << QStringLiteral("-old.dat") << QStringList();
    // offscreen is the value of -platform and must not count as a file: if it did, two would be
    // named and the row would end in UsageError.
    QTest::newRow("Qt's own options, left to QApplication")
        << QStringList{program, QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
                       QStringLiteral("-style=fusion"), QStringLiteral("site.dat")}
        << Action::Run << 0 << QStringLiteral("site.dat") << QStringList();
    QTest::newRow("--help") << QStringList{program, QStringLiteral("--help")} << Action::ShowHelp << 0 << QString()
                            << usage;
    QTest::newRow("-h") << QStringList{program, QStringLiteral("-h")} << Action::ShowHelp << 0 << QString() << usage;
    QTest::newRow("-?") << QStringList{program, QStringLiteral("-?")} << Action::ShowHelp << 0 << QString() << usage;
    QTest::newRow("--help with a file") << QStringList{program, QStringLiteral("site.dat"), QStringLiteral("--help")}
                                        << Action::ShowHelp << 0 << QString() << usage;
    QTest::newRow("help names the program without its folder")
        << QStringList{QStringLiteral("/opt/velmora/velmora-downloader"), QStringLiteral("--help")}
        << Action::ShowHelp << 0 << QString() << usage;
    QTest::newRow("--version") << QStringList{program, QStringLiteral("--version")} << Action::ShowVersion << 0
                               << QString() << versionLine;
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
    // An unknown option outranks --help: the exit code is 2, though the usage is printed either
    // way.
    QTest::newRow("an unknown option beside --help")
        << QStringList{program, QStringLiteral("--help"), QStringLiteral("--colour")} << Action::UsageError << 2
        << QString() << (QStringList{QStringLiteral("Unknown option 'colour'.\n")} + usage);
    // QCommandLineParser's own help option brings --help-all with it; this row holds the program
    // to treating it as unknown.
    QTest::newRow("--help-all, which would list Qt's options")
        << QStringList{program, QStringLiteral("--help-all")} << Action::UsageError << 2 << QString()
        << (QStringList{QStringLiteral("Unknown option 'help-all'.\n")} + usage);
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
    // Null, not empty, stands for no file; an empty but non-null string in a row would mean a file
    // named by an empty argument.
    QCOMPARE(commandLine.file.has_value(), !file.isNull());
    if (!file.isNull())
        QCOMPARE(*commandLine.file, file);
    // Without this check a row with no pieces would pass whatever the text said, since the loop
    // below has nothing to look for.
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
    // The --help-all row passes this too, because its error names the option as 'help-all',
    // without the dashes.
    QVERIFY(!commandLine.text.contains(QStringLiteral("--help-all")));
}

// The file named keeps the bytes it was given, on Linux a name that need not
// be UTF-8; what is UTF-8 reads as its text, so options parse as before.
void TestCommandLine::fileKeepsItsBytes_data()
{
    // utf8 speaks for the whole argument: in the last row the lone \xDD makes it false, although
    // the characters around it are valid UTF-8.
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("ASCII") << QByteArray("site.dat") << true;
    QTest::newRow("UTF-8 accents") << QByteArray("caf\xC3\xA9/\xC4\xB0zmir.dat") << true;
    QTest::newRow("a Latin-1 byte") << QByteArray("/tmp/caf\xE9/site.dat") << false;
    QTest::newRow("a cut-short UTF-8 character at the end") << QByteArray("/tmp/site\xC3") << false;
    QTest::newRow("a lone continuation byte") << QByteArray("/tmp/\x80site.dat") << false;
    // These three bytes would decode to U+D800, half of a surrogate pair, which UTF-8 does not
    // allow.
    QTest::newRow("an encoded surrogate") << QByteArray("/tmp/\xED\xA0\x80.dat") << false;
    QTest::newRow("UTF-8 beside bytes") << QByteArray("/\xC4\xB0zmir/\xDDzmir \xF0\x9F\x93\xA1.dat") << false;
}

void TestCommandLine::fileKeepsItsBytes()
{
    QFETCH(QByteArray, argument);
    QFETCH(bool, utf8);
#ifdef _WIN32
    QSKIP("Windows passes names as UTF-16");
#endif
    // argv is built as main gets it: writable pointers, then a null pointer that the count of 4
    // leaves out. The byte arrays own the memory and have to outlive the calls. The -style pair
    // comes first, so the argument lands at index 3 and Qt's options are parsed beside undecodable
    // bytes.
    QByteArray program("velmora-downloader"), option("-style"), style("fusion");
    std::vector<char *> argv{program.data(), option.data(), style.data(), argument.data(), nullptr};
    const QStringList arguments = app::programArguments(4, argv.data());
    QCOMPARE(arguments.size(), 4);
    if (utf8)
        QCOMPARE(arguments.at(3), QString::fromUtf8(argument));
    const CommandLine commandLine = app::parseCommandLine(arguments);
    QCOMPARE(commandLine.action, CommandLine::Action::Run);
    QVERIFY(commandLine.file.has_value());
    // native() is a narrow string on Linux, so bytes are compared with bytes and no text
    // conversion can hide a change.
    QCOMPARE(QByteArray::fromStdString(app::argumentPath(*commandLine.file).native()), argument);
}

// A real file in a folder whose name is Latin-1 bytes is found by the name given.
void TestCommandLine::fileInAFolderNamedInAnotherEncoding()
{
#ifdef _WIN32
    QSKIP("Windows passes names as UTF-16");
#else
    QTemporaryDir dir;
    const std::filesystem::path folder = std::filesystem::path(QFile::encodeName(dir.path()).toStdString()) / "caf\xE9";
    QVERIFY(std::filesystem::create_directory(folder));
    // The stream is a temporary, closed at the end of this statement, so the file is whole before
    // it is looked for.
    std::ofstream(folder / "site.dat") << "[SATLIST]\r\nNO1=ASTRA\r\n";
    QByteArray program("velmora-downloader"), file = QByteArray::fromStdString((folder / "site.dat").native());
    std::vector<char *> argv{program.data(), file.data(), nullptr};
    const CommandLine commandLine = app::parseCommandLine(app::programArguments(2, argv.data()));
    QVERIFY(commandLine.file.has_value());
    QVERIFY(std::filesystem::is_regular_file(app::argumentPath(*commandLine.file)));
    // QTemporaryDir would look for the folder by its name as Qt shows it.
    std::filesystem::remove_all(folder);
#endif
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
