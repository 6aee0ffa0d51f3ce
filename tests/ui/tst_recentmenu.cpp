/*
 * Checks ui::RecentFiles as a plain list and as a block of menu actions. The first test replays
 * short scripts of add, remove and setFiles calls on a list without a menu and compares the final
 * order. The second puts the actions into a QMenu and reads back what is visible after each
 * change. The third triggers actions directly and watches the chosen signal. Each test builds its
 * own object, so no list carries over.
 */
#include "ui/recentfiles.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

// Lets the vector serve as a test column, since addColumn and QFETCH work through Qt's meta-type
// system. The macro has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(std::vector<std::string>)

class TestRecentMenu : public QObject {
    Q_OBJECT
private slots:
    void listKeepsTheMostRecentFirst_data();
    void listKeepsTheMostRecentFirst();
    void menuEntriesAreNumberedBeforeTheGivenAction();
    void entryOpensItsFile();
};

namespace {

// Gives the paths with forward slashes on every platform, so one expected list serves them all.
// The spelling is not normalised, which lets a test see which spelling of a file the list kept.
std::vector<std::string> namesOf(const std::vector<fs::path> &files)
{
    std::vector<std::string> names;
    for (const fs::path &file : files)
        names.push_back(file.generic_string());
    return names;
}

}  // namespace

// Each step is "+path" added, "-path" removed or "=a,b,c" set as loaded.
void TestRecentMenu::listKeepsTheMostRecentFirst_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<std::vector<std::string>>("expected");

    QTest::newRow("added, most recent first")
        << QStringList{"+/a.dat", "+/b.dat", "+/c.dat"} << std::vector<std::string>{"/c.dat", "/b.dat", "/a.dat"};
    QTest::newRow("added again moves to the front") << QStringList{"+/a.dat", "+/b.dat", "+/c.dat", "+/a.dat"}
                                                    << std::vector<std::string>{"/a.dat", "/c.dat", "/b.dat"};
    // With . and y/.. folded, the last path is /x/a.dat again, so it replaces the first entry
    // instead of making a third. The spelling added last is the one kept.
    QTest::newRow("the same file spelt another way") << QStringList{"+/x/a.dat", "+/b.dat", "+/x/./y/../a.dat"}
                                                     << std::vector<std::string>{"/x/./y/../a.dat", "/b.dat"};
#ifdef _WIN32
    QTest::newRow("case does not tell files apart")
        << QStringList{"+C:/Data/A.dat", "+c:/data/a.DAT"} << std::vector<std::string>{"c:/data/a.DAT"};
#else
    QTest::newRow("case tells files apart")
        << QStringList{"+/data/A.dat", "+/data/a.dat"} << std::vector<std::string>{"/data/a.dat", "/data/A.dat"};
#endif
    QStringList nine;
    for (int n = 1; n <= 9; ++n)
        nine << QStringLiteral("+/%1.dat").arg(n);
    QTest::newRow("the ninth pushes the first out")
        << nine
        << std::vector<std::string>{"/9.dat", "/8.dat", "/7.dat", "/6.dat", "/5.dat", "/4.dat", "/3.dat", "/2.dat"};
    QTest::newRow("removed") << QStringList{"+/a.dat", "+/b.dat", "+/c.dat", "-/b.dat"}
                             << std::vector<std::string>{"/c.dat", "/a.dat"};
    QTest::newRow("removing a file not listed")
        << QStringList{"+/a.dat", "-/b.dat"} << std::vector<std::string>{"/a.dat"};
    // Ten names, nine of them distinct. The second /a.dat goes and the first keeps its place,
    // unlike a repeated add; then /i.dat falls off as the ninth. Cutting to eight before dropping
    // duplicates would leave only seven, without /h.dat.
    QTest::newRow("loaded: duplicates and past eight dropped")
        << QStringList{"=/a.dat,/b.dat,/a.dat,/c.dat,/d.dat,/e.dat,/f.dat,/g.dat,/h.dat,/i.dat"}
        << std::vector<std::string>{"/a.dat", "/b.dat", "/c.dat", "/d.dat", "/e.dat", "/f.dat", "/g.dat", "/h.dat"};
    QTest::newRow("loaded replaces the list")
        << QStringList{"+/z.dat", "=/a.dat"} << std::vector<std::string>{"/a.dat"};
}

