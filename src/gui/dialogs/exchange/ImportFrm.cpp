// The Import dialog and the common frame of its five import runs.

#include "gui/dialogs/exchange/ImportFrm.h"

#include "core/exchange/ChromeImport.h"
#include "core/exchange/HtmlImport.h"
#include "core/exchange/IEImport.h"
#include "core/platform/CodePage.h"
#include "core/store/BookEditor.h"
#include "core/store/DataFile.h"
#include "gui/app/Application.h"
#include "gui/dialogs/data/EntryFrm.h"
#include "gui/dialogs/exchange/ProgressFrm.h"
#include "gui/platform/DialogButtons.h"
#include "gui/platform/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

TfrmImport* frmImport = nullptr;

namespace {

// These texts become the names of the new root folders, and RootNameTaken compares them exactly
// against the existing roots, so changing one changes which existing root blocks an import from
// that source.
const QString kIERoot = QStringLiteral("From Internet Explorer");
const QString kChromeRoot = QStringLiteral("From Google Chrome");
const QString kFirefoxRoot = QStringLiteral("From Mozilla Firefox");

// Refusal returns one of these texts, and an empty text there means that every check passed.
const QString kNoFolder = QStringLiteral("The folder does not exist!");
const QString kNoFile = QStringLiteral("The file does not exist!");
const QString kFirefoxRunning = QStringLiteral("Firefox is running, please close it firstly !");
const QString kSameFile = QStringLiteral("The file is same as current file!");

// Firefox runs as one of these programs.
const QStringList kFirefoxPrograms {QStringLiteral("firefox.exe"), QStringLiteral("firefox-esr"),
                                    QStringLiteral("firefox-bin")};

// clInfoBk and clBtnFace: the edit box of the chosen row and of the others.
const QColor kInfoBk(255, 255, 225);

// For example, the name "From bm.html" gives: Folder name - "From bm.html" has existed!
QString takenMessage(const QString& name)
{
    return QStringLiteral("Folder name - \"%1\" has existed!").arg(name);
}

// A user folder of the XDG layout, made when missing; empty when it cannot be.
QString userFolder(const char* variable, const QString& fallback)
{
    // An unset variable reads as empty, so the fallback is appended to the home path; for example,
    // "/home/u" with "/.local/share" gives "/home/u/.local/share".
    QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty())
        folder = QDir::homePath() + fallback;
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // yields the empty result.
    return QDir().mkpath(folder) ? folder : QString();
}

QString firstExistingFile(const QStringList& paths)
{
    // The paths are tried in list order, so when several files exist the earlier one wins; a
    // directory or a missing path counts as no file.
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// The dialog is hidden and the progress window shown while a run works. The
// window goes and the dialog comes back also when a failure ends a run early.
class RunWindows
{
public:
    // The dialog's parent is the window that the progress window centres on and stays above.
    // ShowNow returns only once the progress window is painted.
    explicit RunWindows(QDialog* dialog)
        : m_dialog(dialog)
    {
        m_dialog->setVisible(false);
        m_progress = std::make_unique<TfrmProgress>(m_dialog->parentWidget());
        // The global lets other code reach the progress window while the run works.
        frmProgress = m_progress.get();
        m_progress->ShowNow();
    }

    // This also runs while an exception unwinds the stack. The dialog shows again before the
    // window is deleted, and the global is cleared so that nothing reaches a deleted window.
    ~RunWindows()
    {
        m_dialog->setVisible(true);
        m_progress->close();
        m_progress.reset();
        frmProgress = nullptr;
    }

    RunWindows(const RunWindows&) = delete;
    RunWindows& operator=(const RunWindows&) = delete;

    // The bar starts at 20; ImportStart adds 40 to give 60, and ImportDone adds another 40 to give
    // 100.
    void Step(ProgressStep step) { m_progress->StepBy(step); }

private:
    QDialog* m_dialog;
    std::unique_ptr<TfrmProgress> m_progress;
};

// Only a DataFileError is rewritten, into a text that names `path`; any other exception passes
// through unchanged.
BookPtr readImportedBook(const QString& path)
{
    try {
        return ReadDataFile(path);
    } catch (const DataFileError& e) {
        throw DataFileError(DataFileReadErrorText(path, e).toStdString());
    }
}

// Runs `read` with blocks for the records it makes, which the book adopts
// when the read ends, also by a failure: what was read joins the book then.
template <class Read>
void readIntoBlocks(BookEditor& editor, Read read)
{
    URLBOOK_T imported;
    // The guard is declared before the read so that it fires on a normal exit and on an exception
    // alike, adopting the blocks before the exception leaves.
    const auto adopt = qScopeGuard([&] { editor.AdoptBlocks(imported); });
    read(&imported.blocks);
}

} // namespace

