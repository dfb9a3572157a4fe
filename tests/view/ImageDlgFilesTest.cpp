// Opening image files with their measurement objects, dropped files, names
// of saved files, and the save modes with their failures.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraKind.h"
#include "imaging/ImageFile.h"
#include "measure/MeasureFactory.h"
#include "measure/MeasureRecord.h"
#include "platform/WideText.h"
#include "tests/support/AutoSaveSettings.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/view/PipelineFixtures.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

std::string RecordFixture(const std::string& name)
{
    return ReadFileBytes(TestDataDir() + "/measure_records/" + name);
}

std::vector<MEASUREKIND> ChainKinds()
{
    std::vector<MEASUREKIND> kinds;
    for (const CMeasureBase* o = theApp.m_MeasureChain.m_Head; o; o = o->m_Next)
        kinds.push_back(o->m_Kind);
    return kinds;
}

class ImageDlgFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (CCameraContext& camera : theApp.m_Camera) {
            camera.m_CaptureMode = CAPTURE_STOPPED;
            camera.m_Color = 0;
        }
        theApp.m_MeasureChain.RemoveAll();
        m_SaveSettings.emplace(m_Folder.Path());
        theApp.m_Save.FileType[1] = 3;
        theApp.m_Save.MeasureMode = 1;
    }
    void TearDown() override
    {
        theApp.m_MeasureChain.RemoveAll();
        m_SaveSettings.reset();
    }
    std::u16string Path(const std::string& name) const { return WidePath(m_Folder, name); }
    // An 8-bit grey picture file.
    void WritePicture(const std::string& name, int bitCount = 8, int bits = 8)
    {
        const CDibImage picture = MakePattern(8, 6, bitCount, bits);
        ASSERT_TRUE(SaveImageFile(Path(name).c_str(), &picture, 90, bits, 1));
    }
    void AddLineWithRow()
    {
        CMeasureBase* line = CreateMeasureObject(MK_LINE);
        line->SetPoint(1, {3, 4});
        line->m_PointCount = 2;
        line->SetRowIndex(1);
        theApp.m_MeasureChain.Add(line);
    }

    CTempFolder m_Folder;
    CImageDlg m_Window;
    std::optional<zmtest::CAutoSaveSettings> m_SaveSettings;
};

TEST_F(ImageDlgFiles, CounterNamesSkipFilesThatExist)
{
    const std::u16string folder = FromUtf8(m_Folder.Path() + "/");
    int32_t counter = 1;
    EXPECT_EQ(CounterSavePath(folder, u"a", u".bmp", counter), folder + u"a0001.bmp");
    EXPECT_EQ(CounterSavePath(folder, u"a", u".bmp", counter), folder + u"a0002.bmp");
    WriteFileBytes(m_Folder / "a0003.bmp", "old");
    EXPECT_EQ(CounterSavePath(folder, u"a", u".bmp", counter), folder + u"a0004.bmp");
    counter = 12345;
    EXPECT_EQ(CounterSavePath(folder, u"a", u".bmp", counter), folder + u"a12345.bmp");
}

TEST_F(ImageDlgFiles, TimeNamesTakeTheNextFreeMillisecond)
{
    const std::u16string folder = FromUtf8(m_Folder.Path() + "/");
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7, 999));
    EXPECT_EQ(TimeSavePath(folder, time, u".png"), folder + u"20260304050607999.png");
    WriteFileBytes(m_Folder / "20260304050607999.png", "old");
    EXPECT_EQ(TimeSavePath(folder, time, u".png"), folder + u"20260304050608000.png");
}

