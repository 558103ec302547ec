// The String built-in: the constructor with fromCharCode and String.prototype's methods.
// Texts are measured in UTF-8 code units: lengths, position arguments and results.
#pragma once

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
