// LinearRange: members, the methods and the constructor called natively, failed
// conversions, the one-argument forms, and the installed class with its prototype.
#include "Zub/zublib/script/ZubLinearRange.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubJavaScriptError.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>

using namespace ZubInterpreter;
using script_test::id_of;
using script_test::u8;

namespace
{
enum ESelector : std::uint32_t
{
    sel_empty = 0,
    sel_order = 1,
    sel_enlarge = 2,
    sel_contains = 3,
    sel_intersection = 4
};

ZubVariant number(double x)
{
    ZubVariant value;
    value.set_number(x);
    return value;
}

ZubVariant object_value(ZubScriptableObject* object)
{
    ZubVariant value;
    value.set_object(object);
    return value;
}

struct Fixture : script_test::Runtime
{
    // The constructor with up to two arguments (none-kind values are left out).
    LinearRange* make(const ZubVariant& x = ZubVariant(), const ZubVariant& len = ZubVariant())
    {
        held.emplace_back(&stack);
        EXPECT_EQ(0, ZubInterpretStack::call_native(&LinearRange::construct, 0, nullptr, stack,
                                                    held.back().value, true, x, len, ZubVariant()));
        LinearRange* range = nullptr;
        held.back().value.as_object(range);
        return range;
    }
    RuntimeError call(LinearRange* self, ESelector selector, ZubVariant& result,
                      const ZubVariant& x = ZubVariant(), const ZubVariant& len = ZubVariant())
    {
        return ZubInterpretStack::call_native(&LinearRange::method, selector, self, stack, result,
                                              false, x, len, ZubVariant());
    }
    double read(LinearRange* range, const char* member)
    {
        ZubVariant value;
        EXPECT_EQ(0, range->get_local_state(id_of(member), stack, value));
        return value.get_type() == zvt_boolean ? (value.get_boolean() ? 1 : 0) : value.get_numeric();
    }
};

TEST(LinearRangeTest, MembersReadAndWrite)
{
    Fixture f;
    LinearRange* range = f.make(number(5), number(10));
    ASSERT_NE(nullptr, range);
    EXPECT_EQ(5, f.read(range, "start"));
    EXPECT_EQ(10, f.read(range, "length"));
    EXPECT_EQ(15, f.read(range, "end"));
    EXPECT_EQ(0, f.read(range, "is_empty"));
    ASSERT_EQ(0, range->set_state(id_of("end"), f.stack, number(12)));
    EXPECT_EQ(7, f.read(range, "length"));
    ASSERT_EQ(0, range->set_state(id_of("start"), f.stack, number(-3.9)));
    EXPECT_EQ(-3, f.read(range, "start"));
    ASSERT_EQ(0, range->set_state(id_of("length"), f.stack, number(-1)));
    EXPECT_EQ(1, f.read(range, "is_empty"));
    EXPECT_FALSE(range->is_empty());
    ASSERT_EQ(0, range->set_state(id_of("length"), f.stack, number(NAN)));
    EXPECT_EQ(std::numeric_limits<long long>::min(), range->range().length);
    // is_empty is read-only: writes go to the base, which ignores them.
    EXPECT_EQ(0, range->set_state(id_of("is_empty"), f.stack, number(1)));
    ZubVariant value;
    EXPECT_EQ(sst_no_value, range->get_local_state(id_of("other"), f.stack, value));
    EXPECT_FALSE(range->delete_member(id_of("start"), f.heap));
    CombStorage<SZubSOI> list;
    range->fill_local_members_map(f.stack, list, false);
    EXPECT_EQ(0u, list.nb_elem());
    EXPECT_EQ("LinearRange", std::string(range->GetClassInfo()->GetClassName(),
                                         range->GetClassInfo()->GetClassName() + 11));
}

TEST(LinearRangeTest, FailedConversionLeavesTheRange)
{
    Fixture f;
    LinearRange* range = f.make(number(1), number(2));
    ZubInterpretObject* bad = f.object();
    auto* thrower = f.keep(new script_test::TestFunction(
        &f.heap, [](ZubScriptableObject*, ZubInterpretStack& stack, ZubVariant&)
        { return stack.raise_error(sec_range_error); }));
    ZubScriptableObject::put_member(bad, id_of("valueOf"), f.stack, object_value(thrower));
    ZubScriptableObject::put_member(bad, id_of("toString"), f.stack, object_value(thrower));
    for (const char* member : {"start", "length", "end"})
    {
        EXPECT_EQ(sst_exception_pending, range->set_state(id_of(member), f.stack, object_value(bad)));
        f.stack.clear_pending_exception();
    }
    ZubVariant result;
    EXPECT_EQ(sst_exception_pending, f.call(range, sel_enlarge, result, number(0), object_value(bad)));
    f.stack.clear_pending_exception();
    EXPECT_EQ(1, range->range().start);
    EXPECT_EQ(2, range->range().length);
}

TEST(LinearRangeTest, Methods)
{
    Fixture f;
    ZubVariant result;
    LinearRange* range = f.make(number(10), number(-4));
    ASSERT_EQ(0, f.call(range, sel_order, result));
    EXPECT_EQ(zvt_undefined, result.get_type());
    EXPECT_EQ(6, range->range().start);
    EXPECT_EQ(4, range->range().length);
    ASSERT_EQ(0, f.call(range, sel_empty, result));
    EXPECT_EQ(0, range->range().start);
    EXPECT_EQ(0, range->range().length);

    // Enlarging an empty range copies the argument, even an empty one.
    ASSERT_EQ(0, f.call(range, sel_enlarge, result, number(7)));
    EXPECT_EQ(7, range->range().start);
    EXPECT_EQ(0, range->range().length);
    ASSERT_EQ(0, f.call(range, sel_enlarge, result, number(3), number(4)));
    EXPECT_EQ(3, range->range().start);
    EXPECT_EQ(4, range->range().length);
    ASSERT_EQ(0, f.call(range, sel_enlarge, result, object_value(f.make(number(1), number(1)))));
    ASSERT_EQ(0, f.call(range, sel_enlarge, result, number(9), number(2)));
    EXPECT_EQ(1, range->range().start);
    EXPECT_EQ(10, range->range().length);

    LinearRange* other = f.make(number(20), number(5));
    ASSERT_EQ(0, f.call(range, sel_intersection, result, object_value(other)));
    LinearRange* meet = nullptr;
    ASSERT_TRUE(result.as_object(meet));
    EXPECT_EQ(0, meet->range().length);
    EXPECT_TRUE(meet->get_heap_flags() & ZubScriptableObject::flag_registered);
    LinearRange* backwards = f.make(number(8), number(-4));
    ASSERT_EQ(0, f.call(range, sel_intersection, result, object_value(backwards)));
    ASSERT_TRUE(result.as_object(meet));
    EXPECT_EQ(4, meet->range().start);
    EXPECT_EQ(4, meet->range().length);

    EXPECT_EQ(sst_exception_pending, f.call(range, sel_intersection, result, number(5)));
    EXPECT_EQ(sec_type_error, f.stack.get_pending_error_class());
    const ZubVariant& pending = f.stack.get_pending_exception();
    ASSERT_EQ(zvt_string, pending.get_type());
    EXPECT_EQ(0, pending.get_string().compare(u8("expected LinearRange as parameter 0")));
    f.stack.clear_pending_exception();
}

TEST(LinearRangeTest, ContainsWithOneOrTwoArguments)
{
    Fixture f;
    LinearRange* range = f.make(number(0), number(10));
    const struct
    {
        ZubVariant x;
        ZubVariant len;
        bool expected;
    } rows[] = {
        {number(5), ZubVariant(), true},       {number(10), ZubVariant(), false},
        {number(0), ZubVariant(), true},       {number(-1), ZubVariant(), false},
        {number(2), number(8), true},          {number(2), number(9), false},
        {number(-1), number(3), false},        {number(50), number(NAN), true},
        {number(3), number(-2), true},
    };
    for (const auto& row : rows)
    {
        ZubVariant result;
        ASSERT_EQ(0, f.call(range, sel_contains, result, row.x, row.len));
        ASSERT_EQ(zvt_boolean, result.get_type());
        EXPECT_EQ(row.expected, result.get_boolean())
            << row.x.get_numeric() << " " << int(row.len.get_type());
    }
    LinearRange* point = f.make(number(5));
    EXPECT_EQ(5, point->range().start);
    EXPECT_EQ(0, point->range().length);
    ZubVariant result;
    ASSERT_EQ(0, f.call(point, sel_contains, result, number(5)));
    EXPECT_FALSE(result.get_boolean());
    LinearRange* empty = f.make();
    EXPECT_EQ(0, empty->range().start);
    EXPECT_EQ(0, empty->range().length);
}

TEST(LinearRangeTest, InstalledClassGivesPrototypeAndConstructor)
{
    auto pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    env.install_builtins();
    ASSERT_NE(nullptr, env.get_global_object());
    ASSERT_EQ(0, env.register_module(LinearRange::module_description(),
                                     static_cast<ZubInterpretObject*>(env.get_global_object())));
    ZubScriptableObject* prototype = env.get_class_prototype(u8("LinearRange"));
    ASSERT_NE(nullptr, prototype);
    ZubVariant constructor;
    ASSERT_EQ(0, ZubScriptableObject::get_member(env.get_global_object(), id_of("LinearRange"),
                                                 env.stack, constructor));
    ASSERT_EQ(zvt_object, constructor.get_type());
    ZubIGCVariant made(&env.stack);
    ASSERT_EQ(0, constructor.get_object()->execute(nullptr, env.stack, made.value, true, number(2),
                                                   number(3), ZubVariant()));
    LinearRange* range = nullptr;
    ASSERT_TRUE(made.value.as_object(range));
    EXPECT_EQ(prototype, range->prototype());
    // Methods are found through the prototype and check their this object.
    ZubVariant contains;
    ASSERT_EQ(0, ZubScriptableObject::get_member(range, id_of("contains"), env.stack, contains));
    ASSERT_EQ(zvt_object, contains.get_type());
    ZubVariant result;
    ASSERT_EQ(0, contains.get_object()->execute(range, env.stack, result, false, number(4),
                                                ZubVariant(), ZubVariant()));
    EXPECT_TRUE(result.get_boolean());
    EXPECT_EQ(sst_exception_pending,
              contains.get_object()->execute(env.get_global_object(), env.stack, result, false,
                                             number(4), ZubVariant(), ZubVariant()));
    env.stack.clear_pending_exception();
    // The members stay hidden from enumeration.
    bool enumerable = true;
    EXPECT_TRUE(range->has_property(id_of("start"), env.stack, true, &enumerable));
    EXPECT_FALSE(enumerable);
    made.value.set_none();
}
} // namespace