TEST_F(ImageDlgFiles, RecordsAppendedToTheImageOrBesideIt)
{
    AddLineWithRow();
    const CDibImage picture = MakePattern(8, 6, 8, 8);
    theApp.m_Save.Measure = 1;

    theApp.m_Save.MeasureMode = 1;
    ASSERT_EQ(m_Window.WriteImageFile(Path("a.bmp").c_str(), &picture, false), 1);
    const std::string appended = ReadFileBytes(m_Folder / "a.bmp");
    EXPECT_EQ(appended.substr(appended.size() - 12, 8), "_MES1200");
    ASSERT_EQ(m_Window.WriteImageFile(Path("a.csv").c_str(), &picture, false), 1);
    EXPECT_EQ(ReadFileBytes(m_Folder / "a.csv").find("_MES1200"), std::string::npos);

    theApp.m_Save.MeasureMode = 2;
    ASSERT_EQ(m_Window.WriteImageFile(Path("b.png").c_str(), &picture, false), 1);
    ASSERT_EQ(m_Window.WriteImageFile(Path("b.png").c_str(), &picture, true), 1);
    const std::string mes = ReadFileBytes(m_Folder / "b.mes");
    EXPECT_EQ(mes.size(), 2 * (2 + 192 + 12));

    theApp.m_Save.MeasureMode = 5;
    EXPECT_EQ(m_Window.WriteImageFile(Path("c.bmp").c_str(), &picture, false), 0);
    theApp.m_Save.Measure = 0;
    ASSERT_EQ(m_Window.WriteImageFile(Path("c.bmp").c_str(), &picture, false), 1);
    EXPECT_EQ(ReadFileBytes(m_Folder / "c.bmp").find("_MES1200"), std::string::npos);
}

// Every save of a picture with its records either puts all its files in
// place or leaves all the old ones as they were, without temporaries left.
TEST_F(ImageDlgFiles, ASaveThatFailsAnywhereKeepsEveryOldFile)
{
    AddLineWithRow();
    const CDibImage picture = MakePattern(200, 150, 24, 8);
    theApp.m_Save.Measure = 0;
    ASSERT_EQ(m_Window.WriteImageFile(Path("size.bmp").c_str(), &picture, false), 1);
    const size_t pictureBytes = ReadFileBytes(m_Folder / "size.bmp").size();
    std::remove((m_Folder / "size.bmp").c_str());
    const size_t recordBytes = 2 + 192 + 12;
    const std::string oldPicture = "old picture", oldRecords = "old records";

    enum { NONE, PICTURE, PICTURE_64, RECORDS };
    struct {
        int32_t measure, mode;
        int limit;
        bool saved;
    } cases[] = {
        {0, 1, NONE, true},       {1, 1, NONE, true},        {1, 2, NONE, true},
        {0, 1, PICTURE, true},    {1, 1, PICTURE, false},    {1, 2, PICTURE, true},
        {0, 1, PICTURE_64, true}, {1, 1, PICTURE_64, false}, {1, 2, PICTURE_64, true},
        {0, 1, RECORDS, false},   {1, 1, RECORDS, false},    {1, 2, RECORDS, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "measure " << c.measure << " mode " << c.mode << " limit " << c.limit);
        theApp.m_Save.Measure = c.measure;
        theApp.m_Save.MeasureMode = c.mode;
        WriteFileBytes(m_Folder / "old.bmp", oldPicture);
        WriteFileBytes(m_Folder / "old.mes", oldRecords);
        const size_t bytes[] = {0, pictureBytes, pictureBytes + 64, oldRecords.size() + recordBytes};
        int written = 0;
        {
            std::optional<zmtest::CFileSizeLimit> limit;
            if (c.limit != NONE)
                limit.emplace(bytes[c.limit]);
            written = m_Window.WriteImageFile(Path("old.bmp").c_str(), &picture, c.mode == 2);
        }
        EXPECT_EQ(written, c.saved ? 1 : 0);
        const std::string image = ReadFileBytes(m_Folder / "old.bmp");
        const std::string records = ReadFileBytes(m_Folder / "old.mes");
        if (!c.saved) {
            EXPECT_EQ(image, oldPicture);
            EXPECT_EQ(records, oldRecords);
        } else {
            const bool appended = c.measure == 1 && c.mode == 1;
            EXPECT_EQ(image.size(), pictureBytes + (appended ? recordBytes : 0));
            const bool beside = c.measure == 1 && c.mode == 2;
            EXPECT_EQ(records.size(), oldRecords.size() + (beside ? recordBytes : 0));
            EXPECT_EQ(records.substr(0, oldRecords.size()), oldRecords);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Folder.Path()), {}), 2);
    }
}

