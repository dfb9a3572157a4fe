// The 46 sensor classes as constructed without a controller: geometry,
// ranges and constant answers against the snapshot in tests/data, a few
// rows pinned by hand, and the answers that depend on the class.
#include "drivers/j5/sensors/SensorFactory.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/support/SkipReason.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Stands in an output variable before a getter is called, so that a getter that wrote nothing can
// be told from one that wrote 0. A getter that really wrote 0x5A5A5A5A would be taken for silent.
constexpr int32_t kSensorCatalogueUntouched = 0x5A5A5A5A;

// Collects the answers of one sensor as lines of name, item and value. The name is kept as a
// pointer and not copied, so the text it points to must outlive the dump.
class CDump {
public:
    explicit CDump(const char* name) : m_Name(name) {}
    void Line(const char* what, const std::string& value) { m_Text << m_Name << ' ' << what << ' ' << value << '\n'; }
    void Int(const char* what, int64_t value) { Line(what, std::to_string(value)); }
    // Ten significant digits keep the text the same from run to run while still showing a value
    // such as 2.3427e-05 in full. The longest result of this format stays well within 32
    // characters.
    void Real(const char* what, double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", value);
        Line(what, text);
    }
    // A getter's result and what it wrote ("-" when nothing).
    void Getter(const char* what, int32_t result, int32_t value)
    {
        Line(what, std::to_string(result) + (value == kSensorCatalogueUntouched ? " -" : " " + std::to_string(value)));
    }
    // Unlike the integer overload this one has no "-" form: a double getter that writes nothing
    // shows the marker as a number, 1515870810.
    void Getter(const char* what, int32_t result, double value)
    {
        char text[48];
        std::snprintf(text, sizeof text, "%d %.10g", result, value);
        Line(what, text);
    }
    std::string Text() const { return m_Text.str(); }

private:
    const char* m_Name;
    std::ostringstream m_Text;
};

// T is deduced from the getter's pointer type and in turn picks the integer or the double overload
// of Getter. The result and the written value are both recorded, because a getter may answer 0 and
// still write.
template <typename T>
void DumpGetter(CDump& dump, const char* what, CSensorBase& sensor, int32_t (CSensorBase::*getter)(T*))
{
    T value = T(kSensorCatalogueUntouched);
    const int32_t result = (sensor.*getter)(&value);
    dump.Getter(what, result, value);
}

