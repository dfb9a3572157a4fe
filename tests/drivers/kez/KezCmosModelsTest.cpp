// The KEZ-board CMOS models: Open transcripts against golden files, windows,
// exposure, gain, mirrors, triggers, the verified write, the programmes from
// camera data files.
#include "drivers/kez/RadUvaHN78KEZSdk.h"
#include "drivers/kez/RadUvaKP59KEZSdk.h"
#include "drivers/kez/RadUvaNP47KEZSdk.h"
#include "drivers/kez/RadUvaQH28KEZSdk.h"
#include "drivers/kez/RadUvaQH32KEZSdk.h"
#include "drivers/kez/RadUvaQK24KEZSdk.h"
#include "drivers/kez/RadUvaQP32KEZSdk.h"
#include "drivers/kez/RadUvaRK64KEZSdk.h"
#include "drivers/kez/RadUvaYH26KEZSdk.h"
#include "drivers/kez/RadUvaYH48KEZSdk.h"
#include "tests/drivers/kez/KezTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zmtest;

namespace {

// Whether a block of these bytes was sent.
template <class Rig>
bool SentBlock(const Rig& rig, const std::string& block)
{
    // The whole text of a block is compared, so a block that only starts with these bytes, or
    // holds them further on, does not count as sent.
    const std::vector<std::string> blocks = rig.Blocks();
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

// A model whose buffers cannot be had.
class CNoMemoryQK24 : public CRadUvaQK24KEZSdk {
public:
    // False while the rig is built, so that the camera opens with real buffers; the test sets it
    // afterwards to make a later window change run out of memory.
    bool refuse = false;

protected:
    // Overriding the allocation itself lets the model's own window code meet the null buffer, with
    // no need to exhaust the memory of the test run.
    FRAMEBUFFER AllocateBuffer(uint64_t bytes) override
    {
        return refuse ? nullptr : CRadUvaQK24KEZSdk::AllocateBuffer(bytes);
    }
};

}  // namespace

// ---- Open, as sent -----------------------------------------------------------------------------

TEST(KezCmosModels, YH48OpensByItsChipVersion)
{
    // Each version gets a rig of its own, because the version has to be in the simulated chip
    // before the camera opens. Version 0x1311, for one, is compared with the golden file
    // YH48-KEZ-open-1311.
    for (const uint32_t version : {0x1300u, 0x1310u, 0x1311u, 0x1313u, 0x1324u, 0x1000u}) {
        CKezRig<CRadUvaYH48KEZSdk> rig(75, version);
        char name[32];
        std::snprintf(name, sizeof name, "YH48-KEZ-open-%04X", version);
        ExpectGolden(name, rig.Lines());
    }
}

// Building a rig opens its camera, so the transcript is complete as soon as the constructor
// returns. Each rig lives in its own block and is gone before the next model's is made.
TEST(KezCmosModels, OpenTranscriptsMatchTheirGoldenFiles)
{
    {
        CKezRig<CRadUvaHN78KEZSdk> rig(76);
        ExpectGolden("HN78-KEZ-open", rig.Lines());
    }
    {
        CKezRig<CRadUvaNP47KEZSdk> rig(79);
        ExpectGolden("NP47-KEZ-open", rig.Lines());
    }
    {
        CKezRig<CRadUvaQH32KEZSdk> rig(80);
        ExpectGolden("QH32-KEZ-open", rig.Lines());
    }
    {
        CKezRig<CRadUvaQP32KEZSdk> rig(81);
        ExpectGolden("QP32-KEZ-open", rig.Lines());
    }
    {
        CKezRig<CRadUvaRK64KEZSdk> rig(82);
        ExpectGolden("RK64-KEZ-open", rig.Lines());
    }
    {
        CKezRig<CRadUvaQK24KEZSdk> rig(78);
        ExpectGolden("QK24-KEZ-open", rig.Lines());
    }
    {
        CKezRig<CRadUvaKP59KEZSdk> rig(77);
        ExpectGolden("KP59-KEZ-open", rig.Lines());
    }
}

// QH28-KEZ opens nothing when built; its Open sends the sequencer from the
// data file.
TEST(KezCmosModels, QH28OpensWithItsSequencerFile)
{
    CKezRig<CRadUvaQH28KEZSdk> rig(83);
    // Nothing has been sent yet, which leaves time to write the data file before the explicit Open
    // below looks for it.
    EXPECT_EQ(rig.Sent(), 0u);
    rig.data.Write("QH28-KEZ-sequencer.txt", QH28SequencerText());
    EXPECT_EQ(rig.camera->Open(0), 0);
    ExpectGolden("QH28-KEZ-open", rig.Lines());
    // These registers are read from the simulated sensor and not from the transcript, so they show
    // that words of the file arrived under the right addresses.
    EXPECT_EQ(rig.Sensor(0x3D00), 0x439u);
    EXPECT_EQ(rig.Sensor(0x3D08), 0x4004u);
    EXPECT_EQ(rig.Sensor(0x3E4C), 0x8070u);
}

// A data file that fails a check: the sequencer (with its start word) is
// not sent, the rest of Open is.
TEST(KezCmosModels, ABadSequencerFileLeavesOutOnlyTheSequencer)
{
    // Steps 0 to 133, each with the right name and word: one short of the 135 the sequencer needs,
    // so only the row count can refuse this file.
    CameraDataRows rows;
    for (size_t i = 0; i < 134; ++i)
        rows.push_back({KezWordByStep(i), KezTestWord(i)});
    std::string badCrc = YH26SequencerText();
    // The last character but one is always changed: a '0' becomes '1' and anything else becomes
    // '0'. The rows before it stay as they were, so only the checksum disagrees.
    badCrc[badCrc.size() - 2] = badCrc[badCrc.size() - 2] == '0' ? '1' : '0';
    // An empty text stands for the case without a file, since the loop below then writes none.
    const std::pair<const char*, std::string> files[] = {
        {"changed given word", CameraDataText({{"step0", 0x3227}, {"step1", 0x0102}})},
        {"bad crc", badCrc},
        {"missing row", CameraDataText(rows)},
        {"no file", ""},
    };
    for (const auto& [what, text] : files) {
        // Built only after the file is in place, because the build opens the camera and it is that
        // first Open which is being checked.
        CKezRig<CRadUvaYH26KEZSdk> rig(84, 0, false);
        if (!text.empty())
            rig.data.Write("YH26-KEZ-sequencer.txt", text);
        rig.Build();
        // Both registers must be untouched: a file is refused as a whole, before its first word
        // goes out, so the sensor is never left with half a sequence.
        EXPECT_EQ(rig.sim.behaviour->WritesSeen(0x3088), 0) << what;
        EXPECT_EQ(rig.sim.behaviour->WritesSeen(0x3086), 0) << what;
        // One sensor write in the 04 form: address 0x301E, value 0x0050.
        EXPECT_TRUE(SentBlock(rig, "04 30 1E 00 50")) << what;  // the rest of the programme
        EXPECT_EQ(rig.Sensor(0x300A), 990u) << what;            // and the full window
    }
}

// The camera object remembers the unit it last programmed. Opening that unit again resets it but
// does not send the sequencer, while moving to another unit and back sends it once more.
TEST(KezCmosModels, YH26RunsItsProgrammeOncePerUnit)
{
    CKezRig<CRadUvaYH26KEZSdk> rig(84, 0, false);
    rig.data.Write("YH26-KEZ-sequencer.txt", YH26SequencerText());
    // The second unit joins the bus before the build and has its own behaviour object, so the
    // writes of the two units are counted apart.
    auto second = AddSimKezCamera(rig.usb, SimKezProfile(84), 1);
    rig.Build();
    EXPECT_EQ(rig.sim.behaviour->WritesSeen(0x3086), 135);
    // All 135 words go to this one address, so the register ends up holding just the last of them.
    EXPECT_EQ(rig.Sensor(0x3086), 0x2C00u);
    ExpectGolden("YH26-KEZ-open", rig.Lines());
    // The reset count tells a real second Open from one that returned early: it must rise by one
    // while the number of sequencer writes stays at 135.
    const int32_t resets = rig.sim.device->m_Resets;
    EXPECT_EQ(rig.camera->Open(0), 0);
    EXPECT_EQ(rig.sim.behaviour->WritesSeen(0x3086), 135);
    EXPECT_EQ(rig.sim.device->m_Resets, resets + 1);
    EXPECT_EQ(rig.camera->Open(1), 0);
    EXPECT_EQ(second.behaviour->WritesSeen(0x3086), 135);
    // Unit 1 was programmed in between, so unit 0 counts as new again: 135 and another 135 make
    // 270.
    EXPECT_EQ(rig.camera->Open(0), 0);
    EXPECT_EQ(rig.sim.behaviour->WritesSeen(0x3086), 270);
}

// A missing or refused sequencer does not make Open fail. ProgrammeDone stays 0, and that is why
// the next Open looks at the file again.
TEST(KezCmosModels, YH26WithoutItsSequencerStillOpensAndTriesAgain)
{
    CKezRig<CRadUvaYH26KEZSdk> rig(84);
    EXPECT_EQ(rig.sim.behaviour->WritesSeen(0x3086), 0);
    EXPECT_EQ(rig.sim.behaviour->WritesSeen(0x3088), 0);
    // Bit 2 is already part of 0x10DC; it is the bit that TriggersOfTheModels finds cleared once
    // the trigger is on. The mask limits the check to the register's 16 bits.
    EXPECT_EQ(rig.Sensor(0x301A) & 0xFFFF, 0x10DCu | 4u);  // trigger off after the programme's end
    EXPECT_EQ(rig.camera->ProgrammeDone(), 0);
    // Word pairs out of place: refused as well.
    std::vector<KEZGIVENWORD> noPairs(kYH26Given.begin(), kYH26Given.begin() + 5);
    // All 135 rows are there, but only the first five given words are kept, so the count alone
    // does not get the file accepted.
    rig.data.Write("YH26-KEZ-sequencer.txt", KezTestSequencerText(135, noPairs, &KezWordByStep, &KezTestWord));
    EXPECT_EQ(rig.camera->Open(0), 0);
    EXPECT_EQ(rig.sim.behaviour->WritesSeen(0x3086), 0);
    // The good file replaces the bad one under the same name. The same camera object takes it at
    // its next Open, so a refusal is not remembered.
    rig.data.Write("YH26-KEZ-sequencer.txt", YH26SequencerText());
    EXPECT_EQ(rig.camera->Open(0), 0);
    EXPECT_EQ(rig.sim.behaviour->WritesSeen(0x3086), 135);
    EXPECT_EQ(rig.camera->ProgrammeDone(), 1);
}

// ---- windows ------------------------------------------------------------------------------------

TEST(KezCmosModels, YH48Window)
{
    CKezRig<CRadUvaYH48KEZSdk> rig(75);
    // Drops what the opening sent, so that Sent and Blocks speak only of the calls that follow.
    rig.Forget();
    EXPECT_EQ(rig.camera->SetROI(0, 0, 752, 480, 0), 0);
    EXPECT_EQ(rig.Sensor(5), 64u);
    EXPECT_EQ(rig.Sensor(1), 1u);
    EXPECT_EQ(rig.Sensor(2), 4u);
    EXPECT_EQ(rig.Sensor(3), 480u);
    EXPECT_EQ(rig.Sensor(4), 752u);
    // The members keep the caller's position, although registers 1 and 2 hold 1 and 4 for the same
    // corner.
    EXPECT_EQ(rig.camera->m_RoiX, 0);
    EXPECT_EQ(rig.camera->m_RoiY, 0);
    rig.Forget();
    // 100 + 653 is 753, one column beyond the 752 of the sensor. This window and the unknown mode
    // 4 are both refused before any register is written.
    EXPECT_EQ(rig.camera->SetROI(100, 0, 653, 480, 0), 1);
    EXPECT_EQ(rig.camera->SetROI(0, 0, 752, 480, 4), 1);
    EXPECT_EQ(rig.Sent(), 0u);
    // Mode 1 halves the picture: 200 columns give an active width of 100, and the blanking in
    // register 5 is worked out from that halved width.
    EXPECT_EQ(rig.camera->SetROI(8, 0, 200, 100, 1), 0);
    EXPECT_EQ(rig.Sensor(13) & 0xF, 5u);
    EXPECT_EQ(rig.Sensor(114), 0u);
    // 663 - 100 is 563, and clearing the two lowest bits brings it down to 560, a multiple of
    // four.
    EXPECT_EQ(rig.Sensor(5), uint32_t((663 - 100) & 0xFFFC));
    EXPECT_EQ(rig.camera->m_ActiveWidth, 100);
}

// The window is given in unbinned pixels, while the output width in 0x34C is the binned one: 4608
// / 4 = 1152 in mode 2.
TEST(KezCmosModels, QH28WindowInModeTwo)
{
    CKezRig<CRadUvaQH28KEZSdk> rig(83);
    // Building this model opens nothing, so the unit must be chosen by hand before a window can be
    // sent. SelectDevice does that without a run of Open and its sequencer.
    rig.camera->SelectDevice(0);
    EXPECT_EQ(rig.camera->SetROI(0, 0, 4608, 3288, 2), 0);
    EXPECT_EQ(rig.Sensor(0x34C), 1152u);
    EXPECT_EQ(rig.Sensor(0x342), 2518u);
    EXPECT_EQ(rig.Sensor(0x104), 1u);  // left at 1
    EXPECT_EQ(rig.Sensor(0x301A), 0x10DEu);
}

// The start registers lie eight past the position asked for, 100 + 8 = 108 and 50 + 8 = 58. The
// end registers add the size and eight more, giving 1116 and 866, while the output width stays at
// 1000.
TEST(KezCmosModels, QP32WindowEndsEightPastItsSize)
{
    CKezRig<CRadUvaQP32KEZSdk> rig(81, 0, false);
    rig.BuildOffBus();
    EXPECT_EQ(rig.camera->SetROI(100, 50, 1000, 800, 5), 0);
    EXPECT_EQ(rig.Sensor(0x344), 108u);
    EXPECT_EQ(rig.Sensor(0x348), 108u + 1000 + 8);  // kept as the camera has it
    EXPECT_EQ(rig.Sensor(0x34A), 58u + 800 + 8);
    EXPECT_EQ(rig.Sensor(0x34C), 1000u);
    EXPECT_EQ(rig.Sensor(0x342), 2u * 1780);
    EXPECT_EQ(rig.Sensor(0x104), 0u);
}

// Mode 1 makes 640 by 512 of the full window, and the sensor sends one line more, so 513 lines are
// transferred and counted as active. ExtractImage then leaves the last one out.
TEST(KezCmosModels, QK24WindowCarriesALineMoreAndDropsIt)
{
    CKezRig<CRadUvaQK24KEZSdk> rig(78);
    EXPECT_EQ(rig.camera->SetROI(0, 0, 1280, 1024, 1), 0);
    EXPECT_EQ(rig.camera->m_ActiveWidth, 640);
    EXPECT_EQ(rig.camera->m_ActiveLines, 513);
    // 640 * 513 is 328320, and the next multiple of 1024 is 328704. The buffer therefore holds a
    // few bytes after the last line.
    EXPECT_EQ(rig.camera->m_TransferSize, 328704u);
    // FPGA 0 to 3 carry the transfer size with the lowest byte first: 328704 is 0x00050400, hence
    // 00, 04, 05, 00.
    EXPECT_EQ(rig.Fpga(0), 0x00u);
    EXPECT_EQ(rig.Fpga(1), 0x04u);
    EXPECT_EQ(rig.Fpga(2), 0x05u);
    EXPECT_EQ(rig.Fpga(3), 0x00u);
    EXPECT_EQ(rig.camera->FrameSizeCopy(), 328704u);
    EXPECT_EQ(rig.Sensor(32) & 0x18, 0x18u);
    // Low byte in 137, high byte in 138. The height kept here is the unbinned 1024, not the 513
    // lines of the transfer.
    EXPECT_EQ(rig.Fpga(137) | rig.Fpga(138) << 8, 1024u);
    EXPECT_EQ(rig.Fpga(32), 1u);
    // Every line is filled with its own number modulo 256, so a picture shifted by one line can be
    // told from the right one.
    std::vector<uint8_t> frame(640 * 513, 0);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i / 640);
    std::vector<uint8_t> image(640 * 513, 0xEE);
    EXPECT_EQ(rig.camera->ExtractImage(image.data(), frame.data()), 0);
    EXPECT_EQ(image[640 * 511], 511 & 0xFF);  // 512 lines delivered
    EXPECT_EQ(image[640 * 512], 0xEE);
}

