#include "ui/transferlogwindow.h"

#include "serial/commportdriver.h"
#include "settings/durablefile.h"
#include "text/version.h"
#include "ui/pathtext.h"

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

namespace {

QString directionWord(engine::Direction direction)
{
    switch (direction) {
    case engine::Direction::Sent: return TransferLogWindow::tr("sent");
    case engine::Direction::Received: return TransferLogWindow::tr("received");
    case engine::Direction::Port: return TransferLogWindow::tr("port");
    case engine::Direction::Summary: break;
    }
    return TransferLogWindow::tr("upload");
}

QString reasonText(engine::Discard reason)
{
    switch (reason) {
    case engine::Discard::NotAnAcknowledgement: return TransferLogWindow::tr("not an acknowledgement");
    case engine::Discard::DamagedChecksum: return TransferLogWindow::tr("damaged checksum");
    case engine::Discard::EchoOfFrame: return TransferLogWindow::tr("echo of a frame");
    case engine::Discard::NoRoom: return TransferLogWindow::tr("no room in the receive buffer");
    case engine::Discard::HeldWhenAbandoned: break;
    }
    return TransferLogWindow::tr("held when the upload ended with its port");
}

QString portText(engine::PortEvent event)
{
    switch (event) {
    case engine::PortEvent::Opened: return TransferLogWindow::tr("opened");
    case engine::PortEvent::OpenFailed: return TransferLogWindow::tr("could not be opened");
    case engine::PortEvent::Lost: return TransferLogWindow::tr("lost");
    case engine::PortEvent::OpenedAgain: return TransferLogWindow::tr("opened again");
    case engine::PortEvent::Closed: break;
    }
    return TransferLogWindow::tr("closed");
}

QString endingText(const engine::UploadSummary &summary)
{
    switch (summary.ending) {
    case engine::Ending::Complete: return TransferLogWindow::tr("complete");
    case engine::Ending::StartedOver: return TransferLogWindow::tr("started over by Send");
    case engine::Ending::PortLost: return TransferLogWindow::tr("ended with its port (lost, closed or opened again)");
    case engine::Ending::StillWaiting: break;
    }
    return TransferLogWindow::tr("still waiting for the acknowledgement of slot %1").arg(summary.lastSlot);
}

// The direction words padded to the longest, so that what follows them lines
// up in any language.
int directionWidth()
{
    int width = 0;
    for (const auto direction :
         {engine::Direction::Sent, engine::Direction::Received, engine::Direction::Port, engine::Direction::Summary})
        width = std::max(width, static_cast<int>(directionWord(direction).size()));
    return width;
}

// What the port's owner said, in the language in effect now.
QString portWords(const engine::LogRecord &record)
{
    QStringList arguments;
    for (const std::string &argument : record.arguments)
        arguments << QString::fromStdString(argument);
    return TCommPortDriver::say(record.text.c_str(), arguments);
}

QString timeOfDay(std::chrono::system_clock::time_point at)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

QString transferLogLine(const engine::LogRecord &record)
{
    const QString hex = QString::fromLatin1(engine::hexBytes(record.bytes));
    QString what;
    switch (record.kind) {
    case engine::LogRecord::Kind::Start:
        // A heading of its own: the times below count from it.
        if (record.file.empty())
            return TransferLogWindow::tr("upload %1 started at %2").arg(record.upload).arg(timeOfDay(record.timeOfDay));
        return TransferLogWindow::tr("upload %1 started at %2 with %3")
            .arg(record.upload)
            .arg(timeOfDay(record.timeOfDay), pathText(record.file));
    case engine::LogRecord::Kind::Frame:
        what = TransferLogWindow::tr("frame of slot %1: %2").arg(record.slot).arg(hex);
        break;
    case engine::LogRecord::Kind::Acknowledgement: what = TransferLogWindow::tr("acknowledgement: %1").arg(hex); break;
    case engine::LogRecord::Kind::Discarded:
        what = TransferLogWindow::tr("discarded, %1: %2").arg(reasonText(record.reason), hex);
        break;
    case engine::LogRecord::Kind::Port:
        what = record.text.empty() ? portText(record.port)
                                   : TransferLogWindow::tr("%1: %2").arg(portText(record.port), portWords(record));
        break;
    case engine::LogRecord::Kind::Summary: {
        const engine::UploadSummary &s = record.summary;
        what = TransferLogWindow::tr("upload %1 %2: %3 frames sent, %4 acknowledgements, %5 bytes discarded, %6 ms")
                   .arg(record.upload)
                   .arg(endingText(s))
                   .arg(s.framesSent)
                   .arg(s.acknowledgements)
                   .arg(s.bytesDiscarded)
                   .arg(s.elapsedMs);
        break;
    }
    }
    static const int width = directionWidth();
    return TransferLogWindow::tr("%1 ms  %2  %3")
        .arg(record.sinceSendMs, 8)
        .arg(directionWord(record.direction()), -width)
        .arg(what);
}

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

    chooser_ = [](QWidget *parentWidget, const QString &suggested) {
        return QFileDialog::getSaveFileName(parentWidget, tr("Save transfer log"), suggested,
                                            tr("Text files (*.txt);;All files (*)"));
    };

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
    return QStringLiteral("velmora-transfer-%1.txt").arg(at.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
}

void TransferLogWindow::append(const engine::LogRecord &record)
{
    lines_->appendPlainText(transferLogLine(record));
}

QString TransferLogWindow::heading(const QDateTime &at) const
{
    const QString file = log_.fileInUse().empty() ? tr("none") : pathText(log_.fileInUse());
    const QString port = log_.portInUse().empty() ? tr("none") : QString::fromStdString(log_.portInUse());
    return tr("Velmora Downloader %1, transfer log of %2")
               .arg(QString::fromLatin1(text::kProgramVersion), at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) +
           u'\n' + tr("file in use: %1").arg(file) + u'\n' + tr("port in use: %1").arg(port) + u'\n';
}

QString TransferLogWindow::text() const
{
    QString text = heading(QDateTime::currentDateTime());
    if (log_.dropped() > 0)
        text += tr("(%1 earlier records are no longer kept)").arg(log_.dropped()) + u'\n';
    for (const engine::LogRecord &record : log_.records())
        text += transferLogLine(record) + u'\n';
    if (const std::optional<engine::LogRecord> running = log_.runningSummary())
        text += transferLogLine(*running) + u'\n';
    return text;
}

void TransferLogWindow::copyAll()
{
    QApplication::clipboard()->setText(text());
}

QString TransferLogWindow::writeFile(const QString &path) const
{
    namespace durable = settings::durable;
    const QByteArray bytes = text().toUtf8();
    std::optional<durable::WriteCheck> lastCheck;
    const durable::TargetState target = durable::inspectTarget(pathOfText(path), lastCheck);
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
    if (!folder.isDir())
        return tr("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable())
        return tr("no permission to write in %1").arg(QDir::toNativeSeparators(folder.filePath()));
    return tr("the disk may be full, or the file is in use by another program");
}

bool TransferLogWindow::save()
{
    // Beside the file in use, where support looks for what goes with it.
    const std::filesystem::path folder = log_.fileInUse().parent_path();
    const QString start =
        folder.empty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : pathText(folder);
    const QString suggested = QDir(start).filePath(suggestedFileName(QDateTime::currentDateTime()));
    const QString path = chooser_ ? chooser_(this, suggested) : QString();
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
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return false;
}

}  // namespace ui
