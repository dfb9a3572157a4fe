// The file-backed key store: what one store writes another store on the
// same file reads; keys are paths compared without letter case; a value of
// the wrong shape is not read; a write that fails leaves the old file.
#include "platform/KeyStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QString>

#include <sys/stat.h>

namespace {

// The first test writes only a key below this one, so there it exists merely as a parent. Later
// tests write values to it directly.
constexpr char16_t kModel[] = u"Software\\Zorvik\\RadUvaSdk";

TEST(KeyStore, WhatOneStoreWritesAFreshStoreReads)
{
    CTempFolder folder;
    const std::string path = folder / "UserKeys.ini";
    {
        // This store is gone before the fresh one opens, so the reads further down rest on the
        // file and not on what the first object held in memory.
        CKeyStore store(path);
        EXPECT_FALSE(store.KeyExists(kModel));
        // The negative number goes in as its 32-bit pattern, -255 becoming 0xFFFFFF01, and is cast
        // back to int32_t after reading. The byte row holds zeros, 0xfe and 0xff, so a reader that
        // stopped at a zero or lost the high bit would be caught.
        ASSERT_TRUE(store.Write({{u"Software\\Zorvik\\RadUvaSdk\\Gain",
                                  {KEYVALUE::Dword(u"Global", 14), KEYVALUE::Dword(u"Brightness", uint32_t(-255)),
                                   KEYVALUE::Binary(u"ExposureEx", {0, 1, 0xfe, 0xff, 0, 0, 0, 0x3f})}}}));
        EXPECT_TRUE(store.KeyExists(kModel)) << "the writing store sees its own write";
    }
    const CKeyStore fresh(path);
    ASSERT_TRUE(fresh.Readable());
    uint32_t value = 0;
    // Key and value name are both spelled in another letter case than they were written.
    ASSERT_TRUE(fresh.QueryDword(u"software\\ZORVIK\\raduvasdk\\gain", u"GLOBAL", value));
    EXPECT_EQ(value, 14u);
    // A backslash at either end of the path is dropped before the comparison.
    ASSERT_TRUE(fresh.QueryDword(u"\\Software\\Zorvik\\RadUvaSdk\\Gain\\", u"Brightness", value));
    EXPECT_EQ(int32_t(value), -255);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fresh.QueryBinary(u"Software\\Zorvik\\RadUvaSdk\\Gain", u"ExposureEx", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 0xfe, 0xff, 0, 0, 0, 0x3f}));

    // Keys above a written key exist; a key that only shares a prefix does not.
    EXPECT_TRUE(fresh.KeyExists(u"Software"));
    EXPECT_TRUE(fresh.KeyExists(u"Software\\Zorvik"));
    // "Zorv" is the start of "Zorvik" as text but does not end at a backslash, so it names no
    // level of the path.
    EXPECT_FALSE(fresh.KeyExists(u"Software\\Zorv"));
    EXPECT_FALSE(fresh.KeyExists(u"Software\\Zorvik\\RadUvaSdk\\Filter"));
    // Missing values, values of the other type, missing keys.
    EXPECT_FALSE(fresh.QueryDword(u"Software\\Zorvik\\RadUvaSdk\\Gain", u"ExposureEx", value));
    EXPECT_FALSE(fresh.QueryBinary(u"Software\\Zorvik\\RadUvaSdk\\Gain", u"Global", bytes));
    EXPECT_FALSE(fresh.QueryDword(u"Software\\Zorvik\\RadUvaSdk\\Gain", u"Exposure", value));
    EXPECT_FALSE(fresh.QueryDword(u"Software\\Zorvik\\RadUvaSdk\\Filter", u"Global", value));
    const std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find("[Software\\Zorvik\\RadUvaSdk\\Gain]"), std::string::npos) << text;
    // A number is written as eight lower-case hex digits, 14 giving 0000000e, and bytes as two
    // digits each with commas between.
    EXPECT_NE(text.find("Global=dword:0000000e"), std::string::npos) << text;
    EXPECT_NE(text.find("ExposureEx=hex:00,01,fe,ff,00,00,00,3f"), std::string::npos) << text;
}

