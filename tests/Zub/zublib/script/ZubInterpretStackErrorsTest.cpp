// Script exceptions raised by native code: the frames dump, throw_error through the
// environment (with a stand-in Error constructor until the built-ins are installed),
// throw_error_from, set_pending_exception while dumping, and take_error.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
using script_test::u8;

// Converts to UTF-8 first, so texts of any encoding can be compared with literals. The byte length
// is passed on, so no terminator is needed.
std::string str(const ZubDescStr& text)
{
    if (text.is_empty())
        return std::string();
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

std::string member(ZubInterpretStack& stack, const ZubVariant& value, const char* name)
{
    return script_test::member_text(stack, value, name);
}

// Starts every dump expected here, and is the whole dump when no frame can be shown.
const char* const header = "Script stack frames when error occured (outer frame to inner frame):\n";

struct Fixture
{
    // Declared first because `env` and `stack` refer into it and are initialised after it.
    std::unique_ptr<SZubThreadScripting> pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    ZubInterpretStack& stack = env.stack;

    Fixture()
    {
        // Covers the error classes 224 to 230. ThrowError uses the gap after them: 231 has no
        // constructor and cannot be raised.
        for (int uid = 224; uid <= 230; ++uid)
            env.set_class_constructor(uid, script_test::fake_error_constructor);
    }
};

TEST(ZubInterpretStackErrorsTest, FramesDump)
{
    Fixture f;
    // A script frame of file F at line 3, then parseInt('12', 16) under enter_native.
    ZubSmartPtr<ZubInterpretText, 0> script(new ZubInterpretText);
    script->set_source_name(u8("F"));
    SZubInterpretES* top = nullptr;
    ASSERT_EQ(f.stack.push_state(top), 0);
    top->script = script.pointer();
    // A position and end other than 0 mark the frame as set up; resetting both to 0 further down
    // makes the dump skip it.
    top->position = 1;
    top->end = 5;
    top->line = 3;
    // The arguments go on the stack before enter_native, which is told how many there are. The
    // dump reads them from there.
    f.stack.push_string(u8("12"));
    f.stack.push_number(16);
    static const ZubStaticStrS global = {"global", 6, 1, ZubEnc::us_ascii};
    ASSERT_EQ(f.stack.enter_native(&global, u8("parseInt"), 2), 0);
    ZubDescStr dump;
    f.stack.dump_frames(dump);
    // The outer script frame comes first. Strings are quoted and numbers are not, so the arguments
    // read '12',16.
    EXPECT_EQ(str(dump), std::string(header) + "function no name/top level() : line: 3, file: F\n"
                                               "native function global.parseInt('12',16)\n");
    f.stack.leave_native();
    // A frame not yet set up is skipped.
    top->position = top->end = 0;
    dump = ZubDescStr();
    f.stack.dump_frames(dump);
    EXPECT_EQ(str(dump), header);
    ZubVariant none;
    f.stack.pop_state(top, none);
}

TEST(ZubInterpretStackErrorsTest, NestedDumpAndRaiseAreIgnored)
{
    Fixture f;
    // Differs from the empty string expected later, so the test also proves that the toString
    // function ran during the dump.
    std::string nested = "unset";
    RuntimeError raised = 0;
    auto* to_string = new script_test::TestFunction(
        f.env.heap,
        [&](ZubScriptableObject*, ZubInterpretStack& stack, ZubVariant& result)
        {
            ZubDescStr inner;
            stack.dump_frames(inner);
            nested = str(inner);
            ZubVariant thrown;
            thrown.set_string(u8("inner"));
            // While a dump is running the status is the usual one, but nothing is stored: the
            // pending value is still zvt_none afterwards.
            raised = stack.set_pending_exception(thrown);
            result.set_string(u8("obj"));
            return RuntimeError(0);
        });
    ZubIGCVariant function(&f.stack);
    function.value.set_object(to_string);
    ZubIGCVariant argument(&f.stack);
    auto* object = new ZubInterpretObject(f.env.heap);
    argument.value.set_object(object);
    // The dump must turn the object argument into text. This member makes it call back into script
    // code, where the nested calls happen.
    ZubScriptableObject::put_member(object, script_test::id_of("toString"), f.stack,
                                    function.value);
    f.stack.push(argument.value);
    // Without a name for the owning object the frame is shown as f(obj), with no prefix and dot.
    ASSERT_EQ(f.stack.enter_native(nullptr, u8("f"), 1), 0);
    ZubDescStr dump;
    f.stack.dump_frames(dump);
    EXPECT_EQ(str(dump), std::string(header) + "native function f(obj)\n");
    EXPECT_EQ(nested, "");
    EXPECT_EQ(raised, sst_exception_pending);
    EXPECT_EQ(f.stack.get_pending_exception().get_type(), zvt_none);
    f.stack.leave_native();
    f.stack.pop(1);
}

TEST(ZubInterpretStackErrorsTest, ThrowError)
{
    Fixture f;
    EXPECT_EQ(f.stack.throw_error(sec_type_error, u8("x")), sst_exception_pending);
    const ZubVariant pending = f.stack.get_pending_exception();
    EXPECT_EQ(member(f.stack, pending, "name"), "TypeError");
    EXPECT_EQ(member(f.stack, pending, "message"), "x");
    // rfind with position 0 can match just at the start, so this checks that the dump begins with
    // the header.
    EXPECT_EQ(member(f.stack, pending, "stack_dump").rfind(header, 0), 0u);
    f.stack.clear_pending_exception();

    // 217 is not one of the installed error classes, so there is nothing to construct: the status
    // says so and no exception becomes pending.
    EXPECT_EQ(f.stack.throw_error(217), sst_internal_state);
    EXPECT_EQ(f.stack.get_pending_exception().get_type(), zvt_none);
    EXPECT_EQ(f.stack.throw_error(sec_error + 7), sst_internal_state); // 231: no constructor yet

    // Code 500 is not turned into a script exception. The result 0 tells the caller that nothing
    // was raised.
    EXPECT_EQ(f.stack.throw_error_from(ZubDescriptiveError(500, nullptr)), 0);
    EXPECT_EQ(f.stack.get_pending_exception().get_type(), zvt_none);
    // Code 1029 maps to TypeError and keeps the text it was given.
    EXPECT_EQ(f.stack.throw_error_from(ZubDescriptiveError(1029, u8("wrong class"))),
              sst_exception_pending);
    EXPECT_EQ(member(f.stack, f.stack.get_pending_exception(), "name"), "TypeError");
    EXPECT_EQ(member(f.stack, f.stack.get_pending_exception(), "message"), "wrong class");
    // Code 1024 maps to the general Error, and without a text of its own it gets the default one.
    // It also replaces the exception still pending from the line before.
    EXPECT_EQ(f.stack.throw_error_from(ZubDescriptiveError(1024, nullptr)), sst_exception_pending);
    EXPECT_EQ(member(f.stack, f.stack.get_pending_exception(), "name"), "Error");
    EXPECT_EQ(member(f.stack, f.stack.get_pending_exception(), "message"), "Insufficient memory");
    // $0 and $1 are replaced by the arguments in order, so the message becomes "a of b".
    EXPECT_EQ(f.stack.throw_parameterized_error(sec_range_error, u8("$0 of $1"), u8("a"), u8("b")),
              sst_exception_pending);
    EXPECT_EQ(member(f.stack, f.stack.get_pending_exception(), "message"), "a of b");
    f.stack.clear_pending_exception();
}

TEST(ZubInterpretStackErrorsTest, TakeError)
{
    Fixture f;
    // Status 0 stays 0: no report is made up for a call that succeeded.
    EXPECT_EQ(f.stack.take_error(0).code(), 0);
    ZubVariant thrown;
    thrown.set_string(u8("TypeError: x\n"));
    f.stack.set_pending_exception(thrown);
    // Turns the pending script value into a C++ error that keeps the status as its code and
    // carries the value's text in its description.
    const ZubDescriptiveError report(f.stack.take_error(sst_exception_pending));
    EXPECT_EQ(report.code(), sst_exception_pending);
    ASSERT_TRUE(report.description());
    // Just the beginning is compared, since more text may follow the thrown value.
    EXPECT_EQ(str(report.description()->message)
                  .rfind("In JavaScript: Error: exception not handled\nTypeError: x\n", 0),
              0u)
        << str(report.description()->message);
    // Taking the error also clears it, so the same exception cannot be reported twice.
    EXPECT_EQ(f.stack.get_pending_exception().get_type(), zvt_none);
    // With the status but no pending value there is still a description, and it speaks of
    // "undefined".
    const ZubDescriptiveError nothing(f.stack.take_error(sst_exception_pending));
    EXPECT_NE(str(nothing.description()->message).find("undefined"), std::string::npos);
}
} // namespace
