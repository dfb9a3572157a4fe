#pragma once
// The exposure panel: the camera's exposure in its own units on a slider,
// an edit and a spin button, sent as it changes, with the exposure as a
// time below the row (USB3-J5 cameras only). While the automatic iris
// drives the exposure, the panel shows the stored value every 500 ms.
#include "dialogs/PartsBaseDlg.h"

class QLabel;

class CPartsExposureDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsExposureDlg(QWidget* parent);
    ~CPartsExposureDlg() override;

    void SetDefault() override;
    int IsAvailable() override;
    void EnableControls(int enable) override;
    int RefreshControls() override;

    // Whether the panel follows the automatic iris.
    bool TimerRunning() const { return m_Timer != 0; }

protected:
    CPartsExposureDlg(int32_t templateId, QSize templateSize, QWidget* parent);
    void OnInitDialog() override;
    void OnEditChange(int editId) override;
    void timerEvent(QTimerEvent* event) override;
    // The row in its range at the stored exposure.
    void SetupRow();
    // Text 11012 from the camera's exposure; shown.
    virtual void ShowExposureText();
    // The row, label and text; the text's top in dialog units.
    void MakeControls(int textTop);
    // The timer when the automatic iris drives the exposure.
    void StartFollowing();

    QLabel* m_Text = nullptr;
    int m_Timer = 0;
};
