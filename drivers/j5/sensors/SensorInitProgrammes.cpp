/*
 * Holds the bring-up sequences that several sensor classes share. For the MT9F001, KAI and RH24
 * heads the steps are built at compile time into constant arrays, checked by static_asserts and
 * handed out as spans. The Init functions below run against a CSensorBase: InitKaiHead sends such
 * a list, while the others call the sensor's register and settings methods directly. Each of them
 * runs the closing steps once its main work is done.
 */
#include "drivers/j5/sensors/SensorInitProgrammes.h"

#include "drivers/j5/sensors/SensorBase.h"

#include <array>

namespace {

constexpr uint32_t Wh = SENSOR_WITHHELD;

// Appends steps to a fixed-size list in constant evaluation.
template <size_t N>
struct BUILDER {
    std::array<SENSORSTEP, N> steps{};
    size_t count = 0;

    // Overrunning N does not compile, because the list is built in constant evaluation. Too few
    // steps would leave default ones at the end, which the MT9F001 and KAI asserts catch by
    // checking the last entry.
    constexpr void Add(SENSORSTEP step) { steps[count++] = step; }
    constexpr void Write(uint32_t reg, uint32_t value = Wh) { Add(SensorWrite(reg, value)); }
    constexpr void Range(uint32_t first, uint32_t last, uint32_t value = Wh)
    {
        // Both ends are included: 0x8400 to 0x84BF makes 192 writes. A last of 0xFFFFFFFF would
        // never end the loop, since reg wraps to 0.
        for (uint32_t reg = first; reg <= last; ++reg)
            Write(reg, value);
    }
};

template <size_t N>
constexpr size_t CountOf(const std::array<SENSORSTEP, N>& steps, SENSOROP op)
{
    size_t count = 0;
    for (const SENSORSTEP& step : steps)
        count += step.op == op ? 1 : 0;
    return count;
}

// ---- MT9F001 -----------------------------------------------------------------------------------

constexpr size_t kMt9f001Steps = 280;

constexpr std::array<SENSORSTEP, kMt9f001Steps> MakeMt9f001()
{
    // The 280 steps are 1 write, 1 pause, 23 writes, 230 sequencer words, 21 writes, 1 read and 3
    // writes. The repeated 0x3178 write counts too, so adding or removing a step means changing
    // kMt9f001Steps and the asserts.
    BUILDER<kMt9f001Steps> b;
    b.Write(0x301A, 0x0001);
    b.Add(SensorPause(100));
    for (auto [reg, value] : {std::pair{0x301Au, 0x10D0u}, {0x0008, 0x0150}, {0x301A, 0x10D8}, {0x316C, 0xB468},
                              {0x3044, 0x0594}, {0x0300, 4}, {0x0302, 1}, {0x0304, 4}, {0x0306, 0x80}, {0x0308, 8},
                              {0x030A, 1}, {0x3064, 0x0805}, {0x0112, 0x0C0C}, {0x301A, 0x10DC}, {0x0103, 1},
                              {0x301A, 0x0010}, {0x31AE, 0x0301}, {0x3154, 0x2C00}, {0x3156, 0x4A80},
                              {0x30D4, 0xB400}, {0x3ED2, 0xAF60}, {0x3EE4, 0x630D}, {0x3EE8, 0x0046}})
        b.Write(reg, value);
    // The sequencer program: 230 words to the even registers 0x3D00-0x3ECA.
    constexpr uint32_t kFirstWords[] = {0x0439, 0x47FF, 0x9CD5, 0xFFFF};
    for (uint32_t i = 0; i < 230; ++i) {
        const uint32_t reg = 0x3D00 + 2 * i;
        // Words 0 to 3 come from the table, and i = 226 to 229 (0x3EC4 to 0x3ECA) are 0. The
        // middle runs from i = 4, register 0x3D08, to i = 225, register 0x3EC2.
        b.Write(reg, i < 4 ? kFirstWords[i] : i >= 226 ? 0 : Wh);
    }
    for (auto [reg, value] :
         {std::pair{0x3EDCu, 0x52CFu}, {0x3EDE, 0x2352}, {0x3EE0, 0xCC88}, {0x3EE2, 0xD163}, {0x301E, 0x00A8},
          {0x0100, 0}, {0x306E, 0x9080}, {0x3176, 0}, {0x3178, 0}, {0x3178, 0}, {0x3016, 0x0101}, {0x3012, 0x0D66},
          {0x0100, 0}, {0x0206, 0x0010}, {0x0208, 0x0010}, {0x020A, 0x0010}, {0x020C, 0x0010}, {0x020E, 0x0100},
          {0x0210, 0x0100}, {0x0212, 0x0100}, {0x0214, 0x0100}})
        b.Write(reg, value);
    b.Add(SensorRead(0x3026));
    b.Write(0x3026, 0xFC7F);
    b.Write(0x301A, 0x11DC);
    b.Write(0x3070, 0);
    return b.steps;
}

constexpr std::array<SENSORSTEP, kMt9f001Steps> kMt9f001 = MakeMt9f001();

constexpr bool Mt9f001WithheldAreTheSequencerMiddle()
{
    for (const SENSORSTEP& step : kMt9f001) {
        const bool middle = step.reg >= 0x3D08 && step.reg <= 0x3EC2 && step.op == SENSOROP::Write;
        // Compares both ways: a plain value inside the range fails just as a withheld one outside
        // it does.
        if ((step.value == Wh) != middle)
            return false;
    }
    return true;
}
static_assert(kMt9f001[279].reg == 0x3070 && kMt9f001[1].op == SENSOROP::Pause, "the 280 steps, in order");
static_assert(CountOf(kMt9f001, SENSOROP::Write) == 278 && CountOf(kMt9f001, SENSOROP::Read) == 1);
static_assert(Mt9f001WithheldAreTheSequencerMiddle(), "only the words 0x3D08-0x3EC2 are withheld");

// ---- KAI heads -----------------------------------------------------------------------------------

constexpr size_t kKaiWrites = 514;
constexpr size_t kKaiSteps = kKaiWrites + 4;  // three pauses and the FPGA write

template <size_t N>
constexpr void KaiSetUp(BUILDER<N>& b)
{
    // These nine writes go out before and again after the FPGA 33 step, so they count as 18 of the
    // 514.
    b.Write(0x8025, 29366432);
    b.Write(0x8026, 29366432);
    b.Write(0x801C, 0);
    b.Write(0x80D1, 0x100000);
    b.Write(0x00D1, 0x100000);
    b.Write(0x8000, 4);
    b.Write(0x0000, 4);
    b.Write(0x8015, 0);
    b.Write(0x0015, 0);
}

constexpr std::array<SENSORSTEP, kKaiSteps> MakeKai()
{
    BUILDER<kKaiSteps> b;
    KaiSetUp(b);
    b.Add(SensorPause(1));
    b.Add(SensorFpga(33, 1));
    b.Add(SensorPause(1));
    KaiSetUp(b);
    for (uint32_t reg : {0x8017u, 0x8020u, 0x0020u, 0x8028u, 0x0028u})
        b.Write(reg);
    b.Range(0x8400, 0x84BF);
    b.Range(0x0400, 0x04BF);
    for (uint32_t reg : {0x8020u, 0x0020u, 0x000Eu, 0x8021u, 0x8022u, 0x8001u, 0x0001u, 0x8004u, 0x8005u, 0x8006u,
                         0x800Du, 0x80D8u})
        b.Write(reg);
    // Two writes on purpose: the register goes to 0 and then to 1, and 0x0014 gets the same pair
    // below. Their order must stay.
    b.Write(0x8014, 0);
    b.Write(0x8014, 1);
    b.Range(0x0004, 0x0006);
    b.Write(0x000D);
    b.Write(0x0014, 0);
    b.Write(0x0014, 1);
    b.Write(0x00D8);
    b.Add(SensorPause(2));
    // Each pass makes 16 writes and skips offset 0x42: for the first bank 0x8040 to 0x8041, 0x8043
    // to 0x804F, then 0x80D2.
    for (uint32_t bank : {0x8000u, 0x0000u}) {
        b.Range(bank | 0x40, bank | 0x41);
        b.Range(bank | 0x43, bank | 0x4F);
        b.Write(bank | 0xD2);
    }
    for (uint32_t reg : {0x8023u, 0x0023u, 0x8024u, 0x0024u})
        b.Write(reg);
    b.Range(0x802A, 0x802C);
    b.Range(0x002A, 0x002C);
    b.Range(0x8030, 0x803B);
    b.Range(0x0030, 0x003B);
    for (uint32_t reg : {0x8000u, 0x0000u, 0x8073u, 0x807Au})
        b.Write(reg);
    b.Range(0x807C, 0x8087);
    b.Write(0x8011, 1);
    b.Write(0x8013, 50561123);
    b.Write(0x0011, 1);
    b.Write(0x0013, 50561123);
    return b.steps;
}

constexpr std::array<SENSORSTEP, kKaiSteps> kKaiProgramme = MakeKai();
static_assert(CountOf(kKaiProgramme, SENSOROP::Write) == kKaiWrites, "514 timing-generator writes");
static_assert(kKaiProgramme[kKaiSteps - 1].reg == 0x0013 && kKaiProgramme[kKaiSteps - 1].value == 50561123, "the final writes last");

// The pause of 100 must stay the first entry, because KaiStartPulses leaves it out by position.
constexpr SENSORSTEP kKaiPulses[] = {
    SensorPause(100),
    SensorPause(1), SensorFpga(32, 1), SensorPause(1), SensorFpga(34, 1), SensorPause(1), SensorFpga(35, 1),
    SensorPause(1), SensorFpga(31, 1), SensorPause(1), SensorFpga(36, 1), SensorPause(1), SensorFpga(37, 1),
    SensorPause(1), SensorFpga(224, 1),
};

// ---- RH24 ---------------------------------------------------------------------------------------

constexpr size_t kRh24TableWrites = 1536 + 1536 + 136;
constexpr size_t kRh24Steps = 1 + kRh24TableWrites;

constexpr std::array<SENSORSTEP, kRh24Steps> MakeRh24()
{
    BUILDER<kRh24Steps> b;
    b.Write(0x3E, 0);
    // Addresses whose low two bits are both set are skipped: 0x8000, 0x8001, 0x8002, then 0x8004.
    // Three of every four remain, 1536 in each half of the range.
    for (uint32_t reg = 0x8000; reg < 0x9000; ++reg)
        if ((reg & 3) != 3)
            b.Write(reg);
    for (int32_t i = 0; i < 136; ++i)
        b.Add(SensorWrite(Wh, Wh));
    return b.steps;
}

constexpr std::array<SENSORSTEP, kRh24Steps> kRh24 = MakeRh24();
static_assert(kRh24Steps - 1 == 3208, "3208 table writes");
// Step 0 is the write to 0x3E, so table entry n sits at index n + 1: the first half ends at index
// 1536 with 0x87FE.
static_assert(kRh24[1].reg == 0x8000 && kRh24[1536].reg == 0x87FE && kRh24[1537].reg == 0x8800 &&
                  kRh24[3072].reg == 0x8FFE,
              "the pattern tables");

}  // namespace