// The order of the lines and of the numbers within them is part of the snapshot's format, so any
// change here needs the snapshot written anew. A member added to SENSORGEOMETRY is compared only
// once it is listed here as well.
void DumpGeometry(CDump& d, const SENSORGEOMETRY& g)
{
    // These go out on one line without names, so a difference in the snapshot has to be found by
    // position: the third number is m_EffectiveOffsetX.
    const int32_t ints[] = {g.m_MaxWidth, g.m_MaxHeight, g.m_EffectiveOffsetX, g.m_EffectiveOffsetY,
                            g.m_EffectiveWidth, g.m_EffectiveHeight, g.m_CapsA, g.m_CapsB, g.m_RoiX, g.m_RoiY,
                            g.m_RoiWidth, g.m_RoiHeight, g.m_LineLength, g.m_FrameLength, g.m_RoiMode,
                            g.m_DefaultRoiMode, g.m_GeometryFlag1, g.m_ExtTriggerType, g.m_GeometryFlag2,
                            g.m_GeometryFlag3};
    std::string text;
    // Each number is followed by a space, the last one too. The comparison is of the exact text,
    // so an editor that strips trailing spaces from the snapshot breaks the test.
    for (int32_t v : ints)
        text += std::to_string(v) + ' ';
    d.Line("geometry", text);
    auto range = [&](const char* what, const SENSORRANGE& r) {
        d.Line(what, std::to_string(r.Min) + ".." + std::to_string(r.Max) + " value " + std::to_string(r.Value) +
                         " default " + std::to_string(r.Default) + " available " + std::to_string(r.Available));
    };
    range("m_GlobalGain", g.m_GlobalGain);
    range("m_ExposureTime", g.m_ExposureTime);
    range("m_ColorGainR", g.m_ColorGainR);
    range("m_ColorGainG1", g.m_ColorGainG1);
    range("m_ColorGainG2", g.m_ColorGainG2);
    range("m_ColorGainB", g.m_ColorGainB);
    range("m_ExposureTimeUs", g.m_ExposureTimeUs);
    range("m_BlackLevel", g.m_BlackLevel);
    d.Line("pga", std::to_string(g.m_PgaGainMin) + ' ' + std::to_string(g.m_PgaGainMax) + ' ' +
                      std::to_string(g.m_PgaGainAvailable) + ' ' + std::to_string(g.m_PgaGainValue) + ' ' +
                      std::to_string(g.m_PgaGainDefault) + ' ' + std::to_string(g.m_PgaGainExValue) + ' ' +
                      std::to_string(g.m_PgaGainExDefault));
    d.Int("m_ConversionGainAvailable", g.m_ConversionGainAvailable);
    d.Int("m_ConversionGainValue", g.m_ConversionGainValue);
    d.Real("m_ExposureSecMin", g.m_ExposureSecMin);
    d.Real("m_ExposureSecMax", g.m_ExposureSecMax);
    d.Real("m_ExposureSecValue", g.m_ExposureSecValue);
    d.Real("m_ExposureSecDefault", g.m_ExposureSecDefault);
    d.Int("m_ExposureSecAvailable", g.m_ExposureSecAvailable);
    d.Real("m_ExposureStepSec", g.m_ExposureStepSec);
    d.Int("m_ShortExposureMode", g.m_ShortExposureMode);
    d.Int("m_GeometryFlag4", g.m_GeometryFlag4);
    d.Line("mirrors", std::to_string(g.m_MirrorVValue) + ' ' + std::to_string(g.m_MirrorVDefault) + ' ' +
                          std::to_string(g.m_MirrorVAvailable) + ' ' + std::to_string(g.m_MirrorHValue) + ' ' +
                          std::to_string(g.m_MirrorHDefault) + ' ' + std::to_string(g.m_MirrorHAvailable));
    d.Int("m_BitDepth", g.m_BitDepth);
    d.Int("m_PixelClockKHz", g.m_PixelClockKHz);
    d.Int("m_ReadoutOrientation", g.m_ReadoutOrientation);
    d.Int("m_SensorMode", g.m_SensorMode);
}

// Several of these calls are setters or start something, so this runs after the geometry and the
// getters, which then record the sensor as constructed. Whatever the calls change in the sensor
// shows in the lines dumped after them.
void DumpAnswers(CDump& d, CSensorBase& s)
{
    int32_t out = kSensorCatalogueUntouched;
    d.Int("IsSensorPresent", s.IsSensorPresent());
    d.Int("InitSensor", s.InitSensor());
    d.Int("SetROI", s.SetROI(0, 64, 0, 64, 0));
    d.Int("SetExtTrigger", s.SetExtTrigger(1));
    // Only the returned answer is recorded here; what the call writes to out is not.
    d.Int("GetExtTrigger", s.GetExtTrigger(&out));
    d.Int("GenerateTriggerSignal", s.GenerateTriggerSignal());
    d.Int("IsSoftTriggerAvailable", s.IsSoftTriggerAvailable());
    d.Int("SetBitDepth", s.SetBitDepth(1));
    d.Int("SetGlobalGain", s.SetGlobalGain(1));
    // The null pointer is passed on purpose of recording the answer alone, so every class has to
    // get through this call without using it.
    d.Int("AccessBoardRegister", s.AccessBoardRegister(99, nullptr));
    d.Int("IsDefectPixelCorrectionAvailable", s.IsDefectPixelCorrectionAvailable());
    d.Int("IsPeltierAvailable", s.IsPeltierAvailable());
    d.Int("IsTemperatureAvailable", s.IsTemperatureAvailable());
    d.Int("IsShutterModeAvailable", s.IsShutterModeAvailable());
    d.Int("IsSensorTempControlAvailable", s.IsSensorTempControlAvailable());
    d.Int("IsShortExposureModeAvailable", s.IsShortExposureModeAvailable());
    d.Int("IsHdrModeAvailable", s.IsHdrModeAvailable());
    d.Int("GetHdrMode", s.GetHdrMode());
    d.Int("IsHdrModeExAvailable", s.IsHdrModeExAvailable());
    d.Int("GetHdrModeEx", s.GetHdrModeEx());
    d.Int("CheckColorModeA", s.CheckColorModeA());
    d.Int("CheckColorModeB", s.CheckColorModeB());
    d.Int("IsColorSensor", s.IsColorSensor());
    d.Int("IsBlackLevelAvailable", s.IsBlackLevelAvailable());
    d.Int("IsConversionGainAvailable", s.IsConversionGainAvailable());
    d.Int("IsPgaGainAvailable", s.IsPgaGainAvailable());
    d.Int("IsExposureSecAvailable", s.IsExposureSecAvailable());
    d.Int("GetDefaultMirrorV", s.GetDefaultMirrorV());
    d.Int("GetDefaultMirrorH", s.GetDefaultMirrorH());
    d.Int("GetSensorFlagA", s.GetSensorFlagA());
    d.Int("GetSensorFlagB", s.GetSensorFlagB());
}

