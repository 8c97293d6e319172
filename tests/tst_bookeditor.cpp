// The book's editor: the shape each change leaves and the announcements it makes.
#include "common/FolderPath.h"
#include "core/store/BookEditor.h"
#include "core/store/DataFile.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

namespace {

URLFOLDER_T* folder(const char* name, std::initializer_list<URLFOLDER_T*> folders = {},
                    std::initializer_list<const char*> items = {})
{
    auto* made = new URLFOLDER_T {name, folders, {}};
    for (const char* title : items)
        made->lstItems.push_back(new URLITEM_T {title, std::string("http://") + title, ""});
    return made;
}

// "A(B[b1])" for a folder A holding a folder B that holds an item b1.
QString shapeOf(const URLFOLDER_LIST& folders)
{
    QStringList parts;
    for (const URLFOLDER_T* f : folders) {
        QString part = QString::fromStdString(f->strName);
        if (!f->lstFolders.empty())
            part += QLatin1Char('(') + shapeOf(f->lstFolders) + QLatin1Char(')');
        if (!f->lstItems.empty()) {
            QStringList titles;
            for (const URLITEM_T* item : f->lstItems)
                titles << QString::fromStdString(item->strTitle);
            part += QLatin1Char('[') + titles.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

// A folder pointer prints as its name and a null one as "-". An index list prints as "[0,1]", and
// anything else goes through QVariant::toString, such as plain ints.
QString argumentText(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<URLFOLDER_T*>()) {
        const auto* f = value.value<URLFOLDER_T*>();
        return f ? QString::fromStdString(f->strName) : QStringLiteral("-");
    }
    if (value.metaType() == QMetaType::fromType<QList<int>>()) {
        QStringList numbers;
        for (const int n : value.value<QList<int>>())
            numbers << QString::number(n);
        return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return value.toString();
}

} // namespace

// Hears every announcement of an editor, in the order made, with the book's
// shape at that moment; a spy per signal keeps the arguments.
class Announcements : public QObject
{
    Q_OBJECT
public:
    // Only signals from methodOffset on are taken, those declared by the editor's own class rather
    // than inherited ones. Each gets a spy that keeps its arguments, plus a connection to record,
    // which notes the order and the book's shape at emit time.
    explicit Announcements(BookEditor* editor)
        : m_editor(editor)
    {
        const QMetaObject* meta = editor->metaObject();
        const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("record()"));
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod signal = meta->method(i);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            m_spies[signal.name()] = std::make_unique<QSignalSpy>(editor, signal);
            connect(editor, signal, this, record);
        }
    }

    // "name(argument, ...)" for each, in order.
    QStringList Texts()
    {
        // `taken` counts how many entries of each signal's spy are used, so the n-th emission of a
        // name pairs with that spy's n-th record.
        std::map<QByteArray, int> taken;
        QStringList texts;
        for (const QByteArray& name : m_order) {
            QStringList arguments;
            for (const QVariant& value : m_spies[name]->at(taken[name]++))
                arguments << argumentText(value);
            texts << QString::fromLatin1(name) + QLatin1Char('(') + arguments.join(QLatin1Char(','))
                    + QLatin1Char(')');
        }
        return texts;
    }

    // Parallel lists with one entry per emission: the signal name and the shape of the book at
    // that moment.
    QList<QByteArray> m_order;
    QStringList m_shapes;

public slots:
    void record()
    {
        // senderSignalIndex names the emitting signal. Because the shape is read during the
        // emission, an AboutTo signal sees the book before the change.
        m_order << sender()->metaObject()->method(senderSignalIndex()).name();
        m_shapes << shapeOf(m_editor->Book().lstFolders);
    }

private:
    BookEditor* m_editor;
    std::map<QByteArray, std::unique_ptr<QSignalSpy>> m_spies;
};

class TestBookEditor : public QObject
{
    Q_OBJECT

private:
    // A(B(C[c1])[b1,b2],D),Z[z1]
    static void fill(BookEditor& editor)
    {
        URLBOOK_T book;
        book.lstFolders = {folder("A", {folder("B", {folder("C", {}, {"c1"})}, {"b1", "b2"}), folder("D")}),
                           folder("Z", {}, {"z1"})};
        editor.ReplaceBook(book);
    }

