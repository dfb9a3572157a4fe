#pragma once
// The base of the parameter panels: a hidden child page of an image-settings
// host that edits one group of parameters of one camera. The host drives
// every panel through four operations (defaults, whether the panel applies
// to the camera, enabling its value controls, showing the stored values
// again); Enter and Escape inside a panel do nothing, only the host closes.
//
// Rows of a slider, a number edit and a spin button are set up by id. A
// slider move or a spin step writes the edit, and every write of an edit
// (the program's too, even of the text it already shows) reaches the
// panel's OnEditChange once the panel is initialised.
#include "camera/CameraSettingRange.h"

#include <QSize>
#include <QWidget>
#include <cstdint>

class CCameraContext;
class CSpinButtonCtrl;
class CTrackBar;
class QLineEdit;

class CPartsBaseDlg : public QWidget {
    Q_OBJECT
public:
    // templateSize: the panel's client size in dialog units.
    CPartsBaseDlg(int32_t templateId, QSize templateSize, QWidget* parent);

    // Sizes the panel from its template and runs its OnInitDialog; the
    // panel stays hidden.
    void Create();

    // Every parameter of the panel back to its default: stored, sent and shown.
    virtual void SetDefault() = 0;
    // Non-zero when the panel applies to its camera (kind and capability
    // queries only).
    virtual int IsAvailable() { return 1; }
    virtual void EnableControls(int enable) { (void)enable; }
    // Shows the stored values again; 1.
    virtual int RefreshControls() { return 1; }

    // Slider range, page (a fifth of the range, at least 1, at most 10000),
    // tick and position; spin 32-bit range, buddy (when it has none) and
    // position; the edit shows the position. An id naming no control skips
    // that control. 1.
    int SetupSliderRow(int sliderId, int editId, int spinId, int min, int max, int position, int tick);
    // Moves the slider without a notification; 1.
    int SetSliderPos(int sliderId, int position);
    // The number in the row's edit, clamped to the row's range (that of its
    // spin, else of its slider); 0 when the edit holds no number.
    int32_t RowValue(int editId) const;
    // A row over the camera's range for a camera setting (CameraSettingRange).
    int SetupSettingRow(int sliderId, int editId, int spinId, CAMERASETTING setting, int position, int tick);
    // The number in the row's edit kept within the camera's range for the
    // setting; false (value unchanged) when the edit holds no number.
    bool RowSetting(int editId, CAMERASETTING setting, int32_t* value) const;
    // Writes value into the edit; the change handling runs even when the
    // edit already showed it.
    void WriteEditInt(int editId, int32_t value);

    int32_t TemplateId() const { return m_TemplateId; }
    // A control of the panel by its id; null when there is none.
    template <class T>
    T* Control(int id) const
    {
        return id ? findChild<T*>(QString::number(id)) : nullptr;
    }

    int32_t m_CameraIndex = 0;
    int32_t m_Initialized = 0;

protected:
    // Makes the controls and fills them; the last step sets m_Initialized.
    virtual void OnInitDialog() { m_Initialized = 1; }
    // A row's edit changed (only once the panel is initialised).
    virtual void OnEditChange(int editId) { (void)editId; }
    void keyPressEvent(QKeyEvent* event) override;

    CCameraContext& Camera() const;
    // Places a control at a rectangle given in dialog units.
    void PlaceControl(QWidget* control, int x, int y, int width, int height) const;

private:
    void HookRow(CTrackBar* slider, QLineEdit* edit, int editId);
    // Puts the clamped number into an edit that holds one beyond its range,
    // without a notification.
    void ShowClamped(int editId);

    int32_t m_TemplateId;
    QSize m_TemplateSize;
};
