// The conversion of USB2 camera frames to 24-bit colour (blue, green, red):
// grey replication, the white-balance estimate and the demosaic of the
// progressive cameras, and the luma-chroma matrices of the converter boxes.
#include "drivers/usb2/ZCMSdkLib.h"

#include "drivers/usb2/kernels/Usb2RowKernels.h"
#include "imaging/CpuInfo.h"
#include "imaging/kernels/DemosaicKernels.h"

#include <algorithm>

namespace {

// The 8-bit sample, or the 10-bit value of a 16-bit word (first byte in
// memory the upper 8 bits, second byte's low 2 bits the lower ones).
template <bool Wide>
int32_t Sample(const USB2_CONVERT_PARAMS& p, int64_t line, int64_t column)
{
    const int64_t at = (p.offsetY + p.region[1] + line) * p.rawWidth + p.offsetX + p.region[0] + column;
    const uint8_t* bytes = static_cast<const uint8_t*>(p.source);
    // Bytes 0x81 0x02 give 129 * 4 + 2 = 518, so full scale is 1023 against 255 for bytes.
    if constexpr (Wide)
        return bytes[2 * at] * 4 + (bytes[2 * at + 1] & 3);
    else
        return bytes[at];
}

struct MOSAIC {
    int32_t redLine, redColumn;  // parities of the red samples; blue at the others
};

MOSAIC Mosaic(int32_t phase)
{
    // Bit 0 is the parity of the red lines, while bit 1, when set, puts red in the even columns.
    // Phase 0 therefore means red on even lines and odd columns, blue on odd lines and even
    // columns.
    return {phase & 1, phase & 2 ? 0 : 1};
}

bool IsGreen(const MOSAIC& m, int64_t line, int64_t column)
{
    // Red matches both parities and blue neither, so a sample that matches exactly one is green.
    return ((line & 1) == m.redLine) != ((column & 1) == m.redColumn);
}

// The 9-3-3-1 sum of the colour whose samples lie at the given parities,
// around the centre of the cell with corners (y - 1, x - 1) and (y, x).
template <bool Wide>
int32_t CellColour(const USB2_CONVERT_PARAMS& p, int64_t y, int64_t x, int32_t line, int32_t column)
{
    const int64_t cy = (y & 1) == line ? y : y - 1;
    const int64_t cx = (x & 1) == column ? x : x - 1;
    const int64_t dy = cy == y ? -2 : 2;
    const int64_t dx = cx == x ? -2 : 2;
    return 9 * Sample<Wide>(p, cy, cx) + 3 * Sample<Wide>(p, cy + dy, cx) + 3 * Sample<Wide>(p, cy, cx + dx) +
           Sample<Wide>(p, cy + dy, cx + dx);
}

// The sum of the two greens and the one red and blue sample of the cell
// with corners (top, left) and (top + 1, left + 1).
template <bool Wide>
void CellSamples(const USB2_CONVERT_PARAMS& p, const MOSAIC& m, int64_t top, int64_t left, int32_t& green,
                 int32_t& red, int32_t& blue)
{
    green = red = blue = 0;
    for (int64_t line = top; line <= top + 1; ++line) {
        for (int64_t column = left; column <= left + 1; ++column) {
            const int32_t s = Sample<Wide>(p, line, column);
            if (IsGreen(m, line, column))
                green += s;
            else if ((line & 1) == m.redLine)
                red += s;
            else
                blue += s;
        }
    }
}

void Put(uint8_t* pixel, int64_t blue, int64_t green, int64_t red)
{
    // Only the upper end is held, so the values passed must not be negative: the cast would wrap
    // them.
    pixel[0] = uint8_t(std::min<int64_t>(blue, 255));
    pixel[1] = uint8_t(std::min<int64_t>(green, 255));
    pixel[2] = uint8_t(std::min<int64_t>(red, 255));
}

template <bool Wide>
int32_t Demosaic(const USB2_CONVERT_PARAMS& p)
{
    const int64_t width = int64_t(p.region[2]) - p.region[0] + 1;
    const int64_t height = int64_t(p.region[3]) - p.region[1] + 1;
    if (p.activeWidth <= 0 || p.activeLines <= 0 || width <= 0 || height <= 0)
        return 0;
    const MOSAIC m = Mosaic(p.phase);
    // Gains become whole 128ths, cut towards zero: 1.5 gives 192. Green has no factor, so red and
    // blue must already be relative to it.
    const int64_t fr = int64_t(p.red * 128);
    const int64_t fb = int64_t(p.blue * 128);
    const int greenShift = Wide ? 3 : 1;
    // A border two pixels wide around the region keeps what the destination held, because the
    // source cells reach two samples up and left. A region of fewer than five lines or columns
    // writes nothing and still returns 1.
    for (int64_t y = 2; y <= height - 3; ++y) {
        uint8_t* row = p.destination + y * width * 3;
        for (int64_t x = 2; x <= width - 3; ++x) {
            int32_t green = 0, red = 0, blue = 0;
            if (p.readoutMode == 0) {
                // Only the green of this cell is kept; red and blue are replaced by the weighted
                // sums that follow.
                CellSamples<Wide>(p, m, y - 1, x - 1, green, red, blue);
                red = CellColour<Wide>(p, y, x, m.redLine, m.redColumn);
                blue = CellColour<Wide>(p, y, x, 1 - m.redLine, 1 - m.redColumn);
                // The weights of 16 times the factor unit of 128 make 2^11, and 10-bit samples
                // need two bits more. A flat 8-bit red of 100 at gain 1.5 gives (1600 * 192) >> 11
                // = 150.
                const int shift = Wide ? 13 : 11;
                Put(row + 3 * x, (blue * fb) >> shift, green >> greenShift, (red * fr) >> shift);
            } else {
                // Other readout modes take one unweighted cell up and to the left of the pixel.
                // Red and blue are single samples, so the shift removes just the factor unit of
                // 128 and, when wide, the two extra bits.
                CellSamples<Wide>(p, m, y - 2, x - 2, green, red, blue);
                const int shift = Wide ? 9 : 7;
                Put(row + 3 * x, (blue * fb) >> shift, green >> greenShift, (red * fr) >> shift);
            }
        }
    }
    return 1;
}

// The demosaic row by row through the image library's 256-bit row kernels,
// which give the pixels of the rule above for gain factors of 0 to 65535
// (128 = 1.0).
bool VectorRowsTake(int32_t features, const USB2_CONVERT_PARAMS& p, int64_t fr, int64_t fb)
{
    constexpr int64_t kVectorFactors = 65536;
    // The row kernels follow the weighted rule only, so other readout modes stay with the scalar
    // Demosaic.
    return (features & CPU_AVX2) && p.readoutMode == 0 && fr >= 0 && fb >= 0 && fr < kVectorFactors &&
           fb < kVectorFactors;
}

int32_t DemosaicRows8(const USB2_CONVERT_PARAMS& p, int64_t fr, int64_t fb)
{
    const int64_t width = int64_t(p.region[2]) - p.region[0] + 1;
    const int64_t height = int64_t(p.region[3]) - p.region[1] + 1;
    if (p.activeWidth <= 0 || p.activeLines <= 0 || width <= 0 || height <= 0)
        return 0;
    const MOSAIC m = Mosaic(p.phase);
    // The kernel's blue lies where its row bit is 0 and its column bit 1.
    BayerPass pass{};
    pass.colBit0 = m.redColumn;
    pass.factorB = int32_t(fb);
    pass.factorR = int32_t(fr);
    pass.maxValue = 255;
    pass.dstPixel = 3;
    const uint8_t* first = static_cast<const uint8_t*>(p.source) + (int64_t(p.offsetY) + p.region[1]) * p.rawWidth +
                           p.offsetX + p.region[0];
    for (int64_t y = 2; y <= height - 3; ++y) {
        BayerRow row{};
        // The four source lines y - 2 to y + 1 are the ones CellColour reads, and the column
        // limits given to the kernel leave the same untouched border as the scalar loop.
        for (int k = 0; k < 4; ++k)
            row.src[k] = first + (y - 2 + k) * p.rawWidth;
        row.dst = p.destination + y * width * 3;
        // The bit is 0 on the lines that hold blue: with red on even lines, y = 3 gives 1 ^ 0 ^ 1
        // = 0 and y = 2 gives 1.
        row.rowBit = int32_t((y & 1) ^ m.redLine ^ 1);
        DemosaicRow8Avx2Plain(pass, row, 2, int32_t(width - 2));
    }
    return 1;
}

// The 10-bit demosaic through the image library's 16-bit row kernel: runs
// of up to kRun output columns, their source rows unpacked into 10-bit
// samples; of the kernel's pixels (held to 1023) the upper 8 bits are kept,
// which are the rule's (sum * factor) >> 13 and green sum >> 3.
constexpr int64_t kRun = 256;

int32_t DemosaicRows16(const USB2_CONVERT_PARAMS& p, int64_t fr, int64_t fb)
{
    const int64_t width = int64_t(p.region[2]) - p.region[0] + 1;
    const int64_t height = int64_t(p.region[3]) - p.region[1] + 1;
    if (p.activeWidth <= 0 || p.activeLines <= 0 || width <= 0 || height <= 0)
        return 0;
    const MOSAIC m = Mosaic(p.phase);
    BayerPass pass{};
    pass.factorB = int32_t(fb);
    pass.factorR = int32_t(fr);
    pass.maxValue = 1023;
    pass.dstPixel = 6;
    const uint16_t* first = static_cast<const uint16_t*>(p.source) +
                            (int64_t(p.offsetY) + p.region[1]) * p.rawWidth + p.offsetX + p.region[0];
    // Each row has room for a run and two margin columns on either side. A source line lives in
    // slot line & 3, so a new line overwrites the one four above it.
    uint16_t samples[4][kRun + 4];
    uint16_t pixels[3 * (kRun + 4)];
    // Each run of columns goes down the rows with the last four source rows
    // unpacked, one new row a step.
    for (int64_t x = 2; x < width - 2; x += kRun) {
        const int64_t count = std::min(kRun, width - 2 - x);
        // The unpacked samples start at column x - 2, so the bit follows that column's parity. As
        // kRun is even, it comes out the same for each run.
        pass.colBit0 = int32_t(((x - 2) & 1) ^ m.redColumn);
        const auto unpack = [&](int64_t line) {
            // Reading starts two columns before the run and ends two after it, which in the last
            // run is exactly the region's right edge.
            Usb2UnpackRowAvx2(samples[line & 3], first + line * p.rawWidth + x - 2, count + 4,
                              int32_t(USB2_UNPACK::Ten));
        };
        for (int64_t line = 0; line < 3 && line < height; ++line)
            unpack(line);
        for (int64_t y = 2; y <= height - 3; ++y) {
            unpack(y + 1);
            BayerRow row{};
            for (int k = 0; k < 4; ++k)
                row.src[k] = reinterpret_cast<const uint8_t*>(samples[(y - 2 + k) & 3]);
            row.dst = reinterpret_cast<uint8_t*>(pixels);
            row.rowBit = int32_t((y & 1) ^ m.redLine ^ 1);
            DemosaicRow16Avx2(pass, row, 2, int32_t(count + 2));
            // The kernel's columns start at 2, so the run's first pixel lies 6 words into the
            // buffer. A value held to 1023 becomes at most 255 after the shift.
            uint8_t* out = p.destination + (y * width + x) * 3;
            for (int64_t i = 0; i < 3 * count; ++i)
                out[i] = uint8_t(pixels[6 + i] >> 2);
        }
    }
    return 1;
}

template <bool Wide>
int32_t DemosaicFor(int32_t features, const USB2_CONVERT_PARAMS& p)
{
    const int64_t fr = int64_t(p.red * 128);
    const int64_t fb = int64_t(p.blue * 128);
    if (!VectorRowsTake(features, p, fr, fb))
        return Demosaic<Wide>(p);
    return Wide ? DemosaicRows16(p, fr, fb) : DemosaicRows8(p, fr, fb);
}

template <bool Wide>
int32_t EstimateWhiteBalance(USB2_CONVERT_PARAMS& p)
{
    const MOSAIC m = Mosaic(p.phase);
    const int64_t width = int64_t(p.region[2]) - p.region[0] + 1;
    const int64_t height = int64_t(p.region[3]) - p.region[1] + 1;
    int64_t sum[3] = {}, count[3] = {};  // green, red, blue
    for (int64_t line = 0; line < height; ++line) {
        for (int64_t column = 0; column < width; ++column) {
            const int k = IsGreen(m, line, column) ? 0 : (line & 1) == m.redLine ? 1 : 2;
            sum[k] += Sample<Wide>(p, line, column);
            ++count[k];
        }
    }
    // A region of one line or one column lacks a colour, and an all-black one has zero sums. No
    // ratio can be formed then, so the gains already in the parameters stand and the result is
    // still 1.
    if (count[0] == 0 || count[1] == 0 || count[2] == 0 || sum[0] == 0 || sum[1] == 0 || sum[2] == 0)
        return 1;
    const double green = double(sum[0]) / double(count[0]);
    // The gains lift or lower the red and blue averages to the green one: averages of 100 green,
    // 80 red and 50 blue give 1.25 and 2.0.
    p.red = green / (double(sum[1]) / double(count[1]));
    p.blue = green / (double(sum[2]) / double(count[2]));
    p.green = 1.0;
    return 1;
}

}  // namespace

