/*
 * Checks CFusionLaplace against pyramids worked out by hand with the same CFilter steps. An added
 * image is split into a linked list of levels, finest first: each but the last holds the detail
 * lost by one halving, and the last holds the small low-pass image. Further images are merged
 * sample by sample, with the stronger detail kept and the low pass summed. GetResult takes the
 * mean of that sum and collapses the levels into a plane. Expected levels repeat the engine's
 * float operations, so they are compared exactly.
 */
#include "imaging/fusion/FusionLaplace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FusionTestUtil.h"

using namespace FUSION;
using FusionTest::TexturePlane;

namespace {

// Lists the levels finest first by following m_Next; an empty pyramid gives an empty list. The
// pointers lead into the engine's own nodes, so the engine must outlive the list.
std::vector<const CPlane*> Nodes(const CFusionLaplace& engine)
{
    std::vector<const CPlane*> nodes;
    for (const CFusionLaplace::CPyramid* node = engine.GetPyramid().Get(); node; node = node->m_Next.get())
        nodes.push_back(&node->m_Plane);
    return nodes;
}

// Builds an engine with the default filter kind and adds the images in order. The planes must
// share one size, because an engine refuses an image of another size.
CRef<CFusionLaplace> LaplaceEngineWith(const std::vector<CPlane>& images)
{
    CRef<CFusionLaplace> engine = new CFusionLaplace;
    engine->Init();
    for (const CPlane& image : images)
        EXPECT_EQ(engine->AddImage(image), 0);
    return engine;
}

}  // namespace

TEST(FusionLaplaceTest, PyramidShapes)
{
    struct Case {
        int32_t width, height;
        std::vector<std::pair<int32_t, int32_t>> nodes;
    };
    // A plane is halved while both sides are even and at least 16, and each halving adds a node.
    // So 64 x 32 gives 32 x 16 and 16 x 8 and stops there, while 128 x 8 is too low to be halved
    // at all.
    const Case cases[] = {
        {16, 16, {{16, 16}, {8, 8}}},
        {128, 8, {{128, 8}}},
        {2048, 16, {{2048, 16}, {1024, 8}}},
        {64, 32, {{64, 32}, {32, 16}, {16, 8}}},
    };
    for (const Case& c : cases) {
        const auto engine = LaplaceEngineWith({CPlane(c.width, c.height)});
        const auto nodes = Nodes(*engine);
        ASSERT_EQ(nodes.size(), c.nodes.size()) << c.width << "x" << c.height;
        for (size_t k = 0; k < nodes.size(); ++k) {
            EXPECT_EQ(nodes[k]->Width(), c.nodes[k].first);
            EXPECT_EQ(nodes[k]->Height(), c.nodes[k].second);
            EXPECT_TRUE(nodes[k]->CoversBuffer());
        }
        // Every level but the finest points back to its finer neighbour.
        const CFusionLaplace::CPyramid* finest = engine->GetPyramid().Get();
        EXPECT_EQ(finest->m_Prev, nullptr);
        // The 128 x 8 pyramid has a single node and no neighbour to check.
        if (finest->m_Next) {
            EXPECT_EQ(finest->m_Next->m_Prev, finest);
        }
    }
}

TEST(FusionLaplaceTest, LevelsHoldDetailAndTheLastTheReducedImage)
{
    const CPlane image = TexturePlane(32, 32);
    const auto engine = LaplaceEngineWith({image});
    const auto nodes = Nodes(*engine);
    ASSERT_EQ(nodes.size(), 3u);

    // G0 = image, G1 = Reduce(G0), G2 = Reduce(G1); node k = Gk - Expand(Reduce(Gk)).
    CFilter filter;
    const float* h = CFusionLaplace::FiveTaps;
    CPlane g = image.Copy();
    for (size_t k = 0; k < 2; ++k) {
        const CPlane work = g.Copy();
        // Reduce works in place and leaves the halved image in the top left quarter of the plane.
        filter.Reduce(work, h, h, 5);
        // The quarter is copied before Expand overwrites the same plane with the enlarged image.
        // In the first round it is the 16 x 16 corner of 32 x 32.
        const CPlane next = work.Window(0, 0, g.Width() / 2, g.Height() / 2).Copy();
        filter.Expand(work, h, h, 5);
        const CPlane detail = g.Copy();
        // This changes the samples although detail is const: const covers the plane object and not
        // the buffer it refers to.
        detail.Subtract(work);
        EXPECT_TRUE(FusionTest::SameSamples(*nodes[k], detail)) << k;
        g = next;
    }
    EXPECT_TRUE(FusionTest::SameSamples(*nodes[2], g));
}

