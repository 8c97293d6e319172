// The progress window of the import and export runs.

#include "gui/dialogs/exchange/ProgressFrm.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

TfrmProgress* frmProgress = nullptr;

namespace {

// How long the window may take to come up on the screen before a run starts
// its work regardless.
constexpr int kExposeWaitMs = 1000;

// Lets the window system's paint and expose events through, and with them
// what the window system itself asks (a new position, a new size); the
// keyboard and the mouse wait until the run is over.
void PaintPending()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TfrmProgress::TfrmProgress(QWidget* centreOn)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , m_centreOn(centreOn)
{
    setObjectName(QStringLiteral("frmProgress"));
    // No caption: an empty title would be shown as the program's name.
    setWindowTitle(QStringLiteral(" "));
    resize(329, 58);

    Label1 = new QLabel(QStringLiteral("Processing ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(QFont(QStringLiteral("Tahoma")));
    Label1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_pbHandle = new QProgressBar(this);
    m_pbHandle->setObjectName(QStringLiteral("m_pbHandle"));
    m_pbHandle->setRange(0, 100);
    m_pbHandle->setValue(20);
    // A smooth bar: no blocks, no percentage text.
    m_pbHandle->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(m_pbHandle);
}

TfrmProgress::~TfrmProgress() = default;

void TfrmProgress::ShowNow()
{
    if (m_centreOn) {
        layout()->activate(); // the size it shows with
        const QWidget* window = m_centreOn->window();
        move(window->geometry().center() - rect().center());
        // Kept above that window, also one that stays on top, though the
        // progress window has no owner.
        create();
        windowHandle()->setTransientParent(window->windowHandle());
    }
    show();
    raise();
    // The window manager maps the window in its own time; until then nothing
    // drawn would reach the screen.
    const QDeadlineTimer deadline(kExposeWaitMs);
    PaintPending();
    while (!windowHandle()->isExposed() && !deadline.hasExpired()) {
        QThread::msleep(5);
        PaintPending();
    }
    repaint();
    PaintPending();
}

void TfrmProgress::StepBy(ProgressStep step)
{
    m_pbHandle->setValue(m_pbHandle->value() + int(step));
    m_pbHandle->repaint();
    PaintPending();
}
