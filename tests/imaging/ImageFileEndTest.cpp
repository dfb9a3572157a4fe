// Picture files cut short: every reader of every type refuses them rather
// than make up the missing part, the whole files they were cut from still
// read, and the file's structure tells that it ends before its data.
#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "imaging/ImageFileEnd.h"
#include "imaging/ImageFileProblem.h"
#include "imaging/JpegFile.h"
#include "imaging/PngFile.h"
#include "imaging/TiffFile.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

FILEBYTES AsFileBytes(const std::string& text)
{
    return FILEBYTES(text.begin(), text.end());
}

// The readers of a file's type, each as the program calls it; 1 on success.
using READER = std::function<int(const CTempFolder&, const std::string&, CDibImage*)>;

int FromMemoryStream(const std::string& bytes, CDibImage* image)
{
    std::FILE* stream = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!stream)
        return -1;
    const int result = ReadJpegStream(stream, image);
    std::fclose(stream);
    return result;
}

std::vector<std::pair<const char*, READER>> ReadersOf(const std::string& name)
{
    const auto path = [](const CTempFolder& folder, const std::string& file) { return WidePath(folder, file); };
    std::vector<std::pair<const char*, READER>> readers = {
        {"LoadImageFile",
         [=](const CTempFolder& f, const std::string& n, CDibImage* i) { return LoadImageFile(path(f, n).c_str(), i, 12, 0); }},
    };
    if (name.ends_with(".jpg")) {
        // The fast path first; the classic path alone, with and without the
        // EXIF orientation; and the classic decoder over a stream.
        readers.push_back({"LoadJpegFile", [=](const CTempFolder& f, const std::string& n, CDibImage* i) {
                               return LoadJpegFile(path(f, n).c_str(), i, 0);
                           }});
        for (int exif : {0, 1})
            readers.push_back({exif ? "ReadJpegFile exif" : "ReadJpegFile",
                               [=](const CTempFolder& f, const std::string& n, CDibImage* i) {
                                   return ReadJpegFile(path(f, n).c_str(), i, exif);
                               }});
        readers.push_back({"ReadJpegStream", [](const CTempFolder& f, const std::string& n, CDibImage* i) {
                               return FromMemoryStream(ReadFileBytes(f / n), i);
                           }});
    } else if (name.ends_with(".png")) {
        readers.push_back({"LoadPngFile", [=](const CTempFolder& f, const std::string& n, CDibImage* i) {
                               return LoadPngFile(path(f, n).c_str(), i, 12);
                           }});
        readers.push_back({"LoadPngMemory", [](const CTempFolder& f, const std::string& n, CDibImage* i) {
                               const std::string bytes = ReadFileBytes(f / n);
                               return LoadPngMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), i, 12);
                           }});
    } else if (name.ends_with(".tif")) {
        readers.push_back({"LoadTiffFile", [=](const CTempFolder& f, const std::string& n, CDibImage* i) {
                               return LoadTiffFile(path(f, n).c_str(), i, 12);
                           }});
    } else if (name.ends_with(".bmp")) {
        readers.push_back({"LoadBmpFile", [=](const CTempFolder& f, const std::string& n, CDibImage* i) {
                               return i->LoadBmpFile(path(f, n).c_str());
                           }});
        readers.push_back({"LoadBmpMemory", [](const CTempFolder& f, const std::string& n, CDibImage* i) {
                               const std::string bytes = ReadFileBytes(f / n);
                               return i->LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
                           }});
    }
    return readers;
}

// Each type and depth, cut at a third: every reader of its type refuses the
// cut file and leaves the image empty, and reads the whole file; the cut
// file is told as cut short.
TEST(ImageFileEnd, EveryReaderRefusesAFileCutShortAndReadsTheWholeOne)
{
    CTempFolder folder;
    for (const CUTPICTURE& picture : WriteCutPictures(folder, 640, 480)) {
        for (const auto& [reader, read] : ReadersOf(picture.Whole)) {
            SCOPED_TRACE(picture.Cut + " " + reader);
            CDibImage whole, cut;
            EXPECT_EQ(read(folder, picture.Whole, &whole), 1);
            EXPECT_EQ(whole.m_Width, 640);
            EXPECT_EQ(whole.m_Height, 480);
            EXPECT_EQ(read(folder, picture.Cut, &cut), 0);
            EXPECT_TRUE(cut.IsEmpty());
        }
        EXPECT_EQ(int(DiagnoseImageFile(WidePath(folder, picture.Cut).c_str()).Problem),
                  int(IMAGEFILEPROBLEM::CutShort))
            << picture.Cut;
    }
}

// Wherever a file of each type is cut, from inside its header to its last
// byte, its structure tells so; the whole file, and files damaged in other
// ways, are not told as cut short.
TEST(ImageFileEnd, EachTypeTellsACutAnywhere)
{
    CTempFolder folder;
    const CDibImage picture = MakePattern(64, 48, 24, 8);
    struct TYPE {
        const char* Name;
        bool (*EndsEarly)(const FILEBYTES&);
    };
    const TYPE types[] = {
        {"p.jpg", JpegEndsEarly}, {"p.png", PngEndsEarly}, {"p.tif", TiffEndsEarly}, {"p.bmp", BmpEndsEarly}};
    std::vector<std::pair<std::string, TYPE>> files;
    for (const TYPE& type : types) {
        ASSERT_TRUE(SaveImageFile(WidePath(folder, type.Name).c_str(), &picture, 90, 8, 1));
        files.push_back({ReadFileBytes(folder / type.Name), type});
    }
    files.push_back({DirectoryFirstTiff(64, 48, 16, false), {"strips.tif", TiffEndsEarly}});
    files.push_back({DirectoryFirstTiff(64, 48, 8, true), {"tiles.tif", TiffEndsEarly}});
    for (const auto& [bytes, type] : files) {
        SCOPED_TRACE(type.Name);
        EXPECT_FALSE(type.EndsEarly(AsFileBytes(bytes)));
        for (const size_t keep : {size_t(10), size_t(40), bytes.size() / 3, bytes.size() * 2 / 3, bytes.size() - 1})
            EXPECT_TRUE(type.EndsEarly(AsFileBytes(bytes.substr(0, keep)))) << keep;
    }
    // Bytes after the end of a JPEG or PNG are not its data.
    const std::string jpeg = files[0].first, png = files[1].first;
    EXPECT_FALSE(JpegEndsEarly(AsFileBytes(jpeg + "trailing")));
    EXPECT_FALSE(PngEndsEarly(AsFileBytes(png + "trailing")));
    // A JPEG with a byte other than a marker where a marker belongs is
    // damaged, not short.
    EXPECT_FALSE(JpegEndsEarly(AsFileBytes(jpeg.substr(0, 2) + "x" + jpeg.substr(2))));
    // A TIFF of strips whose directory lists a strip of 0 bytes lacks it.
    std::string strips = DirectoryFirstTiff(64, 48, 8, false);
    const FILEBYTES whole = AsFileBytes(strips);
    const size_t counts = ReadFileNumber(whole, 8 + 2 + 12 * 8 + 8, 4, false);  // StripByteCounts' values
    strips.replace(counts + 4, 4, std::string(4, '\0'));
    EXPECT_TRUE(TiffEndsEarly(AsFileBytes(strips)));
}

}  // namespace
