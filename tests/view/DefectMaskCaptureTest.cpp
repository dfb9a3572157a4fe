// The mask sets a capture start leaves: the stored "MaskFile" when it can be
// loaded, neutral sets of the default size (and the correction off)
// otherwise, the sets in memory while registered masks are not yet saved;
// live frames corrected with what the start loaded; and the mask-filter
// panel's requests served while capture runs.
#include "platform/WideText.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/view/MaskCaptureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace zmtest;

namespace {

// True when every byte of image is value.
bool AllBytes(const CDibImage& image, uint8_t value)
{
    return !image.IsEmpty() && std::all_of(image.m_pBits, image.m_pBits + image.ImageSize(),
                                            [value](uint8_t b) { return b == value; });
}

class DefectMaskCapture : public CaptureWindowTest {
protected:
    void SetUp() override
    {
        CaptureWindowTest::SetUp();
        m_Sim = SetUpMaskCamera();
        m_Width = Camera().GetDefaultWidth();
        m_Height = Camera().GetDefaultHeight();
    }
    void SetMaskFile(const std::u16string& path) { CopyText(Camera().m_MaskFile, path); }
    std::u16string MaskFile() { return std::u16string(TextView(Camera().m_MaskFile)); }
    void StartAndStop()
    {
        Watch(m_Sim);
        ASSERT_EQ(m_Window->StartCapture(), 1);
        m_Window->StopCapture();
    }
    // The window's sets equal those read from path.
    void ExpectSetsOf(const std::u16string& path)
    {
        DEFECTMASK expected[2];
        ASSERT_EQ(ReadMaskFile(path.c_str(), m_Width, m_Height, Camera().GetSensorBitDepth(), expected), 1);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const DEFECTMASK& set = m_Window->m_Masks[i];
            EXPECT_EQ(Bytes(set.DarkFrame), Bytes(expected[i].DarkFrame));
            EXPECT_EQ(Bytes(set.BrightFrame), Bytes(expected[i].BrightFrame));
            EXPECT_EQ(Bytes(set.HotMap), Bytes(expected[i].HotMap));
            EXPECT_EQ(Bytes(set.DeadMap), Bytes(expected[i].DeadMap));
        }
    }

    CTempFolder m_Folder;
    CSimUsb2Camera* m_Sim = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

}  // namespace

TEST_F(DefectMaskCapture, WithoutALoadableFileTheStartMakesNeutralMasks)
{
    const std::u16string foreign = WriteReferencesFile(m_Folder, "foreign.msk", m_Width / 2, m_Height, 3);
    const std::u16string paths[] = {u"", WidePath(m_Folder, "missing.msk"), foreign};
    for (const std::u16string& path : paths) {
        SCOPED_TRACE(QString::fromStdU16String(path).toStdString());
        SetMaskFile(path);
        SetFilterOn(1);
        // Whatever the sets held before is replaced.
        MakeReferences(m_Window->m_Masks, 8, 6, 11);
        StartAndStop();
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const DEFECTMASK& set = m_Window->m_Masks[i];
            const int32_t bits = i == 0 ? 8 : 16;
            for (const CDibImage* image : {&set.DarkFrame, &set.BrightFrame, &set.HotMap, &set.DeadMap}) {
                EXPECT_EQ(image->m_Width, m_Width);
                EXPECT_EQ(image->m_Height, m_Height);
                EXPECT_EQ(image->m_BitCount, bits);
            }
            EXPECT_TRUE(AllBytes(set.DarkFrame, 0));
            EXPECT_TRUE(AllBytes(set.BrightFrame, 0xFF));  // white
            EXPECT_TRUE(AllBytes(set.HotMap, 0));
            EXPECT_TRUE(AllBytes(set.DeadMap, 0));
        }
        EXPECT_EQ(Camera().m_FilterOn, 0);
        EXPECT_EQ(MaskFile(), path);
        m_Watchdog.reset();
        m_Pump.reset();
    }
}

