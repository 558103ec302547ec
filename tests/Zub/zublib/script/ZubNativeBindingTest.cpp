// The native structure binding: dotted paths over a nested test structure, the two member
// sources, the binary search, the value converters, data sets, enumerations by name and the
// structured object without a structure.
#include "Zub/zublib/script/ZubNativeBinding.h"

#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/ZubTriState.h"
#include "Zub/zublib/script/ZubStructuredObject.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "tests/Zub/zublib/script/NativeBindingTestSupport.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace ZubInterpreter;
using script_test::id_of;
using script_test::TestStructure;
using script_test::u8;
using script_test::walk;

namespace
{
std::string text_of(const ZubDescStr& text)
{
    return script_test::utf8_of(text);
}

std::vector<std::string> leaf_paths(StructuredObject& object, ZubInterpretStack& stack)
{
    return script_test::listed_paths(object, stack);
}
} // namespace

namespace
{
// A value of another type gives a marker text that no expected string here equals, so the
// comparison fails with a readable result.
std::string string_of(const ZubVariant& value)
{
    return value.get_type() == zvt_string ? text_of(value.get_string()) : "(not a string)";
}

ZubVariant string_value(const std::string& text)
{
    ZubVariant value;
    value.set_string(u8(text));
    return value;
}

ZubVariant number_value(double number)
{
    ZubVariant value;
    value.set_number(number);
    return value;
}

// Undefined is a value of its own to several setters: it stores 2 in a tri-state and zero bytes in
// a colour that may be none.
ZubVariant undefined_value()
{
    ZubVariant value;
    value.set_undefined();
    return value;
}

// The class and message of the exception pending on a stack without environment (the
// message is the pending string).
struct SPending
{
    int error_class;
    std::string message;
};

// Copies class and message before clearing, because clearing drops them. It also leaves the stack
// without an exception for the next call.
SPending take_pending(ZubInterpretStack& stack)
{
    SPending pending{stack.get_pending_error_class(), string_of(stack.get_pending_exception())};
    stack.clear_pending_exception();
    return pending;
}

// ---- The test structure T {a: A {b: int32, c: text}, d: opaque, e: int32} ----------------

struct SA
{
    std::int32_t b = 0;
    ZubDescStr c;
};

// `a` and `d` share a type but are described differently: `a` is open to paths such as `a.b`,
// while `d` is opaque.
struct ST
{
    SA a;
    SA d;
    std::int32_t e = 0;
};

RuntimeError get_a_summary(ZubInterpretStack&, const void* field, ZubVariant& value,
                           EZubVariantType, void*, const ZubDescStr&)
{
    // The added 1000 tells a value from this getter apart from the plain field: with `b` at 7 the
    // whole of `a` reads 1007, while `a.b` reads 7.
    value.set_number(1000 + static_cast<const SA*>(field)->b);
    return 0;
}

// Entries stand in name order, which the binary search for static members depends on. A new member
// has to be inserted at its sorted place and the count in the descriptions below raised.
const SNativeMemberDesc a_members[] = {
    {zub_static_str("b"), native_offset(&SA::b), &native_type_int32, false, false},
    {zub_static_str("c"), native_offset(&SA::c), &native_type_text, false, false},
};
// The first slot, the setter, is null, so writing the whole member is ignored; the second is the
// getter used when the member is read as one value.
const SNativeTypeDesc a_with_getter = {nullptr, get_a_summary, nullptr, a_members, 2, false};
const SNativeTypeDesc a_without_getter = {nullptr, nullptr, nullptr, a_members, 2, false};

// The two flags at the end of an entry are opaque and indirect. `d` uses the same type as `a` and
// differs only by its opaque flag.
const SNativeMemberDesc t_members[] = {
    {zub_static_str("a"), native_offset(&ST::a), &a_with_getter, false, false},
    {zub_static_str("d"), native_offset(&ST::d), &a_with_getter, true, false},
    {zub_static_str("e"), native_offset(&ST::e), &native_type_int32, false, false},
};
const SNativeTypeDesc t_type = {nullptr, nullptr, nullptr, t_members, 3, false};
const SNativeTypeRegistration a_registration("Tests.A", a_with_getter);
const SNativeTypeRegistration t_registration("Tests.T", t_type);

// Describes just `a`, with a type that has no getter, to show what reading an inner node gives
// then.
const SNativeMemberDesc t_bare_members[] = {
    {zub_static_str("a"), native_offset(&ST::a), &a_without_getter, false, false},
};
const SNativeTypeDesc t_bare_type = {nullptr, nullptr, nullptr, t_bare_members, 1, false};

TEST(NativeBindingTest, PathsReadLeavesAndInnerNodes)
{
    script_test::Runtime rt;
    ST t;
    t.a.b = 7;
    t.a.c = u8("see");
    t.d.b = 5;
    t.e = 9;
    TestStructure object(&t, &t_type);
    ZubVariant value;
    ASSERT_EQ(0, object.get_local_state(id_of("a.b"), rt.stack, value));
    EXPECT_EQ(7, value.get_numeric());
    ASSERT_EQ(0, object.get_local_state(id_of("a.c"), rt.stack, value));
    EXPECT_EQ("see", string_of(value));
    // The path stops at an inner node, so the getter of its type answers: 1000 + 7.
    ASSERT_EQ(0, object.get_local_state(id_of("a"), rt.stack, value));
    EXPECT_EQ(1007, value.get_numeric());
    // An opaque member is a leaf: its type's getter reads it whole, its members are hidden.
    ASSERT_EQ(0, object.get_local_state(id_of("d"), rt.stack, value));
    EXPECT_EQ(1005, value.get_numeric());
    // The type of `d` does have a member `b`, but the opaque flag closes the path to it.
    EXPECT_EQ(sst_unknown_member, object.get_local_state(id_of("d.b"), rt.stack, value));
    ASSERT_EQ(0, object.get_local_state(id_of("e"), rt.stack, value));
    EXPECT_EQ(9, value.get_numeric());

    ST bare;
    TestStructure without_getter(&bare, &t_bare_type);
    // Puts in a number first. Finding undefined afterwards shows that the read replaced the old
    // value and did not merely leave it.
    value.set_number(1);
    ASSERT_EQ(0, without_getter.get_local_state(id_of("a"), rt.stack, value));
    EXPECT_EQ(zvt_undefined, value.get_type());
}

TEST(NativeBindingTest, EnumerationListsLeavesDepthFirst)
{
    script_test::Runtime rt;
    ST t;
    TestStructure object(&t, &t_type);
    // `a` is not listed itself because its two members stand for it. `d` is listed as a whole,
    // since being opaque makes it a leaf.
    EXPECT_EQ((std::vector<std::string>{"a.b", "a.c", "d", "e"}), leaf_paths(object, rt.stack));
    // Ordinary and complete listings agree: every leaf is enumerable.
    CombStorage<SZubSOI> all;
    object.fill_local_members_map(rt.stack, all, true);
    EXPECT_EQ(4u, all.nb_elem());
}

TEST(NativeBindingTest, UnknownPathsAreNotMembersAndChangeNothing)
{
    script_test::Runtime rt;
    ST t;
    t.e = 3;
    TestStructure object(&t, &t_type);
    // The first part of the path is already unknown. In the next line the first part exists, but
    // `e` is a number and has no members to descend into.
    EXPECT_EQ(sst_unknown_member, object.set_state(id_of("x.y"), rt.stack, number_value(4)));
    EXPECT_EQ(sst_unknown_member, object.set_state(id_of("e.f"), rt.stack, number_value(4)));
    // The failed write to `e.f` must not fall back to `e`.
    EXPECT_EQ(3, t.e);
    bool enumerable = false;
    bool writable = false;
    EXPECT_FALSE(object.has_local_property(id_of("x.y"), rt.stack, enumerable, writable));
    EXPECT_FALSE(object.can_put(id_of("x.y"), rt.stack));
    EXPECT_TRUE(object.has_local_property(id_of("a.b"), rt.stack, enumerable, writable));
    EXPECT_TRUE(enumerable && writable);
    EXPECT_TRUE(object.can_put(id_of("a.b"), rt.stack));
    // Deleting a member that exists is refused, while deleting an unknown name counts as done, as
    // script semantics expect.
    EXPECT_FALSE(object.delete_member(id_of("a.b"), rt.heap));
    EXPECT_TRUE(object.delete_member(id_of("zz"), rt.heap));
    // Writes reach the nested field.
    EXPECT_EQ(0, object.set_state(id_of("a.b"), rt.stack, number_value(12)));
    EXPECT_EQ(0, object.set_state(id_of("a.c"), rt.stack, string_value("text")));
    EXPECT_EQ(12, t.a.b);
    EXPECT_EQ("text", text_of(t.a.c));
    // A member whose type has no setter ignores writes.
    EXPECT_EQ(0, object.set_state(id_of("a"), rt.stack, number_value(1)));
}

// ---- Numeric member names and indirect members ------------------------------------------

struct SNumbered
{
    // Members named by numbers, one of them reached through a pointer, next to an ordinary name.
    std::int32_t five = 0;
    std::int32_t* seven = nullptr;
    std::int32_t x = 0;
};

// Sorted by bytes, where digits come before letters. That places `x` last, which the numeric
// search below depends on.
const SNativeMemberDesc numbered_members[] = {
    {zub_static_str("5"), offsetof(SNumbered, five), &native_type_int32, false, false},
    {zub_static_str("7"), offsetof(SNumbered, seven), &native_type_int32, false, true},
    {zub_static_str("x"), offsetof(SNumbered, x), &native_type_int32, false, false},
};
const SNativeTypeDesc numbered_type = {nullptr, nullptr, nullptr, numbered_members, 3, false};

TEST(NativeBindingTest, NumericIdsLookUpTheirDecimalPath)
{
    script_test::Runtime rt;
    std::int32_t target = 70;
    SNumbered n;
    n.five = 50;
    n.seven = &target;
    TestStructure object(&n, &numbered_type);
    ZubVariant value;
    // The numeric id 5 is looked up under the path "5", so a script can use an index for such a
    // member.
    ASSERT_EQ(0, object.get_local_state(SZubSOI(5), rt.stack, value));
    EXPECT_EQ(50, value.get_numeric());
    // An indirect member is reached through the pointer the structure holds.
    ASSERT_EQ(0, object.set_state(SZubSOI(7), rt.stack, number_value(71)));
    // The write went through the pointer into `target`; the pointer itself is not the field.
    EXPECT_EQ(71, target);
    std::uint32_t found = 0;
    // 0xFFFFFFFF as start means no previous member. The last argument chooses the direction: false
    // goes forward, true backward.
    ASSERT_TRUE(object.find_next_numeric_member(0xFFFFFFFFu, found, false));
    EXPECT_EQ(5u, found);
    ASSERT_TRUE(object.find_next_numeric_member(5, found, false));
    EXPECT_EQ(7u, found);
    // The next member "x" is not numeric: the search ends.
    EXPECT_FALSE(object.find_next_numeric_member(7, found, false));
    // Backward from 7 the neighbour is 5, the mirror of the forward step above.
    ASSERT_TRUE(object.find_next_numeric_member(7, found, true));
    EXPECT_EQ(5u, found);
    // Backward from the end the search meets `x` first. It is not numeric, so the search ends
    // there even though 7 and 5 lie before it.
    EXPECT_FALSE(object.find_next_numeric_member(0xFFFFFFFFu, found, true));
}

// ---- Two member sources --------------------------------------------------------------------

struct SMixed
{
    std::int32_t m = 1;
    std::int32_t n = 2;
    std::int32_t dynamic[2] = {3, 4};
};

// These names are known to `find_dynamic` alone; the static table lists `m` and `n`.
const char* const dynamic_names[] = {"p", "q"};

bool find_dynamic(void* native_object, const ZubDescStr& name, void*& field,
                  const SNativeTypeDesc*& type, bool& opaque, ZubDescStr& name_out, int mode,
                  bool& found)
{
    // -1 stands for no entry. Modes -2 and 2 pick the first and last entry directly and leave
    // `found` untouched, while the other modes start from the name.
    int index = -1;
    if (mode == -2)
        index = 0;
    else if (mode == 2)
        index = 1;
    else
    {
        for (int i = 0; i < 2; ++i)
        {
            if (text_of(name) == dynamic_names[i])
                index = i;
        }
        // Set before stepping, so a caller can tell a known name without a neighbour from an
        // unknown one. Mode 1 from `q` moves to index 2 and returns false with `found` true, and a
        // walk can then go on to the other source.
        found = index >= 0;
        if (index < 0)
            return false;
        if (mode == 1 || mode == -1)
            index += mode;
    }
    // Stepping may have moved to -1 or 2, just outside the two entries.
    if (index < 0 || index > 1)
        return false;
    field = &static_cast<SMixed*>(native_object)->dynamic[index];
    type = &native_type_int32;
    opaque = false;
    name_out = u8(dynamic_names[index]);
    return true;
}

const SNativeMemberDesc mixed_members[] = {
    {zub_static_str("m"), offsetof(SMixed, m), &native_type_int32, false, false},
    {zub_static_str("n"), offsetof(SMixed, n), &native_type_int32, false, false},
};
// The two descriptions differ in the last flag alone, which decides whether the static table or
// the finder comes first in a walk.
const SNativeTypeDesc static_first_type = {nullptr, nullptr, find_dynamic, mixed_members, 2, true};
const SNativeTypeDesc finder_first_type = {nullptr, nullptr, find_dynamic, mixed_members, 2, false};

TEST(NativeBindingTest, BothSourcesRunOneAfterTheOther)
{
    SMixed mixed;
    const struct
    {
        const SNativeTypeDesc* type;
        std::vector<std::string> order;
    } rows[] = {{&static_first_type, {"m", "n", "p", "q"}},
                {&finder_first_type, {"p", "q", "m", "n"}}};
    for (const auto& row : rows)
    {
        // The walk has to cross from one source to the other without repeating or losing a member;
        // walking back from the last one must give the exact reverse.
        EXPECT_EQ(row.order, walk(*row.type, &mixed, -2, 1));
        const std::vector<std::string> backward(row.order.rbegin(), row.order.rend());
        EXPECT_EQ(backward, walk(*row.type, &mixed, 2, -1));
    }
    // Both sources answer exact look-ups.
    script_test::Runtime rt;
    ZubVariant value;
    // `q` comes from the finder and reads `dynamic[1]`, which is 4. `n` comes from the static
    // table and reads 2.
    ASSERT_EQ(0, SNativeTypeDesc::get_path(static_first_type, rt.stack, &mixed, u8("q"), value));
    EXPECT_EQ(4, value.get_numeric());
    ASSERT_EQ(0, SNativeTypeDesc::get_path(static_first_type, rt.stack, &mixed, u8("n"), value));
    EXPECT_EQ(2, value.get_numeric());
    // "o" lies between `n` and `p`, so neither source has it.
    EXPECT_EQ(sst_unknown_member,
              SNativeTypeDesc::get_path(static_first_type, rt.stack, &mixed, u8("o"), value));
}

TEST(NativeBindingTest, BinarySearchFindsEveryMemberAndRefusesTheGaps)
{
    std::vector<std::string> names;
    // Gives k10 to k29. All names have the same length, so counting up already yields the sorted
    // order the search needs.
    for (int i = 0; i < 20; ++i)
        names.push_back("k" + std::to_string(10 + i));
    std::vector<SNativeMemberDesc> members;
    // The entries point into the strings of `names`, which is complete by now and must not change
    // while they are used. Offset 0 makes `dummy` the field of every member.
    for (const std::string& name : names)
        members.push_back({ZubStaticStrS{name.data(), std::uint32_t(name.size()), 0, ZubEnc::utf8},
                           0, &native_type_int32, false, false});
    std::int32_t dummy = 0;
    // Tries every table size from 1 to 20, so both odd and even halvings and both borders of the
    // search are covered.
    for (std::uint32_t count = 1; count <= 20; ++count)
    {
        const SNativeTypeDesc type = {nullptr, nullptr, nullptr, members.data(), count, false};
        for (std::uint32_t i = 0; i < count; ++i)
        {
            void* field = nullptr;
            const SNativeTypeDesc* member_type = nullptr;
            bool opaque = true;
            bool found = false;
            ZubDescStr name;
            EXPECT_TRUE(SNativeTypeDesc::find_static_member(type, &dummy, u8(names[i]), field,
                                                            member_type, opaque, name, 0, found))
                << count << " " << names[i];
            EXPECT_EQ(&dummy, field);
            // Two near misses per name. "k10a" sorts directly behind k10, and the prefix "k1"
            // directly before it; a comparison that ignored the length would accept one of them.
            for (const std::string& gap : {names[i] + "a", names[i].substr(0, 2)})
                EXPECT_FALSE(SNativeTypeDesc::find_static_member(
                    type, &dummy, u8(gap), field, member_type, opaque, name, 0, found))
                    << count << " " << gap;
            // Stepping lands on the neighbours and stops at both ends.
            const bool next = SNativeTypeDesc::find_static_member(
                type, &dummy, u8(names[i]), field, member_type, opaque, name, 1, found);
            // The last member in use has no successor, even when the array behind it goes on: with
            // count 5, k14 must not step to k15.
            EXPECT_EQ(i + 1 < count, next);
            if (next)
            {
                EXPECT_EQ(names[i + 1], text_of(name));
            }
        }
        void* field = nullptr;
        const SNativeTypeDesc* member_type = nullptr;
        bool opaque = true;
        // Starts as true, so the false below shows that the search reset it.
        bool found = true;
        ZubDescStr name;
        // "k00" sorts before all names. Stepping forward from a name that is not a member must not
        // land on k10 as if it were the neighbour.
        EXPECT_FALSE(SNativeTypeDesc::find_static_member(type, &dummy, u8("k00"), field,
                                                         member_type, opaque, name, 1, found));
        EXPECT_FALSE(found);
        EXPECT_FALSE(SNativeTypeDesc::find_static_member(type, &dummy, u8("z"), field,
                                                         member_type, opaque, name, 0, found));
    }
}
// ---- Value rows ----------------------------------------------------------------------------

TEST(NativeValueTest, IntegersKeepTheLowBits)
{
    script_test::Runtime rt;
    // How the rows come about: 300 - 256 = 44, 200 - 256 = -56, 40000 - 65536 = -25536 and 65537 -
    // 65536 = 1. The fraction of -7.9 is cut towards zero, -1 becomes the largest unsigned value
    // of its width, and NaN is stored as 0.
    const struct
    {
        const SNativeTypeDesc* type;
        double written;
        double read;
    } rows[] = {
        {&native_type_int8, 300, 44},         {&native_type_int8, 200, -56},
        {&native_type_int16, 40000, -25536},  {&native_type_int32, -7.9, -7},
        {&native_type_uint8, -1, 255},        {&native_type_uint16, 65537, 1},
        {&native_type_uint32, -1, 4294967295.0}, {&native_type_int32, NAN, 0},
    };
    for (const auto& row : rows)
    {
        // A 32-bit field filled with a pattern is big enough for the widest row. A getter that
        // read more bytes than the narrow setter wrote would pick up the pattern.
        std::uint32_t field = 0xAAAAAAAAu;
        ZubVariant value = number_value(row.written);
        ASSERT_EQ(0, row.type->setter(rt.stack, &field, value, nullptr, ZubDescStr()));
        ASSERT_EQ(0, row.type->getter(rt.stack, &field, value, zvt_none, nullptr, ZubDescStr()));
        EXPECT_EQ(row.read, value.get_numeric()) << row.written;
    }
    // Narrow members write only their own bytes.
    std::uint8_t bytes[4] = {9, 9, 9, 9};
    ASSERT_EQ(0, native_type_int8.set(rt.stack, bytes[1], number_value(300)));
    EXPECT_EQ(9, bytes[0]);
    EXPECT_EQ(44, bytes[1]);
    EXPECT_EQ(9, bytes[2]);
}

TEST(NativeValueTest, BooleansAndTriStates)
{
    script_test::Runtime rt;
    bool flag = false;
    // Follows script truth rules: a non-empty string counts as true and the number 0 as false.
    ASSERT_EQ(0, native_type_bool.set(rt.stack, flag, string_value("x")));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0, native_type_bool.set(rt.stack, flag, number_value(0)));
    EXPECT_FALSE(flag);
    // Neither 0 nor 1. The raw byte goes to the getter directly, which has to turn any non-zero
    // value into a proper true.
    std::uint8_t raw = 2;
    ZubVariant value;
    ASSERT_EQ(0, native_type_bool.getter(rt.stack, &raw, value, zvt_none, nullptr, ZubDescStr()));
    EXPECT_EQ(zvt_boolean, value.get_type());
    EXPECT_TRUE(value.get_boolean());

