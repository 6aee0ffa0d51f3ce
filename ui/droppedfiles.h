#pragma once

// The configuration files a drag onto the window carries.

#include <filesystem>
#include <vector>

class QMimeData;

namespace ui {

// The local files among what data carries, in its order.
std::vector<std::filesystem::path> droppedFiles(const QMimeData *data);

}  // namespace ui
