// A second reference of the start-up benchmark: the bare window with one
// empty text field, the least a window that takes typing shows. Qt reads the
// font configuration for the field's layout, and opens the accessibility
// bridge for the field's first change, before the window maps; the bare
// window does both after.

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("text window"));
    window.resize(507, 668);
    new QLineEdit(&window);
    window.show();
    return application.exec();
}
