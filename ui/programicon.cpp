#include "ui/programicon.h"

namespace ui {

QIcon programIcon()
{
    // Rendered sizes rather than the drawing itself, so that no SVG support
    // has to travel with the program and small sizes stay crisp.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/velmora-downloader-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace ui
