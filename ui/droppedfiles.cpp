/*
 * Turns the local files in dragged data into paths through ConfigurationFiles::pathOf; null data,
 * or data without URLs, gives an empty list.
 */
#include "ui/droppedfiles.h"

#include "ui/configurationfiles.h"

#include <QMimeData>
#include <QUrl>

namespace ui {

std::vector<std::filesystem::path> droppedFiles(const QMimeData *data)
{
    std::vector<std::filesystem::path> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.push_back(ConfigurationFiles::pathOf(url.toLocalFile()));
    }
    return files;
}

}  // namespace ui
