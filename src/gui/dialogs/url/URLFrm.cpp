// The URL item dialog: a new item, or the properties of the selected ones, saved through the book's editor.
#include "gui/dialogs/url/URLFrm.h"

#include "core/platform/CodePage.h"
#include "core/platform/Trim.h"
#include "core/store/AddressMatch.h"
#include "gui/platform/DialogButtons.h"
#include "gui/platform/Prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

TfrmURL* frmURL = nullptr;

namespace {

// clMedGray: the background of the boxes that do not apply.
const QColor kMedGray(160, 160, 164);

// Caps what the user types into a one-line box at `limit` characters, while a
// text the program sets goes in whole; once such a longer text is there, typing
// may not lengthen it.
void LimitTyping(QLineEdit* edit, qsizetype limit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
    auto shownLength = std::make_shared<qsizetype>(0);
    // textEdited (user edits only) comes before textChanged, so shownLength
    // still holds the length before the edit.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, limit, shownLength](const QString& text) {
        const qsizetype excess = text.size() - std::max(limit, *shownLength);
        if (excess > 0) {
            edit->setSelection(edit->cursorPosition() - static_cast<int>(excess), static_cast<int>(excess));
            edit->del();
        }
    });
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, shownLength](const QString&) { *shownLength = edit->text().size(); });
}

// The remark memo with the same rule for what is typed, pasted or dropped.
class TRemarkMemo : public QPlainTextEdit
{
public:
    TRemarkMemo(qsizetype limit, QWidget* parent)
        : QPlainTextEdit(parent)
        , m_nLimit(limit)
    { }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        CapTyping([&] { QPlainTextEdit::keyPressEvent(event); });
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        CapTyping([&] { QPlainTextEdit::inputMethodEvent(event); });
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        CapTyping([&] { QPlainTextEdit::insertFromMimeData(source); });
    }

private:
    qsizetype Length() const { return document()->characterCount() - 1; }

    template <typename Edit>
    void CapTyping(Edit edit)
    {
        const qsizetype before = Length();
        edit();
        const qsizetype excess = Length() - std::max(m_nLimit, before);
        if (excess > 0) {
            // The cursor stands right after what was just inserted.
            QTextCursor cursor = textCursor();
            cursor.setPosition(cursor.position() - static_cast<int>(excess), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }

    qsizetype m_nLimit;
};

void ShowDisabledGrey(QWidget* box)
{
    box->setEnabled(false);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, kMedGray);
    box->setPalette(palette);
}

