// The Error family installed from its descriptions: construction with and without new,
// toString and toSource, prototype chains and instanceof, deleted members, a message whose
// conversion throws, and interpreter-raised errors through the environment.
#include "Zub/zublib/script/ZubJavaScriptError.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptWrappers.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using script_test::id_of;
using script_test::member_text;
using script_test::u8;

std::string str(const ZubDescStr& text)
{
    return text.is_empty() ? std::string()
                           : std::string(reinterpret_cast<const char*>(text.get_data()),
                                         text.get_byte_length());
}

// Registered before the Error module, because Error.prototype has Object.prototype as its own
// prototype.
const ZubInterpreter::SClassDesc object_class[] = {
    {zub_static_str("Object"), zub_static_str(""), wxCLASSINFO(ZubInterpretObject), nullptr, 0},
};

// A script environment with Object and the Error family registered on a fresh global object.
// Members are initialised in the order written: env and stack refer into pair, and global needs
// the stack. On destruction pair goes last, after the variant that is linked to its stack.
struct Fixture
{
    std::unique_ptr<SZubThreadScripting> pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    ZubInterpretStack& stack = env.stack;
    ZubIGCVariant global{&stack};
    ZubInterpretObject* global_object = new ZubInterpretObject(env.heap);

    Fixture()
    {
        // Held by a variant on the stack before the registrations below, so that a collection
        // during them would find the global object reachable.
        global.value.set_object(global_object);
        EXPECT_EQ(env.register_classes(object_class, 1), 0);
        // Constructors and classes are two tables of the same length; the loop below then ties
        // each construct function to its call_selector.
        const ZubInterpreter::SModuleDesc errors = {
            ZubJavaScriptError::constructor_descriptions(), ZubJavaScriptError::description_count,
            ZubJavaScriptError::class_descriptions(), ZubJavaScriptError::description_count};
        EXPECT_EQ(env.register_module(errors, global_object), 0);
        for (std::uint32_t i = 0; i < ZubJavaScriptError::description_count; ++i)
        {
            const ZubInterpreter::SObjectDesc& d =
                ZubJavaScriptError::constructor_descriptions()[i];
            env.set_class_constructor(int(d.call_selector), d.construct);
        }
    }
    ZubScriptableObject* global_member(const char* name)
    {
        ZubVariant value;
        ZubScriptableObject::get_member(global_object, id_of(name), stack, value);
        ZubScriptableObject* object = nullptr;
        value.as_object(object);
        return object;
    }
    // Calls a constructor with the arguments; the result is held on the stack's chain.
    RuntimeError make(const char* name, const std::vector<ZubVariant>& arguments, bool with_new,
                      ZubIGCVariant& result)
    {
        // execute() takes its arguments from the stack. They are popped by count whatever the
        // status, so a constructor that fails leaves the stack as balanced as one that succeeds.
        for (const ZubVariant& a : arguments)
            stack.push(a);
        const RuntimeError status = global_member(name)->execute(
            nullptr, std::uint32_t(arguments.size()), stack, result.value, with_new);
        stack.pop(std::uint32_t(arguments.size()));
        return status;
    }
    // Looks the method up by name on the error object, calls it with that object as this and no
    // arguments, and turns the answer into text. It goes through the script-visible member, so a
    // missing or replaced method would show.
    std::string text(const ZubVariant& error, const char* method)
    {
        ZubScriptableObject* object = nullptr;
        EXPECT_TRUE(error.as_object(object));
        ZubVariant function;
        ZubScriptableObject::get_member(object, id_of(method), stack, function);
        ZubScriptableObject* callable = nullptr;
        EXPECT_TRUE(function.as_object(callable));
        ZubVariant result;
        EXPECT_EQ(callable->execute(object, 0, stack, result, false), 0);
        ZubDescStr out;
        stack.get_heap()->to_string(stack, result, out, false);
        return str(out);
    }
};

ZubVariant string_value(const char* text)
{
    ZubVariant value;
    value.set_string(u8(text));
    return value;
}

