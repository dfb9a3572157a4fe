// Why a picture file did not load, as its bytes tell: the files a user meets
// among his pictures (empty, damaged, misnamed, too large), and the sizes
// that each type's header claims.
#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "imaging/ImageFileProblem.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const char* ProblemName(IMAGEFILEPROBLEM problem)
{
    // Indexed by the enumerator's value, so the order must follow IMAGEFILEPROBLEM, and a new
    // enumerator needs its name here or the lookup reads past the end.
    static const char* const names[] = {"unreadable", "empty", "unknown type", "not its type", "too large", "damaged",
                                          "cut short"};
    return names[int(problem)];
}

// The bytes of a picture of the program's own writing.
std::string Written(const CTempFolder& folder, const char* name, int width, int height, int bitCount)
{
    // The name's extension picks the file type, and the bytes are read back from disk so that a
    // test can cut or patch them.
    const CDibImage picture = MakePattern(width, height, bitCount, 8);
    EXPECT_TRUE(SaveImageFile(WidePath(folder, name).c_str(), &picture, 90, 8, 1));
    return ReadFileBytes(folder / name);
}

// Overwrites count bytes in place, highest first: 20000 in 4 bytes becomes 00 00 4E 20. The string
// must already reach at + count, as it is not extended.
void PutBigEndian(std::string& bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = char((value >> (8 * (count - 1 - i))) & 0xFF);
}

TEST(ImageFileProblem, TheDamagedFilesAUserMeetsTellWhy)
{
    CTempFolder folder;
    WriteDamagedPictures(folder);
    for (const DAMAGEDPICTURE& picture : DamagedPictures()) {
        SCOPED_TRACE(picture.Name);
        CDibImage loaded;
        ASSERT_FALSE(LoadImageFile(WidePath(folder, picture.Name).c_str(), &loaded, 8, 0));
        const IMAGEFILEDIAGNOSIS diagnosis = DiagnoseImageFile(WidePath(folder, picture.Name).c_str());
        // Names are compared instead of enumerators, so a failure prints words and not numbers.
        EXPECT_STREQ(ProblemName(diagnosis.Problem), ProblemName(picture.Problem));
        if (picture.Problem == IMAGEFILEPROBLEM::TooLarge) {
            EXPECT_EQ(diagnosis.Width, 60000);
            EXPECT_EQ(diagnosis.Height, 60000);
        }
    }
}

TEST(ImageFileProblem, EachTypeIsToldByItsOwnHeader)
{
    CTempFolder folder;
    struct CASE {
        const char* Name;
        std::string Bytes;
        IMAGEFILEPROBLEM Problem;
        int64_t Width, Height;
    };
    std::string png = Written(folder, "source.png", 40, 30, 8);
    std::string wide = png;
    // The 8-byte signature, the chunk length and the chunk name put the width at byte 16 and the
    // height at 20. The chunk's checksum is left as it was, so the expected answer of too large
    // must not depend on it matching.
    PutBigEndian(wide, 16, 20000, 4);  // IHDR width and height
    PutBigEndian(wide, 20, 20000, 4);
    std::string jpeg = Written(folder, "source.jpg", 40, 30, 24);
    std::string large = jpeg;
    // The search begins behind the two-byte start marker. After the frame marker come a two-byte
    // length and one byte of precision, which puts the height at +5 and the width at +7.
    const size_t frame = large.find("\xFF\xC0", 2);
    ASSERT_NE(frame, std::string::npos);
    PutBigEndian(large, frame + 5, 60000, 2);  // height, then width
    PutBigEndian(large, frame + 7, 60000, 2);
    // GIF stores its sizes low byte first, so 20000 = 0x4E20 is written 20 4E.
    const std::string gif = std::string("GIF89a") + "\x20\x4E\x20\x4E" + std::string(20, '\0');  // 20000 x 20000
    // A cut PNG still tells 40 x 30 because its header comes first, while the first 100 bytes of
    // the JPEG are expected to give no size. The last two cases hold whole, valid pictures: only
    // the name is wrong, and an unknown extension is reported even though the bytes are a good
    // PNG.
    const CASE cases[] = {
        {"half.png", png.substr(0, png.size() / 2), IMAGEFILEPROBLEM::CutShort, 40, 30},
        {"wide.png", wide, IMAGEFILEPROBLEM::TooLarge, 20000, 20000},
        {"half.jpg", jpeg.substr(0, 100), IMAGEFILEPROBLEM::CutShort, 0, 0},
        {"large.jpeg", large, IMAGEFILEPROBLEM::TooLarge, 60000, 60000},
        {"large.gif", gif, IMAGEFILEPROBLEM::TooLarge, 20000, 20000},
        {"picture.PNG", jpeg, IMAGEFILEPROBLEM::NotItsType, 0, 0},
        {"picture.xyz", png, IMAGEFILEPROBLEM::UnknownType, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFileBytes(folder / c.Name, c.Bytes);
        CDibImage loaded;
        ASSERT_FALSE(LoadImageFile(WidePath(folder, c.Name).c_str(), &loaded, 8, 0));
        const IMAGEFILEDIAGNOSIS diagnosis = DiagnoseImageFile(WidePath(folder, c.Name).c_str());
        EXPECT_STREQ(ProblemName(diagnosis.Problem), ProblemName(c.Problem));
        EXPECT_EQ(diagnosis.Width, c.Width);
        EXPECT_EQ(diagnosis.Height, c.Height);
    }
}

TEST(ImageFileProblem, AFileThatCannotBeReadIsUnreadable)
{
    CTempFolder folder;
    // A directory with a picture's name exists but has no bytes to read, so it must give the same
    // answer as a missing file.
    std::filesystem::create_directory(folder / "folder.png");
    for (const char* name : {"missing.png", "folder.png"})
        EXPECT_STREQ(ProblemName(DiagnoseImageFile(WidePath(folder, name).c_str()).Problem), "unreadable") << name;
    // A null path is answered like an unreadable file.
    EXPECT_STREQ(ProblemName(DiagnoseImageFile(nullptr).Problem), "unreadable");
}

}  // namespace