    ZubTriState state = 0;
    ASSERT_EQ(0, native_type_tri_state.set(rt.stack, state, undefined_value()));
    // 2 is the third state. It reads back as undefined, whereas 0 and 1 read back as booleans.
    EXPECT_EQ(2u, state);
    ASSERT_EQ(0, native_type_tri_state.get(rt.stack, state, value));
    EXPECT_EQ(zvt_undefined, value.get_type());
    // The read above left undefined in `value`, so it needs a new content before it can be written
    // as true.
    value.set_boolean(true);
    ASSERT_EQ(0, native_type_tri_state.set(rt.stack, state, value));
    EXPECT_EQ(1u, state);
    // A number is accepted as well and goes through its truth value: 0 is stored as false and
    // comes back as a boolean, not as a number.
    ASSERT_EQ(0, native_type_tri_state.set(rt.stack, state, number_value(0)));
    EXPECT_EQ(0u, state);
    ASSERT_EQ(0, native_type_tri_state.get(rt.stack, state, value));
    EXPECT_EQ(zvt_boolean, value.get_type());
    EXPECT_FALSE(value.get_boolean());
}

TEST(NativeValueTest, ColoursParseAsideAndRefuseBadCodes)
{
    script_test::Runtime rt;
    // The short form doubles each digit, so #F00 becomes #FF0000. Eight digits keep their fourth
    // component, and lower-case digits come back in upper case.
    const struct
    {
        const char* written;
        const char* read;
    } rows[] = {{"#F00", "#FF0000"}, {"#12345678", "#12345678"}, {"#00ff7f", "#00FF7F"}};
    for (const auto& row : rows)
    {
        ZubColour colour;
        ASSERT_EQ(0, native_type_colour.set(rt.stack, colour, string_value(row.written)));
        ZubVariant value;
        ASSERT_EQ(0, native_type_colour.get(rt.stack, colour, value));
        EXPECT_EQ(row.read, string_of(value));
    }
    // Distinct non-zero components make any partial overwrite visible in the comparison with
    // `before`.
    ZubColour kept;
    kept.red = 1;
    kept.green = 2;
    kept.blue = 3;
    const ZubColour before = kept;
    // A colour has to be written as a code; the name "red" is a syntax error and its text is
    // quoted in the message.
    EXPECT_EQ(sst_exception_pending, native_type_colour.set(rt.stack, kept, string_value("red")));
    const SPending pending = take_pending(rt.stack);
    EXPECT_EQ(sec_syntax_error, pending.error_class);
    EXPECT_EQ("bad color string red", pending.message);
    EXPECT_EQ(before, kept);
    // Begins with valid digits and fails at the last character. The colour still equals `before`,
    // so digits are not written to the field as they are read.
    EXPECT_EQ(sst_exception_pending, native_type_colour.set(rt.stack, kept, string_value("#12x")));
    take_pending(rt.stack);
    EXPECT_EQ(before, kept);

    // Undefined is stored as four zero bytes. A string goes through the ordinary colour parsing,
    // as the next write shows.
    ASSERT_EQ(0, native_type_colour_or_none.set(rt.stack, kept, undefined_value()));
    std::uint8_t zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(&kept, zero, 4));
    ASSERT_EQ(0, native_type_colour_or_none.set(rt.stack, kept, string_value("#0000FF")));
    EXPECT_EQ(255, kept.blue);
}

