// The About box: picture, texts, and the link to the maker's page.
#include "gui/dialogs/about/AboutFrm.h"

#include "gui/platform/ImageLists.h"
#include "gui/platform/Prompts.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

// Global handle for the About box; nothing in this file sets it, so it stays null unless other
// code assigns it.
TfrmAbout* frmAbout = nullptr;

// The page is both the link label's text and the address that m_lblURLClick opens, so the shown
// link and the opened page cannot drift apart.
const QString TfrmAbout::MakerPage = QStringLiteral("https://halvory.example/quarvel/");

namespace {

QLabel* namedLabel(const char* name, const QString& text, QWidget* parent)
{
    // The label gets `parent` as its Qt parent, which deletes it with the dialog; the object name
    // lets the label be found by name.
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ABOUT"));
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    setFixedSize(362, 126);
    BuildControls();
}

void TfrmAbout::BuildControls()
{
    Image1 = namedLabel("Image1", {}, this);
    Image1->setPixmap(ImageLists::AppIcon().pixmap(32, 32));
    Image1->setFixedSize(32, 32);
    // The literal is joined with the version macro when compiling, so that macro must expand to a
    // string literal.
    m_lblVersion = namedLabel("m_lblVersion", QStringLiteral("Version " QUARVEL_VERSION), this);
    m_lblCopyright = namedLabel("m_lblCopyright", QStringLiteral("Copyright © Halvory"), this);
    m_lblProduct = namedLabel("m_lblProduct", QStringLiteral("Quarvel"), this);
    QFont productFont = m_lblProduct->font();
    productFont.setBold(true);
    productFont.setPointSize(14);
    m_lblProduct->setFont(productFont);
    m_lblNotice = namedLabel("m_lblNotice", QStringLiteral("Bookmarks kept in a tree of folders"), this);

    m_lblURL = namedLabel("m_lblURL", MakerPage, this);
    QFont linkFont = m_lblURL->font();
    linkFont.setUnderline(true);
    m_lblURL->setFont(linkFont);
    QPalette linkPalette = m_lblURL->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    m_lblURL->setPalette(linkPalette);
    m_lblURL->setCursor(Qt::PointingHandCursor);
    // The dialog filters the label's events, so a click on it reaches eventFilter below; a plain
    // QLabel emits no click signal.
    m_lblURL->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_lblVersion, 0, 1, Qt::AlignRight);
    grid->addWidget(m_lblCopyright, 1, 1, Qt::AlignRight);
    grid->addWidget(m_lblProduct, 2, 0);
    grid->addWidget(m_lblNotice, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(m_lblURL, 3, 0, 1, 2, Qt::AlignLeft);
    // Only column 1 takes spare width, so the picture and product name keep their natural width on
    // the left.
    grid->setColumnStretch(1, 1);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lblURL && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        m_lblURLClick();
    // The base filter returns false here, so the label still receives every event, the click
    // included.
    return QDialog::eventFilter(watched, event);
}

// The box stays open whether or not a browser came up.
void TfrmAbout::m_lblURLClick()
{
    // openUrl returns false when no program can take the address; the message then appears over
    // the About box.
    if (!QDesktopServices::openUrl(QUrl(MakerPage)))
        MessageDlg(QStringLiteral("No Web browser could be located."), MsgKind::Error, MsgButtons::Ok, this);
}
