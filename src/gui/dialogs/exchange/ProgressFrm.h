// The progress window of the import and export runs.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

// How far a run moves the bar at each step from its start at 20: an import
// before and after its read, an export before and after its write.
enum class ProgressStep
{
    ImportStart = 40,
    ImportDone = 40,
    ExportStart = 20,
    ExportDone = 60
};

// The small window that an import or export run shows while it works: a
// caption line and a bar from 0 to 100 that starts at 20. Each run creates it
// with no owner, steps it and deletes it at its end.
class TfrmProgress : public QWidget
{
    Q_OBJECT

public:
    // `centreOn` is the window the run works for (the main window): the
    // progress window shows centred on it and stays above it, yet is not its
    // child. Null leaves the place to the window manager.
    explicit TfrmProgress(QWidget* centreOn);
    ~TfrmProgress() override;

    // Shows the window in front, centred on its window, and has it on the
    // screen and painted before it returns: a run processes no events of its
    // own while it works.
    void ShowNow();
    // Advances the bar by `step` and paints it at once.
    void StepBy(ProgressStep step);

    QLabel* Label1;
    QProgressBar* m_pbHandle;

private:
    QPointer<QWidget> m_centreOn;
};

extern TfrmProgress* frmProgress;
