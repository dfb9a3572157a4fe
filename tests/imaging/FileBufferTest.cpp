// The file object: whole files, built-in pictures, and writes that replace
// a file only when they are complete.
#include "imaging/DibImage.h"
#include "imaging/FileBuffer.h"
#include "imaging/PngFile.h"
#include "platform/WideText.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

TEST(FileBuffer, LoadsWholeFiles)
{
    CTempFolder folder;
    // The length is given because the text holds a null byte; without it the string would end
    // after "abc". Load has to return all 7 bytes.
    WriteFileBytes(folder / "a.bin", std::string("abc\0def", 7));
    CFileBuffer file;
    const uint8_t* data = file.Load(WidePath(folder, "a.bin").c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(file.m_Size, 7u);
    EXPECT_EQ(file.m_Size64, 7u);
    EXPECT_EQ(std::memcmp(data, "abc\0def", 7), 0);
    EXPECT_EQ(file.m_pEnd - file.m_pData, 7);
    EXPECT_EQ(file.m_hFile, INVALID_FILE);  // closed after reading
    // A failed load also resets the size left by the one before, so m_Size never describes data
    // that is gone.
    EXPECT_EQ(file.Load(WidePath(folder, "missing").c_str()), nullptr);
    EXPECT_EQ(file.m_Size, 0u);
    EXPECT_EQ(file.Load(FromUtf8(folder.Path()).c_str()), nullptr);
    EXPECT_EQ(file.Load(nullptr), nullptr);
    // Closing is allowed after a failed load and when already closed.
    file.Close();
    file.Close();
}

TEST(FileBuffer, OpenWriteTruncatesOrCreates)
{
    CTempFolder folder;
    WriteFileBytes(folder / "t", "0123456789");
    CFileBuffer file;
    ASSERT_NE(file.OpenWrite(WidePath(folder, "t").c_str()), INVALID_FILE);
    EXPECT_EQ(file.m_Size, 0u);
    ASSERT_TRUE(file.Write("xy", 2));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes(folder / "t"), "xy");
    ASSERT_NE(file.OpenWrite(WidePath(folder, "new").c_str()), INVALID_FILE);
    // Closed without Commit, yet the file exists: OpenWrite works on the named file itself,
    // whereas OpenReplace leaves the name alone until Commit.
    file.Close();
    EXPECT_TRUE(std::filesystem::exists(folder / "new"));
    EXPECT_EQ(file.OpenWrite(WidePath(folder, "no/such/folder").c_str()), INVALID_FILE);
}

TEST(FileBuffer, ReplaceOnlyWhenCommitted)
{
    CTempFolder folder;
    const std::string target = folder / "r.txt";
    WriteFileBytes(target, "old");
    // Gives the old file a mode of its own, so the later check can tell that the replacement took
    // it over.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        CFileBuffer file;
        ASSERT_NE(file.OpenReplace(FromUtf8(target).c_str()), INVALID_FILE);
        ASSERT_TRUE(file.Write("half", 4));
        // Given up: the target stays, the new file goes.
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    // One entry means that the target is alone in the folder and no half-written file was left
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    CFileBuffer file;
    ASSERT_NE(file.OpenReplace(FromUtf8(target).c_str()), INVALID_FILE);
    ASSERT_TRUE(file.Write("new contents", 12));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes(target), "new contents");
    struct stat info = {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    EXPECT_FALSE(file.Commit());  // nothing open

    // A link stays a link to the replaced file.
    const std::string link = folder / "link.txt";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // The link is followed before replacing; taking over the link's own name would turn it into a
    // regular file and leave the target with its old contents.
    ASSERT_NE(file.OpenReplace(FromUtf8(link).c_str()), INVALID_FILE);
    ASSERT_TRUE(file.Write("via link", 8));
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "via link");

    EXPECT_EQ(file.OpenReplace(FromUtf8(folder.Path()).c_str()), INVALID_FILE);
    EXPECT_EQ(file.OpenReplace(FromUtf8(folder.Path() + "/").c_str()), INVALID_FILE);
    EXPECT_EQ(file.OpenReplace(FromUtf8(folder / "missing/x").c_str()), INVALID_FILE);
}

namespace {

// What the target held at each flush, read through the test's own path.
std::string g_SyncTarget;
std::vector<std::string> g_SeenAtSync;
int g_SyncAnswer = 0;

// Stands in for the flush and ignores the descriptor. It reads the target by name instead, which
// shows whether the name still belonged to the old file at that moment.
int RecordingSync(int)
{
    g_SeenAtSync.push_back(ReadFileBytes(g_SyncTarget));
    return g_SyncAnswer;
}

}  // namespace