TEST(KeyStore, SubKeysInTheOrderTheyWereMadeEachOnce)
{
    CTempFolder folder;
    CKeyStore store(folder / "UserKeys.ini");
    // Size_01 is made before Size_00, so a list sorted by name would come out in the wrong order
    // below.
    ASSERT_TRUE(store.CreateKey(u"Software\\Zorvik\\Model\\Size_01"));
    // "size_01\\Deeper" reaches the existing Size_01 in another spelling. It must not add a second
    // entry, and the list keeps the spelling that came first. "Other" has no values and still has
    // to become a key.
    ASSERT_TRUE(store.Write({{u"Software\\Zorvik\\Model\\Size_00", {KEYVALUE::Dword(u"Width", 640)}},
                             {u"Software\\Zorvik\\Model\\size_01\\Deeper", {KEYVALUE::Dword(u"X", 1)}},
                             {u"Software\\Zorvik\\Model", {KEYVALUE::Dword(u"Size", 1)}},
                             {u"Software\\Zorvik\\Other", {}}}));
    const CKeyStore fresh(folder / "UserKeys.ini");
    EXPECT_EQ(fresh.SubKeys(u"software\\zorvik\\model"), (std::vector<std::u16string>{u"Size_01", u"Size_00"}));
    EXPECT_EQ(fresh.SubKeys(u"Software\\Zorvik"), (std::vector<std::u16string>{u"Model", u"Other"}));
    // The empty path stands for the root, whose only direct child is "Software".
    EXPECT_EQ(fresh.SubKeys(u""), (std::vector<std::u16string>{u"Software"}));
    EXPECT_TRUE(fresh.SubKeys(u"Software\\Zorvik\\Other").empty());
    EXPECT_TRUE(fresh.KeyExists(u"Software\\Zorvik\\Model\\Size_01")) << "a key made empty exists";
}

