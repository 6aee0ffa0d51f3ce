/*
 * Each file command becomes a list of steps from documents::FileInUse, which run() carries out in
 * order until one fails or is cancelled. Questions are answered before the steps run, so nothing
 * is written while the user is still deciding. The close is the exception: beforeClose() saves the
 * file in use itself, with a retry loop, and hands the remaining steps back to the window. After a
 * file is opened or saved, fileInUse_ is updated first, then markSaved is called, and only then
 * are fileInUseChanged and the status line told.
 */
#include "ui/configurationfiles.h"

#include "settings/configfile.h"
#include "ui/errorbox.h"
#include "ui/failedsave.h"
#include "session/configlocation.h"
#include "session/pathtext.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <exception>
#include <system_error>
#include <utility>

namespace ui {

// configDat is copied into configDat_ and only then moved into fileInUse_. This relies on
// configDat_ being declared before fileInUse_, since members are initialised in declaration order.
ConfigurationFiles::ConfigurationFiles(QWidget *window, std::filesystem::path configDat, Window hooks)
    : QObject(window), window_(window), configDat_(configDat), hooks_(std::move(hooks)),
      fileInUse_(std::move(configDat))
{
    setObjectName(QStringLiteral("ConfigurationFiles"));
    chooseFile = [this](const QString &caption, const QString &start, bool forSaving) {
        QFileDialog dialog(window_, caption, start, fileFilters());
        if (forSaving) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // A name typed without an extension would be hidden by the Open
            // dialog's filter; the question about replacing a file asks
            // about the name with it.
            dialog.setDefaultSuffix(QStringLiteral("dat"));
        } else {
            // Only a file that exists can be accepted, so a mistyped name is caught in the dialog.
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        // The list is checked before constFirst(), which must not be called on an empty one. An
        // empty string is what the callers take for a cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
}

QString ConfigurationFiles::displayPath(const std::filesystem::path &file)
{
    return session::pathText(file);
}

std::filesystem::path ConfigurationFiles::pathOf(const QString &file)
{
    return session::pathOfText(file);
}

QString ConfigurationFiles::fileFilters()
{
    return tr("Configuration files (*.dat *.ini)") + QStringLiteral(";;") + tr("All files (*)");
}

void ConfigurationFiles::setModified(bool modified)
{
    // Returning early here means fileInUseChanged is emitted only when the state really changes,
    // however often an edit calls this.
    if (modified == fileInUse_.isModified())
        return;
    fileInUse_.setModified(modified);
    emit fileInUseChanged();
}

QString ConfigurationFiles::startFolder() const
{
    const std::filesystem::path &inUse = fileInUse_.isConfigDat() ? configDat_ : fileInUse_.path();
    return displayPath(session::userFilesFolder(inUse));
}

// Asks FileInUse once without an answer and, if the first step is the question, a second time with
// the user's answer. The steps returned then start with what the answer calls for. The list must
// not be empty, as its front is read.
documents::Steps ConfigurationFiles::stepsToOpen()
{
    documents::Steps steps = fileInUse_.onOpen();
    if (steps.front() == documents::Step::AskToSave)
        steps = fileInUse_.onOpen(askToSave());
    return steps;
}

bool ConfigurationFiles::open()
{
    // Asked before the dialog, as a user deciding to open expects.
    const documents::Steps steps = stepsToOpen();
    if (steps.front() == documents::Step::KeepWindow)
        return false;
    // An answer of Save has written nothing yet: the steps run only once a file is chosen, so
    // cancelling this dialog leaves the file in use as it was on disk.
    const QString chosen = chooseFile(tr("Open configuration"), startFolder(), false);
    if (chosen.isEmpty())
        return false;
    return run(steps, pathOf(chosen));
}

bool ConfigurationFiles::openFile(std::filesystem::path file)
{
    // A cancelled question needs no check here, because run() returns false at KeepWindow.
    return run(stepsToOpen(), file);
}

bool ConfigurationFiles::save()
{
    // The empty path stands for no file to open; run() uses it only at a ReadFile step.
    return run(fileInUse_.onSave(), {});
}

bool ConfigurationFiles::saveAs()
{
    return run(fileInUse_.onSaveAs(), {});
}

void ConfigurationFiles::drop(const std::vector<std::filesystem::path> &files)
{
    const std::optional<std::filesystem::path> first = documents::FileInUse::fileToOpen(files);
    if (!first)
        return;
    // The other files are mentioned only after the first has really opened. This report comes
    // after the one takeOpened() makes, and so repeats that the file was opened: with three files
    // dropped, it names the first and counts 2 others.
    if (!openFile(*first) || files.size() < 2)
        return;
    const QString opened = displayPath(*first);
    if (files.size() == 2)
        hooks_.report([opened] { return tr("opened %1; the other file dropped was not opened").arg(opened); });
    else
        hooks_.report([opened, others = files.size() - 1] {
            return tr("opened %1; the other %2 files dropped were not opened").arg(opened).arg(others);
        });
}

void ConfigurationFiles::resetToDefaults()
{
    QMessageBox box(QMessageBox::Question, programTitle(),
                    tr("Put the default satellites, transponders and LNBs into the window?"), QMessageBox::NoButton,
                    window_);
    box.setObjectName(QStringLiteral("ResetQuestion"));
    // With config.dat in use the close writes what the window shows into it.
    box.setInformativeText(fileInUse_.isConfigDat()
                               ? tr("The port and its settings stay as they are. config.dat receives the defaults "
                                    "when the window closes; use File > Save As... first to keep another copy of "
                                    "this configuration.")
                               : tr("The port and its settings stay as they are. The file in use changes only when "
                                    "it is saved."));
    QPushButton *reset = box.addButton(tr("&Reset"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so neither Enter nor Esc replaces what the
    // window shows.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() != reset)
        return;
    // markSaved is not called after this, because the defaults are only shown and no file holds
    // them yet.
    hooks_.show(engine::Configuration{});
    if (fileInUse_.isConfigDat())
        hooks_.report(
            [] { return tr("the default configuration is shown; config.dat receives it when the window closes"); });
    else
        hooks_.report([] { return tr("the default configuration is shown; it is written when saved"); });
}

documents::Steps ConfigurationFiles::beforeClose()
{
    documents::Steps steps = fileInUse_.onClose();
    if (steps.front() == documents::Step::AskToSave)
        steps = fileInUse_.onClose(askToSave());
    // Only a save of the file in use is done here; any other list goes back to the window
    // untouched.
    if (steps.front() != documents::Step::SaveFileInUse)
        return steps;
    // A failure that persists (a field the user cannot find, a file that
    // cannot be written) must not keep the user from ending the program.
    for (bool saved = false; !saved;) {
        try {
            // Taking the edits is inside the try, so a field that does not convert leads to the
            // same question as a failed write, and nothing is written in that case.
            hooks_.takeEdits();
            settings::SaveConfiguration(fileInUse_.path(), hooks_.configuration());
            saved = true;
        } catch (const std::exception &failure) {
            switch (askAfterFailedSave(window_, QString::fromUtf8(failure.what()))) {
            case FailedSaveAnswer::Retry:
                // This break leaves only the switch. As saved is still false, the loop takes the
                // edits and writes again.
                break;
            case FailedSaveAnswer::CloseWithoutSaving:
                return {documents::Step::CloseWindow};
            case FailedSaveAnswer::Cancel:
                return {documents::Step::KeepWindow};
            }
        }
    }
    fileInUseSaved();
    // The save is done, so its step is removed and the window does not meet it again:
    // SaveFileInUse, SaveComputerSettings, CloseWindow comes back as SaveComputerSettings,
    // CloseWindow.
    steps.erase(steps.begin());
    return steps;
}

void ConfigurationFiles::openAtStart(const std::optional<std::filesystem::path> &named,
                                     const std::optional<std::filesystem::path> &lastInUse)
{
    const std::optional<documents::StartFile> start = fileInUse_.atStart(named, lastInUse);
    if (!start)
        return;
    // A file named by the user goes the full way of Open, with its question and error box. One
    // opened again from the last session skips both.
    if (!start->again) {
        openFile(start->file);
        return;
    }
    // Said once, on the status line: the window goes on with config.dat's
    // configuration, and the close, with config.dat in use, forgets the file.
    try {
        // The file is read completely before takeOpened() changes anything, so a file that fails
        // to open leaves the window and the file in use untouched.
        takeOpened(settings::OpenConfiguration(start->file), start->file);
    } catch (const std::exception &failure) {
        // The reason is turned into text now and captured by value, since the exception is gone by
        // the time the words may be asked for again.
        hooks_.report([reason = shownMessage(QString::fromUtf8(failure.what()))] {
            return tr("the file in use at the last close could not be opened again, so config.dat's "
                      "configuration is shown: %1")
                .arg(reason);
        });
    }
}

documents::Answer ConfigurationFiles::askToSave()
{
    const QString name = displayPath(fileInUse_.name());
    QMessageBox box(QMessageBox::Warning, programTitle(), tr("Save the changes to %1?").arg(name),
                    QMessageBox::NoButton, window_);
    box.setObjectName(QStringLiteral("SaveChangesQuestion"));
    // A file's name may hold characters that would read as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton *saveButton = box.addButton(QMessageBox::Save);
    QPushButton *dontSave = box.addButton(tr("Do&n't Save"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(saveButton);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == saveButton)
        return documents::Answer::Save;
    if (box.clickedButton() == dontSave)
        return documents::Answer::DontSave;
    // Esc and closing the box count as the Cancel button, so anything but a clear Save or Don't
    // Save ends up here.
    return documents::Answer::Cancel;
}

// Stops at the first step that fails and returns false; the steps already done are not undone. For
// example, if the file in use was saved and reading the next one then fails, the save stands.
// toOpen is read only by ReadFile, and chosenFile carries the name from ChooseFileName to
// SaveChosenFile, which must come later in the list.
bool ConfigurationFiles::run(const documents::Steps &steps, const std::filesystem::path &toOpen)
{
    std::filesystem::path chosenFile;
    for (documents::Step step : steps) {
        switch (step) {
        case documents::Step::AskToSave:
        case documents::Step::KeepWindow:
            // A question still in the list has had no answer, so it stops the command just as
            // KeepWindow does.
            return false;
        case documents::Step::SaveFileInUse:
            if (!saveFileInUse())
                return false;
            break;
        case documents::Step::SaveConfigDat:
            // The edits are taken first, so that config.dat is written from what the window shows;
            // a field that does not convert ends the step before the write.
            if (!guarded(window_, hooks_.takeEdits) || !hooks_.saveConfigDat())
                return false;
            // While another file is in use, saving config.dat says nothing about that file's
            // changes, so its unsaved mark stays.
            if (fileInUse_.isConfigDat()) {
                fileInUse_.saved();
                hooks_.markSaved();
                emit fileInUseChanged();
            }
            hooks_.report([shown = displayPath(configDat_)] { return tr("saved %1").arg(shown); });
            break;
        case documents::Step::SaveComputerSettings:
            break;  // the window's, at the close
        case documents::Step::ChooseFileName: {
            // With config.dat in use only a folder is suggested, so its name is not offered; any
            // other file is suggested by its full path.
            QString suggested = startFolder();
            if (!fileInUse_.isConfigDat())
                suggested = displayPath(fileInUse_.path());
            const QString chosen = chooseFile(tr("Save configuration as"), suggested, true);
            if (chosen.isEmpty())
                return false;
            chosenFile = pathOf(chosen);
            break;
        }
        case documents::Step::SaveChosenFile:
            // config.dat keeps its port and other keys of this computer's;
            // any other file chosen is replaced whole, as the dialog asked.
            if (fileInUse_.isConfigDatPath(chosenFile)) {
                if (!guarded(window_, hooks_.takeEdits) || !hooks_.saveConfigDat())
                    return false;
            } else if (!saveTo(chosenFile, settings::ExistingFile::Replaced)) {
                return false;
            }
            fileInUse_.savedAs(chosenFile);
            hooks_.markSaved();
            if (onFileUsed)
                onFileUsed(chosenFile);
            emit fileInUseChanged();
            hooks_.report([shown = displayPath(chosenFile)] { return tr("saved %1").arg(shown); });
            break;
        case documents::Step::ReadFile:
            if (!read(toOpen))
                return false;
            break;
        case documents::Step::CloseWindow:
            break;
        }
    }
    return true;
}

bool ConfigurationFiles::saveFileInUse()
{
    // Merged here, where Save As passes Replaced: no dialog has asked the user about replacing
    // this file.
    if (!saveTo(fileInUse_.path(), settings::ExistingFile::Merged))
        return false;
    fileInUseSaved();
    return true;
}

// Shared by Save and by the close, so both leave the same state behind. Call it only after the
// write has succeeded, since it clears the unsaved mark.
void ConfigurationFiles::fileInUseSaved()
{
    fileInUse_.saved();
    hooks_.markSaved();
    emit fileInUseChanged();
    hooks_.report([shown = displayPath(fileInUse_.path())] { return tr("saved %1").arg(shown); });
}

bool ConfigurationFiles::saveTo(const std::filesystem::path &file, settings::ExistingFile existing)
{
    // A failed save keeps the file in use and its unsaved changes.
    return guarded(window_, [&] {
        // The edits must be taken before configuration() is read, or the file would receive the
        // values from before them. If taking them throws, the file is not touched.
        hooks_.takeEdits();
        settings::SaveConfiguration(file, hooks_.configuration(), existing);
    });
}

bool ConfigurationFiles::read(const std::filesystem::path &file)
{
    engine::Configuration opened;
    try {
        opened = settings::OpenConfiguration(file);
    } catch (const std::exception &failure) {
        std::error_code ignored;
        // Checked before the error box opens, since the box waits for the user and the file could
        // come or go meanwhile. symlink_status does not follow a link, so a link whose target is
        // missing still counts as there and is not reported as gone.
        const bool gone = !std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
        showErrorBox(window_, QString::fromUtf8(failure.what()));
        if (gone && onFileGone)
            onFileGone(file);
        return false;
    }
    takeOpened(opened, file);
    return true;
}

// The configuration must be shown before markSaved, which records what the window shows as the
// file's content. The signal comes last, so that whoever receives it finds the new file in use,
// without unsaved changes.
void ConfigurationFiles::takeOpened(const engine::Configuration &opened, const std::filesystem::path &file)
{
    hooks_.show(opened);
    fileInUse_.opened(file);
    hooks_.markSaved();
    if (onFileUsed)
        onFileUsed(file);
    emit fileInUseChanged();
    hooks_.report([shown = displayPath(file)] { return tr("opened %1").arg(shown); });
}

}  // namespace ui
