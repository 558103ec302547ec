// The image document against ImageMagick: on seeded pairs in the five formats, with the
// default options, couple 2 is identical exactly where `compare -metric AE` counts no
// differing pixel, and its different count is ImageMagick's.
#include "tests/pallwick/vindle/src/imagedocument/ImageDocumentFixture.h"

#include <sstream>

#include <unistd.h>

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

// Documents compare pictures without a display and never start the GUI toolkit: the
// comparison above runs again in a child under the guard that aborts at GTK's start.
TEST(ImageDocumentsHeadless, CompareWithoutTheToolkit)
{
    TempDir scratch;
    const std::string out = scratch.path + "/out", err = scratch.path + "/err";
    int status = -1;
    run_command("env -u DISPLAY -u WAYLAND_DISPLAY G_DEBUG=fatal-criticals "
                "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" VINDLE_NO_GTK_INIT_PATH
                " /proc/" + std::to_string(getpid()) +
                    "/exe --gtest_filter=ImageDocuments.AgreesWithImageMagickCompare >" + out +
                    " 2>" + err,
                &status);
    EXPECT_EQ(0, status) << read_file(out) << read_file(err);
    EXPECT_NE(std::string::npos, read_file(out).find("[  PASSED  ] 1 test")) << read_file(out);
    EXPECT_EQ(std::string::npos, read_file(err).find("GTK initialisation")) << read_file(err);
}
