#pragma once
// Kind lists written as "3-6, 17, 75-95",
// expanded for the tests on their own, without the program's KindSet.
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

namespace zmtest {

inline std::set<int32_t> Kinds(const std::string& list)
{
    std::set<int32_t> kinds;
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        const size_t dash = item.find('-');
        const int32_t first = std::stoi(item.substr(0, dash));
        const int32_t last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int32_t k = first; k <= last; ++k)
            kinds.insert(k);
    }
    return kinds;
}

inline bool In(const std::string& list, int32_t kind)
{
    return Kinds(list).count(kind) != 0;
}

// Every code the tests sweep: one below and one above the defined range.
constexpr int32_t kFirstSweptKind = -1;
constexpr int32_t kLastSweptKind = 142;

}  // namespace zmtest
