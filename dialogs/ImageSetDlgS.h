#pragma once
// The quick gain and shutter popup of the control panel's image-settings
// item (right click): global gain and exposure of the active camera on two
// rows of slider, edit and spin button, sent as they change, whatever
// state the popup is in. It opens centred on the pointer and closes once
// the pointer leaves it (or on a right press or Enter) with the values
// kept; Escape ends it with Cancel, and the opener puts the camera back.
// While it is open, g_pImageSetDlgS names it and the automatic iris writes
// its values into the rows.
//
// A typed value is kept within the camera's range for the row (the
// edit shows the kept value once typing ends); a text that is not a number
// changes nothing. A global gain also becomes each channel's colour gain,
// kept inside the channel's range. The popup writes no model key.
#include "camera/CameraSettingRange.h"
#include "dialogs/PopupDlg.h"

#include <cstdint>

class CSpinButtonCtrl;
class CTrackBar;
class QLineEdit;

constexpr int IDC_QUICK_GAIN_SLIDER = 4031;
constexpr int IDC_QUICK_GAIN_EDIT = 4032;
constexpr int IDC_QUICK_GAIN_SPIN = 4033;
constexpr int IDC_QUICK_EXPOSURE_SLIDER = 4046;
constexpr int IDC_QUICK_EXPOSURE_EDIT = 4047;
constexpr int IDC_QUICK_EXPOSURE_SPIN = 4048;

class CImageSetDlgS : public CPopupDlg {
    Q_OBJECT
public:
    explicit CImageSetDlgS(QWidget* parent = nullptr);
    ~CImageSetDlgS() override;

    // Every way of closing: the pointer is cleared first.
    void done(int result) override;

    int32_t m_CameraIndex = 0;
    int32_t m_Initialized = 0;

protected:
    void OnInitDialog();
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ROW {
        CTrackBar* slider = nullptr;
        QLineEdit* edit = nullptr;
        CSpinButtonCtrl* spin = nullptr;
    };
    ROW MakeRow(const QString& label, int top, int sliderId, int editId, int spinId);
    // Range, tick and position of the row without the panels' page cap;
    // the edit's change handling runs.
    static void SetupRow(const ROW& row, SETTINGRANGE range, int position, int tick);
    // The row's number kept within the setting's range; false when the
    // edit holds no number.
    bool TypedSetting(const ROW& row, CAMERASETTING setting, int32_t* value) const;
    // Shows the kept value in place of a typed one beyond the range.
    void ShowKept(const ROW& row, CAMERASETTING setting);
    static void EnableRow(const ROW& row, bool enable);
    void OnGainEdit();
    void OnExposureEdit();

    ROW m_Gain;
    ROW m_Exposure;
};
