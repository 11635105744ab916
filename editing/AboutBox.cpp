/*
 * Shows one OK information box titled 关于软件, holding the program title and, on a new line, the
 * author credit.
 */
#include "editing/AboutBox.h"

#include "ui/ProgramTitle.h"
#include "store/ProgramConstants.h"
#include "ui/MessageBox.h"

namespace qs {

void ShowAboutBox() {
    ui::ShowMessageBox(ui::ProgramTitle() + QStringLiteral("\r\n作者：") + QString::fromUtf8(kCreditText),
                       QStringLiteral("关于软件"), ui::Buttons::Ok, ui::Icon::Information);
}

} // namespace qs
