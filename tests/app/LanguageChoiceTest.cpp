#include "app/LanguageChoice.h"

#include "platform/WinTypes.h"

#include <gtest/gtest.h>

namespace {

struct LanguageCase {
    const char16_t* commandLine;
    int32_t stored;
    uint16_t userLang;
    int32_t expectLanguage;
    int32_t expectStored;
};

TEST(LanguageChoice, Table)
{
    const LanguageCase cases[] = {
        // The command line decides, and is kept for the next start.
        {u"/English", -1, LANGID_JAPANESE, 1, 1},
        {u"/English", 0, LANGID_JAPANESE, 1, 1},
        {u"/Japanese", 1, LANGID_ENGLISH_US, 0, 0},
        {u"/Japanese", -1, LANGID_ENGLISH_US, 0, 0},
        // Only the exact words count: other case or a trailing blank is ignored.
        {u"/english", 0, LANGID_ENGLISH_US, 0, 0},
        {u"/ENGLISH", -1, LANGID_JAPANESE, 0, 0},
        {u"/English ", 0, LANGID_ENGLISH_US, 0, 0},
        {u" /Japanese", 1, LANGID_JAPANESE, 1, 1},
        // The stored choice decides when the command line says nothing.
        {u"", 0, LANGID_ENGLISH_US, 0, 0},
        {u"", 1, LANGID_JAPANESE, 1, 1},
        // Nothing stored: the user's language decides and is stored.
        {u"", -1, LANGID_JAPANESE, 0, 0},
        {u"", -1, LANGID_ENGLISH_US, 1, 1},
        {u"", -1, 1031, 1, 1},
        // A stored value that is no language counts as nothing stored.
        {u"", 7, LANGID_JAPANESE, 0, 0},
        {u"", -5, 1031, 1, 1},
    };
    for (const LanguageCase& c : cases) {
        int32_t stored = c.stored;
        const int32_t language = ChooseLanguage(c.commandLine, stored, c.userLang);
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " lang " << c.userLang);
        EXPECT_EQ(language, c.expectLanguage);
        EXPECT_EQ(stored, c.expectStored);
    }
}

}  // namespace