// ---- progressive cameras ---------------------------------------------------------------------

int32_t CZCMSdkLib::EstimateWhiteBalance8(USB2_CONVERT_PARAMS& params)
{
    return EstimateWhiteBalance<false>(params);
}

int32_t CZCMSdkLib::EstimateWhiteBalance16(USB2_CONVERT_PARAMS& params)
{
    return EstimateWhiteBalance<true>(params);
}

int32_t CZCMSdkLib::DemosaicToRgb8(const USB2_CONVERT_PARAMS& params)
{
    return DemosaicToRgb8For(NativeCpuFeatures(), params);
}

int32_t CZCMSdkLib::DemosaicToRgb8For(int32_t features, const USB2_CONVERT_PARAMS& params)
{
    return DemosaicFor<false>(features, params);
}

int32_t CZCMSdkLib::DemosaicToRgb16(const USB2_CONVERT_PARAMS& params)
{
    return DemosaicFor<true>(NativeCpuFeatures(), params);
}

USB2_CONVERT_PARAMS CZCMSdkLib::ConvertParams(const void* source, uint8_t* destination,
                                              const int32_t region[4]) const
{
    USB2_CONVERT_PARAMS p;
    p.offsetX = m_OffsetX;
    p.activeWidth = m_ActiveWidth;
    p.rawWidth = m_RawWidth;
    p.offsetY = m_OffsetY;
    p.activeLines = m_ActiveLines;
    p.rawLines = m_RawLines;
    p.phase = m_BayerPhase;
    p.source = source;
    p.destination = destination;
    p.red = m_GainRed;
    p.green = 1.0;
    p.blue = m_GainBlue;
    p.readoutMode = m_ReadoutMode;
    std::copy(region, region + 4, p.region);
    return p;
}

