// The sheet as a PDF reader gets it: its text through pdftotext, which holds
// every name, number and line the sheet shows, its page size through
// pdfinfo, and its font embedded, through pdffonts.

#include "settings/codepage.h"
#include "sheet/sheet.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Text as the program holds it: bytes of the code page.
std::string bytesOf(const QString &text)
{
    // A character the code page lacks becomes '?', so the result has one byte per UTF-16 unit and
    // the conversion itself never reports a loss.
    std::string bytes;
    for (const QChar character : text)
        bytes += static_cast<char>(settings::byteOf(character.unicode()).value_or('?'));
    return bytes;
}

// A configuration with a value of its own in every place the sheet shows.
engine::Configuration site()
{
    engine::Configuration config;
    const QStringList names{QStringLiteral("TÜRKSAT"),   QStringLiteral("ASTRA 19.2E"), QStringLiteral("HOTBIRD"),
                            QStringLiteral("İŞĞÇÖ ığş"), QStringLiteral("EUTELSAT 7"), QStringLiteral("BADR"),
                            QStringLiteral("NILESAT"),   QStringLiteral("YAHSAT")};
    // Satellites and transponders count from 1 while the name list counts from 0, hence s - 1. The
    // list needs a name for each satellite up to kSatelliteCount.
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        config.satNames[s] = bytesOf(names.at(s - 1));
        for (int t = 1; t <= engine::kTransponderCount; ++t) {
            engine::Transponder &tp = config.tpTable[s][t];
            // The numbers identify their place: satellite 1, transponder 1 gets 10807 and symbol
            // rate 20101, satellite 2, transponder 1 gets 10907 and 20201. Within either series a
            // value could repeat only between transponders at least 100 apart.
            tp.Frequency = 10700 + s * 100 + t * 7;
            tp.Polarisation = std::string(t % 2 ? "H" : "V");
            tp.SymbolRate = 20000 + s * 100 + t;
        }
    }
    // LNB 1 is not set here and keeps its defaults. The figures of LNB 2 lie one above those
    // defaults (9751 against 9750), so a match in the text tells the two apart.
    config.lnbs[2] = {"QUAD", engine::LnbWord::encode(9751, engine::Tone22k::Auto), 11701, 10601};
    config.lnbs[3] = {"MDU2", 9550, 54321, 9925};
    // This low LOF is a plain number, not put through encode() as those of LNB 2 and LNB 4 are.
    config.lnbs[4] = {bytesOf(QStringLiteral("ÇATI")), engine::LnbWord::encode(5150, engine::Tone22k::On), 11702,
                      10602};
    return config;
}

// Returns a message naming the first tool not found on PATH, or an empty string when all three are
// there.
QString missingTool()
{
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (Debian package poppler-utils)").arg(tool);
    }
    return {};
}

// Gives back standard output or, on failure, a message in its place. The caller's search for
// expected text then fails and prints that message. A check that some text is absent therefore
// means something only after others have found text.
QString run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // The wait also returns false when the program never started or runs longer than 30 seconds,
    // and the exit code is then not consulted.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(tool, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString textOf(const QString &pdf)
{
    // The last "-" sends the text to standard output, where run() collects it, and the encoding
    // asked for is the one run() decodes.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

sheet::SheetInput inputFor(const engine::Configuration &config)
{
    // The upload is left unset, which is the case where the sheet must not show "Last upload". The
    // time is fixed so that tests can look for it literally.
    sheet::SheetInput input;
    input.configuration = config;
    input.fileName = QStringLiteral("/home/ali/sites/kayseri.dat");
    input.time = QDateTime(QDate(2027, 1, 4), QTime(10, 35, 31));
    input.paper = QPageSize::A4;
    return input;
}

}  // namespace

// Qt Test calls the private slots: initTestCase() first, then each test, once per row where a slot
// of the same name ending in _data supplies rows. The tests build on inputFor(site()), change what
// they need, write a PDF and read it back through the poppler tools. The last test instead expects
// the write to fail.
class TestSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void holdsEverythingShown();
    void uploadLineTellsHowItEnded_data();
    void uploadLineTellsHowItEnded();
    void paperOfTheLocale_data();
    void paperOfTheLocale();
    void unwritablePathSaysWhy();

private:
    // Shared by all tests and deleted with its contents when the test object goes, so tests that
    // must not overwrite each other need different file names.
    QTemporaryDir folder_;
};

