#pragma once

// Shared by the import and export window tests.

#include "gui/dialogs/exchange/ProgressFrm.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QWindow>

#include <functional>

// Notes the progress window of a run: the bar's value when it shows and each
// value it takes, and whether the run's own dialog stayed hidden meanwhile.
class ProgressWatcher : public QObject
{
public:
    // `dialog` answers the run's dialog (its global), or null when it is gone.
    explicit ProgressWatcher(std::function<const QWidget*()> dialog)
        : m_dialog(std::move(dialog))
    {
        qApp->installEventFilter(this);
    }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }

    QList<int> values;
    bool dialogHidden = true;
    const QWindow* stackedAbove = nullptr; // the window the progress window was kept above

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* progress = qobject_cast<TfrmProgress*>(object);
        if (progress && event->type() == QEvent::Show) {
            values << progress->m_pbHandle->value();
            stackedAbove = progress->windowHandle()->transientParent();
            connect(progress->m_pbHandle, &QProgressBar::valueChanged, this, [this](int value) {
                values << value;
                const QWidget* dialog = m_dialog();
                dialogHidden = dialogHidden && dialog && !dialog->isVisible();
            });
        }
        return false;
    }

private:
    std::function<const QWidget*()> m_dialog;
};
