// Every way a picture of 16-bit samples leaves the program: saved as TIFF,
// PNG, BMP, JPEG and CSV, with and without the measurements burnt in, for
// the stills of 12-bit cameras (data bits in the low bits of the word, or at
// its top) and 16-bit files opened without a camera. The 16-bit formats hold
// the picture's samples, and under the drawings the grey an 8-bit picture
// takes there, scaled to the data bits; JPEG holds the picture the window
// shows. A white label burnt on the mid-grey picture is found by its pixels.
#include "camera/CameraKind.h"
#include "imaging/ImageFile.h"
#include "platform/WideText.h"
#include "tests/support/AutoSaveSettings.h"
#include "tests/support/BurntSamples.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/view/MouseTestSupport.h"
#include "view/FrameProcessor.h"

#include <QRect>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

constexpr int32_t kDeepSaveWidth = kMouseImageWidth;
constexpr int32_t kDeepSaveHeight = kMouseImageHeight;

struct DEEPSAVECASE {
    const char* Name;
    int32_t Kind;          // the camera's kind; 0: none, the picture opened from File
    int32_t Bits;          // data bits of the samples
    int32_t RightAligned;  // 1: in the low bits of the word; 0: at its top
    const char* File;      // the 16-bit file opened, or null for a camera's still
};

const DEEPSAVECASE kDeepSaveCases[] = {
    {"TwelveBitLowBits", CAMKIND_QH32, 12, 1, nullptr},
    {"TwelveBitHighBits", CAMKIND_QK86_J5, 12, 0, nullptr},
    {"SixteenBitTiff", 0, 16, 1, "deep.tif"},
    {"SixteenBitPng", 0, 16, 1, "deep.png"},
};

void PrintTo(const DEEPSAVECASE& c, std::ostream* out)
{
    *out << c.Name;
}

// Every sample's view of one case: its N-bit value and the word it is
// held in.
struct DEEPSAMPLES {
    int32_t Bits;
    int32_t RightAligned;
    int32_t Full() const { return (1 << Bits) - 1; }
    int32_t Value(uint16_t word) const { return RightAligned ? word : word >> (16 - Bits); }
    uint16_t Word(int32_t value) const { return uint16_t(RightAligned ? value : value << (16 - Bits)); }
    // The grey g of an 8-bit picture at the data bits, rounded.
    int32_t Scaled(int32_t grey) const { return (grey * Full() + 127) / 255; }
};

// The picture: a ramp from a quarter to three quarters of the range across,
// mid grey in the middle, odd values with low bits that vary row by row.
int32_t DeepRampValue(const DEEPSAMPLES& s, int32_t x, int32_t y)
{
    return (s.Full() / 4 + x * (s.Full() / 2) / (kDeepSaveWidth - 1) + (y % 8) * 2) | 1;
}

int32_t DeepWordAt(const CDibImage& image, int32_t x, int32_t y)
{
    return reinterpret_cast<const uint16_t*>(image.PictureRow(y))[x];
}

// The values of a CSV file, row by row.
std::vector<std::vector<int32_t>> DeepCsvValues(const std::string& text)
{
    std::vector<std::vector<int32_t>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<int32_t>& row = rows.emplace_back();
        std::istringstream values(line);
        std::string value;
        while (std::getline(values, value, ','))
            row.push_back(std::stoi(value));
    }
    return rows;
}

