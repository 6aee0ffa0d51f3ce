#pragma once

// The window's title: the program's caption, after the name of the file in
// use when that is not config.dat, with the marker of unsaved changes there.

#include "documents/fileinuse.h"

#include <QString>

namespace ui {

// The program's own caption, the whole title while config.dat is in use.
QString programCaption();

struct Caption {
    // With "[*]" where the window shows whether it is modified.
    QString title;
    bool modified = false;
};

Caption captionOf(const documents::FileInUse &inUse);

}  // namespace ui
