#pragma once
// The faults a simulated USB device is told to give, by pipe or endpoint:
// each one after a number of transfers that pass, then a number of times (-1:
// every time after). Kind 0 is no fault. Looked at for every transfer, so it
// is a plain table.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zmtest {

template <size_t Places>
class CSimFaultTable {
public:
    // From now on the transfers at `place` pass `after` times, then give
    // `fault` `times` times; a place outside the table is never used.
    void Set(size_t place, int32_t fault, int32_t times, int32_t after)
    {
        if (place >= Places)
            return;
        m_Faults[place] = {fault, times, after};
        m_Passed[place] = 0;
    }

    // The fault of the next transfer at `place`, 0 for none.
    int32_t Take(size_t place)
    {
        if (place >= Places)
            return 0;
        const int32_t passed = m_Passed[place]++;
        FAULT& fault = m_Faults[place];
        if (fault.fault == 0 || passed < fault.after || fault.times == 0)
            return 0;
        if (fault.times > 0)
            --fault.times;
        return fault.fault;
    }

    void Clear() { m_Faults.fill({}); }

private:
    struct FAULT {
        int32_t fault = 0;
        int32_t times = 0;
        int32_t after = 0;
    };
    std::array<FAULT, Places> m_Faults{};
    std::array<int32_t, Places> m_Passed{};  // transfers at each place since its fault was set
};

}  // namespace zmtest
