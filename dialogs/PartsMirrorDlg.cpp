/*
 * Keeps the two mirror settings, sends them to the camera and, on kinds whose colour pattern moves
 * with the mirror, adjusts the stored Bayer phase. A click goes through OnMirror: store, send,
 * move the phase, publish, then tell the parent. The kind sets decide separately for each
 * direction whether the phase moves.
 */
#include "dialogs/PartsMirrorDlg.h"

#include "app/AppMessages.h"
#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"

#include <QCheckBox>

namespace {

constexpr int32_t IDD_PARTS_MIRROR = 10010;
constexpr int kVerticalId = 14049;
constexpr int kHorizontalId = 14050;
constexpr KindSet kHorizontalKinds =
    "8, 12, 18-23, 25-31, 33, 35, 36, 51, 53, 54, 56-59, 61-69, 74, 75, 77, 80-82, 84, 91, 92, 100-102, 131-139";
constexpr KindSet kVerticalPhaseKinds = "7, 8, 11, 12, 25, 33-47, 49-52, 54-69, 71, 74, 76-83, 85-96, 98-101, 106, "
                                        "108-111, 113, 115, 116, 119, 123, 124, 126, 128, 140, 141";
constexpr KindSet kHorizontalPhaseKinds = "7, 8, 11, 12, 25, 33, 35, 36, 49-52, 54-69, 74, 77, 80-82, 91, 92, 99-101, 121";

}  // namespace

int32_t MirroredBayerPhase(int32_t phase, bool vertical)
{
    // A value outside 0..3 is no phase to flip and passes through unchanged.
    if (phase < 0 || phase > 3)
        return phase;
    // Vertical flips bit 0 and horizontal flips bit 1: phase 2 becomes 3 or 0. The same mirror
    // applied twice restores the phase.
    return vertical ? (phase ^ 1) : (phase ^ 2);
}

bool MirrorMovesPhase(int32_t kind, bool vertical)
{
    return vertical ? kVerticalPhaseKinds.Has(kind) : kHorizontalPhaseKinds.Has(kind);
}

bool HasHorizontalMirror(int32_t kind)
{
    return kHorizontalKinds.Has(kind);
}

CPartsMirrorDlg::CPartsMirrorDlg(QWidget* parent) : CPartsBaseDlg(IDD_PARTS_MIRROR, QSize(86, 33), parent) {}

void CPartsMirrorDlg::OnInitDialog()
{
    QCheckBox* vertical = MakeCheckBox(this, kVerticalId, LangText("縦方向ミラー反転", "Vertical mirror"));
    QCheckBox* horizontal = MakeCheckBox(this, kHorizontalId, LangText("横方向ミラー反転", "Horizontal mirror"));
    PlaceControl(vertical, 6, 5, 78, 10);
    PlaceControl(horizontal, 6, 19, 78, 10);
    RefreshControls();
    // The vertical box has no such test and stays enabled for every kind.
    horizontal->setEnabled(HasHorizontalMirror(Camera().m_Kind));
    connect(vertical, &QCheckBox::clicked, this, [this](bool on) { OnMirror(true, on); });
    connect(horizontal, &QCheckBox::clicked, this, [this](bool on) { OnMirror(false, on); });
    m_Initialized = 1;
}

int CPartsMirrorDlg::RefreshControls()
{
    Control<QCheckBox>(kVerticalId)->setChecked(Camera().m_MirrorV != 0);
    Control<QCheckBox>(kHorizontalId)->setChecked(Camera().m_MirrorH != 0);
    return 1;
}

void CPartsMirrorDlg::OnMirror(bool vertical, bool on)
{
    CCameraContext& camera = Camera();
    if (vertical) {
        StoreSharedSetting(camera.m_MirrorV, on ? 1 : 0);
        camera.SetMirrorV(camera.m_MirrorV);
    } else {
        StoreSharedSetting(camera.m_MirrorH, on ? 1 : 0);
        camera.SetMirrorH(camera.m_MirrorH);
    }
    const bool moves = MirrorMovesPhase(camera.m_Kind, vertical);
    // The phase is flipped, not computed from the mirror state, so this must run once per change.
    // From phase 0, a vertical click gives 1 and a horizontal click then gives 3.
    if (moves)
        StoreSharedSetting(camera.m_BayerMode, MirroredBayerPhase(camera.m_BayerMode, vertical));
    camera.PublishFrameSettings();
    // Sent last, so the new phase is already stored and published when the parent handles the
    // message.
    if (moves)
        SendMessageW(parentWidget(), WM_MIRROR_CHANGED);
}

void CPartsMirrorDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    // Both defaults are stored before they are sent, since the camera calls read the stored
    // settings; the boxes follow at the end.
    StoreSharedSetting(camera.m_MirrorV, DefaultMirrorV(camera));
    StoreSharedSetting(camera.m_MirrorH, DefaultMirrorH(camera));
    camera.SetMirrorV(camera.m_MirrorV);
    camera.SetMirrorH(camera.m_MirrorH);
    camera.PublishFrameSettings();
    RefreshControls();
}
