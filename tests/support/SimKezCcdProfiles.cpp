/*
 * Builds the profile of one camera kind from a table row and decodes the serial blocks of that
 * kind. The row's path sets the model's serial mode and goes into a behaviour object, which
 * SimKezBehaviourOf later returns in place of the board's own. Its Take stores or swallows the
 * blocks its path covers and passes the rest to CSimKezBehaviour::Take.
 */
#include "tests/support/SimKezCcdProfiles.h"

#include <memory>

namespace zmtest {

namespace {

using B = CSimKezCcdBehaviour;

struct KEZCCDPROFILEROW {
    int32_t kind;
    const char* deviceBase;
    const char* variantBase;
    B::PATH path;
};

constexpr KEZCCDPROFILEROW kRows[] = {
    {7, "RUvoRH24KEZ", "RUvoY87UVKEZ", B::SENSOR16}, {8, "RUvoRH43KEZ", "RUvoY73UVKEZ", B::SENSOR16},
    {85, "RUvoHN28KEZ", "", B::TIMING},              {86, "RUvoY29UVKEZ", "", B::TIMING},
    {87, "RUvoNH94KEZ", "", B::TIMING},              {88, "RUvoQK43KEZ", "", B::QK43},
    {89, "RUvoQN76KEZ", "", B::REGISTER16},          {90, "RUvo47RHKEZ", "", B::SENSOR8},
    {93, "RUvoHN63KEZ", "", B::TIMING},              {94, "RUvoNP36kez", "", B::TIMING},
    {95, "RUvoHN79KEZ", "", B::REGISTER16},
};

constexpr uint8_t kSimKezCcdProfilesSerialWrite = 4;
constexpr uint32_t kFpgaClock = 15;
constexpr uint32_t kFpgaDate = 29;

}  // namespace

SIMKEZPROFILE SimKezCcdProfile(int32_t kind, const SIMKEZCCDOPTIONS& options)
{
    SIMKEZPROFILE profile;
    // Kinds 11 and 12 have no rows. Kind 11 uses row 7 and, as 11 differs from 7, gets the variant
    // name, while the profile keeps kind 11.
    const int32_t base = kind == 11 ? 7 : kind == 12 ? 8 : kind;
    for (const KEZCCDPROFILEROW& row : kRows) {
        if (row.kind != base)
            continue;
        profile.kind = kind;
        const bool variant = options.variant || kind != base;
        profile.model.deviceBase = variant ? row.variantBase : row.deviceBase;
        profile.model.serial = row.path == B::SENSOR16 ? SIMUSB2_ADDR16 : SIMUSB2_REG8;
        profile.model.timing = row.path == B::TIMING || row.path == B::QK43;
        profile.behaviour = std::make_shared<CSimKezCcdBehaviour>(row.path);
    }
    // An unlisted kind gets these registers too, but its profile keeps kind 0 and a null
    // behaviour.
    profile.fpga[kFpgaClock] = options.clockCode;
    // A dateCode of 0x180C1F puts 0x18, 0x0C and 0x1F in registers 29, 30 and 31.
    profile.fpga[kFpgaDate] = (options.dateCode >> 16) & 0xFF;
    profile.fpga[kFpgaDate + 1] = (options.dateCode >> 8) & 0xFF;
    profile.fpga[kFpgaDate + 2] = options.dateCode & 0xFF;
    return profile;
}

bool CSimKezCcdBehaviour::Take(CSimUsb2Device& device, const uint8_t* b)
{
    if (b[0] == kSimKezCcdProfilesSerialWrite) {
        switch (m_Path) {
        case QK43:
            if (b[1] == 0x20 && b[2] == 0xFE) {
                device.m_Timing[b[3]] = b[5];
                return true;
            }
            break;
        case REGISTER16:
            if (b[1] == 0x20) {
                // High bytes come first: 01 02 03 04 from b[2] on stores 0x0304 at 0x0102.
                // Returning here bypasses the base's write counts and refusals.
                device.m_Sensor[uint32_t(b[2]) << 8 | b[3]] = uint32_t(b[4]) << 8 | b[5];
                return true;
            }
            return true;  // not a block this camera knows
        case SENSOR8:
            if (b[1] == 0x02) {
                device.m_Sensor[b[2]] = b[3];
                return true;
            }
            return true;
        default:
            break;
        }
    }
    return CSimKezBehaviour::Take(device, b);
}

}  // namespace zmtest
