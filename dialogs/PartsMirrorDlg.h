#pragma once
// The camera's vertical and horizontal mirror; on the colour models whose
// pattern moves with the mirror, the Bayer phase follows and the host
// refreshes its Bayer panel.
#include "dialogs/PartsBaseDlg.h"

// The Bayer phase after a vertical (0<->1, 2<->3) or horizontal (0<->2,
// 1<->3) mirror change; other values are kept.
int32_t MirroredBayerPhase(int32_t phase, bool vertical);
// Whether a mirror change on the kind moves the Bayer phase.
bool MirrorMovesPhase(int32_t kind, bool vertical);
// Whether the kind mirrors horizontally.
bool HasHorizontalMirror(int32_t kind);

class CPartsMirrorDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsMirrorDlg(QWidget* parent);

    void SetDefault() override;
    int RefreshControls() override;

protected:
    void OnInitDialog() override;

private:
    void OnMirror(bool vertical, bool on);
};
