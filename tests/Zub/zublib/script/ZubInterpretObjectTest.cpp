// Plain script objects: attributes, forwarding members, definitions and declarations,
// listings, numeric member searches and prototypes.
#include "Zub/zublib/script/ZubInterpretObject.h"

#include "tests/Zub/zublib/script/ScriptTestSupport.h"
#include "tests/support/Utf8Text.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
using script_test::id_of;
using script_test::Runtime;

ZubVariant number(double x)
{
    ZubVariant value;
    value.set_number(x);
    return value;
}

// Reads through the normal lookup, so prototypes and forwarding members count. Anything that is
// not a number gives -1, which is why the tests store no negative numbers.
double read(Runtime& rt, ZubScriptableObject* object, const std::string& name)
{
    ZubVariant value;
    EXPECT_EQ(ZubScriptableObject::get_member(object, id_of(name), rt.stack, value), 0);
    return value.get_type() == zvt_number ? value.get_number() : -1;
}

// One case of `find_next_numeric_member`: where the search starts, its direction, whether a
// member is found and which.
struct NumericCase
{
    std::uint32_t from;
    bool backward;
    bool found;
    // Compared just when `found` is true; the cases that find nothing put 0 here as a filler.
    std::uint32_t index;
};

// The array is taken by reference so that its length is deduced and no count has to be kept next
// to the table.
template <std::size_t N>
void expect_numeric_searches(ZubInterpretObject* object, const NumericCase (&cases)[N])
{
    for (const NumericCase& c : cases)
    {
        // No case expects index 77, so a search that reports success without writing the index is
        // noticed.
        std::uint32_t found = 77;
        EXPECT_EQ(object->find_next_numeric_member(c.from, found, c.backward), c.found)
            << c.from << " " << c.backward;
        if (c.found)
        {
            EXPECT_EQ(found, c.index) << c.from << " " << c.backward;
        }
    }
}

TEST(InterpretObjectTest, AttributesDefinitionsAndDeclarations)
{
    Runtime rt;
    ZubInterpretObject* o = rt.object();
    // The three flags are DontEnum, DontDelete and ReadOnly, in that order. This member can be
    // listed but neither removed nor changed by a normal write.
    EXPECT_EQ(ZubInterpretObject::define(o, id_of("fixed"), number(1), false, true, true), 0);
    // Writing to a ReadOnly member is not an error: the status is 0 and the old value stays.
    // put_member below behaves alike.
    EXPECT_EQ(o->set_state(id_of("fixed"), rt.stack, number(2)), 0);
    EXPECT_EQ(read(rt, o, "fixed"), 1);
    EXPECT_FALSE(o->can_put(id_of("fixed"), rt.stack));
    EXPECT_EQ(ZubScriptableObject::put_member(o, id_of("fixed"), rt.stack, number(3)), 0);
    EXPECT_EQ(read(rt, o, "fixed"), 1);
    EXPECT_FALSE(o->delete_member(id_of("fixed"), rt.heap));
    EXPECT_EQ(read(rt, o, "fixed"), 1);
    // Deleting a name that is not there counts as success; false is kept for a member that refuses
    // to go.
    EXPECT_TRUE(o->delete_member(id_of("missing"), rt.heap));
    // define replaces the attributes and writes through ReadOnly.
    EXPECT_EQ(ZubInterpretObject::define(o, id_of("fixed"), number(5), false, false, false), 0);
    EXPECT_EQ(read(rt, o, "fixed"), 5);
    EXPECT_TRUE(o->delete_member(id_of("fixed"), rt.heap));
    EXPECT_FALSE(o->has_property(id_of("fixed"), rt.stack, true, nullptr));

    // A member holding a reference reads and writes the designated member.
    ZubInterpretObject* target = rt.object();
    ZubInterpretObject::define(target, id_of("q"), number(7), false, false, false);
    ZubVariant alias;
    // The value stored under "0" is a reference to `q` of `target`. Writing 8 through "0"
    // therefore changes `q`, and both names read 8 afterwards.
    alias.set_reference(target, id_of("q"));
    ZubInterpretObject::define(o, id_of("0"), alias, false, false, false);
    EXPECT_EQ(read(rt, o, "0"), 7);
    EXPECT_EQ(o->set_state(id_of("0"), rt.stack, number(8)), 0);
    EXPECT_EQ(read(rt, target, "q"), 8);
    EXPECT_EQ(read(rt, o, "0"), 8);

    // Declarations.
    ZubInterpretObject::define(o, id_of("v"), number(4), true, false, false);
    // The third argument decides about an existing member. With false the declaration leaves it
    // alone and returns false, so the value 4 survives.
    EXPECT_FALSE(ZubInterpretObject::declare(o, id_of("v"), false, false, false, false));
    EXPECT_EQ(read(rt, o, "v"), 4);
    bool enumerable = true;
    bool writable = false;
    EXPECT_TRUE(o->has_local_property(id_of("v"), rt.stack, enumerable, writable));
    // The member keeps the DontEnum it was defined with, although the declaration passed false for
    // it.
    EXPECT_FALSE(enumerable);
    // With true the existing member is taken over: its value is reset to undefined, but DontEnum
    // still stays.
    EXPECT_TRUE(ZubInterpretObject::declare(o, id_of("v"), true, false, false, false));
    ZubVariant value;
    EXPECT_EQ(ZubScriptableObject::get_member(o, id_of("v"), rt.stack, value), 0);
    EXPECT_EQ(value.get_type(), zvt_undefined);
    EXPECT_TRUE(o->has_local_property(id_of("v"), rt.stack, enumerable, writable));
    EXPECT_FALSE(enumerable);
    // For a new name the flags do apply: the fifth argument is DontDelete, so the deletion that
    // follows is refused.
    EXPECT_TRUE(ZubInterpretObject::declare(o, id_of("w"), false, false, true, false));
    EXPECT_FALSE(o->delete_member(id_of("w"), rt.heap));
    // An empty identifier cannot be declared.
    EXPECT_FALSE(ZubInterpretObject::declare(o, SZubSOI(), false, false, false, false));
    // "0" is an element, kept apart from the tree.
    EXPECT_EQ(o->element_count(), 1u);
    // The three are "0", "v" and "w". "fixed" was deleted and "q" belongs to the other object.
    EXPECT_EQ(o->members().nb_elem() + o->element_count(), 3u);
}

