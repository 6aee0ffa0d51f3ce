#include "ui/configurationfiles.h"

#include "settings/configfile.h"
#include "ui/errorbox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <exception>
#include <system_error>
#include <utility>

namespace ui {

ConfigurationFiles::ConfigurationFiles(QWidget *window, std::filesystem::path configDat, Window hooks)
    : QObject(window), window_(window), configDat_(configDat), hooks_(std::move(hooks)),
      fileInUse_(std::move(configDat))
{
    setObjectName(QStringLiteral("ConfigurationFiles"));
    chooseFile = [this](const QString &caption, const QString &start, bool forSaving) {
        return forSaving ? QFileDialog::getSaveFileName(window_, caption, start, fileFilters())
                         : QFileDialog::getOpenFileName(window_, caption, start, fileFilters());
    };
}

QString ConfigurationFiles::displayPath(const std::filesystem::path &file)
{
    return QDir::toNativeSeparators(QString::fromStdU16String(file.u16string()));
}

std::filesystem::path ConfigurationFiles::pathOf(const QString &file)
{
    return std::filesystem::path(QDir::toNativeSeparators(file).toStdU16String());
}

QString ConfigurationFiles::fileFilters()
{
    return tr("Configuration files (*.dat *.ini)") + QStringLiteral(";;") + tr("All files (*)");
}

void ConfigurationFiles::setModified(bool modified)
{
    if (modified == fileInUse_.isModified())
        return;
    fileInUse_.setModified(modified);
    emit fileInUseChanged();
}

QString ConfigurationFiles::startFolder() const
{
    const std::filesystem::path &inUse = fileInUse_.isConfigDat() ? configDat_ : fileInUse_.path();
    return displayPath(inUse.parent_path());
}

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
    const QString chosen = chooseFile(tr("Open configuration"), startFolder(), false);
    if (chosen.isEmpty())
        return false;
    return run(steps, pathOf(chosen));
}

bool ConfigurationFiles::openFile(std::filesystem::path file)
{
    return run(stepsToOpen(), file);
}

bool ConfigurationFiles::save()
{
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
    box.setInformativeText(tr("The port and its settings stay as they are. The file in use changes only when it "
                              "is saved."));
    QPushButton *reset = box.addButton(tr("&Reset"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() != reset)
        return;
    hooks_.show(engine::Configuration{});
    hooks_.report([] { return tr("the default configuration is shown; it is written when saved"); });
}

bool ConfigurationFiles::beforeClose()
{
    documents::Steps steps = fileInUse_.onClose();
    if (steps.front() == documents::Step::AskToSave)
        steps = fileInUse_.onClose(askToSave());
    // The window saves config.dat and closes by its own rules.
    std::erase(steps, documents::Step::SaveConfigDat);
    return run(steps, {});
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
    return documents::Answer::Cancel;
}

bool ConfigurationFiles::run(const documents::Steps &steps, const std::filesystem::path &toOpen)
{
    std::filesystem::path chosenFile;
    for (documents::Step step : steps) {
        switch (step) {
        case documents::Step::AskToSave:
        case documents::Step::KeepWindow:
            return false;
        case documents::Step::SaveFileInUse:
            if (!saveFileInUse())
                return false;
            break;
        case documents::Step::SaveConfigDat:
            if (!hooks_.takeEdits() || !hooks_.saveConfigDat())
                return false;
            if (fileInUse_.isConfigDat()) {
                fileInUse_.saved();
                hooks_.markSaved();
                emit fileInUseChanged();
            }
            break;
        case documents::Step::ChooseFileName: {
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
            if (!saveTo(chosenFile))
                return false;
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
    if (!saveTo(fileInUse_.path()))
        return false;
    fileInUse_.saved();
    hooks_.markSaved();
    emit fileInUseChanged();
    hooks_.report([shown = displayPath(fileInUse_.path())] { return tr("saved %1").arg(shown); });
    return true;
}

bool ConfigurationFiles::saveTo(const std::filesystem::path &file)
{
    if (!hooks_.takeEdits())
        return false;
    // A failed save keeps the file in use and its unsaved changes.
    return guarded(window_, [&] { settings::SaveConfiguration(file, hooks_.configuration()); });
}

bool ConfigurationFiles::read(const std::filesystem::path &file)
{
    engine::Configuration opened;
    try {
        opened = settings::OpenConfiguration(file);
    } catch (const std::exception &failure) {
        std::error_code ignored;
        const bool gone = !std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
        showErrorBox(window_, QString::fromUtf8(failure.what()));
        if (gone && onFileGone)
            onFileGone(file);
        return false;
    }
    hooks_.show(opened);
    fileInUse_.opened(file);
    hooks_.markSaved();
    if (onFileUsed)
        onFileUsed(file);
    emit fileInUseChanged();
    hooks_.report([shown = displayPath(file)] { return tr("opened %1").arg(shown); });
    return true;
}

}  // namespace ui
