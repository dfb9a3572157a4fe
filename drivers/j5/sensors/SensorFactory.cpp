/*
 * Builds the sensor object for a class value through a table of function pointers. Each entry is
 * an instance of the same small template, which constructs one concrete sensor type and returns it
 * as a CSensorBase. CreateSensor checks the value, picks the entry at that index and passes the
 * controller and bus address straight on. The caller owns the result.
 */
#include "drivers/j5/sensors/SensorFactory.h"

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

namespace {

// A constructor has no address that could go into a table, so this wrapper gives every sensor type
// a function of one common signature. T must derive from CSensorBase, and since the object is
// later deleted through that base, the base needs a virtual destructor.
template <typename T>
std::unique_ptr<CSensorBase> Make(CControllerBase* controller, uint8_t busAddress)
{
    return std::make_unique<T>(controller, busAddress);
}

using SENSORMAKER = std::unique_ptr<CSensorBase> (*)(CControllerBase*, uint8_t);

// Entries are found by position, so they must follow the values of SENSORCLASS: CSensorMT9F001
// stands at 0 and CSensorG1467x at 27. A new class needs its entry at its own value, as the fixed
// array size would fill a short list with null pointers.
constexpr SENSORMAKER kMakers[SENSOR_CLASS_COUNT] = {
    Make<CSensorMT9F001>,
    Make<CSensorMT9F002>,
    Make<CSensorMT9P001>,
    Make<CSensorMT9J001>,
    Make<CSensorICX274>,
    Make<CSensorNH32>,
    Make<CSensorQP34>,
    Make<CSensorNP48>,
    Make<CSensorIMX178>,
    Make<CSensorIMX174>,
    Make<CSensorIMX183>,
    Make<CSensorIMX159>,
    Make<CSensorPK28>,
    Make<CSensorRH24>,
    Make<CSensorY54ZELT>,
    Make<CSensorQ87ZELT>,
    Make<CSensorY87REDE>,
    Make<CSensorYH43>,
    Make<CSensorRK43>,
    Make<CSensorYN59>,
    Make<CSensorIMX264>,
    Make<CSensorIMX252>,
    Make<CSensorIMX265>,
    Make<CSensorKP73UV>,
    Make<CSensorIMX226>,
    Make<CSensorQ57ZELT>,
    Make<CSensorHN93>,
    Make<CSensorG1467x>,
    Make<CSensorIMX990>,
    Make<CSensorIMX991>,
    Make<CSensorIMX250>,
    Make<CSensorQP29>,
    Make<CSensorGLUX9701>,
    Make<CSensorKN58>,
    Make<CSensorIMX536>,
    Make<CSensorIMX487>,
    Make<CSensorIMX273>,
    Make<CSensorRK94>,
    Make<CSensorQH62>,
    Make<CSensorKP76>,
    Make<CSensorNP62>,
    Make<CSensorIMX675>,
    Make<CSensorIMX992>,
    Make<CSensorPK92>,
    Make<CSensorIMX993>,
    Make<CSensorIMX535>,
};

}  // namespace

std::unique_ptr<CSensorBase> CreateSensor(SENSORCLASS sensorClass, CControllerBase* controller, uint8_t busAddress)
{
    // Null means only that the value lies outside the catalogue; a failed allocation throws from
    // make_unique instead.
    if (sensorClass < 0 || sensorClass >= SENSOR_CLASS_COUNT)
        return nullptr;
    // The controller is a plain pointer that is neither checked nor owned here, so a null one
    // reaches the sensor's constructor as it is.
    return kMakers[sensorClass](controller, busAddress);
}
