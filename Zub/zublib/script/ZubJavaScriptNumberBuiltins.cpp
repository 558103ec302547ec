// The Boolean and Number built-ins and the number formatting methods.
#include "Zub/zublib/script/ZubJavaScriptNumberBuiltins.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptWrappers.h"
#include "Zub/zublib/script/ZubNumberText.h"

#include <cmath>
#include <limits>
#include <string>

// ---- Formatting -----------------------------------------------------------------------------

namespace
{
// The special values and the sign: true when `out` is finished ("NaN", "Infinity"); else
// `x` becomes the magnitude and `out` holds the sign.
bool write_special(double& x, std::string& out)
{
    // NaN must be tested first: it compares false with everything, so the sign test below would
    // let it pass as a positive magnitude.
    if (std::isnan(x))
    {
        out = "NaN";
        return true;
    }
    // Negative zero is not below zero, so it gets no sign. Negative infinity leaves its minus sign
    // here and has the word appended below, giving -Infinity.
    if (x < 0)
    {
        out = "-";
        x = -x;
    }
    if (std::isinf(x))
    {
        out += "Infinity";
        return true;
    }
    return false;
}

bool assign(ZubDescStr& text, const std::string& out)
{
    text = ZubDescStr(ZubEnc::utf8);
    return text.concatc_raw(out.data(), out.size(), ZubEnc::utf8);
}

// The decimal digits of x times 10^f rounded half away from zero, with at most 15
// significant digits (the rest written as zeros).
std::string fixed_digits(double x, int fraction_digits)
{
    const long double y =
        (long double)x * (long double)ZubJavaScript::integer_power(10, fraction_digits);
    // Below 1e15 the whole part fits both the 15-digit limit and the 64-bit integer it is
    // converted to; rounding up can at most reach 1e15 itself.
    if (y < 1e15L)
    {
        long double whole = 0;
        // 1.25 with one digit becomes 12.5, whose whole part 12 is raised to 13 because the
        // remainder reaches one half. x is not negative here, since write_special has removed the
        // sign, so adding one rounds away from zero.
        if (std::modf(y, &whole) >= 0.5L)
            whole += 1;
        return std::to_string(std::uint64_t(whole));
    }
    std::uint64_t mantissa = 0;
    int exponent = 0;
    ZubJavaScript::generate_digits(x, 15, mantissa, exponent, 10);
    // The mantissa stands for mantissa times 10^(exponent - 14), so scaling by 10^fraction_digits
    // leaves this many zeros to append. For 1e20 with two digits that is 20 - 14 + 2 = 8 zeros
    // after 15 digits, 23 digits in all.
    const int zeros = exponent - 14 + fraction_digits;
    return std::to_string(mantissa) + std::string(std::size_t(zeros > 0 ? zeros : 0), '0');
}
} // namespace

