// Native collections: length and indexes, one item scripter per live item, truncation,
// typed and read-only writes, the default setters, keeping items alive, both sweep orders,
// and the object registry.
#include "Zub/zublib/script/ZubNativeArrayScripter.h"

#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace ZubInterpreter;
using script_test::id_of;
using script_test::u8;

namespace array_test
{
// Objects of this file that are alive: calls on a dead one are faults.
std::set<const void*> alive;

// A collection item that records its own birth and death in `alive` and its link to the
// collection. The expectations inside its destructor and in `container_destroyed` turn a call
// between a dead and a live partner into a test failure instead of silent memory misuse.
class TestItem : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(TestItem);

public:
    explicit TestItem(std::uint32_t index, bool bearing = true) : index(index), bearing(bearing)
    {
        alive.insert(this);
    }
    // Removes the item from `alive` before telling the container, so a `container_destroyed` call
    // coming back during `dereference_contained` would fail its own expectation.
    ~TestItem() override
    {
        alive.erase(this);
        // Null when no collection took the item or when the collection went first.
        // `container_destroyed` clears the pointer, so an item that outlives its collection makes
        // no call into freed memory.
        if (container)
        {
            EXPECT_TRUE(alive.count(container)) << "dereference_contained on a dead collection";
            container->dereference_contained(this);
        }
    }
    ZubDescStr get_class() const override { return u8("Tests.Item"); }
    RuntimeError fill_local_members_map(ZubInterpretStack&, CombStorage<SZubSOI>&, bool) override
    {
        return 0;
    }
    RuntimeError get_local_state(const SZubSOI&, ZubInterpretStack&, ZubVariant&) override
    {
        return sst_no_value;
    }
    bool has_local_property(const SZubSOI&, ZubInterpretStack&, bool&, bool&) override
    {
        return false;
    }
    // Keeps a plain pointer without owning the collection; it stays valid until
    // `container_destroyed` resets it.
    void set_container(ZubScriptableObject* collection) override { container = collection; }
    // Cuts the link from the collection's side. Clearing `container` makes the later destructor
    // skip its call, and the counter lets a test tell one notification from two.
    void container_destroyed() override
    {
        EXPECT_TRUE(alive.count(this)) << "container_destroyed on a dead item";
        container = nullptr;
        ++detached;
    }
    // Answers with the flag given at construction. Together with the collection's `keep_items` it
    // decides whether an unreferenced item survives a garbage collection.
    bool is_bearing_information() override { return bearing; }

    std::uint32_t index;
    bool bearing;
    ZubScriptableObject* container = nullptr;
    int detached = 0;
};
wxIMPLEMENT_ABSTRACT_CLASS(TestItem, ZubPrototypedScriptableObject);

// A collection over a vector of numbers; `set_length` resizes it, `set_value_at` stores
// the item's index (when `own_setters`).
class TestItems : public NativeArrayScripter
{
public:
    // With `own_setters` false both setters pass on to the base class, which is how its default
    // behaviour is reached.
    TestItems(const SSettings& settings, bool keep_items, bool own_setters = true)
        : NativeArrayScripter(settings, 16, keep_items), own_setters(own_setters)
    {
        // The collection shares the `alive` set with its items, since a dying item looks its
        // container up there.
        alive.insert(this);
    }
    ~TestItems() override { alive.erase(this); }

    ZubDescStr get_class() const override { return u8("Tests.Items"); }
    // Counts the calls in `made`, so a test can see that a second read made nothing new. The item
    // copies `bearing` at this moment: change the flag on the collection before the first read.
    ZubScriptableObject* make_element_scripter(std::uint32_t index) override
    {
        ++made;
        return new TestItem(index, bearing);
    }
    // The cast is unchecked. It holds because `make_element_scripter` returns nothing but
    // `TestItem` objects.
    std::uint32_t get_element_key(ZubScriptableObject* item) override
    {
        return static_cast<TestItem*>(item)->index;
    }
    // Reads the vector's size at the time of the call, so a test may resize `data` directly to
    // change the count without going through a script write.
    std::uint32_t get_count() override { return std::uint32_t(data.size()); }
    // Notes the index and drops the object; `data` is not touched. That is why index 5 can be
    // accepted while there are three numbers.
    RuntimeError set_value_at(ZubInterpretStack& stack, std::uint32_t index,
                              ZubScriptableObject* object) override
    {
        if (!own_setters)
            return NativeArrayScripter::set_value_at(stack, index, object);
        stored.push_back(index);
        return 0;
    }
    // Resizes the numbers and does nothing about items already handed out. Any detaching seen
    // after a length write is therefore done by the base class.
    RuntimeError set_length(ZubInterpretStack& stack, std::uint32_t length) override
    {
        if (!own_setters)
            return NativeArrayScripter::set_length(stack, length);
        data.resize(length);
        return 0;
    }

