/*
 * Carries out the list export, list import and sheet export, and keeps an account of the last
 * upload. Each command first takes the pending edits, then asks for a file through chooseFile,
 * works on the configuration the hooks supply, and ends in a report or an error box. A cancelled
 * or failed step returns false and reports nothing. Apart from this, the upload's progress and
 * ended signals record a run's start, port and result in last_, which the sheet prints.
 */
#include "ui/listfiles.h"

#include "lists/transponderlist.h"
#include "session/configlocation.h"
#include "session/listwords.h"
#include "session/pathtext.h"
#include "sheet/uploadoutcome.h"
#include "ui/errorbox.h"
#include "ui/importpreview.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <string_view>

namespace ui {

// upload is kept by reference and must outlive this object. The hooks are also called from the
// signal handlers below, so they must stay callable as long as uploads run.
ListFiles::ListFiles(QWidget *window, const session::Upload &upload, Window hooks)
    : QObject(window), window_(window), upload_(upload), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("ListFiles"));
    // The suffix alone decides the kind of dialog: with one it saves, with an empty one it opens
    // an existing file.
    chooseFile = [this](const QString &caption, const QString &start, const QStringList &filters, QString *selected,
                        const QString &suffix) {
        QFileDialog dialog(window_, caption, start);
        dialog.setNameFilters(filters);
        if (selected && !selected->isEmpty())
            dialog.selectNameFilter(*selected);
        if (!suffix.isEmpty()) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(suffix);
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        // A cancelled dialog returns before selected is written, so the caller's filter keeps its
        // value.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        if (selected)
            *selected = dialog.selectedNameFilter();
        return dialog.selectedFiles().constFirst();
    };
    // The first slot sent starts a run; its port is the one the sheet names.
    connect(&upload_, &session::Upload::progress, this, [this] {
        // Later progress signals of the same run must not move its start time or port.
        if (running_)
            return;
        running_ = true;
        started_ = QDateTime::currentDateTime();
        port_ = hooks_.portInUse();
    });
    // Kept as it ended: while the next runs, the last upload is still this one.
    connect(&upload_, &session::Upload::ended, this, [this](session::Upload::Result result) {
        // A run that sent nothing ended where it started.
        if (!running_) {
            started_ = QDateTime::currentDateTime();
            port_ = hooks_.portInUse();
        }
        // Cleared so that the next progress signal counts as the start of a new run.
        running_ = false;
        last_ = sheet::outcomeOf(result, upload_.summary(), port_.first, port_.second, started_);
    });
}

QStringList ListFiles::listFilters()
{
    return {tr("CSV, semicolons (*.csv)"), tr("CSV, commas (*.csv)")};
}

std::optional<sheet::UploadOutcome> ListFiles::lastUpload() const
{
    return last_;
}

// guarded shows the reason in the error box, and the command then stops before any file dialog
// opens.
bool ListFiles::takeEdits()
{
    return guarded(window_, hooks_.takeEdits);
}

QString ListFiles::startFolder() const
{
    return session::pathText(session::userFilesFolder(hooks_.fileInUse()));
}

bool ListFiles::exportList()
{
    if (!takeEdits())
        return false;
    const QStringList filters = listFilters();
    // The index relies on the order in listFilters(): 0 is semicolons, 1 is commas.
    QString selected = filters.at(session::listSeparatorFor(QLocale::system()) == ';' ? 0 : 1);
    const QString chosen = chooseFile(tr("Export list"), startFolder(), filters, &selected, QStringLiteral("csv"));
    if (chosen.isEmpty())
        return false;
    // Both texts stem from the one filters list, so the comparison holds in any language. Any
    // answer other than the comma filter means semicolons.
    const char separator = selected == filters.at(1) ? ',' : ';';
    const std::string bytes = lists::exportList(hooks_.configuration(), separator);
    QSaveFile file(chosen);
    // QSaveFile replaces the chosen file only at commit, which is reached only when every byte was
    // accepted; until then an existing file keeps its contents.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        showErrorBox(window_,
                     tr("Unable to write to %1: %2").arg(QDir::toNativeSeparators(chosen), file.errorString()));
        return false;
    }
    // The path is captured by value and tr runs inside the callable, so the report can be said
    // again in another language.
    hooks_.report([shown = QDir::toNativeSeparators(chosen)] { return tr("exported %1").arg(shown); });
    return true;
}

bool ListFiles::importList()
{
    if (!takeEdits())
        return false;
    const QString chosen = chooseFile(tr("Import list"), startFolder(),
                                      {tr("CSV files (*.csv *.txt)"), tr("All files (*)")}, nullptr, QString());
    if (chosen.isEmpty())
        return false;
    const QString shown = QDir::toNativeSeparators(chosen);
    QFile file(chosen);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Checked after readAll, because a read that breaks off still returns the bytes it got. An
    // empty file passes and is left to importList to judge.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        showErrorBox(window_, tr("Unable to read %1: %2").arg(shown, file.errorString()));
        return false;
    }
    const lists::ImportResult result = lists::importList(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), hooks_.configuration());
    // This refuses the file as a whole; single refused rows do not stop here but appear in the
    // preview.
    if (result.fileRefused) {
        showErrorBox(window_,
                     tr("Nothing of %1 was taken: %2").arg(shown, session::listFileRefusalText(*result.fileRefused)));
        return false;
    }
    ImportPreview preview(result, QFileInfo(chosen).fileName(), window_);
    if (preview.exec() != QDialog::Accepted)
        return false;
    // The window's configuration is replaced only here, after OK. Until then the import exists
    // only in result.
    hooks_.show(result.config);
    // The counts are copied because result is gone once this function returns.
    hooks_.report([shown, taken = result.rowsTaken, rows = result.rows, changed = result.changes.size()] {
        return tr("imported %1: %2 of %3 rows taken, %4 values changed").arg(shown).arg(taken).arg(rows).arg(changed);
    });
    return true;
}

bool ListFiles::exportSheet()
{
    if (!takeEdits())
        return false;
    const QString chosen =
        chooseFile(tr("Export sheet as PDF"), startFolder(), {tr("PDF files (*.pdf)")}, nullptr, QStringLiteral("pdf"));
    if (chosen.isEmpty())
        return false;
    sheet::SheetInput input;
    input.configuration = hooks_.configuration();
    input.fileName = session::pathText(hooks_.fileInUse());
    input.time = QDateTime::currentDateTime();
    // Stays empty until an upload has ended; during a later run it still describes the one before.
    input.upload = lastUpload();
    QString why;
    // write puts its reason into why, which the error box shows after the path.
    if (!sheet::Sheet(std::move(input)).write(chosen, &why)) {
        showErrorBox(window_, tr("Unable to write to %1: %2").arg(QDir::toNativeSeparators(chosen), why));
        return false;
    }
    hooks_.report([shown = QDir::toNativeSeparators(chosen)] { return tr("exported %1").arg(shown); });
    return true;
}

}  // namespace ui
