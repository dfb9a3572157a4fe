#pragma once
// The per-unit "initialised" flags of the models that program a unit's
// sensor only at its first open by an object: one flag for each probed
// unit 0-7. Unit 8 has no flag and is programmed at every open; a model
// that keeps no flags programs every unit at every open.
#include "drivers/usb2/link/Usb2Protocol.h"

#include <cstdint>

class CUsb2UnitFlags {
public:
    explicit CUsb2UnitFlags(bool kept = true) : m_Kept(kept) {}

    // True when unit `index` is to be programmed now; its flag is then set.
    bool TakeFirstOpen(int32_t index);
    bool IsSet(int32_t index) const;
    void Clear();

private:
    bool m_Kept;
    bool m_Set[USB2_PROBED_UNITS] = {};
};
