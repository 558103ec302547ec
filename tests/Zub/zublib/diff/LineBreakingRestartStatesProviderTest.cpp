// Restart points of line breaking: never between a CR and the character after it.
#include "Zub/zublib/diff/ZubTextBreakingLineBreakingRestartStatesProvider.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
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

// Serves a string in blocks of `factor` units (only get_block_containing_position).
class BlockEnumerator : public ZubTextEnumerator
{
public:
    BlockEnumerator(const ZubDescStr& text, std::uint32_t factor) : m_text(text), m_factor(factor)
    {
    }

    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        const std::uint64_t start = position - position % m_factor;
        block.assign_mid(m_text, std::min(start, m_text.get_length()), m_factor);
        block.set_encoding(m_text.get_encoding());
        offset = static_cast<std::uint32_t>(position - start);
    }
    std::uint64_t get_length() override { return m_text.get_length(); }
    EEncoding get_encoding() override { return m_text.get_encoding(); }

private:
    ZubDescStr m_text;
    std::uint32_t m_factor;
};

TEST(LineBreakingRestartStatesProvider, ACrEndingABlockStillHoldsThePositionAfterIt)
{
    // a CR LF b CR c d CR CR x: CRs at 1, 4, 7 and 8. With every block size some of them
    // end a block, so stepping back from the position after them crosses a block edge.
    for (std::uint32_t factor : {1u, 2u, 3u, 4u})
        for (EEncoding enc : {ZubEnc::utf8, ZubEnc::utf16_le})
        {
            ZubSmartPtr<ZubTextEnumerator> text(
                new BlockEnumerator(vindle_test::in(enc, "a\r\nb\rcd\r\rx"), factor));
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