class DeepSaveTest : public ::testing::TestWithParam<DEEPSAVECASE>, public CMouseWindowFixture {
protected:
    void SetUp() override
    {
        const DEEPSAVECASE& c = GetParam();
        CCameraContext& camera = theApp.m_Camera[0];
        m_Device = camera.m_Device;
        m_Color = camera.m_Color;
        m_Measure = theApp.m_Measure;
        m_SaveSettings.emplace(m_Folder.Path());
        theApp.m_Save.JpegRate = 100;
        camera.m_BinaryFlg = 0;
        CDibImage picture;
        ASSERT_TRUE(picture.Create(kDeepSaveWidth, kDeepSaveHeight, 16));
        for (int32_t y = 0; y < kDeepSaveHeight; ++y)
            for (int32_t x = 0; x < kDeepSaveWidth; ++x)
                reinterpret_cast<uint16_t*>(picture.PictureRow(y))[x] = m_Samples.Word(DeepRampValue(m_Samples, x, y));
        if (c.File) {
            camera.m_Device = 0;
            ASSERT_TRUE(SaveImageFile(Path(c.File).c_str(), &picture, 90, 16, 1));
            ASSERT_EQ(m_Window.OpenImageFile(Path(c.File).c_str()), 1);
        } else {
            ASSERT_EQ(CamKind::GetSensorBitDepth(c.Kind), c.Bits);
            camera.m_Kind = c.Kind;
            camera.m_CaptureMode = CAPTURE_STOPPED;
            camera.m_Color = 1;
            ASSERT_TRUE(m_Window.m_Still.Replace(picture));
        }
        ASSERT_EQ(camera.GetDataBitDepth(), c.Bits);
        ASSERT_EQ(CFrameProcessor::RightAlignedSamples(camera), c.RightAligned);
        ASSERT_EQ(DeepWordAt(m_Window.m_Still.Copy(), 3, 4), m_Samples.Word(DeepRampValue(m_Samples, 3, 4)));
        // A distance across the lower part, red, with its labels in white
        // on the middle of the picture.
        CMeasureBase* line = AddFinished(MK_LINE, {{20, 120}, {180, 120}, {80, 40}});
        line->m_PenColor = 0x0000FF;
        line->m_PenWidth = 1;
        line->m_TextColor = 0xFFFFFF;
        theApp.m_Measure.SaveFlg = 1;
    }
    void TearDown() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_Device = m_Device;
        camera.m_Color = m_Color;
        theApp.m_Measure = m_Measure;
        m_SaveSettings.reset();
    }
    std::u16string Path(const std::string& name) const { return WidePath(m_Folder, name); }

    CDibImage BurntGrey(uint8_t level) { return BurntGreyPicture(m_Window, kDeepSaveWidth, kDeepSaveHeight, level); }
    std::string FirstMisburnt(const CDibImage& burnt, const CDibImage& black, const CDibImage& white) const
    {
        return FirstMisburntSample(burnt, black, white, m_Samples.Bits, m_Samples.RightAligned,
                                   [&](int32_t x, int32_t y) { return DeepRampValue(m_Samples, x, y); });
    }

    // Saves the still as the save options say, as type; the file's name.
    std::string Save(int32_t type)
    {
        theApp.m_Save.FileType[1] = type;
        EXPECT_EQ(m_Window.SaveImage(CImageDlg::SaveSource::Automatic), 1);
        char name[32];
        std::snprintf(name, sizeof name, "img%04d%s", ++m_Saved, ToUtf8(kImageFileExtensions[type]).c_str());
        return name;
    }

    // The first pixel of a saved file that does not hold what expected
    // (N-bit values, picture rows from the top) gives in that format.
    std::string FirstOtherInFile(int32_t type, const std::string& name,
                                 const std::function<int32_t(int32_t, int32_t)>& expected)
    {
        const DEEPSAMPLES& s = m_Samples;
        const auto mismatch = [&](int32_t x, int32_t y, int32_t held, int32_t wanted) {
            return name + " (" + std::to_string(x) + ", " + std::to_string(y) + ") holds " + std::to_string(held) +
                   ", not " + std::to_string(wanted);
        };
        if (type == IMAGEFILE_CSV) {
            const auto rows = DeepCsvValues(ReadFileBytes(m_Folder / name));
            if (rows.size() != size_t(kDeepSaveHeight))
                return name + ": " + std::to_string(rows.size()) + " rows";
            for (int32_t y = 0; y < kDeepSaveHeight; ++y)
                for (int32_t x = 0; x < kDeepSaveWidth; ++x)
                    if (rows[y].size() != size_t(kDeepSaveWidth) || rows[y][x] != expected(x, y))
                        return mismatch(x, y, x < int32_t(rows[y].size()) ? rows[y][x] : -1, expected(x, y));
            return "";
        }
        CDibImage file;
        if (!LoadImageFile(Path(name).c_str(), &file, 16, 0) || file.m_Width != kDeepSaveWidth || file.m_Height != kDeepSaveHeight)
            return name + ": no picture of the still's size";
        if (type == IMAGEFILE_JPEG) {
            // The picture the window shows, coded alike: the same pixels.
            CDibImage samples, shown, coded;
            samples.Create(kDeepSaveWidth, kDeepSaveHeight, 16);
            for (int32_t y = 0; y < kDeepSaveHeight; ++y)
                for (int32_t x = 0; x < kDeepSaveWidth; ++x)
                    reinterpret_cast<uint16_t*>(samples.PictureRow(y))[x] = s.Word(expected(x, y));
            shown.Create(kDeepSaveWidth, kDeepSaveHeight, 8);
            if (m_Window.ReduceToShown(shown, samples) != IMG_OK ||
                !SaveImageFile(Path("shown.jpg").c_str(), &shown, theApp.m_Save.JpegRate, 8, 1) ||
                !LoadImageFile(Path("shown.jpg").c_str(), &coded, 8, 0) || coded.m_BitCount != file.m_BitCount)
                return "no reference picture";
            const int32_t step = file.BytesPerPixel();
            for (int32_t y = 0; y < kDeepSaveHeight; ++y)
                for (int32_t x = 0; x < kDeepSaveWidth; ++x)
                    if (file.PictureRow(y)[x * step] != coded.PictureRow(y)[x * step])
                        return mismatch(x, y, file.PictureRow(y)[x * step], coded.PictureRow(y)[x * step]);
            return "";
        }
        if (file.m_BitCount != 16)
            return name + ": " + std::to_string(file.m_BitCount) + " bits";
        // TIFF and PNG hold full-range samples; BMP the N-bit values.
        const int32_t shift = type == IMAGEFILE_BMP ? 0 : 16 - s.Bits;
        for (int32_t y = 0; y < kDeepSaveHeight; ++y)
            for (int32_t x = 0; x < kDeepSaveWidth; ++x)
                if (DeepWordAt(file, x, y) != expected(x, y) << shift)
                    return mismatch(x, y, DeepWordAt(file, x, y), expected(x, y) << shift);
        return "";
    }

    DEEPSAMPLES m_Samples{GetParam().Bits, GetParam().RightAligned};
    CTempFolder m_Folder;
    std::optional<CAutoSaveSettings> m_SaveSettings;
    int32_t m_Saved = 0;
    int32_t m_Device = 0;
    int32_t m_Color = 0;
    MEASUREOPTIONS m_Measure = {};
};

}  // namespace