    // Returns the first item with this title in the folder's own list, or null when there is none.
    static URLITEM_T* item(URLFOLDER_T* f, const char* title)
    {
        for (URLITEM_T* entry : f->lstItems) {
            if (entry->strTitle == title)
                return entry;
        }
        return nullptr;
    }

private slots:
    // An operation is a verb followed by slash paths, where "-" means the root list. Worked:
    // adding under A gives index 2 because B and D take 0 and 1. Moving D into A, its own list,
    // changes nothing and announces nothing. The item moves take b2 then b1 in the order given,
    // skip z1 already in Z, and announce their old positions [0,1].
    void editing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("announced");
        QTest::newRow("add a folder") << "add folder A"
                                      << "A(B(C[c1])[b1,b2],D,N),Z[z1]"
                                      << QStringList {"folderAboutToBeAdded(A,2)", "folderAdded(A,2)"};
        QTest::newRow("add a root folder") << "add folder -"
                                           << "A(B(C[c1])[b1,b2],D),Z[z1],N"
                                           << QStringList {"folderAboutToBeAdded(-,2)", "folderAdded(-,2)"};
        QTest::newRow("add an item") << "add item A/B"
                                     << "A(B(C[c1])[b1,b2,n],D),Z[z1]"
                                     << QStringList {"itemsAboutToBeAdded(B,2,2)", "itemsAdded(B,2,2)"};
        QTest::newRow("rename a folder")
            << "rename A/D"
            << "A(B(C[c1])[b1,b2],N),Z[z1]" << QStringList {"folderRenamed(A,1)"};
        QTest::newRow("change an item")
            << "change A/B"
            << "A(B(C[c1])[b1,n],D),Z[z1]" << QStringList {"itemAboutToChange(B,1)", "itemChanged(B,1)"};
        QTest::newRow("move under a sibling")
            << "move A/D to A/B"
            << "A(B(C[c1],D)[b1,b2]),Z[z1]"
            << QStringList {"folderAboutToBeMoved(A,1,B,1)", "folderMoved(A,1,B,1)"};
        QTest::newRow("move a root under a sibling")
            << "move Z to A"
            << "A(B(C[c1])[b1,b2],D,Z[z1])"
            << QStringList {"folderAboutToBeMoved(-,1,A,2)", "folderMoved(-,1,A,2)"};
        QTest::newRow("move a folder up to the roots")
            << "move A/B/C to -"
            << "A(B[b1,b2],D),Z[z1],C[c1]"
            << QStringList {"folderAboutToBeMoved(B,0,-,2)", "folderMoved(B,0,-,2)"};
        QTest::newRow("move a folder into its own list") << "move A/D to A"
                                                         << "A(B(C[c1])[b1,b2],D),Z[z1]" << QStringList {};
        QTest::newRow("move items, in the order given, the foreign one left")
            << "move items A/B to Z"
            << "A(B(C[c1]),D),Z[z1,b2,b1]"
            << QStringList {"itemsAboutToBeMoved(B,[0,1],Z,1)", "itemsMoved(B,[0,1],Z,1)"};
        QTest::newRow("delete a subtree")
            << "delete A/B"
            << "A(D),Z[z1]" << QStringList {"folderAboutToBeRemoved(A,0)", "folderRemoved(A,0)"};
        QTest::newRow("delete a root")
            << "delete A"
            << "Z[z1]" << QStringList {"folderAboutToBeRemoved(-,0)", "folderRemoved(-,0)"};
        QTest::newRow("delete items, the foreign one left")
            << "delete items A/B"
            << "A(B(C[c1]),D),Z[z1]"
            << QStringList {"itemsAboutToBeRemoved(B,[0,1])", "itemsRemoved(B,[0,1])"};
        QTest::newRow("import a root") << "import"
                                       << "A(B(C[c1])[b1,b2],D),Z[z1],I(J[i1])"
                                       << QStringList {"folderAboutToBeAdded(-,2)", "folderAdded(-,2)"};
        QTest::newRow("clear") << "clear"
                               << "" << QStringList {"bookAboutToBeReset()", "bookReset()"};
    }

