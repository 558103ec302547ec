// The script heap: collection of unreachable objects, holders and their chains, roots,
// unregistered objects, deep graphs; the value stack and the scope chain; the messages
// every heap registers.
#include "Zub/zublib/script/ZubInterpretHeap.h"

#include "Zub/zublib/script/ZubInterpretScopeChain.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace
{
using script_test::id_of;
using script_test::Runtime;

// Plain objects that record their destruction.
std::set<const void*> g_released;

// Made with a heap, the object belongs to that heap; made with the default constructor, it stays
// outside any heap and its C++ owner destroys it.
class Tracked : public ZubInterpretObject
{
public:
    explicit Tracked(ZubInterpretHeap* heap) : ZubInterpretObject(heap) {}
    Tracked() = default;
    // Stores the bare address. A later object may be given the same one and would then count as
    // released, so tests empty the set before they start.
    ~Tracked() override { g_released.insert(this); }
};

// The pointer serves only as a key and is not followed, so asking about a destroyed object is
// fine.
bool released(const void* object)
{
    return g_released.count(object) != 0;
}

ZubVariant object_value(ZubScriptableObject* object)
{
    ZubVariant value;
    value.set_object(object);
    return value;
}

// Gives `from` a member that holds `to`, which is the kind of edge the collector follows.
void link(ZubInterpretObject* from, const char* name, ZubScriptableObject* to)
{
    ZubInterpretObject::define(from, id_of(name), object_value(to), false, false, false);
}

TEST(InterpretHeapTest, CollectsWhatNoRootReaches)
{
    // The objects below hang on no root while they are being linked, so a collection at that stage
    // would free them too early.
    if (script_test::gc_stress())
        GTEST_SKIP() << "builds unreachable objects on purpose";
    g_released.clear();
    Runtime rt;
    Tracked* a = new Tracked(&rt.heap);
    Tracked* b = new Tracked(&rt.heap);
    link(a, "other", b);
    // Closes a cycle: `a` and `b` refer to each other but nothing else refers to them. Counting
    // references alone would keep both forever.
    link(b, "other", a);
    Tracked* kept = new Tracked(&rt.heap);
    Tracked* kept_member = new Tracked(&rt.heap);
    link(kept, "member", kept_member);
    // The value stack is a root, so this push is what keeps `kept` alive, and through it
    // `kept_member`.
    ASSERT_EQ(rt.stack.push(object_value(kept)), 0);
    EXPECT_EQ(rt.heap.object_count(), 4u);
    rt.heap.collect_garbage();
    EXPECT_TRUE(released(a));
    EXPECT_TRUE(released(b));
    EXPECT_FALSE(released(kept));
    EXPECT_FALSE(released(kept_member));
    EXPECT_EQ(rt.heap.object_count(), 2u);

    // Adding twice lists once; a root not listed is not removed.
    rt.heap.add_object(kept);
    EXPECT_EQ(rt.heap.object_count(), 2u);
    const std::uint32_t roots = rt.heap.root_count();
    ZubInterpretStack unlisted;
    // With false the call removes a root. This stack was not registered on the heap, so the count
    // has to stay the same.
    rt.heap.register_root(&unlisted, false);
    EXPECT_EQ(rt.heap.root_count(), roots);
}

TEST(InterpretHeapTest, HoldersKeepValuesAlive)
{
    g_released.clear();
    Runtime rt;
    Tracked* held = new Tracked(&rt.heap);
    {
        // The holder joins the chain of the stack and leaves it at the end of the block, after
        // which the next collection may take the object.
        ZubIGCVariant holder(&rt.stack, object_value(held));
        rt.heap.collect_garbage();
        EXPECT_FALSE(released(held));
    }
    rt.heap.collect_garbage();
    EXPECT_TRUE(released(held));

    // A chain stays consistent when its first, a middle and its only holder go.
    ZubInterpretStack root;
    {
        ZubIGCVariant only(&root);
        EXPECT_EQ(only.root(), &root);
    }
    EXPECT_EQ(root.first_holder(), nullptr);
    // New holders go to the front, so creating them in reverse gives the chain first, second,
    // third. They are allocated with new so that they can be destroyed in a chosen order.
    auto* third = new ZubIGCVariant(&root);
    auto* second = new ZubIGCVariant(&root);
    auto* first = new ZubIGCVariant(&root);
    // The copy takes its root from the holder it copies. The chain is now first, beside, second,
    // third; the deletions below remove the head, a middle link and the tail in turn.
    ZubIGCVariant beside(*second); // joins just ahead of `second`
    EXPECT_EQ(root.first_holder(), first);
    EXPECT_EQ(first->next_holder(), &beside);
    EXPECT_EQ(beside.next_holder(), second);
    delete first;
    EXPECT_EQ(root.first_holder(), &beside);
    delete second;
    EXPECT_EQ(beside.next_holder(), third);
    EXPECT_EQ(third->root(), &root);
    delete third;
    EXPECT_EQ(beside.next_holder(), nullptr);
    EXPECT_EQ(beside.root(), &root);
    // Leaves the chain early while the holder itself lives on; its destructor must then cope with
    // being unlinked already.
    beside.unlink();
    EXPECT_EQ(root.first_holder(), nullptr);
    EXPECT_FALSE(beside.is_linked());
}

TEST(InterpretHeapTest, UnregisteredObjectsAreScannedNeverReleased)
{
    g_released.clear();
    Runtime rt;
    // Lives on the C++ stack, so a heap that tried to delete it would corrupt memory. It must
    // still be scanned, as `member` is reachable only through it.
    Tracked unregistered; // not on the heap
    Tracked* member = new Tracked(&rt.heap);
    link(&unregistered, "member", member);
    ASSERT_EQ(rt.stack.push(object_value(&unregistered)), 0);
    // Several rounds are needed: a mark left on the unregistered object by one collection could
    // make the next one skip it and lose the member.
    for (int i = 0; i < 3; ++i)
    {
        rt.heap.collect_garbage();
        EXPECT_FALSE(released(member)) << i;
    }
    EXPECT_EQ(rt.heap.object_count(), 1u);
    // Also drops the pointer to `unregistered` before that object goes out of scope, which happens
    // earlier than the end of the runtime.
    rt.stack.clear();
    rt.heap.collect_garbage();
    EXPECT_TRUE(released(member));
    EXPECT_FALSE(released(&unregistered));
}

// Collects from inside its release: the nested request does nothing.
class CollectingOnRelease : public ZubInterpretObject
{
public:
    explicit CollectingOnRelease(ZubInterpretHeap* heap) : ZubInterpretObject(heap) {}
    // Reacts only to the release notice, then passes each action on to the base class, which still
    // has its own work to do.
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override
    {
        if (action == heap_released)
            heap.collect_garbage();
        ZubInterpretObject::heap_action(action, heap);
    }
};

TEST(InterpretHeapTest, CollectionFromAReleaseDoesNothing)
{
    Runtime rt;
    // Two objects are needed: when the first is released and asks for a collection, the other may
    // still be waiting in the sweep under way. Neither pointer is kept, since both are meant to be
    // unreachable.
    new CollectingOnRelease(&rt.heap);
    new CollectingOnRelease(&rt.heap);
    rt.heap.collect_garbage();
    EXPECT_EQ(rt.heap.object_count(), 0u);
}

TEST(InterpretHeapTest, LongChainsAreMarkedWithoutRecursion)
{
    if (script_test::gc_stress())
        GTEST_SKIP() << "a million collections";
    Runtime rt;
    ZubInterpretObject* head = new ZubInterpretObject(&rt.heap);
    ZubInterpretObject* tail = head;
    // Each object refers to the next one, so marking with one call per link would go a million
    // calls deep and exhaust the thread's stack.
    for (int i = 0; i < 1000000; ++i)
    {
        ZubInterpretObject* next = new ZubInterpretObject(&rt.heap);
        link(tail, "next", next);
        tail = next;
    }
    // Nothing roots the chain before this push, so the count of 1000001, the head plus a million
    // links, holds only if no collection ran during the build.
    ASSERT_EQ(rt.stack.push(object_value(head)), 0);
    rt.heap.collect_garbage();
    EXPECT_EQ(rt.heap.object_count(), 1000001u);
    rt.stack.clear();
    rt.heap.collect_garbage();
    EXPECT_EQ(rt.heap.object_count(), 0u);
}

TEST(InterpretStackTest, Values)
{
    g_released.clear();
    Runtime rt;
    ZubVariant a;
    a.set_number(1);
    ZubVariant b;
    b.set_number(2);
    rt.stack.push(a);
    rt.stack.push(b);
    // The arguments are an index and the number of parameters. Index 0 is the value pushed first,
    // and an index at or past the number yields undefined instead of reading other stack entries.
    EXPECT_EQ(rt.stack.get_parameter(2, 2).get_type(), zvt_undefined);
    EXPECT_EQ(rt.stack.get_parameter(5, 1).get_type(), zvt_undefined);
    EXPECT_EQ(rt.stack.get_parameter(0, 2).get_number(), 1);
    EXPECT_EQ(rt.stack.get_parameter(1, 2).get_number(), 2);

    ZubVariant text;
    text.set_string(script_test::u8("moved"));
    // Moving empties the source, which is left with the kind none.
    EXPECT_EQ(rt.stack.push_moved(text), 0);
    EXPECT_EQ(text.get_type(), zvt_none);
    // Positions count from the top. From the bottom the stack was 1, 2, "moved"; swapping 0 and 2
    // makes it "moved", 2, 1.
    EXPECT_EQ(rt.stack.swap(0, 2), 0);
    EXPECT_EQ(rt.stack.peek(0).get_number(), 1);
    EXPECT_EQ(rt.stack.peek(2).get_type(), zvt_string);
    // Three values allow positions 0 to 2. Calls that reach too deep return an error and leave the
    // stack as it was, which the next peek confirms.
    EXPECT_EQ(rt.stack.swap(0, 3), sst_stack_underflow);
    EXPECT_EQ(rt.stack.dereference_top(4), sst_stack_underflow);
    EXPECT_EQ(rt.stack.peek(0).get_number(), 1);
    RuntimeError error = 0;
    EXPECT_TRUE(rt.stack.check_depth(3, error));
    EXPECT_FALSE(rt.stack.check_depth(4, error));
    EXPECT_EQ(error, sst_stack_underflow);
    rt.stack.pop(3);
    EXPECT_EQ(rt.stack.get_count(), 0u);

    // Popped into holders, objects survive a collection; popped without, they do not.
    Tracked* dropped = new Tracked(&rt.heap);
    // Pushed right after creation so that the object is rooted before the next one is allocated.
    rt.stack.push(object_value(dropped));
    Tracked* kept = new Tracked(&rt.heap);
    rt.stack.push(object_value(kept));
    rt.stack.push(object_value(kept));
    {
        ZubIGCVariant holders[2];
        // Takes both entries of `kept` into the holders, which are made without a root. That
        // leaves `dropped` on the stack, and the plain pop below removes its last root.
        rt.stack.pop(2, holders);
        EXPECT_EQ(holders[1].value.get_object(), kept);
        rt.stack.pop(1);
        rt.heap.collect_garbage();
        EXPECT_FALSE(released(kept));
        EXPECT_TRUE(released(dropped));
    }
    rt.heap.collect_garbage();
    EXPECT_TRUE(released(kept));

    // Dereferencing the top values.
    ZubInterpretObject* o = rt.object();
    ZubVariant seven;
    seven.set_number(7);
    ZubInterpretObject::define(o, id_of("x"), seven, false, false, false);
    ZubVariant reference;
    reference.set_reference(o, id_of("x"));
    rt.stack.push(reference);
    reference.set_reference(nullptr, id_of("nothing"));
    rt.stack.push(reference);
    // The top reference has no base and fails, yet the one below it has already become 7: a
    // failure does not undo what was resolved.
    EXPECT_EQ(rt.stack.dereference_top(2), sst_exception_pending);
    EXPECT_EQ(rt.stack.peek(1).get_number(), 7);
    rt.stack.clear_pending_exception();
}

TEST(InterpretStackTest, LengthProperty)
{
    Runtime rt;
    struct Case
    {
        double length;
        std::uint32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Lengths are clamped, not wrapped: -5 gives 0 and 1e12 gives the largest uint32, where
    // to_uint32 would wrap. Fractions are cut off and NaN counts as 0.
    const Case cases[] = {{-5, 0}, {1e12, 4294967295u}, {3.9, 3}, {nan, 0}, {4294967295.0, 4294967295u}};
    for (const Case& c : cases)
    {
        ZubInterpretObject* o = rt.object();
        ZubVariant length;
        length.set_number(c.length);
        ZubInterpretObject::define(o, rt.heap.common_id(cmi_length), length, false, false, false);
        std::uint32_t out = 1;
        EXPECT_EQ(ZubInterpretStack::get_length_property(rt.stack, o, out), 0);
        EXPECT_EQ(out, c.expected) << c.length;
    }
    std::uint32_t out = 1;
    // An object without a length member counts as empty and raises no error.
    EXPECT_EQ(ZubInterpretStack::get_length_property(rt.stack, rt.object(), out), 0);
    EXPECT_EQ(out, 0u);
}

TEST(InterpretScopeChainTest, ScopesAndResolution)
{
    Runtime rt;
    ZubInterpretScopeChain chain;
    chain.set_binding(&rt.heap, &rt.stack);
    EXPECT_EQ(chain.pop(), sst_scope_underflow);
    ZubInterpretObject* global = rt.object();
    ZubVariant one;
    one.set_number(1);
    ZubInterpretObject::define(global, id_of("g"), one, false, false, false);
    ASSERT_EQ(chain.push(global, true), 0);
    // The outermost scope cannot be popped; the attempt reports underflow and the count stays 1.
    EXPECT_EQ(chain.pop(), sst_scope_underflow);
    EXPECT_EQ(chain.get_count(), 1u);
    ZubInterpretObject* inner = rt.object();
    ZubInterpretObject::define(inner, id_of("i"), one, false, false, false);
    ASSERT_EQ(chain.push(inner, false), 0);
    EXPECT_EQ(chain.top(), inner);

    ZubVariant found;
    // The name is not in the inner scope, so the search goes outward and the reference has
    // `global` as its base.
    EXPECT_EQ(chain.resolve(id_of("g"), found), 0);
    EXPECT_EQ(found.get_reference().base, global);
    EXPECT_EQ(chain.resolve(id_of("i"), found), 0);
    EXPECT_EQ(found.get_reference().base, inner);
    // An unknown name is no error at this point. The result keeps the name but has no base, and
    // only reading it through dereference raises the reference error.
    EXPECT_EQ(chain.resolve(id_of("none"), found), 0);
    EXPECT_EQ(found.get_type(), zvt_reference);
    EXPECT_EQ(found.get_reference().base, nullptr);
    EXPECT_EQ(found.get_reference().id, id_of("none"));

    ZubInterpretScopeChain copy;
    EXPECT_EQ(copy.copy_from(chain), 0);
    EXPECT_EQ(copy.get_count(), 2u);
    // Index 0 is `global`, the scope pushed with true; the copy takes over this position along
    // with the scopes.
    EXPECT_EQ(copy.get_variables_index(), 0);
    EXPECT_EQ(chain.pop(), 0);
    // The copy has its own list, so popping the original does not shorten it.
    EXPECT_EQ(copy.get_count(), 2u);
    chain.clear();
    copy.clear();
}

TEST(InterpretHeapTest, MessagesAreRegistered)
{
    {
        // Creating a heap registers the messages. They outlast it, since this one is already
        // destroyed when they are looked up.
        ZubInterpretHeap heap;
    }
    EXPECT_EQ(utf8_text(ZubError::get_message(2007)), "Stack overflow");
    EXPECT_EQ(utf8_text(ZubError::get_message(2035)),
              "Internal error: Reference to undefined label");
    // The placeholder $0 is still in the registered text; looking a message up fills nothing in.
    EXPECT_EQ(utf8_text(ZubError::get_message(2018)), "Unexpected token $0 found");
    // Heaps of other threads register nothing more and change nothing.
    for (int i = 0; i < 4; ++i)
    {
        std::thread thread([] {
            ZubInterpretHeap heap;
            // Releases the error state belonging to this thread before the thread ends. Each
            // thread is joined at once, so the heaps are created one after another and not at the
            // same time.
            ZubError::release_thread_state();
        });
        thread.join();
    }
    EXPECT_EQ(utf8_text(ZubError::get_message(2007)), "Stack overflow");
    EXPECT_EQ(utf8_text(ZubError::get_message(2010)), "Internal error: Stack Underflow");
}

} // namespace