// A failure here makes Qt Test skip all the test functions, so a missing tool is reported once
// instead of as a series of failed searches.
void TestSheet::initTestCase()
{
    const QString missing = missingTool();
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
    QVERIFY(folder_.isValid());
}

void TestSheet::holdsEverythingShown()
{
    const engine::Configuration config = site();
    const QString pdf = folder_.filePath(QStringLiteral("sheet.pdf"));
    QString why;
    QVERIFY2(sheet::Sheet(inputFor(config)).write(pdf, &why), qPrintable(why));
    const QString text = textOf(pdf);

    QVERIFY2(text.contains(QStringLiteral("kayseri.dat")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2027-01-04 10:35:31")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Velmora Downloader " VELMORA_VERSION)), qPrintable(text));
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        // The name is decoded from the stored bytes. The cast to unsigned char matters where char
        // is signed: a Turkish letter above 0x7F would otherwise become a negative number.
        QString name;
        for (const char byte : config.satNames[s])
            name += QChar(settings::unicodeOf(static_cast<unsigned char>(byte)));
        QVERIFY2(text.contains(name), qPrintable(name + QStringLiteral(" missing in:\n") + text));
        for (int t = 1; t <= engine::kTransponderCount; ++t) {
            QVERIFY2(text.contains(QString::number(config.tpTable[s][t].Frequency)), qPrintable(text));
            QVERIFY2(text.contains(QString::number(config.tpTable[s][t].SymbolRate)), qPrintable(text));
        }
    }
    // The loop above compares what went through the code page on both sides, so a letter turned
    // into '?' would still match. These literals catch that.
    QVERIFY(text.contains(QStringLiteral("TÜRKSAT")));
    QVERIFY(text.contains(QStringLiteral("İŞĞÇÖ ığş")));
    // LNB 1 at its defaults, LNB 2 with AUTO, LNB 3 a preset, LNB 4 ON.
    for (const char *shown : {"UNIVERS", "9750", "11700", "10600", "QUAD", "9751", "11701", "10601", "auto",
                              "preset MDU2", "9550", "54321", "9925", "ÇATI", "5150", "11702", "10602", "on", "off"})
        QVERIFY2(text.contains(QString::fromUtf8(shown)), qPrintable(QString::fromUtf8(shown) + u'\n' + text));
    // LNB 2's word holds its tone bit; the sheet shows the LOF alone.
    QVERIFY(!text.contains(QString::number(config.lnbs[2].LowLof)));
    QVERIFY2(!text.contains(QStringLiteral("Last upload")), qPrintable(text));

    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    QVERIFY2(fonts.contains(QStringLiteral("DejaVuSans")), qPrintable(fonts));
    // pdffonts prints a heading and a row of dashes first, so the fonts start at the third line.
    // The split also leaves an empty piece after the final line break, which is passed over.
    for (const QString &line : fonts.split(u'\n').mid(2, -1)) {
        if (!line.isEmpty())
            QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(QStringLiteral("not embedded: ") + line));
    }
}

void TestSheet::uploadLineTellsHowItEnded_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("acknowledgements");
    QTest::addColumn<QString>("said");
    using Ending = sheet::UploadOutcome::Ending;
    QTest::newRow("complete") << int(Ending::Complete) << 64
                              << QStringLiteral("Result: 64 of 64 frames acknowledged");
    // Slots count from 0: with 20 acknowledgements, slots 0 to 19 were answered and slot 20 was
    // the one under way.
    QTest::newRow("no answer")
        << int(Ending::NoAnswer) << 20
        << QStringLiteral("Result: no answer from the meter after the frame of slot 20: 20 of 64 frames acknowledged");
    QTest::newRow("port lost")
        << int(Ending::PortLost) << 20
        << QStringLiteral("Result: the port was lost after the frame of slot 20: 20 of 64 frames acknowledged");
    // The test body still derives one frame sent from 0 acknowledgements, so the words "nothing
    // was sent" have to follow from the ending, not from the counters.
    QTest::newRow("port not opened") << int(Ending::PortNotOpened) << 0
                                     << QStringLiteral("Result: the port could not be opened: nothing was sent");
    QTest::newRow("interrupted")
        << int(Ending::Interrupted) << 20
        << QStringLiteral("Result: interrupted after the frame of slot 20: 20 of 64 frames acknowledged");
}

