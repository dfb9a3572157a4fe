/*
 * Lets the user change the active camera's kind, device, picture size, colour, subsampling and
 * timing. The controls hold pending values until ApplyMode checks the region and writes them to
 * the camera, the preset table m_Table, the key store and a linked camera. Capture is stopped
 * around each change: ApplyStopped and OnChangeKind note both cameras' capture modes, send the
 * stop message, make the change, put the modes back and ask the main window to start again. A
 * change of kind takes effect at its own button, not at OK or Apply, and refills the controls.
 */
#include "dialogs/CameraSetDlg.h"

#include "app/AppMessages.h"
#include "app/FirmwareInfoText.h"
#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "camera/CameraModelTable.h"
#include "dialogs/CameraModeLists.h"
#include "dialogs/DialogControls.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"
#include "platform/KeyStore.h"
#include "platform/MessageBox.h"
#include "platform/UiFont.h"
#include "platform/WideText.h"
#include "platform/WinTypes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cstring>

namespace {

constexpr uint32_t IDS_CUSTOM_SIZE = 3100;
constexpr uint32_t IDS_CLOCK_NORMAL = 3101;
constexpr int32_t kKindRows = 32;

// Kinds for which EnableByKind turns off both the four region edits and the size list.
constexpr KindSet kRegionEditsOffKinds = "120-123, 125-128";
// Kinds for which FillControls gives the camera the whole sensor when its subsample code is 1.
constexpr KindSet kHalfFrameKinds = "18-22, 25";
// Kinds for which choosing subsample code 1 in the list selects a full-frame preset and locks the
// region controls.
constexpr KindSet kSubsampleFullFrameKinds = "18-22, 25-27, 30, 31, 59, 61-63";
constexpr KindSet kHostReaderKinds = "2-31, 66";
// Kinds whose full frame is the constant below and not the sensor size the camera reports.
constexpr KindSet kFixedFullFrameKinds = "61, 63";
constexpr SIZEPRESET kFixedFullFrame = {2432, 2048, 0, 0};

QLineEdit* MakeNumberEdit(QWidget* parent, int id, bool readOnly = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(readOnly);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    return edit;
}

struct CAPTUREMODES {
    int32_t Mode[2];
};

// Taken before the stop message, so that the modes in force before the change can be restored for
// the restart that follows it.
CAPTUREMODES KeepCaptureModes()
{
    return {{theApp.m_Camera[0].m_CaptureMode.load(), theApp.m_Camera[1].m_CaptureMode.load()}};
}

void PutCaptureModesBack(const CAPTUREMODES& modes)
{
    theApp.m_Camera[0].m_CaptureMode = modes.Mode[0];
    theApp.m_Camera[1].m_CaptureMode = modes.Mode[1];
}

}  // namespace

