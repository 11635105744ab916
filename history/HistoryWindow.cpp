/*
 * A modal dialog that lists change-history entries in a table backed by HistoryRows. The
 * constructor wires the scope button, the date checkbox and both date boxes so that any change
 * calls refresh. refresh reads entries through readEntries, resets the model, sizes the columns
 * and fills the head label through showHead. `openWindow` tracks the live instance for Current,
 * and the destructor clears it only if it still points here. Run builds the window on the stack
 * and enters exec only when the first read succeeds.
 */
#include "history/HistoryWindow.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "history/core/History.h"
#include "history/core/HistoryText.h"
#include "store/CivilDate.h"
#include "store/RecordStore.h"
#include "ui/FitToWorkArea.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"
#include "ui_HistoryWindow.h"

namespace qs::history {
namespace {

// A QPointer turns null by itself when the dialog is destroyed, so Current cannot hand out a
// dangling pointer.
QPointer<HistoryWindow> openWindow;

const QString kTitle = QStringLiteral("修改记录");

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "2026-12-13T09:05:03+08:00" as "2026-12-13 09:05:03 +08:00".
QString MomentShown(const std::string& moment) {
    // Changed only when longer than 19 characters with 'T' at index 10: the T becomes a space,
    // then a space is inserted at index 19, before the offset. Any other shape is shown as stored.
    QString text = Utf8(moment);
    if (text.size() > 19 && text[10] == QLatin1Char('T')) {
        text[10] = QLatin1Char(' ');
        text.insert(19, QLatin1Char(' '));
    }
    return text;
}

// What happened to which record: "修改第3条（2026-12-12）", "起始（12 条记录）".
QString RecordShown(const Entry& entry) {
    const QString action = Utf8(ActionName(entry.action));
    // Start and Note return early; the three record actions fall through to the record-number form
    // below.
    switch (entry.action) {
        case Action::Start:
            return QStringLiteral("%1（%2 条记录）").arg(action).arg(entry.startRecords);
        case Action::Note:
            return action;
        case Action::Add:
        case Action::Modify:
        case Action::Remove:
            break;
    }
    QString text = QStringLiteral("%1第%2条").arg(action).arg(entry.recordNumber);
    // The work date is added only when the entry carries one.
    if (!entry.workDate.empty()) text += QStringLiteral("（%1）").arg(Utf8(entry.workDate));
    return text;
}

// Converts field by field, so the filter takes the calendar date exactly as shown in the box.
CivilDate CivilDateOfBox(const QDate& date) { return MakeDate(date.year(), date.month(), date.day()); }

} // namespace

// The table's rows: one for each field an entry changed, the entry's own
// columns on its first row only; an entry without fields (起始, a restore)
// has one row.
class HistoryRows : public QAbstractTableModel {
public:
    // kColumns is the column count and also sizes the header title table.
    enum Column { kNumber, kMoment, kSource, kRecord, kField, kBefore, kAfter, kColumns };

    using QAbstractTableModel::QAbstractTableModel;

    // Inside a model reset, works out each entry's changed fields once and maps every table row to
    // an (entry, change) pair. An entry with three changes gives rows (e,0), (e,1) and (e,2); one
    // with none still gets a single row (e,0).
    void setEntries(std::vector<Entry> entries) {
        beginResetModel();
        entries_ = std::move(entries);
        rows_.clear();
        changes_.clear();
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            changes_.push_back(ChangedFields(entries_[e]));
            const std::size_t count = std::max<std::size_t>(changes_.back().size(), 1);
            for (std::size_t c = 0; c < count; ++c) rows_.push_back({e, c});
        }
        endResetModel();
    }

    const std::vector<Entry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: a valid parent has no children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const kTitles[kColumns] = {"编号", "时间", "来源", "记录", "字段", "修改前", "修改后"};
        // Anything but a horizontal display title gets an empty variant, so the view falls back to
        // its default.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
        return QString::fromUtf8(kTitles[section]);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Tooltips carry the same text as the cell, so a source column cut short by refresh can
        // still be read whole.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
        return text(index.row(), index.column());
    }

    // Shared by data and cellText. A row outside the table gives an empty string.
    QString text(int row, int column) const {
        if (row < 0 || row >= rowCount()) return {};
        const auto [e, c] = rows_[static_cast<std::size_t>(row)];
        const Entry& entry = entries_[e];
        const std::vector<FieldChange>& changes = changes_[e];
        if (column >= kField) {
            // True on the placeholder row of an entry without changes, which leaves its field
            // columns blank.
            if (c >= changes.size()) return {};
            const FieldChange& change = changes[c];
            return Utf8(column == kField ? change.field : column == kBefore ? change.before : change.after);
        }
        // The entry's own columns appear on its first row only; continuation rows leave them
        // empty.
        if (c > 0) return {};
        switch (column) {
            case kNumber:
                return QString::number(entry.number);
            case kMoment:
                return MomentShown(entry.moment);
            case kSource:
                return Utf8(SourceText(entry.source));
            case kRecord:
                return RecordShown(entry);
            default:
                return {};
        }
    }