// The same window is set twice and timed both times. The difference leaves out the time both calls
// spend alike, so the 800 is the settling after a change alone.
TEST(KezCmosModels, KP59WindowSettlesOnlyWhenItChanged)
{
    CKezRig<CRadUvaKP59KEZSdk> rig(77);
    uint32_t start = rig.clock.Now();
    EXPECT_EQ(rig.camera->SetROI(0, 100, 1280, 200, 0), 0);
    const uint32_t changed = rig.clock.Now() - start;
    // The start is counted from the far edge: 1024 - 200 - 100 = 724, which m_RoiY keeps, and
    // register 18 holds six more.
    EXPECT_EQ(rig.Sensor(18), 730u);
    EXPECT_EQ(rig.Sensor(19), 200u);
    EXPECT_EQ(rig.Sensor(20), 6u);
    EXPECT_EQ(rig.Sensor(21), 1280u);
    EXPECT_EQ(rig.camera->m_RoiY, 724);
    // The camera's own copy must agree with the sensor, or the next call could not tell an
    // unchanged window from a new one.
    EXPECT_EQ(rig.camera->Shadow(18), 730u);
    start = rig.clock.Now();
    EXPECT_EQ(rig.camera->SetROI(0, 100, 1280, 200, 0), 0);
    const uint32_t same = rig.clock.Now() - start;
    EXPECT_EQ(changed - same, 800u);
    EXPECT_EQ(rig.camera->m_CaptureAlternate.load(), 0);
    EXPECT_EQ(rig.camera->SetROI(0, 0, 1280, 1024, 2), 1);
}

