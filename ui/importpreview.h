#pragma once

// File > Import list's question before anything changes: what the list
// would change, satellite by satellite with the value now and the list's,
// and every row it refused with its line, column, value and why. OK takes
// the rows that can be taken; Cancel leaves the window as it is.

#include "lists/transponderlist.h"

#include <QDialog>

class QTableWidget;

namespace ui {

class ImportPreview : public QDialog {
    Q_OBJECT
public:
    // listName is the list's file as the window shows it.
    ImportPreview(const lists::ImportResult &result, const QString &listName, QWidget *parent = nullptr);

private:
    QTableWidget *changes_ = nullptr;
    QTableWidget *refused_ = nullptr;
};

}  // namespace ui
