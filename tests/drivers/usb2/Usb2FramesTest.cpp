// The frame geometry of the USB2 camera base: sizes, refusals, buffers, the
// colour phase, the extraction of the active area and the ring hand-off.
#include "tests/drivers/usb2/Usb2TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace zmtest {
namespace {

// A camera whose n-th buffer cannot be had.
class CShortOfMemoryCamera : public CUsb2BareCamera {
public:
    using CUsb2BareCamera::CUsb2BareCamera;
    // Counted from 0; -1 matches no request, so by default each one goes to the base class.
    int failingBuffer = -1;

protected:
    FRAMEBUFFER AllocateBuffer(uint64_t bytes) override
    {
        // The count goes up on refused requests as well, so exactly one request fails, and those
        // after it would succeed again.
        if (allocations++ == failingBuffer)
            return nullptr;
        return CUsb2BareCamera::AllocateBuffer(bytes);
    }

private:
    // Never reset, so the numbering runs on over several SetGeometry calls; a test that wants the
    // n-th buffer of one call needs a new camera.
    int allocations = 0;
};

TEST(Usb2Geometry, ProgressiveSizesAreRoundedToWholeBlocksAndSentToTheCamera)
{
    CUsb2Rig rig;
    ASSERT_EQ(rig.camera.SetGeometry(1339, 50, 1280, 1040, 10, 1028, 4), 0);
    // The arguments are raw width, x offset, active width, raw lines, y offset, active lines and
    // ring slots. The transfer ends with the last active line, 10 + 1028 = 1038, and not with the
    // 1040 raw lines.
    EXPECT_EQ(rig.camera.m_TransferPixels, 1339 * 1038);
    // 1339 x 1038 = 1,389,882 samples, rounded up to 1358 blocks of 1024.
    EXPECT_EQ(rig.camera.m_TransferSize, 1390592u);
    EXPECT_EQ(rig.camera.m_RawPixels, 1339 * 1040);
    EXPECT_EQ(rig.camera.m_RgbSize, 1028 * 1280 * 3);
    EXPECT_EQ(rig.camera.m_Ring.size(), 4u);
    // Two bytes per sample whatever the current depth, so the slots also hold 16-bit frames when
    // the depth is changed after SetGeometry.
    EXPECT_EQ(rig.camera.m_RingSlotBytes, 2 * 1390592);
    const std::vector<std::vector<uint8_t>> blocks = rig.Commands();
    ASSERT_FALSE(blocks.empty());
    // The size follows the leading 9 with its lowest byte first: 1,390,592 is 0x153800.
    EXPECT_EQ(blocks.back(), (std::vector<uint8_t>{9, 0x00, 0x38, 0x15}));  // 1,390,592
}

TEST(Usb2Geometry, TwoFieldsGiveBothFieldsAndInterleaveThem)
{
    CUsb2BareCamera camera("ZA12");
    // Has to be set before SetGeometry, which takes the line arguments as those of one field and
    // works out the figures for both: 240 active lines become 480.
    camera.m_Interlaced = 1;
    ASSERT_EQ(camera.SetGeometry(8, 2, 4, 262, 20, 240, 2), 0);
    EXPECT_EQ(camera.m_RawLines, 522);
    EXPECT_EQ(camera.m_OffsetY, 42);
    EXPECT_EQ(camera.m_ActiveLines, 480);
    EXPECT_EQ(camera.m_TransferPixels, 522 * 8);

    std::vector<uint8_t> frame(camera.m_TransferSize);
    // Each raw line is filled with the low byte of its own number, so an output byte tells which
    // line it came from.
    for (size_t line = 0; line < 522; ++line)
        std::memset(frame.data() + line * 8, int(line & 0xFF), 8);
    std::vector<uint8_t> out(480 * 4);
    camera.ExtractInterlacedImage(out.data(), frame.data());
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[4], uint8_t(282));
    EXPECT_EQ(out[479 * 4], uint8_t(282 + 239));