TEST(ZubJavaScriptErrorTest, ConstructionAndText)
{
    Fixture f;
    // Error called as a function makes the same kind of object as new Error, so both rounds have
    // the same expectations.
    for (bool with_new : {true, false})
    {
        ZubIGCVariant error(&f.stack);
        ASSERT_EQ(f.make("Error", {string_value("x")}, with_new, error), 0);
        EXPECT_EQ(f.text(error.value, "toString"), "Error: x\n");
        ZubScriptableObject* object = nullptr;
        ASSERT_TRUE(error.value.as_object(object));
        EXPECT_EQ(str(object->get_class()), "Error");
    }
    ZubIGCVariant type_error(&f.stack);
    // With no argument the message is empty, and toString() still writes the colon and the space.
    ASSERT_EQ(f.make("TypeError", {}, true, type_error), 0);
    EXPECT_EQ(member_text(f.stack, type_error.value, "message"), "");
    EXPECT_EQ(member_text(f.stack, type_error.value, "name"), "TypeError");
    EXPECT_EQ(f.text(type_error.value, "toString"), "TypeError: \n");
    ZubJavaScriptTypeError* typed = nullptr;
    EXPECT_TRUE(type_error.value.as_object(typed));
    ZubVariant answer;
    for (const char* constructor : {"TypeError", "Error"})
    {
        // The TypeError object is an instance of its own constructor and of Error, through the
        // prototype chain; RangeError is a sibling and not on that chain, so it answers false
        // below.
        EXPECT_EQ(f.global_member(constructor)->has_instance(f.stack, type_error.value, answer), 0);
        EXPECT_TRUE(answer.get_boolean()) << constructor;
    }
    EXPECT_EQ(f.global_member("RangeError")->has_instance(f.stack, type_error.value, answer), 0);
    EXPECT_FALSE(answer.get_boolean());
    // TypeError.prototype -> Error.prototype -> Object.prototype.
    ZubScriptableObject* type_prototype = f.env.get_class_prototype(u8("TypeError"));
    ZubScriptableObject* error_prototype = f.env.get_class_prototype(u8("Error"));
    EXPECT_EQ(type_prototype->get_prototype(f.stack), error_prototype);
    EXPECT_EQ(error_prototype->get_prototype(f.stack), f.env.get_class_prototype(u8("Object")));

    // Deleting "name": toString shows undefined; toSource quotes message and dump.
    ZubIGCVariant error(&f.stack);
    ASSERT_EQ(f.make("Error", {string_value("x")}, true, error), 0);
    ZubScriptableObject* object = nullptr;
    error.value.as_object(object);
    EXPECT_TRUE(object->delete_member(id_of("name"), *f.env.heap));
    EXPECT_EQ(f.text(error.value, "toString"), "undefined: x\n");
    ZubIGCVariant quoted(&f.stack);
    ASSERT_EQ(f.make("Error", {string_value("it's")}, true, quoted), 0);
    EXPECT_EQ(f.text(quoted.value, "toSource"), "new Error('it\\'s','')");
}

TEST(ZubJavaScriptErrorTest, MessageWhoseConversionThrows)
{
    Fixture f;
    // A toString that throws a RangeError from native code. throw_error() returns the pending
    // status, which the function passes on as its own result.
    auto* to_string = new script_test::TestFunction(
        f.env.heap, [](ZubScriptableObject*, ZubInterpretStack& stack, ZubVariant&)
        { return stack.throw_error(sec_range_error, u8("boom")); });
    // Each new object goes into a ZubIGCVariant before the next one is allocated, which keeps it
    // reachable if a collection runs in between.
    ZubIGCVariant function(&f.stack);
    function.value.set_object(to_string);
    ZubIGCVariant message(&f.stack);
    auto* object = new ZubInterpretObject(f.env.heap);
    message.value.set_object(object);
    ZubScriptableObject::put_member(object, id_of("toString"), f.stack, function.value);
    ZubIGCVariant error(&f.stack);
    // The constructor converts its argument through toString and hands on the failure: the pending
    // exception is the RangeError from toString, not a new error about the conversion.
    EXPECT_EQ(f.make("Error", {message.value}, true, error), sst_exception_pending);
    EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "message"), "boom");
    EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "name"), "RangeError");
    f.stack.clear_pending_exception();
}

