/*
 * Offers the camera's gain modes in a list and passes the chosen one on as a code. Entries are
 * tied to codes through their texts in kModes, so a list that lacks the third entry needs no other
 * table. Set-up reads the mode from the driver into the list and the record, a choice sends it the
 * other way, and RefreshControls selects from the record alone.
 */
#include "dialogs/PartsHdrmodeDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DropList.h"
#include "dialogs/PanelCamera.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QComboBox>
#include <array>

namespace {

constexpr int32_t IDD_PARTS_HDR_MODE = 10011;
constexpr int kHdrmodeListId = 11014;

struct GAINMODE {
    const char* Text;
    int32_t Code;
};
// Code and list position differ for the third entry, which is at position 2 but has code 3.
constexpr std::array<GAINMODE, 3> kModes = {{{"High Gain", 0}, {"Low Gain", 1}, {"Mid Gain", 3}}};

}  // namespace

CPartsHdrmodeDlg::CPartsHdrmodeDlg(QWidget* parent) : CPartsBaseDlg(IDD_PARTS_HDR_MODE, QSize(197, 18), parent) {}

int CPartsHdrmodeDlg::IsAvailable()
{
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    return Camera().m_Kind != CAMKIND_KN58_J5 && j5 && j5->IsHdrModeAvailable() ? 1 : 0;
}

void CPartsHdrmodeDlg::OnInitDialog()
{
    QStringList entries = {kModes[0].Text, kModes[1].Text};
    if (Camera().m_Kind == CAMKIND_Q57ZELT_J5)
        entries << kModes[2].Text;
    m_List = MakeDropList(this, kHdrmodeListId, entries);
    PlaceControl(m_List, 5, 3, 100, 12);
    connect(m_List, &QComboBox::activated, this, [this] {
        if (m_Initialized)
            OnSelectMode();
    });
    if (CRadUvaU3J5Base* j5 = PanelJ5(Camera())) {
        const int32_t mode = j5->GetHdrMode();
        if (mode >= 0) {
            SelectMode(mode);
            Camera().m_HdrMode = mode;
        }
    }
    m_Initialized = 1;
}

void CPartsHdrmodeDlg::SelectMode(int32_t mode)
{
    for (const GAINMODE& entry : kModes) {
        if (entry.Code == mode)
            SelectDropEntry(m_List, entry.Text);
    }
}

void CPartsHdrmodeDlg::OnSelectMode()
{
    CCameraContext& camera = Camera();
    // For a J5 kind the position stored here is replaced below by the entry's code: choosing Mid
    // Gain stores 2 first and then 3.
    camera.m_HdrMode = m_List->currentIndex();
    if (!camera.IsJ5Kind())
        return;
    const QString chosen = m_List->currentText();
    for (const GAINMODE& entry : kModes) {
        if (chosen == entry.Text) {
            camera.SetHdrMode(entry.Code);
            camera.m_HdrMode = entry.Code;
        }
    }
}

int CPartsHdrmodeDlg::RefreshControls()
{
    if (Camera().m_HdrMode >= 0)
        SelectMode(Camera().m_HdrMode);
    return 1;
}
