/*
 * Builds the image settings dialog of one camera and applies each change at once. A row is a
 * slider, an edit and a spin button, and the edit is its hub: slider moves write its text, and its
 * textChanged runs OnEditChanged, which stores the value, moves the other two controls and passes
 * the value on. m_Initialized is 0 while the controls are being filled, so that filling them
 * counts as no user input. Buttons and check boxes store their settings directly and, where frames
 * depend on them, publish them. OK also saves the settings, while Cancel only closes.
 */
#include "dialogs/ImageSetDlg.h"

#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/ExposureText.h"
#include "dialogs/ImageSetDlgCnv.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "platform/KeyStore.h"
#include "platform/WideText.h"
#include "view/ToolWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int32_t kConverterKind = 129;
constexpr int32_t kFixedConverterKind = 130;
constexpr int32_t kWideBayerKind = 103;
constexpr int kBayerMax = 400;
constexpr int kWideBayerMax = 600;
constexpr int kBayerTick = 20;
constexpr int kDefaultBayerGain = 100;
constexpr int kDefaultGamma = 100;
constexpr int kImageSetGainTick = 16;
constexpr int kImageSetExposureTick = 128;
constexpr int kFirstPhaseId = 4000;

constexpr uint32_t IDS_SETTINGS_FILTER = 3231;
constexpr uint32_t IDS_IMAGESET_SAVE_TITLE = 3232;
constexpr uint32_t IDS_LOAD_NAME = 3233;
constexpr uint32_t IDS_LOAD_TITLE = 3131;
constexpr SETTINGSFILETEXTS kSaveTexts = {IDS_IMAGESET_SAVE_TITLE, IDS_SETTINGS_FILTER, IDS_LOAD_NAME};
constexpr SETTINGSFILETEXTS kLoadTexts = {IDS_LOAD_TITLE, IDS_SETTINGS_FILTER, IDS_LOAD_NAME};

// A row's range and tick.
struct ROWRANGE {
    int Min;
    int Max;
    int Tick;
};
// The software-filter rows, brightness to gamma: the converter box's own
// ranges, and everyone else's.
constexpr ROWRANGE kConverterFilter[6] = {{0, 255, 25}, {0, 255, 25}, {0, 255, 25},
                                          {0, 255, 25}, {0, 30, 3},   {1, 200, 20}};
// Both tables follow the row order from brightness to gamma, since SetupRows indexes them by the
// row's distance from brightness.
constexpr ROWRANGE kFilter[6] = {{-255, 255, 25}, {-127, 127, 12}, {-360, 360, 36},
                                 {-255, 255, 25}, {0, 30, 3},      {1, 200, 20}};

// Rests on the order of IMAGESETROW: everything from the global gain on counts as a setting of the
// camera. A software row added behind it would be clamped and sent as one.
bool IsCameraRow(IMAGESETROW row)
{
    return row >= ISROW_GLOBALGAIN;
}

int32_t ColorChannel(IMAGESETROW row)
{
    return row - ISROW_COLORGAIN_G1;
}

// The camera setting of a camera row.
CAMERASETTING CameraSettingOfRow(IMAGESETROW row)
{
    if (row == ISROW_GLOBALGAIN)
        return CAMERASETTING::GlobalGain;
    if (row == ISROW_EXPOSURE)
        return CAMERASETTING::Exposure;
    // Global gain and exposure are ruled out above, so only colour gain rows get here and the
    // channel is counted from G1.
    return ColorGainSetting(ColorChannel(row));
}

}  // namespace

