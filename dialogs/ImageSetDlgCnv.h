#pragma once
// The image settings of the analogue video converter boxes (kinds 129 and
// 130): the box's input channel, video standard and sampling, its own
// picture controls (brightness, contrast, hue, saturation) set live, and the
// two software-filter settings that still apply to the converted picture
// (sharpness and gamma). Cancel puts the box's channel and picture values
// back; a changed standard or sampling stays. The dialog writes nothing to
// the registry; the opener puts the settings back after Cancel.
//
// Every slider move, spin click or typed value reaches the box once; so does
// each of Default's four values.
#include <QDialog>
#include <cstdint>

class CCameraContext;
class CSpinButtonCtrl;
class CTrackBar;
class CZCMSdkLib;
class QButtonGroup;
class QLineEdit;
class QRadioButton;

// The six slider rows, in the dialog's order.
enum CNVROW : int32_t {
    CNVROW_BRIGHTNESS = 0,
    CNVROW_CONTRAST,
    CNVROW_HUE,
    CNVROW_SATURATION,
    CNVROW_SHARPNESS,
    CNVROW_GAMMA,
    CNVROW_COUNT,
};
constexpr int32_t CNVROW_PICTURE_COUNT = 4;  // the box's own controls
constexpr int32_t CNV_CHANNELS = 6;
constexpr int32_t CNV_STANDARDS = 4;
// Default's values: what the box gets for the picture rows (their settings
// get 0), sharpness and gamma.
constexpr int32_t kCnvDefaultPicture[CNVROW_PICTURE_COUNT] = {128, 128, 0, 128};
constexpr int32_t kCnvDefaultSharpness = 0;
constexpr int32_t kCnvDefaultGamma = 100;

// Sets the box's picture control of a row (CNVROW_BRIGHTNESS to
// CNVROW_SATURATION) to value; any other row sends the box nothing.
void SendBoxPicture(CZCMSdkLib& box, int32_t row, int32_t value);

// A slider with its edit and spin.
struct CNVROWCONTROLS {
    CTrackBar* Slider = nullptr;
    QLineEdit* Edit = nullptr;
    CSpinButtonCtrl* Spin = nullptr;
};

class CImageSetDlgCnv : public QDialog {
    Q_OBJECT
public:
    explicit CImageSetDlgCnv(QWidget* parent = nullptr);

    // ---- the logic the controls reach ---------------------------------------------------
    void OnInitDialog();
    // Channel radio n (0-5).
    void OnChannel(int32_t channel);
    // Standard radio (0 NTSC, 1 PAL, 2 PAL(M), 3 SECAM).
    void OnStandard(int32_t standard);
    // "Square" (1) or "BT601" (0).
    void OnSampling(int32_t squarePixel);
    // A row's edit changed (ignored until initialised).
    void OnEditChanged(int32_t row);
    // A row's slider moved: its edit shows the position.
    void OnSliderMoved(int32_t row);
    void OnDefault();
    void OnOK();
    void OnCancel();

    // The fixed box (kind 130) takes no settings.
    bool IsFixedBox() const;
    CCameraContext& Camera() const;
    // The camera's box object; null when none is open.
    CZCMSdkLib* Box() const;

    int32_t m_Initialized = 0;
    int32_t m_CameraIndex = 0;
    int32_t m_SavedChannel = 0;
    int32_t m_SavedPicture[CNVROW_PICTURE_COUNT] = {};  // brightness, contrast, hue, saturation
    int32_t m_VideoStandard = 0;
    int32_t m_SamplingRate = 1;
    int32_t m_Channel = 0;  // the checked channel radio, -1 none

    CNVROWCONTROLS m_Rows[CNVROW_COUNT];
    QRadioButton* m_ChannelRadios[CNV_CHANNELS] = {};
    QRadioButton* m_StandardRadios[CNV_STANDARDS] = {};
    QRadioButton* m_SquareRadio = nullptr;
    QRadioButton* m_Bt601Radio = nullptr;

protected:
    void reject() override;

private:
    void CreateControls();
    CNVROWCONTROLS MakeRow(int sliderId);
    // The box's current picture values (0 when unread or for kind 130).
    void ReadPicture(int32_t values[CNVROW_PICTURE_COUNT]) const;
    // Sends a picture value to the box.
    void SendPicture(int32_t row, int32_t value) const;
    // The channel radios from m_Channel (none for -1), and back.
    void ShowChannel();
    void ReadChannel();
    // A picture or software row's setting in the camera record.
    int32_t* Setting(int32_t row) const;
    void SetRowQuiet(int32_t row, int32_t value);

    QButtonGroup* m_ChannelGroup = nullptr;
};
