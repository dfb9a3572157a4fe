// The fusion engines on a band pool: every method, at every thread count,
// for odd and tiny sizes, colour and grey, gives the bytes that the calling
// thread alone gives. The engines have no vector kernels; the plain ones
// are what runs in every band.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FusionTestUtil.h"
#include "imaging/BandPool.h"
#include "imaging/fusion/FusionImage.h"

using FusionTest::Image;

namespace {

struct SERIESCASE {
    int32_t width, height;
    int32_t pixelBytes;
    bool grey;
};

// Two frames of one scene, each sharp in another half of its columns.
std::vector<Image> FocusSeries(const SERIESCASE& c)
{
    Image scene = FusionTest::TextureImage(c.width, c.height, c.pixelBytes);
    if (c.grey)
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                scene.Pixel(x, y)[0] = scene.Pixel(x, y)[1] = scene.Pixel(x, y)[2];
    std::vector<Image> series;
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t sharpFrom = i * c.width / 2, sharpTo = (i + 1) * c.width / 2;
        Image frame = FusionTest::Blur(scene, 0, sharpFrom, 1, 1);
        series.push_back(FusionTest::Blur(frame, sharpTo, c.width, 1, 1));
    }
    return series;
}

Image FuseOn(CBandPool* pool, FUSIONMETHOD method, const std::vector<Image>& series)
{
    const Image& first = series.front();
    CFusionImage fusion(method);
    fusion.SetPool(pool);
    EXPECT_TRUE(fusion.SetSize(first.width, first.height));
    for (const Image& image : series)
        EXPECT_EQ(fusion.AddImage(first.pixelBytes * 8, image.bytes.data()), 0);
    Image out(first.width, first.height, first.pixelBytes);
    fusion.GetResult(first.pixelBytes * 8, out.bytes.data());
    return out;
}

}  // namespace

TEST(FusionBands, EveryThreadCountGivesTheBytesOfOneThread)
{
    const SERIESCASE cases[] = {{1001, 703, 3, false}, {17, 9, 3, false}, {333, 250, 4, true}, {17, 9, 4, true}};
    const FUSIONMETHOD methods[] = {FUSIONMETHOD_LAPLACE, FUSIONMETHOD_DWT, FUSIONMETHOD_CDWT};
    CBandPool pools[] = {CBandPool(1), CBandPool(2), CBandPool(7)};
    for (const SERIESCASE& c : cases) {
        const std::vector<Image> series = FocusSeries(c);
        for (FUSIONMETHOD method : methods) {
            const Image alone = FuseOn(nullptr, method, series);
            for (CBandPool& pool : pools) {
                const Image banded = FuseOn(&pool, method, series);
                EXPECT_TRUE(banded.bytes == alone.bytes)
                    << c.width << "x" << c.height << " bytes " << c.pixelBytes << " method " << method << " threads "
                    << pool.Helpers() + 1;
            }
        }
    }
}
