// The built-ins installed into an environment: the global object's members and their
// attributes, the prototype chains, Function.prototype, Math and the other constants, the
// constructors not built yet, the error objects native code raises, the conversions that
// need the registered prototypes, and two threads installing at the same time.
#include "Zub/zublib/core/ZubThreadData.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubJavaScriptDataObjects.h"
#include "Zub/zublib/script/ZubJavaScriptError.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"
#include "Zub/zublib/script/ZubJavaScriptWrappers.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using script_test::id_of;
using script_test::member_text;
using script_test::u8;

// Owns one scripting pair and gives the tests short access to it. Built-ins are not installed
// here, so a test can look at the bare environment or hand in its own global object first.
struct Fixture
{
    std::unique_ptr<SZubThreadScripting> pair = std::make_unique<SZubThreadScripting>();
    // These references point into the pair, so it must be declared before them.
    SZubJavaScriptEnvironment& env = pair->environment;
    ZubInterpretStack& stack = env.stack;

    // Runs before the pair is destroyed, so a test may end with an exception still pending without
    // the stack keeping it during teardown.
    ~Fixture() { stack.clear_pending_exception(); }

    // Null until install_builtins has run.
    ZubScriptableObject* global() { return env.get_global_object(); }
    ZubScriptableObject* prototype(const char* name) { return env.get_class_prototype(u8(name)); }
    // Reads a member and returns it as an object, or null if its value is not one. A failed read
    // is reported but does not stop the test, so callers that go on to use the pointer assert on
    // it where needed.
    ZubScriptableObject* member(ZubScriptableObject* object, const char* name)
    {
        ZubVariant value;
        EXPECT_EQ(ZubScriptableObject::get_member(object, id_of(name), stack, value), 0);
        ZubScriptableObject* found = nullptr;
        return value.as_object(found) ? found : nullptr;
    }
    double number(ZubScriptableObject* object, const char* name)
    {
        ZubVariant value;
        EXPECT_EQ(ZubScriptableObject::get_member(object, id_of(name), stack, value), 0);
        return value.get_numeric();
    }
    // Whether `object` has the own member, and its enumerable and writable flags.
    bool own(ZubScriptableObject* object, const char* name, bool& enumerable, bool& writable)
    {
        // The comma expression stores the writable flag and then yields true, so a read-only
        // member still counts as present. For a missing member the result is false and writable
        // keeps its old value.
        return object->has_property(id_of(name), stack, true, &enumerable) &&
               (writable = object->can_put(id_of(name), stack), true);
    }
    // The pending exception's "name: message", then cleared.
    std::string pending()
    {
        // This is a reference to the stack's own value, so the text has to be complete before the
        // exception is cleared. An empty message leaves a trailing space, as in "TypeError: ".
        const ZubVariant& error = stack.get_pending_exception();
        std::string text =
            member_text(stack, error, "name") + ": " + member_text(stack, error, "message");
        stack.clear_pending_exception();
        return text;
    }
    // Calls with the global object as this and no arguments, and drops the result; the tests using
    // it look at the status alone.
    RuntimeError call(ZubScriptableObject* function, bool with_new)
    {
        ZubVariant result;
        return function->execute(global(), 0, stack, result, with_new);
    }
};

// Raising an error needs the constructors. Before installation the request is answered with an
// internal state code and leaves nothing pending; afterwards the same request creates a real
// TypeError object and reports a pending exception.
TEST(SZubJavaScriptEnvironmentBuiltinsTest, ErrorsNeedTheInstalledConstructors)
{
    Fixture f;
    EXPECT_EQ(f.env.get_global_object(), nullptr);
    EXPECT_EQ(f.stack.throw_error(sec_type_error, u8("x")), sst_internal_state);
    // The failed attempt must not leave a half-made exception that later code would take for a
    // script error.
    EXPECT_EQ(f.stack.get_pending_exception().get_type(), zvt_none);

    f.env.install_builtins();
    ASSERT_NE(f.global(), nullptr);
    EXPECT_EQ(f.stack.throw_error(sec_type_error, u8("x")), sst_exception_pending);
    ZubScriptableObject* error = nullptr;
    ASSERT_TRUE(f.stack.get_pending_exception().as_object(error));
    // Identity with the registered prototype is what makes instanceof work for errors raised by
    // native code.
    EXPECT_EQ(error->get_prototype(f.stack), f.prototype("TypeError"));
    // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
    // the dump is left open.
    EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "stack_dump")
                  .rfind("Script stack frames when error occured", 0),
              0u);
    // Also clears the exception, so the creations below start from a clean stack.
    EXPECT_EQ(f.pending(), "TypeError: x");
    // Every error class has its constructor; 217 and the others do not.
    for (int id : {224, 225, 226, 227, 228, 229, 230})
    {
        ZubVariant made;
        EXPECT_EQ(f.env.create_error(id, u8("m"), made), 0) << id;
    }
    ZubVariant made;
    EXPECT_EQ(f.env.create_error(217, u8("m"), made), sst_internal_state);
}

