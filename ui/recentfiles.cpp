#include "ui/recentfiles.h"

#include "settings/configfile.h"
#include "session/pathtext.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace ui {

static_assert(RecentFiles::kMaxCount == settings::kRecentFileCount, "the menu lists what config.dat keeps");

namespace {

// As the status line and the dialogs show it (ui/pathtext.h).
QString shownPath(const std::filesystem::path &path)
{
    return session::pathText(path);
}

}  // namespace

RecentFiles::RecentFiles(QMenu *menu, QAction *before, QObject *parent) : QObject(parent)
{
    // Without a menu separator_ stays null, which update checks before using it.
    if (menu) {
        separator_ = new QAction(this);
        separator_->setSeparator(true);
        menu->insertAction(before, separator_);
    }
    for (int n = 1; n <= kMaxCount; ++n) {
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("RecentFile%1").arg(n));
        // The entry's own place, so that the path it opens is the one it
        // shows when it is triggered.
        connect(action, &QAction::triggered, this, [this, n] {
            // Even a hidden action can be triggered from code, so the place is checked against the
            // list first.
            if (static_cast<std::size_t>(n) <= files_.size())
                emit chosen(files_[static_cast<std::size_t>(n - 1)]);
        });
        if (menu)
            menu->insertAction(before, action);
        actions_.append(action);
    }
    update();
}

// Compares the paths as text after normalising them, without asking the disk: "a/./b" and
// "a/x/../b" both equal "a/b", while a link and the file it points to count as two.
bool RecentFiles::samePath(const std::filesystem::path &a, const std::filesystem::path &b)
{
    const std::filesystem::path left = a.lexically_normal(), right = b.lexically_normal();
#ifdef _WIN32
    return QString::compare(QString::fromStdWString(left.native()), QString::fromStdWString(right.native()),
                            Qt::CaseInsensitive) == 0;
#else
    return left == right;
#endif
}

void RecentFiles::setFiles(const std::vector<std::filesystem::path> &files)
{
    files_.clear();
    for (const std::filesystem::path &file : files) {
        // Counts the files kept, not those read, so skipped ones take no place: of ten paths whose
        // third repeats the first, the ninth still gets in and the tenth does not.
        if (files_.size() == kMaxCount)
            break;
        if (file.empty() || std::any_of(files_.begin(), files_.end(),
                                        [&](const std::filesystem::path &kept) { return samePath(kept, file); }))
            continue;
        files_.push_back(file);
    }
    update();
}

void RecentFiles::add(const std::filesystem::path &file)
{
    if (file.empty())
        return;
    std::erase_if(files_, [&](const std::filesystem::path &kept) { return samePath(kept, file); });
    files_.insert(files_.begin(), file);
    if (files_.size() > kMaxCount)
        files_.resize(kMaxCount);
    update();
}

bool RecentFiles::remove(const std::filesystem::path &file)
{
    const auto taken = std::erase_if(files_, [&](const std::filesystem::path &kept) { return samePath(kept, file); });
    const bool listed = taken > 0;
    update();
    return listed;
}

void RecentFiles::update()
{
    for (int i = 0; i < actions_.size(); ++i) {
        QAction *action = actions_[i];
        const bool used = static_cast<std::size_t>(i) < files_.size();
        action->setVisible(used);
        if (!used) {
            action->setText(QString());
            action->setStatusTip(QString());
            action->setToolTip(QString());
            continue;
        }
        const std::filesystem::path &file = files_[static_cast<std::size_t>(i)];
        // An "&" in the name is shown, not taken for the entry's access key.
        QString name = session::pathText(file.filename());
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(tr("&%1 %2").arg(QString::number(i + 1), name));
        action->setStatusTip(shownPath(file));
        action->setToolTip(shownPath(file));
    }
    if (separator_)
        separator_->setVisible(!files_.empty());
}

}  // namespace ui
