// The "Switch Data File" dialog: picks another data file and has it loaded in place of the current one.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Switch Data File": shows the current data file and makes another one,
// existing or new, the current one.
class TfrmOpen : public QDialog
{
    Q_OBJECT
public:
    // Makes the data file at `path` the current one, as the main window's
    // LoadDataFile does; false when its password was refused. It may raise a
    // DataFileError, with nothing changed.
    using LoadDataFileFn = std::function<bool(const QString& path, bool bSwitch)>;

    // `currentDataFile` is the path of the current data file; `loadDataFile`
    // loads the file the user chooses.
    TfrmOpen(QWidget* owner, const QString& currentDataFile, LoadDataFileFn loadDataFile);

    QLabel* Label1 = nullptr;
    QLineEdit* m_edtCurrent = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* m_edtOpen = nullptr;
    QPushButton* m_btnOpen = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;

    void FormShow();
    void m_btnOpenClick();
    void m_btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_strDataFile;
    LoadDataFileFn m_loadDataFile;
};

extern TfrmOpen* frmOpen;
