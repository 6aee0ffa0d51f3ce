#include "sheet/fontfiles.h"

#include <QDir>

#include <windows.h>

namespace sheet {

// The system's own fonts, in the Fonts folder of Windows: Arial and Segoe UI
// on every Windows since XP and Vista, Tahoma on older ones, and DejaVu Sans
// where a user installed it (a Wine prefix keeps no font files of its own
// there); all of them hold the Turkish letters.
std::vector<FontFiles> fontFiles()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    const QString fonts =
        QDir::fromNativeSeparators(QString::fromWCharArray(folder, static_cast<qsizetype>(length))) +
        QStringLiteral("/Fonts/");
    return {
        {fonts + QStringLiteral("arial.ttf"), fonts + QStringLiteral("arialbd.ttf")},
        {fonts + QStringLiteral("segoeui.ttf"), fonts + QStringLiteral("segoeuib.ttf")},
        {fonts + QStringLiteral("tahoma.ttf"), fonts + QStringLiteral("tahomabd.ttf")},
        {fonts + QStringLiteral("DejaVuSans.ttf"), fonts + QStringLiteral("DejaVuSans-Bold.ttf")},
    };
}

}  // namespace sheet
