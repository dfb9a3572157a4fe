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

template <class Model>
std::unique_ptr<CZCMSdkLib> MakePlainModel()
{
    return std::make_unique<Model>();
}

struct PLAINMAKER {
    const char* className;
    std::unique_ptr<CZCMSdkLib> (*make)();
};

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

std::unique_ptr<CZCMSdkLib> MakePlainUsb2Model(const char* className)
{
    for (const PLAINMAKER& maker : kPlainUsb2Makers) {
        if (className && std::strcmp(className, maker.className) == 0)
            return maker.make();
    }
    return nullptr;
}
