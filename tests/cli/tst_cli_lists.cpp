// The built console program's transponder lists, its output on pipes:
// show --csv writes the list a spreadsheet opens, and import takes one into a
// configuration file, naming each refused row, with its exit code for each
// outcome.

#include "engine/model.h"
#include "settings/configfile.h"
#include "tests/support/childprocess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What one run of the program left behind. QProcess hands over the output as raw bytes, so the
// tests can check line endings and the encoding of names exactly.
struct Ran {
    // Stays -1 when the program did not finish in time or could not be started, and becomes -2
    // when it crashed. Neither equals the 0, 1 or 2 the tests expect, so both fail the exit code
    // check.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // The message a failed QVERIFY2 prints, so that a failure shows what the program said and not
    // just that a condition was false.
    QByteArray shown() const
    {
        return "exit " + QByteArray::number(exitCode) + "\n--- stdout:\n" + out + "\n--- stderr:\n" + err;
    }
};

// The program in folder, so that the files it names are named as given.
Ran runCli(const QTemporaryDir &folder, const QStringList &arguments, const QString &language = QStringLiteral("en"),
           const QString &locale = QStringLiteral("C.UTF-8"))
{
    QProcess process;
    endsWithTheTest(process);
    // Starts from the test's own environment so that variables such as PATH survive, then
    // overrides two. LC_ALL outranks LANG and the other LC_ variables, so the machine's own locale
    // cannot change the separator a test expects.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANGUAGE"), language);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(CLI_PATH), arguments);
    Ran ran;
    // False after 30 seconds, and also when the program could not be started. The early return
    // leaves exitCode at -1 with empty output, and QProcess's destructor kills a program that is
    // still running.
    if (!process.waitForFinished(30000))
        return ran;
    // exitCode() has a meaning only after a normal exit, so a crash is told apart before it is
    // read.
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    return ran;
}

// Replaces what the file held. It is opened without QIODevice::Text, so CR LF and bare LF reach
// the disk as given. The file closes when the function returns, so the program started next finds
// the whole text. The path comes back even when the file could not be opened.
QString write(const QTemporaryDir &folder, const QString &name, const QByteArray &text)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// Gives empty bytes for a file that cannot be opened, the same as for an empty one. A test that
// must know whether a file exists asks QFile::exists instead.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a file through the settings code, so that tests can compare what a file means where its
// exact text does not matter.
engine::Configuration opened(const QString &path)
{
    return settings::OpenConfiguration(path.toStdString());
}

// The second name is there for two reasons: its byte DC is one 8-bit letter that the CSV must show
// as the UTF-8 pair C3 9C, and its semicolon forces quotes once semicolons separate the columns.
// The R after \xDC ends the escape; a letter from A to F there would be read as part of it.
const QByteArray kSite = "[SATLIST]\r\nNO1=ASTRA 19.2E\r\nNO2=T\xDCRKSAT;42\r\n"
                         "[TPLIST1]\r\nFREQ1=11362\r\nPOL1=H\r\nBAUD1=22000\r\n"
                         "[LNBLIST2]\r\nNAME=QUAD\r\nLLOF=26134\r\nSW=11700\r\nHLOF=10600\r\n"
                         "[NOTES]\r\nWHO=the installer\r\n";

// The UTF-8 byte order mark. show --csv puts it before the header, and import has to skip it, or
// the first column would not be recognised as the satellite.
const QByteArray kMark = "\xEF\xBB\xBF";

}  // namespace

// Qt Test runs a slot once for each row of the slot named like it with _data at the end. Each run
// makes its own temporary folder, so no test sees another's files and their order does not matter.
class TestCliLists : public QObject {
    Q_OBJECT
private slots:
    void showAsCsv_data();
    void showAsCsv();
    void importIntoANewFile();
    void importMergesIntoAFile();
    void importTakesNothing_data();
    void importTakesNothing();
    void showThenImportGivesTheSameConfiguration();
    void speaksTurkish();
    void usageErrors_data();
    void usageErrors();
};