TEST(NativeValueTest, EncodingsByName)
{
    script_test::Runtime rt;
    EEncoding encoding = 1252;
    ASSERT_EQ(0, native_type_encoding.set(rt.stack, encoding, string_value("")));
    EXPECT_EQ(65535u, encoding);
    ZubVariant value;
    ASSERT_EQ(0, native_type_encoding.get(rt.stack, encoding, value));
    EXPECT_EQ("", string_of(value));
    ASSERT_EQ(0, native_type_encoding.set(rt.stack, encoding, string_value("utf-8")));
    EXPECT_EQ(65001u, encoding);
    ASSERT_EQ(0, native_type_encoding.get(rt.stack, encoding, value));
    // Reading gives the name that `ZubMbcsTool` has for the number, not the text that was written,
    // so the spelling need not survive.
    EXPECT_EQ(text_of(ZubMbcsTool::get_encoding_name(65001)), string_of(value));

    // Set again before each failing write, so the value found afterwards shows what the failure
    // did to the field.
    encoding = 1252;
    EXPECT_EQ(sst_exception_pending,
              native_type_encoding.set(rt.stack, encoding, string_value("bogus")));
    SPending pending = take_pending(rt.stack);
    EXPECT_EQ(sec_syntax_error, pending.error_class);
    EXPECT_EQ("bad encoding string 'bogus'", pending.message);
    // An unknown name in plain ASCII raises the error and leaves 65535 in the field, so the old
    // value is not kept in this case.
    EXPECT_EQ(65535u, encoding);

    encoding = 1252;
    EXPECT_EQ(sst_exception_pending,
              native_type_encoding.set(rt.stack, encoding, string_value("utf-\xC3\xA9")));
    pending = take_pending(rt.stack);
    EXPECT_EQ(sec_syntax_error, pending.error_class);
    EXPECT_EQ("bad encoding string 'utf-\xC3\xA9'", pending.message);
    // A name with a non-ASCII letter raises the same class of error, but here the field keeps
    // 1252. The two failures differ in what they leave behind.
    EXPECT_EQ(1252u, encoding);
}

