// The password box of the password dialogs.

#include "gui/platform/PasswordEdit.h"

#include <QLineEdit>

QLineEdit* MakePasswordEdit(QWidget* parent, const QString& objectName)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setEchoMode(QLineEdit::Password);
    // 42 is "*"; the styles of the desktop draw a bullet of their own.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return edit;
}
