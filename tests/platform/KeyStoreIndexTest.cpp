// Which keys exist, on paths made at random from a few letters in both
// cases, blanks and backslashes (empty levels, paths sharing their start,
// paths repeated): the index answers as the rule says it directly, a key
// existing when a path is it or goes on from it with a backslash and a name.
#include "platform/KeyStoreIndex.h"

#include "platform/PrivateProfile.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

bool ExistsByTheRule(const std::vector<std::u16string>& paths, std::u16string_view key)
{
    if (key.empty())
        return true;
    const std::u16string folded = FoldProfileName(key);
    for (const std::u16string& path : paths) {
        const std::u16string candidate = FoldProfileName(path);
        if (candidate == folded)
            return true;
        if (candidate.size() > folded.size() + 1 && candidate.starts_with(folded + u'\\') &&
            candidate[folded.size() + 1] != u'\\')
            return true;
    }
    return false;
}

std::u16string_view WithoutEnds(std::u16string_view path)
{
    const auto edge = [](char16_t c) { return c == u'\\' || c == u' '; };
    while (!path.empty() && edge(path.front()))
        path.remove_prefix(1);
    while (!path.empty() && edge(path.back()))
        path.remove_suffix(1);
    return path;
}

TEST(KeyStoreIndex, KeysExistAsTheRuleSaysOnPathsMadeAtRandom)
{
    const std::vector<std::u16string> units = {u"a", u"A", u"\u00e4", u"\u00c4", u"\\", u"\\", u" "};
    std::vector<std::u16string> keys = {u""};
    for (size_t length = 0, first = 0; length < 3; ++length) {
        const size_t last = keys.size();
        for (size_t k = first; k < last; ++k) {
            for (const std::u16string& unit : units)
                keys.push_back(keys[k] + unit);
        }
        first = last;
    }
    std::mt19937 random(87);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::u16string> paths;
        for (int p = 0, count = 1 + int(random() % 40); p < count; ++p) {
            std::u16string path = p > 0 && random() % 2 ? paths[random() % paths.size()] : u"";
            path.resize(std::min<size_t>(path.size(), random() % 8));  // often the start of another
            for (int u = int(random() % 8); u > 0; --u)
                path += units[random() % units.size()];
            paths.emplace_back(WithoutEnds(path));
        }
        const std::vector<std::u16string_view> views(paths.begin(), paths.end());
        CKeyStoreIndex index;
        index.Build(views);
        std::vector<std::u16string> asked = keys;
        for (const std::u16string& path : paths) {
            for (size_t end = 1; end <= path.size(); ++end)
                asked.emplace_back(WithoutEnds(path.substr(0, end)));
        }
        for (const std::u16string& key : asked) {
            if (key != WithoutEnds(key))
                continue;  // the store asks with normal paths only
            EXPECT_EQ(index.Exists(key), ExistsByTheRule(paths, key))
                << ToUtf8(key) << " among " << paths.size() << " paths, round " << round;
        }
    }
}

}  // namespace
