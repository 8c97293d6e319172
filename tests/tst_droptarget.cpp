// Text dragged from other programs onto the URL list, delivered as the
// platform would: enter, move and drop events at the list's viewport.

#include "common/MainWindowFixture.h"
#include "gui/dialogs/url/URLFrm.h"
#include "gui/mainwindow/DropTarget.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <memory>

using namespace support;

namespace {

// One folder "web" holding a single item, so a drop that adds nothing leaves the count at one.
const QList<FolderSpec> kBook {{"web", {}, {"a|http://a.example/|"}}};

// What a drag went through at the list, and the addresses of the URL item
// dialogs its drop opened.
struct DragOutcome
{
    // Each event's accepted flag and drop action, read right after delivery; events Drag never
    // sent leave false and IgnoreAction.
    bool enterAccepted = false;
    Qt::DropAction enterEffect = Qt::IgnoreAction;
    bool moveAccepted = false;
    Qt::DropAction moveEffect = Qt::IgnoreAction;
    bool dropAccepted = false;
    Qt::DropAction dropEffect = Qt::IgnoreAction;
    QStringList dialogAddresses;
};

// Runs `action`; every URL item dialog it shows has its address read and is closed.
QStringList AddressesShown(const std::function<void()>& action)
{
    QStringList addresses;
    // Times::Every: each dialog shown during action is handled, not only the first.
    modal::WhenShown<QWidget> watch(
        [&](QWidget* dialog) {
            // Any dialog other than frmURL is recorded as "<other dialog>", so an unexpected one
            // shows in the comparison.
            addresses << (dialog == frmURL ? frmURL->m_edtAddress->text() : QStringLiteral("<other dialog>"));
        },
        {}, modal::Times::Every);
    action();
    return addresses;
}

QMimeData* TextData(const QString& text)
{
    // Made without a parent; Drag takes ownership. The text goes under text/plain as UTF-8, so
    // non-ASCII and a zero character reach the target as given.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), text.toUtf8());
    return data;
}

} // namespace

class TestDropTarget : public QObject
{
    Q_OBJECT

private:
    // A new fixture per test, made in init and destroyed in cleanup, so each test starts from a
    // freshly opened book.
    std::unique_ptr<MainWindowFixture> m_f;

    // The drag events go to the viewport, where the drop target is registered as a child object.
    QWidget* Viewport() const { return m_f->List()->viewport(); }
    // The list's drop target while it is registered or a drop holds it.
    CDropTarget* Target() const { return Viewport()->findChild<CDropTarget*>(); }
    bool ListHasFocus() const { return m_f->Window()->focusWidget() == m_f->List(); }

    // Drags `data` over the list and, when the source program would drop it
    // (a drop is possible) or `dropAnyway`, drops it there.
    DragOutcome Drag(QMimeData* data, Qt::DropActions allowed, Qt::KeyboardModifiers enterKeys,
                     Qt::KeyboardModifiers dropKeys, bool dropAnyway = false)
    {
        // Owns the data for the whole drag, so it outlives the three events that point at it and
        // is deleted on every return.
        std::unique_ptr<QMimeData> owned(data);
        // Every event is sent at the viewport's centre, a point inside the list.
        const QPoint pos = Viewport()->rect().center();
        DragOutcome outcome;

        QDragEnterEvent enter(pos, allowed, data, Qt::LeftButton, enterKeys);
        QApplication::sendEvent(Viewport(), &enter);
        outcome.enterAccepted = enter.isAccepted();
        outcome.enterEffect = enter.dropAction();
        // A refused enter ends the drag, as on the platform, unless dropAnyway sends the later
        // events too.
        if (!outcome.enterAccepted && !dropAnyway)
            return outcome;

        // Move and drop carry dropKeys, so a key changed after entering shows only from the move
        // on.
        QDragMoveEvent move(pos, allowed, data, Qt::LeftButton, dropKeys);
        QApplication::sendEvent(Viewport(), &move);
        outcome.moveAccepted = move.isAccepted();
        outcome.moveEffect = move.dropAction();
        if (!outcome.moveAccepted && !dropAnyway)
            return outcome;

        QDropEvent drop(pos, allowed, data, Qt::LeftButton, dropKeys);
        // Sent inside AddressesShown, so every dialog the drop opens is read and closed while the
        // drop is being handled.
        outcome.dialogAddresses = AddressesShown([&] { QApplication::sendEvent(Viewport(), &drop); });
        outcome.dropAccepted = drop.isAccepted();
        outcome.dropEffect = drop.dropAction();
        return outcome;
    }

private slots:
    void init()
    {
        m_f = std::make_unique<MainWindowFixture>();
        // The clipboard is emptied before each test, so no earlier test's text remains there.
        QApplication::clipboard()->clear();
        m_f->OpenSpec(kBook);
        // Focus starts on the tree: tests check that text over the list moves it there and that
        // refused data leaves it on the tree.
        m_f->FocusOn(m_f->Tree());
    }

