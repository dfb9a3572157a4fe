/*
 * Sets the camera up as kind 35 and closes it on destruction.
 */
#include "drivers/direct/RadUvaQP32USB3Sdk.h"

#include "drivers/direct/DiskCameraModels.h"

CRadUvaQP32USB3Sdk::CRadUvaQP32USB3Sdk()
{
    ConstructModel(*DiskCameraModelOf(35));
}

CRadUvaQP32USB3Sdk::~CRadUvaQP32USB3Sdk()
{
    CloseDevice();
}