TEST(ZubJavaScriptErrorTest, InterpreterRaisedErrors)
{
    Fixture f;
    // An error raised from C++ through throw_error() must be a full script object: the native type
    // ZubJavaScriptTypeError with message and stack_dump members.
    EXPECT_EQ(f.stack.throw_error(sec_type_error, u8("x")), sst_exception_pending);
    const ZubVariant pending = f.stack.get_pending_exception();
    ZubJavaScriptTypeError* error = nullptr;
    EXPECT_TRUE(pending.as_object(error));
    EXPECT_EQ(member_text(f.stack, pending, "message"), "x");
    // rfind() with position 0 can match at the very start alone, so this tests for a prefix and
    // leaves the frames that follow open.
    EXPECT_EQ(
        member_text(f.stack, pending, "stack_dump")
            .rfind("Script stack frames when error occured (outer frame to inner frame):\n", 0),
        0u);
    // take_error reports through the error's toString.
    const ZubDescriptiveError report(f.stack.take_error(sst_exception_pending));
    ASSERT_TRUE(report.description());
    EXPECT_EQ(str(report.description()->message)
                  .rfind("In JavaScript: Error: exception not handled\nTypeError: x\n", 0),
              0u)
        << str(report.description()->message);
}
} // namespace

namespace
{
const ZubInterpreter::SClassDesc number_class[] = {
    {zub_static_str("Number"), zub_static_str("Object"), wxCLASSINFO(ZubJavaScriptNumber), nullptr,
     0},
};

// The conversions that need the environment: wrappers get the registered prototypes, an
// unresolved name raises a real ReferenceError, calls without base get the global object.
TEST(ZubJavaScriptErrorTest, EnvironmentConversions)
{
    Fixture f;
    ASSERT_EQ(f.env.register_classes(number_class, 1), 0);
    // Fixture keeps its global object in a variant of its own; get_this() at the end needs it as
    // the environment's global.
    f.env.global_object.set_object(f.global_object);
    ZubInterpretHeap& heap = *f.env.heap;

    ZubIGCVariant value(&f.stack);
    value.value.set_integer(5);
    // to_object() replaces the value in place: the integer 5 becomes a Number object with the same
    // value inside and the prototype registered for the class.
    ASSERT_EQ(heap.to_object(f.stack, value.value), 0);
    ZubJavaScriptNumber* number = nullptr;
    ASSERT_TRUE(value.value.as_object(number));
    EXPECT_EQ(number->get_value(), 5);
    EXPECT_EQ(number->get_prototype(f.stack), f.env.get_class_prototype(u8("Number")));

    for (bool null_value : {false, true})
    {
        ZubVariant nothing;
        if (null_value)
            nothing.set_null();
        else
            nothing.set_undefined();
        EXPECT_EQ(heap.to_object(f.stack, nothing), sst_exception_pending);
        EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "name"), "TypeError");
        EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "message"), "");
        // Cleared in each round, so the null round is checked against its own exception and not
        // the one undefined left behind.
        f.stack.clear_pending_exception();
    }

    ZubVariant unresolved;
    // A reference with a null base stands for a name that was not resolved; reading it raises the
    // error, making it does not.
    unresolved.set_reference(nullptr, id_of("x"));
    EXPECT_EQ(heap.dereference(f.stack, unresolved), sst_exception_pending);
    EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "name"), "ReferenceError");
    EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "message"),
              "unknown variable: x");
    f.stack.clear_pending_exception();

    auto* activation = new ZubInterpretObject(f.env.heap);
    // Marks the object as an activation. A reference based on it must not expose it as this.
    activation->set_activation();
    ZubIGCVariant held(&f.stack);
    held.value.set_object(activation);
    ZubVariant through_activation;
    through_activation.set_reference(activation, id_of("f"));
    ZubVariant without_base;
    without_base.set_reference(nullptr, id_of("f"));
    ZubVariant plain;
    plain.set_number(1);
    // Three values that give no object of their own to use as this: a name in an activation, a
    // name without base and a plain number. get_this() overwrites each one with the global object.
    for (ZubVariant* v : {&through_activation, &without_base, &plain})
    {
        heap.get_this(f.stack, *v);
        EXPECT_EQ(v->get_object(), f.global_object);
    }
}
} // namespace
