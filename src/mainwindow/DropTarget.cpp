#include "mainwindow/DropTarget.h"

#include "mainwindow/MainFrm.h"
#include "platform/CodePage.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QMimeData>

namespace {

const QString kTextFormat = QStringLiteral("text/plain");

} // namespace

CDropTarget::CDropTarget(QAbstractScrollArea* window)
    : QObject(window->viewport())
    , m_hWindow(window)
{ }

int CDropTarget::AddRef()
{
    return ++m_nRefs;
}

int CDropTarget::Release()
{
    const int refs = --m_nRefs;
    if (refs == 0)
        delete this;
    return refs;
}

bool CDropTarget::eventFilter(QObject* /*watched*/, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // A drag that started in this program is the list's own.
        if (static_cast<QDropEvent*>(event)->source())
            return false;
        if (event->type() == QEvent::DragEnter)
            DragEnter(static_cast<QDragEnterEvent*>(event));
        else if (event->type() == QEvent::DragMove)
            DragOver(static_cast<QDragMoveEvent*>(event));
        else
            Drop(static_cast<QDropEvent*>(event));
        return true;
    default:
        // A drag leaving needs nothing here, and the list still sees it.
        return false;
    }
}

void CDropTarget::DragEnter(QDragEnterEvent* event)
{
    m_bAccept = OffersText(event->mimeData());
    ReportEffect(event);
    if (m_bAccept)
        m_hWindow->setFocus();
}

void CDropTarget::DragOver(QDragMoveEvent* event)
{
    // Chosen again at every move: Ctrl or Shift may have changed.
    ReportEffect(event);
}

void CDropTarget::Drop(QDropEvent* event)
{
    if (!m_bAccept) {
        ReportEffect(event);
        return;
    }
    // The dialog is modal: the registration may end while it shows, and the
    // target must outlive this drop.
    AddRef();
    DeliverText(event->mimeData());
    ReportEffect(event);
    Release();
}

bool CDropTarget::OffersText(const QMimeData* data)
{
    return data && data->hasFormat(kTextFormat);
}

Qt::DropAction CDropTarget::ChooseDropEffect(Qt::KeyboardModifiers keyState, Qt::DropActions allowed)
{
    if (keyState & Qt::ControlModifier) {
        if (allowed & Qt::CopyAction)
            return Qt::CopyAction;
    } else if (keyState & Qt::ShiftModifier) {
        if (allowed & Qt::MoveAction)
            return Qt::MoveAction;
    }
    if (allowed & Qt::MoveAction)
        return Qt::MoveAction;
    if (allowed & Qt::CopyAction)
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

// Tells the source what a drop would do here; nothing shows the no-drop
// pointer unless the data offers text.
void CDropTarget::ReportEffect(QDropEvent* event) const
{
    const Qt::DropAction effect
        = m_bAccept ? ChooseDropEffect(event->modifiers(), event->possibleActions()) : Qt::IgnoreAction;
    event->setDropAction(effect);
    event->setAccepted(effect != Qt::IgnoreAction);
}

// The text goes on as narrow text in the system code page, up to its first
// zero character, as the dialog's callers hand addresses on.
void CDropTarget::DeliverText(const QMimeData* data)
{
    if (!OffersText(data) || !frmMain)
        return;
    const std::string text = ToAnsi(data->text());
    frmMain->NewURLWithAddress(text.c_str());
}

void RegisterDropTarget(QAbstractScrollArea* window, CDropTarget** target)
{
    auto* dropTarget = new CDropTarget(window);
    window->viewport()->setAcceptDrops(true);
    window->viewport()->installEventFilter(dropTarget);
    *target = dropTarget;
}

void RevokeDropTarget(QAbstractScrollArea* window, CDropTarget* target)
{
    if (!target)
        return;
    window->viewport()->removeEventFilter(target);
    target->Release();
}
