#include "serial/commportdriver.h"
#include "settings/error.h"
#include "settings/location.h"
#include "ui/errorbox.h"
#include "ui/main.h"
#include "ui/programicon.h"

#include <QApplication>
#include <QMessageBox>

#include <filesystem>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Settings live beside the executable, so each copy of the program keeps
    // its own; a program that cannot tell where it is says so and ends,
    // rather than keep them anywhere else.
    std::filesystem::path settingsFile;
    try {
        settingsFile = settings::settingsFilePath();
    } catch (const settings::Error &failure) {
        // The window, which carries the icon otherwise, is never made.
        QApplication::setWindowIcon(ui::programIcon());
        QMessageBox::critical(nullptr, ui::programTitle(), ui::errorBoxText(QString::fromUtf8(failure.what())));
        return 1;
    }
    TCommPortDriver CPD;
    TForm1 form(settingsFile, &CPD);
    form.show();
    return application.exec();
}