    void cleanup() { m_f.reset(); }

    void registeredOnTheListAtCreation()
    {
        // The target exists right after the window opens, as a child of the viewport, which
        // accepts drops.
        QVERIFY(Target());
        QCOMPARE(Target()->parent(), Viewport());
        QVERIFY(Viewport()->acceptDrops());
    }

    void droppedTextBecomesTheAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");

        QTest::newRow("address") << "http://drop.example/page?q=1,2;3"
                                 << "http://drop.example/page?q=1,2;3";
        QTest::newRow("plain words") << "some words"
                                     << "some words";
        QTest::newRow("non-ASCII") << "http://drop.example/çà€"
                                   << "http://drop.example/çà€";
        // The text holds a zero character; only the part before it becomes the address.
        QTest::newRow("ends at a zero character")
            << QStringLiteral("http://drop.example/\0tail") << "http://drop.example/";
        // 20 characters of prefix plus 600 'x' make 620, all expected in the address box.
        const QString longText = QStringLiteral("http://drop.example/") + QString(600, QLatin1Char('x'));
        QTest::newRow("longer than typing allows") << longText << longText;
    }

    void droppedTextBecomesTheAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);

        const DragOutcome outcome = Drag(TextData(text), Qt::CopyAction | Qt::MoveAction, {}, {});
        QVERIFY(outcome.enterAccepted);
        QCOMPARE(outcome.dialogAddresses, QStringList {address});
        QVERIFY(outcome.dropAccepted);
        // With no key and both actions allowed the drop reports a move.
        QCOMPARE(outcome.dropEffect, Qt::MoveAction);
        // Nothing is added until the dialog's OK.
        QCOMPARE(m_f->Book().lstFolders.front()->lstItems.size(), size_t(1));
        // The watcher closed the dialog, so frmURL is null again.
        QVERIFY(!frmURL);
    }

    void dropWithoutASelectedFolderStillOpensTheDialog()
    {
        // Both the current index and the selection are cleared, leaving no chosen folder.
        m_f->Tree()->setCurrentIndex({});
        m_f->Tree()->clearSelection();
        QVERIFY(!m_f->Tree()->currentIndex().isValid());
        const DragOutcome outcome
            = Drag(TextData(QStringLiteral("http://drop.example/")), Qt::CopyAction | Qt::MoveAction, {}, {});
        QCOMPARE(outcome.dialogAddresses, QStringList {QStringLiteral("http://drop.example/")});
    }

    void effectFollowsTheKeysAndTheSource_data()
    {
        QTest::addColumn<int>("allowed");
        QTest::addColumn<int>("enterKeys");
        QTest::addColumn<int>("dropKeys");
        QTest::addColumn<int>("enterEffect");
        QTest::addColumn<int>("dropEffect");

        const int both = Qt::CopyAction | Qt::MoveAction;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("no key") << both << 0 << 0 << int(Qt::MoveAction) << int(Qt::MoveAction);
        QTest::newRow("Ctrl") << both << ctrl << ctrl << int(Qt::CopyAction) << int(Qt::CopyAction);
        QTest::newRow("Shift") << both << shift << shift << int(Qt::MoveAction) << int(Qt::MoveAction);
        QTest::newRow("Ctrl wins over Shift")
            << both << (ctrl | shift) << (ctrl | shift) << int(Qt::CopyAction) << int(Qt::CopyAction);
        // Enter had no key and reports a move; Ctrl at move and drop turns both into a copy.
        QTest::newRow("Ctrl pressed during the drag")
            << both << 0 << ctrl << int(Qt::MoveAction) << int(Qt::CopyAction);
        // When the key's action is not allowed the allowed one is used instead.
        QTest::newRow("Ctrl, copy not allowed")
            << int(Qt::MoveAction) << ctrl << ctrl << int(Qt::MoveAction) << int(Qt::MoveAction);
        QTest::newRow("Shift, move not allowed")
            << int(Qt::CopyAction) << shift << shift << int(Qt::CopyAction) << int(Qt::CopyAction);
        QTest::newRow("copy only") << int(Qt::CopyAction) << 0 << 0 << int(Qt::CopyAction)
                                   << int(Qt::CopyAction);
    }

    void effectFollowsTheKeysAndTheSource()
    {
        QFETCH(int, allowed);
        QFETCH(int, enterKeys);
        QFETCH(int, dropKeys);
        QFETCH(int, enterEffect);
        QFETCH(int, dropEffect);

        const DragOutcome outcome
            = Drag(TextData(QStringLiteral("http://drop.example/")), Qt::DropActions(allowed),
                   Qt::KeyboardModifiers(enterKeys), Qt::KeyboardModifiers(dropKeys));
        QVERIFY(outcome.enterAccepted);
        QCOMPARE(int(outcome.enterEffect), enterEffect);
        // Compared with dropEffect, since the move already carries the drop's keys.
        QVERIFY(outcome.moveAccepted);
        QCOMPARE(int(outcome.moveEffect), dropEffect);
        QCOMPARE(outcome.dialogAddresses, QStringList {QStringLiteral("http://drop.example/")});
        QCOMPARE(int(outcome.dropEffect), dropEffect);
        // Text over the list takes the keyboard focus there.
        QVERIFY(ListHasFocus());
    }

    void sourceAllowingNeitherCopyNorMoveCannotDrop()
    {
        const DragOutcome outcome
            = Drag(TextData(QStringLiteral("http://drop.example/")), Qt::LinkAction, {}, {});
        QVERIFY(!outcome.enterAccepted);
        QCOMPARE(outcome.enterEffect, Qt::IgnoreAction);
        QVERIFY(outcome.dialogAddresses.isEmpty());
    }

    void dataWithoutTextIsRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // offered as text/plain too, unless null

        // A file manager's drag: file addresses, which QMimeData also calls text.
        QTest::newRow("files") << "text/uri-list" << QByteArray("file:///tmp/a.txt\r\n") << QString();
        // Qt offers a drag of local files as text too: their paths or addresses.
        QTest::newRow("files, their paths as text")
            << "text/uri-list" << QByteArray("file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n")
            << "/tmp/a.txt\n/tmp/b c.txt";
        // A single file address offered as text is refused as well.
        QTest::newRow("a file, its address as text")
            << "text/uri-list" << QByteArray("file:///tmp/a.txt\r\n") << "file:///tmp/a.txt";
        QTest::newRow("HTML only") << "text/html" << QByteArray("<a href=\"http://x.example/\">x</a>")
                                   << QString();
        QTest::newRow("picture") << "image/png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << QString();
    }

    void dataWithoutTextIsRefused()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);

        // Handed to Drag, which owns and deletes it.
        auto* data = new QMimeData;
        data->setData(format, bytes);
        if (!text.isNull())
            data->setData(QStringLiteral("text/plain"), text.toUtf8());
        // Dropped even so: nothing may happen.
        const DragOutcome outcome = Drag(data, Qt::CopyAction | Qt::MoveAction, {}, {}, true);
        QVERIFY(!outcome.enterAccepted);
        QCOMPARE(outcome.enterEffect, Qt::IgnoreAction);
        QVERIFY(!outcome.moveAccepted);
        QVERIFY(!outcome.dropAccepted);
        QVERIFY(outcome.dialogAddresses.isEmpty());
        // Refused data leaves the focus where init put it.
        QCOMPARE(m_f->Window()->focusWidget(), m_f->Tree());
    }

    // A browser offers a dragged link as an address list and as text.
    void linkFromABrowserIsText()
    {
        auto* data = TextData(QStringLiteral("http://drop.example/page"));
        // The address list is offered alongside the text; the text is still taken.
        data->setData(QStringLiteral("text/uri-list"), QByteArray("http://drop.example/page\r\n"));
        const DragOutcome outcome = Drag(data, Qt::CopyAction | Qt::MoveAction, {}, {});
        QVERIFY(outcome.enterAccepted);
        QCOMPARE(outcome.dialogAddresses, QStringList {QStringLiteral("http://drop.example/page")});
    }

    void revokedAtClose()
    {
        // QPointer becomes null when the target is destroyed, so it shows what closing the window
        // did.
        QPointer<QObject> target = Target();
        QVERIFY(target);
        QVERIFY(m_f->Window()->close());
        QVERIFY(!target);
        // No new target has taken its place under the viewport.
        QVERIFY(!Target());

        // Text dropped on the closed window's list reaches no freed book.
        auto data = std::unique_ptr<QMimeData>(TextData(QStringLiteral("http://late.example/")));
        // The viewport still receives events after the close; the enter must be refused.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(Viewport(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    // The registration may end while a drop's dialog is still open (the
    // window closes under it); the drop ends safely and the target goes with it.
    void revokedWhileADropIsOpen()
    {
        QPointer<QObject> target = Target();
        QVERIFY(target);
        auto data = std::unique_ptr<QMimeData>(TextData(QStringLiteral("http://drop.example/")));
        // Enter is sent by hand, as Drag would send it, so the drop can be sent while the test
        // controls the dialog.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(Viewport(), &enter);
        QDropEvent drop(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});

        bool revoked = false;
        // When the URL dialog shows, the window is closed under it; the target must still exist at
        // that moment, since the drop is not over.
        modal::WhenShown<TfrmURL> watch([&](TfrmURL*) {
            QVERIFY(m_f->Window()->close());
            revoked = true;
            QVERIFY(target);
        });
        QApplication::sendEvent(Viewport(), &drop);
        QVERIFY(revoked);
        QVERIFY(drop.isAccepted());
        // The target is gone once the drop has returned.
        QVERIFY(!target);
    }
};

QTEST_MAIN(TestDropTarget)
#include "tst_droptarget.moc"