TEST(FusionLaplaceTest, DetailGoesToTheStrongerImageAndTheLowPassIsSummed)
{
    const CPlane a = TexturePlane(64, 32, 1);
    const CPlane b = TexturePlane(64, 32, 2);
    const auto fused = LaplaceEngineWith({a, b});
    const auto onlyA = LaplaceEngineWith({a});
    const auto onlyB = LaplaceEngineWith({b});
    const auto f = Nodes(*fused), na = Nodes(*onlyA), nb = Nodes(*onlyB);
    ASSERT_EQ(f.size(), 3u);
    int32_t fromB = 0;
    for (size_t k = 0; k < f.size(); ++k)
        for (int32_t y = 0; y < f[k]->Height(); ++y)
            for (int32_t x = 0; x < f[k]->Width(); ++x) {
                const float va = na[k]->At(x, y), vb = nb[k]->At(x, y);
                if (k + 1 == f.size()) {
                    // The engine keeps the plain sum here; the division by the image count waits
                    // until the result is collapsed.
                    EXPECT_EQ(f[k]->At(x, y), va + vb);
                } else {
                    // The comparison is strict, so a tie keeps the earlier image's sample: -3
                    // stays against 2 and also against 3.
                    EXPECT_EQ(f[k]->At(x, y), std::fabs(vb) > std::fabs(va) ? vb : va);
                    fromB += std::fabs(vb) > std::fabs(va);
                }
            }
    // Makes sure that the second image won somewhere, as an engine that ignores later detail could
    // otherwise pass.
    EXPECT_GT(fromB, 0);
}

// A series longer than two: every image after the second is built in the
// levels the one before it left, and the result is collapsed in the working
// plane the last image left.
TEST(FusionLaplaceTest, LongerSeriesKeepTheStrongestDetailAndCollapseTheMeanLowPass)
{
    const std::vector<CPlane> images = {TexturePlane(64, 32, 1), TexturePlane(64, 32, 2), TexturePlane(64, 32, 3),
                                        TexturePlane(64, 32, 4)};
    const auto fused = LaplaceEngineWith(images);
    const auto f = Nodes(*fused);
    std::vector<CPlane> expected;
    for (const CPlane& image : images) {
        const auto single = LaplaceEngineWith({image});
        const auto nodes = Nodes(*single);
        ASSERT_EQ(nodes.size(), f.size());
        for (size_t k = 0; k < nodes.size(); ++k) {
            // True just for the first image, whose levels start the expectation. From the second
            // image on, all three levels exist and are merged below.
            if (expected.size() < nodes.size()) {
                // Copied, because the single-image engine and its nodes are gone after this round.
                expected.push_back(nodes[k]->Copy());
                continue;
            }
            for (int32_t y = 0; y < nodes[k]->Height(); ++y)
                for (int32_t x = 0; x < nodes[k]->Width(); ++x) {
                    float& e = expected[k].At(x, y);
                    const float v = nodes[k]->At(x, y);
                    // The last level adds up, while the others take the sample of larger magnitude
                    // with its sign.
                    e = k + 1 == nodes.size() ? e + v : std::fabs(v) > std::fabs(e) ? v : e;
                }
        }
    }
    for (size_t k = 0; k < f.size(); ++k)
        EXPECT_TRUE(FusionTest::SameSamples(*f[k], expected[k])) << k;

    // Collapsed by hand into a new plane from the mean low pass.
    const CPlane& low = expected.back();
    // This must follow the comparison above, which needs the sum. Writing through low changes the
    // last expected level itself.
    for (int32_t y = 0; y < low.Height(); ++y)
        for (int32_t x = 0; x < low.Width(); ++x)
            low.At(x, y) /= float(images.size());
    const CPlane collapsed(64, 32);
    // The 16 x 8 low pass starts in the top left corner, where Expand looks for its input.
    collapsed.Window(0, 0, low.Width(), low.Height()).CopyFrom(low);
    CFilter filter;
    const float* h = CFusionLaplace::FiveTaps;
    // The test k-- > 0 counts an unsigned index down to 0 without wrapping. Here k is 1 and then
    // 0, with windows of 32 x 16 and 64 x 32. Windows share the buffer, so each Expand finds the
    // previous round's output in its corner.
    for (size_t k = expected.size() - 1; k-- > 0;) {
        const CPlane window = collapsed.Window(0, 0, expected[k].Width(), expected[k].Height());
        filter.Expand(window, h, h, 5);
        window.Add(expected[k]);
    }
    CPlane result;
    ASSERT_EQ(fused->GetResult(result), 0);
    EXPECT_TRUE(FusionTest::SameSamples(result, collapsed));
}