void TestSheet::uploadLineTellsHowItEnded()
{
    QFETCH(int, ending);
    QFETCH(int, acknowledgements);
    QFETCH(QString, said);
    sheet::SheetInput input = inputFor(site());
    sheet::UploadOutcome upload;
    upload.ending = static_cast<sheet::UploadOutcome::Ending>(ending);
    upload.port = QStringLiteral("COM3");
    upload.device = QStringLiteral("/dev/ttyUSB0");
    upload.started = QDateTime(QDate(2027, 1, 4), QTime(10, 34, 2));
    upload.summary.acknowledgements = acknowledgements;
    // An unfinished upload has sent one frame more than was acknowledged: 20 acknowledgements give
    // 21 frames and last slot 20. A full one gives 64 frames and last slot 63.
    upload.summary.framesSent = acknowledgements == 64 ? 64 : acknowledgements + 1;
    upload.summary.lastSlot = acknowledgements == 64 ? 63 : acknowledgements;
    upload.summary.elapsedMs = 3251;
    input.upload = upload;
    // Every row overwrites the same file, so the write must be verified before reading, or the
    // text of the previous row could be taken for this one's.
    const QString pdf = folder_.filePath(QStringLiteral("upload.pdf"));
    QString why;
    QVERIFY2(sheet::Sheet(input).write(pdf, &why), qPrintable(why));
    const QString text = textOf(pdf);
    QVERIFY2(text.contains(QStringLiteral("Last upload")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Port: COM3 (/dev/ttyUSB0)")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Started: 2027-01-04 10:34:02")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Time: 3251 ms")), qPrintable(text));
    QVERIFY2(text.contains(said), qPrintable(text));
}

void TestSheet::paperOfTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("pageSize");
    // Sizes are in points, 72 to the inch: Letter is 8.5 by 11 inches, so 612 by 792.
    QTest::newRow("the United States") << QStringLiteral("en_US") << QStringLiteral("612 x 792 pts (letter)");
    QTest::newRow("Turkey") << QStringLiteral("tr_TR") << QStringLiteral("595 x 842 pts (A4)");
    // The same language as the first row but another paper, which shows that the territory
    // decides.
    QTest::newRow("Britain") << QStringLiteral("en_GB") << QStringLiteral("595 x 842 pts (A4)");
}

void TestSheet::paperOfTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, pageSize);
    sheet::SheetInput input = inputFor(site());
    input.paper = sheet::paperFor(QLocale(locale));
    // The upload section is included to make the sheet longer for the one-page check. Its ending
    // stays at the default, and the last check expects the wording of a complete upload.
    sheet::UploadOutcome upload;
    upload.port = QStringLiteral("COM3");
    upload.device = QStringLiteral("COM3");
    upload.summary.acknowledgements = 64;
    input.upload = upload;
    const QString pdf = folder_.filePath(locale + QStringLiteral(".pdf"));
    QVERIFY(sheet::Sheet(input).write(pdf));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // With the multiline option ^ and $ match at each line of the pdfinfo output, not just at its
    // two ends.
    QVERIFY2(QRegularExpression(QStringLiteral("^Pages: +1$"), QRegularExpression::MultilineOption)
                 .match(info)
                 .hasMatch(),
             qPrintable(info));
    // Without escaping, the brackets in "(A4)" would form a group and not match the printed ones.
    QVERIFY2(QRegularExpression(QStringLiteral("^Page size: +%1$").arg(QRegularExpression::escape(pageSize)),
                                QRegularExpression::MultilineOption)
                 .match(info)
                 .hasMatch(),
             qPrintable(info));
    // The page holds it all, on Letter too: its last line is there.
    QVERIFY2(textOf(pdf).contains(QStringLiteral("Result: 64 of 64 frames acknowledged")),
             qPrintable(textOf(pdf).right(500)));
}

void TestSheet::unwritablePathSaysWhy()
{
    // A missing parent folder stops the write even for root, whom permission bits would not hold
    // back.
    const QString pdf = folder_.filePath(QStringLiteral("no such folder/sheet.pdf"));
    QString why;
    QVERIFY(!sheet::Sheet(inputFor(site())).write(pdf, &why));
    QVERIFY2(!why.isEmpty(), "no reason given");
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
