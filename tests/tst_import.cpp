// The Import dialog through the main window: default locations, the checks of
// OK, each source's run with its progress window, and failures.

#include "common/DiskFaults.h"
#include "common/MainWindowFixture.h"
#include "core/store/Md5core.h"
#include "gui/app/Application.h"
#include "gui/dialogs/data/EntryFrm.h"
#include "gui/dialogs/exchange/ImportFrm.h"
#include "gui/dialogs/exchange/ProgressFrm.h"
#include "tst_exchange_support.h"
#include "tst_progress_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <sqlite3.h>

using namespace support;

namespace {

// The book most tests open: one root "Mine" holding a subfolder "sub" and one item whose fields
// sit between bars. A new import root must come after "Mine", which is why the checks read
// TopNode(tree(), 1).
const QList<FolderSpec> kBook {{"Mine", {{"sub", {}, {}}}, {"kept|http://kept.example/|"}}};

// QUARVEL_FIXTURES is a string literal, so it joins "/import/" at compile time and the result
// points into the import folder of the fixtures tree.
QString fixture(const char* name)
{
    return QStringLiteral(QUARVEL_FIXTURES "/import/") + QLatin1String(name);
}

// Every missing parent folder is made first, so nested paths such as favorites/Links/b.url need no
// separate mkpath. The file is truncated and then gets exactly these bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Creates or opens an SQLite database at path and runs the whole script in one sqlite3_exec call,
// which runs every statement in turn. The folder must already exist, because sqlite3_open makes no
// folders.
void makePlaces(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// 'toolbar' (id 2, parent 1) and 'news' (id 3, parent 2) come back as folders. 'ff' (id 11) takes
// its URL through fk 10 from moz_places, and its parent 2 puts it under 'toolbar'.
// importsFirefoxPlaces expects exactly this shape back: "toolbar" under the new root, "news" below
// it, and one item in "toolbar".
const char* const kPlaces = "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);"
                            "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, "
                            "parent INTEGER, title TEXT);"
                            "INSERT INTO moz_bookmarks VALUES (2, 2, NULL, 1, 'toolbar');"
                            "INSERT INTO moz_bookmarks VALUES (3, 2, NULL, 2, 'news');"
                            "INSERT INTO moz_places VALUES (10, 'http://ff.example/');"
                            "INSERT INTO moz_bookmarks VALUES (11, 1, 10, 2, 'ff');";

} // namespace

// Drives the Import dialog through the main window's command, one scenario per private slot. init
// gives each slot a fresh temporary home, configuration folder, process table and main window, and
// cleanup drops them, so no slot sees another's book or files.
class TestImport : public QObject
{
    Q_OBJECT

private:
    // HOME and XDG_CONFIG_HOME point into this folder, and every file a test writes is placed
    // below it through home().
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<MainWindowFixture> m_window;
    // The process table the dialog reads: no process runs there unless a
    // test puts one, whatever runs on the host.
    std::unique_ptr<QTemporaryDir> m_proc;

    QTreeView* tree() const { return m_window->Tree(); }
    QString home(const QString& path) const { return m_home->filePath(path); }
    // The open book's root folders in their stored order; back() is the root that the latest
    // import appended.
    const URLFOLDER_LIST& bookRoots() const { return m_window->Book().lstFolders; }

    // Opening again replaces the whole book; importsFavoritesAndChrome uses this to drop an
    // import.
    void OpenBook(const QList<FolderSpec>& roots = kBook) { m_window->OpenSpec(roots); }

    // Runs the Import command and `drive` on the dialog once it is up; a
    // dialog still open after that is cancelled. True when the dialog closed
    // by itself.
    bool WithDialog(const std::function<void(TfrmImport*)>& drive)
    {
        // The first lambda fires the menu action. The second runs once the dialog is up: it checks
        // that the global frmImport is that very dialog and redirects its process table before any
        // of the test's steps. As a result, even the checks run by OK see only the processes a
        // test writes there.
        const bool closed = modal::Drive<TfrmImport>([this] { m_window->Trigger("m_muiImport"); },
                                                     [&](TfrmImport* dialog) {
                                                         QCOMPARE(frmImport, dialog);
                                                         dialog->m_strProcDir = m_proc->path();
                                                         drive(dialog);
                                                     });
        // QVERIFY returns from its function without a value, so it cannot be used directly in this
        // bool function; it sits in a lambda that is invoked at once. It checks that frmImport is
        // cleared once the dialog is gone, whether the dialog closed itself or was cancelled.
        [] {
            QVERIFY(!frmImport);
        }();
        return closed;
    }