// The sensor bins, so its window registers stay in unbinned pixels and name the last row and
// column, 960 - 1 and 1280 - 1. Only the active size is halved, to 640 by 480.
TEST(KezCmosModels, YH26WindowBinsInTheSensor)
{
    CKezRig<CRadUvaYH26KEZSdk> rig(84);
    EXPECT_EQ(rig.camera->SetROI(0, 0, 1280, 960, 1), 0);
    EXPECT_EQ(rig.Sensor(0x3032) & 3, 2u);
    EXPECT_EQ(rig.camera->m_ActiveWidth, 640);
    EXPECT_EQ(rig.camera->m_ActiveLines, 480);
    EXPECT_EQ(rig.Sensor(0x3006), 959u);
    EXPECT_EQ(rig.Sensor(0x3008), 1279u);
    EXPECT_EQ(rig.Sensor(0x300A), 990u);
    EXPECT_EQ(rig.Sensor(0x300C), 1388u);
    EXPECT_EQ(rig.Sensor(0x30B0) & 0x80, 0x80u);
}

// The choice of transfer depends on the size of the frame, and the flags for capture and snapshot
// must change together.
TEST(KezCmosModels, AlternateTransferFollowsTheFramesBytes)
{
    {
        CKezRig<CRadUvaQK24KEZSdk> rig(78);
        rig.camera->SetTransfer16Bit(1);
        EXPECT_EQ(rig.camera->SetROI(0, 0, 1280, 1024, 0), 0);
        // 1280 * 1025 lines is 1312000, raised to the next multiple of 1024. The size counts one
        // per pixel even with 16-bit transfer on.
        EXPECT_EQ(rig.camera->m_TransferSize, 1312768u);
        EXPECT_EQ(rig.camera->m_CaptureAlternate.load(), 0);
        EXPECT_EQ(rig.camera->m_SnapshotAlternate, 0);
    }
    CKezRig<CRadUvaQH32KEZSdk> rig(80);
    // The limit lies between these two windows: 2400 * 1280 = 3072000 takes the alternate
    // transfer, 2400 * 1278 = 3067200 does not. The larger comes first, so the second call also
    // shows that both flags are cleared again.
    EXPECT_EQ(rig.camera->SetROI(0, 0, 2400, 1280, 0), 0);
    EXPECT_EQ(rig.camera->m_CaptureAlternate.load(), 1);
    EXPECT_EQ(rig.camera->m_SnapshotAlternate, 1);
    EXPECT_EQ(rig.camera->SetROI(0, 0, 2400, 1278, 0), 0);
    EXPECT_EQ(rig.camera->m_CaptureAlternate.load(), 0);
    EXPECT_EQ(rig.camera->m_SnapshotAlternate, 0);
}

