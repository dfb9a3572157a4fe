// The string table gives each id one pair of texts, and every id has both a
// Japanese and an English text.
#include <gtest/gtest.h>
#include <set>
#include <string_view>

namespace {

struct STRINGROW {
    int id;
    std::u16string_view japanese;
    std::u16string_view english;
};

#define ZM_STRING(id, ja, en) {id, ja, en},
constexpr STRINGROW kRows[] = {
#include "res/StringTable.inc"
};
#undef ZM_STRING

}  // namespace

TEST(StringTable, EachIdOnceWithBothTexts)
{
    std::set<int> seen;
    for (const STRINGROW& row : kRows) {
        EXPECT_TRUE(seen.insert(row.id).second) << "id " << row.id << " twice";
        EXPECT_FALSE(row.japanese.empty()) << row.id;
        EXPECT_FALSE(row.english.empty()) << row.id;
    }
}
