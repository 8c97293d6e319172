// The window's drop target for text dragged from other programs.
#pragma once

#include <QObject>

#include <atomic>

class QAbstractScrollArea;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

// The drop target of a list for text dragged from other programs: a drop opens
// the URL item dialog for a new item with the text as its address. Drags that
// start inside this program (rows and folder nodes) pass by untouched.
//
// Registered on the list's viewport; it lives while it is registered or while
// a drop runs, whichever is longer, and goes with the list at the latest.
class CDropTarget : public QObject
{
    Q_OBJECT
public:
    explicit CDropTarget(QAbstractScrollArea* window);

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
    static void DeliverText(const QMimeData* data);

    std::atomic<int> m_nRefs {1};
    QAbstractScrollArea* m_hWindow;
    bool m_bAccept = false;
};

// Makes a new target the drop target of `window` and stores it in `*target`.
void RegisterDropTarget(QAbstractScrollArea* window, CDropTarget** target);
// Ends the registration of `target` on `window` and drops its reference.
void RevokeDropTarget(QAbstractScrollArea* window, CDropTarget* target);