    // A region's odd lines come from the second field: lines 400 and 401 of
    // the region read raw lines 420 and 682, past the 640 lines of the
    // buffers (5120 samples), so it is refused; the whole area is not.
    camera.m_Transfer16Bit = 1;
    std::vector<uint8_t> rgb(480 * 4 * 3);
    const int32_t whole[4] = {0, 0, 3, 479};
    const int32_t low[4] = {0, 400, 3, 401};
    EXPECT_EQ(camera.ConvertRegionToRgb(rgb.data(), camera.m_pTransferBuffer.get(), 1, 0, whole), 0);
    EXPECT_EQ(camera.ConvertRegionToRgb(rgb.data(), camera.m_pTransferBuffer.get(), 1, 0, low), 5);
    // The grey conversion refuses the region with the same code as colour does.
    EXPECT_EQ(camera.ConvertRegionToRgb(rgb.data(), camera.m_pTransferBuffer.get(), 0, 0, low), 5);
}

TEST(Usb2Geometry, RefusedGeometriesKeepTheOldBuffers)
{
    struct REFUSAL {
        int32_t args[7];
        int32_t code;
    } const refusals[] = {
        {{100, 0, 0, 50, 0, 10, 2}, 3},   {{100, 0, 101, 50, 0, 10, 2}, 3},  {{100, 1024, 50, 50, 0, 10, 2}, 3},
        {{100, -1, 50, 50, 0, 10, 2}, 3}, {{100, 0, 50, 0, 0, 1, 2}, 4},     {{100, 0, 50, 50, 45, 10, 2}, 4},
        {{100, 0, 50, 50, 0, 0, 2}, 4},   {{100, 0, 50, 50, 0, 10, 1}, 1},   {{100, 0, 50, 50, -1, 10, 2}, 3},
    };
    CUsb2BareCamera camera("ZA12");
    ASSERT_EQ(camera.SetGeometry(64, 0, 64, 16, 0, 16, 3), 0);
    // The address is kept to show that a refusal neither frees nor replaces the buffer; equal
    // sizes alone would not prove that.
    const uint8_t* buffer = camera.m_pTransferBuffer.get();
    // One camera goes through all the cases, so each refusal also meets the state that the one
    // before left. Code 3 is for the width and for where the window begins, 4 for the line counts,
    // 1 for a ring of fewer than two slots. The x offset 1024 fails because 10 lines of 100 round
    // up to 1024 samples, and the window would begin just behind them.
    for (const REFUSAL& r : refusals) {
        const int32_t* a = r.args;
        EXPECT_EQ(camera.SetGeometry(a[0], a[1], a[2], a[3], a[4], a[5], a[6]), r.code) << a[0] << " " << a[1];
        EXPECT_EQ(camera.m_pTransferBuffer.get(), buffer);
        EXPECT_EQ(camera.m_Ring.size(), 3u);
        EXPECT_EQ(camera.m_ActiveWidth, 64);
    }
}