// Takes a sensor straight from construction, as the calls made here may change it. Its Class()
// must be a valid index into g_SensorCatalogue, which supplies the name at the start of each line.
std::string DumpSensor(CSensorBase& s)
{
    CDump d(g_SensorCatalogue[s.Class()].Name);
    // Zeroed so that a class whose GetGeometry fills in nothing still dumps the same text on each
    // run.
    SENSORGEOMETRY g{};
    d.Int("GetGeometry", s.GetGeometry(&g));
    DumpGeometry(d, g);
    DumpGetter(d, "GetExposureTimeMin", s, &CSensorBase::GetExposureTimeMin);
    DumpGetter(d, "GetExposureTimeMax", s, &CSensorBase::GetExposureTimeMax);
    DumpGetter(d, "GetExposureTimeDefault", s, &CSensorBase::GetExposureTimeDefault);
    DumpGetter(d, "GetGlobalGainMin", s, &CSensorBase::GetGlobalGainMin);
    DumpGetter(d, "GetGlobalGainMax", s, &CSensorBase::GetGlobalGainMax);
    DumpGetter(d, "GetGlobalGainDefault", s, &CSensorBase::GetGlobalGainDefault);
    DumpGetter(d, "GetColorGainMin", s, &CSensorBase::GetColorGainMin);
    DumpGetter(d, "GetColorGainMax", s, &CSensorBase::GetColorGainMax);
    DumpGetter(d, "GetColorGainDefault", s, &CSensorBase::GetColorGainDefault);
    DumpGetter(d, "GetExposureTimeUsMin", s, &CSensorBase::GetExposureTimeUsMin);
    DumpGetter(d, "GetExposureTimeUsMax", s, &CSensorBase::GetExposureTimeUsMax);
    DumpGetter(d, "GetExposureTimeUsDefault", s, &CSensorBase::GetExposureTimeUsDefault);
    DumpGetter(d, "GetBlackLevel", s, &CSensorBase::GetBlackLevel);
    DumpGetter(d, "GetBlackLevelMin", s, &CSensorBase::GetBlackLevelMin);
    DumpGetter(d, "GetBlackLevelMax", s, &CSensorBase::GetBlackLevelMax);
    DumpGetter(d, "GetBlackLevelDefault", s, &CSensorBase::GetBlackLevelDefault);
    DumpGetter(d, "GetConversionGain", s, &CSensorBase::GetConversionGain);
    DumpGetter(d, "GetPgaGainMin", s, &CSensorBase::GetPgaGainMin);
    DumpGetter(d, "GetPgaGainMax", s, &CSensorBase::GetPgaGainMax);
    DumpGetter(d, "GetPgaGainDefault", s, &CSensorBase::GetPgaGainDefault);
    DumpGetter(d, "GetPgaGainExDefault", s, &CSensorBase::GetPgaGainExDefault);
    DumpGetter(d, "GetPgaGainValue", s, &CSensorBase::GetPgaGainValue);
    DumpGetter(d, "GetPgaGainExValue", s, &CSensorBase::GetPgaGainExValue);
    DumpGetter(d, "GetExposureSecMin", s, &CSensorBase::GetExposureSecMin);
    DumpGetter(d, "GetExposureSecMax", s, &CSensorBase::GetExposureSecMax);
    DumpGetter(d, "GetExposureSecDefault", s, &CSensorBase::GetExposureSecDefault);
    DumpGetter(d, "GetExposureSec", s, &CSensorBase::GetExposureSec);
    DumpAnswers(d, s);
    // From here on the members are read directly, after DumpAnswers has made its calls, so these
    // lines show the state those calls leave behind.
    d.Int("m_CameraModel", s.m_CameraModel);
    d.Int("m_TriggerMode", s.m_TriggerMode);
    // With the periods pinned below for GLUX9701 the value would read "2..268435455 1082 applied
    // 1054".
    d.Line("framePeriod", std::to_string(s.m_FramePeriodMin) + ".." + std::to_string(s.m_FramePeriodMax) + ' ' +
                              std::to_string(s.m_FramePeriodValue) + " applied " +
                              std::to_string(s.m_FramePeriodApplied));
    d.Line("linePeriod", std::to_string(s.m_LinePeriodMin) + ".." + std::to_string(s.m_LinePeriodMax) + ' ' +
                             std::to_string(s.m_LinePeriodValue) + " applied " +
                             std::to_string(s.m_LinePeriodApplied));
    // Recorded as 0 or 1, since the address itself would differ between runs.
    d.Int("m_Lock", s.m_Lock != nullptr);
    return d.Text();
}

