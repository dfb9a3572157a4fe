#pragma once
// The exposure panel of cameras that take the exposure in seconds: a
// decimal number typed in a unit chosen from the units of the camera's
// range (read in the C locale, the input method off), sent as it changes;
// choosing a unit shows the camera's exposure in it and sends nothing.
// While no unit is selected, typed text is ignored.
#include "dialogs/PartsBaseDlg.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

class CPartsExposureUnitDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsExposureUnitDlg(QWidget* parent);
    ~CPartsExposureUnitDlg() override;

    void SetDefault() override;
    int IsAvailable() override;
    void EnableControls(int enable) override;
    int RefreshControls() override;

    // A unit chosen in the list (its position).
    void OnUnitChosen(int position);
    bool TimerRunning() const { return m_Timer != 0; }

    std::vector<int32_t> m_UnitCodes;  // unit code of each list entry
    int32_t m_SkipNextChange = 0;

protected:
    void OnInitDialog() override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnTextChanged();
    // Selects the unit of seconds and writes the number in it.
    void ShowSeconds(double seconds);
    // Writes text into the edit; its change handling runs even when the
    // edit already showed it.
    void WriteText(const QString& text);
    // The camera's current exposure in seconds; 0 when it gives none.
    double CurrentSeconds();

    QLineEdit* m_Edit = nullptr;
    QComboBox* m_Units = nullptr;
    QLabel* m_Range = nullptr;
    int m_Timer = 0;
};
