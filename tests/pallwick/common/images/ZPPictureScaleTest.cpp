// Normal-quality scaling against a python3 model of the toolkit's rule.
#include "tests/pallwick/common/images/ImageFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vindle_test;

namespace
{
// A picture of the RGB bytes followed by the alpha plane.
ZPPicture picture_of(const std::string& bytes, int width, int height)
{
    // One product is shared by both cuts: the colour bytes fill the first 3 * n positions and the
    // alpha plane the next n. A 3x2 picture has n = 6, so 18 colour bytes and 6 alpha bytes, 24 in
    // total. The cast widens the width before the multiplication.
    const std::size_t n = std::size_t(width) * height;
    return make_picture(width, height, bytes.substr(0, 3 * n), bytes.substr(3 * n, n));
}
} // namespace

TEST(ZPPictureScaleTest, NormalQualityPicksTheModelsSourcePixels)
{
    TempDir dir;
    // The script fills the directory with numbered .src and .want files and prints five numbers
    // per case: index, source size, target size. The directory must outlive the loop that reads
    // them.
    std::istringstream cases(run("/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/data/images/scale_model.py "
                                 + dir.path));
    int count = 0;
    for (int i, W, H, w, h; cases >> i >> W >> H >> w >> h; ++count) {
        SCOPED_TRACE(testing::Message() << W << "x" << H << " to " << w << "x" << h);
        const std::string base = dir.path + "/" + std::to_string(i);
        const ZPPicture source = picture_of(read_file(base + ".src"), W, H);
        const ZPPicture scaled = source.scaled(w, h);
        ASSERT_TRUE(scaled.is_ok());
        ASSERT_EQ(w, scaled.width());
        ASSERT_EQ(h, scaled.height());
        ASSERT_NE(nullptr, scaled.alpha());
        const std::size_t n = std::size_t(w) * h;
        const std::string got = std::string(reinterpret_cast<const char*>(scaled.rgb()), 3 * n)
                                + std::string(reinterpret_cast<const char*>(scaled.alpha()), n);
        EXPECT_TRUE(read_file(base + ".want") == got);
        // Scaling to the unchanged size hands back the same buffer; a change in either dimension
        // must give a new one.
        EXPECT_EQ(W == w && H == h, scaled.shares_buffer_with(source));
    }
    // Without this count a script that printed nothing would skip the loop and the test would
    // pass.
    EXPECT_EQ(13, count);
}

TEST(ZPPictureScaleTest, InvalidInputsGiveAnInvalidPicture)
{
    const ZPPicture source = picture_of(std::string(4 * 6, 'x'), 3, 2);
    EXPECT_FALSE(source.scaled(0, 2).is_ok());
    EXPECT_FALSE(source.scaled(3, -1).is_ok());
    EXPECT_FALSE(ZPPicture().scaled(3, 2).is_ok());
    EXPECT_EQ(0, ZPPicture().width());
    EXPECT_EQ(nullptr, ZPPicture().rgb());
    // A copy shares the buffer; scaling makes a buffer of its own.
    const ZPPicture copy = source;
    EXPECT_TRUE(copy.shares_buffer_with(source));
    EXPECT_FALSE(source.scaled(6, 4).shares_buffer_with(source));
}
