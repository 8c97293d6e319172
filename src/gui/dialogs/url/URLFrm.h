// The URL item dialog: a new item, or the properties of the selected ones.
#pragma once

#include "gui/dialogs/url/PageTitle.h"
#include "gui/views/URLListModel.h"

#include <QDialog>
#include <QList>

#include <utility>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the URL item dialog is opened for: a new item, or the properties of the
// selected URL row or rows.
enum class URLEditMode
{
    New,
    Edit
};

// What the dialog works on, handed in by whoever opens it: the editor that
// changes the book; the folder the URL list shows, where a new item goes and
// whose rows a title may not repeat (none when no folder is selected); and the
// list's selected rows in list order, whose item the properties show and change.
struct URLDialogScope
{
    URLDialogScope(BookEditor& bookEditor, URLFOLDER_T* listedFolder = nullptr,
                   QList<ListRecord> selectedRows = {})
        : editor(bookEditor)
        , folder(listedFolder)
        , rows(std::move(selectedRows))
    { }

    BookEditor& editor;
    URLFOLDER_T* folder;
    QList<ListRecord> rows;
};

// The URL item dialog: creates a URL item in the folder it is handed, or shows
// and edits the item (or items) of the rows it is handed. Its changes go
// through the book's editor, which the views follow; nothing reaches the data
// file until the book is saved.
class TfrmURL : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTitleLimit = 255;
    static constexpr int kAddressLimit = 511;
    static constexpr int kRemarkLimit = 1023;

    TfrmURL(QWidget* owner, URLDialogScope scope);
    ~TfrmURL() override;

    // Creates the dialog owned by `owner` into frmURL in `editMode`, puts
    // `address` into the address box when one is given, shows it modally and
    // deletes it.
    static void ShowURLDialog(QWidget* owner, URLDialogScope scope, URLEditMode editMode,
                              const QString& address = {});

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* m_edtTitle = nullptr;
    QLineEdit* m_edtAddress = nullptr;
    QPlainTextEdit* m_mmRemark = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnGetTitle = nullptr;

    // Set before the dialog is shown.
    URLEditMode m_bEditMode = URLEditMode::New;

    void m_btnOKClick();
    void FormShow();
    void m_btnGetTitleClick();
    void AddURLItem();
    void UpdateURLItem();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ShowSeveralItems();
    void ShowItem(const ListRecord& row);
    void TakeClipboardAddress();
    bool ChecksApply() const;
    bool InputAccepted();
    bool TitleTaken(const QString& title) const;
    QString TitleText() const;
    QString AddressText() const;
    QString RemarkText() const;

    HttpClient NetHTTPClient1;
    URLDialogScope m_scope;
};

extern TfrmURL* frmURL;