// The controls must exist before OnInitDialog, which fills them through the member pointers. The
// preset table is allocated up front, as the filling loads into it.
CCameraSetDlg::CCameraSetDlg(QWidget* parent) : QDialog(parent), m_Table(std::make_unique<SIZEPRESETS>())
{
    setObjectName(QStringLiteral("114"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(UiFont(QStringLiteral("MS UI Gothic"), 9));
    setWindowTitle(LangText("カメラ設定", "Camera Settings"));
    CreateControls();
    OnInitDialog();
}

CCameraSetDlg::~CCameraSetDlg() = default;

void CCameraSetDlg::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* kindRow = new QHBoxLayout;
    m_Kind = MakeComboBox(this, 4509);
    m_Change = MakePushButton(this, 4510, LangText("変更", "Change"));
    m_Device = MakeComboBox(this, 4513);
    kindRow->addWidget(m_Kind, 1);
    kindRow->addWidget(m_Change);
    kindRow->addWidget(m_Device);
    layout->addLayout(kindRow);

    auto* middle = new QHBoxLayout;
    auto* format = new QGroupBox(LangText("ビデオ形式", "Video format"), this);
    auto* formatGrid = new QGridLayout(format);
    m_Color = MakeComboBox(this, 4500);
    m_Size = MakeComboBox(this, 4501);
    m_Subsample = MakeComboBox(this, 4508);
    const char* labels[3][2] = {{"色空間(&C):", "&Color:"}, {"出力サイズ(&S):", "Output &size:"},
                                {"サブサンプル(&S):", "Sub&sample:"}};
    QComboBox* boxes[3] = {m_Color, m_Size, m_Subsample};
    for (int i = 0; i < 3; ++i) {
        QLabel* label = MakeLabel(this, LangText(labels[i][0], labels[i][1]));
        label->setBuddy(boxes[i]);
        formatGrid->addWidget(label, i, 0);
        formatGrid->addWidget(boxes[i], i, 1);
    }
    middle->addWidget(format);

    auto* custom = new QGroupBox(LangText("カスタムサイズ", "Custom size"), this);
    auto* customGrid = new QGridLayout(custom);
    m_TotalH = MakeNumberEdit(this, 4506, true);
    m_TotalV = MakeNumberEdit(this, 4507, true);
    m_EHS = MakeNumberEdit(this, 4502);
    m_EVS = MakeNumberEdit(this, 4503);
    m_EH = MakeNumberEdit(this, 4504);
    m_EV = MakeNumberEdit(this, 4505);
    // The loop below counts to 6, so a row added here needs that bound raised too.
    const struct {
        const char* ja;
        const char* en;
        QLineEdit* edit;
    } rows[] = {{"総水平画素", "Total horizontal pixels", m_TotalH}, {"総垂直画素", "Total vertical pixels", m_TotalV},
                {"有効水平起点", "Effective horizontal start", m_EHS}, {"有効垂直起点", "Effective vertical start", m_EVS},
                {"有効水平画素", "Effective horizontal pixels", m_EH}, {"有効垂直画素", "Effective vertical pixels", m_EV}};
    for (int i = 0; i < 6; ++i) {
        customGrid->addWidget(MakeLabel(this, LangText(rows[i].ja, rows[i].en)), i, 0);
        customGrid->addWidget(rows[i].edit, i, 1);
    }
    middle->addWidget(custom);
    layout->addLayout(middle);

    auto* rate = new QGroupBox(LangText("フレームレート", "Frame rate"), this);
    auto* rateRow = new QHBoxLayout(rate);
    m_Timer = MakeNumberEdit(this, 4511);
    m_Clock = MakeComboBox(this, 4512);
    rateRow->addWidget(MakeLabel(this, LangText("ウェイトタイマー(ms)", "Wait timer (ms)")));
    rateRow->addWidget(m_Timer);
    rateRow->addSpacing(12);
    rateRow->addWidget(MakeLabel(this, LangText("動作クロック", "Clock")));
    rateRow->addWidget(m_Clock);
    rateRow->addStretch(1);
    layout->addWidget(rate);

    auto* buttons = new QHBoxLayout;
    m_FirmwareButton = MakePushButton(this, 3005, LangText("ファーム情報", "Firmware"));
    QPushButton* ok = MakePushButton(this, 1, QStringLiteral("OK"));
    QPushButton* cancel = MakePushButton(this, 2, LangText("キャンセル", "Cancel"));
    m_ApplyButton = MakePushButton(this, 3004, LangText("適用", "Apply"));
    ok->setDefault(true);
    buttons->addWidget(m_FirmwareButton);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ApplyButton);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CCameraSetDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ApplyButton, &QPushButton::clicked, this, &CCameraSetDlg::OnApply);
    connect(m_Change, &QPushButton::clicked, this, &CCameraSetDlg::OnChangeKind);
    connect(m_FirmwareButton, &QPushButton::clicked, this, &CCameraSetDlg::OnFirmwareInfo);
    // The signal activated comes only from a choice by the user, not from setCurrentIndex. Filling
    // the lists in code therefore runs no handler, and code that selects a size must call
    // OnSizeSelChange itself.
    connect(m_Size, &QComboBox::activated, this, &CCameraSetDlg::OnSizeSelChange);
    connect(m_Subsample, &QComboBox::activated, this, &CCameraSetDlg::OnSubsampleSelChange);
    for (QComboBox* box : {m_Kind, m_Device, m_Color, m_Size, m_Subsample, m_Clock})
        connect(box, &QComboBox::activated, this, &CCameraSetDlg::OnCommand);
    // Like activated, textEdited reports typing only, so numbers written by SetEditInt do not
    // enable Apply.
    for (QLineEdit* edit : {m_EHS, m_EVS, m_EH, m_EV, m_Timer})
        connect(edit, &QLineEdit::textEdited, this, &CCameraSetDlg::OnCommand);
}

