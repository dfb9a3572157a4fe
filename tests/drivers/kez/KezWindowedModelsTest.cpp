// The KEZ cameras that crop their own readout window (RP78-KEZ, YN47-KEZ):
// window and binning, the frame cut out of the sensor's rounded window,
// exposure, gain, trigger, mirrors, the 8-bit sensor read and the start-up
// list from its camera data file.
#include "drivers/kez/RadUvaRP78KEZSdk.h"
#include "drivers/kez/RadUvaYN47KEZSdk.h"
#include "tests/drivers/kez/KezTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace zmtest;

namespace {

// Little-endian value over count consecutive registers of one file.
template <class Read>
uint32_t Bytes(Read read, uint32_t first, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= (read(first + i) & 0xFF) << (8 * i);
    return value;
}
template <class Rig>
uint32_t WindowedSensorBytes(const Rig& rig, uint32_t first, int count)
{
    return Bytes([&](uint32_t reg) { return rig.Sensor(reg); }, first, count);
}
template <class Rig>
uint32_t FpgaBytes(const Rig& rig, uint32_t first, int count)
{
    return Bytes([&](uint32_t reg) { return rig.Fpga(reg); }, first, count);
}

template <class Rig>
bool WindowedSentBlock(const Rig& rig, const std::string& block)
{
    const std::vector<std::string> blocks = rig.Blocks();
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

// The sample a simulated frame holds at raw (line, column).
uint16_t Stamp(size_t line, size_t column)
{
    return uint16_t(line * 4099 + column);
}

const std::vector<KEZNAMEDWRITE> kNamedRP78 = {{0x210, 40}, {0x214, 144}, {0x215, 15}, {0x120D, 168}};

}  // namespace

// ---- window ----------------------------------------------------------------------------------------

struct FULLWINDOW {
    uint32_t h, v, f, g, line, minimumFrame;
};

template <class Model>
void ExpectFullWindow(int32_t kind, const FULLWINDOW& c)
{
    SCOPED_TRACE(kind);
    CKezRig<Model> rig(kind);
    const Model& camera = *rig.camera;
    EXPECT_EQ(WindowedSensorBytes(rig, 0x510, 2), c.h);
    EXPECT_EQ(WindowedSensorBytes(rig, 0x512, 2), c.v);
    EXPECT_EQ(WindowedSensorBytes(rig, 0x514, 2), c.f);
    EXPECT_EQ(WindowedSensorBytes(rig, 0x516, 2), c.g);
    EXPECT_EQ(rig.Sensor(0x500), 3u);
    EXPECT_EQ(WindowedSensorBytes(rig, 0x214, 2), c.line);
    EXPECT_EQ(camera.LineLength(), int32_t(c.line));
    EXPECT_EQ(uint32_t(camera.HeightWord() + camera.Row().frameAdd), c.minimumFrame);
    EXPECT_EQ(rig.Sensor(0x20E), 3u);  // both mirrors off
    EXPECT_EQ(camera.m_ActiveWidth, int32_t(c.f));
    EXPECT_EQ(camera.m_ActiveLines, int32_t(c.g));
    EXPECT_EQ(camera.FrameSizeCopy(), camera.m_TransferSize);
    EXPECT_EQ(FpgaBytes(rig, 0, 4), camera.m_TransferSize);
}

// The opening window is the full one, counted from the sensor's far corner;
// the line length follows the width; mirrors end both off.
TEST(KezWindowedModels, FullWindowIsCountedFromTheFarCorner)
{
    ExpectFullWindow<CRadUvaRP78KEZSdk>(91, {8, 4, 2448, 2048, 4368, 2367});
    ExpectFullWindow<CRadUvaYN47KEZSdk>(92, {8, 8, 2048, 1536, 3384, 1535 + 281});
}

// Binning: the sensor sends its whole binned frame; the window is the
// active part of it.
TEST(KezWindowedModels, BinnedFullWindowIsTheActivePartOfTheWholeBinnedFrame)
{
    CKezRig<CRadUvaRP78KEZSdk> rig(91);
    ASSERT_EQ(rig.camera->SetROI(0, 0, 2448, 2048, 1), 0);
    EXPECT_EQ(rig.camera->m_RawWidth, 1232);
    EXPECT_EQ(rig.camera->m_OffsetX, 4);
    EXPECT_EQ(rig.camera->m_OffsetY, 2);
    EXPECT_EQ(rig.camera->m_ActiveWidth, 1224);
    EXPECT_EQ(rig.camera->m_ActiveLines, 1024);
    EXPECT_EQ(rig.camera->LineLength(), 2196);
    EXPECT_EQ(WindowedSensorBytes(rig, 0x214, 2), 2196u);
    EXPECT_EQ(rig.Sensor(0x20D), 0x11u);
    EXPECT_EQ(rig.Sensor(0x500), 0u);
    rig.camera->SetExposureTime(0);
    EXPECT_EQ(WindowedSensorBytes(rig, 0x210, 3), 1348u);  // the minimum frame length
}

TEST(KezWindowedModels, RefusedWindowsSendNothing)
{
    CKezRig<CRadUvaRP78KEZSdk> rig(91);
    rig.Forget();
    for (const auto& w : std::vector<std::array<int32_t, 5>>{
             {-1, 0, 100, 100, 0}, {0, 0, 3, 100, 0}, {0, 0, 100, 2, 0}, {2000, 0, 449, 100, 0},
             {0, 1000, 100, 1049, 0}, {0, 0, 100, 100, 2}}) {
        EXPECT_EQ(rig.camera->SetROI(w[0], w[1], w[2], w[3], w[4]), 1);
    }
    EXPECT_EQ(rig.Sent(), 0u);
    EXPECT_EQ(rig.camera->SetROI(2000, 1000, 448, 1048, 0), 0);
}

// A window whose size is not a multiple of 4: the sensor sends the window
// rounded up, the camera delivers the window asked for.
TEST(KezWindowedModels, AWindowIsCutOutOfTheRoundedFrame)
{
    CKezRig<CRadUvaRP78KEZSdk> rig(91);
    rig.camera->SetTransfer16Bit(1);
    rig.sim.device->SetFramePainter([](uint32_t, std::vector<uint8_t>& frame, bool) {
        for (size_t i = 0; i + 1 < frame.size(); i += 2) {
            const uint16_t sample = Stamp(i / 2 / 1004, i / 2 % 1004);
            std::memcpy(&frame[i], &sample, 2);
        }
    });
    ASSERT_EQ(rig.camera->SetROI(0, 0, 1001, 1001, 0), 0);
    EXPECT_EQ(WindowedSensorBytes(rig, 0x514, 2), 1004u);
    EXPECT_EQ(WindowedSensorBytes(rig, 0x516, 2), 1004u);
    EXPECT_EQ(rig.camera->m_RawWidth, 1004);
    ASSERT_EQ(rig.camera->Snapshot(), 0);
    std::vector<uint16_t> image(1001 * 1001 + 1, 0xBEEF);
    ASSERT_EQ(rig.camera->GetImage(image.data(), 0, 0, 1), 0);
    for (size_t line = 0; line < 1001; ++line) {
        for (size_t column = 0; column < 1001; ++column)
            ASSERT_EQ(image[line * 1001 + column], Stamp(line, column)) << line << ", " << column;
    }
    EXPECT_EQ(image.back(), 0xBEEF);
}

// ---- exposure, gain, trigger, mirrors ---------------------------------------------------------------

TEST(KezWindowedModels, ExposureSetsTheFpgaDurationShutterAndFrameLength)
{
    struct CASE {
        uint32_t lines, duration, shutter, frame;
    } const cases[] = {
        {2048, 6023330, 319, 2367},
        {3000, 8823555, 10, 3000},  // longer than the frame
        {0, 1792, 2367, 2367},      // the floor
        {1, 2255, 2366, 2367},
    };
    CKezRig<CRadUvaRP78KEZSdk> rig(91);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(rig.camera->SetExposureTime(c.lines), 1);
        EXPECT_EQ(FpgaBytes(rig, 20, 4), c.duration);
        EXPECT_EQ(WindowedSensorBytes(rig, 0x28D, 3), c.shutter);
        EXPECT_EQ(WindowedSensorBytes(rig, 0x210, 3), c.frame);
        EXPECT_EQ(rig.camera->GetExposureTime(), c.lines);
    }
}

