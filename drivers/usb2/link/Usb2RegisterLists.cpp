/*
 * Describes, as compile-time data, what a register list loaded from a camera's file must look like
 * before it is sent. Usb2ListShape picks a shape by the number of its enumerator, Usb2ModeList
 * turns a readout mode into an enumerator, and Usb2ModeEndBlock supplies the rows that two of the
 * modes keep in code. The shapes are spans over the constant row arrays here, so those arrays must
 * keep static storage.
 */
#include "drivers/usb2/link/Usb2RegisterLists.h"

#include <array>
#include <iterator>

namespace {

// ---- E (QP32) -------------------------------------------------------------------------------------
constexpr uint16_t kResetRegister = 0x301A;
// In hex the writes to 0x301A run 10D0, 10D8, 10DC, 11DC: each value keeps the bits of the one
// before and adds one more, so their order matters.
constexpr USB2LISTROW kEHead[] = {Usb2Row(kResetRegister, 4304)};
constexpr USB2LISTROW kEInOrder[] = {Usb2Row(kResetRegister, 4312), Usb2Row(kResetRegister, 4316),
                                     Usb2Row(kResetRegister, 4572)};
// These rows do not count towards kEWrites, which covers plain writes: a fitting file has 43
// writes plus these two, 45 rows.
constexpr USB2LISTROW kESetBits[] = {Usb2SetBits(0x3080, 0x80), Usb2SetBits(0x3016, 0x101)};
constexpr size_t kEWrites = 43;

// ---- MIR_InitRegister (RK64) ---------------------------------------------------------------------------
constexpr USB2LISTROW kMirInOrder[] = {Usb2Row(768, 4), Usb2Row(770, 2), Usb2Row(772, 1), Usb2Row(774, 48),
                                       Usb2Row(776, 8), Usb2Row(778, 2), Usb2Row(0x3016, 290)};
// Addresses 774 and 0x3016 also stand in kMirInOrder with other values (48 and 290), so the end of
// the list must replace them with 16 and 289.
constexpr USB2LISTROW kMirTail[] = {Usb2Row(774, 16), Usb2Row(0x3016, 289)};

// ---- H (NH82) -----------------------------------------------------------------------------------------
constexpr uint16_t kSystemControl = 0x3008;
constexpr USB2LISTROW kHHead[] = {Usb2Row(kSystemControl, 0x82), Usb2Row(kSystemControl, 0x42)};
constexpr USB2LISTROW kHHead4[] = {Usb2Row(kSystemControl, 0x82)};
constexpr USB2LISTROW kHInOrder[] = {Usb2Row(kSystemControl, 2)};
constexpr USB2LISTROW kHInOrder4[] = {Usb2Row(kSystemControl, 0x82), Usb2Row(kSystemControl, 2)};
// The output size of each mode in 0x3808/0x3809 (width) and 0x380A/0x380B.
constexpr USB2LISTROW OutputRow(uint16_t reg, uint16_t size, bool high)
{
    // Each half fits the 8-bit valueMax of the mode shapes: a width of 2592 (0x0A20) gives 0x0A
    // for 0x3808 and 0x20 for 0x3809.
    return Usb2Row(reg, uint16_t(high ? size >> 8 : size & 0xFF));
}
constexpr std::array<USB2LISTROW, 4> OutputSizeRows(uint16_t width, uint16_t height)
{
    return {OutputRow(0x3808, width, true), OutputRow(0x3809, width, false), OutputRow(0x380A, height, true),
            OutputRow(0x380B, height, false)};
}
// Indexed by readout mode; modes 2 and 3 share one size.
constexpr std::array<USB2LISTROW, 4> kHSizes[7] = {OutputSizeRows(2592, 1944), OutputSizeRows(1920, 1080),
                                                   OutputSizeRows(1280, 960),  OutputSizeRows(1280, 960),
                                                   OutputSizeRows(1280, 720),  OutputSizeRows(640, 480),
                                                   OutputSizeRows(320, 240)};
// Holds the write of 2 to 0x3008 that the other modes' files must contain themselves.
constexpr std::array<USB2LISTROW, 7> EndBlock(uint16_t mirror, uint16_t clock)
{
    return {Usb2Row(0x3818, mirror), Usb2Row(0x3621, 0x36), Usb2Row(0x3622, 0x5F), Usb2Row(0x3711, 0x24),
            Usb2Row(0x401F, 3),      Usb2Row(kSystemControl, 2), Usb2Row(0x3010, clock)};
}
constexpr std::array<USB2LISTROW, 7> kHEnd0 = EndBlock(0xC0, 0x10);
constexpr std::array<USB2LISTROW, 7> kHEnd6 = EndBlock(0xC3, 0x70);
constexpr size_t kHMinWrites = 87;
constexpr size_t kHMaxWrites = 124;

constexpr USB2LISTSHAPE ModeShape(const char* name, int32_t mode)
{
    const bool ended = mode == 0 || mode == 6;
    USB2LISTSHAPE shape{.list = name, .valueMax = 0xFF};
    // The end block of modes 0 and 6 is the code's, and counts in the length.
    shape.minWrites = ended ? kHMinWrites - kHEnd0.size() : kHMinWrites;
    // The file of an ended mode is shorter by the seven rows of the block: 80 to 117 writes
    // instead of 87 to 124.
    shape.maxWrites = ended ? kHMaxWrites - kHEnd0.size() : kHMaxWrites;
    shape.head = mode == 4 ? std::span<const USB2LISTROW>(kHHead4) : std::span<const USB2LISTROW>(kHHead);
    // Modes 0 and 6 get no in-order rows, because their write of 2 to 0x3008 comes from the end
    // block.
    if (mode == 4)
        shape.inOrder = kHInOrder4;
    else if (!ended)
        shape.inOrder = kHInOrder;
    shape.anywhere = kHSizes[mode];
    return shape;
}

// ---- J (YP34) ------------------------------------------------------------------------------------------
constexpr uint16_t kCommonControl = 0x12;
constexpr USB2LISTROW kJHead[] = {Usb2Row(kCommonControl, 0x80)};
constexpr USB2LISTROW kJInOrder[] = {Usb2Row(kCommonControl, 0x20)};
constexpr USB2LISTSHAPE RevisionShape(const char* name)
{
    USB2LISTSHAPE shape{.list = name, .addressMax = 0xFF, .valueMax = 0xFF, .minWrites = 9, .maxWrites = 10,
                        .head = kJHead, .inOrder = kJInOrder};
    // Rows for 0x12 are marked for the 100 ms pause, the others for 10 ms.
    shape.pauseMs = 10;
    shape.slowAddress = kCommonControl;
    shape.slowPauseMs = 100;
    return shape;
}

// ---- I (PK65) ------------------------------------------------------------------------------------------
constexpr size_t kIWrites = 6 * 2 + 2;  // six variables (address, value) and two control registers

// Must stay in the order of USB2LIST, since the enumerator is the index.
constexpr USB2LISTSHAPE kShapes[] = {
    {.list = "E", .minWrites = kEWrites, .maxWrites = kEWrites, .head = kEHead, .inOrder = kEInOrder,
     .setBits = kESetBits},
    {.list = "MIR_InitRegister", .minWrites = std::size(kMirInOrder) + std::size(kMirTail), .inOrder = kMirInOrder,
     .tail = kMirTail},
    ModeShape("H0", 0), ModeShape("H1", 1), ModeShape("H2", 2), ModeShape("H3", 3),
    ModeShape("H4", 4), ModeShape("H5", 5), ModeShape("H6", 6),
    RevisionShape("J40"), RevisionShape("J41"),
    {.list = "I", .minWrites = kIWrites, .maxWrites = kIWrites},
};

}  // namespace

const USB2LISTSHAPE& Usb2ListShape(USB2LIST list)
{
    return kShapes[size_t(list)];
}

USB2LIST Usb2ModeList(int32_t mode)
{
    // A mode outside 0 to 6 falls back to H0. The sum needs H0 to H6 to stay consecutive in the
    // enum.
    return USB2LIST(int32_t(USB2LIST::H0) + (mode < 0 || mode > 6 ? 0 : mode));
}

std::span<const USB2LISTROW> Usb2ModeEndBlock(int32_t mode)
{
    if (mode == 0)
        return kHEnd0;
    if (mode == 6)
        return kHEnd6;
    return {};
}
