// The KAI-sensor disk cameras' capture: rows sent through two outputs are
// rebuilt in every binning mode, the NH47's marked half transfers are
// joined by their tags, the start applies the kept settings again, and a
// failed read is tried again while a camera that is gone ends capture.
#include "tests/drivers/disk/KaiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace zmtest;

namespace {

// One frame taken by a one-frame capture of the binned size of mode.
std::vector<uint8_t> OneFrame(CKai& kai, int32_t mode)
{
    int32_t x, y, width, height, kept;
    kai.camera->GetROI(&x, &y, &width, &height, &kept);
    // The caller must already have set this mode: GetROI gives the window before binning, and the
    // frame size comes from dividing each side. For 6576 x 4384 at mode 3 the divisor is 8, which
    // gives 822 x 548.
    const int32_t divisor = CRadUvaUSB3Lib::BinningDivisor(mode);
    // The 0xEE fill makes pixels that the capture never wrote stand out in the comparisons.
    std::vector<uint8_t> frame(size_t(width / divisor) * size_t(height / divisor), 0xEE);
    EXPECT_EQ(kai.camera->StartOneShot(), USB3DISK_DONE);
    EXPECT_EQ(kai.camera->GetImage(frame.data(), 0, 0, 0), USB3DISK_DONE);
    return frame;
}

// A half transfer of a frame of bytes: every byte value, the first the mark.
std::vector<uint8_t> Half(size_t bytes, uint8_t value, uint8_t mark)
{
    // The mark holds the frame's tag in its high four bits and the half in its low four: 0x30 is a
    // first half with tag 3, 0x3F the second half that belongs to it.
    const std::vector<uint8_t> fill(bytes, value);
    return HalfTransfer(fill.data(), bytes, mark);
}

}  // namespace

TEST(KaiCapture, RowsOfTwoOutputsAreRebuiltInEveryModeAtTheBinnedSize)
{
    for (const int32_t kind : {43, 44}) {
        CKai kai(kind);
        int32_t x, y, width, height, mode;
        kai.camera->GetROI(&x, &y, &width, &height, &mode);
        // Mode 0 comes back at the end, so the frame also has to grow from the smallest size to
        // the full one on the same camera object.
        for (const int32_t binning : {0, 1, 2, 3, 0}) {
            ASSERT_EQ(kai.camera->SetROI(0, 0, width, height, binning), 0);
            const int32_t divisor = CRadUvaUSB3Lib::BinningDivisor(binning);
            // The frame source copies w and h because it stays installed on the disk after this
            // round of the loop has ended.
            const int32_t w = width / divisor;
            const int32_t h = height / divisor;
            // The raw bytes of row r are r, r + 1, r + 2 ... (exactly the mode's bytes).
            kai.disk.SetFrameSource([w, h](uint32_t) {
                std::vector<uint8_t> raw(size_t(w) * size_t(h));
                for (int32_t r = 0; r < h; ++r) {
                    for (int32_t k = 0; k < w; ++k)
                        raw[size_t(r) * size_t(w) + size_t(k)] = uint8_t(r + k);
                }
                return raw;
            });
            const std::vector<uint8_t> frame = OneFrame(kai, binning);
            for (int32_t r = 0; r < h; ++r) {
                const uint8_t* line = frame.data() + size_t(r) * size_t(w);
                // Even raw bytes fill the row from the left and odd ones from the right end
                // inwards. Raw bytes 0, 1, 2, 3 of a 1024-pixel row therefore land at pixels 0,
                // 1023, 1 and 1022. Values wrap at 256, as the raw bytes do.
                for (int32_t j = 0; j < w / 2; ++j) {
                    // ASSERT ends the test at the first wrong pixel; an EXPECT could report one
                    // failure for nearly every pixel of the frame.
                    ASSERT_EQ(line[j], uint8_t(r + 2 * j)) << "kind " << kind << " mode " << binning << " row " << r;
                    ASSERT_EQ(line[w - 1 - j], uint8_t(r + 2 * j + 1)) << "kind " << kind << " mode " << binning;
                }
            }
            // The same rule with literal numbers, so that a mistake shared by the loops above and
            // the raw pattern would still show.
            if (kind == 43 && binning == 0) {
                EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 3), (std::vector<uint8_t>{0, 2, 4}));
                EXPECT_EQ(frame[1023], 1);
                EXPECT_EQ(frame[1022], 3);
            }
        }
    }
}

