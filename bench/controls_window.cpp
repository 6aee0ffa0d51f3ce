// The reference the program's start-up is measured against: a window of the
// program's outer size holding the same kinds of controls and nothing else,
// a combo box, a push button and a 9 x 2 table, built as the program is. No
// window with those can map sooner, so it is a fair floor for the program.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("controls window"));
    window.resize(523, 706);
    auto *combo = new QComboBox(&window);
    combo->setGeometry(24, 8, 81, 21);
    auto *button = new QPushButton(QStringLiteral("Send"), &window);
    button->setGeometry(120, 8, 75, 25);
    auto *table = new QTableWidget(9, 2, &window);
    table->setGeometry(24, 64, 153, 161);
    window.show();
    return application.exec();
}