// Walks the classes by number, so the snapshot has the order of the SENSORCLASS values, which must
// run from 0 without gaps. Each class gets an object of its own, and no call made on one sensor
// can colour the answers of the next.
std::string DumpCatalogue()
{
    std::string text;
    for (int32_t c = 0; c < SENSOR_CLASS_COUNT; ++c) {
        auto sensor = CreateSensor(SENSORCLASS(c), nullptr, 0x48);
        text += DumpSensor(*sensor);
    }
    return text;
}

// Makes a new sensor without a controller on each call. Two calls for the same class share no
// object: in Bare(c)->SetROI(...) the temporary has had no InitSensor before and is gone at the
// end of the statement.
std::unique_ptr<CSensorBase> Bare(SENSORCLASS c)
{
    return CreateSensor(c, nullptr, 0x48);
}

}  // namespace

// ZM_WRITE_SENSOR_SNAPSHOT=1 writes the file anew (then read it against the
// catalogue before committing it).
TEST(SensorCatalogue, EveryClassAnswersAsTheSnapshotRecords)
{
    const std::string path = TestDataDir() + "/sensor_catalogue.txt";
    const std::string dump = DumpCatalogue();
    // Only the presence of the variable counts, so a value of 0 also writes the file.
    if (std::getenv("ZM_WRITE_SENSOR_SNAPSHOT")) {
        // The temporary stream closes at the end of this statement, so the text is out of its
        // buffer before the skip is reported.
        std::ofstream(path) << dump;
        ZM_SKIP(OnRequest) << "snapshot written to " << path;
    }
    std::ifstream file(path);
    // A missing snapshot stops the test here with its path, rather than showing up as a difference
    // against empty text.
    ASSERT_TRUE(file) << path;
    std::stringstream stored;
    stored << file.rdbuf();
    EXPECT_EQ(stored.str(), dump);
}

