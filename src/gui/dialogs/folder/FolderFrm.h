// The folder properties dialog: a folder's name, place and contents.
#pragma once

#include <QDialog>

class BookEditor;
struct URLFOLDER_T;
class QLineEdit;
class QPushButton;
class QModelIndex;

// The property dialog of one folder: its name, where it lies and how much it
// holds; OK renames the folder through the editor under the folder name rules.
// It is handed `folder`, one of `parent`'s sub-folders (a root folder for
// none), and the location text to show: that of the folder's parent when
// opened for a tree node, that of the listed folder for a row of the URL list.
class TfrmFolder : public QDialog
{
    Q_OBJECT

public:
    TfrmFolder(BookEditor& editor, URLFOLDER_T* parent, URLFOLDER_T* folder, const QString& location,
               QWidget* owner);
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
    bool SiblingNameExists(const QString& name) const;

    BookEditor& m_editor;
    URLFOLDER_T* m_parent;
    URLFOLDER_T* m_folder;
    QString m_location;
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
