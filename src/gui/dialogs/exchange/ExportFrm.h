// The Export dialog: the destination and the form of output, and the run that writes them.
#pragma once

#include "core/exchange/Export.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QAbstractItemModel;

// The Export dialog: a destination folder and one of two forms of output,
// then the whole book, as the folder tree `tree` shows it, written there. One
// dialog serves one run: after a run it closes.
class TfrmExport : public QDialog
{
    Q_OBJECT

public:
    TfrmExport(const QAbstractItemModel* tree, QWidget* owner);
    ~TfrmExport() override;

    QRadioButton* m_rbIndividual;
    QRadioButton* m_rbSingle;
    QLabel* Label1;
    QLineEdit* m_edtFolder;
    QPushButton* m_btnFolder;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;

    void m_btnFolderClick();
    void m_btnOKClick();

    // The two runs, each writing into the folder `strDir`.
    void ExportShortcutFiles(const QString& strDir);
    void ExportBookmarkHTML(const QString& strDir);

private:
    using Writer = void (*)(const QString&, const EXPORTFOLDER_LIST&);
    void RunExport(const QString& strDir, Writer write);

    const QAbstractItemModel* m_tree;
};

extern TfrmExport* frmExport;

// The folders of a folder tree in its display order with every node expanded,
// each named by its node's text.
EXPORTFOLDER_LIST TreeFolders(const QAbstractItemModel* tree);
