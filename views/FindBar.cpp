#include "views/FindBar.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>

#include "editing/DayQuery.h"
#include "store/RecordStore.h"
#include "ui/GbkText.h"
#include "ui/ReportList.h"
#include "views/RecordNumberText.h"
#include "ui_FindBar.h"

namespace qs {
namespace {

constexpr int kHintMs = 3000;
constexpr int kInset = 18; // from the list's edges

} // namespace

// A word typed, and the day it names if it names one.
struct FindBar::Word {
    QString text;
    std::optional<DayQuery> day;
};

FindBar::FindBar(QWidget* window, ui::ReportList* list) : QFrame(window), ui_(new Ui::FindBar), list_(list) {
    ui_->setupUi(this);
    hide();
    placeAtBottom(true);
    ui_->查找编辑框->installEventFilter(this);
    // Ctrl+F and a click reach the find field; Tab keeps to the window's own
    // controls.
    ui_->查找编辑框->setFocusPolicy(Qt::ClickFocus);

    auto shortcut = [&](const QKeySequence& keys, auto handler) {
        auto* key = new QShortcut(keys, window);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, handler);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &FindBar::open);
    shortcut(QKeySequence(Qt::Key_F3), &FindBar::findNext);
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), &FindBar::findPrevious);

    hintTimer_.setSingleShot(true);
    connect(&hintTimer_, &QTimer::timeout, ui_->查找提示, &QLabel::clear);
    // The records' texts are read again once the list has changed.
    QAbstractItemModel* model = list->model();
    const auto stale = [this] { textsStale_ = true; };
    connect(model, &QAbstractItemModel::modelReset, this, stale);
    connect(model, &QAbstractItemModel::rowsInserted, this, stale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(model, &QAbstractItemModel::dataChanged, this, stale);
}

FindBar::~FindBar() { delete ui_; }

QString FindBar::hint() const { return ui_->查找提示->text(); }

// Over the bottom right of the list, or over its top right, just below the
// header, when a match lies under the bottom.
void FindBar::placeAtBottom(bool bottom) {
    const QRect area = list_->geometry();
    const int top = bottom ? area.bottom() - height() - kInset
                           : area.top() + list_->frameWidth() + list_->horizontalHeader()->height() + 4;
    setGeometry(area.right() - width() - kInset, top, width(), height());
}

void FindBar::open() {
    // Another window may have changed a record without the list changing.
    textsStale_ = true;
    // While the bar is open the keyboard stays in its field, and the row
    // found must show all the same.
    if (isHidden()) {
        listPalette_ = list_->palette();
        QPalette palette = listPalette_;
        for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
            palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
        list_->setPalette(palette);
    }
    show();
    raise();
    ui_->查找编辑框->setFocus();
    ui_->查找编辑框->selectAll();
}

bool FindBar::findNext() { return find(1); }
bool FindBar::findPrevious() { return find(-1); }

void FindBar::closeBar() {
    hide();
    list_->setPalette(listPalette_);
    list_->setFocus();
}

bool FindBar::find(int step) {
    std::vector<Word> words;
    for (const QString& text :
         ui_->查找编辑框->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        words.push_back({text, ReadDayQuery(text)});
    if (words.empty()) {
        open();
        return false;
    }
    const int count = list_->rowCount();
    const int selected = list_->selectedRow();
    int row = selected < 0 ? (step > 0 ? -1 : count) : selected;
    for (int tried = 0; tried < count; ++tried) {
        row += step;
        const bool wrapped = row < 0 || row >= count;
        if (wrapped) row = step > 0 ? 0 : count - 1;
        if (!rowMatches(row, words)) continue;
        // As a click on the row does: selected, focused, and its record
        // made current with its details in the header. The keyboard stays
        // where it was, in the field for the next words.
        list_->setSelectedRow(row);
        keepClear(row);
        const bool passedEnd = step > 0 ? row <= selected : row >= selected && selected >= 0;
        showHint(passedEnd ? (step > 0 ? QStringLiteral("已从头找起") : QStringLiteral("已从末尾找起")) : QString());
        return true;
    }
    showHint(QStringLiteral("找不到“%1”").arg(ui_->查找编辑框->text().trimmed()));
    return false;
}

// Scrolls the row clear of the bar: into the middle of the list, or, at
// the end of the list, the bar moves over the top of it.
void FindBar::keepClear(int row) {
    const QModelIndex index = list_->model()->index(row, 0);
    list_->scrollTo(index);
    if (!covers(row)) return;
    list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    if (!covers(row)) return;
    placeAtBottom(geometry().center().y() < list_->geometry().center().y());
}

bool FindBar::covers(int row) const {
    if (isHidden()) return false;
    const QRect cell = list_->visualRect(list_->model()->index(row, 0));
    const QRect shown(list_->viewport()->mapTo(parentWidget(), QPoint(0, cell.top())),
                      QSize(list_->viewport()->width(), cell.height()));
    return shown.intersects(geometry());
}

// Every word is in the row's texts or its record's, letters in any case; a
// word that names a day also finds the row of that work date, however the
// day is written.
bool FindBar::rowMatches(int row, const std::vector<Word>& words) {
    if (textsStale_) loadRecordTexts();
    QString text;
    for (int column = 1; column < list_->columnCount(); ++column) text += list_->cellText(row, column) + u'\n';
    const int number = RecordNumberOf(list_->cellText(row, 0));
    if (number > 0 && static_cast<std::size_t>(number) < recordTexts_.size()) text += recordTexts_[number];
    std::optional<DateTime> workDate;
    if (const auto shown = ReadDayQuery(list_->cellText(row, 1))) workDate = shown->in(0);
    for (const Word& word : words) {
        if (text.contains(word.text, Qt::CaseInsensitive)) continue;
        if (!word.day || !workDate || !word.day->fits(*workDate)) return false;
    }
    return true;
}

// Every text field of every record (name, company, address, times,
// notes), read without moving the shared record.
void FindBar::loadRecordTexts() {
    recordTexts_.assign(1, QString());
    RecordStore::Shared().ReadAll([this](const RecordStore::RecordRead& read) {
        QString text;
        for (const FieldValue& value : read.values)
            if (value.kind == ValueKind::Text) text += ui::FromGbk(value.text) + u'\n';
        recordTexts_.push_back(text);
        return true;
    });
    textsStale_ = false;
}

void FindBar::showHint(const QString& text) {
    ui_->查找提示->setText(text);
    if (!text.isEmpty()) hintTimer_.start(kHintMs);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ui_->查找编辑框 || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        closeBar();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const bool backwards = key->modifiers() & Qt::ShiftModifier;
        backwards ? findPrevious() : findNext();
        return true;
    }
    return false;
}

} // namespace qs
