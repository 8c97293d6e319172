// The window's drop target for text dragged from other programs.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>

class QAbstractScrollArea;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

// What a drop hands on: the dropped text, narrow in the system code page.
using DropTextHandler = std::function<void(const char* text)>;

// The drop target of a list for text dragged from other programs: a drop hands
// the text to its handler (the window opens the URL item dialog for a new item
// with the text as its address). Drags that start inside this program (rows
// and folder nodes) pass by untouched.
//
// Registered on the list's viewport; it lives while it is registered or while
// a drop runs, whichever is longer, and goes with the list at the latest.
class CDropTarget : public QObject
{
    Q_OBJECT
public:
    CDropTarget(QAbstractScrollArea* window, DropTextHandler deliver);

    int AddRef();
    // Deletes the target when the last reference goes; returns the count left.
    int Release();

    void DragEnter(QDragEnterEvent* event);
    void DragOver(QDragMoveEvent* event);
    void Drop(QDropEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ~CDropTarget() override = default;

    static bool OffersText(const QMimeData* data);
    static Qt::DropAction ChooseDropEffect(Qt::KeyboardModifiers keyState, Qt::DropActions allowed);
    void ReportEffect(QDropEvent* event) const;
    void DeliverText(const QMimeData* data) const;

    std::atomic<int> m_nRefs {1};
    QAbstractScrollArea* m_hWindow;
    DropTextHandler m_deliver;
    bool m_bAccept = false;
};

// Makes a new target the drop target of `window`, handing dropped text to
// `deliver`, and stores it in `*target`.
void RegisterDropTarget(QAbstractScrollArea* window, CDropTarget** target, DropTextHandler deliver);
// Ends the registration of `target` on `window` and drops its reference.
void RevokeDropTarget(QAbstractScrollArea* window, CDropTarget* target);
