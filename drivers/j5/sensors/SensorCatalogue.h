#pragma once
// The catalogue of the 46 sensor classes as data: what each constructor
// stores (geometry, clocks, ranges), which range getters the class answers,
// the operations that only answer a constant, and how the class reaches its
// registers.
#include <cstdint>

// Min, Max, Value (current), Default, Available.
struct SENSORRANGE {
    int32_t Min;
    int32_t Max;
    int32_t Value;
    int32_t Default;
    int32_t Available;
};

struct SENSORSECONDS {
    double Min;
    double Max;
    double Value;
    double Default;
    int32_t Available;
};

struct SENSORPERIOD {
    int32_t Min;
    int32_t Max;
    int32_t Value;
    int32_t Applied;
};

enum SENSORCLASS : int32_t {
    SENSOR_MT9F001,
    SENSOR_MT9F002,
    SENSOR_MT9P001,
    SENSOR_MT9J001,
    SENSOR_ICX274,
    SENSOR_NH32,
    SENSOR_QP34,
    SENSOR_NP48,
    SENSOR_IMX178,
    SENSOR_IMX174,
    SENSOR_IMX183,
    SENSOR_IMX159,
    SENSOR_PK28,
    SENSOR_RH24,
    SENSOR_Y54ZELT,
    SENSOR_Q87ZELT,
    SENSOR_Y87REDE,
    SENSOR_YH43,
    SENSOR_RK43,
    SENSOR_YN59,
    SENSOR_IMX264,
    SENSOR_IMX252,
    SENSOR_IMX265,
    SENSOR_KP73UV,
    SENSOR_IMX226,
    SENSOR_Q57ZELT,
    SENSOR_HN93,
    SENSOR_G1467X,
    SENSOR_IMX990,
    SENSOR_IMX991,
    SENSOR_IMX250,
    SENSOR_QP29,
    SENSOR_GLUX9701,
    SENSOR_KN58,
    SENSOR_IMX536,
    SENSOR_IMX487,
    SENSOR_IMX273,
    SENSOR_RK94,
    SENSOR_QH62,
    SENSOR_KP76,
    SENSOR_NP62,
    SENSOR_IMX675,
    SENSOR_IMX992,
    SENSOR_PK92,
    SENSOR_IMX993,
    SENSOR_IMX535,
    SENSOR_CLASS_COUNT
};

// The range getters a class may answer (write the member, return 1), as
// bits of SENSORCATALOGUEROW::RangeGetters.
enum SENSORRANGEGETTER : uint32_t {
    RANGE_EXPOSURE_MIN = 1u << 0,
    RANGE_EXPOSURE_MAX = 1u << 1,
    RANGE_EXPOSURE_DEFAULT = 1u << 2,
    RANGE_GAIN_MIN = 1u << 3,
    RANGE_GAIN_MAX = 1u << 4,
    RANGE_GAIN_DEFAULT = 1u << 5,
    RANGE_COLOR_GAIN_MIN = 1u << 6,
    RANGE_COLOR_GAIN_MAX = 1u << 7,
    RANGE_COLOR_GAIN_DEFAULT = 1u << 8,
    RANGE_EXPOSURE_US_MIN = 1u << 9,
    RANGE_EXPOSURE_US_MAX = 1u << 10,
    RANGE_EXPOSURE_US_DEFAULT = 1u << 11,
    RANGE_ALL = (1u << 12) - 1,
    RANGE_EXPOSURE = RANGE_EXPOSURE_MIN | RANGE_EXPOSURE_MAX | RANGE_EXPOSURE_DEFAULT,
    RANGE_GAIN = RANGE_GAIN_MIN | RANGE_GAIN_MAX | RANGE_GAIN_DEFAULT,
    RANGE_COLOR_GAIN = RANGE_COLOR_GAIN_MIN | RANGE_COLOR_GAIN_MAX | RANGE_COLOR_GAIN_DEFAULT,
    RANGE_EXPOSURE_US = RANGE_EXPOSURE_US_MIN | RANGE_EXPOSURE_US_MAX | RANGE_EXPOSURE_US_DEFAULT,
};