TEST_F(ImageDlgFiles, AReadOnlyPictureOrRecordFileIsNeverReplaced)
{
    AddLineWithRow();
    const CDibImage picture = MakePattern(8, 6, 8, 8);
    theApp.m_Save.Measure = 1;
    struct {
        int32_t mode;
        const char* readOnly;
    } cases[] = {{0, "old.bmp"}, {1, "old.bmp"}, {2, "old.bmp"}, {2, "old.mes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.readOnly);
        theApp.m_Save.MeasureMode = c.mode;
        for (const char* name : {"old.bmp", "old.mes"}) {
            std::filesystem::remove(m_Folder / name);
            WriteFileBytes(m_Folder / name, name);
        }
        std::filesystem::permissions(m_Folder / c.readOnly, std::filesystem::perms(0444));
        EXPECT_EQ(m_Window.WriteImageFile(Path("old.bmp").c_str(), &picture, false), 0);
        EXPECT_EQ(ReadFileBytes(m_Folder / "old.bmp"), "old.bmp");
        EXPECT_EQ(ReadFileBytes(m_Folder / "old.mes"), "old.mes");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Folder.Path()), {}), 2);
    }
}

TEST_F(ImageDlgFiles, AutomaticSaveNamesByCounterAndNeverTouchesRunFlags)
{
    m_Window.m_Still.Replace(MakePattern(8, 6, 8, 8));
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    for (auto& flag : m_Window.m_RunFlags)
        flag = RUN_RUNNING;
    theApp.m_Save.FilterIndex = 4;
    EXPECT_EQ(m_Window.SaveImage(CImageDlg::SaveSource::Automatic), 1);
    EXPECT_EQ(m_Window.SaveImage(CImageDlg::SaveSource::Automatic), 1);
    EXPECT_FALSE(ReadFileBytes(m_Folder / "img0001.bmp").empty());
    EXPECT_FALSE(ReadFileBytes(m_Folder / "img0002.bmp").empty());
    EXPECT_EQ(theApp.m_Save.FilterIndex, 4);  // not written off the user's save
    for (auto& flag : m_Window.m_RunFlags)
        EXPECT_EQ(flag.load(), RUN_RUNNING);
    EXPECT_EQ(m_Window.m_SavePause.load(), 0);
}

TEST_F(ImageDlgFiles, SavingAPartlyDemosaicedFrameAsksForTheWholeFrame)
{
    m_Window.m_Still.Replace(MakePattern(8, 6, 8, 8));
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    theApp.m_Camera[0].m_Color = 2;
    m_Window.m_CaptureSlot = 1;
    for (const int32_t area : {0, 1}) {
        theApp.m_Camera[0].m_BayerArea = area;
        m_Window.m_PartialProcess = 1;
        EXPECT_EQ(m_Window.SaveImage(CImageDlg::SaveSource::Automatic), 1);
        EXPECT_EQ(m_Window.m_PartialProcess.load(), 1 - area);
    }
    theApp.m_Camera[0].m_BayerArea = 0;
}

// An opened picture is saved as it is with "Bayer.Area" set, whatever its
// depth, in a window whose newest slot is not the one being filled (as after
// a live run), with tones that would change any pixel processed again.
TEST_F(ImageDlgFiles, SavesOfOpenedPicturesWithBayerAreaWriteThemUnchanged)
{
    struct CASE {
        const char* Name;
        int BitCount;
        int Bits;
        const char* Saved;
    };
    // Each picture is saved twice; the second file is compared.
    const CASE cases[] = {{"grey.bmp", 8, 8, "img0002.bmp"},
                          {"deep.tif", 16, 12, "img0004.tif"},
                          {"colour.bmp", 24, 8, "img0006.bmp"}};
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Gamma = 50;
    camera.m_BayerArea = 1;
    camera.PublishFrameSettings();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Name);
        WritePicture(c.Name, c.BitCount, c.Bits);
        CDibImage opened;
        ASSERT_TRUE(LoadImageFile(Path(c.Name).c_str(), &opened, camera.GetCameraBitDepth(), 0));
        m_Window.m_DisplaySlot = 2;
        m_Window.m_CaptureSlot = 0;
        ASSERT_EQ(m_Window.OpenImageFile(Path(c.Name).c_str()), 1);
        for (int save = 0; save < 2; ++save)
            ASSERT_EQ(m_Window.SaveImage(CImageDlg::SaveSource::Automatic), 1);
        CDibImage saved;
        ASSERT_TRUE(LoadImageFile(Path(c.Saved).c_str(), &saved, camera.GetCameraBitDepth(), 0));
        EXPECT_EQ(zmtest::FirstPixelDifference(saved, opened), "");
        EXPECT_EQ(zmtest::FirstPixelDifference(m_Window.m_Still.Copy(), opened), "");
    }
    camera.m_Gamma = 0;
    camera.m_BayerArea = 0;
    camera.PublishFrameSettings();
}

