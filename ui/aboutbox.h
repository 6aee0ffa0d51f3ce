#pragma once

// Help > About: the program's version and Qt's, where its settings and the
// configuration in use are kept, and where the licence texts are.

#include <QString>

#include <filesystem>
#include <memory>

class QMessageBox;
class QWidget;

namespace ui {

struct AboutFacts {
    std::filesystem::path configDat;  // the settings file, beside the executable
    std::filesystem::path fileInUse;  // the configuration file in use; empty for config.dat
    QString licences;                 // where the licence texts are, as licenceLocation() says
};

// The folder the Windows zip keeps the licence texts of Qt and the other
// shipped libraries in, beside the program; on other systems the
// program uses the system's Qt, whose packages keep theirs in /usr/share/doc.
QString licenceLocation(const std::filesystem::path &programFolder);

// The box's text, plain text throughout.
QString aboutText(const AboutFacts &facts);

// The box over parent, not yet shown: its text plain, so that a path is
// shown as it is and never taken for markup.
std::unique_ptr<QMessageBox> makeAboutBox(QWidget *parent, const AboutFacts &facts);

// Opens the box over parent and returns when it is closed.
void showAbout(QWidget *parent, const AboutFacts &facts);

}  // namespace ui
