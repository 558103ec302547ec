// The String built-in: the constructor with fromCharCode and String.prototype's methods.
// Texts are measured in UTF-8 code units: lengths, position arguments and results.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <vector>

namespace ZubInterpreter
{
struct SClassDesc;
struct SObjectDesc;
} // namespace ZubInterpreter

namespace ZubJavaScriptStringBuiltins
{
// "String" (an empty String object as prototype, under Object, with every method).
const ZubInterpreter::SClassDesc& string_class();
// The global constructor (selector 219, construct 15) with `fromCharCode`.
const ZubInterpreter::SObjectDesc& string_constructor();
} // namespace ZubJavaScriptStringBuiltins

namespace ZubJavaScript
{
// The pieces joined without separator into one UTF-8 text (room reserved once); false when
// memory runs out or a piece cannot be converted.
bool join_texts(const std::vector<ZubDescStr>& pieces, ZubDescStr& joined);
} // namespace ZubJavaScript