TEST_F(ImageDlgFiles, UserSaveAsksAndReportsAFailure)
{
    CMessageBoxRecorder boxes;
    m_Window.m_Still.Replace(MakePattern(8, 6, 8, 8));
    theApp.m_Save.Auto = 0;
    std::u16string proposed;
    m_Window.m_AskSavePath = [&](std::u16string& path, int32_t& type) {
        proposed = path;
        path = Path("chosen.png");
        type = 4;
        return true;
    };
    EXPECT_EQ(m_Window.SaveImage(), 1);
    EXPECT_EQ(proposed, Path("img0001.bmp"));
    EXPECT_FALSE(ReadFileBytes(m_Folder / "chosen.png").empty());
    EXPECT_EQ(theApp.m_Save.FilterIndex, 4);
    EXPECT_EQ(boxes.Count(), 0);

    m_Window.m_AskSavePath = [&](std::u16string& path, int32_t&) {
        path = Path("missing/x.bmp");
        return true;
    };
    EXPECT_EQ(m_Window.SaveImage(), 0);
    EXPECT_EQ(boxes.Count(), 1);
    m_Window.m_AskSavePath = [](std::u16string&, int32_t&) { return false; };
    EXPECT_EQ(m_Window.SaveImage(), 0);
    EXPECT_EQ(boxes.Count(), 1);
}

TEST_F(ImageDlgFiles, OpeningReadsTheMesFileBeforeTheImageTrailer)
{
    WritePicture("a.bmp");
    WriteFileBytes(m_Folder / "a.bmp", ReadFileBytes(m_Folder / "a.bmp") + RecordFixture("crossline_append.mes"));
    AddLineWithRow();
    ASSERT_EQ(m_Window.OpenImageFile(Path("a.bmp").c_str()), 1);
    EXPECT_EQ(ChainKinds(), std::vector<MEASUREKIND>{MK_CROSSLINE});
    EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode.load(), CAPTURE_STILL);
    EXPECT_EQ(m_Window.m_Still.Copy().m_Width, 8);

    // A ".mes" without trailer hides the image's own.
    WriteFileBytes(m_Folder / "a.mes", "no trailer");
    AddLineWithRow();
    ASSERT_EQ(m_Window.OpenImageFile(Path("a.bmp").c_str()), 1);
    EXPECT_EQ(ChainKinds(), (std::vector<MEASUREKIND>{MK_CROSSLINE, MK_LINE}));

    WriteFileBytes(m_Folder / "a.mes", RecordFixture("all_kinds_wide.mes"));
    ASSERT_EQ(m_Window.OpenImageFile(Path("a.bmp").c_str()), 1);
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 14);
    EXPECT_EQ(m_Window.OpenImageFile(Path("none.bmp").c_str()), 0);
}

TEST_F(ImageDlgFiles, SixteenBitFilesSwitchTheSaveType)
{
    WritePicture("deep.tif", 16, 12);
    ASSERT_EQ(m_Window.OpenImageFile(Path("deep.tif").c_str()), 1);
    EXPECT_EQ(theApp.m_Camera[0].m_Color, 1);
    EXPECT_EQ(m_Window.m_Still.Copy().m_BitCount, 16);
    EXPECT_EQ(m_Window.m_MaskSet, 1);
    EXPECT_EQ(m_Window.SaveImage(CImageDlg::SaveSource::Automatic), 1);
    EXPECT_FALSE(ReadFileBytes(m_Folder / "img0001.tif").empty());
    WritePicture("flat.bmp");
    ASSERT_EQ(m_Window.OpenImageFile(Path("flat.bmp").c_str()), 1);
    EXPECT_EQ(theApp.m_Camera[0].m_Color, 0);
    EXPECT_EQ(m_Window.SaveImage(CImageDlg::SaveSource::Automatic), 1);
    EXPECT_FALSE(ReadFileBytes(m_Folder / "img0002.bmp").empty());
}

