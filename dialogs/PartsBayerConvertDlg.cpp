/*
 * Edits the software Bayer settings held in the camera record: three gains, the phase and the area
 * flag. A change is stored with StoreSharedSetting and then announced with PublishFrameSettings,
 * so the store has to come first. Gain changes from the user, from the defaults and from the
 * automatic balance all pass through OnEditChange. The automatic balance is a request flag in the
 * record, which a timer polls until it is no longer 1.
 */
#include "dialogs/PartsBayerConvertDlg.h"

#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PanelRow.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int32_t IDD_PARTS_BAYER = 10024;
constexpr int kPhaseFirst = 14000;  // 14000-14003
constexpr int kAwbId = 11001;
constexpr int kAreaId = 14051;
// The slider ids; each row's edit is the slider id plus 1 and its spin plus 2.
constexpr int kRowSliders[3] = {14004, 14007, 14010};
constexpr int kGainMax = 400;
constexpr int kBayerConvertGainTick = 20;
constexpr int kUnityGain = 100;
// Kinds whose Bayer controls may be used (with a colour camera).
constexpr KindSet kBayerKinds = "7, 8, 11, 12, 25, 33-104, 106-128, 131-141";
constexpr KindSet kColourTypeKinds = "7, 8";
constexpr int32_t kColourType = 2;

int32_t* GainOfRow(CCameraContext& camera, int row)
{
    int32_t* gains[3] = {&camera.m_BayerRGain, &camera.m_BayerGGain, &camera.m_BayerBGain};
    return gains[row];
}

}  // namespace

CPartsBayerConvertDlg::CPartsBayerConvertDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_BAYER, QSize(206, 102), parent)
{
    // The timer is a member and is destroyed before the QWidget base, which takes it off the child
    // list, so the parent does not delete it a second time.
    m_PollTimer.setParent(this);
    m_PollTimer.setObjectName(QString::number(kPollTimer));
    // Each tick fires once; OnTimer starts the next one while the request is pending.
    m_PollTimer.setSingleShot(true);
    m_PollTimer.setInterval(kPollMs);
    connect(&m_PollTimer, &QTimer::timeout, this, [this] { OnTimer(kPollTimer); });
}

// The colour type decides first for the kinds that report one. A USB3-J5 camera without its driver
// object falls through to the last line and counts as available.
int CPartsBayerConvertDlg::IsAvailable()
{
    CCameraContext& camera = Camera();
    if (kColourTypeKinds.Has(camera.m_Kind) && camera.GetColorType() == kColourType)
        return 1;
    if (camera.IsInGaAsKind())
        return 0;
    if (camera.IsJ5Kind() && camera.m_pJ5)
        return camera.m_pJ5->IsColorSensor() ? 1 : 0;
    return 1;
}

void CPartsBayerConvertDlg::OnInitDialog()
{
    PlaceControl(new QGroupBox(LangText("ベイヤー変換", "Bayer conversion"), this), 4, 2, 198, 97);
    for (int phase = 0; phase < 4; ++phase) {
        auto* radio = new QRadioButton(this);
        radio->setObjectName(QString::number(kPhaseFirst + phase));
        // Qt refuses to uncheck the checked button of an exclusive group, which CheckPhase needs
        // to do. Without exclusivity a click on the checked radio switches it off, and CheckPhase
        // in the handler switches it on again.
        radio->setAutoExclusive(false);
        PlaceControl(radio, 17 + 20 * phase, 13, 12, 10);
        connect(radio, &QRadioButton::clicked, this, [this, phase] {
            StoreSharedSetting(Camera().m_BayerMode, phase);
            CheckPhase(phase);
            Camera().PublishFrameSettings();
        });
    }
    QPushButton* awb = MakePushButton(this, kAwbId, QStringLiteral("AWB"));
    PlaceControl(awb, 146, 11, 44, 14);
    connect(awb, &QPushButton::clicked, this, &CPartsBayerConvertDlg::OnAutoWhiteBalance);
    const char* labels[3][2] = {{"B ゲイン", "B gain"}, {"G ゲイン", "G gain"}, {"R ゲイン", "R gain"}};
    for (int row = 0; row < 3; ++row)
        AddPanelRow(this, LangText(labels[row][0], labels[row][1]), -1, kRowSliders[row], 29 + 17 * row);
    QCheckBox* area = MakeCheckBox(this, kAreaId, LangText("表示エリアのみ変換", "Convert the displayed area only"));
    PlaceControl(area, 10, 83, 180, 10);
    connect(area, &QCheckBox::clicked, this, [this](bool checked) {
        StoreSharedSetting(Camera().m_BayerArea, checked ? 1 : 0);
        Camera().PublishFrameSettings();
    });
    // Runs before m_Initialized is set, so filling the edits neither stores nor publishes
    // anything.
    ShowValues();
    m_Initialized = 1;
}

