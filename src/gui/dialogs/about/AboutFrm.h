// The About box.
#pragma once

#include <QDialog>

class QLabel;

// The About box: the program's picture, name, version and maker, and a link
// to the maker's web page. It has no buttons; its close box closes it.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* owner);

    // The maker's web page, opened by a click on m_lblURL.
    static const QString MakerPage;

    QLabel* Image1 = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_lblCopyright = nullptr;
    QLabel* m_lblProduct = nullptr;
    QLabel* m_lblNotice = nullptr;
    QLabel* m_lblURL = nullptr;

    void m_lblURLClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
};

extern TfrmAbout* frmAbout;