TEST(KaiCapture, TheCamerasTwoOutputsGiveBackThePicture)
{
    CKai kai(45);
    int32_t x, y, width, height, mode;
    kai.camera->GetROI(&x, &y, &width, &height, &mode);
    ASSERT_EQ(kai.camera->SetROI(0, 0, width, height, 1), 0);
    const int32_t w = width / 2;
    const int32_t h = height / 2;
    // Neighbouring pixels differ by 7 or 8 modulo 256, so a swapped or shifted pixel changes the
    // result.
    std::vector<uint8_t> picture(size_t(w) * size_t(h));
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i * 7 + i / 13);
    // TwoOutputBytes puts the picture into the order in which the two outputs send it; the capture
    // has to undo that exactly.
    kai.disk.SetFrameSource([&](uint32_t) { return TwoOutputBytes(picture, w, h); });
    EXPECT_EQ(OneFrame(kai, 1), picture);
}

// The NH47 at mode 3 (822 x 548): halves of 225,228 bytes, one transfer
// per read.
TEST(KaiCapture, HalfTransfersJoinOnlyOnEqualTags)
{
    // The low four bits of a mark. Other values, such as 0x7 in the last case, belong to neither
    // half.
    constexpr uint8_t kFirst = 0x0, kSecond = 0xF;
    struct HALF {
        uint8_t value;
        uint8_t half;
        uint8_t tag;
    };
    // Each case lists the transfers in order of arrival and the fill values expected in the upper
    // and lower half. In the second case first 5 and second 6 do not match; second 6 is kept, and
    // first 6 completes it, giving 30 over 20. A later first half replaces an earlier one, and a
    // transfer with an unknown mark is dropped without disturbing the half that waits.
    const struct {
        const char* name;
        std::vector<HALF> transfers;
        uint8_t top, bottom;
    } cases[] = {
        {"tags 5 and 5", {{10, kFirst, 5}, {20, kSecond, 5}}, 10, 20},
        {"5 then 6, then a first 6", {{10, kFirst, 5}, {20, kSecond, 6}, {30, kFirst, 6}}, 30, 20},
        {"two first halves", {{10, kFirst, 5}, {11, kFirst, 5}, {20, kSecond, 5}}, 11, 20},
        {"an unknown mark", {{10, kFirst, 5}, {40, 0x7, 5}, {20, kSecond, 5}}, 10, 20},
    };
    for (const auto& c : cases) {
        CKai kai(48);
        ASSERT_EQ(kai.camera->SetROI(0, 0, 6576, 4384, 3), 0);
        const size_t half = size_t(822) * 548 / 2;
        // A read covers whole 512-byte sectors: 225,228 bytes need 440 of them, which is 225,280
        // bytes.
        EXPECT_EQ(static_cast<CRadUvaNH47USB3Sdk&>(*kai.camera).GetBinnedSize(), 225280u);
        const std::vector<HALF> transfers = c.transfers;
        kai.disk.SetFrameSource([&, transfers](uint32_t sequence) {
            // Sequence numbers start at 1. Reads past the end of the list get the last transfer
            // again, so a capture that reads too far shows up in the read count and not as a bad
            // index.
            const HALF& t = transfers[std::min<size_t>(sequence - 1, transfers.size() - 1)];
            return Half(half, t.value, uint8_t(t.tag << 4 | t.half));
        });
        const std::vector<uint8_t> frame = OneFrame(kai, 3);
        // The frame must be finished by exactly the last listed transfer: an earlier end would
        // mean a wrong join, a later one a lost half.
        EXPECT_EQ(kai.disk.ImageReads(), int64_t(c.transfers.size())) << c.name;
        // Row 1 lies in the first half, the last row in the second.
        EXPECT_EQ(frame[822 + 400], c.top) << c.name;
        EXPECT_EQ(frame[frame.size() - 400], c.bottom) << c.name;
    }
}

