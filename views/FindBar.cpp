#include "views/FindBar.h"

#include <QKeyEvent>
#include <QShortcut>

#include "store/RecordStore.h"
#include "ui/GbkText.h"
#include "ui/ReportList.h"
#include "views/RecordNumberText.h"
#include "ui_FindBar.h"

namespace qs {
namespace {

constexpr int kHintMs = 3000;

} // namespace

FindBar::FindBar(QWidget* window, ui::ReportList* list) : QFrame(window), ui_(new Ui::FindBar), list_(list) {
    ui_->setupUi(this);
    hide();
    // Over the bottom right of the list.
    const QRect area = list->geometry();
    setGeometry(area.right() - width() - 18, area.bottom() - height() - 18, width(), height());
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

void FindBar::open() {
    // Another window may have changed a record without the list changing.
    textsStale_ = true;
    show();
    raise();
    ui_->查找编辑框->setFocus();
    ui_->查找编辑框->selectAll();
}

bool FindBar::findNext() { return find(1); }
bool FindBar::findPrevious() { return find(-1); }

bool FindBar::find(int step) {
    const QStringList words =
        ui_->查找编辑框->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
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
        // made current with its details in the header.
        list_->setSelectedRow(row);
        list_->scrollTo(list_->model()->index(row, 0));
        list_->setFocus();
        const bool passedEnd = step > 0 ? row <= selected : row >= selected && selected >= 0;
        showHint(passedEnd ? (step > 0 ? QStringLiteral("已从头找起") : QStringLiteral("已从末尾找起")) : QString());
        return true;
    }
    showHint(QStringLiteral("找不到“%1”").arg(ui_->查找编辑框->text().trimmed()));
    return false;
}

bool FindBar::rowMatches(int row, const QStringList& words) {
    if (textsStale_) loadRecordTexts();
    QString text;
    for (int column = 1; column < list_->columnCount(); ++column) text += list_->cellText(row, column) + u'\n';
    const int number = RecordNumberOf(list_->cellText(row, 0));
    if (number > 0 && static_cast<std::size_t>(number) < recordTexts_.size()) text += recordTexts_[number];
    for (const QString& word : words)
        if (!text.contains(word, Qt::CaseInsensitive)) return false;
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
        hide();
        list_->setFocus();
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
