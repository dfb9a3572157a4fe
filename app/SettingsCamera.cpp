// The per-camera sections: Camera1/2, Filter1/2 and Analog1/2.
#include "app/SettingSections.h"
#include "app/ZurazuzApp.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the zero-based camera index into the one-based number of the file: index 0 with u"Camera"
// gives "Camera1".
std::u16string SectionName(std::u16string_view name, int index)
{
    return NumberedKey(name, index + 1);
}

// Binds the keys to the members of c by reference, so the list must not outlive the context.
// Device defaults to the index itself, which gives the two cameras different devices, 0 and 1,
// until the file says otherwise.
SETTINGSECTION CameraSection(CCameraContext& c, int index)
{
    return {SectionName(u"Camera", index),
            {
                IntKey(u"Type", c.m_Type, 0),
                IntKey(u"Device", c.m_Device, index),
                IntKey(u"Size.EHS", c.m_SizeEHS, 0),
                IntKey(u"Size.EVS", c.m_SizeEVS, 0),
                IntKey(u"Size.EH", c.m_SizeEH, 640),
                IntKey(u"Size.EV", c.m_SizeEV, 480),
                IntKey(u"Color", c.m_Color, -1),
                IntKey(u"SubSample", c.m_SubSample, 0),
                IntKey(u"Timer", c.m_Timer, 10),
                IntKey(u"Clock", c.m_Clock, 0),
                IntKey(u"Baudrate", c.m_Baudrate, 9600),
                DoubleKey(u"SensorTempOffsetC", c.m_SensorTempOffset, 0.0),
            }};
}

// maskFile comes from the caller because it is the same for both cameras; each key takes its own
// copy of the text, so the list does not depend on the caller's string. The four AIArea values are
// elements of one array and are stored under separate keys, in the order l, t, r, b, with defaults
// that span 0.3 to 0.7 both ways.
SETTINGSECTION FilterSection(CCameraContext& c, int index, const std::u16string& maskFile)
{
    return {SectionName(u"Filter", index),
            {
                IntKey(u"Brightness", c.m_Brightness, 0),
                IntKey(u"Contrast", c.m_Contrast, 0),
                IntKey(u"Hue", c.m_Hue, 0),
                IntKey(u"Saturation", c.m_Saturation, 0),
                IntKey(u"Sharpness", c.m_Sharpness, 0),
                IntKey(u"Gamma", c.m_Gamma, 100),
                IntKey(u"Bayer.R_Gain", c.m_BayerRGain, 100),
                IntKey(u"Bayer.G_Gain", c.m_BayerGGain, 100),
                IntKey(u"Bayer.B_Gain", c.m_BayerBGain, 100),
                IntKey(u"Bayer.Mode", c.m_BayerMode, 3),
                IntKey(u"Bayer.AutoWB", c.m_BayerAutoWB, 1),
                IntKey(u"Bayer.Area", c.m_BayerArea, 0),
                IntKey(u"MirrorV", c.m_MirrorV, 0),
                IntKey(u"MirrorH", c.m_MirrorH, 0),
                IntKey(u"BinaryFlg", c.m_BinaryFlg, 0),
                IntKey(u"BinaryType", c.m_BinaryType, 0),
                IntKey(u"Binary", c.m_Binary, 128),
                IntKey(u"AutoIris", c.m_AutoIris, -1),
                DoubleKey(u"AIArea.l", c.m_AIArea[0], 0.3),
                DoubleKey(u"AIArea.t", c.m_AIArea[1], 0.3),
                DoubleKey(u"AIArea.r", c.m_AIArea[2], 0.7),
                DoubleKey(u"AIArea.b", c.m_AIArea[3], 0.7),
                IntKey(u"AILevel", c.m_AILevel, 130),
                IntKey(u"DotFilterOn", c.m_DotFilterOn, 1),
                IntKey(u"FilterOn", c.m_FilterOn, 1),
                IntKey(u"RawImage", c.m_RawImage, 0),
                IntKey(u"InnerMaskFilterOn", c.m_InnerMaskFilterOn, 1),
                TextKey(u"MaskFile", c.m_MaskFile, maskFile),
                IntKey(u"Peltier", c.m_Peltier, 0),
                IntKey(u"TargetTemp", c.m_TargetTemp, 0),
                IntKey(u"Histogram.Flg", c.m_HistogramFlg, 0),
                IntKey(u"Histogram.Auto", c.m_HistogramAuto, 0),
                IntKey(u"Histogram.Min", c.m_HistogramMin, 0),
                IntKey(u"Histogram.Max", c.m_HistogramMax, 16383),
            }};
}

