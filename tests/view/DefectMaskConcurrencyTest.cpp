// Mask sets shared by the capture thread and the user-interface thread, as
// the image window shares them under its mask lock: the capture thread
// registers references and applies the sets to frames while the other thread
// saves them (copies taken under the lock, written outside it) and loads
// files into new sets that it swaps in.
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "view/DefectMask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

constexpr int32_t kDefectMaskConcurrencyWidth = 24;
constexpr int32_t kDefectMaskConcurrencyHeight = 16;
constexpr int32_t kDepth = 12;

void FillLevel(CDibImage& image, int32_t level)
{
    for (int32_t y = 0; y < image.m_Height; ++y)
        for (int32_t x = 0; x < image.m_Width; ++x) {
            const int32_t v = (level + x * 7 + y * 3) & 0xFFF;
            if (image.m_BitCount == 8)
                image.Row(y)[x] = uint8_t(v);
            else
                reinterpret_cast<uint16_t*>(image.Row(y))[x] = uint16_t(v);
        }
}

void MakeDefaultSets(DEFECTMASK* sets)
{
    for (int i = 0; i < 2; ++i) {
        const int32_t bits = i == 0 ? 8 : 16;
        ASSERT_TRUE(sets[i].DarkFrame.CreateMemory(kDefectMaskConcurrencyWidth, kDefectMaskConcurrencyHeight, bits));
        ASSERT_TRUE(sets[i].BrightFrame.CreateMemory(kDefectMaskConcurrencyWidth, kDefectMaskConcurrencyHeight, bits));
        FillLevel(sets[i].BrightFrame, 3000);
        RebuildDefectMaps(sets[i], kDepth);
    }
}

}  // namespace

TEST(DefectMaskConcurrency, SavesAndLoadsWhileTheCaptureThreadRegistersAndApplies)
{
    zmtest::CWatchdog watchdog;
    CTempFolder folder;
    const std::u16string path = WidePath(folder, "live.msk");
    std::mutex maskLock;  // the window's mask lock
    DEFECTMASK masks[2];
    MakeDefaultSets(masks);
    std::atomic<bool> running{true};
    std::atomic<int> frames{0};

    std::thread capture([&] {
        CDibImage frame8, frame16;
        frame8.CreateMemory(kDefectMaskConcurrencyWidth, kDefectMaskConcurrencyHeight, 8);
        frame16.CreateMemory(kDefectMaskConcurrencyWidth, kDefectMaskConcurrencyHeight, 16);
        for (int32_t n = 0; running.load() || n < 50; ++n) {
            FillLevel(frame8, n);
            FillLevel(frame16, n * 5);
            std::lock_guard lock(maskLock);
            // Every few frames a reference is registered from the frame.
            if (n % 3 == 0) {
                DEFECTMASK& set = masks[n % 2];
                CDibImage& reference = (n % 6 == 0) ? set.DarkFrame : set.BrightFrame;
                const CDibImage& source = n % 2 == 0 ? frame8 : frame16;
                ASSERT_TRUE(reference.Copy(&source));
                BuildDefectMap(set, n % 6 == 0 ? DEFECTMAP_HOT : DEFECTMAP_DEAD, kDepth);
            }
            const FLATFIELDPARAM param = {0, 0, 0, 0, 0, kDepth, 0};
            ApplyFlatField(frame8, masks, param);
            ApplyFlatField(frame16, masks, param);
            FillDefectPixels8(frame8, masks[0]);
            FillDefectPixels16(frame16, masks[1]);
            frames.fetch_add(1);
        }
    });

    int saved = 0, loaded = 0;
    for (int i = 0; i < 40; ++i) {
        DEFECTMASK copy[2];
        {
            std::lock_guard lock(maskLock);
            ASSERT_TRUE(CopyMaskReferences(masks, copy));
        }
        saved += WriteMaskFile(path.c_str(), copy);
        DEFECTMASK fresh[2];
        if (ReadMaskFile(path.c_str(), kDefectMaskConcurrencyWidth, kDefectMaskConcurrencyHeight, kDepth, fresh)) {
            ++loaded;
            std::lock_guard lock(maskLock);
            SwapDefectMask(masks[0], fresh[0]);
            SwapDefectMask(masks[1], fresh[1]);
        }
    }
    running.store(false);
    capture.join();
    EXPECT_EQ(saved, 40);
    EXPECT_EQ(loaded, 40);
    EXPECT_GE(frames.load(), 50);
}
