// The reader of camera data files: the checked-in files, a table of damaged
// texts, and where the files are looked up.
#include "platform/CameraDataFile.h"
#include "tests/support/CameraDataFiles.h"
#include "tests/support/StderrCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace zmtest;

namespace {

// Holes 0x2a and step7; the programme itself gives register 0x10 = 5.
const CAMERADATAREQUEST kRequest = {{"0x2a", "step7"}, {{"0x10", 5}}};

// A whole file behind a comment that alone fills the size limit.
std::string OversizedBy(const std::string& file)
{
    // The result is the limit plus one newline plus the file long, so it is over the limit
    // whatever the file holds.
    std::string text(kMaxCameraDataFileBytes, '#');
    text.append("\n").append(file);
    return text;
}

TEST(CameraDataFile, ReadsTheCheckedInFile)
{
    std::vector<uint32_t> values;
    EXPECT_EQ(ParseCameraData(CameraDataFixture("TEST-sample.txt"), kRequest, values), CameraDataError::None);
    // Values stand in the order of the request's holes, not under their names: the first is for
    // 0x2a, the second for step7.
    EXPECT_EQ(values, (std::vector<uint32_t>{0x3F, 0xABCDEF}));
    EXPECT_EQ(ParseCameraData(CameraDataFixture("TEST-badcrc.txt"), kRequest, values), CameraDataError::Checksum);
}

TEST(CameraDataFile, RefusesEveryDamage)
{
    // The table cuts and patches this text by position. "0x2a 1" is its first six characters, so
    // substr(6) keeps everything after the first value, and putting "0x2a 2" in front changes one
    // digit while the checksum line stays as it was.
    const std::string good = CameraDataText({{"0x2a", 1}, {"step7", 2}});
    const struct {
        const char* name;
        std::string text;
        CameraDataError error;
    } cases[] = {
        {"good", good, CameraDataError::None},
        {"good, no final newline", good.substr(0, good.size() - 1), CameraDataError::None},
        {"no checksum line", "0x2a 1\nstep7 2\n", CameraDataError::Checksum},
        {"checksum not last", good + "# after\n", CameraDataError::Checksum},
        {"row changed after the checksum", "0x2a 2" + good.substr(6), CameraDataError::Checksum},
        {"empty", "", CameraDataError::Checksum},
        {"unknown hole", CameraDataText({{"0x2a", 1}, {"step7", 2}, {"step8", 3}}), CameraDataError::Unknown},
        {"filled twice", CameraDataText({{"0x2a", 1}, {"step7", 2}, {"0x2A", 1}}), CameraDataError::Twice},
        {"hole left", CameraDataText({{"step7", 2}}), CameraDataError::Unfilled},
        {"given repeated", CameraDataText({{"0x2a", 1}, {"step7", 2}, {"0x10", 5}}), CameraDataError::None},
        {"given contradicted", CameraDataText({{"0x2a", 1}, {"step7", 2}, {"0x10", 6}}),
         CameraDataError::Contradicts},
        {"too large", OversizedBy(good), CameraDataError::TooLarge},
    };
    // Names are compared without regard to case, so 0x2A fills the hole 0x2a a second time, even
    // with an equal value. A register the request gives itself is treated differently: 0x10 may be
    // repeated with its value 5, and only another value, here 6, is refused.
    for (const auto& c : cases) {
        std::vector<uint32_t> values;
        EXPECT_EQ(ParseCameraData(c.text, kRequest, values), c.error) << c.name;
    }
}

TEST(CameraDataFile, RowsThatAreNotANameAndAHexValueAreRefused)
{
    // In turn: no value, two values, nine hex digits (36 bits, too many for a uint32_t), a prefix
    // without digits, a sign, and a letter that is no hex digit.
    for (const char* row : {"0x2a", "0x2a 1 2", "0x2a 123456789", "0x2a 0x", "0x2a -1", "0x2a 12g"}) {
        // The checksum is right, so only the row can be at fault.
        const std::string text = std::string(row) + "\nstep7 2\n";
        char crc[32];
        // The checksum covers all the text before its own line, the last newline included, and is
        // written in hex. At most 6 + 8 + 1 characters and the final zero go into the 32 bytes.
        std::snprintf(crc, sizeof crc, "crc32 %x\n", CameraDataCrc32(text));
        std::vector<uint32_t> values;
        EXPECT_EQ(ParseCameraData(text + crc, kRequest, values), CameraDataError::Syntax) << row;
    }
}

TEST(CameraDataFile, LooksInTheUsersDataFolderAndSaysWhyAFileFails)
{
    // Has to exist before the first load, because the reader looks for the files in this object's
    // folder.
    CCameraDataHome home;
    std::vector<uint32_t> values;
    zmtest::CStderrCapture saidMissing;
    EXPECT_FALSE(LoadCameraData("TEST", "reader", kRequest, values));
    const std::string missing = saidMissing.Take();
    EXPECT_NE(missing.find(home.Folder() + "/TEST-reader.txt: missing"), std::string::npos) << missing;
    // One failed load says exactly one line.
    EXPECT_EQ(std::count(missing.begin(), missing.end(), '\n'), 1);

    // The file is there and its checksum is right, but step7 has no row.
    home.Write("TEST-reader.txt", CameraDataText({{"0x2a", 1}}));
    zmtest::CStderrCapture saidHole;
    EXPECT_FALSE(LoadCameraData("TEST", "reader", kRequest, values));
    EXPECT_NE(saidHole.Take().find("a hole is not filled"), std::string::npos);
    // A load that fails leaves no half-filled result: the value for 0x2a is not handed out on its
    // own.
    EXPECT_TRUE(values.empty());

    home.Write("TEST-reader.txt", CameraDataFixture("TEST-sample.txt"));
    EXPECT_TRUE(LoadCameraData("TEST", "reader", kRequest, values));
    EXPECT_EQ(values, (std::vector<uint32_t>{0x3F, 0xABCDEF}));
}

// A stamp stands for the file as it was: equal while the file is untouched,
// different once it is written again (the same length), none once it is gone.
TEST(CameraDataFile, TheStampOfAFileChangesWithTheFile)
{
    CCameraDataHome home;
    CAMERADATASTAMP stamp;
    EXPECT_FALSE(StampCameraData("TEST", "reader", stamp));
    home.Write("TEST-reader.txt", CameraDataText({{"0x2a", 1}}));
    const CAMERADATASTAMP settled = SettledCameraDataStamp("TEST", "reader");
    ASSERT_TRUE(settled.settled);
    EXPECT_EQ(settled.path, home.Folder() + "/TEST-reader.txt");
    ASSERT_TRUE(StampCameraData("TEST", "reader", stamp));
    EXPECT_TRUE(stamp == settled);
    // Only the digit changes from 1 to 2, so the length cannot give the change away.
    home.Write("TEST-reader.txt", CameraDataText({{"0x2a", 2}}));
    ASSERT_TRUE(StampCameraData("TEST", "reader", stamp));
    EXPECT_FALSE(stamp == settled);
    std::filesystem::remove(settled.path);
    EXPECT_FALSE(StampCameraData("TEST", "reader", stamp));
}

// What a file gave is kept while the file is unchanged: a file written
// again, damaged or gone is read again (or missed) at the next load, a
// request of its own gets its own answer, and a register list's kept rows
// are checked again by each caller.
TEST(CameraDataFile, AFileChangedAfterItWasReadIsReadAgain)
{
    CCameraDataHome home;
    std::vector<uint32_t> values;
    home.Write("TEST-reader.txt", CameraDataText({{"0x2a", 1}, {"step7", 2}}));
    ASSERT_TRUE(SettledCameraDataStamp("TEST", "reader").settled);
    // The first round has to read the file; the second can be answered from what was kept, and
    // must give the same values.
    for (int32_t load = 0; load < 2; ++load) {
        ASSERT_TRUE(LoadCameraData("TEST", "reader", kRequest, values)) << load;
        EXPECT_EQ(values, (std::vector<uint32_t>{1, 2})) << load;
    }
    // The file is the one just loaded, but for this request step7 is an unknown name. An answer
    // kept by file alone would wrongly hand back the two values from before.
    const CAMERADATAREQUEST oneHole = {{"0x2a"}, {}};
    zmtest::CStderrCapture saidHole;
    EXPECT_FALSE(LoadCameraData("TEST", "reader", oneHole, values));
    EXPECT_NE(saidHole.Take().find("TEST-reader.txt"), std::string::npos);

    // The load follows the write at once, without waiting for a settled stamp, so even a change
    // this fresh and of equal length has to be noticed.
    home.Write("TEST-reader.txt", CameraDataText({{"0x2a", 3}, {"step7", 2}}));
    ASSERT_TRUE(LoadCameraData("TEST", "reader", kRequest, values));
    EXPECT_EQ(values, (std::vector<uint32_t>{3, 2}));
    ASSERT_TRUE(SettledCameraDataStamp("TEST", "reader").settled);
    for (int32_t load = 0; load < 2; ++load) {
        ASSERT_TRUE(LoadCameraData("TEST", "reader", kRequest, values)) << load;
        EXPECT_EQ(values, (std::vector<uint32_t>{3, 2})) << load;
    }

    std::string damaged = CameraDataText({{"0x2a", 4}, {"step7", 2}});
    // Index 5 is the value digit of "0x2a 4", right after the name and the blank.
    damaged[5] = '5';  // the checksum no longer matches
    home.Write("TEST-reader.txt", damaged);
    ASSERT_TRUE(SettledCameraDataStamp("TEST", "reader").settled);
    zmtest::CStderrCapture saidCrc;
    EXPECT_FALSE(LoadCameraData("TEST", "reader", kRequest, values));
    EXPECT_NE(saidCrc.Take().find("crc32"), std::string::npos);
    // The vector still held 3 and 2 from the last good load; a failed load must empty it, or the
    // caller would go on with old values.
    EXPECT_TRUE(values.empty());

    // What was kept must not outlive the file: the good values read earlier are no answer once it
    // is gone.
    std::filesystem::remove(home.Folder() + "/TEST-reader.txt");
    zmtest::CStderrCapture saidMissing;
    EXPECT_FALSE(LoadCameraData("TEST", "reader", kRequest, values));
    EXPECT_NE(saidMissing.Take().find("missing"), std::string::npos);
}

TEST(CameraDataFile, ARegisterListsKeptRowsAreCheckedByEachCaller)
{
    CCameraDataHome home;
    // The same register twice is right in a list: both rows are kept in file order, whereas a
    // second row for a hole is an error.
    home.Write("TEST-list.txt", CameraDataText({{"0x10", 1}, {"0x10", 2}}));
    ASSERT_TRUE(SettledCameraDataStamp("TEST", "list").settled);
    const auto accept = [](const std::vector<CAMERADATAROW>&) { return CameraDataError::None; };
    // Objects to exactly two rows, so it refuses the first file and accepts the one-row file
    // written at the end.
    const auto refuse = [](const std::vector<CAMERADATAROW>& rows) {
        return rows.size() == 2 ? CameraDataError::Shape : CameraDataError::None;
    };
    std::vector<CAMERADATAROW> rows;
    // Both checks take turns on one unchanged file. The refusal in round 0 must not spoil the rows
    // for the accepting caller in round 1, and the earlier acceptance must not spare the refusing
    // caller its own check.
    for (int32_t load = 0; load < 2; ++load) {
        ASSERT_TRUE(LoadCameraDataRows("TEST", "list", accept, rows)) << load;
        ASSERT_EQ(rows.size(), 2u) << load;
        EXPECT_EQ(rows[1].name, "0x10") << load;
        EXPECT_EQ(rows[1].value, 2u) << load;
        zmtest::CStderrCapture refusal;
        EXPECT_FALSE(LoadCameraDataRows("TEST", "list", refuse, rows)) << load;
        const std::string said = refusal.Take();
        EXPECT_NE(said.find(home.Folder() + "/TEST-list.txt: "), std::string::npos) << load << said;
        EXPECT_TRUE(rows.empty()) << load;
    }
    home.Write("TEST-list.txt", CameraDataText({{"0x10", 3}}));
    // The check that refused before now passes, which it can only do if the new single row was
    // read instead of the two kept ones.
    ASSERT_TRUE(LoadCameraDataRows("TEST", "list", refuse, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, 3u);
}

// Cameras open on threads of their own: loads of one file, kept or read
// again as it changes, all answer the file's values.
TEST(CameraDataFileConcurrency, ThreadsLoadingOneFileAllGetItsValues)
{
    CCameraDataHome home;
    home.Write("TEST-reader.txt", CameraDataText({{"0x2a", 1}, {"step7", 2}}));
    // Settled before the threads start, so that the 4 * 50 = 200 loads run on a file that nobody
    // changes.
    ASSERT_TRUE(SettledCameraDataStamp("TEST", "reader").settled);
    std::atomic<int32_t> wrong{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t) {
        // Each thread has its own vector and shares only the counter, which is atomic because
        // several threads may raise it at once.
        threads.emplace_back([&wrong] {
            std::vector<uint32_t> values;
            for (int32_t load = 0; load < 50; ++load) {
                if (!LoadCameraData("TEST", "reader", kRequest, values) || values != std::vector<uint32_t>{1, 2})
                    ++wrong;
            }
        });
    }
    // All threads are joined before the count is read, and before the counter and the data folder
    // they use go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
