#include "views/ListWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "backup/AutomaticBackups.h"
#include "editing/RecordEditor.h"
#include "editing/StoreFailure.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"
#include "editing/DamagedRecord.h"
#include "ui/GbkText.h"
#include "ui/MenuItems.h"
#include "ui/MenuLook.h"
#include "ui/MessageBox.h"
#include "ui/ProgramEnd.h"
#include "ui/ProgramTitle.h"
#include "ui/WindowTemplate.h"
#include "ui/effects/WindowEffects.h"
#include "ui/skin/SkinPictures.h"
#include "editing/CheckedField.h"
#include "views/DetailWindow.h"
#include "views/FindBar.h"
#include "views/RecordNumberText.h"
#include "ui_ListWindow.h"

namespace qs {
namespace {

QPointer<ListWindow> openWindow;

const QString kViewDetail = QStringLiteral("查看详细");
const QString kRefresh = QStringLiteral("刷新");
const QString kDeleteSelected = QStringLiteral("删除所选");

// Where the list's columns come from in the current file, looked up once
// per fill: the work date, then the four times and the notes.
struct ListFields {
    std::optional<RecordStore::FieldPosition> workDate;
    std::array<std::optional<RecordStore::FieldPosition>, 5> texts;

    explicit ListFields(const RecordStore& store) : workDate(store.FindField(worklog::kWorkDate)) {
        using namespace worklog;
        const std::string* names[] = {&kClockIn, &kClockOut, &kOvertimeStart, &kOvertimeEnd, &kNotes};
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = store.FindField(*names[i]);
    }

    // Every reader checks a value's kind against what it shows and stops the
    // program when they differ; a missing text field reads as a zero text.
    bool kindsFit() const {
        if (!workDate || workDate->type != FieldType::DateTime) return false;
        return std::all_of(texts.begin(), texts.end(),
                           [](const auto& field) { return !field || field->type == FieldType::Text; });
    }
};

// Adds a GBK text to the row as one cell, decoded straight into it.
void appendGbk(ui::PackedRowBuilder& row, std::string_view gbk) {
    row.endCell(static_cast<qsizetype>(GbkToUtf16(gbk, row.beginCell(static_cast<qsizetype>(gbk.size())))));
}

// One record as a row: number, work date, the four times and the notes. A
// damaged record shows its number, "记录已损坏" in place of the date and
// empty texts; any other record that cannot be read, the zero date.
void buildRow(const RecordStore::RecordInPlace& read, const ListFields& fields, ui::PackedRowBuilder& row) {
    row.clear();
    row.append(RecordNumberText(read.recordNumber));
    if (read.code == err::kRecordReadFailed) {
        row.append(DamagedRowText());
        for (std::size_t i = 0; i < fields.texts.size(); ++i) appendGbk(row, "");
        return;
    }
    appendGbk(row, DateTimeToText(read.dateTime(fields.workDate->index)));
    for (const auto& field : fields.texts) appendGbk(row, field ? read.text(field->index) : "");
}

// The name's font as designed, and the smallest it gives way to: the size
// of the window's other texts.
constexpr int kNamePixels = 19;
constexpr int kSmallestNamePixels = 12;
const QRect kNamePlace(52, 37, 80, 24);

QString nameStyle(int pixels) { return QStringLiteral("font: bold %1px \"宋体\";").arg(pixels); }

} // namespace

// A name that fits the label shows as designed. A wider one takes the room
// the header has for it, from the end of its caption to the next caption,
// in the largest font down to the window's text size that holds it whole;
// only a name that even the smallest does not hold is cut short with "…",
// the whole name then in the label's tooltip.
void ListWindow::showName(const QString& name) {
    QLabel* label = ui_->姓名;
    label->setGeometry(kNamePlace);
    label->setStyleSheet(nameStyle(kNamePixels));
    label->ensurePolished();
    QFont font = label->font();
    const int designRoom = label->contentsRect().width();
    if (QFontMetrics(font).horizontalAdvance(name) <= designRoom) {
        label->setText(name);
        label->setToolTip({});
        return;
    }
    const QLabel* caption = ui_->姓名标签;
    const int left = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()) + 1;
    const int right = ui_->公司名称标签->x() - 2;
    label->setGeometry(left, kNamePlace.y(), right - left, kNamePlace.height());
    const int room = label->width() - (kNamePlace.width() - designRoom);
    int pixels = kNamePixels;
    for (; pixels > kSmallestNamePixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(name) <= room) break;
    }
    font.setPixelSize(pixels);
    label->setStyleSheet(nameStyle(pixels));
    const QString shown = QFontMetrics(font).elidedText(name, Qt::ElideRight, room);
    label->setText(shown);
    label->setToolTip(shown == name ? QString() : name);
}

