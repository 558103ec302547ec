// Zub::GC: reachability through objects, cycles and rooted collectables, one queueing per
// mark, the links of rooted collectables, and marking of a long chain without recursion.
#include "Zub/zublib/core/ZubGC.h"

#include "Zub/zublib/core/ZubThreadData.h"
#include "Zub/zublib/core/ZubThreadHelper.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Zub::GC::Heap;
using Zub::GC::Root;
using Zub::GC::RootedCollectable;

// A collected node with any number of references; reports its destruction and counts how
// often it was asked to mark its references.
struct Node : Zub::GC::Object
{
    explicit Node(std::vector<bool>* destroyed = nullptr, std::size_t index = 0)
        : destroyed(destroyed), index(index)
    {
    }
    // Nodes built without a vector, as in the diamond test, have nowhere to report to. The vector
    // is not owned and must outlive the node, because a collection writes to it from here.
    ~Node() override
    {
        if (destroyed)
            (*destroyed)[index] = true;
    }
    // The counter rises once per call of this method, not once per heap.mark() on the node, which
    // is what lets a test tell marking from queueing. It is mutable because marking is const.
    void gc_mark_used(Heap& heap) const override
    {
        ++mark_calls;
        for (const Node* target : refs)
            heap.mark(target);
    }

    std::vector<Node*> refs;
    std::vector<bool>* destroyed;
    std::size_t index;
    mutable int mark_calls = 0;
};

// A rooted pointer to one node.
struct Ptr : RootedCollectable
{
    explicit Ptr(Node* target = nullptr) : target(target) {}
    // Links into the given list instead of the current thread's root, which the constructor above
    // uses. A null root leaves the pointer unlinked.
    Ptr(Root* root, Node* target) : RootedCollectable(root), target(target) {}
    void gc_mark_used(Heap& heap) const override { heap.mark(target); }
    Node* target;
};

// Runs `body` on a fresh thread with its own heap, then releases that thread's data.
void on_fresh_thread(const std::function<void()>& body)
{
    // Capturing by reference is fine because join() returns only after the thread has finished
    // with `body`.
    std::thread thread(
        [&]
        {
            // Everything local to `body`, rooted pointers included, is gone before the thread data
            // is released. A failed ASSERT inside `body` returns only from that lambda, so the
            // release still runs.
            body();
            zub_release_thread_data();
        });
    thread.join();
}

// Looks the heap up on every call, so it must be called on the thread under test; from the main
// thread it would give a different heap.
Heap& heap()
{
    return Zub::GC::thread_heap()->heap();
}

