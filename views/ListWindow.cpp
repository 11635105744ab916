#include "views/ListWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

#include "backup/AutomaticBackups.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/GbkText.h"
#include "ui/MenuItems.h"
#include "ui/MenuLook.h"
#include "ui/MessageBox.h"
#include "ui/WindowTemplate.h"
#include "ui/effects/WindowEffects.h"
#include "ui/skin/SkinPictures.h"
#include "views/CheckedField.h"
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

// The day fields of one record as a row: number, work date, the four times
// and the notes. Nothing after a FatalStop.
std::optional<std::vector<QString>> readRow(RecordStore& store) {
    using namespace worklog;
    const int number = store.RecordNumber();
    const auto workDate = ReadCheckedField(store, kWorkDate, ValueKind::DateTime);
    if (!workDate) return std::nullopt;
    std::vector<QString> row{RecordNumberText(number), ui::FromGbk(DateTimeToText(workDate->dateTime))};
    row.reserve(7);
    for (const std::string* field : {&kClockIn, &kClockOut, &kOvertimeStart, &kOvertimeEnd, &kNotes}) {
        const auto text = ReadCheckedField(store, *field, ValueKind::Text);
        if (!text) return std::nullopt;
        row.push_back(ui::FromGbk(text->text));
    }
    return row;
}

} // namespace

void ListWindow::Open(QWidget* mainWindow) {
    if (ListWindow* existing = Current()) {
        existing->raise();
        existing->activateWindow();
        return;
    }
    auto* window = new ListWindow(mainWindow);
    if (window->reveal()) window->FillRecordList();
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
    ui_->列表窗口标题->setText(ui_->列表窗口标题->text() + QStringLiteral("青松记事簿 V1.1"));
    giveCreationPictures();
}

ListWindow::~ListWindow() {
    openWindow = nullptr;
    // The main window comes back as the list goes. The fade lets events run,
    // so the list leaves the screen (and the keyboard) first, and its
    // controls stay usable until the fade is over.
    hide();
    if (mainWindow_ && !QCoreApplication::closingDown()) ui::FadeWindow(mainWindow_.data(), 20, false);
    delete ui_;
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
    std::vector<std::vector<QString>> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        auto row = readRow(store);
        if (!row) return;
        rows.push_back(std::move(*row));
        store.Skip();
    }
    ui_->超级列表框1->appendRows(std::move(rows));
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
    store.GoTo(RecordNumberOf(ui_->超级列表框1->cellText(row, 0)));
    const auto name = ReadCheckedText(store, kName);
    if (!name) return;
    const auto companyName = ReadCheckedText(store, kCompanyName);
    if (!companyName) return;
    const auto companyAddress = ReadCheckedText(store, kCompanyAddress);
    if (!companyAddress) return;
    const auto dateJoined = ReadCheckedDateText(store, kDateJoined);
    if (!dateJoined) return;
    ui_->姓名->setText(*name);
    ui_->公司名称编辑框->setText(*companyName);
    ui_->公司地址编辑框->setText(*companyAddress);
    ui_->入厂时间->setText(*dateJoined);
}

void ListWindow::popUpMenu() {
    if (SelectedRowText(0).isEmpty()) return;
    popupMenu_->popup(QCursor::pos());
}

void ListWindow::viewDetailOfSelectedRow() {
    if (!SelectedRowText(0).isEmpty()) viewDetail();
}

void ListWindow::viewDetail() { DetailWindow::Run(this); }

void ListWindow::deleteSelected() {
    const ui::Answer answer = ui::OwnedMessageBox(this, QStringLiteral("确认删除此条数据内容吗？"),
                                                  QStringLiteral("删除信息"), ui::Buttons::OkCancel);
    if (answer != ui::Answer::Ok) return;
    backup::BeforeDestructiveChange();
    RecordStore& store = RecordStore::Shared();
    // The selected row's own record, whatever moved the cursor meanwhile.
    if (const int number = SelectedRecordNumber(); number > 0) store.GoTo(number);
    store.Delete();
    store.PurgeDeleted();
    FillRecordList();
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
