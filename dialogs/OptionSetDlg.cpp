/*
 * Runs the options dialog: a tree on the left picks one of five pages, and a gradient banner above
 * the page shows its title. OnInitDialog ties each page to a tree item, lays out the dialog and
 * draws the first banner; OnSelChanged follows the tie to swap pages and redraw. The pages keep
 * their own edits, which OnOK collects by calling Apply on each, while Cancel closes without those
 * calls. The pages have to exist before the layout, since their sizes decide the size of the
 * dialog.
 */
#include "dialogs/OptionSetDlg.h"

#include "app/DialogUnits.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/OptionSet2CamDlg.h"
#include "dialogs/OptionSetDesignDlg.h"
#include "dialogs/OptionSetSShowDlg.h"
#include "dialogs/OptionSetSaveDlg.h"
#include "dialogs/OptionSetThumbnaiDlg.h"
#include "dialogs/PopupPlacement.h"
#include "imaging/GradientFill.h"
#include "platform/UiFont.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cmath>

namespace {

// Page and banner places go through DpiScaleX and DpiScaleY before use; the template sizes further
// down are in dialog units and are converted from the font instead.
constexpr int kPageX = 160;
constexpr int kPageY = 50;
constexpr int kBannerX = 160;
constexpr int kBannerY = 11;
constexpr int kBannerWidth = 555;
constexpr int kBannerHeight = 30;
constexpr int kTitleX = 5;
constexpr int kTitleY = 1;
constexpr int kTitlePoints = 20;
constexpr double kFaceAscent = 0.86;
constexpr uint8_t kBannerLeftGrey = 128;
constexpr uint8_t kBannerRightGrey = 200;
// The five page titles take 3104 to 3108 in page order, which is why the opening title starts at
// 3109.
constexpr uint32_t kFirstPageTitle = 3104;
constexpr uint32_t kFirstTitle = 3109;
constexpr uint32_t kTitleFont = 3110;
// Template 108 in dialog units: size, tree.
constexpr int kDialogWidthDlu = 499;
constexpr int kDialogHeightDlu = 350;
constexpr QRect kTreeDlu(7, 7, 87, 336);
constexpr int kMargin = 10;

}  // namespace

COptionSetDlg::COptionSetDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("108"));
    setWindowTitle(LangText("オプション", "Options"));
    // Has to be set before OnInitDialog, which derives the dialog units, the width of the tree
    // lines and the button sizes from it.
    setFont(UiFont(QStringLiteral("MS UI Gothic"), 8));
    CreateControls();
    OnInitDialog();
}

COptionSetDlg::~COptionSetDlg() = default;