TEST_F(ImageDlgFiles, DropsReadMesFilesAndOpenTheFirstImage)
{
    WritePicture("b.bmp");
    WritePicture("c.bmp");
    WriteFileBytes(m_Folder / "x.mes", RecordFixture("crossline_append.mes"));
    m_Window.OnDropFiles({Path("x.mes"), Path("b.bmp"), Path("c.bmp")});
    EXPECT_EQ(ChainKinds(), std::vector<MEASUREKIND>{MK_CROSSLINE});
    // c.bmp was not opened: its ".mes" would have replaced the objects.
    WriteFileBytes(m_Folder / "c.mes", RecordFixture("all_kinds.mes"));
    m_Window.OnDropFiles({Path("missing.bmp"), Path("b.bmp"), Path("c.bmp")});
    EXPECT_EQ(ChainKinds(), std::vector<MEASUREKIND>{MK_CROSSLINE});
    m_Window.OnDropFiles({Path("c.bmp")});
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 14);
}

// The picture a window shows and the data behind it: the still, and the
// display and data images of its slot.
struct SHOWNPICTURE {
    CDibImage Still, Display, Data;
};

SHOWNPICTURE Shown(CImageDlg& window)
{
    SHOWNPICTURE shown;
    window.m_Still.CopyTo(shown.Still);
    shown.Display.Copy(&window.m_DisplayImage[window.m_DisplaySlot]);
    shown.Data.Copy(&window.m_DataImage[window.m_DisplaySlot]);
    return shown;
}

bool SamePixels(const CDibImage& a, const CDibImage& b)
{
    return a.m_Width == b.m_Width && a.m_Height == b.m_Height && a.m_BitCount == b.m_BitCount &&
           (a.IsEmpty() || std::memcmp(a.m_pBits, b.m_pBits, a.ImageSize()) == 0);
}

// Each damaged file, opened as the strip opens it and dropped: one box names
// it and why, and the window keeps its 16-bit picture and data as they were.
TEST_F(ImageDlgFiles, APictureThatCannotBeOpenedIsReportedAndChangesNothing)
{
    WritePicture("deep.tif", 16, 12);
    ASSERT_EQ(m_Window.OpenImageFile(Path("deep.tif").c_str()), 1);
    const SHOWNPICTURE before = Shown(m_Window);
    ASSERT_FALSE(before.Data.IsEmpty());
    WriteDamagedPictures(m_Folder);
    const std::map<std::string, std::u16string> why = {
        {"empty.png", u"ファイルが空です（0 バイト）。"},
        {"header.tif", u"画像のデータが壊れているか、読めない形式です。"},
        {"notes.jpg", u"ファイルの中身が、拡張子の示す種類の画像ではありません。"},
        {"huge.bmp", u"画像が大きすぎます（60000 × 60000 画素。開けるのは 268435456 画素までです）。"},
    };
    CMessageBoxRecorder boxes;
    for (const auto& [name, reason] : why) {
        SCOPED_TRACE(name);
        const std::u16string text = u"画像を開けません: " + Path(name) + u"\n" + reason;
        const size_t shown = boxes.Count();
        EXPECT_EQ(m_Window.OpenImageFileOrReport(Path(name).c_str()), 0);
        m_Window.OnDropFiles({Path(name)});
        ASSERT_EQ(boxes.Count(), shown + 2);
        for (size_t i = shown; i < shown + 2; ++i) {
            EXPECT_EQ(boxes.Calls()[i].text.toStdU16String(), text);
            EXPECT_EQ(boxes.Calls()[i].type, MB_OK | MB_ICONERROR);
        }
    }
    // Two dropped together: one box names both.
    m_Window.OnDropFiles({Path("empty.png"), Path("notes.jpg")});
    ASSERT_EQ(boxes.Count(), 2 * why.size() + 1);
    EXPECT_EQ(boxes.Calls().back().text.toStdU16String(),
              u"画像を開けません: " + Path("empty.png") + u"\n" + why.at("empty.png") + u"\n\n" +
                  u"画像を開けません: " + Path("notes.jpg") + u"\n" + why.at("notes.jpg"));
    const SHOWNPICTURE after = Shown(m_Window);
    EXPECT_TRUE(SamePixels(after.Still, before.Still));
    EXPECT_TRUE(SamePixels(after.Display, before.Display));
    EXPECT_TRUE(SamePixels(after.Data, before.Data));
    EXPECT_EQ(theApp.m_Camera[0].m_Color, 1);
    // Measurement records dropped alone are no picture that failed.
    WriteFileBytes(m_Folder / "x.mes", RecordFixture("crossline_append.mes"));
    m_Window.OnDropFiles({Path("x.mes")});
    EXPECT_EQ(boxes.Count(), 2 * why.size() + 1);
}

