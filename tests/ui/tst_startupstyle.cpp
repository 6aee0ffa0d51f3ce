/*
 * Checks ui::StartupStyle, which wraps another style and puts off loading image plug-ins for the
 * menu bar's overflow icon, and ui::useStartupStyle, which installs it on the application. The
 * order of the slots matters, and QtTest runs them as declared. initTestCase notes the style's
 * name before anything wraps it, and the last test compares the wrapped style with that name. The
 * plug-in test has to come before the one that compares pixels.
 */
#include "ui/startupstyle.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Whether an image format plug-in is mapped into this process (Linux only).
bool imagePluginLoaded()
{
    // The kernel lists each mapped file with its path here, and Qt keeps its image plug-ins in a
    // folder named imageformats. False also comes back when the list cannot be opened, so the
    // caller checks for it first.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/imageformats/");
}

}  // namespace

class TestStartupStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void menuBarLoadsNoImagePluginUntilItsOverflowButtonIsDrawn();
    void overflowIconIsTheStylesOwn();
    void keepsTheStyleItWraps();

private:
    QString styleName_;
};

void TestStartupStyle::initTestCase()
{
    styleName_ = QApplication::style()->name();
    QVERIFY(!styleName_.isEmpty());
}

// Runs first, before anything in this process reads an image.
void TestStartupStyle::menuBarLoadsNoImagePluginUntilItsOverflowButtonIsDrawn()
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("needs /proc/self/maps");
    QVERIFY(!imagePluginLoaded());
    ui::useStartupStyle();
    QWidget window;
    auto *menuBar = new QMenuBar(&window);
    menuBar->addMenu(QStringLiteral("&File"));
    QVERIFY(!imagePluginLoaded());

    // This is the object name Qt itself gives the button inside QMenuBar.
    auto *overflow = menuBar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(overflow);
    // Asking whether the icon is null needs no pixels, so no plug-in may be mapped yet; the
    // pixmap() call after it is the first to need them.
    QVERIFY(!overflow->icon().isNull());
    QVERIFY(!imagePluginLoaded());
    QVERIFY(!overflow->icon().pixmap(16, 16).isNull());
    // The check itself sees a plug-in once one is loaded, if this system has any.
    if (!QImageReader::supportedImageFormats().contains("gif"))
        QSKIP("no image format plug-ins here");
    QVERIFY(imagePluginLoaded());
}

void TestStartupStyle::overflowIconIsTheStylesOwn()
{
    // Two separate Fusion styles, one bare and one wrapped, so that each icon can be compared with
    // what the bare style gives.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    ui::StartupStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    // The style reads the direction from the option, and the arrow may differ between the two.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QStyleOption option;
        option.direction = direction;
        const QIcon expected = plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
        const QIcon icon = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
        QCOMPARE(icon.availableSizes(), expected.availableSizes());
        for (const int size : {8, 16, 32}) {
            QCOMPARE(icon.actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
            QCOMPARE(icon.pixmap(size, size).toImage(), expected.pixmap(size, size).toImage());
            // Drawn from a copy of the icon, so a copy has to give the same pixels as well.
            QCOMPARE(QIcon(icon).pixmap(size, size, QIcon::Disabled).toImage(),
                     expected.pixmap(size, size, QIcon::Disabled).toImage());
        }
    }
    // Every other icon is the base style's.
    QCOMPARE(style.standardIcon(QStyle::SP_ArrowUp).pixmap(16, 16).toImage(),
             plain->standardIcon(QStyle::SP_ArrowUp).pixmap(16, 16).toImage());
}

void TestStartupStyle::keepsTheStyleItWraps()
{
    ui::useStartupStyle();
    auto *style = qobject_cast<ui::StartupStyle *>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name(), styleName_);
    // A second call must leave the installed style alone; wrapping it again would change the
    // pointer.
    ui::useStartupStyle();
    QCOMPARE(QApplication::style(), style);
}

QTEST_MAIN(TestStartupStyle)
#include "tst_startupstyle.moc"
