#pragma once
// The monitor output of the second register layout: automatic white
// balance, and two figures with their own registers (on, centre, 3-bit
// radii) coloured from a palette of sixteen.
#include "dialogs/ImageSetDlgVGABase.h"

class CImageSetDlgVGA2 : public CImageSetDlgVGABase {
    Q_OBJECT
public:
    explicit CImageSetDlgVGA2(QWidget* parent = nullptr);

    // The palette index of the figure's colour.
    int32_t ColourIndex(int32_t figure) const;

protected:
    uint32_t ShadowRegister(int32_t figure, int32_t index) const override;
    bool FigureIsOn(int32_t figure) const override;
    int32_t FigureValue(int32_t figure, int32_t field) const override;
    int32_t FigureFieldMax(int32_t field) const override;
    int32_t StoreFigureValue(int32_t figure, int32_t field, int32_t value) override;
    void WriteFigureOn(int32_t figure, bool on) override;
    void StoreDefaultColours() override;
    void OnOutputMode() override;
    void PaintColourField(int32_t figure, QFrame* field) override;
    void ClickColourField(int32_t figure, QFrame* field, QPoint at) override;

private:
    void StoreColourIndex(int32_t figure, int32_t index);
};