// Attributes are checked by behaviour: enumeration, writing and deletion are each tried, since a
// member can be hidden yet writable, or writable yet impossible to delete.
TEST(SZubJavaScriptEnvironmentBuiltinsTest, GlobalObjectMembersAndAttributes)
{
    Fixture f;
    f.env.install_builtins();
    ZubScriptableObject* global = f.global();
    ASSERT_NE(global, nullptr);
    ZubScriptableObject* object_prototype = f.prototype("Object");
    EXPECT_EQ(global->get_prototype(f.stack), object_prototype);

    CombStorage<SZubSOI> listed;
    // With the last argument false the listing leaves out hidden members, so of the many globals
    // just Math appears.
    ASSERT_EQ(global->fill_members_map(f.stack, listed, true, false), 0);
    ASSERT_EQ(listed.nb_elem(), 1u);
    EXPECT_TRUE(listed[0] == id_of("Math"));

    // Everything the tables define, with its attributes.
    const std::vector<const char*> hidden = {"Array",
                                             "Number",
                                             "String",
                                             "Boolean",
                                             "RegExp",
                                             "Function",
                                             "Date",
                                             "Error",
                                             "EvalError",
                                             "RangeError",
                                             "ReferenceError",
                                             "SyntaxError",
                                             "TypeError",
                                             "URIError",
                                             "Object",
                                             "parseInt",
                                             "parseFloat",
                                             "isNaN",
                                             "isFinite",
                                             "decodeURI",
                                             "decodeURIComponent",
                                             "unescape",
                                             "encodeURI",
                                             "encodeURIComponent",
                                             "escape",
                                             "eval"};
    for (const char* name : hidden)
    {
        // The flags start opposite to the expected values, so a lookup that forgot to set them
        // would fail the checks.
        bool enumerable = true, writable = false;
        EXPECT_TRUE(f.own(global, name, enumerable, writable)) << name;
        EXPECT_FALSE(enumerable) << name;
        EXPECT_TRUE(writable) << name;
    }
    for (const char* name : {"NaN", "Infinity", "undefined"})
    {
        bool enumerable = true, writable = false;
        EXPECT_TRUE(f.own(global, name, enumerable, writable)) << name;
        EXPECT_FALSE(enumerable) << name;
        EXPECT_TRUE(writable) << name;
        // These three can be overwritten but not removed, unlike Math, which is deleted at the end
        // of this test.
        EXPECT_FALSE(global->delete_member(id_of(name), *f.env.heap)) << name;
    }
    EXPECT_TRUE(std::isnan(f.number(global, "NaN")));
    // HUGE_VAL is positive infinity for IEEE doubles, so plain equality works here; NaN needs
    // isnan because it is unequal to itself.
    EXPECT_EQ(f.number(global, "Infinity"), HUGE_VAL);
    ZubVariant one;
    one.set_number(1);
    // Overwriting takes effect, as the member is writable. The global NaN is 1 from here on, but
    // the member of the same name on Number, read further down, is separate and still not a
    // number.
    ASSERT_EQ(ZubScriptableObject::put_member(global, id_of("NaN"), f.stack, one), 0);
    EXPECT_EQ(f.number(global, "NaN"), 1);

    // A constructor's "prototype" is fixed and hidden, the prototype's "constructor" hidden.
    ZubScriptableObject* string_constructor = f.member(global, "String");
    ASSERT_NE(string_constructor, nullptr);
    // Constructor and prototype must point at each other, and the prototype must be the very
    // object registered in the environment, not an equal copy.
    EXPECT_EQ(f.member(string_constructor, "prototype"), f.prototype("String"));
    EXPECT_EQ(f.member(f.prototype("String"), "constructor"), string_constructor);
    // Both flags are reset to true because the calls before this expect both to come back false.
    bool enumerable = true, writable = true;
    EXPECT_TRUE(f.own(string_constructor, "prototype", enumerable, writable));
    EXPECT_FALSE(enumerable);
    EXPECT_FALSE(writable);
    EXPECT_FALSE(string_constructor->delete_member(id_of("prototype"), *f.env.heap));
    // The back link differs from the forward one: scripts may replace "constructor", while
    // "prototype" cannot be written or deleted.
    EXPECT_TRUE(f.own(f.prototype("String"), "constructor", enumerable, writable));
    EXPECT_FALSE(enumerable);
    EXPECT_TRUE(writable);
    // The same back link for ten more classes. Math is not in the list, since it is an object and
    // not a constructor.
    for (const char* name : {"Array", "Number", "Boolean", "RegExp", "Function", "Date", "Error",
                             "TypeError", "URIError", "Object"})
        EXPECT_EQ(f.member(f.prototype(name), "constructor"), f.member(global, name)) << name;

    // Global functions have no prototype; constructor members and constants are there.
    EXPECT_FALSE(
        f.member(global, "parseInt")->has_property(id_of("prototype"), f.stack, true, nullptr));
    ZubScriptableObject* number_constructor = f.member(global, "Number");
    // Exact comparison is intended: the literal has enough digits to read back as the largest
    // finite double, and 5e-324 rounds to the smallest positive one.
    EXPECT_EQ(f.number(number_constructor, "MAX_VALUE"), 1.7976931348623157e308);
    EXPECT_EQ(f.number(number_constructor, "MIN_VALUE"), 5e-324);
    EXPECT_TRUE(std::isnan(f.number(number_constructor, "NaN")));
    EXPECT_EQ(f.number(number_constructor, "NEGATIVE_INFINITY"), -HUGE_VAL);
    EXPECT_FALSE(number_constructor->can_put(id_of("MAX_VALUE"), f.stack));
    EXPECT_NE(f.member(f.member(global, "String"), "fromCharCode"), nullptr);
    EXPECT_NE(f.member(f.member(global, "Date"), "UTC"), nullptr);
    // "length" is the declared number of parameters, not of arguments passed: seven for UTC, two
    // for parseInt.
    EXPECT_EQ(f.number(f.member(f.member(global, "Date"), "UTC"), "length"), 7);
    EXPECT_EQ(f.number(f.member(global, "parseInt"), "length"), 2);

    // Math: an ordinary member of the global object holding fixed constants.
    ZubScriptableObject* math = f.member(global, "Math");
    ASSERT_NE(math, nullptr);
    // Math has no constructor, yet it is found through the class prototype lookup, and the global
    // member is that same object.
    EXPECT_EQ(math, f.prototype("Math"));
    EXPECT_EQ(math->get_class(), u8("Math"));
    EXPECT_EQ(math->get_prototype(f.stack), object_prototype);
    // The literals carry enough digits to select one double each, so the values are compared for
    // equality without a tolerance.
    const std::vector<std::pair<const char*, double>> constants = {
        {"E", 2.718281828459045},        {"LN10", 2.302585092994046},   {"LN2", 0.6931471805599453},
        {"LOG10E", 0.4342944819032518},  {"LOG2E", 1.4426950408889634}, {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951}};
    for (const auto& [name, value] : constants)
    {
        EXPECT_EQ(f.number(math, name), value) << name;
        // The flags are shared with the checks above; a found member overwrites both, so old
        // values cannot slip through.
        EXPECT_TRUE(f.own(math, name, enumerable, writable)) << name;
        EXPECT_FALSE(enumerable) << name;
        EXPECT_FALSE(writable) << name;
    }
    // Writing to a read-only member returns 0 and raises nothing. The assignment is simply
    // ignored, which the next read confirms.
    ASSERT_EQ(ZubScriptableObject::put_member(math, id_of("PI"), f.stack, one), 0);
    EXPECT_EQ(f.number(math, "PI"), 3.141592653589793);
    EXPECT_FALSE(math->delete_member(id_of("PI"), *f.env.heap));
    CombStorage<SZubSOI> math_listed;
    ASSERT_EQ(math->fill_members_map(f.stack, math_listed, true, false), 0);
    // Hidden members are left out of this listing, so a script looping over Math sees none.
    EXPECT_EQ(math_listed.nb_elem(), 0u);
    // Done last, because the checks above still reach Math through the global object.
    EXPECT_TRUE(global->delete_member(id_of("Math"), *f.env.heap));
    EXPECT_FALSE(global->has_property(id_of("Math"), f.stack, true, nullptr));
}