    // Three numbers at the start, so indexes 0 to 2 exist and 3 is the first one beyond the end.
    std::vector<int> data{10, 11, 12};
    std::vector<std::uint32_t> stored;
    bool own_setters;
    bool bearing = true;
    int made = 0;
};

// Makes items and length writable. A null `item_class` lets an object of another class through to
// `set_value_at`; with a class given, such an object is refused first.
NativeArrayScripter::SSettings writable(wxClassInfo* item_class)
{
    NativeArrayScripter::SSettings settings;
    settings.items_writable = true;
    settings.length_writable = true;
    settings.item_class = item_class;
    return settings;
}

// Reads an index into a held value (kept alive on the stack).
ZubScriptableObject* read(script_test::Runtime& rt, TestItems& items, const SZubSOI& id,
                          RuntimeError expected = 0)
{
    // The holder joins `held` before the read fills it, so the item is referenced through the
    // stack from the start and stays so after this function returns.
    rt.held.emplace_back(&rt.stack);
    EXPECT_EQ(expected, items.get_local_state(id, rt.stack, rt.held.back().value));
    // A result that is not an object, such as a missing index, comes back as a null pointer.
    return rt.held.back().value.get_type() == zvt_object ? rt.held.back().value.get_object()
                                                          : nullptr;
}