// What a constructor stores.
struct SENSORCATALOGUEROW {
    const char* Name;
    int32_t Colour;  // the answer of IsColorSensor
    int32_t MaxWidth, MaxHeight;
    int32_t EffectiveOffsetX, EffectiveOffsetY, EffectiveWidth, EffectiveHeight;
    int32_t RoiX, RoiY, RoiWidth, RoiHeight;
    int32_t LineLength, FrameLength;
    int32_t PixelClockKHz;
    int32_t BitDepth;
    int32_t ReadoutOrientation;
    int32_t CapsA, CapsB;
    int32_t GeometryFlag1, GeometryFlag3, GeometryFlag4;
    SENSORRANGE GlobalGain;
    SENSORRANGE ExposureTime;
    SENSORRANGE ExposureTimeUs;
    SENSORSECONDS ExposureSec;
    SENSORRANGE BlackLevel;
    SENSORRANGE ColorGain;  // the same in R, G1, G2 and B
    int32_t PgaGainMin, PgaGainMax, PgaGainAvailable, PgaGainValue, PgaGainDefault, PgaGainExValue, PgaGainExDefault;
    int32_t ConversionGainAvailable, ConversionGainValue;
    SENSORPERIOD FramePeriod;
    SENSORPERIOD LinePeriod;
    int32_t MirrorVAvailable, MirrorHAvailable;
    uint32_t CameraModel;   // stored at construction, 0 for none
    uint32_t RangeGetters;  // SENSORRANGEGETTER bits the class answers
};

// Slots of the operations that some classes answer with a constant.
enum SENSORSLOT : int32_t {
    SLOT_INIT_SENSOR = 5,
    SLOT_SET_ROI = 8,
    SLOT_SET_EXT_TRIGGER = 10,
    SLOT_GET_EXT_TRIGGER = 11,
    SLOT_GENERATE_TRIGGER_SIGNAL = 13,
    SLOT_IS_SOFT_TRIGGER_AVAILABLE = 14,
    SLOT_SET_BIT_DEPTH = 15,
    SLOT_SET_GLOBAL_GAIN = 18,
    SLOT_ACCESS_BOARD_REGISTER = 81,
    SLOT_IS_DEFECT_CORRECTION_AVAILABLE = 100,
    SLOT_IS_PELTIER_AVAILABLE = 103,
    SLOT_IS_TEMPERATURE_AVAILABLE = 107,
    SLOT_IS_SHUTTER_MODE_AVAILABLE = 114,
    SLOT_IS_SENSOR_TEMP_CONTROL_AVAILABLE = 122,
    SLOT_IS_SHORT_EXPOSURE_AVAILABLE = 133,
    SLOT_IS_HDR_MODE_AVAILABLE = 138,
    SLOT_IS_HDR_MODE_EX_AVAILABLE = 141,
    SLOT_CHECK_COLOR_MODE_A = 144,
    SLOT_CHECK_COLOR_MODE_B = 145,
};

struct SENSORANSWER {
    SENSORCLASS Class;
    SENSORSLOT Slot;
    int32_t Value;
};

// How a register reaches the sensor.
enum SENSORSHAPE : uint8_t {
    SHAPE_NONE,      // not implemented: 0
    SHAPE_I2C_16_8,  // 16-bit address, 8-bit value
    SHAPE_I2C_16_16,
    SHAPE_I2C_8_16,
    SHAPE_FPGA,      // the FPGA's own register file
    SHAPE_VENDOR_D,  // vendor requests 0xD0 and 0xD1
    SHAPE_OWN,       // the class's own path
};

enum SENSORREADBACK : uint8_t {
    READBACK_NONE,
    READBACK_CHECKED,  // ReadSensorRegisterChecked
    READBACK_PLAIN,    // ReadSensorRegister
};

// A checked operation: attempts gated by an idle bridge (FPGA register 2 = 0).
struct SENSORCHECKED {
    int32_t Attempts;  // 0: not implemented
    SENSORREADBACK ReadBack;
    uint32_t PauseMs;  // after a failed attempt
    bool Bracketed;    // FPGA 159 = 1 around the whole operation
};

struct SENSORREGISTERPATH {
    SENSORSHAPE Write;
    SENSORSHAPE Read;
    bool Lock;
    bool PauseBeforeWrite;  // 1 ms
    SENSORCHECKED CheckedWrite;
    SENSORCHECKED CheckedRead;
};

extern const SENSORCATALOGUEROW g_SensorCatalogue[SENSOR_CLASS_COUNT];
extern const SENSORREGISTERPATH g_SensorRegisterPaths[SENSOR_CLASS_COUNT];
extern const SENSORANSWER g_SensorAnswers[];
extern const int32_t g_SensorAnswerCount;

// The constant a class answers in a slot; `base` when it answers none.
int32_t SensorAnswer(SENSORCLASS sensorClass, int32_t slot, int32_t base);