// Follows the links instanceof depends on: a TypeError leads to the TypeError prototype, then
// Error's, then Object's, where the chain ends with null.
TEST(SZubJavaScriptEnvironmentBuiltinsTest, PrototypeChainsAndFunctionPrototype)
{
    Fixture f;
    f.env.install_builtins();
    ZubScriptableObject* object_prototype = f.prototype("Object");
    ZubScriptableObject* error_prototype = f.prototype("Error");
    ASSERT_NE(object_prototype, nullptr);
    EXPECT_EQ(object_prototype->get_prototype(f.stack), nullptr);
    EXPECT_EQ(error_prototype->get_prototype(f.stack), object_prototype);
    // The derived errors hang below Error's prototype, not directly below Object's, so a test for
    // Error also accepts them.
    for (const char* name :
         {"EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError"})
        EXPECT_EQ(f.prototype(name)->get_prototype(f.stack), error_prototype) << name;
    for (const char* name :
         {"Array", "Math", "Number", "String", "Boolean", "RegExp", "Function", "Date", "Error"})
        EXPECT_EQ(f.prototype(name)->get_prototype(f.stack), object_prototype) << name;
    // The class text is not always the constructor's name: TypeError's prototype reports "Error".
    const std::vector<std::pair<const char*, const char*>> classes = {
        {"Array", "Array"},       {"Number", "Number"},   {"String", "String"},
        {"Boolean", "Boolean"},   {"RegExp", "RegExp"},   {"Date", "Date"},
        {"Function", "Function"}, {"TypeError", "Error"}, {"Object", "Object"}};
    for (const auto& [name, class_text] : classes)
        EXPECT_EQ(f.prototype(name)->get_class(), u8(class_text)) << name;

    // Function.prototype: a script function without body, length 0, the prototype of every
    // native function.
    auto* function_prototype = dynamic_cast<ZubJavaScriptFunction*>(f.prototype("Function"));
    // The cast proves that this is a script function object, so its index and text can be asked
    // for.
    ASSERT_NE(function_prototype, nullptr);
    // -1 marks a function without a body. It still has a text object, which the next check
    // requires.
    EXPECT_EQ(function_prototype->get_function_index(), -1);
    ASSERT_NE(function_prototype->get_text(), nullptr);
    EXPECT_EQ(f.number(function_prototype, "length"), 0);
    bool enumerable = true, writable = true;
    EXPECT_TRUE(f.own(function_prototype, "length", enumerable, writable));
    EXPECT_FALSE(enumerable);
    EXPECT_FALSE(writable);
    EXPECT_FALSE(function_prototype->delete_member(id_of("length"), *f.env.heap));
    CombStorage<SZubSOI> all;
    // With the last argument true the hidden members are listed as well, and "length" must come
    // first among them.
    ASSERT_EQ(function_prototype->fill_members_map(f.stack, all, true, true), 0);
    ASSERT_GE(all.nb_elem(), 1u);
    EXPECT_TRUE(all[0] == id_of("length"));
    ZubVariant result;
    // Having no body, it runs without a this object and without arguments, succeeds and gives
    // undefined.
    EXPECT_EQ(function_prototype->execute(nullptr, 0, f.stack, result, false), 0);
    EXPECT_EQ(result.get_type(), zvt_undefined);
    // Plain functions and constructors alike inherit from this one object, so methods such as call
    // and apply reach both.
    for (const char* name : {"parseInt", "Object", "TypeError", "Array"})
        EXPECT_EQ(f.member(f.global(), name)->get_prototype(f.stack), function_prototype) << name;

    // instanceof through the installed constructors.
    ZubVariant error;
    ASSERT_EQ(f.env.create_error(sec_type_error, u8("x"), error), 0);
    // Each of the three prototypes lies on the error's chain: its own, Error's and Object's.
    for (const char* name : {"TypeError", "Error", "Object"})
    {
        ZubVariant answer;
        ASSERT_EQ(f.member(f.global(), name)->has_instance(f.stack, error, answer), 0) << name;
        EXPECT_TRUE(answer.get_boolean()) << name;
    }
    ZubVariant answer;
    // RangeError is a sibling: its prototype is not on the chain of a TypeError. The call itself
    // succeeds, and the answer is false.
    ASSERT_EQ(f.member(f.global(), "RangeError")->has_instance(f.stack, error, answer), 0);
    EXPECT_FALSE(answer.get_boolean());
}