TEST_F(DefectMaskCapture, StartLoadsTheStoredMaskFile)
{
    const std::u16string path = WriteReferencesFile(m_Folder, "stored.msk", m_Width, m_Height, 5);
    SetMaskFile(path);
    SetFilterOn(1);
    StartAndStop();
    ExpectSetsOf(path);
    EXPECT_EQ(Camera().m_FilterOn, 1);
    EXPECT_EQ(MaskFile(), path);
}

TEST_F(DefectMaskCapture, RegisteredMasksAreKeptUntilSaved)
{
    // Masks registered since the last save: a start keeps them in memory.
    const std::u16string path = WriteReferencesFile(m_Folder, "older.msk", m_Width, m_Height, 5);
    SetMaskFile(path);
    MakeReferences(m_Window->m_Masks, m_Width, m_Height, 21);
    const std::string dark = Bytes(m_Window->m_Masks[0].DarkFrame);
    const std::string bright = Bytes(m_Window->m_Masks[1].BrightFrame);
    Camera().m_MaskChanged.store(1);
    SetFilterOn(1);
    StartAndStop();
    EXPECT_EQ(Bytes(m_Window->m_Masks[0].DarkFrame), dark);
    EXPECT_EQ(Bytes(m_Window->m_Masks[1].BrightFrame), bright);
    EXPECT_EQ(Camera().m_FilterOn, 1);
    // Once saved, the next start loads the file again.
    Camera().m_MaskChanged.store(0);
    StartAndStop();
    ExpectSetsOf(path);
}

TEST_F(DefectMaskCapture, KindsWithoutMasksLeaveTheSetsAlone)
{
    CSimJ5Camera* sim = SetUpJ5Camera(50, 64, 48);
    SetMaskFile(WriteReferencesFile(m_Folder, "any.msk", 64, 48, 5));
    SetFilterOn(1);
    Watch(sim);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    m_Window->StopCapture();
    EXPECT_TRUE(m_Window->m_Masks[0].DarkFrame.IsEmpty());
    EXPECT_TRUE(m_Window->m_Masks[1].BrightFrame.IsEmpty());
    EXPECT_EQ(Camera().m_FilterOn, 1);
}

TEST_F(DefectMaskCapture, LiveFramesAreCorrectedWithTheLoadedMasks)
{
    // Dark references 0, bright references 200: a frame of level 100 comes
    // out at 128, which the camera's histogram of the corrected frame shows.
    DEFECTMASK sets[2];
    MakeReferences(sets, m_Width, m_Height, 1);
    std::fill(sets[0].DarkFrame.m_pBits, sets[0].DarkFrame.m_pBits + sets[0].DarkFrame.ImageSize(), uint8_t(0));
    std::fill(sets[0].BrightFrame.m_pBits, sets[0].BrightFrame.m_pBits + sets[0].BrightFrame.ImageSize(),
              uint8_t(200));
    const std::u16string path = WidePath(m_Folder, "flat.msk");
    ASSERT_EQ(WriteMaskFile(path.c_str(), sets), 1);
    SetMaskFile(path);
    Camera().m_Exposure = 100;
    Camera().m_GlobalGain = 1;
    // Each row starts with the frame number; a margin of 2 may stay uncorrected.
    const int64_t pixels = int64_t(m_Width - 6) * (m_Height - 4);
    for (const int32_t on : {1, 0}) {
        SCOPED_TRACE(on);
        SetFilterOn(on);
        Watch(m_Sim);
        ASSERT_EQ(m_Window->StartCapture(), 1);
        ASSERT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() >= 2; }));
        m_Window->StopCapture();
        const std::shared_ptr<HISTOGRAMBUFFER> buffer = Camera().HistogramBuffer();
        ASSERT_NE(buffer, nullptr);
        const uint32_t* histogram = buffer->Counts.data();
        EXPECT_GE(int64_t(histogram[on ? 128 : 100]), pixels);
        m_Watchdog.reset();
        m_Pump.reset();
    }
}

