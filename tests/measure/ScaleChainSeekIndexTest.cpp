// Seeking a calibration by its position: the chain walks from its head and
// stops on the last element when it is shorter; removing what it reached
// removes exactly that calibration.
#include "measure/ScaleParam.h"

#include "platform/WideText.h"

#include <gtest/gtest.h>

namespace {

void Fill(CScaleChain& chain, int count)
{
    for (int i = 0; i < count; ++i) {
        SCALEPARAM scale;
        InitScaleParam(scale);
        scale.Id = i + 1;
        chain.AddCopy(scale);
    }
}

}  // namespace

TEST(ScaleChainSeekIndex, WalksFromTheHeadAndStopsAtTheLast)
{
    CScaleChain empty;
    EXPECT_EQ(empty.SeekIndex(0), 0);
    EXPECT_EQ(empty.m_Current, nullptr);

    CScaleChain chain;
    Fill(chain, 3);
    const struct {
        int32_t index;
        int32_t result;
        int32_t id;  // of the current element afterwards
    } cases[] = {{0, 1, 1}, {2, 1, 3}, {1, 1, 2}, {3, 0, 3}, {50, 0, 3}, {-4, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(chain.SeekIndex(c.index), c.result) << c.index;
        ASSERT_NE(chain.m_Current, nullptr);
        EXPECT_EQ(chain.m_Current->Id, c.id) << c.index;
    }
}

TEST(ScaleChainSeekIndex, RemovesTheCalibrationAtAPosition)
{
    CScaleChain chain;
    Fill(chain, 3);
    ASSERT_EQ(chain.SeekIndex(1), 1);
    EXPECT_EQ(chain.RemoveCurrent(), 1);
    ASSERT_EQ(chain.m_Count, 2);
    EXPECT_EQ(chain.m_Head->Id, 1);
    EXPECT_EQ(chain.m_Tail->Id, 3);
    ASSERT_EQ(chain.SeekIndex(0), 1);
    chain.RemoveCurrent();
    EXPECT_EQ(chain.m_Head->Id, 3);
    EXPECT_EQ(chain.m_Count, 1);
}
