/*
 * Turns a class name into a new camera object of that class. A constant table pairs each name with
 * a function that constructs the model; the lookup walks the table and calls the function of the
 * matching row. The object comes back as a pointer to the common base CZCMSdkLib and belongs to
 * the caller.
 */
#include "drivers/direct/PlainUsb2Models.h"

#include "drivers/direct/RadUvaHN36Sdk.h"
#include "drivers/direct/RadUvaHN63Sdk.h"
#include "drivers/direct/RadUvaHN67Sdk.h"
#include "drivers/direct/RadUvaHN72Sdk.h"
#include "drivers/direct/RadUvaHN78Sdk.h"
#include "drivers/direct/RadUvaHN83Sdk.h"
#include "drivers/direct/RadUvaKP47Sdk.h"
#include "drivers/direct/RadUvaKP67Sdk.h"
#include "drivers/direct/RadUvaNH24Sdk.h"
#include "drivers/direct/RadUvaNH82Sdk.h"
#include "drivers/direct/RadUvaNH96Sdk.h"
#include "drivers/direct/RadUvaNP36Sdk.h"
#include "drivers/direct/RadUvaNP47Sdk.h"
#include "drivers/direct/RadUvaPK65Sdk.h"
#include "drivers/direct/RadUvaQH32Sdk.h"
#include "drivers/direct/RadUvaQH36Sdk.h"
#include "drivers/direct/RadUvaQH39Sdk.h"
#include "drivers/direct/RadUvaQH47Sdk.h"
#include "drivers/direct/RadUvaQK49Sdk.h"
#include "drivers/direct/RadUvaQK54Sdk.h"
#include "drivers/direct/RadUvaQN84Sdk.h"
#include "drivers/direct/RadUvaQP32Sdk.h"
#include "drivers/direct/RadUvaRH54Sdk.h"
#include "drivers/direct/RadUvaRK64Sdk.h"
#include "drivers/direct/RadUvaRN39Sdk.h"
#include "drivers/direct/RadUvaRN83Sdk.h"
#include "drivers/direct/RadUvaRP24Sdk.h"
#include "drivers/direct/RadUvaRP35Sdk.h"
#include "drivers/direct/RadUvaY34Sdk.h"
#include "drivers/direct/RadUvaYH48Sdk.h"
#include "drivers/direct/RadUvaYK83Sdk.h"
#include "drivers/direct/RadUvaYK86Sdk.h"
#include "drivers/direct/RadUvaYP34Sdk.h"

#include <cstring>

namespace {

// Gives every model's construction the same signature, so that the table can hold plain function
// pointers. The result converts to a pointer to the base, whose virtual destructor makes a later
// delete run the model's own. A model that leaves a pure operation of the base undefined does not
// compile here.
template <class Model>
std::unique_ptr<CZCMSdkLib> Make()
{
    return std::make_unique<Model>();
}

struct PLAINMAKER {
    const char* className;
    std::unique_ptr<CZCMSdkLib> (*make)();
};

// A new model needs its header included above and one row here. Each name occurs once, so the
// order of the rows does not change the result.
constexpr PLAINMAKER kMakers[] = {
    {"CRadUvaHN78Sdk", &Make<CRadUvaHN78Sdk>}, {"CRadUvaKP47Sdk", &Make<CRadUvaKP47Sdk>},
    {"CRadUvaNP47Sdk", &Make<CRadUvaNP47Sdk>}, {"CRadUvaQH32Sdk", &Make<CRadUvaQH32Sdk>},
    {"CRadUvaYK86Sdk", &Make<CRadUvaYK86Sdk>}, {"CRadUvaQK54Sdk", &Make<CRadUvaQK54Sdk>},
    {"CRadUvaRH54Sdk", &Make<CRadUvaRH54Sdk>}, {"CRadUvaRP24Sdk", &Make<CRadUvaRP24Sdk>},
    {"CRadUvaY34Sdk", &Make<CRadUvaY34Sdk>},   {"CRadUvaKP67Sdk", &Make<CRadUvaKP67Sdk>},
    {"CRadUvaQP32Sdk", &Make<CRadUvaQP32Sdk>}, {"CRadUvaRK64Sdk", &Make<CRadUvaRK64Sdk>},
    {"CRadUvaHN72Sdk", &Make<CRadUvaHN72Sdk>},
    {"CRadUvaYH48Sdk", &Make<CRadUvaYH48Sdk>}, {"CRadUvaNH82Sdk", &Make<CRadUvaNH82Sdk>},
    {"CRadUvaYP34Sdk", &Make<CRadUvaYP34Sdk>}, {"CRadUvaPK65Sdk", &Make<CRadUvaPK65Sdk>},
    {"CRadUvaQK49Sdk", &Make<CRadUvaQK49Sdk>},
    // The CCD models.
    {"CRadUvaRP35Sdk", &Make<CRadUvaRP35Sdk>},
    {"CRadUvaYK83Sdk", &Make<CRadUvaYK83Sdk>},
    {"CRadUvaHN67Sdk", &Make<CRadUvaHN67Sdk>},
    {"CRadUvaNH24Sdk", &Make<CRadUvaNH24Sdk>},
    {"CRadUvaQH39Sdk", &Make<CRadUvaQH39Sdk>},
    {"CRadUvaQH47Sdk", &Make<CRadUvaQH47Sdk>},
    {"CRadUvaQH36Sdk", &Make<CRadUvaQH36Sdk>},
    {"CRadUvaQN84Sdk", &Make<CRadUvaQN84Sdk>},
    {"CRadUvaRN83Sdk", &Make<CRadUvaRN83Sdk>},
    {"CRadUvaHN63Sdk", &Make<CRadUvaHN63Sdk>},
    {"CRadUvaHN83Sdk", &Make<CRadUvaHN83Sdk>},
    {"CRadUvaNH96Sdk", &Make<CRadUvaNH96Sdk>},
    {"CRadUvaNP36Sdk", &Make<CRadUvaNP36Sdk>},
    {"CRadUvaRN39Sdk", &Make<CRadUvaRN39Sdk>},
    {"CRadUvaHN36Sdk", &Make<CRadUvaHN36Sdk>},
};

}  // namespace

std::unique_ptr<CZCMSdkLib> MakePlainUsb2Model(const char* className)
{
    for (const PLAINMAKER& maker : kMakers) {
        // The null test comes first because strcmp must not be given a null pointer. The match is
        // exact and case-sensitive: "CRadUvaQP32Sdk" is found, "CRadUvaQP32USB3Sdk" is not.
        if (className && std::strcmp(className, maker.className) == 0)
            return maker.make();
    }
    // A null or unknown name ends here, so the caller must test the pointer before using it.
    return nullptr;
}