// The mask keeps the index within the two cameras.
CCameraContext& CCameraSetDlg::Camera() const
{
    return theApp.m_Camera[m_CameraIndex & 1];
}

void CCameraSetDlg::OnInitDialog()
{
    // Keeps OnCommand from enabling Apply while the controls are being filled.
    m_Ready = 0;
    // Noted once at opening: the dialog goes on editing this camera even if another becomes
    // active.
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    QStringList kinds;
    for (int32_t row = 0; row < kKindRows; ++row)
        kinds << QString::fromUtf16(GetCameraModelInfo(row).ModelDisplayName);
    // The row number is the camera kind itself, which ListKind relies on when it returns the
    // current row.
    FillComboBox(m_Kind, kinds, Camera().m_Type);
    FillControls(false);
    m_Ready = 1;
}

// The first change by the user enables Apply; FillControls and OnApply disable it again.
void CCameraSetDlg::OnCommand()
{
    if (m_Ready)
        m_ApplyButton->setEnabled(true);
}

int32_t CCameraSetDlg::ListKind() const
{
    return m_Kind->currentIndex();
}

// Refills the controls from the camera's state. With copyPreset, used after a change of kind, the
// selected preset's region is first written into the camera in place of the earlier one. The
// region edits are filled further down, so they show the copied preset.
void CCameraSetDlg::FillControls(bool copyPreset)
{
    CCameraContext& camera = Camera();
    const int32_t kind = camera.m_Type;
    // The devices are asked for only while the camera has an SDK object of a known kind; otherwise
    // the device list keeps its lines.
    if (camera.HasSdkObject() && camera.m_Kind != -1)
        FillComboBox(m_Device, DeviceLines(camera, PRESETRULES::Dialog), camera.m_Device);

    const std::vector<int32_t> types = ColorTypes(camera, PRESETRULES::Dialog);
    QStringList colors;
    // If the camera's colour is not among those offered, the first line is selected.
    int colorLine = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        colors << ColorLineText(types[i]);
        if (types[i] == camera.m_Color)
            colorLine = int(i);
    }
    FillComboBox(m_Color, colors, colorLine);

    CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    LoadSizePresets(store, camera, PRESETRULES::Dialog, *m_Table);
    QStringList sizes = SizeLines(*m_Table, kind == CAMKIND_DIRECTSHOW);
    // The custom line follows the presets, so its row equals the preset count: with five presets
    // in rows 0 to 4 it is row 5. StoreAppliedPreset recognises it by that.
    if (!HasFixedSizeList(kind))
        sizes << theApp.LoadText(IDS_CUSTOM_SIZE);
    FillComboBox(m_Size, sizes, m_Table->Select);
    if (copyPreset) {
        const SIZEPRESET& p = m_Table->Presets[m_Table->Select];
        camera.m_SizeEHS = p.EHS;
        camera.m_SizeEH = p.EH;
        camera.m_SizeEVS = p.EVS;
        camera.m_SizeEV = p.EV;
    }

    FillComboBox(m_Subsample, SubsampleTexts(camera, PRESETRULES::Dialog),
                 SubsampleIndexOfCode(camera, PRESETRULES::Dialog, camera.m_SubSample));
    m_Subsample->setEnabled(GetSubsampleLevel(kind) != 0 || kind == CAMKIND_KN58_J5);

    EnableByKind(kind);
    // Must follow EnableByKind, which may have just enabled the device list.
    if (theApp.m_TwoCameraMode)
        m_Device->setEnabled(false);
    m_ApplyButton->setEnabled(false);

    QStringList clocks;
    // The clock names have consecutive ids: three lines from 3101 for kinds with a choice, two for
    // the others.
    for (uint32_t id = IDS_CLOCK_NORMAL; id < IDS_CLOCK_NORMAL + (HasClockChoice(kind) ? 3 : 2); ++id)
        clocks << theApp.LoadText(id);
    // Without a clock choice the first line stands for any clock that is not negative, and a
    // negative one shows no line.
    FillComboBox(m_Clock, clocks, HasClockChoice(kind) ? camera.m_Clock : (camera.m_Clock < 0 ? -1 : 0));
    UpdateFirmwareButton();

    SetEditInt(m_EHS, camera.m_SizeEHS);
    SetEditInt(m_EH, camera.m_SizeEH);
    SetEditInt(m_EVS, camera.m_SizeEVS);
    SetEditInt(m_EV, camera.m_SizeEV);
    SetEditInt(m_TotalH, TotalWidth(camera));
    SetEditInt(m_TotalV, TotalHeight(camera));
    if (kHalfFrameKinds.Has(kind)) {
        const bool half = camera.m_SubSample == 1;
        if (half) {
            camera.m_SizeEHS = 0;
            camera.m_SizeEH = camera.GetSensorWidth();
            camera.m_SizeEVS = 0;
            camera.m_SizeEV = camera.GetSensorHeight();
        }
        EnableRegion(!half);
    }
    SetEditInt(m_Timer, camera.m_Timer);
}