TEST(Usb2Geometry, ActiveLinesMayRunPastTheirLineButBeginInsideTheTransfer)
{
    struct CASE {
        int32_t args[7];
        int32_t code;
        // windowEnd is the index one past the last active sample, counted from the start of the
        // transfer. bufferSamples is the larger of that and the rounded transfer.
        int64_t windowEnd, bufferSamples;
    } const cases[] = {
        // 146 + 640 > 781: each active line runs on into the next raw line;
        // the last one ends inside the rounded transfer (387,072 samples).
        {{781, 146, 640, 495, 15, 480, 2}, 0, 494 * 781 + 786, 387072},
        // A transfer of exactly 3 x 1024 samples: the last line's last four
        // pixels lie past it, and the buffers reach to the window's end.
        {{1024, 4, 1024, 3, 0, 3, 2}, 0, 3076, 3076},
        // The window begins at the transfer's last sample, or one past it.
        {{1024, 3071, 8, 3, 0, 3, 2}, 0, 2048 + 3071 + 8, 2048 + 3071 + 8},
        {{1024, 3072, 8, 3, 0, 3, 2}, 3, 0, 0},
        // An x offset that counts back into the line above the first one.
        {{370, -150, 92, 303, 3, 300, 2}, 0, 302 * 370 - 150 + 92, 112640},
        {{370, -150, 92, 303, 0, 300, 2}, 3, 0, 0},
    };
    for (const CASE& c : cases) {
        CUsb2BareCamera camera("ZA12");
        const int32_t* a = c.args;
        ASSERT_EQ(camera.SetGeometry(a[0], a[1], a[2], a[3], a[4], a[5], a[6]), c.code) << a[0] << " " << a[1];
        if (c.code != 0) {
            // The camera is new, so a refusal leaves it without buffers.
            EXPECT_EQ(camera.m_pTransferBuffer, nullptr);
            continue;
        }
        EXPECT_EQ(camera.m_WindowEnd, c.windowEnd) << a[0] << " " << a[1];
        EXPECT_EQ(camera.m_BufferSamples, c.bufferSamples) << a[0] << " " << a[1];
        EXPECT_EQ(camera.m_RingSlotBytes, 2 * c.bufferSamples);
        // Only the buffers grow to the window's end; the transfer itself stays a multiple of 1024
        // samples.
        EXPECT_EQ(camera.m_TransferSize % 1024, 0u);
    }
}

TEST(Usb2Frames, PixelsPastTheTransferAreBlackAndTheLastSentOneIsKept)
{
    for (const int32_t wide : {0, 1}) {
        CUsb2Rig rig;
        // 3 lines of 1024: the transfer ends exactly at the third line's
        // end, the active area (x offset 4) four samples later.
        ASSERT_EQ(rig.camera.SetGeometry(1024, 4, 1024, 3, 0, 3, 2), 0);
        rig.camera.SetTransfer16Bit(wide);
        // The pattern runs from 1 to 251 and is never 0, so a zero in the picture can only come
        // from the blackening.
        rig.device->SetFramePainter([](uint32_t, std::vector<uint8_t>& frame, bool) {
            for (size_t i = 0; i < frame.size(); ++i)
                frame[i] = uint8_t(i % 251 + 1);
        });
        // Stale bytes behind the transfer, as a deeper frame leaves them.
        std::memset(rig.camera.m_pTransferBuffer.get(), 0xEE, size_t(rig.camera.m_RingSlotBytes));
        ASSERT_EQ(rig.camera.Snapshot(), 0) << wide;
        const size_t sample = wide ? 2 : 1;
        std::vector<uint8_t> out(3 * 1024 * sample);
        ASSERT_EQ(rig.camera.GetImage(out.data(), 0, 0, 1), 0);
        // The last pixel the camera sent is sample 3071 of the transfer.
        const size_t lastSent = (3 * 1024 - 4 - 1) * sample;
        for (size_t b = 0; b < sample; ++b)
            EXPECT_EQ(out[lastSent + b], uint8_t((3071 * sample + b) % 251 + 1)) << wide;
        // The last four samples of the picture must be 0, neither the 0xEE of the stale bytes nor
        // the painted pattern.
        EXPECT_TRUE(std::all_of(out.begin() + ptrdiff_t(lastSent + sample), out.end(), [](uint8_t v) { return v == 0; }))
            << wide;
        // A region up to the window's last pixel converts; one further reads
        // past the buffers and is refused.
        const int32_t inside[4] = {0, 0, 1023, 2};
        // Both regions are 1024 wide; moved by one column, the last pixel ends at sample 2048 + 4
        // + 1025 = 3077, and the buffers hold 3076.
        const int32_t past[4] = {1, 0, 1024, 2};
        EXPECT_EQ(rig.camera.CheckRoi(inside), 0);
        EXPECT_EQ(rig.camera.CheckRoi(past), 5);
    }
}

