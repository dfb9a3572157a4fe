/*
 * Holds the fixed facts about the sensor classes in constant tables, so that code handling a
 * sensor can look up a difference between classes instead of repeating it. Two of the tables, the
 * stored constructor values and the register access paths, have one row per class and are read by
 * position: the SENSORCLASS value is the index, so row order must follow the enum exactly. The
 * third table is sparse and is searched by class and slot through SensorAnswer, which falls back
 * to the caller's own value when nothing matches. The tables are constexpr, so nothing is filled
 * in at run time and no call has to come first. The header must be included before the
 * definitions, because its extern declarations give these constants external linkage, which
 * constexpr alone would not.
 */
#include "drivers/j5/sensors/SensorCatalogue.h"

// Name, colour; maximum, effective area, initial ROI; line and frame length,
// pixel clock kHz, bit depth, readout orientation, caps A/B, geometry flags
// 1, 3, 4; global gain, exposure (sensor units), exposure (time units);
// exposure seconds, black level, colour gains; PGA min, max, available,
// value, default, second value, second default; conversion gain available
// and mode; frame and line period; flip and mirror available; camera model;
// the range getters the class answers.
constexpr SENSORCATALOGUEROW g_SensorCatalogue[SENSOR_CLASS_COUNT] = {
    {"MT9F001", 1, 4608, 3288, 0, 0, 4608, 3288, 0, 0, 4608, 3288,
     4920, 3431, 96000, 12, 0, 1, 1, 1, 0, 0,
     {0, 127, 64, 64, 1}, {1, 32767, 3288, 3288, 1}, {1, 20000, 1754, 1754, 1},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 127, 64, 64, 1},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL},
    {"MT9F002", 1, 4608, 3288, 0, 0, 4608, 3288, 0, 0, 4608, 3288,
     4920, 3431, 96000, 12, 0, 1, 1, 1, 0, 0,
     {0, 127, 64, 64, 1}, {1, 32767, 3288, 3288, 1}, {1, 20000, 1754, 1754, 1},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 127, 64, 64, 1},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL},
    {"MT9P001", 1, 2592, 1944, 0, 0, 2592, 1944, 0, 0, 2592, 1944,
     0, 0, 96000, 12, 0, 1, 1, 0, 0, 0,
     {0, 63, 16, 16, 1}, {1, 32767, 1920, 1920, 1}, {1, 20000, 666, 666, 1},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 63, 16, 16, 1},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"MT9J001", 1, 3856, 2764, 8, 8, 3840, 2752, 0, 0, 3840, 2752,
     4436, 2988, 80000, 12, 0, 1, 1, 0, 0, 0,
     {0, 127, 64, 64, 1}, {1, 32767, 2764, 1300, 1}, {1, 20000, 1300, 1300, 1},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 127, 64, 64, 1},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL},
    {"ICX274", 1, 1600, 1200, 0, 0, 1600, 1200, 0, 0, 1600, 1200,
     1920, 1252, 60000, 0, 0, 0, 0, 0, 0, 0,
     {0, 1023, 256, 256, 1}, {1, 1252, 1, 1, 1}, {1, 1252, 1, 1, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"NH32", 1, 2336, 1752, 0, 0, 2336, 1752, 0, 0, 2336, 1752,
     2836, 1952, 60000, 0, 4, 0, 0, 0, 0, 0,
     {15, 1023, 350, 350, 1}, {1, 901, 1, 1, 1}, {1, 8191, 774, 774, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"QP34", 1, 4896, 3264, 0, 0, 4896, 3264, 0, 0, 4896, 3264,
     5396, 3464, 40000, 0, 0, 0, 0, 0, 0, 0,
     {15, 1023, 15, 15, 1}, {1, 1711, 1, 1, 1}, {1, 8191, 774, 774, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"NP48", 1, 6576, 4384, 0, 0, 6576, 4384, 0, 0, 6576, 4384,
     7076, 4584, 40000, 0, 0, 0, 0, 0, 0, 0,
     {0, 1023, 100, 100, 1}, {1, 2227, 1, 1, 1}, {1, 2233, 2233, 2233, 0},
     {0, 0, 0, 0, 0}, {0, 1023, 492, 492, 1}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"IMX178", 1, 3072, 2048, 0, 0, 3072, 2048, 0, 0, 3072, 2048,
     3400, 2138, 364000, 0, 0, 0, 0, 0, 0, 0,
     {0, 511, 0, 100, 1}, {1, 65535, 2141, 2141, 1}, {1, 30000, 200, 200, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"IMX174", 1, 1920, 1200, 0, 0, 1920, 1200, 0, 0, 1920, 1200,
     2160, 1254, 74250, 0, 0, 1, 1, 0, 0, 0,
     {0, 480, 0, 0, 1}, {1, 4085, 1244, 1244, 1}, {1, 396, 120, 120, 0},
     {2.3427e-05, 0.039625, 0.012076, 0.012076, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 1254, 1254}, {0, 0, 720, 720}, 1, 1, 0,
     RANGE_ALL},
    {"IMX183", 1, 5520, 3680, 0, 0, 5520, 3680, 0, 0, 5520, 3680,
     6020, 3880, 72000, 0, 0, 0, 0, 1, 0, 0,
     {0, 8101, 256, 256, 1}, {10, 4444, 10, 10, 1}, {1, 666, 333, 333, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"IMX159", 1, 4800, 3520, 72, 18, 4672, 3504, 72, 18, 4672, 3504,
     5172, 3704, 36000, 0, 0, 0, 0, 1, 0, 0,
     {0, 4095, 1920, 1920, 1}, {0, 4095, 1, 1, 1}, {0, 4095, 1, 1, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"PK28", 1, 1920, 1080, 0, 0, 1920, 1080, 0, 0, 1920, 1080,
     2200, 1125, 74250, 0, 0, 0, 0, 0, 0, 0,
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     0},
    {"RH24", 1, 1280, 1024, 0, 0, 1280, 1024, 0, 0, 1280, 1024,
     1280, 1024, 37125, 0, 0, 0, 0, 0, 0, 0,
     {0, 11, 0, 0, 1}, {1, 1372, 1240, 1240, 1}, {1, 30000, 100, 200, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"Y54ZELT", 0, 640, 512, 0, 0, 640, 512, 0, 0, 640, 512,
     640, 512, 6250, 0, 0, 0, 0, 0, 0, 0,
     {0, 255, 64, 64, 1}, {0, 16777215, 62499, 62499, 1}, {1, 10000, 100, 100, 0},
     {1e-06, 2.684, 0.01, 0.01, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL},
    {"Q87ZELT", 0, 320, 256, 0, 0, 320, 256, 0, 0, 320, 256,
     320, 256, 6250, 0, 0, 0, 0, 0, 0, 0,
     {0, 255, 64, 64, 1}, {0, 16777215, 62499, 62499, 1}, {1, 10000, 100, 100, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL},
    {"Y87REDE", 0, 1280, 1024, 0, 0, 1280, 1024, 0, 0, 1280, 1024,
     0, 0, 72000, 0, 2, 0, 0, 0, 0, 0,
     {0, 255, 128, 128, 1}, {1, 1000000, 10000, 10000, 1}, {1, 10000, 100, 100, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 100,
     RANGE_ALL},
    {"YH43", 0, 512, 32768, 0, 0, 512, 512, 0, 0, 512, 512,
     512, 512, 5000, 0, 0, 1, 1, 0, 0, 0,
     {0, 255, 64, 64, 1}, {89, 5039, 3000, 3000, 1}, {89, 5039, 3000, 3000, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL},
    {"RK43", 0, 256, 32768, 0, 0, 256, 256, 0, 0, 256, 256,
     256, 256, 5000, 0, 0, 1, 1, 0, 0, 0,
     {0, 255, 64, 64, 1}, {89, 5039, 3000, 3000, 1}, {89, 5039, 3000, 3000, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL},
    {"YN59", 1, 1024, 32768, 0, 0, 1024, 1024, 0, 0, 1024, 1024,
     1024, 1024, 5000, 0, 0, 1, 1, 0, 0, 0,
     {0, 255, 64, 64, 1}, {136, 5039, 1500, 1500, 1}, {136, 5039, 1500, 1500, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL},
    {"IMX264", 1, 2448, 2048, 0, 0, 2448, 2048, 0, 0, 2448, 2048,
     2656, 2094, 74250, 0, 4, 1, 1, 1, 0, 0,
     {0, 480, 0, 0, 1}, {0, 1048575, 1582, 1582, 1}, {1, 20000, 100, 200, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 57,
     RANGE_ALL},
    {"IMX252", 1, 2048, 1536, 0, 0, 2048, 1536, 0, 0, 2048, 1536,
     2256, 1576, 54545, 0, 4, 1, 1, 1, 0, 0,
     {0, 480, 64, 64, 1}, {1, 1048575, 10, 10, 1}, {1, 20000, 170, 170, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 56,
     RANGE_ALL},
    {"IMX265", 1, 2048, 1536, 0, 0, 2048, 1536, 0, 0, 2048, 1536,
     2256, 1576, 54545, 0, 4, 1, 1, 1, 0, 0,
     {0, 480, 64, 64, 1}, {1, 1048575, 10, 10, 1}, {1, 20000, 170, 170, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 58,
     RANGE_ALL},
    {"KP73UV", 0, 2048, 2048, 0, 0, 2048, 2048, 0, 0, 2048, 2048,
     2048, 2048, 50000, 0, 0, 0, 1, 0, 0, 0,
     {0, 255, 64, 64, 1}, {5, 134217727, 1240, 1240, 1}, {1, 10000, 100, 100, 0},
     {5.6e-05, 1.0, 0.0112, 0.0112, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 103,
     RANGE_ALL},
    {"IMX226", 1, 4168, 3062, 0, 0, 4160, 3056, 0, 0, 4160, 3056,
     2368, 1582, 72000, 0, 4, 0, 0, 0, 0, 0,
     {0, 1957, 0, 0, 1}, {4, 201785336, 3075, 3075, 1}, {1, 20000, 281, 281, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 0, 60,
     RANGE_ALL},
    {"Q57ZELT", 0, 640, 512, 0, 0, 640, 512, 0, 0, 640, 512,
     640, 512, 9000, 0, 4, 0, 0, 0, 0, 0,
     {0, 0, 0, 0, 0}, {1, 16777215, 1582, 510, 1}, {1, 1230273, 100, 37, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 99,
     RANGE_ALL},
    {"HN93", 1, 2048, 32768, 0, 0, 2048, 2048, 0, 0, 2048, 2048,
     2048, 2048, 5000, 0, 0, 1, 1, 0, 0, 0,
     {0, 255, 64, 64, 1}, {89, 5039, 1500, 1500, 1}, {89, 5039, 1500, 1500, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL},
    {"G1467x", 1, 320, 256, 0, 0, 320, 256, 0, 0, 320, 256,
     320, 256, 6250, 0, 2, 0, 0, 0, 0, 0,
     {0, 255, 64, 64, 1}, {0, 1677721, 5039, 5039, 1}, {500, 1000000, 500, 500, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0,
     RANGE_ALL},
    {"IMX990", 0, 1280, 1024, 0, 0, 1280, 1024, 0, 0, 1280, 1024,
     1376, 1048, 54545, 8, 4, 0, 1, 1, 0, 0,
     {0, 420, 0, 0, 1}, {15, 16777214, 1064, 1064, 1}, {1, 20000, 138, 138, 0},
     {2.0333e-05, 2.0, 0.0138, 0.0138, 1}, {0, 4095, 240, 240, 1}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 109,
     RANGE_ALL},
    {"IMX991", 0, 640, 512, 0, 0, 640, 512, 0, 0, 640, 512,
     736, 536, 54545, 8, 4, 0, 1, 1, 0, 0,
     {0, 420, 0, 0, 1}, {15, 16777214, 539, 539, 1}, {1, 20000, 70, 70, 0},
     {2.0333e-05, 2.0, 0.007, 0.007, 1}, {0, 4095, 240, 240, 1}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 111,
     RANGE_ALL},
    {"IMX250", 1, 2448, 2048, 0, 0, 2448, 2048, 0, 0, 2448, 2048,
     582, 2094, 54000, 8, 4, 1, 1, 1, 0, 0,
     {0, 480, 0, 0, 1}, {1, 1048575, 1582, 1582, 1}, {1, 20000, 100, 200, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 59,
     RANGE_ALL},
    {"QP29", 1, 1936, 1096, 0, 0, 1936, 1096, 0, 0, 1936, 1096,
     2016, 1134, 48000, 0, 4, 1, 1, 1, 0, 0,
     {0, 223, 0, 0, 1}, {0, 16383, 0, 0, 1}, {1, 10000, 166, 166, 0},
     {1.1729e-05, 1.0, 0.016626, 0.016626, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 61,
     RANGE_ALL},
    {"GLUX9701", 0, 1280, 1024, 0, 0, 1280, 1024, 0, 0, 1280, 1024,
     1344, 1054, 37037, 8, 3, 0, 1, 1, 0, 1,
     {2, 62, 2, 2, 1}, {1, 1080, 1080, 1080, 1}, {1, 20000, 401, 401, 0},
     {3.7125e-05, 2.0, 0.040132165, 0.040132165, 1}, {0, 16383, 8983, 8983, 1}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {2, 268435455, 1082, 1054}, {0, 0, 0, 0}, 1, 1, 114,
     RANGE_ALL},
    {"KN58", 1, 4096, 4096, 0, 0, 2048, 2048, 0, 0, 2048, 2048,
     2048, 2048, 25000, 0, 0, 0, 1, 0, 0, 0,
     {0, 0, 0, 0, 0}, {1, int32_t(0xFFFFFFFFU), 1240, 1240, 1}, {0, 100000, 100, 100, 0},
     {2.052e-05, 10.0, 0.0112, 0.0112, 1}, {-8192, 8191, -704, -704, 1}, {0, 0, 0, 0, 0},
     0, 7, 1, 4, 4, 7, 7, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 115,
     RANGE_ALL},
    {"IMX536", 1, 2848, 2848, 0, 0, 2848, 2848, 0, 0, 2848, 2848,
     2856, 2912, 54545, 0, 4, 1, 1, 1, 0, 0,
     {0, 480, 0, 0, 1}, {1, 16777187, 1064, 1064, 1}, {1, 20000, 260, 260, 0},
     {1.0591e-05, 2.0, 0.026248, 0.026248, 1}, {0, 4095, 240, 240, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 2988, 2988}, {0, 0, 609, 609}, 1, 1, 62,
     RANGE_ALL},
    {"IMX487", 0, 2848, 2848, 0, 0, 2848, 2848, 0, 0, 2848, 2848,
     2856, 2912, 54545, 0, 4, 1, 1, 1, 0, 0,
     {0, 480, 0, 0, 1}, {1, 16777187, 1064, 1064, 1}, {1, 20000, 260, 260, 0},
     {1.0591e-05, 2.0, 0.026248, 0.026248, 1}, {0, 4095, 240, 240, 1}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 2992, 2992}, {0, 0, 609, 609}, 1, 1, 63,
     RANGE_ALL},
    {"IMX273", 1, 1440, 1080, 0, 0, 1440, 1080, 0, 0, 1440, 1080,
     2112, 1130, 54545, 0, 4, 1, 1, 1, 0, 0,
     {0, 480, 0, 0, 1}, {1, 1048561, 1116, 1116, 1}, {1, 20000, 42, 42, 0},
     {1.807e-05, 2.0, 0.00426622, 0.00426622, 1}, {0, 4095, 15, 15, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 1130, 1130}, {0, 0, 286, 286}, 1, 1, 128,
     RANGE_ALL},
    {"RK94", 1, 19568, 12588, 0, 0, 19568, 12588, 0, 0, 2048, 2048,
     19680, 12720, 60000, 0, 1, 1, 1, 0, 0, 0,
     {0, 3, 1, 1, 1}, {0, 65535, 0, 0, 1}, {1, 26000, 1000, 1000, 0},
     {0.00012042, 2.0, 0.1, 0.1, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 1, 0,
     RANGE_ALL & ~(RANGE_COLOR_GAIN_MIN | RANGE_COLOR_GAIN_MAX | RANGE_COLOR_GAIN_DEFAULT)},
    {"QH62", 1, 2592, 2056, 0, 0, 2592, 2056, 0, 0, 0, 0,
     3312, 2172, 36000, 0, 0, 1, 1, 0, 1, 0,
     {0, 63, 32, 32, 1}, {0, 16383, 0, 0, 1}, {1, 30000, 166, 166, 0},
     {0.0001, 3.0, 0.0166, 0.0166, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL & ~(RANGE_COLOR_GAIN_MIN | RANGE_COLOR_GAIN_MAX | RANGE_COLOR_GAIN_DEFAULT)},
    {"KP76", 1, 2160, 1280, 0, 0, 2160, 1280, 0, 0, 0, 0,
     2160, 1280, 21000, 0, 4, 0, 0, 0, 0, 0,
     {0, 4, 1, 1, 1}, {1, 65535, 1, 1, 1}, {1, 19598, 166, 166, 0},
     {2.9904e-05, 1.959838, 0.016656, 0.016656, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL & ~(RANGE_COLOR_GAIN_MIN | RANGE_COLOR_GAIN_MAX | RANGE_COLOR_GAIN_DEFAULT)},
    {"NP62", 1, 5688, 3336, 0, 0, 5688, 3336, 0, 0, 0, 0,
     7236, 3432, 60000, 0, 0, 1, 1, 0, 0, 0,
     {0, 3, 1, 1, 1}, {1, 100000, 0, 0, 1}, {1, 10000, 170, 170, 0},
     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0,
     RANGE_ALL & ~(RANGE_COLOR_GAIN_MIN | RANGE_COLOR_GAIN_MAX | RANGE_COLOR_GAIN_DEFAULT)},
    {"IMX675", 1, 2592, 4060, 0, 0, 2592, 4060, 0, 0, 2592, 4060,
     2672, 4098, 75000, 0, 4, 1, 1, 1, 0, 0,
     {0, 2047, 0, 0, 1}, {2, 2196, 0, 0, 1}, {1, 329, 329, 329, 0},
     {3e-05, 0.0003294, 0.0003294, 0.0003294, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 121,
     RANGE_ALL},
    {"IMX992", 0, 2560, 2048, 0, 0, 2560, 2048, 0, 0, 2560, 2048,
     2592, 2140, 54545, 0, 4, 0, 1, 0, 0, 0,
     {0, 420, 0, 0, 1}, {2, 16777177, 2102, 2102, 1}, {1, 20000, 137, 137, 0},
     {2.7842e-05, 2.0, 0.01370504, 0.01370504, 1}, {0, 4095, 240, 240, 1}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 1, 0, {0, 0, 2140, 2140}, {0, 0, 489, 489}, 1, 1, 129,
     RANGE_ALL},
    {"PK92", 0, 640, 512, 0, 0, 640, 512, 0, 0, 640, 512,
     736, 536, 0, 8, 1, 0, 0, 0, 0, 0,
     {0, 1, 0, 0, 1}, {0, 0, 0, 0, 0}, {1, 200, 1, 1, 0},
     {0.0001, 0.02, 0.0001, 0.0001, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 122,
     RANGE_ALL & ~(RANGE_EXPOSURE_MIN | RANGE_EXPOSURE_MAX | RANGE_EXPOSURE_DEFAULT)},
    {"IMX993", 0, 2048, 1536, 0, 0, 2048, 1536, 0, 0, 2048, 1536,
     2080, 1628, 54545, 0, 4, 0, 1, 0, 0, 0,
     {0, 420, 0, 0, 1}, {2, 16777163, 1576, 1576, 1}, {1, 20000, 102, 102, 0},
     {2.7842e-05, 2.0, 0.010290322, 0.010290322, 1}, {0, 4095, 240, 240, 1}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 1, 0, {0, 0, 1628, 1628}, {0, 0, 489, 489}, 1, 1, 131,
     RANGE_ALL},
    {"IMX535", 1, 4096, 3008, 0, 0, 4096, 3008, 0, 0, 4096, 3008,
     4096, 3008, 54545, 0, 4, 0, 1, 1, 0, 0,
     {0, 480, 0, 0, 0}, {1, 16777191, 3120, 3120, 1}, {1, 20000, 350, 350, 0},
     {1.3697e-05, 2.0, 0.03503, 0.03503, 1}, {0, 4095, 240, 240, 1}, {0, 0, 0, 0, 0},
     0, 0, 0, 0, 0, 0, 0, 1, 0, {0, 0, 3144, 0}, {0, 0, 842, 0}, 1, 1, 133,
     RANGE_ALL},
};

// Guards the row order as well as the value. SENSOR_IMX174 is index 9, so a row added above it
// would bring the IMX178 row here with 3072, and a row removed above it would bring the IMX183 row
// with 5520; either stops the build. Rows misplaced further down the table are not noticed by this
// check.
static_assert(g_SensorCatalogue[SENSOR_IMX174].MaxWidth == 1920);
// Backs up the width check, since PK28 is also 1920 wide and would pass that one alone, but its
// frame length is 1125. It also pins the column order inside the row: FrameLength comes directly
// after LineLength, so swapping the two would put 2160 here instead of 1254.
static_assert(g_SensorCatalogue[SENSOR_IMX174].FrameLength == 1254);
// The row needs its int32_t cast because 0xFFFFFFFF does not fit a signed 32-bit member, and brace
// initialisation rejects such a narrowing. The stored Max is therefore -1, which is below the
// row's Min of 1: a plain signed test of the default 1240 against Max would find it too large,
// while the same bits read as unsigned give 4294967295. Code that compares against this member has
// to take the sign into account. The check also pins row 33, far below the IMX174 checks.
static_assert(g_SensorCatalogue[SENSOR_KN58].ExposureTime.Max == -1, "0xFFFFFFFF kept as its bit pattern");

namespace {

// Write, read, lock, 1 ms before a write; checked write; checked read.
constexpr SENSORCHECKED kNone{0, READBACK_NONE, 0, false};
// Up to 100 attempts with 3 ms after a failed one, so a bridge that stays busy costs about 300 ms
// of pauses before the read gives up. The order is attempts, read back, pause, bracket. Attempts
// and pause are both plain integers, so exchanging them still compiles and would give 3 attempts
// 100 ms apart.
constexpr SENSORCHECKED kRead3{100, READBACK_NONE, 3, false};
// Same timing as kRead3, with FPGA register 159 held at 1 from before the first attempt until the
// operation ends, not toggled per attempt. In the path table a bracketed read is always paired
// with a bracketed write; keep the two flags equal when a row is changed.
constexpr SENSORCHECKED kRead3Bracketed{100, READBACK_NONE, 3, true};
// The longer pause lets a write wait for up to about 100 x 10 ms = 1 s, against about 300 ms for
// kRead3. Nothing is read back, so success here means that the write went through, not that the
// sensor holds the value.
constexpr SENSORCHECKED kWrite10{100, READBACK_NONE, 10, false};
// The write is confirmed through ReadSensorRegisterChecked, which has attempts and pauses of its
// own, so the time for one write can exceed the 100 x 3 ms of its own pauses. A path that uses
// this constant therefore also needs a CheckedRead with attempts above 0; with kNone there the
// confirmation would have no read to rely on. The rows below that use it pair it with kRead3.
constexpr SENSORCHECKED kWriteVerified3{100, READBACK_CHECKED, 3, false};
// Used where the class reaches no registers through this interface: PK28, KP73UV and KP76. Both
// shapes answer 0, so a caller must not take that 0 for a register's content. PK92 also has no
// shapes but is written out in the table, because its Lock flag is set.
constexpr SENSORREGISTERPATH kNoPath{SHAPE_NONE, SHAPE_NONE, false, false, kNone, kNone};
// For classes whose registers sit in the FPGA's own register file, so no I2C transfer, lock or 1
// ms pause is asked for. The checked operations stay at 0 attempts, since their idle test concerns
// the bridge to the sensor.
constexpr SENSORREGISTERPATH kFpgaPath{SHAPE_FPGA, SHAPE_FPGA, false, false, kNone, kNone};
// Marks that the class supplies its own code in both directions. The false flags and 0 attempts
// say only that the table describes no lock, pause or retry; what such a class does internally has
// to be looked up in the class itself, for example before adding a lock around it.
constexpr SENSORREGISTERPATH kOwnPath{SHAPE_OWN, SHAPE_OWN, false, false, kNone, kNone};
// Write-only access: the class has its own write, but a read is not implemented and answers 0. A
// value written to RK94, QH62 or NP62 thus cannot be confirmed by reading it back, and a read,
// change and write sequence would start from 0 instead of the current content.
constexpr SENSORREGISTERPATH kFramePath{SHAPE_OWN, SHAPE_NONE, false, false, kNone, kNone};
// The two flags are Lock, then PauseBeforeWrite. Both are bool, so exchanging them compiles and
// would turn the 1 ms pause into a lock. IMX178 uses this as it stands; IMX174 needs the same
// transfer plus a checked write and is therefore written out in the table.
constexpr SENSORREGISTERPATH kSonyPath{SHAPE_I2C_16_8, SHAPE_I2C_16_8, false, true, kNone, kNone};
// Locked access without the 1 ms pause, for IMX252 and IMX265. The two directions wait differently
// on a busy bridge: 10 ms after a failed write attempt and 3 ms after a failed read attempt, so a
// write holds out for about 1 s and a read for about 0.3 s.
constexpr SENSORREGISTERPATH kSonyChecked{SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, false, kWrite10, kRead3};
// Differs from kSonyChecked only in the 1 ms before a write, which IMX264 and IMX250 need. The
// pause counts per register, so loading a list of 200 registers takes at least 200 ms longer than
// on a class without it; bear that in mind before moving a class to this path.
constexpr SENSORREGISTERPATH kSonyPausedChecked{SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, true, kWrite10, kRead3};
// The two checked entries belong together: the write confirms itself through the checked read, so
// changing kRead3 here also changes how long a write may take. Q57ZELT has the same values written
// out in its row, and GLUX9701 differs from them by the pause before a write, so a change made
// here reaches IMX536 and IMX487 but neither of those two.
constexpr SENSORREGISTERPATH kSonyVerified{SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, false, kWriteVerified3, kRead3};
// The checked write has the same four values as kRead3Bracketed but is spelled out, so the read
// timing can be changed without touching the write. It does not read back. IMX992 and IMX993 share
// this path; IMX991 adds the 1 ms pause to it, and IMX990 adds both the pause and a plain read
// back.
constexpr SENSORREGISTERPATH kSonyBracketed{SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, false,
                                            {100, READBACK_NONE, 3, true}, kRead3Bracketed};
// Plain transfers under the lock, with no checked operation described. For IMX226 the 0 attempts
// do not mean that checked access is absent, because that class brings its own; a caller must not
// decide from Attempts alone that the class has none.
constexpr SENSORREGISTERPATH kLockedPlain{SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, false, kNone, kNone};

}  // namespace

// Indexed by SENSORCLASS like the catalogue, but with no compile-time check on its order, so the
// trailing names are the guide. One row too many fails to compile, while a missing row does not:
// later rows move up and the last becomes all zeros, which equals kNoPath. A new class needs its
// enumerator before SENSOR_CLASS_COUNT and a row at the same position in both tables. Worst-case
// pauses vary widely: QP29 writes may wait 1000 x 2 ms = 2 s and IMX273 writes 100 x 50 ms = 5 s.
// IMX535 confirms with a plain read because it describes no checked one.
constexpr SENSORREGISTERPATH g_SensorRegisterPaths[SENSOR_CLASS_COUNT] = {
    {SHAPE_I2C_16_16, SHAPE_I2C_16_16, false, false, kNone, kNone},  // MT9F001
    {SHAPE_I2C_16_16, SHAPE_OWN, false, false, kNone, kNone},        // MT9F002: bit 15 through the aux device
    {SHAPE_I2C_8_16, SHAPE_I2C_8_16, false, false, kNone, kNone},    // MT9P001
    kOwnPath,                                                        // MT9J001: vendor 3E/3F by trigger bit 16
    {SHAPE_VENDOR_D, SHAPE_VENDOR_D, false, false, kNone, kNone},    // ICX274
    kOwnPath,                                                        // NH32: shadow tables
    kOwnPath,                                                        // QP34
    kOwnPath,                                                        // NP48
    kSonyPath,                                                       // IMX178
    {SHAPE_I2C_16_8, SHAPE_I2C_16_8, false, true, kWrite10, kNone},  // IMX174
    kOwnPath,                                                        // IMX183
    kOwnPath,                                                        // IMX159
    kNoPath,                                                         // PK28
    {SHAPE_I2C_16_16, SHAPE_I2C_16_16, false, false, kNone, kNone},  // RH24
    kFpgaPath,                                                       // Y54ZELT
    kFpgaPath,                                                       // Q87ZELT
    kLockedPlain,                                                    // Y87REDE
    kFpgaPath,                                                       // YH43
    kFpgaPath,                                                       // RK43
    kFpgaPath,                                                       // YN59
    kSonyPausedChecked,                                              // IMX264
    kSonyChecked,                                                    // IMX252
    kSonyChecked,                                                    // IMX265
    kNoPath,                                                         // KP73UV
    kLockedPlain,                                                    // IMX226: its own checked paths
    {SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, false, kWriteVerified3, kRead3},  // Q57ZELT
    kFpgaPath,                                                       // HN93
    kFpgaPath,                                                       // G1467x
    {SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, true, {100, READBACK_PLAIN, 3, true}, kRead3Bracketed},  // IMX990
    {SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, true, {100, READBACK_NONE, 3, true}, kRead3Bracketed},   // IMX991
    kSonyPausedChecked,                                              // IMX250
    {SHAPE_I2C_16_8, SHAPE_OWN, true, false, {1000, READBACK_NONE, 2, false}, kRead3},  // QP29: gated read
    {SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, true, kWriteVerified3, kRead3},  // GLUX9701
    kOwnPath,                                                        // KN58: register window
    kSonyVerified,                                                   // IMX536
    kSonyVerified,                                                   // IMX487
    {SHAPE_I2C_16_8, SHAPE_I2C_16_8, true, false, {100, READBACK_CHECKED, 50, false}, kRead3},  // IMX273
    kFramePath,                                                      // RK94
    kFramePath,                                                      // QH62
    kNoPath,                                                         // KP76
    kFramePath,                                                      // NP62
    {SHAPE_OWN, SHAPE_OWN, true, false, kWrite10, kRead3},           // IMX675: logged write, gated read
    kSonyBracketed,                                                  // IMX992
    {SHAPE_NONE, SHAPE_NONE, true, false, kNone, kNone},             // PK92
    kSonyBracketed,                                                  // IMX993
    {SHAPE_OWN, SHAPE_OWN, true, false, {100, READBACK_PLAIN, 3, false}, kNone},  // IMX535: retried paths
};

// Rows are found by their keys, so unlike the two tables above they may stand in any order;
// grouping by class is for the reader. If a class and slot pair appeared twice, the first row
// would win. A row with Value 0 is not the same as no row: IMX178 answers SLOT_CHECK_COLOR_MODE_B
// with 0 whatever the caller's default is, while a class without such a row gets that default. Add
// a row only for an operation that does nothing but return a constant.
constexpr SENSORANSWER g_SensorAnswers[] = {
    {SENSOR_ICX274, SLOT_SET_ROI, 1},
    {SENSOR_ICX274, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_NH32, SLOT_SET_ROI, 1},
    {SENSOR_NH32, SLOT_SET_EXT_TRIGGER, 1},
    {SENSOR_NH32, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_QP34, SLOT_SET_ROI, 1},
    {SENSOR_QP34, SLOT_SET_EXT_TRIGGER, 1},
    {SENSOR_QP34, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_NP48, SLOT_SET_ROI, 1},
    {SENSOR_NP48, SLOT_SET_EXT_TRIGGER, 1},
    {SENSOR_NP48, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_IMX178, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_IMX178, SLOT_CHECK_COLOR_MODE_B, 0},
    {SENSOR_IMX174, SLOT_SET_EXT_TRIGGER, 1},
    {SENSOR_IMX174, SLOT_GET_EXT_TRIGGER, 1},
    {SENSOR_IMX174, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_IMX174, SLOT_CHECK_COLOR_MODE_B, 0},
    {SENSOR_IMX183, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_PK28, SLOT_INIT_SENSOR, 1},
    {SENSOR_PK28, SLOT_SET_BIT_DEPTH, 1},
    {SENSOR_RH24, SLOT_SET_EXT_TRIGGER, 1},
    {SENSOR_RH24, SLOT_GET_EXT_TRIGGER, 1},
    {SENSOR_RH24, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_Y54ZELT, SLOT_SET_BIT_DEPTH, 1},
    {SENSOR_Y54ZELT, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_Q87ZELT, SLOT_SET_BIT_DEPTH, 1},
    {SENSOR_Q87ZELT, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_Y87REDE, SLOT_CHECK_COLOR_MODE_A, 0},
    {SENSOR_YH43, SLOT_SET_BIT_DEPTH, 1},
    {SENSOR_YH43, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_RK43, SLOT_SET_BIT_DEPTH, 1},
    {SENSOR_RK43, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_YN59, SLOT_SET_BIT_DEPTH, 1},
    {SENSOR_YN59, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_IMX264, SLOT_SET_EXT_TRIGGER, 1},
    {SENSOR_IMX264, SLOT_GET_EXT_TRIGGER, 1},
    {SENSOR_KP73UV, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_KP73UV, SLOT_IS_TEMPERATURE_AVAILABLE, 1},
    {SENSOR_KP73UV, SLOT_IS_HDR_MODE_AVAILABLE, 1},
    {SENSOR_Q57ZELT, SLOT_IS_SHUTTER_MODE_AVAILABLE, 1},
    {SENSOR_Q57ZELT, SLOT_IS_HDR_MODE_AVAILABLE, 1},
    {SENSOR_HN93, SLOT_SET_BIT_DEPTH, 1},
    {SENSOR_HN93, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_G1467X, SLOT_SET_BIT_DEPTH, 1},
    {SENSOR_G1467X, SLOT_ACCESS_BOARD_REGISTER, 1},
    {SENSOR_G1467X, SLOT_IS_PELTIER_AVAILABLE, 1},
    {SENSOR_G1467X, SLOT_IS_TEMPERATURE_AVAILABLE, 1},
    {SENSOR_G1467X, SLOT_IS_SENSOR_TEMP_CONTROL_AVAILABLE, 1},
    {SENSOR_IMX990, SLOT_GENERATE_TRIGGER_SIGNAL, 1},
    {SENSOR_IMX990, SLOT_IS_TEMPERATURE_AVAILABLE, 1},
    {SENSOR_IMX991, SLOT_GENERATE_TRIGGER_SIGNAL, 1},
    {SENSOR_IMX991, SLOT_IS_TEMPERATURE_AVAILABLE, 1},
    {SENSOR_IMX250, SLOT_SET_EXT_TRIGGER, 1},
    {SENSOR_IMX250, SLOT_GET_EXT_TRIGGER, 1},
    {SENSOR_GLUX9701, SLOT_IS_TEMPERATURE_AVAILABLE, 1},
    {SENSOR_GLUX9701, SLOT_IS_SHORT_EXPOSURE_AVAILABLE, 1},
    {SENSOR_GLUX9701, SLOT_IS_HDR_MODE_AVAILABLE, 1},
    {SENSOR_KN58, SLOT_SET_GLOBAL_GAIN, 1},
    {SENSOR_KN58, SLOT_IS_HDR_MODE_AVAILABLE, 1},
    {SENSOR_KN58, SLOT_IS_HDR_MODE_EX_AVAILABLE, 1},
    {SENSOR_IMX273, SLOT_CHECK_COLOR_MODE_B, 0},
    {SENSOR_RK94, SLOT_IS_SOFT_TRIGGER_AVAILABLE, 1},
    {SENSOR_RK94, SLOT_IS_DEFECT_CORRECTION_AVAILABLE, 1},
    {SENSOR_QH62, SLOT_IS_SOFT_TRIGGER_AVAILABLE, 1},
    {SENSOR_QH62, SLOT_SET_BIT_DEPTH, 1},
    {SENSOR_KP76, SLOT_IS_DEFECT_CORRECTION_AVAILABLE, 1},
    {SENSOR_IMX992, SLOT_IS_TEMPERATURE_AVAILABLE, 1},
    {SENSOR_IMX992, SLOT_IS_HDR_MODE_AVAILABLE, 1},
    {SENSOR_IMX993, SLOT_IS_TEMPERATURE_AVAILABLE, 1},
    {SENSOR_IMX993, SLOT_IS_HDR_MODE_AVAILABLE, 1},
    {SENSOR_IMX535, SLOT_IS_TEMPERATURE_AVAILABLE, 1},
};
// The header declares the array without a bound, so other source files can neither apply sizeof to
// it nor loop over it directly and need this count. It follows the table by itself: a row is three
// 32-bit members, 12 bytes, and the present 852 bytes give 71 rows.
constexpr int32_t g_SensorAnswerCount = int32_t(sizeof g_SensorAnswers / sizeof g_SensorAnswers[0]);

// Searches by key instead of indexing, so an unknown class or slot number reads nothing out of
// bounds and simply returns base. The slot is a plain int32_t, which lets a caller pass a number
// that has no SENSORSLOT name. For example, IMX178 with slot 145 and base 1 gives 0 from its row,
// whereas IMX178 with slot 8 and base 1 has no row and gives 1.
int32_t SensorAnswer(SENSORCLASS sensorClass, int32_t slot, int32_t base)
{
    // A linear pass over the constant table, by reference so that no row is copied. A pair without
    // a row costs the full pass of 71 comparisons, which matters only if the lookup is placed in a
    // tight loop.
    for (const SENSORANSWER& answer : g_SensorAnswers) {
        // Both keys must match, since neither is unique alone: G1467X has five rows, and
        // SLOT_ACCESS_BOARD_REGISTER appears for many classes. Returning at once is what makes the
        // first of two equal pairs decide.
        if (answer.Class == sensorClass && answer.Slot == slot)
            return answer.Value;
    }
    // No row means that the class does not override the slot, which is an ordinary result and not
    // an error. The caller cannot tell it from a row holding the same value as base; where the
    // difference matters, pass something no row contains, such as -1, because the rows hold just 0
    // and 1.
    return base;
}
