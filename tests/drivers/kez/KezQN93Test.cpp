// The kind-83 camera: revision detection, the earlier revision driven as the
// QH28-KEZ, the newer one's window with the auxiliary device, the clock
// programme's lock check, and the capture thread's supervision.
#include "drivers/kez/RadUvaQN93KEZSdk.h"
#include "tests/drivers/kez/KezTestSupport.h"
#include "tests/support/Await.h"
#include "tests/support/SimQN93Board.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace zmtest;

namespace {

using CQN93Rig = CKezRig<CRadUvaQN93KEZSdk>;

SIMKEZCAMERA NewerBoard(CSimUsbBackend& usb)
{
    return AddSimQN93Camera(usb);
}
SIMKEZCAMERA EarlierBoard(CSimUsbBackend& usb)
{
    return AddSimQN93Camera(usb, 0x2E00, 0);
}
SIMKEZCAMERA UnknownBoard(CSimUsbBackend& usb)
{
    return AddSimQN93Camera(usb, 0x2E01, 0x3005);
}

uint32_t Aux(const CQN93Rig& rig, uint8_t reg)
{
    std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
    return rig.sim.device->m_BusDevices[uint32_t(SIMQN93_AUX_DEVICE) * 256 + reg];
}

template <class Read>
auto Board(const CQN93Rig& rig, Read read)
{
    std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
    return read(QN93Board(rig.sim));
}

// Blocks of the transcript that start with the prefix.
size_t Count(const std::vector<std::string>& blocks, const std::string& prefix)
{
    return size_t(std::count_if(blocks.begin(), blocks.end(),
                                [&](const std::string& b) { return b.rfind(prefix, 0) == 0; }));
}

}  // namespace

// ---- revisions ---------------------------------------------------------------------------------

TEST(KezQN93, NewerRevisionOpensWithItsClockWindowAndTrigger)
{
    CQN93Rig rig(&NewerBoard);
    EXPECT_EQ(rig.camera->SensorRevision(), CRadUvaQN93KEZSdk::kRevisionNewer);
    EXPECT_EQ(rig.camera->Open(0), 0);
    EXPECT_EQ(rig.Fpga(27), 1u);  // marked as configured
    EXPECT_EQ(rig.Sensor(0x34C), 4608u);
    EXPECT_EQ(rig.Sensor(0x3160), 0u);
    EXPECT_EQ(Aux(rig, 16), 128u);
    EXPECT_EQ(rig.camera->ClockPending(), 0);
}

// An unknown revision: Open answers 1 after the mark and the two reads;
// nothing more goes to the camera, the members answer without it.
TEST(KezQN93, UnknownRevisionSendsNothingMore)
{
    CQN93Rig rig(&UnknownBoard);
    EXPECT_EQ(rig.camera->SensorRevision(), CRadUvaQN93KEZSdk::kRevisionUnknown);
    rig.Forget();
    EXPECT_EQ(rig.camera->Open(0), 1);
    EXPECT_EQ(rig.Blocks(), (std::vector<std::string>{"0A 01", "25 0E 04", "26 1B", "0C 00 00 88 88",
                                                      "0C 00 02 88 88"}));
    rig.Forget();
    int32_t mode = 5;
    uint32_t value = 7;
    EXPECT_EQ(rig.camera->SetROI(0, 0, 4608, 3288, 0), 1);
    EXPECT_EQ(rig.camera->GetPixelClockMode(&mode), 0);
    EXPECT_EQ(rig.camera->SetPixelClockMode(1), 0);
    EXPECT_EQ(rig.camera->ApplyPixelClockMode(), 0);
    EXPECT_EQ(rig.camera->SetExtTrigger(1, 0), 1);
    EXPECT_EQ(rig.camera->ReadAuxRegister(10, &value), 1);
    rig.camera->RestartAuxDevice();
    EXPECT_EQ(rig.Sent(), 0u);
}

// The earlier revision is the QH28-KEZ: after the mark and the revision
// reads, Open sends exactly what the QH28-KEZ sends.
TEST(KezQN93, EarlierRevisionOpensAsTheQH28)
{
    std::vector<std::string> qh28;
    {
        CKezRig<CRadUvaQH28KEZSdk> rig(83, 0x2E00);
        rig.camera->Open(0);
        qh28 = rig.Blocks();
    }
    CQN93Rig rig(&EarlierBoard);
    EXPECT_EQ(rig.camera->SensorRevision(), CRadUvaQN93KEZSdk::kRevisionEarlier);
    rig.Forget();
    EXPECT_EQ(rig.camera->Open(0), 0);
    const std::vector<std::string> blocks = rig.Blocks();
    ASSERT_GT(blocks.size(), qh28.size());
    const std::vector<std::string> head(blocks.begin(), blocks.end() - qh28.size());
    EXPECT_EQ(head, (std::vector<std::string>{"0A 01", "25 0E 04", "26 1B", "0C 00 00 88 88", "0C 00 02 88 88"}));
    EXPECT_EQ(std::vector<std::string>(blocks.end() - qh28.size(), blocks.end()), qh28);
}