// A window whose transfer the base would refuse is refused before anything
// is sent; buffers that cannot be had refuse the window too.
TEST(KezCmosModels, RefusedGeometryAnswersOneAndSendsNothing)
{
    CKezRig<CNoMemoryQK24> rig(78);
    rig.Forget();
    // Mode 3 leaves next to nothing of a 4 by 8 window, and the transfer size is checked before
    // the first register is written.
    EXPECT_EQ(rig.camera->SetROI(0, 0, 4, 8, 3), 1);
    EXPECT_EQ(rig.Sent(), 0u);
    rig.camera->refuse = true;
    EXPECT_EQ(rig.camera->SetROI(0, 0, 640, 480, 0), 1);
    // After a failed allocation either sign will do, an empty ring or no transfer buffer. What
    // must not remain is a filled ring that looks ready for a capture.
    EXPECT_EQ(rig.camera->m_RingCount == 0 || !rig.camera->m_pTransferBuffer, true);
}

// ---- exposure, gain, mirrors, trigger ------------------------------------------------------------

TEST(KezCmosModels, YH48ExposureAndGain)
{
    CKezRig<CRadUvaYH48KEZSdk> rig(75);
    // The value is cut to 16 bits first and limited to 1..0x7FFF afterwards. So 0x8001 becomes
    // 0x7FFF, while 0x12345 loses its top bit and passes as 0x2345; limiting first would have made
    // 0x7FFF of both.
    const std::pair<uint32_t, uint32_t> exposures[] = {{0x8001, 0x7FFF}, {0, 1}, {300, 300}, {0x12345, 0x2345}};
    for (const auto& [given, written] : exposures) {
        EXPECT_EQ(rig.camera->SetExposureTime(given), 1);
        EXPECT_EQ(rig.Sensor(11), written) << given;
    }
    const std::pair<uint32_t, uint32_t> gains[] = {{21, 5}, {7, 7}, {16, 0}};
    for (const auto& [reg, answer] : gains) {
        {
            // The register is shared with the simulated device, so it is set under the device's
            // lock. The block ends before GetGlobalGain, because std::mutex cannot be taken twice
            // by one thread.
            std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
            rig.sim.device->m_Sensor[53] = reg;
        }
        EXPECT_EQ(rig.camera->GetGlobalGain(), answer) << reg;
    }
    EXPECT_EQ(rig.camera->SetGlobalGain(3), 1);
    // Gains are stored with 16 added, 3 as 19, and read without it, 21 as 5. A register below 16
    // is answered as it stands.
    EXPECT_EQ(rig.Sensor(53), 19u);
}

