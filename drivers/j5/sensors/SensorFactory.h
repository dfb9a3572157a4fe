#pragma once
// Creates the sensor object of a class of the catalogue.
#include "drivers/j5/sensors/SensorBase.h"

#include <memory>

std::unique_ptr<CSensorBase> CreateSensor(SENSORCLASS sensorClass, CControllerBase* controller, uint8_t busAddress);