TEST(NativeValueTest, LineEndStyles)
{
    script_test::Runtime rt;
    // Names must match exactly: "mac" and the upper-case "UNIX" are stored as 100 and read back as
    // "unknown". An unrecognised name raises no error here, unlike an unknown encoding.
    const struct
    {
        const char* written;
        std::int32_t stored;
        const char* read;
    } rows[] = {{"", 0, ""},          {"dos", 1, "dos"},   {"macos", 2, "macos"},
                {"unix", 3, "unix"},  {"ebcdic", 4, "ebcdic"}, {"mac", 100, "unknown"},
                {"UNIX", 100, "unknown"}};
    for (const auto& row : rows)
    {
        // A start value that no row stores, so a setter that wrote nothing would be noticed.
        std::int32_t kind = -5;
        ASSERT_EQ(0, native_type_line_end.set(rt.stack, kind, string_value(row.written)));
        EXPECT_EQ(row.stored, kind) << row.written;
        ZubVariant value;
        ASSERT_EQ(0, native_type_line_end.get(rt.stack, kind, value));
        EXPECT_EQ(row.read, string_of(value));
    }
}

TEST(NativeValueTest, ConversionFailuresAreReportedUnchanged)
{
    script_test::Runtime rt;
    // An object whose conversion throws: its toString raises a script exception.
    ZubInterpretObject* object = rt.object();
    // Raises a range error, a class that differs from the syntax error of a bad colour. The test
    // can thus tell which of the two failures came through.
    auto* thrower = rt.keep(new script_test::TestFunction(
        &rt.heap, [](ZubScriptableObject*, ZubInterpretStack& stack, ZubVariant&)
        { return stack.raise_error(sec_range_error, u8("no text")); }));
    ZubVariant function;
    function.set_object(thrower);
    // Both conversions are replaced: a string conversion tries `toString` first and a number
    // conversion `valueOf`, and each falls back on the other.
    ZubScriptableObject::put_member(object, id_of("toString"), rt.stack, function);
    ZubScriptableObject::put_member(object, id_of("valueOf"), rt.stack, function);
    ZubVariant value;
    value.set_object(object);
    ZubColour colour;
    colour.red = 7;
    const ZubColour before = colour;
    EXPECT_EQ(sst_exception_pending, native_type_colour.set(rt.stack, colour, value));
    // The error of the conversion itself arrives, not a complaint about the colour text, and the
    // field is untouched.
    EXPECT_EQ(sec_range_error, take_pending(rt.stack).error_class);
    EXPECT_EQ(before, colour);
    std::int32_t number = 3;
    EXPECT_EQ(sst_exception_pending, native_type_int32.set(rt.stack, number, value));
    // The exception has to be taken off the stack even though its content is not examined here.
    take_pending(rt.stack);
    EXPECT_EQ(3, number);
}

