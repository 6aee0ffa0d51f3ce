/*
 * Checks, row by row, the title and modified flag that ui::captionOf derives from a FileInUse,
 * which starts on config.dat, may be moved to another path and is then marked edited or not, in
 * that order.
 */
#include "ui/caption.h"

#include <QtTest>

#include <filesystem>

class TestCaption : public QObject {
    Q_OBJECT
private slots:
    void namesTheFileInUse_data();
    void namesTheFileInUse();
};

void TestCaption::namesTheFileInUse_data()
{
    QTest::addColumn<QString>("inUse");  // empty: config.dat
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("shownModified");

    const QString caption = QStringLiteral("VELMORA DOWNLOADER Ver.2.1 (08/07/2013)");
    QTest::newRow("config.dat, edited") << "" << true << caption << false;
    QTest::newRow("another file") << "/sites/site.dat" << false << "site.dat[*] - " + caption << false;
    QTest::newRow("another file, edited") << "/sites/site.dat" << true << "site.dat[*] - " + caption << true;
    // Qt takes a single [*] in a window title as the place of the modified mark and a doubled one
    // as literal text, so the marker in a[*]b.dat must come out doubled.
    QTest::newRow("a marker in the name stays a name")
        << "/sites/a[*]b.dat" << true << "a[*][*]b.dat[*] - " + caption << true;
}

void TestCaption::namesTheFileInUse()
{
    QFETCH(QString, inUse);
    QFETCH(bool, modified);
    QFETCH(QString, title);
    QFETCH(bool, shownModified);

    documents::FileInUse file(std::filesystem::path("/config/config.dat"));
    if (!inUse.isEmpty())
        file.opened(std::filesystem::path(inUse.toStdString()));
    file.setModified(modified);
    const ui::Caption caption = ui::captionOf(file);
    QCOMPARE(caption.title, title);
    QCOMPARE(caption.modified, shownModified);
}

QTEST_MAIN(TestCaption)
#include "tst_caption.moc"
