#include "ui/maincontrols.h"

#include "settings/configfile.h"
#include "ui/fields.h"
#include "ui/lnbpanel.h"
#include "ui/statusline.h"
#include "ui/stringgrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace ui {

MainControls::MainControls(QWidget *client, QObject *window)
{
    ComboBox1 = placed(new QComboBox(client), QStringLiteral("ComboBox1"), 24, 8, 81, 21);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (int number = 1; number <= settings::kPortCount; ++number)
        ComboBox1->addItem(QStringLiteral("COM%1").arg(number));
    ComboBox1->setCurrentIndex(0);

    Button6 = placed(new QPushButton(client), QStringLiteral("Button6"), 120, 8, 75, 25);

    Label17 = placed(new QLabel(client), QStringLiteral("Label17"), 216, 12, 152, 16);
    Label17->setFont(fontOf(QStringLiteral("Verdana"), QFont::SansSerif, 13, true));
    QPalette green = Label17->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    Label17->setPalette(green);

    PB_Upload = placed(new QProgressBar(client), QStringLiteral("PB_Upload"), 24, 40, 361, 17);
    PB_Upload->setRange(0, kProgressMax);
    PB_Upload->setValue(0);
    PB_Upload->setTextVisible(false);

    const QFont gridFont = fontOf(QStringLiteral("Courier New"), QFont::TypeWriter, 11);
    SG_SatList = placed(new TStringGrid(2, 9, client), QStringLiteral("SG_SatList"), 24, 64, 153, 161);
    SG_SatList->setFont(gridFont);
    SG_SatList->SetDefaultRowHeight(16);
    SG_SatList->setColumnWidth(1, 105);

    SG_TPList = placed(new TStringGrid(4, 5, client), QStringLiteral("SG_TPList"), 184, 64, 313, 161);
    SG_TPList->setFont(gridFont);
    SG_TPList->SetDefaultRowHeight(18);
    SG_TPList->setColumnWidth(1, 87);
    SG_TPList->setColumnWidth(2, 37);
    SG_TPList->setColumnWidth(3, 86);

    const std::array<QPoint, engine::kLnbCount> lnbPlaces{{{24, 232}, {210, 232}, {24, 416}, {210, 416}}};
    for (int n = 1; n <= engine::kLnbCount; ++n) {
        auto *panel = new LnbPanel(n, client);
        panel->move(lnbPlaces[static_cast<std::size_t>(n - 1)]);
        Lnb[static_cast<std::size_t>(n)] = panel;
    }

    StatusLine = new ui::StatusLine(client);

    Timer1 = new QTimer(window);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);

    QList<QWidget *> tabOrder{SG_SatList, SG_TPList, ComboBox1, Button6};
    for (int n = 1; n <= engine::kLnbCount; ++n)
        tabOrder << Lnb[static_cast<std::size_t>(n)]->tabChain();
    for (qsizetype index = 1; index < tabOrder.size(); ++index)
        QWidget::setTabOrder(tabOrder.at(index - 1), tabOrder.at(index));

    // As on Windows, Enter and the keypad's Enter press the push button that
    // has the keyboard focus, as Space does; Qt does so only in dialogs.
    for (QPushButton *button : client->findChildren<QPushButton *>())
        button->setAutoDefault(true);
    // A file dropped on a field opens as on the rest of the window, not as text.
    for (QLineEdit *field : client->findChildren<QLineEdit *>())
        field->setAcceptDrops(false);
}

void MainControls::retranslate()
{
    Button6->setText(tr("Send"));
    Label17->setText(tr("Download Successful"));
    // The nearest match for Verdana may be wider; the caption is never cut.
    ui::widenToText(Label17, 152);
    SG_SatList->SetFixedTexts({tr("SAT NO"), tr("SATELLITE")}, tr("SAT"));
    SG_TPList->SetFixedTexts({tr("TP NO"), tr("FREQUENCY"), tr("POL"), tr("SYMBOL RATE")}, tr("TP"));
    for (int n = 1; n <= engine::kLnbCount; ++n)
        Lnb[static_cast<std::size_t>(n)]->retranslate();
}

}  // namespace ui
