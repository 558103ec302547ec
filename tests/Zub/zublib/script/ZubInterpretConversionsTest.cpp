// Conversions of script values: to text, number, 32-bit integers, boolean and requested
// kinds, references, and primitives of objects through valueOf and toString.
#include "Zub/zublib/script/ZubInterpretHeap.h"

#include "Zub/zublib/script/ZubJavaScriptWrappers.h"

#include "tests/Zub/zublib/script/ScriptTestSupport.h"
#include "tests/support/Utf8Text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using script_test::id_of;
using script_test::Runtime;
using script_test::TestFunction;
using script_test::u8;

// NaN never compares equal, even to itself, so the tests detect it through isnan or through its
// text instead of EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

ZubVariant number(double x)
{
    ZubVariant value;
    value.set_number(x);
    return value;
}
ZubVariant integer(std::int32_t x)
{
    ZubVariant value;
    value.set_integer(x);
    return value;
}
ZubVariant string(const std::string& text)
{
    ZubVariant value;
    value.set_string(u8(text));
    return value;
}
// Sets only the kind, with no payload. It serves null, undefined and none, and also makes a value
// whose type number the conversions reject.
ZubVariant of_type(EZubVariantType type)
{
    ZubVariant value;
    value.switch_type(type);
    return value;
}

// Each test gets its own Runtime, so pending exceptions, stack contents and heap objects do not
// carry over from one test to the next. The helpers below expect the conversion to succeed; a test
// of a failing conversion calls the heap directly and checks the returned code.
class ConversionTest : public ::testing::Test
{
protected:
    std::string text(const ZubVariant& value, bool quote = false)
    {
        // The old content would show in the result if the conversion appended to `out` or left it
        // untouched.
        ZubDescStr out = u8("previous");
        EXPECT_EQ(rt.heap.to_string(rt.stack, value, out, quote), 0);
        EXPECT_EQ(out.get_encoding(), ZubEnc::utf8);
        return utf8_text(out);
    }
    double to_number(const ZubVariant& value)
    {
        // An unlikely start value, so that a conversion returning 0 without writing its result is
        // noticed.
        double out = -12345;
        EXPECT_EQ(rt.heap.to_number(rt.stack, value, out), 0);
        return out;
    }
    // An object whose toString returns `result`.
    ZubInterpretObject* with_to_string(const std::string& result)
    {
        ZubInterpretObject* object = rt.object();
        // `result` is captured by value because the function runs long after this method has
        // returned; a reference would dangle. The function goes through rt.keep since no member
        // refers to it until the define below.
        auto* function = rt.keep(new TestFunction(&rt.heap, [result](ZubScriptableObject*, ZubInterpretStack&,
                                                             ZubVariant& out) {
            out.set_string(u8(result));
            return 0;
        }));
        ZubVariant f;
        f.set_object(function);
        ZubInterpretObject::define(object, rt.heap.common_id(cmi_to_string), f, true, false, false);
        return object;
    }

    Runtime rt;
};