TEST(ZubGC, CollectKeepsWhatRootsReach)
{
    // Nodes are named by index: an edge {from, to} makes `from` reference `to`, and each entry of
    // `rooted` gets its own Ptr.
    struct Case
    {
        const char* name;
        std::size_t nodes;
        std::vector<std::pair<int, int>> edges;
        std::vector<int> rooted;
        std::set<int> survivors;
    };
    // In the case rooted at 1 with edges 0-1, 1-2 and 2-0, marking goes 1, 2, 0 and stops at 1
    // again, so all three survive. In the last case the edge leads from 0 to 1, so rooting 1 does
    // nothing for 0.
    const Case cases[] = {
        {"referenced only by an unreachable object", 2, {{0, 1}}, {}, {}},
        {"unreachable cycle", 3, {{0, 1}, {1, 2}, {2, 0}}, {}, {}},
        {"self reference", 1, {{0, 0}}, {}, {}},
        {"cycle reached through one pointer", 3, {{0, 1}, {1, 2}, {2, 0}}, {1}, {0, 1, 2}},
        {"rooted chain beside an unreachable cycle", 4, {{0, 1}, {2, 3}, {3, 2}}, {0}, {0, 1}},
        {"rooted leaf, its referrer unreachable", 2, {{0, 1}}, {1}, {1}},
    };
    for (const Case& c : cases)
    {
        // A new heap per case lets the object counts below be compared with exact numbers, with
        // nothing left over from the case before.
        on_fresh_thread(
            [&]
            {
                std::vector<bool> destroyed(c.nodes, false);
                std::vector<Node*> nodes;
                for (std::size_t i = 0; i < c.nodes; ++i)
                    nodes.push_back(new Node(&destroyed, i));
                for (auto [from, to] : c.edges)
                    nodes[from]->refs.push_back(nodes[to]);
                std::vector<std::unique_ptr<Ptr>> pointers;
                for (int r : c.rooted)
                    pointers.push_back(std::make_unique<Ptr>(nodes[r]));
                // Construction alone registers a node. Most nodes are not rooted at this point, so
                // the count also shows that building the graph collected none of them.
                ASSERT_EQ(heap().object_count(), c.nodes) << c.name;

                // Twice, so that the marks of the first collection cannot hide the second.
                for (int round = 0; round < 2; ++round)
                {
                    heap().collect();
                    // Only `destroyed` is read from here on, since entries of `nodes` dangle once
                    // their node has been collected.
                    for (std::size_t i = 0; i < c.nodes; ++i)
                        EXPECT_EQ(destroyed[i], !c.survivors.count(int(i)))
                            << c.name << ", node " << i << ", round " << round;
                    EXPECT_EQ(heap().object_count(), c.survivors.size()) << c.name;
                }
                // Destroying the pointers unlinks them, so even the cycles that survived both
                // rounds must go now.
                pointers.clear();
                heap().collect();
                EXPECT_EQ(heap().object_count(), 0u) << c.name;
                for (std::size_t i = 0; i < c.nodes; ++i)
                    EXPECT_TRUE(destroyed[i]) << c.name << ", node " << i << " after unrooting";
            });
    }
}

TEST(ZubGC, AnObjectMarkedTwiceIsQueuedOnce)
{
    on_fresh_thread(
        [&]
        {
            // A diamond reached from two pointers: the bottom is marked three times.
            auto* top = new Node;
            auto* left = new Node;
            auto* right = new Node;
            auto* bottom = new Node;
            top->refs = {left, right};
            left->refs = {bottom};
            right->refs = {bottom};
            Ptr p1(top), p2(bottom);
            for (int round = 1; round <= 3; ++round)
            {
                heap().collect();
                // Each round p2, left and right all mark bottom, yet its references are visited
                // once: after round 3 the counter is 3, not 9. It must also rise every round, so a
                // mark left over from the previous collection may not count as already visited.
                EXPECT_EQ(bottom->mark_calls, round) << "round " << round;
                EXPECT_EQ(top->mark_calls, round) << "round " << round;
            }
            EXPECT_EQ(heap().object_count(), 4u);
        });
}

TEST(ZubGC, CopiedObjectRegistersOnItsOwn)
{
    on_fresh_thread(
        [&]
        {
            std::vector<bool> destroyed(3, false);
            auto* a = new Node(&destroyed, 0);
            auto keep = std::make_unique<Ptr>(a);
            EXPECT_TRUE(a->gc_flags() & Zub::GC::Object::k_registered);
            auto* copy = new Node(*a); // registered on its own, unreachable
            copy->destroyed = &destroyed;
            // The copy constructor also copied index 0. Without an index of its own, the copy's
            // destruction would be reported as that of `a`.
            copy->index = 1;
            EXPECT_EQ(heap().object_count(), 2u);
            heap().collect();
            EXPECT_FALSE(destroyed[0]);
            EXPECT_TRUE(destroyed[1]);
            EXPECT_EQ(heap().object_count(), 1u);
            keep.reset();
            heap().collect();
            EXPECT_TRUE(destroyed[0]);
        });
}

