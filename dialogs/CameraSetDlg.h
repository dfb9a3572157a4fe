#pragma once
// The camera-mode dialog "カメラ設定": camera kind, device, colour mode,
// output size (a preset or a custom region), subsampling or binning, wait
// timer and clock of the active camera. OK and Apply check the region,
// store the settings and the model's size presets, and make the main window
// stop and restart capture; "変更" makes the camera anew as the chosen
// kind; "ファーム情報" shows the serial number and firmware versions.
#include "app/SizePresets.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

class CCameraContext;
class QComboBox;
class QLineEdit;
class QPushButton;

class CCameraSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCameraSetDlg(QWidget* parent = nullptr);
    ~CCameraSetDlg() override;

    // Rebuilds every list and the enabling from the camera's settings; with
    // copyPreset the selected preset becomes the camera's region.
    void FillControls(bool copyPreset);
    // 1 when the settings were valid and applied, 0 after a message.
    int32_t ApplyMode();
    void OnOK();
    void OnApply();
    void OnChangeKind();
    void OnFirmwareInfo();
    void OnSizeSelChange(int index);
    void OnSubsampleSelChange(int index);

    int32_t GetSelectedColorType() const;
    // The firmware text of the camera; empty when there is nothing to show.
    std::u16string FirmwareText();

    int32_t m_Ready = 0;
    std::unique_ptr<SIZEPRESETS> m_Table;
    int32_t m_CameraIndex = 0;

    QComboBox* m_Kind = nullptr;       // 4509
    QPushButton* m_Change = nullptr;   // 4510
    QComboBox* m_Device = nullptr;     // 4513
    QComboBox* m_Color = nullptr;      // 4500
    QComboBox* m_Size = nullptr;       // 4501
    QComboBox* m_Subsample = nullptr;  // 4508
    QLineEdit* m_TotalH = nullptr;     // 4506
    QLineEdit* m_TotalV = nullptr;     // 4507
    QLineEdit* m_EHS = nullptr;        // 4502
    QLineEdit* m_EVS = nullptr;        // 4503
    QLineEdit* m_EH = nullptr;         // 4504
    QLineEdit* m_EV = nullptr;         // 4505
    QLineEdit* m_Timer = nullptr;      // 4511
    QComboBox* m_Clock = nullptr;      // 4512
    QPushButton* m_ApplyButton = nullptr;     // 3004
    QPushButton* m_FirmwareButton = nullptr;  // 3005

private:
    void CreateControls();
    void OnInitDialog();
    void OnCommand();
    CCameraContext& Camera() const;
    int32_t ListKind() const;
    void EnableByKind(int32_t kind);
    void EnableRegion(bool on);
    void ShowPreset(int32_t index);
    SIZEPRESET EditedRegion() const;
    bool RegionIsValid(const SIZEPRESET& region);
    void ReadVideoDeviceFormats();
    void StoreAppliedPreset(const SIZEPRESET& region);
    void CopyToLinkedCamera();
    void UpdateFirmwareButton();
    // OK and Apply: stop capture, apply, put the capture modes back, restart.
    int32_t ApplyStopped();
};