TEST_F(ConversionTest, ToString)
{
    EXPECT_EQ(text(of_type(zvt_null)), "null");
    EXPECT_EQ(text(of_type(zvt_undefined)), "undefined");
    // A value that was never set reads like undefined here, although to_boolean rejects the same
    // kind.
    EXPECT_EQ(text(of_type(zvt_none)), "undefined");
    // The sign of a negative zero is dropped, while negative infinity keeps its sign.
    EXPECT_EQ(text(number(-0.0)), "0");
    EXPECT_EQ(text(number(kNaN)), "NaN");
    EXPECT_EQ(text(number(-kInf)), "-Infinity");
    EXPECT_EQ(text(number(kInf)), "Infinity");
    EXPECT_EQ(text(number(-2.5)), "-2.5");
    EXPECT_EQ(text(integer(-7)), "-7");
    EXPECT_EQ(text(string("it's")), "it's");
    // Quoting wraps a string in single quotes and puts a backslash before an inner one. Numbers
    // ignore the flag, as the 1.5 case shows.
    EXPECT_EQ(text(string("it's"), true), "'it\\'s'");
    EXPECT_EQ(text(string(""), true), "''");
    EXPECT_EQ(text(number(1.5), true), "1.5");
    ZubVariant flag;
    flag.set_boolean(true);
    EXPECT_EQ(text(flag), "true");
    // Texts of other encodings come out in UTF-8.
    ZubVariant wide;
    // The input holds four characters in eight UTF-16 bytes. The helper also checks the encoding
    // of the result, so a mere copy of the input would fail.
    wide.set_string(u8("d\xC3\xA9j\xC3\xA0").converted(ZubEnc::utf16_le, true));
    EXPECT_EQ(text(wide), "d\xC3\xA9j\xC3\xA0");

    ZubVariant object;
    object.set_object(with_to_string("x"));
    EXPECT_EQ(text(object), "x");
    // Quoting applies to the string that toString returned as well, not just to values that were
    // strings from the start.
    EXPECT_EQ(text(object, true), "'x'");
    ZubVariant plain;
    plain.set_object(rt.object());
    ZubDescStr out;
    // An object without a usable toString or valueOf has no text: the call reports a pending
    // exception through its return code, and the error class is read from the stack.
    EXPECT_EQ(rt.heap.to_string(rt.stack, plain, out), sst_exception_pending);
    EXPECT_EQ(rt.stack.get_pending_error_class(), sec_type_error);
}

TEST_F(ConversionTest, NumberTextsAndObjectValues)
{
    struct Case
    {
        double x;
        int radix;
        const char* text;
    };
    // Digits above nine are upper case: 255 is 15 * 16 + 15, hence "FF". Fractions follow the
    // radix too, so -0.5 in base 2 is "-0.1". NaN and the infinities read the same in every radix
    // tried here.
    const Case cases[] = {{255, 16, "FF"}, {-255, 16, "-FF"}, {-0.0, 10, "0"}, {kNaN, 2, "NaN"},
                          {-kInf, 36, "-Infinity"}, {-0.5, 2, "-0.1"}};
    for (const Case& c : cases)
    {
        // Starting from "old" shows that the text is replaced, not extended.
        ZubDescStr text = u8("old");
        EXPECT_TRUE(ZubInterpretHeap::number_to_text(c.x, text, c.radix));
        EXPECT_EQ(utf8_text(text), c.text);
    }
    // Without the zero flag a zero is left to the caller, sign written, magnitude given back.
    double x = -0.0;
    ZubDescStr text;
    EXPECT_FALSE(ZubInterpretHeap::format_special_number(x, text, false));
    EXPECT_EQ(utf8_text(text), "");
    x = -3;
    // False means that the digits are still to be written. `x` is passed by reference and changed:
    // -3 leaves "-" in the text and 3 in `x`, so a caller must not expect its original number
    // afterwards.
    EXPECT_FALSE(ZubInterpretHeap::format_special_number(x, text, false));
    EXPECT_EQ(utf8_text(text), "-");
    EXPECT_EQ(x, 3);

    // The holder is tied to the stack, which is a root, so the created object stays alive for the
    // checks that follow.
    ZubIGCVariant value(&rt.stack);
    EXPECT_EQ(rt.heap.create_object(value.value), 0);
    ASSERT_EQ(value.value.get_type(), zvt_object);
    // Comparing with 1u relies on the flag being the lowest bit; if it moved to another bit, these
    // checks would fail although the object is registered.
    EXPECT_EQ(value.value.get_object()->get_heap_flags() & ZubScriptableObject::flag_registered, 1u);
    ZubInterpretObject* unregistered = new ZubInterpretObject();
    unregistered->create(nullptr, true); // owned by the heap it will be added to
    ZubVariant reference;
    // The object was made without a heap, so the registered flag checked below comes from this
    // call. A reference made this way has the object as its base and a default id, naming no
    // member.
    rt.heap.create_object_value(unregistered, reference, zvt_reference);
    EXPECT_EQ(reference.get_reference().base, unregistered);
    EXPECT_EQ(reference.get_reference().id, SZubSOI());
    EXPECT_EQ(unregistered->get_heap_flags() & ZubScriptableObject::flag_registered, 1u);
    rt.keep(unregistered);
    // A null pointer becomes a script null, not an object value holding a null pointer.
    rt.heap.create_object_value(nullptr, reference, zvt_object);
    EXPECT_EQ(reference.get_type(), zvt_null);
}

