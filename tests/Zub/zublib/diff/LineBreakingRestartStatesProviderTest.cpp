// Restart points of line breaking: never between a CR and the character after it.
#include "Zub/zublib/diff/ZubTextBreakingLineBreakingRestartStatesProvider.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/Zub/zublib/diff/BlockEnumerator.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

namespace
{

using ZubTextBreaking::LineBreakingRestartStatesProvider;
using State = Zub::StreamRestartableAlgorithm::SRestartState;

TEST(LineBreakingRestartStatesProvider, QuerySyncPointStepsBackOnlyOverACr)
{
    for (EEncoding enc : {ZubEnc::utf8, ZubEnc::utf16_le})
    {
        ZubSmartPtr<ZubTextEnumerator> text(
            new ZubDescStrTextEnumerator(vindle_test::in(enc, "a\r\nb\rc\n\r")));
        ZubSmartPtr<Zub::IOnDemandStreamRestartStates> provider(
            new LineBreakingRestartStatesProvider(text));
        struct Case
        {
            uint64_t position;
            uint64_t sync;
        };
        // a CR LF b CR c LF CR: CRs at 1, 4 and 7.
        const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 4},
                              {5, 4}, {6, 6}, {7, 7}, {8, 7}};
        for (const Case& c : cases)
        {
            State state;
            state.word1 = 9;
            uint64_t sync = 12345;
            provider->query_sync_point(3, c.position, sync, state, nullptr);
            EXPECT_EQ(sync, c.sync) << "encoding " << enc << " position " << c.position;
            EXPECT_EQ(state.word1, 0u);
            EXPECT_FALSE(state.info);
        }
    }
}

TEST(LineBreakingRestartStatesProvider, ACrEndingABlockStillHoldsThePositionAfterIt)
{
    // a CR LF b CR c d CR CR x: CRs at 1, 4, 7 and 8. With every block size some of them
    // end a block, so stepping back from the position after them crosses a block edge.
    for (std::uint32_t factor : {1u, 2u, 3u, 4u})
        for (EEncoding enc : {ZubEnc::utf8, ZubEnc::utf16_le})
        {
            ZubSmartPtr<ZubTextEnumerator> text(
                new vindle_test::BlockEnumerator(vindle_test::in(enc, "a\r\nb\rcd\r\rx"), factor));
            ZubSmartPtr<Zub::IOnDemandStreamRestartStates> provider(
                new LineBreakingRestartStatesProvider(text));
            for (std::uint64_t position = 0; position <= 10; ++position)
            {
                const bool after_cr =
                    position == 2 || position == 5 || position == 8 || position == 9;
                State state;
                state.word1 = 9;
                std::uint64_t sync = 12345;
                provider->query_sync_point(0, position, sync, state, nullptr);
                EXPECT_EQ(sync, after_cr ? position - 1 : position)
                    << "blocks of " << factor << ", encoding " << enc << ", position " << position;
                EXPECT_EQ(state.word1, 0u);
            }
        }
}

} // namespace
