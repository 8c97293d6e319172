// The Import dialog: five sources, each read into a new root folder of the book.
#pragma once

#include "core/exchange/FirefoxImport.h"
#include "core/store/BookModel.h"

#include <QDialog>

#include <functional>

class BookEditor;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Import dialog: the user picks one of five sources, the dialog proposes
// default locations, checks the choice on OK and runs the import of that
// source into a new root folder "From ..." of the book `editor` changes.
// `strDataFile` is the book's own data file, which it refuses to import.
class TfrmImport : public QDialog
{
    Q_OBJECT

public:
    TfrmImport(BookEditor& editor, const QString& strDataFile, QWidget* owner);
    ~TfrmImport() override;

    QLabel* Image2;
    QRadioButton* m_rbIE;
    QLabel* m_lblIE;
    QLineEdit* m_edtIEFolder;
    QPushButton* m_btnIESel;
    QLabel* Image1;
    QRadioButton* m_rbChrome;
    QLabel* m_lblChrome;
    QLineEdit* m_edtChromeFile;
    QPushButton* m_btnChromeSel;
    QLabel* m_imgFF;
    QRadioButton* m_rbFF;
    QLabel* m_lblFF;
    QLineEdit* m_edtFFFile;
    QPushButton* m_btnFFSel;
    QLabel* Image4;
    QRadioButton* m_rbCommon;
    QLabel* m_lblCommon;
    QLineEdit* m_edtCommonFile;
    QPushButton* m_btnCommonSel;
    QLabel* Image3;
    QRadioButton* m_rbQVL;
    QLabel* m_lblQVL;
    QLineEdit* m_edtURLFile;
    QPushButton* m_btnURLSel;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;

    void m_rbIEClick();
    void m_rbChromeClick();
    void m_rbFFClick();
    void m_rbCommonClick();
    void m_rbQVLClick();
    void FormShow();
    void m_btnIESelClick();
    void m_btnChromeSelClick();
    void m_btnFFSelClick();
    void m_btnCommonSelClick();
    void m_btnURLSelClick();
    void m_btnOKClick();

    void ImportIEFavorites();
    void ImportChromeBookmarks();
    void ImportFirefoxPlaces();
    void ImportBookmarkHTML();
    void ImportDataFile();

    // True when a running process has the program name `strExeName`.
    bool IsProcessRunning(const QString& strExeName) const;
    // The process table IsProcessRunning reads; tests hand it a fake one.
    QString m_strProcDir = QStringLiteral("/proc");

    // "From " and the file name of `path` (its part after the last "/").
    static QString RootNameOf(const QString& path);

    // The rows of the latest places import; they stay until the next one.
    const FFBOOKMARK_LIST& FFBookmarks() const { return m_lstFFBookmark; }

signals:
    // A run added `root` to the book and the dialog shows again: the window
    // selects it.
    void rootImported(URLFOLDER_T* root);
    // What the window's status bar says at a run's end, after the selection:
    // a file's bytes that were read as no text.
    void importNotice(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct SourceRow
    {
        QRadioButton* radio;
        QLabel* label;
        QLineEdit* edit;
        QPushButton* picker;
    };

    void BuildControls();
    QLabel* AddSourceRow(const char* imageName, const char* iconPath, const SourceRow& row);
    void TurnRowOn(const QRadioButton* radio);
    QString Refusal() const;
    void StartImport();
    bool FirefoxRunning() const;
    void PickFile(QLineEdit* edit, const QString& filter);
    // One run of the common frame: a new root folder `rootName`, `read`
    // filling it, the root added to the book and reported.
    void RunImport(const QString& rootName, const std::function<void(URLFOLDER_T*)>& read);
    void AddRootFolder(const QString& rootName, URLFOLDER_T* folder);
    // Whether a root folder of the book is named `name`.
    bool RootNameTaken(const QString& name) const;

    BookEditor& m_editor;
    const QString m_strDataFile;
    FFBOOKMARK_LIST m_lstFFBookmark;
    bool m_bShown = false;
    QList<SourceRow> m_rows;
};

extern TfrmImport* frmImport;
