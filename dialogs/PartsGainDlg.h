#pragma once
// The global-gain panel of the infrared heads: slider, edit and spin
// button, stored and sent as they change. While the automatic iris drives
// the gain, a typed gain is only stored and the panel shows the iris's
// gain every 500 ms. Default also sends the stored colour gains again.
#include "dialogs/PartsBaseDlg.h"

class CPartsGainDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsGainDlg(QWidget* parent);
    ~CPartsGainDlg() override;

    void SetDefault() override;
    int IsAvailable() override;
    int RefreshControls() override;
    bool TimerRunning() const { return m_Timer != 0; }

protected:
    // grouped: the panel of the other kinds, in a group box, always sending
    // and without timer.
    CPartsGainDlg(int32_t templateId, QSize templateSize, bool grouped, QWidget* parent);
    void OnInitDialog() override;
    void OnEditChange(int editId) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void SetupRow();

    bool m_Grouped;
    int m_Timer = 0;
};
