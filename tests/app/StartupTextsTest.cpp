/*
 * Checks the texts prepared at start-up: the caption built around a version string, and the
 * measure-text slots filled from a Japanese or an English resource module. The slots are shared
 * state that outlives each test, and every LoadMeasureTexts call replaces what the previous one
 * left, so a test loads a module before it reads a slot.
 */
#include "measure/MeasureTexts.h"
#include "app/ZurazuzApp.h"
#include "platform/ResourceModule.h"
#include "platform/WideText.h"
#include "res/JapaneseResource.h"

#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

namespace {

std::u16string Caption()
{
    return std::u16string(TextView(theApp.m_Caption));
}

TEST(StartupTexts, CaptionCarriesTheVersion)
{
    theApp.FormatCaption(u"2.3.4.5");
    EXPECT_EQ(Caption(), u"ZorMeasure for ZELT/REDE Version 2.3.4.5");
    theApp.FormatCaption(u"");
    EXPECT_EQ(Caption(), u"ZorMeasure for ZELT/REDE Version ");
}

TEST(StartupTexts, MeasureTextsInBothLanguages)
{
    LoadMeasureTexts(GetJapaneseResource());
    EXPECT_EQ(std::u16string(MeasureText(3146)), u"%s㎡");
    EXPECT_EQ(std::u16string(MeasureText(3151)), u"距離 - 二点間");
    EXPECT_EQ(std::u16string(MeasureText(3238)), u"円 - 半径");

    const auto english = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    // Ends the test when the file could not be loaded, because the pointer is dereferenced below.
    ASSERT_NE(english, nullptr);
    LoadMeasureTexts(english.get());
    EXPECT_EQ(std::u16string(MeasureText(3151)), u"Distance - 2 points");
    EXPECT_EQ(std::u16string(MeasureText(3147)), u"°");
    // Every slot has a text in both languages.
    for (uint32_t id : kMeasureTextIds) {
        EXPECT_NE(english->Find(id), nullptr) << id;
        EXPECT_NE(GetJapaneseResource()->Find(id), nullptr) << id;
    }
}

TEST(StartupTexts, LongTextIsCutToItsSlot)
{
    const std::u16string longText(200, u'字');
    const CResourceModule module({{3149, longText.c_str()}});
    LoadMeasureTexts(&module);
    EXPECT_EQ(std::u16string(MeasureText(3149)), longText.substr(0, 63));
    // A text the module lacks leaves its slot empty.
    EXPECT_EQ(std::u16string(MeasureText(3150)), u"");
    // Puts the Japanese texts back, since the one-text module above would otherwise leave its
    // nearly empty slots to later tests.
    LoadMeasureTexts(GetJapaneseResource());
}

TEST(StartupTexts, MissingEnglishFileGivesNullModule)
{
    EXPECT_EQ(CResourceModule::LoadFile("/nonexistent/ResourceEng.dat"), nullptr);
}

}  // namespace
