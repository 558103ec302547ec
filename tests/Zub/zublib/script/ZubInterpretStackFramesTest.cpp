// The evaluation stack's frames, blocks and handlers: depth limits, popping frames with
// their arguments, leaving blocks, and where completions continue (find_handler) with
// hand-built handler records.
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using script_test::Runtime;

// The values restart at 0 with each call, so after four pushes the top value is 3. The tests
// depend on how many values there are, not on what they hold.
void push_numbers(ZubInterpretStack& stack, int n)
{
    for (int i = 0; i < n; ++i)
        stack.push_number(i);
}

TEST(ZubInterpretStackFramesTest, Limits)
{
    // Both limits are reached for real: each loop fills the stack exactly to its maximum, and the
    // one push after that must be refused with sst_stack_overflow.
    Runtime rt;
    SZubInterpretES* state = nullptr;
    for (std::uint32_t i = 0; i < ZubInterpretStack::max_states; ++i)
        ASSERT_EQ(rt.stack.push_state(state), 0) << i;
    EXPECT_EQ(rt.stack.push_state(state), sst_stack_overflow);
    // Still 4096, so the refused push added no frame.
    EXPECT_EQ(rt.stack.get_state_count(), 4096u);
    // Handing over the top frame is enough to take all 4096 away. The top is read again because
    // the refused push was given `state` by reference and may have changed it.
    rt.stack.pop_states(state = rt.stack.top_state());
    EXPECT_EQ(rt.stack.get_state_count(), 0u);

    for (std::uint32_t i = 0; i < ZubInterpretStack::max_native_depth; ++i)
        ASSERT_EQ(rt.stack.enter_native(nullptr, script_test::u8("f"), 0), 0) << i;
    EXPECT_EQ(rt.stack.enter_native(nullptr, script_test::u8("f"), 0), sst_stack_overflow);
    // Each native call also takes one state: 512 calls, 512 states. The native limit therefore
    // strikes long before the 4096 states are used up, and leave_native has to bring both counts
    // back.
    EXPECT_EQ(rt.stack.get_state_count(), 512u);
    for (std::uint32_t i = 0; i < ZubInterpretStack::max_native_depth; ++i)
        rt.stack.leave_native();
    EXPECT_EQ(rt.stack.get_native_depth(), 0u);
    EXPECT_EQ(rt.stack.get_state_count(), 0u);

    // With nothing pushed, both calls report an underflow.
    EXPECT_EQ(rt.stack.pop_block(), sst_stack_underflow);
    EXPECT_EQ(rt.stack.pop_handler(), sst_stack_underflow);
}

TEST(ZubInterpretStackFramesTest, PopStateRemovesArgumentsAndPushesTheResult)
{
    Runtime rt;
    SZubInterpretES* outer = nullptr;
    ASSERT_EQ(rt.stack.push_state(outer), 0);
    outer->entry_frame = true;
    push_numbers(rt.stack, 4); // 1 value, the function value, two arguments
    SZubInterpretES* inner = nullptr;
    ASSERT_EQ(rt.stack.push_state(inner), 0);
    // The count tells pop_state what to remove below the inner frame. Of the 4 values there, the 2
    // arguments and the function value go and 1 stays; the result is then pushed as the 2nd.
    inner->argument_count = 2;
    push_numbers(rt.stack, 3);
    // Neither the block nor the handler is popped by hand, so the zero counts further down show
    // pop_state dropping them together with the frame.
    ASSERT_EQ(rt.stack.push_block(0, 10, false, 0), 0);
    ASSERT_EQ(rt.stack.push_handler(SZubInterpretExceptionHS()), 0);
    ZubVariant result;
    result.set_number(42);
    SZubInterpretES* state = inner;
    // pop_state also moves `state` to the frame below, which is why the next call pops the outer
    // one.
    ASSERT_TRUE(rt.stack.pop_state(state, result));
    EXPECT_EQ(state, outer);
    EXPECT_EQ(rt.stack.get_count(), 2u);
    EXPECT_EQ(rt.stack.peek().get_number(), 42);
    EXPECT_EQ(rt.stack.get_block_count(), 0u);
    EXPECT_EQ(rt.stack.get_handler_count(), 0u);
    // The entry frame restores its count and pushes nothing.
    ASSERT_TRUE(rt.stack.pop_state(state, result));
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(rt.stack.get_count(), 0u);
    // `state` is null by now: with no frame left the call reports false.
    EXPECT_FALSE(rt.stack.pop_state(state, result));
}

