/*
 * Turns a class name given as text into a new USB2 camera object, so that callers need none of the
 * concrete model headers. A constant table pairs each name with a pointer to a template instance
 * that constructs that model. A lookup walks the table from the top and runs the maker of the
 * first equal name. No model exists before its name is asked for, and there is no shared mutable
 * state.
 */
#include "drivers/usb2/PlainUsb2Models.h"

#include "drivers/usb2/RadUvaHN36Sdk.h"
#include "drivers/usb2/RadUvaHN63Sdk.h"
#include "drivers/usb2/RadUvaHN67Sdk.h"
#include "drivers/usb2/RadUvaHN72Sdk.h"
#include "drivers/usb2/RadUvaHN78Sdk.h"
#include "drivers/usb2/RadUvaHN83Sdk.h"
#include "drivers/usb2/RadUvaKP47Sdk.h"
#include "drivers/usb2/RadUvaKP67Sdk.h"
#include "drivers/usb2/RadUvaNH24Sdk.h"
#include "drivers/usb2/RadUvaNH82Sdk.h"
#include "drivers/usb2/RadUvaNH96Sdk.h"
#include "drivers/usb2/RadUvaNP36Sdk.h"
#include "drivers/usb2/RadUvaNP47Sdk.h"
#include "drivers/usb2/RadUvaPK65Sdk.h"
#include "drivers/usb2/RadUvaQH32Sdk.h"
#include "drivers/usb2/RadUvaQH36Sdk.h"
#include "drivers/usb2/RadUvaQH39Sdk.h"
#include "drivers/usb2/RadUvaQH47Sdk.h"
#include "drivers/usb2/RadUvaQK49Sdk.h"
#include "drivers/usb2/RadUvaQK54Sdk.h"
#include "drivers/usb2/RadUvaQN84Sdk.h"
#include "drivers/usb2/RadUvaQP32Sdk.h"
#include "drivers/usb2/RadUvaRH54Sdk.h"
#include "drivers/usb2/RadUvaRK64Sdk.h"
#include "drivers/usb2/RadUvaRN39Sdk.h"
#include "drivers/usb2/RadUvaRN83Sdk.h"
#include "drivers/usb2/RadUvaRP24Sdk.h"
#include "drivers/usb2/RadUvaRP35Sdk.h"
#include "drivers/usb2/RadUvaY34Sdk.h"
#include "drivers/usb2/RadUvaYH48Sdk.h"
#include "drivers/usb2/RadUvaYK83Sdk.h"
#include "drivers/usb2/RadUvaYK86Sdk.h"
#include "drivers/usb2/RadUvaYP34Sdk.h"

#include <cstring>

namespace {

// One instantiation per model gives all makers the same signature, so their addresses fit one
// table although the classes differ.
template <class Model>
std::unique_ptr<CZCMSdkLib> MakePlainModel()
{
    // The conversion to the base pointer needs Model to derive publicly from CZCMSdkLib, and
    // deletion through it relies on a virtual destructor there. Failed allocation throws instead
    // of giving null.
    return std::make_unique<Model>();
}

struct PLAINMAKER {
    const char* className;
    std::unique_ptr<CZCMSdkLib> (*make)();
};

// A new model needs its include above and a row here. The text must equal the name callers pass,
// since nothing ties it to the template argument beside it.
constexpr PLAINMAKER kPlainUsb2Makers[] = {
    {"CRadUvaHN78Sdk", &MakePlainModel<CRadUvaHN78Sdk>}, {"CRadUvaKP47Sdk", &MakePlainModel<CRadUvaKP47Sdk>},
    {"CRadUvaNP47Sdk", &MakePlainModel<CRadUvaNP47Sdk>}, {"CRadUvaQH32Sdk", &MakePlainModel<CRadUvaQH32Sdk>},
    {"CRadUvaYK86Sdk", &MakePlainModel<CRadUvaYK86Sdk>}, {"CRadUvaQK54Sdk", &MakePlainModel<CRadUvaQK54Sdk>},
    {"CRadUvaRH54Sdk", &MakePlainModel<CRadUvaRH54Sdk>}, {"CRadUvaRP24Sdk", &MakePlainModel<CRadUvaRP24Sdk>},
    {"CRadUvaY34Sdk", &MakePlainModel<CRadUvaY34Sdk>},   {"CRadUvaKP67Sdk", &MakePlainModel<CRadUvaKP67Sdk>},
    {"CRadUvaQP32Sdk", &MakePlainModel<CRadUvaQP32Sdk>}, {"CRadUvaRK64Sdk", &MakePlainModel<CRadUvaRK64Sdk>},
    {"CRadUvaHN72Sdk", &MakePlainModel<CRadUvaHN72Sdk>},
    {"CRadUvaYH48Sdk", &MakePlainModel<CRadUvaYH48Sdk>}, {"CRadUvaNH82Sdk", &MakePlainModel<CRadUvaNH82Sdk>},
    {"CRadUvaYP34Sdk", &MakePlainModel<CRadUvaYP34Sdk>}, {"CRadUvaPK65Sdk", &MakePlainModel<CRadUvaPK65Sdk>},
    {"CRadUvaQK49Sdk", &MakePlainModel<CRadUvaQK49Sdk>},
    // The CCD models.
    {"CRadUvaRP35Sdk", &MakePlainModel<CRadUvaRP35Sdk>},
    {"CRadUvaYK83Sdk", &MakePlainModel<CRadUvaYK83Sdk>},
    {"CRadUvaHN67Sdk", &MakePlainModel<CRadUvaHN67Sdk>},
    {"CRadUvaNH24Sdk", &MakePlainModel<CRadUvaNH24Sdk>},
    {"CRadUvaQH39Sdk", &MakePlainModel<CRadUvaQH39Sdk>},
    {"CRadUvaQH47Sdk", &MakePlainModel<CRadUvaQH47Sdk>},
    {"CRadUvaQH36Sdk", &MakePlainModel<CRadUvaQH36Sdk>},
    {"CRadUvaQN84Sdk", &MakePlainModel<CRadUvaQN84Sdk>},
    {"CRadUvaRN83Sdk", &MakePlainModel<CRadUvaRN83Sdk>},
    {"CRadUvaHN63Sdk", &MakePlainModel<CRadUvaHN63Sdk>},
    {"CRadUvaHN83Sdk", &MakePlainModel<CRadUvaHN83Sdk>},
    {"CRadUvaNH96Sdk", &MakePlainModel<CRadUvaNH96Sdk>},
    {"CRadUvaNP36Sdk", &MakePlainModel<CRadUvaNP36Sdk>},
    {"CRadUvaRN39Sdk", &MakePlainModel<CRadUvaRN39Sdk>},
    {"CRadUvaHN36Sdk", &MakePlainModel<CRadUvaHN36Sdk>},
};

}  // namespace

// Each match constructs a fresh object that the caller owns. Null means an unknown name, not an
// absent camera. For "CRadUvaKP67Sdk" nine rows fail to match and the tenth constructs the model.
std::unique_ptr<CZCMSdkLib> MakePlainUsb2Model(const char* className)
{
    for (const PLAINMAKER& maker : kPlainUsb2Makers) {
        // The null test comes first because strcmp must not receive a null pointer; a null name
        // thus falls through to the null result. The comparison is exact and case-sensitive.
        if (className && std::strcmp(className, maker.className) == 0)
            return maker.make();
    }
    return nullptr;
}
