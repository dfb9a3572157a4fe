/*
 * Edits the camera's four colour gains, each stored in m_ColorGain and sent with its own setter.
 * The table of rows ties label, control ids and setter together, and a row's index also selects
 * the stored gain and its range. An edit change is clamped, compared with the stored gain and, if
 * different, stored and sent. That comparison lets refreshes and defaults write the edits without
 * sending the same gain again.
 */
#include "dialogs/PartsColorGainDlg.h"

#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "dialogs/ControlIds.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QGroupBox>
#include <QLabel>

namespace {

constexpr int32_t IDD_PARTS_COLOR_GAIN = 10027;
constexpr int kColorGainTick = 16;
constexpr KindSet kChannelGainKinds = "34-37, 49-52, 55, 76, 79-84, 96-101, 105, 120-124";

using Setter = int32_t (CCameraContext::*)(uint32_t);

// The rows in display order: label text, the ids of slider, edit and spin
// (from firstId on) and the setter.
struct COLORROW {
    const char* japanese;
    const char* english;
    int firstId;
    Setter set;
};

// The order is fixed by more than the display: index i also goes to m_ColorGain, ColorGainSetting
// and DefaultColorGain, so a moved row would edit another channel's gain.
constexpr COLORROW kRows[4] = {
    {"緑１", "G1", 14034, &CCameraContext::SetColorGainG1},
    {"赤", "R", 14037, &CCameraContext::SetColorGainR},
    {"青", "B", 14040, &CCameraContext::SetColorGainB},
    {"緑２", "G2", 14043, &CCameraContext::SetColorGainG2},
};

int SliderOf(const COLORROW& row) { return row.firstId; }
int EditOf(const COLORROW& row) { return row.firstId + 1; }
int SpinOf(const COLORROW& row) { return row.firstId + 2; }

}  // namespace

CPartsColorGainDlg::CPartsColorGainDlg(QWidget* parent) : CPartsBaseDlg(IDD_PARTS_COLOR_GAIN, QSize(197, 76), parent) {}

int CPartsColorGainDlg::IsAvailable()
{
    CCameraContext& camera = Camera();
    if (camera.IsInGaAsKind())
        return 0;
    // Without its driver object the sensor cannot be asked, and the panel counts as available.
    if (camera.IsJ5Kind())
        return !camera.m_pJ5 || camera.m_pJ5->IsColorSensor() ? 1 : 0;
    return 1;
}

void CPartsColorGainDlg::OnInitDialog()
{
    PlaceControl(new QGroupBox(LangText("カラーゲイン", "Color gain"), this), 3, 2, 191, 72);
    for (int i = 0; i < 4; ++i) {
        const COLORROW& row = kRows[i];
        // Tops at 14, 28, 42 and 56, so the rows of height 14 adjoin.
        const int top = 14 + 14 * i;
        PlaceControl(MakeLabel(this, LangText(row.japanese, row.english)), 8, top + 3, 24, 8);
        PlaceControl(new CTrackBar(SliderOf(row), this), 34, top, 89, 14);
        PlaceControl(new CNumberEdit(EditOf(row), this), 126, top, 50, 14);
        PlaceControl(new CSpinButtonCtrl(SpinOf(row), this), 176, top, 11, 14);
    }
    // m_Initialized is still 0, so filling the rows sends nothing to the camera.
    SetupRows();
    ApplyEnableRule();
    m_Initialized = 1;
}

// Each row takes its range from the camera, so a refresh also picks up changed limits.
void CPartsColorGainDlg::SetupRows()
{
    CCameraContext& camera = Camera();
    for (int i = 0; i < 4; ++i) {
        const COLORROW& row = kRows[i];
        SetupSettingRow(SliderOf(row), EditOf(row), SpinOf(row), ColorGainSetting(i),
                        LoadSharedSetting(camera.m_ColorGain[i]), kColorGainTick);
    }
}

void CPartsColorGainDlg::ApplyEnableRule()
{
    CCameraContext& camera = Camera();
    // All three conditions must hold. The result is applied both ways, so a refresh can enable the
    // rows again once m_AutoIris leaves 2.
    const bool enable = camera.m_AutoIris != 2 && camera.m_Color == 2 && kChannelGainKinds.Has(camera.m_Kind);
    for (const COLORROW& row : kRows)
        EnableControlIds(this, {SliderOf(row), EditOf(row), SpinOf(row)}, enable);
}

void CPartsColorGainDlg::OnEditChange(int editId)
{
    CCameraContext& camera = Camera();
    for (int i = 0; i < 4; ++i) {
        const COLORROW& row = kRows[i];
        if (EditOf(row) != editId)
            continue;
        int32_t value = 0;
        // Text without a number is ignored, and a gain equal to the stored one stops here, before
        // the slider is moved or the camera is written.
        if (!RowSetting(editId, ColorGainSetting(i), &value) || value == LoadSharedSetting(camera.m_ColorGain[i]))
            return;
        StoreSharedSetting(camera.m_ColorGain[i], value);
        // The move is quiet, so it does not write the edit again while the user is typing.
        SetSliderPos(SliderOf(row), value);
        (camera.*row.set)(uint32_t(value));
        return;
    }
}

int CPartsColorGainDlg::RefreshControls()
{
    SetupRows();
    ApplyEnableRule();
    return 1;
}

// Works in three passes: store all gains, send them, then show them. Because the stores come
// first, the edit writes at the end find equal values in OnEditChange and send nothing more.
void CPartsColorGainDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    // The default is clamped too, so a value outside this camera's range is neither stored nor
    // sent.
    for (int i = 0; i < 4; ++i)
        StoreSharedSetting(camera.m_ColorGain[i], ClampColorGain(camera, i, DefaultColorGain(camera, i)));
    for (int i = 0; i < 4; ++i) {
        const Setter set = kRows[i].set;
        (camera.*set)(uint32_t(camera.m_ColorGain[i]));
    }
    for (int i = 0; i < 4; ++i) {
        // Needed here, since OnEditChange returns before its own slider move when the gain is
        // already stored.
        SetSliderPos(SliderOf(kRows[i]), camera.m_ColorGain[i]);
        WriteEditInt(EditOf(kRows[i]), camera.m_ColorGain[i]);
    }
}