TEST_F(ConversionTest, ToNumber)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // Blank text counts as 0 and surrounding white space is skipped, but a lone sign or trailing
    // letters give NaN. A leading zero does not mean octal: "010" is 10. Hex works with a sign:
    // "0x1F" is 16 + 15 = 31. Standard ECMAScript would give NaN for "1,5", ".", "--1", "- 3" and
    // "-0x10", so a standard parser cannot simply replace this one.
    const Case cases[] = {{"", 0},          {"   ", 0},       {"+", kNaN},          {"-", kNaN},
                          {" -12.5 ", -12.5}, {"1,5", 1.5},    {"0x1F", 31},         {"-0x10", -16},
                          {"010", 10},       {"Infinity", kInf}, {"-Infinity", -kInf}, {"infinity", kNaN},
                          {".", 0},          {"--1", 1},       {"1e3", 1000},        {"12px", kNaN},
                          {"\t\n7\r ", 7},   {"- 3", -3},      {"08", 8}};
    for (const Case& c : cases)
    {
        const double got = to_number(string(c.text));
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(got)) << c.text;
        else
            EXPECT_EQ(got, c.value) << c.text;
    }
    // isnan says nothing about the sign, so signbit is used to check that the leading minus
    // reaches the result even when no number follows it.
    EXPECT_TRUE(std::signbit(to_number(string("-x"))));
    // Other encodings read the same; invalid sequences are not numbers and do not throw.
    EXPECT_EQ(ZubInterpretHeap::text_to_number(u8(" -12.5 ").converted(ZubEnc::utf16_le, true)), -12.5);
    // Four bytes make two UTF-16 units: the digit 1, then 0xDADA, a high surrogate with no low one
    // after it. The valid digit in front must not be returned as the number 1.
    const std::uint8_t lone_surrogate[] = {'1', 0, 0xDA, 0xDA};
    EXPECT_TRUE(std::isnan(
        ZubInterpretHeap::text_to_number(ZubDescStr(lone_surrogate, 4, ZubEnc::utf16_le))));
    // Undefined and unset values are not numbers, whereas null counts as 0 and true as 1.
    EXPECT_TRUE(std::isnan(to_number(of_type(zvt_undefined))));
    EXPECT_TRUE(std::isnan(to_number(of_type(zvt_none))));
    EXPECT_EQ(to_number(of_type(zvt_null)), 0);
    ZubVariant flag;
    flag.set_boolean(true);
    EXPECT_EQ(to_number(flag), 1);
    EXPECT_EQ(to_number(integer(-3)), -3);
}

TEST_F(ConversionTest, ToInt32AndUint32)
{
    struct Case
    {
        double x;
        std::int32_t signed_value;
        std::uint32_t unsigned_value;
    };
    // The fraction is cut off toward zero, then the value wraps modulo 2^32: 1e10 - 2 * 4294967296
    // = 1410065408, and -1.9 becomes -1 or 4294967295. The range has limits: 1e19 lies between
    // 2^63 and 2^64, so the signed result is 0 while the unsigned one still wraps; 2e19 is above
    // 2^64 and gives 0 for both. The lowest int32 is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit an int.
    const Case cases[] = {{4294967296.7, 0, 0},
                          {-1.9, -1, 4294967295u},
                          {2147483648.0, -2147483647 - 1, 2147483648u},
                          {1e10, 1410065408, 1410065408u},
                          {1e19, 0, 2313682944u},
                          {2e19, 0, 0},
                          {kNaN, 0, 0},
                          {kInf, 0, 0},
                          {-kInf, 0, 0},
                          {-1, -1, 4294967295u},
                          {-0.0, 0, 0}};
    for (const Case& c : cases)
    {
        // Many expected results are 0, so both start at 99 to prove that they were written.
        std::int32_t s = 99;
        std::uint32_t u = 99;
        EXPECT_EQ(rt.heap.to_int32(rt.stack, number(c.x), s), 0);
        EXPECT_EQ(rt.heap.to_uint32(rt.stack, number(c.x), u), 0);
        EXPECT_EQ(s, c.signed_value) << c.x;
        EXPECT_EQ(u, c.unsigned_value) << c.x;
    }
    std::int32_t s = 0;
    EXPECT_EQ(rt.heap.to_int32(rt.stack, integer(-5), s), 0);
    EXPECT_EQ(s, -5);
}

