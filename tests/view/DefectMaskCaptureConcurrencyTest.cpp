// Mask sets saved and loaded while the capture thread of a live window
// registers references into them and corrects every frame with them, and
// image saves run meanwhile: each registration request is raised and a mask
// file saved (or loaded) at once, racing it. (The panel's save and load
// requests reach the same steps after their file dialogs; DefectMaskCapture
// serves them during capture.) Run under ThreadSanitizer by ./test.sh --tsan.
#include "platform/WideText.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/view/MaskCaptureFixtures.h"

#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace zmtest;

namespace {

constexpr int32_t kRegisterDark = 1;
constexpr int32_t kRegisterBright = 2;

class DefectMaskCaptureConcurrency : public CaptureWindowTest {
protected:
    void TearDown() override
    {
        CaptureWindowTest::TearDown();
        theApp.m_CurDir[0][0] = 0;
        theApp.m_Save.AutoMode = 0;
        theApp.m_Save.FileType[0] = 0;
    }
    // Waits until the capture thread has taken the pending registration.
    bool Registered()
    {
        return WaitUntil([&] { return Camera().m_MaskFilterMode.load() == 0; }, 20000);
    }
    bool Readable(const std::u16string& path)
    {
        DEFECTMASK sets[2];
        return ReadMaskFile(path.c_str(), Camera().GetDefaultWidth(), Camera().GetDefaultHeight(),
                            Camera().GetSensorBitDepth(), sets) == 1;
    }
};

}  // namespace

TEST_F(DefectMaskCaptureConcurrency, SavesWhileTheCaptureThreadRegistersAndAppliesMasks)
{
    CTempFolder folder;
    CopyText(theApp.m_CurDir[0], QString::fromStdString(folder.Path()).toStdU16String());
    theApp.m_Save.AutoMode = 1;
    theApp.m_Save.FileType[0] = 1;
    CopyText(theApp.m_Save.Base, u"save");
    CSimUsb2Camera* sim = SetUpMaskCamera(8, 60);
    const int32_t width = Camera().GetDefaultWidth();
    const int32_t height = Camera().GetDefaultHeight();
    DEFECTMASK initial[2];
    MakeReferences(initial, width, height, 9);
    const std::u16string start = WidePath(folder, "start.msk");
    ASSERT_EQ(WriteMaskFile(start.c_str(), initial), 1);
    CopyText(Camera().m_MaskFile, start);
    Camera().m_GlobalGain = 1;  // the scene's level is the exposure
    Watch(sim, true, std::chrono::seconds(240));
    ASSERT_EQ(m_Window->StartCapture(), 1);
    SetFilterOn(1);

    std::atomic<bool> stop{false};
    std::atomic<int32_t> imageSaves{0};
    std::thread saver([&] {
        // Whole frames each: a hundred at most.
        for (int32_t n = 0; n < 100 && !stop.load(); ++n) {
            imageSaves += m_Window->SaveImage(CImageDlg::SaveSource::Automatic);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    const std::u16string racing = WidePath(folder, "racing.msk");
    int32_t maskSaves = 0, maskSaveCalls = 0;
    for (int32_t round = 0; round < 36; ++round) {
        SCOPED_TRACE(round);
        sim->source.SetExposure(40 + round * 5);
        Camera().m_MaskFilterMode.store(round % 2 == 0 ? kRegisterDark : kRegisterBright);
        if (round % 4 == 3) {
            // A load swaps new sets in while the registration may be writing.
            EXPECT_EQ(m_Window->LoadMaskFile(racing.c_str()), 1);
        } else {
            maskSaves += m_Window->SaveMaskFileTo(racing.c_str());
            ++maskSaveCalls;
        }
        ASSERT_TRUE(Registered());
    }
    stop.store(true);
    saver.join();
    EXPECT_EQ(maskSaves, maskSaveCalls);
    EXPECT_TRUE(Readable(racing));
    EXPECT_GT(imageSaves.load(), 0);
    EXPECT_EQ(m_Window->m_SavePause.load(), 0);

    // Settled: a dark frame registered from the scene is what a save writes.
    sim->source.SetExposure(77);
    const int64_t before = m_Window->m_CaptureCount.load();
    ASSERT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() >= before + 3; }));
    Camera().m_MaskFilterMode.store(kRegisterDark);
    ASSERT_TRUE(Registered());
    const std::u16string last = WidePath(folder, "last.msk");
    ASSERT_EQ(m_Window->SaveMaskFileTo(last.c_str()), 1);
    DEFECTMASK sets[2];
    ASSERT_EQ(ReadMaskFile(last.c_str(), width, height, Camera().GetSensorBitDepth(), sets), 1);
    EXPECT_EQ(sets[0].DarkFrame.Row(height / 2)[width / 2], 77);
    // The capture thread runs on.
    const int64_t after = m_Window->m_CaptureCount.load();
    EXPECT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() > after + 2; }));
    m_Window->StopCapture();
}
