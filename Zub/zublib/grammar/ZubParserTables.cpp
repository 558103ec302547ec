/*
 * Builds the flat action and goto tables of an LR parser from a grammar's start rule set, and
 * stores, reads back and compares such tables. A build runs the generator's phases, groups the
 * resulting actions by state and the successors by rule set, and encodes each group as a row whose
 * last entry is the default slot that the look-ups expect. Row starts are addresses into the entry
 * array, so files and comparisons use offsets instead. Reading goes through the same exchange
 * functions as writing, then checks that all indexes stay in range before the tables are kept.
 * Failures surface as ZubError codes.
 */
#include "Zub/zublib/grammar/ZubParserTables.h"

#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/grammar/ZubTableGenerator.h"

#include <new>
#include <vector>

namespace Zub::Compiler::LALR
{

namespace
{

using SAction = TableGenerator::SAction;
using SSuccessor = TableGenerator::SSuccessor;
using Info = TableGenerator::STablesBuildInfo;

// The storages used here report a failed allocation by their return value; this turns that result
// into the error code callers expect.
[[noreturn]] void out_of_memory()
{
    throw ZubError(1024);
}

// Entries and row starts (entry indexes) collected row by row.
struct STableBuilder
{
    CombStorage<STableEntry> entries;
    CombStorage<std::uint32_t> starts;

    // Must come before the row's add calls. A row that adds nothing gets the same start as the row
    // after it, which is how an empty row is represented.
    void start_row()
    {
        if (starts.push(entries.nb_elem()) < 0)
            out_of_memory();
    }
    void add(std::uint32_t key, std::uint32_t value)
    {
        if (entries.push({key, value}) < 0)
            out_of_memory();
    }
    // The fixed arrays: the entries, and the row starts as addresses into them.
    void finish(SParserEntryTable& table)
    {
        // One more start closes the last row, so n rows have n + 1 starts and row r ends at start
        // r + 1. Rows of 2, 0 and 3 entries give starts 0, 2, 2, 5.
        start_row();
        const std::uint32_t n = entries.nb_elem();
        if (!table.entries.allocate_zero(n) || !table.row_starts.allocate_zero(starts.nb_elem()))
            out_of_memory();
        for (std::uint32_t i = 0; i < n; ++i)
            table.entries[i] = entries[i];
        // Indexes become addresses only now, when the final entry array has its full size. The
        // starts are therefore tied to that one array and must travel with it.
        for (std::uint32_t i = 0; i < starts.nb_elem(); ++i)
            table.row_starts[i] = table.entries.data() + starts[i];
    }
};

std::uint32_t action_value(const SAction& action)
{
    // The k_reduce bit tells the two kinds apart: without it the value is the state to shift to,
    // with it the rest is the global index of the rule to reduce by.
    return action.is_shift() ? std::uint32_t(action.target)
                             : STableEntry::k_reduce | std::uint32_t(action.reduce_index());
}

bool is_error_terminal(const SAction& action)
{
    return action.has_terminal() && action.terminal()->type == Element::ETypeErrorTerminal;
}

// Writes one state's row: its actions in the given order, then exactly one closing entry, because
// find_actions leaves the last entry out of its search. A row with no actions stays completely
// empty. For a row of reductions only, say key 3 by rule 5, key 4 by rule 2 and key 7 by rule 5,
// the output is key 4 by rule 2, then k_any by rule 5.
void encode_action_row(const std::vector<SAction>& row, int state, bool keep_conflicts,
                       STableBuilder& out, IGenerationDump* dump)
{
    out.start_row();
    if (row.empty())
        return;
    bool shifts = false;
    bool conflicts = false;
    for (std::size_t i = 0; i < row.size(); ++i)
    {
        shifts |= row[i].is_shift();
        // Only neighbours are compared, so equal keys must arrive next to each other.
        if (keep_conflicts && i > 0 && row[i].key() == row[i - 1].key() &&
            row[i].has_terminal() == row[i - 1].has_terminal())
            conflicts = true;
    }
    // A row with a kept conflict may not fold reductions into a default. If token 5 could reduce
    // by rule 2 or 3 and rule 3 became the default, find_actions would find the entry for rule 2
    // and return it alone, losing the alternative.
    const bool only_reductions = !shifts && !conflicts;
    // The default is the rule of the row's last action, not the most frequent one.
    const int default_rule = only_reductions ? row.back().reduce_index() : -1;
    const SAction* default_action = nullptr;
    for (const SAction& action : row)
    {
        if (is_error_terminal(action))
        {
            // In a row with shifts, the first error-terminal action is written in its place and
            // repeated as the closing entry. Later ones, and those in rows without shifts, are
            // left out of the table and at most reported to the dump.
            if (shifts && !default_action)
            {
                default_action = &action;
                out.add(action.key(), action_value(action));
                continue;
            }
            if (dump && dump->should_dump(IGenerationDump::EKindErrorActions))
                dump->on_dropped_error_action(state, action.terminal()->error_code,
                                              action.occurrence.set->id, action.occurrence.rule,
                                              action.occurrence.position);
            continue;
        }
        // These reductions are covered by the k_any entry added after the loop.
        if (only_reductions && action.reduce_index() == default_rule)
            continue;
        out.add(action.key(), action_value(action));
    }
    if (only_reductions)
        out.add(STableEntry::k_any, STableEntry::k_reduce | std::uint32_t(default_rule));
    else if (default_action)
        out.add(default_action->key(), action_value(*default_action));
    else
        out.add(STableEntry::k_no_default, 0);
}

// Stores each rule's length and owning set's id under its global index.
struct RulesInfoLogger
{
    FixedStorageS<unsigned>& lengths;
    FixedStorageS<unsigned>& left_sides;

