// The push buttons of dialogs and the row of buttons at a dialog's foot.
#pragma once

#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

// How a dialog's push button answers the Enter key and, for Cancel, closes
// the dialog.
enum class ButtonRole
{
    Default, // the dialog's default button: Enter presses it
    Plain, // Enter never presses it, even when it has the focus
    Cancel, // plain, and rejects the dialog it belongs to
};

// A push button named `objectName` on `parent`. A Cancel button is connected
// to QDialog::reject when `parent` is a dialog.
QPushButton* MakeButton(QWidget* parent, const QString& objectName, const QString& caption, ButtonRole role);

// The row of buttons at the foot of a dialog: a stretch first, so the
// buttons keep to the right.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons);