TEST(NativeValueTest, NativeOffsetAgreesWithOffsetof)
{
    // `SNumbered` holds plain numbers and a pointer, so `offsetof` can serve as the reference.
    EXPECT_EQ(offsetof(SNumbered, seven), native_offset(&SNumbered::seven));
    EXPECT_EQ(offsetof(SNumbered, x), native_offset(&SNumbered::x));
    ST t;
    // `offsetof` is guaranteed only for standard-layout types, so the offsets in the structures
    // with a text member are measured on a live object by subtracting addresses.
    EXPECT_EQ(reinterpret_cast<char*>(&t.e) - reinterpret_cast<char*>(&t),
              std::ptrdiff_t(native_offset(&ST::e)));
    EXPECT_EQ(reinterpret_cast<char*>(&t.a.c) - reinterpret_cast<char*>(&t.a),
              std::ptrdiff_t(native_offset(&SA::c)));
}

// ---- Data sets -----------------------------------------------------------------------------

ZubSmartPtr<ZubDataSetProfile> data_profile()
{
    // Columns are index, index of the entry it is an alias of or -1, name, name length, encoding
    // and type. Lengths are counted by hand, for example 11 for "count_alias". The table is
    // static, so it outlives each profile made from it.
    static const ZubDataSetProfile::SMemberTableEntry entries[] = {
        {0, -1, "count", 5, ZubEnc::utf8, ZubDataSetProfile::TYPE_INT32},
        {1, -1, "big", 3, ZubEnc::utf8, ZubDataSetProfile::TYPE_INT64},
        {2, 0, "count_alias", 11, ZubEnc::utf8, ZubDataSetProfile::TYPE_INT32},
        {3, -1, "ratio", 5, ZubEnc::utf8, ZubDataSetProfile::TYPE_DOUBLE},
        {4, -1, "flag", 4, ZubEnc::utf8, ZubDataSetProfile::TYPE_BYTE},
        {5, -1, "name", 4, ZubEnc::utf8, ZubDataSetProfile::TYPE_STRING},
        {6, 5, "name_alias", 10, ZubEnc::utf8, ZubDataSetProfile::TYPE_STRING},
    };
    // The 7 must match the number of rows above.
    return ZubSmartPtr<ZubDataSetProfile>(new ZubDataSetProfile({entries, 7}));
}

