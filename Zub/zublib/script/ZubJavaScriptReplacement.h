// The text that replaces a regular-expression match: "$" references expanded against the
// match's substrings, or the result of a replacer function. String.prototype.replace,
// RegExp.format, the viewers' find-and-replace and the folder renaming share it.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <cstdint>

class ZubScriptableObject;
class ZubVariant;

namespace ZubJavaScript
{
// The substrings of one match, by index: 0 the match, 1 the text before it, 2 the text
// after it (both may be left empty by callers that do not use them), 3 to count - 1 the
// captures 1 to count - 3 (an empty text for a capture that took no part).
inline constexpr std::uint32_t first_capture_substring = 3;

// `replacement` with its references expanded: "$$" one "$"; "$&", "$`", "$'" the
// substrings 0, 1, 2; "$n" and "$nn" (n a digit, "$0" alone excluded; two digits whenever
// the second character is a digit) capture n, or "[substring n does not exist]" when the
// substrings hold no such capture. Any other "$" stays as it is. Never fails.
ZubDescStr expand_replacement(const ZubDescStr& replacement, const ZubDescStr* substrings,
                              std::uint32_t count);

// Whether `value` is a replacer function (a script or a native function object); any other
// value is a replacement text.
bool is_replacer(const ZubVariant& value);

// One replacement into `result`: without a replacer (undefined) the expansion of
// `replacement`; else the replacer called without this with the match, the
// `capture_count` captures, `position` (code units of the input) and `input`, its result
// converted to text. Returns the first failure (a push, 2017 from a throwing replacer, the
// conversion); `result` is then not set.
RuntimeError make_replacement(ZubInterpretStack& stack, std::uint32_t capture_count,
                              double position, const ZubVariant& replacer,
                              const ZubDescStr& replacement, const ZubVariant& input,
                              const ZubDescStr* substrings, std::uint32_t count,
                              ZubDescStr& result);
} // namespace ZubJavaScript