// A picture file cut short, of each type and depth, opened as the strip
// opens it and dropped: one box names it and says that it is cut short, and
// the window keeps the picture it showed. The whole file it was cut from
// still opens.
TEST_F(ImageDlgFiles, APictureCutShortIsReportedAndTheWholeOneOpens)
{
    WritePicture("deep.tif", 16, 12);
    ASSERT_EQ(m_Window.OpenImageFile(Path("deep.tif").c_str()), 1);
    CMessageBoxRecorder boxes;
    for (const CUTPICTURE& picture : WriteCutPictures(m_Folder, 160, 120)) {
        SCOPED_TRACE(picture.Cut);
        const SHOWNPICTURE before = Shown(m_Window);
        const std::u16string text =
            u"画像を開けません: " + Path(picture.Cut) + u"\n" + u"ファイルが途中で切れています。画像のデータが最後までありません。";
        const size_t shown = boxes.Count();
        EXPECT_EQ(m_Window.OpenImageFileOrReport(Path(picture.Cut).c_str()), 0);
        m_Window.OnDropFiles({Path(picture.Cut)});
        ASSERT_EQ(boxes.Count(), shown + 2);
        for (size_t i = shown; i < shown + 2; ++i)
            EXPECT_EQ(boxes.Calls()[i].text.toStdU16String(), text);
        const SHOWNPICTURE after = Shown(m_Window);
        EXPECT_TRUE(SamePixels(after.Still, before.Still));
        EXPECT_TRUE(SamePixels(after.Display, before.Display));
        EXPECT_TRUE(SamePixels(after.Data, before.Data));
        ASSERT_EQ(m_Window.OpenImageFileOrReport(Path(picture.Whole).c_str()), 1);
        EXPECT_EQ(boxes.Count(), shown + 2);
        EXPECT_EQ(m_Window.m_Still.Copy().m_Width, 160);
    }
}

// A picture opened after another keeps only what it needs: a 16-bit file
// its display and data images, any other file its display image; what the
// rings held for the picture or the frames before goes.
TEST_F(ImageDlgFiles, AnOpenedPictureLetsGoOfWhatThePictureBeforeHeld)
{
    WritePicture("deep.tif", 16, 12);
    WritePicture("flat.bmp");
    // Slots as a capture run leaves them.
    for (int32_t n = 0; n < RING_SLOT_COUNT; ++n) {
        ASSERT_TRUE(m_Window.m_DisplayImage[n].Create(64, 48, 8));
        ASSERT_TRUE(m_Window.m_DataImage[n].CreateMemory(64, 48, 16));
        ASSERT_TRUE(m_Window.m_RawImage[n].CreateMemory(64, 48, 16));
    }
    const auto held = [this] {
        std::vector<std::string> images;
        for (int32_t n = 0; n < RING_SLOT_COUNT; ++n)
            for (const auto& [ring, name] : {std::pair{&m_Window.m_DisplayImage, "display"},
                                             std::pair{&m_Window.m_DataImage, "data"},
                                             std::pair{&m_Window.m_RawImage, "raw"}})
                if (!(*ring)[n].IsEmpty())
                    images.push_back(std::string(name) + " " + std::to_string(n));
        return images;
    };
    const int32_t slot = m_Window.m_DisplaySlot;
    ASSERT_EQ(m_Window.OpenImageFile(Path("deep.tif").c_str()), 1);
    EXPECT_EQ(held(), (std::vector<std::string>{"display " + std::to_string(slot), "data " + std::to_string(slot)}));
    ASSERT_EQ(m_Window.OpenImageFile(Path("flat.bmp").c_str()), 1);
    EXPECT_EQ(held(), std::vector<std::string>{"display " + std::to_string(slot)});
    EXPECT_EQ(m_Window.m_Still.Copy().m_BitCount, 8);
}