TEST(KeyStore, ValuesOfTheWrongShapeAreNotRead)
{
    CTempFolder folder;
    const std::string path = folder / "UserKeys.ini";
    // The text is written by hand so that it can hold shapes beside the form Write gives. Nine has
    // one digit more than 32 bits can take, Letters has a "g", Empty has no digits and Bare lacks
    // the type word. Long has a byte of three digits, while Gap and Trailing each leave a place
    // between or after commas empty.
    WriteFileBytes(path, "[K]\n"
                         "Nine=dword:123456789\n"
                         "Letters=dword:12g4\n"
                         "Empty=dword:\n"
                         "Bare=12\n"
                         "Upper=DWORD:0000FFFF\n"
                         "Long=hex:1,002\n"
                         "Gap=hex:01,,02\n"
                         "Trailing=hex:01,\n"
                         "Spaced=hex: 0a , b \n"
                         "None=hex:\n");
    const CKeyStore store(path);
    // The 7 is a marker: a query that fails must leave the caller's variable as it was.
    uint32_t value = 7;
    for (const char16_t* name : {u"Nine", u"Letters", u"Empty", u"Bare"}) {
        EXPECT_FALSE(store.QueryDword(u"K", name, value)) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(value, 7u);
    }
    // The type word is matched without letter case too, as are the hex digits.
    ASSERT_TRUE(store.QueryDword(u"K", u"Upper", value));
    EXPECT_EQ(value, 0xFFFFu);
    std::vector<uint8_t> bytes{9};
    for (const char16_t* name : {u"Long", u"Gap", u"Trailing"})
        EXPECT_FALSE(store.QueryBinary(u"K", name, bytes)) << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(bytes, std::vector<uint8_t>{9});
    // Blanks around a byte are skipped and a single digit is enough, so " b " reads as 0x0b.
    ASSERT_TRUE(store.QueryBinary(u"K", u"Spaced", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x0a, 0x0b}));
    // A hex value without bytes is a valid empty value, not a malformed one: the query succeeds
    // and clears the two bytes left from the query before.
    ASSERT_TRUE(store.QueryBinary(u"K", u"None", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(KeyStore, AWriteThatFailsLeavesTheOldFileWhole)
{
    CTempFolder folder;
    const std::string path = folder / "UserKeys.ini";
    CKeyStore store(path);
    ASSERT_TRUE(store.Write({{kModel, {KEYVALUE::Dword(u"Old", 1)}}}));
    const std::string before = ReadFileBytes(path);
    std::vector<KEYVALUE> many;
    // The two letters keep all 200 names distinct: i = 0 gives "ValueAa", i = 27 "ValueBb" and i =
    // 199 "ValueRh". At over 20 characters a line they need more than 4000 bytes.
    for (int i = 0; i < 200; ++i)
        many.push_back(KEYVALUE::Dword(u"Value" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'a' + i / 26), 5));
    {
        // Only 16 bytes more than the old file are allowed, far too few for the 200 values, so the
        // write runs out of room partway.
        zmtest::CFileSizeLimit limit(before.size() + 16);
        EXPECT_FALSE(store.Write({{kModel, many}}));
    }
    EXPECT_EQ(ReadFileBytes(path), before);
    uint32_t value = 0;
    // The refused values must not stay in memory either, or this store would answer differently
    // from a fresh one on the same file.
    EXPECT_FALSE(store.QueryDword(kModel, u"ValueAa", value)) << "the store keeps what the file holds";
    ASSERT_TRUE(CKeyStore(path).QueryDword(kModel, u"Old", value));
}

TEST(KeyStore, AFileThatCannotBeReadIsNeverReplaced)
{
    CTempFolder folder;
    const std::string path = folder / "UserKeys.ini";
    // A folder at the path exists but cannot be read as a file. That differs from a missing file,
    // which the first test may write to.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);  // something that is not a file
    CKeyStore store(path);
    EXPECT_FALSE(store.Readable());
    EXPECT_FALSE(store.Write({{kModel, {KEYVALUE::Dword(u"Global", 1)}}}));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// Which keys exist, answered from the sorted index of the file's key paths
// as the profile rules compare them: without letter case, blanks and
// backslashes at the ends dropped, a key existing when a key below it does.
TEST(KeyStore, KeysExistByTheirPathOrAKeyBelow)
{
    CTempFolder folder;
    const std::string path = folder / "UserKeys.ini";
    // "Gap\\\\Below" sorts ahead of "Gap\\Named" because a backslash comes before "n". A search
    // for "Gap" therefore meets the path with the empty level first and has to go on to the named
    // one. "[B\\C]" stands twice to show that a repeated section does no harm to the lookup.
    WriteFileBytes(path, "[Software\\Zorvik\\Cam\\Size_00]\nEH=dword:1\n"
                         "[ software\\zorvik\\other ]\n"
                         "[A\\\\Gap]\n"  // an empty level: nothing below "A"
                         "[Gap\\\\Below]\n[Gap\\Named]\n"  // after a path that shares its start
                         "[B\\C]\n[B\\C]\n"
                         "[Ab]\n"
                         "[\xc3\x84rger\\Unter]\n");
    const CKeyStore store(path);
    // "a" is false although "Ab" starts with it, and "Zorvik" is false because a path counts from
    // the root. The query with a small a-umlaut finds the capital in the file, so the comparison
    // covers letters beyond ASCII.
    const struct {
        const char16_t* key;
        bool exists;
    } cases[] = {
        {u"", true},
        {u"Software", true},
        {u"SOFTWARE\\ZORVIK", true},
        {u"software\\zorvik\\cam\\size_00", true},
        {u"\\Software\\Zorvik\\Cam\\ ", true},
        {u"Software\\Zorvik\\Other", true},
        {u"Software\\Zorvik\\Cam\\Size_01", false},
        {u"Software\\Zorvik\\Ca", false},
        {u"Softwar", false},
        {u"A", false},
        {u"A\\\\Gap", true},
        {u"Gap", true},
        {u"gap\\named", true},
        {u"B", true},
        {u"b\\c", true},
        {u"a", false},
        {u"AB", true},
        {u"\u00e4RGER", true},
        {u"Zorvik", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.KeyExists(c.key), c.exists) << QString::fromUtf16(c.key).toStdString();
}

// A file near the 16 MB cap is read whole, its last keys found; one past
// the cap is not read and never replaced.
TEST(KeyStore, AFileNearTheSizeCapIsReadWholeAndOnePastItIsRefused)
{
    CTempFolder folder;
    const std::string path = folder / "UserKeys.ini";
    std::string text;
    // Filling stops at the first size within 256 KB of the cap. The 100 keys added after it take
    // about 4 KB, so the whole text stays below the cap.
    for (int key = 0; text.size() < kMaxSettingsFileBytes - (256u << 10); ++key)
        text += "[Software\\Other\\Key" + std::to_string(key) + "]\nValue=dword:00000001\n";
    std::string tail;
    // These keys stand at the very end, so a read cut short would lose them first. Their numbers
    // have one digit, which is read like a padded one.
    for (int i = 0; i < 100; ++i)
        tail += "[Software\\Zorvik\\Cam\\Size_" + std::to_string(i) + "]\nEH=dword:" + std::to_string(i % 10) + "\n";
    WriteFileBytes(path, text + tail);
    {
        const CKeyStore store(path);
        ASSERT_TRUE(store.Readable());
        for (int i = 0; i < 100; ++i) {
            const std::u16string key = u"Software\\Zorvik\\Cam\\Size_" + QString::number(i).toStdU16String();
            uint32_t value = 0;
            EXPECT_TRUE(store.KeyExists(key)) << i;
            ASSERT_TRUE(store.QueryDword(key, u"EH", value)) << i;
            EXPECT_EQ(value, uint32_t(i % 10));
        }
    }
    // The added characters alone are as many as the cap allows, so the total is past it for
    // certain. The keys looked up before are still in the text.
    WriteFileBytes(path, text + tail + std::string(kMaxSettingsFileBytes, ';'));
    CKeyStore store(path);
    EXPECT_FALSE(store.Readable());
    EXPECT_FALSE(store.KeyExists(u"Software\\Zorvik\\Cam\\Size_0"));
    // Making a key would mean writing a file whose content was never taken in, so it is refused.
    EXPECT_FALSE(store.CreateKey(u"Software\\New"));
}

}  // namespace
