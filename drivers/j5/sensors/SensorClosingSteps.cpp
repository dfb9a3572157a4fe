/*
 * Turns a sensor class into the ordered list of setter calls that ends its initialisation. Short
 * constants and small builders make the individual steps, constexpr arrays string them together,
 * and kRows ties each class to one array or to an empty list. The lookup uses the class value as
 * the row index, so two compile-time checks tie the table's length and order to SENSORCLASS.
 * Everything is constant data with static lifetime, so a returned span stays valid for the whole
 * run.
 */
#include "drivers/j5/sensors/SensorClosingSteps.h"

namespace {

using enum CLOSINGOP;

// Steps without arguments name only the operation; the remaining fields keep their defaults, Given
// and zeros.
constexpr CLOSINGSTEP G{Gain};
constexpr CLOSINGSTEP E{Exposure};
constexpr CLOSINGSTEP Eu{ExposureUs};
constexpr CLOSINGSTEP Es{ExposureSec};
constexpr CLOSINGSTEP B{BlackLevel};
constexpr CLOSINGSTEP H{MirrorH};
constexpr CLOSINGSTEP V{MirrorV};
constexpr CLOSINGSTEP T0{FreeRun};
constexpr CLOSINGSTEP D0{BitDepth};

// The arguments pair each origin with its extent, not x, y, width, height: R(0, 3072, 0, 2048, 0)
// is 3072 wide and 2048 high.
constexpr CLOSINGSTEP R(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    return {Roi, CLOSINGAREA::Given, x, width, y, height, mode};
}
constexpr CLOSINGSTEP REff(int32_t mode)
{
    // The four zeros only fill the positions before mode; the rectangle itself comes from the
    // effective area.
    return {Roi, CLOSINGAREA::Effective, 0, 0, 0, 0, mode};
}
constexpr CLOSINGSTEP RMax{Roi, CLOSINGAREA::Maximum};
constexpr CLOSINGSTEP REffSize{Roi, CLOSINGAREA::EffectiveSize};
// Register writes reuse the rectangle fields: the register travels in x and the value in width, so
// W(0xF2, 8) gives x = 242 and width = 8.
constexpr CLOSINGSTEP W(uint32_t reg, int32_t value)
{
    return {Write, CLOSINGAREA::Given, int32_t(reg), value};
}
constexpr CLOSINGSTEP F(uint32_t reg, int32_t value)
{
    return {Fpga, CLOSINGAREA::Given, int32_t(reg), value};
}

// Array order is call order, so it must not be tidied up: here V comes before H, while the other
// lists with both have H first.
constexpr CLOSINGSTEP kMt9[] = {G, Eu, V, H, REff(CLOSING_DEFAULT_MODE)};
constexpr CLOSINGSTEP kMt9P[] = {REff(CLOSING_DEFAULT_MODE)};
// The KAI heads accept any rectangle without effect.
constexpr CLOSINGSTEP kKai[] = {T0, G, E, H, V, REff(0)};
constexpr CLOSINGSTEP kIMX178[] = {G, E, H, V, R(0, 3072, 0, 2048, 0)};
constexpr CLOSINGSTEP kSonyEff[] = {G, E, H, V, REff(0)};
constexpr CLOSINGSTEP kIMX183[] = {G, E, H, V, R(0, 5520, 0, 3680, 0)};
constexpr CLOSINGSTEP kIMX159[] = {G, E, H, V};
constexpr CLOSINGSTEP kRH24[] = {G, E, H, V, R(0, 1280, 0, 1024, 0)};
constexpr CLOSINGSTEP kY54[] = {G, H, V, R(0, 640, 0, 512, 0)};
constexpr CLOSINGSTEP kQ87[] = {G, H, V, R(0, 320, 0, 256, 0)};
constexpr CLOSINGSTEP kY87[] = {R(0, 2048, 0, 1024, 0)};
constexpr CLOSINGSTEP kYH43[] = {G, E, W(0x90, 0), W(0xF2, 8), W(0xF3, 0), F(144, 0), R(0, 512, 0, 64, 0)};
constexpr CLOSINGSTEP kRK43[] = {G, E, W(0xF2, 8), W(0xF3, 0), R(0, 256, 0, 256, 0)};
constexpr CLOSINGSTEP kYN59[] = {G, E, R(0, 1024, 0, 64, 0)};
constexpr CLOSINGSTEP kHN93[] = {G, E, R(0, 2048, 0, 64, 0)};
constexpr CLOSINGSTEP kIMX252[] = {G, E, H, V, R(0, 2048, 0, 1536, 0)};
constexpr CLOSINGSTEP kBlackSec[] = {B, G, Es, H, V, REff(0)};
constexpr CLOSINGSTEP kIMX675[] = {G, E, H, V, RMax};
constexpr CLOSINGSTEP kIMX487[] = {B, G, Es, H, V, D0, REff(0)};
constexpr CLOSINGSTEP kIMX535[] = {G, Es, H, V, D0, REff(0)};
// Exposure follows the ROI here and in kIMX991, unlike the other lists that hold both; the two
// differ only in which exposure setter they name.
constexpr CLOSINGSTEP kIMX990[] = {G, H, V, REff(0), Es};
constexpr CLOSINGSTEP kIMX991[] = {G, H, V, REff(0), E};
constexpr CLOSINGSTEP kIMX992[] = {G, Es, H, V, REff(0)};
constexpr CLOSINGSTEP kKP73UV[] = {R(0, 2048, 0, 2048, 0)};
constexpr CLOSINGSTEP kQ57[] = {G, E, H, V, R(0, 640, 0, 512, 0)};
constexpr CLOSINGSTEP kG1467x[] = {G, H, V, R(0, 320, 0, 256, 0)};
constexpr CLOSINGSTEP kGLUX9701[] = {B, G, H, V, REff(0)};
constexpr CLOSINGSTEP kPK92[] = {G, H, V, REff(0)};
constexpr CLOSINGSTEP kQP29[] = {G, E, H, V, RMax};
constexpr CLOSINGSTEP kQH62[] = {REffSize, T0, F(52, 1)};

struct CLOSINGROW {
    SENSORCLASS sensorClass;
    std::span<const CLOSINGSTEP> steps;
};

// In class order; the classes without closing steps have an empty row.
constexpr CLOSINGROW kRows[] = {
    {SENSOR_MT9F001, kMt9},     {SENSOR_MT9F002, kMt9},       {SENSOR_MT9P001, kMt9P},
    {SENSOR_MT9J001, kMt9},     {SENSOR_ICX274, {}},          {SENSOR_NH32, kKai},
    {SENSOR_QP34, kKai},        {SENSOR_NP48, kKai},          {SENSOR_IMX178, kIMX178},
    {SENSOR_IMX174, kSonyEff},  {SENSOR_IMX183, kIMX183},     {SENSOR_IMX159, kIMX159},
    {SENSOR_PK28, {}},          {SENSOR_RH24, kRH24},         {SENSOR_Y54ZELT, kY54},
    {SENSOR_Q87ZELT, kQ87},     {SENSOR_Y87REDE, kY87},       {SENSOR_YH43, kYH43},
    {SENSOR_RK43, kRK43},       {SENSOR_YN59, kYN59},         {SENSOR_IMX264, kSonyEff},
    {SENSOR_IMX252, kIMX252},   {SENSOR_IMX265, kIMX252},     {SENSOR_KP73UV, kKP73UV},
    {SENSOR_IMX226, kSonyEff},  {SENSOR_Q57ZELT, kQ57},       {SENSOR_HN93, kHN93},
    {SENSOR_G1467X, kG1467x},   {SENSOR_IMX990, kIMX990},     {SENSOR_IMX991, kIMX991},
    {SENSOR_IMX250, kSonyEff},  {SENSOR_QP29, kQP29},         {SENSOR_GLUX9701, kGLUX9701},
    {SENSOR_KN58, {}},          {SENSOR_IMX536, kBlackSec},   {SENSOR_IMX487, kIMX487},
    {SENSOR_IMX273, kBlackSec}, {SENSOR_RK94, {}},            {SENSOR_QH62, kQH62},
    {SENSOR_KP76, {}},          {SENSOR_NP62, {}},            {SENSOR_IMX675, kIMX675},
    {SENSOR_IMX992, kIMX992},   {SENSOR_PK92, kPK92},         {SENSOR_IMX993, kIMX992},
    {SENSOR_IMX535, kIMX535},
};
// The array's size is deduced from its rows, so a forgotten or extra row shows up here.
static_assert(std::size(kRows) == SENSOR_CLASS_COUNT, "one row per sensor class");

constexpr bool InClassOrder()
{
    // Catches what the count cannot: two swapped rows leave the size right but would hand each
    // class the other's steps.
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].sensorClass != SENSORCLASS(i))
            return false;
    return true;
}
static_assert(InClassOrder(), "rows in class order");

}  // namespace

std::span<const CLOSINGSTEP> SensorClosingSteps(SENSORCLASS sensorClass)
{
    // A value outside the catalogue gives the same empty span as a class without steps, so callers
    // cannot tell the two apart.
    if (sensorClass < 0 || sensorClass >= SENSOR_CLASS_COUNT)
        return {};
    return kRows[sensorClass].steps;
}