TEST(SZubJavaScriptEnvironmentBuiltinsTest, GlobalFunctionsAndConstructors)
{
    Fixture f;
    f.env.install_builtins();
    // parseInt may be called but not constructed, so new raises an exception and does not run the
    // function.
    EXPECT_EQ(f.call(f.member(f.global(), "parseInt"), true), sst_exception_pending);
    EXPECT_EQ(f.pending(), "TypeError: non-constructor function called with new");
    // eval is carried out by the evaluator; its function only answers 2017.
    EXPECT_EQ(f.call(f.member(f.global(), "eval"), false), sst_exception_pending);
    // The Error and Object constructors work.
    ZubVariant made;
    // Runs Object as new would with no arguments; the result must be a plain object below the
    // registered prototype.
    EXPECT_EQ(f.member(f.global(), "Object")->execute(f.global(), 0, f.stack, made, true), 0);
    ZubScriptableObject* object = nullptr;
    ASSERT_TRUE(made.as_object(object));
    EXPECT_EQ(object->get_prototype(f.stack), f.prototype("Object"));
}

// Number wrappers and error objects can be made only after installation, because the heap takes
// their prototypes from the environment.
TEST(SZubJavaScriptEnvironmentBuiltinsTest, ConversionsThroughTheRegisteredPrototypes)
{
    Fixture f;
    f.env.install_builtins();
    ZubInterpretHeap& heap = *f.env.heap;

    ZubIGCVariant value(&f.stack);
    value.value.set_number(5);
    // The conversion replaces the number in the variant with its wrapper object, and the wrapper
    // must still carry 5.
    ASSERT_EQ(heap.to_object(f.stack, value.value), 0);
    ZubScriptableObject* object = nullptr;
    ASSERT_TRUE(value.value.as_object(object));
    auto* wrapped = dynamic_cast<ZubJavaScriptNumber*>(object);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->get_value(), 5);
    EXPECT_EQ(object->get_prototype(f.stack), f.prototype("Number"));

    // Null and undefined have no object form. Both raise a TypeError with an empty message, and
    // pending() clears the first one before the second round.
    for (bool null : {false, true})
    {
        ZubVariant nothing;
        // The conditional is used for its side effect, to pick which of the two setters runs.
        null ? nothing.set_null() : nothing.set_undefined();
        EXPECT_EQ(heap.to_object(f.stack, nothing), sst_exception_pending);
        EXPECT_EQ(f.pending(), "TypeError: ");
    }

    ZubVariant unknown;
    // A reference without a base object is a name that was not found in any scope. Reading it
    // raises a ReferenceError naming the variable.
    unknown.set_reference(nullptr, id_of("x"));
    EXPECT_EQ(heap.dereference(f.stack, unknown), sst_exception_pending);
    EXPECT_EQ(f.pending(), "ReferenceError: unknown variable: x");

    ZubVariant global;
    global.set_object(f.global());
    // Three values that carry no object: an unresolved name, a number and a string. For each the
    // call gets the global object as this, and not a wrapper of the number or string.
    for (int kind = 0; kind < 3; ++kind)
    {
        ZubVariant v;
        if (kind == 0)
            v.set_reference(nullptr, id_of("x"));
        else if (kind == 1)
            v.set_number(3);
        else
            v.set_string(u8("s"));
        // The variant is both input and result, so each round starts with a new one.
        heap.get_this(f.stack, v);
        ZubScriptableObject* self = nullptr;
        ASSERT_TRUE(v.as_object(self)) << kind;
        EXPECT_EQ(self, f.global()) << kind;
    }
}

