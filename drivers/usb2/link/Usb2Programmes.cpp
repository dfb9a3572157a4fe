#include "drivers/usb2/link/Usb2Programmes.h"

namespace {

constexpr auto kResetPulse = std::to_array<USB2STEP>({
    Usb2WriteRaw(13, 1, 100), Usb2WriteRaw(13, 0, 100), Usb2CapsClear()});
constexpr auto kProgrammeReset = std::to_array<USB2STEP>({Usb2WriteRaw(13, 0, 100), Usb2CapsClear()});

constexpr auto kCapsA = std::to_array<USB2STEP>({
    Usb2Caps(0, 0x8401), Usb2Caps(1, 12),     Usb2Caps(2, 20),      Usb2Caps(3, 0x3FF),   Usb2Caps(4, 0x4FF),
    Usb2Caps(5, 9),      Usb2Caps(6, 0x19),   Usb2Caps(7, 2),       Usb2Caps(9, 0x419),   Usb2Caps(11, 0),
    Usb2Caps(12, 0),     Usb2Caps(13, 0),     Usb2Caps(30, 0x8000), Usb2Caps(32, 0x1104), Usb2Caps(41, 1),
    Usb2Caps(43, 14),    Usb2Caps(44, 14),    Usb2Caps(45, 14),     Usb2Caps(46, 14),     Usb2Caps(53, 14),
    Usb2Caps(63, 0),     Usb2Caps(64, 6),     Usb2Caps(74, 0x60),   Usb2Caps(78, 12),     Usb2Caps(95, 0x904),
    Usb2Caps(96, 0),     Usb2Caps(97, 0),     Usb2Caps(98, 0x498),  Usb2Caps(99, 0),      Usb2Caps(100, 0),
    Usb2Caps(241, 1)});

constexpr auto kWritesA = std::to_array<USB2STEP>({
    Usb2Write(43, 14, 30), Usb2Write(44, 14, 30), Usb2Write(45, 14, 30), Usb2Write(46, 14, 30),
    Usb2Write(53, 14, 30), Usb2Write(41, 1, 30),  Usb2Write(63, 0, 30),  Usb2Write(64, 6, 30),
    Usb2Write(74, 96, 30), Usb2Write(78, 12, 30)});

constexpr auto kCapsB = std::to_array<USB2STEP>({
    Usb2Caps(0, 0x8511), Usb2Caps(2, 0x18),  Usb2Caps(3, 0x4AF),   Usb2Caps(4, 0x63F),
    Usb2Caps(5, 0x35),    Usb2Caps(9, 0x4C9),  Usb2Caps(30, 0x8040), Usb2Caps(43, 10),   Usb2Caps(44, 0x18),
    Usb2Caps(45, 10),     Usb2Caps(46, 10),    Usb2Caps(241, 0),   Usb2Caps(248, 1)});

constexpr auto kCapsC = std::to_array<USB2STEP>({
    Usb2Caps(0, 0x1601),  Usb2Caps(1, 20),       Usb2Caps(2, 32),       Usb2Caps(3, 0x5FF),
    Usb2Caps(4, 0x7FF),   Usb2Caps(5, 0x8E),     Usb2Caps(9, 0x619),    Usb2Caps(79, 40),
    Usb2Caps(93, 0x2D13), Usb2Caps(95, 0x231D),  Usb2Caps(255, 0x1611)});

constexpr auto kChipWritesC = std::to_array<USB2STEP>({
    Usb2Read(USB2_VAR_CHIP, 0),
    Usb2SkipUnless(USB2_VAR_CHIP, 0x1611, 3), Usb2Write(32, 0), Usb2Write(79, 40), Usb2Write(255, 0x1611),
    Usb2SkipUnless(USB2_VAR_CHIP, 0x1621, 3), Usb2Write(32, 0x2000), Usb2Write(79, 20), Usb2Write(255, 0x1621)});

constexpr auto kCapsD = std::to_array<USB2STEP>({Usb2CapsReadOnly(7, 2), Usb2Caps(9, 0x797), Usb2Caps(255, 0x1801)});

// The sixteen writes of chip version 0x1801, revision 7: each register made
// writable just before its write, 10 ms after it.
constexpr std::array<uint16_t, 32> kRevision7{39, 11,  62, 64,   63, 4,  64, 7,  66, 5,  67, 1,  68, 515,  76, 16,
                                              78, 0x2020, 79, 20, 81, 7, 83, 7, 89, 7, 90, 4, 92, 1872, 127, 0xFF00};
constexpr std::array<USB2STEP, 36> MakeVersionBlockD()
{
    std::array<USB2STEP, 36> steps{};
    steps[0] = Usb2Read(USB2_VAR_CHIP, 0);
    steps[1] = Usb2Read(USB2_VAR_REVISION, 253, 5, 0x3F);
    steps[2] = Usb2SkipUnless(USB2_VAR_CHIP, 0x1801, 33);
    steps[3] = Usb2SkipUnless(USB2_VAR_REVISION, 7, 32);
    for (size_t i = 0; i < 16; ++i) {
        steps[4 + 2 * i] = Usb2CapsWritable(kRevision7[2 * i]);
        steps[5 + 2 * i] = Usb2Write(kRevision7[2 * i], kRevision7[2 * i + 1], 10);
    }
    return steps;
}
constexpr auto kGainsD = std::to_array<USB2STEP>({Usb2Write(43, 14, 10), Usb2Write(44, 14, 10), Usb2Write(45, 14, 10),
                                          Usb2Write(46, 14, 10), Usb2Write(53, 14, 10)});

constexpr auto kProgrammeK = std::to_array<USB2STEP>(
    {Usb2Read(USB2_VAR_CHIP, 0), Usb2Read(USB2_VAR_RAW, 253), Usb2Read(USB2_VAR_REVISION, 253, 5, 0x3F)});

constexpr auto kProgrammeA = Usb2Steps(kResetPulse, kCapsA, kWritesA);
constexpr auto kProgrammeB = Usb2Steps(kProgrammeReset, std::to_array<USB2STEP>({Usb2CapsFill(0)}), kCapsA, kCapsB);
constexpr auto kProgrammeC = Usb2Steps(kProgrammeReset, kCapsA, kCapsC, kChipWritesC, kWritesA);
constexpr auto kProgrammeCAll =
    Usb2Steps(kProgrammeReset, std::to_array<USB2STEP>({Usb2CapsFill(0x0101)}), kCapsA, kCapsC, kChipWritesC, kWritesA);
constexpr auto kProgrammeD = Usb2Steps(kProgrammeReset, kCapsA, kCapsC, kCapsD, MakeVersionBlockD(), kGainsD);

}  // namespace

std::span<const USB2STEP> Usb2ProgrammeSteps(USB2PROGRAMME programme)
{
    switch (programme) {
    case USB2PROGRAMME::A:
        return kProgrammeA;
    case USB2PROGRAMME::B:
        return kProgrammeB;
    case USB2PROGRAMME::C:
        return kProgrammeC;
    case USB2PROGRAMME::CAll:
        return kProgrammeCAll;
    case USB2PROGRAMME::D:
        return kProgrammeD;
    case USB2PROGRAMME::K:
        return kProgrammeK;
    }
    return {};
}