TEST(NativeDataSetTest, EntriesReadWriteAndStepOverAliases)
{
    script_test::Runtime rt;
    ZubDataSet set(data_profile());
    TestStructure object(&set, &native_type_data_set);
    ZubVariant value;
    // An entry that was not written yet reads as undefined, not as 0.
    ASSERT_EQ(0, object.get_local_state(id_of("count"), rt.stack, value));
    EXPECT_EQ(zvt_undefined, value.get_type());

    // The string is converted to the number 12.9 and then cut to 12, because the entry is a 32-bit
    // integer.
    ASSERT_EQ(0, object.set_state(id_of("count"), rt.stack, string_value("12.9")));
    const ZubDataSetProfile::SDataDescription& count = *set.get_profile()->find_member(u8("count"));
    EXPECT_TRUE(set.is_present(count));
    EXPECT_EQ(12u, set.get_int32(count));
    // The alias has no storage of its own and shows what was written to `count`.
    ASSERT_EQ(0, object.get_local_state(id_of("count_alias"), rt.stack, value));
    EXPECT_EQ(12, value.get_numeric());

    // NaN is stored as the smallest 32-bit integer, 0x80000000, unlike in a plain
    // `native_type_int32` member, where it becomes 0. The 64-bit entry below does the same with
    // its own smallest value.
    ASSERT_EQ(0, object.set_state(id_of("count"), rt.stack, number_value(NAN)));
    EXPECT_EQ(0x80000000u, set.get_int32(count));
    ASSERT_EQ(0, object.get_local_state(id_of("count"), rt.stack, value));
    EXPECT_EQ(-2147483648.0, value.get_numeric());
    const ZubDataSetProfile::SDataDescription& big = *set.get_profile()->find_member(u8("big"));
    ASSERT_EQ(0, object.set_state(id_of("big"), rt.stack, number_value(NAN)));
    EXPECT_EQ(0x8000000000000000ull, set.get_int64(big));
    // A double can hold this half exactly at that size, so the result shows the cut towards zero
    // in the 64-bit range, beyond what 32 bits can hold.
    ASSERT_EQ(0, object.set_state(id_of("big"), rt.stack, number_value(-1e15 - 0.5)));
    ASSERT_EQ(0, object.get_local_state(id_of("big"), rt.stack, value));
    EXPECT_EQ(-1e15, value.get_numeric());

    ASSERT_EQ(0, object.set_state(id_of("ratio"), rt.stack, number_value(12.9)));
    ASSERT_EQ(0, object.get_local_state(id_of("ratio"), rt.stack, value));
    EXPECT_EQ(12.9, value.get_numeric());

    const ZubDataSetProfile::SDataDescription& flag = *set.get_profile()->find_member(u8("flag"));
    // A byte entry acts as a tri-state: undefined is stored as 2, other values as their truth
    // value.
    const struct
    {
        ZubVariant written;
        std::uint8_t stored;
    } states[] = {{undefined_value(), 2}, {number_value(1), 1}, {number_value(0), 0}};
    for (const auto& row : states)
    {
        ASSERT_EQ(0, object.set_state(id_of("flag"), rt.stack, row.written));
        EXPECT_EQ(row.stored, set.get_byte(flag));
    }

    // Works in the other direction too: a write through the alias is read under the main name.
    ASSERT_EQ(0, object.set_state(id_of("name_alias"), rt.stack, string_value("n")));
    ASSERT_EQ(0, object.get_local_state(id_of("name"), rt.stack, value));
    EXPECT_EQ("n", string_of(value));

    EXPECT_EQ(sst_unknown_member, object.get_local_state(id_of("unknown"), rt.stack, value));
    EXPECT_EQ(sst_unknown_member, object.set_state(id_of("unknown"), rt.stack, value));

    // Entries come in table order, not sorted by name, and the two aliases are left out because
    // their values are listed already.
    EXPECT_EQ((std::vector<std::string>{"count", "big", "ratio", "flag", "name"}),
              leaf_paths(object, rt.stack));
    EXPECT_EQ((std::vector<std::string>{"name", "flag", "ratio", "big", "count"}),
              walk(native_type_data_set, &set, 2, -1));
    // Stepping from an alias continues with the member after it.
    SNativeTypeDesc::SResolved next;
    // Aliases are skipped as targets but are valid starting points. From `count_alias`, entry 2,
    // the next member is entry 3, `ratio`.
    ASSERT_TRUE(SNativeTypeDesc::resolve_path(native_type_data_set, &set, u8("count_alias"), next, 1));
    EXPECT_EQ("ratio", text_of(next.path));
}

