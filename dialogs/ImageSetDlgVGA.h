#pragma once
// The monitor output of the first register layout: colour or monochrome
// output, automatic white balance and its lock, the live or frozen monitor
// picture, and two figures packed into registers 80-90 and 64-74 with any
// colour.
#include "dialogs/ImageSetDlgVGABase.h"

class CImageSetDlgVGA : public CImageSetDlgVGABase {
    Q_OBJECT
public:
    explicit CImageSetDlgVGA(QWidget* parent = nullptr);

    void OnWhiteBalanceLock();
    void OnLivePicture();
    void OnSnapshot();
    // The figure's colour (0x00BBGGRR).
    uint32_t FigureColour(int32_t figure) const;
    void StoreFigureColour(int32_t figure, uint32_t colour);
    void Reopen() override;

protected:
    uint32_t ShadowRegister(int32_t figure, int32_t index) const override;
    bool FigureIsOn(int32_t figure) const override;
    int32_t FigureValue(int32_t figure, int32_t field) const override;
    int32_t FigureFieldMax(int32_t field) const override;
    int32_t StoreFigureValue(int32_t figure, int32_t field, int32_t value) override;
    void WriteFigureOn(int32_t figure, bool on) override;
    void StoreDefaultColours() override;
    void OnOutputMode() override;
    bool MaySave() override;
    void PaintColourField(int32_t figure, QFrame* field) override;
    void ClickColourField(int32_t figure, QFrame* field, QPoint at) override;

private:
    // Writes the registers a field of the figure lies in.
    void WriteField(int32_t figure, FIGUREFIELD field);
    // Reads register 96 for a change; false when it failed (the check
    // boxes then go back to what they showed).
    bool ReadFlags(uint32_t* flags);
    void ShowFlags(uint32_t flags);
    // m_ShownFlags from the check boxes.
    void TakeShownFlags();

    uint32_t m_ShownFlags = 0;  // register 96 as the check boxes show it
};
