// The folder properties dialog: a folder's name, place and contents.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QModelIndex;

// The property dialog of one folder: its name, where it lies and how much it
// holds. Opened for the tree's selected node, or (list mode) for the folder row
// selected in the URL list; OK renames the folder under the folder name rules.
class TfrmFolder : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFolder(QWidget* owner);
    ~TfrmFolder() override;

    QLineEdit* m_edtName;
    QLineEdit* m_edtNote1;
    QLineEdit* m_edtNote2;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;

    void m_btnOKClick();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QModelIndex NodeToRename() const;
    void Rename(const QModelIndex& node, const QString& name);

    bool m_bListMode;
};

extern TfrmFolder* frmFolder;

// The pieces both property dialogs share.
namespace PropertyForm {

struct Controls
{
    QLineEdit* name;
    QLineEdit* location;
    QLineEdit* contents;
    QPushButton* ok;
    QPushButton* cancel;
};

// Lays out the labelled name, location and contents boxes and the OK and
// Cancel buttons on `dialog`, with the caption given.
Controls Build(QDialog* dialog, const QString& caption);

// "\A\B" for node B under top-level node A; "\" for no node.
QString Location(const QModelIndex& node);

// "4 URL item(s) , 2 Folder(s)".
QString Contents(int items, int folders);

} // namespace PropertyForm
