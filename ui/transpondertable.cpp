/*
 * Builds the dialog from a folder of satellite tables: an upper list of satellites narrowed by a
 * filter, and a lower list of the chosen one's transponders with check boxes. Choosing a satellite
 * reads its file into table_ and rebuilds the lower list; checking or unchecking a box recounts
 * the checks and locks or unlocks the other rows. Rows carry an index into satellites_ or
 * table_.transponders, so the lower list and table_ must be replaced together. The caller reads
 * the result through chosenName and chosenTransponders, which work from the current row and the
 * check boxes.
 */
#include "ui/transpondertable.h"

#include "scantables/choice.h"
#include "settings/codepage.h"
#include "settings/location.h"
#include "ui/codepage.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// Column 0 of each row stores its index into satellites_ or table_.transponders under this role.
// The transponder rows are sorted by frequency, so there the row number cannot stand in for the
// index.
constexpr int kIndexRole = Qt::UserRole;

// The length is passed along, so a zero byte inside the text does not cut it short.
QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A file's name is bytes as well: UTF-8 as it is, else through the code page.
QString fileNameText(const std::string &bytes)
{
    return fromUtf8(settings::displayText(bytes));
}

// Left and Right name their translation context because a free function has no tr() of its own.
// The empty string after the switch is for a value outside the four.
QString polarisationText(scantables::Polarisation polarisation)
{
    switch (polarisation) {
    case scantables::Polarisation::Horizontal: return QStringLiteral("H");
    case scantables::Polarisation::Vertical: return QStringLiteral("V");
    // The letters are the tables' own; the words say what the meter takes.
    case scantables::Polarisation::Left: return QCoreApplication::translate("TTransponderTableDialog", "L, as H");
    case scantables::Polarisation::Right: return QCoreApplication::translate("TTransponderTableDialog", "R, as V");
    }
    return {};
}

// A system other than these two is shown as the table spells it.
QString systemText(const std::string &system)
{
    if (system == "DVBS")
        return QStringLiteral("DVB-S");
    if (system == "DVBS2")
        return QStringLiteral("DVB-S2");
    return fromUtf8(system);
}

// Text from the tables' files and folder, shown as the characters it holds,
// never as markup.
QLabel *plainLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // QLabel's default format guesses from the content, so a file name that looks like tags would
    // be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QTreeWidget *listWith(const QStringList &headers, const QString &name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them; it holds as long as no row wraps or
    // gets a taller font.
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    return list;
}

}  // namespace