private:
    struct Row {
        // Indices into `entries_` and into `changes_[entry]`.
        std::size_t entry, change;
    };
    std::vector<Entry> entries_;
    // Runs parallel to `entries_`: `changes_[e]` holds ChangedFields of `entries_[e]`.
    std::vector<std::vector<FieldChange>> changes_;
    std::vector<Row> rows_;
};

void HistoryWindow::Run(QWidget* owner, RecordStore& store, int recordNumber, const QDate& workDate) {
    HistoryWindow window(store, recordNumber, workDate, owner);
    // A false result means the read failed and a box has already reported it, so the window closes
    // without being shown.
    if (!window.refresh()) return;
    window.exec();
}

HistoryWindow* HistoryWindow::Current() { return openWindow.data(); }

HistoryWindow::HistoryWindow(RecordStore& store, int recordNumber, const QDate& workDate, QWidget* owner)
    : QDialog(owner), ui_(new Ui::HistoryWindow), store_(store), recordNumber_(recordNumber) {
    ui_->setupUi(this);
    // WindowModal blocks input only to the owner's window chain, not to the whole application.
    setWindowModality(Qt::WindowModal);
    ui::FitToWorkArea(this);
    rows_ = new HistoryRows(this);
    ui_->记录表->setModel(rows_);
    ui_->记录表->verticalHeader()->hide();
    ui_->记录表->horizontalHeader()->setHighlightSections(false);
    QHeaderView* header = ui_->记录表->horizontalHeader();
    header->setSectionResizeMode(HistoryRows::kBefore, QHeaderView::Stretch);
    header->setSectionResizeMode(HistoryRows::kAfter, QHeaderView::Stretch);
    ui_->记录表->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);

    // `identity_` stays 0 when no record is shown or the store gives it none. The button setup
    // below runs before the connects, so toggling 全部记录 here triggers no refresh.
    if (recordNumber_ > 0) identity_ = store_.RecordIdentity(recordNumber_);
    if (identity_ != 0) {
        ui_->本条记录按钮->setText(QStringLiteral("本条记录（第%1条）").arg(recordNumber_));
    } else {
        ui_->本条记录按钮->setEnabled(false);
        ui_->全部记录按钮->setChecked(true);
    }
    // The dates offered are the month of the record shown.
    const QDate first(workDate.year(), workDate.month(), 1);
    // The month of `workDate`: for a work date of 2026-02-14, the boxes get 2026-02-01 and
    // 2026-03-01 minus one day, which is 2026-02-28. These also run before the connects.
    ui_->开始日期框->setDate(first);
    ui_->结束日期框->setDate(first.addMonths(1).addDays(-1));
    // Turning dates on needs both the whole scope and the checkbox; the checkbox itself is usable
    // only in the whole scope. Every change then reads the history again.
    const auto followScope = [this] {
        const bool whole = ui_->全部记录按钮->isChecked();
        ui_->按日期复选框->setEnabled(whole);
        const bool byDates = whole && ui_->按日期复选框->isChecked();
        ui_->开始日期框->setEnabled(byDates);
        ui_->结束日期框->setEnabled(byDates);
        refresh();
    };
    connect(ui_->全部记录按钮, &QAbstractButton::toggled, this, followScope);
    connect(ui_->按日期复选框, &QAbstractButton::toggled, this, followScope);
    connect(ui_->开始日期框, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(ui_->结束日期框, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(ui_->关闭按钮, &QPushButton::clicked, this, &QDialog::reject);
    // followScope never runs during construction, so the checkbox's first enabled state is set
    // here by hand.
    ui_->按日期复选框->setEnabled(ui_->全部记录按钮->isChecked());

    // A newer window replaces any earlier registration.
    openWindow = this;
    // Keeps the window within the room ui::RoomFor gives, then centres it over the owner's
    // geometry.
    resize(size().boundedTo(ui::RoomFor(this)));
    if (owner) move(owner->geometry().center() - rect().center());
}

HistoryWindow::~HistoryWindow() {
    // Cleared only if still registered, so a later window's registration survives this one's
    // destruction.
    if (openWindow == this) openWindow = nullptr;
}

QString HistoryWindow::cellText(int row, int column) const { return rows_->text(row, column); }
int HistoryWindow::rowCount() const { return rows_->rowCount(); }

// The record's history follows it through its earlier lives: a record
// brought back by an undo has a new identity, and its entry names the one
// it had.
bool HistoryWindow::readEntries(std::vector<Entry>& entries) {
    // Whole scope: reversed dates are swapped, so a range from 12-31 to 12-01 reads the same as
    // 12-01 to 12-31. A failed read gives false.
    if (ui_->全部记录按钮->isChecked()) {
        std::optional<std::vector<Entry>> read;
        if (ui_->按日期复选框->isChecked()) {
            QDate from = ui_->开始日期框->date(), to = ui_->结束日期框->date();
            if (to < from) std::swap(from, to);
            read = ReadDates(store_, CivilDateOfBox(from), CivilDateOfBox(to));
        } else {
            read = ReadAll(store_);
        }
        if (!read) return false;
        entries = std::move(*read);
        return true;
    }
    std::set<std::int64_t> identities;
    // Record scope walks a worklist of identities, starting from the shown record's identity.
    std::vector<std::int64_t> pending{identity_};
    while (!pending.empty()) {
        const std::int64_t identity = pending.back();
        pending.pop_back();
        // Identity 0 is skipped, so with no record shown the list stays empty. The set stops an
        // identity from being read twice and stops cycles between restores.
        if (identity == 0 || !identities.insert(identity).second) continue;
        const std::optional<std::vector<Entry>> read = ReadRecord(store_, identity);
        if (!read) return false;
        for (const Entry& entry : *read) {
            // An Add whose source restores an earlier identity queues that identity, so the
            // earlier life's entries join the list.
            if (entry.action == Action::Add && entry.source.restores != 0) pending.push_back(entry.source.restores);
            entries.push_back(entry);
        }
    }
    // Lists read for different identities arrive one after another, so they are ordered by entry
    // number here.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    return true;
}

bool HistoryWindow::refresh() {
    std::vector<Entry> entries;
    if (!readEntries(entries)) {
        // Owned by the parent when there is one, so the error stays visible when the window itself
        // is never shown. The table keeps whatever it showed before.
        ui::OwnedMessageBox(
            parentWidget() ? parentWidget() : this,
            QStringLiteral("无法读取修改记录（错误 %1）：%2").arg(LastErrorCode()).arg(ui::FromGbk(LastErrorMessage())),
            kTitle, ui::Buttons::Ok, ui::Icon::Error);
        return false;
    }
    rows_->setEntries(std::move(entries));
    // The entry's columns as wide as their texts (a long source of an import
    // is cut, and read whole in its tooltip); the two values share the rest.
    constexpr int kWidestSource = 200;
    // Number through field columns fit their contents; the source column is then capped at 200
    // pixels.
    for (int column = HistoryRows::kNumber; column <= HistoryRows::kField; ++column)
        ui_->记录表->resizeColumnToContents(column);
    QHeaderView* header = ui_->记录表->horizontalHeader();
    if (header->sectionSize(HistoryRows::kSource) > kWidestSource)
        header->resizeSection(HistoryRows::kSource, kWidestSource);
    // Shows the last rows, which in record scope hold the highest entry numbers.
    ui_->记录表->scrollToBottom();
    showHead();
    return true;
}

// "共 12 条修改记录，最新一条的校验值 3f5a…": the head as a signed sheet
// prints it.
void HistoryWindow::showHead() {
    // The head is read apart from the entries shown. When it cannot be read, the label is cleared
    // and no error is shown.
    const std::optional<Head> head = ReadHead(store_);
    if (!head) {
        ui_->链头标签->clear();
        return;
    }
    if (head->entries == 0) {
        ui_->链头标签->setText(QStringLiteral("还没有修改记录。"));
        return;
    }
    // Filtered views add how many entries (not rows) are shown; with 3 of 12 shown the label reads
    // 显示 3 条，共 12 条….
    const QString shown = ui_->全部记录按钮->isChecked() && !ui_->按日期复选框->isChecked()
                              ? QString()
                              : QStringLiteral("显示 %1 条，").arg(rows_->entries().size());
    ui_->链头标签->setText(
        QStringLiteral("%1共 %2 条修改记录，最新一条的校验值 %3").arg(shown).arg(head->entries).arg(Utf8(head->hash)));
}

} // namespace qs::history