void CCameraSetDlg::EnableByKind(int32_t kind)
{
    // edits 4502-4505, edit 4511, 4500, 4501, 4512, 4513
    bool on[6] = {true, true, true, true, true, true};
    // The first matching case wins, so the order matters. This one looks at the kind chosen in the
    // list, the others at the camera's kind passed in.
    if (ListKind() == 0)
        std::fill(std::begin(on), std::end(on), false);
    else if (HasFixedSizeList(kind))
        on[0] = on[4] = false;
    else if (kRegionEditsOffKinds.Has(kind))
        on[0] = on[3] = false;
    else if (kind == CAMKIND_DIRECTSHOW)
        on[0] = on[1] = on[2] = on[4] = false;
    for (QLineEdit* edit : {m_EHS, m_EVS, m_EH, m_EV})
        edit->setEnabled(on[0]);
    m_Timer->setEnabled(on[1]);
    m_Color->setEnabled(on[2]);
    m_Size->setEnabled(on[3]);
    // The clock needs both: a case above that leaves it on, and a kind that has a choice.
    m_Clock->setEnabled(on[4] && HasClockChoice(kind));
    m_Device->setEnabled(on[5]);
}

// Locks or frees the region edits and the size list together, since a choice in the size list
// would overwrite the edits.
void CCameraSetDlg::EnableRegion(bool on)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_EH, m_EV, m_EHS, m_EVS, m_Size})
        control->setEnabled(on);
}

void CCameraSetDlg::UpdateFirmwareButton()
{
    const CCameraContext& camera = Camera();
    m_FirmwareButton->setEnabled(camera.m_Type != CAMKIND_QK75REDE_ROIC &&
                                 (camera.IsKEZKind() || camera.IsJ5Kind() || camera.IsInGaAsKind()));
}

// Does not check index, which must name a preset in the table; OnSizeSelChange makes sure of that.
void CCameraSetDlg::ShowPreset(int32_t index)
{
    const SIZEPRESET& p = m_Table->Presets[index];
    SetEditInt(m_EH, p.EH);
    SetEditInt(m_EV, p.EV);
    SetEditInt(m_EHS, p.EHS);
    SetEditInt(m_EVS, p.EVS);
}