// An exposure longer than the 1032 lines of a frame is made up with blanking: 2000 - 1032 = 968.
// Shorter ones need none, zero is raised to 1, and 8512 is the most that is taken.
TEST(KezCmosModels, QK24ExposureSetsTheBlanking)
{
    CKezRig<CRadUvaQK24KEZSdk> rig(78);
    struct CASE {
        uint32_t given, lines, blanking;
    };
    const CASE cases[] = {{2000, 2000, 968}, {1000, 1000, 0}, {0, 1, 0}, {9000, 8512, 8512 - 1032}};
    for (const CASE& c : cases) {
        EXPECT_EQ(rig.camera->SetExposureTime(c.given), 1) << c.given;
        EXPECT_EQ(rig.Fpga(129) | rig.Fpga(130) << 8, c.lines) << c.given;
        EXPECT_EQ(rig.Fpga(131) | rig.Fpga(132) << 8, c.blanking) << c.given;
        EXPECT_EQ(rig.camera->GetExposureTime(), c.lines);
    }
    EXPECT_EQ(rig.camera->SetExposureTime(2000), 1);
    // The 968 of the first case split over its two registers: 0x3C8 is 0xC8 in 131 and 3 in 132.
    EXPECT_EQ(rig.Fpga(131), 0xC8u);
    EXPECT_EQ(rig.Fpga(132), 3u);
    rig.Forget();
    rig.sim.device->SetFault(1, SIMUSB2_STALL);  // the height cannot be read back
    EXPECT_EQ(rig.camera->SetExposureTime(500), 0);
    // 25 begins an FPGA write. None may be sent, for the blanking depends on the height, and a new
    // exposure beside an old blanking would not fit together.
    for (const std::string& block : rig.Blocks())
        EXPECT_FALSE(block.starts_with("25")) << block;
    rig.sim.device->SetFault(1, SIMUSB2_NONE);
    EXPECT_EQ(rig.camera->SetGlobalGain(0x9B), 1);
    // The register takes 0x1B of the 0x9B given, and the gain read back is only its low four bits,
    // 0x0B, which is within the maximum of 15.
    EXPECT_EQ(rig.Fpga(133), 0x1Bu);
    EXPECT_EQ(rig.camera->GetGlobalGain(), 0x0Bu);
    EXPECT_EQ(rig.camera->GetColorGainMax(), 15u);
    EXPECT_EQ(rig.camera->GetColorGainDefault(), 11u);
}

