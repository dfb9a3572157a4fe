#pragma once
// The saving page of the options: save folders of both cameras, automatic
// names, measurement data with the image, interval saving, the image and
// video formats and the JPEG quality. The folders chosen with the browser
// are stored at once; everything else on Apply.
#include <QWidget>
#include <cstdint>

class CSpinButtonCtrl;
class CTrackBar;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class COptionSetSaveDlg : public QWidget {
    Q_OBJECT
public:
    explicit COptionSetSaveDlg(QWidget* parent = nullptr);

    void OnInitDialog();
    void Apply();
    // 2200: the name controls follow the box.
    void OnAutoName();
    // 2204: the measurement-mode radios follow the box.
    void OnSaveMeasure();
    // 1268 (camera 0) and 1270 (camera 1).
    void OnBrowseFolder(int32_t camera);
    void OnJpegRateChange();
    void OnTimerEditChange();
    // The slider moved: its edit shows the position.
    void OnHScroll();
    // The timer spin moved: its edit shows seconds.
    void OnVScroll();

    QLineEdit* m_Folder[2] = {};
    QCheckBox* m_AutoName = nullptr;
    QRadioButton* m_NameMode[2] = {};
    QLineEdit* m_Base = nullptr;
    QCheckBox* m_SaveMeasure = nullptr;
    QRadioButton* m_MeasureMode[3] = {};
    QCheckBox* m_Interval = nullptr;
    QLineEdit* m_TimerEdit = nullptr;
    CSpinButtonCtrl* m_TimerSpin = nullptr;
    QCheckBox* m_ReDraw = nullptr;
    QComboBox* m_Format = nullptr;
    CTrackBar* m_JpegSlider = nullptr;
    QLineEdit* m_JpegEdit = nullptr;
    QComboBox* m_RecordFormat = nullptr;
    QCheckBox* m_UseGpu = nullptr;

private:
    void CreateControls();
};
