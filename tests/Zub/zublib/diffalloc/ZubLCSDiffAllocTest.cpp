// The line comparison when an allocation fails: this executable replaces the nothrow
// operator new (through which the combs allocate) so that exactly the k-th such
// allocation fails, for every k of a comparison. Each failure must come back as 1024 with
// the context of its step, never as a crash, and the output list must keep its content
// unless the script was being written. The fixed arrays allocate with malloc and are not
// reached by this seam ("in ZubLCSDiff::discard_unrelevant_objects" and the diagonal
// arrays stay unchecked here).
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/LCSInputs.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <set>
#include <string>

using vindle_test::g_fail_countdown;

TEST(ZubLCSDiffAlloc, EveryFailedCombAllocationIsReported)
{
    vindle_test::Lines a, b;
    for (int i = 0; i < 300; ++i)
    {
        a.push_back("line " + std::to_string(i % 97));
        if (i % 7)
            b.push_back("line " + std::to_string(i % 89));
    }
    ZubSmartPtr<vindle_test::StringVectorInput> left(new vindle_test::StringVectorInput(a));
    ZubSmartPtr<vindle_test::StringVectorInput> right(new vindle_test::StringVectorInput(b));
    std::set<std::string> contexts;
    bool succeeded = false;
    for (long k = 0; k < 5000 && !succeeded; ++k)
    {
        ZubLCSDiff engine;
        CombStorage<ZubLCSDiff::SChange> list;
        list.push(ZubLCSDiff::SChange{9, 9, 9, 9, 0});
        g_fail_countdown.store(k);
        const int code = engine.compute_difference(*left, *right, list);
        const long left_over = g_fail_countdown.exchange(-1);
        if (left_over >= 0)
        {
            // Nothing failed: the comparison ran to its end.
            ASSERT_EQ(0, code) << k;
            succeeded = true;
            break;
        }
        ASSERT_EQ(1024, code) << k;
        const std::string context = utf8_text(ZubError::get_thread_description().message);
        contexts.insert(context);
        if (context != "in ZubLCSDiff::build_edit_script")
        {
            ASSERT_EQ(1u, list.nb_elem()) << k;
            EXPECT_EQ(9, list[0].inserted) << k;
        }
    }
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(contexts.count("in ZubLCSDiff::compute_input_infos"));
    EXPECT_TRUE(contexts.count("in ZubLCSDiff::build_edit_script"));
    for (const auto& context : contexts)
        EXPECT_TRUE(context == "in ZubLCSDiff::compute_input_infos" ||
                    context == "in ZubLCSDiff::build_edit_script")
            << context;
}
