/*
 * Builds the About box from a fixed set of facts, without showing it, and checks that its text
 * holds the versions, paths and licence place literally. The text function is then called alone
 * for the case with no second file.
 */
#include "ui/aboutbox.h"

#include <QDir>
#include <QMessageBox>
#include <QtTest>

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void namesVersionsFilesAndLicences();
};

// The box names both versions and the files as they are, markup included,
// since the text is never read as rich text.
void TestAboutBox::namesVersionsFilesAndLicences()
{
    // The second path contains a tag and an ampersand, so text treated as markup or escaped on the
    // way would no longer match.
    const ui::AboutFacts facts{std::filesystem::path("/opt/velmora/config.dat"),
                               std::filesystem::path("/home/u/<b>roof</b> & more.dat"),
                               QStringLiteral("/licence/here")};
    const std::unique_ptr<QMessageBox> box = ui::makeAboutBox(nullptr, facts);
    QCOMPARE(box->windowTitle(), QStringLiteral("About Velmora Downloader"));
    // Qt's default format guesses from the content and could take the <b> in the path for rich
    // text.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    const QString text = box->text();
    QCOMPARE(text, ui::aboutText(facts));
    for (const QString &part :
         {QStringLiteral("Velmora Downloader " VELMORA_VERSION "\n"), QStringLiteral("Qt %1\n").arg(qVersion()),
          QDir::toNativeSeparators(QStringLiteral("/opt/velmora/config.dat")),
          QDir::toNativeSeparators(QStringLiteral("/home/u/<b>roof</b> & more.dat")), QStringLiteral("/licence/here")})
        QVERIFY2(text.contains(part), qPrintable(part));

    // config.dat itself in use: no other file named.
    const QString own = ui::aboutText({facts.configDat, {}, facts.licences});
    // "roof" occurs only in the second path, which is left empty here.
    QVERIFY(!own.contains(QStringLiteral("roof")));
    QVERIFY(own.contains(QStringLiteral("in use: config.dat")));

#ifdef _WIN32
    QCOMPARE(ui::licenceLocation(std::filesystem::path(L"C:\\Velmora")), QStringLiteral("C:\\Velmora\\licenses"));
#endif
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