TTransponderTableDialog::TTransponderTableDialog(const std::filesystem::path &folder, int satelliteRow,
                                                 const QString &currentName,
                                                 const std::vector<engine::Transponder> &currentTransponders,
                                                 QWidget *parent)
    : QDialog(parent), satelliteRow_(satelliteRow), satellites_(scantables::listSatellites(folder))
{
    setObjectName(QStringLiteral("TransponderTableDialog"));
    setWindowTitle(tr("Fill SAT%1 from transponder table").arg(satelliteRow));

    auto *layout = new QVBoxLayout(this);
    // The folder's name is bytes, which need not be UTF-8; it is shown
    // through the program's code page, as the settings folder is.
    const QString folderText = QDir::toNativeSeparators(fromUtf8(settings::displayPath(folder)));
    const QString count = satellites_.size() == 1 ? tr("1 satellite") : tr("%1 satellites").arg(satellites_.size());
    auto *source = plainLabel(QStringLiteral("Source"), this);
    // Both values go in with one arg call, so a "%1" or "%2" in the folder's name stays as it is.
    // Two chained calls could replace it.
    source->setText(tr("%1 in %2").arg(count, folderText));
    source->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(source);

    auto *filterLabel = new QLabel(tr("&Filter by name or position:"), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("Filter"));
    filter_->setPlaceholderText(tr("for example turk, 42 or 19.2"));
    filter_->setClearButtonEnabled(true);
    filterLabel->setBuddy(filter_);
    filter_->installEventFilter(this);
    layout->addWidget(filterLabel);
    layout->addWidget(filter_);

    satelliteList_ = listWith({tr("Position"), tr("Satellite"), tr("Name in the meter"), tr("Same name as")},
                              QStringLiteral("Satellites"), this);
    // Several files may give one name in the meter; each row names the others.
    std::map<std::string, std::vector<std::size_t>> byMeterName;
    // The whole map must be filled before the first row is made, since a row may name files that
    // come after it. If files 0 and 3 share a meter name, row 0 lists file 3 and row 3 lists file
    // 0.
    for (std::size_t index = 0; index < satellites_.size(); ++index)
        byMeterName[scantables::meterName(satellites_[index])].push_back(index);
    for (std::size_t index = 0; index < satellites_.size(); ++index) {
        const scantables::Satellite &satellite = satellites_[index];
        const std::string meterName = scantables::meterName(satellite);
        QStringList others;
        for (const std::size_t other : byMeterName[meterName]) {
            if (other != index)
                others << fileNameText(satellites_[other].name);
        }
        // Rows are added in the order of satellites_ and the list is not sortable, so row number
        // and index agree. chooseFilledFrom and filterSatellites use the row number directly and
        // would pair the wrong satellites if this changed.
        auto *item =
            new QTreeWidgetItem(satelliteList_, {fromUtf8(satellite.positionAsWritten), fileNameText(satellite.name),
                                                 fromUtf8(meterName), others.join(QStringLiteral(", "))});
        item->setData(0, kIndexRole, static_cast<qulonglong>(index));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    }
    shown_ = new QLabel(this);
    shown_->setObjectName(QStringLiteral("Shown"));
    layout->addWidget(satelliteList_, 1);
    layout->addWidget(shown_);

    transponderList_ = listWith({tr("Frequency (MHz)"), tr("Polarisation"), tr("Symbol rate (kS/s)"), tr("System")},
                                QStringLiteral("Transponders"), this);
    layout->addWidget(transponderList_, 2);

    auto *circular = new QLabel(tr("The meter knows H and V only: circular LEFT is written as \"H\", "
                                   "RIGHT as \"V\"."),
                                this);
    circular->setObjectName(QStringLiteral("CircularNote"));
    circular->setWordWrap(true);
    layout->addWidget(circular);
    checked_ = plainLabel(QStringLiteral("Checked"), this);
    checked_->setWordWrap(true);
    layout->addWidget(checked_);
    problems_ = plainLabel(QStringLiteral("Problems"), this);
    problems_->setWordWrap(true);
    problems_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problems_->hide();
    layout->addWidget(problems_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName(QStringLiteral("Buttons"));
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Connected once every widget the slots touch exists: showTransponders alone uses the problem
    // label, the check summary and the OK button.
    connect(filter_, &QLineEdit::textChanged, this, &TTransponderTableDialog::filterSatellites);
    connect(satelliteList_, &QTreeWidget::currentItemChanged, this, &TTransponderTableDialog::showTransponders);
    connect(transponderList_, &QTreeWidget::itemChanged, this, &TTransponderTableDialog::checkChanged);

    // The match runs after the connections, so choosing a row here already fills the lower list.
    chooseFilledFrom(ui::toBytes(currentName.trimmed()), currentTransponders);
    filterSatellites();
    // Needed when no satellite was matched: no current row has changed then, and this call is what
    // disables OK and asks for a satellite.
    showTransponders();
    filter_->setFocus();
    resize(640, 600);
}

// Opened again on a row it filled, it shows that satellite: the one whose name
// in the meter the row holds, and whose four the row holds from TP1 on. A
// name shared by several files tells them apart only by their four; when
// that leaves none, or more than one, nothing is chosen, so that OK never
// writes another satellite's transponders unasked.
void TTransponderTableDialog::chooseFilledFrom(const std::string &name,
                                               const std::vector<engine::Transponder> &transponders)
{
    // -1 means no match so far.
    int found = -1;
    for (int row = 0; row < satelliteList_->topLevelItemCount(); ++row) {
        const scantables::Satellite &satellite = satellites_[static_cast<std::size_t>(row)];
        if (scantables::meterName(satellite) != name)
            continue;
        // The file is read only once the name has matched, so opening the dialog does not read
        // every table in the folder.
        const scantables::Table table = scantables::readTable(satellite.file);
        const std::vector<std::size_t> four = scantables::pickFour(table.transponders);
        // The row may hold more transponders than the table yields, but not fewer. With three
        // picked and four in the row, the first three are compared and the fourth is ignored. The
        // comparison goes position by position, so the same transponders in another order do not
        // match.
        bool same = four.size() <= transponders.size();
        for (std::size_t n = 0; same && n < four.size(); ++n)
            same = scantables::toMeter(table.transponders[four[n]]) == transponders[n];
        if (!same)
            continue;
        if (found >= 0)
            return;
        found = row;
    }
    if (found >= 0)
        satelliteList_->setCurrentItem(satelliteList_->topLevelItem(found));
}

// Null when no row is current or the current one is hidden. The pointer goes into satellites_,
// which is not changed after construction, so it stays valid as long as the dialog does.
const scantables::Satellite *TTransponderTableDialog::chosenSatellite() const
{
    const QTreeWidgetItem *item = satelliteList_->currentItem();
    if (!item || item->isHidden())
        return nullptr;
    return &satellites_.at(static_cast<std::size_t>(item->data(0, kIndexRole).toULongLong()));
}

void TTransponderTableDialog::filterSatellites()
{
    const std::string filter = filter_->text().toStdString();
    int shown = 0;
    for (int row = 0; row < satelliteList_->topLevelItemCount(); ++row) {
        const bool matches = scantables::matchesFilter(satellites_[static_cast<std::size_t>(row)], filter);
        satelliteList_->topLevelItem(row)->setHidden(!matches);
        shown += matches ? 1 : 0;
    }
    // A satellite the filter hides is no longer the one chosen.
    if (satelliteList_->currentItem() && satelliteList_->currentItem()->isHidden()) {
        // The change of current row runs showTransponders, which empties the lower list and
        // disables OK. Widening the filter again does not bring the choice back.
        satelliteList_->setCurrentItem(nullptr);
        satelliteList_->clearSelection();
    }
    shown_->setText(tr("%1 of %2 satellites, from east to west").arg(shown).arg(satelliteList_->topLevelItemCount()));
}

void TTransponderTableDialog::showTransponders()
{
    // Filling the list sets check states, and each would emit itemChanged and run updateCheckable
    // on a half-built list. The block lasts to the end of the method, so updateCheckable is called
    // by hand there.
    const QSignalBlocker quiet(transponderList_);
    transponderList_->clear();
    // Reset even when nothing is chosen, so that no transponders or problems of the previous
    // satellite remain.
    table_ = {};
    const scantables::Satellite *satellite = chosenSatellite();
    if (satellite)
        table_ = scantables::readTable(satellite->file);

    // Indices are sorted rather than the transponders, because pickFour answers with positions in
    // the table as read. Frequencies of 11900, 11700 and 11800 MHz give the order 1, 2, 0.
    std::vector<std::size_t> order(table_.transponders.size());
    for (std::size_t index = 0; index < order.size(); ++index)
        order[index] = index;
    // Stable, so transponders on the same frequency, such as an H and V pair, keep the order of
    // the file.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return table_.transponders[a].frequencyKHz < table_.transponders[b].frequencyKHz;
    });
    const std::vector<std::size_t> four = scantables::pickFour(table_.transponders);
    for (const std::size_t index : order) {
        const scantables::Transponder &tp = table_.transponders[index];
        auto *item = new QTreeWidgetItem(
            transponderList_, {QString::number(scantables::frequencyMHz(tp)), polarisationText(tp.polarisation),
                               QString::number(scantables::symbolRateK(tp)), systemText(tp.system)});
        item->setData(0, kIndexRole, static_cast<qulonglong>(index));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        const bool picked = std::find(four.begin(), four.end(), index) != four.end();
        if (scantables::meterCanHold(tp)) {
            // Setting a state, even Unchecked, is what makes the box appear; a row without one has
            // no state stored.
            item->setCheckState(0, picked ? Qt::Checked : Qt::Unchecked);
        } else {
            // No check box at all: unlike a row that waits for one of the
            // four to be unchecked, this one can never be checked.
            item->setFlags(Qt::ItemIsSelectable);
            const QString why = tr("The meter holds frequencies up to %1 MHz and symbol rates up to %2 kS/s.")
                                    .arg(scantables::kMeterMaxFrequencyMHz)
                                    .arg(scantables::kMeterMaxSymbolRateK);
            for (int column = 0; column < transponderList_->columnCount(); ++column)
                item->setToolTip(column, why);
        }
    }

    if (table_.problemCount == 0) {
        problems_->hide();
    } else {
        QStringList lines;
        for (const std::string &problem : table_.problems)
            lines << fromUtf8(problem);
        // The count can be larger than the messages kept: with 12 counted and 5 kept, the last
        // entry reads "and 7 more".
        if (table_.problemCount > table_.problems.size())
            lines << tr("and %1 more").arg(table_.problemCount - table_.problems.size());
        // satellite is used without a null check here, which relies on an empty Table counting no
        // problems.
        problems_->setText(tr("Not all of %1 could be read; the list shows what could: %2")
                               .arg(fileNameText(satellite->fileName), lines.join(QStringLiteral("; "))));
        problems_->show();
    }
    // OK needs a satellite but no checked transponder; with none checked, chosenName still gives a
    // name and chosenTransponders is empty.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(satellite != nullptr);
    updateCheckable();
}

