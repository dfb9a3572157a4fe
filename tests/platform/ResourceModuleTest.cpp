/*
 * Checks that a string table survives being written out and parsed back, that malformed text
 * yields a null module, and that look-ups copy into a fixed buffer.
 */
#include "platform/ResourceModule.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourceModule, RoundTripKeepsEveryText)
{
    const std::vector<STRINGENTRY> entries = {
        {3146, u"%s㎡"},
        {3205, u"デバイス%dのコンフィグファイル"},
        {9, u"tab\there\r\nnew line \\ backslash"},
        {10, u""},
    };
    const auto module = CResourceModule::Parse(CResourceModule::Serialize(entries));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Count(), entries.size());
    for (const STRINGENTRY& e : entries)
        EXPECT_EQ(*module->Find(e.id), e.text);
    // An absent id gives null, unlike id 10, whose empty text is still found.
    EXPECT_EQ(module->Find(11), nullptr);
}

TEST(ResourceModule, MalformedFilesAreRefused)
{
    // After the two bad headers, each row breaks one entry: a non-numeric id, no tab, an unknown
    // escape, an id past 32 bits.
    const char* bad[] = {
        "",
        "NOT A STRING TABLE\n1\tx\n",
        "ZORMEASURE STRINGTABLE 1\nabc\tx\n",
        "ZORMEASURE STRINGTABLE 1\n12 x\n",
        "ZORMEASURE STRINGTABLE 1\n12\tbad escape \\q\n",
        "ZORMEASURE STRINGTABLE 1\n99999999999\tx\n",
    };
    for (const char* text : bad)
        EXPECT_EQ(CResourceModule::Parse(text), nullptr) << text;
    EXPECT_NE(CResourceModule::Parse("ZORMEASURE STRINGTABLE 1\n"), nullptr);
}

TEST(ResourceModule, LoadStringCutsToTheBuffer)
{
    const CResourceModule module({{1, u"abcdef"}});
    char16_t buf[4] = {u'x', u'x', u'x', u'x'};
    // Four units hold three letters and the terminator, which the result leaves out.
    EXPECT_EQ(LoadStringW(&module, 1, buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(LoadStringW(&module, 2, buf, 4), 0);
    // The failed look-up must clear the "abc" left by the earlier call.
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(LoadStringW(nullptr, 1, buf, 4), 0);
}

}  // namespace