// ---- window ----------------------------------------------------------------------------------------

TEST(KezQN93, WindowProgramsSensorAndAuxiliaryDevice)
{
    struct CASE {
        int32_t width, height, mode;
        uint32_t r348, r34A, r34C, r34E, r342, r340;
        uint8_t aux[4];
    } const cases[] = {
        {4608, 3288, 0, 4631, 3291, 4608, 3288, 1640, 3536, {17, 244, 12, 216}},
        {800, 600, 0, 1047, 603, 1024, 600, 1036, 848, {3, 20, 2, 88}},
        {4608, 3288, 1, 4631, 3291, 2304, 1644, 1036, 1892, {8, 244, 6, 108}},
    };
    CQN93Rig rig(&NewerBoard);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_EQ(rig.camera->SetROI(0, 0, c.width, c.height, c.mode), 0);
        EXPECT_EQ(rig.Sensor(0x344), 24u);
        EXPECT_EQ(rig.Sensor(0x346), 4u);
        EXPECT_EQ(rig.Sensor(0x348), c.r348);
        EXPECT_EQ(rig.Sensor(0x34A), c.r34A);
        EXPECT_EQ(rig.Sensor(0x34C), c.r34C);
        EXPECT_EQ(rig.Sensor(0x34E), c.r34E);
        EXPECT_EQ(rig.Sensor(0x342), c.r342);
        EXPECT_EQ(rig.Sensor(0x340), c.r340);
        for (uint8_t i = 0; i < 4; ++i)
            EXPECT_EQ(Aux(rig, uint8_t(11 + i)), c.aux[i]);
        EXPECT_EQ(rig.Sensor(0x104), 0u);
        EXPECT_EQ(rig.camera->FrameSizeCopy(), rig.camera->m_TransferSize);
        // The same window again: no checked write goes out.
        rig.Forget();
        ASSERT_EQ(rig.camera->SetROI(0, 0, c.width, c.height, c.mode), 0);
        const std::vector<std::string> blocks = rig.Blocks();
        for (const char* prefix : {"04 03 4", "04 03 40", "04 03 42", "40 2D 02 0B", "40 2D 02 0C", "40 2D 02 0D",
                                   "40 2D 02 0E"})
            EXPECT_EQ(Count(blocks, prefix), 0u) << prefix;
        EXPECT_EQ(Count(blocks, "40 2D 02 28 03"), 1u);  // the restart is not a checked write
    }
    rig.Forget();
    EXPECT_EQ(rig.camera->SetROI(0, 0, 4608, 3288, 21), 1);
    EXPECT_EQ(rig.camera->SetROI(1, 0, 4608, 3288, 0), 1);
    EXPECT_EQ(rig.Sent(), 0u);
}

TEST(KezQN93, TriggerAnswersItsFirstAndLastWrite)
{
    CQN93Rig rig(&NewerBoard);
    EXPECT_EQ(rig.camera->SetExtTrigger(1, 1), 1);
    EXPECT_EQ(rig.Fpga(11), 37u);
    EXPECT_EQ(rig.Sensor(0x3160), 4u);
    EXPECT_EQ(rig.Sensor(0x3162), 159u);
    EXPECT_EQ(rig.camera->m_TriggerMode, 1);
    rig.sim.device->SetFault(0, SIMUSB2_STALL, 1, 4);  // the 0x3160 write
    EXPECT_EQ(rig.camera->SetExtTrigger(0, 0), 0);
    EXPECT_EQ(rig.camera->m_TriggerMode, 1);
}

// Registers with bit 15 are the auxiliary device's.
TEST(KezQN93, SensorAddressesWithBit15ReachTheAuxiliaryDevice)
{
    CQN93Rig rig(&NewerBoard);
    EXPECT_EQ(rig.camera->WriteSensorRegister(0x8021, 0x5A), 1);
    EXPECT_EQ(Aux(rig, 0x21), 0x5Au);
    uint32_t value = 0;
    EXPECT_EQ(rig.camera->ReadSensorRegister(0x8021, &value), 1);
    EXPECT_EQ(value, 0x5Au);
    rig.Forget();
    EXPECT_EQ(rig.camera->WriteSensorRegisterChecked(0x8021, 0x5A, 1), 1);
    EXPECT_EQ(rig.Blocks(), (std::vector<std::string>{"41 2D 01 01 21"}));
}

// ---- clock ---------------------------------------------------------------------------------------

