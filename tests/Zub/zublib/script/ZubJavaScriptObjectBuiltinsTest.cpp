// The Object constructor and Object.prototype's methods, installed from their descriptions.
#include "Zub/zublib/script/ZubJavaScriptObjectBuiltins.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptWrappers.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using script_test::id_of;
using script_test::u8;

// Builds a small script environment by hand, with just the Object class, a bare Function class and
// the Object constructor on a global object, and calls the native methods in it without parsing
// any script. Tests make objects with object(), which links them to Object.prototype and keeps
// them referenced, then go through call(), which looks a method up by name, pushes the arguments
// and executes it. test() and text() wrap call() for boolean and text results. Members are
// destroyed in reverse order, so the variants tied to the stack go before the environment that
// owns it.
struct Fixture
{
    // Must stay the first member: env, stack and everything below refer into this object.
    std::unique_ptr<SZubThreadScripting> pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    ZubInterpretStack& stack = env.stack;
    ZubIGCVariant global{&stack};
    ZubInterpretObject* global_object = new ZubInterpretObject(env.heap);

    Fixture()
    {
        // Set before the classes are registered, so that by then the object is referred to from a
        // stack-bound variant and not just by the raw pointer.
        global.value.set_object(global_object);
        // A stand-in Function prototype, so that native functions reach Object.prototype.
        // Static: functions keep pointers into their descriptions.
        static const ZubInterpreter::SClassDesc classes[] = {
            ZubJavaScriptObjectBuiltins::class_description(),
            {zub_static_str("Function"), zub_static_str("Object"), wxCLASSINFO(ZubInterpretObject),
             nullptr, 0},
        };
        // The 2 is the length of the table above and has to change with it.
        EXPECT_EQ(env.register_classes(classes, 2), 0);
        EXPECT_EQ(env.define_objects(&ZubJavaScriptObjectBuiltins::constructor_description(), 1,
                                     global_object, nullptr),
                  0);
    }
    ZubScriptableObject* prototype() { return env.get_class_prototype(u8("Object")); }
    // A new object with Object.prototype, held.
    ZubInterpretObject* object()
    {
        auto* o = new ZubInterpretObject(env.heap);
        ZubVariant p;
        p.set_object(prototype());
        // Without this link a lookup by name on the object would not find the Object.prototype
        // methods.
        o->set_prototype(stack, p);
        // Each holder is allocated separately, so its address stays the same when the vector
        // grows. The raw pointer returned below can be used for as long as the fixture lives.
        held.emplace_back(std::make_unique<ZubIGCVariant>(&stack));
        held.back()->value.set_object(o);
        return o;
    }
    // this.<name>(arguments...)
    RuntimeError call(ZubScriptableObject* self, const char* name,
                      const std::vector<ZubVariant>& arguments, ZubVariant& result)
    {
        ZubVariant function;
        // The status is not looked at, because a member that was not found fails the as_object
        // test that follows.
        ZubScriptableObject::get_member(self, id_of(name), stack, function);
        ZubScriptableObject* callable = nullptr;
        if (!function.as_object(callable))
        {
            // Records the failure without ending the test, and the returned error then also fails
            // the caller's check for 0.
            ADD_FAILURE() << name;
            return sst_unknown_member;
        }
        // Arguments go on first to last, and execute is told only how many there are.
        for (const ZubVariant& a : arguments)
            stack.push(a);
        const RuntimeError status =
            callable->execute(self, std::uint32_t(arguments.size()), stack, result, false);
        // The caller removes the arguments, also after a failed call, so the stack is level again
        // for the next one.
        stack.pop(std::uint32_t(arguments.size()));
        return status;
    }
    bool test(ZubScriptableObject* self, const char* name, const std::vector<ZubVariant>& arguments)
    {
        ZubVariant result;
        EXPECT_EQ(call(self, name, arguments, result), 0);
        return result.get_boolean();
    }
    std::string text(ZubScriptableObject* self, const char* name)
    {
        ZubVariant result;
        EXPECT_EQ(call(self, name, {}, result), 0);
        ZubDescStr out;
        env.heap->to_string(stack, result, out, false);
        // An empty text becomes an empty string without touching its data pointer.
        return out.is_empty() ? std::string()
                              : std::string(reinterpret_cast<const char*>(out.get_data()),
                                            out.get_byte_length());
    }
    // Declared last and so destroyed first, while the stack its variants were made on still
    // exists.
    std::vector<std::unique_ptr<ZubIGCVariant>> held;
};

ZubVariant number(double x)
{
    ZubVariant v;
    v.set_number(x);
    return v;
}

ZubVariant text_value(const char* t)
{
    ZubVariant v;
    v.set_string(u8(t));
    return v;
}

// Wraps an object pointer for use in an argument list.
ZubVariant object_value(ZubScriptableObject* o)
{
    ZubVariant v;
    v.set_object(o);
    return v;
}