    void editing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, shape);
        QFETCH(QStringList, announced);
        BookEditor editor;
        fill(editor);
        const QString before = shapeOf(editor.Book().lstFolders);
        const QStringList words = operation.split(QLatin1Char(' '));
        // "-" becomes null, meaning the root list; any other word is looked up with FolderAtPath.
        auto at = [&](qsizetype i) {
            return words[i] == QLatin1String("-") ? nullptr
                                                  : FolderAtPath(editor, words[i].toLatin1().constData());
        };
        // The parent is the path before the last slash, and a path with no slash has the root list
        // (null) as its parent.
        auto parentOf = [&](qsizetype i) {
            const qsizetype slash = words[i].lastIndexOf(QLatin1Char('/'));
            return slash < 0 ? nullptr : FolderAtPath(editor, words[i].left(slash).toLatin1().constData());
        };

        // The listener is attached after fill, so the announcements of the setup ReplaceBook are
        // not heard.
        Announcements heard(&editor);
        // The first two words separate "add folder" from "add item", and "move items" and "delete
        // items" from plain move and delete. The two-word checks must come before the one-word
        // ones.
        const QString verb = words[0] + (words.size() > 1 ? QLatin1Char(' ') + words[1] : QString());
        if (verb == QLatin1String("add folder")) {
            editor.AddFolder(at(2), "N");
        } else if (verb == QLatin1String("add item")) {
            editor.AddItem(at(2), URLITEM_T {"n", "http://n", ""});
        } else if (words[0] == QLatin1String("rename")) {
            editor.RenameFolder(parentOf(1), at(1), "N");
        } else if (words[0] == QLatin1String("change")) {
            URLFOLDER_T* b = at(1);
            editor.ChangeItem(b, item(b, "b2"), URLITEM_T {"n", "http://n", "r"});
        } else if (verb == QLatin1String("move items")) {
            URLFOLDER_T* b = at(2);
            URLFOLDER_T* z = at(4);
            editor.MoveItems(b, {item(b, "b2"), item(z, "z1"), item(b, "b1")}, z);
        } else if (words[0] == QLatin1String("move")) {
            editor.MoveFolder(parentOf(1), at(1), at(3));
        } else if (verb == QLatin1String("delete items")) {
            URLFOLDER_T* b = at(2);
            // z1 lives in Z, not B, so only b1 and b2 are removed and counted: 2.
            QCOMPARE(editor.DeleteItems(
                         b, {item(b, "b1"), item(b, "b2"), FolderAtPath(editor, "Z")->lstItems.front()}),
                     2);
        } else if (words[0] == QLatin1String("delete")) {
            editor.DeleteFolder(parentOf(1), at(1));
        } else if (words[0] == QLatin1String("import")) {
            editor.ImportRoot(folder("I", {folder("J", {}, {"i1"})}));
        } else {
            editor.Clear();
        }

        QCOMPARE(shapeOf(editor.Book().lstFolders), shape);
        QCOMPARE(heard.Texts(), announced);
        // Each change is announced before it is made and after.
        for (qsizetype i = 0; i < heard.m_order.size(); ++i) {
            // Any signal with "AboutTo" in its name is the before half of a change.
            const bool ahead = heard.m_order[i].contains("AboutTo");
            QCOMPARE(heard.m_shapes[i], ahead ? before : shape);
        }
    }

    void deletedFoldersLeaveTheBook()
    {
        BookEditor editor;
        fill(editor);
        const URLFOLDER_T* b = FolderAtPath(editor, "A/B");
        const URLFOLDER_T* c = FolderAtPath(editor, "A/B/C");
        // Five folders: A, B, C, D and Z. Deleting B also takes C, which leaves three.
        QCOMPARE(FoldersOf(editor.Book()).size(), size_t(5));
        QVERIFY(FoldersOf(editor.Book()).contains(c));
        editor.DeleteFolder(FolderAtPath(editor, "A"), FolderAtPath(editor, "A/B"));
        // Only compared, never reached, once freed.
        QCOMPARE(FoldersOf(editor.Book()).size(), size_t(3));
        QVERIFY(!FoldersOf(editor.Book()).contains(b));
        QVERIFY(!FoldersOf(editor.Book()).contains(c));
    }

    // The records of a book read from a data file stay when the book read is
    // freed after its folders have joined the editor's book, whole or as an
    // imported root, and whatever is edited later is freed with the book.
    void readRecordsOutliveTheBookRead_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::newRow("the book replaced") << false;
        QTest::newRow("the folders imported under a new root") << true;
    }

    void readRecordsOutliveTheBookRead()
    {
        QFETCH(bool, imported);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Record.QVL"));
        {
            URLBOOK_T written;
            written.lstFolders = {folder("R", {folder("S", {}, {"s1"})}, {"r1", "r2"})};
            // The written book is freed once it is on disk, so the editor only ever sees records
            // read back from the file.
            WriteDataFile(path, written);
            FreeFolders(written);
        }

        BookEditor editor;
        fill(editor);
        {
            // `read` is destroyed at the end of this block, before any of the edits below.
            BookPtr read = ReadDataFile(path);
            if (imported) {
                auto* root = new URLFOLDER_T {"Imported", {}, {}};
                // After the move the vector is in a valid but unspecified state; clear makes it
                // empty for certain.
                root->lstFolders = std::move(read->lstFolders);
                read->lstFolders.clear();
                editor.ImportRoot(root);
            } else {
                editor.ReplaceBook(*read);
            }
        }
        const QString expected = imported
            ? QStringLiteral("A(B(C[c1])[b1,b2],D),Z[z1],Imported(R(S[s1])[r1,r2])")
            : QStringLiteral("R(S[s1])[r1,r2]");
        QCOMPARE(shapeOf(editor.Book().lstFolders), expected);

        URLFOLDER_T* r = FolderAtPath(editor, imported ? "Imported/R" : "R");
        editor.ChangeItem(r, r->lstItems.front(), URLITEM_T {"r1 changed", "http://r1.example/", "remark"});
        editor.AddItem(r, URLITEM_T {"r3", "http://r3.example/", ""});
        // After the change and the add, R holds [r1 changed, r2, r3]. Index 1 is r2, which leaves
        // [r1 changed, r3].
        QCOMPARE(editor.DeleteItems(r, {r->lstItems[1]}), 1);
        // With null as the target, S moves to the end of the root list.
        editor.MoveFolder(r, FolderAtPath(editor, imported ? "Imported/R/S" : "R/S"), nullptr);
        QCOMPARE(shapeOf(editor.Book().lstFolders),
                 imported ? QStringLiteral("A(B(C[c1])[b1,b2],D),Z[z1],Imported(R[r1 changed,r3]),S[s1]")
                          : QStringLiteral("R[r1 changed,r3],S[s1]"));
        editor.Clear();
        QVERIFY(editor.Book().lstFolders.empty());
    }

    void deepBookIsEditedWithoutRecursion()
    {
        // Far deeper than the call stack could follow.
        constexpr int depth = 200000;
        BookEditor editor;
        // AddFolder returns the new folder. `parent` trails one level behind `current`, so
        // MoveFolder is given the deepest folder's real parent.
        URLFOLDER_T* top = editor.AddFolder(nullptr, "top");
        URLFOLDER_T* current = top;
        URLFOLDER_T* parent = nullptr;
        for (int level = 0; level < depth; ++level) {
            parent = current;
            current = editor.AddFolder(current, "level");
        }
        // depth + 1 counts "top" plus one folder per loop pass.
        QCOMPARE(FoldersOf(editor.Book()).size(), size_t(depth + 1));
        editor.MoveFolder(parent, current, nullptr);
        // The deepest folder now sits beside "top" at the root. Deleting "top" then removes the
        // whole chain and leaves only the moved folder.
        QCOMPARE(editor.Book().lstFolders.size(), size_t(2));
        editor.DeleteFolder(nullptr, top);
        QCOMPARE(editor.Book().lstFolders.size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestBookEditor)
#include "tst_bookeditor.moc"