void TestCliLists::showAsCsv_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("row");  // the first, and the satellite's own name row

    const QByteArray english = "satellite,name,tp,frequency,polarisation,symbol_rate";
    // The semicolon in the second name needs no quotes while commas separate. That row's 11919, V
    // and 24444 are not in kSite: they are the values a configuration holds where its file gives
    // none.
    QTest::newRow("a decimal point: commas")
        << QStringList{} << QStringLiteral("C.UTF-8") << english + "\r\n"
        << QByteArray("1,ASTRA 19.2E,1,11362,H,22000\r\n2,T\xC3\x9CRKSAT;42,1,11919,V,24444\r\n");
    // The message language stays English here, so the header does too: the locale alone changes
    // the separator.
    QTest::newRow("a decimal comma: semicolons, the name quoted")
        << QStringList{} << QStringLiteral("tr_TR.UTF-8")
        << QByteArray("satellite;name;tp;frequency;polarisation;symbol_rate\r\n")
        << QByteArray("1;ASTRA 19.2E;1;11362;H;22000\r\n2;\"T\xC3\x9CRKSAT;42\";1;11919;V;24444\r\n");
    // Both options win over the surroundings: the locale would give semicolons and the language an
    // English header. With tabs the name needs no quotes again.
    QTest::newRow("tabs chosen, Turkish words")
        << QStringList{QStringLiteral("--separator"), QStringLiteral("tab"), QStringLiteral("--header-language"),
                       QStringLiteral("tr")}
        << QStringLiteral("tr_TR.UTF-8") << QByteArray("uydu\tad\ttp\tfrekans\tpolarizasyon\tsembol_hizi\r\n")
        << QByteArray("1\tASTRA 19.2E\t1\t11362\tH\t22000\r\n2\tT\xC3\x9CRKSAT;42\t1\t11919\tV\t24444\r\n");
}

void TestCliLists::showAsCsv()
{
    QFETCH(QStringList, options);
    QFETCH(QString, locale);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, row);
    QTemporaryDir folder;
    write(folder, QStringLiteral("site.dat"), kSite);
    const Ran ran =
        runCli(folder, QStringList{QStringLiteral("show"), QStringLiteral("site.dat"), QStringLiteral("--csv")} + options,
               QStringLiteral("en"), locale);
    QVERIFY2(ran.exitCode == 0, ran.shown());
    QVERIFY2(ran.err.isEmpty(), ran.shown());
    // Nothing may come between the mark and the header, nor before the mark.
    QVERIFY2(ran.out.startsWith(kMark + header), ran.shown());
    // row holds two lines. The part up to its first line feed must follow the header directly; the
    // rest, the second satellite's line, may stand anywhere below.
    QVERIFY2(ran.out.contains(header + row.left(row.indexOf('\n') + 1)), ran.shown());
    QVERIFY2(ran.out.contains(row.mid(row.indexOf('\n') + 1)), ran.shown());
    // The header and 32 rows, which is 8 satellites with 4 transponders each.
    QCOMPARE(ran.out.count("\r\n"), 33);
    // The same count as for CR LF, so no line feed stands without its carriage return.
    QCOMPARE(ran.out.count('\n'), 33);
    QVERIFY(ran.out.endsWith("\r\n"));
}

void TestCliLists::importIntoANewFile()
{
    QTemporaryDir folder;
    write(folder, QStringLiteral("list.csv"),
          "satellite;name;tp;frequency;polarisation\r\n"
          "1;HOTBIRD;2;12111;h\r\n"
          "\r\n"
          "1;;3;12a;\r\n"
          "9;X;;;\r\n"
          "2;\"A\r\nB\";;;\r\n"
          "3;;4;40000;Q\r\n");
    // The list uses semicolons although the program runs under C.UTF-8, where show would write
    // commas: the separator is taken from the list, not from the locale.
    const Ran ran = runCli(folder, {QStringLiteral("import"), QStringLiteral("list.csv"), QStringLiteral("--into"),
                                    QStringLiteral("new.dat")});
    // One refused row is enough for exit code 1, even though another row was taken and the file
    // was written.
    QVERIFY2(ran.exitCode == 1, ran.shown());
    QCOMPARE(ran.err, QByteArray("list.csv:4: frequency: '12a' is not a number\n"
                                 "list.csv:5: satellite: '9' is not a satellite from 1 to 8\n"
                                 "list.csv:6: name: 'A\\r\\nB' holds a line break or another control character\n"
                                 "list.csv:8: frequency: '40000' is outside what the meter holds (0 to 32767)\n"
                                 "list.csv:8: polarisation: 'Q' is not a polarisation (H or V)\n"));
    // The old values are the defaults, as new.dat did not exist. The lower-case h is taken as H.
    // The blank line is not among the 5 rows.
    QCOMPARE(ran.out, QByteArray("SAT1 name: TURKSAT -> HOTBIRD\n"
                                 "SAT1 TP2 frequency: 11919 -> 12111\n"
                                 "SAT1 TP2 polarisation: V -> H\n"
                                 "1 of 5 rows taken into new.dat, 3 values changed\n"));

    // A new file in config.dat's order, with the good row alone.
    const QString file = folder.filePath(QStringLiteral("new.dat"));
    QVERIFY(readFile(file).startsWith("[SATLIST]\r\nNO1=HOTBIRD\r\nNO2=TURKSAT\r\n"));
    // A default configuration plus the one good row. Satellites and transponders count from 1, as
    // in the list, so tpTable[1][2] is SAT1 TP2.
    engine::Configuration expected;
    expected.satNames[1] = "HOTBIRD";
    expected.tpTable[1][2].Frequency = 12111;
    expected.tpTable[1][2].Polarisation = "H";
    QVERIFY(opened(file).satNames == expected.satNames);
    QVERIFY(opened(file).tpTable == expected.tpTable);
}