TEST(ZubGC, CopiedRootedCollectableSitsBeforeItsSource)
{
    on_fresh_thread(
        [&]
        {
            Root& root = Zub::GC::thread_heap()->root();
            // New elements link at the front and a copy links directly before its source, so after
            // the next two lines the list reads front, copy, source.
            auto source = std::make_unique<Ptr>();
            Ptr front; // now first, before source
            auto copy = std::make_unique<Ptr>(*source);
            EXPECT_EQ(root.first(), &front);
            EXPECT_EQ(front.next_element(), copy.get());
            EXPECT_EQ(copy->next_element(), source.get());
            EXPECT_EQ(copy->root(), &root);

            // Destroying either leaves the other linked.
            copy.reset();
            EXPECT_EQ(front.next_element(), source.get());
            EXPECT_EQ(source->root(), &root);
            // The same pair again, this time destroying the source, which leaves the copy as the
            // last element with no successor.
            copy = std::make_unique<Ptr>(*source);
            source.reset();
            EXPECT_EQ(front.next_element(), copy.get());
            EXPECT_EQ(copy->next_element(), nullptr);
            EXPECT_EQ(copy->root(), &root);

            // Copying the first element of a list links at that list's front.
            Root other;
            Ptr head(&other, nullptr);
            Ptr beside(head);
            EXPECT_EQ(other.first(), &beside);
            EXPECT_EQ(beside.next_element(), &head);
            EXPECT_EQ(beside.root(), &other);

            // Assignment moves; an unlinked source leaves the target unlinked.
            Ptr moved;
            moved = head;
            EXPECT_EQ(beside.next_element(), &moved);
            EXPECT_EQ(moved.next_element(), &head);
            Ptr loose(nullptr, nullptr);
            EXPECT_FALSE(loose.is_linked());
            moved = loose;
            EXPECT_FALSE(moved.is_linked());
            EXPECT_EQ(beside.next_element(), &head);
            Ptr loose_copy(loose);
            EXPECT_FALSE(loose_copy.is_linked());
        });
}

TEST(ZubGC, PointerInsideAnotherRootKeepsItsTarget)
{
    on_fresh_thread(
        [&]
        {
            std::vector<bool> destroyed(2, false);
            auto* kept = new Node(&destroyed, 0);
            auto* dropped = new Node(&destroyed, 1);
            Root extra;
            // Elements of a separate Root keep their targets alive only while the heap knows that
            // Root.
            heap().add_root(&extra);
            Ptr p(&extra, kept);
            Ptr q(&extra, dropped);
            heap().collect();
            EXPECT_EQ(heap().object_count(), 2u);
            // q still holds the address of `dropped`, but an unlinked pointer is not asked to
            // mark, so the node goes.
            q.unlink();
            heap().collect();
            EXPECT_FALSE(destroyed[0]);
            EXPECT_TRUE(destroyed[1]);
            // p stays linked in `extra`. Removing the list from the heap is enough to make its
            // target unreachable.
            heap().remove_root(&extra);
            heap().collect();
            EXPECT_TRUE(destroyed[0]);
        });
}

TEST(ZubGC, RootedPointerKeepsItsTargetUntilReplacedOrDestroyed)
{
    on_fresh_thread(
        [&]
        {
            std::vector<bool> destroyed(3, false);
            auto* first = new Node(&destroyed, 0);
            auto* second = new Node(&destroyed, 1);
            // The two nodes reference each other, so holding `first` keeps both and releasing it
            // must free both.
            first->refs.push_back(second);
            second->refs.push_back(first);
            auto pointer = std::make_unique<Zub::GC::Pointer>(first);
            EXPECT_TRUE(pointer->is_linked());
            EXPECT_EQ(pointer->root(), &Zub::GC::thread_heap()->root());
            heap().collect();
            EXPECT_FALSE(destroyed[0] || destroyed[1]) << "a cycle reached from the pointer";
            {
                const Zub::GC::Pointer copy(*pointer);
                EXPECT_EQ(copy.get(), first);
                EXPECT_EQ(copy.next_element(), pointer.get()) << "rooted beside its source";
                *pointer = new Node(&destroyed, 2);
                // All three nodes are reachable here: the first two through the copy, the new one
                // through `pointer`.
                heap().collect();
                EXPECT_FALSE(destroyed[0]) << "the copy holds the old target";
            }
            // The copy unlinked itself at the end of the block, so nothing reaches the old cycle
            // any more.
            heap().collect();
            EXPECT_TRUE(destroyed[0] && destroyed[1]);
            EXPECT_FALSE(destroyed[2]);
            pointer.reset();
            heap().collect();
            EXPECT_TRUE(destroyed[2]);
        });
}