    // Selects the row of `radio`, types `path` into its edit box and presses OK.
    static void Choose(TfrmImport* dialog, const char* radio, const char* edit, const QString& path)
    {
        // The radio goes first: a row's edit box is on only while its radio is checked, as
        // rowsTurnOnWithTheirRadioButton shows. OK then checks that row alone.
        modal::Press(dialog, radio);
        modal::Fill(dialog, edit, path);
        modal::Press(dialog, "m_btnOK");
    }

    // Imports `path` through the row of `radio`; true when the dialog closed.
    bool Import(const char* radio, const char* edit, const QString& path)
    {
        // Returns false when the choice was refused and the dialog stayed open until WithDialog
        // cancelled it.
        return WithDialog([&](TfrmImport* dialog) { Choose(dialog, radio, edit, path); });
    }

    // Texts of the top rows of the main window's list, which shows what the current folder holds;
    // the import tests read it once the new root has become current.
    QStringList ListTexts() const { return topTexts(m_window->List()); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The environment is set before the main window exists, so the window and the dialog look for
    // browser files and settings under the temporary home. fillsDefaultLocations relies on files
    // under home/config being found through XDG_CONFIG_HOME.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_proc = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home(QStringLiteral("config")).toUtf8());
        m_window = std::make_unique<MainWindowFixture>();
    }

    void cleanup()
    {
        // The window goes first, while the folders it was pointed at still exist; the temporary
        // folders then go with every file the test wrote.
        m_window.reset();
        m_home.reset();
        m_proc.reset();
    }

    // Each of the five rows must carry its captions. Checking a radio must turn on that row's
    // label, edit box and picker and turn off those of the other four.
    void rowsTurnOnWithTheirRadioButton()
    {
        OpenBook();
        WithDialog([&](TfrmImport* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Import"));
            const struct
            {
                const char *radio, *caption, *label, *labelCaption, *edit, *picker;
            } rows[] = {
                {"m_rbIE", "From Internet Explorer Favorites", "m_lblIE",
                 "IE Favorites Folder:", "m_edtIEFolder", "m_btnIESel"},
                {"m_rbChrome", "From Google Chrome Bookmarks", "m_lblChrome",
                 "Chrome Bookmarks File:", "m_edtChromeFile", "m_btnChromeSel"},
                {"m_rbFF", "From Mozilla Firefox Bookmarks", "m_lblFF",
                 "Firefox Bookmarks File:", "m_edtFFFile", "m_btnFFSel"},
                {"m_rbCommon", "From Common Bookmarks File", "m_lblCommon",
                 "Common Bookmarks File:", "m_edtCommonFile", "m_btnCommonSel"},
                {"m_rbQVL", "From Another Quarvel data file", "m_lblQVL",
                 "Quarvel Data File:", "m_edtURLFile", "m_btnURLSel"},
            };
            for (const auto& row : rows) {
                QCOMPARE(modal::Child<QRadioButton>(dialog, row.radio)->text(), QLatin1String(row.caption));
                QCOMPARE(modal::Child<QLabel>(dialog, row.label)->text(), QLatin1String(row.labelCaption));
                QCOMPARE(modal::Child<QPushButton>(dialog, row.picker)->text(), QStringLiteral("..."));
                // Every edit box gets a text of its own, its radio's name, so the inner loop can
                // show that switching rows neither clears nor swaps typed paths.
                modal::Child<QLineEdit>(dialog, row.edit)->setText(QLatin1String(row.radio));
            }
            for (const auto& chosen : rows) {
                QTest::mouseClick(modal::Child<QRadioButton>(dialog, chosen.radio), Qt::LeftButton);
                for (const auto& row : rows) {
                    // Rows are told apart by address, so exactly one row, the one just clicked, is
                    // expected on.
                    const bool on = &row == &chosen;
                    QCOMPARE(modal::Child<QRadioButton>(dialog, row.radio)->isChecked(), on);
                    QCOMPARE(modal::Child<QLabel>(dialog, row.label)->isEnabled(), on);
                    QCOMPARE(modal::Child<QLineEdit>(dialog, row.edit)->isEnabled(), on);
                    QCOMPARE(modal::Child<QPushButton>(dialog, row.picker)->isEnabled(), on);
                    QCOMPARE(modal::Child<QLineEdit>(dialog, row.edit)->text(), QLatin1String(row.radio));
                }
            }
        });
    }

