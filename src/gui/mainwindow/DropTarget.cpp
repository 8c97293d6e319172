// Text dragged from other programs and dropped on the window becomes a new URL item.
#include "gui/mainwindow/DropTarget.h"

#include "core/platform/CodePage.h"
#include "gui/mainwindow/MainFrm.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

const QString kTextFormat = QStringLiteral("text/plain");

// A file manager's drag lists local files; Qt offers their paths as text as
// well, but they are files, not text for an address.
bool listsLocalFiles(const QMimeData* data)
{
    if (!data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty()
        && std::all_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

CDropTarget::CDropTarget(QAbstractScrollArea* window, DropTextHandler deliver)
    : QObject(window->viewport())
    , m_hWindow(window)
    , m_deliver(std::move(deliver))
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
    const QEvent::Type type = event->type();
    // A drag leaving needs nothing here, and the list still sees it.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // A drag that started in this program is one of the window's own moves.
    auto* drop = static_cast<QDropEvent*>(event);
    if (drop->source() || (drop->mimeData() && drop->mimeData()->hasFormat(MoveMimeType)))
        return false;
    if (type == QEvent::DragEnter)
        DragEnter(static_cast<QDragEnterEvent*>(event));
    else if (type == QEvent::DragMove)
        DragOver(static_cast<QDragMoveEvent*>(event));
    else
        Drop(drop);
    return true;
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
    return data && data->hasFormat(kTextFormat) && !listsLocalFiles(data);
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
void CDropTarget::DeliverText(const QMimeData* data) const
{
    if (!OffersText(data) || !m_deliver)
        return;
    const std::string text = ToAnsi(data->text());
    m_deliver(text.c_str());
}

void RegisterDropTarget(QAbstractScrollArea* window, CDropTarget** target, DropTextHandler deliver)
{
    auto* dropTarget = new CDropTarget(window, std::move(deliver));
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