int CPartsBayerConvertDlg::RefreshControls()
{
    ShowValues();
    return 1;
}

// On a refresh the panel is already initialised, so each row's edit write runs OnEditChange, which
// stores the shown gain and publishes it.
void CPartsBayerConvertDlg::ShowValues()
{
    CCameraContext& camera = Camera();
    for (int row = 0; row < 3; ++row) {
        const int slider = kRowSliders[row];
        SetupSliderRow(slider, slider + 1, slider + 2, 0, kGainMax, LoadSharedSetting(*GainOfRow(camera, row)),
                       kBayerConvertGainTick);
    }
    CheckPhase(camera.m_BayerMode);
    Control<QCheckBox>(kAreaId)->setChecked(camera.m_BayerArea != 0);
    // The controls stay usable only when both the colour type and the kind fit.
    if (camera.m_Color == kColourType && kBayerKinds.Has(camera.m_Kind))
        return;
    for (int id : {kAwbId, kAreaId})
        Control<QWidget>(id)->setEnabled(false);
    // The ids from 14000 to 14012 cover the four radios and the three rows without a gap; the two
    // ids above lie outside that run.
    for (int id = kPhaseFirst; id <= kRowSliders[2] + 2; ++id)
        if (auto* control = Control<QWidget>(id))
            control->setEnabled(false);
}

void CPartsBayerConvertDlg::CheckPhase(int32_t phase)
{
    for (int p = 0; p < 4; ++p)
        Control<QRadioButton>(kPhaseFirst + p)->setChecked(p == phase);
}

void CPartsBayerConvertDlg::OnEditChange(int editId)
{
    for (int row = 0; row < 3; ++row) {
        if (editId != kRowSliders[row] + 1)
            continue;
        // Clamped to 0 to 400, so a typed 500 is stored as 400 even before the edit shows it. Text
        // that holds no number counts as 0.
        const int32_t value = RowValue(editId);
        StoreSharedSetting(*GainOfRow(Camera(), row), value);
        SetSliderPos(kRowSliders[row], value);
        Camera().PublishFrameSettings();
    }
}

void CPartsBayerConvertDlg::OnAutoWhiteBalance()
{
    // The value 1 marks the request as pending; OnTimer waits for it to change.
    StoreSharedSetting(Camera().m_BayerAutoWB, 1);
    StartPoll();
}

void CPartsBayerConvertDlg::StartPoll()
{
    // A new start replaces a running poll.
    m_PollTimer.start();
    m_PollTimerId = kPollTimer;
}

void CPartsBayerConvertDlg::OnTimer(int id)
{
    // Drops a tick for another id, and one that arrives when no poll runs, since the stored id is
    // then -1.
    if (id != m_PollTimerId)
        return;
    m_PollTimer.stop();
    m_PollTimerId = -1;
    CCameraContext& camera = Camera();
    // Still pending: wait another 100 ms. The number of rounds has no limit.
    if (LoadSharedSetting(camera.m_BayerAutoWB) == 1) {
        StartPoll();
        return;
    }
    for (int row = 0; row < 3; ++row)
        WriteEditInt(kRowSliders[row] + 1, LoadSharedSetting(*GainOfRow(camera, row)));
}

void CPartsBayerConvertDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    // All three gains and the phase are stored before any edit is written, because each edit write
    // publishes and would otherwise send a mix of old and default values. A gain of 100 percent
    // leaves a channel unchanged.
    for (int row = 0; row < 3; ++row)
        StoreSharedSetting(*GainOfRow(camera, row), kUnityGain);
    StoreSharedSetting(camera.m_BayerMode, DefaultBayerPhase(camera));
    CheckPhase(camera.m_BayerMode);
    for (int row = 0; row < 3; ++row) {
        SetSliderPos(kRowSliders[row], kUnityGain);
        WriteEditInt(kRowSliders[row] + 1, kUnityGain);
    }
    // Publishes even when the panel is not yet initialised and the edit writes above went unheard.
    camera.PublishFrameSettings();
}
