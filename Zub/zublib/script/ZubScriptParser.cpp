// The script parser and code generator. Every token is offered to the state on top of the
// parsing-state stack, which consumes it (possibly pushing states) or pops itself and
// leaves it to the state below; code is appended as the states advance, forward jumps go
// through labels that the compiled script resolves at the end. This file holds the stacks,
// token delivery and the statement rules; the expression rules are in
// ZubScriptExpressions.cpp.
#include "Zub/zublib/script/ZubScriptParser.h"

#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubNumberText.h"
#include "Zub/zublib/script/ZubScriptErrors.h"
#include "Zub/zublib/script/ZubScriptParserMachine.h"
#include "Zub/zublib/script/ZubStringLiteral.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <new>

namespace ZubJavaScript
{
namespace
{
// One row of the table that `start_statement` searches: the keyword's token code, whether
// `op_clear_completion` is emitted first (only outside functions), the state kind to push, and the
// feature bits that must all be enabled.
struct SStatementKeyword
{
    int keyword;
    bool clear_completion;
    int kind;
    std::uint32_t features;
};

// A row with features 0 passes the feature test whatever the caller enabled. The size is written
// out, so a new statement keyword needs it raised along with its row.
const SStatementKeyword s_statement_keywords[15] = {
    {k_break, false, s_break, feature_statements},
    {k_switch, true, s_switch, feature_statements},
    {k_case, false, s_case, feature_statements},
    {k_default, false, s_default, feature_statements},
    {k_return, false, s_return, feature_statements},
    {k_throw, false, s_throw, feature_statements},
    {k_try, false, s_try, feature_statements},
    {k_continue, false, s_continue, feature_statements},
    {k_for, true, s_for, feature_statements},
    {k_while, true, s_while, feature_statements},
    {k_do, true, s_do, feature_statements},
    {k_if, true, s_if, feature_statements},
    {k_function, false, s_function_decl, feature_function_decl},
    {k_var, false, s_var, 0},
    {k_with, true, s_with, 0},
};

// The binary operator of each compound assignment "-=" to "^=".
const std::uint32_t s_compound_operator[11] = {45, 48, 42, 44, 43, 63, 65, 57, 58, 60, 50};

// Whether `source` holds a sequence its encoding does not decode (an invalid UTF-8 byte, a
// lone UTF-16 surrogate unit...); `error` then receives the line and column (code units
// from the line start) of that sequence. The lexer would read such a sequence as a
// character of its own, so it is refused before lexing.
bool find_undecodable(const ZubDescStr& source, SParseError& error)
{
    const std::uint8_t* bytes = source.get_data();
    const std::uint64_t size = source.get_byte_length();
    if (size == 0)
        return false;
    // `stop` is the byte length of the prefix that decodes. If it covers the whole source there is
    // nothing to report; otherwise the loop below walks just that prefix, so the iterator never
    // meets the bad sequence.
    const std::uint64_t stop =
        ZubMbcsTool::conforming_length(bytes, bytes + size, source.get_encoding());
    if (stop == size)
        return false;
    std::int32_t line = 1;
    std::uint64_t line_start = 0;
    ZubDescStr::Iterator at(source);
    std::uint32_t previous = 0;
    while (at.get_byte_position() < stop)
    {
        const std::uint32_t code_point = *at;
        ++at;
        // CR LF is one line end: the CR counts the line and the LF only moves the line start past
        // itself. For "a", CR, LF, "b" the line becomes 2 and the line start 3, not 2.
        const bool crlf = code_point == '\n' && previous == '\r';
        if ((code_point == '\n' && !crlf) || code_point == '\r' || code_point == 0x2028 ||
            code_point == 0x2029)
            ++line;
        if (code_point == '\n' || code_point == '\r' || code_point == 0x2028 ||
            code_point == 0x2029)
            line_start = at.get_unit_position();
        previous = code_point;
    }
    error.line = line;
    // `stop` is in bytes and `line_start` in code units, hence the division. In UTF-16, stop 20
    // with a line start of 6 gives column 20 / 2 - 6 = 4.
    error.column = std::int32_t(stop / source.get_unit_size() - line_start);
    return true;
}

// Kinds that own an entry in `m_labels`. `push` adds the entry and `finish` removes it by this
// same test, so the two stay in step. `s_for` and `s_for_in` must both be listed, because a `for`
// changes its kind while it is on the stack.
bool has_label_element(int kind)
{
    return kind == s_while || kind == s_do || kind == s_for || kind == s_for_in ||
           kind == s_switch || kind == s_labelled;
}

} // namespace

// Number of operands by token code. The index is the code itself, which is why `preprocess` turns
// operator words such as `typeof` from their keyword codes above 1000 into codes that fit the 96
// entries.
const std::uint8_t s_operator_arity[96] = {
    // 0-18: not consulted
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 19 } { ; : , . ] [ ) ( ? = (30)
    0, 0, 0, 0, 2, 2, 0, 2, 0, 2, 3, 2,
    // 31-41 compound assignments
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    // 42 % * / - -- ++ + != ^ ~ ! (52)
    2, 2, 2, 2, 1, 1, 2, 2, 2, 1, 1,
    // 53 === == >= <= >>> >> > << < && & || | !== (66)
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    // 67 post-- post++ typeof delete new litteralstr in instanceof void pos neg (77)
    1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1,
    // 78-83 tokens with text
    0, 0, 0, 0, 0, 0,
    // 84-95
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Binding strength by token code; a larger number binds tighter. `*` has 14 and `+` 13, so in «a +
// b * c» the product belongs together; `&&` (4) stands above `||` (3), assignments have 1 and the
// comma 0.
const std::uint8_t s_operator_precedence[96] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 19 } { ; : , . ] [ ) ( ? = (30)
    0, 0, 0, 2, 0, 16, 16, 16, 16, 16, 2, 1,
    // 31-41
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 42 % * / - -- ++ + != ^ ~ ! (52)
    14, 14, 14, 13, 15, 15, 13, 10, 6, 15, 15,
    // 53 === == >= <= >>> >> > << < && & || | !== (66)
    10, 10, 11, 11, 12, 12, 11, 12, 11, 4, 7, 3, 5, 10,
    // 67-77
    16, 16, 15, 15, 15, 15, 11, 11, 15, 15, 15,
    // 78-95
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// ---- Stack ---------------------------------------------------------------------------

bool Parser::push(int kind, int value, int step)
{
    // The four aux fields start at -1, which the rules read as "no label yet" or "not set". Rules
    // write their own state before they push and fetch it again through `top()` or an index
    // afterwards, so that no reference has to outlive a change of the stack.
    const SParsingState state = {kind, value, -1, -1, -1, -1, step};
    if (m_states.push(state) < 0)
        return fail(e_no_memory), false;
    if (has_label_element(kind))
        push_label_element(m_states.nb_elem() - 1, kind);
    return true;
}

// A loop or switch starts with the empty name; right on top of a labelled statement (its
// state, its statement state, then this one) it takes over that statement's names, so that
// «L: while (...)» makes «continue L» reach the loop.
void Parser::push_label_element(std::uint32_t index, int kind)
{
    SLabelledStatement element;
    element.state_index = index;
    // The empty name stands for a `break` or `continue` without a label. A labelled statement does
    // not get it, so a plain `break` inside «L: { ... }» passes over the block and reaches the
    // loop or switch around it.
    if (kind != s_labelled)
        element.names.push_back(ZubDescStr());
    if (!m_labels.empty())
    {
        SLabelledStatement& outer = m_labels.back();
        // With the labelled statement at index 4, its statement state is 5 and the loop 6, and 4 +
        // 2 == 6 holds. The names are moved, not copied: from here on L is answered by the inner
        // element alone. With «A: B: while ...» the second label first takes over A, then the loop
        // takes both.
        if (outer.state_index + 2 == index && m_states[outer.state_index].kind == s_labelled)
        {
            for (ZubDescStr& name : outer.names)
                element.names.push_back(std::move(name));
            outer.names.clear();
        }
    }
    m_labels.push_back(std::move(element));
}

// Emits the code that can only follow the operands of a state, so operators come out after their
// operands. `pop` calls it while the state is still on the stack. A unary state with value 0 is a
// plain expression without an operator and emits nothing of its own.
void Parser::finish(const SParsingState& state)
{
    switch (state.kind)
    {
    case s_unary:
        if (state.value != 0)
            emit(ZubInterpretText::op_operator, std::uint32_t(state.value));
        break;
    case s_postfix:
        emit(ZubInterpretText::op_operator, std::uint32_t(state.value));
        break;
    case s_binary:
        if (state.value == t_and || state.value == t_or)
        {
            // The right operand's value too: the outcome is a value, never a reference.
            emit(ZubInterpretText::op_read_value);
            bind(state.aux1);
        }
        else if (state.value >= t_first_compound && state.value <= t_last_compound)
        {
            // Below the right operand lie the target's reference and the value it had.
            emit(ZubInterpretText::op_operator,
                 s_compound_operator[state.value - t_first_compound]);
            emit(ZubInterpretText::op_operator, t_assign);
        }
        else
            emit(ZubInterpretText::op_operator, std::uint32_t(state.value));
        break;
    case s_conditional:
        // A conditional that ends before step 2 has not seen its ":", so this is reported as a
        // missing colon. Otherwise its end label is bound here, behind the last operand.
        if (state.step < 2)
            expect(t_colon);
        else
            bind(state.aux2);
        break;
    default:
        if (has_label_element(state.kind) && !m_labels.empty())
            m_labels.pop_back();
        break;
    }
}

// Ending a state advances the one below it by a step; this is how a rule learns that the part it
// pushed is finished. A `while` at step 1 pushes its test and finds itself at step 2 when the ")"
// is offered. A rule that sets its step before a push must therefore set one less than the step it
// wants to resume at: 5 to come back at 6.
void Parser::pop()
{
    const SParsingState state = top();
    finish(state);
    m_states.set_nb_elem(m_states.nb_elem() - 1);
    if (!m_states.is_empty())
        ++top().step;
}

// ---- Token delivery ------------------------------------------------------------------

// Before a token that follows a line break: `return`, `throw`, `continue` and `break` end
// there, and `++`/`--` never continue an operand across a line.
bool Parser::insert_semicolon_before(int code, int line)
{
    // `line` is where the scan began; if it equals the current line, no line break came before the
    // token. Step 1 means that nothing has followed the keyword, or the operand, yet. The test on
    // kinds relies on `s_return` to `s_break` being numbered in one run.
    if (line == get_line() || m_states.is_empty())
        return false;
    const SParsingState& state = m_states[m_states.nb_elem() - 1];
    if (state.step != 1)
        return false;
    if (state.kind >= s_return && state.kind <= s_break)
        return true;
    return state.kind == s_member_chain && (code == t_decrement || code == t_increment);
}

// Prepares the raw token for the rules: operator words get operator codes, and texts are decoded
// or turned into numbers. It runs once for a token, before the first state sees it, so a token
// offered to several states is not decoded twice.
bool Parser::preprocess()
{
    switch (m_token)
    {
    case k_void:
        m_token = t_void;
        return true;
    case k_delete:
        m_token = t_delete;
        return true;
    case k_typeof:
        m_token = t_typeof;
        return true;
    case k_in:
        m_token = t_in;
        return true;
    case k_instanceof:
        m_token = t_instanceof;
        return true;
    case k_litteralstr:
        m_token = t_litteralstr;
        return true;
    case t_identifier:
    {
        ZubDescStr decoded;
        if (!unescape_string(m_text, decoded))
            return fail(e_escape), false;
        m_text = decoded;
        return true;
    }
    case t_real:
    {
        ZubDescStr text = m_text;
        if (!read_decimal_text(text, m_number))
            return fail(e_number), false;
        return true;
    }
    case t_integer:
    case t_octal:
    case t_hexadecimal:
    {
        ZubDescStr text = m_text;
        if (!read_integer_text(text, m_number))
            return fail(e_number), false;
        // In range first: converting a double outside it to int is undefined.
        m_token = m_number >= -2147483648.0 && m_number <= 2147483647.0 &&
                          m_number == double(std::int32_t(m_number))
                      ? t_integer
                      : t_real;
        return true;
    }
    case t_string:
    {
        // The quotes and backslashes are looked for in UTF-8 bytes, where no byte of a multi-byte
        // character can be mistaken for them.
        const std::string bytes = utf8_bytes(m_text);
        const std::size_t n = bytes.size();
        // The closing quote must be there and not escaped (an odd run of backslashes
        // before it means the string was cut off by a line break or the end of the text).
        bool closed = n >= 2 && bytes[0] == bytes[n - 1];
        if (closed)
        {
            std::size_t backslashes = 0;
            // The bound n - 2 stops the count at the opening quote. The four bytes 'a\' have one
            // backslash before the last quote, so that quote is escaped and the string is not
            // closed; 'a\\' has two, an escaped backslash, and is closed.
            while (backslashes < n - 2 && bytes[n - 2 - backslashes] == '\\')
                ++backslashes;
            closed = backslashes % 2 == 0;
        }
        if (!closed)
            return fail(e_newline_in_string), false;
        const ZubDescStr body(bytes.data() + 1, n - 2, ZubEnc::utf8);
        ZubDescStr decoded;
        if (!unescape_string(body, decoded))
            return fail(e_escape), false;
        m_text = decoded;
        return true;
    }
    // The body has been scanned, so the normal tables must be back before the next token is read;
    // what follows is ordinary script text again.
    case t_regexp:
        set_mode(lexer_mode_normal);
        return true;
    default:
        return true;
    }
}

// Drives the whole compilation: one token is fetched, prepared and offered at a time, and code is
// appended on the way. The first error ends the loop.
int Parser::run()
{
    if (!push(s_program, 0, 0))
        return m_error;
    while (m_error == 0 && !m_states.is_empty())
    {
        int code = 0;
        ZubDescStr text;
        const int result = next_token(code, text);
        if (result == lexical_error)
            return fail(e_bad_token), m_error;
        if (result == no_memory)
            return fail(e_no_memory), m_error;
        // The end token has already been offered and has closed what it could. If anything but the
        // program state is still on the stack, a construct was left open, as in «while (a)» with
        // no body.
        if (result == end_delivered)
        {
            if (m_states.nb_elem() > 1)
                fail(e_premature_end);
            break;
        }
        m_text = std::move(text);
        m_token = code;
        if (!preprocess())
            break;
        process(m_token);
    }
    // Failures of the script while code was appended are not tested one by one in the rules; they
    // are picked up here, once, and reported as lack of memory.
    if (m_error == 0 && m_script.has_error())
        fail(e_no_memory);
    return m_error;
}

// Offers the current token until a state consumes it. A statement list that needs a
// semicolon before a token that follows a line break has it processed first.
bool Parser::process(int code)
{
    // An offer that returns false has popped or pushed a state and left the token alone, so the
    // loop offers it to the new top. Errors are read from `m_error` before the result is looked
    // at.
    m_token = code;
    for (;;)
    {
        const bool consumed = offer();
        if (m_error != 0)
        {
            if (m_error == e_unexpected || m_error == e_expected)
                m_found = m_token;
            return false;
        }
        if (consumed)
            break;
        // The inner call replaces `m_token`, `m_text` and `m_previous`. Text and token are
        // restored for the next round, but `m_previous` stays a semicolon, and this is what lets
        // `may_start_statement` accept the token now.
        if (m_insert_semicolon)
        {
            m_insert_semicolon = false;
            ZubDescStr text = std::move(m_text);
            if (!process(t_semicolon))
                return false;
            m_text = std::move(text);
            m_token = code;
        }
        if (m_states.is_empty())
            return fail(e_bad_step), false;
    }
    // Taken from `m_token`, not from `code`, because a rule may have replaced the token: after
    // «case 1:» the previous token is a semicolon, so the clause's first statement needs no
    // separator.
    m_previous = m_token;
    return true;
}

// Picks the rule by the kind of the top state. The result tells `process` whether the token was
// used up: true goes on to the next token, false offers the same one again.
bool Parser::offer()
{
    switch (top().kind)
    {
    case s_program:
    case s_statement:
    case s_block:
        return statement_list();
    case s_var:
        return var_rule();
    case s_function_decl:
    case s_function_expr:
        return function_rule();
    case s_while:
    case s_do:
    case s_for:
    case s_for_in:
        return loop_rule();
    case s_if:
        return if_rule();
    case s_continue:
    case s_break:
        return jump_rule();
    case s_return:
    case s_throw:
        return return_throw_rule();
    case s_switch:
    case s_case:
    case s_default:
        return switch_rule();
    case s_try:
        return try_rule();
    case s_expression_statement:
    case s_with:
    case s_labelled:
        return simple_statement_rule();
    case s_unary:
    case s_postfix:
    case s_binary:
    case s_conditional:
        return unary_rule();
    case s_operand:
        return top().step == 0 ? operand_rule() : after_operand();
    case s_member_chain:
        return member_chain_rule();
    case s_parenthesized:
    case s_new:
    case s_arguments:
        return expression_helper_rule();
    case s_object:
    case s_array:
        return literal_rule();
    case s_regexp:
        return regexp_rule();
    default:
        return fail(e_bad_kind);
    }
}

// ---- Statement lists -----------------------------------------------------------------

bool Parser::statement_list()
{
    // Serves lists (program, block) and `s_statement`, the slot for the one statement that is the
    // body of an `if`, a loop, `with` or a label. The slot is complete once its step is no longer
    // 0, since the pop of its statement has advanced it.
    SParsingState& state = top();
    const bool single = state.kind == s_statement;
    const bool complete = single && state.step != 0;
    switch (m_token)
    {
    case t_rbrace:
        if (state.kind == s_block)
            return close_block(), true;
        if (complete)
            return pop(), false;
        return fail(e_unexpected);
    case t_lbrace:
        if (complete)
            return end_single_statement();
        if (!may_start_statement())
            return separate_statement();
        push(s_block, 0, 1);
        return true;
    // In a list a ";" is just passed over. In a statement slot it either is the empty statement or
    // ends the one just parsed; both ways the slot is closed and the ";" used up, so in «if (a) b;
    // else c» the `if` is offered the `else` next.
    case t_semicolon:
        if (single)
            pop();
        return true;
    // A complete slot is popped and the end goes on to the state below. An empty one uses the end
    // up, so the loop or `if` that still waits for its body stays on the stack and `run` reports a
    // premature end.
    case t_end:
        if (state.kind == s_block)
            return expect(t_rbrace);
        if (complete)
            return pop(), false;
        if (single)
            pop();
        return true;
    default:
        break;
    }
    if (complete)
        return end_single_statement();
    if (!may_start_statement())
        return separate_statement();
    return start_statement();
}

bool Parser::may_start_statement()
{
    // A program starts at step 0 but a block is pushed at step 1, hence the two limits for "no
    // statement parsed yet". After that the previous token must have closed a statement.
    const SParsingState& state = top();
    return state.kind == s_statement || (state.kind == s_program && state.step == 0) ||
           (state.kind == s_block && state.step <= 1) || m_previous == t_semicolon ||
           m_previous == t_rbrace || m_previous == t_end;
}

// A statement that follows another without ";": after a line break a ";" is inserted
// before the token, else the ";" is missing.
bool Parser::separate_statement()
{
    if (!line_break_before())
        return expect(t_semicolon);
    m_insert_semicolon = true;
    return false;
}

// A complete statement of an `if`, a loop, `with` or a label before a token other than
// ";", "}" or the end: the statement must have ended with ";" or "}" or a line break must
// come first, so that «if (a) b else c» and «if (a) b {c}» are errors.
bool Parser::end_single_statement()
{
    if (m_previous != t_semicolon && m_previous != t_rbrace && !line_break_before())
        return expect(t_semicolon);
    pop();
    return false;
}

bool Parser::start_statement()
{
    for (const SStatementKeyword& keyword : s_statement_keywords)
    {
        if (keyword.keyword != m_token)
            continue;
        // All bits of the row must be set in the caller's features, not just one of them.
        if ((keyword.features & *m_features) != keyword.features)
            return fail(e_feature);
        // `m_saved` has one entry for each function being compiled, so empty means program level.
        // When `compile_text` is given a function name it enters that function before the first
        // token, which makes `return` valid in the outermost text.
        if (keyword.kind == s_return && m_saved.empty())
            return fail(e_return_outside);
        std::int32_t switch_index = -1;
        if (keyword.kind == s_case || keyword.kind == s_default)
        {
            const SParsingState& list = top();
            if (list.kind != s_block || list.value != s_switch)
                return fail(e_case_outside);
            // The switch state lies directly below its body block: with 7 states the block has
            // index 6 and the switch 5. It has to be worked out before the push below, and is kept
            // as an index in `aux4` so that the clause can find the switch again.
            switch_index = std::int32_t(depth()) - 2;
        }
        if (keyword.clear_completion && m_saved.empty())
            emit(ZubInterpretText::op_clear_completion);
        if (!push(keyword.kind, 0, 1))
            return true;
        top().aux4 = switch_index;
        if (keyword.kind == s_case)
        {
            // The clause before falls through into this clause's body, over its test.
            SParsingState& sw = m_states[std::uint32_t(switch_index)];
            const std::int32_t body = label();
            top().aux1 = body;
            emit(ZubInterpretText::op_jump, std::uint32_t(body));
            // `aux1` of the switch is the label of the first test and is bound by the first `case`
            // only; `aux4` set to 1 records that. `aux2` is where the failed test of the previous
            // clause goes on, which is the test that starts here.
            if (sw.aux4 == -1)
            {
                bind(sw.aux1);
                sw.aux4 = 1;
            }
            if (sw.aux2 != -1)
            {
                bind(sw.aux2);
                sw.aux2 = -1;
            }
        }
        return true;
    }
    // Not a statement keyword: the token is left unused so that the new expression statement gets
    // it as its first token.
    push(s_expression_statement, 0, 0);
    return false;
}

// `}` of a block: function bodies, switch bodies and the blocks of a try statement finish
// their statement here; then every statement state that became complete ends too.
void Parser::close_block()
{
    // The block's owner was stored as its value when it was pushed, and must be read before the
    // pop. That pop also advances the owner's step, so the step numbers tested below are one
    // higher than those set before the push.
    const int owner = top().value;
    pop();
    SParsingState& parent = top();
    switch (owner)
    {
    case s_function_decl:
    case s_function_expr:
    {
        // The body lies inline in the code, behind a jump to this label. `leave_function` ends the
        // function first, then the label is bound, so execution of the surrounding code goes on
        // after the body.
        const std::int32_t end = parent.aux1;
        leave_function();
        bind(end);
        pop();
        break;
    }
    case s_switch:
    {
        const SParsingState sw = parent;
        const std::int32_t break_label = m_labels.empty() ? -1 : m_labels.back().break_label;
        // For «switch (x) { case 1: a; default: b; }» the code after b is: jump to the end; here
        // the failed test of case 1 arrives; jump to the default clause; the end. Without the
        // first jump the last clause would run into the jump to the default and repeat it. With no
        // default, a failed last test simply arrives at the end.
        if (sw.aux3 != -1)
            emit(ZubInterpretText::op_jump, std::uint32_t(break_label));
        if (sw.aux4 == -1)
            bind(sw.aux1);
        if (sw.aux2 != -1)
            bind(sw.aux2);
        if (sw.aux3 != -1)
            emit(ZubInterpretText::op_jump, std::uint32_t(sw.aux3));
        bind(break_label);
        pop();
        break;
    }
    case s_try:
        // The pop has moved step 1 to 2 for the try block, 8 to 9 for the catch block and 11 to 12
        // for the finally block. The try state stays on the stack, because only the next token
        // tells whether `catch` or `finally` follows.
        if (parent.step == 2)
        {
            emit(ZubInterpretText::op_end_try);
            parent.step = 3;
        }
        else if (parent.step == 9)
        {
            emit(ZubInterpretText::op_end_catch);
            parent.step = 10;
        }
        else
        {
            emit(ZubInterpretText::op_end_finally);
            parent.step = 12;
        }
        return;
    default:
        break;
    }
    // When the block was the body of an `if` or a loop, its statement slot ends right here and not
    // at the next token, so the owner is the one to see what comes next, for example `else`.
    while (!m_states.is_empty() && top().kind == s_statement)
        pop();
}

// ---- Statements ----------------------------------------------------------------------

void Parser::declare(std::uint32_t kind, const ZubDescStr& name)
{
    const std::uint32_t index = m_script.add_string(name, true);
    m_script.add_declaration(kind, index);
}

// Steps: 1 expects a name, 2 has read it, 3 parses the initializer, 4 follows it. `aux1` counts
// the names and `aux2` holds the string index of the latest one. The token after the last
// declaration is not used up: it belongs to the statement list or to the `for`.
bool Parser::var_rule()
{
    SParsingState& state = top();
    const bool in_for_init = below_kind() == s_for && below().step == 3;
    switch (state.step)
    {
    case 1:
        if (m_token != t_identifier)
            return expect(t_identifier);
        state.aux2 = std::int32_t(m_script.add_string(m_text, true));
        m_script.add_declaration(ZubInterpretText::decl_variable, std::uint32_t(state.aux2));
        state.aux1 = state.aux1 == -1 ? 1 : state.aux1 + 1;
        state.step = 2;
        return true;
    case 2:
    case 4:
        if (state.step == 2 && m_token == t_assign)
        {
            emit(ZubInterpretText::op_push_name, std::uint32_t(state.aux2));
            emit(ZubInterpretText::op_resolve);
            state.step = 3;
            push(s_unary, 0, 0);
            return true;
        }
        if (state.step == 4)
        {
            emit(ZubInterpretText::op_operator, t_assign);
            emit(ZubInterpretText::op_pop, 0);
        }
        if (m_token == t_comma)
        {
            state.step = 1;
            return true;
        }
        if (m_token == t_in && in_for_init)
        {
            // Only one variable can receive the keys: «for (var a, b in o)» is refused. The `in`
            // itself is left for the `for`, which the pop moves from step 3 to 4.
            if (state.aux1 > 1)
                return fail(e_for_in_vars);
            // The loop variable's reference stays on the stack for the loop.
            emit(ZubInterpretText::op_push_name, std::uint32_t(state.aux2));
            emit(ZubInterpretText::op_resolve);
        }
        return pop(), false;
    default:
        return fail(e_bad_step);
    }
}

// A declaration is direct when only blocks stand between it and the enclosing function
// (declaration or expression) or the program.
bool Parser::function_is_direct() const
{
    // The loop starts one below the top, since the top is the function's own state. In «if (a) {
    // function f() {} }» it skips the block, meets the statement slot of the `if` and answers
    // false.
    for (std::uint32_t i = m_states.nb_elem() - 1; i-- > 0;)
    {
        const int kind = m_states[i].kind;
        if (kind == s_block)
            continue;
        return kind == s_program || kind == s_function_decl || kind == s_function_expr;
    }
    return true;
}

// Setting the labels aside keeps a `break` or `continue` in the body from reaching a loop outside
// the function. The saved entry also marks that a function is open. Every call needs its
// `leave_function`, which brings the labels back.
void Parser::enter_function()
{
    m_saved.push_back(std::move(m_labels));
    m_labels.clear();
}

void Parser::leave_function()
{
    m_script.end_function();
    if (m_saved.empty())
        return;
    m_labels = std::move(m_saved.back());
    m_saved.pop_back();
}

// Declarations and function expressions share these steps: 1 name, 2 "(", 3 to 5 parameters, 6
// "{", 7 body. Nothing handles the step after the body, because `close_block` pops the function
// state as soon as the "}" arrives.
bool Parser::function_rule()
{
    SParsingState& state = top();
    const bool declaration = state.kind == s_function_decl;
    switch (state.step)
    {
    case 1:
    {
        const bool named = m_token == t_identifier;
        if (!named && (declaration || m_token != t_lparen))
            return declaration ? expect(t_identifier) : expect(t_lparen);
        const ZubDescStr name = named ? m_text : ZubDescStr(ZubEnc::utf8);
        if (declaration && function_is_direct())
        {
            declare(ZubInterpretText::decl_function, name);
            enter_function();
        }
        else
        {
            // A declaration nested in another statement, such as the body of an `if`, is compiled
            // as a variable that is assigned the function where the declaration stands. It
            // therefore has its value only once that code has run.
            if (declaration)
                declare(ZubInterpretText::decl_variable, name);
            const std::uint32_t index = m_script.begin_function();
            enter_function();
            if (declaration)
            {
                emit_resolved(name);
                m_script.append_instruction(ZubInterpretText::op_make_function, 2);
                m_script.append_operand(index);
                m_script.append_string_operand(ZubDescStr(ZubEnc::utf8), true);
                emit(ZubInterpretText::op_operator, t_assign);
                emit(ZubInterpretText::op_pop, 1);
            }
            else
            {
                m_script.append_instruction(ZubInterpretText::op_make_function, 2);
                m_script.append_operand(index);
                m_script.append_string_operand(name, true);
            }
        }
        state.aux1 = label();
        // The body's code follows directly in the same stream, so the surrounding code must jump
        // over it. The function's start is set after this jump; set earlier, a call would begin by
        // jumping past the body.
        emit(ZubInterpretText::op_jump, std::uint32_t(state.aux1));
        m_script.set_function_start();
        state.step = 2;
        // Without a name the token was the "(" itself. It is left unused so that step 2 can take
        // it.
        return named;
    }
    case 2:
        if (m_token != t_lparen)
            return expect(t_lparen);
        state.step = 3;
        return true;
    case 3: // first parameter or ")"
    case 5: // parameter after ","
        if (m_token == t_identifier)
        {
            declare(ZubInterpretText::decl_parameter, m_text);
            state.step = 4;
            return true;
        }
        if (state.step == 3 && m_token == t_rparen)
        {
            state.step = 6;
            return true;
        }
        // Step 5 is kept apart from 3 so that «f(a,)» is refused: an empty list may close at once,
        // but a comma must be followed by a name.
        return state.step == 3 ? expect(t_rparen) : expect(t_identifier);
    case 4:
        if (m_token == t_comma)
            state.step = 5;
        else if (m_token == t_rparen)
            state.step = 6;
        else
            return expect(t_rparen);
        return true;
    case 6:
        if (m_token != t_lbrace)
            return expect(t_lbrace);
        state.step = 7;
        push(s_block, state.kind, 1);
        return true;
    default:
        return fail(e_bad_step);
    }
}

// At `in` after the init part of a `for`, whose loop variable reference is on the stack.
bool Parser::for_in_start()
{
    SParsingState& state = top();
    SLabelledStatement& element = m_labels.back();
    // The state changes its kind in place and keeps its position, so its label element, with any
    // names taken over from a label, stays valid. The step restarts at 1 and is 2 once the
    // expression after `in` is parsed.
    state.kind = s_for_in;
    element.break_label = label();
    emit(ZubInterpretText::op_enter_block, std::uint32_t(element.break_label), 1);
    state.step = 1;
    push(s_unary, 0, 0);
    return true;
}

bool Parser::loop_rule()
{
    SParsingState& state = top();
    SLabelledStatement& element = m_labels.back();
    const int kind = state.kind;
    if (kind == s_while)
    {
        switch (state.step)
        {
        case 1:
            if (m_token != t_lparen)
                return expect(t_lparen);
            // Bound before the test is compiled, so `continue` and the jump at the end of the body
            // both evaluate the test again. The break label is only created here and bound after
            // that jump.
            element.continue_label = std::int32_t(m_script.new_bound_label());
            element.break_label = label();
            push(s_unary, 0, 0);
            return true;
        case 2:
            if (m_token != t_rparen)
                return expect(t_rparen);
            emit(ZubInterpretText::op_jump_if_false, std::uint32_t(element.break_label));
            push(s_statement, 0, 0);
            return true;
        case 3:
            emit(ZubInterpretText::op_jump, std::uint32_t(element.continue_label));
            bind(element.break_label);
            return pop(), false;
        default:
            return fail(e_bad_step);
        }
    }
    if (kind == s_do)
    {
        switch (state.step)
        {
        case 1:
            // A `do` needs two places to jump to: `aux1` at the start of the body for a true test,
            // and the continue label at the test. `continue` thus still evaluates the condition
            // instead of repeating the body straight away.
            state.aux1 = std::int32_t(m_script.new_bound_label());
            element.continue_label = label();
            element.break_label = label();
            push(s_statement, 0, 0);
            return false;
        case 2:
            if (m_token != k_while)
                return expect(k_while);
            state.step = 3;
            return true;
        case 3:
            if (m_token != t_lparen)
                return expect(t_lparen);
            bind(element.continue_label);
            push(s_unary, 0, 0);
            return true;
        case 4:
            if (m_token != t_rparen)
                return expect(t_rparen);
            emit(ZubInterpretText::op_jump_if_true, std::uint32_t(state.aux1));
            bind(element.break_label);
            pop();
            return true;
        default:
            return fail(e_bad_step);
        }
    }
    if (kind == s_for_in)
    {
        switch (state.step)
        {
        case 2:
            if (m_token != t_rparen)
                return expect(t_rparen);
            emit(ZubInterpretText::op_for_in_start);
            // The label is bound behind `op_for_in_start`, so a new round repeats the fetch, the
            // assignment and the exit test but does not start the enumeration again.
            element.continue_label = std::int32_t(m_script.new_bound_label());
            emit(ZubInterpretText::op_duplicate, 2);
            emit(ZubInterpretText::op_for_in_next);
            emit(ZubInterpretText::op_operator, t_assign);
            emit(ZubInterpretText::op_jump_if_false, std::uint32_t(element.break_label));
            push(s_statement, 0, 0);
            return true;
        case 3:
            emit(ZubInterpretText::op_jump, std::uint32_t(element.continue_label));
            bind(element.break_label);
            return pop(), false;
        default:
            return fail(e_bad_step);
        }
    }
    // for ( init ; test ; update ) statement
    switch (state.step)
    {
    case 1:
        if (m_token != t_lparen)
            return expect(t_lparen);
        state.step = 2;
        return true;
    case 2: // init
        if (m_token == t_semicolon)
            break;
        if (m_token == k_var)
        {
            state.step = 3;
            push(s_var, 0, 1);
            return true;
        }
        state.step = 5;
        push(s_unary, 0, 0);
        return false;
    case 4: // after var declarations
    case 6: // after an init expression
        if (m_token == t_in)
            return for_in_start();
        if (m_token != t_semicolon)
            return expect(t_semicolon);
        // An init expression leaves a value that must be dropped. After `var` (step 4) there is
        // none, because `var_rule` has popped the value of each initializer itself.
        if (state.step == 6)
            emit(ZubInterpretText::op_pop, 0);
        break;
    case 7: // test
        // An empty test emits no conditional jump, so «for (;;)» is left only by a jump, a return
        // or an exception. Step 9 is set directly, since no expression is pushed that would
        // advance it.
        if (m_token == t_semicolon)
        {
            state.step = 9;
            return true;
        }
        push(s_unary, 0, 0);
        return false;
    case 8:
        if (m_token != t_semicolon)
            return expect(t_semicolon);
        emit(ZubInterpretText::op_jump_if_false, std::uint32_t(element.break_label));
        state.step = 9;
        return true;
    case 9: // update
        if (m_token == t_rparen)
        {
            state.step = 11;
            push(s_statement, 0, 0);
            return true;
        }
        // The update comes before the body in the source but must run after it. The code for «for
        // (i; t; u) s» is: i; T: t, leave if false, jump to S; U: u, jump to T; S: s, jump to U;
        // end. `aux1` is T, `aux2` is S and the continue label is U.
        state.aux2 = label();
        emit(ZubInterpretText::op_jump, std::uint32_t(state.aux2));
        element.continue_label = std::int32_t(m_script.new_bound_label());
        push(s_unary, 0, 0);
        return false;
    case 10:
        if (m_token != t_rparen)
            return expect(t_rparen);
        emit(ZubInterpretText::op_pop, 0);
        emit(ZubInterpretText::op_jump, std::uint32_t(state.aux1));
        bind(state.aux2);
        state.step = 11;
        push(s_statement, 0, 0);
        return true;
    case 12:
        emit(ZubInterpretText::op_jump, std::uint32_t(element.continue_label));
        bind(element.break_label);
        return pop(), false;
    default:
        return fail(e_bad_step);
    }
    // The `;` after the init part: the test starts here.
    state.aux1 = std::int32_t(m_script.new_bound_label());
    // Until an update expression is found, `continue` goes to the test. With an empty update this
    // value stays, and the jump at the end of the body uses it too.
    element.continue_label = state.aux1;
    element.break_label = label();
    state.step = 7;
    return true;
}

// `if` and `with`: "(" expression ")" then a statement; aux1 is the label after the
// then-statement (`JumpIfFalse`) or after the body (`EnterWith`).
bool Parser::if_rule()
{
    SParsingState& state = top();
    const bool is_if = state.kind == s_if;
    switch (state.step)
    {
    case 1:
        if (m_token != t_lparen)
            return expect(t_lparen);
        push(s_unary, 0, 0);
        return true;
    case 2:
        if (m_token != t_rparen)
            return expect(t_rparen);
        state.aux1 = label();
        emit(is_if ? ZubInterpretText::op_jump_if_false : ZubInterpretText::op_enter_with,
             std::uint32_t(state.aux1));
        push(s_statement, 0, 0);
        return true;
    case 3:
        // The innermost open `if` is the top state when `else` arrives, so it takes it: in «if (a)
        // if (b) c; else d» the `else` belongs to «if (b)». The jump over the else part is emitted
        // before `aux1` is bound, so a false condition arrives just behind that jump.
        if (is_if && m_token == k_else)
        {
            state.aux2 = label();
            emit(ZubInterpretText::op_jump, std::uint32_t(state.aux2));
            bind(state.aux1);
            push(s_statement, 0, 0);
            return true;
        }
        bind(state.aux1);
        return pop(), false;
    case 4:
        bind(state.aux2);
        return pop(), false;
    default:
        return fail(e_bad_step);
    }
}

// `break` and `continue` reach the innermost statement of this function that has the
// label (the empty name without one) and the kind of label asked for. A jump that leaves a
// try statement uses the jump of opcode 28, which runs the finally blocks it leaves.
bool Parser::resolve_jump(bool is_continue, const ZubDescStr& name)
{
    for (std::size_t i = m_labels.size(); i-- > 0;)
    {
        const SLabelledStatement& element = m_labels[i];
        const std::int32_t target = is_continue ? element.continue_label : element.break_label;
        // An element without the wanted label is passed over: a switch has no continue label, so
        // `continue` inside it finds the loop around it.
        if (target == -1)
            continue;
        bool found = false;
        for (const ZubDescStr& candidate : element.names)
            if (candidate.is_empty() ? name.is_empty() : (!name.is_empty() && candidate == name))
                found = true;
        if (!found)
            continue;
        bool leaves_try = false;
        // A try state above the target's index lies between the jump and its target. With the loop
        // at index 3 and a try at 5 the jump leaves the try; a try at index 2 encloses the loop
        // too and is not left.
        for (std::uint32_t s = element.state_index + 1; s < m_states.nb_elem(); ++s)
            if (m_states[s].kind == s_try)
                leaves_try = true;
        emit(leaves_try ? ZubInterpretText::op_jump_other : ZubInterpretText::op_jump,
             std::uint32_t(target));
        return true;
    }
    return false;
}

bool Parser::jump_rule()
{
    SParsingState& state = top();
    const bool is_continue = state.kind == s_continue;
    const bool ends = m_token == t_semicolon || m_token == t_rbrace || m_token == t_end;
    if (state.step == 1 && m_token == t_identifier)
    {
        // The jump is resolved only when the token after the label arrives, and that token
        // replaces `m_text`, so the name is kept aside.
        m_last_identifier = m_text;
        state.step = 2;
        return true;
    }
    if (state.step != 1 && state.step != 2)
        return fail(e_bad_step);
    // With no label read yet, a line break needs no test here, because `insert_semicolon_before`
    // has already put a ";" before the token. After a label the line break itself has to be
    // accepted.
    if (!ends && !(state.step == 2 && line_break_before()))
        return expect(t_semicolon);
    if (!resolve_jump(is_continue, state.step == 2 ? m_last_identifier : ZubDescStr()))
        return fail(e_no_label);
    return pop(), false;
}

bool Parser::return_throw_rule()
{
    SParsingState& state = top();
    const bool is_return = state.kind == s_return;
    const bool ends = m_token == t_semicolon || m_token == t_rbrace || m_token == t_end;
    switch (state.step)
    {
    case 1:
        // «return;» is complete and returns without a value (operand 0); `throw` needs an
        // expression, so the same token is an error there. The terminator is left for the
        // statement list.
        if (ends)
        {
            if (!is_return)
                return fail(e_unexpected);
            emit(ZubInterpretText::op_return, 0);
            return pop(), false;
        }
        push(s_unary, 0, 0);
        return false;
    case 2:
        if (!ends_statement())
            return expect(t_semicolon);
        if (is_return)
            emit(ZubInterpretText::op_return, 1);
        else
            emit(ZubInterpretText::op_throw);
        return pop(), false;
    default:
        return fail(e_bad_step);
    }
}

bool Parser::switch_rule()
{
    SParsingState& state = top();
    if (state.kind == s_case)
    {
        // The test of a clause is compiled where the clause stands. If the values differ, it jumps
        // to `aux2` of the switch, the next test; if they match, it runs on into the body label,
        // where the previous clause's jump over this test arrives as well.
        if (state.step == 1)
            return push(s_unary, 0, 0), false;
        if (m_token != t_colon)
            return expect(t_colon);
        SParsingState& sw = m_states[std::uint32_t(state.aux4)];
        sw.aux2 = label();
        emit(ZubInterpretText::op_duplicate, 1);
        emit(ZubInterpretText::op_operator, t_strict_ne);
        emit(ZubInterpretText::op_jump_if_true, std::uint32_t(sw.aux2));
        bind(state.aux1);
        pop();
        m_token = t_semicolon; // the ":" ends the clause like ";"
        return false;
    }
    if (state.kind == s_default)
    {
        if (m_token != t_colon)
            return expect(t_colon);
        SParsingState& sw = m_states[std::uint32_t(state.aux4)];
        if (sw.aux3 != -1)
            return fail(e_repeated_default);
        // The default clause has no test: its label is bound at once, so the clause before it
        // falls through without a jump. `close_block` jumps here after all tests have failed,
        // wherever in the body the clause stands.
        sw.aux3 = std::int32_t(m_script.new_bound_label());
        pop();
        m_token = t_semicolon;
        return false;
    }
    SLabelledStatement& element = m_labels.back();
    switch (state.step)
    {
    case 1:
        if (m_token != t_lparen)
            return expect(t_lparen);
        element.break_label = label();
        state.aux1 = label(); // the first test
        emit(ZubInterpretText::op_enter_block, std::uint32_t(element.break_label), 0);
        push(s_unary, 0, 0);
        return true;
    case 2:
        if (m_token != t_rparen)
            return expect(t_rparen);
        // The value has been computed; control goes on to the first test. That label is bound by
        // the first `case`, or by `close_block` if the body has none.
        emit(ZubInterpretText::op_jump, std::uint32_t(state.aux1));
        state.step = 3;
        return true;
    case 3:
        if (m_token != t_lbrace)
            return expect(t_lbrace);
        state.step = 4;
        push(s_block, s_switch, 1);
        return true;
    default:
        return fail(e_bad_step);
    }
}

// try: aux1 catch label, aux2 finally label, aux3 end label, aux4 1 once finally is bound.
bool Parser::try_rule()
{
    SParsingState& state = top();
    switch (state.step)
    {
    case 1:
    {
        if (m_token != t_lbrace)
            return expect(t_lbrace);
        state.aux1 = label();
        state.aux2 = label();
        // Bound before `op_try` is appended, so the third operand is the position of the
        // instruction itself. The instruction announces 4 operands and exactly four must follow,
        // in the order catch, finally, start, end.
        const std::int32_t start = std::int32_t(m_script.new_bound_label());
        state.aux3 = label();
        m_script.append_instruction(ZubInterpretText::op_try, 4);
        m_script.append_operand(std::uint32_t(state.aux1));
        m_script.append_operand(std::uint32_t(state.aux2));
        m_script.append_operand(std::uint32_t(start));
        m_script.append_operand(std::uint32_t(state.aux3));
        push(s_block, s_try, 1);
        return true;
    }
    case 3: // after the try block
        if (m_token == k_catch)
        {
            // A try block that ended normally must not run into the catch code that follows, so it
            // jumps to the finally label. If no `finally` comes, that label is bound at the end of
            // the statement.
            emit(ZubInterpretText::op_jump, std::uint32_t(state.aux2));
            bind(state.aux1);
            state.step = 5;
            return true;
        }
        if (m_token == k_finally)
            break;
        return expect(k_catch);
    case 5:
        if (m_token != t_lparen)
            return expect(t_lparen);
        state.step = 6;
        return true;
    case 6:
        if (m_token != t_identifier)
            return expect(t_identifier);
        m_script.append_instruction(ZubInterpretText::op_enter_catch, 1);
        m_script.append_string_operand(m_text, true);
        state.step = 7;
        return true;
    case 7:
        if (m_token != t_rparen)
            return expect(t_rparen);
        state.step = 8;
        return true;
    case 8:
    case 11:
        if (m_token != t_lbrace)
            return expect(t_lbrace);
        push(s_block, s_try, 1);
        return true;
    case 10: // after the catch block
        if (m_token == k_finally)
            break;
        if (m_token == k_catch)
            return expect(k_finally);
        [[fallthrough]];
    case 12:
        // Without a `finally` the label is still unbound and is placed here, at the end; with one
        // it was bound at the start of its block, and `aux4` prevents a second binding. The token
        // is not used up, as it already belongs to what follows.
        if (state.aux4 != 1)
            bind(state.aux2);
        bind(state.aux3);
        return pop(), false;
    default:
        return fail(e_bad_step);
    }
    // `finally`
    bind(state.aux2);
    state.aux4 = 1;
    state.step = 11;
    return true;
}

// Expression statements and labelled statements (and `with`, whose rule is that of `if`).
bool Parser::simple_statement_rule()
{
    SParsingState& state = top();
    if (state.kind == s_expression_statement)
    {
        if (state.step == 0)
            return push(s_unary, 0, 0), false;
        // The value of an expression statement is popped with operand 1, whereas the loops and
        // `var` drop theirs with 0.
        emit(ZubInterpretText::op_pop, 1);
        return pop(), false;
    }
    if (state.kind == s_labelled)
    {
        // A labelled statement only offers a place to leave to: «break L» arrives here, behind the
        // body.
        bind(m_labels.back().break_label);
        return pop(), false;
    }
    return if_rule();
}

// Compiles a text into `script`: refuse undecodable input, remove format controls if asked, parse,
// then resolve the labels. With `function_name` the whole text is compiled as the body of that
// function. False comes with `error` filled in; exceptions of the kinds caught below do not reach
// the caller.
bool compile_text(const std::uint32_t* features, const ZubDescStr& source,
                  ZubInterpretText& script, SParseError& error,
                  const ZubDescStr* function_name, bool remove_format_controls)
{
    error = SParseError();
    error.source_name = script.get_source_name();
    int code = 0;
    try
    {
        if (find_undecodable(source, error))
        {
            error.code = e_bad_token;
            error.found = get_token_name(0);
            error.expected = get_token_name(0);
            return false;
        }
        // The removal changes the text, so it works on a copy. Lines and columns of later errors
        // count in this cleaned text.
        ZubDescStr text = source;
        if (remove_format_controls && !text.remove_chars_if(is_format_control_char, nullptr))
            code = e_no_memory;
        Parser parser(features, script);
        if (code == 0)
        {
            parser.set_source(ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(text)),
                              &script);
            if (function_name != nullptr)
            {
                const std::uint32_t name = script.add_string(*function_name, true);
                script.add_declaration(ZubInterpretText::decl_function, name);
                parser.enter_function();
            }
            code = parser.run();
            if (code == 0 && function_name != nullptr)
                parser.leave_function();
            if (code == 0)
            {
                // Forward jumps are settled only now, when every label should have its position.
                // This comes after `leave_function`, so the function opened for `function_name` is
                // already ended.
                script.resolve_labels();
                if (script.has_error())
                    code = e_unbound_label;
            }
            // After a failure functions may still be open at any depth, so all of them are closed
            // and not just the one entered above.
            if (code != 0)
                parser.leave_all_functions();
        }
        error.code = code;
        // An unbound label shows up after parsing, so there is no token to point at: only the code
        // is set, and line, column and token names are left as they were.
        if (code == e_unbound_label || code == 0)
            return code == 0;
        error.line = parser.get_line();
        // The column is measured at the end of the last token scanned: position 57 with a line
        // start of 40 gives 17.
        error.column = std::int32_t(parser.get_position() - parser.get_line_start());
        if (code == e_unexpected || code == e_expected)
        {
            error.found = get_token_name(parser.m_found);
            error.expected = get_token_name(code == e_expected ? parser.m_expected : 0);
        }
        else
        {
            error.found = get_token_name(0);
            error.expected = get_token_name(0);
        }
        return false;
    }
    catch (const ZubError&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    error.code = e_no_memory;
    return false;
}

// The message for the code is completed first, with the found or the expected token; the result
// then becomes $0 of the outer text. The arguments are numbered in call order, so the source name
// is $4 although it is printed before the column, $2.
ZubError make_parse_error(const SParseError& error)
{
    zub_script_register_messages();
    ZubDescStr message = ZubError::get_message(error.code);
    if (error.code == e_unexpected)
        message = message.parameterize(error.found);
    else if (error.code == e_expected)
        message = message.parameterize(error.expected);
    ZubDescStr line;
    line.concat_signed(error.line, 10);
    ZubDescStr column;
    column.concat_signed(error.column, 10);
    return ZubError(1090, ascii_text("$0 happened at line: $1 of file $4, col:$2 near $3"), message,
                    line, column, error.found, error.source_name);
}
} // namespace ZubJavaScript