// A frame at `position` with a try statement: try block [10, 20), catch [20, 30) when
// `with_catch`, finally [30, 40) when `with_finally`, end 40 (or where the last block ends).
struct Fixture
{
    Runtime rt;
    SZubInterpretES* frame = nullptr;

    Fixture(bool with_catch, bool with_finally)
    {
        // Two values lie under the frame and one in it before the handler, so the handler records
        // depth 3; the two pushed last bring the count to 5. The tests tell by these numbers how
        // far find_handler cut back: 3 when a block of the statement is entered, 2 when the
        // statement is given up.
        push_numbers(rt.stack, 2);
        EXPECT_EQ(rt.stack.push_state(frame), 0);
        push_numbers(rt.stack, 1);
        SZubInterpretExceptionHS handler;
        handler.try_start = 10;
        // All ones stands for a statement without a catch block.
        handler.catch_start = with_catch ? 20 : 0xFFFFFFFFu;
        // A missing finally block is an empty range whose start equals the end: 30 behind a catch
        // block, 20 when the try block stands alone.
        handler.end = with_finally ? 40 : 30;
        handler.finally_start = with_finally ? 30 : handler.end;
        if (!with_catch && !with_finally)
            handler.end = handler.finally_start = 20;
        EXPECT_EQ(rt.stack.push_handler(handler), 0);
        EXPECT_EQ(rt.stack.get_handler(0).value_depth, 3u);
        push_numbers(rt.stack, 2);
    }
    // The default value 7 differs from the exceptions used in the tests, so it shows whether a
    // result came from the completion or from the pending exception.
    ZubESVariant completion(std::int32_t kind, double value = 7, std::int32_t target = -1)
    {
        ZubESVariant c(&rt.stack);
        c.value.set_number(value);
        c.completion = kind;
        c.target = target;
        return c;
    }
};

TEST(ZubInterpretStackFramesTest, ReturnFromTryRunsFinally)
{
    Fixture f(true, true);
    // Position 12 lies in [10, 20), so the return has to wait. It is stored in the handler and `c`
    // is reset, which lets the finally block run as normal code; the handler stays on the stack
    // because it now holds the return.
    f.frame->position = 12;
    ZubESVariant c = f.completion(completion_return, 5);
    EXPECT_TRUE(f.rt.stack.find_handler(c));
    EXPECT_EQ(f.frame->position, 30u);
    ASSERT_EQ(f.rt.stack.get_handler_count(), 1u);
    const SZubInterpretExceptionHS& h = f.rt.stack.get_handler(0);
    EXPECT_EQ(h.saved.completion, completion_return);
    EXPECT_EQ(h.saved.value.get_number(), 5);
    EXPECT_EQ(c.completion, completion_normal);
    EXPECT_EQ(c.value.get_type(), zvt_none);
    EXPECT_EQ(c.target, -1);
    EXPECT_EQ(f.rt.stack.get_count(), 3u);
}

TEST(ZubInterpretStackFramesTest, ThrowFromTryGoesToCatch)
{
    Fixture f(true, true);
    f.frame->position = 15;
    ZubVariant exception;
    exception.set_number(99);
    f.rt.stack.set_pending_exception(exception);
    ZubESVariant c = f.completion(completion_throw);
    EXPECT_TRUE(f.rt.stack.find_handler(c));
    EXPECT_EQ(f.frame->position, 20u);
    // The 99 is the pending exception, not the 7 carried by `c`. It has moved into the handler, so
    // nothing is left pending.
    EXPECT_EQ(f.rt.stack.get_handler(0).saved.value.get_number(), 99);
    EXPECT_EQ(f.rt.stack.get_pending_exception().get_type(), zvt_none);
}