TEST(FileBuffer, SyncOnCommitFlushesBeforeTheNameIsTaken)
{
    CTempFolder folder;
    g_SyncTarget = folder / "s.txt";
    WriteFileBytes(g_SyncTarget, "old");
    g_SeenAtSync.clear();
    g_SyncAnswer = 0;
    CFileBuffer::SetSyncFunction(RecordingSync);
    const auto write = [](const char* text) {
        CFileBuffer file;
        // Leaving without Commit lets the destructor give the new file up.
        if (file.OpenReplace(FromUtf8(g_SyncTarget).c_str()) == INVALID_FILE || !file.Write(text, std::strlen(text)))
            return false;
        return file.Commit();
    };

    EXPECT_TRUE(write("plain"));  // off by default: no flush
    EXPECT_TRUE(g_SeenAtSync.empty());

    // SetSyncOnCommit returns the previous setting: false here, and true when it is switched off
    // at the end.
    EXPECT_FALSE(CFileBuffer::SetSyncOnCommit(true));
    EXPECT_TRUE(write("durable"));
    ASSERT_EQ(g_SeenAtSync.size(), 1u);
    EXPECT_EQ(g_SeenAtSync[0], "plain");  // flushed while the old file still had the name
    EXPECT_EQ(ReadFileBytes(g_SyncTarget), "durable");

    // A flush that fails is a failed write: the old file stays.
    g_SyncAnswer = -1;
    errno = EIO;
    EXPECT_FALSE(write("lost"));
    EXPECT_EQ(ReadFileBytes(g_SyncTarget), "durable");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    // The setting belongs to the thread that made it.
    std::thread other([&] { EXPECT_TRUE(write("other")); });
    other.join();
    EXPECT_EQ(g_SeenAtSync.size(), 2u);

    // The setting and the function outlive any one file object, so both are put back for the tests
    // that run later in this process.
    EXPECT_TRUE(CFileBuffer::SetSyncOnCommit(false));
    CFileBuffer::SetSyncFunction(nullptr);
}

TEST(FileBuffer, BuiltInPictures)
{
    struct {
        uint32_t id;
        int width, height;
    } const sheets[] = {{157, 638, 88}, {158, 48, 88}, {164, 200, 450}};
    for (const int language : {0, 1}) {
        for (const auto& s : sheets) {
            CDibImage image;
            // The type is spelled "Png", "png" and "PNG" in this test and found each time: its
            // case does not matter.
            ASSERT_EQ(LoadPngFromResource(&image, GetLanguageModule(language), s.id, u"Png"), 1) << s.id;
            EXPECT_EQ(image.m_Width, s.width) << s.id;
            EXPECT_EQ(image.m_Height, s.height) << s.id;
        }
    }
    CFileBuffer resource;
    const uint8_t* data = resource.LoadFrom(157, GetProgramModule(), u"png");
    ASSERT_NE(data, nullptr);
    // These are the first four bytes of the PNG signature, so LoadFrom hands out the encoded file
    // and not decoded pixels.
    EXPECT_EQ(std::memcmp(data, "\x89PNG", 4), 0);
    EXPECT_GT(resource.m_Size, 100u);
    EXPECT_EQ(resource.LoadFrom(99, GetProgramModule(), u"PNG"), nullptr);
    EXPECT_EQ(resource.LoadFrom(17000, GetLanguageModule(1), u"PNG"), nullptr);  // the program's own only
    // An existing id under another type is not found; id and type must both match.
    EXPECT_EQ(resource.LoadFrom(157, GetProgramModule(), u"ICON"), nullptr);

    // The histogram marker: a grey arrow pointing up, transparent around it.
    CDibImage marker;
    ASSERT_EQ(marker.LoadPngResource(17000, u"PNG"), 1);
    ASSERT_EQ(marker.m_BitCount, 32);
    EXPECT_EQ(marker.m_Width, 16);
    EXPECT_EQ(marker.m_Height, 16);
    // Sample 3 is the alpha byte and sample 0 a colour byte. Rows count from the top, so row 14
    // crosses the shaft, opaque at column 7 and clear at column 1, while row 9 is opaque as far
    // out as column 2.
    EXPECT_EQ(PictureSample(marker, 0, 0, 3), 0);
    EXPECT_EQ(PictureSample(marker, 7, 14, 3), 255);
    EXPECT_EQ(PictureSample(marker, 7, 14, 0), 128);
    EXPECT_EQ(PictureSample(marker, 1, 14, 3), 0);  // narrow at the bottom
    EXPECT_EQ(PictureSample(marker, 2, 9, 3), 255);  // wide at the head
}
