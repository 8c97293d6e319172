// The main window, TfrmMain: its controls and data; its handlers live in MainFrm_*.cpp by concern.
#pragma once

#include "core/store/BookEditor.h"
#include "core/store/BookModel.h"
#include "gui/views/FolderTreeModel.h"
#include "gui/views/ResultsModel.h"
#include "gui/views/URLListModel.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTreeView>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QMimeData;
class QPushButton;
class QSplitter;
class QStatusBar;
class QSystemTrayIcon;
class QToolBar;
class QToolButton;
class CDropTarget;
class TIniFile;

// A tree view that reports a mouse press after it has handled it, so the
// handler sees the selection it made.
class TViewTree : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    // The view's one column as wide as its widest row in view, and never
    // narrower than the view, so that a row can be clicked anywhere across it.
    void FitColumnToRowsInView();

signals:
    void mousePressed(Qt::MouseButton button, const QPoint& pos);
    // Raised in place of the view's own drag: the window decides what it carries.
    void dragStarting();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};

// The data type of folders and rows dragged from one place of the window to another.
inline const QString MoveMimeType = QStringLiteral("application/x-quarvel-move");

// The program's one main window: it owns the current book for the whole run
// and shows it in the folder tree and the URL list.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // False when creation asked the program to end (no work folder, or the
    // data file was refused or unreadable): the window must not be shown.
    bool ShowMainForm() const { return m_bShowMainForm; }
    // Shows the window in the state creation chose: normal, maximized,
    // minimized, or only the tray icon.
    void ShowAsCreated();

    // The open book, to read; every change goes through the window's commands.
    const URLBOOK_T& Book() const { return m_book; }
    // The data file the book is written to.
    const QString& DataFile() const { return m_strDataFile; }
    // The settings file.
    const QString& IniFile() const { return m_strIniFile; }
    // Makes the data file at `path` current. False when its password was
    // refused; throws DataFileError (its text ready to show) when the file
    // cannot be read or, on a switch, the current book cannot be written.
    bool LoadDataFile(const QString& path, bool bSwitch);
    // What a drag of `source`'s selection carries (the caller owns it); only
    // this window takes it for a move.
    QMimeData* MoveDragData(QWidget* source) const;

