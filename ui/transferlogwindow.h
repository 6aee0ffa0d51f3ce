#pragma once

// The transfer log beside the main window: what went over the line, line by
// line as the upload runs, to read, copy or save when an upload does not go
// through. It follows an engine::TransferLog through the log's onRecord,
// which it takes; the two may go in either order, and a window gone leaves
// the log's onRecord doing nothing.

#include "engine/transferlog.h"

#include <QString>
#include <QWidget>

#include <functional>

class QDateTime;
class QPlainTextEdit;
class QPushButton;

namespace ui {

class TransferLogWindow : public QWidget {
    Q_OBJECT
public:
    // Asks where to save, offering a path in the folder of the file in use;
    // empty when the user cancels.
    using SavePathChooser = std::function<QString(QWidget *parent, const QString &suggested)>;

    explicit TransferLogWindow(engine::TransferLog &log, QWidget *parent = nullptr);
    ~TransferLogWindow() override;

    // The usual save dialog unless replaced, as tests do.
    void setSavePathChooser(SavePathChooser chooser);

    // "velmora-transfer-2026-12-18-0915.txt" for that minute.
    static QString suggestedFileName(const QDateTime &at);

    // What Copy all and Save take: a heading with the program's version, the
    // time now, and the file and port in use as the log was told them; then
    // one line per record kept, each ending in a newline, and for an upload
    // still running, its summary as of now. Every line in the language in
    // effect.
    QString text() const;

public slots:
    void copyAll();
    // Asks where, then writes the whole text; a failure is shown and
    // nothing is lost. Returns whether the file was written.
    bool save();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Sets every text, the lines kept included, in the language in effect.
    void retranslate();
    void append(const engine::LogRecord &record);
    QString writeFile(const QString &path) const;

    engine::TransferLog &log_;
    QPlainTextEdit *lines_;
    QPushButton *copyAllButton_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    SavePathChooser chooser_;
};

}  // namespace ui