TfrmImport::TfrmImport(BookEditor& editor, const QString& strDataFile, QWidget* owner)
    : QDialog(owner)
    , m_editor(editor)
    , m_strDataFile(strDataFile)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import"));
    setFont(QFont(QStringLiteral("Tahoma")));
    BuildControls();
    // The rows must exist before this call. Setting the check at construction emits no clicked
    // signal, so the rows are switched here directly.
    TurnRowOn(m_rbIE);
}

TfrmImport::~TfrmImport() = default;

void TfrmImport::BuildControls()
{
    // Every widget is given the dialog as its parent, so Qt deletes them all with the dialog.
    auto makeRow = [this](const char* radioName, const QString& caption, const char* labelName,
                          const QString& labelCaption, const char* editName, const char* pickerName) {
        SourceRow row {new QRadioButton(caption, this), new QLabel(labelCaption, this), new QLineEdit(this),
                       MakeButton(this, QLatin1String(pickerName), QStringLiteral("..."), ButtonRole::Plain)};
        row.radio->setObjectName(QLatin1String(radioName));
        row.label->setObjectName(QLatin1String(labelName));
        row.edit->setObjectName(QLatin1String(editName));
        row.picker->setFixedWidth(28);
        return row;
    };
    // The order of m_rows is fixed: the indices 0 to 4 below depend on it.
    m_rows = {
        makeRow("m_rbIE", QStringLiteral("From Internet Explorer Favorites"), "m_lblIE",
                QStringLiteral("IE Favorites Folder:"), "m_edtIEFolder", "m_btnIESel"),
        makeRow("m_rbChrome", QStringLiteral("From Google Chrome Bookmarks"), "m_lblChrome",
                QStringLiteral("Chrome Bookmarks File:"), "m_edtChromeFile", "m_btnChromeSel"),
        makeRow("m_rbFF", QStringLiteral("From Mozilla Firefox Bookmarks"), "m_lblFF",
                QStringLiteral("Firefox Bookmarks File:"), "m_edtFFFile", "m_btnFFSel"),
        makeRow("m_rbCommon", QStringLiteral("From Common Bookmarks File"), "m_lblCommon",
                QStringLiteral("Common Bookmarks File:"), "m_edtCommonFile", "m_btnCommonSel"),
        makeRow("m_rbQVL", QStringLiteral("From Another Quarvel data file"), "m_lblQVL",
                QStringLiteral("Quarvel Data File:"), "m_edtURLFile", "m_btnURLSel"),
    };
    // These references stay valid only while m_rows is left unchanged; the named members copy the
    // pointers that the handlers use.
    const SourceRow& ie = m_rows[0];
    const SourceRow& chrome = m_rows[1];
    const SourceRow& ff = m_rows[2];
    const SourceRow& common = m_rows[3];
    const SourceRow& qvl = m_rows[4];
    m_rbIE = ie.radio;
    m_lblIE = ie.label;
    m_edtIEFolder = ie.edit;
    m_btnIESel = ie.picker;
    m_rbChrome = chrome.radio;
    m_lblChrome = chrome.label;
    m_edtChromeFile = chrome.edit;
    m_btnChromeSel = chrome.picker;
    m_rbFF = ff.radio;
    m_lblFF = ff.label;
    m_edtFFFile = ff.edit;
    m_btnFFSel = ff.picker;
    m_rbCommon = common.radio;
    m_lblCommon = common.label;
    m_edtCommonFile = common.edit;
    m_btnCommonSel = common.picker;
    m_rbQVL = qvl.radio;
    m_lblQVL = qvl.label;
    m_edtURLFile = qvl.edit;
    m_btnURLSel = qvl.picker;

    // The layout must be set before any AddSourceRow call, because AddSourceRow reaches it through
    // layout().
    auto* layout = new QVBoxLayout(this);
    Image2 = AddSourceRow("Image2", ":/icons/folders.xpm", ie);
    Image1 = AddSourceRow("Image1", ":/icons/url-item.xpm", chrome);
    m_imgFF = AddSourceRow("m_imgFF", ":/icons/url-item.xpm", ff);
    Image4 = AddSourceRow("Image4", ":/icons/blank-page.xpm", common);
    Image3 = AddSourceRow("Image3", ":/icons/quarvel-16.png", qvl);
    // The five radios share one parent, so they are auto-exclusive and exactly one is checked from
    // here on.
    m_rbIE->setChecked(true);

    m_btnOK = MakeButton(this, QStringLiteral("m_btnOK"), QStringLiteral("OK"), ButtonRole::Default);
    m_btnCancel
        = MakeButton(this, QStringLiteral("m_btnCancel"), QStringLiteral("Cancel"), ButtonRole::Cancel);
    layout->addStretch();
    layout->addLayout(ButtonRow({m_btnOK, m_btnCancel}));
    setFixedSize(362, 458);

    // clicked fires only on a click, not on setChecked, so each handler switches its row by hand.
    connect(m_rbIE, &QRadioButton::clicked, this, &TfrmImport::m_rbIEClick);
    connect(m_rbChrome, &QRadioButton::clicked, this, &TfrmImport::m_rbChromeClick);
    connect(m_rbFF, &QRadioButton::clicked, this, &TfrmImport::m_rbFFClick);
    connect(m_rbCommon, &QRadioButton::clicked, this, &TfrmImport::m_rbCommonClick);
    connect(m_rbQVL, &QRadioButton::clicked, this, &TfrmImport::m_rbQVLClick);
    connect(m_btnIESel, &QPushButton::clicked, this, &TfrmImport::m_btnIESelClick);
    connect(m_btnChromeSel, &QPushButton::clicked, this, &TfrmImport::m_btnChromeSelClick);
    connect(m_btnFFSel, &QPushButton::clicked, this, &TfrmImport::m_btnFFSelClick);
    connect(m_btnCommonSel, &QPushButton::clicked, this, &TfrmImport::m_btnCommonSelClick);
    connect(m_btnURLSel, &QPushButton::clicked, this, &TfrmImport::m_btnURLSelClick);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmImport::m_btnOKClick);
}