// Stored remarks break lines with CR LF; the memo with LF.
QString RemarkForMemo(const QString& stored)
{
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

TfrmURL::TfrmURL(QWidget* owner, URLDialogScope scope)
    : QDialog(owner)
    , m_scope(std::move(scope))
{
    BuildControls();
    // A book closed under the open dialog takes its folder and rows with it.
    connect(&m_scope.editor, &BookEditor::bookAboutToBeReset, this, [this] {
        m_scope.folder = nullptr;
        m_scope.rows.clear();
    });
}

TfrmURL::~TfrmURL() = default;

void TfrmURL::BuildControls()
{
    setObjectName(QStringLiteral("frmURL"));
    setWindowTitle(tr("New URL"));

    Label1 = new QLabel(tr("Title:"), this);
    Label2 = new QLabel(tr("Address:"), this);
    Label3 = new QLabel(tr("Remark:"), this);
    m_edtTitle = new QLineEdit(this);
    m_edtAddress = new QLineEdit(this);
    m_mmRemark = new TRemarkMemo(kRemarkLimit, this);
    m_btnOK = MakeButton(this, QStringLiteral("m_btnOK"), tr("OK"), ButtonRole::Default);
    m_btnCancel = MakeButton(this, QStringLiteral("m_btnCancel"), tr("Cancel"), ButtonRole::Cancel);
    m_btnGetTitle = MakeButton(this, QStringLiteral("m_btnGetTitle"), QStringLiteral("T"), ButtonRole::Plain);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    m_edtTitle->setObjectName(QStringLiteral("m_edtTitle"));
    m_edtAddress->setObjectName(QStringLiteral("m_edtAddress"));
    m_mmRemark->setObjectName(QStringLiteral("m_mmRemark"));

    LimitTyping(m_edtTitle, kTitleLimit);
    LimitTyping(m_edtAddress, kAddressLimit);
    m_edtTitle->setMinimumWidth(360);
    m_mmRemark->setFixedHeight(96);
    m_mmRemark->setTabChangesFocus(true); // Tab leaves the box, as in the other boxes
    m_btnGetTitle->setToolTip(tr("Retrieve title from address"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(m_edtTitle, 0, 1);
    grid->addWidget(m_btnGetTitle, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(m_edtAddress, 1, 1, 1, 2);
    grid->addWidget(Label3, 2, 0, Qt::AlignTop);
    grid->addWidget(m_mmRemark, 2, 1, 1, 2);
    grid->addLayout(ButtonRow({m_btnOK, m_btnCancel}), 3, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize); // a dialog border: not resizable

    connect(m_btnOK, &QPushButton::clicked, this, &TfrmURL::m_btnOKClick);
    connect(m_btnGetTitle, &QPushButton::clicked, this, &TfrmURL::m_btnGetTitleClick);
}

void TfrmURL::ShowURLDialog(QWidget* owner, URLDialogScope scope, URLEditMode editMode,
                            const QString& address)
{
    auto dialog = std::make_unique<TfrmURL>(owner, std::move(scope));
    frmURL = dialog.get();
    const auto forget = qScopeGuard([] { frmURL = nullptr; });
    dialog->m_bEditMode = editMode;
    if (!address.isEmpty())
        dialog->m_edtAddress->setText(address);
    dialog->exec();
}

void TfrmURL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmURL::FormShow()
{
    if (m_bEditMode == URLEditMode::Edit) {
        if (m_scope.rows.size() != 1)
            ShowSeveralItems();
        else
            ShowItem(m_scope.rows.constFirst());
        return;
    }
    TakeClipboardAddress();
}

void TfrmURL::ShowSeveralItems()
{
    setWindowTitle(tr("URL(s) Property"));
    for (QWidget* box : {static_cast<QWidget*>(m_edtTitle), static_cast<QWidget*>(m_edtAddress),
                         static_cast<QWidget*>(m_mmRemark)})
        ShowDisabledGrey(box);
    m_edtTitle->clear();
    m_edtAddress->clear();
    m_mmRemark->clear();
}

void TfrmURL::ShowItem(const ListRecord& row)
{
    setWindowTitle(tr("URL Property"));
    const URLITEM_T* item = row.item;
    if (!item)
        return;
    m_edtTitle->setText(FromAnsi(item->strTitle));
    m_edtAddress->setText(FromAnsi(item->strAddress));
    m_mmRemark->setPlainText(RemarkForMemo(FromAnsi(item->strRemark)));
}

void TfrmURL::TakeClipboardAddress()
{
    const QString address = WebAddressFromClipboard(QApplication::clipboard()->text());
    if (!address.isEmpty())
        m_edtAddress->setText(address);
}

void TfrmURL::m_btnOKClick()
{
    // OK closes the dialog, also when adding or updating fails half-way; only
    // refused input keeps it open.
    bool keepOpen = false;
    const auto close = qScopeGuard([&] {
        if (!keepOpen)
            accept();
    });
    if (ChecksApply() && !InputAccepted()) {
        keepOpen = true;
        return;
    }
    if (m_bEditMode == URLEditMode::Edit)
        UpdateURLItem();
    else
        AddURLItem();
}

bool TfrmURL::ChecksApply() const
{
    return m_bEditMode != URLEditMode::Edit || m_scope.rows.size() == 1;
}

bool TfrmURL::InputAccepted()
{
    const QString title = TitleText();
    if (title.isEmpty() || AddressText().isEmpty()) {
        MessageDlg(tr("Title or Address can not be empty !"), MsgKind::Error, MsgButtons::Ok, this);
        return false;
    }

    if (TitleTaken(title)) {
        MessageDlg(tr("The title has existed!"), MsgKind::Error, MsgButtons::Ok, this);
        return false;
    }
    return true;
}

// Only the rows of the listed folder count, its sub-folders included; the
// edited item's own row does not.
bool TfrmURL::TitleTaken(const QString& title) const
{
    const URLFOLDER_T* folder = m_scope.folder;
    if (!folder)
        return false;
    const URLITEM_T* self = m_bEditMode == URLEditMode::Edit ? m_scope.rows.value(0).item : nullptr;
    const auto sameCaption = [&title](std::string_view caption) {
        return FromAnsi(caption) == title;
    };
    return std::any_of(folder->lstFolders.begin(), folder->lstFolders.end(),
                       [&](const URLFOLDER_T* sub) { return sameCaption(sub->strName); })
        || std::any_of(folder->lstItems.begin(), folder->lstItems.end(),
                       [&](const URLITEM_T* item) { return item != self && sameCaption(item->strTitle); });
}

void TfrmURL::AddURLItem()
{
    if (!m_scope.folder) {
        MessageDlg(tr("Please create a folder first."), MsgKind::Warning, MsgButtons::Ok, this);
        return;
    }

    const QString title = TitleText();
    const QString address = AddressText();
    const QString remark = RemarkText();
    // The list shows the new row where a whole sort puts it.
    m_scope.editor.AddItem(m_scope.folder, {ToAnsi(title), ToAnsi(address), ToAnsi(remark)});
}

void TfrmURL::UpdateURLItem()
{
    if (m_scope.rows.size() > 1)
        return;
    URLITEM_T* item = m_scope.rows.value(0).item;
    if (!item)
        return;

    const QString title = TitleText();
    const QString address = AddressText();
    const QString remark = RemarkText();
    m_scope.editor.ChangeItem(m_scope.folder, item, {ToAnsi(title), ToAnsi(address), ToAnsi(remark)});
    // The row shows the new texts and keeps its place until the list is next filled.
}

void TfrmURL::m_btnGetTitleClick()
{
    // The address is used exactly as typed.
    const QString address = m_edtAddress->text();
    if (address.isEmpty()) {
        MessageDlg(tr("Address can not be empty."), MsgKind::Warning, MsgButtons::Ok, this);
        return;
    }
    if (address.left(5) == QLatin1String("https")) {
        MessageDlg(tr("Can not retrieve title from HTTPS address."), MsgKind::Warning, MsgButtons::Ok, this);
        return;
    }

    QByteArray body;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        body = NetHTTPClient1.Get(address);
    } catch (const std::runtime_error& error) {
        MessageDlg(QString::fromUtf8(error.what()), MsgKind::Error, MsgButtons::Ok, this);
        return;
    }

    QStringList lines;
    try {
        lines = DecodeUtf8Lines(body);
    } catch (const std::runtime_error&) {
        MessageDlg(tr("Retieve title error from address, encoding is not UTF-8"), MsgKind::Warning,
                   MsgButtons::Ok, this);
        return;
    }
    if (const std::optional<QString> title = FindPageTitle(lines.join(u'\r')))
        m_edtTitle->setText(*title);
}

QString TfrmURL::TitleText() const
{
    return TrimLowChars(m_edtTitle->text());
}

QString TfrmURL::AddressText() const
{
    return TrimLowChars(m_edtAddress->text());
}

QString TfrmURL::RemarkText() const
{
    // The raw text keeps non-breaking spaces; its paragraph and line
    // separators become CR LF.
    QString text = m_mmRemark->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return TrimLowChars(text);
}