namespace ZubJavaScript
{
bool format_fixed(double x, int fraction_digits, ZubDescStr& text)
{
    std::string out;
    if (write_special(x, out))
        return assign(text, out);
    if (x >= 1e21)
    {
        ZubDescStr plain;
        return ZubInterpretHeap::number_to_text(x, plain) && assign(text, out) && (text += plain);
    }
    std::string digits = fixed_digits(x, fraction_digits);
    if (fraction_digits > 0)
    {
        // At least one digit must stand before the point. 0.05 with two digits arrives as "5", is
        // padded to "005" and becomes "0.05" once the point goes in two places from the end.
        if (digits.size() < std::size_t(fraction_digits) + 1)
            digits.insert(0, std::size_t(fraction_digits) + 1 - digits.size(), '0');
        digits.insert(digits.size() - std::size_t(fraction_digits), 1, '.');
    }
    return assign(text, out + digits);
}

bool format_exponential(double x, int fraction_digits, ZubDescStr& text)
{
    std::string out;
    if (write_special(x, out))
        return assign(text, out);
    std::uint64_t mantissa = 0;
    int exponent = 0;
    // One digit stands before the point, so the significant digits number one more than the
    // fraction digits. The limit of 18 makes this at most 19, and a 19-digit number still fits the
    // 64-bit mantissa.
    int count = fraction_digits + 1;
    if (fraction_digits < 0)
        generate_shortest_digits(x, mantissa, exponent, count, 10);
    else if (x != 0)
        generate_digits(x, count, mantissa, exponent, 10);
    return assign(text, out) && append_exponential(mantissa, count, exponent, text, 10);
}

bool format_precision(double x, int precision, ZubDescStr& text)
{
    std::string out;
    if (write_special(x, out))
        return assign(text, out);
    std::uint64_t mantissa = 0;
    int exponent = 0;
    // Zero keeps this string of zeros and exponent 0, so with precision 3 it comes out as "0.00".
    std::string digits(std::size_t(precision), '0');
    if (x != 0)
    {
        generate_digits(x, precision, mantissa, exponent, 10);
        digits = std::to_string(mantissa);
    }
    // An exponent equal to the precision would need more digits before the point than were asked
    // for: 1234 with precision 3 has exponent 3 and takes the exponential form.
    if (exponent < -6 || exponent >= precision)
        return assign(text, out) && append_exponential(mantissa, precision, exponent, text, 10);
    // 0.00123 with precision 2 has digits 12 and exponent -3, so two zeros follow the point:
    // "0.0012". 123.456 with precision 4 has digits 1235 and exponent 2, so the point goes after
    // the third digit: "123.5". When the digits end exactly at the units, no point is written.
    if (exponent < 0)
        out += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    else if (precision > exponent + 1)
        out += digits.substr(0, std::size_t(exponent) + 1) + "." +
               digits.substr(std::size_t(exponent) + 1);
    else
        out += digits;
    return assign(text, out);
}
} // namespace ZubJavaScript

// ---- Methods and constructors -----------------------------------------------------------------

