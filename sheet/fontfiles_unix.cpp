#include "sheet/fontfiles.h"

namespace sheet {

// DejaVu Sans (Debian's fonts-dejavu-core, which scripts/setup-debian.sh
// installs) covers every letter of the code page.
std::vector<FontFiles> fontFiles()
{
    return {
        {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
         QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")},
        {QStringLiteral("/usr/share/fonts/dejavu/DejaVuSans.ttf"),
         QStringLiteral("/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf")},
    };
}

}  // namespace sheet