// The mirror bits work the other way round: bit 7 is set while the horizontal mirror is off, bit 6
// while the vertical one is off. Both off gives 0xEC1, both on 0xE01.
TEST(KezCmosModels, KP59MirrorsWriteRegisterSeven)
{
    CKezRig<CRadUvaKP59KEZSdk> rig(77);
    EXPECT_EQ(rig.camera->GetGlobalGain(), 0u);
    EXPECT_EQ(rig.camera->GetExposureTime(), 64u);
    const struct {
        int32_t h, v;
        uint32_t reg7;
    } cases[] = {{1, 0, 0xE41}, {0, 0, 0xEC1}, {1, 1, 0xE01}};
    for (const auto& c : cases) {
        EXPECT_EQ(rig.camera->SetMirrorH(c.h), 1);
        EXPECT_EQ(rig.camera->SetMirrorV(c.v), 1);
        EXPECT_EQ(rig.Sensor(7), c.reg7);
    }
    rig.Forget();
    uint32_t value = 0;
    EXPECT_EQ(rig.camera->ReadSensorRegister(7, &value), 1);
    EXPECT_EQ(value, 0xE01u);
    // A register read is one request and nothing else, so reading does not disturb what was set
    // before.
    EXPECT_EQ(rig.Blocks(), std::vector<std::string>{"04 03 07"});
    EXPECT_EQ(rig.camera->SetExtTrigger(1), 1);
    EXPECT_EQ(rig.Fpga(11), 37u);
    // This model leaves m_TriggerMode at 0 although the call succeeds, unlike the YH48 and RK64
    // models below.
    EXPECT_EQ(rig.camera->m_TriggerMode, 0);
}