std::string pending_message(ZubInterpretStack& stack)
{
    // A reference into the stack's pending state, so the text has to be copied before the
    // exception is cleared below.
    const ZubVariant& value = stack.get_pending_exception();
    std::string text;
    // An exception that is not a string gives an empty text, which makes a comparison with an
    // expected message fail.
    if (value.get_type() == zvt_string)
    {
        const ZubDescStr utf8 = value.get_string().converted(ZubEnc::utf8, false);
        text.assign(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
    }
    stack.clear_pending_exception();
    return text;
}

TEST(NativeArrayScripterTest, LengthIndexesAndOneScripterPerItem)
{
    script_test::Runtime rt;
    auto* items = rt.keep(new TestItems(NativeArrayScripter::SSettings(), false));
    rt.heap.add_object(items);
    ZubVariant value;
    ASSERT_EQ(0, items->get_local_state(id_of("length"), rt.stack, value));
    EXPECT_EQ(3, value.get_numeric());
    EXPECT_EQ(sst_no_value, items->get_local_state(SZubSOI(3), rt.stack, value));
    EXPECT_EQ(sst_no_value, items->get_local_state(id_of("other"), rt.stack, value));
    ZubScriptableObject* first = read(rt, *items, SZubSOI(1));
    ZubScriptableObject* second = read(rt, *items, SZubSOI(1));
    ASSERT_NE(nullptr, first);
    // Reading the same index twice must give the same object. Script code could otherwise see two
    // identities for one item.
    EXPECT_EQ(first, second);
    EXPECT_EQ(1, items->made);
    // The test never adds the item to the heap itself; the read has to register it.
    EXPECT_TRUE(first->get_heap_flags() & ZubScriptableObject::flag_registered);
    EXPECT_EQ(items, static_cast<TestItem*>(first)->container);

    // Both flags start as true, so finding them false afterwards shows that the call wrote them.
    bool enumerable = true;
    bool writable = true;
    EXPECT_TRUE(items->has_local_property(id_of("length"), rt.stack, enumerable, writable));
    EXPECT_FALSE(enumerable || writable);
    EXPECT_TRUE(items->has_local_property(SZubSOI(2), rt.stack, enumerable, writable));
    EXPECT_TRUE(enumerable);
    EXPECT_FALSE(writable);
    EXPECT_FALSE(items->has_local_property(SZubSOI(3), rt.stack, enumerable, writable));
    EXPECT_FALSE(items->delete_member(SZubSOI(0), rt.heap));

    CombStorage<SZubSOI> list;
    // Without the hidden members the list holds indexes 0, 1 and 2; `length` is not enumerable and
    // stays out.
    ASSERT_EQ(0, items->fill_local_members_map(rt.stack, list, false));
    ASSERT_EQ(3u, list.nb_elem());
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(SZubSOI(i), list[i]);
    // The second call appends to the same list: 3 entries from before, 3 indexes again and
    // `length` make 7, which puts `length` at position 6.
    ASSERT_EQ(0, items->fill_local_members_map(rt.stack, list, true));
    ASSERT_EQ(7u, list.nb_elem());
    EXPECT_EQ(id_of("length"), list[6]);
}

TEST(NativeArrayScripterTest, TruncatingDetachesTheItemsBeyond)
{
    script_test::Runtime rt;
    auto* items = rt.keep(new TestItems(writable(nullptr), false));
    rt.heap.add_object(items);
    // Item 1 will fall beyond the new length and item 0 will stay, so one write shows both
    // outcomes.
    auto* old_item = static_cast<TestItem*>(read(rt, *items, SZubSOI(1)));
    auto* kept_item = static_cast<TestItem*>(read(rt, *items, SZubSOI(0)));
    ZubVariant length;
    length.set_number(1);
    ASSERT_EQ(0, items->set_state(id_of("length"), rt.stack, length));
    EXPECT_EQ(1u, items->data.size());
    EXPECT_EQ(1, old_item->detached);
    EXPECT_EQ(nullptr, old_item->container);
    EXPECT_EQ(0, kept_item->detached);
    // Two items were registered before the write. With length 1 only index 0 is still valid, and
    // the registry has dropped the other.
    EXPECT_EQ(1, items->registry().count());
    // Grows the vector behind the collection's back. Index 1 exists again, but the detached item
    // must not be revived for it.
    items->data.resize(3);
    ZubScriptableObject* fresh = read(rt, *items, SZubSOI(1));
    // The old item is still held by `read`, so its address cannot have been reused and the
    // comparison is meaningful.
    EXPECT_NE(old_item, fresh);
    EXPECT_EQ(kept_item, read(rt, *items, SZubSOI(0)));

    // A length that is not an exact unsigned 32-bit integer is a RangeError.
    length.set_number(1.5);
    EXPECT_EQ(sst_exception_pending, items->set_state(id_of("length"), rt.stack, length));
    EXPECT_EQ(sec_range_error, rt.stack.get_pending_error_class());
    rt.stack.clear_pending_exception();
    // Still the 3 from the direct resize: the refused value did not reach `set_length`.
    EXPECT_EQ(3u, items->data.size());
}

TEST(NativeArrayScripterTest, WritesCheckTheItemClassOrAreIgnored)
{
    script_test::Runtime rt;
    auto* items = rt.keep(new TestItems(writable(wxCLASSINFO(TestItem)), false));
    rt.heap.add_object(items);
    ZubVariant number;
    number.set_number(4);
    EXPECT_EQ(sst_exception_pending, items->set_state(SZubSOI(0), rt.stack, number));
    EXPECT_EQ(sec_type_error, rt.stack.get_pending_error_class());
    EXPECT_EQ("can't set a member of Tests.Items with that type of object",
              pending_message(rt.stack));
    ZubVariant plain;
    // An object this time, but of another class than `TestItem`, so it is refused like the number.
    plain.set_object(rt.object());
    EXPECT_EQ(sst_exception_pending, items->set_state(SZubSOI(0), rt.stack, plain));
    rt.stack.clear_pending_exception();
    ZubVariant item;
    item.set_object(rt.keep(new TestItem(9)));
    rt.heap.add_object(item.get_object());
    // Accepted also beyond the count.
    EXPECT_EQ(0, items->set_state(SZubSOI(5), rt.stack, item));
    // Only index 5 was stored. The number and the plain object were turned away before
    // `set_value_at` ran.
    EXPECT_EQ((std::vector<std::uint32_t>{5}), items->stored);
    ZubVariant null_value;
    null_value.set_null();
    EXPECT_EQ(sst_exception_pending, items->set_state(SZubSOI(0), rt.stack, null_value));
    EXPECT_EQ(sec_type_error, rt.stack.get_pending_error_class());
    rt.stack.clear_pending_exception();

    // Default settings make items and length read-only. Writes then report success and change
    // nothing, and even the number, a type error above, raises no exception here.
    auto* read_only = rt.keep(new TestItems(NativeArrayScripter::SSettings(), false));
    rt.heap.add_object(read_only);
    EXPECT_EQ(0, read_only->set_state(SZubSOI(0), rt.stack, number));
    EXPECT_EQ(0, read_only->set_state(SZubSOI(0), rt.stack, item));
    ZubVariant length;
    length.set_number(0);
    EXPECT_EQ(0, read_only->set_state(id_of("length"), rt.stack, length));
    EXPECT_TRUE(read_only->stored.empty());
    EXPECT_EQ(3u, read_only->data.size());
    EXPECT_EQ(zvt_none, rt.stack.get_pending_exception().get_type());
}

TEST(NativeArrayScripterTest, DefaultSettersRaiseScriptExceptions)
{
    script_test::Runtime rt;
    // No item class and no setters of its own: a plain object passes the type check and arrives at
    // the base class versions.
    auto* items = rt.keep(new TestItems(writable(nullptr), false, false));
    rt.heap.add_object(items);
    ZubVariant item;
    item.set_object(rt.object());
    EXPECT_EQ(sst_exception_pending, items->set_state(SZubSOI(0), rt.stack, item));
    EXPECT_EQ(sec_error, rt.stack.get_pending_error_class());
    // Position 0 means the message begins with this text; whatever follows is left open.
    EXPECT_EQ(0u, pending_message(rt.stack).find("set_value_at not yet implemented"));
    ZubVariant length;
    length.set_number(2);
    EXPECT_EQ(sst_exception_pending, items->set_state(id_of("length"), rt.stack, length));
    EXPECT_EQ(0u, pending_message(rt.stack).find("set_length not yet implemented"));
}

TEST(NativeArrayScripterTest, KeepItemsHoldsOnlyItemsBearingInformation)
{
    for (const bool keep : {false, true})
    {
        for (const bool bearing : {false, true})
        {
            SCOPED_TRACE(std::to_string(keep) + " " + std::to_string(bearing));
            script_test::Runtime rt;
            auto* items = rt.keep(new TestItems(NativeArrayScripter::SSettings(), keep));
            // Must come before the read, because the item takes its flag when it is made.
            items->bearing = bearing;
            rt.heap.add_object(items);
            ZubVariant value;
            // Uses a local variant instead of `read`, whose holder would keep the item alive in
            // all four combinations.
            ASSERT_EQ(0, items->get_local_state(SZubSOI(2), rt.stack, value));
            const ZubScriptableObject* item = value.get_object();
            value.set_none();
            rt.heap.collect_garbage();
            const bool survives = keep && bearing;
            // Looks the address up without dereferencing it, as the item may be gone. Only the
            // combination of `keep` and `bearing` saves it.
            EXPECT_EQ(survives, alive.count(item) == 1);
            EXPECT_EQ(survives ? 1 : 0, items->registry().count());
        }
    }
}

TEST(NativeArrayScripterTest, CollectionAndItemsDyingInOneSweepInEitherOrder)
{
    // The runs differ in one thing: whether the collection joins the heap before or after its
    // three items.
    for (const bool collection_first : {true, false})
    {
        SCOPED_TRACE(collection_first);
        script_test::Runtime rt;
        auto* items = new TestItems(NativeArrayScripter::SSettings(), false);
        std::vector<ZubScriptableObject*> made;
        {
            // Holds the collection while its items are made. When the block ends, neither it nor
            // any item is held from here.
            ZubIGCVariant holder(&rt.stack);
            holder.value.set_object(items);
            if (collection_first)
                rt.heap.add_object(items);
            for (std::uint32_t i = 0; i < 3; ++i)
            {
                ZubIGCVariant value(&rt.stack);
                ASSERT_EQ(0, items->get_local_state(SZubSOI(i), rt.stack, value.value));
                made.push_back(value.value.get_object());
            }
            if (!collection_first)
                rt.heap.add_object(items);
        }
        // Collection and items become garbage together, so one dies while the other still points
        // at it. The expectations in `TestItem` catch a call on the partner that is already dead.
        rt.heap.collect_garbage();
        EXPECT_EQ(0u, alive.count(items));
        for (ZubScriptableObject* item : made)
            EXPECT_EQ(0u, alive.count(item));
    }
}

TEST(NativeArrayScripterTest, DestroyingTheCollectionDetachesLiveItems)
{
    script_test::Runtime rt;
    // Not added to the heap, so the test owns the collection and deletes it itself below.
    auto* items = new TestItems(NativeArrayScripter::SSettings(), false);
    auto* item = rt.keep(static_cast<TestItem*>(read(rt, *items, SZubSOI(0))));
    delete items;
    // One notification, and the pointer is null. The item's own destructor, run later, will not
    // reach for the deleted collection.
    EXPECT_EQ(1, item->detached);
    EXPECT_EQ(nullptr, item->container);
}

// ---- ObjectRegistry ----------------------------------------------------------------------

ZubScriptableObject* make_item(ObjectRegistry&, ObjectRegistry::Key key)
{
    // Narrowing drops the upper half of the key: 5 and 5 + 2^40 both give an item with index 5,
    // though the registry must hold them apart.
    return new TestItem(std::uint32_t(key));
}

// A maker that fails. `find` then returns null, reports nothing created and stores no entry.
ZubScriptableObject* make_nothing(ObjectRegistry&, ObjectRegistry::Key)
{
    return nullptr;
}

TEST(ObjectRegistryTest, KeysFindMakeAndMark)
{
    script_test::Runtime rt;
    ObjectRegistry registry(10);
    const ObjectRegistry::Key low = 5;
    // Equals `low` in its lower 32 bits and differs in bit 40 alone. A registry comparing 32-bit
    // keys would return `a` for it.
    const ObjectRegistry::Key high = low | (ObjectRegistry::Key(1) << 40);
    bool created = false;
    ZubScriptableObject* a = registry.find(low, make_item, ObjectRegistry::identity_keyer, created);
    EXPECT_TRUE(created);
    ZubScriptableObject* b = registry.find(high, make_item, ObjectRegistry::identity_keyer, created);
    EXPECT_TRUE(created);
    EXPECT_NE(a, b);
    EXPECT_EQ(2, registry.count());
    EXPECT_EQ(a, registry.find(low, make_item, ObjectRegistry::identity_keyer, created));
    EXPECT_FALSE(created);
    EXPECT_EQ(nullptr, registry.find(7, make_nothing, ObjectRegistry::identity_keyer, created));
    EXPECT_FALSE(created);
    // Without a maker `find` is a pure look-up, and a missing key leaves the count at 2.
    EXPECT_EQ(nullptr, registry.find(8, nullptr, ObjectRegistry::identity_keyer, created));
    EXPECT_EQ(2, registry.count());

    // As a root the registry marks what it holds. Nothing else shown refers to the two items, so
    // surviving the collection is its doing.
    rt.heap.register_root(&registry, true);
    rt.heap.add_object(a);
    rt.heap.add_object(b);
    rt.heap.collect_garbage();
    EXPECT_EQ(1u, alive.count(a));
    EXPECT_EQ(1u, alive.count(b));
    // Once it is no longer a root and its entries are removed, the next collection frees both
    // items; `remove` and `clear` take out entries without being what the test relies on to
    // destroy objects.
    rt.heap.register_root(&registry, false);
    registry.remove(high, ObjectRegistry::identity_keyer);
    EXPECT_EQ(1, registry.count());
    registry.clear();
    rt.heap.collect_garbage();
    EXPECT_EQ(0u, alive.count(a));
    EXPECT_EQ(0u, alive.count(b));
}
} // namespace array_test
