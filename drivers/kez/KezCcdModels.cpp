/*
 * Creates a camera model object from its class name by searching a constant table that pairs names
 * with maker functions. The two function templates give every class the same maker signature,
 * whether or not its constructor takes the variant. Each call builds a new object, which the
 * caller owns.
 */
#include "drivers/kez/KezCcdModels.h"

#include "drivers/kez/RadUvaHN63KEZSdk.h"
#include "drivers/kez/RadUvaHN79KEZSdk.h"
#include "drivers/kez/RadUvaNH94KEZSdk.h"
#include "drivers/kez/RadUvaNP36KEZSdk.h"
#include "drivers/kez/RadUvaQK43KEZSdk.h"
#include "drivers/kez/RadUvaQN76KEZSdk.h"
#include "drivers/kez/RadUvaRH24KEZSdk.h"
#include "drivers/kez/RadUvaRH43KEZSdk.h"
#include "drivers/kez/RadUvaRH47KEZSdk.h"
#include "drivers/kez/RadUvaY29UVKEZSdk.h"
#include "drivers/kez/RadUvaYH62KEZSdk.h"

#include <cstring>

namespace {

// The argument is accepted and ignored so that classes without variants fit the table's function
// pointer type.
template <typename T>
std::unique_ptr<CZCMSdkLib> Make(int32_t)
{
    return std::make_unique<T>();
}

template <typename T>
std::unique_ptr<CZCMSdkLib> MakeVariant(int32_t variant)
{
    return std::make_unique<T>(variant);
}

struct KEZCCDMAKER {
    const char* className;
    std::unique_ptr<CZCMSdkLib> (*make)(int32_t argument);
};

// A new model class can be made by name only after it has an entry here; the text must match
// exactly, including case.
constexpr KEZCCDMAKER kMakers[] = {
    {"CRadUvaYH62KEZSdk", &Make<CRadUvaYH62KEZSdk>},   {"CRadUvaY29UVKEZSdk", &Make<CRadUvaY29UVKEZSdk>},
    {"CRadUvaNH94KEZSdk", &Make<CRadUvaNH94KEZSdk>},   {"CRadUvaQK43KEZSdk", &Make<CRadUvaQK43KEZSdk>},
    {"CRadUvaQN76KEZSdk", &Make<CRadUvaQN76KEZSdk>},   {"CRadUvaRH47KEZSdk", &Make<CRadUvaRH47KEZSdk>},
    {"CRadUvaHN63KEZSdk", &Make<CRadUvaHN63KEZSdk>},   {"CRadUvaNP36KEZSdk", &Make<CRadUvaNP36KEZSdk>},
    {"CRadUvaHN79KEZSdk", &Make<CRadUvaHN79KEZSdk>},   {"CRadUvaRH24KEZSdk", &MakeVariant<CRadUvaRH24KEZSdk>},
    {"CRadUvaRH43KEZSdk", &MakeVariant<CRadUvaRH43KEZSdk>},
};

}  // namespace

std::unique_ptr<CZCMSdkLib> MakeKezCcdModel(const char* className, int32_t argument)
{
    // The name must not be null, since strcmp reads it at once.
    for (const KEZCCDMAKER& maker : kMakers) {
        if (std::strcmp(className, maker.className) == 0)
            return maker.make(argument);
    }
    return nullptr;
}
