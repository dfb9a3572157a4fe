/*
 * Fills in calibrations, derives length per pixel from their reference lines and finds the
 * selected one in a chain. The default calibration builds on the general initial values, and both
 * axes share one divisor rule.
 */
#include "measure/ScaleParam.h"

#include "platform/WideText.h"

#include <cstdlib>

namespace {

// The integer sum of two reaches, taken without sign and never 0.
double ReachDivisor(int32_t a, int32_t b)
{
    // Adds in 64 bits so that two large reaches cannot overflow. Reaches of 100 and 100 with a
    // length of 100 give 0.5 per pixel.
    const int64_t sum = int64_t(a) + int64_t(b);
    return sum == 0 ? 1.0 : double(sum < 0 ? -sum : sum);
}

}  // namespace

void InitScaleParam(SCALEPARAM& scale)
{
    scale = SCALEPARAM{};
    scale.x = 100.0;
    scale.y = 100.0;
    scale.Unit = MU_MICROMETRE;
    scale.Da = 1;
    scale.Pos = {100, 100};
    scale.Size = {100, 100, 100, 100};
    scale.Scale.Type = 0;
    scale.Scale.Pos = {150, 150};
    scale.Scale.Size = {100.0, 100.0};
    scale.Scale.Color = RGB(0, 255, 0);
    scale.Scale.Width = 1;
    scale.Scale.Save = 1;
    scale.Scale.TextColor = RGB(255, 0, 0);
    scale.Scale.Font = DefaultLabelFont();
}

void InitDefaultScaleParam(SCALEPARAM& scale)
{
    InitScaleParam(scale);
    CopyText(scale.Name, u"Default");
    scale.Scale.Save = 0;
}

int32_t NewScaleId(int32_t count)
{
    // Unsigned arithmetic lets the shift and the sum wrap without signed overflow; the id can come
    // out negative.
    return int32_t(uint32_t(count) + (uint32_t(std::rand()) << 16));
}

double ScaleXPerPixel(const SCALEPARAM& scale)
{
    return scale.x / ReachDivisor(scale.Size.left, scale.Size.right);
}

double ScaleYPerPixel(const SCALEPARAM& scale)
{
    return scale.y / ReachDivisor(scale.Size.top, scale.Size.bottom);
}

SCALEPARAM* SelectScale(CScaleChain& chain, int32_t select)
{
    if (!chain.MoveFirst())
        return nullptr;
    // A select of 0 or below stays on the first calibration.
    for (int32_t k = 0; k < select; ++k)
        if (!chain.MoveNext())
            break;
    return chain.m_Current;
}