TEST_F(ConversionTest, ToBooleanAndConvert)
{
    struct Case
    {
        ZubVariant value;
        bool result;
    };
    ZubVariant object;
    object.set_object(rt.object());
    // A reference without a base stands for a name that was not found in any scope.
    ZubVariant no_base;
    no_base.set_reference(nullptr, id_of("undeclared"));
    // Only the empty string is false, so "0" is true even though its number is 0. NaN and both
    // zeros are false, and an object is true without its methods being asked.
    const Case cases[] = {{string("0"), true},     {string(""), false},  {number(kNaN), false},
                          {number(-0.0), false},   {number(0.5), true},  {integer(0), false},
                          {of_type(zvt_null), false}, {of_type(zvt_undefined), false},
                          {object, true},          {no_base, false}};
    for (const Case& c : cases)
    {
        // Starting from the opposite of the expected answer makes an unwritten result fail.
        bool result = !c.result;
        EXPECT_EQ(rt.heap.to_boolean(rt.stack, c.value, result), 0);
        EXPECT_EQ(result, c.result);
    }
    // The undeclared name above must be plain false with no error raised, unlike dereference,
    // which reports a reference error for the same kind of value.
    EXPECT_EQ(rt.stack.get_pending_exception().get_type(), zvt_none);
    bool result = false;
    // An unset value and an unknown type number are refused with an error code instead of counting
    // as false.
    EXPECT_EQ(rt.heap.to_boolean(rt.stack, of_type(zvt_none), result), sst_heap_invalid);
    EXPECT_EQ(rt.heap.to_boolean(rt.stack, of_type(EZubVariantType(4)), result), sst_heap_invalid);

    ZubVariant out;
    EXPECT_EQ(rt.heap.convert(rt.stack, string("0"), zvt_boolean, out), 0);
    EXPECT_EQ(out.get_type(), zvt_boolean);
    EXPECT_TRUE(out.get_boolean());
    out.set_number(3);
    // A refused target type must leave `out` alone, so the 3 stored just before is still there
    // afterwards.
    EXPECT_EQ(rt.heap.convert(rt.stack, string("0"), EZubVariantType(4), out), sst_heap_invalid);
    EXPECT_EQ(out.get_type(), zvt_number);
    EXPECT_EQ(out.get_number(), 3);
    // Conversion to an integer cuts toward zero and does not round: 2.9 gives 2.
    EXPECT_EQ(rt.heap.convert(rt.stack, number(2.9), zvt_integer, out), 0);
    EXPECT_EQ(out.get_integer(), 2);
    EXPECT_EQ(rt.heap.convert(rt.stack, number(2.5), zvt_string, out), 0);
    EXPECT_EQ(utf8_text(out.get_string()), "2.5");

    // Source and destination are the same variant here, so the text must be read before the number
    // overwrites it.
    ZubVariant in_place = string("12");
    EXPECT_EQ(rt.heap.convert_in_place(rt.stack, in_place, zvt_number), 0);
    EXPECT_EQ(in_place.get_number(), 12);
}

