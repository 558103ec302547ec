// The image document against ImageMagick: on seeded pairs in the five formats, with the
// default options, couple 2 is identical exactly where `compare -metric AE` counts no
// differing pixel, and its different count is ImageMagick's.
#include "tests/pallwick/vindle/src/imagedocument/ImageDocumentFixture.h"

#include <sstream>

using namespace vindle_test;

TEST_F(ImageDocuments, AgreesWithImageMagickCompare)
{
    std::istringstream pairs(run_pictures_script("pairs " + dir.path));
    int count = 0;
    int identical = 0;
    for (std::string a, b; pairs >> a >> b; ++count)
    {
        SCOPED_TRACE(a);
        const std::string printed =
            run_command("/usr/bin/compare -metric AE " + a + " " + b + " null: 2>&1");
        const std::int64_t ae = std::stoll(printed);
        auto document = open(gui_type_diff2, {a, b});
        ASSERT_EQ(0, document->load(nullptr).code());
        ZubDescriptiveError error;
        document->get_side_load_error(1, error);
        ASSERT_EQ(0, error.code());
        EXPECT_EQ(ae == 0 ? 1 : 0, document->get_couple_state(2)) << printed;
        EXPECT_EQ(ae, document->get_image_infos().couples[2].result.different_pixels);
        ZPVindleDocument::SComparisonSummary summary;
        ASSERT_EQ(0, document->get_comparison_summary(summary, nullptr).code());
        EXPECT_EQ(ae, member(summary, 24003));
        identical += ae == 0;
    }
    EXPECT_EQ(20, count);
    EXPECT_EQ(5, identical);
}
