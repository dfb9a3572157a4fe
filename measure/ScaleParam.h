#pragma once
// One calibration: a named reference cross that says how long the
// horizontal and the vertical reference line are in a unit, with the scale
// bar drawn for it. The calibrations live in theApp's m_ScaleChain.
#include "measure/MeasureTypes.h"
#include "measure/TChain.h"
#include "platform/WinTypes.h"

#include <cstdint>

// The scale bar of a calibration.
struct SCALEBAR {
    int32_t Type;        // 0 X bar, 1 X and Y bars
    POINT Pos;           // where the bar is drawn
    DPOINT Size;         // length of the horizontal and vertical bar, in the unit
    COLORREF Color;
    int32_t Width;       // pen width
    int32_t Save;        // 1: drawn into saved images
    COLORREF TextColor;
    LOGFONTW Font;
};

struct SCALEPARAM {
    int32_t Id;
    SCALEPARAM* Prev;
    SCALEPARAM* Next;
    char16_t Name[64];
    double x;            // length that the horizontal reference line stands for
    double y;            // length that the vertical reference line stands for
    MEASUREUNIT Unit;
    int32_t Da;          // decimals of results
    POINT Pos;           // centre of the reference cross, image pixels
    RECT Size;           // reach of the reference lines: left, top, right, bottom
    SCALEBAR Scale;
    POINT Grab;          // offset of a bar being dragged; not stored
};

inline SCALEPARAM*& ChainPrev(SCALEPARAM& scale) { return scale.Prev; }
inline SCALEPARAM*& ChainNext(SCALEPARAM& scale) { return scale.Next; }
inline uint32_t ChainId(const SCALEPARAM& scale) { return uint32_t(scale.Id); }
inline SCALEPARAM* ChainCopy(const SCALEPARAM& scale) { return new SCALEPARAM(scale); }

using CScaleChain = CTChain<SCALEPARAM>;

// The values a stored calibration takes for keys that are missing: empty
// name, lengths 100, unit micrometre, one decimal, centre (100, 100), reaches
// 100, X bar at (150, 150) of 100 x 100 in green, width 1, drawn into saved
// images, red text in the default label font. Links and id are cleared.
void InitScaleParam(SCALEPARAM& scale);
// The calibration made when none is stored: as InitScaleParam, named
// "Default", and its bar not drawn into saved images.
void InitDefaultScaleParam(SCALEPARAM& scale);
// The id of a calibration made for a chain that holds count calibrations:
// count plus a pseudo-random number shifted left by 16 bits.
int32_t NewScaleId(int32_t count);
// Length per pixel in X: x / |left + right|, and in Y: y / |top + bottom|.
// A reach that adds up to 0 divides by 1.
double ScaleXPerPixel(const SCALEPARAM& scale);
double ScaleYPerPixel(const SCALEPARAM& scale);
// Makes the calibration in use current: the first one, then forward select
// times, stopping at the last. Returns it, or null for an empty chain.
SCALEPARAM* SelectScale(CScaleChain& chain, int32_t select);