// A row without a check box reports Unchecked, so transponders the meter cannot hold do not count.
int TTransponderTableDialog::checkedCount() const
{
    int count = 0;
    for (int row = 0; row < transponderList_->topLevelItemCount(); ++row)
        count += transponderList_->topLevelItem(row)->checkState(0) == Qt::Checked ? 1 : 0;
    return count;
}

void TTransponderTableDialog::checkChanged(QTreeWidgetItem *, int column)
{
    // Column 0 holds the check boxes. updating_ filters out the changes updateCheckable makes
    // itself, since flags and tool tips come back through the same signal and would start it
    // again.
    if (column == 0 && !updating_)
        updateCheckable();
}

// With four checked, the others cannot be checked until one is unchecked.
void TTransponderTableDialog::updateCheckable()
{
    updating_ = true;
    const int count = checkedCount();
    for (int row = 0; row < transponderList_->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = transponderList_->topLevelItem(row);
        const auto index = static_cast<std::size_t>(item->data(0, kIndexRole).toULongLong());
        // Passing over these rows keeps the flags and the tool tip showTransponders gave them;
        // otherwise they would be enabled whenever fewer than four are checked.
        if (!scantables::meterCanHold(table_.transponders[index]))
            continue;
        // Checked rows stay open at the limit, or nothing could be unchecked. With four of ten
        // checked, six rows lock; unchecking one brings the count to 3 and opens all ten.
        const bool open = count < kMaxChecked || item->checkState(0) == Qt::Checked;
        item->setFlags(open ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                            : Qt::ItemIsSelectable);
        item->setToolTip(0, open ? QString() : tr("Four are checked: uncheck one to check this one."));
    }
    updating_ = false;

    const scantables::Satellite *satellite = chosenSatellite();
    if (!satellite)
        checked_->setText(tr("Choose a satellite."));
    else
        checked_->setText(tr("%1 of at most %2 checked%3. OK writes \"%4\" into SAT%5 and the checked transponders "
                             "into its TP1 onwards, in frequency order; the others stay as they are.")
                              .arg(QString::number(count), QString::number(kMaxChecked),
                                   count >= kMaxChecked ? tr(": uncheck one to check another") : QString(),
                                   fromUtf8(scantables::meterName(*satellite)), QString::number(satelliteRow_)));
}

