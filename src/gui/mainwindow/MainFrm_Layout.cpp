// The main window's controls, menus, tool bar and popup menus, made and laid out.
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/ImageLists.h"
#include "gui/platform/Named.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every menu and popup item in this file is made here: a plain item with the given caption, passed
// through named together with its member's name.
QAction* addItem(QMenu* menu, const char* name, const QString& caption)
{
    return named(menu->addAction(caption), name);
}

// Builds on addItem, then makes the item checkable and sets its first state. The View and Options
// items use it: ToolBar, StatusBar and Folder start checked; Search and Search Results start
// unchecked.
QAction* addCheckItem(QMenu* menu, const char* name, const QString& caption, bool checked)
{
    QAction* action = addItem(menu, name, caption);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// The F-keys are shown beside their items; the window's key handler carries
// them out, so the shortcut acts only while the menu itself has the focus.
void showKey(QAction* action, Qt::Key key)
{
    // Setting the key alone would leave Qt's default window-wide context. Under that context the
    // key would fire the item from anywhere in the window.
    action->setShortcut(QKeySequence(key));
    action->setShortcutContext(Qt::WidgetShortcut);
}

// clCream: the background of the search panel.
const QColor kCream(255, 251, 240);

// A panel header: a caption and a flat "×" close button. The button never
// takes the keyboard focus, which stays with the views and their keys.
QWidget* makeHeader(QWidget* parent, const char* name, const QString& caption, QToolButton*& closeButton,
                    const char* closeName)
{
    auto* header = named(new QWidget(parent), name);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(4, 2, 2, 2);
    // The caption takes stretch 1, which pushes the close button to the right edge. The button is
    // handed back through the reference, so the caller keeps its own pointer to it.
    layout->addWidget(new QLabel(caption, header), 1);
    closeButton = named(new QToolButton(header), closeName);
    closeButton->setText(QStringLiteral("×"));
    // Auto-raise draws the button flat until the pointer moves over it.
    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(closeButton);
    return header;
}

// A tree picture that shows `selected` instead of a tinted `normal` while the
// node is selected.
QIcon nodeIcon(const QIcon& normal, const QIcon& selected)
{
    // Both pictures are copied at 16 and 32 pixels into one icon: `normal` in Normal mode and
    // `selected` in Selected mode. A view asking for the Selected picture then gets that one
    // rather than Qt's tinted version of the normal pixmap.
    QIcon icon;
    for (const QSize size : {QSize(16, 16), QSize(32, 32)}) {
        icon.addPixmap(normal.pixmap(size), QIcon::Normal);
        icon.addPixmap(selected.pixmap(size), QIcon::Selected);
    }
    return icon;
}

} // namespace