TEST_F(ConversionTest, ReferencesAndPrimitives)
{
    ZubInterpretObject* object = rt.object();
    ZubInterpretObject::define(object, id_of("q"), number(4), false, false, false);
    ZubVariant reference;
    reference.set_reference(object, id_of("q"));
    // The reference is replaced by the value of the member it names, so the same variant holds 4
    // afterwards.
    EXPECT_EQ(rt.heap.dereference(rt.stack, reference), 0);
    EXPECT_EQ(reference.get_number(), 4);
    // A missing member of an existing object is undefined and no error. Only a reference without a
    // base, tried next, is an unknown variable.
    reference.set_reference(object, id_of("missing"));
    EXPECT_EQ(rt.heap.get_value(rt.stack, reference), 0);
    EXPECT_EQ(reference.get_type(), zvt_undefined);

    reference.set_reference(nullptr, id_of("nowhere"));
    EXPECT_EQ(rt.heap.dereference(rt.stack, reference), sst_exception_pending);
    EXPECT_EQ(rt.stack.get_pending_error_class(), sec_reference_error);
    EXPECT_EQ(utf8_text(rt.stack.get_pending_exception().get_string()), "unknown variable: nowhere");
    // Cleared so that the to_primitive calls below start with no exception pending.
    rt.stack.clear_pending_exception();

    // Without hint a "Date" tries toString first, any other object valueOf first; a valueOf
    // giving an object falls through to toString.
    std::string order;
    // Builds a function that appends its letter to `order` and returns a fixed value, so the
    // string records which methods ran and in what sequence. `order` is captured by reference:
    // these functions may only be called while this test body runs.
    const auto method = [&](const char* name, ZubVariant result) {
        auto* function = rt.keep(new TestFunction(&rt.heap, [&order, name, result](ZubScriptableObject*,
                                                                          ZubInterpretStack&,
                                                                          ZubVariant& out) {
            order += name;
            out = result;
            return 0;
        }));
        ZubVariant value;
        value.set_object(function);
        return value;
    };
    auto* date = rt.keep(new script_test::NamedObject(&rt.heap, "Date"));
    auto* plain = rt.object();
    // The cast gives both elements of the braced list one type; without it the list type could not
    // be deduced, as `date` points to a derived class.
    for (ZubInterpretObject* target : {static_cast<ZubInterpretObject*>(date), plain})
    {
        ZubInterpretObject::define(target, rt.heap.common_id(cmi_value_of), method("v", number(1)),
                                   true, false, false);
        ZubInterpretObject::define(target, rt.heap.common_id(cmi_to_string),
                                   method("s", string("s")), true, false, false);
    }
    ZubVariant input;
    ZubVariant output;
    input.set_object(date);
    EXPECT_EQ(rt.heap.to_primitive(rt.stack, input, output, 0, false), 0);
    EXPECT_EQ(order, "s");
    input.set_object(plain);
    EXPECT_EQ(rt.heap.to_primitive(rt.stack, input, output, 0, false), 0);
    // The log grows across calls: "s" came from the date, "v" from the plain object, whose valueOf
    // gave a primitive, so its toString was not called.
    EXPECT_EQ(order, "sv");
    ZubVariant self;
    self.set_object(rt.object());
    // Replaces the earlier valueOf with one that returns an object. The next call adds "o" for
    // that attempt and "s" for the fallback, making "svos".
    ZubInterpretObject::define(plain, rt.heap.common_id(cmi_value_of), method("o", self), true,
                               false, false);
    EXPECT_EQ(rt.heap.to_primitive(rt.stack, input, output, 3, false), 0);
    EXPECT_EQ(order, "svos");
    EXPECT_EQ(utf8_text(output.get_string()), "s");
    // With the last argument true, the same input comes back as the object itself instead of the
    // text "s".
    EXPECT_EQ(rt.heap.to_primitive(rt.stack, input, output, 3, true), 0);
    EXPECT_EQ(output.get_object(), plain);
}

} // namespace

namespace
{
// The environment's side for tests: one prototype per class name, and a global object.
class FakeEnvironment : public IZubScriptEnvironmentLink
{
public:
    // The same `prototype` is returned whatever the name. The names are logged in order, each
    // followed by a semicolon, so the test can check which classes were requested.
    ZubScriptableObject* get_class_prototype(const ZubDescStr& name) override
    {
        asked += utf8_text(name) + ";";
        return prototype;
    }
    // Returns a reference to the member, so the environment has to outlive any use of the value.
    const ZubVariant& get_global_value() override { return global; }