// The look-up inside the data set must receive the address of the member `set`, not that of the
// structure around it. The number in front gives the set a non-zero offset, so mixing the two up
// would show.
TEST(NativeDataSetTest, NestedDataSetGetsItsOwnNativeObject)
{
    struct SHolder
    {
        std::int32_t before = 0;
        ZubDataSet set;
    };
    static const SNativeMemberDesc members[] = {
        {zub_static_str("before"), 0, &native_type_int32, false, false},
        {zub_static_str("set"), native_offset(&SHolder::set), &native_type_data_set, false, false},
    };
    static const SNativeTypeDesc holder_type = {nullptr, nullptr, nullptr, members, 2, false};
    script_test::Runtime rt;
    SHolder holder;
    // Has to happen before the first access, since the entries below `set.` come from the profile.
    holder.set.set_profile(data_profile());
    TestStructure object(&holder, &holder_type);
    ASSERT_EQ(0, object.set_state(id_of("set.ratio"), rt.stack, number_value(2.5)));
    ZubVariant value;
    ASSERT_EQ(0, object.get_local_state(id_of("set.ratio"), rt.stack, value));
    EXPECT_EQ(2.5, value.get_numeric());
    // The entries carry the prefix of their member, and aliases stay hidden in the nested case as
    // well.
    EXPECT_EQ((std::vector<std::string>{"before", "set.count", "set.big", "set.ratio", "set.flag",
                                        "set.name"}),
              leaf_paths(object, rt.stack));
}

// ---- Enumerations by name -------------------------------------------------------------------

bool parse_colour_name(const ZubDescStr& text, int& value)
{
    const std::string name = text_of(text);
    // Fails before writing to `value`. Any other name is accepted: "green" gives 2 and the rest
    // give 1.
    if (name == "foo")
        return false;
    value = name == "green" ? 2 : 1;
    return true;
}

