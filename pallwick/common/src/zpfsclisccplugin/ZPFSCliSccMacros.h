// The macro language of source-control command lines: "$(name)" or
// "$(prefix:functions:name:argument)" pieces expanded from a dictionary of UTF-8 variables,
// the value passed through the comma-separated functions (dates, escaping for command lines
// and shells, URL encoding, path separators, tests); "$($)" writes a dollar sign.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublib/core/ZubError.h"

// Variable name to value, both UTF-8, names compared exactly.
using ZPCliSccMacroVariables = CZUBDictionary<ZubDescStrE<65001>, ZubDescStrE<65001>>;

// Expands `template_text` into `result` (UTF-8). Failures leave `result` as it was: 1001
// "Syntax error near $0 out of $1" (a piece without ")", one or two ":" in a body), "Wrong
// macro name near $0 out of $1" (an empty name), "Unknown command $2 near $0 out of $1" ($0
// the piece after its "$(", $1 the template, $2 the trimmed function name); "strftime"
// fails with its conversion's or the date reader's code (1023). A variable that is not set
// expands to the empty text. Linear in the template and the values.
// `in_argument`: the template is one word of a command line, which becomes one argument
// whatever its values hold, so the escaping functions "cmdescape", "unixcmdescape" and
// "unixshescape" leave the value as it is.
ZubError fnExpandCliSccMacros(const ZPCliSccMacroVariables& variables,
                              const ZubDescStr& template_text, ZubDescStr& result,
                              bool in_argument = false);
// Stores the value under the name, both converted to UTF-8, replacing an earlier value.
void fnSetCliSccMacroVariable(ZPCliSccMacroVariables& variables, const ZubDescStr& name,
                              const ZubDescStr& value);
// The value under the name (converted to UTF-8); empty for an empty or absent name.
ZubDescStrE<65001> fnGetCliSccMacroVariable(const ZPCliSccMacroVariables& variables,
                                            const ZubDescStr& name);
