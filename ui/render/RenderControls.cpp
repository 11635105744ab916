// qs_render_controls <folder>: draws every toolkit control and every window
// template into PNG files in <folder>, so that anyone can look at them.
// Runs on the offscreen platform unless another is chosen.
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>

#include "ui/Fonts.h"
#include "ui/ImageButton.h"
#include "ui/MenuItems.h"
#include "ui/MenuLook.h"
#include "ui/PictureBox.h"
#include "ui/PictureButton.h"
#include "ui/ReportList.h"
#include "ui/SeparatorLine.h"
#include "ui/StatusBar.h"
#include "ui/TransparentLabel.h"
#include "ui/WindowTemplate.h"
#include "ui/ProgramTitle.h"
#include "ui/skin/SkinPictures.h"

using namespace qs::ui;

namespace {

// The folder the PNG files go to. main sets it before any render function runs, and save writes
// every picture into it.
QDir output;

// Sized in pixels rather than points, so the text size does not depend on the screen's dots per
// inch.
QFont songFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Saves what `widget` shows; outside a window's mask the picture stays clear.
void save(QWidget* widget, const QString& name) {
    // Lets pending show, layout and paint events run first, so the grab sees the widget as it was
    // just set up.
    QApplication::processEvents();
    // ARGB32 gives every pixel an alpha channel, which the mask step below needs to make pixels
    // clear.
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion mask = widget->mask();
    // An empty mask means the widget has none, and the picture is kept as grabbed. Otherwise each
    // pixel is tested on its own, so the cost grows with width times height.
    if (!mask.isEmpty())
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!mask.contains(QPoint(x, y))) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    const QString path = output.filePath(name + QStringLiteral(".png"));
    // A failed write is only reported on stderr; the run goes on and main still returns 0. Each
    // path written is printed on stdout.
    if (!image.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// A plain window with the skin background, for showing one control on it.
QWidget* stage(QSize size) {
    // Top-level and owned by the caller, which deletes it after saving.
    auto* window = new QWidget;
    window->resize(size);
    SetWindowBackground(window, WindowBackgroundPicture());
    return window;
}

// Takes the normal, hot and disabled pictures. The pressed look comes from setDown, as in
// renderControls.
PictureButton* skinnedButton(QWidget* parent, const QString& caption, QRect place) {
    auto* button = new PictureButton(parent);
    button->setPictures(ButtonNormalPicture(), ButtonHotPicture(), ButtonDisabledPicture());
    button->setText(caption);
    button->setGeometry(place);
    return button;
}

TransparentLabel* label(QWidget* parent, const QString& text, QRect place) {
    // Word wrap is on for every label made here; a caller that needs one line turns it off again.
    auto* l = new TransparentLabel(text, parent);
    l->setGeometry(place);
    l->setWordWrap(true);
    return l;
}

// With whiteIsClear, white pixels of the face are drawn transparent, as the round exit pictures
// need.
ImageButton* imageButton(QWidget* parent, QRect place, const QPixmap& face, bool whiteIsClear = false) {
    auto* button = new ImageButton(parent);
    button->setGeometry(place);
    button->setNormalPicture(face);
    if (whiteIsClear) button->setTransparentColor(Qt::white);
    return button;
}

PictureBox* pictureBox(QWidget* parent, QRect place, const QPixmap& picture) {
    auto* box = new PictureBox(parent);
    box->setGeometry(place);
    box->setPicture(picture);
    return box;
}

// The red result hint with its white shadow.
void redHint(QWidget* parent, QRect place) {
    auto* hint = label(parent, QStringLiteral("添加成功！"), place);
    hint->setFont(songFont(14, true));
    hint->setTextColor(QColor(255, 0, 0));
    hint->setAlignment(Qt::AlignCenter);
    hint->setShadow(true);
}

// A window template with the program icon and the window background.
void skin(QWidget* window, WindowTemplate settings) {
    // settings is a copy, so the icon is set only for this window. The background goes on after
    // the template is applied.
    settings.icon = ProgramIcon();
    ApplyWindowTemplate(window, settings);
    SetWindowBackground(window, WindowBackgroundPicture());
}

// The main window's status bar as it reads when connected.
StatusBar* statusBar(QWidget* parent, QRect place) {
    auto* bar = new StatusBar(parent);
    bar->setGeometry(place);
    // The four parts take 130 + 150 + 150 + 175 = 605 pixels. The text is fixed sample text.
    bar->setPartWidths({130, 150, 150, 175});
    bar->setPartText(0, QStringLiteral("状态:数据库已连接"));
    bar->setPartText(1, QStringLiteral("共有: 12 条数据"));
    bar->setPartText(2, QStringLiteral("系统时间：09:05:03"));
    bar->setPartText(3, QStringLiteral("2011年7月10日 星期日"));
    return bar;
}

QLineEdit* edit(QWidget* parent, const QString& text, QRect place) {
    auto* e = new QLineEdit(text, parent);
    e->setGeometry(place);
    return e;
}

void addStrips(QWidget* window, int width, int height, const QString& title, QRect titlePlace) {
    // The title strip is 20 pixels high across the whole top. The title label and close button are
    // its children, so their places are relative to the strip. The close button sits 26 pixels
    // from the right edge, at x 573 for a 599-wide window.
    PictureBox* top = pictureBox(window, QRect(0, 0, width, 20), TitleStripPicture());
    auto* titleLabel = label(top, title, titlePlace);
    titleLabel->setFont(songFont(12, true));
    titleLabel->setTextColor(QColor(0, 0, 255));
    ImageButton* close = imageButton(top, QRect(width - 26, 3, 16, 16), CloseNormalPicture());
    close->setHotPicture(CloseHotPicture());
    // The side borders are 5 wide and start one pixel down. The bottom border runs between them,
    // from x 5 for width - 10 pixels, with its top 3 pixels above the bottom edge; for height 380
    // it covers y 377 to 381.
    pictureBox(window, QRect(0, 1, 5, height), LeftBorderPicture());
    pictureBox(window, QRect(width - 5, 1, 5, height), RightBorderPicture());
    pictureBox(window, QRect(5, height - 3, width - 10, 5), BottomBorderPicture());
}

ReportList* workLogList(QWidget* parent, QRect place, int rows) {
    auto* list = new ReportList(parent);
    list->setGeometry(place);
    list->setColumns({{"序号", 50, Qt::AlignLeft},
                      {"上班日期", 100, Qt::AlignHCenter},
                      {"上班时间", 70, Qt::AlignLeft},
                      {"下班时间", 70, Qt::AlignLeft},
                      {"加班开始", 70, Qt::AlignLeft},
                      {"加班结束", 70, Qt::AlignLeft},
                      {"工作备注", 70, Qt::AlignLeft}});
    const char* notes[] = {"整理报表", "客户来访", "设备检修", "盘点仓库"};
    for (int i = 0; i < rows; ++i) {
        // appendRow takes the row's first text and returns the row index used for the cells below.
        const int row = list->appendRow(QString::number(i + 1));
        // Column 0 is the number padded to four digits: row i = 0 gives 0001 and i = 11 gives
        // 0012.
        list->setCellText(row, 0, QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        list->setCellText(row, 1, QStringLiteral("2010年5月%1日").arg(24 + i));
        // Only one digit follows 08:0, so i % 10 keeps it to one: i = 12 shows 08:02.
        list->setCellText(row, 2, QStringLiteral("08:0%1").arg(i % 10));
        list->setCellText(row, 3, QStringLiteral("17:30"));
        // Odd rows get overtime from 18:00 to 20:30; even rows leave both overtime cells empty.
        list->setCellText(row, 4, i % 2 ? QStringLiteral("18:00") : QString());
        list->setCellText(row, 5, i % 2 ? QStringLiteral("20:30") : QString());
        // The notes cycle through the four texts, so rows 0 and 4 share one.
        list->setCellText(row, 6, QString::fromUtf8(notes[i % 4]));
    }
    return list;
}

// Each block draws one kind of control. Windows from stage are deleted at the block's end and
// stack windows go when the block closes, so no window outlives its picture.
void renderControls() {
    {
        // Leaves room for four 69-wide buttons placed 80 apart from x 8, at 8, 88, 168 and 248,
        // plus a margin.
        QWidget* window = stage({4 * 80 + 10, 40});
        const char* states[] = {"normal", "hot", "pressed", "disabled"};
        for (int i = 0; i < 4; ++i) {
            PictureButton* button = skinnedButton(window, QStringLiteral("到最前"), QRect(8 + i * 80, 8, 69, 24));
            if (i == 1) {
                // A synthetic enter event puts the second button into its hot state without a real
                // mouse.
                QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                QApplication::sendEvent(button, &enter);
            }
            if (i == 2) button->setDown(true);
            if (i == 3) button->setEnabled(false);
            // Each button is saved alone under its state name, then all four are saved together.
            save(button, QStringLiteral("picture-button-%1").arg(QString::fromLatin1(states[i])));
        }
        save(window, QStringLiteral("picture-buttons"));
        delete window;
    }
    {
        QWidget* window = stage({220, 90});
        imageButton(window, QRect(10, 10, 16, 16), CloseNormalPicture());
        imageButton(window, QRect(36, 10, 16, 16), CloseHotPicture());
        // The 72 x 72 exit faces have white around them, and the white is made clear.
        imageButton(window, QRect(62, 8, 72, 72), ExitButtonNormalPicture(), true);
        imageButton(window, QRect(140, 8, 72, 72), ExitButtonPressedPicture(), true);
        save(window, QStringLiteral("image-buttons"));
        delete window;
    }
    {
        QWidget* window = stage({260, 70});
        auto* plain = label(window, QStringLiteral("姓名：工作者"), QRect(8, 8, 120, 20));
        // This label must stay on one line, so the wrapping set by label is undone.
        plain->setWordWrap(false);
        redHint(window, QRect(8, 34, 100, 26));
        auto* big = label(window, QStringLiteral("工作者"), QRect(130, 20, 120, 24));
        big->setFont(songFont(19, true));
        big->setAlignment(Qt::AlignCenter);
        save(window, QStringLiteral("transparent-labels"));
        delete window;
    }
    {
        QWidget* window = stage({612, 60});
        pictureBox(window, QRect(0, 0, 612, 20), TitleStripPicture());
        auto* line = new SeparatorLine(window);
        // A width of 602 from x 5 leaves 5 pixels on each side of the 612-wide stage.
        line->setGeometry(5, 40, 602, 2);
        save(window, QStringLiteral("picture-box-and-separator"));
        delete window;
    }
    {
        // The bar is saved by itself; its holder is only a parent and is never saved.
        QWidget holder;
        StatusBar* bar = statusBar(&holder, QRect(0, 0, 620, 20));
        save(bar, QStringLiteral("status-bar"));
    }
    {
        QWidget window;
        window.resize(600, 300);
        ReportList* list = workLogList(&window, QRect(9, 5, 581, 290), 20);
        // The window is shown and the list given focus before a row is selected, so the picture
        // shows the list in that focused, selected state.
        window.show();
        list->setFocus();
        list->setSelectedRow(2);
        save(list, QStringLiteral("report-list"));
    }
    {
        QMainWindow window;
        // The ampersands mark F, R and H as the menus' keyboard mnemonics.
        QMenu* file = window.menuBar()->addMenu(QStringLiteral("&F.菜单"));
        SetItemHotkey(file->addAction(QStringLiteral("打开数据库")), QKeySequence(Qt::Key_F5));
        QAction* add = file->addAction(QStringLiteral("加入新记录"));
        SetItemHotkey(add, QKeySequence(Qt::CTRL | Qt::Key_W));
        // The second item is disabled so the picture shows the greyed look.
        SetItemEnabled(add, false);
        file->addSeparator();
        SetItemHotkey(file->addAction(QStringLiteral("关闭")), QKeySequence(Qt::CTRL | Qt::Key_F4));
        window.menuBar()->addMenu(QStringLiteral("&R.记录"));
        window.menuBar()->addMenu(QStringLiteral("&H.帮助"));
        ApplyMenuLook(window.menuBar());
        window.setCentralWidget(new QWidget);
        window.resize(300, 60);
        window.show();
        save(window.menuBar(), QStringLiteral("menu-bar"));
        // The File menu is opened at the corner and its first item made active, so the picture
        // shows a highlighted item. The menu is hidden again before the pop-up menu is drawn.
        file->popup(QPoint(0, 0));
        file->setActiveAction(file->actions().first());
        save(file, QStringLiteral("menu-drop-down"));
        file->hide();

        QMenu popup;
        // The three items show an empty hotkey name, no hotkey call at all, and Del.
        ShowHotkeyName(popup.addAction(QStringLiteral("查看详细")), QString());
        popup.addAction(QStringLiteral("刷新"));
        ShowHotkeyName(popup.addAction(QStringLiteral("删除所选")), QStringLiteral("Del"));
        ApplyMenuLook(&popup);
        popup.popup(QPoint(0, 0));
        save(&popup, QStringLiteral("menu-pop-up"));
    }
}

void renderSplash() {
    QWidget window;
    // skin gives the splash the program icon and the window background along with its template.
    skin(&window, windows::Splash());
    pictureBox(&window, QRect(24, 40, 48, 48), ProgramIcon().pixmap(48, 48));
    auto* title = label(&window, QStringLiteral("青松记事簿"), QRect(90, 44, 220, 32));
    title->setFont(songFont(24, true));
    title->setTextColor(QColor(0, 64, 160));
    title->setShadow(true);
    label(&window, QStringLiteral("正在启动，请稍候……"), QRect(90, 96, 220, 20));
    window.show();
    save(&window, QStringLiteral("window-splash"));
}

void renderLogin() {
    QWidget window;
    // The login window has its own background, so it calls ApplyWindowTemplate and
    // SetWindowBackground directly instead of skin. It therefore gets no program icon here.
    ApplyWindowTemplate(&window, windows::Login());
    SetWindowBackground(&window, LoginBackgroundPicture());
    QLineEdit* user = edit(&window, QStringLiteral("admin"), QRect(89, 45, 99, 23));
    // The family name passes through ResolvedFontFamily before use, then is set to 21 pixels bold.
    QFont userFont(ResolvedFontFamily(QStringLiteral("楷体_GB2312")));
    userFont.setPixelSize(21);
    userFont.setBold(true);
    user->setFont(userFont);
    user->setStyleSheet(QStringLiteral("color: rgb(144, 0, 255); background: rgb(236, 236, 236);"));
    QLineEdit* password = edit(&window, QStringLiteral("secret"), QRect(89, 91, 100, 23));
    password->setEchoMode(QLineEdit::Password);
    password->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255); background: rgb(236, 236, 236);"));
    skinnedButton(&window, QStringLiteral("登  录"), QRect(216, 45, 69, 24));
    skinnedButton(&window, QStringLiteral("退  出"), QRect(216, 91, 69, 24));
    window.show();
    save(&window, QStringLiteral("window-login"));
}

void renderAccount() {
    QWidget window;
    ApplyWindowTemplate(&window, windows::Account());
    SetWindowBackground(&window, WindowBackgroundPicture());
    window.setWindowTitle(QStringLiteral("用户密码设置"));
    label(&window, QStringLiteral("用户名："), QRect(32, 16, 64, 20));
    label(&window, QStringLiteral("密码："), QRect(32, 56, 64, 20));
    edit(&window, QString(), QRect(105, 16, 104, 20));
    edit(&window, QString(), QRect(105, 56, 104, 20))->setEchoMode(QLineEdit::Password);
    // A red asterisk goes beside each of the two fields, at y 16 and y 56.
    for (int top : {16, 56}) label(&window, QStringLiteral("*"), QRect(224, top, 24, 20))->setTextColor(Qt::red);
    skinnedButton(&window, QStringLiteral("确 认"), QRect(50, 92, 69, 24))->setFont(songFont(14, true));
    skinnedButton(&window, QStringLiteral("取 消"), QRect(184, 92, 69, 24))->setFont(songFont(14, true));
    window.show();
    save(&window, QStringLiteral("window-account"));
}

// Shared by the main window and the detail body; top is the y from which every row is placed.
void addRecordControls(QWidget* window, int top) {
    const int y = top;
    // Each label sits 2 pixels below its edit's top and is 16 high against 20, so the text lines
    // up with the field's text.
    label(window, QStringLiteral("姓名："), QRect(8, y + 2, 80, 16));
    edit(window, QStringLiteral("工作者"), QRect(79, y, 64, 20));
    label(window, QStringLiteral("公司名称："), QRect(150, y + 2, 57, 16));
    edit(window, QStringLiteral("青松公司"), QRect(210, y, 176, 20));
    label(window, QStringLiteral("入厂时间："), QRect(396, y + 2, 68, 16));
    // Both date fields open a calendar when clicked.
    auto* joined = new QDateEdit(QDate(2009, 3, 2), window);
    joined->setCalendarPopup(true);
    joined->setGeometry(460, y, 132, 20);
    label(window, QStringLiteral("公司地址："), QRect(8, y + 26, 80, 16));
    edit(window, QStringLiteral("某市某路 18 号"), QRect(79, y + 24, 513, 20));
    (new SeparatorLine(window))->setGeometry(-8, y + 51, 612, 2);
    auto* day = new QDateEdit(QDate(2010, 5, 24), window);
    day->setCalendarPopup(true);
    day->setGeometry(79, y + 71, 110, 20);
    label(window, QStringLiteral("上班时间："), QRect(202, y + 61, 80, 16));
    edit(window, QStringLiteral("08:00"), QRect(266, y + 59, 120, 20));
    label(window, QStringLiteral("下班时间："), QRect(202, y + 85, 80, 16));
    edit(window, QStringLiteral("17:30"), QRect(266, y + 83, 120, 20));
    label(window, QStringLiteral("加班开始："), QRect(396, y + 61, 80, 16));
    edit(window, QString(), QRect(460, y + 59, 132, 20));
    label(window, QStringLiteral("加班结束："), QRect(396, y + 85, 80, 16));
    edit(window, QString(), QRect(460, y + 83, 132, 20));
    label(window, QStringLiteral("工作备注："), QRect(8, y + 111, 80, 16))->setFont(songFont(14, true));
    // The vertical scroll bar is always on, so it is drawn even for this short note.
    auto* notes = new QTextEdit(window);
    notes->setGeometry(79, y + 111, 308, 200);
    notes->setPlainText(QStringLiteral("整理月度报表，下午客户来访。"));
    notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void renderMain() {
    QMainWindow window;
    WindowTemplate settings = windows::Main();
    // The main template's size is replaced by 612 x 455 and the icon is set on the copy before it
    // is applied.
    settings.size = {612, 455};
    settings.icon = ProgramIcon();
    ApplyWindowTemplate(&window, settings);
    // The title is the wide program title plus a date given as fixed text.
    window.setWindowTitle(WideProgramTitle() + QStringLiteral(" [今天是：2011年7月10日 星期日]"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&F.菜单"));
    file->addAction(QStringLiteral("打开数据库"));
    window.menuBar()->addMenu(QStringLiteral("&R.记录"));
    window.menuBar()->addMenu(QStringLiteral("&H.帮助"));
    ApplyMenuLook(window.menuBar());
    // The record controls go on a central widget with its own background, below the menu bar.
    auto* client = new QWidget;
    window.setCentralWidget(client);
    SetWindowBackground(client, WindowBackgroundPicture());
    addRecordControls(client, 9);
    skinnedButton(client, QStringLiteral("打开列表"), QRect(4, 179, 69, 24));
    redHint(client, QRect(4, 333, 76, 26));
    (new SeparatorLine(client))->setGeometry(-8, 378, 612, 2);
    const char* captions[] = {"到最前", "上一条", "下一条", "到最后", "添加", "修改", "删除"};
    const int lefts[] = {5, 83, 161, 241, 360, 440, 520};
    for (int i = 0; i < 7; ++i) {
        PictureButton* b = skinnedButton(client, QString::fromUtf8(captions[i]), QRect(lefts[i], 385, 69, 24));
        // The first two buttons are disabled and the fifth one (添加) is hidden; the others stay
        // enabled and visible.
        if (i < 2) b->setEnabled(false);
        if (i == 4) b->hide();
    }
    // The bar starts at x -5 and is 620 wide, so it overhangs both sides of the 612-wide client.
    statusBar(client, QRect(-5, 415, 620, 20));
    window.show();
    save(&window, QStringLiteral("window-main"));
}

void renderList() {
    QWidget window;
    skin(&window, windows::List());
    // The strips take the size as given, 599 x 380, so their borders meet the window's edges only
    // if that matches the window.
    addStrips(&window, 599, 380, QStringLiteral("列表查看 -- ") + ProgramTitle(), QRect(15, 2, 265, 19));
    label(&window, QStringLiteral("姓名："), QRect(19, 41, 80, 16));
    auto* name = label(&window, QStringLiteral("工作者"), QRect(52, 37, 80, 24));
    name->setFont(songFont(19, true));
    name->setAlignment(Qt::AlignCenter);
    label(&window, QStringLiteral("公司名称："), QRect(142, 29, 57, 16));
    edit(&window, QStringLiteral("公司的名称"), QRect(203, 26, 176, 20));
    label(&window, QStringLiteral("公司地址："), QRect(142, 54, 80, 16));
    edit(&window, QStringLiteral("公司的地址"), QRect(203, 53, 387, 20));
    label(&window, QStringLiteral("入厂时间："), QRect(394, 27, 80, 16));
    label(&window, QStringLiteral("进入公司的时间"), QRect(459, 24, 96, 24));
    // Fourteen rows start at y 80, below the header fields. Row 1 is selected only after the
    // window is shown and the list focused.
    ReportList* list = workLogList(&window, QRect(9, 80, 581, 295), 14);
    window.show();
    list->setFocus();
    list->setSelectedRow(1);
    save(&window, QStringLiteral("window-list"));
}

void renderDetail() {
    QWidget window;
    skin(&window, windows::Detail());
    addStrips(&window, 612, 488, QStringLiteral("记录 0002 -- 2010年5月25日"), QRect(11, 1, 573, 19));
    // The record controls sit in a 599 x 380 child at (13, 42), so addRecordControls uses the same
    // coordinates as in the main window.
    auto* body = new QWidget(&window);
    body->setGeometry(13, 42, 599, 380);
    addRecordControls(body, 9);
    // Here the exit button gets both faces, while the stage in renderControls shows each face as a
    // separate button.
    imageButton(&window, QRect(504, 336, 72, 72), ExitButtonNormalPicture(), true)
        ->setPressedPicture(ExitButtonPressedPicture());
    (new SeparatorLine(&window))->setGeometry(5, 420, 602, 2);
    const char* captions[] = {"到最前", "上一条", "下一条", "到最后", "修改", "删除"};
    const int lefts[] = {18, 99, 180, 261, 441, 522};
    // Six buttons sit at y 433, below the separator at y 420.
    for (int i = 0; i < 6; ++i) skinnedButton(&window, QString::fromUtf8(captions[i]), QRect(lefts[i], 433, 69, 24));
    window.show();
    save(&window, QStringLiteral("window-detail"));
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is accepted. Anything else prints the usage and
    // exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder for the PNG files>\n", argv[0]);
        return 2;
    }
    // With overwrite 0, an existing QT_QPA_PLATFORM wins. It must be set before QApplication is
    // made, since the platform is chosen then.
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    QApplication application(argc, argv);
    // The font substitutions and default font are set before any widget is made, so every picture
    // uses them.
    InstallFontSubstitutions();
    UseDefaultGuiFont();
    output = QDir(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") makes the folder and any missing parents. If that fails, nothing is drawn and
    // the exit code is 1.
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make the folder %s\n", argv[1]);
        return 1;
    }
    // The renders run in a fixed order, each with its own windows, and all of them write into
    // output.
    renderControls();
    renderSplash();
    renderLogin();
    renderAccount();
    renderMain();
    renderList();
    renderDetail();
    return 0;
}
