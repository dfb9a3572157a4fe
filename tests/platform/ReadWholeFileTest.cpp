// The whole-file reader reads regular files up to a limit and refuses, at
// once, what is not one: a FIFO nobody writes to, a device behind a link, a
// folder, a file past the limit. The settings and cross-line readers go
// through it, so none of these can hold up start-up.
#include "measure/CrossLineFile.h"
#include "measure/MeasureChain.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateProfile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(ReadWholeFile, ReadsRegularFilesUpToTheLimit)
{
    CTempFolder folder;
    const std::string path = folder / "a.ini";
    WriteFileBytes(path, "0123456789");

    struct Case {
        size_t limit;
        bool ok;
        std::string data;
    };
    const Case cases[] = {
        {10, true, "0123456789"},
        {1000, true, "0123456789"},
        {9, false, ""},
        {0, false, ""},
    };
    for (const Case& c : cases) {
        std::string data = "old";
        EXPECT_EQ(ReadWholeFile(path, data, c.limit), c.ok) << c.limit;
        EXPECT_EQ(data, c.data) << c.limit;
    }

    const std::string empty = folder / "empty";
    WriteFileBytes(empty, "");
    std::string data = "old";
    EXPECT_TRUE(ReadWholeFile(empty, data, 10));
    EXPECT_EQ(data, "");
    EXPECT_FALSE(ReadWholeFile(folder / "missing", data, 10));
}

// A symbolic link to a regular file is read; to anything else refused.
TEST(ReadWholeFile, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    CTempFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folder / "zero";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string target = folder / "target";
    WriteFileBytes(target, "abc");
    const std::string link = folder / "link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    std::string data = "old";
    EXPECT_FALSE(ReadWholeFile(fifo, data, 1 << 20));
    EXPECT_EQ(data, "");
    EXPECT_FALSE(ReadWholeFile(zero, data, 1 << 20));
    EXPECT_FALSE(ReadWholeFile(folder.Path(), data, 1 << 20));
    EXPECT_TRUE(ReadWholeFile(link, data, 1 << 20));
    EXPECT_EQ(data, "abc");
}

TEST(ReadWholeFile, SettingsAndCrossLinesFromAFifoOrDeviceGiveNothing)
{
    CTempFolder folder;
    const std::string fifo = folder / "ZorMeasure.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CProfileFile profile;
    // The file exists but cannot be read: empty profile, and false so that
    // the settings are not written over it.
    EXPECT_FALSE(profile.Load(fifo));

    const std::string zero = folder / "ZorCrossline.dat";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    CMeasureChain chain;
    ReadCrossLineFile(zero, chain);
    EXPECT_EQ(chain.m_Count, 0);
}