namespace
{
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SConstantDesc;
using ZubInterpreter::SObjectDesc;

// The values are stored in the descriptions below and come back as the selector argument, by which
// one implementation serves several script functions, so they must stay distinct within a class.
enum ESelector : std::uint32_t
{
    sel_to_string = 99,
    sel_to_source = 100,
    sel_to_locale_string = 101,
    sel_to_fixed = 138,
    sel_to_exponential = 139,
    sel_to_precision = 140,
    sel_value_of = 212,
    sel_construct = 15
};

bool is_absent(const ZubVariant& value)
{
    return value.get_type() == zvt_none || value.get_type() == zvt_undefined;
}

RuntimeError unsupported_precision(ZubInterpretStack& stack)
{
    return stack.throw_error(sec_range_error,
                             ZubDescStr("unsupported precision", ZUB_STR_END, ZubEnc::us_ascii));
}

RuntimeError set_text(bool written, ZubDescStr& text, ZubVariant& result)
{
    // 1024 is the status returned here when memory runs out; result is then left as it was.
    if (!written)
        return 1024;
    result.set_string(text);
    return 0;
}

// toString, toSource and toLocaleString: the radix argument, 2 to 36, else 10.
RuntimeError number_text(double value, std::uint32_t argc, ZubInterpretStack& stack,
                         ZubVariant& result)
{
    std::int32_t radix = 10;
    if (argc >= 1)
    {
        const RuntimeError status =
            stack.get_heap()->to_int32(stack, ZubVariant(stack.get_parameter(0, argc)), radix);
        if (status != 0)
            return status;
        if (radix < 2 || radix > 36)
            radix = 10;
    }
    ZubDescStr text;
    return set_text(ZubInterpretHeap::number_to_text(value, text, radix), text, result);
}

// toFixed, toExponential, toPrecision: a failed conversion of the digit argument is
// returned with its exception pending.
RuntimeError format_number(double value, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t selector)
{
    const ZubVariant argument = stack.get_parameter(0, argc);
    const bool absent = is_absent(argument);
    // toPrecision without digits gives the same text as toString. argc is passed on unchanged, so
    // number_text treats an explicit undefined as a radix argument.
    if (selector == sel_to_precision && absent)
        return number_text(value, argc, stack, result);
    std::int32_t digits = 0;
    // toFixed converts even an absent argument; only toExponential tells absent from zero, since
    // absent asks it for the shortest digits.
    if (!(selector == sel_to_exponential && absent))
    {
        const RuntimeError status = stack.get_heap()->to_int32(stack, argument, digits);
        if (status != 0)
            return status;
    }
    ZubDescStr text;
    switch (selector)
    {
    case sel_to_fixed:
        // The range is checked before the value is looked at, so even NaN with 21 digits raises
        // the range error. Counts of 19 and 20 are accepted but written with 18 digits, the most
        // format_fixed takes.
        if (digits < 0 || digits > 20)
            return unsupported_precision(stack);
        return set_text(ZubJavaScript::format_fixed(value, digits > 18 ? 18 : digits, text), text,
                        result);
    case sel_to_exponential:
        if (absent)
            return set_text(ZubJavaScript::format_exponential(value, -1, text), text, result);
        if (digits < 0 || digits > 20)
            return unsupported_precision(stack);
        return set_text(ZubJavaScript::format_exponential(value, digits > 18 ? 18 : digits, text),
                        text, result);
    default:
        // 20 and 21 are accepted but cut to 19, since a 20-digit mantissa need not fit in 64 bits.
        if (digits < 1 || digits > 21)
            return unsupported_precision(stack);
        return set_text(ZubJavaScript::format_precision(value, digits > 19 ? 19 : digits, text),
                        text, result);
    }
}

// Number.prototype's methods by selector; this is a Number (checked by the caller).
RuntimeError number_method(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t selector, bool)
{
    const double value = static_cast<ZubJavaScriptNumber*>(self)->get_value();
    switch (selector)
    {
    case sel_value_of:
        result.set_number(value);
        return 0;
    case sel_to_string:
    case sel_to_source:
    case sel_to_locale_string:
        return number_text(value, argc, stack, result);
    case sel_to_fixed:
    case sel_to_exponential:
    case sel_to_precision:
        return format_number(value, argc, stack, result, selector);
    default:
        return sst_internal_state;
    }
}

// Boolean.prototype's methods: valueOf (212) the boolean, toString and toSource its text.
RuntimeError boolean_method(ZubScriptableObject* self, std::uint32_t, ZubInterpretStack&,
                            ZubVariant& result, std::uint32_t selector, bool)
{
    const bool value = static_cast<ZubJavaScriptBoolean*>(self)->get_value();
    // Unlike number_method, this has no error for an unknown selector: whatever is not valueOf
    // gives the text, so a new Boolean method needs its own branch here.
    if (selector == sel_value_of)
        result.set_boolean(value);
    else
        result.set_string(ZubDescStr(value ? "true" : "false", ZUB_STR_END, ZubEnc::us_ascii));
    return 0;
}

// Constructed (selector 15) the primitive becomes a wrapper with the registered prototype.
RuntimeError wrap_when_constructed(ZubInterpretStack& stack, ZubVariant& result,
                                   std::uint32_t selector, RuntimeError status)
{
    if (selector != sel_construct)
        return status;
    // The wrapping runs even after a failed conversion, on the primitive the caller has already
    // set. The conversion's status wins, so its error is not hidden by the outcome of the
    // wrapping.
    const RuntimeError wrapped = stack.get_heap()->to_object(stack, result);
    return status != 0 ? status : wrapped;
}

RuntimeError construct_boolean(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                               ZubVariant& result, std::uint32_t selector, bool)
{
    bool value = false;
    const RuntimeError status =
        argc == 0
            ? 0
            : stack.get_heap()->to_boolean(stack, ZubVariant(stack.get_parameter(0, argc)), value);
    result.set_boolean(value);
    return wrap_when_constructed(stack, result, selector, status);
}

RuntimeError construct_number(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                              ZubVariant& result, std::uint32_t selector, bool)
{
    // Number() gives 0 by this initial value, while Number(undefined) has an argument and so goes
    // through to_number.
    double value = 0;
    const RuntimeError status =
        argc == 0
            ? 0
            : stack.get_heap()->to_number(stack, ZubVariant(stack.get_parameter(0, argc)), value);
    result.set_number(value);
    return wrap_when_constructed(stack, result, selector, status);
}

// Fills a description that can be called but not constructed: the construct selector is 0 and the
// construct implementation null. this_class is the class the caller checks `this` against.
constexpr SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector, std::uint32_t arity,
                             ZubNativeImplementation implementation, wxClassInfo* this_class)
{
    return {name,       selector, 0, implementation, nullptr, arity,  zub_static_str(""),
            this_class, nullptr,  0, nullptr,        0,       nullptr};
}