TEST(InterpretObjectTest, ListingsAndNumericSearch)
{
    Runtime rt;
    ZubInterpretObject* o = rt.object();
    // Defined out of order on purpose. Indexes are listed first and by number, so 2 precedes 10,
    // although "10" sorts before "2" as text.
    for (const char* name : {"b", "2", "a", "10"})
        ZubInterpretObject::define(o, id_of(name), number(1), false, false, false);
    ZubInterpretObject::define(o, id_of("hidden"), number(1), true, false, false);
    CombStorage<SZubSOI> list;
    EXPECT_EQ(o->fill_members_map(rt.stack, list, true, false), 0);
    ASSERT_EQ(list.nb_elem(), 4u);
    EXPECT_EQ(list[0], SZubSOI(2));
    EXPECT_EQ(list[1], SZubSOI(10));
    // The order of "a" and "b" is not checked, just that names follow the indexes.
    EXPECT_TRUE(list[2].is_named());
    EXPECT_TRUE(list[3].is_named());

    ZubInterpretObject* n = rt.object();
    for (const char* name : {"0", "2", "5", "name"})
        ZubInterpretObject::define(n, id_of(name), number(1), false, false, false);
    // 4294967295 is the start value meaning no position yet: forward it gives the first index, 0,
    // backward the last, 5. Other starts are excluded from their own search and need not exist:
    // from 3 the neighbours are 5 and 2. The member "name" is never an answer.
    const NumericCase cases[] = {{2, false, true, 5},         {2, true, true, 0},
                          {0, true, false, 0},         {4294967295u, false, true, 0},
                          {4294967295u, true, true, 5}, {5, false, false, 0},
                          {3, false, true, 5},         {3, true, true, 2},
                          {100, true, true, 5}};
    expect_numeric_searches(n, cases);
    ZubInterpretObject* empty = rt.object();
    std::uint32_t found = 0;
    // With no members the start value finds nothing in either direction.
    EXPECT_FALSE(empty->find_next_numeric_member(4294967295u, found, false));
    EXPECT_FALSE(empty->find_next_numeric_member(4294967295u, found, true));
}