void CZCMSdkLib::ConvertGrey(uint8_t* destination, const void* source, const int32_t region[4], bool fields) const
{
    const int64_t width = int64_t(region[2]) - region[0] + 1;
    const int32_t height = region[3] - region[1] + 1;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    const int32_t step = m_Transfer16Bit ? 2 : 1;
    const auto kernel = (m_CpuFeatures & CPU_AVX2) ? Usb2GreyRowAvx2 : Usb2GreyRowPlain;
    for (int32_t line = 0; line < height; ++line) {
        const int64_t first = SourceLine(region[1], line, fields) * m_RawWidth + m_OffsetX + region[0];
        kernel(destination + line * width * 3, bytes + first * step, width, step);
    }
}

int32_t CZCMSdkLib::ConvertRoiToRgb24(uint8_t* destination, const void* source, int32_t color, int32_t autoWhite)
{
    const int32_t region[4] = {0, 0, m_ActiveWidth - 1, m_ActiveLines - 1};
    return ConvertRoiToRgb24Ex(destination, source, color, autoWhite, region);
}

int32_t CZCMSdkLib::ConvertRoiToRgb24Ex(uint8_t* destination, const void* source, int32_t color,
                                        int32_t autoWhite, const int32_t region[4])
{
    if (CheckRoi(region) != USB2_OK)
        return USB2_ERR_REGION;
    if (!destination || !source)
        return USB2_ERR_NULL_BUFFER;
    if (!color) {
        ConvertGrey(destination, source, region, false);
        return USB2_OK;
    }
    USB2_CONVERT_PARAMS p = ConvertParams(source, destination, region);
    if (autoWhite) {
        m_Transfer16Bit ? EstimateWhiteBalance16(p) : EstimateWhiteBalance8(p);
        // The estimate is stored in the object, so later calls without autoWhite go on using it.
        m_GainRed = p.red;
        m_GainGreen = 1.0;
        m_GainBlue = p.blue;
    }
    // The demosaic leaves green unscaled, so the other gains are taken relative to it: red 1.5
    // with green 2.0 becomes 0.75.
    p.red = m_GainRed / m_GainGreen;
    p.green = 1.0;
    p.blue = m_GainBlue / m_GainGreen;
    m_Transfer16Bit ? DemosaicFor<true>(m_CpuFeatures, p) : DemosaicFor<false>(m_CpuFeatures, p);
    return USB2_OK;
}

