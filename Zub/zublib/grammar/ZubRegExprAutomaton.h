// Zub::Compiler::RegExpr::AFD: deterministic automata compiled from RegExpr trees whose
// alternatives end in accept markers: the generator (positions and followers, subset
// construction, accept resolution, minimisation over classes then states), the tables it
// writes (character classes in 256-entry pages, transitions in rows) and the longest-match
// matcher that runs them.
//
// Action word of a state (signed 32-bit): -1 not accepting; 0 or more accepting with the
// code in the bits other than 22 and 23, bit 22 (0x400000) a longest-match rollback point,
// bit 23 (0x800000) every token still reachable has this code; -2 or less not accepting
// but inside token -word - 2. Transition target: 0 or more the next state, -1 none, -2 or
// less an immediate accept of code -target - 2 consuming the character.
#pragma once

#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/grammar/ZubRegExprCharSetMap.h"
#include "Zub/zublib/grammar/ZubRegExprNode.h"

#include <cstdint>
#include <vector>

namespace Zub::Compiler::RegExpr::AFD
{
inline constexpr std::int32_t k_recorded_bit = 0x400000;
inline constexpr std::int32_t k_certain_bit = 0x800000;

// Optional observer of a generation; every callback defaults to nothing.
class AutomatonDump
{
public:
    virtual ~AutomatonDump() = default;
    // Kinds: 0 classes, 1 construction transitions, 2 final transitions, 3 accept conflicts,
    // 4 states.
    virtual bool wants_dump(int kind) const = 0;
    virtual void on_build_transition(std::int32_t, std::int32_t, bool, std::int32_t) {}
    virtual void on_final_transition(std::int32_t, std::int32_t, bool, std::int32_t) {}
    // action is -1 and inside_code the token when the word is -2 or less.
    virtual void on_state(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void on_accept_conflict(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    virtual void on_class_size(std::int32_t, std::uint64_t) {}
    virtual void on_class_member(std::int32_t, std::uint32_t) {}
};

// Code point to class: entries (pages of 256 class numbers) cover [base, end); below lo
// and above hi the default class (the number of classes). Class numbers are read as signed
// 16-bit values.
struct SCharSetsTable
{
    struct SMappingRange
    {
        std::uint32_t start;
        std::uint32_t length;
        std::uint16_t class_number;
    };
    std::vector<std::uint16_t> entries;
    // Per 256-code-point block from base to end, the offset of its page in entries (in
    // entries); empty for a flat table (entry index = code point - base).
    std::vector<std::int64_t> page_offsets;
    std::uint16_t default_class = 0;
    std::int32_t lo = -1;
    std::int32_t hi = 0;
    std::int32_t base = 0;
    std::int32_t end = 0;
    // For code points above end; the generator leaves it empty.
    std::vector<SMappingRange> ranges;
};

// Rows of columns + 1 values: one target per class (column columns - 1 is the default
// class, always -1), then the state's action word.
struct TransitionsTable
{
    std::int32_t columns = 0;
    std::vector<std::int32_t> entries;
};

struct AutomatonTables
{
    SCharSetsTable charsets;
    TransitionsTable transitions;
};

class TableGenerator
{
public:
    // Compiles `root` (token rules: expression then accept marker, joined by alternation)
    // for alphabet 1 to 4 into `tables`. Throws ZubError: 1023 for an accept code with bit
    // 22, 23 or 31 set (before anything is built), a character outside the alphabet's
    // universe, or more than 32767 classes; 1003 from the tree rewriting; 1128 for a kind
    // the position method cannot take; 1024 when memory runs out.
    static void generate_tables(const NodePtr& root, std::int32_t alphabet, AutomatonTables& tables,
                                AutomatonDump* dump = nullptr);
};

// Fills the class table from a finalised partition; class_map/keep (both null or both
// given, one entry per partition class) merge classes as the class pass decided.
void build_charsets_table(const CharSetMap& partition, const std::vector<std::int32_t>* class_map,
                          const std::vector<bool>* keep, AutomatonTables& tables, AutomatonDump* dump = nullptr);

// Writes or reads (as the context says) the tables, version 1: the version (signed 16-bit)
// and the class entries in the context's mode, everything after in packed mode (the mode is
// restored). Reading checks the tables before returning: a version above 1, a truncated
// stream, a count beyond the bytes left, or tables the matcher could index outside their
// arrays raise ZubError 1090 and leave `tables` empty.
void serialize_tables(AutomatonTables& tables, ZubBinarySerializer& context);
// The same for an automaton that may be absent: empty tables (what tables_empty tells) read
// back as such instead of being refused.
void serialize_optional_tables(AutomatonTables& tables, ZubBinarySerializer& context);
// Tables as default-constructed: no classes, no column, no state.
bool tables_empty(const AutomatonTables& tables);

bool tables_equal(const AutomatonTables& a, const AutomatonTables& b);
bool transitions_equal(const TransitionsTable& a, const TransitionsTable& b);

// A matcher over one table set, which must outlive it and must come from the generator.
struct Parser
{
    explicit Parser(const AutomatonTables& tables) : tables(&tables) {}
    const AutomatonTables* tables;
};

struct SMatchState
{
    std::int32_t state = 0;
    std::int32_t action = -1;
    std::int32_t recorded = -1;
    // Code units consumed since the recorded accept.
    std::uint64_t length = 0;
};

std::int32_t afd_class_of(const Parser& parser, std::uint32_t code_point);
// One transition on a character of `units` code units; true when matching stopped here.
bool afd_step(const Parser& parser, std::uint32_t code_point, std::uint32_t units, SMatchState& match);
// Runs from the cursor to end_byte (a byte position of the cursor's text) or until
// `budget` (counted down, shared by calls) reaches 0; true when matching stopped on a
// character. The cursor is left after the last character consumed.
bool afd_run(const Parser& parser, ZubDescStr::Iterator& cursor, std::uint32_t end_byte, std::int64_t& budget,
             SMatchState& match);
bool afd_can_step(const Parser& parser, std::int32_t state, std::uint32_t code_point);
std::int32_t afd_decode_action(std::int32_t action);
// The recorded code (bit 22 cleared) and the length since it.
std::int32_t afd_recorded_result(const SMatchState& match, std::uint64_t& length);
bool afd_is_certain(const SMatchState& match);
} // namespace Zub::Compiler::RegExpr::AFD
