// The conversion of USB2 camera frames to 24-bit colour: grey, the demosaic
// of each colour phase, the white balance and the converter boxes' matrices.
#include "tests/support/Usb2BareCamera.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace zmtest {
namespace {

using Bgr = std::array<uint8_t, 3>;

// 0 green, 1 red, 2 blue at (line, column) of a phase, as the camera's
// mosaic table has it.
int ColourAt(int phase, int line, int column)
{
    static const int kTable[4][2][2] = {{{0, 1}, {2, 0}}, {{2, 0}, {0, 1}}, {{1, 0}, {0, 2}}, {{0, 2}, {1, 0}}};
    // The lowest bits repeat the 2 x 2 cell over the whole frame: phase 2 at (4, 3) reads
    // kTable[2][0][1], which is 0, green.
    return kTable[phase][line & 1][column & 1];
}

// A camera whose active area is the whole w x h frame.
struct CFrameRig {
    CFrameRig(int32_t width, int32_t height, int32_t depth16 = 0) : camera("ZA12")
    {
        // EXPECT and not ASSERT, because a failing ASSERT returns from its function and does not
        // compile in a constructor. Raw and active width are equal and both offsets are 0, so a
        // pixel has the same index in the frame as in the picture.
        EXPECT_EQ(camera.SetGeometry(width, 0, width, height, 0, height, 2), 0);
        camera.m_Transfer16Bit = depth16;
        // Two bytes for each sample of the rounded transfer, so one size serves both 8-bit and
        // 16-bit frames.
        frame.assign(size_t(camera.m_TransferSize) * 2, 0);
        // 0xAB marks bytes that no conversion has written; the tests look for it where the output
        // must stay untouched.
        out.assign(size_t(width) * height * 3, 0xAB);
    }
    Bgr At(int line, int column) const
    {
        // Pixels are stored blue, green, red: (2, 2) of a 6-wide picture begins at (2 x 6 + 2) x 3
        // = 42, so its red, element 2, is byte 44.
        const size_t at = (size_t(line) * size_t(camera.m_ActiveWidth) + size_t(column)) * 3;
        return {out[at], out[at + 1], out[at + 2]};
    }
    int32_t Convert(int32_t color, int32_t autoWhite = 0)
    {
        return camera.ConvertRoiToRgb24(out.data(), frame.data(), color, autoWhite);
    }