// ---- converter boxes -----------------------------------------------------------------------------

int32_t CZCMSdkLib::ConvertToRgb(uint8_t* destination, const void* source, int32_t color, int32_t autoWhite)
{
    const int32_t region[4] = {0, 0, m_ActiveWidth - 1, m_ActiveLines - 1};
    return ConvertRegionToRgb(destination, source, color, autoWhite, region);
}

int64_t CZCMSdkLib::SourceLine(int32_t top, int32_t line, bool fields) const
{
    if (!fields)
        return int64_t(m_OffsetY) + top + line;
    return (line & 1 ? int64_t(m_FieldLines) : 0) + m_FieldOffsetY + top + line / 2;
}

int32_t CZCMSdkLib::ConvertRegionToRgb(uint8_t* destination, const void* source, int32_t color, int32_t,
                                       const int32_t region[4])
{
    // Grey lines come from the two fields; luma-chroma lines as the frame
    // is laid out.
    const bool lumaChroma = color && m_Transfer16Bit;
    // The field choice checked here must match the one the conversion below uses, since it decides
    // which source line is the highest read. Colour asked of an 8-bit transfer falls to the grey
    // path.
    if (CheckRegion(region, lumaChroma ? m_Interlaced != 0 : true) != USB2_OK)
        return USB2_ERR_REGION;
    if (!destination || !source)
        return USB2_ERR_NULL_BUFFER;
    if (lumaChroma)
        ConvertLumaChroma(destination, source, region);
    else
        ConvertGrey(destination, source, region, true);
    return USB2_OK;
}

void CZCMSdkLib::ConvertLumaChroma(uint8_t* destination, const void* source, const int32_t region[4]) const
{
    const int32_t width = region[2] - region[0] + 1;
    const int32_t height = region[3] - region[1] + 1;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    const bool fields = m_Interlaced != 0;
    const auto kernel = (m_CpuFeatures & CPU_AVX2) ? Usb2LumaChromaRowAvx2 : Usb2LumaChromaRowPlain;
    for (int32_t line = 0; line < height; ++line) {
        // The sample index is completed first and then doubled, as each sample is a two-byte word.
        const uint8_t* words = bytes + (SourceLine(region[1], line, fields) * m_RawWidth + m_OffsetX + region[0]) * 2;
        kernel(destination + int64_t(line) * width * 3, words, width, fields);
    }
}
