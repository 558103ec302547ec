// The Math object's functions and constants.
#include "Zub/zublib/script/ZubJavaScriptMath.h"

#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"

#include <cmath>
#include <limits>
#include <numbers>

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptMath, ZubInterpretObject);

ZubDescStr ZubJavaScriptMath::get_class() const
{
    return ZubDescStr("Math", ZUB_STR_END, ZubEnc::us_ascii);
}

namespace
{
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SConstantDesc;
using ZubInterpreter::SObjectDesc;

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

enum ESelector : std::uint32_t
{
    sel_abs = 81,
    sel_acos,
    sel_asin,
    sel_atan,
    sel_atan2,
    sel_ceil,
    sel_cos,
    sel_exp,
    sel_floor,
    sel_log,
    sel_max,
    sel_min,
    sel_pow,
    sel_random,
    sel_round,
    sel_sin,
    sel_sqrt,
    sel_tan
};

// The integer part i and the signed fraction r of x: i - 1 when r < -0.5, i + 1 when
// r >= 0.5, else i (so -2.5 gives -2, -0.4 gives -0; NaN and the infinities stay).
double round_half_up(double x)
{
    double whole = 0;
    const double fraction = std::modf(x, &whole);
    if (fraction < -0.5)
        return whole - 1;
    if (fraction >= 0.5)
        return whole + 1;
    return whole;
}

double atan2_of(double y, double x)
{
    if (std::isinf(y) && std::isinf(x))
    {
        const double angle = x > 0 ? std::numbers::pi / 4 : 3 * std::numbers::pi / 4;
        return y > 0 ? angle : -angle;
    }
    return std::atan2(y, x);
}

// Four 32-bit words of a new random identifier combined with exclusive or, times 2^-32.
double random_number()
{
    ZubGuid guid;
    guid.generate();
    return std::ldexp(double(guid.hash()), -32);
}

double compute(std::uint32_t selector, double a, double b)
{
    switch (selector)
    {
    case sel_abs:
        return std::fabs(a);
    case sel_acos:
        return std::acos(a);
    case sel_asin:
        return std::asin(a);
    case sel_atan:
        return std::atan(a);
    case sel_atan2:
        return atan2_of(a, b);
    case sel_ceil:
        return std::ceil(a);
    case sel_cos:
        return std::cos(a);
    case sel_exp:
        return std::exp(a);
    case sel_floor:
        return std::floor(a);
    case sel_log:
        return std::log(a);
    case sel_pow:
        return std::isnan(a) && b == 0 ? 1 : std::pow(a, b);
    case sel_random:
        return random_number();
    case sel_round:
        return round_half_up(a);
    case sel_sin:
        return std::sin(a);
    case sel_sqrt:
        return std::sqrt(a);
    case sel_tan:
        return std::tan(a);
    default:
        return nan_value;
    }
}

// Every function but max and min: the first k arguments as numbers (k 0 for random, 2 for
// atan2 and pow, else 1; missing ones are NaN), the first failed conversion returned.
RuntimeError math_function(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t selector, bool)
{
    const std::uint32_t wanted =
        selector == sel_random ? 0 : (selector == sel_atan2 || selector == sel_pow ? 2 : 1);
    double values[2] = {nan_value, nan_value};
    for (std::uint32_t i = 0; i < wanted && i < argc; ++i)
    {
        const RuntimeError status =
            stack.get_heap()->to_number(stack, ZubVariant(stack.get_parameter(i, argc)), values[i]);
        if (status != 0)
            return status;
    }
    result.set_number(compute(selector, values[0], values[1]));
    return 0;
}

// max (91) keeps the first of equal values, min (92) takes the later one; a NaN ends the
// loop before the later arguments are converted.
RuntimeError math_max_min(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                          ZubVariant& result, std::uint32_t selector, bool)
{
    const bool max = selector == sel_max;
    double current = max ? -infinity : infinity;
    for (std::uint32_t i = 0; i < argc; ++i)
    {
        double value = 0;
        const RuntimeError status =
            stack.get_heap()->to_number(stack, ZubVariant(stack.get_parameter(i, argc)), value);
        if (status != 0)
            return status;
        if (std::isnan(value))
        {
            current = value;
            break;
        }
        if (max ? value > current : value <= current)
            current = value;
    }
    result.set_number(current);
    return 0;
}

constexpr SObjectDesc function(const ZubStaticStrS& name, std::uint32_t selector,
                               std::uint32_t arity)
{
    return {name,
            selector,
            0,
            selector == sel_max || selector == sel_min ? math_max_min : math_function,
            nullptr,
            arity,
            zub_static_str(""),
            nullptr,
            nullptr,
            0,
            nullptr,
            0,
            nullptr};
}

const SObjectDesc math_functions[] = {
    function(zub_static_str("abs"), sel_abs, 1),
    function(zub_static_str("acos"), sel_acos, 1),
    function(zub_static_str("asin"), sel_asin, 1),
    function(zub_static_str("atan"), sel_atan, 1),
    function(zub_static_str("atan2"), sel_atan2, 2),
    function(zub_static_str("ceil"), sel_ceil, 1),
    function(zub_static_str("cos"), sel_cos, 1),
    function(zub_static_str("exp"), sel_exp, 1),
    function(zub_static_str("floor"), sel_floor, 1),
    function(zub_static_str("log"), sel_log, 1),
    function(zub_static_str("max"), sel_max, 2),
    function(zub_static_str("min"), sel_min, 2),
    function(zub_static_str("pow"), sel_pow, 2),
    function(zub_static_str("random"), sel_random, 0),
    function(zub_static_str("round"), sel_round, 1),
    function(zub_static_str("sin"), sel_sin, 1),
    function(zub_static_str("sqrt"), sel_sqrt, 1),
    function(zub_static_str("tan"), sel_tan, 1),
};

const SClassDesc math_class = {zub_static_str("Math"), zub_static_str("Object"),
                               wxCLASSINFO(ZubJavaScriptMath), math_functions,
                               std::uint32_t(std::size(math_functions))};

const SConstantDesc math_constants[] = {
    {zub_static_str("E"), 2.718281828459045},        {zub_static_str("LN10"), 2.302585092994046},
    {zub_static_str("LN2"), 0.6931471805599453},     {zub_static_str("LOG10E"), 0.4342944819032518},
    {zub_static_str("LOG2E"), 1.4426950408889634},   {zub_static_str("PI"), 3.141592653589793},
    {zub_static_str("SQRT1_2"), 0.7071067811865476}, {zub_static_str("SQRT2"), 1.4142135623730951},
};
static_assert(std::size(math_constants) == ZubJavaScriptMath::constant_count);
} // namespace

const ZubInterpreter::SClassDesc& ZubJavaScriptMath::class_description()
{
    return math_class;
}

const ZubInterpreter::SConstantDesc* ZubJavaScriptMath::constants()
{
    return math_constants;
}