void TfrmMain::BuildControls()
{
    setWindowTitle(QStringLiteral("Quarvel"));
    setWindowIcon(ImageLists::AppIcon());
    // Every child widget that has no font of its own inherits Tahoma 8 from the window.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(689, 504);

    // The menu bar and the tool bar are stacked in one plain widget that becomes the menu widget.
    // With zero margins and spacing they sit above the central splitter as one block with no gap.
    m_plTop = named(new QWidget(this), "m_plTop");
    auto* topLayout = new QVBoxLayout(m_plTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_tobMenu = named(new QMenuBar(m_plTop), "m_tobMenu");
    // Without this, some platforms would move the menu bar out to a global bar. Keeping it off
    // holds it inside the top block with the tool bar.
    m_tobMenu->setNativeMenuBar(false);
    m_tobButton = named(new QToolBar(m_plTop), "m_tobButton");
    m_tobButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    topLayout->addWidget(m_tobMenu);
    topLayout->addWidget(m_tobButton);
    setMenuWidget(m_plTop);

    // The order matters. BuildMenus needs m_tobMenu and BuildToolBar needs m_tobButton, both made
    // just above. BuildPopups makes m_pmuTray, which the tray icon below is given as its context
    // menu, so it must run first.
    BuildMenus();
    BuildToolBar();
    BuildViews();
    BuildPopups();

    m_ssbStatus = named(new QStatusBar(this), "m_ssbStatus");
    m_lblStatus = named(new QLabel(m_ssbStatus), "m_lblStatus");
    // A stretch factor of 1 lets the label fill the width of the status bar.
    m_ssbStatus->addWidget(m_lblStatus, 1);
    setStatusBar(m_ssbStatus);

    // The icon is parented to the window, so Qt deletes it along with the window.
    m_trayicon = named(new QSystemTrayIcon(ImageLists::AppIcon(), this), "m_trayicon");
    m_trayicon->setToolTip(QStringLiteral("Quarvel"));
    m_trayicon->setContextMenu(m_pmuTray);
}

void TfrmMain::BuildMenus()
{
    m_muiFile = named(m_tobMenu->addMenu(QStringLiteral("&File")), "m_muiFile");
    m_muiOpen = addItem(m_muiFile, "m_muiOpen", QStringLiteral("Switch..."));
    m_muiFile->addSeparator();
    m_muiImport = addItem(m_muiFile, "m_muiImport", QStringLiteral("Import..."));
    m_muiExport = addItem(m_muiFile, "m_muiExport", QStringLiteral("Export..."));
    m_muiFile->addSeparator();
    m_muiSearch = addItem(m_muiFile, "m_muiSearch", QStringLiteral("Search"));
    m_muiFile->addSeparator();
    m_muiExit = addItem(m_muiFile, "m_muiExit", QStringLiteral("Exit"));

    m_muiEdit = named(m_tobMenu->addMenu(QStringLiteral("&Edit")), "m_muiEdit");
    // F6, F7 and F8 appear beside the three "+" items. ConnectCommands binds the same handlers to
    // the matching tool bar buttons and popup items.
    m_muiNewURL = addItem(m_muiEdit, "m_muiNewURL", QStringLiteral("+ URL Item ..."));
    showKey(m_muiNewURL, Qt::Key_F6);
    m_muiNewFolder = addItem(m_muiEdit, "m_muiNewFolder", QStringLiteral("+ Sub Folder"));
    showKey(m_muiNewFolder, Qt::Key_F7);
    m_muiNewRoot = addItem(m_muiEdit, "m_muiNewRoot", QStringLiteral("+ Root Folder"));
    showKey(m_muiNewRoot, Qt::Key_F8);
    m_muiEdit->addSeparator();
    m_muiMoveto = addItem(m_muiEdit, "m_muiMoveto", QStringLiteral("Move to..."));
    m_muiEdit->addSeparator();
    m_muiDelete = addItem(m_muiEdit, "m_muiDelete", QStringLiteral("Delete"));
    m_muiEdit->addSeparator();
    m_muiProp = addItem(m_muiEdit, "m_muiProp", QStringLiteral("Property..."));

    m_muiView = named(m_tobMenu->addMenu(QStringLiteral("&View")), "m_muiView");
    m_muiToolbar = addCheckItem(m_muiView, "m_muiToolbar", QStringLiteral("ToolBar"), true);
    m_muiStatusbar = addCheckItem(m_muiView, "m_muiStatusbar", QStringLiteral("StatusBar"), true);
    m_muiView->addSeparator();
    m_muiFolder = addCheckItem(m_muiView, "m_muiFolder", QStringLiteral("Folder"), true);
    // Search and Search Results start unchecked. This matches the search panel and the results
    // panel, which BuildViews hides.
    m_muiVSearch = addCheckItem(m_muiView, "m_muiVSearch", QStringLiteral("Search"), false);
    m_muiView->addSeparator();
    m_muiResults = addCheckItem(m_muiView, "m_muiResults", QStringLiteral("Search Results"), false);

    m_muiOptions = named(m_tobMenu->addMenu(QStringLiteral("&Options")), "m_muiOptions");
    m_muiTop = addCheckItem(m_muiOptions, "m_muiTop", QStringLiteral("Always On Top"), false);
    m_muiHide = addCheckItem(m_muiOptions, "m_muiHide", QStringLiteral("Hide When Minimized"), false);
    m_muiDefBrowser = named(m_muiOptions->addMenu(QStringLiteral("Default Browser")), "m_muiDefBrowser");
    // Replaced by the browser list when the window is first shown.
    auto* initialBrowsers = new QActionGroup(m_muiDefBrowser);
    // The action group makes the two checks exclusive, so checking one unchecks the other. The
    // first one starts checked.
    m_muiCheckIE = addCheckItem(m_muiDefBrowser, "m_muiCheckIE", QStringLiteral("Internet Explorer"), true);
    m_muiCheckMF = addCheckItem(m_muiDefBrowser, "m_muiCheckMF", QStringLiteral("Mozilla Firefox"), false);
    initialBrowsers->addAction(m_muiCheckIE);
    initialBrowsers->addAction(m_muiCheckMF);
    m_muiDefBrowser->addSeparator();
    // Customize... is not in the group, so it stays a plain, uncheckable item.
    m_muiCusBrower = addItem(m_muiDefBrowser, "m_muiCusBrower", QStringLiteral("Customize..."));
    m_muiOptions->addSeparator();
    m_muiFont = addItem(m_muiOptions, "m_muiFont", QStringLiteral("Font..."));
    m_muiOptions->addSeparator();
    m_muiChangPwd = addItem(m_muiOptions, "m_muiChangPwd", QStringLiteral("Set/Change Password..."));
    m_muiOptions->addSeparator();
    m_muiSearchDup = addItem(m_muiOptions, "m_muiSearchDup", QStringLiteral("Search duplicate URLs"));

    m_muiHelp = named(m_tobMenu->addMenu(QStringLiteral("&Help")), "m_muiHelp");
    m_muiContents = addItem(m_muiHelp, "m_muiContents", QStringLiteral("Contents"));
    showKey(m_muiContents, Qt::Key_F1);
    m_muiHelp->addSeparator();
    m_muiAbout = addItem(m_muiHelp, "m_muiAbout", QStringLiteral("About..."));
}

void TfrmMain::BuildToolBar()
{
    // Each button is an action whose text and tooltip are both `hint`. Because BuildControls set
    // ToolButtonIconOnly, only the picture shows and the hint appears as the tooltip.
    auto add = [this](const char* name, const QString& hint, int picture, bool check = false) {
        QAction* action = named(m_tobButton->addAction(ImageLists::ToolbarImage(picture), hint), name);
        action->setToolTip(hint);
        action->setCheckable(check);
        return action;
    };
    m_tbnNewURL = add("m_tbnNewURL", QStringLiteral("Create a new URL item"), 0);
    m_tbnNewFolder = add("m_tbnNewFolder", QStringLiteral("Create a sub-folder"), 1);
    m_tbnNewRoot = add("m_tbnNewRoot", QStringLiteral("Create a root-folder"), 2);
    m_tbnImport = add("m_tbnImport", QStringLiteral("Import"), 3);
    m_tbnExport = add("m_tbnExport", QStringLiteral("Export"), 4);
    // Only Folders and Search are made toggles; `check` is false for every other button.
    m_tbnFolder = add("m_tbnFolder", QStringLiteral("Folders"), 11, true);
    m_tbnSearch = add("m_tbnSearch", QStringLiteral("Search"), 5, true);
    m_tobButton->addSeparator();
    m_tbnMoveto = add("m_tbnMoveto", QStringLiteral("Move to"), 7);
    m_tbnDelete = add("m_tbnDelete", QStringLiteral("Delete"), 8);
    m_tbnProp = add("m_tbnProp", QStringLiteral("Property"), 9);
    m_tobButton->addSeparator();
    m_tbnHelp = add("m_tbnHelp", QStringLiteral("Help"), 10);
}

void TfrmMain::BuildViews()
{
    // There are three panes, left to right: the folder panel, the search panel, then the right
    // splitter. The stretch factors at the end of this method refer to them by the indexes 0, 1
    // and 2.
    m_spl1 = named(new QSplitter(Qt::Horizontal, this), "m_spl1");
    // With collapsing off, dragging a handle cannot shrink a pane to zero width. A pane can leave
    // the splitter only by being hidden.
    m_spl1->setChildrenCollapsible(false);
    setCentralWidget(m_spl1);

    m_plFolder = named(new QWidget(m_spl1), "m_plFolder");
    // The window's own eventFilter receives this panel's events, as it does the tree viewport's
    // events further down.
    m_plFolder->installEventFilter(this);
    auto* folderLayout = new QVBoxLayout(m_plFolder);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(0);
    m_plFolderHead
        = makeHeader(m_plFolder, "m_plFolderHead", QStringLiteral("Folders"), m_spbClose1, "m_spbClose1");
    m_tvFolder = named(new TViewTree(m_plFolder), "m_tvFolder");
    // The model is parented to the window, not the view, so it lives as long as the window does.
    m_folderModel = new FolderTreeModel(m_editor, this);
    // The first picture uses the same image for both states, so it never changes on selection. The
    // second swaps tree image 1 for image 2 while its node is selected.
    m_folderModel->SetPictures(nodeIcon(ImageLists::TreeImage(0), ImageLists::TreeImage(0)),
                               nodeIcon(ImageLists::TreeImage(1), ImageLists::TreeImage(2)));
    m_tvFolder->setModel(m_folderModel);
    m_tvFolder->setHeaderHidden(true);
    // A deep folder's name scrolls into view sideways instead of being cut,
    // so a node the keys reach always lies inside its column. The column is
    // fitted to the rows in view when they change (FitColumnToRowsInView), not by
    // the header at every change of the model, which would measure the rows
    // of a long tree again and again while a book loads.
    m_tvFolder->header()->setStretchLastSection(false);
    // Precision 0 makes the header measure only the rows in the visible area when it sizes the
    // column to its contents.
    m_tvFolder->header()->setResizeContentsPrecision(0);
    m_tvFolder->viewport()->installEventFilter(this);
    // Uniform heights let the view work out row positions without asking each row, which keeps
    // scrolling a long tree cheap.
    m_tvFolder->setUniformRowHeights(true);
    m_tvFolder->setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming starts with the edit key, or with a click on the node that is already selected. A
    // double click does not start it.
    m_tvFolder->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Drags start here; ConnectMoveCommands decides what a drag carries and where it may drop.
    m_tvFolder->setDragEnabled(true);
    // This policy makes the view emit customContextMenuRequested, which ConnectCommands turns into
    // the folder popup.
    m_tvFolder->setContextMenuPolicy(Qt::CustomContextMenu);
    folderLayout->addWidget(m_plFolderHead);
    folderLayout->addWidget(m_tvFolder, 1);

    m_plSearch = named(new QWidget(m_spl1), "m_plSearch");
    // The panel's palette is copied and its Window colour set to kCream. A plain QWidget paints
    // that background only because autoFillBackground is switched on below.
    QPalette cream = m_plSearch->palette();
    cream.setColor(QPalette::Window, kCream);
    m_plSearch->setPalette(cream);
    m_plSearch->setAutoFillBackground(true);
    auto* searchLayout = new QVBoxLayout(m_plSearch);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(
        makeHeader(m_plSearch, "m_plSearchHead", QStringLiteral("Search"), m_spbClose2, "m_spbClose2"));
    searchLayout->addWidget(new QLabel(QStringLiteral("Text to find:"), m_plSearch));
    m_edtFind = named(new QLineEdit(m_plSearch), "m_edtFind");
    searchLayout->addWidget(m_edtFind);
    m_btnSearch = named(new QPushButton(QStringLiteral("Search"), m_plSearch), "m_btnSearch");
    searchLayout->addWidget(m_btnSearch);
    auto* searchIn = new QGroupBox(QStringLiteral("Search in"), m_plSearch);
    auto* searchInLayout = new QVBoxLayout(searchIn);
    // Each tuple holds the member to fill, its object name and its caption. All three boxes start
    // checked.
    for (auto [box, name, caption] :
         {std::tuple {&m_cbTitle, "m_cbTitle", "TITLE"}, std::tuple {&m_cbAddress, "m_cbAddress", "ADDRESS"},
          std::tuple {&m_cbRemark, "m_cbRemark", "REMARK"}}) {
        *box = named(new QCheckBox(QLatin1String(caption), searchIn), name);
        (*box)->setChecked(true);
        searchInLayout->addWidget(*box);
    }
    searchLayout->addWidget(searchIn);
    // The stretch keeps the controls packed at the top when the panel is taller than they need.
    searchLayout->addStretch(1);
    // The panel is hidden at start, matching the unchecked View > Search item.
    m_plSearch->hide();

    // The URL list sits on top and the results panel below it. Neither can be collapsed to zero
    // height by dragging.
    m_plRight = named(new QSplitter(Qt::Vertical, m_spl1), "m_plRight");
    m_plRight->setChildrenCollapsible(false);
    m_lvURL = named(new TViewTree(m_plRight), "m_lvURL");
    m_urlModel = new URLListModel(m_editor, this);
    m_urlModel->SetPictures(ImageLists::ListImage(ImageLists::ListPicture::URLItem),
                            ImageLists::ListImage(ImageLists::ListPicture::Folder));
    m_lvURL->setModel(m_urlModel);
    // Together with the next line, this makes the tree view behave as a flat list: no root
    // decoration and no expanding.
    m_lvURL->setRootIsDecorated(false);
    m_lvURL->setItemsExpandable(false);
    m_lvURL->setUniformRowHeights(true);
    // Several rows can be selected at once; m_lvURLStartDrag counts them to pick its single or
    // piled drag picture.
    m_lvURL->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvURL->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvURL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvURL->setDragEnabled(true);
    m_lvURL->setContextMenuPolicy(Qt::CustomContextMenu);
    // Clicking a header section does nothing.
    m_lvURL->header()->setSectionsClickable(false);
    m_lvURL->header()->setStretchLastSection(false);

    m_plFind = named(new QWidget(m_plRight), "m_plFind");
    auto* findLayout = new QVBoxLayout(m_plFind);
    findLayout->setContentsMargins(0, 0, 0, 0);
    findLayout->setSpacing(0);
    QWidget* findHead
        = makeHeader(m_plFind, "m_plFindHead", QStringLiteral(" Search Results"), m_spbClose3, "m_spbClose3");
    // makeHeader creates exactly one QLabel, the caption, and its close button is a QToolButton.
    // So the first label found is the caption to make bold.
    auto* findCaption = findHead->findChild<QLabel*>();
    QFont bold = findCaption->font();
    bold.setBold(true);
    findCaption->setFont(bold);
    findLayout->addWidget(findHead);
    m_lvFind = named(new TViewTree(m_plFind), "m_lvFind");
    m_resultsModel = new ResultsModel(m_editor, this);
    m_lvFind->setModel(m_resultsModel);
    // The first column starts 150 pixels wide.
    m_lvFind->setColumnWidth(0, 150);
    m_lvFind->setRootIsDecorated(false);
    m_lvFind->setUniformRowHeights(true);
    m_lvFind->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvFind->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvFind->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvFind->setContextMenuPolicy(Qt::CustomContextMenu);
    findLayout->addWidget(m_lvFind, 1);
    // The panel is hidden at start, like the unchecked View > Search Results item.
    m_plFind->hide();

    // The left panels keep their width when the window grows.
    m_spl1->setStretchFactor(0, 0);
    // The search panel, like the folder panel, gets factor 0 and so none of the extra width. All
    // of the extra width goes to the right splitter at index 2.
    m_spl1->setStretchFactor(1, 0);
    m_spl1->setStretchFactor(2, 1);
    // Inside the right splitter the URL list takes all the extra height. The results panel keeps
    // the default factor of 0.
    m_plRight->setStretchFactor(0, 1);
}

void TfrmMain::BuildPopups()
{
    m_pmuURL = named(new QMenu(this), "m_pmuURL");
    m_pmuiOpen = addItem(m_pmuURL, "m_pmuiOpen", QStringLiteral("Open"));
    // The default action is drawn bold in the popup.
    m_pmuURL->setDefaultAction(m_pmuiOpen);
    m_pmuURL->addSeparator();
    m_pmuiCpAddr = addItem(m_pmuURL, "m_pmuiCpAddr", QStringLiteral("Copy Address"));
    m_pmuURL->addSeparator();
    m_pmuiNewURL = addItem(m_pmuURL, "m_pmuiNewURL", QStringLiteral("+ URL item..."));
    m_pmuiNewFolder = addItem(m_pmuURL, "m_pmuiNewFolder", QStringLiteral("+ Folder"));
    m_pmuURL->addSeparator();
    m_pmuiDelete = addItem(m_pmuURL, "m_pmuiDelete", QStringLiteral("Delete"));
    m_pmuURL->addSeparator();
    m_pmuiProp = addItem(m_pmuURL, "m_pmuiProp", QStringLiteral("Property..."));

    m_pmuFolder = named(new QMenu(this), "m_pmuFolder");
    m_pmuiCNewFolder = addItem(m_pmuFolder, "m_pmuiCNewFolder", QStringLiteral("+Sub Folder"));
    m_pmuiCNewRoot = addItem(m_pmuFolder, "m_pmuiCNewRoot", QStringLiteral("+Root Folder"));
    m_pmuFolder->addSeparator();
    m_pmuiCDelete = addItem(m_pmuFolder, "m_pmuiCDelete", QStringLiteral("Delete"));
    m_pmuFolder->addSeparator();
    m_pmuiCProp = addItem(m_pmuFolder, "m_pmuiCProp", QStringLiteral("Property..."));

    m_pmuFind = named(new QMenu(this), "m_pmuFind");
    m_pmuiFOpen = addItem(m_pmuFind, "m_pmuiFOpen", QStringLiteral("Open"));
    m_pmuFind->setDefaultAction(m_pmuiFOpen);
    m_pmuFind->addSeparator();
    m_pmuiFDelete = addItem(m_pmuFind, "m_pmuiFDelete", QStringLiteral("Delete"));

    m_pmuTray = named(new QMenu(this), "m_pmuTray");
    m_muiTrayOpen = addItem(m_pmuTray, "m_muiTrayOpen", QStringLiteral("Open"));
    m_pmuTray->setDefaultAction(m_muiTrayOpen);
    m_pmuTray->addSeparator();
    // This is the tray menu's Exit item. ConnectCommands binds it to the same handler as File >
    // Exit.
    MenuItem2 = addItem(m_pmuTray, "MenuItem2", QStringLiteral("Exit"));
}

void TfrmMain::ConnectCommands()
{
    // Connects each listed action's `triggered` signal to one member. A command reached from a
    // menu, the tool bar or a popup therefore runs the same code. The member takes no arguments,
    // so the checked flag that `triggered` carries is dropped.
    auto bind = [this](std::initializer_list<QAction*> actions, void (TfrmMain::*handler)()) {
        for (QAction* action : actions)
            connect(action, &QAction::triggered, this, handler);
    };
    bind({m_muiOpen}, &TfrmMain::m_muiOpenClick);
    bind({m_muiExit, MenuItem2}, &TfrmMain::m_muiExitClick);
    bind({m_muiTrayOpen}, &TfrmMain::m_muiTrayOpenClick);
    bind({m_muiChangPwd}, &TfrmMain::m_muiChangPwdClick);
    // For example, the F6 menu item, the first tool bar button and the list popup's "+ URL
    // item..." all run m_muiNewURLClick.
    bind({m_muiNewURL, m_tbnNewURL, m_pmuiNewURL}, &TfrmMain::m_muiNewURLClick);
    bind({m_muiNewFolder, m_tbnNewFolder, m_pmuiNewFolder, m_pmuiCNewFolder}, &TfrmMain::m_muiNewFolderClick);
    bind({m_muiNewRoot, m_tbnNewRoot, m_pmuiCNewRoot}, &TfrmMain::m_muiNewRootClick);
    bind({m_muiDelete, m_tbnDelete, m_pmuiDelete, m_pmuiCDelete}, &TfrmMain::m_muiDeleteClick);
    bind({m_muiProp, m_tbnProp, m_pmuiProp, m_pmuiCProp}, &TfrmMain::m_muiPropClick);

    // Trigger is a single click and DoubleClick a double click on the icon. Context, the right
    // click, is left to the context menu set in BuildControls.
    connect(m_trayicon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            m_muiTrayOpenClick();
    });

    // Connections to one signal run in the order they were made. So m_tvFolderChange handles the
    // new node before ShowNodeName, which is connected next.
    connect(m_tvFolder->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { m_tvFolderChange(current); });
    // After the view's own scroll, which shows only the node's row.
    connect(m_tvFolder->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmMain::ShowNodeName);
    // Scrolling and expanding both change which rows are in view, so each one refits the column
    // through the view's own slot.
    connect(m_tvFolder->verticalScrollBar(), &QScrollBar::valueChanged, m_tvFolder,
            &TViewTree::FitColumnToRowsInView);
    connect(m_tvFolder, &QTreeView::expanded, m_tvFolder, &TViewTree::FitColumnToRowsInView);
    connect(m_folderModel, &QAbstractItemModel::rowsInserted, this, &TfrmMain::m_tvFolderAddition);
    connect(m_folderModel, &QAbstractItemModel::rowsRemoved, this, &TfrmMain::m_tvFolderCustomDraw);
    // A reset sends neither rowsInserted nor rowsRemoved, so the row count picks the path. A tree
    // with rows after the reset takes the insertion path; an empty one takes the removal path.
    connect(m_folderModel, &QAbstractItemModel::modelReset, this, [this] {
        if (m_folderModel->rowCount() > 0)
            m_tvFolderAddition();
        else
            m_tvFolderCustomDraw();
    });
    connect(m_tvFolder, &TViewTree::mousePressed, this, &TfrmMain::m_tvFolderMouseDown);
    // The URL list's status follows its rows and selection whatever changed
    // them; a press shows it again after the results have shown theirs.
    connect(m_lvURL, &TViewTree::mousePressed, this, &TfrmMain::ShowListStatus);
    connect(m_lvURL->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmMain::ShowListStatus);
    connect(m_urlModel, &QAbstractItemModel::rowsInserted, this, &TfrmMain::ShowListStatus);
    connect(m_urlModel, &QAbstractItemModel::rowsRemoved, this, &TfrmMain::ShowListStatus);
    connect(m_urlModel, &QAbstractItemModel::modelReset, this, &TfrmMain::ShowListStatus);
    // The handlers run just before each popup opens, every time it opens.
    connect(m_pmuFolder, &QMenu::aboutToShow, this, &TfrmMain::m_pmuFolderPopup);
    connect(m_pmuURL, &QMenu::aboutToShow, this, &TfrmMain::m_pmuURLPopup);
    // The position arrives in viewport coordinates, so it is mapped from the viewport, not the
    // view, to open the popup under the pointer.
    connect(m_tvFolder, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_pmuFolder->popup(m_tvFolder->viewport()->mapToGlobal(pos)); });
    connect(m_lvURL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_pmuURL->popup(m_lvURL->viewport()->mapToGlobal(pos)); });
    // These groups read members made by BuildControls, so ConnectCommands must run after it.
    // ConnectMoveCommands, for example, uses m_muiMoveto, m_tbnMoveto, both views and
    // m_plFolderHead.
    ConnectFolderCommands();
    ConnectMoveCommands();
    ConnectExchangeCommands();
    ConnectKeysCommands();
    ConnectBrowserCommands();
    ConnectSearchCommands();
}