// The controls must exist before OnInitDialog fills them; the size is adjusted last, when it is
// settled whether the exposure text shows.
CImageSetDlg::CImageSetDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("116"));
    setWindowTitle(LangText("イメージ設定", "Image Settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    CreateControls();
    OnInitDialog();
    adjustSize();
}

// Covers a dialog destroyed without OK or Cancel; after either of them Leave finds nothing left to
// clear.
CImageSetDlg::~CImageSetDlg()
{
    Leave();
}

CCameraContext& CImageSetDlg::Camera() const
{
    // The index is taken once in OnInitDialog, so the dialog stays with its camera when another
    // becomes active. The mask keeps it at 0 or 1.
    return theApp.m_Camera[m_CameraIndex & 1];
}

// ---- controls ---------------------------------------------------------------------------------------

QGroupBox* CImageSetDlg::MakeRowGroup(const char* japanese, const char* english, IMAGESETROW first,
                                      IMAGESETROW last)
{
    auto* group = new QGroupBox(LangText(japanese, english), this);
    group->setLayout(MakeRows(group, first, last));
    return group;
}

QGridLayout* CImageSetDlg::MakeRows(QWidget* group, IMAGESETROW first, IMAGESETROW last)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    for (int32_t r = first; r <= last; ++r) {
        const auto row = IMAGESETROW(r);
        // Each row uses three numbers in a row: the slider's from the table, then the edit's and
        // the spin button's. The table's slider numbers must leave that room.
        const int id = kImageSetRows[row].SliderId;
        ROWCONTROLS& controls = m_Rows[row];
        controls.Slider = new CTrackBar(id, group);
        controls.Slider->setMinimumWidth(140);
        controls.Edit = new CNumberEdit(id + 1, group);
        controls.Edit->setFixedWidth(controls.Edit->fontMetrics().horizontalAdvance(QStringLiteral("-000000")) + 12);
        controls.Spin = new CSpinButtonCtrl(id + 2, group);
        const int line = r - first;
        // A group with a single row is named by its title, so the row gets no label and column 0
        // stays empty.
        if (first != last)
            grid->addWidget(MakeLabel(group, LangText(kImageSetRows[row].Japanese, kImageSetRows[row].English)),
                            line, 0);
        grid->addWidget(controls.Slider, line, 1);
        grid->addWidget(controls.Edit, line, 2);
        grid->addWidget(controls.Spin, line, 3);
        // The row is captured by value, as the loop variable is gone when the signal comes.
        connect(controls.Slider, &QSlider::valueChanged, this, [this, row] { OnSliderMoved(row); });
        connect(controls.Edit, &QLineEdit::textChanged, this, [this, row] { OnEditChanged(row); });
        // A typed value past the range shows as the value kept.
        connect(controls.Edit, &QLineEdit::editingFinished, this, [this, row] {
            if (!IsCameraRow(row))
                return;
            const int32_t kept = std::clamp(EditInt(m_Rows[row].Edit), m_Rows[row].Spin->Lower(),
                                            m_Rows[row].Spin->Upper());
            // The value was already handled while it was typed; unblocked, the corrected text
            // would run OnEditChanged again.
            const QSignalBlocker blocker(m_Rows[row].Edit);
            SetEditInt(m_Rows[row].Edit, kept);
        });
    }
    return grid;
}

