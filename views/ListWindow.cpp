#include "views/ListWindow.h"

#include <QCloseEvent>

namespace qs {
namespace {
QPointer<ListWindow> openWindow;
}

void ListWindow::Open(QWidget* mainWindow) {
    auto* window = new ListWindow(mainWindow);
    window->show();
    window->FillRecordList();
}

bool ListWindow::IsOpen() { return !openWindow.isNull(); }

ListWindow* ListWindow::Current() { return openWindow.data(); }

ListWindow::ListWindow(QWidget* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("列表查看"));
    resize(599, 380);
    openWindow = this;
    if (mainWindow_) mainWindow_->hide();
}

ListWindow::~ListWindow() {
    if (mainWindow_) mainWindow_->show();
}

void ListWindow::FillRecordList() {}

int ListWindow::SelectedRecordNumber() const { return 0; }

QString ListWindow::SelectedRowText(int) const { return {}; }

void ListWindow::closeEvent(QCloseEvent* event) { event->accept(); }

} // namespace qs
