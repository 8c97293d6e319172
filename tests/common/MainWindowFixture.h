// One main window per test as a person meets it: a fresh work folder, scripted prompts, the window
// made from the data file there and shown, its controls found by their design names.
#pragma once

#include "MainWindowSupport.h"
#include "ModalDriver.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace support {

class MainWindowFixture
{
public:
    MainWindowFixture() { Prompts::StartScript(); }
    ~MainWindowFixture()
    {
        m_window.reset();
        Prompts::StopScript();
    }

    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    const WorkFolder& Work() const { return m_work; }

    // Writes `roots` as the work folder's data file (taking them), starts the
    // window over it and selects the node `path` names, when one is given.
    void Open(URLFOLDER_LIST roots, const QString& path = {})
    {
        BookPtr book(new URLBOOK_T);
        book->lstFolders = std::move(roots);
        WriteDataFile(m_work.dataFile(), *book);
        StartAndSelect(path);
    }

    // The same for a book given as shapes ("title|address|remark" items).
    void OpenSpec(const QList<FolderSpec>& roots, const QString& path = {})
    {
        writeBook(m_work.dataFile(), roots);
        StartAndSelect(path);
    }

    // Makes the window as the program's start does, over whatever the work
    // folder holds, shows it and waits until it is exposed and active; the
    // test fails when the window refuses to show.
    void Start()
    {
        m_window.reset();
        m_window = std::make_unique<TfrmMain>();
        QVERIFY2(m_window->ShowMainForm(), "the window refused to show");
        m_window->ShowAsCreated();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Ends the window without a close (nothing is written).
    void Destroy() { m_window.reset(); }

    TfrmMain* Window() const { return m_window.get(); }
    const URLBOOK_T& Book() const { return m_window->Book(); }

    // The folder of the open book that an "a/b/c" path of folder names names;
    // null when a name on the way is missing. The first of twin names is taken.
    const URLFOLDER_T* FolderAt(const QString& path) const
    {
        const URLFOLDER_T* found = nullptr;
        for (const QString& name : path.split(QLatin1Char('/'))) {
            const URLFOLDER_LIST& folders = found ? found->lstFolders : Book().lstFolders;
            const auto it = std::find_if(folders.begin(), folders.end(), [&name](const URLFOLDER_T* f) {
                return FromAnsi(f->strName) == name;
            });
            if (it == folders.end())
                return nullptr;
            found = *it;
        }
        return found;
    }

    // The window's control of class `Widget` named `name`; the test fails when there is none.
    template <typename Widget>
    Widget* Control(const char* name) const
    {
        return modal::Child<Widget>(m_window.get(), name);
    }

    QAction* Action(const char* name) const { return Control<QAction>(name); }
    QTreeView* Tree() const { return Control<QTreeView>("m_tvFolder"); }
    QTreeView* List() const { return Control<QTreeView>("m_lvURL"); }
    QTreeView* Results() const { return Control<QTreeView>("m_lvFind"); }
    QString Status() const { return Control<QLabel>("m_lblStatus")->text(); }

    // Runs a command as its menu item or button would.
    void Trigger(const char* action) const
    {
        if (QAction* command = Action(action))
            command->trigger();
    }

    void Select(const QString& path) const { SelectNode(Tree(), path); }
    void SelectRows(const QStringList& captions) const { SelectRowsByCaption(List(), captions); }

    // Gives `widget` the keyboard focus; the test fails when the window does not take it.
    void FocusOn(QWidget* widget) const
    {
        widget->setFocus();
        QCOMPARE(m_window->focusWidget(), widget);
    }

    // The tree's open in-place editor; a closed one lingers until deleted later.
    QLineEdit* RenameEditor() const
    {
        for (QLineEdit* editor : Tree()->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    // Types `text` into the open in-place editor and presses `key`.
    void Type(const QString& text, Qt::Key key = Qt::Key_Return) const
    {
        QLineEdit* editor = RenameEditor();
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, key);
        // The editor commits its text from a queued call.
        QCoreApplication::processEvents();
    }

    // Renames the folder at `path` in place, as a slow second click and typing would.
    void Rename(const QString& path, const QString& text) const
    {
        Select(path);
        Tree()->edit(NodeAt(Tree(), path));
        Type(text);
    }

private:
    void StartAndSelect(const QString& path)
    {
        Start();
        if (m_window && !path.isEmpty())
            Select(path);
    }

    WorkFolder m_work;
    std::unique_ptr<TfrmMain> m_window;
};

} // namespace support