// Empty when no satellite is chosen. This is the same meterName that chooseFilledFrom compares,
// which is how a row filled from here is recognised when the dialog opens on it again.
std::string TTransponderTableDialog::chosenName() const
{
    const scantables::Satellite *satellite = chosenSatellite();
    return satellite ? scantables::meterName(*satellite) : std::string();
}

std::vector<engine::Transponder> TTransponderTableDialog::chosenTransponders() const
{
    std::vector<engine::Transponder> chosen;
    // The list is in frequency order already.
    for (int row = 0; row < transponderList_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = transponderList_->topLevelItem(row);
        if (item->checkState(0) != Qt::Checked)
            continue;
        // The stored index leads back to the full transponder in table_; the row's texts are for
        // display and are not parsed.
        const auto index = static_cast<std::size_t>(item->data(0, kIndexRole).toULongLong());
        // Repeats the limits the check boxes keep, so the result never has more than kMaxChecked
        // entries or one that meterCanHold refuses, whatever state the rows are in.
        if (scantables::meterCanHold(table_.transponders[index]) && chosen.size() < std::size_t(kMaxChecked))
            chosen.push_back(scantables::toMeter(table_.transponders[index]));
    }
    return chosen;
}

// Down in the filter goes on to the list, to its first satellite shown.
bool TTransponderTableDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which is valid for key events only.
    if (watched == filter_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        // A satellite already chosen is kept, and Down just moves the focus to it. Otherwise
        // making the first visible row current also loads its transponders through
        // showTransponders.
        if (!chosenSatellite()) {
            for (int row = 0; row < satelliteList_->topLevelItemCount(); ++row) {
                if (!satelliteList_->topLevelItem(row)->isHidden()) {
                    satelliteList_->setCurrentItem(satelliteList_->topLevelItem(row));
                    break;
                }
            }
        }
        satelliteList_->setFocus(Qt::TabFocusReason);
        // Returning true ends the key press here, so the line edit does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