TEST_P(DeepSaveTest, DrawingsTakeTheGreyOfTheirColourAtTheDataBitsAndTheLabelIsFoundByItsPixels)
{
    const CDibImage black = BurntGrey(0), white = BurntGrey(255);
    CDibImage burnt;
    ASSERT_EQ(m_Window.RenderOverlayImage(burnt, m_Window.m_Still.Copy()), 1);
    ASSERT_EQ(burnt.m_BitCount, 16);
    EXPECT_EQ(FirstMisburnt(burnt, black, white), "");
    // The red line: wholly covered, the grey of red at the data bits.
    const int32_t red = black.PictureRow(120)[100];
    ASSERT_EQ(white.PictureRow(120)[100], red);
    ASSERT_GT(red, 0);
    ASSERT_LT(red, 255);
    EXPECT_EQ(m_Samples.Value(uint16_t(DeepWordAt(burnt, 100, 120))), m_Samples.Scaled(red));

    // The white labels: the pixels at full scale are exactly those the
    // labels cover wholly on an 8-bit picture, both halves of every label.
    int32_t labelled = 0, found = 0;
    QRect label, foundBox;
    for (int32_t y = 0; y < kDeepSaveHeight; ++y)
        for (int32_t x = 0; x < kDeepSaveWidth; ++x) {
            if (black.PictureRow(y)[x] == 255 && white.PictureRow(y)[x] == 255) {
                ++labelled;
                label |= QRect(x, y, 1, 1);
            }
            if (m_Samples.Value(uint16_t(DeepWordAt(burnt, x, y))) == m_Samples.Full()) {
                ++found;
                foundBox |= QRect(x, y, 1, 1);
            }
        }
    EXPECT_GT(labelled, 50);
    EXPECT_EQ(found, labelled);
    EXPECT_EQ(foundBox, label);
    EXPECT_LT(label.left(), 90);
    EXPECT_GT(label.right(), 110);
}

TEST_P(DeepSaveTest, EveryFileTypeHoldsThePictureAndUnderTheDrawingsTheirGrey)
{
    const DEEPSAMPLES& s = m_Samples;
    CDibImage burnt;
    ASSERT_EQ(m_Window.RenderOverlayImage(burnt, m_Window.m_Still.Copy()), 1);
    ASSERT_EQ(FirstMisburnt(burnt, BurntGrey(0), BurntGrey(255)), "");
    const auto plain = [&](int32_t x, int32_t y) { return DeepRampValue(s, x, y); };
    const auto drawn = [&](int32_t x, int32_t y) { return s.Value(uint16_t(DeepWordAt(burnt, x, y))); };
    for (const bool burn : {false, true}) {
        theApp.m_Save.Measure = burn ? 1 : 0;
        theApp.m_Save.MeasureMode = 0;
        for (const int32_t type : {IMAGEFILE_TIFF, IMAGEFILE_PNG, IMAGEFILE_BMP, IMAGEFILE_JPEG, IMAGEFILE_CSV}) {
            const std::string name = Save(type);
            if (burn)
                EXPECT_EQ(FirstOtherInFile(type, name, drawn), "") << "burnt";
            else
                EXPECT_EQ(FirstOtherInFile(type, name, plain), "") << "plain";
        }
    }
    // The still itself keeps its samples.
    EXPECT_EQ(DeepWordAt(m_Window.m_Still.Copy(), 100, 120), s.Word(DeepRampValue(s, 100, 120)));
}

INSTANTIATE_TEST_SUITE_P(Pictures, DeepSaveTest, ::testing::ValuesIn(kDeepSaveCases),
                         [](const ::testing::TestParamInfo<DEEPSAVECASE>& info) { return std::string(info.param.Name); });