public slots:
    void ActivateMainWindow();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Keeps the folder panel's width while it is shown (see FolderPanelWidth).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // ---- controls ----
    QWidget* m_plTop = nullptr;
    QMenuBar* m_tobMenu = nullptr;
    QToolBar* m_tobButton = nullptr;
    QSplitter* m_spl1 = nullptr;
    QWidget* m_plFolder = nullptr;
    QWidget* m_plFolderHead = nullptr;
    QToolButton* m_spbClose1 = nullptr;
    TViewTree* m_tvFolder = nullptr;
    QWidget* m_plSearch = nullptr;
    QToolButton* m_spbClose2 = nullptr;
    QLineEdit* m_edtFind = nullptr;
    QPushButton* m_btnSearch = nullptr;
    QCheckBox* m_cbTitle = nullptr;
    QCheckBox* m_cbAddress = nullptr;
    QCheckBox* m_cbRemark = nullptr;
    QSplitter* m_plRight = nullptr; // the URL list above, the results panel below
    TViewTree* m_lvURL = nullptr;
    URLListModel* m_urlModel = nullptr; // what m_lvURL shows
    QWidget* m_plFind = nullptr;
    QToolButton* m_spbClose3 = nullptr;
    TViewTree* m_lvFind = nullptr;
    ResultsModel* m_resultsModel = nullptr; // what m_lvFind shows
    QStatusBar* m_ssbStatus = nullptr;
    QLabel* m_lblStatus = nullptr; // the status bar's one text
    QSystemTrayIcon* m_trayicon = nullptr;

    QMenu* m_muiFile = nullptr;
    QAction* m_muiOpen = nullptr;
    QAction* m_muiImport = nullptr;
    QAction* m_muiExport = nullptr;
    QAction* m_muiSearch = nullptr;
    QAction* m_muiExit = nullptr;
    QMenu* m_muiEdit = nullptr;
    QAction* m_muiNewURL = nullptr;
    QAction* m_muiNewFolder = nullptr;
    QAction* m_muiNewRoot = nullptr;
    QAction* m_muiMoveto = nullptr;
    QAction* m_muiDelete = nullptr;
    QAction* m_muiProp = nullptr;
    QMenu* m_muiView = nullptr;
    QAction* m_muiToolbar = nullptr;
    QAction* m_muiStatusbar = nullptr;
    QAction* m_muiFolder = nullptr;
    QAction* m_muiVSearch = nullptr;
    QAction* m_muiResults = nullptr;
    QMenu* m_muiOptions = nullptr;
    QAction* m_muiTop = nullptr;
    QAction* m_muiHide = nullptr;
    QMenu* m_muiDefBrowser = nullptr;
    QAction* m_muiFont = nullptr;
    QAction* m_muiChangPwd = nullptr;
    QAction* m_muiSearchDup = nullptr;
    QMenu* m_muiHelp = nullptr;
    QAction* m_muiContents = nullptr;
    QAction* m_muiAbout = nullptr;

    QAction* m_tbnNewURL = nullptr;
    QAction* m_tbnNewFolder = nullptr;
    QAction* m_tbnNewRoot = nullptr;
    QAction* m_tbnImport = nullptr;
    QAction* m_tbnExport = nullptr;
    QAction* m_tbnFolder = nullptr;
    QAction* m_tbnSearch = nullptr;
    QAction* m_tbnMoveto = nullptr;
    QAction* m_tbnDelete = nullptr;
    QAction* m_tbnProp = nullptr;
    QAction* m_tbnHelp = nullptr;

    QMenu* m_pmuURL = nullptr;
    QAction* m_pmuiOpen = nullptr;
    QAction* m_pmuiCpAddr = nullptr;
    QAction* m_pmuiNewURL = nullptr;
    QAction* m_pmuiNewFolder = nullptr;
    QAction* m_pmuiDelete = nullptr;
    QAction* m_pmuiProp = nullptr;
    QMenu* m_pmuFolder = nullptr;
    QAction* m_pmuiCNewFolder = nullptr;
    QAction* m_pmuiCNewRoot = nullptr;
    QAction* m_pmuiCDelete = nullptr;
    QAction* m_pmuiCProp = nullptr;
    QMenu* m_pmuFind = nullptr;
    QAction* m_pmuiFOpen = nullptr;
    QAction* m_pmuiFDelete = nullptr;
    QMenu* m_pmuTray = nullptr;
    QAction* m_muiTrayOpen = nullptr;
    QAction* MenuItem2 = nullptr;

    // ---- data ----
    // Makes every change to the book and owns its records; the views follow
    // its announcements.
    BookEditor m_editor;
    URLBOOK_T& m_book = m_editor.Book();
    QString m_strIniFile;
    QString m_strDataFile;
    QString m_strBrowserPath;
    bool m_bLoaded = true;
    CDropTarget* m_pDropTarget = nullptr;
    int m_nMoveToIndex = 0;

    // ---- creation, showing, work folder ----
    void FormCreate();
    void FormShow();
    bool InitWorkPath();

    // ---- the book model ----
    URLBOOK_T* GetBook() { return &m_book; }
    void CountFolderContents(const URLFOLDER_T* folder, int& nFolders, int& nItems) const;
    void CollectURLItems(URLITEM_LIST& list, const URLFOLDER_T* folder) const;
    // The folder of the node's parent: null for a root node.
    URLFOLDER_T* ParentFolder(const QModelIndex& node) const;

    // ---- data files ----
    void CloseDataFile(const QString& path);
    // The close handler: false when the book could not be written (the error
    // has been shown) and the window must stay open.
    bool FormClose();
    void m_muiOpenClick();
    bool BackupDataFile(TIniFile& ini);
    void m_muiChangPwdClick();

    // ---- folder tree and URL list ----
    // The tree shows the book sorted at every level, as after a load.
    void BuildFolderTree();
    void m_tvFolderChange(const QModelIndex& node);
    void m_tvFolderAddition();
    void m_tvFolderCustomDraw();
    void m_tvFolderMouseDown(Qt::MouseButton button, const QPoint& pos);
    void m_pmuFolderPopup();
    void m_pmuURLPopup();
    // The URL list's status text, from its rows and selection as they are.
    void ShowListStatus();

    QModelIndex SelectedNode() const; // the tree's selected node, or invalid
    // Widens the tree's column to the rows in view, the node among them, and
    // scrolls sideways so that the node's picture and name show, from its
    // branch sign on where there is room.
    void ShowNodeName(const QModelIndex& node);
    void SortFolderTree(); // every level of the tree, keeping selection and expansion
    // The selected node's absolute index as the next start, sorting the
    // written book, will show the tree; -1 when no node is selected.
    int NodeForNextStart() const;
    QModelIndex NodeByAbsoluteIndex(int index) const; // invalid when out of range
    void FillURLList(); // refill for the selected node
    QList<ListRecord> SelectedRows() const; // in list order
    ListRecord SelectedRow() const; // the first selected in list order, or none
    void SetStatusText(const QString& text);
    // How many rows of a flat list view are selected, and the first of them.
    struct RowSelection
    {
        qsizetype count = 0;
        int first = -1; // none
    };
    static RowSelection SelectedRowsOf(const QAbstractItemView* view);
    static QString ItemsText(qsizetype count); // the status text of a list's row count
    QString StatusText() const;
    void SetFolderCommandsEnabled(bool enabled);

    // ---- folders (creation, rename, delete) ----
    void m_muiNewFolderClick();
    void m_muiNewRootClick();
    void m_tvFolderEdited(const QModelIndex& node, QString& s);
    void m_muiDeleteClick();
    // Look-ups under `parent` (the top level when invalid), by exact node text.
    QModelIndex FindChildNode(const QModelIndex& parent, const QString& name) const;
    bool ChildNameExists(const QModelIndex& parent, const QString& name) const;
    bool SiblingNameExists(const QModelIndex& node, const QString& name) const;
    // The node that carries `folder`; invalid when the tree has none.
    QModelIndex NodeOf(const URLFOLDER_T* folder) const;
    // Whether `widget` is this window's focus widget, also while a dialog or a
    // popup menu is active.
    bool HasKeyboardFocus(const QWidget* widget) const;
    void m_muiPropClick();

    // ---- search results rows ----
    // Deletes the selected results rows' items from the book, after asking.
    void DeleteResultRows();

    // ---- URL items ----
    void m_muiNewURLClick();
    void NewURLWithAddress(const char* text);

    // ---- window, tray, exit ----
    void m_muiTrayOpenClick();
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    void m_muiExitClick();
    void SetWindowTopmost(bool topmost);

    // ---- moves: drag and drop inside the window, the move-to dialog ----
    enum class DragState
    {
        Enter,
        Move,
        Leave
    };
    // Drag-over handlers answer whether a drop at `pos` (viewport coordinates)
    // is accepted; `source` is the view whose selection is dragged.
    bool m_tvFolderDragOver(QWidget* source, const QPoint& pos, DragState state);
    void m_tvFolderDragDrop(QWidget* source, const QPoint& pos);
    void m_lvURLStartDrag();
    bool m_lvURLDragOver(QWidget* source, const QPoint& pos, DragState state);
    void m_lvURLDragDrop(QWidget* source, const QPoint& pos);
    bool m_plFolderHeadDragOver(QWidget* source, DragState state);
    void m_plFolderHeadDragDrop(QWidget* source);
    void MoveRowsToFolder(const QModelIndex& target);
    void m_muiMovetoClick();

    // ---- import and export ----
    void m_muiImportClick();
    void m_muiExportClick();

    // ---- keys, view toggles, options, help and About ----
    enum class LeftArea
    {
        Folders,
        Search,
        None
    };
    // Runs before the focused control gets the key, which it still does.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void m_muiSearchClick();
    void m_tbnFolderClick();
    void m_tbnSearchClick();
    void m_muiFolderClick();
    void m_spbClose1Click();
    void m_spbClose2Click();
    void m_muiToolbarClick();
    void m_muiStatusbarClick();
    void m_muiTopClick();
    void m_muiHideClick();
    void m_muiFontClick();
    void m_muiContentsClick();
    void m_muiAboutClick();
    // Shows the folder panel, the search panel or neither, and sets the tool
    // buttons and View items to match.
    void ShowLeftArea(LeftArea area);
    // The folder panel's width: its present one while shown, the one it last
    // had while hidden (the splitter lays a hidden panel out at no width).
    int FolderPanelWidth() const;

    // ---- browsers: the Default Browser submenu, opening and copying items ----
    QPointer<QAction> m_muiCheckIE; // the layout's first items of the submenu,
    QPointer<QAction> m_muiCheckMF; // freed by the first BuildBrowserMenu
    QAction* m_muiCusBrower = nullptr;
    void BuildBrowserMenu();
    void m_muiSelBrowserClick(QAction* item);
    void m_muiCusBrowerClick();
    void m_pmuiOpenClick();
    void m_lvURLDblClick();
    void m_pmuiCpAddrClick();
    void m_muiCheckIEClick();
    void m_muiCheckMFClick();
    // Starts the default browser with `address` as its one argument.
    void OpenInBrowser(const QString& address);
    // The program that the first run registers as "Internet Explorer"; empty
    // when there is none.
    static QString InternetExplorerPath();
    void WriteFirstRunBrowser();

    // ---- search and duplicate search ----
    void m_btnSearchClick();
    void m_muiSearchDupClick();
    void m_lvFindDblClick();
    // The results list's status text, from its rows and selection as they are.
    void ShowResultsStatus();
    void m_pmuFindPopup();
    void m_muiVSearchClick();
    void m_muiResultsClick();
    void m_spbClose3Click();

    // Each concern's file keeps the helpers of its handlers in one of these,
    // beside the window's parts they work on.
    struct FolderCommands;
    struct MoveCommands;
    struct KeyCommands;
    struct SearchCommands;

    void BuildControls();
    void BuildMenus();
    void BuildToolBar();
    void BuildPopups();
    void BuildViews();
    void ConnectCommands();
    // Each concern connects its own commands.
    void ConnectFolderCommands(); // the tree's in-place rename, the results list's Delete
    void ConnectMoveCommands();
    void ConnectExchangeCommands();
    void ConnectKeysCommands();
    void ConnectBrowserCommands();
    void ConnectSearchCommands();
    void ApplySettings();
    void WriteExitSettings();
    bool IsForm(const QWidget* window) const;
    void ShowHiddenWindows();
    void BringToFront(); // restored from minimized, raised and active

    bool m_bShowMainForm = true;
    bool m_bWorkPathReady = false; // InitWorkPath succeeded: the settings file may be used
    bool m_bBookOpen = false; // the views show a book that FormClose must write
    int m_nExitNode = -1; // NodeForNextStart when FormClose closed the book
    int m_nFolderWidth = 0; // the folder panel's width when last shown
    Qt::WindowStates m_startState = Qt::WindowNoState;
    QList<QPointer<QWidget>> m_hiddenWindows; // hidden to the tray, in hiding order
    FolderTreeModel* m_folderModel = nullptr; // what m_tvFolder shows
};
