#include "ui/failedsave.h"

#include "ui/errorbox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace ui {

FailedSaveAnswer askAfterFailedSave(QWidget *parent, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, programTitle(), errorBoxText(reason), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("FailedSaveBox"));
    // A path may hold characters that would read as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton *retry = box.addButton(QMessageBox::Retry);
    QPushButton *withoutSaving =
        box.addButton(QCoreApplication::translate("TForm1", "Close &without saving"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Enter and Escape keep the window, as the error box's OK did.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    // A modal box runs its own event loop, so the serial poll and the blink
    // keep running while it is open.
    box.exec();
    if (box.clickedButton() == retry)
        return FailedSaveAnswer::Retry;
    if (box.clickedButton() == withoutSaving)
        return FailedSaveAnswer::CloseWithoutSaving;
    return FailedSaveAnswer::Cancel;
}

bool saveOrAskAfterFailure(QWidget *parent, const std::function<void()> &save)
{
    for (;;) {
        try {
            save();
            return true;
        } catch (const std::exception &failure) {
            switch (askAfterFailedSave(parent, QString::fromUtf8(failure.what()))) {
            case FailedSaveAnswer::Retry:
                break;
            case FailedSaveAnswer::CloseWithoutSaving:
                return true;
            case FailedSaveAnswer::Cancel:
                return false;
            }
        }
    }
}

}  // namespace ui
