#pragma once
// What the FX3 fuzz targets share: a device table of the process's own that
// another holder keeps alive (so an attach loads what is in it), a test
// clock, and a simulated bus per run.
#include "drivers/j5/Fx3DeviceTable.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimUsbBackend.h"
#include "tests/support/TestFx3Table.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

class CFx3FuzzTable {
public:
    CFx3FuzzTable() : m_Table("zmfuzz-fx3-")
    {
        m_Holder = shm_open(CFx3DeviceTable::SharedName(m_Table.Name()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_Holder >= 0 && ftruncate(m_Holder, sizeof(FX3DEVICETABLE)) == 0)
            flock(m_Holder, LOCK_SH);
    }
    ~CFx3FuzzTable()
    {
        if (m_Holder >= 0)
            close(m_Holder);
    }
    // What the next attach finds in the shared table.
    void Write(const void* bytes, size_t size)
    {
        FX3DEVICETABLE table = {};
        std::memcpy(&table, bytes, std::min(size, sizeof table));
        if (m_Holder >= 0)
            (void)!pwrite(m_Holder, &table, sizeof table, 0);
    }

private:
    zmtest::CTestFx3Table m_Table;
    int m_Holder = -1;
};

inline void FuzzCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}
