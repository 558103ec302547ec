// The Boolean and Number built-ins: constructors, prototype methods, the number formatting
// of toFixed, toExponential and toPrecision, and the descriptions that install them.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

namespace ZubInterpreter
{
struct SClassDesc;
struct SObjectDesc;
} // namespace ZubInterpreter

namespace ZubJavaScript
{
// The number formatting methods' texts (UTF-8) of any double: "NaN"; a "-" for values below
// zero (none for -0) followed by the magnitude's text; "Infinity". Digits come from the
// significant-digit generator in radix 10, rounded half away from zero. False only when
// memory runs out.

// `fraction_digits` 0 to 18 after the point; magnitudes from 1e21 are written as the
// number-to-text conversion writes them. At most 15 significant digits, the rest zeros.
bool format_fixed(double x, int fraction_digits, ZubDescStr& text);
// d.ddd and, unless the exponent is 0, "e", the exponent's sign and its digits.
// `fraction_digits` 0 to 18, or -1 for the shortest digits (at most 15, trailing zeros
// removed).
bool format_exponential(double x, int fraction_digits, ZubDescStr& text);
// `precision` 1 to 19 significant digits; the exponential form when the exponent is below
// -6 or not below the precision.
bool format_precision(double x, int precision, ZubDescStr& text);
} // namespace ZubJavaScript

namespace ZubJavaScriptNumberBuiltins
{
// "Boolean" (a Boolean holding false as prototype; toString, toSource, valueOf) and
// "Number" (a Number holding +0; toString, toSource, toLocaleString, valueOf, toFixed,
// toExponential, toPrecision), both under Object.
const ZubInterpreter::SClassDesc& boolean_class();
const ZubInterpreter::SClassDesc& number_class();
// The global constructors: Boolean (selector 220) and Number (218, with MAX_VALUE,
// MIN_VALUE, NaN, NEGATIVE_INFINITY and POSITIVE_INFINITY), construct selector 15. Called,
// they convert their argument; constructed, they wrap it.
const ZubInterpreter::SObjectDesc& boolean_constructor();
const ZubInterpreter::SObjectDesc& number_constructor();
} // namespace ZubJavaScriptNumberBuiltins
