/*
 * Drives the monitor output through registers: check boxes stand for bits of the output flags, the
 * live box and snapshot button change the still register, and two figures lie in packed fields. A
 * figure change goes into the shadow copy first, and then just the registers it touches are
 * written. Flag and still changes instead read the register, alter their own bits and write it
 * back. m_ShownFlags holds the last flags the check boxes agreed with, so that they can be put
 * back when a read fails.
 */
#include "dialogs/ImageSetDlgVGA.h"

#include "app/ZurazuzApp.h"
#include "dialogs/ColorBox.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/SpinButtonCtrl.h"
#include "platform/MessageBox.h"
#include "platform/WinTypes.h"

#include <QCheckBox>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr int32_t kNoStillKind = 123;  // its monitor shows no still picture
constexpr uint32_t kMonochromeBit = 1;
constexpr uint32_t kAutoWhiteBit = 2;
constexpr uint32_t kUnlockedBit = 4;
constexpr uint32_t kFreezeBit = 1;
constexpr uint32_t kLiveBits = 0x12;  // bits 1 and 4
constexpr uint32_t IDS_STILL_SHOWN = 3246;
constexpr COLORREF kDefaultColour[2] = {RGB(0, 255, 0), RGB(255, 0, 0)};
// Indexed by the field number that FigureValue and StoreFigureValue receive: 0 and 1 are the
// centre, 2 and 3 the radii.
constexpr FIGUREFIELD kRowFields[4] = {FIG_CENTREX, FIG_CENTREY, FIG_RADIUSX, FIG_RADIUSY};

}  // namespace

CImageSetDlgVGA::CImageSetDlgVGA(QWidget* parent) : CImageSetDlgVGABase(118, false, parent)
{
    // Build comes first because the lookups below find the controls by their id as object name.
    Build();
    auto* colour = findChild<QCheckBox*>(QStringLiteral("4500"));
    auto* lock = findChild<QCheckBox*>(QStringLiteral("4515"));
    auto* live = findChild<QCheckBox*>(QStringLiteral("1100"));
    // The clicked signal is used because setChecked does not emit it, so putting a box back in
    // code writes no register.
    connect(colour, &QCheckBox::clicked, this, [this] { OnOutputMode(); });
    connect(lock, &QCheckBox::clicked, this, &CImageSetDlgVGA::OnWhiteBalanceLock);
    connect(live, &QCheckBox::clicked, this, &CImageSetDlgVGA::OnLivePicture);
    connect(findChild<QPushButton*>(QStringLiteral("1099")), &QPushButton::clicked, this,
            &CImageSetDlgVGA::OnSnapshot);
    TakeShownFlags();
}

void CImageSetDlgVGA::Reopen()
{
    CImageSetDlgVGABase::Reopen();
    // Taken again after the base has reopened the dialog, since the boxes may show other states by
    // then.
    TakeShownFlags();
}

void CImageSetDlgVGA::TakeShownFlags()
{
    const bool colour = findChild<QCheckBox*>(QStringLiteral("4500"))->isChecked();
    const bool locked = findChild<QCheckBox*>(QStringLiteral("4515"))->isChecked();
    // Two bits run against their boxes: monochrome and unlocked are set when the box is clear.
    // Colour ticked, automatic off and lock clear give 4.
    m_ShownFlags = (colour ? 0 : kMonochromeBit) | (m_WhiteBalance->isChecked() ? kAutoWhiteBit : 0) |
                   (locked ? 0 : kUnlockedBit);
}

// ---- figures ------------------------------------------------------------------------------------------

uint32_t CImageSetDlgVGA::ShadowRegister(int32_t figure, int32_t index) const
{
    return FigureRegister(figure, index);
}

bool CImageSetDlgVGA::FigureIsOn(int32_t figure) const
{
    return FigureField(Shadow(figure), figure, FIG_ON) != 0;
}

int32_t CImageSetDlgVGA::FigureValue(int32_t figure, int32_t field) const
{
    return int32_t(FigureField(Shadow(figure), figure, kRowFields[field]));
}