    CUsb2BareCamera camera;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> out;
};

TEST(Usb2Demosaic, EachPhaseGivesItsColoursOnlyInsideTheTwoLineBorder)
{
    const uint8_t kLevel[3] = {100, 200, 40};  // green, red, blue
    for (int32_t phase = 0; phase < 4; ++phase) {
        // A new rig for each phase puts the 0xAB marks back, so a centre pixel left over from the
        // phase before cannot pass.
        CFrameRig rig(6, 6);
        rig.camera.m_BayerPhase = phase;
        for (int line = 0; line < 6; ++line)
            for (int column = 0; column < 6; ++column)
                rig.frame[size_t(line) * 6 + size_t(column)] = kLevel[ColourAt(phase, line, column)];
        ASSERT_EQ(rig.Convert(1), 0);
        for (int line = 0; line < 6; ++line) {
            for (int column = 0; column < 6; ++column) {
                // Two lines and two columns on each side stay unwritten, which leaves four pixels
                // of a 6 x 6 picture.
                const bool centre = line >= 2 && line <= 3 && column >= 2 && column <= 3;
                const Bgr expected = centre ? Bgr{40, 100, 200} : Bgr{0xAB, 0xAB, 0xAB};
                EXPECT_EQ(rig.At(line, column), expected)
                    << "phase " << phase << " at " << line << "," << column;
            }
        }
    }
}

TEST(Usb2Demosaic, RedIsWeighedNineThreeThreeOneAroundTheCellCentre)
{
    // Phase 2: red at even lines and columns, valued 10 x line + column;
    // pixel (2, 2): 9 x 22 + 3 x 2 + 3 x 20 + 0 = 264, (264 x 128) >> 11 = 16.
    // The simple mode takes the red of the cell two up and left: pixel (2, 2)
    // the red at (0, 0), 0; pixel (3, 3) the red at (2, 2), 22.
    CFrameRig rig(6, 6);
    rig.camera.m_BayerPhase = 2;
    for (int line = 0; line < 6; line += 2)
        for (int column = 0; column < 6; column += 2)
            rig.frame[size_t(line) * 6 + size_t(column)] = uint8_t(10 * line + column);
    ASSERT_EQ(rig.Convert(1), 0);
    EXPECT_EQ(rig.At(2, 2)[2], 16);
    // Pixel (2, 2) still holds 16 from the first conversion, so the 0 expected next also shows
    // that this one wrote it.
    rig.camera.m_ReadoutMode = 1;
    ASSERT_EQ(rig.Convert(1), 0);
    EXPECT_EQ(rig.At(2, 2)[2], 0);
    EXPECT_EQ(rig.At(3, 3)[2], 22);
}

TEST(Usb2Demosaic, ConstantScenesAndGainsGiveTheirLevels)
{
    CFrameRig flat(8, 8);
    std::fill(flat.frame.begin(), flat.frame.end(), 100);
    flat.Convert(1);
    // The weights add up to 16 and a gain of 1 is the factor 128, so (1600 x 128) >> 11 gives 100
    // back. A constant frame looks the same in each phase, so none is set here.
    EXPECT_EQ(flat.At(3, 4), (Bgr{100, 100, 100}));
    flat.camera.m_GainRed = 1.5;  // fr 192: (1600 x 192) >> 11
    flat.Convert(1);
    EXPECT_EQ(flat.At(3, 4), (Bgr{100, 100, 150}));

    CFrameRig wide(8, 8, 1);
    // Low byte first, each sample is 0x03FF = 1023, the largest 10-bit value; its upper 8 bits are
    // 255.
    for (size_t i = 0; i < wide.frame.size(); i += 2) {
        wide.frame[i] = 0xFF;
        wide.frame[i + 1] = 0x03;
    }
    wide.Convert(1);
    EXPECT_EQ(wide.At(4, 3), (Bgr{255, 255, 255}));
    wide.Convert(0);  // grey takes the upper 8 bits
    // Pixel (0, 0) lies in the border that the demosaic leaves alone, so 255 here shows that the
    // grey conversion fills the border too.
    EXPECT_EQ(wide.At(0, 0), (Bgr{255, 255, 255}));
}

TEST(Usb2WhiteBalance, FactorsAreTheGreenMeanOverEachColoursMean)
{
    CFrameRig rig(8, 8);
    rig.camera.m_BayerPhase = 0;
    const uint8_t kLevel[3] = {120, 60, 80};
    for (int line = 0; line < 8; ++line)
        for (int column = 0; column < 8; ++column)
            rig.frame[size_t(line) * 8 + size_t(column)] = kLevel[ColourAt(0, line, column)];
    // The gains are 120 / 60 = 2 for red and 120 / 80 = 1.5 for blue. They are stored in the
    // camera and already used by this same call, which is why all three colours come out at 120
    // below.
    rig.Convert(1, 1);
    EXPECT_DOUBLE_EQ(rig.camera.m_GainRed, 2.0);
    EXPECT_DOUBLE_EQ(rig.camera.m_GainBlue, 1.5);
    EXPECT_EQ(rig.At(4, 4), (Bgr{120, 120, 120}));

    // A dark red class keeps the gains found before.
    for (int line = 0; line < 8; ++line)
        for (int column = 0; column < 8; ++column)
            if (ColourAt(0, line, column) == 1)
                rig.frame[size_t(line) * 8 + size_t(column)] = 0;
    // The red mean is now 0 and gives no finite factor, so m_GainRed has to stay at 2. Green and
    // blue have not changed, so 1.5 is also what a new calculation would give for blue.
    rig.Convert(1, 1);
    EXPECT_DOUBLE_EQ(rig.camera.m_GainRed, 2.0);
    EXPECT_DOUBLE_EQ(rig.camera.m_GainBlue, 1.5);
}

TEST(Usb2Convert, RefusedRegionsAndMissingBuffersWriteNothing)
{
    CFrameRig rig(8, 8);
    // The corners are inclusive: columns 0 to 8 are nine, one more than the raw line has.
    const int32_t outside[4] = {0, 0, 8, 7};
    EXPECT_EQ(rig.camera.ConvertRoiToRgb24Ex(rig.out.data(), rig.frame.data(), 1, 0, outside), 5);
    EXPECT_EQ(rig.camera.ConvertRegionToRgb(rig.out.data(), rig.frame.data(), 1, 0, outside), 5);
    // A missing buffer answers 14, whether it is the output or the frame.
    EXPECT_EQ(rig.camera.ConvertRoiToRgb24(nullptr, rig.frame.data(), 1, 0), 14);
    EXPECT_EQ(rig.camera.ConvertToRgb(rig.out.data(), nullptr, 1, 0), 14);
    EXPECT_EQ(rig.At(0, 0), (Bgr{0xAB, 0xAB, 0xAB}));
}

TEST(Usb2Convert, LumaChromaWordsGoThroughEachMatrix)
{
    struct CASE {
        uint8_t luma;
        int32_t interlaced;
        Bgr expected;
    } const cases[] = {{16, 0, {0, 0, 0}}, {16, 1, {16, 16, 16}}, {235, 0, {254, 254, 254}}};
    for (const CASE& c : cases) {
        CUsb2BareCamera camera("ZA12");
        // Set before SetGeometry, which counts the lines of both fields when this is on;
        // m_ActiveLines then sizes the output below. The flag also chooses the matrix: luma 16
        // becomes 0 without it and stays 16 with it.
        camera.m_Interlaced = c.interlaced;
        ASSERT_EQ(camera.SetGeometry(4, 0, 4, 4, 0, 2, 2), 0);
        camera.m_Transfer16Bit = 1;
        std::vector<uint8_t> frame(size_t(camera.m_TransferSize) * 2);
        for (size_t i = 0; i < frame.size(); i += 2) {
            frame[i] = c.luma;
            // Chroma 128 is neutral, so only the luma counts and the pixels are grey: 1.164 x (235
            // - 16) = 254.9, cut to 254.
            frame[i + 1] = 128;
        }
        std::vector<uint8_t> out(size_t(camera.m_ActiveLines) * 4 * 3);
        ASSERT_EQ(camera.ConvertToRgb(out.data(), frame.data(), 1, 0), 0);
        EXPECT_EQ((Bgr{out[3], out[4], out[5]}), c.expected) << int(c.luma) << " " << c.interlaced;
    }
}

TEST(Usb2Convert, AnOddRegionsLastPixelHasNeutralChromaAndNothingOutsideIsRead)
{
    CUsb2BareCamera camera("ZA12");
    ASSERT_EQ(camera.SetGeometry(4, 0, 4, 1, 0, 1, 2), 0);
    camera.m_Transfer16Bit = 1;
    std::vector<uint8_t> frame(size_t(camera.m_TransferSize) * 2, 0);
    const uint8_t words[8] = {100, 228, 100, 28, 100, 228, 100, 28};  // V +100, U -100
    std::copy(words, words + 8, frame.begin());
    std::vector<uint8_t> out(3 * 3);
    // Columns 0 to 2 are three pixels: one whole pair and a single one, whose partner in column 3
    // lies outside the region and may not lend its chroma.
    const int32_t region[4] = {0, 0, 2, 0};
    ASSERT_EQ(camera.ConvertRegionToRgb(out.data(), frame.data(), 1, 0, region), 0);
    // Without chroma only the luma is left: 1.164 x (100 - 16) = 97.8, cut to 97.
    const uint8_t grey = uint8_t(1.164 * 84);
    EXPECT_EQ((Bgr{out[6], out[7], out[8]}), (Bgr{grey, grey, grey}));
    EXPECT_NE(out[2], grey);  // the first pair has its chroma
}

}  // namespace
}  // namespace zmtest