TEST(KaiCapture, AnNH47FrameComesFromTwoHalvesOfTheBinnedSize)
{
    CKai kai(48);
    // The cast is valid because MakeKai builds the NH47 class for kind 48; GetBinnedSize is called
    // through that class.
    auto& nh47 = static_cast<CRadUvaNH47USB3Sdk&>(*kai.camera);
    // The full frame: halves of 6576 x 4384 / 2 = 14,414,592 bytes in whole sectors.
    EXPECT_EQ(nh47.GetBinnedSize(), 14414848u);
    ASSERT_EQ(nh47.SetROI(0, 0, 6576, 4384, 2), 0);
    // 900,912 bytes do not fill 1760 sectors of 512 bytes, so the size is rounded up to 1760 x 512
    // = 901,120.
    EXPECT_EQ(nh47.GetBinnedSize(), 901120u);  // 1644 x 1096 / 2 = 900,912
    const size_t half = size_t(1644) * 1096 / 2;
    // The first transfer is the first half of tag 3, filled with 1. Later ones are second halves
    // of the same tag, filled with their sequence number, so a joined frame has 1 above and 2
    // below.
    kai.disk.SetFrameSource([&](uint32_t sequence) { return Half(half, uint8_t(sequence), sequence == 1 ? 0x30 : 0x3F); });
    const std::vector<uint8_t> frame = OneFrame(kai, 2);
    // The checks keep off the first byte of each half, because the first byte of a transfer is its
    // mark and not the fill value.
    EXPECT_EQ(frame[1644 + 1], 1);
    EXPECT_EQ(frame[half - 1], 1);
    EXPECT_EQ(frame[half + 1], 2);
    EXPECT_EQ(frame.back(), 2);
    size_t imageReads = 0;
    // The log also holds other transfers, so only reads at the image offset count. Each must ask
    // for the rounded sector size, and two must be enough for one frame.
    for (const SIMDISKIO& io : kai.disk.Log()) {
        if (!io.write && io.offset == USB3DISK_IMAGE_OFFSET) {
            EXPECT_EQ(io.bytes, 901120u);
            ++imageReads;
        }
    }
    EXPECT_EQ(imageReads, 2u);
}

TEST(KaiCaptureConcurrency, EachStartMakesItsBuffersAndAppliesOnlyKeptSettings)
{
    CKai kai(43);
    auto& camera = *kai.camera;
    ASSERT_EQ(camera.SetROI(0, 0, 1024, 1024, 3), 0);
    // Holds only the read-out writes, since no gain or exposure has been set yet. Its length later
    // serves to cut these writes off the front of the log.
    const WRITES readout = kai.disk.RegisterWrites();
    EXPECT_EQ(camera.StartCapture(), USB3DISK_DONE);
    EXPECT_EQ(camera.StartCapture(), USB3DISK_REFUSED);
    EXPECT_GE(kai.sleeps.Total(), 200u);
    // With no gain or exposure set, the start has nothing to apply, and it does not repeat the
    // read-out.
    EXPECT_EQ(kai.disk.RegisterWrites(), readout);
    EXPECT_EQ(camera.StopCapture(), USB3DISK_DONE);

    EXPECT_EQ(camera.SetGlobalGain(7), 1);
    EXPECT_EQ(camera.SetExposureTime(9), 1);
    const WRITES set = kai.disk.RegisterWrites();
    const uint64_t before = kai.sleeps.Total();
    EXPECT_EQ(camera.StartCapture(), USB3DISK_DONE);
    EXPECT_GE(kai.sleeps.Total() - before, 200u);
    WRITES again = set;
    // The start must repeat what follows the read-out prefix, the gain and exposure writes, in the
    // same order. The read-out itself is not sent again.
    again.insert(again.end(), set.begin() + ptrdiff_t(readout.size()), set.end());
    EXPECT_EQ(kai.disk.RegisterWrites(), again);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    EXPECT_EQ(camera.StopCapture(), USB3DISK_DONE);

    // A binning chosen between captures takes effect at the next start.
    ASSERT_EQ(camera.SetROI(0, 0, 1024, 1024, 2), 0);
    EXPECT_EQ(camera.StartCapture(), USB3DISK_DONE);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    // Mode 2 divides each side by 4, so the 1024 x 1024 window gives 256 x 256 = 65,536 bytes.
    std::vector<uint8_t> frame(size_t(1024 / 4) * (1024 / 4));
    EXPECT_EQ(camera.GetLatestFrame(frame.data(), 0, 0, 0), USB3DISK_DONE);
    EXPECT_EQ(camera.StopCapture(), USB3DISK_DONE);
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
}