int32_t CImageSetDlgVGA::FigureFieldMax(int32_t) const
{
    return kFigureValueMax;
}

void CImageSetDlgVGA::WriteField(int32_t figure, FIGUREFIELD field)
{
    // Bit i stands for the figure's register i, so a mask of 5 writes registers 0 and 2. The
    // shadow must already hold the new value.
    const uint32_t touched = FigureFieldRegisters(figure, field);
    for (int32_t i = 0; i < kFigureRegisters; ++i) {
        if (touched & (1u << i))
            WriteRegister(FigureRegister(figure, i), Shadow(figure)[i]);
    }
}

int32_t CImageSetDlgVGA::StoreFigureValue(int32_t figure, int32_t field, int32_t value)
{
    const uint32_t kept = SetFigureField(Shadow(figure), figure, kRowFields[field], uint32_t(value));
    WriteField(figure, kRowFields[field]);
    return int32_t(kept);
}

void CImageSetDlgVGA::WriteFigureOn(int32_t figure, bool on)
{
    SetFigureField(Shadow(figure), figure, FIG_ON, on ? 1 : 0);
    WriteField(figure, FIG_ON);
}

uint32_t CImageSetDlgVGA::FigureColour(int32_t figure) const
{
    const uint16_t* regs = Shadow(figure);
    return RGB(uint8_t(FigureField(regs, figure, FIG_RED)), uint8_t(FigureField(regs, figure, FIG_GREEN)),
               uint8_t(FigureField(regs, figure, FIG_BLUE)));
}

void CImageSetDlgVGA::StoreFigureColour(int32_t figure, uint32_t colour)
{
    uint16_t* regs = Shadow(figure);
    SetFigureField(regs, figure, FIG_RED, GetRValue(colour));
    SetFigureField(regs, figure, FIG_GREEN, GetGValue(colour));
    SetFigureField(regs, figure, FIG_BLUE, GetBValue(colour));
    // The masks are joined so that a register shared by two colour parts is written once, and only
    // after all three parts are in the shadow; writing part by part could show a mixed colour in
    // between.
    const uint32_t touched = FigureFieldRegisters(figure, FIG_RED) | FigureFieldRegisters(figure, FIG_GREEN) |
                             FigureFieldRegisters(figure, FIG_BLUE);
    for (int32_t i = 0; i < kFigureRegisters; ++i) {
        if (touched & (1u << i))
            WriteRegister(FigureRegister(figure, i), regs[i]);
    }
}

void CImageSetDlgVGA::StoreDefaultColours()
{
    for (int32_t figure = 0; figure < 2; ++figure) {
        // Whole registers are sent from the shadow, so a figure not marked in m_LineRead is left
        // alone.
        if (m_LineRead[figure])
            StoreFigureColour(figure, kDefaultColour[figure]);
    }
}

void CImageSetDlgVGA::PaintColourField(int32_t figure, QFrame* field)
{
    QPainter painter(field);
    const QRect all = field->rect();
    painter.fillRect(all, ColorOf(FigureColour(figure)));
    painter.setPen(Qt::black);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so a 20 by 10 field
    // needs a 19 by 9 rectangle to keep its right and bottom edges visible.
    painter.drawRect(all.adjusted(0, 0, -1, -1));
}

void CImageSetDlgVGA::ClickColourField(int32_t figure, QFrame* field, QPoint at)
{
    if (!field->rect().contains(at))
        return;
    COLORREF colour = FigureColour(figure);
    // A cancelled chooser leaves shadow and registers as they were.
    if (!ChooseColorDlg(this, &colour))
        return;
    StoreFigureColour(figure, colour);
    update();
    field->update();
}

// ---- output flags ------------------------------------------------------------------------------------

void CImageSetDlgVGA::ShowFlags(uint32_t flags)
{
    auto* colour = findChild<QCheckBox*>(QStringLiteral("4500"));
    auto* lock = findChild<QCheckBox*>(QStringLiteral("4515"));
    colour->setChecked(!(flags & kMonochromeBit));
    m_WhiteBalance->setChecked(flags & kAutoWhiteBit);
    lock->setChecked(!(flags & kUnlockedBit));
}

