// The frame geometry of the USB2 camera base: sizes, refusals, buffers, the
// colour phase, the extraction of the active area and the ring hand-off.
#include "tests/drivers/Usb2TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace zmtest {
namespace {

// A camera whose n-th buffer cannot be had.
class CShortOfMemoryCamera : public CUsb2BareCamera {
public:
    using CUsb2BareCamera::CUsb2BareCamera;
    // Zero-based number of the allocation to refuse. The count starts at 0 and goes up, so -1
    // refuses none.
    int failingBuffer = -1;

protected:
    std::unique_ptr<uint8_t[]> AllocateBuffer(uint64_t bytes) override
    {
        // Refused requests count too, so exactly one allocation fails in the life of the camera.
        if (allocations++ == failingBuffer)
            return nullptr;
        return CUsb2BareCamera::AllocateBuffer(bytes);
    }

private:
    int allocations = 0;
};

TEST(Usb2Geometry, ProgressiveSizesAreRoundedToWholeBlocksAndSentToTheCamera)
{
    CUsb2Rig rig;
    ASSERT_EQ(rig.camera.SetGeometry(1339, 50, 1280, 1040, 10, 1028, 4), 0);
    // The transfer stops at the end of the active area: 10 + 1028 = 1038 lines of the 1040, which
    // makes 1,389,882 pixels. The size in the next check is that number rounded up.
    EXPECT_EQ(rig.camera.m_TransferPixels, 1339 * 1038);
    EXPECT_EQ(rig.camera.m_TransferSize, 1390592u);
    EXPECT_EQ(rig.camera.m_RawPixels, 1339 * 1040);
    EXPECT_EQ(rig.camera.m_RgbSize, 1028 * 1280 * 3);
    EXPECT_EQ(rig.camera.m_Ring.size(), 4u);
    EXPECT_EQ(rig.camera.m_RingSlotBytes, 2 * 1390592);
    const std::vector<std::vector<uint8_t>> blocks = rig.Commands();
    ASSERT_FALSE(blocks.empty());
    // The last command carries the rounded size behind the 9, low byte first: 1,390,592 is
    // 0x153800.
    EXPECT_EQ(blocks.back(), (std::vector<uint8_t>{9, 0x00, 0x38, 0x15}));  // 1,390,592
}

TEST(Usb2Geometry, TwoFieldsGiveBothFieldsAndInterleaveThem)
{
    CUsb2BareCamera camera("ZA12");
    camera.m_Interlaced = 1;
    ASSERT_EQ(camera.SetGeometry(8, 2, 4, 262, 20, 240, 2), 0);
    // The second field begins 262 lines into the transfer; after 20 skipped lines and 240 active
    // ones it ends at 262 + 20 + 240 = 522.
    EXPECT_EQ(camera.m_RawLines, 522);
    EXPECT_EQ(camera.m_OffsetY, 42);
    EXPECT_EQ(camera.m_ActiveLines, 480);
    EXPECT_EQ(camera.m_TransferPixels, 522 * 8);

    std::vector<uint8_t> frame(camera.m_TransferSize);
    // Each line is filled with the low byte of its own number, so a pixel in the output tells
    // which line it came from.
    for (size_t line = 0; line < 522; ++line)
        std::memset(frame.data() + line * 8, int(line & 0xFF), 8);
    std::vector<uint8_t> out(480 * 4);
    camera.ExtractInterlacedImage(out.data(), frame.data());
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[4], uint8_t(282));
    EXPECT_EQ(out[479 * 4], uint8_t(282 + 239));
}

TEST(Usb2Geometry, RefusedGeometriesKeepTheOldBuffers)
{
    struct REFUSAL {
        // In call order: raw width, left offset, active width, raw lines, top offset, active
        // lines, ring slots. Code 3 covers the width and both negative offsets, 4 the lines, 1 a
        // ring of fewer than two slots. For example 60 + 50 exceeds 100 and gives 3, while 45 + 10
        // exceeds 50 and gives 4.
        int32_t args[7];
        int32_t code;
    } const refusals[] = {
        {{100, 0, 0, 50, 0, 10, 2}, 3},   {{100, 0, 101, 50, 0, 10, 2}, 3}, {{100, 60, 50, 50, 0, 10, 2}, 3},
        {{100, -1, 50, 50, 0, 10, 2}, 3}, {{100, 0, 50, 0, 0, 1, 2}, 4},    {{100, 0, 50, 50, 45, 10, 2}, 4},
        {{100, 0, 50, 50, 0, 0, 2}, 4},   {{100, 0, 50, 50, 0, 10, 1}, 1},  {{100, 0, 50, 50, -1, 10, 2}, 3},
    };
    CUsb2BareCamera camera("ZA12");
    ASSERT_EQ(camera.SetGeometry(64, 0, 64, 16, 0, 16, 3), 0);
    const uint8_t* buffer = camera.m_pTransferBuffer.get();
    for (const REFUSAL& r : refusals) {
        const int32_t* a = r.args;
        EXPECT_EQ(camera.SetGeometry(a[0], a[1], a[2], a[3], a[4], a[5], a[6]), r.code) << a[0] << " " << a[1];
        // The same pointer after each refusal shows that the arguments are checked before a buffer
        // is replaced.
        EXPECT_EQ(camera.m_pTransferBuffer.get(), buffer);
        EXPECT_EQ(camera.m_Ring.size(), 3u);
        EXPECT_EQ(camera.m_ActiveWidth, 64);
    }
}

