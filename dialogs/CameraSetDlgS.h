#pragma once
// The quick camera-mode popup: device, colour mode, output size (presets
// only) and subsampling of the active camera, each applied at once and
// followed by a capture restart. It opens at the pointer and closes once
// the pointer has left it and its dropped-down size or subsample list, or
// on a right press, Enter or Escape; the chosen preset is stored when it
// closes.
#include "app/SizePresets.h"
#include "dialogs/PopupDlg.h"

#include <memory>

class CCameraContext;
class QComboBox;

class CCameraSetDlgS : public CPopupDlg {
    Q_OBJECT
public:
    explicit CCameraSetDlgS(QWidget* parent = nullptr);
    ~CCameraSetDlgS() override;

    void OnDeviceSelChange(int index);
    void OnColorSelChange(int index);
    void OnSizeSelChange(int index);
    void OnSubsampleSelChange(int index);
    void OnCloseTimer() override;
    void done(int result) override;

    int32_t GetSelectedColorType() const;

    std::unique_ptr<SIZEPRESETS> m_Table;
    int32_t m_CameraIndex = 0;
    QComboBox* m_Device = nullptr;     // 4513
    QComboBox* m_Color = nullptr;      // 4500
    QComboBox* m_Size = nullptr;       // 4501
    QComboBox* m_Subsample = nullptr;  // 4508

private:
    void CreateControls();
    void OnInitDialog();
    CCameraContext& Camera() const;
    // The change goes to the linked camera too (when `linked`), then the
    // capture restarts.
    void Changed();

    bool m_Stored = false;
};