namespace {

// A box shows a record's text from its beginning, whatever its length.
void showFromStart(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setCursorPosition(0);
}

} // namespace

ListWindow* ListWindow::Open(QWidget* mainWindow) {
    if (ListWindow* existing = Current()) {
        existing->raise();
        existing->activateWindow();
        return existing;
    }
    auto* window = new ListWindow(mainWindow);
    if (!window->reveal()) return nullptr;
    window->FillRecordList();
    return window;
}

bool ListWindow::IsOpen() { return !openWindow.isNull(); }

ListWindow* ListWindow::Current() { return openWindow.data(); }

ListWindow::ListWindow(QWidget* mainWindow)
    : QWidget(nullptr), ui_(new Ui::ListWindow), popupMenu_(nullptr), mainWindow_(mainWindow) {
    ui_->setupUi(this);
    ui::ApplyWindowTemplate(this, ui::windows::List());
    setUpColumns();
    buildPopupMenu();
    connectHandlers();
    new FindBar(this, ui_->超级列表框1);
    openWindow = this;

    if (mainWindow_) mainWindow_->hide();
    ui_->列表窗口标题->setText(ui_->列表窗口标题->text() + ui::ProgramTitle());
    giveCreationPictures();
}

ListWindow::~ListWindow() {
    openWindow = nullptr;
    leaveCursorOnChosenRecord();
    // The main window comes back as the list goes. The fade lets events run,
    // so the list leaves the screen (and the keyboard) first, and its
    // controls stay usable until the fade is over.
    hide();
    if (mainWindow_ && !QCoreApplication::closingDown()) ui::FadeWindow(mainWindow_.data(), 20, false);
}

void ListWindow::leaveCursorOnChosenRecord() {
    RecordStore& store = RecordStore::Shared();
    if (chosenRecord_ > 0 && chosenRecord_ <= store.RecordCount()) store.GoTo(chosenRecord_);
}

void ListWindow::setUpColumns() {
    ui_->超级列表框1->setColumns({
        {QStringLiteral("序号"), 50, Qt::AlignLeft},
        {QStringLiteral("上班日期"), 100, Qt::AlignHCenter},
        {QStringLiteral("上班时间"), 70, Qt::AlignLeft},
        {QStringLiteral("下班时间"), 70, Qt::AlignLeft},
        {QStringLiteral("加班开始"), 70, Qt::AlignLeft},
        {QStringLiteral("加班结束"), 70, Qt::AlignLeft},
        {QStringLiteral("工作备注"), 70, Qt::AlignLeft},
    });
}

void ListWindow::buildPopupMenu() {
    popupMenu_ = new QMenu(QStringLiteral("右键菜单"), this);
    popupMenu_->addAction(kViewDetail, this, &ListWindow::viewDetail);
    popupMenu_->addAction(kRefresh, this, &ListWindow::FillRecordList);
    QAction* deleteItem = popupMenu_->addAction(kDeleteSelected, this, &ListWindow::deleteSelected);
    // Shown only: the menu is never on a menu bar, so Del is no accelerator.
    ui::ShowHotkeyName(deleteItem, QStringLiteral("Del"));
    ui::ApplyMenuLook(popupMenu_);
}

void ListWindow::connectHandlers() {
    ui::ReportList* list = ui_->超级列表框1;
    connect(list, &ui::ReportList::focusedRowChanged, this, &ListWindow::showFocusedRecord);
    connect(list, &ui::ReportList::rightClicked, this, &ListWindow::popUpMenu);
    connect(list, &ui::ReportList::doubleClicked, this, &ListWindow::viewDetailOfSelectedRow);
    connect(ui_->图形按钮1, &QAbstractButton::clicked, this, &QWidget::close);
}

void ListWindow::giveCreationPictures() {
    ui::SetWindowBackground(this, ui::WindowBackgroundPicture());
    setWindowIcon(ui::ProgramIcon());
    ui_->图片框1->setPicture(ui::TitleStripPicture());
    ui_->图片框3->setPicture(ui::LeftBorderPicture());
    ui_->图片框4->setPicture(ui::RightBorderPicture());
    ui_->图片框5->setPicture(ui::BottomBorderPicture());
    ui_->图形按钮1->setNormalPicture(ui::CloseNormalPicture());
    ui_->图形按钮1->setHotPicture(ui::CloseHotPicture());
    ui_->图形按钮1->setPressedPicture(ui::CloseHotPicture());
}

// False when the window was closed while it grew (the program then ends).
bool ListWindow::reveal() {
    QPointer<ListWindow> self(this);
    ui::RevealWindow(this, 25, 6);
    return !self.isNull() && !sliding_;
}