    // files are created below the temporary home. firefox and chrome give the path each box must
    // show, relative to that home, or empty for a blank box. With Chrome and Chromium both
    // present, the Chrome file wins; roamingMissing leaves both boxes blank even though the files
    // exist.
    void fillsDefaultLocations_data()
    {
        QTest::addColumn<QStringList>("files"); // below the temporary home
        QTest::addColumn<bool>("roamingMissing");
        QTest::addColumn<QString>("firefox");
        QTest::addColumn<QString>("chrome");

        // profiles.ini names x.default as the profile folder, and the expected Firefox path is
        // places.sqlite inside it.
        const QString ini = QStringLiteral("config/mozilla/firefox/profiles.ini");
        const QString places = QStringLiteral("config/mozilla/firefox/x.default/places.sqlite");
        const QString chrome = QStringLiteral("config/google-chrome/Default/Bookmarks");
        const QString chromium = QStringLiteral("config/chromium/Default/Bookmarks");
        QTest::newRow("Firefox and Chrome")
            << QStringList {ini, places, chrome, chromium} << false << places << chrome;
        QTest::newRow("Chromium") << QStringList {chromium} << false << QString() << chromium;
        QTest::newRow("nothing") << QStringList {} << false << QString() << QString();
        QTest::newRow("no roaming folder")
            << QStringList {ini, places, chrome} << true << QString() << QString();
    }

    void fillsDefaultLocations()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, roamingMissing);
        QFETCH(QString, firefox);
        QFETCH(QString, chrome);

