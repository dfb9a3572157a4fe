/*
 * Checks the small helpers that stand in for Windows text, arithmetic and language calls and that
 * find the user's folders. Most cases feed a helper one input and compare the exact answer,
 * including what it falls back to on malformed input. The runtime-folder test also needs real
 * folders and sets an environment variable for each case.
 */
#include "platform/UserFolders.h"
#include "platform/UserLocale.h"
#include "platform/WideText.h"
#include "platform/WinTypes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(WideText, Utf8RoundTripAndRepair)
{
    const std::u16string text = u"ZorMeasure 計測 °㎡ \U0001F600";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    // Invalid bytes and unpaired surrogates become U+FFFD instead of garbage.
    EXPECT_EQ(FromUtf8("a\xff" "b"), u"a\uFFFDb");
    // These are the first two bytes of a three-byte character; each gives a replacement character
    // of its own.
    EXPECT_EQ(FromUtf8("\xe6\x97"), u"\uFFFD\uFFFD");
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(WideText, CopyCutsToCapacity)
{
    // Four units hold three characters and the closing zero, which the returned count leaves out.
    char16_t buf[4];
    EXPECT_EQ(CopyText(buf, u"abcdef"), 3u);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(TextView(buf), u"abc");
}

TEST(WinTypes, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(140, 144, 96), 210);
    EXPECT_EQ(MulDiv(30, 120, 96), 38);    // 37.5
    EXPECT_EQ(MulDiv(-30, 120, 96), -38);
    EXPECT_EQ(MulDiv(30, 120, -96), -38);
    EXPECT_EQ(MulDiv(-30, 120, -96), 38);
    EXPECT_EQ(MulDiv(7, 1, 4), 2);         // 1.75
    // Both a zero divisor and a result beyond 32 bits give -1.
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    EXPECT_EQ(MulDiv(INT32_MAX, 2, 1), -1);
    // The product needs about 62 bits, yet the quotient fits, so the overflow check must look at
    // the result.
    EXPECT_EQ(MulDiv(INT32_MAX, INT32_MAX, INT32_MAX), INT32_MAX);
}

TEST(UserLocale, JapaneseLocalesOnly)
{
    EXPECT_EQ(LangIdFromLocaleName("ja_JP.UTF-8"), LANGID_JAPANESE);
    EXPECT_EQ(LangIdFromLocaleName("ja"), LANGID_JAPANESE);
    EXPECT_EQ(LangIdFromLocaleName("ja_JP@euro"), LANGID_JAPANESE);
    // "jam" begins with "ja" but is another language, so comparing two letters is not enough.
    EXPECT_EQ(LangIdFromLocaleName("jam_JM"), LANGID_ENGLISH_US);
    EXPECT_EQ(LangIdFromLocaleName("de_DE.UTF-8"), LANGID_ENGLISH_US);
    EXPECT_EQ(LangIdFromLocaleName("C"), LANGID_ENGLISH_US);
}

TEST(UserFolders, DocumentsFolderFromUserDirs)
{
    const std::string dirs = "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/書類/\"\n";
    // $HOME is replaced by the folder passed in, and the closing slash is dropped.
    EXPECT_EQ(ParseDocumentsDir(dirs, "/home/u"), "/home/u/書類");
    EXPECT_EQ(ParseDocumentsDir("XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/home/u"), "/data/docs");
    EXPECT_EQ(ParseDocumentsDir("XDG_DOCUMENTS_DIR=\"relative\"\n", "/home/u"), "");
    EXPECT_EQ(ParseDocumentsDir("", "/home/u"), "");
}

TEST(UserFolders, RuntimeFolderOnlyWhenUsable)
{
    CTempFolder folder;
    const std::string mine = folder / "run";
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    const std::string file = folder / "file";
    WriteFileBytes(file, "x");
    const std::string theirs = folder / "theirs";
    ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
    // Permission bits do not hold root back, so for root the folder is given to another user
    // instead.
    const bool root = geteuid() == 0;
    if (root)
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    else
        ASSERT_EQ(chmod(theirs.c_str(), 0500), 0);  // not writable

    const std::pair<std::string, std::u16string> cases[] = {
        {mine, FromUtf8(mine)},
        {mine + "/", FromUtf8(mine)},
        {folder / "missing", u"/tmp"},
        {file, u"/tmp"},
        {theirs, u"/tmp"},
        {"relative", u"/tmp"},
    };
    for (const auto& [value, want] : cases) {
        CScopedEnv env("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(GetRuntimeFolder(), want) << value;
    }
    chmod(theirs.c_str(), 0700);
}

TEST(UserFolders, ProgramFolderHoldsTheProgram)
{
    const std::u16string path = GetProgramPath();
    const std::u16string folder = GetProgramFolder();
    ASSERT_FALSE(path.empty());
    // The extra character compared is the slash, so a folder name cut short would not match.
    EXPECT_EQ(path.substr(0, folder.size() + 1), folder + u"/");
}

}  // namespace
