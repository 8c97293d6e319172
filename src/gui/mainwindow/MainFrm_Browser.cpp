// The browser commands: the Default Browser submenu, its dialog, opening and copying addresses.

#include "core/platform/CodePage.h"
#include "core/platform/IniFile.h"
#include "core/store/BrowserLine.h"
#include "gui/dialogs/browser/CusBrowserFrm.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/Prompts.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <memory>

namespace {

const QString kOptionRefused = QStringLiteral(
    "Not opened: an address that begins with \"-\" would be taken by the browser for an option.");

QString rowAddress(const ListRecord& row)
{
    return row.item ? FromAnsi(row.item->strAddress) : QString();
}

} // namespace

void TfrmMain::ConnectBrowserCommands()
{
    connect(m_muiCheckIE, &QAction::triggered, this, &TfrmMain::m_muiCheckIEClick);
    connect(m_muiCheckMF, &QAction::triggered, this, &TfrmMain::m_muiCheckMFClick);
    connect(m_muiCusBrower, &QAction::triggered, this, &TfrmMain::m_muiCusBrowerClick);
    connect(m_pmuiOpen, &QAction::triggered, this, &TfrmMain::m_pmuiOpenClick);
    connect(m_pmuiCpAddr, &QAction::triggered, this, &TfrmMain::m_pmuiCpAddrClick);
    connect(m_lvURL, &QAbstractItemView::doubleClicked, this, &TfrmMain::m_lvURLDblClick);
}

void TfrmMain::BuildBrowserMenu()
{
    // "Customize..." is kept, not made anew: this also runs from its own
    // command, which must outlive the rebuild.
    m_muiDefBrowser->removeAction(m_muiCusBrower);
    qDeleteAll(m_muiDefBrowser->actions());
    qDeleteAll(m_muiDefBrowser->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));

    auto* group = new QActionGroup(m_muiDefBrowser);
    const TIniFile ini(m_strIniFile);
    const int count = BrowserLine::ReadCount(ini);
    for (int number = 1; number <= count; ++number) {
        QAction* item = m_muiDefBrowser->addAction(QString());
        item->setCheckable(true);
        group->addAction(item);
        const QStringList fields = BrowserLine::Split(BrowserLine::ReadLine(ini, number));
        if (!BrowserLine::DefinesBrowser(fields))
            continue;
        item->setText(fields[0]);
        item->setData(number);
        connect(item, &QAction::triggered, this, [this, item] { m_muiSelBrowserClick(item); });
        if (BrowserLine::IsDefault(fields)) {
            item->setChecked(true);
            m_strBrowserPath = fields[1];
        }
    }
    m_muiDefBrowser->addSeparator();
    m_muiDefBrowser->addAction(m_muiCusBrower);
}

void TfrmMain::m_muiSelBrowserClick(QAction* item)
{
    item->setChecked(true);
    const int picked = item->data().toInt();
    TIniFile ini(m_strIniFile);
    const int count = BrowserLine::ReadCount(ini);
    for (int number = 1; number <= count; ++number) {
        const QStringList fields = BrowserLine::Split(BrowserLine::ReadLine(ini, number));
        // A hand-made line that defines no browser is kept as it stands.
        if (!BrowserLine::DefinesBrowser(fields))
            continue;
        const bool isDefault = number == picked;
        BrowserLine::WriteLine(ini, number,
                               BrowserLine::Compose(fields[0], BrowserLine::Quote(fields[1]), isDefault));
        if (isDefault)
            m_strBrowserPath = fields[1];
    }
}

void TfrmMain::m_muiCusBrowerClick()
{
    auto dialog = std::make_unique<TfrmCusBrowser>(this, m_strIniFile);
    // The menu takes the default browser's path from the lines just written.
    connect(dialog.get(), &TfrmCusBrowser::BrowsersWritten, this, &TfrmMain::BuildBrowserMenu);
    frmCusBrowser = dialog.get();
    const auto forget = qScopeGuard([] { frmCusBrowser = nullptr; });
    dialog->exec();
}

void TfrmMain::m_muiCheckIEClick()
{
    m_muiCheckIE->setChecked(true);
}

void TfrmMain::m_muiCheckMFClick()
{
    m_muiCheckMF->setChecked(true);
}

// The desktop's own opener of web addresses stands in for Internet Explorer,
// so "Internet Explorer" in the menu is the desktop's default browser and a
// first start can open items at once.
QString TfrmMain::InternetExplorerPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

void TfrmMain::WriteFirstRunBrowser()
{
    const QString program = InternetExplorerPath();
    if (program.isEmpty())
        return;
    TIniFile ini(m_strIniFile);
    BrowserLine::WriteCount(ini, 1);
    BrowserLine::WriteLine(
        ini, 1, BrowserLine::Compose(QStringLiteral("Internet Explorer"), BrowserLine::Quote(program), true));
}

// An address is handed to the browser as its one argument, never through a
// shell. One that begins with "-" would be read as a command-line option of
// the browser (some of which start other programs), and no address begins so:
// it is refused, and the status bar says why.
void TfrmMain::OpenInBrowser(const QString& address)
{
    if (address.startsWith(QLatin1Char('-')))
        SetStatusText(kOptionRefused);
    else if (QProcess::startDetached(m_strBrowserPath, {address}))
        return;
    MessageDlg(QStringLiteral("Open browser failed."), MsgKind::Error, MsgButtons::Ok, this);
}

void TfrmMain::m_lvURLDblClick()
{
    const ListRecord row = SelectedRow();
    if (!row)
        return;
    if (row.IsFolder()) {
        // Selecting the node refills the list with that folder.
        if (const QModelIndex node = NodeOf(row.folder); node.isValid())
            m_tvFolder->setCurrentIndex(node);
        return;
    }
    OpenInBrowser(rowAddress(row));
}

void TfrmMain::m_pmuiOpenClick()
{
    const QList<ListRecord> rows = SelectedRows();
    if (rows.size() == 1) {
        m_lvURLDblClick();
        return;
    }
    // Taken first: an error box of one launch lets events run before the next.
    QStringList addresses;
    for (const ListRecord& row : rows) {
        if (row.item)
            addresses << rowAddress(row);
    }
    for (const QString& address : addresses)
        OpenInBrowser(address);
}

void TfrmMain::m_pmuiCpAddrClick()
{
    const ListRecord row = SelectedRow();
    if (!row.item)
        return;
    QGuiApplication::clipboard()->setText(rowAddress(row));
}
