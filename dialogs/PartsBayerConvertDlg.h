#pragma once
// The software white balance of a colour camera: three gains (percent), the
// Bayer phase the demosaicing assumes, a one-shot automatic white balance
// that the image window measures on its next colour frame, and conversion
// of the displayed area only. The first gain row, labelled "B", edits the
// value stored as the red gain and the third, labelled "R", the blue one.
#include "dialogs/PartsBaseDlg.h"

#include <QTimer>

class CPartsBayerConvertDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    static constexpr int kPollTimer = 1010;
    static constexpr int kPollMs = 100;

    explicit CPartsBayerConvertDlg(QWidget* parent);

    void SetDefault() override;
    int IsAvailable() override;
    int RefreshControls() override;

    // The white-balance poll's tick: shows the measured gains once the image
    // window has served the request, else polls on.
    void OnTimer(int id);
    // The running poll's id, -1 when none runs.
    int PollTimerId() const { return m_PollTimerId; }

protected:
    void OnInitDialog() override;
    void OnEditChange(int editId) override;

private:
    void ShowValues();
    void CheckPhase(int32_t phase);
    void OnAutoWhiteBalance();
    void StartPoll();

    int m_PollTimerId = -1;
    QTimer m_PollTimer;
};
