/*
 * Gives each skip reason its fixed words and tests a skip's message against those same words, so
 * the text a skip is written with and the text it is checked by cannot drift apart.
 */
#include "tests/support/SkipReason.h"

#include <array>

namespace zmtest {

namespace {

// The check and the printed list walk this array, not the enum: a reason left out here is refused
// even if it has words below.
constexpr std::array kReasons{
    ESkipReason::MachineLacks,
    ESkipReason::SanitizerBuild,
    ESkipReason::OtherProcessHalf,
    ESkipReason::OnRequest,
};

}  // namespace

std::string_view SkipReasonWords(ESkipReason reason)
{
    switch (reason) {
    case ESkipReason::MachineLacks:
        return "the machine lacks";
    case ESkipReason::SanitizerBuild:
        return "not in this build's sanitizer set-up";
    case ESkipReason::OtherProcessHalf:
        return "runs in another process of this test";
    case ESkipReason::OnRequest:
        return "a tool run only on request";
    }
    return "no reason";
}

bool IsDeclaredSkip(std::string_view message)
{
    for (ESkipReason reason : kReasons) {
        const std::string prefix = std::string(SkipReasonWords(reason)) + ": ";
        // Details are required: "the machine lacks: AVX2" passes, "the machine lacks: " alone does
        // not.
        if (message.starts_with(prefix) && message.size() > prefix.size())
            return true;
    }
    return false;
}

std::string DeclaredSkipReasons()
{
    std::string list;
    for (ESkipReason reason : kReasons)
        list += "  " + std::string(SkipReasonWords(reason)) + ": ...\n";
    return list;
}

}  // namespace zmtest