TEST(FusionLaplaceTest, FilterKinds)
{
    const CPlane image = TexturePlane(32, 32);
    // The three-tap table also reconstructs a single image.
    CRef<CFusionLaplace> three = new CFusionLaplace;
    three->Init();
    three->SetFilterKind(0);
    ASSERT_EQ(three->AddImage(image), 0);
    CPlane out;
    ASSERT_EQ(three->GetResult(out), 0);
    EXPECT_LT(FusionTest::MaxDifference(out, image), 1e-3f);

    // Any other kind fails: building with 4, which AddImage reports as 4,
    // and collapsing with 4.
    CRef<CFusionLaplace> unknown = new CFusionLaplace;
    unknown->Init();
    unknown->SetFilterKind(2);
    EXPECT_EQ(unknown->AddImage(image), FUSION_FAILED);
    EXPECT_EQ(unknown->GetImageCount(), 0);
    // Built with the default kind and switched afterwards, so that the refusal comes from
    // collapsing and not from building.
    const auto engine = LaplaceEngineWith({image});
    engine->SetFilterKind(7);
    EXPECT_EQ(engine->GetResult(out), FUSION_FAILED);
}

TEST(FusionLaplaceTest, CloneCopiesTheNodesFromTheNth)
{
    const auto engine = LaplaceEngineWith({TexturePlane(64, 64)});
    // This is not the default kind, so finding it in the clone shows that the setting is carried
    // over.
    engine->SetFilterKind(0);
    const auto source = Nodes(*engine);
    // Levels count from 1, and 0 means the same as 1. A 64 x 64 plane has four levels, so these
    // values of n leave 4, 4, 3, 1 and 0 nodes.
    for (int32_t n : {0, 1, 2, 4, 5}) {
        CRef<CFusion> clone = engine->Clone(n);
        const auto& copy = dynamic_cast<const CFusionLaplace&>(*clone);
        EXPECT_EQ(copy.GetFilterKind(), 0);
        const auto nodes = Nodes(copy);
        const size_t skip = size_t(std::max(n, 1) - 1);
        ASSERT_EQ(nodes.size(), source.size() - std::min(skip, source.size())) << n;
        for (size_t k = 0; k < nodes.size(); ++k) {
            EXPECT_FALSE(nodes[k]->SharesBufferWith(*source[k + skip]));
            EXPECT_TRUE(FusionTest::SameSamples(*nodes[k], *source[k + skip]));
        }
        if (!nodes.empty()) {
            // The first copied node is the finest of the clone even when it comes from the middle
            // of the source, so it must not point back into the old list.
            EXPECT_EQ(copy.GetPyramid()->m_Prev, nullptr);
        }
    }
}
