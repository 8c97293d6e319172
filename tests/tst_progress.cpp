// The progress window of the import and export runs: on the screen and
// painted before a run works, and again at each step.

#include "common/ModalDriver.h"
#include "gui/dialogs/exchange/ProgressFrm.h"
#include "gui/platform/Prompts.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QWindow>

#include <utility>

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
    void initTestCase()
    {
        Prompts::StartScript();
        QVERIFY(!modal::MainWindowExists());
    }

    // A run processes no events of its own: whatever the window shows must
    // be on the screen when ShowNow and StepBy return.
    void paintedBeforeTheWorkAndAtEachStep()
    {
        TfrmProgress progress(nullptr);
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
        TfrmProgress progress(nullptr);
        progress.ShowNow();
        const QString title = progress.windowHandle()->title();
        QVERIFY(!title.isEmpty());
        QVERIFY(title.trimmed().isEmpty());
        QCOMPARE(progress.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    }

    // Without an owner, yet kept above the window it was handed, and centred
    // on it; a control of that window stands for the window itself.
    void aboveAndCentredOnItsWindow_data()
    {
        QTest::addColumn<bool>("handControl");
        QTest::newRow("the window") << false;
        QTest::newRow("a control of the window") << true;
    }

    void aboveAndCentredOnItsWindow()
    {
        QFETCH(bool, handControl);
        QWidget window;
        auto* control = new QLabel(QStringLiteral("control"), &window);
        window.setGeometry(120, 80, 640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TfrmProgress progress(handControl ? static_cast<QWidget*>(control) : &window);
        progress.ShowNow();
        QVERIFY(!progress.parentWidget());
        QCOMPARE(progress.windowHandle()->transientParent(), window.windowHandle());
        // Give or take the window's frame.
        QVERIFY2((progress.geometry().center() - window.geometry().center()).manhattanLength() <= 8,
                 qPrintable(QStringLiteral("progress at %1,%2").arg(progress.x()).arg(progress.y())));
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
