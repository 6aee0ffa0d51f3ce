// The reference of the start-up benchmark: the least a Qt Widgets program
// does to show a window, built as the program is and shown at its size.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(507, 668);
    window.show();
    return application.exec();
}
