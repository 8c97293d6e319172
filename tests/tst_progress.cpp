// The progress window of the import and export runs: on the screen and
// painted before a run works, and again at each step.

#include "gui/dialogs/exchange/ProgressFrm.h"
#include "tst_mainwindow_support.h"

#include <QLabel>
#include <QProgressBar>
#include <QWindow>

#include <utility>

using namespace support;

namespace {

// Notes each value the bar had when it was painted.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QProgressBar* bar)
        : m_bar(bar)
    {
        bar->installEventFilter(this);
    }

    QList<int> painted;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == m_bar && event->type() == QEvent::Paint)
            painted << m_bar->value();
        return false;
    }

private:
    QProgressBar* m_bar;
};

} // namespace

class TestProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Prompts::StartScript(); }

    // A run processes no events of its own: whatever the window shows must
    // be on the screen when ShowNow and StepBy return.
    void paintedBeforeTheWorkAndAtEachStep()
    {
        TfrmProgress progress;
        PaintWatcher watcher(progress.m_pbHandle);
        progress.ShowNow();
        QVERIFY(progress.isVisible());
        QVERIFY(progress.windowHandle()->isExposed());
        QCOMPARE(watcher.painted.value(watcher.painted.size() - 1, -1), 20);
        const std::pair<ProgressStep, int> steps[]
            = {{ProgressStep::ImportStart, 60}, {ProgressStep::ImportDone, 100}};
        for (const auto& [step, expected] : steps) {
            progress.StepBy(step);
            QCOMPARE(progress.m_pbHandle->value(), expected);
            QCOMPARE(watcher.painted.value(watcher.painted.size() - 1, -1), expected);
        }
        QCOMPARE(progress.Label1->text(), QStringLiteral("Processing ..."));
    }

    // No caption: an empty title would show the program's name instead.
    void noCaption()
    {
        TfrmProgress progress;
        progress.ShowNow();
        const QString title = progress.windowHandle()->title();
        QVERIFY(!title.isEmpty());
        QVERIFY(title.trimmed().isEmpty());
        QCOMPARE(progress.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    }

    // Without an owner, yet kept above the main window and centred on it.
    void aboveAndCentredOnTheMainWindow()
    {
        WorkFolder work;
        TfrmMain main;
        main.move(120, 80);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TfrmProgress progress;
        progress.ShowNow();
        QVERIFY(!progress.parentWidget());
        QCOMPARE(progress.windowHandle()->transientParent(), main.windowHandle());
        // Give or take the window's frame.
        QVERIFY((progress.geometry().center() - main.geometry().center()).manhattanLength() <= 8);
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
