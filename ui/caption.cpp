#include "ui/caption.h"

#include "ui/configurationfiles.h"

namespace ui {

QString programCaption()
{
    return QStringLiteral("VELMORA DOWNLOADER Ver.2.1 (08/07/2013)");
}

Caption captionOf(const documents::FileInUse &inUse)
{
    if (inUse.isConfigDat())
        return {programCaption(), false};
    // "[*]" in a name would read as the marker's place.
    QString name = ConfigurationFiles::displayPath(inUse.name());
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return {QStringLiteral("%1[*] - %2").arg(name, programCaption()), inUse.isModified()};
}

}  // namespace ui