// Indexes 0 to n - 1 are kept apart from the tree; the answers do not show where a member is.
TEST(InterpretObjectTest, ElementsAndTreeIndexes)
{
    Runtime rt;
    ZubInterpretObject* o = rt.object();
    // 0, 1 and 2 form a run without gaps and become elements whatever the order of definition; 5
    // and 7 wait in the tree. Hence the count of 3 below.
    for (const char* name : {"5", "0", "name", "1", "7", "2"})
        ZubInterpretObject::define(o, id_of(name), number(std::atof(name)), false, false, false);
    EXPECT_EQ(o->element_count(), 3u);
    // Joins the enumerable names with commas, so one comparison checks both the contents and the
    // order.
    auto listing = [&]
    {
        CombStorage<SZubSOI> list;
        EXPECT_EQ(o->fill_members_map(rt.stack, list, true, false), 0);
        std::string text;
        for (std::uint32_t i = 0; i < list.nb_elem(); ++i)
            text += (i ? "," : "") + utf8_text(list[i].get_name());
        return text;
    };
    EXPECT_EQ(listing(), "0,1,2,5,7,name");
    // Several searches cross the border between the two stores: forward from 2 gives 5, backward
    // from 5 gives 2. Starting inside the gap, at 3 or 4, backward also ends at 2.
    const NumericCase cases[] = {{4294967295u, false, true, 0}, {1, false, true, 2},
                          {2, false, true, 5},           {5, false, true, 7},
                          {7, false, false, 0},          {4294967295u, true, true, 7},
                          {7, true, true, 5},            {5, true, true, 2},
                          {4, true, true, 2},            {3, true, true, 2},
                          {1, true, true, 0},            {0, true, false, 0},
                          {100, true, true, 7}};
    expect_numeric_searches(o, cases);

    // Filling the gap takes the following indexes out of the tree.
    ZubInterpretObject::define(o, id_of("3"), number(3), false, false, false);
    // The run is now 0 to 3. Index 5 stays in the tree because 4 is still absent.
    EXPECT_EQ(o->element_count(), 4u);
    ZubInterpretObject::define(o, id_of("4"), number(4), false, false, false);
    // Adding 4 makes 5 the next index, so it moves over as well: 0 to 5 are six elements. 7 stays
    // behind, since there is no 6.
    EXPECT_EQ(o->element_count(), 6u);
    EXPECT_EQ(listing(), "0,1,2,3,4,5,7,name");
    EXPECT_EQ(read(rt, o, "5"), 5);
    EXPECT_EQ(read(rt, o, "7"), 7);

    // A hole sends the later elements to the tree; a DontDelete element stays.
    EXPECT_TRUE(o->delete_member(SZubSOI(1), rt.heap));
    // Just index 0 is still in front of the hole; 2, 3, 4 and 5 went back to the tree with their
    // values.
    EXPECT_EQ(o->element_count(), 1u);
    EXPECT_EQ(listing(), "0,2,3,4,5,7,name");
    EXPECT_FALSE(o->has_property(SZubSOI(1), rt.stack, true, nullptr));
    EXPECT_EQ(read(rt, o, "4"), 4);
    std::uint32_t found = 0;
    EXPECT_TRUE(o->find_next_numeric_member(0, found, false));
    EXPECT_EQ(found, 2u);
    // Closing the hole brings 2 to 5 back, giving six elements again. The DontDelete flag makes
    // the next deletion fail, so no new hole appears.
    ZubInterpretObject::define(o, id_of("1"), number(1), false, true, false);
    EXPECT_EQ(o->element_count(), 6u);
    EXPECT_FALSE(o->delete_member(SZubSOI(1), rt.heap));
    // Removing the last element leaves no hole, so nothing moves and the run just becomes one
    // shorter.
    EXPECT_TRUE(o->delete_member(SZubSOI(5), rt.heap));
    EXPECT_EQ(listing(), "0,1,2,3,4,7,name");
    EXPECT_EQ(o->element_count(), 5u);

    // A value read from an element survives the growth its own copy causes.
    ZubInterpretObject* grown = rt.object();
    ZubVariant text;
    text.set_string(ZubDescStr("element text", ZUB_STR_END, ZubEnc::us_ascii));
    ZubInterpretObject::define(grown, SZubSOI(0), text, false, false, false);
    for (std::uint32_t i = 1; i < 40; ++i)
    {
        // A reference into the object's own storage, not a copy. Adding the next element may move
        // that storage, so define and set_state must secure the value before they grow it.
        const ZubVariant& previous = grown->find_member(SZubSOI(i - 1))->value;
        // Alternates between the two ways of adding a member, so both are tried while the storage
        // grows: odd indexes use define, even ones set_state.
        if (i % 2)
            EXPECT_EQ(ZubInterpretObject::define(grown, SZubSOI(i), previous, false, false, false), 0);
        else
            EXPECT_EQ(grown->set_state(SZubSOI(i), rt.stack, previous), 0);
    }
    EXPECT_EQ(grown->element_count(), 40u);
    // Each element was copied from the one before, so a value damaged at any step would show in
    // the last one.
    EXPECT_EQ(utf8_text(grown->find_member(SZubSOI(39))->value.get_string()), "element text");
}