// Shows the chosen preset in the edits without touching the camera. The custom line only moves
// Select and leaves the numbers in place as a starting point for typing.
void CCameraSetDlg::OnSizeSelChange(int index)
{
    m_Table->Select = index;
    if (index >= 0 && index < m_Table->Count)
        ShowPreset(index);
}

// For the listed kinds, subsample code 1 goes with the full frame: the region controls are locked
// and the full-frame preset is selected, or added when the table has none. Any other code frees
// the controls again.
void CCameraSetDlg::OnSubsampleSelChange(int index)
{
    CCameraContext& camera = Camera();
    const int32_t kind = camera.m_Type;
    if (!kSubsampleFullFrameKinds.Has(kind))
        return;
    if (SubsampleCodeForIndex(camera, PRESETRULES::Dialog, index) != 1) {
        EnableRegion(true);
        return;
    }
    EnableRegion(false);
    const SIZEPRESET full = kFixedFullFrameKinds.Has(kind)
                                ? kFixedFullFrame
                                : SIZEPRESET{camera.GetSensorWidth(), camera.GetSensorHeight(), 0, 0};
    // An existing full-frame preset is reused, so switching back and forth does not fill the table
    // with copies.
    for (int32_t i = 0; i < m_Table->Count; ++i) {
        const SIZEPRESET& p = m_Table->Presets[i];
        if (p.EH == full.EH && p.EV == full.EV && p.EHS == 0 && p.EVS == 0) {
            m_Size->setCurrentIndex(i);
            OnSizeSelChange(i);
            return;
        }
    }
    // Read before appending, which changes the count. In a full table the new preset takes over an
    // existing row, whose text is replaced. Otherwise a row is inserted: with five presets it
    // becomes row 5 and the custom line moves to row 6.
    const bool replacing = m_Table->Count == SIZEPRESET_MAX;
    const int32_t at = AppendSizePreset(*m_Table, full);
    const QString line = QString::fromStdU16String(SizeLineText(full));
    if (replacing)
        m_Size->setItemText(at, line);
    else
        m_Size->insertItem(at, line);
    m_Size->setCurrentIndex(at);
    // Needed because setCurrentIndex does not send activated; without it Select and the edits
    // would keep the previous size.
    OnSizeSelChange(at);
}

int32_t CCameraSetDlg::GetSelectedColorType() const
{
    // The colour list of a video device is empty, so its text cannot be turned back into a type
    // and the camera's own value is kept.
    if (Camera().m_Type == CAMKIND_DIRECTSHOW)
        return Camera().m_Color;
    return ColorTypeOfText(m_Color->currentText());
}

SIZEPRESET CCameraSetDlg::EditedRegion() const
{
    // The order is that of SIZEPRESET, sizes first and starts after them, and differs from the
    // order of the edits on screen.
    return {EditInt(m_EH), EditInt(m_EV), EditInt(m_EHS), EditInt(m_EVS)};
}