void TestCliLists::importMergesIntoAFile()
{
    QTemporaryDir folder;
    const QString file = write(folder, QStringLiteral("site.dat"), kSite);
    // A list unlike the one show writes: capitals in the header, bare line feeds, and no name,
    // frequency or polarisation columns. Values without a column must stay as they are.
    write(folder, QStringLiteral("list.csv"), kMark + "Satellite,TP,Symbol_Rate\n1,1,27500\n2,4,30000\n");
    // Read before the run, since import writes into this same file.
    const engine::Configuration before = opened(file);
    const Ran ran = runCli(folder, {QStringLiteral("import"), QStringLiteral("list.csv"), QStringLiteral("--into"),
                                    QStringLiteral("site.dat")});
    QVERIFY2(ran.exitCode == 0, ran.shown());
    QVERIFY2(ran.err.isEmpty(), ran.shown());
    // Both rows change a value: 22000 becomes 27500, and the default 24444 becomes 30000.
    QVERIFY2(ran.out.endsWith("2 of 2 rows taken into site.dat, 2 values changed\n"), ran.shown());

    engine::Configuration expected = before;
    expected.tpTable[1][1].SymbolRate = 27500;
    expected.tpTable[2][4].SymbolRate = 30000;
    const engine::Configuration after = opened(file);
    QVERIFY(after.satNames == expected.satNames);
    QVERIFY(after.tpTable == expected.tpTable);
    for (int n = 2; n <= engine::kLnbCount; ++n)
        QVERIFY(after.lnbs[n] == expected.lnbs[n]);
    // Merged by the save's rules: the 8-bit name, the LNB and another
    // program's section stay as they were.
    const QByteArray saved = readFile(file);
    // Compared as bytes, because the letter must still be the single byte DC and not its UTF-8
    // pair.
    QVERIFY2(saved.startsWith("[SATLIST]\r\nNO1=ASTRA 19.2E\r\nNO2=T\xDCRKSAT;42\r\n"), saved);
    QVERIFY2(saved.contains("[LNBLIST2]\r\nNAME=QUAD\r\nLLOF=26134\r\n"), saved);
    QVERIFY2(saved.contains("[NOTES]\r\nWHO=the installer\r\n"), saved);
}

void TestCliLists::importTakesNothing_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("said");

    // Two parts on stderr: the refused row, then the reason nothing was written.
    QTest::newRow("no good row, a new file")
        << QByteArray("satellite,tp,frequency\n1,1,x\n") << false
        << QByteArray("list.csv:2: frequency: 'x' is not a number\n"
                      "velmora-cli: list.csv: no row could be taken; site.dat was not written\n");
    QTest::newRow("no good row, a file there")
        << QByteArray("satellite,tp,frequency\n0,1,11000\n") << true
        << QByteArray("list.csv:2: satellite: '0' is not a satellite from 1 to 8\n"
                      "velmora-cli: list.csv: no row could be taken; site.dat was not written\n");
    // The frequency column is what calls for tp here; a list with just satellites and names is
    // taken without it, as in speaksTurkish.
    QTest::newRow("a header without tp")
        << QByteArray("satellite,frequency\n1,11000\n") << true
        << QByteArray("velmora-cli: list.csv: nothing was taken: its header has no column \"tp\" (in Turkish "
                      "\"tp\")\n");
    QTest::newRow("a header without the satellite")
        << QByteArray("name\nA\n") << false
        << QByteArray("velmora-cli: list.csv: nothing was taken: its header has no column \"satellite\" (in "
                      "Turkish \"uydu\")\n");
    QTest::newRow("an empty list") << QByteArray() << true
                                   << QByteArray("velmora-cli: list.csv: nothing was taken: it has no header line\n");
}

void TestCliLists::importTakesNothing()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, existing);
    QFETCH(QByteArray, said);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("site.dat"));
    if (existing)
        write(folder, QStringLiteral("site.dat"), kSite);
    write(folder, QStringLiteral("list.csv"), list);
    const Ran ran = runCli(folder, {QStringLiteral("import"), QStringLiteral("list.csv"), QStringLiteral("--into"),
                                    QStringLiteral("site.dat")});
    // The same exit code as a partly taken list; the empty stdout is what sets this outcome apart.
    QVERIFY2(ran.exitCode == 1, ran.shown());
    QCOMPARE(ran.err, said);
    QVERIFY2(ran.out.isEmpty(), ran.shown());
    if (existing)
        QCOMPARE(readFile(file), kSite);
    else
        QVERIFY(!QFile::exists(file));
}