// The snapshot is produced by the code it checks, so a wrong value could enter it when it is
// written anew. The values here are independent of that file and would still fail.
TEST(SensorCatalogue, PinnedRowsHoldTheirValues)
{
    SENSORGEOMETRY g{};
    auto imx174 = Bare(SENSOR_IMX174);
    ASSERT_EQ(imx174->GetGeometry(&g), 1);
    EXPECT_EQ(g.m_MaxWidth, 1920);
    EXPECT_EQ(g.m_MaxHeight, 1200);
    EXPECT_EQ(g.m_LineLength, 2160);
    EXPECT_EQ(g.m_FrameLength, 1254);
    EXPECT_EQ(g.m_PixelClockKHz, 74250);
    EXPECT_DOUBLE_EQ(g.m_ExposureSecMin, 2.3427e-05);
    EXPECT_DOUBLE_EQ(g.m_ExposureSecMax, 0.039625);
    EXPECT_EQ(imx174->m_FramePeriodApplied, 1254);
    // A null pointer is answered with 0, where a filled geometry gives 1.
    EXPECT_EQ(imx174->GetGeometry(nullptr), 0);

    auto kn58 = Bare(SENSOR_KN58);
    int32_t value = 0;
    ASSERT_EQ(kn58->GetExposureTimeMax(&value), 1);
    // The getter's type is int32_t, so this maximum arrives with all bits set and reads as -1 when
    // signed. The cast compares it as 4294967295.
    EXPECT_EQ(uint32_t(value), 0xFFFFFFFFu);
    EXPECT_EQ(kn58->GetBlackLevelMin(&value), 1);
    // The range -8192 to 8191 is that of a signed 14-bit number, so the black level must stay
    // signed all the way through.
    EXPECT_EQ(value, -8192);
    EXPECT_EQ(kn58->GetBlackLevelMax(&value), 1);
    EXPECT_EQ(value, 8191);
    EXPECT_EQ(kn58->GetBlackLevelDefault(&value), 1);
    EXPECT_EQ(value, -704);
    // The constructed head already holds its default as the current value, which is not so for
    // every class: see the gain of IMX178 below.
    EXPECT_EQ(kn58->m_Geometry.m_BlackLevel.Value, -704);

    auto glux = Bare(SENSOR_GLUX9701);
    EXPECT_EQ(glux->m_FramePeriodMin, 2);
    // The limit is 2^28 - 1, or 0x0FFFFFFF.
    EXPECT_EQ(glux->m_FramePeriodMax, 268435455);
    EXPECT_EQ(glux->m_FramePeriodValue, 1082);
    // The applied period is a separate member from the requested one and may differ from it on a
    // new object, here 1054 against 1082.
    EXPECT_EQ(glux->m_FramePeriodApplied, 1054);

    // "(now v)": IMX178's gain is 0 with default 100; "(off)": IMX536's black level.
    auto imx178 = Bare(SENSOR_IMX178);
    EXPECT_EQ(imx178->m_Geometry.m_GlobalGain.Value, 0);
    EXPECT_EQ(imx178->GetGlobalGainDefault(&value), 1);
    EXPECT_EQ(value, 100);
    auto imx536 = Bare(SENSOR_IMX536);
    // The answer 0 comes with a written value, 240, so a caller has to go by the result and not by
    // whether the variable changed. The snapshot shows this as "0 240", where an untouched
    // variable gives "0 -".
    EXPECT_EQ(imx536->GetBlackLevelDefault(&value), 0);
    EXPECT_EQ(value, 240);
}