TEST(KaiCaptureConcurrency, AFailedReadIsTriedAgainAndAnUnpluggedCameraEndsCapture)
{
    CKai kai(43);
    auto& camera = *kai.camera;
    ASSERT_EQ(camera.StartCapture(), USB3DISK_DONE);
    // A first frame shows that the capture thread is reading, so the failure set below strikes a
    // running capture and not its start.
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    const uint64_t before = kai.sleeps.Total();
    kai.disk.FailTransfer(1);
    const int64_t reads = kai.disk.ImageReads();
    // More than two further reads show that the loop goes on after the failure and does not stop
    // at a single retry.
    ASSERT_TRUE(Await([&] { return kai.disk.ImageReads() > reads + 2; }, "the image reads after the failed one"));
    // The failed read must be followed by a wait of at least 10 before the next try, so that a
    // failing camera is not read in a tight loop.
    EXPECT_GE(kai.sleeps.Total() - before, 10u);
    // An answer of 1 means that capture has failed, as it does after the unplugging below; one
    // failed read must not lead there.
    EXPECT_NE(camera.WaitForFrame(), 1);

    kai.disk.Unplug();
    // The capture thread sets the failed state by itself when it notices the loss, so the test has
    // to wait for it.
    ASSERT_TRUE(Await([&] { return camera.State() == USB3DISK_FAILED; }, "the capture to fail on the unplugged camera"));
    EXPECT_EQ(camera.WaitForFrame(), 1);
    // A failed capture still has to be stopped: StopCapture succeeds on it and brings the state
    // back to idle.
    EXPECT_EQ(camera.StopCapture(), USB3DISK_DONE);
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
}

TEST(KaiCaptureConcurrency, StartStopAndPauseCyclesOfBothTransferKinds)
{
    // Kind 44 sends a frame in one transfer and kind 48 in two tagged halves.
    for (const int32_t kind : {44, 48}) {
        CKai kai(kind);
        auto& camera = *kai.camera;
        if (kind == 48) {
            ASSERT_EQ(camera.SetROI(0, 0, 6576, 4384, 3), 0);
            const size_t half = size_t(822) * 548 / 2;
            kai.disk.SetFrameSource([half](uint32_t sequence) {
                // Odd transfers are first halves and even ones second halves, with the tag going
                // up on each even one. Transfer 1 has tag 0, and 2 and 3 share tag 1, so a pair
                // arrives with its second half first. The tag wraps after 15 because only four
                // bits are left for it.
                return Half(half, 1, uint8_t((sequence / 2) << 4 | (sequence % 2 ? 0x0 : 0xF)));
            });
        }
        for (int32_t cycle = 0; cycle < 3; ++cycle) {
            ASSERT_EQ(camera.StartCapture(), USB3DISK_DONE);
            ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
            // Set while capture runs, so the setter must pause the capture thread, write and let
            // it go on before the stop.
            EXPECT_EQ(camera.SetGlobalGain(uint32_t(cycle + 1)), 1);
            EXPECT_EQ(camera.StopCapture(), USB3DISK_DONE);
        }
    }
}
