/*
 * Lays out the outcome of a list import: a line of counts, a table of changes and a table of
 * refusals, with OK and Cancel below. The constructor copies what it shows out of the ImportResult
 * and keeps no reference to it. The dialog changes nothing itself; its caller acts on the answer.
 */
#include "ui/importpreview.h"

#include "session/listwords.h"
#include "ui/errorbox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Starts without rows, since addRow appends them; the caller sets the header labels, as many as
// columns.
QTableWidget *table(QWidget *parent, const QString &name, int columns)
{
    auto *shown = new QTableWidget(0, columns, parent);
    shown->setObjectName(name);
    shown->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shown->setSelectionBehavior(QAbstractItemView::SelectRows);
    shown->verticalHeader()->hide();
    shown->horizontalHeader()->setStretchLastSection(true);
    return shown;
}

// Appends at the end, so the order of the calls is the order shown. The table takes ownership of
// each item.
void addRow(QTableWidget *table, const QStringList &cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
}

}  // namespace

ImportPreview::ImportPreview(const lists::ImportResult &result, const QString &listName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(tr("Import %1").arg(listName));
    auto *layout = new QVBoxLayout(this);

    // With 10 of 12 rows usable and 7 changes it reads "10 of 12 rows can be taken; 7 values would
    // change."
    auto *summary = new QLabel(tr("%1 of %2 rows can be taken; %3 values would change.")
                                   .arg(result.rowsTaken)
                                   .arg(result.rows)
                                   .arg(result.changes.size()),
                               this);
    summary->setObjectName(QStringLiteral("ImportSummary"));
    layout->addWidget(summary);

    auto *changesLabel = new QLabel(tr("&Changes:"), this);
    changes_ = table(this, QStringLiteral("ImportChanges"), 5);
    changes_->setHorizontalHeaderLabels(
        {tr("Satellite"), tr("Transponder"), tr("Value"), tr("Now"), tr("From the list")});
    // The buddy is what makes the label's Alt+C move the focus to the table.
    changesLabel->setBuddy(changes_);
    // Satellite by satellite, each one's name before its transponders.
    std::vector<lists::Change> changes = result.changes;
    // A change without a transponder has 0 there and so sorts first: (2, 0), (2, 1), (3, 0). The
    // stable sort keeps changes to the same transponder in the order the import gave them.
    std::ranges::stable_sort(changes, [](const lists::Change &a, const lists::Change &b) {
        return std::pair(a.satellite, a.transponder) < std::pair(b.satellite, b.transponder);
    });
    for (const lists::Change &change : changes)
        addRow(changes_,
               {QString::number(change.satellite), change.transponder ? QString::number(change.transponder) : QString(),
                session::listColumnWords(change.field), session::shownListValue(change.before),
                session::shownListValue(change.after)});
    layout->addWidget(changesLabel);
    layout->addWidget(changes_);

    auto *refusedLabel = new QLabel(tr("&Refused rows:"), this);
    refused_ = table(this, QStringLiteral("ImportRefused"), 4);
    refused_->setHorizontalHeaderLabels({tr("Line"), tr("Column"), tr("Value"), tr("Reason")});
    refusedLabel->setBuddy(refused_);
    // A refusal whose column is 0 concerns no single column, so its header cell stays empty.
    for (const lists::Refusal &refusal : result.refused)
        addRow(refused_,
               {QString::number(refusal.line), refusal.column ? QString::fromStdString(refusal.header) : QString(),
                session::shownListValue(refusal.value), session::listReasonText(refusal)});
    // One row saying "none" tells that nothing was refused, where a blank table would leave it
    // open.
    if (result.refused.empty())
        addRow(refused_, {QString(), QString(), QString(), tr("none")});
    layout->addWidget(refusedLabel);
    layout->addWidget(refused_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ImportButtons"));
    // Nothing to take: only Cancel is left.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!result.changes.empty());
    // These connections end exec(), and the caller goes on only when it returns Accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
    changes_->setFocus();
}

}  // namespace ui
