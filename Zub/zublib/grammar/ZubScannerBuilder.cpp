// The builder: logical descriptions compiled into executable ones, and the token-group
// provider that derives the lexer states of the parser states.
#include "Zub/zublib/grammar/ZubScannerBuilder.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/grammar/ZubNFAProgram.h"
#include "Zub/zublib/text/EEncoding.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>

namespace Zub::Compiler::GlobalObjectsScanner
{
namespace L = LexicalAnalysis;

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Adding 1 before the negation keeps the smallest value from overflowing. For -5 the steps give
// -4, 4 and 5; for the minimum they give 2^63 - 1 and, once unsigned, 2^63.
ZubDescStr decimal(std::int64_t value)
{
    ZubDescStr text = value < 0 ? utf8("-") : ZubDescStr(ZubEnc::utf8);
    text.concat_unsigned(value < 0 ? std::uint64_t(-(value + 1)) + 1 : std::uint64_t(value), 10);
    return text;
}

[[noreturn]] void fault(const char* format, std::int64_t parameter)
{
    throw ZubError(1003, utf8(format), decimal(parameter));
}
} // namespace

namespace Builder
{
// `base` is the number of lexer states that exist already. Derived states are numbered from there,
// so a number handed out is also the state's place in the final list.
TokenGroupStatesBuilder::TokenGroupStatesBuilder(const SLogicalTokenGroups& groups, const ITerminalNames* names,
                                                 std::int32_t base)
    : m_groups(groups), m_names(names), m_base(base)
{
}

// Returns -1 for a terminal that no lexer state produces, which includes a terminal beyond the
// group table. A state number below -1 or beyond the state table raises 1003, so callers may index
// `states` with a result that is not negative.
std::int32_t TokenGroupStatesBuilder::producing_state(std::uint32_t terminal) const
{
    if (terminal >= m_groups.groups.size())
        return -1;
    const std::int32_t state = m_groups.groups[terminal].producing_state;
    if (state < -1 || (state >= 0 && std::uint32_t(state) >= m_groups.states.size()))
        fault("the token group of terminal $0 names a lexer state without token-group information", terminal);
    return state;
}

// The first expression's token stands for the whole group in exclusion checks; a group without
// expressions is represented by the terminal's own code. The terminal must lie inside the group
// table, which `choose_state` ensures by asking `producing_state` first.
std::int32_t TokenGroupStatesBuilder::exclusion_token(std::uint32_t terminal) const
{
    const std::vector<SLogicalTokenGroups::SRegExpr>& expressions = m_groups.groups[terminal].expressions;
    return expressions.empty() ? std::int32_t(terminal) : expressions.front().token;
}

// Finds the terminal behind a token for use in a conflict text. The hint is tried first, because
// several groups may start with the same token; without a usable hint the first group that yields
// the token is taken.
void TokenGroupStatesBuilder::describe(std::int32_t hint, std::int32_t token, ZubDescStr& name,
                                       ZubDescStr& location) const
{
    auto yields = [&](std::size_t terminal)
    {
        const auto& expressions = m_groups.groups[terminal].expressions;
        return !expressions.empty() && expressions.front().token == token;
    };
    std::int32_t found = -1;
    if (hint >= 0 && std::size_t(hint) < m_groups.groups.size() && yields(std::size_t(hint)))
        found = hint;
    for (std::size_t t = 0; found < 0 && t < m_groups.groups.size(); ++t)
    {
        if (yields(t))
            found = std::int32_t(t);
    }
    // `get_state_for_terminals` catches this error and answers the table build with its code.
    if (found < 0)
        throw ZubError(1003, "invalid action index while searching for token");
    name = m_names ? m_names->get_terminal_name(found) : decimal(found);
    location = m_groups.groups[std::size_t(found)].expressions.front().location;
}

ZubDescStr TokenGroupStatesBuilder::state_name(std::int32_t state) const
{
    return m_groups.states[std::size_t(state)].name;
}

// Makes the error object and returns its code instead of throwing it, so a conflict reaches the
// table build as an ordinary answer.
int TokenGroupStatesBuilder::conflict(const SParty& earlier, const SParty& later, const ZubDescStr& reason) const
{
    ZubDescStr earlier_name, earlier_location, later_name, later_location;
    describe(earlier.terminal, earlier.token, earlier_name, earlier_location);
    describe(later.terminal, later.token, later_name, later_location);
    return ZubError(1088,
                    utf8("Usage of terminal $0 (generated at $1) conflicts with terminal $2 (generated at $3) "
                         "because $4"),
                    earlier_name, earlier_location, later_name, later_location, reason)
        .code();
}

// Returns the number of a lexer state for this producing state and these exclusion bits, reusing
// one where it can. `state` must be a valid index into the group states.
std::uint32_t TokenGroupStatesBuilder::derive(std::int32_t state, std::uint32_t bits)
{
    const ExclusionClasses& exclusions = m_groups.exclusions;
    std::uint32_t combined = 0;
    // Grown on demand, so the list has entries just up to the highest producing state asked for so
    // far.
    if (m_derived_of.size() <= std::size_t(state))
        m_derived_of.resize(std::size_t(state) + 1);
    for (std::uint32_t i : m_derived_of[std::size_t(state)])
    {
        // The first state derived from the same producer whose bits can be combined with the
        // requested ones is reused. It keeps its own bits and expression, as the combined value is
        // not stored.
        if (exclusions.combine(m_infos[i].bits, bits, combined))
            return std::uint32_t(m_base) + i;
    }
    // Every group of the producing state whose values agree, not only the asking ones: the
    // lexer state must recognise whatever its producing state recognises in that context.
    std::vector<RegExpr::NodePtr> alternatives;
    for (std::size_t t = 0; t < m_groups.groups.size(); ++t)
    {
        const SLogicalTokenGroups::STokenGroupInfo& group = m_groups.groups[t];
        // A group is left out if another state produces it, if it has no expression to contribute,
        // or if its exclusion value contradicts the requested bits.
        if (group.producing_state != state || group.expressions.empty() ||
            !exclusions.combine(exclusions.get_mask(std::uint32_t(exclusion_token(std::uint32_t(t)))), bits,
                                combined))
            continue;
        // The exclusion check looked at the first token alone, but the state has to recognise the
        // whole group, so each of its expressions goes in.
        for (const SLogicalTokenGroups::SRegExpr& expression : group.expressions)
            alternatives.push_back(expression.expression);
    }
    const SLogicalTokenGroups::STokenGroupStateInfo& info = m_groups.states[std::size_t(state)];
    // Taken before the push, so it is the position the new state will have in `m_new_states` and
    // its bits in `m_infos`.
    const std::size_t index = m_new_states.size();
    L::SLexerState derived;
    // Kind 0 is the deterministic kind, which `compile_lexer_state` turns into transition tables.
    derived.kind = 0;
    derived.name = utf8("$0_$1").parameterize(2, info.name, ZubDescStr::from_integer(index, 16));
    derived.flag = info.flag;
    derived.alphabet = info.alphabet;
    // Without alternatives the expression stays empty, and `compile_lexer_state` later raises 1003
    // for the state.
    if (!alternatives.empty())
        derived.expression = RegExpr::balanced_from_nodes(alternatives, RegExpr::k_mode_alternative);
    m_new_states.push_back(std::move(derived));
    // Must grow in step with `m_new_states`, because `m_derived_of` stores one index that serves
    // both lists.
    m_infos.push_back({state, bits});
    m_derived_of[std::size_t(state)].push_back(std::uint32_t(index));
    // With three logical states and index 1 the answer is 4, the fifth entry of the final state
    // list.
    return std::uint32_t(m_base) + std::uint32_t(index);
}

// `slot` is written only on success; after a nonzero answer it still holds what the caller put
// there.
int TokenGroupStatesBuilder::get_state_for_terminals(const IArrayConst<std::uint32_t>& codes, unsigned& slot)
{
    // The table build takes answers, not exceptions: a fault found on the way is answered
    // with its code and pending description like a conflict.
    try
    {
        return choose_state(codes, slot);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}

// Checks that the given terminals can share one lexer state: they must come from the same
// producing state and their exclusion values must agree. The agreed values then select or create
// the derived state.
int TokenGroupStatesBuilder::choose_state(const IArrayConst<std::uint32_t>& codes, unsigned& slot)
{
    const ExclusionClasses& exclusions = m_groups.exclusions;
    ExclusionClasses::Group values;
    values.start(&exclusions);
    std::int32_t state = -1;
    SParty first{-1, -1};
    for (std::uint32_t i = 0; i < codes.nb_elem(); ++i)
    {
        const std::uint32_t terminal = codes[i];
        const std::int32_t produced_by = producing_state(terminal);
        // Terminals that no lexer state produces put no demand on the choice.
        if (produced_by < 0)
            continue;
        const SParty party{std::int32_t(terminal), exclusion_token(terminal)};
        // The first terminal with a producer sets the state that the later ones must match, and it
        // is kept as the earlier party for a conflict text.
        if (state < 0)
        {
            state = produced_by;
            first = party;
        }
        else if (produced_by != state)
        {
            // If the first terminal comes from state 0 and a later one from state 2, the reason
            // names these two in that order.
            const ZubDescStr reason = utf8("they are not produced by same state ($0/$1)")
                                          .parameterize(2, state_name(state), state_name(produced_by));
            return conflict(first, party, reason);
        }
        // On failure `add` leaves here the token added earlier that disagrees with the new one.
        unsigned clashing = 0;
        if (!values.add(std::uint32_t(party.token), clashing))
        {
            ZubDescStr class_name, earlier_value, later_value;
            // Called for the wording alone: it supplies the exclusion class and the two values
            // that differ.
            exclusions.find_conflict(exclusions.get_mask(clashing), exclusions.get_mask(std::uint32_t(party.token)),
                                     class_name, earlier_value, later_value);
            const ZubDescStr reason = utf8("they have different values ($0/$1) for exclusion class $2")
                                          .parameterize(3, earlier_value, later_value, class_name);
            // Only the token of the earlier party is known at this point, so its terminal is given
            // as -1 and `describe` searches for it.
            return conflict({-1, std::int32_t(clashing)}, party, reason);
        }
    }
    // When none of the terminals has a producer the answer is 0 and no state is derived.
    slot = state < 0 ? 0 : derive(state, values.get_mask());
    return 0;
}
} // namespace Builder

namespace
{
// Interns texts in UTF-8, numbered in order of first appearance.
class NameTable
{
public:
    // Returns the number of a text, adding it when it is new, so equal texts share one entry.
    std::uint16_t intern(const ZubDescStr& name)
    {
        const ExclusionClasses::Name text(name);
        const std::string key(reinterpret_cast<const char*>(text.get_data()), text.get_length());
        // `emplace` inserts only if the key is new, so the current count becomes the number of a
        // new text and is ignored for a known one. The highest number given out is 0xFFFE.
        const auto [it, added] = m_index.emplace(key, std::uint16_t(m_names.size()));
        if (added)
        {
            // 0xFFFF stands for "no name".
            if (m_names.size() >= SExecutableTokenRenaming::k_no_name)
                throw ZubError(1005, "too many renaming names");
            m_names.push_back(text);
        }
        return it->second;
    }
    std::vector<ZubDescStr>& names() { return m_names; }

private:
    std::unordered_map<std::string, std::uint16_t> m_index;
    std::vector<ZubDescStr> m_names;
};

// Replaces the texts of the renamings by indexes into one shared list. The pairs (a, b) and (b,
// none) give the names a, b and the indexes (0, 1) and (1, k_no_name).
void build_renamings(const SLogicalDescription& logical, SExecutableDescription& executable)
{
    NameTable names;
    executable.renamings.assign(logical.renamings.size(), SExecutableTokenRenaming());
    for (std::size_t i = 0; i < logical.renamings.size(); ++i)
    {
        const STokenRenaming& from = logical.renamings[i];
        SExecutableTokenRenaming& to = executable.renamings[i];
        to.name_index = names.intern(from.name);
        // Just the second name may be absent. An empty first name is interned like other texts and
        // gets a normal index.
        to.second_name_index =
            from.second_name.is_empty() ? SExecutableTokenRenaming::k_no_name : names.intern(from.second_name);
        to.first_flag = from.first_flag;
        to.second_flag = from.second_flag;
        std::copy(std::begin(from.values), std::end(from.values), std::begin(to.values));
    }
    // Moves the list out of the table, so this has to come after the last `intern`.
    executable.renaming_names = std::move(names.names());
}

bool is_default_action(const L::SGlobalStateActions::SCharsetBasedAction& action)
{
    // An action counts as the default if it has no characters of its own and its option bytes are
    // zero.
    return (!action.set || action.set->values.IsEmpty()) &&
           std::all_of(std::begin(action.options), std::end(action.options), [](std::uint8_t b) { return b == 0; });
}

// Turns a list of character sets with actions into a table indexed by character class, so that an
// action is found by class number without searching the sets.
void build_global_state_classes(const L::SGlobalStateActions& global, SGlobalStateClassTable& table)
{
    const std::vector<L::SGlobalStateActions::SCharsetBasedAction>& actions = global.actions;
    // Just the last action is tested. An action of the same form earlier in the list is not
    // treated as the default.
    const bool has_default = !actions.empty() && is_default_action(actions.back());
    const std::size_t entered = actions.size() - (has_default ? 1 : 0);
    auto classes = std::make_shared<RegExpr::CharSetMap>(RegExpr::k_alphabet_full);
    // The sets must be registered before the classes are finalized, since the classes depend on
    // where the sets overlap.
    for (std::size_t i = 0; i < entered; ++i)
    {
        if (actions[i].set)
            classes->register_charset(*actions[i].set);
    }
    classes->finalize_classes();
    // Starts each entry with the default action, or -1 for none, and makes the table one longer
    // than the number of classes. Classes that no set covers keep this value.
    table.actions.assign(std::size_t(classes->class_count()) + 1, has_default ? actions.back().action : -1);
    for (std::size_t i = 0; i < entered; ++i)
    {
        if (!actions[i].set)
            continue;
        // Later actions overwrite earlier ones. If {a, b} has action 5 and {b, c} has action 7,
        // then a gets 5 while b and c get 7.
        for (std::int32_t c : classes->classes_of_set(*actions[i].set))
            table.actions[std::size_t(c)] = actions[i].action;
    }
    table.classes = std::move(classes);
}

// The token of a deterministic state's accepting value.
std::int32_t token_of_value(std::int32_t value, const std::vector<L::STokenAction>& actions)
{
    // Small values are indexes into the action list, and values from its size upward carry a token
    // directly. With three actions, value 1 gives the token of actions[1] and value 7 gives token
    // 4.
    if (value >= 0 && std::size_t(value) < actions.size())
        return actions[std::size_t(value)].token;
    return value - std::int32_t(actions.size());
}

// Every character, lazily: what an NFA state skips before its end expression.
RegExpr::NodePtr lazy_any()
{
    RegExpr::NodePtr any = RegExpr::new_node(RegExpr::nk_set);
    any->set = RegExpr::charset_from_text(ZubDescStr(ZubEnc::utf8), RegExpr::k_alphabet_unicode);
    RegExpr::NodePtr star = RegExpr::new_node(RegExpr::nk_star);
    star->set_child(0, any.pointer());
    // Flag 1 makes the star lazy, so skipping ends at the first place where the end expression
    // fits. `canonical_form` keeps the flag, so it reaches the program.
    star->flag = 1;
    return star;
}

// Capture group 0 around the end expression: where the lexer ends the body lexeme.
RegExpr::NodePtr end_group(const RegExpr::NodePtr& end)
{
    RegExpr::NodePtr group = RegExpr::new_node(RegExpr::nk_marked);
    group->set_child(0, end.pointer());
    // Code 0 names the group. `canonicalize_keep_sets` drops plain groups but keeps marked ones
    // with their code, so the mark is still there when the program is built.
    group->code = 0;
    return group;
}

// Turns one state description into what the lexer runs: kind 0 becomes a transition table, kind 1
// an NFA program. Other kinds raise 1003.
void compile_lexer_state(const L::SLexerState& from, L::SExecutableLexerState& to,
                         const std::vector<L::STokenAction>& actions, RegExpr::AFD::AutomatonDump* table_options)
{
    to.kind = from.kind;
    to.name = from.name;
    to.flag = from.flag;
    to.further_flag = from.further_flag;
    std::copy(std::begin(from.integers), std::end(from.integers), std::begin(to.integers));
    if (from.kind == 0)
    {
        // Also reached for derived states for which no token group supplied an expression.
        if (!from.expression)
            throw ZubError(1003, utf8("deterministic lexer state $0 has no expression"), from.name);
        RegExpr::AFD::TableGenerator::generate_tables(from.expression, from.alphabet, to.tables, table_options);
        const RegExpr::AFD::TransitionsTable& t = to.tables.transitions;
        // The action the automaton holds before it has read a character. A value of 0 or more
        // means that the empty text is accepted.
        const std::int32_t start_action = t.entries[std::size_t(t.columns)];
        // An empty match would let the lexer deliver a token without moving forward, so the state
        // is refused and the message names the token concerned.
        if (start_action >= 0)
            throw ZubError(1001, utf8("lexer accepts empty regular expression for $0 !"),
                           decimal(token_of_value(RegExpr::AFD::afd_decode_action(start_action), actions)));
        // The remaining fields belong to NFA states and are not set for a deterministic one.
        return;
    }
    if (from.kind != 1)
        throw ZubError(1003, utf8("lexer state $0 is of an unknown kind"), from.name);
    // With both expressions the program is the lead followed by the marked end. A lead alone is
    // used as it is. An end alone gets a lazy run of characters in front, so the body may be of
    // any length.
    RegExpr::NodePtr composed;
    if (from.lead_expression && from.end_expression)
        composed = RegExpr::make_concat(from.lead_expression, end_group(from.end_expression));
    else if (from.lead_expression)
        composed = from.lead_expression;
    else if (from.end_expression)
        composed = RegExpr::make_concat(lazy_any(), end_group(from.end_expression));
    else
        throw ZubError(1003, utf8("NFA lexer state $0 has neither lead nor end expression"), from.name);
    // The raw pointer comes from a temporary tree, which lives until the end of this statement.
    // The sets are kept because no class rewriting takes place for the NFA form.
    RegExpr::NFA::SProgram::build(RegExpr::canonicalize_keep_sets(composed).pointer(), to.program,
                                  L::k_dynamic_codes);
    // The composed expression no longer shows which parts were given, so this is recorded
    // separately.
    to.has_lead_expression = bool(from.lead_expression);
    to.has_end_expression = bool(from.end_expression);
    to.no_publish = from.no_publish;
    to.option = from.option;
    to.capture_lexeme = from.capture_lexeme;
    to.capture_part = from.capture_part;
    to.body_value = from.body_value;
    to.end_value = from.end_value;
}

// A token-level automaton: the expression followed by the end marker.
void compile_token_automaton(const RegExpr::NodePtr& expression, RegExpr::AFD::AutomatonTables& tables,
                             RegExpr::AFD::AutomatonDump* table_options)
{
    // The marker gives the automaton its accepting point, as the expression itself holds token
    // numbers and need not contain an accept node.
    RegExpr::NodePtr marker = RegExpr::new_node(RegExpr::nk_accept_immediate);
    marker->code = 0;
    RegExpr::AFD::TableGenerator::generate_tables(RegExpr::make_concat(expression, marker), RegExpr::k_alphabet_full,
                                                  tables, table_options);
}

// Expands scope rules into one entry per grammar rule, with the range of symbols covered. A scope
// rule names a single grammar rule, or the rules of a non-terminal when its rule is -1.
void build_scope_deductions(const std::vector<SScope>& scopes, const LALR::SParserTables& tables,
                            std::vector<SExecutableDescription::SScopeDeduction>& deductions)
{
    const std::uint32_t rules = tables.rule_lengths.nb_elem();
    std::vector<std::vector<std::uint32_t>> rules_of;
    auto deduce = [&](std::uint32_t rule, const SScope& scope)
    {
        const std::int32_t length = std::int32_t(tables.rule_lengths[rule]);
        // Valid symbols run from -1 to the length less one, so a scope on an empty grammar rule
        // can only use -1.
        if (scope.symbol < -1 || scope.symbol >= length)
            fault("a scope rule names symbol $0 outside its rule", scope.symbol);
        // The range excludes its end. For a rule of length 3, symbol -1 gives 0 to 3 and symbol 1
        // gives 1 to 2.
        if (scope.symbol == -1)
            deductions.push_back({std::int32_t(rule), scope.scope, 0, length, scope.flag});
        else
            deductions.push_back({std::int32_t(rule), scope.scope, scope.symbol, scope.symbol + 1, scope.flag});
    };
    for (const SScope& scope : scopes)
    {
        if (scope.rule >= 0)
        {
            if (std::uint32_t(scope.rule) >= rules)
                fault("a scope rule names rule $0, which the grammar does not have", scope.rule);
            deduce(std::uint32_t(scope.rule), scope);
            continue;
        }
        // Of the negative numbers only -1 has a meaning; lower ones raise an error instead of
        // being taken for a whole set.
        if (scope.rule != -1)
            fault("a scope rule names rule $0, which the grammar does not have", scope.rule);
        // Built at the first scope rule that needs it and reused afterwards. With no grammar rules
        // it stays empty, and the bounds test below then finds nothing.
        if (rules_of.empty() && rules != 0)
        {
            // The rules of each non-terminal, found once for every whole-set scope rule.
            for (std::uint32_t r = 0; r < rules; ++r)
            {
                const std::uint32_t left = tables.rule_left_sides[r];
                if (rules_of.size() <= left)
                    rules_of.resize(std::size_t(left) + 1);
                rules_of[left].push_back(r);
            }
        }
        // A non-terminal outside the list yields no entries and no error, unlike a rule number
        // outside the grammar.
        if (scope.nonterminal >= 0 && std::size_t(scope.nonterminal) < rules_of.size())
        {
            for (std::uint32_t r : rules_of[std::size_t(scope.nonterminal)])
                deduce(r, scope);
        }
    }
    // A stable sort keeps entries of the same grammar rule in the order in which the scope rules
    // were given.
    std::stable_sort(deductions.begin(), deductions.end(), SExecutableDescription::SScopeDeduction::OrderByRule());
}

// Fills an executable description in a fixed order: the parser tables come before the lexer
// states, because building them creates the derived states, and before the scope entries, which
// read rule lengths and left sides. Errors leave as exceptions, for the caller to turn into codes.
void build(SLogicalDescription& logical, SExecutableDescription& executable, RegExpr::AFD::AutomatonDump* table_options,
           IGenerationDump* report)
{
    SMultiStateDescription& lexer = executable.lexer;
    lexer.error_handling = logical.error_handling;
    executable.scan_mode = logical.scan_mode;
    executable.carried_flag = logical.carried_flag;
    executable.backtrack = logical.backtrack;
    lexer.actions = logical.actions;
    executable.first_texts = logical.first_texts;
    executable.second_texts = logical.second_texts;
    executable.renaming_tokens = logical.renaming_tokens;
    build_renamings(logical, executable);
    build_global_state_classes(logical.global_state_actions, lexer.global_state_classes);

    const std::int32_t logical_states = std::int32_t(logical.lexer_states.size());
    Builder::TokenGroupStatesBuilder groups(logical.token_groups, logical.terminal_names, logical_states);
    // The grammar is optional. Without a start set no tables are built here and no lexer states
    // are derived.
    if (RuleSet* start = rule_set_of(logical.grammar.start))
    {
        // Must precede the table build, which asks `groups` for lexer states and so compares
        // exclusion masks. The failure comes back as a value and is thrown here to take the same
        // way out as the others.
        const ZubError laid_out = logical.token_groups.exclusions.lay_out();
        if (laid_out.is_failure())
            throw laid_out;
        LALR::SParserTables& t = executable.parser_tables;
        // `groups` is passed as the callback that answers which lexer state suits a set of
        // terminals, and it collects the derived states while the tables are built.
        LALR::build_parser_tables(start, logical.grammar.keep_conflicts, logical.grammar.mode, t.goto_table,
                                  t.action_table, t.rule_lengths, t.rule_left_sides, t.lexer_groups, &groups, report);
    }

    // Read only after the table build, since the list is empty before it.
    const std::vector<L::SLexerState>& derived = groups.get_new_states();
    lexer.states.clear();
    lexer.states.reserve(logical.lexer_states.size() + derived.size());
    // Logical states come first and derived ones after them, which matches the numbers `derive`
    // has given out: with three logical states, the first derived one must land at position 3.
    for (std::size_t i = 0; i < logical.lexer_states.size() + derived.size(); ++i)
    {
        const L::SLexerState& from = i < logical.lexer_states.size() ? logical.lexer_states[i]
                                                                     : derived[i - logical.lexer_states.size()];
        lexer.states.emplace_back();
        compile_lexer_state(from, lexer.states.back(), lexer.actions, table_options);
    }

    // Only this mode finds pivots with automata that run over tokens instead of characters.
    if (logical.scan_mode == 2)
    {
        if (!logical.pivot_expression)
            throw ZubError(1003, "a description that finds pivots by token automaton has no pivot expression");
        compile_token_automaton(logical.pivot_expression, executable.start_automaton, table_options);
        // A backtrack of 0 or more also needs the mirrored expression: an automaton that reads the
        // tokens from last to first meets the pivot's parts in reverse order.
        if (logical.backtrack >= 0)
            compile_token_automaton(RegExpr::mirror(logical.pivot_expression), executable.reverse_automaton,
                                    table_options);
    }

    build_scope_deductions(logical.scopes, executable.parser_tables, executable.scope_deductions);
}
} // namespace

// Turns exceptions of the build into error codes and returns 0 on success. After an error
// `executable` may be partly filled and should not be used.
int SExecutableDescription::build(SLogicalDescription& logical, SExecutableDescription& executable,
                                  RegExpr::AFD::AutomatonDump* table_options, IGenerationDump* report)
{
    try
    {
        // The qualified name is needed: a plain `build` would find this static member and not the
        // free function of the same name.
        GlobalObjectsScanner::build(logical, executable, table_options, report);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    catch (const std::bad_alloc&)
    {
        return ZubError(1024, "while building a scanner description").code();
    }
    return 0;
}

// Builds the descriptions in order and stops at the first error, whose code it returns. Results
// finished before that stay in `executable`, after whatever the list held already.
int build_executable_descriptions(std::list<SLogicalDescription>& logical,
                                  std::list<SExecutableDescription>& executable,
                                  RegExpr::AFD::AutomatonDump* table_options, IGenerationDump* report)
{
    for (SLogicalDescription& description : logical)
    {
        // Adding the list entry allocates memory outside the handlers of
        // `SExecutableDescription::build`, so it needs its own.
        try
        {
            executable.emplace_back();
        }
        catch (const std::bad_alloc&)
        {
            return ZubError(1024, "while building a scanner description").code();
        }
        const int code = SExecutableDescription::build(description, executable.back(), table_options, report);
        // Codes from 1000 up are failures. The unfinished entry is removed, so if the second of
        // three descriptions fails, the list gains the first one alone.
        if (code >= 1000)
        {
            executable.pop_back();
            return code;
        }
    }
    return 0;
}
} // namespace Zub::Compiler::GlobalObjectsScanner