TEST(ZubJavaScriptObjectBuiltinsTest, OwnMembersAndPrototypes)
{
    Fixture f;
    ZubInterpretObject* o = f.object();
    ZubInterpretObject::define(o, id_of("3"), number(1), false, false, false);
    // A member really named "undefined", for the call without arguments below: the missing
    // argument is converted to that name.
    ZubInterpretObject::define(o, id_of("undefined"), number(1), false, false, false);
    // The first flag is the only difference from the two definitions above, and it keeps the
    // member out of enumeration while it remains an own member.
    ZubInterpretObject::define(o, id_of("hidden"), number(1), true, false, false);
    EXPECT_TRUE(f.test(o, "hasOwnProperty", {text_value("3")}));
    // The number 3 is converted to the name "3", so it finds the same member as the text.
    EXPECT_TRUE(f.test(o, "hasOwnProperty", {number(3)}));
    EXPECT_FALSE(f.test(o, "hasOwnProperty", {number(4)}));
    EXPECT_TRUE(f.test(o, "hasOwnProperty", {}));
    EXPECT_TRUE(f.test(o, "hasOwnProperty", {text_value("hidden")}));
    EXPECT_FALSE(f.test(o, "propertyIsEnumerable", {text_value("hidden")}));
    EXPECT_TRUE(f.test(o, "propertyIsEnumerable", {text_value("3")}));
    // toString can be reached from the object, but it lives on the prototype and so is not an own
    // member.
    EXPECT_FALSE(f.test(o, "hasOwnProperty", {text_value("toString")}));

    // The search begins at the argument's prototype, so an object is not its own prototype.
    EXPECT_FALSE(f.test(o, "isPrototypeOf", {object_value(o)}));
    EXPECT_TRUE(f.test(f.prototype(), "isPrototypeOf", {object_value(f.object())}));
    // An argument that is not an object gives false and no error.
    EXPECT_FALSE(f.test(f.prototype(), "isPrototypeOf", {number(5)}));

    // length of a native method, and its own-member answers.
    ZubVariant has_own;
    ZubScriptableObject::get_member(f.prototype(), id_of("hasOwnProperty"), f.stack, has_own);
    ZubScriptableObject* function = nullptr;
    ASSERT_TRUE(has_own.as_object(function));
    ZubVariant length;
    ZubScriptableObject::get_member(function, id_of("length"), f.stack, length);
    // The length of a native method is the number of arguments it declares.
    EXPECT_EQ(length.get_integer(), 1);
}

TEST(ZubJavaScriptObjectBuiltinsTest, TextsAndConstructor)
{
    Fixture f;
    ZubInterpretObject* o = f.object();
    EXPECT_EQ(f.text(o, "toString"), "[object Object]");
    EXPECT_EQ(f.text(o, "toLocaleString"), "[object Object]");
    ZubVariant value;
    ASSERT_EQ(f.call(o, "valueOf", {}, value), 0);
    // Compares pointers: valueOf must return the very same object, not a copy.
    EXPECT_EQ(value.get_object(), o);
    // On a native function: its class is Function.
    ZubVariant to_string;
    ZubScriptableObject::get_member(o, id_of("toString"), f.stack, to_string);
    ZubScriptableObject* function = nullptr;
    ASSERT_TRUE(to_string.as_object(function));
    // The method is called on itself, which works because the fixture's Function prototype leads
    // on to Object.prototype.
    EXPECT_EQ(f.text(function, "toString"), "[object Function]");

    // Object (5) is a Number object holding 5; Object () a plain object.
    ZubScriptableObject* constructor = nullptr;
    ZubVariant constructor_value;
    ZubScriptableObject::get_member(f.global_object, id_of("Object"), f.stack, constructor_value);
    ASSERT_TRUE(constructor_value.as_object(constructor));
    // The constructor must give the same kinds of object whether it is called plainly or with new.
    for (bool with_new : {false, true})
    {
        ZubIGCVariant made(&f.stack);
        // Outside Fixture::call the argument is pushed and popped by hand, and the count passed to
        // execute must match.
        f.stack.push_number(5);
        ASSERT_EQ(constructor->execute(nullptr, 1, f.stack, made.value, with_new), 0);
        f.stack.pop(1);
        ZubJavaScriptNumber* wrapped = nullptr;
        // The typed pointer makes this a test of the class too: any other kind of object would not
        // convert.
        ASSERT_TRUE(made.value.as_object(wrapped));
        ZubIGCVariant plain(&f.stack);
        ASSERT_EQ(constructor->execute(nullptr, 0, f.stack, plain.value, with_new), 0);
        ZubScriptableObject* object = nullptr;
        ASSERT_TRUE(plain.value.as_object(object));
        EXPECT_EQ(object->get_prototype(f.stack), f.prototype());
    }
}

TEST(ZubJavaScriptObjectBuiltinsTest, ToSource)
{
    Fixture f;
    ZubInterpretObject* o = f.object();
    ZubVariant null_value;
    // An explicit null, which toSource writes as the word null.
    null_value.set_null();
    ZubScriptableObject::put_member(o, id_of("a"), f.stack, number(1));
    ZubScriptableObject::put_member(o, id_of("b c"), f.stack, number(2));
    // A reserved word as a name, which toSource must put in quotes.
    ZubScriptableObject::put_member(o, id_of("if"), f.stack, number(3));
    ZubScriptableObject::put_member(o, id_of("d"), f.stack, null_value);
    const std::string source = f.text(o, "toSource");
    // Stops here if the text is too short, since front, back and the substr below need both
    // braces.
    ASSERT_GE(source.size(), 2u);
    EXPECT_EQ(source.front(), '{');
    EXPECT_EQ(source.back(), '}');
    // The members in the object's own order (interning order), so compared as a set.
    std::set<std::string> parts;
    // Drops the braces and splits at the commas, which works because no name or value used here
    // contains one.
    std::istringstream in(source.substr(1, source.size() - 2));
    for (std::string part; std::getline(in, part, ',');)
        parts.insert(part);
    EXPECT_EQ(parts, (std::set<std::string>{"a:1", "b c:2", "'if':3", "d:null"}));
    // A nested object writes itself through its own toSource.
    ZubInterpretObject* outer = f.object();
    ZubScriptableObject::put_member(outer, id_of("x"), f.stack, object_value(o));
    // Reusing the earlier text also requires that a second toSource of o lists its members in the
    // same order.
    EXPECT_EQ(f.text(outer, "toSource"), "{x:" + source + "}");
    EXPECT_EQ(f.text(f.object(), "toSource"), "{}");
}
} // namespace
