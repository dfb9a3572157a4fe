#pragma once
// The software filter of the image window, shared by the monochrome and the
// colour panel: brightness, contrast, (hue, saturation,) sharpness and
// gamma, each a row of slider, edit and spin. On the two analogue-video
// converter boxes the first four rows also drive the box's own picture
// controls with the value's low 8 bits.
#include "dialogs/PartsBaseDlg.h"

class CPartsSoftfilterDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    // Rows in template order.
    enum ROW { ROW_BRIGHTNESS, ROW_CONTRAST, ROW_HUE, ROW_SATURATION, ROW_SHARPNESS, ROW_GAMMA, ROW_COUNT };
    struct ROWRANGE {
        int Min;
        int Max;
        int Tick;
    };
    // A row's range on a camera kind (the converter box of kind 129 takes 0
    // to 255 in the first four rows).
    static ROWRANGE RangeOf(int row, int32_t kind);

    void SetDefault() override;
    int RefreshControls() override;

protected:
    CPartsSoftfilterDlg(int32_t templateId, QSize templateSize, bool colour, QWidget* parent);
    void OnInitDialog() override;
    void OnEditChange(int editId) override;

private:
    bool HasRow(int row) const;
    void SetUpRows();
    void SendToConverter(int row, int32_t value);

    bool m_Colour;
};
