#include "camera/CameraList.h"

int32_t CCameraList::Enumerate()
{
    // Discovery of each camera family adds its entries here, in the order
    // USB3 disk interfaces, USB2 units, video devices, ROIC boards, FX3.
    m_Entries.clear();
    return int32_t(m_Entries.size());
}