void CImageSetDlg::CreateControls()
{
    auto* bayer = new QGroupBox(LangText("ベイヤー変換", "Bayer conversion"), this);
    auto* bayerLayout = new QVBoxLayout(bayer);
    auto* phases = new QHBoxLayout;
    auto* phaseGroup = new QButtonGroup(this);
    for (int32_t phase = 0; phase < 4; ++phase) {
        m_Phase[phase] = new QRadioButton(QString::number(phase), bayer);
        m_Phase[phase]->setObjectName(QString::number(kFirstPhaseId + phase));
        phaseGroup->addButton(m_Phase[phase], phase);
        phases->addWidget(m_Phase[phase]);
        // clicked comes from the user only, not from setChecked, so ShowPhase can select a button
        // without storing a phase. The check boxes below rely on the same.
        connect(m_Phase[phase], &QRadioButton::clicked, this, [this, phase] { OnBayerPhase(phase); });
    }
    phases->addStretch(1);
    QPushButton* awb = MakePushButton(bayer, 1103, QStringLiteral("AWB"));
    phases->addWidget(awb);
    connect(awb, &QPushButton::clicked, this, &CImageSetDlg::OnAutoWhiteBalance);
    bayerLayout->addLayout(phases);
    bayerLayout->addLayout(MakeRows(bayer, ISROW_BAYER_B, ISROW_BAYER_R));
    m_AreaOnly = MakeCheckBox(bayer, 4051, LangText("表示エリアのみ変換", "Convert the displayed area only"));
    bayerLayout->addWidget(m_AreaOnly);
    connect(m_AreaOnly, &QCheckBox::clicked, this, &CImageSetDlg::OnDisplayAreaOnly);

    auto* left = new QVBoxLayout;
    left->addWidget(bayer);
    left->addWidget(MakeRowGroup("ソフトウェアフィルター", "Software filter", ISROW_BRIGHTNESS, ISROW_GAMMA));
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(MakeRowGroup("グローバルゲイン", "Global gain", ISROW_GLOBALGAIN, ISROW_GLOBALGAIN));
    right->addWidget(MakeRowGroup("カラーゲイン", "Color gain", ISROW_COLORGAIN_G1, ISROW_COLORGAIN_G2));
    QGroupBox* shutter = MakeRowGroup("シャッタースピード", "Shutter speed", ISROW_EXPOSURE, ISROW_EXPOSURE);
    m_ExposureText = MakeLabel(shutter, QStringLiteral("0.0msec"), 1199);
    // The group's layout is the grid from MakeRows, which makes the cast valid. The text goes
    // below the only row, under its slider, edit and spin button.
    static_cast<QGridLayout*>(shutter->layout())->addWidget(m_ExposureText, 1, 1, 1, 3);
    right->addWidget(shutter);
    m_MirrorVBox = MakeCheckBox(this, 4049, LangText("縦方向ミラー反転", "Vertical mirror"));
    m_MirrorHBox = MakeCheckBox(this, 4050, LangText("横方向ミラー反転", "Horizontal mirror"));
    connect(m_MirrorVBox, &QCheckBox::clicked, this, [this] { OnMirror(true); });
    connect(m_MirrorHBox, &QCheckBox::clicked, this, [this] { OnMirror(false); });
    QPushButton* save = MakePushButton(this, 1151, LangText("保存", "Save"));
    QPushButton* load = MakePushButton(this, 1152, LangText("読込", "Load"));
    connect(save, &QPushButton::clicked, this, &CImageSetDlg::OnSaveSettingsFile);
    connect(load, &QPushButton::clicked, this, &CImageSetDlg::OnLoadSettingsFile);
    right->addLayout(MakeRow({m_MirrorVBox, m_MirrorHBox}));
    right->addLayout(MakeRow({save, load}));
    right->addStretch(1);

    QPushButton* ok = MakePushButton(this, 1, QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* defaults = MakePushButton(this, 1095, LangText("規定値", "Default"));
    QPushButton* cancel = MakePushButton(this, 2, LangText("キャンセル", "Cancel"));
    connect(ok, &QPushButton::clicked, this, &CImageSetDlg::OnOK);
    connect(defaults, &QPushButton::clicked, this, &CImageSetDlg::OnDefault);
    connect(cancel, &QPushButton::clicked, this, &CImageSetDlg::OnCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(defaults);
    buttons->addWidget(cancel);
    right->addLayout(buttons);

    auto* columns = new QHBoxLayout(this);
    columns->addLayout(left);
    columns->addLayout(right);
}

// ---- set-up ----------------------------------------------------------------------------------------------

void CImageSetDlg::BindRow(IMAGESETROW row, int min, int max, int position, int tick)
{
    const ROWCONTROLS& controls = m_Rows[row];
    {
        // A new range can move the slider's value and signal it; blocked, that passing value does
        // not reach the edit.
        const QSignalBlocker blocker(controls.Slider);
        controls.Slider->setRange(min, max);
    }
    controls.Slider->SetTic(tick);
    controls.Slider->SetPosQuiet(position);
    // The camera's ranges can pass 16 bits (exposures above 32767).
    controls.Spin->SetRange32(min, max);
    controls.Spin->SetBuddy(controls.Edit);
    controls.Spin->SetPos32(position);
    // The edit is not blocked, so the caller must hold m_Initialized at 0, or filling the row
    // would store and send its value as if typed.
    SetEditInt(controls.Edit, position);
}

void CImageSetDlg::SetupRows(int32_t bayerMax)
{
    CCameraContext& camera = Camera();
    for (int32_t r = ISROW_BAYER_B; r <= ISROW_BAYER_R; ++r)
        BindRow(IMAGESETROW(r), 0, bayerMax, ImageSetRowSetting(camera, IMAGESETROW(r)), kBayerTick);
    // The converter kind has its own filter ranges, such as brightness 0 to 255 where the others
    // have -255 to 255. Its camera rows are not bound at all.
    const bool converter = camera.m_Type == kConverterKind;
    const ROWRANGE* filter = converter ? kConverterFilter : kFilter;
    for (int32_t r = ISROW_BRIGHTNESS; r <= ISROW_GAMMA; ++r) {
        const ROWRANGE& range = filter[r - ISROW_BRIGHTNESS];
        BindRow(IMAGESETROW(r), range.Min, range.Max, ImageSetRowSetting(camera, IMAGESETROW(r)), range.Tick);
    }
    if (converter)
        return;
    // The camera rows reach as far as the camera takes.
    for (int32_t r = ISROW_GLOBALGAIN; r <= ISROW_EXPOSURE; ++r) {
        const SETTINGRANGE range = CameraSettingRange(camera, CameraSettingOfRow(IMAGESETROW(r)));
        BindRow(IMAGESETROW(r), range.Min, range.Max, ImageSetRowSetting(camera, IMAGESETROW(r)),
                r == ISROW_EXPOSURE ? kImageSetExposureTick : kImageSetGainTick);
    }
}

void CImageSetDlg::ShowPhase()
{
    // The mask keeps the index within the four buttons, whatever the stored mode holds.
    const int32_t phase = Camera().m_BayerMode & 3;
    m_Phase[phase]->setChecked(true);
}

void CImageSetDlg::ShowChecks()
{
    CCameraContext& camera = Camera();
    m_AreaOnly->setChecked(camera.m_BayerArea != 0);
    m_MirrorVBox->setChecked(camera.m_MirrorV != 0);
    m_MirrorHBox->setChecked(camera.m_MirrorH != 0);
}

void CImageSetDlg::DisableControls()
{
    CCameraContext& camera = Camera();
    const IMAGESETCAMERA rules = {camera.m_Type, camera.m_Color, camera.m_AutoIris,
                                  camera.HasExposureControl() != 0};
    const std::vector<IDRANGE> disabled = ImageSetDisabledRanges(rules);
    // Controls are matched by the number in their object name; names that are no number are passed
    // over. Controls are only disabled here, never enabled again.
    for (QWidget* control : findChildren<QWidget*>()) {
        bool numbered = false;
        const int id = control->objectName().toInt(&numbered);
        if (numbered && InRanges(disabled, id))
            control->setEnabled(false);
    }
}

void CImageSetDlg::UpdateExposureText()
{
    CCameraContext& camera = Camera();
    if (!camera.IsJ5Kind() || !camera.HasExposureControl()) {
        m_ExposureText->hide();
        return;
    }
    // The time is read back from the camera object, so this has to run after a new exposure was
    // sent.
    m_ExposureText->setText(
        QString::fromStdString(ExposureStepsText(double(camera.GetExposureTime()), theApp.m_Language == 1 ? 1 : 0)));
    m_ExposureText->show();
}

void CImageSetDlg::OnInitDialog()
{
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    // Muted until every row, button and box shows the camera's values. The global pointer is set
    // last, so that it leads to a filled dialog.
    m_Initialized = 0;
    SetupRows(Camera().m_Type == kWideBayerKind ? kWideBayerMax : kBayerMax);
    ShowPhase();
    ShowChecks();
    DisableControls();
    UpdateExposureText();
    m_Initialized = 1;
    g_pImageSetDlg = this;
}

void CImageSetDlg::RefreshControls()
{
    m_Initialized = 0;
    SetupRows(kBayerMax);
    ShowPhase();
    ShowChecks();
    DisableControls();
    // With the edits muted no OnEditChanged publishes the newly shown values, so it is done here
    // once for all of them.
    Camera().PublishFrameSettings();
    m_Initialized = 1;
}

// ---- rows -------------------------------------------------------------------------------------------------

void CImageSetDlg::SendToConverterBox(IMAGESETROW row, int32_t value)
{
    CCameraContext& camera = Camera();
    CZCMSdkLib* box = camera.m_pUsb2.get();
    if (!box || (camera.m_Type != kConverterKind && camera.m_Type != kFixedConverterKind))
        return;
    // The software filter's rows from brightness on are the box's picture
    // rows in the same order; the Bayer rows before them, and those past
    // saturation, send nothing.
    const int32_t sent = camera.m_Type == kConverterKind ? value : (value & 0xFF);
    SendBoxPicture(*box, CNVROW_BRIGHTNESS + (row - ISROW_BRIGHTNESS), sent);
}

void CImageSetDlg::SendRow(IMAGESETROW row, int32_t value)
{
    CCameraContext& camera = Camera();
    const auto v = uint32_t(value);
    switch (row) {
    case ISROW_GLOBALGAIN: camera.SetGlobalGain(v); break;
    case ISROW_COLORGAIN_G1: camera.SetColorGainG1(v); break;
    case ISROW_COLORGAIN_R: camera.SetColorGainR(v); break;
    case ISROW_COLORGAIN_B: camera.SetColorGainB(v); break;
    case ISROW_COLORGAIN_G2: camera.SetColorGainG2(v); break;
    case ISROW_EXPOSURE: camera.SetExposureTime(v); break;
    // The Bayer and software rows have no camera call and end here without effect.
    default: break;
    }
}

// Every change of a row ends up here, whether typed, dragged or set by MoveRow. Software rows are
// stored, published and offered to the converter box each time; camera rows are clamped first and
// sent only when the value differs from the stored one.
void CImageSetDlg::OnEditChanged(IMAGESETROW row)
{
    if (!m_Initialized)
        return;
    CCameraContext& camera = Camera();
    ROWCONTROLS& controls = m_Rows[row];
    int32_t value = EditInt(controls.Edit);
    if (IsCameraRow(row)) {
        // A text that is not a number changes nothing.
        int64_t typed = 0;
        // Parsed into 64 bits, so that a number too long for the setting is still clamped by its
        // true size.
        if (!ParseDlgNumber(controls.Edit->text(), &typed))
            return;
        value = ClampCameraSetting(camera, CameraSettingOfRow(row), typed);
    }
    int32_t& setting = ImageSetRowSetting(camera, row);
    if (!IsCameraRow(row)) {
        StoreSharedSetting(setting, value);
        SetSpinSliderPos(controls.Spin, controls.Slider, value);
        controls.Spin->SetPos32(value);
        SendToConverterBox(row, value);
        camera.PublishFrameSettings();
        return;
    }
    if (value != LoadSharedSetting(setting)) {
        // Stored before the controls move, so that a notice coming back from them would find the
        // value equal and send nothing.
        StoreSharedSetting(setting, value);
        controls.Slider->SetPosQuiet(value);
        controls.Spin->SetPos32(value);
        SendRow(row, value);
    }
    // The colour gains follow the global gain, each within its own channel's limits. This stands
    // outside the comparison above, so it also runs when the global gain itself has not changed.
    if (row == ISROW_GLOBALGAIN && HasColorGainsOfKind(camera.m_Type)) {
        for (int32_t r = ISROW_COLORGAIN_G1; r <= ISROW_COLORGAIN_G2; ++r) {
            const auto colour = IMAGESETROW(r);
            const int32_t gain = ClampColorGain(camera, ColorChannel(colour), value);
            int32_t& stored = ImageSetRowSetting(camera, colour);
            if (gain == LoadSharedSetting(stored))
                continue;
            StoreSharedSetting(stored, gain);
            m_Rows[r].Slider->SetPosQuiet(gain);
            m_Rows[r].Spin->SetPos32(gain);
            SendRow(colour, gain);
            // This gain is already stored and sent; the block keeps its new text from passing
            // through OnEditChanged as well.
            const QSignalBlocker blocker(m_Rows[r].Edit);
            SetEditInt(m_Rows[r].Edit, gain);
        }
    }
    if (row == ISROW_EXPOSURE)
        UpdateExposureText();
}

void CImageSetDlg::OnSliderMoved(IMAGESETROW row)
{
    // Only the text is written; its change signal makes OnEditChanged store and send the value.
    if (m_Initialized)
        SetEditInt(m_Rows[row].Edit, m_Rows[row].Slider->value());
}

void CImageSetDlg::MoveRow(IMAGESETROW row, int32_t value)
{
    m_Rows[row].Slider->SetPosQuiet(value);
    m_Rows[row].Spin->SetPos32(value);
    const QString text = QString::number(value);
    // setText signals nothing when the text stays the same, so the signal is then sent by hand and
    // OnEditChanged runs in either case.
    if (m_Rows[row].Edit->text() == text)
        emit m_Rows[row].Edit->textChanged(text);
    else
        m_Rows[row].Edit->setText(text);
}

// ---- buttons ----------------------------------------------------------------------------------------------

void CImageSetDlg::OnBayerPhase(int32_t phase)
{
    StoreSharedSetting(Camera().m_BayerMode, phase);
    Camera().PublishFrameSettings();
}

void CImageSetDlg::OnAutoWhiteBalance()
{
    // Only raises the request flag; no gain is calculated or shown here.
    StoreSharedSetting(Camera().m_BayerAutoWB, 1);
}

void CImageSetDlg::OnDisplayAreaOnly()
{
    StoreSharedSetting(Camera().m_BayerArea, m_AreaOnly->isChecked() ? 1 : 0);
    Camera().PublishFrameSettings();
}

void CImageSetDlg::OnMirror(bool vertical)
{
    CCameraContext& camera = Camera();
    const int32_t on = (vertical ? m_MirrorVBox : m_MirrorHBox)->isChecked() ? 1 : 0;
    // The setting is stored as well as sent, since ShowChecks fills the boxes from it.
    StoreSharedSetting(vertical ? camera.m_MirrorV : camera.m_MirrorH, on);
    if (vertical)
        camera.SetMirrorV(on);
    else
        camera.SetMirrorH(on);
    // Flipping a Bayer picture changes which colour it starts with. For the kinds whose phase
    // follows the mirror, the phase is swapped at each click, so this must run once per change of
    // the box.
    if (vertical ? PhaseFollowsMirrorV(camera.m_Type) : PhaseFollowsMirrorH(camera.m_Type)) {
        const int32_t phase = camera.m_BayerMode;
        StoreSharedSetting(camera.m_BayerMode, vertical ? SwapPhaseV(phase) : SwapPhaseH(phase));
        ShowPhase();
    }
    camera.PublishFrameSettings();
}

void CImageSetDlg::OnDefault()
{
    CCameraContext& camera = Camera();
    for (int32_t r = ISROW_BAYER_B; r <= ISROW_BAYER_R; ++r)
        StoreSharedSetting(ImageSetRowSetting(camera, IMAGESETROW(r)), kDefaultBayerGain);
    int32_t phase = DefaultBayerPhase(camera);
    // The mirrors are not reset, so the phase has to suit the vertical mirror's present state: off
    // swaps the default for the kinds that follow it.
    if (!m_MirrorVBox->isChecked() && PhaseFollowsMirrorV(camera.m_Type))
        phase = SwapPhaseV(phase);
    StoreSharedSetting(camera.m_BayerMode, phase);
    ShowPhase();
    for (int32_t r = ISROW_BRIGHTNESS; r <= ISROW_SHARPNESS; ++r)
        StoreSharedSetting(ImageSetRowSetting(camera, IMAGESETROW(r)), 0);
    // Gamma is set apart from the zeroed rows because its range starts at 1.
    StoreSharedSetting(camera.m_Gamma, kDefaultGamma);
    StoreSharedSetting(camera.m_GlobalGain, int32_t(camera.GetDefaultGlobalGain()));
    for (int32_t channel = 0; channel < 4; ++channel)
        StoreSharedSetting(camera.m_ColorGain[channel], ClampColorGain(camera, channel, DefaultColorGain(camera, channel)));
    StoreSharedSetting(camera.m_Exposure, int32_t(camera.GetDefaultExposureTime()));
    // A copy is needed because moving the global gain row below overwrites the stored colour
    // gains. The loops then work from the defaults, not from what is stored by that time.
    int32_t values[ISROW_COUNT] = {};
    for (int32_t r = 0; r < ISROW_COUNT; ++r)
        values[r] = ImageSetRowSetting(camera, IMAGESETROW(r));
    // Sent explicitly: the settings already hold the defaults, so OnEditChanged would find most
    // values equal and send nothing.
    for (int32_t r = ISROW_GLOBALGAIN; r <= ISROW_EXPOSURE; ++r)
        SendRow(IMAGESETROW(r), values[r]);
    // The global gain's notification sets the colour gains to it; theirs
    // then put the defaults back.
    for (int32_t r = 0; r < ISROW_COUNT; ++r)
        MoveRow(IMAGESETROW(r), values[r]);
    camera.PublishFrameSettings();
}

void CImageSetDlg::OnSaveSettingsFile()
{
    SaveSettingsFileAs(this, m_CameraIndex, kSaveTexts, m_Clock);
}

void CImageSetDlg::OnLoadSettingsFile()
{
    // The refresh goes along as a callback, because loading changes the camera's settings behind
    // the controls.
    LoadSettingsFileFrom(this, m_CameraIndex, kLoadTexts, [this] { RefreshControls(); });
}

int CImageSetDlg::LoadSettings()
{
    const CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    return ReadModelSettings(store, Camera(), SETTINGSOWNER::Dialog);
}

int CImageSetDlg::SaveSettings()
{
    return StoreModelSettings(this, m_CameraIndex, SETTINGSOWNER::Dialog);
}

void CImageSetDlg::Leave()
{
    // The comparison keeps an older dialog, destroyed late, from clearing the pointer to a newer
    // one.
    if (g_pImageSetDlg.data() == this)
        g_pImageSetDlg = nullptr;
}

void CImageSetDlg::OnOK()
{
    // Saved while the dialog is still open, as it is passed on as the owner.
    SaveSettings();
    Leave();
    done(Accepted);
}

void CImageSetDlg::OnCancel()
{
    // Changes made so far stay in effect, since each was applied when it was made; they are just
    // not saved from here.
    Leave();
    done(Rejected);
}

// Qt calls this for Escape and the title bar's close button, so both take the same way out as
// Cancel.
void CImageSetDlg::reject()
{
    OnCancel();
}
