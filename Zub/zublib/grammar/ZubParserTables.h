// Parser tables: the one build entry that compiles a grammar into LALR(1) or canonical LR(1)
// tables, their compact row encoding, the table file (version 1) and the tables' equality.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/grammar/ZubGrammarVocabulary.h"
#include "Zub/zublib/grammar/ZubRuleSet.h"

#include <cstdint>
#include <utility>
#include <vector>

class ZubBinarySerializer;

namespace Zub::Compiler::LALR
{

// One row entry: a 32-bit key and value.
//
// Action rows (one per state): key = terminal key (type * 65536 + code sign-extended; 0 for
// an action without terminal); value = target state of a shift (bit 31 clear) or
// 0x80000000 | global rule index of a reduction (rule 0 accepts). Goto rows (one per rule-set
// id): key = source state, value = target state. The last entry of a non-empty row is its
// default: {0xFFFFFFFF, reduction} or {0xFFFFFFFF, goto target} for every key not listed, the
// state's first error-terminal action (also listed), or {0x0001FFFF, 0} for none. Entries
// before the default ascend by unsigned key.
struct STableEntry
{
    std::uint32_t key = 0;
    std::uint32_t value = 0;

    static constexpr std::uint32_t k_any = 0xFFFFFFFFu;
    static constexpr std::uint32_t k_no_default = 0x0001FFFFu;
    static constexpr std::uint32_t k_reduce = 0x80000000u;

    struct Order
    {
        int operator()(const STableEntry& a, const STableEntry& b) const
        {
            return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
        }
    };
};

// Rows of entries: row i is [row_starts[i], row_starts[i + 1]); row_starts has rows + 1
// elements pointing into entries (the last one past the last entry).
struct SParserEntryTable
{
    FixedStorageS<STableEntry> entries;
    FixedStorageS<STableEntry*> row_starts;

    std::uint32_t row_count() const
    {
        return row_starts.nb_elem() == 0 ? 0 : row_starts.nb_elem() - 1;
    }
    // Entry index of row start i.
    std::uint64_t row_offset(std::uint32_t i) const
    {
        return std::uint64_t(row_starts[i] - entries.data());
    }
    void clear();
};

// The five outputs of a build, kept together in this order by their owner.
struct SParserTables
{
    SParserEntryTable action_table;         // one row per state
    SParserEntryTable goto_table;           // one row per rule-set id 0..highest
    FixedStorageS<unsigned> rule_lengths;    // by global rule index
    FixedStorageS<unsigned> rule_left_sides; // by global rule index: the owning set's id
    FixedStorageS<unsigned> lexer_groups;    // by state, from the token-group provider

    void clear();
};

// Finds the lexer token group of a parser state from the token codes it expects.
class ITokenGroupProvider
{
public:
    // `codes`: the token codes (type 0, sign-extended) of one state's actions, in action
    // order. Writes the state's group into `slot` and returns 0, or returns a code of 1000 or
    // more (with its pending description) to stop the build.
    virtual int get_state_for_terminals(const IArrayConst<std::uint32_t>& codes,
                                        unsigned& slot) = 0;

protected:
    ITokenGroupProvider() = default;
    ITokenGroupProvider(const ITokenGroupProvider&) = default;
    ITokenGroupProvider& operator=(const ITokenGroupProvider&) = default;
    virtual ~ITokenGroupProvider() = default;
};

// Compiles the grammar reachable from `start` into parser tables. Every reachable set must
// carry a distinct id of at least 1 and every rule a distinct global index of at least 1
// (number_rule_sets does both). `mode`: 0 LALR(1), 1 canonical LR(1), other values
// core-merged states without propagation; `keep_conflicts` keeps both actions of an
// undecided conflict (generalized parsing). The lexer groups are filled only with a
// provider. Runs on the thread whose heap owns the grammar.
// Failure: 1024 on exhausted memory, the provider's code (1000 or more) when it fails, 1003
// for a grammar without distinct ids; the outputs then keep what they held.
void build_parser_tables(RuleSet* start, bool keep_conflicts, int mode,
                         SParserEntryTable& goto_table, SParserEntryTable& action_table,
                         FixedStorageS<unsigned>& rule_lengths,
                         FixedStorageS<unsigned>& rule_left_sides,
                         FixedStorageS<unsigned>& lexer_groups, ITokenGroupProvider* provider,
                         IGenerationDump* dump);

// Writes or reads the tables (version 1), by the context's direction; fixed fields are
// big-endian. Reading checks everything the parser indexes with before returning: a newer
// version, a short or inconsistent file raises ZubError 1090 and leaves `tables` empty;
// exhausted memory raises 1024.
void serialize_parser_tables(SParserTables& tables, ZubBinarySerializer& context);

// The goto row of one non-terminal from its successors (source state, target state) in
// source order: {source, target} for each source that does not lead to the default, then
// {0xFFFFFFFF, default}; the default is the most common target, on a tie the one that
// reached that count first. Empty without successors.
void encode_goto_row(const std::vector<std::pair<int, int>>& successors,
                     std::vector<STableEntry>& row);

// Same row offsets, entries and arrays.
bool parser_tables_equal(const SParserTables& a, const SParserTables& b);

} // namespace Zub::Compiler::LALR