TEST(SensorCatalogue, ClassAnswersFollowTheirHeads)
{
    EXPECT_EQ(Bare(SENSOR_Y87REDE)->CheckColorModeA(), 0);
    for (SENSORCLASS c : {SENSOR_IMX174, SENSOR_IMX178, SENSOR_IMX273})
        EXPECT_EQ(Bare(c)->CheckColorModeB(), 0) << g_SensorCatalogue[c].Name;
    EXPECT_EQ(Bare(SENSOR_IMX252)->CheckColorModeB(), 1);
    // PK28 accepts the initialisation and refuses the region, and ICX274 does the reverse. Each
    // call has its own new object, so neither answer depends on the other call.
    EXPECT_EQ(Bare(SENSOR_PK28)->InitSensor(), 1);
    EXPECT_EQ(Bare(SENSOR_PK28)->SetROI(0, 64, 0, 64, 0), 0);
    EXPECT_EQ(Bare(SENSOR_ICX274)->InitSensor(), 0);
    EXPECT_EQ(Bare(SENSOR_ICX274)->SetROI(0, 64, 0, 64, 0), 1);
    EXPECT_EQ(Bare(SENSOR_MT9F001)->GetHdrMode(), -1);

    // A range shown as a dash: the base answers 0 and writes nothing, the
    // classes that answer the getter give the empty record.
    int32_t value = 7;
    // The 7 set above must survive, which shows that the getter wrote nothing.
    EXPECT_EQ(Bare(SENSOR_PK28)->GetGlobalGainMax(&value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(Bare(SENSOR_PK92)->GetExposureTimeMax(&value), 0);
    // Here the getter answers 1 and overwrites the 7 with 0, so an empty range looks like success
    // to the caller.
    EXPECT_EQ(Bare(SENSOR_Q57ZELT)->GetGlobalGainMax(&value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Bare(SENSOR_MT9F001)->GetBlackLevel(&value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Bare(SENSOR_RK94)->GetColorGainMax(&value), 0);
}

// The IMX991 class serves two model numbers, and the number chosen sets the readout orientation:
// 112 gives 1 and 111 gives 4. Any change has to keep the number and the orientation in step.
TEST(SensorCatalogue, PairedHeadsTakeOnlyTheirModelNumbers)
{
    auto imx991 = Bare(SENSOR_IMX991);
    EXPECT_EQ(imx991->m_CameraModel, 111u);
    imx991->SetCameraModel(112);
    EXPECT_EQ(imx991->m_Geometry.m_ReadoutOrientation, 1);
    EXPECT_EQ(imx991->m_CameraModel, 112u);
    imx991->SetCameraModel(111);
    EXPECT_EQ(imx991->m_Geometry.m_ReadoutOrientation, 4);
    EXPECT_EQ(imx991->m_CameraModel, 111u);
    // A number outside the pair is ignored as a whole: the model stays 111 and the orientation 4,
    // as the call before left them.
    imx991->SetCameraModel(109);
    EXPECT_EQ(imx991->m_Geometry.m_ReadoutOrientation, 4);
    EXPECT_EQ(imx991->m_CameraModel, 111u);

    // IMX174, by contrast, takes a number that belongs to no pair as it is given.
    auto base = Bare(SENSOR_IMX174);
    base->SetCameraModel(4242);
    EXPECT_EQ(base->m_CameraModel, 4242u);
    // The value needs 17 bits, so a trigger state cut to 16 bits would come back as 0.
    base->SetTriggerState(0x10000);
    EXPECT_EQ(base->GetTriggerState(), 0x10000u);
}

// Bit 14 of the board version word: set 0, clear 1, unreadable 1; the word
// is read once.
TEST(SensorCatalogue, ImxSwirColourCheckFollowsTheBoardWord)
{
    struct CASE {
        // This is the upper byte of the version word, so bit 14 of the word is bit 6 here. With
        // 0x10 in the lower register, 0x40 makes 0x4010, which has the bit set, and 0x01 makes
        // 0x0110, which does not.
        int32_t high;  // FPGA 0x11, -1 unreadable
        int32_t expected;
    };
    for (const CASE& c : {CASE{0x40, 0}, CASE{0x01, 1}, CASE{-1, 1}}) {
        zmtest::CSensorBench bench(0x3260);
        bench.Fpga().m_Registers[0x10] = 0x10;
        bench.Fpga().Script(0x11, {c.high});
        auto sensor = bench.Sensor(SENSOR_IMX990, 0x48);
        EXPECT_EQ(sensor->CheckColorModeB(), c.expected) << c.high;
        // Counted after the first check, so that only the reads of the second check make a
        // difference.
        const int32_t reads = bench.Fpga().ReadsOf(0x10);
        sensor->CheckColorModeB();
        // For a readable word the count must stay the same, as the second check uses the kept
        // word. For -1 it must grow: a failed read is not kept, and the next check tries the board
        // again.
        EXPECT_EQ(bench.Fpga().ReadsOf(0x10) == reads, c.high >= 0) << "cached only once read";
    }
}