const SObjectDesc boolean_methods[] = {
    method(zub_static_str("toString"), sel_to_string, 0, boolean_method,
           wxCLASSINFO(ZubJavaScriptBoolean)),
    method(zub_static_str("toSource"), sel_to_source, 0, boolean_method,
           wxCLASSINFO(ZubJavaScriptBoolean)),
    method(zub_static_str("valueOf"), sel_value_of, 0, boolean_method,
           wxCLASSINFO(ZubJavaScriptBoolean)),
};

// The arity is only declared: toLocaleString states 0, yet number_text reads a radix if one is
// passed.
const SObjectDesc number_methods[] = {
    method(zub_static_str("toString"), sel_to_string, 1, number_method,
           wxCLASSINFO(ZubJavaScriptNumber)),
    method(zub_static_str("toSource"), sel_to_source, 1, number_method,
           wxCLASSINFO(ZubJavaScriptNumber)),
    method(zub_static_str("toLocaleString"), sel_to_locale_string, 0, number_method,
           wxCLASSINFO(ZubJavaScriptNumber)),
    method(zub_static_str("valueOf"), sel_value_of, 0, number_method,
           wxCLASSINFO(ZubJavaScriptNumber)),
    method(zub_static_str("toFixed"), sel_to_fixed, 1, number_method,
           wxCLASSINFO(ZubJavaScriptNumber)),
    method(zub_static_str("toExponential"), sel_to_exponential, 1, number_method,
           wxCLASSINFO(ZubJavaScriptNumber)),
    method(zub_static_str("toPrecision"), sel_to_precision, 1, number_method,
           wxCLASSINFO(ZubJavaScriptNumber)),
};

const SClassDesc boolean_class_desc = {zub_static_str("Boolean"), zub_static_str("Object"),
                                       wxCLASSINFO(ZubJavaScriptBoolean), boolean_methods,
                                       std::uint32_t(std::size(boolean_methods))};
const SClassDesc number_class_desc = {zub_static_str("Number"), zub_static_str("Object"),
                                      wxCLASSINFO(ZubJavaScriptNumber), number_methods,
                                      std::uint32_t(std::size(number_methods))};

constexpr double infinity = std::numeric_limits<double>::infinity();
const SConstantDesc number_constants[] = {
    {zub_static_str("MAX_VALUE"), 1.7976931348623157e308},
    {zub_static_str("MIN_VALUE"), 5e-324},
    {zub_static_str("NaN"), std::numeric_limits<double>::quiet_NaN()},
    {zub_static_str("NEGATIVE_INFINITY"), -infinity},
    {zub_static_str("POSITIVE_INFINITY"), infinity},
};

// One function fills both the call and the construct slot. It tells the two uses apart by the
// selector: its own when called, 15 when constructed, which must equal sel_construct or
// wrap_when_constructed would return a bare primitive.
constexpr SObjectDesc constructor(const ZubStaticStrS& name, std::uint32_t selector,
                                  ZubNativeImplementation implementation,
                                  const SConstantDesc* constants, std::uint32_t constant_count)
{
    return {name,    selector, 15, implementation, implementation, 1,      name,
            nullptr, nullptr,  0,  constants,      constant_count, nullptr};
}

const SObjectDesc boolean_constructor_desc =
    constructor(zub_static_str("Boolean"), 220, construct_boolean, nullptr, 0);
const SObjectDesc number_constructor_desc =
    constructor(zub_static_str("Number"), 218, construct_number, number_constants,
                std::uint32_t(std::size(number_constants)));
} // namespace

namespace ZubJavaScriptNumberBuiltins
{
// The descriptions are constants with static storage, so the references returned here and below
// stay valid while the program runs.
const ZubInterpreter::SClassDesc& boolean_class()
{
    return boolean_class_desc;
}

const ZubInterpreter::SClassDesc& number_class()
{
    return number_class_desc;
}

const ZubInterpreter::SObjectDesc& boolean_constructor()
{
    return boolean_constructor_desc;
}

const ZubInterpreter::SObjectDesc& number_constructor()
{
    return number_constructor_desc;
}
} // namespace ZubJavaScriptNumberBuiltins