TEST(ZubInterpretStackFramesTest, ThrowFromCatch)
{
    {
        Fixture f(true, true);
        // Position 25 is in the catch block, which does not catch its own throws, so the finally
        // block at 30 comes next.
        f.frame->position = 25;
        ZubESVariant c = f.completion(completion_throw);
        EXPECT_TRUE(f.rt.stack.find_handler(c));
        EXPECT_EQ(f.frame->position, 30u);
    }
    // Without finally the handler goes and the search leaves the frame, still pending.
    Fixture f(true, false);
    f.frame->position = 25;
    ZubVariant exception;
    exception.set_number(1);
    f.rt.stack.set_pending_exception(exception);
    ZubESVariant c = f.completion(completion_throw);
    EXPECT_FALSE(f.rt.stack.find_handler(c));
    EXPECT_EQ(f.rt.stack.get_handler_count(), 0u);
    EXPECT_EQ(f.rt.stack.get_count(), 2u);
    EXPECT_EQ(f.rt.stack.get_pending_exception().get_number(), 1);
}

TEST(ZubInterpretStackFramesTest, JumpsAndNoHandler)
{
    {
        Fixture f(true, true);
        f.frame->position = 12;
        // Target 35 is still inside the statement, which ends at 40, so no block has to run first.
        // Frame, completion and all 5 values stay as they are, and the jump itself is left to the
        // caller.
        ZubESVariant c = f.completion(completion_jump, 0, 35);
        EXPECT_TRUE(f.rt.stack.find_handler(c));
        EXPECT_EQ(f.frame->position, 12u);
        EXPECT_EQ(c.completion, completion_jump);
        EXPECT_EQ(f.rt.stack.get_count(), 5u);
        // Out of the statement: through the finally block.
        ZubESVariant out = f.completion(completion_jump, 0, 40);
        EXPECT_TRUE(f.rt.stack.find_handler(out));
        EXPECT_EQ(f.frame->position, 30u);
        EXPECT_EQ(f.rt.stack.get_handler(0).saved.target, 40);
    }
    // Outside every handler's range: the handler goes; returns stay in the frame.
    Fixture f(true, true);
    f.frame->position = 50;
    ZubESVariant c = f.completion(completion_return);
    EXPECT_TRUE(f.rt.stack.find_handler(c));
    EXPECT_EQ(f.rt.stack.get_handler_count(), 0u);
    EXPECT_EQ(f.rt.stack.get_count(), 2u);
    EXPECT_EQ(c.completion, completion_return);
}

TEST(ZubInterpretStackFramesTest, LeaveBlocks)
{
    Runtime rt;
    SZubInterpretES* frame = nullptr;
    ASSERT_EQ(rt.stack.push_state(frame), 0);
    frame->scope_chain.set_binding(&rt.heap, &rt.stack);
    ASSERT_EQ(frame->scope_chain.push(rt.object(), true), 0);
    push_numbers(rt.stack, 2);
    SZubInterpretExceptionHS handler;
    // The statement covers [0, 100) and encloses both blocks, so its handler must outlast them.
    handler.try_start = 0;
    handler.finally_start = handler.end = 100;
    ASSERT_EQ(rt.stack.push_handler(handler), 0);
    ASSERT_EQ(frame->scope_chain.push(rt.object(), false), 0);
    // Pushed with 2 values on the stack, the count that comes back when the block is left.
    ASSERT_EQ(rt.stack.push_block(10, 20, true, 0), 0);
    push_numbers(rt.stack, 3);
    // The last argument lowers the depth to keep: 5 values less 1 gives the 4 checked below.
    ASSERT_EQ(rt.stack.push_block(12, 18, false, 1), 0);

    rt.stack.leave_blocks(15); // inside both
    EXPECT_EQ(rt.stack.get_block_count(), 2u);
    // Position 19 is past [12, 18) but still inside [10, 20).
    rt.stack.leave_blocks(19); // leaves the inner block: 4 values kept
    EXPECT_EQ(rt.stack.get_block_count(), 1u);
    EXPECT_EQ(rt.stack.get_count(), 4u);
    rt.stack.leave_blocks(30); // leaves the with body: its scope goes
    EXPECT_EQ(rt.stack.get_block_count(), 0u);
    EXPECT_EQ(rt.stack.get_count(), 2u);
    EXPECT_EQ(frame->scope_chain.get_count(), 1u);
    EXPECT_EQ(rt.stack.get_handler_count(), 1u);
    // Position 100 equals the exclusive end, so it already counts as outside.
    rt.stack.leave_blocks(100); // past the try statement
    EXPECT_EQ(rt.stack.get_handler_count(), 0u);
    ZubVariant none;
    rt.stack.pop_state(frame, none);
}
} // namespace