// Each element of m_ColorGain has a key of its own, and all four start at the same 14 as
// GlobalGain. Exposure and ExposureEx are separate settings, one an integer and one a double, so
// the second is kept to six decimals: its default is written as "0.001000".
SETTINGSECTION AnalogSection(CCameraContext& c, int index)
{
    return {SectionName(u"Analog", index),
            {
                IntKey(u"GlobalGain", c.m_GlobalGain, 14),
                IntKey(u"ColorGain0", c.m_ColorGain[0], 14),
                IntKey(u"ColorGain1", c.m_ColorGain[1], 14),
                IntKey(u"ColorGain2", c.m_ColorGain[2], 14),
                IntKey(u"ColorGain3", c.m_ColorGain[3], 14),
                IntKey(u"Exposure", c.m_Exposure, 1024),
                DoubleKey(u"ExposureEx", c.m_ExposureEx, 0.001),
                IntKey(u"LongExp.Flg", c.m_LongExpFlg, 0),
                IntKey(u"LongExp.Time", c.m_LongExpTime, 1000),
                TextKey(u"DatFile", c.m_DatFile, u""),
            }};
}

}  // namespace

std::vector<SETTINGSECTION> CameraSections(CZurazuzApp& app)
{
    // The default mask file is "Default.msk" beside the program.
    const std::u16string maskFile = GetProgramFolder() + u"/Default.msk";
    // The same list serves defaults, reading and writing, and its keys point into app.m_Camera. It
    // can be made afresh for each use, but has to be dropped before app goes.
    std::vector<SETTINGSECTION> sections;
    for (int index = 0; index < 2; ++index) {
        CCameraContext& camera = app.m_Camera[index];
        sections.push_back(CameraSection(camera, index));
        sections.push_back(FilterSection(camera, index, maskFile));
        sections.push_back(AnalogSection(camera, index));
    }
    return sections;
}

// Reading the sections does not touch these members, as no key is bound to them. They keep what is
// set here until other code changes them, so this has to run in addition to setting the key
// defaults.
void SetCameraRuntimeDefaults(CCameraContext& c)
{
    c.m_CaptureMode = CAPTURE_LIVE;
    // Entry i holds i, so a tone looked up in the table comes out unchanged. The 256 entries run
    // from 0 to 255 and just fit a byte.
    for (auto& table : c.m_ToneTable8)
        for (int i = 0; i < 256; ++i)
            table[i] = uint8_t(i);
    // Here the entries reach 1023, which needs 16 bits.
    for (int i = 0; i < 1024; ++i)
        c.m_ToneTable10[i] = uint16_t(i);
    // Position is the input tone and -1 marks a position without a point. Only the ends are set, 0
    // to 0 and 255 to 255, which makes the curve a straight line in keeping with the identity
    // tables above.
    for (auto& curve : c.m_TonePoints) {
        std::fill(std::begin(curve), std::end(curve), -1);
        curve[0] = 0;
        curve[255] = 255;
    }
    // Must agree with the number of points just placed in each curve, the two ends.
    std::fill(std::begin(c.m_TonePointCount), std::end(c.m_TonePointCount), 2);
    c.m_DotFilterLevel = 40;
    // The temperature texts are cleared together with their numbers below, so that neither shows a
    // reading the other lacks.
    c.m_SensorTempText.clear();
    c.m_FpgaTempText.clear();
    c.m_SensorTemp = 0.0;
    c.m_FpgaTemp = 0.0;
    // The recording state is reset as a whole: flag, parameters, start, base name and counters.
    c.m_Recording = 0;
    std::fill(std::begin(c.m_RecordParams), std::end(c.m_RecordParams), 0);
    c.m_RecordStart = 0;
    // sizeof counts bytes, so the whole buffer is zeroed whatever the size of its units. This
    // holds only while the member is an array; for a pointer it would be the pointer's size.
    std::memset(c.m_RecordBaseName, 0, sizeof c.m_RecordBaseName);
    std::fill(std::begin(c.m_RecordCounters), std::end(c.m_RecordCounters), 0);
    std::fill(std::begin(c.m_FrameRateCount), std::end(c.m_FrameRateCount), 0);
}
