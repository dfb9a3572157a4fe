// Two threads reading registers of one sensor: in the classes with a
// register lock, no thread's transfer comes between another's address write
// and its data read, even when the bus lingers after each address write (a
// class without the lock then reads the other thread's register).
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <thread>

using zmtest::CSensorBench;

TEST(SensorRegisterConcurrency, TheDetectorSeesATransferBetweenAddressAndRead)
{
    zmtest::CWatchdog watchdog;
    CSensorBench bench;
    auto chip = bench.AddChip(0x48, 2, 1);
    const uint8_t address[2] = {0x30, 0x00};
    ASSERT_EQ(bench.m_Camera->I2cWrite(0x48, address, 2, 3000), 1);
    std::thread other([&] {
        uint8_t value = 0;
        bench.m_Camera->ReadFpgaRegister(2, &value);
    });
    other.join();
    uint8_t value = 0;
    ASSERT_EQ(bench.m_Camera->I2cRead(0x48, &value, 1, 3000), 1);
    EXPECT_EQ(bench.m_Device->Interleaves(), 1);
}

TEST(SensorRegisterConcurrency, LockedClassesNeverInterleaveTwoReads)
{
    zmtest::CWatchdog watchdog;
    for (SENSORCLASS c : {SENSOR_IMX252, SENSOR_QP29, SENSOR_IMX535, SENSOR_Y87REDE}) {
        CSensorBench bench;
        auto chip = bench.AddChip(0x48, 2, 1);
        chip->m_Registers[0x3000] = 0x11;
        chip->m_Registers[0x3001] = 0x22;
        auto sensor = bench.Sensor(c, 0x48);
        bench.m_Device->m_AddressPauseMs = 2;
        auto reader = [&](uint32_t reg, int32_t expected, int32_t* wrong) {
            for (int32_t i = 0; i < 25; ++i) {
                int32_t value = 0;
                if (!sensor->ReadSensorRegister(reg, &value) || value != expected)
                    ++*wrong;
            }
        };
        int32_t wrongA = 0;
        int32_t wrongB = 0;
        std::thread a(reader, 0x3000, 0x11, &wrongA);
        std::thread b(reader, 0x3001, 0x22, &wrongB);
        a.join();
        b.join();
        EXPECT_EQ(bench.m_Device->Interleaves(), 0) << g_SensorCatalogue[c].Name;
        EXPECT_EQ(wrongA + wrongB, 0) << g_SensorCatalogue[c].Name;
    }
}
