/*
 * Shows the transfer log in a tool window that follows it live, and copies or saves it as text.
 * The view is only a rendering: retranslate() rebuilds it from the log's records, and append()
 * adds each later one through the log's onRecord callback. Copying and saving take their text from
 * the log itself. A save asks the chooser for a path, has writeFile() replace the file, and
 * reports a failure in a box that does not block the caller.
 */
#include "ui/transferlogwindow.h"

#include "settings/durablefile.h"
#include "session/logtext.h"
#include "session/configlocation.h"
#include "session/pathtext.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>

namespace ui {

TransferLogWindow::TransferLogWindow(engine::TransferLog &log, QWidget *parent)
    : QWidget(parent, Qt::Tool), log_(log), lines_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TransferLogWindow"));

    lines_->setObjectName(QStringLiteral("TransferLogLines"));
    lines_->setReadOnly(true);
    // Read-only text is still selected and copied from the keyboard.
    lines_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Past this many lines the view drops its oldest. The bound is a size_t and the widget takes
    // an int, so a bound above INT_MAX is cut to it rather than wrapping to a negative or far
    // smaller limit.
    lines_->setMaximumBlockCount(static_cast<int>(std::min<std::size_t>(log_.bound(), INT_MAX)));

    copyAllButton_ = new QPushButton(this);
    copyAllButton_->setObjectName(QStringLiteral("CopyAll"));
    saveButton_ = new QPushButton(this);
    saveButton_->setObjectName(QStringLiteral("Save"));
    connect(copyAllButton_, &QPushButton::clicked, this, &TransferLogWindow::copyAll);
    connect(saveButton_, &QPushButton::clicked, this, &TransferLogWindow::save);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copyAllButton_);
    buttons->addWidget(saveButton_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lines_);
    layout->addLayout(buttons);
    resize(720, 400);

    // The default asks with a file dialog, which returns an empty string when cancelled; save()
    // relies on that to tell a cancel from a path.
    chooser_ = [](QWidget *parentWidget, const QString &suggested) {
        return QFileDialog::getSaveFileName(parentWidget, tr("Save transfer log"), suggested,
                                            tr("Text files (*.txt);;All files (*)"));
    };

    // Needs the view and both buttons to exist already, and fills the view with the records logged
    // before this window was made.
    retranslate();
    // Guarded rather than undone in the destructor: a child window is deleted
    // after its owner's members, the log among them, are gone.
    log_.onRecord = [window = QPointer<TransferLogWindow>(this)](const engine::LogRecord &record) {
        if (window)
            window->append(record);
    };
}

TransferLogWindow::~TransferLogWindow() = default;

void TransferLogWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TransferLogWindow::retranslate()
{
    setWindowTitle(tr("Transfer log"));
    copyAllButton_->setText(tr("Copy &all"));
    saveButton_->setText(tr("&Save..."));
    // Without the clear, every change of language would add the whole log to the view again.
    lines_->clear();
    for (const engine::LogRecord &record : log_.records())
        append(record);
}

void TransferLogWindow::setSavePathChooser(SavePathChooser chooser)
{
    chooser_ = std::move(chooser);
}

QString TransferLogWindow::suggestedFileName(const QDateTime &at)
{
    // No colon stands between hours and minutes, as Windows file names cannot hold one: 9:05
    // becomes 0905. Two saves within the same minute get the same suggestion.
    return QStringLiteral("velmora-transfer-%1.txt").arg(at.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
}

void TransferLogWindow::append(const engine::LogRecord &record)
{
    lines_->appendPlainText(session::transferLogLine(record));
}

QString TransferLogWindow::text() const
{
    return session::transferLogText(log_);
}

void TransferLogWindow::copyAll()
{
    QApplication::clipboard()->setText(text());
}

// Returns an empty string on success, otherwise the reason as a phrase that save() sets into its
// message.
QString TransferLogWindow::writeFile(const QString &path) const
{
    namespace durable = settings::durable;
    // Must stay alive until the write returns, because content only views these bytes and does not
    // own them.
    const QByteArray bytes = text().toUtf8();
    std::optional<durable::WriteCheck> lastCheck;
    // The write below goes to target.target, the path this inspection gives back, and takes the
    // inspected state along with it.
    const durable::TargetState target = durable::inspectTarget(session::pathOfText(path), lastCheck);
    if (!target.ok)
        return target.exists ? tr("the file may not be written: it is read-only or not a plain file")
                             : tr("the file cannot be reached");
    const durable::NewContent content{
        {}, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), {}, {}};
    std::optional<durable::Identity> written;
    if (durable::replaceAtomically(target.target, content, target, written) == durable::Outcome::Written)
        return {};
    // The write says only that it failed; the folder tells the likely why.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // Asked before the permission, since a missing folder is not writable either and would be
    // reported as a lack of permission.
    if (!folder.isDir())
        return tr("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable())
        return tr("no permission to write in %1").arg(QDir::toNativeSeparators(folder.filePath()));
    // Reached when the folder exists and looks writable, so this names likely causes, not a known
    // one.
    return tr("the disk may be full, or the file is in use by another program");
}

bool TransferLogWindow::save()
{
    // Beside the file in use, where support looks for what goes with it;
    // in the home folder for a per-user config.dat, whose folder is hidden.
    const std::filesystem::path folder = session::userFilesFolder(log_.fileInUse());
    const QString start =
        folder.empty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : session::pathText(folder);
    const QString suggested = QDir(start).filePath(suggestedFileName(QDateTime::currentDateTime()));
    const QString path = chooser_ ? chooser_(this, suggested) : QString();
    // A cancelled dialog and an unset chooser both end here, with no message, as nothing was
    // attempted.
    if (path.isEmpty())
        return false;
    const QString failure = writeFile(path);
    if (failure.isEmpty())
        return true;
    // Not modal to the program: the upload and the log go on while it is open.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Transfer log"),
                                tr("The transfer log was not saved to %1: %2. The log is kept; save it elsewhere.")
                                    .arg(QDir::toNativeSeparators(path), failure),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("SaveFailed"));
    // The path and the reason are shown literally; otherwise Qt could take a name with tags in it
    // for rich text.
    box->setTextFormat(Qt::PlainText);
    // open() returns at once and nothing here keeps the pointer, so the box has to delete itself
    // when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return false;
}

}  // namespace ui