    void operator()(RuleSet& set)
    {
        for (std::uint32_t r = 0; r < set.rules.nb_elem(); ++r)
        {
            const int index = set.rules[r].index;
            // Lengths and left sides are filled by rule index, so an index outside the arrays must
            // stop the build before the writes below.
            if (index < 0 || std::uint32_t(index) >= lengths.nb_elem())
                throw ZubError(1003, "parser tables: a rule has no global index");
            lengths[std::uint32_t(index)] = set.rules[r].length();
            left_sides[std::uint32_t(index)] = unsigned(set.id);
        }
    }
};

} // namespace

// Makes the most frequent target the row's default and lists only the states that go elsewhere. On
// equal counts the target that reached the count first wins, because only a larger count replaces
// it. From 0 to 3, 2 to 5, 4 to 3 and 6 to 5, target 3 wins and the row is {2, 5}, {6, 5}, {k_any,
// 3}. The listed states keep the input order, so successors must ascend by state for find_goto's
// search.
void encode_goto_row(const std::vector<std::pair<int, int>>& successors,
                     std::vector<STableEntry>& row)
{
    row.clear();
    if (successors.empty())
        return;
    std::vector<std::pair<int, int>> counts; // target, count
    int best = -1;
    int best_count = 0;
    for (const auto& [from, to] : successors)
    {
        std::size_t k = 0;
        while (k < counts.size() && counts[k].first != to)
            ++k;
        if (k == counts.size())
            counts.emplace_back(to, 0);
        if (++counts[k].second > best_count)
        {
            best_count = counts[k].second;
            best = to;
        }
    }
    for (const auto& [from, to] : successors)
    {
        if (to != best)
            row.push_back({std::uint32_t(from), std::uint32_t(to)});
    }
    // Added even when every successor shares one target; the row is then this single entry.
    row.push_back({STableEntry::k_any, std::uint32_t(best)});
}

void SParserEntryTable::clear()
{
    entries.allocate(0);
    row_starts.allocate(0);
}

void SParserTables::clear()
{
    action_table.clear();
    goto_table.clear();
    rule_lengths.allocate(0);
    rule_left_sides.allocate(0);
    lexer_groups.allocate(0);
}

namespace
{

// Collects everything in a local table set and moves it to the caller's arrays at the end, so an
// error while building leaves those arrays as they were.
void build_tables(RuleSet* start, bool keep_conflicts, int mode, SParserEntryTable& goto_table,
                  SParserEntryTable& action_table, FixedStorageS<unsigned>& rule_lengths,
                  FixedStorageS<unsigned>& rule_left_sides, FixedStorageS<unsigned>& lexer_groups,
                  ITokenGroupProvider* provider, IGenerationDump* dump)
{
    Info info(keep_conflicts, mode);
    // The augmented start set S' -> start, rooted while the build runs.
    Zub::GC::Pointer augmented(new RuleSet());
    RuleSet* start_set = rule_set_of(augmented);
    // Set id 0 and rule index 0 belong to the augmented start. tables_are_sound relies on this
    // when it lets rule 0 have an empty goto row.
    start_set->id = 0;
    Rule start_rule;
    start_rule.index = 0;
    Element to_start = Element::reference(start, -1, 4);
    to_start.error_code = -1;
    to_start.token_code = -1;
    start_rule.append(to_start);
    start_set->append(start_rule);

    // The phases must run in this order. All code below reads what they leave in info: the state
    // and rule counts, actions, successors and records.
    info.analysis(start_set, dump);
    TableGenerator::State* initial = nullptr;
    info.automaton(start_set, initial, dump);
    info.actions_phase(dump);

    // The actions of each state, in order.
    std::vector<std::vector<SAction>> rows(std::size_t(info.state_count));
    // The iteration order becomes the row order, and both the conflict test and the look-ups
    // depend on it ascending by key within a state.
    for (auto it = info.actions.Begin(); !it.is_end(); ++it)
        rows[std::size_t(it->state)].push_back(*it);

    SParserTables built;
    if (provider)
    {
        if (!built.lexer_groups.allocate_zero(std::uint32_t(info.state_count)))
            out_of_memory();
        CombStorage<std::uint32_t> codes;
        for (std::size_t s = 0; s < rows.size(); ++s)
        {
            // A state without actions is not put to the provider and keeps group 0 from
            // allocate_zero.
            if (rows[s].empty())
                continue;
            codes.set_nb_elem(0);
            for (const SAction& action : rows[s])
            {
                const Element* terminal = action.terminal();
                // The push is part of the condition, so it runs only for token terminals; error
                // terminals and actions without a terminal add no code. A negative result means
                // the push failed.
                if (terminal && terminal->type == Element::ETypeToken &&
                    codes.push(std::uint32_t(std::int32_t(terminal->token_code))) < 0)
                    out_of_memory();
            }
            unsigned& slot = built.lexer_groups[std::uint32_t(s)];
            const int error = provider->get_state_for_terminals(codes, slot);
            // Results below 1000 do not stop the build, and the group in slot is kept.
            if (error >= 1000)
            {
                if (dump && dump->should_dump(IGenerationDump::EKindStates))
                    dump->on_lexer_group_failure(int(s), error);
                // The provider's pending description travels with the bare code.
                throw ZubError(error);
            }
        }
    }

    STableBuilder actions;
    for (std::size_t s = 0; s < rows.size(); ++s)
        encode_action_row(rows[s], int(s), keep_conflicts, actions, dump);
    actions.finish(built.action_table);

    // One list per record, indexed by set id, so that a rule's left side can serve directly as its
    // goto row number. Sets without successors still get a row, an empty one.
    std::vector<std::vector<std::pair<int, int>>> gotos(info.records.nb_elem());
    for (auto it = info.successors.Begin(); !it.is_end(); ++it)
        gotos[std::size_t(it->set->id)].emplace_back(it->from, it->to);
    STableBuilder goto_rows;
    std::vector<STableEntry> row;
    for (const auto& successors : gotos)
    {
        goto_rows.start_row();
        encode_goto_row(successors, row);
        for (const STableEntry& entry : row)
            goto_rows.add(entry.key, entry.value);
    }
    goto_rows.finish(built.goto_table);

    const std::uint32_t rules = std::uint32_t(info.rule_count);
    if (!built.rule_lengths.allocate_zero(rules) || !built.rule_left_sides.allocate_zero(rules))
        out_of_memory();
    RulesInfoLogger logger{built.rule_lengths, built.rule_left_sides};
    NullActor actor;
    VisitedRecord visited;
    // The walk starts at the augmented set. The order of visits does not matter, as the logger
    // places each rule by its index.
    start_set->recursive_visit(logger, actor, visited, false, true);

    // Entries and row starts move as a pair, because the starts are addresses into those entries.
    goto_table.entries.move_from(built.goto_table.entries);
    goto_table.row_starts.move_from(built.goto_table.row_starts);
    action_table.entries.move_from(built.action_table.entries);
    action_table.row_starts.move_from(built.action_table.row_starts);
    rule_lengths.move_from(built.rule_lengths);
    rule_left_sides.move_from(built.rule_left_sides);
    // Without a provider the caller's lexer groups are left untouched.
    if (provider)
        lexer_groups.move_from(built.lexer_groups);
}

} // namespace

void build_parser_tables(RuleSet* start, bool keep_conflicts, int mode,
                         SParserEntryTable& goto_table, SParserEntryTable& action_table,
                         FixedStorageS<unsigned>& rule_lengths,
                         FixedStorageS<unsigned>& rule_left_sides,
                         FixedStorageS<unsigned>& lexer_groups, ITokenGroupProvider* provider,
                         IGenerationDump* dump)
{
    // Only the standard allocation error is translated; a ZubError from the build, such as a
    // provider's code, passes through unchanged.
    try
    {
        build_tables(start, keep_conflicts, mode, goto_table, action_table, rule_lengths,
                     rule_left_sides, lexer_groups, provider, dump);
    }
    catch (const std::bad_alloc&)
    {
        // The containers of the generator throw the standard error; callers get the code.
        throw ZubError(1024);
    }
}

// ---- Table files ---------------------------------------------------------------------------

namespace
{

[[noreturn]] void bad_file()
{
    throw ZubError(1090);
}

// Reading: refuses a count whose values cannot fit in what the stream still holds.
void check_count(ZubBinarySerializer& context, std::uint64_t count, unsigned fixed_bytes)
{
    std::uint64_t remaining = 0;
    // A count from a failed read means nothing, so this test comes before its use.
    if (context.has_failed())
        bad_file();
    // A packed value takes at least one byte, an unpacked one its fixed size. Dividing the bytes
    // left avoids an overflow in count times size: with 100 bytes left and 4-byte values, 25
    // passes and 26 is refused.
    const std::uint64_t least = context.is_packed() ? 1 : fixed_bytes;
    if (context.get_remaining(remaining) && count > remaining / least)
        bad_file();
}

void exchange_values(ZubBinarySerializer& context, FixedStorageS<unsigned>& values)
{
    unsigned count = values.nb_elem();
    context.exchange(count);
    if (!context.is_writing())
    {
        // The check precedes the allocation, so a damaged count is refused before memory is
        // requested for it.
        check_count(context, count, 4);
        if (!values.allocate_zero(count))
            out_of_memory();
    }
    for (unsigned i = 0; i < count && !context.has_failed(); ++i)
        context.exchange(values[i]);
}

// Entries go first, since on reading the row starts are turned into addresses in the entry array,
// which must already be allocated. In the stream each start is a 64-bit offset, independent of
// where the entries lie in memory.
void exchange_table(ZubBinarySerializer& context, SParserEntryTable& table)
{
    unsigned count = table.entries.nb_elem();
    context.exchange(count);
    if (!context.is_writing())
    {
        check_count(context, count, 8);
        if (!table.entries.allocate_zero(count))
            out_of_memory();
    }
    for (unsigned i = 0; i < count && !context.has_failed(); ++i)
        context.exchange(table.entries[i].key).exchange(table.entries[i].value);

    unsigned starts = table.row_starts.nb_elem();
    context.exchange(starts);
    if (!context.is_writing())
    {
        check_count(context, starts, 8);
        if (!table.row_starts.allocate_zero(starts))
            out_of_memory();
    }
    for (unsigned i = 0; i < starts && !context.has_failed(); ++i)
    {
        long long offset = context.is_writing() ? (long long)table.row_offset(i) : 0;
        context.exchange(offset);
        if (context.is_writing())
            continue;
        // Kept in range here; the order and the ends are checked with the rest.
        if (offset < 0 || (unsigned long long)offset > count)
            bad_file();
        table.row_starts[i] = table.entries.data() + offset;
    }
}

// Row starts from 0, not decreasing, ending at the entry count.
bool rows_are_sound(const SParserEntryTable& table)
{
    const std::uint32_t starts = table.row_starts.nb_elem();
    // A table without any starts has no rows, so it may not hold entries either.
    if (starts == 0)
        return table.entries.nb_elem() == 0;
    if (table.row_offset(0) != 0 || table.row_offset(starts - 1) != table.entries.nb_elem())
        return false;
    for (std::uint32_t i = 1; i < starts; ++i)
    {
        // Equal neighbours pass, as they mark an empty row.
        if (table.row_offset(i) < table.row_offset(i - 1))
            return false;
    }
    return true;
}

bool row_is_empty(const SParserEntryTable& table, std::uint32_t row)
{
    // Reading row + 1 is valid for every row below row_count, since the closing start follows the
    // last row.
    return table.row_offset(row) == table.row_offset(row + 1);
}

// What the generalized parser indexes with stays inside the arrays.
bool tables_are_sound(const SParserTables& tables)
{
    const SParserEntryTable& actions = tables.action_table;
    const SParserEntryTable& gotos = tables.goto_table;
    // Comes first because the checks below compute row counts and row lengths from these starts.
    if (!rows_are_sound(actions) || !rows_are_sound(gotos))
        return false;
    const std::uint32_t states = actions.row_count();
    const std::uint32_t rules = tables.rule_lengths.nb_elem();
    if (tables.rule_left_sides.nb_elem() != rules)
        return false;
    if (tables.lexer_groups.nb_elem() != 0 && tables.lexer_groups.nb_elem() != states)
        return false;
    for (std::uint32_t r = 0; r < rules; ++r)
    {
        // A left side is used as a goto row number, and the row_is_empty call further down needs
        // it in range.
        if (tables.rule_left_sides[r] >= gotos.row_count())
            return false;
    }
    for (std::uint32_t i = 0; i < actions.entries.nb_elem(); ++i)
    {
        const std::uint32_t value = actions.entries[i].value;
        if (!(value & STableEntry::k_reduce))
        {
            // Closing k_no_default entries have value 0 and pass as state 0, which exists in any
            // table that has entries.
            if (value >= states)
                return false;
            continue;
        }
        const std::uint32_t rule = value & ~STableEntry::k_reduce;
        if (rule >= rules)
            return false;
        // After a reduction the parser needs a goto from the rule's left side, and an empty row
        // gives none. Rule 0 is exempt because no rule refers to the augmented set.
        if (rule != 0 && row_is_empty(gotos, tables.rule_left_sides[rule]))
            return false;
    }
    for (std::uint32_t i = 0; i < gotos.entries.nb_elem(); ++i)
    {
        const STableEntry& entry = gotos.entries[i];
        // k_any marks the default entry and is the only key that need not be a state number.
        if ((entry.key != STableEntry::k_any && entry.key >= states) || entry.value >= states)
            return false;
    }
    return true;
}

} // namespace

void serialize_parser_tables(SParserTables& tables, ZubBinarySerializer& context)
{
    // Written as 1; on reading it is overwritten by the stream's value, and anything above 1 is
    // refused before the tables are read.
    std::uint16_t version = 1;
    context.exchange(version);
    if (context.is_writing())
    {
        exchange_table(context, tables.action_table);
        exchange_table(context, tables.goto_table);
        exchange_values(context, tables.rule_lengths);
        exchange_values(context, tables.rule_left_sides);
        exchange_values(context, tables.lexer_groups);
        return;
    }
    try
    {
        if (context.has_failed() || version > 1)
            bad_file();
        exchange_table(context, tables.action_table);
        exchange_table(context, tables.goto_table);
        exchange_values(context, tables.rule_lengths);
        exchange_values(context, tables.rule_left_sides);
        exchange_values(context, tables.lexer_groups);
        // The failure test is needed too: the loops stop at a failed read and leave zeros behind,
        // which could pass as valid indexes.
        if (context.has_failed() || !tables_are_sound(tables))
            bad_file();
    }
    catch (...)
    {
        // Any error, including lack of memory, empties the whole set, so the caller does not see
        // partly read or unchecked tables.
        tables.clear();
        throw;
    }
}

bool parser_tables_equal(const SParserTables& a, const SParserTables& b)
{
    auto same_values = [](const FixedStorageS<unsigned>& x, const FixedStorageS<unsigned>& y)
    {
        if (x.nb_elem() != y.nb_elem())
            return false;
        for (std::uint32_t i = 0; i < x.nb_elem(); ++i)
        {
            if (x[i] != y[i])
                return false;
        }
        return true;
    };
    auto same_table = [](const SParserEntryTable& x, const SParserEntryTable& y)
    {
        // Sizes are compared first, so the loops below index both tables within range.
        if (x.row_starts.nb_elem() != y.row_starts.nb_elem() ||
            x.entries.nb_elem() != y.entries.nb_elem())
            return false;
        for (std::uint32_t i = 0; i < x.row_starts.nb_elem(); ++i)
        {
            // Offsets are compared because the stored starts are addresses, which differ between
            // two equal tables held in separate arrays.
            if (x.row_offset(i) != y.row_offset(i))
                return false;
        }
        for (std::uint32_t i = 0; i < x.entries.nb_elem(); ++i)
        {
            if (x.entries[i].key != y.entries[i].key || x.entries[i].value != y.entries[i].value)
                return false;
        }
        return true;
    };
    return same_table(a.action_table, b.action_table) && same_table(a.goto_table, b.goto_table) &&
           same_values(a.rule_lengths, b.rule_lengths) &&
           same_values(a.rule_left_sides, b.rule_left_sides) &&
           same_values(a.lexer_groups, b.lexer_groups);
}

} // namespace Zub::Compiler::LALR
