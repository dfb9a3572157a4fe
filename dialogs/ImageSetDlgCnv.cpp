/*
 * Runs the image settings of a USB 2.0 converter box, where the values live in two places:
 * brightness, contrast, hue and saturation go to the box, while sharpness and gamma go to the
 * camera record for the software filter. Each row is a slider, an edit and a spin button, and the
 * edit is the hub: a moved slider writes the edit, and the edit's change notification forwards the
 * value. Changes take effect at once, so OnInitDialog notes the channel and picture values it
 * found and OnCancel sends them back. m_Initialized holds the notifications off until the rows are
 * filled.
 */
#include "dialogs/ImageSetDlgCnv.h"

#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "drivers/usb2/ZCMSdkLib.h"

#include <QButtonGroup>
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

constexpr int32_t kFixedBoxKind = 130;
constexpr int kPictureMax = 255;
constexpr int kPictureTick = 25;
constexpr int kSharpnessMax = 30;
constexpr int kSharpnessTick = 3;
constexpr int kGammaMin = 1;
constexpr int kGammaMax = 200;
constexpr int kGammaTick = 20;
constexpr int kSliderCap = 32767;

// Only the slider's id is listed; MakeRow gives the edit the next id and the spin button the one
// after. Brightness therefore uses 4013, 4014 and 4015, and Contrast starts at 4016.
struct ROWTEXT {
    int sliderId;
    const char* japanese;
    const char* english;
};

// Indexed by row number, so the order must match the CNVROW values and the pointer list in
// Setting.
constexpr ROWTEXT kRowTexts[CNVROW_COUNT] = {
    {4013, "明度", "Brightness"}, {4016, "コントラスト", "Contrast"},   {4019, "色相", "Hue"},
    {4022, "彩度", "Saturation"}, {4025, "シャープネス", "Sharpness"}, {4028, "ガンマ", "Gamma"},
};
constexpr int kFirstChannelId = 1124;
constexpr int kFirstStandardId = 1175;
constexpr const char* kStandardNames[CNV_STANDARDS] = {"NTSC", "PAL", "PAL(M)", "SECAM"};

using PictureGetter = int32_t (CZCMSdkLib::*)(uint8_t*);
// In row order as well: ReadPicture calls entry r to fill value r, and a swapped pair would show
// one setting in the other's row.
constexpr PictureGetter kPictureGetters[CNVROW_PICTURE_COUNT] = {
    &CZCMSdkLib::GetBrightness, &CZCMSdkLib::GetContrast, &CZCMSdkLib::GetHue, &CZCMSdkLib::GetSaturation};

// The row helper of this dialog: the slider's maximum capped to 32767.
void BindRow(const CNVROWCONTROLS& row, int min, int max, int position, int tick)
{
    BindSliderEditSpin(row.Slider, row.Edit, row.Spin, min, std::min(max, kSliderCap), position, tick);
}

QGroupBox* MakeGroup(QWidget* parent, const char* japanese, const char* english)
{
    return new QGroupBox(LangText(japanese, english), parent);
}

QRadioButton* MakeRadio(QWidget* parent, int id, const QString& text)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::number(id));
    return radio;
}

}  // namespace

CImageSetDlgCnv::CImageSetDlgCnv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("136"));
    setWindowTitle(LangText("イメージ設定", "Image Settings"));
    // The controls must exist before OnInitDialog, which binds and checks them.
    CreateControls();
    adjustSize();
    OnInitDialog();
}