TEST(Usb2Geometry, AnyBufferThatCannotBeHadAnswers7WithNoBuffers)
{
    // Three ring slots, the transfer buffer and the RGB buffer make five requests; each of them is
    // made to fail once.
    for (int failing = 0; failing < 5; ++failing) {
        CShortOfMemoryCamera camera("ZA12");
        camera.failingBuffer = failing;
        EXPECT_EQ(camera.SetGeometry(64, 0, 64, 16, 0, 16, 3), 7) << failing;
        EXPECT_EQ(camera.m_pTransferBuffer, nullptr);
        EXPECT_EQ(camera.m_pRgbBuffer, nullptr);
        EXPECT_TRUE(camera.m_Ring.empty());
    }
}

TEST(Usb2Geometry, RegionsMustFitTheRawFrameAndTheTransfer)
{
    CUsb2BareCamera camera("ZA12");
    ASSERT_EQ(camera.SetGeometry(1339, 50, 1280, 1040, 10, 1028, 2), 0);
    // The rectangles are left, top, right, bottom with inclusive corners, so {0, 0, 0, 0} is one
    // pixel and not an empty region. With the x offset 50, column 1288 is the last of its raw
    // line; column 1289 already belongs to the next line and is still accepted, but a region wider
    // than the 1339 raw samples is not.
    struct ROI {
        int32_t rect[4];
        int32_t code;
    } const cases[] = {
        {{0, 0, 1279, 1027}, 0},      {{0, 0, 0, 0}, 0},          {{5, 0, 4, 3}, 5},     {{0, 0, 1339, 10}, 5},
        {{0, 0, 1288, 10}, 0},        {{0, 0, 1289, 10}, 0},      {{0, 0, 10, 1040}, 5}, {{-1, 0, 10, 10}, 5},
        // Line 1038 lies past the active lines; its first 710 samples
        // (50 + 660) are still inside the rounded transfer of 1,390,592.
        {{0, 1028, 659, 1028}, 0},    {{0, 1028, 660, 1028}, 5},
    };
    for (const ROI& c : cases)
        EXPECT_EQ(camera.CheckRoi(c.rect), c.code) << c.rect[0] << "," << c.rect[1] << "," << c.rect[2] << ","
                                                   << c.rect[3];
}

