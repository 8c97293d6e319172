/*
 * Shows a small tool window with a label over a progress bar, reached through one shared pointer.
 * ShowNow centres it on the main window and paints it at once; StepBy then moves the bar on from
 * 20 of 100.
 */
#include "exchange/ProgressFrm.h"

#include "mainwindow/MainFrm.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmProgress* frmProgress = nullptr;

TfrmProgress::TfrmProgress(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QString());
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
    if (frmMain)
        move(frmMain->geometry().center() - rect().center());
    show();
    raise();
    // Paints now rather than when the event loop next runs, which a long task on this thread would
    // delay.
    repaint();
}

void TfrmProgress::StepBy(int amount)
{
    // A sum past 100 leaves the range, and QProgressBar then keeps its old value.
    m_pbHandle->setValue(m_pbHandle->value() + amount);
}