void TestCliLists::showThenImportGivesTheSameConfiguration()
{
    QTemporaryDir folder;
    // Values that are hard to carry through CSV: a name with a comma and quotes, the highest
    // frequency import accepts, and a symbol rate of 0, which must not be taken for a missing
    // value.
    const QString site = write(folder, QStringLiteral("site.dat"),
                               kSite + "[SATLIST]\r\nNO3=\"Q,\"\"R\"\"\"\r\n[TPLIST8]\r\nFREQ4=32767\r\nBAUD4=0\r\n");
    // The first pass gives a list with commas, the second one with semicolons. import runs under
    // C.UTF-8 both times and has to read either.
    for (const QString &locale : {QStringLiteral("C.UTF-8"), QStringLiteral("tr_TR.UTF-8")}) {
        const Ran shown = runCli(folder, {QStringLiteral("show"), QStringLiteral("site.dat"), QStringLiteral("--csv")},
                                 QStringLiteral("en"), locale);
        QVERIFY2(shown.exitCode == 0, shown.shown());
        write(folder, QStringLiteral("list.csv"), shown.out);
        // Without this the second pass would merge into the first one's copy, which already holds
        // the right values, and would pass even if import changed nothing.
        QFile::remove(folder.filePath(QStringLiteral("copy.dat")));
        const Ran imported = runCli(folder, {QStringLiteral("import"), QStringLiteral("list.csv"),
                                             QStringLiteral("--into"), QStringLiteral("copy.dat")});
        QVERIFY2(imported.exitCode == 0, imported.shown());
        const engine::Configuration original = opened(site);
        const engine::Configuration copy = opened(folder.filePath(QStringLiteral("copy.dat")));
        QVERIFY(copy.satNames == original.satNames);
        QVERIFY(copy.tpTable == original.tpTable);
    }
}

void TestCliLists::speaksTurkish()
{
    QTemporaryDir folder;
    // The first name has 12 characters, one more than the 11 allowed; the second row is good, so a
    // summary is printed as well.
    write(folder, QStringLiteral("list.csv"), "uydu,ad\n1,ABCDEFGHIJKL\n2,ASTRA\n");
    const Ran ran = runCli(folder, {QStringLiteral("import"), QStringLiteral("list.csv"), QStringLiteral("--into"),
                                    QStringLiteral("new.dat")},
                           QStringLiteral("tr"));
    QVERIFY2(ran.exitCode == 1, ran.shown());
    QVERIFY2(ran.err.startsWith("list.csv:2: ad: 'ABCDEFGHIJKL'"), ran.shown());
    // The Turkish wording is left open: the checks ask that the English phrase is gone and that
    // the limit, 11, is named.
    QVERIFY2(!ran.err.contains("longer than"), ran.shown());
    QVERIFY2(ran.err.contains("11"), ran.shown());
    QVERIFY2(!ran.out.contains("rows taken"), ran.shown());
    QVERIFY2(ran.out.contains("new.dat"), ran.shown());
}

void TestCliLists::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("said");

    QTest::newRow("import without --into") << QStringList{"import", "list.csv"}
                                           << QByteArray("import needs --into FILE.");
    QTest::newRow("import without a list") << QStringList{"import", "--into", "a.dat"}
                                           << QByteArray("import needs a FILE.");
    QTest::newRow("--into with show") << QStringList{"show", "a.dat", "--into", "b.dat"}
                                      << QByteArray("show does not take --into.");
    QTest::newRow("--separator without --csv") << QStringList{"show", "a.dat", "--separator", ";"}
                                               << QByteArray("--separator goes with --csv.");
    QTest::newRow("a separator of its own") << QStringList{"show", "a.dat", "--csv", "--separator", "|"}
                                            << QByteArray("--separator takes \",\", \";\" or \"tab\", not \"|\".");
    QTest::newRow("a header language of its own")
        << QStringList{"show", "a.dat", "--csv", "--header-language", "de"}
        << QByteArray("--header-language takes \"en\" or \"tr\", not \"de\".");
    QTest::newRow("--csv with --json") << QStringList{"show", "a.dat", "--csv", "--json"}
                                       << QByteArray("show takes --csv or --json, not both.");
}

void TestCliLists::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, said);
    // The folder stays empty, so a.dat and list.csv do not exist. The expected messages can come
    // only if the arguments are checked before a file is opened.
    QTemporaryDir folder;
    const Ran ran = runCli(folder, arguments);
    // 2 stands for a wrong command line, apart from the 1 of a list with refused rows.
    QVERIFY2(ran.exitCode == 2, ran.shown());
    // The line feed pins the whole first line; more text may follow it.
    QVERIFY2(ran.err.startsWith("velmora-cli: " + said + "\n"), ran.shown());
    QVERIFY(ran.out.isEmpty());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("b.dat"))));
}

// Makes a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestCliLists)
#include "tst_cli_lists.moc"
