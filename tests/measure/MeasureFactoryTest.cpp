/*
 * The factory turns a kind and three template objects into a new measurement object, and these
 * tests pin down which class and which template belong to each kind. The first test arms the 15
 * kinds from templates with distinct colours and units, then checks the copied style, the fields
 * that start afresh, and cloning. The second follows the text of a text object through a clone
 * that outlives its source.
 */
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
#include "measure/MeasureFactory.h"

#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

CMeasureBase Style(COLORREF pen, int32_t unit)
{
    CMeasureBase style;
    style.m_PenColor = pen;
    style.m_PenWidth = 3;
    style.m_TextColor = pen + 1;
    style.m_Unit = unit;
    style.m_Decimals = 4;
    style.m_XPerPixel = 0.25;
    style.m_YPerPixel = 0.5;
    style.m_Font = DefaultLabelFont();
    style.m_Font.lfHeight = 21;
    // Id, camera and point array are set to values that must not carry over: an armed object shows
    // id 0, camera 0 and ten slots per array.
    style.m_Id = 99;
    style.m_CameraIndex = 1;
    style.m_Points.Grow(3);
    return style;
}

}  // namespace

TEST(MeasureFactory, ArmsTheKindsClassWithItsTemplate)
{
    // Pen colour and unit differ between the three templates, so a kind armed from the wrong one
    // is noticed.
    const CMeasureBase measure = Style(0x0000FF, MU_MILLIMETRE), cross = Style(0x00FFFF, MU_CENTIMETRE),
                       counter = Style(0x00FF00, MU_METRE);
    const MEASURESTYLES styles = {&measure, &cross, &counter};
    const struct {
        MEASUREKIND kind;
        // A std::type_info cannot be copied, so the table holds a reference; the objects behind
        // typeid last until the program ends.
        const std::type_info& type;
        const CMeasureBase& style;
    } cases[] = {
        {MK_LINE, typeid(CLengthLine), measure},           {MK_CIRCLE, typeid(CLengthCircle), measure},
        {MK_VERTICAL, typeid(CLengthVertical), measure},   {MK_CONTLINE, typeid(CLengthCONTLine), measure},
        {MK_TWOCIRCLE, typeid(CLengthTwoCircle), measure}, {MK_AREALINE, typeid(CAreaLine), measure},
        {MK_AREACIRCLE, typeid(CLengthCircle), measure},   {MK_AREARECT, typeid(CAreaRect), measure},
        {MK_AREARHOMBUS, typeid(CAreaRhombus), measure},   {MK_ANGLETRIGONE, typeid(CAngleTrigone), measure},
        {MK_ANGLETWOLINE, typeid(CAngleTwoLine), measure}, {MK_CROSSLINE, typeid(CDrawCrossLine), cross},
        {MK_SCALE, typeid(CDrawScale), measure},           {MK_TEXT, typeid(CDrawText), measure},
        {MK_COUNTPOINTS, typeid(CCountPoints), counter},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CMeasureBase> object(ArmMeasureObject(c.kind, styles));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(typeid(*object), c.type) << c.kind;
        // MK_CIRCLE and MK_AREACIRCLE share CLengthCircle, so the kind is what tells these two
        // apart.
        EXPECT_EQ(object->m_Kind, c.kind);
        EXPECT_EQ(object->m_Id, 0u);  // being created
        EXPECT_EQ(object->m_CameraIndex, 0);
        EXPECT_EQ(object->m_PenColor, c.style.m_PenColor) << c.kind;
        EXPECT_EQ(object->m_TextColor, c.style.m_TextColor);
        EXPECT_EQ(object->m_PenWidth, 3);
        EXPECT_EQ(object->m_Unit, c.style.m_Unit);
        EXPECT_EQ(object->m_Decimals, 4);
        EXPECT_EQ(object->m_XPerPixel, 0.25);
        EXPECT_EQ(object->m_YPerPixel, 0.5);
        EXPECT_EQ(object->m_Font.lfHeight, 21);
        for (int32_t count : {object->m_Points.Count(), object->m_Points2.Count(), object->m_Results.Count(),
                              object->m_Selected.Count(), object->m_Rows.Count(), object->m_PointInts.Count()})
            EXPECT_EQ(count, 10) << c.kind;

        std::unique_ptr<CMeasureBase> copy(object->Clone());
        EXPECT_EQ(typeid(*copy), c.type);
        // The clone needs point storage of its own, or moving a point in one object would move it
        // in the other.
        EXPECT_NE(copy->m_Points.Data(), object->m_Points.Data());
    }
    // The first value below the range, the first above it, and one far outside.
    for (const MEASUREKIND kind : {-1, 15, 1000})
        EXPECT_EQ(ArmMeasureObject(kind, styles), nullptr) << kind;
    std::unique_ptr<CMeasureBase> bare(ArmMeasureObject(MK_LINE, {nullptr, nullptr, nullptr}));
    ASSERT_NE(bare, nullptr);  // no template: a plain object of the kind
    EXPECT_EQ(bare->m_Points.Count(), 0);
}

TEST(MeasureFactory, TextObjectsCopyTheirText)
{
    std::unique_ptr<CMeasureBase> object(CreateMeasureObject(MK_TEXT));
    // The cast relies on MK_TEXT producing a CDrawText, which the test above checks.
    auto* text = static_cast<CDrawText*>(object.get());
    CopyText(text->m_Text, u"line one\r\nline two");
    std::unique_ptr<CMeasureBase> copy(object->Clone());
    // The source goes first, so a clone that merely pointed at its text would be caught.
    object.reset();
    EXPECT_EQ(TextView(static_cast<CDrawText*>(copy.get())->m_Text), u"line one\r\nline two");
    static_assert(sizeof(CDrawText::m_Text) == 1024 * sizeof(char16_t));
}
