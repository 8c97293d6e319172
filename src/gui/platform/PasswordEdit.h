// The password box of the password dialogs.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// A one-line box for a password, named `objectName`: each character typed
// shows as "*", whatever mark the style would use.
QLineEdit* MakePasswordEdit(QWidget* parent, const QString& objectName);
