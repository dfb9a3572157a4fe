/*
 * Holds one constant row for each KEZ-board CCD camera kind and finds rows by kind number. The
 * rows are filled by position, so a member added to KEZCCDMODEL needs its value at the same place
 * in every row, and two neighbouring numbers can be swapped without a compile error. Long-mode
 * data is shared by pointer between kinds 85 and 86; rows whose exposure rule is not TimingLong
 * carry null there.
 */
#include "drivers/kez/KezCcdModelTable.h"

#include <iterator>

namespace {

// Register and value pairs that restore the short-exposure state: 154 and 163 return to 0 and 157
// to 1, the reverse of what the enter list sets. The 7 in register 155 equals the longest exposure
// less the offset, 1074 - 1067.
constexpr uint16_t kLeaveYH62[][2] = {{154, 0}, {155, 7}, {157, 1}, {160, 1}, {163, 0}};
constexpr uint16_t kEnterYH62[][2] = {{154, 1}, {157, 0}, {158, 7}, {159, 0}, {160, 1}, {161, 7}, {162, 0}, {163, 1}};
// Exposures up to 1068 are short. The long ones reach register 155 less 1067, so 1069 gives 2 and
// the maximum of 1074 gives 7. The counts travel with the lists because the pointers carry no
// length.
constexpr KEZCCDLONGMODE kLongYH62 = {1068, kLeaveYH62, std::size(kLeaveYH62), kEnterYH62, std::size(kEnterYH62), 1067};

constexpr uint16_t kLeaveNP36[][2] = {{154, 0}, {155, 3}, {157, 1}, {160, 3}, {163, 0}};
// Unlike the YH62 list, this one also sets registers 152, 153 and 156.
constexpr uint16_t kEnterNP36[][2] = {{152, 1}, {153, 0}, {154, 1}, {156, 0}, {157, 0}, {158, 3},
                                      {159, 0}, {160, 1}, {161, 3}, {162, 0}, {163, 1}};
// The long range here is short: exposure 1002 gives 2 in register 155, and the maximum of 1003
// gives 3.
constexpr KEZCCDLONGMODE kLongNP36 = {1001, kLeaveNP36, std::size(kLeaveNP36), kEnterNP36, std::size(kEnterNP36), 1000};

using P = KEZCCDPATH;
using G = KEZCCDPROGRAMME;
using E = KEZCCDEXPOSURE;
using N = KEZCCDGAIN;
using T = KEZCCDTRIGGER;
using C = KEZCCDCLOCK;
using W = KEZCCDWINDOW;

// clang-format off
constexpr KEZCCDMODEL kModels[] = {
    // kind data name   base name       path           programme      limit       open        fixed       raw         exposure         gain       exposure rule     long mode   gain        trigger         clock          window     pixels pause  pulse  large  guard  unit   open   large0 gain exp  timing
    {85, "YH62-KEZ", "RUvoHN28KEZ",  P::Timing,     G::YH62,       1360, 1024, 1360, 1024, 0, 0,       0, 0,       8, 1074, 8,      1023, 512, E::TimingLong,  &kLongYH62, N::Timing,    T::Timing,     C::TimingStop, W::Timing, true,  true,  false, false, false, false, false, 0, 512, 64,  true},
    {86, "YH62-KEZ", "RUvoY29UVKEZ", P::Timing,     G::YH62,       1360, 1024, 1360, 1024, 0, 0,       0, 0,       8, 1074, 8,      1023, 512, E::TimingLong,  &kLongYH62, N::Timing,    T::Timing,     C::TimingStop, W::Timing, true,  true,  false, false, false, false, false, 0, 512, 64,  true},
    {87, "NH94-KEZ", "RUvoNH94KEZ",  P::Timing,     G::NH94,       1360, 1024, 1360, 1024, 0, 0,       0, 0,       3, 1070, 3,      1023, 512, E::NH94,        nullptr,    N::Timing,    T::Timing,     C::TimingStop, W::Timing, false, true,  false, false, true,  true,  false, 0, 512, 64,  true},
    {88, "QK43-KEZ", "RUvoQK43KEZ",  P::QK43,       G::QK43,       3000, 3000, 3000, 3000, 2560, 2008, 0, 0,       0, 1014, 1014,   1023, 512, E::QK43,        nullptr,    N::QK43,      T::Fpga37,     C::TimingStop, W::None,   false, true,  false, true,  true,  true,  false, 0, 512, 64,  true},
    {89, "QN76-KEZ", "RUvoQN76KEZ",  P::Register16, G::Register16, 656, 494,   656, 494,   0, 0,       0, 0,       2, 524, 2,       1023, 310, E::Register154, nullptr,    N::Register4, T::FpgaTwice,  C::Always3,    W::Fpga32, false, true,  false, true,  false, true,  false, 0, -1,  -1,  false},
    {90, "RH47-KEZ", "RUvo47RHKEZ",  P::Sensor8,    G::RH47,       1328, 1048, 1328, 1048, 0, 0,       0, 0,       1, 8191, 960,    119, 40,   E::Lines,       nullptr,    N::Table,     T::Fpga37,     C::Unchanged,  W::Sensor, false, false, false, false, false, false, false, 0, 512, 64,  false},
    {93, "HN63-KEZ", "RUvoHN63KEZ",  P::Timing,     G::HN63,       1600, 1200, 1600, 1200, 0, 0,       0, 0,       2, 1252, 2,      1023, 512, E::TimingPlain, nullptr,    N::Timing,    T::Timing,     C::TimingStop, W::Timing, false, true,  true,  true,  true,  false, true,  1, 512, 64,  true},
    {94, "NP36-KEZ", "RUvoNP36kez",  P::Timing,     G::NP36,       1280, 960,  1280, 960,  0, 0,       0, 0,       3, 1003, 3,      1023, 512, E::TimingLong,  &kLongNP36, N::Timing,    T::TimingFpga, C::Plain,      W::Timing, true,  true,  false, false, false, false, false, 0, 0,   0,   true},
    {95, "HN79-KEZ", "RUvoHN79KEZ",  P::Register16, G::Register16, 2456, 2058, 2456, 2058, 0, 0,       2456, 2058, 2, 2078, 2,      1023, 310, E::Register154, nullptr,    N::Register4, T::FpgaTwice,  C::Plain,      W::None,   false, true,  false, true,  false, true,  false, 0, -1,  -1,  false},
};
// clang-format on

}  // namespace

// Searches the table in order. The kind numbers have a gap, so 91 and 92 give null like any other
// unknown kind; a returned pointer stays valid for the whole run because the rows are constants.
const KEZCCDMODEL* FindKezCcdModel(int32_t kind)
{
    for (const KEZCCDMODEL& model : kModels) {
        if (model.kind == kind)
            return &model;
    }
    return nullptr;
}

// Never fails: an unknown kind gets the first row, that of kind 85. A caller that must tell an
// unknown kind from a real one has to use FindKezCcdModel, and the order of the table matters
// because of this fallback.
const KEZCCDMODEL& KezCcdModel(int32_t kind)
{
    const KEZCCDMODEL* model = FindKezCcdModel(kind);
    return model ? *model : kModels[0];
}
