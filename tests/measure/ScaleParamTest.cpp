/*
 * Checks how a calibration turns a known length and two pixel positions into a length per pixel,
 * and that a chain stores copies which can be walked from first to last.
 */
#include "measure/ScaleParam.h"

#include "platform/WideText.h"

#include <gtest/gtest.h>

TEST(ScaleParam, LengthPerPixel)
{
    SCALEPARAM scale;
    InitDefaultScaleParam(scale);
    EXPECT_EQ(std::u16string(TextView(scale.Name)), u"Default");
    EXPECT_EQ(scale.Scale.Save, 0);
    EXPECT_EQ(ScaleXPerPixel(scale), 0.5);
    EXPECT_EQ(ScaleYPerPixel(scale), 0.5);

    // The length is divided by the absolute sum of a and b: 10 / |50 + 150| = 0.05. The last sum
    // exceeds int32_t.
    const struct {
        int32_t a, b;
        double length, perPixel;
    } cases[] = {
        {50, 150, 10.0, 0.05},
        {-150, -50, 10.0, 0.05},  // the sum is taken without its sign
        {100, -100, 7.0, 7.0},    // a sum of 0 divides by 1
        {INT32_MAX, INT32_MAX, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        scale.x = scale.y = c.length;
        scale.Size = {c.a, c.a, c.b, c.b};
        EXPECT_DOUBLE_EQ(ScaleXPerPixel(scale), c.perPixel);
        EXPECT_DOUBLE_EQ(ScaleYPerPixel(scale), c.perPixel);
    }
}

TEST(ScaleParam, ChainOfCopies)
{
    CScaleChain chain;
    SCALEPARAM scale;
    InitScaleParam(scale);
    EXPECT_EQ(scale.Scale.Save, 1);
    for (int i = 0; i < 3; ++i) {
        scale.Id = NewScaleId(chain.m_Count);
        // The low 16 bits of an id carry the count passed in.
        EXPECT_EQ(scale.Id & 0xFFFF, i);
        scale.x = i;
        chain.AddCopy(scale);
    }
    ASSERT_EQ(chain.m_Count, 3);
    EXPECT_NE(chain.m_Current, &scale);
    EXPECT_EQ(chain.MoveFirst()->x, 0.0);
    EXPECT_EQ(chain.MoveNext()->x, 1.0);
    EXPECT_EQ(chain.MoveNext()->x, 2.0);
    // Running off the end returns null but leaves m_Current on the last element.
    EXPECT_EQ(chain.MoveNext(), nullptr);
    EXPECT_EQ(chain.m_Current->x, 2.0);
}
