// The text filter base: the default answers that a filter inherits.
#include "Zub/zublib/core/ZubAmendedStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextFilter.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace
{

// Only the abstract operations, doing nothing.
class MinimalFilter : public ZubTextFilter
{
public:
    void apply_restart_state(std::uint64_t, const SRestartState&) override {}
    void reset_filtering_state(std::uint64_t) override {}
    int get_next_packet(ZubDescStr&, ZubDescStr&, std::uint64_t*, std::uint64_t*, bool*, bool*,
                        bool*) override
    {
        // 1 is the answer for the end of the text, so a caller that loops while it gets 0 stops at
        // the first call; no output, position or flag is written.
        return 1;
    }
    void set_end_of_file() override {}
};

TEST(TextFilterTest, BaseOperationsAnswerTheirDefaults)
{
    MinimalFilter filter;
    EXPECT_FALSE(filter.is_reordering());
    EXPECT_FALSE(filter.is_identity());
    EXPECT_FALSE(filter.is_editor_friend());
    EXPECT_FALSE(filter.is_restart_friendly());

    ZubAmendedStr text(vindle_test::utf8("a  b"));
    // The state is set before the call, so the default answer is tested with a caller that already
    // holds one. The code 1091 must come with the text left as it was, double blank included.
    ZubSmartPtr<ZubTextFilter::SAmendingState> state(new ZubTextFilter::SAmendingState());
    EXPECT_EQ(filter.filter(text, state), 1091);
    EXPECT_EQ(vindle_test::utf8_of(text.materialise()), "a  b");

    // Distinct non-zero values: a base operation that cleared or set its outputs before answering
    // 1091 would show up in the checks below.
    std::uint64_t start = 7, end = 8;
    std::int64_t difference = 9;
    ZubDescStr replacement = vindle_test::utf8("r");
    ZubDescStr input = vindle_test::utf8("in");
    EXPECT_EQ(filter.get_next_edition_operation(start, end, replacement, input, difference), 1091);
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(end, 8u);
    EXPECT_EQ(difference, 9);
}

} // namespace