TEST(Usb2Geometry, AnyBufferThatCannotBeHadAnswers7WithNoBuffers)
{
    // Three ring slots, the transfer buffer and the RGB buffer make five allocations, and each of
    // them fails once.
    for (int failing = 0; failing < 5; ++failing) {
        CShortOfMemoryCamera camera("ZA12");
        camera.failingBuffer = failing;
        EXPECT_EQ(camera.SetGeometry(64, 0, 64, 16, 0, 16, 3), 7) << failing;
        // Buffers obtained before the failing one have to be given up as well, so that no
        // half-built set remains.
        EXPECT_EQ(camera.m_pTransferBuffer, nullptr);
        EXPECT_EQ(camera.m_pRgbBuffer, nullptr);
        EXPECT_TRUE(camera.m_Ring.empty());
    }
}

TEST(Usb2Geometry, RegionsMustFitTheRawFrameAndTheTransfer)
{
    CUsb2BareCamera camera("ZA12");
    ASSERT_EQ(camera.SetGeometry(1339, 50, 1280, 1040, 10, 1028, 2), 0);
    struct ROI {
        int32_t rect[4];
        int32_t code;
    } const cases[] = {
        {{0, 0, 1279, 1027}, 0}, {{0, 0, 0, 0}, 0},       {{5, 0, 4, 3}, 5},      {{0, 0, 1339, 10}, 5},
        {{0, 0, 1288, 10}, 0},   {{0, 0, 1289, 10}, 5},   {{0, 0, 10, 1040}, 5},  {{0, 1028, 10, 1028}, 5},
        {{-1, 0, 10, 10}, 5},
    };
    for (const ROI& c : cases)
        EXPECT_EQ(camera.CheckRoi(c.rect), c.code) << c.rect[0] << "," << c.rect[1] << "," << c.rect[2] << ","
                                                   << c.rect[3];
}

TEST(Usb2Geometry, ThePhaseFollowsTheRegionAndTheMirrors)
{
    struct PHASE {
        // An odd x adds 2 and an odd y adds 1, so 3,3 gives 3. The horizontal mirror shifts the
        // phase at width 640 but not at 641; the vertical one shifts it at height 481 but not at
        // 480.
        int32_t x, y, w, h, mirrorH, mirrorV, phase;
    } const cases[] = {
        {1, 0, 640, 480, 0, 0, 2}, {0, 0, 640, 480, 1, 0, 2}, {0, 1, 640, 480, 0, 0, 1},
        {0, 0, 640, 481, 0, 1, 1}, {0, 0, 641, 480, 1, 1, 0}, {3, 3, 4, 4, 0, 0, 3},
    };
    CUsb2BareCamera camera("ZA12");
    for (const PHASE& c : cases) {
        camera.m_RoiX = c.x;
        camera.m_RoiY = c.y;
        camera.m_RoiWidth = c.w;
        camera.m_RoiHeight = c.h;
        camera.m_MirrorH = c.mirrorH;
        camera.m_MirrorV = c.mirrorV;
        EXPECT_EQ(camera.GetBayerPhase(), c.phase) << c.x << " " << c.y << " " << c.mirrorH << c.mirrorV;
    }
}

