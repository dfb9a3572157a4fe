/*
 * Maps the shared monitor dialog onto a register layout where each figure owns six registers and
 * its colour is a four-bit palette index. The base class calls these overrides with a figure (0 or
 * 1) and a row field; a setter changes the shadow slot first and then writes that slot out, which
 * keeps shadow and FPGA in step. Colour clicks and defaults meet in StoreColourIndex, which also
 * requests the repaint. The white-balance switch works on the shared flags register instead.
 */
#include "dialogs/ImageSetDlgVGA2.h"

#include "dialogs/ColorBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QPainter>
#include <algorithm>

namespace {

// Registers of each figure: on, centre Y, centre X, radius X, radius Y,
// colour index.
constexpr uint32_t kFigureRegs[2][kFigureRegisters] = {{17, 18, 20, 22, 23, 24}, {145, 146, 148, 150, 151, 152}};
constexpr int32_t kOn = 0;
constexpr int32_t kColourIndex = 5;
// The shadow index of each row: centre X, centre Y, radius X, radius Y.
constexpr int32_t kRowShadow[4] = {2, 1, 3, 4};
// Serves both as the limit and as the bit mask of a radius, so it must stay one less than a power
// of two.
constexpr int32_t kRadiusMax = 7;
constexpr uint16_t kIndexBits = 0xF;
constexpr uint32_t kVga2MonochromeBit = 1;
constexpr uint32_t kVga2AutoWhiteBit = 2;

bool IsRadius(int32_t field)
{
    return field >= 2;
}

// The inner part of a colour field: one pixel in on every side.
QRect Inner(const QFrame* field)
{
    return field->rect().adjusted(1, 1, -1, -1);
}

}  // namespace

CImageSetDlgVGA2::CImageSetDlgVGA2(QWidget* parent) : CImageSetDlgVGABase(6231, true, parent)
{
    // Build reaches pure virtual methods of the base, so it has to run here and not in the base
    // constructor.
    Build();
}

uint32_t CImageSetDlgVGA2::ShadowRegister(int32_t figure, int32_t index) const
{
    return kFigureRegs[figure & 1][index];
}

bool CImageSetDlgVGA2::FigureIsOn(int32_t figure) const
{
    return Shadow(figure)[kOn] != 0;
}

int32_t CImageSetDlgVGA2::FigureValue(int32_t figure, int32_t field) const
{
    const uint16_t value = Shadow(figure)[kRowShadow[field]];
    return IsRadius(field) ? value & kRadiusMax : value;
}

int32_t CImageSetDlgVGA2::FigureFieldMax(int32_t field) const
{
    return IsRadius(field) ? kRadiusMax : kFigureValueMax;
}

// A radius keeps its low three bits, so 9 is kept as 1 and 180 as 4, and the register's other bits
// survive. A centre is clamped instead.
int32_t CImageSetDlgVGA2::StoreFigureValue(int32_t figure, int32_t field, int32_t value)
{
    const int32_t index = kRowShadow[field];
    uint16_t& reg = Shadow(figure)[index];
    int32_t kept = 0;
    if (IsRadius(field)) {
        kept = value & kRadiusMax;
        reg = uint16_t((reg & ~kRadiusMax) | kept);
    } else {
        // The row's range, not the register's 16 bits.
        kept = std::clamp(value, 0, kFigureValueMax);
        reg = uint16_t(kept);
    }
    WriteRegister(kFigureRegs[figure][index], reg);
    return kept;
}

void CImageSetDlgVGA2::WriteFigureOn(int32_t figure, bool on)
{
    Shadow(figure)[kOn] = on ? 1 : 0;
    WriteRegister(kFigureRegs[figure][kOn], Shadow(figure)[kOn]);
}

int32_t CImageSetDlgVGA2::ColourIndex(int32_t figure) const
{
    return Shadow(figure)[kColourIndex] & kIndexBits;
}

void CImageSetDlgVGA2::StoreColourIndex(int32_t figure, int32_t index)
{
    uint16_t& reg = Shadow(figure)[kColourIndex];
    reg = uint16_t((reg & ~kIndexBits) | (index & kIndexBits));
    WriteRegister(kFigureRegs[figure][kColourIndex], reg);
    m_ColourField[figure]->update();
}

void CImageSetDlgVGA2::StoreDefaultColours()
{
    // An unread figure is skipped: its shadow may hold zeros from failed reads, which a write
    // would carry into the camera.
    for (int32_t figure = 0; figure < 2; ++figure) {
        if (m_LineRead[figure])
            StoreColourIndex(figure, 0);
    }
}

void CImageSetDlgVGA2::OnOutputMode()
{
    const bool automatic = m_WhiteBalance->isChecked();
    uint32_t flags = 0;
    uint32_t gains[3] = {};
    // Every read before the first write: a failed one writes nothing.
    if (!ReadRegister(kOutputFlagsRegister, &flags) || (!automatic && !ReadGains(gains))) {
        // The click has already toggled the box, so a failed read puts it back. setChecked does
        // not emit clicked, so this method is not entered again.
        m_WhiteBalance->setChecked(!automatic);
        return;
    }
    if (automatic)
        EnableGains(false);
    else
        ShowGains(gains);
    // With flags 0x8003 and automatic chosen this writes 0x8002: both mode bits are cleared and
    // the rest kept.
    WriteRegister(kOutputFlagsRegister, (flags & ~(kVga2MonochromeBit | kVga2AutoWhiteBit)) | (automatic ? kVga2AutoWhiteBit : 0));
}

void CImageSetDlgVGA2::PaintColourField(int32_t figure, QFrame* field)
{
    QPainter painter(field);
    painter.setPen(Qt::black);
    painter.drawRect(field->rect().adjusted(0, 0, -1, -1));
    const QRect inner = Inner(field);
    for (int32_t cell = 0; cell < kPaletteCells; ++cell) {
        const int32_t left = PaletteCellLeft(inner.left(), inner.width(), cell);
        // A cell ends where the next one begins, so rounding leaves no gap between them.
        const int32_t right = PaletteCellLeft(inner.left(), inner.width(), cell + 1);
        painter.fillRect(QRect(left, inner.top(), right - left, inner.height()), ColorOf(kMonitorPalette[cell]));
    }
    const int32_t chosen = ColourIndex(figure);
    const int32_t left = PaletteCellLeft(inner.left(), inner.width(), chosen);
    const int32_t right = PaletteCellLeft(inner.left(), inner.width(), chosen + 1);
    painter.setPen(QColor(255, 0, 0));
    painter.drawRect(QRect(left, inner.top(), right - left - 1, inner.height() - 1));
}

void CImageSetDlgVGA2::ClickColourField(int32_t figure, QFrame* field, QPoint at)
{
    const QRect inner = Inner(field);
    if (at.y() < inner.top() || at.y() > inner.bottom())
        return;
    const int32_t cell = PaletteCellAt(inner.left(), inner.width(), at.x());
    if (cell >= 0)
        StoreColourIndex(figure, cell);
}
