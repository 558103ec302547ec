// The parser object of the script compiler: token, state-kind and error codes, and the
// push-down automaton's class, shared by its statement rules (ZubScriptParser.cpp) and its
// expression rules (ZubScriptExpressions.cpp). Private to the compiler.
#pragma once

#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubScriptParser.h"

#include <cstring>
#include <string>

namespace ZubJavaScript
{
// Token codes the parser works with (names in ZubScriptLexer.cpp).
enum : int
{
    // Negative, so it lies outside the 96-entry operator tables, as do the keyword codes from 1001
    // up. A code needs a range check before it indexes s_operator_arity or s_operator_precedence.
    t_end = -1,
    t_rbrace = 19,
    t_lbrace = 20,
    t_semicolon = 21,
    t_colon = 22,
    t_comma = 23,
    t_dot = 24,
    t_rbracket = 25,
    t_lbracket = 26,
    t_rparen = 27,
    t_lparen = 28,
    t_question = 29,
    t_assign = 30,
    // The compound assignments form one inclusive range, 31 to 41. Plain assignment (30) sits just
    // below it, so a test for any assignment has to start at t_assign.
    t_first_compound = 31, // "-=" to "^="
    t_last_compound = 41,
    t_divide = 44,
    t_minus = 45,
    t_decrement = 46,
    t_increment = 47,
    t_plus = 48,
    t_tilde = 51,
    t_not = 52,
    t_and = 62,
    t_or = 64,
    t_strict_ne = 66,
    // The postfix forms have codes of their own because the operator tables hold a single arity
    // and precedence per code. Sharing 46 and 47 with the prefix forms would leave no room for a
    // different binding strength.
    t_post_decrement = 67,
    t_post_increment = 68,
    t_typeof = 69,
    t_delete = 70,
    t_new_op = 71,
    t_litteralstr = 72,
    t_in = 73,
    t_instanceof = 74,
    t_void = 75,
    t_positive = 76,
    t_negative = 77,
    t_identifier = 78,
    t_real = 79,
    t_integer = 80,
    t_string = 81,
    t_octal = 82,
    t_hexadecimal = 83,
    t_regexp = 87,
    // Operators spelled as words have two codes: the keyword code here, such as k_typeof 1017, and
    // an operator code below 96, such as t_typeof 69. Only the second can index the operator
    // tables.
    k_break = 1001,
    k_else = 1002,
    k_switch = 1003,
    k_case = 1004,
    k_return = 1005,
    k_throw = 1006,
    k_continue = 1007,
    k_for = 1008,
    k_void = 1009,
    k_default = 1010,
    k_do = 1011,
    k_if = 1012,
    k_while = 1013,
    k_this = 1014,
    k_new = 1015,
    k_delete = 1016,
    k_typeof = 1017,
    k_function = 1018,
    k_var = 1019,
    k_true = 1020,
    k_false = 1021,
    k_try = 1022,
    k_catch = 1023,
    k_finally = 1024,
    k_with = 1025,
    k_in = 1026,
    k_instanceof = 1027,
    k_null = 1028,
    k_litteralstr = 1029
};

// Parsing-state kinds.
enum : int
{
    // Kinds, tokens and errors are plain ints with overlapping values: 23 is both t_comma and
    // s_postfix, and 1024 is both k_finally and e_no_memory. The compiler does not catch a
    // constant from the wrong group.
    s_program = 0,
    s_statement = 1,
    s_var = 2,
    s_function_decl = 3,
    s_while = 4,
    s_do = 5,
    s_if = 6,
    s_for = 7,
    s_for_in = 8,
    s_return = 9,
    s_throw = 10,
    s_continue = 11,
    s_break = 12,
    s_switch = 13,
    s_case = 14,
    s_default = 15,
    s_expression_statement = 16,
    s_try = 17,
    s_with = 18,
    s_labelled = 19,
    s_block = 20,
    s_unary = 22,
    s_postfix = 23,
    s_binary = 24,
    s_conditional = 25,
    s_member_chain = 26,
    s_operand = 27,
    s_parenthesized = 28,
    s_new = 29,
    s_function_expr = 30,
    s_object = 31,
    s_array = 32,
    s_regexp = 33,
    s_arguments = 34
};

// Parse-error codes.
enum : int
{
    e_unexpected = 2018,
    e_expected = 2019,
    e_newline_in_string = 2020,
    e_no_label = 2021,
    e_return_outside = 2022,
    e_premature_end = 2024,
    e_bad_token = 2025,
    e_number = 2026,
    e_escape = 2027,
    e_repeated_default = 2028,
    e_case_outside = 2029,
    e_for_in_vars = 2030,
    e_regexp = 2031,
    e_bad_step = 2033,
    e_bad_kind = 2034,
    e_unbound_label = 2035,
    e_no_memory = 1024,
    e_feature = 1091
};

inline ZubDescStr ascii_text(const char* text)
{
    // The text must be non-null and zero-terminated, since strlen measures it. The terminator is
    // not counted in the length.
    ZubDescStr result;
    result.set_static(text, std::strlen(text), ZubEnc::us_ascii);
    return result;
}

// The UTF-8 bytes of a token text.
inline std::string utf8_bytes(const ZubDescStr& text)
{
    // Returning early means the data pointer is never read for an empty text.
    if (text.is_empty())
        return std::string();
    // The converted text is held in a local so that its buffer lives until the bytes are copied
    // into the result. The length comes from the converted text too, because it can differ from
    // the source: "é" takes two bytes in UTF-8.
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

// One compilation: the lexer state, the parsing-state stack, the labelled-statement stacks
// (the current function's and those saved for the enclosing ones) and the script being
// built. Every rule is offered the current token by `offer` and answers whether it consumed
// it; a rule that fails sets the error code and the token is not offered again.
class Parser : public Lexer
{
public:
    // Keeps the pointer and the reference themselves, so the feature word and the script must
    // outlive the parser.
    Parser(const std::uint32_t* features, ZubInterpretText& script)
        : m_features(features), m_script(script)
    {
    }

    // The main loop; 0 on success, else the error code (the record filled by the caller).
    int run();
    void enter_function();
    void leave_function();
    void leave_all_functions()
    {
        // The loop relies on leave_function shrinking m_saved at each call. At top level m_saved
        // is empty and nothing happens.
        while (!m_saved.empty())
            leave_function();
    }

    // Zero means no error so far. Once set by fail, a later fail does not replace it.
    int m_error = 0;
    int m_expected = 0;
    int m_found = 0;

protected:
    bool insert_semicolon_before(int code, int line) override;

private:
    // ---- Stack --------------------------------------------------------------------------
    std::uint32_t depth() const { return m_states.nb_elem(); }
    // Needs a non-empty stack, which is not checked here. After a push or pop, call it again, as a
    // reference taken earlier no longer denotes the top element.
    SParsingState& top() { return m_states[m_states.nb_elem() - 1]; }
    // Counts down from the top and needs more than n elements: with five states, below(2) is index
    // 2.
    SParsingState& below(std::uint32_t n = 1) { return m_states[m_states.nb_elem() - 1 - n]; }
    int below_kind() const
    {
        // The bottom state has nothing under it and yields -1. Zero could not serve for this
        // because it is s_program.
        return m_states.nb_elem() >= 2 ? m_states[m_states.nb_elem() - 2].kind : -1;
    }
    bool push(int kind, int value, int step);
    void push_label_element(std::uint32_t index, int kind);
    void pop();
    void finish(const SParsingState& state);
    void become(int kind, int step)
    {
        // Only kind and step change. The value and the auxiliary words stay, so label numbers
        // stored there carry over to the new kind.
        SParsingState& state = top();
        state.kind = kind;
        state.step = step;
    }

    // ---- Errors --------------------------------------------------------------------------
    bool fail(int code)
    {
        // The first error wins, so follow-on failures cannot hide the original cause.
        if (m_error == 0)
            m_error = code;
        // True counts as "consumed", which lets a rule write "return fail(...)" and stops the
        // token from being offered to further rules.
        return true;
    }
    bool expect(int code)
    {
        // Meaningful only when m_error is e_expected, since fail may keep an earlier, different
        // code.
        m_expected = code;
        return fail(e_expected);
    }

    // ---- Code ---------------------------------------------------------------------------
    void emit(std::uint32_t opcode) { m_script.append_instruction(opcode, 0); }
    void emit(std::uint32_t opcode, std::uint32_t operand)
    {
        // The count given here must match the number of operands appended after it.
        m_script.append_instruction(opcode, 1);
        m_script.append_operand(operand);
    }
    void emit(std::uint32_t opcode, std::uint32_t a, std::uint32_t b)
    {
        m_script.append_instruction(opcode, 2);
        m_script.append_operand(a);
        m_script.append_operand(b);
    }
    // `Operator` 28 (a call) or 71 (`new`) with `count` arguments; a call with arguments
    // has its function value above its reference (third operand 1).
    void emit_call(std::int32_t code, std::int32_t count)
    {
        // Examples: a call without arguments gets operands 28, 0; one with two arguments gets 28,
        // 2, 1; `new` with two arguments gets 71, 2.
        const bool value_read = code == t_lparen && count > 0;
        m_script.append_instruction(ZubInterpretText::op_operator, value_read ? 3 : 2);
        m_script.append_operand(std::uint32_t(code));
        m_script.append_operand(std::uint32_t(count));
        if (value_read)
            m_script.append_operand(1);
    }
    void emit_name(const ZubDescStr& name)
    {
        m_script.append_instruction(ZubInterpretText::op_push_name, 1);
        m_script.append_string_operand(name, true);
    }
    void emit_resolved(const ZubDescStr& name)
    {
        emit_name(name);
        emit(ZubInterpretText::op_resolve);
    }
    void emit_construct(const char* constructor)
    {
        // The constructor's name must be pushed and resolved before the operator that uses it. The
        // zero is the argument count.
        emit_resolved(ascii_text(constructor));
        emit(ZubInterpretText::op_operator, t_new_op, 0);
    }
    // Signed so that it fits the state's auxiliary words, where -1 means unused.
    std::int32_t label() { return std::int32_t(m_script.new_label()); }
    // Never pass the unused mark: -1 would become label 4294967295.
    void bind(std::int32_t label) { m_script.bind_label(std::uint32_t(label)); }

    // ---- Tokens -------------------------------------------------------------------------
    bool preprocess();
    bool process(int code);
    bool offer();
    bool line_break_before() const { return get_line() != get_token_line(); }
    bool ends_statement() const
    {
        // Only looks at the token and consumes nothing. In `{ a = 1 }` the closing brace ends the
        // statement without a semicolon and is still there to close the block.
        return m_token == t_semicolon || m_token == t_rbrace || m_token == t_end ||
               line_break_before();
    }

    // ---- Rules --------------------------------------------------------------------------
    bool statement_list();
    bool start_statement();
    bool end_single_statement();
    bool may_start_statement();
    bool separate_statement();
    void close_block();
    bool var_rule();
    bool function_rule();
    bool loop_rule();
    bool if_rule();
    bool jump_rule();
    bool return_throw_rule();
    bool switch_rule();
    bool try_rule();
    bool simple_statement_rule();
    bool unary_rule();
    bool operand_rule();
    bool after_operand();
    bool member_chain_rule();
    bool expression_helper_rule();
    bool literal_rule();
    bool regexp_rule();

    void finish_below(int precedence, bool assignment);
    bool comma_is_separator() const;
    bool in_belongs_to_for() const;
    bool for_in_start();
    bool resolve_jump(bool is_continue, const ZubDescStr& name);
    void declare(std::uint32_t kind, const ZubDescStr& name);
    bool function_is_direct() const;

    const std::uint32_t* m_features;
    ZubInterpretText& m_script;
    CombStorageS<SParsingState> m_states;
    std::vector<SLabelledStatement> m_labels;
    // One entry per enclosing function, kept apart from m_labels so that jumps in a nested
    // function do not see the outer function's targets.
    std::vector<std::vector<SLabelledStatement>> m_saved;

    int m_token = 0;
    ZubDescStr m_text;
    double m_number = 0;
    int m_previous = 0;
    bool m_insert_semicolon = false;
    ZubDescStr m_last_identifier;
};
} // namespace ZubJavaScript