// The span refers to a constant of static lifetime, so callers may keep it; the other lists
// returned here work the same way.
std::span<const SENSORSTEP> Mt9f001InitProgramme()
{
    return kMt9f001;
}

std::span<const SENSORSTEP> KaiInitProgramme()
{
    return kKaiProgramme;
}

std::span<const SENSORSTEP> KaiStartPulses(bool np48)
{
    // With np48 the full list is returned; otherwise it starts at entry 1, the short pause before
    // FPGA 32.
    return std::span<const SENSORSTEP>(kKaiPulses).subspan(np48 ? 0 : 1);
}

std::span<const SENSORSTEP> Rh24InitProgramme()
{
    return kRh24;
}

int32_t InitKaiHead(CSensorBase& sensor, std::string_view model, bool np48)
{
    // A missing controller or a failed transfer ends here, before the start pulses and closing
    // steps.
    if (!sensor.m_Controller || !SendSensorProgramme(sensor, model, kSensorVendorD, kKaiProgramme))
        return 0;
    RunSensorProgramme(sensor, KaiStartPulses(np48));
    sensor.RunClosingSteps();
    return 1;
}

int32_t ReadSonyModelCode(CSensorBase& sensor)
{
    int32_t low = 0;
    int32_t high = 0;
    // -1 cannot be mistaken for a code, as a successful read gives 0 to 511.
    if (!sensor.ReadSensorRegisterChecked(0x348, &low) || !sensor.ReadSensorRegisterChecked(0x349, &high))
        return -1;
    // The low seven bits of 0x349 become bits 8 to 2 and the top two bits of 0x348 become bits 1
    // and 0. With high 0x42 and low 0x40 this is 0x108 | 1 = 265; the mask drops bit 7 of high.
    return ((high << 2) & 0x1FF) | ((low >> 6) & 3);
}

