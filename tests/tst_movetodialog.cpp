// The "Move to..." dialog made and used on its own, with no main window: the tree it copies, the place it
// offers, what OK and Cancel report.

#include "common/MainWindowSupport.h"
#include "common/ModalDriver.h"
#include "gui/dialogs/folder/MoveToFrm.h"
#include "gui/views/FolderTreeModel.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <utility>

using modal::Child;
using modal::Press;
using support::Folder;
using support::Item;

namespace {

// Every node of `model` in display order, each indented by its depth.
QStringList Outline(const QAbstractItemModel* model, const QModelIndex& parent = {},
                    const QString& indent = {})
{
    QStringList lines;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex node = model->index(row, 0, parent);
        lines << indent + node.data().toString();
        lines << Outline(model, node, indent + QLatin1String("  "));
    }
    return lines;
}

// What OK handed back: the folder and its place in display order.
using Report = std::pair<const URLFOLDER_T*, int>;

} // namespace

class TestMoveToDialog : public QObject
{
    Q_OBJECT

private:
    QWidget m_parent; // a plain window in place of the main window
    BookEditor m_editor;
    FolderTreeModel m_folders {m_editor};

    // Places in display order: 0 A, 1 A\Z, 2 B, 3 B\X, 4 B\Y, 5 B\Y\Y1.
    static QStringList SortedOutline() { return {"A", "  Z", "B", "  X", "  Y", "    Y1"}; }

    URLFOLDER_T* FolderAt(int index) const { return m_folders.Folder(m_folders.IndexAtAbsolute(index)); }

    // Opens the dialog over the tree with `moveToIndex` offered and the
    // folder at `listed` as the one whose rows move; `drive` uses it.
    // Answers what OK reported, and whether it was still open then.
    QList<Report> Run(int moveToIndex, int listed, const std::function<void(TfrmMoveTo*)>& drive)
    {
        QList<Report> reports;
        TfrmMoveTo dialog(&m_parent, &m_folders, moveToIndex, FolderAt(listed),
                          [&reports, &dialog](URLFOLDER_T* folder, int index) {
                              // The rows move from OK's handler, with the dialog still open.
                              QVERIFY(dialog.isVisible());
                              reports << Report {folder, index};
                          });
        modal::Drive<TfrmMoveTo>([&dialog] { dialog.exec(); }, drive);
        return reports;
    }

    static int Preselected(const TfrmMoveTo* dialog)
    {
        int index = 0;
        for (QTreeWidgetItemIterator it(dialog->m_tvFolder); *it; ++it, ++index) {
            if (*it == dialog->m_tvFolder->currentItem())
                return index;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        URLBOOK_T book;
        book.lstFolders = {Folder("B", {Folder("Y", {Folder("Y1")}), Folder("X")}, {Item("b1")}),
                           Folder("A", {Folder("Z")})};
        m_editor.ReplaceBook(book);
        QCOMPARE(Outline(&m_folders), SortedOutline());
        m_parent.show();
    }

    void init() { QVERIFY2(!modal::MainWindowExists(), "a main window exists"); }

    void showsTheTreeItWasHanded()
    {
        Run(0, 2, [this](TfrmMoveTo* dialog) {
            QCOMPARE(dialog->parentWidget(), &m_parent);
            auto* view = Child<QTreeWidget>(dialog, "m_tvFolder");
            QCOMPARE(Outline(view->model()), SortedOutline());
            int index = 0;
            for (QTreeWidgetItemIterator it(view); *it; ++it, ++index)
                QCOMPARE((*it)->data(0, Qt::UserRole).value<void*>(), static_cast<void*>(FolderAt(index)));
            Press(dialog, "m_btnCancel");
        });
    }

    void preselectsTheGivenPlace_data()
    {
        QTest::addColumn<int>("moveToIndex");
        QTest::addColumn<int>("preselected");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("the last, deep down") << 5 << 5;
        QTest::newRow("one past the last") << 6 << 0;
        QTest::newRow("far beyond") << 42 << 0;
        QTest::newRow("before the first") << -1 << 0;
    }

    void preselectsTheGivenPlace()
    {
        QFETCH(int, moveToIndex);
        QFETCH(int, preselected);

        Run(moveToIndex, 2, [&](TfrmMoveTo* dialog) {
            QCOMPARE(Preselected(dialog), preselected);
            QTreeWidgetItem* node = dialog->m_tvFolder->currentItem();
            QVERIFY(node->isSelected());
            // Shown, its branch open, even when deep.
            for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
                QVERIFY(parent->isExpanded());
            Press(dialog, "m_btnCancel");
        });
    }

    void reportsTheChoice_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("reported");
        QTest::newRow("a sub-folder") << 4 << "m_btnOK" << true;
        QTest::newRow("a root") << 0 << "m_btnOK" << true;
        QTest::newRow("inside the listed folder") << 5 << "m_btnOK" << true;
        QTest::newRow("the listed folder") << 2 << "m_btnOK" << false;
        QTest::newRow("Cancel") << 4 << "m_btnCancel" << false;
    }

    void reportsTheChoice()
    {
        QFETCH(int, chosen);
        QFETCH(QString, button);
        QFETCH(bool, reported);

        bool closed = false;
        const QList<Report> reports = Run(3, 2, [&](TfrmMoveTo* dialog) {
            QTreeWidgetItemIterator it(dialog->m_tvFolder);
            for (int i = 0; *it && i < chosen; ++i)
                ++it;
            QVERIFY(*it);
            dialog->m_tvFolder->setCurrentItem(*it);
            Press(dialog, qPrintable(button));
            closed = !dialog->isVisible();
        });
        QVERIFY(closed);
        QList<Report> expected;
        if (reported)
            expected << Report {FolderAt(chosen), chosen};
        QCOMPARE(reports, expected);
    }
};

QTEST_MAIN(TestMoveToDialog)
#include "tst_movetodialog.moc"
