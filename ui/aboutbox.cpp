/*
 * Builds and shows a modal message box about the program. showAbout gets the box from
 * makeAboutBox, which takes its text from aboutText; that fills one translatable template from
 * AboutFacts, with paths passed through shownPath. No state is kept between calls.
 */
#include "ui/aboutbox.h"

#include "settings/location.h"
#include "text/version.h"
#include "ui/programicon.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

namespace ui {

namespace {

// The context of the box's texts for translation.
struct AboutBox {
    Q_DECLARE_TR_FUNCTIONS(ui::AboutBox)
};

// A path is bytes on Linux, which need not be UTF-8: shown through the
// program's code page, as every other path in the window.
QString shownPath(const std::filesystem::path &path)
{
    return QDir::toNativeSeparators(QString::fromStdString(settings::displayPath(path)));
}

}  // namespace

QString licenceLocation(const std::filesystem::path &programFolder)
{
#ifdef _WIN32
    return shownPath(programFolder / "licenses");
#else
    (void)programFolder;
    return QStringLiteral("/usr/share/doc");
#endif
}

QString aboutText(const AboutFacts &facts)
{
    const QString inUse = facts.fileInUse.empty() ? AboutBox::tr("config.dat") : shownPath(facts.fileInUse);
    // All five values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a folder named "a%5b" put in for %3 would have its own %5 replaced by the
    // licence location.
    return AboutBox::tr(
               "Velmora Downloader %1\n"
               "Prepares the configuration of a satellite meter and loads it into the meter over a serial port.\n"
               "\n"
               "Qt %2\n"
               "\n"
               "Settings: %3\n"
               "Configuration in use: %4\n"
               "\n"
               "The licence texts of Qt and the libraries the program uses are in %5.")
        .arg(QString::fromLatin1(text::kProgramVersion), QString::fromLatin1(qVersion()), shownPath(facts.configDat),
             inUse, facts.licences);
}

std::unique_ptr<QMessageBox> makeAboutBox(QWidget *parent, const AboutFacts &facts)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName(QStringLiteral("AboutBox"));
    box->setWindowTitle(AboutBox::tr("About Velmora Downloader"));
    box->setTextFormat(Qt::PlainText);
    box->setText(aboutText(facts));
    box->setIconPixmap(programIcon().pixmap(48, 48));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

void showAbout(QWidget *parent, const AboutFacts &facts)
{
    // The temporary pointer lives until the end of this statement, so the box outlasts exec() and
    // is deleted on return instead of staying with parent until parent goes.
    makeAboutBox(parent, facts)->exec();
}

}  // namespace ui