bool CImageSetDlgVGA::ReadFlags(uint32_t* flags)
{
    if (ReadRegister(kOutputFlagsRegister, flags))
        return true;
    ShowFlags(m_ShownFlags);
    return false;
}

void CImageSetDlgVGA::OnOutputMode()
{
    const bool colour = findChild<QCheckBox*>(QStringLiteral("4500"))->isChecked();
    const bool automatic = m_WhiteBalance->isChecked();
    // Gains are set by hand only with colour on and automatic off; in the other cases they are
    // neither read nor enabled.
    const bool byHand = colour && !automatic;
    uint32_t flags = 0;
    uint32_t gains[3] = {};
    // Every read before the first write: a failed one writes nothing.
    if (!ReadFlags(&flags))
        return;
    // ReadFlags has succeeded by now and restored nothing, so the boxes are put back here.
    if (byHand && !ReadGains(gains)) {
        ShowFlags(m_ShownFlags);
        return;
    }
    m_WhiteBalance->setEnabled(colour);
    // Just the two mode bits are replaced. Flags of 7 with colour on and automatic off become 4,
    // which keeps the unlocked bit.
    flags = (flags & ~(kMonochromeBit | kAutoWhiteBit)) | (colour ? 0 : kMonochromeBit) |
            (automatic ? kAutoWhiteBit : 0);
    if (byHand)
        ShowGains(gains);
    else
        EnableGains(false);
    WriteRegister(kOutputFlagsRegister, flags);
    m_ShownFlags = flags;
}

void CImageSetDlgVGA::OnWhiteBalanceLock()
{
    uint32_t flags = 0;
    if (!ReadFlags(&flags))
        return;
    const bool locked = findChild<QCheckBox*>(QStringLiteral("4515"))->isChecked();
    // The bit means unlocked, so ticking the box clears it.
    flags = locked ? flags & ~kUnlockedBit : flags | kUnlockedBit;
    WriteRegister(kOutputFlagsRegister, flags);
    m_ShownFlags = flags;
}

// ---- live and still ----------------------------------------------------------------------------------

void CImageSetDlgVGA::OnLivePicture()
{
    auto* live = findChild<QCheckBox*>(QStringLiteral("1100"));
    uint32_t still = 0;
    if (Kind() == kNoStillKind || !ReadRegister(kStillRegister, &still)) {
        // Qt has already toggled the box when clicked arrives, so toggling it once more undoes the
        // click.
        live->setChecked(!live->isChecked());
        return;
    }
    // Clears the freeze bit and sets both live bits: 0x01 becomes 0x12.
    WriteRegister(kStillRegister, (still & ~kFreezeBit) | kLiveBits);
    // A click on a ticked box has just cleared it, yet the picture is live, so it is ticked again.
    // OnSnapshot is what clears it.
    live->setChecked(true);
}

void CImageSetDlgVGA::OnSnapshot()
{
    uint32_t still = 0;
    if (Kind() == kNoStillKind || !ReadRegister(kStillRegister, &still))
        return;
    // Bit 0 is pulsed low, high, low with the live bits off throughout: from 0x12 the writes are
    // 0x00, 0x01 and 0x00. The first write ensures a rising edge even if the bit was already set.
    const uint32_t frozen = still & ~(kFreezeBit | kLiveBits);
    WriteRegister(kStillRegister, frozen);
    WriteRegister(kStillRegister, frozen | kFreezeBit);
    WriteRegister(kStillRegister, frozen);
    findChild<QCheckBox*>(QStringLiteral("1100"))->setChecked(false);
}

// Saving is refused while a still picture is shown. Bit 4 tells: OnLivePicture sets it and
// OnSnapshot clears it. A failed read refuses too, without the message, while kind 123 passes
// without a read.
bool CImageSetDlgVGA::MaySave()
{
    if (Kind() == kNoStillKind)
        return true;
    uint32_t still = 0;
    if (!ReadRegister(kStillRegister, &still))
        return false;
    if (still & 0x10)
        return true;
    MessageBoxW(this, theApp.LoadText(IDS_STILL_SHOWN), QString(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}
