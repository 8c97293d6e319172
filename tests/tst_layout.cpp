// The main window's layout tables: menus, tool bar, popup menus, column and
// panel headers, the window's title and the looks of its panels.

#include "common/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>

using namespace support;

namespace {

// A menu as the user reads it: "-" for a separator, "caption\tkey" for an
// item that shows a key, "[x] " or "[ ] " before an item that can be
// checked, "(default) " before the default item, "> " before a submenu.
QStringList Entries(const QMenu* menu)
{
    // Builds one string per action in menu order, so comparing the lists checks captions, order
    // and separators together.
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        // A separator has no caption, so it becomes a bare "-" and skips every prefix check below.
        if (action->isSeparator()) {
            entries << QStringLiteral("-");
            continue;
        }
        QString entry;
        // The prefixes always come in this order: default, submenu, check state, then the caption.
        // A checked default item would read "(default) [x] Caption".
        if (action == menu->defaultAction())
            entry += QStringLiteral("(default) ");
        // A submenu is shown only by its caption after "> "; its own items are not expanded here.
        // Tests reach them through the submenu's own object name.
        if (action->menu())
            entry += QStringLiteral("> ");
        if (action->isCheckable())
            entry += action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        entry += action->text();
        // NativeText renders the key the way the platform shows it, so a row expecting "\tF6"
        // relies on F6 looking the same there. An item without a shortcut gets no tab at all.
        if (!action->shortcut().isEmpty())
            entry += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
        entries << entry;
    }
    return entries;
}