void COptionSetDlg::CreateControls()
{
    m_SaveDlg = new COptionSetSaveDlg(this);
    m_ThumbnailDlg = new COptionSetThumbnaiDlg(this);
    m_SShowDlg = new COptionSetSShowDlg(this);
    m_DesignDlg = new COptionSetDesignDlg(this);
    m_2CamDlg = new COptionSet2CamDlg(this);
    m_Tree = new QTreeWidget(this);
    m_Tree->setObjectName(QStringLiteral("1018"));
    m_Tree->setHeaderHidden(true);
    // The one column fills the tree, whose width makes room for every line.
    m_Tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_Tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelChanged(); });
    m_Ok = MakePushButton(this, IDOK, QStringLiteral("OK"));
    m_Cancel = MakePushButton(this, IDCANCEL, LangText("キャンセル", "Cancel"));
    m_Ok->setDefault(true);
    connect(m_Ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void COptionSetDlg::OnInitDialog()
{
    // The tree: four roots, the slide show under the thumbnails.
    const QSignalBlocker blocker(m_Tree);
    // The tree's signals stay blocked until this method returns, so filling it cannot reach
    // OnSelChanged and swap pages or redraw the banner halfway through.
    m_Tree->clear();
    // The order matters twice: page k is named by string 3104 + k, and the thumbnail page must
    // precede the slide show, whose item hangs below it.
    QWidget* itemPages[] = {m_SaveDlg, m_ThumbnailDlg, m_SShowDlg, m_DesignDlg, m_2CamDlg};
    QTreeWidgetItem* thumbnails = nullptr;
    for (uint32_t k = 0; k < 5; ++k) {
        const QString text = theApp.LoadText(kFirstPageTitle + k);
        auto* item = itemPages[k] == m_SShowDlg ? new QTreeWidgetItem(thumbnails, {text})
                                                : new QTreeWidgetItem(m_Tree, {text});
        // The pointer goes in as a QWidget pointer and must be cast back to the same type in
        // OnSelChanged.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(itemPages[k])));
        if (itemPages[k] == m_ThumbnailDlg)
            thumbnails = item;
    }
    m_Tree->expandAll();
    // Set before TreeLinesWidth, which reads the indentation back.
    m_Tree->setIndentation(m_Tree->fontMetrics().height());

    // The pages and the banner right of the tree, moved on where its widest
    // line needs more room than the template gives.
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    const QRect tree = DluRect(units, kTreeDlu.x(), kTreeDlu.y(), kTreeDlu.width(), kTreeDlu.height());
    m_PageShift = std::max(0, tree.x() + TreeLinesWidth() + kMargin - DpiScaleX(kPageX));

    // Pages at their place, only the saving page shown.
    QWidget* pages[] = {m_SaveDlg, m_ThumbnailDlg, m_SShowDlg, m_DesignDlg, m_2CamDlg};
    const QPoint pagePos(DpiScaleX(kPageX) + m_PageShift, DpiScaleY(kPageY));
    QSize pagesSize;
    for (QWidget* page : pages) {
        page->adjustSize();
        page->resize(std::max(page->width(), DpiScaleX(kBannerWidth)), page->height());
        page->move(pagePos);
        page->setVisible(page == m_SaveDlg);
        // Collects the largest width and the largest height separately, so whichever page is shown
        // later fits the fixed dialog size.
        pagesSize = pagesSize.expandedTo(page->size());
    }
    // Must name the page made visible above, as OnSelChanged hides this one when another is
    // picked.
    m_pCurrentPage = m_SaveDlg;

    // Template size, grown where the pages need more.
    m_Tree->setGeometry(tree);
    const int buttonHeight = m_Ok->sizeHint().height();
    const int buttonWidth = std::max(m_Ok->sizeHint().width(), m_Cancel->sizeHint().width()) + 16;
    const int width = std::max({DluToPixelsX(units, kDialogWidthDlu), pagePos.x() + pagesSize.width() + kMargin,
                                DpiScaleX(kBannerX + kBannerWidth) + m_PageShift + kMargin});
    // Below the tallest page come a margin, the button row and another margin, hence the two
    // margins.
    const int height = std::max({DluToPixelsY(units, kDialogHeightDlu),
                                 pagePos.y() + pagesSize.height() + 2 * kMargin + buttonHeight,
                                 tree.bottom() + kMargin});
    const int buttonTop = height - kMargin - buttonHeight;
    m_Cancel->setGeometry(width - kMargin - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    // Leaves half a margin between the buttons: OK ends 5 pixels before Cancel begins.
    m_Ok->setGeometry(width - 2 * (kMargin + buttonWidth) + kMargin / 2, buttonTop, buttonWidth, buttonHeight);
    // As wide as the room left of the pages, for the indented slide-show line.
    m_Tree->setGeometry(tree.x(), tree.y(), std::max(tree.width(), pagePos.x() - kMargin - tree.x()),
                        std::min(tree.height(), buttonTop - tree.y()));
    setFixedSize(width, height);

    // The opening banner has a title of its own and a fixed face; later ones take the tree line's
    // text and the face named by string 3110.
    MakeBanner(theApp.LoadText(kFirstTitle), QStringLiteral("MS UI Gothic"));
}

int COptionSetDlg::TreeLinesWidth() const
{
    int widest = 0;
    for (QTreeWidgetItemIterator it(m_Tree); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        const QModelIndex index = m_Tree->indexFromItem(*it);
        widest = std::max(widest, depth * m_Tree->indentation() + m_Tree->sizeHintForIndex(index).width());
    }
    return widest + 2 * m_Tree->frameWidth();
}

QSize COptionSetDlg::BannerSize()
{
    return QSize(DpiScaleX(kBannerWidth), DpiScaleY(kBannerHeight));
}

QPoint COptionSetDlg::BannerPos() const
{
    return QPoint(DpiScaleX(kBannerX) + m_PageShift, DpiScaleY(kBannerY));
}

QFont COptionSetDlg::TitleFont(const QString& title, const QString& face)
{
    QFont font = UiFont(face, kTitlePoints);
    // Points become pixels, 20 * 96 / 72 = 26 at 96 dpi. The size must be set in pixels because
    // BannerTitle reads pixelSize, which is -1 for a font set in points.
    font.setPixelSize(std::max(1, kTitlePoints * theApp.m_DpiY / 72));
    const int room = BannerSize().height() - 2 * GRAPHLABEL_CLEARANCE;
    // Measures the label as BannerTitle places it, so the size chosen here matches what MakeBanner
    // draws.
    return ShrunkToFit(font, 1, [&](const QFont& f) {
        return GraphLabelExtent(BannerTitle(title, f), f).height() <= room;
    });
}

GRAPHLABEL COptionSetDlg::BannerTitle(const QString& title, const QFont& font)
{
    // The top of the title's character cell at kTitleY, the baseline where
    // the dialog face puts it (its ascent is 0.86 of the character height),
    // whatever the ascent of the face that stands in for it; a title whose
    // glyphs would reach past the banner moves in.
    const int baseline = kTitleY + int(std::lround(font.pixelSize() * kFaceAscent));
    // For a pixel size of 26 the baseline is 1 + round(22.36) = 23.
    return KeptInside(LabelOnBaseline(title, QPoint(kTitleX, baseline), font), QRect(QPoint(), BannerSize()), font);
}

void COptionSetDlg::MakeBanner(const QString& title, const QString& face)
{
    m_BannerTitle = title;
    // The image is created once and reused; the gradient below covers the previous title.
    if (m_Banner.IsEmpty() && !m_Banner.Create(BannerSize().width(), BannerSize().height(), 24))
        return;
    IMGFILLPARAM fill;
    InitImgFillParam(&fill);
    // One value in the first three entries gives a pure grey; the rest keep what InitImgFillParam
    // set.
    std::fill(std::begin(fill.startColor), std::begin(fill.startColor) + 3, kBannerLeftGrey);
    std::fill(std::begin(fill.endColor), std::begin(fill.endColor) + 3, kBannerRightGrey);
    m_Banner.ApplyOperation(&ImgGradientFill, nullptr, reinterpret_cast<IMGPARAM*>(&fill));
    QPainter* painter = m_Banner.m_hDC;
    if (!painter)
        return;
    m_BannerFont = TitleFont(title, face);
    // The painter belongs to the banner image and outlives this call, so its font, pen and
    // background mode are put back afterwards.
    painter->save();
    painter->setFont(m_BannerFont);
    painter->setPen(Qt::white);
    painter->setBackgroundMode(Qt::TransparentMode);
    const GRAPHLABEL label = BannerTitle(title, m_BannerFont);
    DrawGraphLabels(*painter, {&label, 1});
    painter->restore();
    update();
}

void COptionSetDlg::OnSelChanged()
{
    QTreeWidgetItem* item = m_Tree->currentItem();
    if (!item)
        return;
    auto* page = static_cast<QWidget*>(item->data(0, Qt::UserRole).value<void*>());
    if (!page)
        return;
    // Hiding comes before showing, so picking the line of the current page again still leaves that
    // page visible.
    if (m_pCurrentPage)
        m_pCurrentPage->hide();
    page->show();
    m_pCurrentPage = page;
    MakeBanner(item->text(0), theApp.LoadText(kTitleFont));
}

void COptionSetDlg::OnOK()
{
    m_SaveDlg->Apply();
    m_ThumbnailDlg->Apply();
    m_SShowDlg->Apply();
    m_DesignDlg->Apply();
    m_2CamDlg->Apply();
    // Not accept(), which is overridden to call OnOK and would recurse without end.
    done(QDialog::Accepted);
}

void COptionSetDlg::accept()
{
    // Accepting the dialog by any other way than the button must apply the pages too.
    OnOK();
}

void COptionSetDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    const QImage picture = m_Banner.MemoryView();
    if (picture.isNull())
        return;
    QPainter painter(this);
    // The memory view holds its rows bottom up; mirrored() flips top to bottom by default, which
    // sets the banner upright.
    painter.drawImage(BannerPos(), picture.mirrored());
}