TEST(InterpretObjectTest, Prototypes)
{
    Runtime rt;
    const SZubSOI& proto = rt.heap.common_id(cmi_proto);
    ZubInterpretObject* grand = rt.object();
    ZubInterpretObject* parent = rt.object();
    ZubInterpretObject* child = rt.object();
    ZubVariant value;
    // Without a prototype, "__proto__" reads as null and not as undefined.
    EXPECT_EQ(ZubScriptableObject::get_member(child, proto, rt.stack, value), 0);
    EXPECT_EQ(value.get_type(), zvt_null);

    value.set_object(grand);
    // The link can be set by writing "__proto__" or by set_prototype. Using one for each link
    // gives the chain child, parent, grand.
    EXPECT_EQ(ZubScriptableObject::put_member(parent, proto, rt.stack, value), 0);
    value.set_object(parent);
    EXPECT_EQ(child->set_prototype(rt.stack, value), 0);
    EXPECT_EQ(child->get_prototype(rt.stack), parent);
    // Loops are refused and change nothing.
    value.set_object(grand);
    EXPECT_EQ(grand->set_prototype(rt.stack, value), sst_prototype_loop);
    value.set_object(child);
    // child already leads to grand through parent, so this link would close a circle and lookups
    // of missing names would not end.
    EXPECT_EQ(grand->set_prototype(rt.stack, value), sst_prototype_loop);
    EXPECT_EQ(grand->get_prototype(rt.stack), nullptr);
    value.set_number(1);
    // A number cannot be a prototype. Unlike a loop, which returns its own status, this raises a
    // TypeError, and the old link is kept.
    EXPECT_EQ(ZubScriptableObject::put_member(child, proto, rt.stack, value), sst_exception_pending);
    EXPECT_EQ(rt.stack.get_pending_error_class(), sec_type_error);
    rt.stack.clear_pending_exception();
    EXPECT_EQ(child->get_prototype(rt.stack), parent);

    // Reads, ReadOnly inherited, and the complete listing.
    ZubInterpretObject::define(grand, id_of("g"), number(3), false, false, true);
    ZubInterpretObject::define(parent, id_of("p"), number(2), false, false, false);
    ZubInterpretObject::define(child, id_of("p"), number(1), false, false, false);
    EXPECT_EQ(read(rt, child, "g"), 3);
    EXPECT_EQ(read(rt, child, "p"), 1);
    // child has no "g" of its own, but the ReadOnly one on grand, two links up, still forbids the
    // write.
    EXPECT_FALSE(child->can_put(id_of("g"), rt.stack));
    // The third argument restricts the search to the object's own members: false follows the
    // prototypes, true does not.
    EXPECT_TRUE(child->has_property(id_of("g"), rt.stack, false, nullptr));
    EXPECT_FALSE(child->has_property(id_of("g"), rt.stack, true, nullptr));
    CombStorage<SZubSOI> list;
    EXPECT_EQ(child->fill_members_map(rt.stack, list, false, true), 0);
    // The nearest object comes first and duplicates are kept: "p" of child, "p" of parent, "g" of
    // grand, then "__proto__" at the end.
    ASSERT_EQ(list.nb_elem(), 4u);
    EXPECT_EQ(list[0], id_of("p"));
    EXPECT_EQ(list[1], id_of("p"));
    EXPECT_EQ(list[2], id_of("g"));
    EXPECT_EQ(list[3], proto);

    // Activation objects accept every name but "__proto__" and refuse a prototype.
    ZubInterpretObject* activation = rt.object();
    activation->set_activation();
    value.set_object(grand);
    // Here "__proto__" would be a local name, so the prototype is refused with a status of its own
    // and none is set.
    EXPECT_EQ(activation->set_prototype(rt.stack, value), sst_proto_as_local);
    EXPECT_EQ(activation->get_prototype(rt.stack), nullptr);
    EXPECT_TRUE(activation->can_put(id_of("g"), rt.stack));
    EXPECT_FALSE(activation->can_put(proto, rt.stack));
    // Even a name its prototype holds ReadOnly.
    ZubInterpretObject* late = rt.object();
    value.set_object(grand);
    // Has to happen before set_activation, which makes the object refuse any prototype.
    ASSERT_EQ(late->set_prototype(rt.stack, value), 0);
    late->set_activation();
    EXPECT_TRUE(late->can_put(id_of("g"), rt.stack));
    // The write creates an own "g" in front of the inherited one, so 9 is read and not grand's 3.
    EXPECT_EQ(late->set_state(id_of("g"), rt.stack, number(9)), 0);
    EXPECT_EQ(read(rt, late, "g"), 9);
}

TEST(InterpretObjectTest, CallingAPlainObjectRaisesTypeError)
{
    Runtime rt;
    ZubInterpretObject* o = rt.object();
    ZubVariant result;
    EXPECT_EQ(o->execute(o, 0, rt.stack, result, false), sst_exception_pending);
    EXPECT_EQ(rt.stack.get_pending_error_class(), sec_type_error);
    // The pending value is read directly as a string here, not through the "message" member of an
    // error object.
    EXPECT_EQ(utf8_text(rt.stack.get_pending_exception().get_string()),
              "trying to call non-functional object");
    // This refusal is a C++ exception, not a returned status, so a caller has to catch it.
    EXPECT_THROW(o->set_container(nullptr), ZubError);
    EXPECT_TRUE(o->is_bearing_information());
    EXPECT_EQ(utf8_text(o->get_class()), "Object");
}

} // namespace
