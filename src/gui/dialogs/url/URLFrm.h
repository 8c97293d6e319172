// The URL item dialog: a new item, or the properties of the selected ones.
#pragma once

#include "gui/dialogs/url/PageTitle.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct ListRecord;

// What the URL item dialog is opened for: a new item, or the properties of the
// selected URL row or rows.
enum class URLEditMode
{
    New,
    Edit
};

// The URL item dialog: creates a URL item in the folder selected in the main
// window's tree, or shows and edits the item (or items) selected in its URL
// list. It changes the book and the list together; nothing reaches the data
// file until the book is saved.
class TfrmURL : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTitleLimit = 255;
    static constexpr int kAddressLimit = 511;
    static constexpr int kRemarkLimit = 1023;

    explicit TfrmURL(QWidget* owner);
    ~TfrmURL() override;

    // Creates the dialog owned by `owner` into frmURL in `editMode`, puts
    // `address` into the address box when one is given, shows it modally and
    // deletes it.
    static void ShowURLDialog(QWidget* owner, URLEditMode editMode, const QString& address = {});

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
    QString TitleText() const;
    QString AddressText() const;
    QString RemarkText() const;

    HttpClient NetHTTPClient1;
};

extern TfrmURL* frmURL;
