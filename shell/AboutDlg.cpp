/*
 * Builds the About box and runs it as a modal dialog. The constructor creates the controls;
 * OnInitDialog then fills in the texts and calls PlaceControls, which measures those texts to set
 * the geometry and the fixed size. The program's language selects both the title and the link
 * address. The hover state is followed by the event filter on the link and by the dialog's own
 * mouse moves, which both go through SetLinkHover.
 */
#include "shell/AboutDlg.h"

#include "app/DialogUnits.h"
#include "app/ZurazuzApp.h"
#include "platform/UiFont.h"
#include "platform/WideText.h"
#include "res/AppIcon.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

namespace {

// Template 100, in dialog units.
constexpr int kDialogWidth = 235;
constexpr int kDialogHeight = 62;

QLabel* MakeStatic(QWidget* parent, int id)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("100");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(theApp.m_Language == 0 ? QString::fromUtf8("バージョン情報") : QStringLiteral("About ZorMeasure"));
    setFont(UiFont(QStringLiteral("MS UI Gothic"), 9));
    setMouseTracking(true);
    // OnClickLink tests this before the call, since calling an empty std::function throws.
    m_OpenUrl = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };

    m_Icon = MakeStatic(this, 150);
    m_Icon->setPixmap(AppIconPixmap(32));
    m_Version = MakeStatic(this, 1107);
    m_Notice = MakeStatic(this, 1176);
    m_Ok = new QPushButton(QStringLiteral("OK"), this);
    m_Ok->setObjectName("1");
    m_Ok->setDefault(true);
    connect(m_Ok, &QPushButton::clicked, this, &QDialog::accept);
    m_Link = MakeStatic(this, 151);
    m_Link->setMouseTracking(true);
    // A QLabel with plain text has no click signal, so the link's mouse events are caught in
    // eventFilter.
    m_Link->installEventFilter(this);

    OnInitDialog();
}

int CAboutDlg::DoModal()
{
    return exec();
}

QString CAboutDlg::LinkAddress(int32_t language)
{
    if (language == 0)
        return QString::fromLatin1(kMakerPageJapanese);
    if (language == 1)
        return QString::fromLatin1(kMakerPageEnglish);
    // A language other than 0 and 1 leaves the link label blank, and OnClickLink then opens
    // nothing.
    return {};
}

void CAboutDlg::OnInitDialog()
{
    m_Version->setText(QString::fromUtf16(theApp.m_Caption, qsizetype(TextLength(theApp.m_Caption, 256))));
    m_Notice->setText(QString::fromLatin1(kAboutNotice));
    m_Link->setText(LinkAddress(theApp.m_Language));
    // Sets the link's font before PlaceControls runs, because the size hints used there depend on
    // it.
    SetLinkHover(false);
    PlaceControls();
}

void CAboutDlg::PlaceControls()
{
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    m_Icon->setGeometry(DluRect(units, 11, 17, 21, 20));
    // A text longer than its template width is shown whole: the controls to
    // its right and the dialog move over as far as it needs.
    auto place = [&](QLabel* label, int x, int y, int w, int h) {
        QRect r = DluRect(units, x, y, w, h);
        r.setWidth(std::max(r.width(), label->sizeHint().width()));
        r.setHeight(std::max(r.height(), label->sizeHint().height()));
        label->setGeometry(r);
        return r;
    };
    const QRect version = place(m_Version, 40, 10, 101, 8);
    place(m_Notice, 40, 25, 108, 8);
    const QRect link = place(m_Link, 40, 45, 188, 8);
    QRect ok = DluRect(units, 178, 7, 50, 16);
    const int gap = DluToPixelsX(units, 7);
    // The button keeps its template place unless the version or the notice reaches too far. With a
    // gap of 10, a notice whose last pixel is at x 400 pushes the button's left edge to at least
    // 410.
    ok.moveLeft(std::max({ok.left(), version.right() + gap, m_Notice->geometry().right() + gap}));
    m_Ok->setGeometry(ok);
    // The dialog grows by the same rule, so that the button and the link stay inside its fixed
    // size.
    const int width = std::max({DluToPixelsX(units, kDialogWidth), ok.right() + gap, link.right() + gap});
    const int height = std::max(DluToPixelsY(units, kDialogHeight), link.bottom() + DluToPixelsY(units, 7));
    setFixedSize(width, height);
}

void CAboutDlg::SetLinkHover(bool inside)
{
    m_Hover = inside ? 1 : 0;
    QFont linkFont = font();
    linkFont.setUnderline(inside);
    m_Link->setFont(linkFont);
    QPalette palette = m_Link->palette();
    palette.setColor(QPalette::WindowText, inside ? QColor(255, 0, 0) : QColor(0, 0, 255));
    m_Link->setPalette(palette);
    if (inside)
        m_Link->setCursor(Qt::PointingHandCursor);
    else
        m_Link->unsetCursor();
}

void CAboutDlg::OnClickLink()
{
    const QString address = LinkAddress(theApp.m_Language);
    if (!address.isEmpty() && m_OpenUrl)
        m_OpenUrl(address);
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Link) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            // Mouse moves come in a stream; this test sets font, palette and cursor only when the
            // state changes.
            if (!m_Hover)
                SetLinkHover(true);
            break;
        case QEvent::Leave:
            if (m_Hover)
                SetLinkHover(false);
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                OnClickLink();
                // Returning true ends the handling here, so the label never sees this press.
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Over the dialog, the link is coloured again when the cursor crossed its
    // edge.
    const bool inside = m_Link->geometry().contains(event->position().toPoint());
    if (inside != (m_Hover != 0))
        SetLinkHover(inside);
    QDialog::mouseMoveEvent(event);
}