// A chain link with a single reference, kept small for the long chain.
struct Link : Zub::GC::Object
{
    // The last link passes null here, so the chain relies on heap.mark() accepting it.
    void gc_mark_used(Heap& heap) const override { heap.mark(next); }
    Link* next = nullptr;
};

class SmallStackThread : public ZubThreadHelper
{
public:
    explicit SmallStackThread(std::function<void()> body) : m_body(std::move(body)) {}
    // The wait belongs in this destructor: m_body is destroyed right after it, before the base
    // destructor runs, and the thread may still be executing it.
    ~SmallStackThread() override { wait_thread_end(-1); }

protected:
    std::int32_t thread_body() override
    {
        m_body();
        return 0;
    }

private:
    std::function<void()> m_body;
};

// The rooted head of a chain.
struct LinkPtr : RootedCollectable
{
    void gc_mark_used(Heap& heap) const override { heap.mark(first); }
    const Link* first = nullptr;
};

TEST(ZubGC, LongChainIsMarkedWithoutRecursion)
{
    constexpr std::uint32_t k_links = 1000000;
    // Both results start with values that fail the checks at the end, so a body that never ran
    // cannot pass.
    std::uint32_t kept = 0;
    std::uint32_t left_after_unroot = 1;
    // 256 KiB of stack: a recursive marker would overflow long before the end of the chain.
    SmallStackThread thread(
        [&]
        {
            LinkPtr head;
            Link* last = nullptr;
            for (std::uint32_t i = 0; i < k_links; ++i)
            {
                // Links are appended at the tail, so each one is reachable from head as soon as it
                // is attached.
                auto* link = new Link;
                if (last)
                    last->next = link;
                else
                    head.first = link;
                last = link;
            }
            // 256 KiB is 262144 bytes for 1000000 links, about a quarter of a byte each, so not
            // even one stack frame per link could fit.
            heap().collect();
            kept = heap().object_count();
            // head stays linked and now marks null, which leaves the whole chain unreachable.
            head.first = nullptr;
            heap().collect();
            left_after_unroot = heap().object_count();
        });
    ASSERT_EQ(thread.create_thread(256 * 1024), wxTHREAD_NO_ERROR);
    // Creating the thread does not start it; the body begins with Run().
    ASSERT_EQ(thread.GetThread()->Run(), wxTHREAD_NO_ERROR);
    // The body writes `kept` and `left_after_unroot` on the other thread, so they may be read only
    // after this wait.
    EXPECT_TRUE(thread.wait_thread_end(-1));
    EXPECT_EQ(kept, k_links);
    EXPECT_EQ(left_after_unroot, 0u);
}

} // namespace

namespace
{

TEST(ZubGC, ObjectClassIsRegisteredWithWxWidgets)
{
    // The class is looked up by its name without the namespace. Comparing addresses below shows
    // that this entry is the one belonging to Zub::GC::Object and not another class of the same
    // name.
    const wxClassInfo* info = wxClassInfo::FindClass("Object");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info, wxCLASSINFO(Zub::GC::Object));
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxObject)));
    // Not dynamic means that wxWidgets holds no constructor function for the class and cannot
    // create an instance from its name.
    EXPECT_FALSE(info->IsDynamic());
}

} // namespace