TEST(KezWindowedModels, GainTriggerAndClock)
{
    CKezRig<CRadUvaRP78KEZSdk> rig(91);
    EXPECT_EQ(rig.camera->SetGlobalGain(300), 1);
    EXPECT_EQ(rig.Sensor(0x404), 44u);
    EXPECT_EQ(rig.Sensor(0x405), 1u);
    EXPECT_EQ(rig.camera->GetGlobalGain(), 300u);

    EXPECT_EQ(rig.camera->SetExtTrigger(1, 0), 1);  // the option is ignored
    EXPECT_EQ(rig.Sensor(0x20B), 1u);
    EXPECT_EQ(rig.Sensor(0x208), 0u);
    EXPECT_EQ(rig.Fpga(11), 17u);
    EXPECT_EQ(rig.camera->m_TriggerMode, 1);
    // The trigger register cannot be written: FPGA and flag stay.
    rig.sim.device->SetFault(0, SIMUSB2_STALL, 1, 1);
    EXPECT_EQ(rig.camera->SetExtTrigger(0, 1), 0);
    EXPECT_EQ(rig.Fpga(11), 17u);
    EXPECT_EQ(rig.camera->m_TriggerMode, 1);

    rig.Forget();
    int32_t mode = 7;
    EXPECT_EQ(rig.camera->SetPixelClockMode(2), 1);
    EXPECT_EQ(rig.camera->GetPixelClockMode(&mode), 1);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(rig.Sent(), 0u);
}

