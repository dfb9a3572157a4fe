#pragma once
// The exposure-list panel: choosing entry n sets exposure n when the
// camera's range holds it. No camera kind shows it and its list stays
// empty.
#include "dialogs/PartsBaseDlg.h"

class QComboBox;

class CPartsExposureSelectDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsExposureSelectDlg(QWidget* parent);
    ~CPartsExposureSelectDlg() override;

    void SetDefault() override;
    int IsAvailable() override { return 0; }
    void EnableControls(int enable) override;
    int RefreshControls() override;
    void OnEntryChosen(int entry);

protected:
    void OnInitDialog() override;
    void timerEvent(QTimerEvent* event) override;

private:
    QComboBox* m_List = nullptr;
    int m_Timer = 0;
};