        // profiles.ini gets a Profile0 section whose Path leads to x.default. Every other file
        // gets only the byte "x", which is enough for its box to be filled.
        for (const QString& file : files)
            writeFile(home(file),
                      file.endsWith(QLatin1String(".ini")) ? "[Profile0]\nPath=x.default\n" : "x");
        OpenBook();
        // This is set after the book is open, so only the dialog meets the blocked data folder.
        if (roamingMissing) {
            writeFile(home(QStringLiteral("blocked")), "a file, so no folder can be made below it");
            qputenv("XDG_DATA_HOME", home(QStringLiteral("blocked/share")).toUtf8());
        }
        WithDialog([&](TfrmImport* dialog) {
            // The IE folder, the HTML file and the data file never get a default, and the IE row
            // starts checked.
            QCOMPARE(dialog->m_edtIEFolder->text(), QString());
            QCOMPARE(dialog->m_edtFFFile->text(), firefox.isEmpty() ? QString() : home(firefox));
            QCOMPARE(dialog->m_edtChromeFile->text(), chrome.isEmpty() ? QString() : home(chrome));
            QCOMPARE(dialog->m_edtCommonFile->text(), QString());
            QCOMPARE(dialog->m_edtURLFile->text(), QString());
            QVERIFY(dialog->m_rbIE->isChecked());
        });
    }

    // path is typed into the chosen row's box and taken adds a root of that name to the book
    // first; message is the one error prompt expected. The clashing names follow the source: "From
    // Internet Explorer", "From Google Chrome", "From Mozilla Firefox", or "From " plus the file
    // name for an HTML or data file.
    void refusesChoice_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("path"); // below the temporary home; "<file>" and "<folder>" stand for both
        QTest::addColumn<QString>("taken"); // a top-level folder added before
        QTest::addColumn<QString>("message");

        const QString noFolder = QStringLiteral("The folder does not exist!");
        const QString noFile = QStringLiteral("The file does not exist!");
        QTest::newRow("IE, empty") << "m_rbIE"
                                   << "m_edtIEFolder"
                                   << ""
                                   << "" << noFolder;
        QTest::newRow("IE, a file") << "m_rbIE"
                                    << "m_edtIEFolder"
                                    << "<file>"
                                    << "" << noFolder;
        QTest::newRow("IE, name taken") << "m_rbIE"
                                        << "m_edtIEFolder"
                                        << "<folder>"
                                        << "From Internet Explorer"
                                        << "Folder name - \"From Internet Explorer\" has existed!";
        QTest::newRow("Chrome, empty") << "m_rbChrome"
                                       << "m_edtChromeFile"
                                       << ""
                                       << "" << noFile;
        QTest::newRow("Chrome, a folder") << "m_rbChrome"
                                          << "m_edtChromeFile"
                                          << "<folder>"
                                          << "" << noFile;
        QTest::newRow("Chrome, name taken") << "m_rbChrome"
                                            << "m_edtChromeFile"
                                            << "<file>"
                                            << "From Google Chrome"
                                            << "Folder name - \"From Google Chrome\" has existed!";
        QTest::newRow("Firefox, missing") << "m_rbFF"
                                          << "m_edtFFFile"
                                          << "none.sqlite"
                                          << "" << noFile;
        QTest::newRow("Firefox, name taken") << "m_rbFF"
                                             << "m_edtFFFile"
                                             << "<file>"
                                             << "From Mozilla Firefox"
                                             << "Folder name - \"From Mozilla Firefox\" has existed!";
        QTest::newRow("HTML, a folder") << "m_rbCommon"
                                        << "m_edtCommonFile"
                                        << "<folder>"
                                        << "" << noFile;
        // Only the file name counts: other/bookmarks.html still clashes with the root "From
        // bookmarks.html".
        QTest::newRow("HTML, same file name elsewhere")
            << "m_rbCommon"
            << "m_edtCommonFile"
            << "other/bookmarks.html"
            << "From bookmarks.html"
            << "Folder name - \"From bookmarks.html\" has existed!";
        QTest::newRow("data file, empty") << "m_rbQVL"
                                          << "m_edtURLFile"
                                          << ""
                                          << "" << noFile;
        QTest::newRow("data file, name taken") << "m_rbQVL"
                                               << "m_edtURLFile"
                                               << "Work.QVL"
                                               << "From Work.QVL"
                                               << "Folder name - \"From Work.QVL\" has existed!";
    }

    void refusesChoice()
    {
        QFETCH(QString, radio);
        QFETCH(QString, edit);
        QFETCH(QString, path);
        QFETCH(QString, taken);
        QFETCH(QString, message);

        const QString folder = home(QStringLiteral("folder"));
        const QString file = home(QStringLiteral("folder/file"));
        writeFile(file, "x");
        QString typed = path;
        if (path == QLatin1String("<file>"))
            typed = file;
        else if (path == QLatin1String("<folder>"))
            typed = folder;
        else if (!path.isEmpty()) {
            typed = home(path);
            if (!path.startsWith(QLatin1String("none")))
                writeFile(typed, "x");
        }
        QList<FolderSpec> roots = kBook;
        if (!taken.isEmpty())
            roots << FolderSpec {taken, {}, {}};
        OpenBook(roots);
        // The top folders before the run, so the refusal can be shown to leave the tree and the
        // book as they were.
        const QStringList before = topTexts(tree());

        const bool closed = WithDialog([&](TfrmImport* dialog) {
            // Only the chosen row counts: the others hold usable paths.
            dialog->m_edtIEFolder->setText(folder);
            dialog->m_edtCommonFile->setText(fixture("exported.html"));
            Choose(dialog, radio.toLatin1().constData(), edit.toLatin1().constData(), typed);
            // A refused choice keeps the typed path in its box.
            QCOMPARE(modal::Child<QLineEdit>(dialog, edit.toLatin1().constData())->text(), typed);
            // The IE box holds the typed path only when IE was the chosen row; otherwise it keeps
            // the folder set above.
            QCOMPARE(dialog->m_edtIEFolder->text(), radio == QLatin1String("m_rbIE") ? typed : folder);
        });
        // A refused choice leaves the dialog open, so WithDialog had to cancel it.
        QVERIFY(!closed);
        // Exactly one prompt, with this row's text, and of the error kind.
        QCOMPARE(Prompts::RecordedTexts(), QStringList {message});
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        QCOMPARE(topTexts(tree()), before);
        // The book's root count must equal the tree's; the cast matches the size_t count of the
        // book's list.
        QCOMPARE(bookRoots().size(), size_t(before.size()));
    }

    // Root names compare with case. An existing root "From bookmarks.html" does not block
    // Bookmarks.html, which gets "From Bookmarks.html" after it and shows no prompt.
    void nameInOtherLetterCaseIsFree()
    {
        const QString path = home(QStringLiteral("Bookmarks.html"));
        QVERIFY(QFile::copy(fixture("exported.html"), path));
        OpenBook({{"From bookmarks.html", {}, {}}});
        QVERIFY(Import("m_rbCommon", "m_edtCommonFile", path));
        QCOMPARE(topTexts(tree()), (QStringList {"From bookmarks.html", "From Bookmarks.html"}));
        QCOMPARE(Prompts::RecordedTexts(), QStringList());
    }

    void runningFirefoxRefuses()
    {
        // A process running under one of Firefox's names.
        writeFile(m_proc->filePath(QStringLiteral("4242/comm")), "firefox-esr\n");

        const QString places = home(QStringLiteral("places.sqlite"));
        makePlaces(places, kPlaces);
        OpenBook();
        QStringList shown;
        for (const QString& path : {home(QStringLiteral("missing.sqlite")), places}) {
            // Prompts are cleared before each run, so shown collects one message per run. The
            // missing file is reported before the running Firefox, so the existence check comes
            // first.
            Prompts::ClearRecorded();
            QVERIFY(!Import("m_rbFF", "m_edtFFFile", path));
            shown << Prompts::RecordedTexts();
        }
        QCOMPARE(shown,
                 (QStringList {"The file does not exist!", "Firefox is running, please close it firstly !"}));
        QCOMPARE(topTexts(tree()), QStringList {"Mine"});
    }

    void importsBookmarkHTML()
    {
        OpenBook();
        // The watcher reaches the dialog through frmImport. After the run, its values must be
        // exactly 20, 60 and 100 in that order, and frmProgress must be null again.
        ProgressWatcher watcher([] { return static_cast<const QWidget*>(frmImport); });
        QVERIFY(Import("m_rbCommon", "m_edtCommonFile", fixture("exported.html")));

        QCOMPARE(watcher.values, (QList<int> {20, 60, 100}));
        QVERIFY(watcher.dialogHidden);
        QCOMPARE(watcher.stackedAbove, m_window->Window()->windowHandle());
        QVERIFY(!frmProgress);
        // The new root is appended after "Mine", named after the file, and becomes the current
        // node.
        QCOMPARE(topTexts(tree()), (QStringList {"Mine", "From exported.html"}));
        const QModelIndex root = support::TopNode(tree(), 1);
        QCOMPARE(tree()->currentIndex(), root);
        // The HTML nesting comes through: "Läsa" under the root and "Kapitel 1" under it. The
        // root's list shows "Läsa" and then "Top".
        QCOMPARE(childTexts(root), QStringList {"Läsa"});
        QCOMPARE(childTexts(support::ChildNode(root, 0)), QStringList {"Kapitel 1"});
        QCOMPARE(ListTexts(), (QStringList {"Läsa", "Top"}));
        const URLFOLDER_T* folder = bookRoots().back();
        // The new root's tree node maps to the very folder object that the book holds last.
        QCOMPARE(NodeFolder(root), folder);
        QCOMPARE(FromAnsi(folder->strName), QStringLiteral("From exported.html"));
        QCOMPARE(Prompts::RecordedTexts(), QStringList());
        // What was read lies in blocks the book adopted.
        QVERIFY(BookBlocks::Holds(folder->lstFolders.front()));
    }

    void importsFavoritesAndChrome_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("source"); // below the temporary home
        QTest::addColumn<QStringList>("topTexts");
        QTest::addColumn<QStringList>("rootChildren");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("inBlocks"); // what was read lies in blocks the book adopted

        // For favorites, the folder Links and a.url come through, a.url listed as "a" without its
        // extension. The tree keeps Chrome's roots in the file's order, while the list shows them
        // as Bookmarks bar, Mobile bookmarks, Other bookmarks.
        QTest::newRow("favorites folder") << "m_rbIE"
                                          << "m_edtIEFolder"
                                          << "favorites" << QStringList {"Mine", "From Internet Explorer"}
                                          << QStringList {"Links"} << QStringList {"Links", "a"} << false;
        QTest::newRow("Chrome file") << "m_rbChrome"
                                     << "m_edtChromeFile"
                                     << "Bookmarks" << QStringList {"Mine", "From Google Chrome"}
                                     << QStringList {"Bookmarks bar", "Other bookmarks", "Mobile bookmarks"}
                                     << QStringList {"Bookmarks bar", "Mobile bookmarks", "Other bookmarks"}
                                     << true;
    }

    void importsFavoritesAndChrome()
    {
        QFETCH(QString, radio);
        QFETCH(QString, edit);
        QFETCH(QString, source);
        QFETCH(QStringList, topTexts);
        QFETCH(QStringList, rootChildren);
        QFETCH(QStringList, listed);
        QFETCH(bool, inBlocks);

        // Both sources are written for every row, and the row's radio decides which one is read.
        // The .url files use the InternetShortcut form with CR LF ends: a.url at the top and b.url
        // inside Links.
        writeFile(home(QStringLiteral("favorites/a.url")), "[InternetShortcut]\r\nURL=http://a.example/\r\n");
        writeFile(home(QStringLiteral("favorites/Links/b.url")),
                  "[InternetShortcut]\r\nURL=http://b.example/\r\n");
        // Chrome's JSON has three roots, and the bookmark bar holds one URL. Each root's name
        // field, not its key, becomes the folder name, so "synced" appears as "Mobile bookmarks".
        writeFile(home(QStringLiteral("Bookmarks")),
                  "{\"roots\": {\"bookmark_bar\": {\"name\": \"Bookmarks bar\", \"children\": [ {\"type\": "
                  "\"url\", \"name\": \"c\", \"url\": \"http://c.example/\"}]}, \"other\": {\"name\": "
                  "\"Other bookmarks\", \"children\": []}, \"synced\": {\"name\": \"Mobile bookmarks\", "
                  "\"children\": []}}}");
        OpenBook();
        ProgressWatcher watcher([] { return static_cast<const QWidget*>(frmImport); });
        QVERIFY(Import(radio.toLatin1().constData(), edit.toLatin1().constData(), home(source)));
        QCOMPARE(watcher.values, (QList<int> {20, 60, 100}));
        QCOMPARE(support::topTexts(tree()), topTexts);
        const QModelIndex root = support::TopNode(tree(), 1);
        QCOMPARE(tree()->currentIndex(), root);
        QCOMPARE(childTexts(root), rootChildren);
        QCOMPARE(ListTexts(), listed);
        QCOMPARE(Prompts::RecordedTexts(), QStringList());
        // The first folder below the new root must lie in blocks the book adopted for Chrome, and
        // must not for favorites.
        QCOMPARE(BookBlocks::Holds(bookRoots().back()->lstFolders.front()), inBlocks);
        // The book frees them with its own.
        OpenBook();
        QCOMPARE(support::topTexts(tree()), QStringList {"Mine"});
    }

    void importsFirefoxPlaces()
    {
        const QString places = home(QStringLiteral("profile/places.sqlite"));
        // The profile folder is made before makePlaces, since sqlite3_open creates no folders.
        QDir().mkpath(home(QStringLiteral("profile")));
        makePlaces(places, kPlaces);
        OpenBook();
        ProgressWatcher watcher([] { return static_cast<const QWidget*>(frmImport); });
        QVERIFY(WithDialog([&](TfrmImport* dialog) {
            Choose(dialog, "m_rbFF", "m_edtFFFile", places);
            // The rows stay with the dialog after the run.
            QCOMPARE(dialog->FFBookmarks().size(), size_t(3));
        }));
        QCOMPARE(watcher.values, (QList<int> {20, 60, 100}));
        QCOMPARE(topTexts(tree()), (QStringList {"Mine", "From Mozilla Firefox"}));
        const QModelIndex root = support::TopNode(tree(), 1);
        QCOMPARE(tree()->currentIndex(), root);
        QCOMPARE(childTexts(root), QStringList {"toolbar"});
        QCOMPARE(childTexts(support::ChildNode(root, 0)), QStringList {"news"});
        // "toolbar" holds the single URL row 'ff'.
        QCOMPARE(bookRoots().back()->lstFolders.front()->lstItems.size(), size_t(1));
        // What was read lies in blocks the book adopted.
        QVERIFY(BookBlocks::Holds(bookRoots().back()->lstFolders.front()->lstItems.front()));
        // The profile folder ends with places.sqlite alone, so the import left no other file
        // beside the database it read.
        QCOMPARE(QDir(home(QStringLiteral("profile"))).entryList(QDir::Files), QStringList {"places.sqlite"});
    }

    // A file that is not a database fails only after the root is made. The SQL error names the
    // file and progress still runs to 100; the empty root "From Mozilla Firefox" stays and is
    // current.
    void firefoxFailureKeepsTheRoot()
    {
        const QString places = home(QStringLiteral("places.sqlite"));
        writeFile(places, "this is not a database, only some text long enough for a header");
        OpenBook();
        ProgressWatcher watcher([] { return static_cast<const QWidget*>(frmImport); });
        QVERIFY(Import("m_rbFF", "m_edtFFFile", places));
        QCOMPARE(Prompts::RecordedTexts(),
                 QStringList {QStringLiteral("SQL error: file is not a database\nin \"%1\"").arg(places)});
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        QCOMPARE(watcher.values, (QList<int> {20, 60, 100}));
        QCOMPARE(topTexts(tree()), (QStringList {"Mine", "From Mozilla Firefox"}));
        QCOMPARE(tree()->currentIndex(), support::TopNode(tree(), 1));
        QCOMPARE(ListTexts(), QStringList());
    }

    // item, when not empty, must appear in the new root's list, and status is the main window's
    // status label after the run. The first fixture has no charset declaration yet still yields
    // Straße; the second declares UTF-8, and its stray byte is counted in the status while the
    // import goes through.
    void bookmarkHTMLInAnyCharset_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("status");

        QTest::newRow("windows-1252 without a declaration")
            << "netscape4-latin1.html" << QStringLiteral("Stra\u00dfe") << "2 item(s)";
        QTest::newRow("declared UTF-8 with a windows-1252 byte")
            << "edge-stray-cp1252.html" << QString() << "1 invalid byte sequence(s) replaced";
    }

    void bookmarkHTMLInAnyCharset()
    {
        QFETCH(QString, name);
        QFETCH(QString, item);
        QFETCH(QString, status);

        OpenBook();
        QVERIFY(Import("m_rbCommon", "m_edtCommonFile", fixture(name.toLatin1().constData())));
        QCOMPARE(Prompts::RecordedTexts(), QStringList());
        // The root name is "From " plus the fixture's file name.
        QCOMPARE(topTexts(tree()), (QStringList {"Mine", "From " + name}));
        QCOMPARE(tree()->currentIndex(), support::TopNode(tree(), 1));
        if (!item.isEmpty())
            QVERIFY(ListTexts().contains(item));
        QCOMPARE(m_window->Window()->findChild<QLabel*>(QStringLiteral("m_lblStatus"))->text(), status);
    }

    void failedReadEndsTheRun()
    {
        // Where the host offers no fault injection the slot is skipped, not failed.
        if (!faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        const QString path = home(QStringLiteral("broken.html"));
        // The fixture is copied so that the fault can name a path that only this slot reads.
        QVERIFY(QFile::copy(fixture("exported.html"), path));
        OpenBook();
        {
            // The fault makes reads of this one path fail and lasts only for this block, so every
            // check below reads normally again.
            const faults::InjectedFault fault(QFile::encodeName(path), "read");
            // The dialog still closes: the read fails only after OK was accepted.
            QVERIFY(Import("m_rbCommon", "m_edtCommonFile", path));
        }
        // The error gives the path, the system's reason and the offset of the failed read.
        QCOMPARE(Prompts::RecordedTexts(),
                 QStringList {
                     QStringLiteral("Cannot read the file \"%1\": Input/output error (reading from byte 0)")
                         .arg(path)});
        QVERIFY(!frmProgress);
        // No progress window may stay visible, whether through frmProgress or as a stray top-level
        // widget.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(windows.begin(), windows.end(),
                             [](QWidget* w) { return qobject_cast<TfrmProgress*>(w) && w->isVisible(); }));
        // The root folder made before the read stays, empty.
        QCOMPARE(topTexts(tree()), (QStringList {"Mine", "From broken.html"}));
        QVERIFY(bookRoots().back()->lstFolders.empty());
        QVERIFY(bookRoots().back()->lstItems.empty());
    }

    // Rows come from the shared exchange support, with the columns password, typeIt and roots
    // fetched below.
    void importsDataFile_data() { exchange::DataFileImportRows(); }

    void importsDataFile()
    {
        QFETCH(QString, password);
        QFETCH(bool, typeIt);
        QFETCH(QStringList, roots);

        const QString path = home(QStringLiteral("Old.QVL"));
        // An empty password gives no hash and so an unprotected file; otherwise the MD5 of the
        // password in its ANSI form goes into the file.
        const QString hash
            = password.isEmpty() ? QString() : QString::fromStdString(Md5OfString(ToAnsi(password)));
        // Old.QVL holds "Mine", with subfolder "deep" and an item whose remark is "note", and
        // "Other". Its "Mine" has the same name as the open book's own root.
        writeBook(path, {{"Mine", {{"deep", {}, {}}}, {"old|http://old.example/|note"}}, {"Other", {}, {}}},
                  hash);
        OpenBook();

        bool prompted = false;
        bool dialogVisibleAtPrompt = false;
        const bool closed = WithDialog([&](TfrmImport* dialog) {
            // The prompt shows while the dialog runs the import.
            std::unique_ptr<modal::WhenShown<TfrmEntry>> prompt;
            if (!password.isEmpty()) {
                // Armed before Choose, because the password prompt appears during the press of OK.
                // It records whether the entry window is frmEntry and whether the import dialog is
                // still visible, then types the password or cancels.
                prompt = std::make_unique<modal::WhenShown<TfrmEntry>>([&](TfrmEntry* entry) {
                    prompted = entry == frmEntry;
                    dialogVisibleAtPrompt = dialog->isVisible();
                    if (typeIt) {
                        modal::Fill(entry, "m_edtPwd", password);
                        modal::Press(entry, "m_btnOk");
                    } else {
                        modal::Press(entry, "m_btnCancel");
                    }
                });
            }
            Choose(dialog, "m_rbQVL", "m_edtURLFile", path);
        });
        // The dialog closes in every row, including one where the password prompt is cancelled.
        QVERIFY(closed);
        // The prompt appears exactly when the file has a password.
        QCOMPARE(prompted, !password.isEmpty());
        QCOMPARE(dialogVisibleAtPrompt, !password.isEmpty());
        // roots gives the expected top folders; a row with fewer than two ends the checks here.
        QCOMPARE(topTexts(tree()), roots);
        // The open book's password hash stays empty, so importing a protected file does not
        // protect the book.
        QVERIFY(m_window->Book().strPwdHash.empty());
        if (roots.size() < 2)
            return;
        // The imported root folders sit below the new one: names may repeat.
        const QModelIndex root = support::TopNode(tree(), 1);
        QCOMPARE(tree()->currentIndex(), root);
        QCOMPARE(childTexts(root), (QStringList {"Mine", "Other"}));
        QCOMPARE(childTexts(support::ChildNode(root, 0)), QStringList {"deep"});
        QCOMPARE(ListTexts(), (QStringList {"Mine", "Other"}));
        // The copy of "Mine" keeps its item's remark "note".
        const URLFOLDER_T* imported = bookRoots().back()->lstFolders.front();
        QCOMPARE(FromAnsi(imported->lstItems.front()->strRemark), QStringLiteral("note"));
    }

    // Unlike a failed HTML read, a data file that cannot be read adds no root at all. The dialog
    // closes, and one prompt gives the path, a line break and the reason.
    void unreadableDataFileChangesNothing()
    {
        const QString path = home(QStringLiteral("Bad.QVL"));
        writeFile(path, "not a data file");
        OpenBook();
        QVERIFY(Import("m_rbQVL", "m_edtURLFile", path));
        const QStringList shown = Prompts::RecordedTexts();
        QCOMPARE(shown.size(), 1);
        // Only the start of the message is fixed; on failure the full text is printed.
        QVERIFY2(shown.front().startsWith(QStringLiteral("Cannot read the data file \"%1\":\n").arg(path)),
                 qPrintable(shown.front()));
        QCOMPARE(topTexts(tree()), QStringList {"Mine"});
        QCOMPARE(bookRoots().size(), size_t(1));
        QVERIFY(!frmProgress);
    }

    // Each picker is clicked with chosen queued through Prompts::QueuePath; expected is the box
    // text afterwards and shown the prompt texts recorded. The folder picker shows "Please Select
    // Directory" and the file pickers show "Open". A cancelled pick, or picking the data file
    // already open, leaves "before", the latter with a warning.
    void pickersFillTheirBox_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("chosen"); // empty = cancelled; "<current>" = the current data file
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("folder") << "m_btnIESel"
                                << "m_edtIEFolder"
                                << "/favorites"
                                << "/favorites" << QStringList {"Please Select Directory"};
        QTest::newRow("folder cancelled") << "m_btnIESel"
                                          << "m_edtIEFolder"
                                          << ""
                                          << "before" << QStringList {"Please Select Directory"};
        QTest::newRow("Chrome") << "m_btnChromeSel"
                                << "m_edtChromeFile"
                                << "/c/Bookmarks"
                                << "/c/Bookmarks" << QStringList {"Open"};
        QTest::newRow("Firefox") << "m_btnFFSel"
                                 << "m_edtFFFile"
                                 << "/f/places.sqlite"
                                 << "/f/places.sqlite" << QStringList {"Open"};
        QTest::newRow("HTML cancelled") << "m_btnCommonSel"
                                        << "m_edtCommonFile"
                                        << ""
                                        << "before" << QStringList {"Open"};
        QTest::newRow("data file") << "m_btnURLSel"
                                   << "m_edtURLFile"
                                   << "/d/Other.QVL"
                                   << "/d/Other.QVL" << QStringList {"Open"};
        QTest::newRow("the current data file")
            << "m_btnURLSel"
            << "m_edtURLFile"
            << "<current>"
            << "before" << QStringList {"Open", "The file is same as current file!"};
    }

    void pickersFillTheirBox()
    {
        QFETCH(QString, picker);
        QFETCH(QString, edit);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(QStringList, shown);

        OpenBook();
        // Earlier prompts are dropped, so shown holds only what the picker brought up.
        Prompts::ClearRecorded();
        WithDialog([&](TfrmImport* dialog) {
            auto* box = modal::Child<QLineEdit>(dialog, edit.toLatin1().constData());
            box->setText(QStringLiteral("before"));
            // "<current>" becomes the window's open data file, which the data-file picker must
            // refuse.
            Prompts::QueuePath(chosen == QLatin1String("<current>") ? m_window->Window()->DataFile()
                                                                    : chosen);
            // A picker is off unless its row is chosen, and the IE row starts checked, so each
            // picker is turned on directly instead of choosing its row.
            modal::Child<QPushButton>(dialog, picker.toLatin1().constData())->setEnabled(true);
            QTest::mouseClick(modal::Child<QPushButton>(dialog, picker.toLatin1().constData()),
                              Qt::LeftButton);
            QCOMPARE(box->text(), expected);
        });
        QCOMPARE(Prompts::RecordedTexts(), shown);
        // When a warning follows the picker's own prompt, it is the last one recorded.
        if (shown.size() > 1)
            QCOMPARE(Prompts::Recorded().back().msgKind, MsgKind::Warning);
    }

    // A complete, usable choice followed by Cancel: the dialog closes, so closed is true, yet
    // nothing is imported.
    void cancelChangesNothing()
    {
        OpenBook();
        const bool closed = WithDialog([&](TfrmImport* dialog) {
            dialog->m_rbCommon->setChecked(true);
            dialog->m_edtCommonFile->setText(fixture("exported.html"));
            QTest::mouseClick(dialog->m_btnCancel, Qt::LeftButton);
        });
        QVERIFY(closed);
        QCOMPARE(topTexts(tree()), QStringList {"Mine"});
    }
};

int main(int argc, char* argv[])
{
    // The program's own application object exists before any test. qExec then runs each private
    // slot as a test, with init before it and cleanup after it.
    TApplication app(argc, argv);
    TestImport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_import.moc"