// Register 7 of the YH48-KEZ trigger is written until it holds.
TEST(KezCmosModels, VerifiedWriteTriesUntilTheRegisterHolds)
{
    {
        CKezRig<CRadUvaYH48KEZSdk> rig(75);
        // The first two writes are ignored by the simulated sensor and the third holds, so three
        // are counted.
        rig.sim.behaviour->Refuse(7, 2);
        // Counted from here, so that writes of register 7 made while opening do not enter the sum.
        const int32_t before = rig.sim.behaviour->WritesSeen(7);
        EXPECT_EQ(rig.camera->SetExtTrigger(1), 1);
        EXPECT_EQ(rig.sim.behaviour->WritesSeen(7) - before, 3);
        EXPECT_EQ(rig.Sensor(7), 0x398u);
        EXPECT_EQ(rig.Fpga(11), 1u);
        EXPECT_EQ(rig.camera->m_TriggerMode, 1);
    }
    CKezRig<CRadUvaYH48KEZSdk> rig(75);
    // With -1 no write ever holds. The camera gives up after 100 tries, pausing between them, and
    // answers 0 without taking over the trigger mode, so its state still matches the hardware.
    rig.sim.behaviour->Refuse(7, -1);
    const int32_t before = rig.sim.behaviour->WritesSeen(7);
    const uint32_t start = rig.clock.Now();
    EXPECT_EQ(rig.camera->SetExtTrigger(1), 0);
    EXPECT_EQ(rig.sim.behaviour->WritesSeen(7) - before, 100);
    EXPECT_GE(rig.clock.Now() - start, 1000u);
    EXPECT_EQ(rig.camera->m_TriggerMode, 0);
}