TEST(KezWindowedModels, MirrorsWriteBothBitsAndKeepTheirFlagsWhenTheWriteFails)
{
    CKezRig<CRadUvaRP78KEZSdk> rig(91);
    EXPECT_EQ(rig.Sensor(0x20E), 3u);
    EXPECT_EQ(rig.camera->SetMirrorH(1), 0);
    EXPECT_EQ(rig.Sensor(0x20E), 1u);
    EXPECT_EQ(rig.camera->SetMirrorV(1), 0);
    EXPECT_EQ(rig.Sensor(0x20E), 0u);
    rig.sim.device->SetFault(0, SIMUSB2_STALL, 1);
    EXPECT_EQ(rig.camera->SetMirrorH(0), -1);
    EXPECT_EQ(rig.camera->m_MirrorH, 1);
    EXPECT_EQ(rig.Sensor(0x20E), 0u);
    EXPECT_EQ(rig.camera->SetMirrorV(0), 0);
    EXPECT_EQ(rig.Sensor(0x20E), 1u);
}

// The 8-bit read: {12, hi, lo}, 6 ms before and after its reply; a failed
// exchange answers 0 with value 0, not the command byte.
TEST(KezWindowedModels, SensorReadWaitsAndAFailedReadAnswersZero)
{
    CKezRig<CRadUvaRP78KEZSdk> rig(91);
    rig.camera->SetGlobalGain(0x134);
    rig.Forget();
    EXPECT_EQ(rig.camera->GetGlobalGain(), 0x134u);
    EXPECT_EQ(rig.Lines(), (std::vector<std::string>{"+0 0C 04 04", "+12 0C 04 05"}));
    rig.sim.device->SetFault(1, SIMUSB2_STALL);
    uint32_t value = 99;
    EXPECT_EQ(rig.camera->ReadSensorRegister(0x404, &value), 0);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(rig.camera->GetGlobalGain(), 0u);
}

// ---- start-up list ------------------------------------------------------------------------------

TEST(KezWindowedModels, StartupListComesFromTheDataFileOrIsLeftOut)
{
    {
        CKezRig<CRadUvaRP78KEZSdk> rig(91, 0, false);
        rig.data.Write("RP78-KEZ-startup.txt", WindowedStartupText(199, kNamedRP78));
        rig.Build();
        const std::vector<std::string> blocks = rig.Blocks();
        const auto first = std::find(blocks.begin(), blocks.end(), "0E 20 01");
        ASSERT_NE(first, blocks.end());
        ASSERT_GT(blocks.end() - first, 201);
        EXPECT_EQ(first[1], "0E 60 01");
        EXPECT_EQ(first[2], "04 02 10 28");
        EXPECT_EQ(first[6], "04 03 04 04");
        EXPECT_EQ(first[200], "04 03 C6 C6");
        EXPECT_EQ(first[201], "04 02 89 16");
        EXPECT_EQ(rig.Sensor(0x3C6), 0xC6u);
        EXPECT_EQ(rig.Sensor(0x200), 0u);  // out of standby
        EXPECT_EQ(rig.Sensor(0x2AE), 0u);

    }

    // A file that contradicts a named write, has too few rows, or writes
    // outside the sensor's list: the list is left out, the rest of the
    // start-up is sent.
    std::vector<KEZNAMEDWRITE> wrong = kNamedRP78;
    wrong[1].value = 145;
    for (const std::string& text :
         {WindowedStartupText(199, wrong), WindowedStartupText(198, kNamedRP78), WindowedStartupText(199, kNamedRP78, 0x129F)}) {
        CKezRig<CRadUvaRP78KEZSdk> bad(91, 0, false);
        bad.data.Write("RP78-KEZ-startup.txt", text);
        bad.Build();
        EXPECT_FALSE(WindowedSentBlock(bad, "04 03 C6 C6"));
        EXPECT_FALSE(WindowedSentBlock(bad, "04 02 10 28"));
        EXPECT_TRUE(WindowedSentBlock(bad, "04 02 89 16"));
        EXPECT_TRUE(WindowedSentBlock(bad, "04 02 AE"));
    }
}

TEST(KezWindowedModels, OpenOfAUnitThatIsNotThereFails)
{
    CKezRig<CRadUvaRP78KEZSdk> rig(91);
    rig.sim.device->Unplug();
    EXPECT_EQ(rig.camera->Open(0), 19);
    EXPECT_EQ(rig.camera->Open(9), 22);
}