void ListWindow::FillRecordList() {
    RecordStore& store = RecordStore::Shared();
    const int count = store.RecordCount();
    store.GoFirst();
    ui_->超级列表框1->clear();
    const ListFields fields(store);
    if (count > 0 && !fields.kindsFit()) return ui::FatalStop();
    ui::PackedRows rows;
    rows.reserve(count);
    ui::PackedRowBuilder row;
    store.ReadAllInPlace([&](const RecordStore::RecordInPlace& read) {
        buildRow(read, fields, row);
        rows.append(row);
        return true;
    });
    ui_->超级列表框1->appendPackedRows(std::move(rows));
    store.Skip(count);
}

void ListWindow::ShowChangeFromOutside() {
    if (ListWindow* list = Current()) list->fillKeepingChoice();
    if (DetailWindow* detail = DetailWindow::Current()) detail->ShowOwnRecordAgain();
}

// Row k holds record k + 1: the row chosen before the fill is chosen again,
// which also makes its record the current one again.
void ListWindow::fillKeepingChoice() {
    const int chosen = SelectedRecordNumber();
    FillRecordList();
    if (chosen > 0) ui_->超级列表框1->setSelectedRow(chosen - 1);
}

int ListWindow::SelectedRecordNumber() const { return RecordNumberOf(SelectedRowText(0)); }

QString ListWindow::SelectedRowText(int column) const {
    const ui::ReportList* list = ui_->超级列表框1;
    return list->cellText(list->selectedRow(), column);
}

QAction* ListWindow::menuItem(const QString& caption) const { return ui::FindMenuItem(popupMenu_, caption); }

// The focused row's record becomes the current record, and its personal
// details show in the header.
void ListWindow::showFocusedRecord(int row) {
    using namespace worklog;
    RecordStore& store = RecordStore::Shared();
    chosenRecord_ = RecordNumberOf(ui_->超级列表框1->cellText(row, 0));
    store.GoTo(chosenRecord_);
    const auto name = ReadCheckedText(store, kName);
    if (!name) return;
    const auto companyName = ReadCheckedText(store, kCompanyName);
    if (!companyName) return;
    const auto companyAddress = ReadCheckedText(store, kCompanyAddress);
    if (!companyAddress) return;
    const auto dateJoined = ReadCheckedDateText(store, kDateJoined);
    if (!dateJoined) return;
    if (LastErrorCode() == err::kRecordReadFailed) {
        showName(QStringLiteral("已损坏"));
        ui_->公司名称编辑框->clear();
        ui_->公司地址编辑框->clear();
        ui_->入厂时间->clear();
        return;
    }
    showName(*name);
    showFromStart(ui_->公司名称编辑框, *companyName);
    showFromStart(ui_->公司地址编辑框, *companyAddress);
    ui_->入厂时间->setText(*dateJoined);
}

void ListWindow::popUpMenu() {
    if (SelectedRowText(0).isEmpty()) return;
    popupMenu_->popup(QCursor::pos());
}

void ListWindow::viewDetailOfSelectedRow() {
    if (!SelectedRowText(0).isEmpty()) viewDetail();
}

// The list rebuilds its rows when the detail window is gone, if the list
// itself is still there, with the row that opened it chosen again.
void ListWindow::viewDetail() {
    const QPointer<ListWindow> list(this);
    DetailWindow::Run(SelectedRecordNumber(), [list] {
        if (list) list->fillKeepingChoice();
    });
    // The detail window is gone: the keyboard comes back here.
    if (list) ui::GiveKeyboardBack(list);
}

void ListWindow::deleteSelected() {
    const ui::Answer answer = ui::OwnedMessageBox(this, QStringLiteral("确认删除此条数据内容吗？"),
                                                  QStringLiteral("删除信息"), ui::Buttons::OkCancel);
    if (answer != ui::Answer::Ok) return;
    backup::BeforeDestructiveChange();
    RecordStore& store = RecordStore::Shared();
    // The selected row's own record, whatever moved the cursor meanwhile.
    if (const int number = SelectedRecordNumber(); number > 0) store.GoTo(number);
    // A refused delete is told as the main window tells it, once the list
    // shows what is left (the text first: the refill sets the last error).
    const QString failure = DeleteCurrentRecord(store) ? QString() : FailureWithMessage(QStringLiteral("删除失败！"));
    // The chosen record is gone: the main window comes back on its own.
    if (failure.isEmpty()) chosenRecord_ = 0;
    FillRecordList();
    if (!failure.isEmpty()) ui::ShowMessageBox(failure, {}, ui::Buttons::Ok, ui::Icon::Exclamation);
}

// A close request is never refused: the window slides up and out of the
// screen and is destroyed at the end of the slide.
void ListWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (sliding_) return;
    sliding_ = true;
    ui::SlideWindow(this, 25, 2, false);
}

} // namespace qs
