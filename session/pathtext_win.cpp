#include "session/pathtext.h"

#include <QDir>

namespace session {

QString pathText(const std::filesystem::path &path)
{
    return QDir::toNativeSeparators(QString::fromStdWString(path.native()));
}

std::filesystem::path pathOfText(const QString &text)
{
    return std::filesystem::path(QDir::toNativeSeparators(text).toStdWString());
}

}  // namespace session
