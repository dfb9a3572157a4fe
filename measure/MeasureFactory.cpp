/*
 * Makes measurement objects from their kind code through a table of maker functions, and styles
 * new ones from a template. ArmMeasureObject builds on CreateMeasureObject, so both refuse the
 * same codes.
 */
#include "measure/MeasureFactory.h"

#include "measure/AngleTrigone.h"
#include "measure/AngleTwoLine.h"
#include "measure/AreaLine.h"
#include "measure/AreaRect.h"
#include "measure/AreaRhombus.h"
#include "measure/CountPoints.h"
#include "measure/DrawCrossLine.h"
#include "measure/DrawScale.h"
#include "measure/DrawText.h"
#include "measure/LengthCONTLine.h"
#include "measure/LengthCircle.h"
#include "measure/LengthLine.h"
#include "measure/LengthTwoCircle.h"
#include "measure/LengthVertical.h"

namespace {

// Gives every class a function of the same signature, so that they fit in one table.
template <class T>
CMeasureBase* Make()
{
    return new T;
}

using MAKEFUNC = CMeasureBase* (*)();
// Indexed by kind code.
constexpr MAKEFUNC kMakers[] = {
    Make<CLengthLine>,     Make<CLengthCircle>, Make<CLengthVertical>, Make<CLengthCONTLine>,
    Make<CLengthTwoCircle>, Make<CAreaLine>,     Make<CLengthCircle>,   Make<CAreaRect>,
    Make<CAreaRhombus>,    Make<CAngleTrigone>, Make<CAngleTwoLine>,   Make<CDrawCrossLine>,
    Make<CDrawScale>,      Make<CDrawText>,     Make<CCountPoints>,
};
// Checks only the number of makers; their order must be kept in step with the kind codes by hand.
static_assert(sizeof kMakers / sizeof kMakers[0] == MK_COUNTPOINTS + 1);

}  // namespace

CMeasureBase* CreateMeasureObject(MEASUREKIND kind)
{
    if (kind < MK_LINE || kind > MK_COUNTPOINTS)
        return nullptr;
    CMeasureBase* object = kMakers[kind]();
    // Two kinds share a class, so the class alone cannot tell the kind.
    object->m_Kind = kind;
    return object;
}

CMeasureBase* ArmMeasureObject(MEASUREKIND kind, const MEASURESTYLES& styles)
{
    CMeasureBase* object = CreateMeasureObject(kind);
    if (!object)
        return nullptr;
    const CMeasureBase* style = kind == MK_CROSSLINE    ? styles.crossLine
                                : kind == MK_COUNTPOINTS ? styles.counter
                                                         : styles.measure;
    // Without a template the object keeps the style it was made with.
    if (style)
        object->CopyStyle(*style);
    return object;
}
