// ZubJavaScript number texts: the integer and decimal readers of script numbers, the
// significant-digit generator and the writers of numbers in radixes 2 to 36.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

namespace ZubJavaScript
{
// Scaling of radix r (entries 0 and 1 are zero): r^exponent is the largest power of r that
// the generator multiplies by in one step, so that no intermediate power overflows.
struct SRadixScale
{
    int exponent;
    double value; // r^exponent
};
extern const SRadixScale s_radix_scale[37];

// The number of radix-r digits that fit in 53 bits (integer part of 36.7368005697 / ln r):
// 53 for 2, 15 for 10, 13 for 16, 10 for 36. `radix` is 2 to 36.
int significant_digits(int radix);

// Reads a whole text (without prefix mode) or its leading digits (with it) as an integer in
// `radix` (2 to 36, or -1 for automatic). A text of more than one character starting with
// "0" loses its "0x"/"0X" (radix 16) when the radix is automatic or 16; with the automatic
// radix it otherwise loses the "0" and is read in radix 8; with radix 16 "012" is read
// whole. Else the automatic radix is 10. Digits 0-9, a-z, A-Z; the value accumulates in
// double precision. Without prefix mode an empty text or any non-digit fails; with it,
// reading stops at the first non-digit and no digit at all gives NaN (and true). `text` is
// changed: the removed prefix is gone. Any radix other than -1 and 2 to 36 fails.
bool read_integer_text(ZubDescStr& text, double& result, int radix = -1,
                       bool prefix_mode = false);

// Reads a decimal number: a text beginning with "Infinity" is +Infinity (without prefix mode
// only the exact text); otherwise an optional sign, digits, an optional "." and digits, and
// an optional "e"/"E" with an optional sign and at least one digit. Without prefix mode the
// whole text must match; with it `text` is cut to the part read (an exponent without digits
// is left out). A match without any digit («.», «+») reads as 0; nothing matched fails. The
// conversion reads "." whatever the process locale and rounds as the C library does.
bool read_decimal_text(ZubDescStr& text, double& result, bool prefix_mode = false);

// x to the integer power n by square-and-multiply (1 for n = 0; 1/x and -n for negative n).
double integer_power(double x, int n);

// The first `digit_count` significant radix-r digits of x > 0 (finite), rounded half up
// in double arithmetic: `mantissa` holds them as an integer of `digit_count` digits and
// `exponent` is the radix-r exponent of the first digit. `digit_count` is 1 to 19 for radix
// 10 (the mantissa must fit 64 bits); radix 2 to 36.
void generate_digits(double x, int digit_count, std::uint64_t& mantissa, int& exponent,
                     int radix);

// `generate_digits` with `significant_digits (radix)` digits, trailing zeros removed:
// `digit_count` is what remains. x = 0 gives mantissa 0, exponent 0 and one digit.
void generate_shortest_digits(double x, std::uint64_t& mantissa, int& exponent,
                              int& digit_count, int radix);

// Appends d.ddd (the `digit_count` digits of `mantissa`, "." after the first unless there
// is only one) and, unless `exponent` is 0, "e", "+" or "-" and the exponent's magnitude,
// all in radix r, digits above 9 as upper-case letters. False when memory runs out.
bool append_exponential(std::uint64_t mantissa, int digit_count, int exponent,
                        ZubDescStr& text, int radix);

// Appends the text of a positive finite non-zero x in radix r (2 to 36) with the number to
// text rules of scripts: at most `significant_digits (r)` digits; plain digits while the
// number has 1 to 21 integer digits, "0." and up to five zeros for small fractions, else
// the exponential form. Signs, zero, NaN and the infinities are the caller's. An empty
// untagged text becomes UTF-8. Always true unless memory runs out.
bool append_number(double x, ZubDescStr& text, int radix = 10);
} // namespace ZubJavaScript