// Only the bits that belong to the trigger are compared, since the same registers carry other
// settings of each model.
TEST(KezCmosModels, TriggersOfTheModels)
{
    {
        CKezRig<CRadUvaNP47KEZSdk> rig(79);
        EXPECT_EQ(rig.camera->SetExtTrigger(1, 1, 1, 0), 1);
        EXPECT_EQ(rig.Sensor(30) & 0x700, 0x700u);
        // The same options with the trigger off must clear all three bits again, or the sensor
        // would go on waiting for a pulse.
        EXPECT_EQ(rig.camera->SetExtTrigger(0, 1, 1, 0), 1);
        EXPECT_EQ(rig.Sensor(30) & 0x700, 0u);
    }
    {
        CKezRig<CRadUvaQH32KEZSdk> rig(80);
        EXPECT_EQ(rig.camera->SetExtTrigger(1, 0), 1);
        EXPECT_EQ(rig.Sensor(30) & 0x310, 0x300u);
        EXPECT_EQ(rig.Fpga(11), 1u);
    }
    {
        CKezRig<CRadUvaRK64KEZSdk> rig(82, 0, false);
        rig.BuildOffBus();
        EXPECT_EQ(rig.camera->SetExtTrigger(1, 1), 1);
        EXPECT_EQ(rig.Fpga(11), 0x25u);
        EXPECT_EQ(rig.Sensor(0x3160), 4u);
        EXPECT_EQ(rig.camera->m_TriggerMode, 1);
    }
    CKezRig<CRadUvaYH26KEZSdk> rig(84);
    EXPECT_EQ(rig.camera->SetExtTrigger(1, 0), 1);
    // Bits 11 and 8 are set and bit 2 is cleared; the mask takes in all three, so a bit 2 left on
    // would fail here.
    EXPECT_EQ(rig.Sensor(0x301A) & 0x904, 0x900u);
}

// Setting a mirror that is already set skips the pause of 300. Note that 0 is the success answer
// here, while the KP59 mirrors answer 1.
TEST(KezCmosModels, QH32MirrorsSettleOnlyOnChange)
{
    CKezRig<CRadUvaQH32KEZSdk> rig(80);
    uint32_t start = rig.clock.Now();
    EXPECT_EQ(rig.camera->SetMirrorH(1), 0);
    EXPECT_GE(rig.clock.Now() - start, 300u);
    EXPECT_EQ(rig.camera->m_MirrorH, 1);
    start = rig.clock.Now();
    EXPECT_EQ(rig.camera->SetMirrorH(1), 0);
    EXPECT_LT(rig.clock.Now() - start, 300u);
    EXPECT_EQ(rig.camera->SetMirrorV(1), 0);
    EXPECT_EQ(rig.Sensor(32) & 0xC000, 0xC000u);
    EXPECT_EQ(rig.Sensor(1) & 1, 1u);  // even height: the row start moves
    EXPECT_EQ(rig.camera->m_MirrorV, 1);
}

// The mirror change is followed by two writes of 0x30D4, one with bit 15 off and one with it on
// again, and the other bits must survive both.
TEST(KezCmosModels, YH26BlackLevelAndMirror)
{
    CKezRig<CRadUvaYH26KEZSdk> rig(84);
    EXPECT_EQ(rig.camera->GetBlackLevelDefault(), 300);
    EXPECT_EQ(rig.camera->SetBlackLevel(168), 1);
    EXPECT_EQ(rig.camera->GetBlackLevel(), 168);
    {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        // A value with recognisable low bits is planted, so that a write built from a constant
        // instead of the register's content would be noticed.
        rig.sim.device->m_Sensor[0x30D4] = 0x8123;
    }
    rig.Forget();
    EXPECT_EQ(rig.camera->SetMirrorH(1), 0);
    EXPECT_EQ(rig.Sensor(0x3040) & 0x4000, 0x4000u);
    const std::vector<std::string> blocks = rig.Blocks();
    // Without this check, size() - 2 would wrap round for a short list and index far outside it.
    ASSERT_GE(blocks.size(), 2u);
    // 0x8123 without bit 15 is 0x0123; the last block then restores 0x8123. The order matters, as
    // the bit has to end up set.
    EXPECT_EQ(blocks[blocks.size() - 2], "04 30 D4 01 23");
    EXPECT_EQ(blocks.back(), "04 30 D4 81 23");
}
