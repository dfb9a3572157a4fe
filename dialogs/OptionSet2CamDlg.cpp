/*
 * Shows the two-camera settings as check boxes and carries them to and from theApp. The
 * constructor builds the link boxes from a table, OnInitDialog reads the settings into them, and
 * Apply writes them back as 0 or 1. Until Apply runs, a changed box has no effect on the settings.
 */
#include "dialogs/OptionSet2CamDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>
#include <iterator>

namespace {

struct LINKBOX {
    int link;
    int id;
    const char* japanese;
    const char* english;
};

constexpr LINKBOX kLinkBoxes[] = {
    {LINK_CAMERA, 2300, "カメラ動作モード", "Camera mode"},
    {LINK_SCALE, 2301, "表示倍率", "Zoom"},
    {LINK_SAVE, 2302, "ファイル保存", "File saving"},
    {LINK_CAMSET, 2303, "カメラ設定（デバイス番号以外）", "Camera settings (except the device number)"},
    {LINK_FILTER, 2304, "フィルター設定", "Filter settings"},
    {LINK_BINARY, 1008, "二値化", "Binarization"},
    {LINK_AI, 2305, "オートアイリス", "Auto iris"},
    {LINK_MEASURE, 2204, "測長", "Measurement"},
};
// Checks the number of rows only; each link must also occur once, or its place in m_Links stays
// null and the loops over LINK_COUNT fail on it.
static_assert(std::size(kLinkBoxes) == LINK_COUNT && LINK_COUNT == 8);

}  // namespace

COptionSet2CamDlg::COptionSet2CamDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("112"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* start = new QGroupBox(LangText("起動時", "At start-up"), this);
    auto* startColumn = new QVBoxLayout(start);
    m_Run = MakeCheckBox(start, 1116, LangText("２カメラ接続している場合、２カメラモードで起動する", "Start in two-camera mode when two cameras are connected"));
    startColumn->addWidget(m_Run);
    layout->addWidget(start);
    auto* links = new QGroupBox(LangText("機能連動", "Linked functions"), this);
    auto* linkColumn = new QVBoxLayout(links);
    for (const LINKBOX& box : kLinkBoxes) {
        // The row order is the order on screen, while link picks the place in m_Links, so rows can
        // be moved freely.
        m_Links[box.link] = MakeCheckBox(links, box.id, LangText(box.japanese, box.english));
        linkColumn->addWidget(m_Links[box.link]);
    }
    layout->addWidget(links);
    layout->addStretch(1);
    // Comes last because it uses every box made above.
    OnInitDialog();
}

void COptionSet2CamDlg::OnInitDialog()
{
    m_Run->setChecked(theApp.m_TwoCameraRun != 0);
    for (int link = 0; link < LINK_COUNT; ++link)
        m_Links[link]->setChecked(link != LINK_FILTER && theApp.m_LinkFlags[link] != 0);
    m_Links[LINK_FILTER]->setEnabled(false);
}

void COptionSet2CamDlg::Apply()
{
    theApp.m_TwoCameraRun = m_Run->isChecked() ? 1 : 0;
    for (int link = 0; link < LINK_COUNT; ++link)
        theApp.m_LinkFlags[link] = m_Links[link]->isChecked() ? 1 : 0;
}
