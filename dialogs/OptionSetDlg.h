#pragma once
// The options dialog: a tree on the left chooses one of five pages (saving,
// thumbnails, slide show, design, two cameras), shown under a banner that
// names it. OK writes every page back into the settings, in that order;
// Cancel keeps them, except what the pages store at once (the browsed save
// folders and the language of the next start).
#include "dialogs/GraphLabel.h"
#include "imaging/DibImage.h"

#include <QDialog>
#include <QFont>
#include <cstdint>

class COptionSet2CamDlg;
class COptionSetDesignDlg;
class COptionSetSShowDlg;
class COptionSetSaveDlg;
class COptionSetThumbnaiDlg;
class QPushButton;
class QTreeWidget;

class COptionSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionSetDlg(QWidget* parent = nullptr);
    ~COptionSetDlg() override;

    void OnInitDialog();
    // The tree's selection changed: its page shows under a new banner.
    void OnSelChanged();
    void OnOK();

    // The page shown, and the banner's title.
    QWidget* CurrentPage() const { return m_pCurrentPage; }
    const QString& BannerTitle() const { return m_BannerTitle; }
    // The banner: 555 x 30 scaled, 24-bit, grey 128 to grey 200 with the
    // title in white.
    const CDibImage& Banner() const { return m_Banner; }
    // The title's font as last drawn.
    const QFont& BannerFont() const { return m_BannerFont; }
    // The banner's size, and its title drawn in font: the top of the
    // title's character cell at row 1, the baseline where the dialog face
    // puts it.
    static QSize BannerSize();
    // The title's font: the face at 20 points on the screen, made smaller
    // where the title's glyphs would not fit the banner's height.
    static QFont TitleFont(const QString& title, const QString& face);
    // Where the banner stands in the dialog.
    QPoint BannerPos() const;
    static GRAPHLABEL BannerTitle(const QString& title, const QFont& font);

    QWidget* m_pCurrentPage = nullptr;
    COptionSetSaveDlg* m_SaveDlg = nullptr;
    COptionSetThumbnaiDlg* m_ThumbnailDlg = nullptr;
    COptionSetSShowDlg* m_SShowDlg = nullptr;
    COptionSetDesignDlg* m_DesignDlg = nullptr;
    COptionSet2CamDlg* m_2CamDlg = nullptr;
    CDibImage m_Banner;
    QTreeWidget* m_Tree = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void accept() override;

private:
    void CreateControls();
    // Fills the banner with the gradient and draws title in the font face.
    void MakeBanner(const QString& title, const QString& face);
    // The width the tree needs to show its widest line whole, indentation
    // and frame included.
    int TreeLinesWidth() const;

    QString m_BannerTitle;
    QFont m_BannerFont;
    int m_PageShift = 0;  // pages and banner right of their template place
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
};