// The caller's object becomes the global object itself and receives the built-ins as members.
TEST(SZubJavaScriptEnvironmentBuiltinsTest, GivenGlobalObject)
{
    // Not owned by the heap: freed here once the environment and its heap are gone.
    auto given_object = std::make_unique<ZubInterpretObject>();
    // Locals are destroyed in reverse order, so this fixture must stay below the object it is
    // given.
    Fixture f;
    auto* given = given_object.get();
    f.env.install_builtins(given);
    EXPECT_EQ(f.env.get_global_object(), given);
    // The given object's prototype is left as it was, here null, while a global object made by the
    // installation inherits from Object's prototype.
    EXPECT_EQ(given->get_prototype(f.stack), nullptr);
    EXPECT_NE(f.member(given, "Math"), nullptr);
    EXPECT_NE(f.member(given, "TypeError"), nullptr);
    // Native errors must work here too, since they depend on the installed constructors and not on
    // who made the global object.
    EXPECT_EQ(f.stack.throw_error(sec_range_error, u8("r")), sst_exception_pending);
    EXPECT_EQ(f.pending(), "RangeError: r");
}

// toString, call and apply take the function they act on as their this value, so the tests pass
// that function as the first argument of execute.
TEST(SZubJavaScriptEnvironmentBuiltinsTest, FunctionPrototypeMethods)
{
    Fixture f;
    f.env.install_builtins();
    ZubScriptableObject* function_prototype = f.prototype("Function");
    ZubScriptableObject* to_string = f.member(function_prototype, "toString");
    ZubScriptableObject* call = f.member(function_prototype, "call");
    ZubScriptableObject* apply = f.member(function_prototype, "apply");
    ASSERT_NE(to_string, nullptr);
    EXPECT_EQ(f.number(call, "length"), 1);
    EXPECT_EQ(f.number(apply, "length"), 2);
    bool enumerable = true, writable = false;
    EXPECT_TRUE(f.own(function_prototype, "call", enumerable, writable));
    EXPECT_FALSE(enumerable);
    EXPECT_TRUE(writable);

    ZubVariant result;
    // A native function has no source, so a fixed text stands for it.
    ASSERT_EQ(to_string->execute(call, 0, f.stack, result, false), 0);
    EXPECT_EQ(result.get_string(), u8("[native function]"));
    // Function.prototype is a script function without name or body, so its text is assembled with
    // the placeholder "noname".
    ASSERT_EQ(to_string->execute(function_prototype, 0, f.stack, result, false), 0);
    EXPECT_EQ(result.get_string(), u8("function noname() { }"));
    // Object's prototype is an object but not a function, so toString refuses it.
    EXPECT_EQ(to_string->execute(f.prototype("Object"), 0, f.stack, result, false),
              sst_exception_pending);
    EXPECT_EQ(f.pending(), "TypeError: ");

    // A callee that records its this and arguments.
    ZubScriptableObject* seen_this = nullptr;
    std::vector<std::string> seen_arguments;
    // The function object writes into locals captured by reference, which therefore must outlive
    // its calls.
    auto* callee = new script_test::TestFunction(
        f.env.heap,
        [&](ZubScriptableObject* self, ZubInterpretStack&, ZubVariant& out)
        {
            seen_this = self;
            out.set_number(7);
            return RuntimeError(0);
        });
    ZubIGCVariant held(&f.stack);
    held.value.set_object(callee);
    // The callee sees the argument count it is given; the values are the stack's top ones.
    const auto run = [&](ZubScriptableObject* method, const std::vector<ZubVariant>& arguments)
    {
        for (const ZubVariant& a : arguments)
            f.stack.push(a);
        ZubVariant out;
        const RuntimeError status =
            method->execute(callee, std::uint32_t(arguments.size()), f.stack, out, false);
        f.stack.pop(std::uint32_t(arguments.size()));
        return status;
    };
    ZubVariant undefined, five, text;
    undefined.set_undefined();
    five.set_number(5);
    text.set_string(u8("a"));
    // Without arguments there is no this value, so the callee gets the global object.
    EXPECT_EQ(run(call, {}), 0);
    EXPECT_EQ(seen_this, f.global());
    // An explicit undefined is treated the same way. The text after it is an ordinary argument.
    EXPECT_EQ(run(call, {undefined, text}), 0);
    EXPECT_EQ(seen_this, f.global());
    // A primitive this value is converted first: 5 arrives as a Number object, recognised by its
    // prototype.
    EXPECT_EQ(run(call, {five, text}), 0);
    ASSERT_NE(seen_this, nullptr);
    EXPECT_EQ(seen_this->get_prototype(f.stack), f.prototype("Number"));
    // One run for each of the three calls, so none was skipped or repeated.
    EXPECT_EQ(callee->calls, 3);

    // apply over an array-like object: length 2, only member 0 present.
    ZubVariant made;
    // A plain object serves as the argument list: what counts for apply is "length" and the
    // numbered members, not the Array class.
    ASSERT_EQ(f.member(f.global(), "Object")->execute(f.global(), 0, f.stack, made, true), 0);
    ZubIGCVariant array(&f.stack);
    array.value = made;
    ZubScriptableObject* array_object = nullptr;
    ASSERT_TRUE(made.as_object(array_object));
    ZubVariant two, x;
    two.set_number(2);
    x.set_string(u8("x"));
    ZubScriptableObject::put_member(array_object, id_of("length"), f.stack, two);
    ZubScriptableObject::put_member(array_object, id_of("0"), f.stack, x);
    // Taken before apply runs. The method has to push the spread arguments itself, so a forgotten
    // one would show as a greater depth.
    const std::uint32_t depth = f.stack.get_count();
    ZubVariant null_value;
    null_value.set_null();
    auto* recorder = new script_test::TestFunction(
        f.env.heap,
        [&](ZubScriptableObject*, ZubInterpretStack& stack, ZubVariant&)
        {
            // Starts from an empty list, so the comparison sees one call's arguments alone.
            seen_arguments.clear();
            for (std::uint32_t i = 0; i < 2; ++i)
            {
                ZubDescStr t;
                // The parameter is addressed by its index and the total count of 2, with index 0
                // being the first argument.
                ZubVariant v = stack.get_parameter(i, 2);
                f.env.heap->to_string(stack, v, t, false);
                seen_arguments.push_back(
                    std::string(reinterpret_cast<const char*>(t.get_data()), t.get_byte_length()));
            }
            return RuntimeError(0);
        });
    // The variant now holds the recorder in place of the first function, so callee is redirected
    // on the next line and the old pointer is not used again.
    held.value.set_object(recorder);
    callee = recorder;
    // Length 2 with just member 0 present must still give two arguments; the gap arrives as
    // undefined and does not shorten the list.
    EXPECT_EQ(run(apply, {null_value, array.value}), 0);
    EXPECT_EQ(seen_arguments, (std::vector<std::string>{"x", "undefined"}));
    EXPECT_EQ(f.stack.get_count(), depth);
    // A number has no usable argument list, so apply raises its own TypeError. The depth is
    // checked again because the error path must leave the stack balanced too.
    EXPECT_EQ(run(apply, {null_value, five}), sst_exception_pending);
    EXPECT_EQ(f.pending(), "TypeError: apply() need an array-like object as second parameter");
    EXPECT_EQ(f.stack.get_count(), depth);
}