ZubDescStr format_colour_name(int value)
{
    // Returned as US-ASCII on purpose, so the test can see that the script value ends up in UTF-8.
    return ZubDescStr(value == 2 ? "green" : "other", ZUB_STR_END, ZubEnc::us_ascii);
}

TEST(NativeEnumTest, ByNameAndByFormatter)
{
    script_test::Runtime rt;
    // A number the parser does not produce, so it can be recognised as unchanged after the failed
    // write.
    int field = 7;
    EXPECT_EQ(sst_exception_pending,
              set_enum_by_name(rt.stack, field, string_value("foo"), parse_colour_name));
    const SPending pending = take_pending(rt.stack);
    EXPECT_EQ(sec_error, pending.error_class);
    EXPECT_EQ("invalid value 'foo'", pending.message);
    // A refused name raises an error that quotes it and leaves the field alone.
    EXPECT_EQ(7, field);
    ASSERT_EQ(0, set_enum_by_name(rt.stack, field, string_value("green"), parse_colour_name));
    EXPECT_EQ(2, field);
    ZubVariant value;
    ASSERT_EQ(0, get_enum_name(rt.stack, field, value, format_colour_name));
    EXPECT_EQ(zvt_string, value.get_type());
    EXPECT_EQ("green", string_of(value));
    // The formatter returned US-ASCII, so `get_enum_name` has converted or relabelled the text.
    EXPECT_EQ(ZubEnc::utf8, value.get_string().get_encoding());
}

struct SPoint
{
    int x = 0;
    int y = 0;
};

bool parse_point(const ZubDescStr& text, SPoint& point)
{
    // May change the point before it fails: for "5,x" the 5 is stored in `x`, then the second
    // number is missing and the result is 1 instead of 2.
    return std::sscanf(text_of(text).c_str(), "%d,%d", &point.x, &point.y) == 2;
}

ZubDescStr format_point(const SPoint* point)
{
    const std::string text = std::to_string(point->x) + "," + std::to_string(point->y);
    return ZubDescStr(text.data(), text.size(), ZubEnc::us_ascii);
}

TEST(NativeEnumTest, AnyObjectByParserAndFormatter)
{
    script_test::Runtime rt;
    SPoint point;
    ASSERT_EQ(0, set_by_name(rt.stack, point, string_value("3,4"), parse_point));
    EXPECT_EQ(3, point.x);
    EXPECT_EQ(4, point.y);
    EXPECT_EQ(sst_exception_pending, set_by_name(rt.stack, point, string_value("5,x"), parse_point));
    // The parser had already written 5 when it failed. The point still has 3, so `set_by_name`
    // must parse into an object of its own and copy it over only on success.
    EXPECT_EQ(3, point.x);
    const SPending pending = take_pending(rt.stack);
    EXPECT_EQ(sec_error, pending.error_class);
    EXPECT_EQ("invalid value '5,x'", pending.message);
    ZubVariant value;
    ASSERT_EQ(0, get_by_formatter(rt.stack, point, value, format_point));
    EXPECT_EQ("3,4", string_of(value));
}

// ---- A structured object without structure ----------------------------------------------------

TEST(StructuredObjectTest, WithoutStructureAccessRaisesAndQueriesFindNothing)
{
    script_test::Runtime rt;
    ST t;
    // Covers both parts missing and each of the two missing alone; half a structure has to behave
    // like none.
    const struct
    {
        void* native_object;
        const SNativeTypeDesc* description;
    } rows[] = {{nullptr, nullptr}, {&t, nullptr}, {nullptr, &t_type}};
    for (const auto& row : rows)
    {
        TestStructure object(row.native_object, row.description);
        // The class name does not depend on a structure being there.
        EXPECT_EQ("Structure", text_of(object.get_class()));
        ZubVariant value;
        // Reading and writing raise a reference error, while the queries below answer quietly as
        // for an object without members.
        EXPECT_EQ(sst_exception_pending, object.get_local_state(id_of("e"), rt.stack, value));
        SPending pending = take_pending(rt.stack);
        EXPECT_EQ(sec_reference_error, pending.error_class);
        EXPECT_EQ("structured object missing native object or object description", pending.message);
        EXPECT_EQ(sst_exception_pending, object.set_state(id_of("e"), rt.stack, number_value(1)));
        EXPECT_EQ(sec_reference_error, take_pending(rt.stack).error_class);
        bool enumerable = false;
        bool writable = false;
        EXPECT_FALSE(object.has_local_property(id_of("e"), rt.stack, enumerable, writable));
        EXPECT_FALSE(object.can_put(id_of("e"), rt.stack));
        // True, as for any unknown name: there is nothing to delete.
        EXPECT_TRUE(object.delete_member(id_of("e"), rt.heap));
        EXPECT_TRUE(leaf_paths(object, rt.stack).empty());
        std::uint32_t found = 0;
        EXPECT_FALSE(object.find_next_numeric_member(0xFFFFFFFFu, found, false));
        // Calling the object fails in a different way, with a type error instead of the reference
        // error about the missing structure.
        EXPECT_EQ(sst_exception_pending, object.execute(nullptr, 0, rt.stack, value, false));
        pending = take_pending(rt.stack);
        EXPECT_EQ(sec_type_error, pending.error_class);
        EXPECT_EQ("", pending.message);
    }
}
} // namespace
