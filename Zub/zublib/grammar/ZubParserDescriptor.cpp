/*
 * Answers LR table look-ups over a borrowed view. describe fills the view with pointers and counts
 * from a table set and copies no entries, and both look-ups then take the same path: list_of cuts
 * out one row, and first_not_below finds the first candidate in it. The last entry of a row is
 * held back from that search as the row's default slot, so the entries before it must ascend by
 * key.
 */
#include "Zub/zublib/grammar/ZubParserDescriptor.h"

namespace Zub::Compiler::LALR
{

namespace
{

// The action list of state `index`, or with `gotos` the goto list of non-terminal `index`;
// a list ends where the next one starts or at the end of all entries; none past the last.
SActionRun list_of(const SParserInitialization::SDescriptor& tables, bool gotos,
                   std::uint32_t index)
{
    const STableEntry* const* starts = gotos ? tables.nonterminal_gotos : tables.state_actions;
    const std::uint32_t rows = gotos ? tables.nonterminal_count : tables.state_count;
    const STableEntry* end =
        gotos ? tables.gotos + tables.goto_count : tables.actions + tables.action_count;
    SActionRun list;
    if (index >= rows)
        return list;
    const STableEntry* first = starts[index];
    // The last row ends at the end of all entries, so starts[rows] is not read here. An empty row
    // has first equal to last and gives count 0.
    const STableEntry* last = index + 1 < rows ? starts[index + 1] : end;
    if (first && last > first)
        list = {first, std::uint32_t(last - first)};
    return list;
}

// The first of the `n` entries at `first` whose key is not below `key`, by halves past 9
// entries; n when every key is below.
std::uint32_t first_not_below(const STableEntry* first, std::uint32_t n, std::uint32_t key)
{
    if (n > 9)
    {
        std::uint32_t low = 0;
        std::uint32_t high = n;
        while (low < high)
        {
            const std::uint32_t middle = low + (high - low) / 2;
            // An equal key moves high, not low, so the search lands on the first of several equal
            // keys. With keys 1 3 5 5 5 7 8 9 11 12 and key 5, middle is 5, 2, then 1, and the
            // result is 2.
            if (first[middle].key < key)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }
    std::uint32_t i = 0;
    while (i < n && first[i].key < key)
        ++i;
    return i;
}

} // namespace

SParserInitialization::SDescriptor SParserInitialization::describe(const SParserTables& tables)
{
    SDescriptor view;
    const SParserEntryTable& actions = tables.action_table;
    const SParserEntryTable& gotos = tables.goto_table;
    view.actions = actions.entries.data();
    view.action_count = actions.entries.nb_elem();
    view.state_actions = actions.row_starts.data();
    view.state_count = actions.row_count();
    view.gotos = gotos.entries.data();
    view.goto_count = gotos.entries.nb_elem();
    view.nonterminal_gotos = gotos.row_starts.data();
    view.nonterminal_count = gotos.row_count();
    view.rule_lengths = tables.rule_lengths.data();
    view.rule_length_count = tables.rule_lengths.nb_elem();
    view.rule_left_sides = tables.rule_left_sides.data();
    view.rule_left_side_count = tables.rule_left_sides.nb_elem();
    view.extra = tables.lexer_groups.data();
    view.extra_count = tables.lexer_groups.nb_elem();
    return view;
}

SActionRun find_actions(const SParserInitialization::SDescriptor& tables, std::uint32_t state,
                        std::uint32_t token)
{
    SActionRun run;
    const SActionRun list = list_of(tables, false, state);
    if (list.count == 0)
        return run;
    const STableEntry* first = list.first;
    const std::uint32_t searched = list.count - 1;
    std::uint32_t at = first_not_below(first, searched, token);
    if (at < searched && first[at].key == token)
    {
        run.first = first + at;
        // Several actions for one token stand next to each other, so the run is counted forward
        // from the first. It stops before the last entry even if that has the same key.
        while (at < searched && first[at].key == token)
        {
            ++run.count;
            ++at;
        }
        return run;
    }
    if (first[searched].key == STableEntry::k_any)
    {
        run.first = first + searched;
        run.count = 1;
    }
    return run;
}

bool find_goto(const SParserInitialization::SDescriptor& tables, std::uint32_t nonterminal,
               std::uint32_t state, std::uint32_t& target)
{
    const SActionRun list = list_of(tables, true, nonterminal);
    if (list.count == 0)
        return false;
    const std::uint32_t searched = list.count - 1;
    const std::uint32_t at = first_not_below(list.first, searched, state);
    // The last entry's key is not tested: a state without an entry of its own gets the default
    // target. In the row {2 to 7}, {k_any to 4}, state 2 gives 7 and state 1 gives 4.
    target = list.first[at < searched && list.first[at].key == state ? at : searched].value;
    return true;
}

} // namespace Zub::Compiler::LALR
