#pragma once

// Controls keep form-designer names (ComboBox1, Button6, Label17) on purpose.

// The controls of the main window's client area, made and placed where the
// form designer had them, with its names as their object names: the port
// list, Send, the completion label and its blink timer, the progress bar, the
// satellite and transponder grids, the four LNB panels and the status line.
// The window connects their handlers.

#include "engine/model.h"

#include <QCoreApplication>

#include <array>

class QComboBox;
class QLabel;
class QObject;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
class TStringGrid;

namespace ui {

class LnbPanel;
class StatusLine;

struct MainControls {
    // The texts are the window's, and translated as its own.
    Q_DECLARE_TR_FUNCTIONS(TForm1)

public:
    // The progress bar's full length, in slots sent.
    static constexpr int kProgressMax = 61;

    MainControls() = default;
    // Makes them in client, in their tab order; the blink timer belongs to
    // window.
    MainControls(QWidget *client, QObject *window);

    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button6 = nullptr;
    QLabel *Label17 = nullptr;
    QProgressBar *PB_Upload = nullptr;
    TStringGrid *SG_SatList = nullptr;
    TStringGrid *SG_TPList = nullptr;
    std::array<LnbPanel *, engine::kLnbCount + 1> Lnb{};  // 1 to 4
    ui::StatusLine *StatusLine = nullptr;
    QTimer *Timer1 = nullptr;

    // Sets the texts of Send, the completion label, the grids' headings and
    // the LNB panels in the language in effect.
    void retranslate();
};

}  // namespace ui