TEST(Usb2Geometry, ThePhaseFollowsTheRegionAndTheMirrors)
{
    // An odd x adds 2 to the phase and an odd y adds 1, so (3, 3) gives 3. A horizontal mirror
    // adds 2 for the even width 640 and nothing for 641; a vertical mirror adds 1 for the odd
    // height 481 and nothing for 480.
    struct PHASE {
        int32_t x, y, w, h, mirrorH, mirrorV, phase;
    } const cases[] = {
        {1, 0, 640, 480, 0, 0, 2}, {0, 0, 640, 480, 1, 0, 2}, {0, 1, 640, 480, 0, 0, 1},
        {0, 0, 640, 481, 0, 1, 1}, {0, 0, 641, 480, 1, 1, 0}, {3, 3, 4, 4, 0, 0, 3},
    };
    CUsb2BareCamera camera("ZA12");
    for (const PHASE& c : cases) {
        // GetBayerPhase works from these six fields, so no geometry is needed; each case sets them
        // all, and nothing carries over from the one before.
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
        std::vector<uint16_t> frame(camera.m_TransferSize);
        // Neighbouring samples differ, so a wrong offset or line length shows up in the
        // comparison.
        std::iota(frame.begin(), frame.end(), uint16_t(0x1234));
        // The one word more than the 7 x 5 picture is a guard against writing past its end.
        std::vector<uint16_t> out(7 * 5 + 1, 0xEEEE);
        camera.ExtractImage(out.data(), frame.data());
        for (int line = 0; line < 5; ++line) {
            for (int x = 0; x < 7; ++x) {
                const size_t from = size_t(2 + line) * 13 + 3 + x;
                // 16-bit samples pass through the unpack rule; 8-bit ones are copied as they are,
                // so there the same memory is compared byte by byte.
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
    // The low byte holds the upper eight bits and the high byte the lower four: 0x01 << 4 | 0x02 =
    // 0x12. The value with all bits set would not show a swapped order.
    EXPECT_EQ(Usb2Unpack(USB2_UNPACK::Twelve, 0x0201), 0x12);
}

TEST(Usb2Frames, DualTapPairsAreUnfoldedFromBothEnds)
{
    for (int32_t mirror : {0, 1}) {
        CUsb2BareCamera camera("ZA12");
        ASSERT_EQ(camera.SetGeometry(8, 1, 6, 2, 1, 1, 2), 0);
        camera.m_MirrorH = mirror;
        std::vector<uint8_t> frame(camera.m_TransferSize, 0);
        // The samples arrive in pairs, one from the left end and one from the right, moving
        // inwards: 10 and 60, 20 and 50, 30 and 40. With the mirror on, the unfolded line is
        // reversed.
        const uint8_t received[6] = {10, 60, 20, 50, 30, 40};
        std::memcpy(frame.data() + 8 + 1, received, 6);
        // Room for one active line of 8-bit samples.
        std::vector<uint8_t> scratch(6);
        camera.UnfoldDualTapLines(frame.data(), scratch.data());
        const std::vector<uint8_t> line(frame.begin() + 9, frame.begin() + 15);
        EXPECT_EQ(line, mirror ? std::vector<uint8_t>({60, 50, 40, 30, 20, 10})
                               : std::vector<uint8_t>({10, 20, 30, 40, 50, 60}));
        // Samples 8 and 15 belong to the same raw line but lie just outside the active area, so
        // unfolding must not touch them.
        EXPECT_EQ(frame[8], 0);
        EXPECT_EQ(frame[15], 0);
    }
}

TEST(Usb2HandOff, TheReaderTakesTheNewestSlotAndTheWriterPassesOverIt)
{
    CUsb2BareCamera camera("ZA12");
    ASSERT_EQ(camera.SetGeometry(64, 0, 64, 16, 0, 16, 4), 0);
    camera.m_StopFlag = 0;
    // No capture thread runs here; the test moves the indices by hand. The newest full slot is the
    // one before the writer, wrapping round: for writer 0 in a ring of four it is 3.
    camera.m_Writer = 0;
    camera.m_Reader = 3;
    EXPECT_EQ(camera.WaitForFrame(), 3);
    EXPECT_EQ(camera.m_Reader.load(), 3);
    camera.m_Writer = 3;
    EXPECT_EQ(camera.WaitForFrame(), 2);
    // The writer stays at 3, where the call before answered 2. The answers are now 1 for the error
    // flag and 0 for the stop flag; both are slot numbers too, so the result has to be read
    // together with the flags.
    camera.m_ErrorFlag = 1;
    EXPECT_EQ(camera.WaitForFrame(), 1);
    camera.m_ErrorFlag = 0;
    camera.m_StopFlag = 1;
    EXPECT_EQ(camera.WaitForFrame(), 0);

    ASSERT_EQ(camera.SetGeometry(64, 0, 64, 16, 0, 16, 2), 0);
    // With two slots and the reader on 1, the writer's next slot is always taken; it passes over
    // it and comes back to 0, writing its own slot again instead of the one being read.
    camera.m_Reader = 1;
    int32_t slot = 0;
    for (int frame = 0; frame < 4; ++frame) {
        slot = camera.AdvanceWriter(slot);
        EXPECT_EQ(slot, 0);
    }
}

}  // namespace
}  // namespace zmtest
