#include "editing/AboutBox.h"

#include "store/ProgramConstants.h"
#include "ui/MessageBox.h"

namespace qs {

void ShowAboutBox() {
    ui::ShowMessageBox(QStringLiteral("青松记事簿 V1.1\r\n作者：") + QString::fromUtf8(kCreditText),
                       QStringLiteral("关于软件"), ui::Buttons::Ok, ui::Icon::Information);
}

} // namespace qs