TEST(KezQN93, ClockProgrammeRunsOnceForANewModeAndChecksTheLock)
{
    CQN93Rig rig(&NewerBoard);
    int32_t mode = -1;
    EXPECT_EQ(rig.camera->GetPixelClockMode(&mode), 1);
    rig.Forget();
    EXPECT_EQ(rig.camera->SetPixelClockMode(mode), 1);
    EXPECT_EQ(rig.camera->ApplyPixelClockMode(), 1);
    EXPECT_EQ(rig.Sent(), 0u);

    struct CASE {
        bool (*locked)(int32_t);
        int32_t restarts, reads;
    } const cases[] = {
        {[](int32_t) { return true; }, 0, 10},
        {[](int32_t) { return false; }, 3, 3},
        {[](int32_t read) { return read != 4; }, 1, 25},  // one restart, then two whole rounds
    };
    int32_t next = 1;
    for (const CASE& c : cases) {
        {
            std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
            QN93Board(rig.sim).m_Locked = c.locked;
            QN93Board(rig.sim).m_Restarts = 0;
            QN93Board(rig.sim).m_LockReads = 0;
        }
        EXPECT_EQ(rig.camera->SetPixelClockMode(next), 1);
        EXPECT_EQ(rig.camera->ClockPending(), 1);
        EXPECT_EQ(rig.camera->ApplyPixelClockMode(), 1);
        EXPECT_EQ(rig.camera->ClockPending(), 0);
        // The programme's own restart (40 := 3 in its last group) comes first.
        EXPECT_EQ(Board(rig, [](CSimQN93Behaviour& b) { return b.m_Restarts; }), 1 + c.restarts);
        EXPECT_EQ(Board(rig, [](CSimQN93Behaviour& b) { return b.m_LockReads; }), c.reads);
        EXPECT_EQ(rig.Sensor(0x302), next == 1 ? 4u : 1u);
        next = next == 1 ? 2 : 1;
    }
}

// A camera that kept its configuration (FPGA 27 set) opens without the
// clock programme.
TEST(KezQN93, AConfiguredCameraKeepsItsClock)
{
    CQN93Rig rig(&NewerBoard);
    rig.Forget();
    EXPECT_EQ(rig.camera->Open(0), 0);
    EXPECT_EQ(Count(rig.Blocks(), "25 06 FF"), 0u);
    EXPECT_EQ(rig.camera->ClockPending(), 0);
}

// ---- capture --------------------------------------------------------------------------------------

// The auxiliary device reports a fault after the fifth frame: that frame is
// read again into the same slot and not counted; the device and the FPGA's
// frame logic are restarted. The run ends when the ninth read fails.
TEST(KezQN93, AFaultyFrameIsReadAgainAndNotCounted)
{
    CWatchdog watchdog;
    CQN93Rig rig(&NewerBoard);
    ASSERT_EQ(rig.camera->SetROI(0, 0, 1024, 8, 0), 0);
    {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        QN93Board(rig.sim).m_FaultRequests = {5};
        QN93Board(rig.sim).m_Restarts = 0;
    }
    rig.sim.device->SetFault(2, SIMUSB2_STALL, 1, 8);
    rig.Forget();
    ASSERT_EQ(rig.camera->StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return rig.camera->WaitForFrame() == 1; }, "the end of the run"));
    EXPECT_EQ(rig.camera->StopCapture(), 19);
    EXPECT_EQ(rig.camera->m_FrameCount.load(), 7u);
    EXPECT_EQ(Board(rig, [](CSimQN93Behaviour& b) { return b.m_Restarts; }), 1);

    // After each request: the fault register, then either the restart or
    // the configured mark.
    const std::vector<std::string> blocks = rig.Blocks();
    std::vector<std::vector<std::string>> afterFrames;
    for (const std::string& b : blocks) {
        if (b == "02")
            afterFrames.emplace_back();
        else if (!afterFrames.empty())
            afterFrames.back().push_back(b);
    }
    ASSERT_EQ(afterFrames.size(), 9u);
    for (size_t i = 0; i < afterFrames.size(); ++i) {
        SCOPED_TRACE(i + 1);
        if (i + 1 == 5)
            EXPECT_EQ(afterFrames[i], (std::vector<std::string>{"41 2D 01 01 11", "40 2D 02 28 03", "25 00 FF", "25"}));
        else
            EXPECT_EQ(afterFrames[i], (std::vector<std::string>{"41 2D 01 01 11", "26 1B"}));
    }
}

// The mark is written again whenever the capture thread finds it cleared.
TEST(KezQN93, TheCaptureThreadMarksTheCameraConfiguredAgain)
{
    CWatchdog watchdog;
    CQN93Rig rig(&NewerBoard);
    ASSERT_EQ(rig.camera->SetROI(0, 0, 1024, 8, 0), 0);
    {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        rig.sim.device->m_Fpga[27] = 0;
    }
    rig.sim.device->SetFault(2, SIMUSB2_STALL, 1, 2);
    rig.Forget();
    ASSERT_EQ(rig.camera->StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return rig.camera->WaitForFrame() == 1; }, "the end of the run"));
    rig.camera->StopCapture();
    EXPECT_EQ(rig.Fpga(27), 1u);
    EXPECT_EQ(Count(rig.Blocks(), "25 1B 01"), 1u);
}
