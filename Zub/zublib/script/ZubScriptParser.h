// The script parser and code generator: a single-pass push-down automaton with explicit
// stacks that turns the tokens of one source text into the bytecode of a compiled script
// (no syntax tree), its operator tables, and the parse-error record with its report.
#pragma once

#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/script/ZubScriptLexer.h"

#include <cstdint>
#include <vector>

class ZubInterpretText;

namespace ZubJavaScript
{
// Per token code 0 to 95: the number of operands of the operator (0 none, 1 prefix or
// postfix, 2 binary, 3 conditional) and how tightly it binds (16 tightest).
extern const std::uint8_t s_operator_arity[96];
extern const std::uint8_t s_operator_precedence[96];

// Language feature flag bits (the environment's word; all set by default).
enum EFeature : std::uint32_t
{
    feature_statements = 1,   // break switch case default return throw try continue for
                              // while do if
    feature_function_decl = 2 // function declarations (expressions are always allowed)
};

// One element of the parsing-state stack. Auxiliary words are label numbers or indices,
// -1 when unused.
struct SParsingState
{
    std::int32_t kind;
    std::int32_t value;
    std::int32_t aux1;
    std::int32_t aux2;
    std::int32_t aux3;
    std::int32_t aux4;
    std::int32_t step;
};

// One statement that `break` or `continue` may target: its label names ("" for the
// unlabelled target of loops and switches), its continue and break label numbers (-1 when
// not allocated) and the index of its parsing state.
struct SLabelledStatement
{
    std::vector<ZubDescStr> names;
    std::int32_t continue_label = -1;
    std::int32_t break_label = -1;
    std::uint32_t state_index = 0;
};

// What a failed compilation reports. Line is 1-based; column counts code units from the
// start of the line to the reader's position when the error was found. The token names
// are meaningful for 2018 (found) and 2019 (expected).
struct SParseError
{
    std::int32_t code = 0;
    std::int32_t line = 0;
    ZubDescStr source_name;
    std::int32_t column = 0;
    ZubDescStr found;
    ZubDescStr expected;
};

// Compiles `source` into the empty `script` (whose source name the caller may have set).
// `features` points at the environment's feature word. With `function_name` (non-null) the
// whole text becomes the body of a function of that name declared at top level, in which
// `return` is allowed. `remove_format_controls` strips the format-control characters
// first. True on success (labels fixed up); false with `error` filled, the script then
// holding partial code that the caller discards. Never throws; deep nesting uses no
// machine stack.
bool compile_text(const std::uint32_t* features, const ZubDescStr& source,
                  ZubInterpretText& script, SParseError& error,
                  const ZubDescStr* function_name = nullptr, bool remove_format_controls = true);

// The report of a failed compilation: code 1090 with the description "$0 happened at line:
// $1 of file $4, col:$2 near $3" ($0 the message of the record's code, filled with the
// found or expected token name for 2018 and 2019).
ZubError make_parse_error(const SParseError& error);
} // namespace ZubJavaScript
