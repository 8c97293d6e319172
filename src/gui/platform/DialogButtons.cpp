// Making dialog buttons and their row.
#include "gui/platform/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QPushButton* MakeButton(QWidget* parent, const QString& objectName, const QString& caption, ButtonRole role)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    switch (role) {
    case ButtonRole::Default:
        // setDefault makes Enter press this button from anywhere in its QDialog.
        button->setDefault(true);
        break;
    case ButtonRole::Plain:
        // Turning off autoDefault keeps Enter from pressing this button even while it has the
        // focus.
        button->setAutoDefault(false);
        break;
    case ButtonRole::Cancel:
        button->setAutoDefault(false);
        // Only a QDialog parent gets reject wired to clicked; under any other parent Cancel acts
        // as a plain button.
        if (auto* dialog = qobject_cast<QDialog*>(parent))
            QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
        break;
    }
    return button;
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch comes first so that the buttons pack to the right.
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}
