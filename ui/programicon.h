#pragma once

#include <QIcon>

namespace ui {

// The program's own icon in every size it is drawn in, for the window, its
// dialogs and message boxes.
QIcon programIcon();

}  // namespace ui