// Two threads build, install and release their environments at the same time (the check
// ThreadSanitizer runs).
TEST(SZubJavaScriptEnvironmentBuiltinsTest, ThreadsInstallAtTheSameTime)
{
    std::vector<std::thread> threads;
    // One slot per thread: each thread changes its own element, so the counters need no lock.
    std::vector<int> ok(2, 0);
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(
            [&ok, t]
            {
                // Three rounds repeat the build and release, so a thread also gets an environment
                // after giving one up.
                for (int round = 0; round < 3; ++round)
                {
                    SZubThreadScripting* pair = SZubJavaScriptEnvironment::get_thread_environment();
                    // Giving up leaves the counter below 3, which the final checks report.
                    if (pair == nullptr)
                        return;
                    SZubJavaScriptEnvironment& env = pair->environment;
                    env.install_builtins();
                    SZubSOI id;
                    // Both threads use the same three names, so assigning ids for equal text from
                    // two threads is covered too.
                    id.assign_name(u8("thread_name_" + std::to_string(round)));
                    ZubVariant made;
                    // A round counts only if the global object exists and an error can be made,
                    // which shows that this thread's constructors are in place.
                    if (env.get_global_object() != nullptr &&
                        env.create_error(sec_type_error, u8("x"), made) == 0)
                        ++ok[std::size_t(t)];
                    SZubJavaScriptEnvironment::release_thread_environment();
                }
                // Follows the last round, when this thread's environment has already been
                // released.
                zub_release_thread_data();
            });
    // Joining comes before the counters are read; it makes the threads' writes visible here.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ok[0], 3);
    EXPECT_EQ(ok[1], 3);
}
} // namespace