// A white 24-bit picture with a red line over row 25 in the chain (its
// label at the top left).
class BurntInSaves : public ImageDlgFiles {
protected:
    void SetUp() override
    {
        ImageDlgFiles::SetUp();
        m_OldMeasure = theApp.m_Measure;
        m_OldCounter = theApp.m_Counter;
        theApp.m_Measure.SaveFlg = 1;
        theApp.m_Counter.SaveFlg = 0;
        ASSERT_TRUE(m_Picture.Create(40, 30, 24));
        std::memset(m_Picture.Row(0), 0xFF, m_Picture.ImageSize());
        CMeasureBase* line = CreateMeasureObject(MK_LINE);
        line->SetPoint(0, {2, 25});
        line->SetPoint(1, {37, 25});
        line->m_PointCount = 2;
        line->m_PenWidth = 1;
        line->m_PenColor = 0x0000FF;
        theApp.m_MeasureChain.Add(line);
        theApp.m_Save.Measure = 1;
        theApp.m_Save.MeasureMode = 0;
    }
    void TearDown() override
    {
        theApp.m_Measure = m_OldMeasure;
        theApp.m_Counter = m_OldCounter;
        theApp.m_Zoom[0] = 100;
        theApp.m_Camera[0].m_SizeEH = theApp.m_Camera[0].m_SizeEV = 0;
        ImageDlgFiles::TearDown();
    }
    // Blue, green and red of a pixel of a saved file, y from the top.
    std::array<int, 3> SavedPixel(const std::string& name, int x, int y, CDibImage* back = nullptr)
    {
        CDibImage loaded;
        CDibImage& image = back ? *back : loaded;
        EXPECT_TRUE(LoadImageFile(Path(name).c_str(), &image, 8, 0));
        if (image.IsEmpty() || image.m_BitCount != 24)
            return {-1, -1, -1};
        const uint8_t* p = image.PictureRow(y) + 3 * x;
        return {p[0], p[1], p[2]};
    }

    CDibImage m_Picture;
    MEASUREOPTIONS m_OldMeasure = {};
    COUNTEROPTIONS m_OldCounter = {};
};

using Bgr = std::array<int, 3>;

