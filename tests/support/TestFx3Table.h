#pragma once
// The FX3 cameras' device table of a test, a fuzz target or a benchmark,
// in place of the program's shared one while the object lives: named with
// the run's mark and the process id (TestEntryName), so that the table and
// its lock in /dev/shm are known as the process's own; both go with the
// object.
#include "drivers/j5/Fx3DeviceTable.h"
#include "tests/support/TestRunMark.h"

#include <string>
#include <string_view>

namespace zmtest {

class CTestFx3Table {
public:
    explicit CTestFx3Table(std::string_view prefix) : m_Name(TestEntryName(prefix)) { CFx3DeviceTable::SetName(m_Name); }
    ~CTestFx3Table()
    {
        CFx3DeviceTable::Remove(m_Name);
        CFx3DeviceTable::SetName(FX3_TABLE_NAME);
    }
    CTestFx3Table(const CTestFx3Table&) = delete;
    CTestFx3Table& operator=(const CTestFx3Table&) = delete;

    // The name CFx3DeviceTable::SharedName makes the table's file name of.
    const std::string& Name() const { return m_Name; }

private:
    std::string m_Name;
};

}  // namespace zmtest