CNVROWCONTROLS CImageSetDlgCnv::MakeRow(int sliderId)
{
    CNVROWCONTROLS row;
    row.Slider = new CTrackBar(sliderId, this);
    row.Slider->setMinimumWidth(150);
    row.Edit = new CNumberEdit(sliderId + 1, this);
    // Wide enough for a sign and four digits, with 12 pixels to spare for the frame.
    row.Edit->setFixedWidth(row.Edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000")) + 12);
    row.Spin = new CSpinButtonCtrl(sliderId + 2, this);
    return row;
}

void CImageSetDlgCnv::CreateControls()
{
    auto* layout = new QVBoxLayout(this);

    QGroupBox* channels = MakeGroup(this, "チャンネル", "Channel");
    auto* channelRow = new QHBoxLayout(channels);
    m_ChannelGroup = new QButtonGroup(this);
    for (int32_t n = 0; n < CNV_CHANNELS; ++n) {
        m_ChannelRadios[n] = MakeRadio(channels, kFirstChannelId + n, QString::number(n + 1));
        // The button's id in the group is the zero-based channel, although its label counts from
        // 1: the radio marked 1 has id 0. ReadChannel relies on this to get the channel straight
        // from checkedId.
        m_ChannelGroup->addButton(m_ChannelRadios[n], n);
        channelRow->addWidget(m_ChannelRadios[n]);
        connect(m_ChannelRadios[n], &QRadioButton::clicked, this, [this, n] { OnChannel(n); });
    }
    channelRow->addStretch(1);
    layout->addWidget(channels);

    // Builds the rows from first up to but not including last, so passing CNVROW_SHARPNESS as the
    // end of one group and the start of the next neither repeats nor drops a row.
    auto addRows = [this](QGroupBox* group, int32_t first, int32_t last) {
        auto* grid = new QGridLayout(group);
        grid->setHorizontalSpacing(4);
        for (int32_t r = first; r < last; ++r) {
            m_Rows[r] = MakeRow(kRowTexts[r].sliderId);
            const int line = r - first;
            grid->addWidget(MakeLabel(group, LangText(kRowTexts[r].japanese, kRowTexts[r].english)), line, 0);
            grid->addWidget(m_Rows[r].Slider, line, 1);
            grid->addWidget(m_Rows[r].Edit, line, 2);
            grid->addWidget(m_Rows[r].Spin, line, 3);
            connect(m_Rows[r].Slider, &QSlider::valueChanged, this, [this, r] { OnSliderMoved(r); });
            // textChanged also fires when the program sets the text, not only on typing. That is
            // what carries a slider move on to OnEditChanged, and why SetRowQuiet has to block the
            // edit.
            connect(m_Rows[r].Edit, &QLineEdit::textChanged, this, [this, r] { OnEditChanged(r); });
        }
    };
    QGroupBox* camera = MakeGroup(this, "カメラフィルター", "Camera filter");
    addRows(camera, CNVROW_BRIGHTNESS, CNVROW_SHARPNESS);
    layout->addWidget(camera);

    QGroupBox* sampling = MakeGroup(this, "サンプルレート", "Sampling rate");
    auto* samplingRow = new QHBoxLayout(sampling);
    m_SquareRadio = MakeRadio(sampling, 1172, QStringLiteral("Square"));
    m_Bt601Radio = MakeRadio(sampling, 1173, QStringLiteral("BT601"));
    samplingRow->addWidget(m_SquareRadio);
    samplingRow->addWidget(m_Bt601Radio);
    samplingRow->addStretch(1);
    // clicked comes from the user and not from setChecked, so the checks made in OnInitDialog send
    // nothing to the box.
    connect(m_SquareRadio, &QRadioButton::clicked, this, [this] { OnSampling(1); });
    connect(m_Bt601Radio, &QRadioButton::clicked, this, [this] { OnSampling(0); });
    layout->addWidget(sampling);

    QGroupBox* format = MakeGroup(this, "サンプリングフォーマット", "Sampling format");
    auto* formatRow = new QHBoxLayout(format);
    for (int32_t s = 0; s < CNV_STANDARDS; ++s) {
        m_StandardRadios[s] = MakeRadio(format, kFirstStandardId + s, QString::fromLatin1(kStandardNames[s]));
        formatRow->addWidget(m_StandardRadios[s]);
        connect(m_StandardRadios[s], &QRadioButton::clicked, this, [this, s] { OnStandard(s); });
    }
    formatRow->addStretch(1);
    layout->addWidget(format);

    QGroupBox* software = MakeGroup(this, "ソフトウェアフィルター", "Software filter");
    addRows(software, CNVROW_SHARPNESS, CNVROW_COUNT);
    layout->addWidget(software);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = MakePushButton(this, 1, QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* defaults = MakePushButton(this, 1095, LangText("規定値", "Default"));
    QPushButton* cancel = MakePushButton(this, 2, LangText("キャンセル", "Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CImageSetDlgCnv::OnOK);
    connect(defaults, &QPushButton::clicked, this, &CImageSetDlgCnv::OnDefault);
    connect(cancel, &QPushButton::clicked, this, &CImageSetDlgCnv::OnCancel);
}

// ---- the box and the camera record -----------------------------------------------------------------

CCameraContext& CImageSetDlgCnv::Camera() const
{
    return theApp.m_Camera[m_CameraIndex & 1];
}

CZCMSdkLib* CImageSetDlgCnv::Box() const
{
    // Null when the camera has no box open; callers test the pointer before using it.
    return Camera().m_pUsb2.get();
}

bool CImageSetDlgCnv::IsFixedBox() const
{
    // For this kind the channel, standard and sampling rate are neither read nor set, and their
    // radio buttons are disabled.
    return Camera().m_Type == kFixedBoxKind;
}

int32_t* CImageSetDlgCnv::Setting(int32_t row) const
{
    // The result points into the live camera record, so a write through it changes the settings
    // themselves and PublishFrameSettings has to follow. The row is not checked and must be below
    // CNVROW_COUNT.
    CCameraContext& c = Camera();
    int32_t* settings[CNVROW_COUNT] = {&c.m_Brightness, &c.m_Contrast, &c.m_Hue,
                                       &c.m_Saturation, &c.m_Sharpness, &c.m_Gamma};
    return settings[row];
}

void CImageSetDlgCnv::ReadPicture(int32_t values[CNVROW_PICTURE_COUNT]) const
{
    CZCMSdkLib* box = IsFixedBox() ? nullptr : Box();
    for (int32_t r = 0; r < CNVROW_PICTURE_COUNT; ++r) {
        // Starts at 0 for each row, so without a box, or with the fixed kind, all four values come
        // out as 0.
        uint8_t value = 0;
        if (box)
            (box->*kPictureGetters[r])(&value);
        values[r] = value;
    }
}

void CImageSetDlgCnv::SendPicture(int32_t row, int32_t value) const
{
    // The box takes 0-255: a typed value past either end goes as the end
    // the slider shows.
    if (CZCMSdkLib* box = Box())
        SendBoxPicture(*box, row, std::clamp(value, 0, kPictureMax));
}

void SendBoxPicture(CZCMSdkLib& box, int32_t row, int32_t value)
{
    // The value goes on as given; keeping it within 0 to 255 is the caller's part, as SendPicture
    // does. Sharpness and gamma are no box settings and fall through to the default without
    // effect.
    switch (row) {
    case CNVROW_BRIGHTNESS: box.SetBrightness(value); break;
    case CNVROW_CONTRAST: box.SetContrast(value); break;
    case CNVROW_HUE: box.SetHue(value); break;
    case CNVROW_SATURATION: box.SetSaturation(value); break;
    default: break;
    }
}

// ---- opening --------------------------------------------------------------------------------------------

void CImageSetDlgCnv::OnInitDialog()
{
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    // Cleared before the rows are bound, since filling the edits can raise change notifications
    // that would otherwise send half-prepared values to the box.
    m_Initialized = 0;
    CZCMSdkLib* box = Box();
    const bool fixed = IsFixedBox();
    // Only the low byte of the answer is the channel. -1 stands for no channel, and ShowChannel
    // then leaves every radio button unchecked.
    m_Channel = !fixed && box ? (box->GetChannel() & 0xFF) : -1;
    // The software filter leaves these four to the box.
    CCameraContext& camera = Camera();
    for (int32_t r = 0; r < CNVROW_PICTURE_COUNT; ++r)
        *Setting(r) = 0;
    camera.PublishFrameSettings();

    int32_t picture[CNVROW_PICTURE_COUNT] = {};
    ReadPicture(picture);
    for (int32_t r = 0; r < CNVROW_PICTURE_COUNT; ++r)
        BindRow(m_Rows[r], 0, kPictureMax, picture[r], kPictureTick);
    // These two start from the camera record, not from the box, because the software filter
    // applies them.
    BindRow(m_Rows[CNVROW_SHARPNESS], 0, kSharpnessMax, camera.m_Sharpness, kSharpnessTick);
    BindRow(m_Rows[CNVROW_GAMMA], kGammaMin, kGammaMax, camera.m_Gamma, kGammaTick);
    for (QRadioButton* radio : m_StandardRadios)
        radio->setEnabled(!fixed);
    m_SquareRadio->setEnabled(!fixed);
    m_Bt601Radio->setEnabled(!fixed);
    for (QRadioButton* radio : m_ChannelRadios)
        radio->setEnabled(!fixed);

    // The state to return to on Cancel, taken before the user can change anything.
    m_SavedChannel = m_Channel;
    std::copy(picture, picture + CNVROW_PICTURE_COUNT, m_SavedPicture);
    m_VideoStandard = !fixed && box ? box->GetVideoStandard() : 0;
    m_SamplingRate = !fixed && box ? box->GetSamplingRate() : 0;
    // Keeps the index inside the four radio buttons: 2 checks PAL(M), while 0 or an unexpected
    // answer such as 7 checks NTSC.
    const int32_t checked = m_VideoStandard >= 1 && m_VideoStandard <= 3 ? m_VideoStandard : 0;
    m_StandardRadios[checked]->setChecked(true);
    (m_SamplingRate == 1 ? m_SquareRadio : m_Bt601Radio)->setChecked(true);
    ShowChannel();
    // Set last, so that the handlers begin to act only when every row and radio button shows its
    // opening state.
    m_Initialized = 1;
}

void CImageSetDlgCnv::ShowChannel()
{
    // An exclusive group refuses to uncheck its checked button, so with m_Channel at -1 the old
    // mark would remain. Exclusivity is lifted for the loop and restored after it.
    m_ChannelGroup->setExclusive(false);
    for (int32_t n = 0; n < CNV_CHANNELS; ++n)
        m_ChannelRadios[n]->setChecked(n == m_Channel);
    m_ChannelGroup->setExclusive(true);
}

void CImageSetDlgCnv::ReadChannel()
{
    // Gives -1 when no channel is checked, the same value OnInitDialog uses for no channel.
    m_Channel = m_ChannelGroup->checkedId();
}

// ---- handlers ---------------------------------------------------------------------------------------------

void CImageSetDlgCnv::OnChannel(int32_t channel)
{
    if (!IsFixedBox())
        if (CZCMSdkLib* box = Box())
            box->SetChannel(channel);
    // The choice is remembered even when there is no box to take it, so the radio buttons keep
    // showing what was clicked.
    m_Channel = channel;
    ShowChannel();
}

void CImageSetDlgCnv::OnStandard(int32_t standard)
{
    // The radio's position is the number the box gets: PAL sends 1 and SECAM sends 3.
    if (!IsFixedBox())
        if (CZCMSdkLib* box = Box())
            box->SetVideoStandard(standard);
    ShowChannel();
}

void CImageSetDlgCnv::OnSampling(int32_t squarePixel)
{
    if (!IsFixedBox())
        if (CZCMSdkLib* box = Box())
            box->SetSamplingRate(squarePixel);
    ShowChannel();
}

void CImageSetDlgCnv::OnEditChanged(int32_t row)
{
    if (!m_Initialized)
        return;
    const CNVROWCONTROLS& controls = m_Rows[row];
    const int32_t value = EditInt(controls.Edit);
    // The slider and spin button follow the typed number, so all three controls of the row agree
    // whichever one was used.
    SetSpinSliderPos(controls.Spin, controls.Slider, value);
    // The rows before CNVROW_PICTURE_COUNT belong to the box and leave the record alone. Typing
    // 300 for Contrast reaches SendPicture, which limits it to 255.
    if (row < CNVROW_PICTURE_COUNT) {
        SendPicture(row, value);
        return;
    }
    *Setting(row) = value;
    // The new value is in the record by now; publishing hands it on to the frame processing.
    Camera().PublishFrameSettings();
}

void CImageSetDlgCnv::OnSliderMoved(int32_t row)
{
    // Writing the edit is enough, since its change notification runs OnEditChanged, which stores
    // or sends the value.
    if (m_Initialized)
        SetEditInt(m_Rows[row].Edit, m_Rows[row].Slider->value());
}

void CImageSetDlgCnv::SetRowQuiet(int32_t row, int32_t value)
{
    SetSpinSliderPos(m_Rows[row].Spin, m_Rows[row].Slider, value);
    // Keeps this write from reaching OnEditChanged, so the caller must send or store the value
    // itself. The block ends when the function returns.
    const QSignalBlocker blocker(m_Rows[row].Edit);
    SetEditInt(m_Rows[row].Edit, value);
}

void CImageSetDlgCnv::OnDefault()
{
    // The picture settings stay 0 (the box does the picture); the box gets
    // its middle values.
    for (int32_t r = 0; r < CNVROW_PICTURE_COUNT; ++r) {
        *Setting(r) = 0;
        SetRowQuiet(r, kCnvDefaultPicture[r]);
        SendPicture(r, kCnvDefaultPicture[r]);
    }
    *Setting(CNVROW_SHARPNESS) = kCnvDefaultSharpness;
    *Setting(CNVROW_GAMMA) = kCnvDefaultGamma;
    SetRowQuiet(CNVROW_SHARPNESS, kCnvDefaultSharpness);
    SetRowQuiet(CNVROW_GAMMA, kCnvDefaultGamma);
    // Published once after all six settings are in place, so the frame processing is not handed a
    // mix of old and default values from here.
    Camera().PublishFrameSettings();
}

void CImageSetDlgCnv::OnOK()
{
    // The picture values, sharpness and gamma were applied as they changed, so only the channel is
    // left to collect.
    ReadChannel();
    done(Accepted);
}

void CImageSetDlgCnv::OnCancel()
{
    CZCMSdkLib* box = Box();
    // The channel goes back only where OnInitDialog could read one; for the fixed kind the saved
    // channel is -1 and must not be sent.
    if (box && !IsFixedBox())
        box->SetChannel(m_SavedChannel);
    for (int32_t r = 0; r < CNVROW_PICTURE_COUNT; ++r)
        SendPicture(r, m_SavedPicture[r]);
    done(Rejected);
}

void CImageSetDlgCnv::reject()
{
    // Escape and the close box reach a dialog through reject, so they put the saved values back
    // just as the Cancel button does.
    OnCancel();
}
