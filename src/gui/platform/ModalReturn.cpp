// The keyboard given back when a modal dialog closes.
#include "gui/platform/ModalReturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class ModalReturn : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType())
            Returned(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void Returned(const QWidget* closed)
    {
        if (!closed->isWindow() || closed->windowModality() == Qt::NonModal)
            return;
        // The dialog has left the platform's modal stack before its hide event.
        QWidget* back = QApplication::activeModalWidget();
        if (!back && closed->parentWidget())
            back = closed->parentWidget()->window();
        // A minimized window stays so: activation may restore it.
        if (back && back != closed && back->isVisible() && !back->isMinimized() && !back->isActiveWindow())
            back->activateWindow();
    }
};

} // namespace

void ReturnKeyboardAfterDialogs(QObject* owner)
{
    qApp->installEventFilter(new ModalReturn(owner));
}
