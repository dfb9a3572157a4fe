/*
 * Shows the mask filter, raw view and in-camera correction switches with four mask buttons, and
 * turns clicks into values in the shared camera context. Switches are kept through
 * StoreSharedSetting; the buttons leave a request number for other code to pick up. The raw view
 * outranks the filter: it switches the filter off and locks the filter box and the buttons, while
 * a running filter locks the buttons and the in-camera switch. Handlers hang on clicked, which
 * setChecked does not emit, so code that sets a box must call the handler itself when the setting
 * has to follow.
 */
#include "dialogs/PartsMaskfilterDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

constexpr int32_t IDD_PARTS_MASKFILTER = 10008;
constexpr int kRawId = 11017;
constexpr int kGroupId = 14078;
constexpr int kFilterId = 14052;
constexpr int kDarkId = 11005;
constexpr int kBrightId = 11008;
constexpr int kMaskfilterSaveId = 11006;
constexpr int kMaskfilterLoadId = 11007;
constexpr int kInnerId = 11013;
constexpr int kMaskfilterListId = 11030;
constexpr int kMaskfilterEditId = 11028;
constexpr int kMaskfilterTextId = 11029;
constexpr int kButtons[] = {kMaskfilterSaveId, kMaskfilterLoadId, kDarkId, kBrightId};
// Cameras with this m_Color value do not get the panel, even if they have a defect mask.
constexpr int32_t kMaskfilterColourType = 2;

// These numbers are what Request stores in m_MaskFilterMode, so they must match what the reader of
// that field expects.
enum : int32_t { MASK_REGISTER_DARK = 1, MASK_REGISTER_BRIGHT = 2, MASK_SAVE = 3, MASK_LOAD = 4 };

}  // namespace

CPartsMaskfilterDlg::CPartsMaskfilterDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_MASKFILTER, QSize(201, 91), parent),
      m_Correction(*this, kInnerId, kMaskfilterListId, kMaskfilterEditId, kMaskfilterTextId)
{
}

int CPartsMaskfilterDlg::IsAvailable()
{
    return Camera().m_Color != kMaskfilterColourType && Camera().HasDefectMask() ? 1 : 0;
}

void CPartsMaskfilterDlg::OnInitDialog()
{
    QCheckBox* raw = MakeCheckBox(this, kRawId, LangText("RAW 画像", "RAW image"));
    PlaceControl(raw, 8, 4, 120, 10);
    auto* group = new QGroupBox(this);
    group->setObjectName(QString::number(kGroupId));
    PlaceControl(group, 4, 18, 193, 38);
    QCheckBox* filter = MakeCheckBox(this, kFilterId, LangText("フィルター補正", "Filter correction"));
    PlaceControl(filter, 10, 16, 100, 10);
    filter->raise();
    const char* texts[4][2] = {{"登録(暗)", "Reg. dark"}, {"登録(明)", "Reg. bright"}, {"保存", "Save"},
                               {"呼出", "Load"}};
    const int ids[4] = {kDarkId, kBrightId, kMaskfilterSaveId, kMaskfilterLoadId};
    // Buttons 44 wide at a step of 46 start at 10, 56, 102 and 148; the last ends at 192, inside
    // the group's right edge at 197.
    for (int i = 0; i < 4; ++i)
        PlaceControl(MakePushButton(this, ids[i], LangText(texts[i][0], texts[i][1])), 10 + 46 * i, 34, 44, 14);
    QCheckBox* inner = MakeCheckBox(this, kInnerId, LangText("カメラ内部補正", "In-camera correction"));
    PlaceControl(inner, 8, 62, 100, 10);
    m_Correction.CreateControls(110, 60, 76);

    CCameraContext& camera = Camera();
    raw->setChecked(camera.m_RawImage == 1);
    filter->setChecked(camera.m_FilterOn == 1);
    if (IsAvailable()) {
        if (HasInCameraCorrection(camera)) {
            m_Correction.SetUp();
        } else {
            // Without in-camera correction its four controls are hidden and the panel gives up the
            // height of that row.
            for (int id : {kInnerId, kMaskfilterListId, kMaskfilterEditId, kMaskfilterTextId})
                Control<QWidget>(id)->hide();
            Shrink(inner->height());
        }
        // Runs after SetUp, so the locks for raw view and filter are applied last.
        LockControls();
        // The edit and its text are hidden on heads with the correction too, so their height comes
        // off in both cases; a head without it shrinks twice.
        Control<QWidget>(kMaskfilterEditId)->hide();
        Control<QWidget>(kMaskfilterTextId)->hide();
        Shrink(Control<QWidget>(kMaskfilterEditId)->height());
    }
    connect(filter, &QCheckBox::clicked, this, &CPartsMaskfilterDlg::OnFilter);
    connect(raw, &QCheckBox::clicked, this, &CPartsMaskfilterDlg::OnRaw);
    connect(inner, &QCheckBox::clicked, this, [this](bool on) { m_Correction.OnSwitch(on); });
    connect(Control<QPushButton>(kDarkId), &QPushButton::clicked, this, [this] { Request(MASK_REGISTER_DARK, true); });
    connect(Control<QPushButton>(kBrightId), &QPushButton::clicked, this,
            [this] { Request(MASK_REGISTER_BRIGHT, true); });
    connect(Control<QPushButton>(kMaskfilterSaveId), &QPushButton::clicked, this, [this] { Request(MASK_SAVE, false); });
    connect(Control<QPushButton>(kMaskfilterLoadId), &QPushButton::clicked, this, [this] { Request(MASK_LOAD, false); });
    m_Initialized = 1;
}