void TestRecentMenu::listKeepsTheMostRecentFirst()
{
    QFETCH(QStringList, steps);
    QFETCH(std::vector<std::string>, expected);
    ui::RecentFiles recent;
    for (const QString &step : steps) {
        // The first character picks the call and the rest is its argument. Anything but + or - is
        // taken as a load, whose names are split at commas, so a path in such a step cannot hold
        // one.
        const QString rest = step.mid(1);
        if (step.startsWith(QLatin1Char('+'))) {
            recent.add(fs::path(rest.toStdString()));
        } else if (step.startsWith(QLatin1Char('-'))) {
            recent.remove(fs::path(rest.toStdString()));
        } else {
            std::vector<fs::path> loaded;
            for (const QString &file : rest.split(QLatin1Char(',')))
                loaded.emplace_back(file.toStdString());
            recent.setFiles(loaded);
        }
    }
    QCOMPARE(namesOf(recent.files()), expected);
}

// The entries sit before the action given (the separator above Exit), under
// a separator of their own, numbered from 1 with the file's name; the full
// path is the status tip. Unused entries and the separator are hidden.
void TestRecentMenu::menuEntriesAreNumberedBeforeTheGivenAction()
{
    QMenu menu;
    QAction *open = menu.addAction(QStringLiteral("Open"));
    QAction *beforeExit = menu.addSeparator();
    QAction *exit = menu.addAction(QStringLiteral("Exit"));
    ui::RecentFiles recent(&menu, beforeExit);

    // QMenu::actions() returns hidden actions too, so they are filtered out here. Separators are
    // written as "--" to show where they stand among the texts.
    const auto visibleTexts = [&menu] {
        QStringList texts;
        for (const QAction *action : menu.actions()) {
            if (action->isVisible())
                texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        }
        return texts;
    };
    QCOMPARE(visibleTexts(), (QStringList{"Open", "--", "Exit"}));

    recent.add(fs::path("/data/roof.dat"));
    recent.add(fs::path("/data/Tom & Jerry.dat"));
    // The & in the file name is doubled so that it shows as itself; a single one would mark an
    // access key, as the one before the number does on purpose.
    QCOMPARE(visibleTexts(), (QStringList{"Open", "--", "&1 Tom && Jerry.dat", "&2 roof.dat", "--", "Exit"}));
    QCOMPARE(menu.actions().first(), open);
    QCOMPARE(menu.actions().last(), exit);
    // Index 1 is roof.dat because the later add pushed it down from index 0.
    QCOMPARE(recent.actions().at(1)->statusTip(), QDir::toNativeSeparators(QStringLiteral("/data/roof.dat")));
    QCOMPARE(recent.actions().at(1)->toolTip(), QDir::toNativeSeparators(QStringLiteral("/data/roof.dat")));
    // There are eight actions although only two files are listed; the other six are the hidden
    // ones.
    QCOMPARE(recent.actions().size(), 8);

    // Nine more files push out both earlier ones and 1.dat. Below, mid(2, 8) skips Open and the
    // separator after it and takes the eight entries.
    for (int n = 1; n <= 9; ++n)
        recent.add(fs::path(QStringLiteral("/data/%1.dat").arg(n).toStdString()));
    QCOMPARE(visibleTexts().mid(2, 8), (QStringList{"&1 9.dat", "&2 8.dat", "&3 7.dat", "&4 6.dat", "&5 5.dat",
                                                    "&6 4.dat", "&7 3.dat", "&8 2.dat"}));

    recent.setFiles({});
    QCOMPARE(visibleTexts(), (QStringList{"Open", "--", "Exit"}));
}

// Triggering an entry asks for its file; the list itself changes only when
// the caller adds or removes it.
void TestRecentMenu::entryOpensItsFile()
{
    ui::RecentFiles recent;
    recent.setFiles({fs::path("/a.dat"), fs::path("/b.dat"), fs::path("/c.dat")});
    // The spy has to be connected before the first trigger, as it records only signals sent after
    // that.
    QSignalSpy chosen(&recent, &ui::RecentFiles::chosen);

    recent.actions().at(1)->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).value<fs::path>(), fs::path("/b.dat"));

    // Whether the file left the list tells the window what to say of it.
    QVERIFY(recent.remove(fs::path("/a.dat")));
    QVERIFY(!recent.remove(fs::path("/a.dat")));
    // The same action that asked for /b.dat now asks for /c.dat: with /a.dat gone, the list is
    // /b.dat, /c.dat, and an entry stands for a position, not for a fixed file.
    recent.actions().at(1)->trigger();
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.at(1).at(0).value<fs::path>(), fs::path("/c.dat"));
    QCOMPARE(recent.files().size(), std::size_t(2));

    // An unused entry is hidden; triggered all the same, it asks for nothing.
    recent.actions().at(5)->trigger();
    QCOMPARE(chosen.size(), 2);
}

QTEST_MAIN(TestRecentMenu)
#include "tst_recentmenu.moc"
