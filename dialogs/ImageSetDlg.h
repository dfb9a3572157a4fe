#pragma once
// The single-page image settings of a video device: software white balance
// and Bayer phase, software filter, the camera's gains and exposure,
// mirrors, and saving and loading a settings file. Every change takes
// effect at once; OK keeps the settings for the camera's next start, and
// the opener puts them back after Cancel. While the dialog is open the
// image window writes its white-balance results into the Bayer rows.
#include "app/SettingsFileDialog.h"
#include "dialogs/ImageSetDlgRules.h"

#include <QDialog>
#include <cstdint>

class CCameraContext;
class CSpinButtonCtrl;
class CTrackBar;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CImageSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CImageSetDlg(QWidget* parent = nullptr);
    ~CImageSetDlg() override;

    // ---- the logic the controls reach ---------------------------------------------------
    void OnInitDialog();
    // A row's edit changed (ignored until initialised).
    void OnEditChanged(IMAGESETROW row);
    // A row's slider moved by the user: its edit shows the position.
    void OnSliderMoved(IMAGESETROW row);
    void OnBayerPhase(int32_t phase);
    void OnAutoWhiteBalance();
    void OnDisplayAreaOnly();
    // The vertical (4049) or horizontal (4050) mirror; the phase of a kind
    // that follows it turns with it.
    void OnMirror(bool vertical);
    void OnDefault();
    void OnSaveSettingsFile();
    void OnLoadSettingsFile();
    void OnOK();
    void OnCancel();
    // Every row, radio button and check box from the settings again.
    void RefreshControls();

    // The registry reader and writer of this dialog.
    int LoadSettings();
    int SaveSettings();

    CCameraContext& Camera() const;

    int32_t m_Initialized = 0;
    int32_t m_CameraIndex = 0;
    LocalClock m_Clock;  // the time a save proposes as its name

protected:
    void reject() override;

private:
    struct ROWCONTROLS {
        CTrackBar* Slider = nullptr;
        QLineEdit* Edit = nullptr;
        CSpinButtonCtrl* Spin = nullptr;
    };
    void CreateControls();
    // Rows first to last on group, labelled when there are several.
    QGridLayout* MakeRows(QWidget* group, IMAGESETROW first, IMAGESETROW last);
    QGroupBox* MakeRowGroup(const char* japanese, const char* english, IMAGESETROW first, IMAGESETROW last);
    void SetupRows(int32_t bayerMax);
    void BindRow(IMAGESETROW row, int min, int max, int position, int tick);
    // Moves a row to value; its edit's change notification does the rest.
    void MoveRow(IMAGESETROW row, int32_t value);
    // Sends a camera row's setting to the camera.
    void SendRow(IMAGESETROW row, int32_t value);
    void SendToConverterBox(IMAGESETROW row, int32_t value);
    void ShowPhase();
    void ShowChecks();
    void DisableControls();
    void UpdateExposureText();
    void Leave();

    ROWCONTROLS m_Rows[ISROW_COUNT];
    QRadioButton* m_Phase[4] = {};
    QCheckBox* m_AreaOnly = nullptr;
    QCheckBox* m_MirrorVBox = nullptr;
    QCheckBox* m_MirrorHBox = nullptr;
    QLabel* m_ExposureText = nullptr;
};