void CPartsMaskfilterDlg::Shrink(int height)
{
    setFixedSize(width(), this->height() - height);
}

void CPartsMaskfilterDlg::LockControls()
{
    CCameraContext& camera = Camera();
    const bool raw = camera.m_RawImage == 1;
    const bool filter = camera.m_FilterOn == 1;
    if (!raw && !filter)
        return;
    // A running filter leaves its own box enabled, as that is how the user switches it off again.
    if (raw)
        Control<QWidget>(kFilterId)->setEnabled(false);
    for (int id : kButtons)
        Control<QWidget>(id)->setEnabled(false);
    Control<QWidget>(kInnerId)->setEnabled(false);
    m_Correction.EnableLevel(false);
}

int CPartsMaskfilterDlg::RefreshControls()
{
    CCameraContext& camera = Camera();
    Control<QCheckBox>(kRawId)->setChecked(camera.m_RawImage == 1);
    Control<QCheckBox>(kFilterId)->setChecked(camera.m_FilterOn == 1);
    if (HasInCameraCorrection(camera))
        Control<QCheckBox>(kInnerId)->setChecked(camera.m_InnerMaskFilterOn != 0);
    const bool raw = camera.m_RawImage == 1;
    if (raw)
        Control<QWidget>(kFilterId)->setEnabled(false);
    if (raw || camera.m_FilterOn == 1) {
        for (int id : kButtons)
            Control<QWidget>(id)->setEnabled(false);
        Control<QWidget>(kInnerId)->setEnabled(false);
    }
    return 1;
}

void CPartsMaskfilterDlg::OnFilter(bool on)
{
    StoreSharedSetting(Camera().m_FilterOn, on ? 1 : 0);
    for (int id : kButtons)
        Control<QWidget>(id)->setEnabled(!on);
    Control<QWidget>(kInnerId)->setEnabled(!on);
    // The strength can be used when the filter is off and the in-camera box is checked; either
    // condition failing disables it.
    m_Correction.EnableLevel(!on && Control<QCheckBox>(kInnerId)->isChecked());
}

void CPartsMaskfilterDlg::OnRaw(bool raw)
{
    CCameraContext& camera = Camera();
    if (raw) {
        // setChecked emits no clicked, so OnFilter is called to store the 0. It also enables the
        // mask buttons, which is why it must run before the loop below disables them.
        Control<QCheckBox>(kFilterId)->setChecked(false);
        OnFilter(false);
    }
    // On cameras with a raw image mode the correction setting is the inverse of the raw view: raw
    // on stores 0, raw off stores 1.
    if (camera.HasRawImageMode())
        StoreSharedSetting(camera.m_CameraCorrectionOn, raw ? 0 : 1);
    Control<QWidget>(kFilterId)->setEnabled(!raw);
    for (int id : kButtons)
        Control<QWidget>(id)->setEnabled(!raw);
    if (HasInCameraCorrection(camera))
        Control<QWidget>(kInnerId)->setEnabled(!raw);
    StoreSharedSetting(camera.m_RawImage, raw ? 1 : 0);
    // Publishing comes after the last store, so the filter, correction and raw settings are all in
    // place by then.
    camera.PublishFrameSettings();
}

void CPartsMaskfilterDlg::Request(int32_t request, bool registers)
{
    CCameraContext& camera = Camera();
    // There is one request field, so a new click replaces a request not yet taken. The request is
    // stored before m_MaskChanged, so code that sees the flag finds the matching request; saving
    // and loading leave the flag alone.
    camera.m_MaskFilterMode.store(request);
    if (registers)
        camera.m_MaskChanged.store(1);
}

void CPartsMaskfilterDlg::SetDefault()
{
    Control<QCheckBox>(kRawId)->setChecked(false);
    // Clearing the box runs no handler, so OnRaw is called to store the setting and unlock the
    // controls.
    OnRaw(false);
}
