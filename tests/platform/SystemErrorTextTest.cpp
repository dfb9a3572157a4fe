// The system's texts for error codes: English when asked, the user's
// language when its locale is installed (English otherwise), nothing for a
// code the system does not know.
#include "platform/SystemErrorText.h"

#include "platform/WideText.h"
#include "platform/WinTypes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <locale.h>

TEST(SystemErrorText, EnglishTextsOfKnownCodes)
{
    EXPECT_EQ(ToUtf8(SystemErrorText(ENOSPC, LANGID_ENGLISH_US)), "No space left on device");
    EXPECT_EQ(ToUtf8(SystemErrorText(EFBIG, LANGID_ENGLISH_US)), "File too large");
    EXPECT_EQ(ToUtf8(SystemErrorText(EACCES, LANGID_ENGLISH_US)), "Permission denied");
}

TEST(SystemErrorText, UnknownCodesHaveNoText)
{
    for (int32_t code : {-1, 4000, 987654})
        EXPECT_EQ(SystemErrorText(code, LANGID_ENGLISH_US), u"") << code;
}

TEST(SystemErrorText, JapaneseFallsBackToEnglishWithoutItsLocale)
{
    const std::u16string text = SystemErrorText(ENOSPC, LANGID_JAPANESE);
    ASSERT_FALSE(text.empty());
    locale_t japanese = newlocale(LC_MESSAGES_MASK, "ja_JP.UTF-8", locale_t(0));
    if (!japanese)
        EXPECT_EQ(ToUtf8(text), "No space left on device");
    else
        freelocale(japanese);
}