// Checks the typed region against the camera's total size, its kind and the chosen subsample row.
// A refusal is shown to the user here, so callers only have to stop.
bool CCameraSetDlg::RegionIsValid(const SIZEPRESET& region)
{
    CCameraContext& camera = Camera();
    const REGIONVERDICT verdict =
        CheckRegion(region, TotalWidth(camera), TotalHeight(camera), camera.m_Type, m_Subsample->currentIndex());
    if (verdict.Message == 0)
        return true;
    QString text = theApp.LoadText(verdict.Message);
    if (verdict.Step > 0)
        text = QString::asprintf(text.toUtf8().constData(), int(verdict.Step));
    MessageBoxW(this, text, QString(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// A video device opened anew offers its own formats as the presets.
void CCameraSetDlg::ReadVideoDeviceFormats()
{
    CCameraContext& camera = Camera();
    // Does nothing when the chosen device is already the open one, so presets edited since then
    // are not replaced by the device's list.
    if (camera.m_Type != CAMKIND_DIRECTSHOW || camera.GetDeviceIndex() == camera.m_Device)
        return;
    camera.OpenDevice(camera.m_Device);
    // Read into a table of its own, so that if no formats can be copied the current presets stay
    // as they are.
    auto formats = std::make_unique<SIZEPRESETS>();
    if (!CopyCaptureFormats(camera, *formats))
        return;
    if (formats->Presets[0].EH > 0 && formats->Presets[0].EV > 0) {
        SetEditInt(m_EH, formats->Presets[0].EH);
        SetEditInt(m_EV, formats->Presets[0].EV);
        SetEditInt(m_EHS, 0);
        SetEditInt(m_EVS, 0);
    }
    *m_Table = *formats;
    // Row 0 matches the numbers just put into the edits, so the region applied next is stored in
    // the preset it came from.
    m_Table->Select = 0;
    QStringList lines = SizeLines(*m_Table, true);
    lines << theApp.LoadText(IDS_CUSTOM_SIZE);
    FillComboBox(m_Size, lines, 0);
}

// Writes the applied region into the selected preset, or into a new one when the custom line is
// selected, brings the size list in line and saves the table. Afterwards Select names a real
// preset, which ApplyMode needs when it reads the format at Select.
void CCameraSetDlg::StoreAppliedPreset(const SIZEPRESET& region)
{
    const bool custom = m_Table->Select >= m_Table->Count;
    // Has to be decided before AppendSizePreset, which can raise the count to the maximum.
    const bool replacing = custom && m_Table->Count == SIZEPRESET_MAX;
    int32_t at = m_Table->Select;
    if (custom)
        at = AppendSizePreset(*m_Table, region);
    else
        m_Table->Presets[at] = region;
    m_Table->Select = at;
    const bool withFormat = Camera().m_Type == CAMKIND_DIRECTSHOW;
    const QString line =
        QString::fromStdU16String(SizeLineText(region, withFormat ? m_Table->Formats[at].Name : nullptr));
    const QSignalBlocker blocker(m_Size);
    if (custom && !replacing) {
        m_Size->insertItem(at, line);
    } else {
        // The row's text is renewed by removing and inserting it, which moves the current row;
        // setCurrentIndex below puts it back.
        m_Size->removeItem(at);
        m_Size->insertItem(at, line);
    }
    m_Size->setCurrentIndex(at);
    CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    SaveSizePresets(store, Camera(), *m_Table);
}

// Gives the other camera the same mode when the two are linked. The device number is left out, so
// each camera keeps its own device.
void CCameraSetDlg::CopyToLinkedCamera()
{
    CCameraContext* linked = LinkedCameraOf(m_CameraIndex);
    if (!linked)
        return;
    const CCameraContext& camera = Camera();
    linked->m_Type = camera.m_Type;
    linked->m_SizeEH = camera.m_SizeEH;
    linked->m_SizeEV = camera.m_SizeEV;
    linked->m_SizeEHS = camera.m_SizeEHS;
    linked->m_SizeEVS = camera.m_SizeEVS;
    linked->m_Color = camera.m_Color;
    linked->m_SubSample = camera.m_SubSample;
    linked->m_Timer = camera.m_Timer;
    linked->m_Clock = camera.m_Clock;
    std::memcpy(linked->m_VideoSubtype, camera.m_VideoSubtype, sizeof linked->m_VideoSubtype);
    linked->m_Baudrate = camera.m_Baudrate;
}

// Takes the controls' values over into the camera. Returns 0 with the camera unchanged when the
// region is refused, and 1 otherwise. Expects capture to be stopped, which ApplyStopped sees to.
int32_t CCameraSetDlg::ApplyMode()
{
    CCameraContext& camera = Camera();
    if (!RegionIsValid(EditedRegion()))
        return 0;
    // Kept for the Bayer test below, because m_SubSample is overwritten before it.
    const int32_t previousSubSample = camera.m_SubSample;
    const int32_t color = GetSelectedColorType();
    // The top of the histogram range depends on the colour type, so the range is reset when the
    // type changes; otherwise the range in use is kept.
    if (camera.m_Color != color) {
        camera.m_HistogramMin = 0;
        camera.m_HistogramMax = HistogramMaxForColor(camera.m_Type, color);
        camera.StoreHistogramRange({camera.m_HistogramMin, camera.m_HistogramMax});
    }
    // With no device selected the camera keeps its device number.
    if (m_Device->currentIndex() >= 0)
        camera.m_Device = m_Device->currentIndex();
    camera.m_Color = color;
    camera.m_SubSample = SubsampleCodeForIndex(camera, PRESETRULES::Dialog, m_Subsample->currentIndex());
    camera.m_Clock = m_Clock->currentIndex();
    // Must come after m_Device is set, which it compares with the open device, and before the
    // region is read again, because it may put new numbers into the edits.
    ReadVideoDeviceFormats();
    const SIZEPRESET region = EditedRegion();
    StoreAppliedPreset(region);
    camera.m_SizeEHS = region.EHS;
    camera.m_SizeEH = region.EH;
    camera.m_SizeEVS = region.EVS;
    camera.m_SizeEV = region.EV;
    camera.m_Timer = EditInt(m_Timer);
    // Must follow StoreAppliedPreset: until then Select may still be the custom line, which has no
    // format entry of its own.
    std::memcpy(camera.m_VideoSubtype, m_Table->Formats[m_Table->Select].Subtype, sizeof camera.m_VideoSubtype);
    // For this kind the Bayer order is mirrored whenever subsampling goes from code 0 to another
    // or back: 0 and 3 swap, as do 1 and 2. Going from code 0 to 2 turns mode 1 into 2, while
    // going from code 1 to 2 changes nothing.
    if (camera.m_Type == CAMKIND_QH28_USB3 && (previousSubSample == 0) != (camera.m_SubSample == 0) &&
        camera.m_BayerMode >= 0 && camera.m_BayerMode <= 3)
        camera.m_BayerMode = 3 - camera.m_BayerMode;
    CopyToLinkedCamera();
    camera.PublishFrameSettings();
    if (camera.m_CaptureMode == CAPTURE_STOPPED)
        SendMessageW(theApp.m_pMainWnd.data(), WM_RELAYOUT_IMAGE);
    return 1;
}

// Carries out ApplyMode between stopping and restarting capture and passes on its result. The
// restart is sent after a refused region too, since capture was stopped before the check.
int32_t CCameraSetDlg::ApplyStopped()
{
    const CAPTUREMODES modes = KeepCaptureModes();
    SendMessageW(theApp.m_pMainWnd.data(), WM_STOP_CAPTURE);
    const int32_t applied = ApplyMode();
    // The modes go back before the restart message, so that its handler finds them as they were
    // before the stop.
    PutCaptureModesBack(modes);
    SendMessageW(theApp.m_pMainWnd.data(), theApp.m_Camera[0].IsKEZKind() ? WM_RESET_CAPTURE : WM_RESTART_CAMERA);
    return applied;
}

void CCameraSetDlg::OnOK()
{
    // A refused region keeps the dialog open so the numbers can be corrected.
    if (ApplyStopped() == 1)
        done(IDOK);
}

void CCameraSetDlg::OnApply()
{
    ApplyStopped();
    m_ApplyButton->setEnabled(false);
}

// Replaces the camera's SDK object by one of the chosen kind. The steps depend on each other:
// capture stops, the old object goes, the new one is created, and m_Type is set before
// FillControls, which chooses lists and enabled controls by it.
void CCameraSetDlg::OnChangeKind()
{
    CCameraContext& camera = Camera();
    const CAPTUREMODES modes = KeepCaptureModes();
    SendMessageW(theApp.m_pMainWnd.data(), WM_STOP_CAPTURE);
    if (camera.HasSdkObject() && camera.m_Kind != -1) {
        camera.StopCapture();
        camera.DestroySdkObject();
    }
    const int32_t kind = ListKind();
    if (kind < 1)
        return;
    camera.CreateSdkObject(kind, 1);
    camera.m_Type = kind;
    FillControls(true);
    // J5 kinds open the device before the model settings are read, the others after. The two tests
    // are opposites, so OpenDevice is called once on either path.
    if (camera.IsJ5Kind())
        camera.OpenDevice(camera.m_Device);
    CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    ReadModelSettings(store, camera, kHostReaderKinds.Has(kind) ? SETTINGSOWNER::Host : SETTINGSOWNER::Dialog);
    // FillControls loaded the table before the model settings were read, so it is loaded again
    // with them in place.
    LoadSizePresets(store, camera, PRESETRULES::Dialog, *m_Table);
    if (!camera.IsJ5Kind())
        camera.OpenDevice(camera.m_Device);
    CRadUvaU3J5Base* j5 = camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
    double offset = 0.0;
    // The tests run left to right, so the device is asked only when it exists and supports the
    // offset; failing that, the offset becomes 0. A value other than 0 already held wins over the
    // device's: 1.5 stays 1.5 when the device reports 0.7, while 0 becomes 0.7.
    if (!j5 || !j5->IsSensorTempOffsetAvailable() || !j5->GetSensorTempOffset(&offset))
        camera.m_SensorTempOffset = 0.0;
    else if (camera.m_SensorTempOffset == 0.0)
        camera.m_SensorTempOffset = offset;
    camera.PublishFrameSettings();
    PutCaptureModesBack(modes);
    SendMessageW(theApp.m_pMainWnd.data(), WM_RESET_CAPTURE);
    UpdateFirmwareButton();
}

// Gathers the serial, board, bridge and logic parts, adding a device part only when its query
// succeeds, and joins them to the firmware record. An empty result means there is nothing to show.
std::u16string CCameraSetDlg::FirmwareText()
{
    CCameraContext& camera = Camera();
    FIRMWAREPARTS parts;
    char id[SERIAL_TEXT_BYTES] = {};
    parts.Serial = SerialPartText(id, camera.ReadSerialNumber(id) != 0);
    if (CRadUvaU3J5Base* j5 = camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr) {
        int32_t version = 0;
        uint16_t year = 0;
        uint8_t month = 0, day = 0;
        if (j5->IsBoardInfoAvailable() && j5->GetBoardInfo(&version, &year, &month, &day))
            parts.Max10 = Max10PartText(version, year, month, day);
        uint8_t block[DEVICE_INFO_BYTES] = {};
        if (j5->ReadDeviceInfo(block))
            parts.Bridge = BridgePartText(block);
    }
    // The cast gives null when m_pUsb2 holds another class or nothing, so the block runs only for
    // a matching object.
    if (auto* kez = camera.m_Type == CAMKIND_Q75REDE_KEZ ? dynamic_cast<CZCMSdkLibKEZ*>(camera.m_pUsb2.get()) : nullptr) {
        uint16_t version = 0, year = 0;
        uint8_t month = 0, day = 0;
        if (kez->GetDeviceInfo(&version, &year, &month, &day))
            parts.Lattice = LatticePartText(version, year, month, day);
    }
    if (!camera.IsDevicePresent(m_Device->currentIndex()))
        return {};
    FIRMWAREINFO info{};
    if (camera.GetBoardInfo(&info))
        return FirmwareRecordText(info, parts);
    // Reached when the record cannot be read: one kind then gets a text saying so, the others stay
    // silent.
    return camera.m_Type == CAMKIND_RK85_J5 ? UnsupportedFirmwareText() : std::u16string();
}

void CCameraSetDlg::OnFirmwareInfo()
{
    const std::u16string text = FirmwareText();
    if (text.empty())
        return;
    // The model table has 32 rows, so a kind outside 0 to 31 takes the fixed caption and does not
    // index it.
    const int32_t kind = Camera().m_Type;
    const QString caption = kind >= 0 && kind < kKindRows ? QString::fromUtf16(GetCameraModelInfo(kind).ModelDisplayName)
                                                          : QStringLiteral("ZorMeasure");
    MessageBoxW(this, QString::fromStdU16String(text), caption, MB_OK);
}