TEST(Usb2Frames, ExtractionTakesTheActiveAreaThroughTheUnpackRule)
{
    struct RULE {
        USB2_UNPACK rule;
        int32_t depth16;
    } const rules[] = {{USB2_UNPACK::Identity, 0},
                       {USB2_UNPACK::Identity, 1},
                       {USB2_UNPACK::Ten, 1},
                       {USB2_UNPACK::Twelve, 1}};
    for (const RULE& r : rules) {
        CUsb2BareCamera camera("ZA12");
        ASSERT_EQ(camera.SetGeometry(13, 3, 7, 9, 2, 5, 2), 0);
        camera.m_Unpack = r.rule;
        camera.m_Transfer16Bit = r.depth16;
        // As many 16-bit elements as the transfer has bytes, so the buffer is large enough for
        // both pixel depths.
        std::vector<uint16_t> frame(camera.m_TransferSize);
        std::iota(frame.begin(), frame.end(), uint16_t(0x1234));
        // One element more than the 7 x 5 image needs; it must still hold 0xEEEE at the end, or
        // the extraction wrote too far.
        std::vector<uint16_t> out(7 * 5 + 1, 0xEEEE);
        camera.ExtractImage(out.data(), frame.data());
        for (int line = 0; line < 5; ++line) {
            for (int x = 0; x < 7; ++x) {
                // Skips 2 lines of 13 pixels and 3 columns: the first pixel comes from index 2 *
                // 13 + 3 = 29.
                const size_t from = size_t(2 + line) * 13 + 3 + x;
                if (r.depth16)
                    ASSERT_EQ(out[size_t(line) * 7 + x], camera.ConvertPixel16(frame[from]));
                else
                    ASSERT_EQ(reinterpret_cast<uint8_t*>(out.data())[line * 7 + x],
                              reinterpret_cast<uint8_t*>(frame.data())[from]);
            }
        }
        EXPECT_EQ(out.back(), 0xEEEE);
    }
    EXPECT_EQ(Usb2Unpack(USB2_UNPACK::Ten, 0x03FF), 1023);
    EXPECT_EQ(Usb2Unpack(USB2_UNPACK::Twelve, 0x0FFF), 4095);
    // The low byte supplies the upper eight bits and the high byte the lower four: 0x01 becomes
    // 0x10, and 0x02 is added to give 0x12.
    EXPECT_EQ(Usb2Unpack(USB2_UNPACK::Twelve, 0x0201), 0x12);
}

TEST(Usb2Frames, DualTapPairsAreUnfoldedFromBothEnds)
{
    for (int32_t mirror : {0, 1}) {
        CUsb2BareCamera camera("ZA12");
        ASSERT_EQ(camera.SetGeometry(8, 1, 6, 2, 1, 1, 2), 0);
        camera.m_MirrorH = mirror;
        std::vector<uint8_t> frame(camera.m_TransferSize, 0);
        // The pairs run from the outside in: 10 and 60 are the two ends of the line, 30 and 40 its
        // middle.
        const uint8_t received[6] = {10, 60, 20, 50, 30, 40};
        std::memcpy(frame.data() + 8 + 1, received, 6);
        std::vector<uint8_t> scratch(6);
        camera.UnfoldDualTapLines(frame.data(), scratch.data());
        const std::vector<uint8_t> line(frame.begin() + 9, frame.begin() + 15);
        EXPECT_EQ(line, mirror ? std::vector<uint8_t>({60, 50, 40, 30, 20, 10})
                               : std::vector<uint8_t>({10, 20, 30, 40, 50, 60}));
        // Bytes 8 and 15 border the six active pixels and must stay as they were.
        EXPECT_EQ(frame[8], 0);
        EXPECT_EQ(frame[15], 0);
    }
}

TEST(Usb2HandOff, TheReaderTakesTheNewestSlotAndTheWriterPassesOverIt)
{
    CUsb2BareCamera camera("ZA12");
    ASSERT_EQ(camera.SetGeometry(64, 0, 64, 16, 0, 16, 4), 0);
    // The test sets flags and slot numbers by hand and starts no capture, so each answer follows
    // from these values alone.
    camera.m_StopFlag = 0;
    camera.m_Writer = 0;
    camera.m_Reader = 3;
    EXPECT_EQ(camera.WaitForFrame(), 3);
    EXPECT_EQ(camera.m_Reader.load(), 3);
    camera.m_Writer = 3;
    EXPECT_EQ(camera.WaitForFrame(), 2);
    camera.m_ErrorFlag = 1;
    EXPECT_EQ(camera.WaitForFrame(), 1);
    // Cleared first, so that the 0 below comes from the stop flag by itself.
    camera.m_ErrorFlag = 0;
    camera.m_StopFlag = 1;
    EXPECT_EQ(camera.WaitForFrame(), 0);

    ASSERT_EQ(camera.SetGeometry(64, 0, 64, 16, 0, 16, 2), 0);
    // With two slots and the reader on slot 1, the writer's next slot is always the taken one, so
    // it steps over it and comes back to 0 each time.
    camera.m_Reader = 1;
    int32_t slot = 0;
    for (int frame = 0; frame < 4; ++frame) {
        slot = camera.AdvanceWriter(slot);
        EXPECT_EQ(slot, 0);
    }
}

}  // namespace
}  // namespace zmtest
