// The spies of every sensor class, in class order.
#include "tests/support/SensorSpy.h"

#include "drivers/j5/sensors/SensorMT9F001.h"
#include "drivers/j5/sensors/SensorMT9F002.h"
#include "drivers/j5/sensors/SensorMT9P001.h"
#include "drivers/j5/sensors/SensorMT9J001.h"
#include "drivers/j5/sensors/SensorICX274.h"
#include "drivers/j5/sensors/SensorNH32.h"
#include "drivers/j5/sensors/SensorQP34.h"
#include "drivers/j5/sensors/SensorNP48.h"
#include "drivers/j5/sensors/SensorIMX178.h"
#include "drivers/j5/sensors/SensorIMX174.h"
#include "drivers/j5/sensors/SensorIMX183.h"
#include "drivers/j5/sensors/SensorIMX159.h"
#include "drivers/j5/sensors/SensorPK28.h"
#include "drivers/j5/sensors/SensorRH24.h"
#include "drivers/j5/sensors/SensorY54ZELT.h"
#include "drivers/j5/sensors/SensorQ87ZELT.h"
#include "drivers/j5/sensors/SensorY87REDE.h"
#include "drivers/j5/sensors/SensorYH43.h"
#include "drivers/j5/sensors/SensorRK43.h"
#include "drivers/j5/sensors/SensorYN59.h"
#include "drivers/j5/sensors/SensorIMX264.h"
#include "drivers/j5/sensors/SensorIMX252.h"
#include "drivers/j5/sensors/SensorIMX265.h"
#include "drivers/j5/sensors/SensorKP73UV.h"
#include "drivers/j5/sensors/SensorIMX226.h"
#include "drivers/j5/sensors/SensorQ57ZELT.h"
#include "drivers/j5/sensors/SensorHN93.h"
#include "drivers/j5/sensors/SensorG1467x.h"
#include "drivers/j5/sensors/SensorIMX990.h"
#include "drivers/j5/sensors/SensorIMX991.h"
#include "drivers/j5/sensors/SensorIMX250.h"
#include "drivers/j5/sensors/SensorQP29.h"
#include "drivers/j5/sensors/SensorGLUX9701.h"
#include "drivers/j5/sensors/SensorKN58.h"
#include "drivers/j5/sensors/SensorIMX536.h"
#include "drivers/j5/sensors/SensorIMX487.h"
#include "drivers/j5/sensors/SensorIMX273.h"
#include "drivers/j5/sensors/SensorRK94.h"
#include "drivers/j5/sensors/SensorQH62.h"
#include "drivers/j5/sensors/SensorKP76.h"
#include "drivers/j5/sensors/SensorNP62.h"
#include "drivers/j5/sensors/SensorIMX675.h"
#include "drivers/j5/sensors/SensorIMX992.h"
#include "drivers/j5/sensors/SensorPK92.h"
#include "drivers/j5/sensors/SensorIMX993.h"
#include "drivers/j5/sensors/SensorIMX535.h"

namespace zmtest {
namespace {

using SPYMAKER = std::unique_ptr<CSensorBase> (*)(CControllerBase*, uint8_t, std::shared_ptr<SENSORSPYLOG>);

// Turns a sensor type into an ordinary function. Each instantiation has the same signature,
// SPYMAKER, whatever its T, which lets one table hold them all. A sensor class fits here only if
// its TSensorSpy can be built from these three arguments and converts to a CSensorBase pointer.
template <typename T>
std::unique_ptr<CSensorBase> Spy(CControllerBase* controller, uint8_t busAddress, std::shared_ptr<SENSORSPYLOG> log)
{
    // The log is shared, so a caller that keeps its own pointer can still reach it after the spy
    // is gone; the move just passes this function's reference on.
    return std::make_unique<TSensorSpy<T>>(controller, busAddress, std::move(log));
}

// Indexed by the SENSORCLASS value, so the order must match that enumeration: value 0 picks
// CSensorMT9F001 and value 8 picks CSensorIMX178. A new class needs its include above and its
// entry at the matching position. Too many entries fail to compile, but too few do compile and
// leave null pointers at the end, and a swapped pair builds the wrong spy without any message.
constexpr SPYMAKER kSpies[SENSOR_CLASS_COUNT] = {
    Spy<CSensorMT9F001>,
    Spy<CSensorMT9F002>,
    Spy<CSensorMT9P001>,
    Spy<CSensorMT9J001>,
    Spy<CSensorICX274>,
    Spy<CSensorNH32>,
    Spy<CSensorQP34>,
    Spy<CSensorNP48>,
    Spy<CSensorIMX178>,
    Spy<CSensorIMX174>,
    Spy<CSensorIMX183>,
    Spy<CSensorIMX159>,
    Spy<CSensorPK28>,
    Spy<CSensorRH24>,
    Spy<CSensorY54ZELT>,
    Spy<CSensorQ87ZELT>,
    Spy<CSensorY87REDE>,
    Spy<CSensorYH43>,
    Spy<CSensorRK43>,
    Spy<CSensorYN59>,
    Spy<CSensorIMX264>,
    Spy<CSensorIMX252>,
    Spy<CSensorIMX265>,
    Spy<CSensorKP73UV>,
    Spy<CSensorIMX226>,
    Spy<CSensorQ57ZELT>,
    Spy<CSensorHN93>,
    Spy<CSensorG1467x>,
    Spy<CSensorIMX990>,
    Spy<CSensorIMX991>,
    Spy<CSensorIMX250>,
    Spy<CSensorQP29>,
    Spy<CSensorGLUX9701>,
    Spy<CSensorKN58>,
    Spy<CSensorIMX536>,
    Spy<CSensorIMX487>,
    Spy<CSensorIMX273>,
    Spy<CSensorRK94>,
    Spy<CSensorQH62>,
    Spy<CSensorKP76>,
    Spy<CSensorNP62>,
    Spy<CSensorIMX675>,
    Spy<CSensorIMX992>,
    Spy<CSensorPK92>,
    Spy<CSensorIMX993>,
    Spy<CSensorIMX535>,
};

}  // namespace

// Builds the spy for a sensor class chosen at run time and hands its ownership to the caller. The
// controller is passed on as a plain pointer, so ownership of it is not transferred here.
std::unique_ptr<CSensorBase> MakeSensorSpy(SENSORCLASS sensorClass, CControllerBase* controller, uint8_t busAddress,
                                           std::shared_ptr<SENSORSPYLOG> log)
{
    // Keeps the table index in range: SENSOR_CLASS_COUNT itself and anything beyond it, or a
    // negative value, gives a null pointer, which callers have to check for.
    if (sensorClass < 0 || sensorClass >= SENSOR_CLASS_COUNT)
        return nullptr;
    return kSpies[sensorClass](controller, busAddress, std::move(log));
}

}  // namespace zmtest