TEST_F(BurntInSaves, ObjectsBurntInOnlyWithTheirSaveFlag)
{
    ASSERT_EQ(m_Window.WriteImageFile(Path("burnt.bmp").c_str(), &m_Picture, true), 1);
    EXPECT_EQ(SavedPixel("burnt.bmp", 20, 25), (Bgr{0, 0, 0xFF}));
    EXPECT_EQ(SavedPixel("burnt.bmp", 20, 20), (Bgr{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ReadFileBytes(m_Folder / "burnt.bmp").find("_MES1200"), std::string::npos);
    // The still image itself stays clean.
    EXPECT_EQ(m_Picture.PictureRow(25)[3 * 20], 0xFF);

    // Measurements not saved: the plain picture; nor without "Measure".
    theApp.m_Measure.SaveFlg = 0;
    ASSERT_EQ(m_Window.WriteImageFile(Path("plain.bmp").c_str(), &m_Picture, false), 1);
    EXPECT_EQ(SavedPixel("plain.bmp", 20, 25), (Bgr{0xFF, 0xFF, 0xFF}));
    theApp.m_Measure.SaveFlg = 1;
    theApp.m_Save.Measure = 0;
    ASSERT_EQ(m_Window.WriteImageFile(Path("none.bmp").c_str(), &m_Picture, false), 1);
    EXPECT_EQ(SavedPixel("none.bmp", 20, 25), (Bgr{0xFF, 0xFF, 0xFF}));
}

TEST_F(BurntInSaves, SnapshotIsThePictureAsShownAtTwentyFourBits)
{
    QWidget host;
    CImageDlg window;  // destroyed before its parent
    theApp.m_Zoom[0] = 200;
    theApp.m_Camera[0].m_SizeEH = 40;
    theApp.m_Camera[0].m_SizeEV = 30;
    window.Create(&host);
    host.resize(400, 400);
    host.show();
    window.setGeometry(0, 0, 300, 200);
    window.LayoutPicture();
    const RECT picture = window.GetViewState().Picture;
    const int width = picture.right - picture.left, height = picture.bottom - picture.top;
    ASSERT_GT(width, 40);
    theApp.m_Save.SaveArea = 1;
    theApp.m_Measure.SaveFlg = 0;  // the view shows every object, saved or not

    ASSERT_EQ(window.WriteImageFile(Path("view.png").c_str(), &m_Picture, false), 1);
    CDibImage back;
    EXPECT_EQ(SavedPixel("view.png", 40, 50, &back), (Bgr{0, 0, 0xFF}));  // image row 25, twice as large
    EXPECT_EQ(back.m_Width, width);
    EXPECT_EQ(back.m_Height, height);
    EXPECT_EQ(SavedPixel("view.png", 40, 40), (Bgr{0xFF, 0xFF, 0xFF}));

    // 16-bit data are brought to 8 bits for the view; the file is still 24-bit.
    CDibImage deep;
    ASSERT_TRUE(deep.Create(40, 30, 16));
    ASSERT_EQ(window.WriteImageFile(Path("deep.bmp").c_str(), &deep, false), 1);
    EXPECT_EQ(SavedPixel("deep.bmp", 40, 50, &back), (Bgr{0, 0, 0xFF}));
    EXPECT_EQ(back.m_Width, width);
    EXPECT_EQ(SavedPixel("deep.bmp", 40, 40), (Bgr{0, 0, 0}));
}

// The still of a camera that turns its frames over itself (14 data bits),
// its upper half one sample, its lower half another: the saved view is the
// picture the window paints, row for row.
TEST_F(BurntInSaves, SnapshotOfSixteenBitSamplesIsThePaintedPicture)
{
    CCameraContext& camera = theApp.m_Camera[0];
    struct KINDKEPT {
        CCameraContext& Camera;
        int32_t Kind = Camera.m_Kind, MirrorV = Camera.m_MirrorV;
        ~KINDKEPT() { Camera.m_Kind = Kind, Camera.m_MirrorV = MirrorV; }
    } kept{camera};
    camera.m_Kind = CAMKIND_PK74ZELT;
    camera.m_MirrorV = 0;
    ASSERT_EQ(camera.NeedSoftwareFlipV(), 1);
    camera.m_SizeEH = 40;
    camera.m_SizeEV = 30;
    CDibImage still;
    ASSERT_TRUE(still.Create(40, 30, 16));
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            reinterpret_cast<uint16_t*>(still.PictureRow(y))[x] = y < 15 ? 0x1900 : 0x3200;  // 100, 200
    QWidget host;
    CImageDlg window;  // destroyed before its parent
    window.Create(&host);
    host.resize(400, 400);
    host.show();
    window.setGeometry(0, 0, 300, 200);
    window.LayoutPicture();
    ASSERT_TRUE(window.m_Still.Replace(still));
    QImage paint(400, 400, QImage::Format_RGB32);
    {
        QPainter painter(&paint);
        ASSERT_TRUE(window.OnPaint(painter));
    }
    theApp.m_Save.SaveArea = 1;
    ASSERT_EQ(window.WriteImageFile(Path("view.bmp").c_str(), &still, false), 1);
    CDibImage back;
    EXPECT_EQ(SavedPixel("view.bmp", 5, 5, &back), (Bgr{100, 100, 100}));
    ASSERT_FALSE(back.IsEmpty());
    for (int32_t y = 0; y < back.m_Height; ++y)
        for (int32_t x = 0; x < back.m_Width; ++x) {
            const uint8_t* saved = back.PictureRow(y) + 3 * x;
            ASSERT_EQ(qRgb(saved[2], saved[1], saved[0]), paint.pixel(x, y)) << x << "," << y;
        }
}

}  // namespace
