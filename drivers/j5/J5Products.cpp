/*
 * Maps a USB product id to the sensor class, bus address, camera model and device name the driver
 * needs to open that camera. The data is one constant table, searched by id or walked by index,
 * and compile-time checks guard its length, its order and the number of named rows. Two predicates
 * pick out groups of ids that need different handling when a camera is initialised or closed. Rows
 * are handed out by pointer or reference into static storage, so callers neither free them nor
 * lose them.
 */
#include "drivers/j5/J5Products.h"

namespace {

// Keep the rows in ascending order of id. Ids may share a sensor class and still differ in model,
// as 0x3260 and 0x3270 do with 109 and 110, while 0x32C0 and 0x33B0 share both class and model
// 114. A row with a null name makes GetDeviceName fail for that product, although it can still be
// opened.
constexpr J5PRODUCT kProducts[] = {
    {0x3020, SENSOR_MT9F001, 0x20, 0, J5_MODEL_NONE, "RadUva-QH28-USB3-J5_%02d"},
    {0x3030, SENSOR_MT9P001, 0x90, 0, J5_MODEL_NONE, "RadUva-QH32-USB3-J5_%02d"},
    {0x3040, SENSOR_MT9J001, 0x20, 0, J5_MODEL_NONE, "RadUva-RK64-USB3-J5_%02d"},
    {0x3042, SENSOR_MT9J001, 0x20, 0, J5_MODEL_NONE, "RadUva-RK85-USB3-J5_%02d"},
    {0x3050, SENSOR_ICX274, 0, 0, J5_MODEL_NONE, "RadUva-HN63-USB3-J5_%02d"},
    {0x3090, SENSOR_NH32, 0, 0, J5_MODEL_NONE, "RadUva-YP69-USB3-J5_%02d"},
    {0x30B0, SENSOR_QP34, 0, 0, J5_MODEL_NONE, "RadUva-NH83-USB3-J5_%02d"},
    {0x30C0, SENSOR_NP48, 0, 0, J5_MODEL_NONE, "RadUva-NP37-USB3-J5_%02d"},
    {0x30F0, SENSOR_IMX178, 0x48, 0, J5_MODEL_NONE, "RadUva-PN24-USB3-J5_%02d"},
    {0x3100, SENSOR_IMX174, 0x48, 0, J5_MODEL_NONE, "RadUva-QK86-USB3-J5_%02d"},
    {0x3110, SENSOR_IMX183, 0x48, 0, J5_MODEL_NONE, "RadUva-RH56-USB3-J5_%02d"},
    {0x3120, SENSOR_IMX159, 0x48, 0, J5_MODEL_NONE, "RadUva-RP39-USB3-J5_%02d"},
    {0x3130, SENSOR_PK28, 0x42, 0, J5_MODEL_NONE, "ZorCnv-Y47_%02d"},
    {0x3140, SENSOR_RH24, 0x6C, 0, J5_MODEL_NONE, "RadUva-RH24-USB3-J5_%02d"},
    {0x3150, SENSOR_Y54ZELT, 0x6C, 0, J5_MODEL_NONE, nullptr},
    {0x3170, SENSOR_Q87ZELT, 0x6C, 0, J5_MODEL_NONE, nullptr},
    {0x3180, SENSOR_Y87REDE, 0x48, 100, J5_MODEL_STORED, nullptr},
    {0x3190, SENSOR_YH43, 0x20, 0, J5_MODEL_NONE, nullptr},
    {0x31A0, SENSOR_RK43, 0x20, 0, J5_MODEL_NONE, nullptr},
    {0x31B0, SENSOR_IMX250, 0x48, 59, J5_MODEL_SET, nullptr},
    {0x31B4, SENSOR_IMX264, 0x48, 57, J5_MODEL_STORED, nullptr},
    {0x31C0, SENSOR_IMX252, 0x48, 56, J5_MODEL_STORED, nullptr},
    {0x31C4, SENSOR_IMX265, 0x48, 58, J5_MODEL_STORED, nullptr},
    {0x31D0, SENSOR_YN59, 0x20, 0, J5_MODEL_NONE, nullptr},
    {0x31E0, SENSOR_KP73UV, 0x6C, 103, J5_MODEL_STORED, nullptr},
    {0x31F0, SENSOR_IMX226, 0x48, 60, J5_MODEL_STORED, nullptr},
    {0x3200, SENSOR_Q57ZELT, 0x48, 99, J5_MODEL_STORED, nullptr},
    {0x3210, SENSOR_HN93, 0x20, 0, J5_MODEL_NONE, nullptr},
    {0x3220, SENSOR_G1467X, 0x6C, 105, J5_MODEL_SET, nullptr},
    {0x3260, SENSOR_IMX990, 0x48, 109, J5_MODEL_SET, nullptr},
    {0x3270, SENSOR_IMX990, 0x48, 110, J5_MODEL_SET, nullptr},
    {0x3280, SENSOR_IMX991, 0x48, 111, J5_MODEL_SET, nullptr},
    {0x3290, SENSOR_IMX991, 0x48, 112, J5_MODEL_SET, nullptr},
    {0x32A0, SENSOR_IMX250, 0x48, 113, J5_MODEL_SET, nullptr},
    {0x32B0, SENSOR_QP29, 0x48, 61, J5_MODEL_BOTH, nullptr},
    {0x32C0, SENSOR_GLUX9701, 0x48, 114, J5_MODEL_SET, nullptr},
    {0x32D0, SENSOR_KN58, 0x6C, 115, J5_MODEL_STORED, nullptr},
    {0x32E0, SENSOR_IMX536, 0x48, 62, J5_MODEL_STORED, nullptr},
    {0x32F0, SENSOR_IMX487, 0x48, 63, J5_MODEL_STORED, nullptr},
    {0x3300, SENSOR_IMX273, 0x48, 128, J5_MODEL_STORED, nullptr},
    {0x3310, SENSOR_RK94, 0x40, 116, J5_MODEL_SET, nullptr},
    {0x3320, SENSOR_QH62, 0x40, 117, J5_MODEL_SET, nullptr},
    {0x3330, SENSOR_KP76, 0x40, 118, J5_MODEL_SET, nullptr},
    {0x3340, SENSOR_NP62, 0x40, 119, J5_MODEL_SET, nullptr},
    {0x3360, SENSOR_IMX675, 0x48, 121, J5_MODEL_STORED, nullptr},
    {0x3370, SENSOR_IMX992, 0x48, 129, J5_MODEL_SET, nullptr},
    {0x3380, SENSOR_IMX992, 0x48, 130, J5_MODEL_SET, nullptr},
    {0x33A0, SENSOR_PK92, 0x48, 122, J5_MODEL_STORED, nullptr},
    {0x33B0, SENSOR_GLUX9701, 0x48, 114, J5_MODEL_SET, nullptr},
    {0x33C0, SENSOR_IMX993, 0x48, 131, J5_MODEL_SET, nullptr},
    {0x33D0, SENSOR_IMX993, 0x48, 132, J5_MODEL_SET, nullptr},
    {0x33E0, SENSOR_IMX535, 0x48, 133, J5_MODEL_STORED, nullptr},
};

constexpr int32_t kProductCount = int32_t(sizeof kProducts / sizeof kProducts[0]);
// Adding or removing a row stops the build until this number is changed too, which catches a row
// lost by accident.
static_assert(kProductCount == 52);

constexpr bool IsSortedAndUnique()
{
    for (int32_t i = 1; i < kProductCount; ++i) {
        // Comparing with >= rejects equal neighbours as well as falling ones, so one pass proves
        // both the order and that no id occurs twice. The index starts at 1 because each row is
        // compared with the one before it.
        if (kProducts[i - 1].productId >= kProducts[i].productId)
            return false;
    }
    return true;
}
static_assert(IsSortedAndUnique());

constexpr int32_t NamedCount()
{
    int32_t named = 0;
    for (const J5PRODUCT& row : kProducts)
        named += row.deviceName ? 1 : 0;
    return named;
}
// The named rows are the first fourteen, 0x3020 to 0x3140. A name added to a later row must be
// counted here.
static_assert(NamedCount() == 14);

}  // namespace

const J5PRODUCT* FindJ5Product(uint16_t productId)
{
    // The search is linear and does not depend on the order; unique ids mean that at most one row
    // can match.
    for (const J5PRODUCT& row : kProducts) {
        if (row.productId == productId)
            return &row;
    }
    return nullptr;
}

int32_t J5ProductCount() { return kProductCount; }

// The index is used as it comes and must lie in 0 to J5ProductCount() - 1.
const J5PRODUCT& J5ProductAt(int32_t index) { return kProducts[index]; }

// The remainder test leaves exactly 0x3310, 0x3320, 0x3330 and 0x3340; an id between them, such as
// 0x3314, fails it.
bool IsJ5Group3310(int32_t productId) { return productId >= 0x3310 && productId <= 0x3340 && productId % 16 == 0; }

// Takes the signed id so that -1, which the base class treats as no product, simply gives false.
bool IsJ5KaiHead(int32_t productId) { return productId == 0x3090 || productId == 0x30B0 || productId == 0x30C0; }