TEST_F(DefectMaskCapture, TheFillTakesTheSelectedSetTheFlatFieldTheFramesDepth)
{
    // Set 0 flags pixel (8, 6) hot, set 1 flags nothing; both 8-bit
    // references stretch 0..255, so the flat field keeps the levels.
    constexpr int32_t kW = 16, kH = 12;
    for (int i = 0; i < 2; ++i) {
        const int32_t bits = i == 0 ? 8 : 16;
        DEFECTMASK& set = m_Window->m_Masks[i];
        for (CDibImage* image : {&set.DarkFrame, &set.BrightFrame, &set.HotMap, &set.DeadMap}) {
            ASSERT_TRUE(image->CreateMemory(kW, kH, bits));
            std::fill(image->m_pBits, image->m_pBits + image->ImageSize(), uint8_t(0));
        }
        std::fill(set.BrightFrame.m_pBits, set.BrightFrame.m_pBits + set.BrightFrame.ImageSize(), uint8_t(0xFF));
    }
    m_Window->m_Masks[0].HotMap.Row(6)[8] = 1;
    SetFilterOn(1);
    for (const int32_t selected : {0, 1}) {
        SCOPED_TRACE(selected);
        m_Window->m_MaskSet = selected;
        CDibImage frame;
        ASSERT_TRUE(frame.CreateMemory(kW, kH, 8));
        std::fill(frame.m_pBits, frame.m_pBits + frame.ImageSize(), uint8_t(100));
        frame.Row(6)[8] = 250;
        ASSERT_EQ(m_Window->ApplyDefectMask(&frame), 1);
        EXPECT_EQ(frame.Row(6)[8], selected == 0 ? 100 : 250);
        EXPECT_EQ(frame.Row(5)[8], 100);
    }
}

TEST_F(DefectMaskCapture, PanelRequestsAreServedWhileCapturing)
{
    Camera().m_Exposure = 30;
    Camera().m_GlobalGain = 1;
    Watch(m_Sim);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    SetFilterOn(1);
    // Dark frame registered by the capture thread, then saved through the
    // save request's dialog.
    Camera().m_MaskFilterMode.store(1);
    ASSERT_TRUE(WaitUntil([&] { return Camera().m_MaskFilterMode.load() == 0; }));
    const std::u16string saved = WidePath(m_Folder, "saved.msk");
    FILEDIALOGSEEN seen;
    AnswerFileDialogWhenShown(QString::fromStdU16String(saved), &seen);
    Camera().m_MaskFilterMode.store(3);
    m_Window->OnTimer(TIMER_FPS);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(Camera().m_MaskFilterMode.load(), 0);
    EXPECT_EQ(MaskFile(), saved);
    DEFECTMASK read[2];
    ASSERT_EQ(ReadMaskFile(saved.c_str(), m_Width, m_Height, Camera().GetSensorBitDepth(), read), 1);
    EXPECT_EQ(read[0].DarkFrame.Row(m_Height / 2)[m_Width / 2], 30);

    // The load request's dialog picks another file, taken while frames are corrected.
    const std::u16string other = WriteReferencesFile(m_Folder, "other.msk", m_Width, m_Height, 8);
    FILEDIALOGSEEN loadSeen;
    AnswerFileDialogWhenShown(QString::fromStdU16String(other), &loadSeen);
    Camera().m_MaskFilterMode.store(4);
    m_Window->OnTimer(TIMER_FPS);
    EXPECT_TRUE(loadSeen.shown);
    EXPECT_EQ(MaskFile(), other);
    const int64_t before = m_Window->m_CaptureCount.load();
    EXPECT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() > before + 2; }));
    m_Window->StopCapture();
    ExpectSetsOf(other);
}
