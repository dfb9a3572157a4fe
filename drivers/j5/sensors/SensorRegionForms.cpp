/*
 * Holds one constant row for each sensor class, saying how a window is taken, what GetROI reports
 * and how a new output depth is applied. Nothing is computed at run time: the constexpr helpers
 * only shorten the rows. Classes marked Own bring their own SetROI, as QP29, QH62 and RK94 do.
 */
#include "drivers/j5/sensors/SensorRegionForms.h"

namespace {

using Rf = ROIFORM;
using P = ROIREPORT;
using D = DEPTHFORM;

constexpr SENSORREGIONFORM Own(DEPTHFORM depth = D::Answer)
{
    return {Rf::Own, P::Stored, depth};
}

// The frame-memory heads report mode 0 whatever they store.
constexpr SENSORREGIONFORM FrameMemory(DEPTHFORM depth)
{
    // The depth has no default here, so each frame-memory row must name its own.
    return {Rf::Own, P::StoredMode0, depth};
}

}  // namespace

// Rows are found by position, so their order must follow the SENSOR_ enumerators; a misplaced row
// can still compile and give its forms to another class. Missing rows at the end would be zeroed
// and read as Answer, None, Answer. The header's extern declaration gives this constant external
// linkage.
constexpr SENSORREGIONFORM g_SensorRegionForms[SENSOR_CLASS_COUNT] = {
    Own(),                                  // MT9F001
    Own(),                                  // MT9F002
    Own(),                                  // MT9P001
    Own(),                                  // MT9J001
    {Rf::Answer, P::Stored, D::Answer},      // ICX274
    {Rf::Answer, P::Stored, D::Answer},      // NH32
    {Rf::Answer, P::Stored, D::Answer},      // QP34
    {Rf::Answer, P::Stored, D::Answer},      // NP48
    Own(),                                  // IMX178
    Own(D::Reapply),                        // IMX174
    Own(),                                  // IMX183
    Own(),                                  // IMX159
    {Rf::Answer, P::None, D::Answer},        // PK28
    {Rf::Rh24, P::Stored, D::Rh24},          // RH24
    {Rf::Rounded, P::Stored, D::Answer},     // Y54ZELT
    {Rf::Rounded, P::Stored, D::Answer},     // Q87ZELT
    Own(D::ReapplyResult),                  // Y87REDE
    {Rf::LineCount, P::Stored, D::Answer},   // YH43
    {Rf::LineScan, P::Stored, D::Answer},    // RK43
    {Rf::LineScan, P::Stored, D::Answer},    // YN59
    Own(D::Reapply),                        // IMX264
    Own(D::Reapply),                        // IMX252
    Own(D::Reapply),                        // IMX265
    Own(),                                  // KP73UV
    Own(D::Imx226),                         // IMX226
    Own(D::Reapply),                        // Q57ZELT
    {Rf::LineScan, P::Stored, D::Answer},    // HN93
    {Rf::Rounded, P::Stored, D::Answer},     // G1467X
    Own(D::ReapplyExposure),                // IMX990
    Own(D::Reapply),                        // IMX991
    Own(D::Reapply),                        // IMX250
    Own(D::Reapply),                        // QP29
    Own(D::Reapply),                        // GLUX9701
    Own(),                                  // KN58
    Own(),                                  // IMX536
    Own(),                                  // IMX487
    Own(D::Reapply),                        // IMX273
    FrameMemory(D::Answer),                 // RK94
    FrameMemory(D::Answer),                 // QH62
    FrameMemory(D::Kp76),                   // KP76
    FrameMemory(D::Np62),                   // NP62
    {Rf::Imx675, P::Stored, D::Reapply},     // IMX675
    Own(),                                  // IMX992
    {Rf::AsPassed, P::Stored, D::Reapply},   // PK92
    Own(),                                  // IMX993
    Own(),                                  // IMX535
};
// Each of the four values tested occurs in a single row, so a row added or dropped ahead of one of
// them stops the build. Swaps among the other rows are not noticed.
static_assert(g_SensorRegionForms[SENSOR_PK28].Report == ROIREPORT::None);
static_assert(g_SensorRegionForms[SENSOR_NP62].Depth == DEPTHFORM::Np62);
static_assert(g_SensorRegionForms[SENSOR_IMX675].Roi == ROIFORM::Imx675);
static_assert(g_SensorRegionForms[SENSOR_PK92].Roi == ROIFORM::AsPassed);
