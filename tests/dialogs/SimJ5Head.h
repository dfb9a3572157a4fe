#pragma once
// A simulated USB3-J5 head for the panels: whether its sensor is colour and
// its in-camera defect-pixel correction are what the test sets.
#include "tests/support/SimCameras.h"

namespace zmtest {

// A USB3-J5 head whose colour answer and in-camera correction the test sets
// (answers through SetAnswer / SetOutput, every call logged).
class CSimJ5Head : public CSimJ5Camera {
public:
    int32_t IsColorSensor() override { return Reply("IsColorSensor"); }
    int32_t IsDefectPixelCorrectionAvailable() override { return Reply("IsDefectPixelCorrectionAvailable"); }
    int32_t GetDefectPixelCorrection() override { return Reply("GetDefectPixelCorrection"); }
    int32_t IsDefectPixelThresholdAvailable() override { return Reply("IsDefectPixelThresholdAvailable"); }
    int32_t GetDefectPixelThreshold(int32_t* threshold) override
    {
        return ReplyOut("GetDefectPixelThreshold", threshold);
    }
    int32_t GetDefectPixelThresholdMin(int32_t*) override { return Reply("GetDefectPixelThresholdMin"); }
    int32_t GetDefectPixelThresholdMax(int32_t*) override { return Reply("GetDefectPixelThresholdMax"); }
    // A head with a correction and a threshold range 0..max, threshold t.
    void OfferCorrection(int32_t max, int32_t threshold, int32_t on)
    {
        SetAnswer("IsDefectPixelCorrectionAvailable", 1);
        SetAnswer("IsDefectPixelThresholdAvailable", 1);
        SetAnswer("GetDefectPixelCorrection", on);
        SetAnswer("GetDefectPixelThreshold", 1);
        SetOutput("GetDefectPixelThreshold", threshold);
        SetAnswer("GetDefectPixelThresholdMax", max);
    }
};

}  // namespace zmtest