int32_t InitSonyBoardHead(CSensorBase& sensor, std::span<const SONYWRITE> writes, SONYMODELRULE rule)
{
    if (!sensor.WaitSonyReadiness())
        return 0;
    for (const SONYWRITE& write : writes)
        sensor.WriteSensorRegisterChecked(write.reg, write.value);
    const int32_t code = ReadSonyModelCode(sensor);
    // A failed code read skips the rule, so the camera model stays as it was and bring-up goes on.
    if (rule && code >= 0)
        rule(sensor, code);
    sensor.RunClosingSteps();
    sensor.RunBoardVersionStep(309, false);
    return 1;
}

int32_t InitImx99xHead(CSensorBase& sensor, bool boardVariant)
{
    SENSORGEOMETRY& g = sensor.m_Geometry;
    sensor.WriteSensorRegisterChecked(0x702, 0);
    // The board version is not queried when boardVariant is false.
    const bool bit14 = boardVariant && sensor.GetBoardVersionBit14() != 0;
    // Must come before SetBlackLevel, which would otherwise write the earlier default.
    if (boardVariant)
        g.m_BlackLevel.Default = bit14 ? 15 : 60;
    sensor.SetBlackLevel(g.m_BlackLevel.Default);
    sensor.ReadConversionGain(0x50, 0x5F);
    sensor.RunClosingSteps();
    // Set after the closing steps, which therefore still run with the earlier minimum. Bit 14 set
    // gives about 14.3 microseconds, clear about 20.3.
    if (boardVariant)
        g.m_ExposureSecMin = bit14 ? 0.000014252 : 0.000020333;
    return 1;
}

int32_t InitZeltHead(CSensorBase& sensor)
{
    // Without a controller there is no head to wait for.
    if (sensor.m_Controller)
        sensor.WaitHeadRegister22();
    sensor.TakeHeadExposure();
    sensor.RunClosingSteps();
    return 1;
}

int32_t InitFromHeadSettings(CSensorBase& sensor)
{
    int32_t gain = 0;
    // A failed read keeps the gain value already in m_Geometry instead of storing the initial 0.
    if (sensor.GetGlobalGain(&gain))
        sensor.m_Geometry.m_GlobalGain.Value = gain;
    sensor.TakeHeadExposure();
    sensor.RunClosingSteps();
    return 1;
}
