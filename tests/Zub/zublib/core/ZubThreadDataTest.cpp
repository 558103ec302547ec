// zub_release_thread_data: the order of the three clean-ups, threads started elsewhere, and
// the main thread's collector heap.
#include "Zub/zublib/core/ZubThreadData.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubGC.h"
#include "Zub/zublib/core/ZubThreadHelper.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>

namespace
{

// Counts destructions of its instances.
std::atomic<int> g_destroyed{0};
struct Counted : Zub::GC::Object
{
    ~Counted() override { ++g_destroyed; }
    void gc_mark_used(Zub::GC::Heap&) const override {}
};

// What the registered fake interpreter clean-up saw.
struct Seen
{
    int calls = 0;
    bool description_released = false;
    bool heap_present = false;
    int destroyed_before = -1;
};
Seen g_seen;

void fake_interpreter_cleanup()
{
    ++g_seen.calls;
    g_seen.description_released = ZubError::get_thread_description().message.is_empty();
    g_seen.heap_present = Zub::GC::existing_thread_heap() != nullptr;
    g_seen.destroyed_before = g_destroyed.load();
}

// Registers the fake for one test.
class ZubThreadData : public testing::Test
{
protected:
    void SetUp() override
    {
        g_seen = Seen();
        g_destroyed = 0;
        m_previous = zub_set_interpreter_thread_cleanup(&fake_interpreter_cleanup);
    }
    void TearDown() override { zub_set_interpreter_thread_cleanup(m_previous); }

private:
    ZubInterpreterThreadCleanup m_previous = nullptr;
};

class BodyThread : public ZubThreadHelper
{
public:
    explicit BodyThread(std::function<void()> body) : m_body(std::move(body)) {}
    ~BodyThread() override { wait_thread_end(-1); }

protected:
    std::int32_t thread_body() override
    {
        m_body();
        return 0;
    }

private:
    std::function<void()> m_body;
};

// Runs `body` on a thread of the given kind; helper threads release their data themselves,
// plain threads call the release at their end.
void run_thread(bool through_helper, const std::function<void()>& body)
{
    if (through_helper)
    {
        BodyThread thread(body);
        ASSERT_EQ(thread.create_thread(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(thread.GetThread()->Run(), wxTHREAD_NO_ERROR);
        ASSERT_TRUE(thread.wait_thread_end(-1));
    }
    else
    {
        std::thread thread(
            [&]
            {
                body();
                zub_release_thread_data();
            });
        thread.join();
    }
}

// Keeps one object reachable from the root it is linked to.
struct Keep : Zub::GC::RootedCollectable
{
    explicit Keep(Zub::GC::Root* root) : RootedCollectable(root) {}
    void gc_mark_used(Zub::GC::Heap& heap) const override { heap.mark(target); }
    const Zub::GC::Object* target = nullptr;
};

TEST_F(ZubThreadData, DescriptionThenInterpreterThenCollector)
{
    for (bool through_helper : {true, false})
    {
        SCOPED_TRACE(through_helper ? "ZubThreadHelper thread" : "plain thread");
        g_seen = Seen();
        g_destroyed = 0;
        // Lives beyond the body: still rooted in the thread's heap when the release runs.
        Keep keep(nullptr);
        run_thread(through_helper,
                   [&]
                   {
                       (void)ZubError(1234, "pending detail");
                       ASSERT_FALSE(ZubError::get_thread_description().message.is_empty());
                       new Counted; // unreachable
                       Keep on_thread_root(&Zub::GC::thread_heap()->root());
                       keep = on_thread_root; // moves `keep` into the thread's root
                       keep.target = new Counted;
                       Zub::GC::thread_heap()->heap().collect();
                       EXPECT_EQ(g_destroyed.load(), 1);
                   });
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_TRUE(g_seen.description_released) << "description still pending at step 2";
        EXPECT_TRUE(g_seen.heap_present) << "collector heap gone before step 2";
        EXPECT_EQ(g_seen.destroyed_before, 1) << "objects destroyed before step 2";
        EXPECT_EQ(g_destroyed.load(), 2) << "the release must destroy every object left";
        EXPECT_FALSE(keep.is_linked()) << "the thread's root is gone";
    }
}

TEST_F(ZubThreadData, ThreadThatNeverUsedTheCollector)
{
    for (bool through_helper : {true, false})
    {
        SCOPED_TRACE(through_helper ? "ZubThreadHelper thread" : "plain thread");
        g_seen = Seen();
        bool heap_before = true;
        run_thread(through_helper,
                   [&] { heap_before = Zub::GC::existing_thread_heap() != nullptr; });
        EXPECT_FALSE(heap_before);
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_FALSE(g_seen.heap_present);
    }
    // The release leaves no record behind, and a later use starts afresh.
    std::thread plain(
        [&]
        {
            zub_release_thread_data();
            EXPECT_EQ(Zub::GC::existing_thread_heap(), nullptr);
            new Counted;
            EXPECT_EQ(Zub::GC::thread_heap()->heap().object_count(), 1u);
            zub_release_thread_data();
            EXPECT_EQ(Zub::GC::existing_thread_heap(), nullptr);
        });
    plain.join();
    EXPECT_EQ(g_destroyed.load(), 1);
    EXPECT_EQ(g_seen.calls, 3);
}

TEST_F(ZubThreadData, MainThreadObjectsOutliveOtherThreads)
{
    ASSERT_TRUE(wxThread::IsMain());
    Zub::GC::Heap& main_heap = Zub::GC::thread_heap()->heap();
    const std::uint32_t before = main_heap.object_count();
    Zub::GC::Object* on_main = new Counted; // unreachable, but the main heap is not collected
    for (bool through_helper : {true, false})
        run_thread(through_helper, [] { new Counted; });
    EXPECT_EQ(g_destroyed.load(), 2) << "only the workers' own objects go";
    EXPECT_EQ(main_heap.object_count(), before + 1);
    EXPECT_TRUE(on_main->gc_flags() & Zub::GC::Object::k_registered);
    // Not part of the behaviour: frees the object so that leak checkers stay quiet. Nothing
    // else lives on the main heap of this test program.
    main_heap.collect();
    EXPECT_EQ(g_destroyed.load(), 3);
}

TEST_F(ZubThreadData, RegistrationReturnsThePreviousCleanup)
{
    EXPECT_EQ(zub_set_interpreter_thread_cleanup(nullptr), &fake_interpreter_cleanup);
    std::thread plain([] { zub_release_thread_data(); });
    plain.join();
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(zub_set_interpreter_thread_cleanup(&fake_interpreter_cleanup), nullptr);
}

} // namespace
