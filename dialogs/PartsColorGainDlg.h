#pragma once
// The colour-gain panel: four rows (first green, red, blue, second green)
// of slider, edit and spin button in the channels' ranges; a changed value
// is stored and sent, an unchanged one sends nothing. The rows are enabled
// only for the colour cameras whose kinds take channel gains, and not
// while the automatic iris drives the gain. Default gives each channel its
// default, kept inside the channel's range.
#include "dialogs/PartsBaseDlg.h"

class CPartsColorGainDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsColorGainDlg(QWidget* parent);

    void SetDefault() override;
    int IsAvailable() override;
    int RefreshControls() override;

protected:
    void OnInitDialog() override;
    void OnEditChange(int editId) override;

private:
    void SetupRows();
    void ApplyEnableRule();
};
