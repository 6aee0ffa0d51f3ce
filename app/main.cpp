#include "serial/commportdriver.h"
#include "ui/main.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Settings live beside the executable, so each copy of the program keeps its own.
    const QString settingsFile = QCoreApplication::applicationDirPath() + QStringLiteral("/config.dat");
    TCommPortDriver CPD;
    TForm1 form(settingsFile, &CPD);
    form.show();
    return application.exec();
}