    ZubScriptableObject* prototype = nullptr;
    ZubVariant global;
    std::string asked;
};

TEST_F(ConversionTest, ToObjectAndThis)
{
    FakeEnvironment environment;
    environment.prototype = rt.object();
    environment.global.set_object(rt.object());
    // The stack now points at a local object. It belongs to the fixture and outlives this test
    // body, so the link has to be taken back at the end.
    rt.stack.set_environment_link(&environment);

    ZubVariant value = integer(5);
    // The variant is changed in place from a primitive to an object wrapping it, whose prototype
    // comes from the environment.
    EXPECT_EQ(rt.heap.to_object(rt.stack, value), 0);
    ZubJavaScriptNumber* wrapped = nullptr;
    ASSERT_TRUE(value.as_object(wrapped));
    EXPECT_EQ(wrapped->get_value(), 5.0);
    EXPECT_EQ(wrapped->prototype(), environment.prototype);
    EXPECT_EQ(utf8_text(wrapped->get_class()), "Number");
    EXPECT_EQ(wrapped->get_heap_flags() & ZubScriptableObject::flag_registered, 1u);

    value = string("d\xC3\xA9j\xC3\xA0");
    // Switches the text to UTF-16 before wrapping, to show that the wrapper keeps the encoding it
    // was given.
    value.get_string().convert_to(ZubEnc::utf16_le, true);
    EXPECT_EQ(rt.heap.to_object(rt.stack, value), 0);
    ZubJavaScriptString* text = nullptr;
    ASSERT_TRUE(value.as_object(text));
    EXPECT_EQ(text->get_value().get_encoding(), ZubEnc::utf16_le);
    ZubDescStr utf8;
    // Asking for UTF-8 also converts the text held by the wrapper, as the encoding check below
    // shows; callers must not assume that the stored encoding stays the same.
    EXPECT_EQ(text->get_utf8_value(utf8), 0);
    EXPECT_EQ(utf8_text(utf8), "d\xC3\xA9j\xC3\xA0");
    EXPECT_EQ(text->get_value().get_encoding(), ZubEnc::utf8);

    ZubVariant flag;
    flag.set_boolean(true);
    EXPECT_EQ(rt.heap.to_object(rt.stack, flag), 0);
    ZubJavaScriptBoolean* boolean = nullptr;
    ASSERT_TRUE(flag.as_object(boolean));
    EXPECT_TRUE(boolean->get_value());
    EXPECT_EQ(environment.asked, "Number;String;Boolean;");

    ZubInterpretObject* same = rt.object();
    value.set_object(same);
    // A value that is already an object passes through unchanged, with the same pointer and no new
    // wrapper.
    EXPECT_EQ(rt.heap.to_object(rt.stack, value), 0);
    EXPECT_EQ(value.get_object(), same);
    for (EZubVariantType type : {zvt_undefined, zvt_null, zvt_none})
    {
        value = of_type(type);
        // Values without an object form raise a type error with an empty message. The exception is
        // cleared in each round so that the next round sees only its own.
        EXPECT_EQ(rt.heap.to_object(rt.stack, value), sst_exception_pending);
        EXPECT_EQ(rt.stack.get_pending_error_class(), sec_type_error);
        EXPECT_TRUE(rt.stack.get_pending_exception().get_string().is_empty());
        rt.stack.clear_pending_exception();
    }

    // The this value of calls.
    ZubInterpretObject* base = rt.object();
    value.set_reference(base, id_of("f"));
    // For a method call the base of the reference becomes `this`. An activation object is not
    // handed to scripts, so the global object takes its place; the same holds for a reference
    // without a base and for a value that is no reference at all.
    rt.heap.get_this(rt.stack, value);
    EXPECT_EQ(value.get_object(), base);
    ZubInterpretObject* activation = rt.object();
    activation->set_activation();
    value.set_reference(activation, id_of("f"));
    rt.heap.get_this(rt.stack, value);
    EXPECT_EQ(value.get_object(), environment.global.get_object());
    value.set_reference(nullptr, id_of("f"));
    rt.heap.get_this(rt.stack, value);
    EXPECT_EQ(value.get_object(), environment.global.get_object());
    value = number(1);
    rt.heap.get_this(rt.stack, value);
    EXPECT_EQ(value.get_object(), environment.global.get_object());
    // Removes the link before `environment` is destroyed; the runtime lives longer and would keep
    // a dangling pointer.
    rt.stack.set_environment_link(nullptr);
}

TEST_F(ConversionTest, MembersAsValuesAndCallsWithOptionalValues)
{
    ZubInterpretObject* object = rt.object();
    ZubInterpretObject::define(object, id_of("n"), string("42"), false, false, false);
    ZubInterpretObject::define(object, id_of("u"), of_type(zvt_undefined), false, false, false);
    double n = 0;
    EXPECT_EQ(ZubScriptableObject::get_member_as_number(object, id_of("n"), rt.stack, n, false), 0);
    EXPECT_EQ(n, 42);
    std::int32_t i = 7;
    // With the last argument true an undefined member leaves the caller's default, here 7. With
    // false it is converted like any other value: undefined is NaN, which becomes 0.
    EXPECT_EQ(ZubScriptableObject::get_member_as_int32(object, id_of("u"), rt.stack, i, true), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(ZubScriptableObject::get_member_as_int32(object, id_of("u"), rt.stack, i, false), 0);
    EXPECT_EQ(i, 0);
    std::uint32_t u = 0;
    EXPECT_EQ(ZubScriptableObject::get_member_as_uint32(object, id_of("n"), rt.stack, u, false), 0);
    EXPECT_EQ(u, 42u);
    bool flag = false;
    EXPECT_EQ(ZubScriptableObject::get_member_as_boolean(object, id_of("n"), rt.stack, flag, false), 0);
    EXPECT_TRUE(flag);
    ZubDescStr text;
    EXPECT_EQ(ZubScriptableObject::get_member_as_string(object, id_of("missing"), rt.stack, text, false), 0);
    EXPECT_EQ(utf8_text(text), "undefined");

    // Absent optional values are skipped, not pushed; the stack is left as it was.
    std::vector<double> seen;
    auto* function = rt.keep(new TestFunction(&rt.heap, [&seen](ZubScriptableObject*, ZubInterpretStack& stack,
                                                        ZubVariant& result) {
        seen.clear();
        // peek counts from the top, where the last argument lies, so the index is reversed to list
        // them in call order: with two values, k = 0 peeks at 1. Using get_count as the number of
        // arguments works only because the stack is empty before the call.
        for (std::uint32_t k = 0; k < stack.get_count(); ++k)
            seen.push_back(stack.peek(stack.get_count() - 1 - k).get_number());
        result.set_number(double(seen.size()));
        return 0;
    }));
    ZubScriptableObject* callee = function;
    ZubVariant result;
    // A default-constructed variant has the kind none, which marks an argument as absent. An
    // undefined value would be a different thing.
    const ZubVariant none;
    // Skipping closes the gap: 3 is the third value written here but arrives as the second
    // argument.
    EXPECT_EQ(callee->execute(object, rt.stack, result, false, number(1), none, number(3)), 0);
    EXPECT_EQ(result.get_number(), 2);
    EXPECT_EQ(seen, (std::vector<double>{1, 3}));
    EXPECT_EQ(rt.stack.get_count(), 0u);
    EXPECT_EQ(callee->execute(object, rt.stack, result, false, none, none, none, none, none, number(6)), 0);
    EXPECT_EQ(seen, (std::vector<double>{6}));
    EXPECT_EQ(rt.stack.get_count(), 0u);

    // A bare native function gets the pushed values, its data word and the flag.
    const ZubNativeImplementation native = [](ZubScriptableObject* self, std::uint32_t argc,
                                              ZubInterpretStack& stack, ZubVariant& out,
                                              std::uint32_t selector, bool as_constructor) {
        // Each input gets its own place in one number, so a single comparison checks them all: the
        // count in the thousands, the first argument in the hundreds, the selector in the units,
        // and the two flags as 0.5 and 0.25.
        out.set_number(double(argc * 1000 + selector) + (as_constructor ? 0.5 : 0) +
                       (self ? 0.25 : 0) + stack.get_parameter(0, argc).get_number() * 100);
        return RuntimeError(0);
    };
    EXPECT_EQ(ZubInterpretStack::call_native(native, 7, object, rt.stack, result, true, none,
                                             number(2), none),
              0);
    // Just one of the three values is present, so argc is 1 and the first argument is 2, which
    // adds 200; the sum is 1207.75.
    EXPECT_EQ(result.get_number(), 1000 + 7 + 0.5 + 0.25 + 200);
    EXPECT_EQ(rt.stack.get_count(), 0u);
}
} // namespace