// A source row: its icon beside the radio button, the label below, then the
// edit box with its picker.
QLabel* TfrmImport::AddSourceRow(const char* imageName, const char* iconPath, const SourceRow& row)
{
    auto* image = new QLabel(this);
    image->setObjectName(QLatin1String(imageName));
    image->setPixmap(QIcon(QLatin1String(iconPath)).pixmap(16, 16));
    image->setFixedSize(16, 16);

    // Column 0 holds the icon and is kept at least 20 wide. The radio and the label span columns 1
    // and 2, and the edit box and its picker share row 2.
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 20);
    grid->addWidget(image, 0, 0);
    grid->addWidget(row.radio, 0, 1, 1, 2);
    grid->addWidget(row.label, 1, 1, 1, 2);
    grid->addWidget(row.edit, 2, 1);
    grid->addWidget(row.picker, 2, 2);
    // The cast holds because BuildControls sets a QVBoxLayout on the dialog before it adds any
    // row.
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
    return image;
}

void TfrmImport::TurnRowOn(const QRadioButton* radio)
{
    // Only the row whose radio equals `radio` is enabled; with a radio outside m_rows, every row
    // is disabled.
    for (const SourceRow& row : m_rows) {
        const bool on = row.radio == radio;
        row.label->setEnabled(on);
        row.edit->setEnabled(on);
        row.picker->setEnabled(on);
        QPalette palette = row.edit->palette();
        // The chosen edit box gets kInfoBk. The others take the Button colour of their own
        // palette, so they look like a button face.
        palette.setColor(QPalette::Base, on ? kInfoBk : palette.color(QPalette::Button));
        row.edit->setPalette(palette);
    }
}