// Reads the captions from the model's horizontal header data, one per model column from 0 to
// columnCount()-1. Hidden columns are still counted, and a model with no columns gives an empty
// list.
QStringList HeaderTexts(const QTreeView* view)
{
    QStringList texts;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        texts << view->model()->headerData(column, Qt::Horizontal).toString();
    return texts;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase and shared by every test function. A test that changed menu
    // check states or panel settings would therefore alter what later rows compare.
    std::unique_ptr<MainWindowFixture> m_main;

    template <typename T = QWidget>
    T* Child(const QString& name) const
    {
        // qPrintable yields a pointer into a temporary byte array, which stays valid only for this
        // call.
        return m_main->Control<T>(qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        // The window and its controls exist from here on. Every lookup through Child depends on
        // this line having run.
        m_main = std::make_unique<MainWindowFixture>();
        // Not a first run: the browser submenu keeps only its fixed items.
        m_main->Work().writeSetting(QStringLiteral("BROWSER"), QStringLiteral("Count"), QStringLiteral("0"));
        // Opens a spec with a single entry named "web", so the window has a document loaded while
        // its layout is inspected.
        m_main->OpenSpec({{"web", {}, {"a|http://a.example/|"}}});
    }

    // Resetting here destroys the fixture and its window while the test application still exists.
    void cleanupTestCase() { m_main.reset(); }

    void windowTitleAndTray()
    {
        QCOMPARE(m_main->Window()->windowTitle(), QStringLiteral("Quarvel"));
        const auto* tray = Child<QSystemTrayIcon>("m_trayicon");
        QCOMPARE(tray->toolTip(), QStringLiteral("Quarvel"));
        // The tray's context menu is the very object named m_pmuTray, so the "tray" row in
        // popups_data describes what the tray actually shows.
        QCOMPARE(tray->contextMenu(), Child<QMenu>("m_pmuTray"));
    }

    void mainMenu()
    {
        QStringList titles;
        for (const QAction* action : Child<QMenuBar>("m_tobMenu")->actions())
            titles << action->text();
        // text() returns captions with their '&' mnemonic markers, so the expected titles keep
        // them.
        QCOMPARE(titles, (QStringList {"&File", "&Edit", "&View", "&Options", "&Help"}));
    }

    // Each row pairs a menu's object name with the expected Entries() output. The check prefixes
    // also pin the initial states: ToolBar, StatusBar and Folder start checked, while Search and
    // Search Results start unchecked.
    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("File") << "m_muiFile" << QStringList {"Switch...", "-",      "Import...", "Export...",
                                                             "-",         "Search", "-",         "Exit"};
        QTest::newRow("Edit") << "m_muiEdit" << QStringList {"+ URL Item ...\tF6",
                                                             "+ Sub Folder\tF7",
                                                             "+ Root Folder\tF8",
                                                             "-",
                                                             "Move to...",
                                                             "-",
                                                             "Delete",
                                                             "-",
                                                             "Property..."};
        QTest::newRow("View") << "m_muiView" << QStringList {"[x] ToolBar",       "[x] StatusBar", "-",
                                                             "[x] Folder",        "[ ] Search",    "-",
                                                             "[ ] Search Results"};
        QTest::newRow("Options") << "m_muiOptions"
                                 << QStringList {"[ ] Always On Top",
                                                 "[ ] Hide When Minimized",
                                                 "> Default Browser",
                                                 "-",
                                                 "Font...",
                                                 "-",
                                                 "Set/Change Password...",
                                                 "-",
                                                 "Search duplicate URLs"};
        // Only the fixed tail is present, because the setting written in initTestCase defines no
        // browsers.
        QTest::newRow("Default Browser, no browser defined")
            << "m_muiDefBrowser" << QStringList {"-", "Customize..."};
        QTest::newRow("Help") << "m_muiHelp" << QStringList {"Contents\tF1", "-", "About..."};
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        // Any difference in count, order, prefix, caption or shortcut fails the row.
        QCOMPARE(Entries(Child<QMenu>(menu)), entries);
    }

    // Ties each object name to its caption, so code that finds actions by name keeps meeting the
    // expected item. m_muiSearch and m_muiVSearch share the caption "Search" but are separate
    // actions. Shortcuts are absent because text() holds no key part.
    void menuItemsByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");

        // The object name doubles as the row tag, so a failure report names the action directly.
        for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>> {
                 {"m_muiOpen", "Switch..."},
                 {"m_muiImport", "Import..."},
                 {"m_muiExport", "Export..."},
                 {"m_muiSearch", "Search"},
                 {"m_muiExit", "Exit"},
                 {"m_muiNewURL", "+ URL Item ..."},
                 {"m_muiNewFolder", "+ Sub Folder"},
                 {"m_muiNewRoot", "+ Root Folder"},
                 {"m_muiMoveto", "Move to..."},
                 {"m_muiDelete", "Delete"},
                 {"m_muiProp", "Property..."},
                 {"m_muiToolbar", "ToolBar"},
                 {"m_muiStatusbar", "StatusBar"},
                 {"m_muiFolder", "Folder"},
                 {"m_muiVSearch", "Search"},
                 {"m_muiResults", "Search Results"},
                 {"m_muiTop", "Always On Top"},
                 {"m_muiHide", "Hide When Minimized"},
                 {"m_muiFont", "Font..."},
                 {"m_muiChangPwd", "Set/Change Password..."},
                 {"m_muiSearchDup", "Search duplicate URLs"},
                 {"m_muiContents", "Contents"},
                 {"m_muiAbout", "About..."},
                 {"m_muiCusBrower", "Customize..."},
             })
            QTest::newRow(name) << name << caption;
    }

    void menuItemsByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(Child<QAction>(name)->text(), caption);
    }

    void toolBar()
    {
        // Name, hint, and "check" for a button that stays down.
        QStringList buttons;
        for (const QAction* action : Child<QToolBar>("m_tobButton")->actions()) {
            if (action->isSeparator()) {
                buttons << QStringLiteral("-");
                continue;
            }
            // Every button needs an icon, since the style checked below shows no captions. The
            // failure message names the offending action.
            QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
            // Each entry is the object name, a space, the tooltip, and " (check)" for checkable
            // actions. For example, m_tbnFolder becomes "m_tbnFolder Folders (check)".
            buttons << action->objectName() + QLatin1Char(' ') + action->toolTip()
                    + (action->isCheckable() ? QStringLiteral(" (check)") : QString());
        }
        QCOMPARE(buttons,
                 (QStringList {"m_tbnNewURL Create a new URL item", "m_tbnNewFolder Create a sub-folder",
                               "m_tbnNewRoot Create a root-folder", "m_tbnImport Import",
                               "m_tbnExport Export", "m_tbnFolder Folders (check)",
                               "m_tbnSearch Search (check)", "-", "m_tbnMoveto Move to", "m_tbnDelete Delete",
                               "m_tbnProp Property", "-", "m_tbnHelp Help"}));
        // Pictures only, no captions.
        QCOMPARE(Child<QToolBar>("m_tobButton")->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    void popups_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QStringList>("entries");

        // Three popups mark Open as their default item; the folder tree popup has no default item.
        QTest::newRow("URL list") << "m_pmuURL"
                                  << QStringList {"(default) Open", "-", "Copy Address", "-", "+ URL item...",
                                                  "+ Folder",       "-", "Delete",       "-", "Property..."};
        // These captions have no space after '+', unlike the Edit menu's "+ Sub Folder", and the
        // row pins that exact text.
        QTest::newRow("tree") << "m_pmuFolder" << QStringList {"+Sub Folder", "+Root Folder", "-", "Delete",
                                                               "-",           "Property..."};
        QTest::newRow("results") << "m_pmuFind" << QStringList {"(default) Open", "-", "Delete"};
        QTest::newRow("tray") << "m_pmuTray" << QStringList {"(default) Open", "-", "Exit"};
    }

    void popups()
    {
        QFETCH(QString, popup);
        QFETCH(QStringList, entries);
        QCOMPARE(Entries(Child<QMenu>(popup)), entries);
    }

    void popupItemsByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");

        // Open and Delete appear in several popups as distinct actions, and each one is checked
        // under its own name. "MenuItem2" is the tray popup's Exit item.
        QTest::newRow("m_pmuiOpen") << "m_pmuiOpen"
                                    << "Open";
        QTest::newRow("m_pmuiCpAddr") << "m_pmuiCpAddr"
                                      << "Copy Address";
        QTest::newRow("m_pmuiNewURL") << "m_pmuiNewURL"
                                      << "+ URL item...";
        QTest::newRow("m_pmuiNewFolder") << "m_pmuiNewFolder"
                                         << "+ Folder";
        QTest::newRow("m_pmuiDelete") << "m_pmuiDelete"
                                      << "Delete";
        QTest::newRow("m_pmuiProp") << "m_pmuiProp"
                                    << "Property...";
        QTest::newRow("m_pmuiCNewFolder") << "m_pmuiCNewFolder"
                                          << "+Sub Folder";
        QTest::newRow("m_pmuiCNewRoot") << "m_pmuiCNewRoot"
                                        << "+Root Folder";
        QTest::newRow("m_pmuiCDelete") << "m_pmuiCDelete"
                                       << "Delete";
        QTest::newRow("m_pmuiCProp") << "m_pmuiCProp"
                                     << "Property...";
        QTest::newRow("m_pmuiFOpen") << "m_pmuiFOpen"
                                     << "Open";
        QTest::newRow("m_pmuiFDelete") << "m_pmuiFDelete"
                                       << "Delete";
        QTest::newRow("m_muiTrayOpen") << "m_muiTrayOpen"
                                       << "Open";
        QTest::newRow("MenuItem2") << "MenuItem2"
                                   << "Exit";
    }

    void popupItemsByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(Child<QAction>(name)->text(), caption);
    }

    void columnHeaders()
    {
        // The URL list uses upper-case captions and the results list mixed case. Both lists are
        // compared in full, column order included.
        QCOMPARE(HeaderTexts(Child<QTreeView>("m_lvURL")), (QStringList {"TITLE", "ADDRESS", "REMARK"}));
        QCOMPARE(HeaderTexts(Child<QTreeView>("m_lvFind")), (QStringList {"Title", "Address", "In Folder"}));
        // The width is fixed at 150 pixels for the first results column only; other widths are not
        // checked.
        QCOMPARE(Child<QTreeView>("m_lvFind")->columnWidth(0), 150);
        // The folder tree shows no header, so its captions are not compared.
        QVERIFY(Child<QTreeView>("m_tvFolder")->isHeaderHidden());
    }

    void panelHeaders_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("closeButton");

        QTest::newRow("folders") << "m_plFolderHead"
                                 << "Folders" << false << "m_spbClose1";
        QTest::newRow("search") << "m_plSearchHead"
                                << "Search" << false << "m_spbClose2";
        // Only the results header has a caption that starts with a space and a bold font. Each
        // header owns its own close button.
        QTest::newRow("results") << "m_plFindHead"
                                 << " Search Results" << true << "m_spbClose3";
    }

    void panelHeaders()
    {
        QFETCH(QString, header);
        QFETCH(QString, caption);
        QFETCH(bool, bold);
        QFETCH(QString, closeButton);

        QWidget* head = Child(header);
        // findChild searches all descendants and returns the first QLabel found, so each header is
        // expected to hold a single label.
        const auto* label = head->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->font().bold(), bold);
        auto* close = Child<QToolButton>(closeButton);
        // The close button's direct parent must be the header widget itself, not some deeper
        // container.
        QCOMPARE(close->parentWidget(), head);
        // The caption is the multiplication sign character, not the letter x.
        QCOMPARE(close->text(), QStringLiteral("×"));
        // A close control never takes the keyboard focus from the views.
        QCOMPARE(close->focusPolicy(), Qt::NoFocus);
    }

    void searchPanel()
    {
        QWidget* panel = Child("m_plSearch");
        // Cream (clCream) behind the whole panel.
        QVERIFY(panel->autoFillBackground());
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(255, 251, 240));
        QStringList labels;
        for (const QLabel* label : panel->findChildren<QLabel*>())
            labels << label->text();
        // Matches a whole label text exactly. On failure the message lists every label found,
        // joined by '|'.
        QVERIFY2(labels.contains(QStringLiteral("Text to find:")), qPrintable(labels.join(u'|')));
        QCOMPARE(Child<QPushButton>("m_btnSearch")->text(), QStringLiteral("Search"));
        for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>> {
                 {"m_cbTitle", "TITLE"}, {"m_cbAddress", "ADDRESS"}, {"m_cbRemark", "REMARK"}}) {
            auto* box = Child<QCheckBox>(name);
            QCOMPARE(box->text(), QLatin1String(caption));
            // Each of the three boxes starts checked.
            QVERIFY(box->isChecked());
        }
    }

    // The manual names every item of the main menu, so it keeps up with it.
    void helpNamesEveryMenuItem()
    {
        // The path comes from the QUARVEL_HELP_FILE macro. QStringLiteral needs the macro to
        // expand to a string literal.
        QFile help(QStringLiteral(QUARVEL_HELP_FILE));
        QVERIFY2(help.open(QIODevice::ReadOnly), QUARVEL_HELP_FILE);
        const QString text = QString::fromUtf8(help.readAll());
        // Only the direct actions of these five menus are walked. The Default Browser submenu's
        // caption is checked as an Options item, but its own entries are not.
        for (QMenu* menu : {Child<QMenu>("m_muiFile"), Child<QMenu>("m_muiEdit"), Child<QMenu>("m_muiView"),
                            Child<QMenu>("m_muiOptions"), Child<QMenu>("m_muiHelp")}) {
            for (const QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                // The manual is searched as HTML text, so captions are escaped first. A caption
                // containing '&' would be looked for as "&amp;".
                const QString caption = action->text().toHtmlEscaped();
                QVERIFY2(text.contains(caption), qPrintable(caption));
                // Unlike Entries, this uses toString()'s default portable form, and the key must
                // appear wrapped in kbd tags, for example "<kbd>F6</kbd>".
                if (!action->shortcut().isEmpty())
                    QVERIFY2(
                        text.contains(QStringLiteral("<kbd>") + action->shortcut().toString() + "</kbd>"),
                        qPrintable(action->shortcut().toString()));
            }
        }
    }
};

// QTEST_MAIN creates the application and runs each private slot in the order declared. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
