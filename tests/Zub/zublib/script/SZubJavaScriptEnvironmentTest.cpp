// The per-thread scripting environment: one pair per thread, the class-prototype registry,
// the fallback value, release and re-creation, and the thread-end clean-up.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"

#include "Zub/zublib/core/ZubThreadData.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace
{
using script_test::u8;

TEST(SZubJavaScriptEnvironmentTest, OnePairPerThread)
{
    SZubThreadScripting* a = SZubJavaScriptEnvironment::get_thread_environment();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SZubJavaScriptEnvironment::get_thread_environment(), a);
    EXPECT_EQ(a->environment.heap, &a->heap);
    SZubThreadScripting* other = nullptr;
    ZubInterpretHeap* other_heap = nullptr;
    std::thread worker(
        [&]
        {
            other = SZubJavaScriptEnvironment::get_thread_environment();
            other_heap = other ? other->environment.heap : nullptr;
            zub_release_thread_data();
            // Released at the thread's end: a new request makes a fresh pair.
        });
    worker.join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, a);
    EXPECT_NE(other_heap, &a->heap);
}

TEST(SZubJavaScriptEnvironmentTest, Registry)
{
    // A pair of its own: the thread's pair is shared with the other tests.
    const auto pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    EXPECT_EQ(env.get_global_object(), nullptr);
    EXPECT_EQ(env.language_features, 0xFFFFFFFFu);
    ZubIGCVariant first(&env.stack), second(&env.stack);
    first.value.set_object(new ZubInterpretObject(env.heap));
    second.value.set_object(new ZubInterpretObject(env.heap));
    ZubScriptableObject* a = nullptr;
    ZubScriptableObject* b = nullptr;
    first.value.as_object(a);
    second.value.as_object(b);

    EXPECT_EQ(env.get_global(u8("Widget")).get_type(), zvt_none);
    EXPECT_EQ(env.get_class_prototype(u8("Widget")), nullptr);
    EXPECT_EQ(env.register_prototype(u8("Widget"), a), 0);
    ZubScriptableObject* found = nullptr;
    EXPECT_TRUE(env.get_global(u8("Widget")).as_object(found));
    EXPECT_EQ(found, a);
    EXPECT_EQ(env.register_prototype(u8("Widget"), b), 0);
    EXPECT_EQ(env.get_class_prototype(u8("Widget")), b);
    EXPECT_EQ(env.register_prototype(u8(""), a), 0);
    EXPECT_EQ(env.get_global(u8("")).get_type(), zvt_null);
    // The registry survives a collection: it hangs on the stack's root.
    env.heap->collect_garbage();
    EXPECT_EQ(env.get_class_prototype(u8("Widget")), b);
}

TEST(SZubJavaScriptEnvironmentTest, ReleaseAndRecreate)
{
    std::thread worker(
        []
        {
            SZubThreadScripting* pair = SZubJavaScriptEnvironment::get_thread_environment();
            ASSERT_NE(pair, nullptr);
            pair->environment.global_object.set_object(new ZubInterpretObject(&pair->heap));
            SZubJavaScriptEnvironment::release_thread_environment();
            SZubThreadScripting* fresh = SZubJavaScriptEnvironment::get_thread_environment();
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(fresh->environment.global_object.get_type(), zvt_none);
            EXPECT_EQ(fresh->environment.get_global_object(), nullptr);
            zub_release_thread_data();
            EXPECT_EQ(*SZubJavaScriptEnvironment::get_thread_slot(), nullptr);
        });
    worker.join();
}

class TestInterface : public IZubScriptUserInterface
{
public:
    bool yield() override { return false; }
};

TEST(SZubJavaScriptEnvironmentTest, UserInterfaceProvider)
{
    SZubJavaScriptEnvironment& env =
        SZubJavaScriptEnvironment::get_thread_environment()->environment;
    EXPECT_EQ(env.get_user_interface(), nullptr);
    TestInterface ui;
    env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    env.ui_data = static_cast<IZubScriptUserInterface*>(&ui);
    EXPECT_EQ(env.get_user_interface(), &ui);
    EXPECT_FALSE(env.get_user_interface()->yield());
    IZubScriptUserInterface base;
    EXPECT_TRUE(base.yield());
    EXPECT_EQ(base.get_breaker(), nullptr);
    env.ui_provider = nullptr;
    env.ui_data = nullptr;
}
} // namespace