void TfrmImport::m_rbIEClick()
{
    TurnRowOn(m_rbIE);
}

void TfrmImport::m_rbChromeClick()
{
    TurnRowOn(m_rbChrome);
}

void TfrmImport::m_rbFFClick()
{
    TurnRowOn(m_rbFF);
}

void TfrmImport::m_rbCommonClick()
{
    TurnRowOn(m_rbCommon);
}

void TfrmImport::m_rbQVLClick()
{
    TurnRowOn(m_rbQVL);
}

void TfrmImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog shows again at the end of a run; the defaults are filled once.
    if (!event->spontaneous() && !m_bShown) {
        m_bShown = true;
        FormShow();
    }
}

void TfrmImport::FormShow()
{
    // Linux keeps no favorites folder in a registry: that look-up answers empty.
    m_edtIEFolder->setText(QString());

    // When the data folder cannot be made, the function stops here, so the Chrome default is not
    // filled either.
    if (userFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")).isEmpty())
        return;
    // An empty result leaves the edit box as it was.
    const QString places = DefaultPlacesFile();
    if (!places.isEmpty())
        m_edtFFFile->setText(places);

    const QString localFolder = userFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    if (localFolder.isEmpty())
        return;
    // The google-chrome profile is tried before the chromium one.
    const QString chrome
        = firstExistingFile({localFolder + QStringLiteral("/google-chrome/Default/Bookmarks"),
                             localFolder + QStringLiteral("/chromium/Default/Bookmarks")});
    if (!chrome.isEmpty())
        m_edtChromeFile->setText(chrome);
}

void TfrmImport::PickFile(QLineEdit* edit, const QString& filter)
{
    const QString path = PromptOpenFile(this, QStringLiteral("Open"), QString(), filter, QString(), true);
    // An empty path means the picker was cancelled, and the edit box keeps its text.
    if (!path.isEmpty())
        edit->setText(path);
}

void TfrmImport::m_btnIESelClick()
{
    const QString folder = PromptFolder(this, QStringLiteral("Please Select Directory"), QString());
    if (!folder.isEmpty())
        m_edtIEFolder->setText(folder);
}

void TfrmImport::m_btnChromeSelClick()
{
    PickFile(m_edtChromeFile, QString());
}

void TfrmImport::m_btnFFSelClick()
{
    PickFile(m_edtFFFile, QStringLiteral("SQLite file (*.sqlite *.SQLite)"));
}

void TfrmImport::m_btnCommonSelClick()
{
    PickFile(m_edtCommonFile, QStringLiteral("Bookmark HTML file (*.html *.htm)"));
}

void TfrmImport::m_btnURLSelClick()
{
    const QString path = PromptOpenFile(this, QStringLiteral("Open"), QString(),
                                        QStringLiteral("Quarvel file (*.qvl *.QVL)"), QString(), true);
    if (path.isEmpty())
        return;
    // The check compares the texts exactly as the picker returns them.
    if (path == m_strDataFile) {
        MessageDlg(kSameFile, MsgKind::Warning, MsgButtons::Ok, this);
        return;
    }
    m_edtURLFile->setText(path);
}

QString TfrmImport::RootNameOf(const QString& path)
{
    // For example, "/home/u/bm.html" has its last "/" at index 7, so mid(8) gives "From bm.html".
    // A path with no "/" gives -1 + 1 = 0, so the whole text follows "From ".
    return QStringLiteral("From ") + path.mid(path.lastIndexOf(u'/') + 1);
}

bool TfrmImport::IsProcessRunning(const QString& strExeName) const
{
    return ::IsProcessRunning(strExeName, m_strProcDir);
}

bool TfrmImport::FirefoxRunning() const
{
    // The search stops at the first program name found running.
    return std::any_of(kFirefoxPrograms.cbegin(), kFirefoxPrograms.cend(),
                       [this](const QString& name) { return IsProcessRunning(name); });
}

// The first check of the chosen row that fails, as its message; empty when
// all pass. Paths are taken as typed.
QString TfrmImport::Refusal() const
{
    // A free name yields the empty text, which counts as a pass.
    const auto taken = [this](const QString& name) {
        return RootNameTaken(name) ? takenMessage(name) : QString();
    };
    const auto isFile = [](const QLineEdit* edit) {
        return QFileInfo(edit->text()).isFile();
    };

    // Each row checks its path first, and only then whether its root name is taken. The Firefox
    // row also refuses while the program is running.
    if (m_rbIE->isChecked())
        return QFileInfo(m_edtIEFolder->text()).isDir() ? taken(kIERoot) : kNoFolder;
    if (m_rbChrome->isChecked())
        return isFile(m_edtChromeFile) ? taken(kChromeRoot) : kNoFile;
    if (m_rbFF->isChecked()) {
        if (!isFile(m_edtFFFile))
            return kNoFile;
        return FirefoxRunning() ? kFirefoxRunning : taken(kFirefoxRoot);
    }
    // Every case not handled above, including a checked m_rbQVL, reads m_edtURLFile.
    const QLineEdit* edit = m_rbCommon->isChecked() ? m_edtCommonFile : m_edtURLFile;
    return isFile(edit) ? taken(RootNameOf(edit->text())) : kNoFile;
}

bool TfrmImport::RootNameTaken(const QString& name) const
{
    // Exact texts, as the folder tree shows the roots.
    const URLFOLDER_LIST& roots = m_editor.SubFolders(nullptr);
    // The comparison is case-sensitive, made after converting each stored name with FromAnsi.
    return std::any_of(roots.cbegin(), roots.cend(),
                       [&name](const URLFOLDER_T* root) { return FromAnsi(root->strName) == name; });
}

void TfrmImport::m_btnOKClick()
{
    // OK closes the dialog after a run, also one that a failure ended; only a
    // refused check keeps it open.
    bool keepOpen = false;
    // The guard also fires when an exception leaves RunShowingErrors, so it accepts the dialog
    // then as well. Only a refusal sets keepOpen.
    const auto close = qScopeGuard([&] {
        if (!keepOpen)
            accept();
    });
    const QString refusal = Refusal();
    if (!refusal.isEmpty()) {
        MessageDlg(refusal, MsgKind::Error, MsgButtons::Ok, this);
        keepOpen = true;
        return;
    }
    RunShowingErrors([this] { StartImport(); });
}

void TfrmImport::StartImport()
{
    // The branches follow the same order as Refusal, so the row that was checked is the row that
    // is imported.
    if (m_rbIE->isChecked())
        ImportIEFavorites();
    else if (m_rbChrome->isChecked())
        ImportChromeBookmarks();
    else if (m_rbFF->isChecked())
        ImportFirefoxPlaces();
    else if (m_rbCommon->isChecked())
        ImportBookmarkHTML();
    else
        ImportDataFile();
}

void TfrmImport::AddRootFolder(const QString& rootName, URLFOLDER_T* folder)
{
    // The tree follows the editor, the whole subtree with the root.
    folder->strName = ToAnsi(rootName);
    // The name is set before ImportRoot so that the tree shows the root under its final name.
    m_editor.ImportRoot(folder);
}

void TfrmImport::RunImport(const QString& rootName, const std::function<void(URLFOLDER_T*)>& read)
{
    // root is declared outside the block so that rootImported is emitted after RunWindows has
    // shown the dialog again. If `read` throws, the guard still adds the root, but the exception
    // skips the emit.
    URLFOLDER_T* root = nullptr;
    {
        RunWindows run(this);
        root = new URLFOLDER_T;
        run.Step(ProgressStep::ImportStart);
        {
            // The root is read while no one sees it; what was read joins the
            // book also when a failure ends the read.
            const auto addRoot = qScopeGuard([&] { AddRootFolder(rootName, root); });
            read(root);
        }
        run.Step(ProgressStep::ImportDone);
    }
    emit rootImported(root);
}

void TfrmImport::ImportIEFavorites()
{
    const QString folder = m_edtIEFolder->text();
    // Capturing by reference is sound because RunImport calls `read` before it returns.
    RunImport(kIERoot, [&folder](URLFOLDER_T* root) { ImportFavoritesFolder(folder, root); });
}

void TfrmImport::ImportChromeBookmarks()
{
    const QString file = m_edtChromeFile->text();
    RunImport(kChromeRoot, [this, &file](URLFOLDER_T* root) {
        readIntoBlocks(m_editor, [&](BookBlocks* blocks) { ReadChromeBookmarks(file, root, blocks); });
    });
}

void TfrmImport::ImportFirefoxPlaces()
{
    const QString file = m_edtFFFile->text();
    RunImport(kFirefoxRoot, [this, &file](URLFOLDER_T* root) {
        // Clearing first makes FFBookmarks hold only the rows of this run.
        m_lstFFBookmark.clear();
        // Because PlacesError is caught inside `read`, RunImport still adds the root and emits
        // rootImported. Any other exception passes through.
        try {
            readIntoBlocks(m_editor, [&](BookBlocks* blocks) {
                ReadPlacesDatabase(file, root, m_lstFFBookmark, blocks);
            });
        } catch (const PlacesError& error) {
            // The run goes on with what was read: the root folder stays.
            MessageDlg(QString::fromUtf8(error.what()), MsgKind::Error);
        }
    });
}

void TfrmImport::ImportBookmarkHTML()
{
    const QString file = m_edtCommonFile->text();
    // replaced is read only after RunImport returns normally; a failed read skips the notice.
    qint64 replaced = 0;
    RunImport(RootNameOf(file), [this, &file, &replaced](URLFOLDER_T* root) {
        readIntoBlocks(m_editor,
                       [&](BookBlocks* blocks) { replaced = ReadBookmarkHTML(file, root, blocks); });
    });
    // The notice is emitted after rootImported, as the window expects.
    if (replaced > 0)
        emit importNotice(QStringLiteral("%1 invalid byte sequence(s) replaced").arg(replaced));
}

void TfrmImport::ImportDataFile()
{
    const QString file = m_edtURLFile->text();
    const QString rootName = RootNameOf(file);
    // The whole file is read and its password settled before anything changes.
    BookPtr book = readImportedBook(file);
    if (!BookPasswordAccepted(book->strPwdHash, this))
        return;

    URLFOLDER_T* root = nullptr;
    {
        RunWindows run(this);
        run.Step(ProgressStep::ImportStart);
        root = new URLFOLDER_T;
        // Clearing the moved-from list puts it in a known empty state before the book is adopted.
        root->lstFolders = std::move(book->lstFolders);
        book->lstFolders.clear();
        // AdoptBlocks takes the records of the file's book, and the root then joins the book with
        // the moved folders under it.
        m_editor.AdoptBlocks(*book);
        AddRootFolder(rootName, root);
        run.Step(ProgressStep::ImportDone);
    }
    emit rootImported(root);
}
