// The expression rules of the script parser: operands and member chains, prefix, postfix,
// binary and conditional operators by precedence, the comma and `in` decisions, argument
// lists, and object, array and regular-expression literals.
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubScriptParserMachine.h"

#include <string>

namespace ZubJavaScript
{
// ---- Expressions ---------------------------------------------------------------------

// Unary (a prefix operator or none), and the operator states whose operand has ended.
bool Parser::unary_rule()
{
    SParsingState& state = top();
    if (state.kind == s_unary && state.step == 0)
    {
        int op = 0;
        switch (m_token)
        {
        case t_decrement:
        case t_increment:
        case t_tilde:
        case t_not:
        case t_typeof:
        case t_delete:
        case t_litteralstr:
        case t_void:
            op = m_token;
            break;
        // Minus and plus share their tokens with the binary operators. In operand position they
        // get codes of their own, because state.value later indexes s_operator_precedence and the
        // prefix form needs its own entry there.
        case t_minus:
            op = t_negative;
            break;
        case t_plus:
            op = t_positive;
            break;
        default:
            // No prefix operator: the state turns into the operand itself, and false leaves the
            // token unconsumed so that operand_rule sees it.
            become(s_operand, 0);
            return false;
        }
        // The operator is only remembered here, as its code must follow that of its operand. In "-
        // ~ a" two such states wait, one above the other, and the inner one is finished first.
        state.value = op;
        push(s_unary, 0, 0);
        return true;
    }
    if (state.kind == s_conditional && state.step == 1)
    {
        if (m_token != t_colon)
            return expect(t_colon);
        // The middle part of "a ? b : c" ends here: jump past c to the end label, then place the
        // else label, where the earlier jump_if_false lands. The jump has to come before the
        // label, or b would run on into c.
        emit(ZubInterpretText::op_jump, std::uint32_t(state.aux2));
        bind(state.aux1);
        push(s_unary, 0, 0);
        return true;
    }
    return pop(), false;
}

bool Parser::operand_rule()
{
    SParsingState& state = top();
    // Simple operands emit their code at once and turn into a member chain at step 1. Compound
    // ones first turn this state into a chain at step 0 and push a state for the inner part, so
    // the chain resumes when that part is complete.
    switch (m_token)
    {
    case t_lparen:
        become(s_member_chain, 0);
        push(s_parenthesized, 0, 0);
        return true;
    case t_lbracket:
        // The new array is created before any element is parsed, so it lies on the stack below
        // each element's value. aux1 starts at position 0, while aux2 stays -1 for "nothing stored
        // yet".
        emit_construct("Array");
        become(s_member_chain, 0);
        push(s_array, 0, 1);
        top().aux1 = 0;
        return true;
    case t_lbrace:
        emit_construct("Object");
        become(s_member_chain, 0);
        push(s_object, 0, 1);
        return true;
    case t_divide:
        // Where an operand is expected, "/" cannot be a division. The lexer mode must change
        // before the next token is read, so that the whole body with its flags arrives as one
        // t_regexp.
        set_mode(lexer_mode_regexp);
        become(s_member_chain, 0);
        push(s_regexp, 0, 0);
        return true;
    case t_identifier:
        m_last_identifier = m_text;
        state.aux4 = 1; // held back until the next token shows whether it is a label
        break;
    case k_this:
        emit_resolved(ascii_text("this"));
        break;
    case k_null:
        emit_resolved(ascii_text("null"));
        break;
    case t_real:
        m_script.append_instruction(ZubInterpretText::op_push_number, 2);
        m_script.append_double_operand(m_number);
        break;
    case t_integer:
        emit(ZubInterpretText::op_push_integer, std::uint32_t(std::int32_t(m_number)));
        break;
    case t_string:
        m_script.append_instruction(ZubInterpretText::op_push_string, 1);
        m_script.append_string_operand(m_text, false);
        break;
    case k_new:
        become(s_member_chain, 0);
        push(s_new, 0, 0);
        return true;
    case k_function:
        become(s_member_chain, 0);
        push(s_function_expr, 0, 1);
        return true;
    case k_true:
    case k_false:
        emit(ZubInterpretText::op_push_boolean, m_token == k_true ? 1 : 0);
        break;
    default:
        return fail(e_unexpected);
    }
    become(s_member_chain, 1);
    return true;
}

// Finishes the prefix and binary operators right below the operand on top that bind at
// least as tightly as the coming operator (an equal assignment stays: right to left).
void Parser::finish_below(int precedence, bool assignment)
{
    // Each round closes one waiting operator and slides the operand on top down into its place. In
    // "a * b + c" the "+" finds "*" below b; if "*" has the higher number in the table it is
    // finished first, and a * b becomes the left operand of "+".
    while (m_states.nb_elem() >= 2)
    {
        const SParsingState& state = below();
        if (!((state.kind == s_unary && state.value != 0) || state.kind == s_binary))
            break;
        const int bound = s_operator_precedence[state.value];
        // In "a = b = c" both operators have equal precedence and assignment is true, so the first
        // "=" stays and b = c is done before it. For other operators equal precedence finishes the
        // earlier one, which groups from left to right.
        if (bound < precedence || (bound == precedence && assignment))
            break;
        finish(state);
        // The order counts: the operand is copied over the finished operator before the top slot
        // is dropped. References to top() taken before this call no longer name the operand.
        below() = top();
        m_states.set_nb_elem(m_states.nb_elem() - 1);
    }
}

bool Parser::comma_is_separator() const
{
    // Walks outward from the state just below the operand, and the nearest state that decides
    // wins. In "f(a, (b, c))" the first comma meets s_arguments and separates, while the second
    // meets s_parenthesized and is an operator.
    for (std::uint32_t i = m_states.nb_elem() - 1; i-- > 0;)
    {
        const SParsingState& state = m_states[i];
        switch (state.kind)
        {
        case s_var:
        case s_arguments:
        case s_object:
        case s_array:
            return true;
        case s_conditional:
            // Between "?" and ":" a comma ends the operand, after which unary_rule asks for the
            // colon; so "a ? b, c : d" is refused unless b, c is in parentheses. In the last part
            // the walk goes on outward.
            if (state.step == 0)
                return true;
            break;
        case s_parenthesized:
        case s_block:
        case s_statement:
        case s_program:
            return false;
        case s_member_chain:
            if (state.step == 3) // an index in brackets
                return false;
            break;
        default:
            break;
        }
    }
    return false;
}

// Whether an `in` after an operand makes the enclosing `for` a for-in loop.
bool Parser::in_belongs_to_for() const
{
    // Same outward walk as in comma_is_separator. Parentheses, brackets or an argument list around
    // the operand shut the loop out, so the "in" of "(a in b)" stays an operator even in a for
    // header.
    for (std::uint32_t i = m_states.nb_elem() - 1; i-- > 0;)
    {
        const SParsingState& state = m_states[i];
        switch (state.kind)
        {
        case s_for:
            if (state.step == 3 || state.step == 5)
                return true;
            break;
        case s_parenthesized:
        case s_arguments:
        case s_block:
        case s_statement:
        case s_object:
        case s_array:
        case s_program:
            return false;
        case s_member_chain:
            if (state.step == 3)
                return false;
            break;
        default:
            break;
        }
    }
    return false;
}

bool Parser::after_operand()
{
    const int token = m_token;
    // The range test comes first because it guards the index into s_operator_arity. A token that
    // is no operator ends the operand and is left for the state below.
    if (token < t_colon || token > t_negative || s_operator_arity[token] == 0)
        return pop(), false;
    if (token == t_comma && comma_is_separator())
        return pop(), false;
    if (token == t_in && in_belongs_to_for())
        return pop(), false;
    // Member access, index and call are taken by member_chain_rule. They get here only when the
    // chain is already closed, as in "a++.b".
    if (token == t_dot || token == t_lbracket || token == t_lparen)
        return fail(e_unexpected);
    const int arity = s_operator_arity[token];
    if (arity == 1)
    {
        if (token == t_decrement || token == t_increment)
        {
            // Emitted at once, without finish_below, because a postfix operator applies to the
            // operand just ended: in "-a++" the minus keeps waiting. The state stays an operand,
            // so the next token comes back to this rule.
            emit(ZubInterpretText::op_operator,
                 token == t_decrement ? t_post_decrement : t_post_increment);
            return true;
        }
        // A prefix operator on the next line starts the next statement.
        if (line_break_before())
            return pop(), false;
        return fail(e_unexpected);
    }
    const int precedence = s_operator_precedence[token];
    if (arity == 3)
    {
        // In "a || b ? c : d" this closes "||" if it binds tighter, so the whole of a || b is the
        // condition. A conditional below is not touched, so in "a ? b : c ? d : e" the second "?"
        // takes only c.
        finish_below(precedence, false);
        SParsingState& state = top();
        state.kind = s_conditional;
        state.value = token;
        state.step = 0;
        state.aux1 = label(); // else
        state.aux2 = label(); // end
        emit(ZubInterpretText::op_jump_if_false, std::uint32_t(state.aux1));
        push(s_unary, 0, 0);
        return true;
    }
    finish_below(precedence, precedence == 1);
    // Left to right: the left operand's value is taken before the right operand runs; an
    // assignment keeps its target's reference, a compound one reads it first as well. `&&`
    // and `||` test and give that one value, so a member is read once.
    if (token >= t_first_compound && token <= t_last_compound)
        emit(ZubInterpretText::op_duplicate, 0);
    if (token != t_comma && token != t_assign)
        emit(ZubInterpretText::op_read_value);
    // Taken after finish_below, which may have moved the operand to a lower slot.
    SParsingState& state = top();
    state.kind = s_binary;
    state.value = token;
    state.step = 0;
    // The slot served as operand and member chain before, so its old marks are cleared; aux1 is
    // set again only for the two short-circuit operators.
    state.aux1 = state.aux2 = state.aux3 = state.aux4 = -1;
    if (token == t_and || token == t_or)
    {
        // For "a && b": copy a's value, jump if the copy is false, otherwise drop the value and
        // run b. When the jump is taken, a's value is still on the stack and is the result; "||"
        // does the same with the opposite test.
        state.aux1 = label();
        emit(ZubInterpretText::op_duplicate, 0);
        emit(token == t_and ? ZubInterpretText::op_jump_if_false
                            : ZubInterpretText::op_jump_if_true,
             std::uint32_t(state.aux1));
        emit(ZubInterpretText::op_pop, 0);
    }
    push(s_unary, 0, 0);
    return true;
}

bool Parser::member_chain_rule()
{
    SParsingState& state = top();
    // Inside "new" the chain still takes ".name" and "[index]", but stops at "(": in "new a.b(c)"
    // the arguments go to the new state below, not to a call of a.b.
    const bool in_new = below_kind() == s_new;
    switch (state.step)
    {
    case 1:
        if (state.aux4 == 1)
        {
            // Step 1 is reached again after each link of the chain, so the mark is cleared to emit
            // the held name only once.
            state.aux4 = -1;
            // A colon marks a label only when the name starts an expression statement. In "a ? b :
            // c" the state below b is the conditional, so b is emitted as an ordinary name.
            if (m_token == t_colon && below_kind() == s_expression_statement)
            {
                // A label: the labelled statement replaces the expression statement.
                m_states.set_nb_elem(m_states.nb_elem() - 1);
                SParsingState& labelled = top();
                labelled.kind = s_labelled;
                labelled.step = 1;
                // Runs after the chain was dropped, so the index recorded is that of the labelled
                // state itself. The name and its break label are filled in before the body is
                // pushed and so exist while the body is parsed.
                push_label_element(m_states.nb_elem() - 1, s_labelled);
                m_labels.back().names.push_back(m_last_identifier);
                m_labels.back().break_label = label();
                push(s_statement, 0, 0);
                return true;
            }
            emit_resolved(m_last_identifier);
        }
        switch (m_token)
        {
        case t_dot:
            state.step = 2;
            return true;
        case t_lbracket:
            emit(ZubInterpretText::op_read_value); // the object before the index
            // Step 3 marks an open bracket, and comma_is_separator and in_belongs_to_for look for
            // it. When the index expression ends, the chain continues at step 4, which takes the
            // "]".
            state.step = 3;
            push(s_unary, 0, 0);
            return true;
        case t_lparen:
            if (in_new)
                return pop(), false; // the arguments belong to `new`
            // From step 0 the chain returns to step 1 once the arguments end, so "f(a)(b).c" is
            // parsed as one chain.
            state.step = 0;
            push(s_arguments, t_lparen, 0); // a call: `Operator` 28
            return true;
        default:
            if (in_new)
                return pop(), false;
            // The chain is over. The same token is looked at again as a possible operator after
            // the operand.
            become(s_operand, 1);
            return false;
        }
    case 2:
        // Only a plain identifier may follow the dot: keywords arrive as other tokens and are
        // refused here.
        if (m_token != t_identifier)
            return fail(e_unexpected);
        emit_name(m_text);
        emit(ZubInterpretText::op_operator, t_dot);
        state.step = 1;
        return true;
    case 4:
        if (m_token != t_rbracket)
            return expect(t_rbracket);
        emit(ZubInterpretText::op_operator, t_lbracket);
        state.step = 1;
        return true;
    default:
        return fail(e_bad_step);
    }
}

// Parenthesized expressions, `new` and argument lists.
bool Parser::expression_helper_rule()
{
    SParsingState& state = top();
    if (state.kind == s_parenthesized)
    {
        if (state.step == 0)
            return push(s_unary, 0, 0), false;
        if (m_token != t_rparen)
            return expect(t_rparen);
        // Nothing is emitted for the parentheses, so what the inner expression left on the stack
        // stays as it is.
        pop();
        return true;
    }
    if (state.kind == s_new)
    {
        switch (state.step)
        {
        case 0:
            // Pushes an operand instead of a unary, so "new" takes no prefix operator: "new -a"
            // fails in operand_rule.
            return push(s_operand, 0, 0), false;
        case 1:
            if (m_token == t_lparen)
            {
                push(s_arguments, t_new_op, 0);
                return true;
            }
            // "new A" without parentheses counts as a call with no arguments. The token already
            // read belongs to what follows and is left unconsumed.
            emit(ZubInterpretText::op_operator, t_new_op, 0);
            return pop(), false;
        default:
            return pop(), false;
        }
    }
    // arguments: aux1 = count
    if (state.step == 0)
    {
        if (m_token == t_rparen)
        {
            // state.value is t_lparen for a call and t_new_op for "new", so one rule serves both.
            emit_call(state.value, 0);
            pop();
            return true;
        }
        if (state.aux1 == -1)
        {
            // The function value is taken before the arguments run; a call keeps the
            // reference it was read from below it, for its `this`.
            if (state.value == t_lparen)
                emit(ZubInterpretText::op_duplicate, 0);
            emit(ZubInterpretText::op_read_value);
        }
        state.aux1 = 1;
        return push(s_unary, 0, 0), false;
    }
    emit(ZubInterpretText::op_read_value); // each argument's value, in order
    if (m_token == t_comma)
    {
        // Counts the argument still to come: "f(a, b)" has 1 after a, 2 after the comma, and emits
        // a call with 2. A comma right before ")" fails, as an operand must follow it.
        ++state.aux1;
        state.step = 0;
        push(s_unary, 0, 0);
        return true;
    }
    if (m_token != t_rparen)
        return expect(t_rparen);
    emit_call(state.value, state.aux1);
    pop();
    return true;
}

// Object literal: step 1 first key or "}", 2 key, 3 ":", 4 after a value.
// Array literal: aux1 current position, aux2 last stored position, aux3 1 when the current
// position holds an element; step 1 element or elision, 2 after an element.
bool Parser::literal_rule()
{
    SParsingState& state = top();
    if (state.kind == s_object)
    {
        switch (state.step)
        {
        case 1:
        case 2:
            // Accepted only at step 1, so "{}" closes here, while a "}" right after a comma, as in
            // "{a: 1,}", is refused for lack of a key.
            if (state.step == 1 && m_token == t_rbrace)
                return pop(), true;
            // Each entry works on a copy of the object: copy, key, "[", value, assign. The pop at
            // step 4 then drops the assigned value, which leaves the object on top for the next
            // entry.
            emit(ZubInterpretText::op_duplicate, 0);
            if (m_token == t_identifier || m_token == t_string)
                emit_name(m_text);
            else if (m_token == t_real)
            {
                m_script.append_instruction(ZubInterpretText::op_push_number, 2);
                m_script.append_double_operand(m_number);
            }
            else if (m_token == t_integer)
                emit(ZubInterpretText::op_push_integer, std::uint32_t(std::int32_t(m_number)));
            else
                return expect(t_identifier);
            emit(ZubInterpretText::op_operator, t_lbracket);
            state.step = 3;
            return true;
        case 3:
            if (m_token != t_colon)
                return expect(t_colon);
            push(s_unary, 0, 0);
            return true;
        case 4:
            emit(ZubInterpretText::op_operator, t_assign);
            emit(ZubInterpretText::op_pop, 0);
            if (m_token == t_rbrace)
                return pop(), true;
            if (m_token != t_comma)
                return expect(t_comma);
            state.step = 2;
            return true;
        default:
            return fail(e_bad_step);
        }
    }
    if (state.step == 2)
    {
        // The stack holds array, value. Copying the array and indexing it gives array, value,
        // reference; the swap puts the reference below the value as the assignment needs, and the
        // pop leaves the array alone.
        emit(ZubInterpretText::op_duplicate, 1);
        emit(ZubInterpretText::op_push_integer, std::uint32_t(state.aux1));
        emit(ZubInterpretText::op_operator, t_lbracket);
        emit(ZubInterpretText::op_swap, 0, 1);
        emit(ZubInterpretText::op_operator, t_assign);
        emit(ZubInterpretText::op_pop, 0);
        state.aux2 = state.aux1;
        state.aux3 = 1;
        state.step = 1;
        // The same token is then used below, where a comma moves on and "]" closes the literal.
        if (m_token != t_comma && m_token != t_rbracket)
            return expect(t_comma);
    }
    else if (state.step != 1)
        return fail(e_bad_step);
    if (m_token == t_comma)
    {
        // A comma moves the position whether or not an element was stored: in "[a,,b]" a goes to
        // 0, nothing to 1 and b to 2.
        ++state.aux1;
        state.aux3 = -1;
        return true;
    }
    if (m_token == t_rbracket)
    {
        const std::int32_t count = state.aux1 + (state.aux3 == 1 ? 1 : 0);
        // Storing the last element already gives the right length, so it is written only when
        // elisions follow. "[a,]" counts 1 with the last store at 0 and needs nothing; "[a,,]"
        // counts 2 and sets length to 2. For "[]" aux2 is -1, so 0 equals 0.
        if (count != state.aux2 + 1)
        {
            emit(ZubInterpretText::op_duplicate, 0);
            emit_name(ascii_text("length"));
            emit(ZubInterpretText::op_operator, t_lbracket);
            emit(ZubInterpretText::op_push_integer, std::uint32_t(count));
            emit(ZubInterpretText::op_operator, t_assign);
            emit(ZubInterpretText::op_pop, 0);
        }
        return pop(), true;
    }
    if (state.aux3 == 1)
        return expect(t_comma);
    return push(s_unary, 0, 0), false;
}

// The body token: split at its last "/", flags only "g", "i", "m" once each, "\/" in the
// body becomes "/"; a new RegExp each time the code runs.
bool Parser::regexp_rule()
{
    if (m_token != t_regexp)
        return fail(e_unexpected);
    const std::string text = utf8_bytes(m_text);
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return fail(e_regexp);
    const std::string flags = text.substr(slash + 1);
    for (std::size_t i = 0; i < flags.size(); ++i)
        if ((flags[i] != 'g' && flags[i] != 'i' && flags[i] != 'm') ||
            flags.find(flags[i], i + 1) != std::string::npos)
            return fail(e_regexp);
    std::string body;
    body.reserve(slash);
    for (std::size_t i = 0; i < slash; ++i)
    {
        // Skips only the backslash; the next round copies the "/" itself.
        if (text[i] == '\\' && i + 1 < slash && text[i + 1] == '/')
            continue;
        body += text[i];
        // Other escapes are copied as a pair, so the second backslash of an escaped backslash is
        // not mistaken for the start of "\/".
        if (text[i] == '\\' && i + 1 < slash)
            body += text[++i];
    }
    emit_resolved(ascii_text("RegExp"));
    m_script.append_instruction(ZubInterpretText::op_push_string, 1);
    m_script.append_string_operand(ZubDescStr(body.data(), body.size(), ZubEnc::utf8), false);
    if (!flags.empty())
    {
        m_script.append_instruction(ZubInterpretText::op_push_string, 1);
        m_script.append_string_operand(ZubDescStr(flags.data(), flags.size(), ZubEnc::utf8),
                                       false);
    }
    // The last value is the argument count. For the source "/a\/b/g" the code builds a RegExp from
    // "a/b" and "g" with 2; without flags the second argument is left out.
    emit(ZubInterpretText::op_operator, t_new_op, flags.empty() ? 1 : 2);
    pop();
    return true;
}
} // namespace ZubJavaScript
