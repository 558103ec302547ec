// Building, reading and writing parser tables in the tests, and the rows as plain pairs.
#pragma once

#include "Zub/zublib/grammar/ZubParserTables.h"
#include "Zub/zublib/grammar/ZubTableGenerator.h"

#include "GrammarTestSupport.h"

#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace parser_test
{

using Entries = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Entries keep the order they have in the table. A row runs from its own start pointer up to the
// start of the next, so reading the last row needs one more start after it.
inline Entries row_of(const Zub::Compiler::LALR::SParserEntryTable& table, std::uint32_t row)
{
    Entries out;
    // A row number past the end gives an empty list, the same result as a row without entries, and
    // row + 1 is never used as an index for it.
    if (row >= table.row_count())
        return out;
    for (const auto* entry = table.row_starts[row]; entry != table.row_starts[row + 1]; ++entry)
        out.emplace_back(entry->key, entry->value);
    return out;
}

// The result is a copy, so it stays valid when the array is rebuilt or destroyed.
inline std::vector<unsigned> values(const FixedStorageS<unsigned>& array)
{
    return std::vector<unsigned>(array.data(), array.data() + array.nb_elem());
}

inline void build(const grammar_test::Grammar& grammar, Zub::Compiler::LALR::SParserTables& out,
                  bool keep_conflicts, int mode,
                  Zub::Compiler::LALR::ITokenGroupProvider* provider = nullptr,
                  Zub::Compiler::IGenerationDump* dump = nullptr)
{
    Zub::Compiler::LALR::build_parser_tables(grammar.start(), keep_conflicts, mode,
                                             out.goto_table, out.action_table, out.rule_lengths,
                                             out.rule_left_sides, out.lexer_groups, provider,
                                             dump);
}

// The generator's phases run on a grammar, with the augmented start set they need.
struct SGenerated
{
    // Declared before info, so it is built first and destroyed last: the phases are handed a raw
    // pointer to this set.
    Zub::GC::Pointer augmented = Zub::Compiler::new_rule_set();
    Zub::Compiler::LALR::TableGenerator::STablesBuildInfo info;

    // The phases run in a fixed order on the one info object: analysis, then automaton, then
    // actions, with no dump for any of them.
    SGenerated(const grammar_test::Grammar& grammar, bool keep_conflicts, int mode)
        : info(keep_conflicts, mode)
    {
        using namespace Zub::Compiler;
        RuleSet* start = rule_set_of(augmented);
        start->id = 0;
        Rule rule;
        rule.index = 0;
        // Set 0 gets a single rule, index 0, whose one element refers to the grammar's own start
        // set.
        rule.append(Element::reference(grammar.start(), -1, 4));
        start->append(rule);
        info.analysis(start, nullptr);
        LALR::TableGenerator::State* initial = nullptr;
        info.automaton(start, initial, nullptr);
        info.actions_phase(nullptr);
    }
};

// The token codes of each state's actions in action order (mode 0, conflicts decided).
inline std::vector<std::vector<std::uint32_t>> state_token_codes(
    const grammar_test::Grammar& grammar)
{
    using namespace Zub::Compiler;
    SGenerated generated(grammar, false, 0);
    // Sized by the state count the finished phases left in info; a state without token actions
    // keeps an empty list, so indexes still equal state numbers.
    std::vector<std::vector<std::uint32_t>> codes(std::size_t(generated.info.state_count));
    for (auto it = generated.info.actions.Begin(); !it.is_end(); ++it)
    {
        // Actions with no terminal, or with one that is not a token, are skipped: token 5, a
        // non-token, then token 7 in one state give {5, 7}.
        const Element* terminal = it->terminal();
        if (terminal && terminal->type == Element::ETypeToken)
            codes[std::size_t(it->state)].push_back(std::uint32_t(terminal->token_code));
    }
    return codes;
}

// The bytes `serialize (object, context)` writes in the integer mode `packed`.
template <class T, class Serialize>
std::vector<std::uint8_t> serialized_bytes(T& object, bool packed, Serialize serialize)
{
    ZubByteStream stream;
    ZubBinarySerializer context;
    context.start(&stream, true);
    context.set_packed(packed);
    serialize(object, context);
    std::uint64_t length = 0;
    stream.get_length(length);
    std::vector<std::uint8_t> bytes(length);
    // An empty vector's data() may be null, so nothing is read for length 0.
    if (length)
        stream.read(0, bytes.data(), length);
    return bytes;
}

// 0, or the code of the ZubError that reading the bytes into `object` raised.
template <class T, class Serialize>
int read_serialized(const std::vector<std::uint8_t>& bytes, bool packed, T& object, Serialize serialize)
{
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubBinarySerializer context;
    context.start(&stream, false);
    context.set_packed(packed);
    // Only ZubError becomes a return value; other exceptions reach the caller. Nothing here resets
    // the object after a failure.
    try
    {
        serialize(object, context);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    return 0;
}

// The tables are not const because the same serialize function also fills them in read.
inline std::vector<std::uint8_t> write(Zub::Compiler::LALR::SParserTables& tables, bool packed)
{
    return serialized_bytes(tables, packed, Zub::Compiler::LALR::serialize_parser_tables);
}

// 0, or the code of the ZubError reading raised.
inline int read(const std::vector<std::uint8_t>& bytes, bool packed,
                Zub::Compiler::LALR::SParserTables& tables)
{
    // The mode comes from the caller, so a round trip passes the same packed value to write and
    // read.
    return read_serialized(bytes, packed, tables, Zub::Compiler::LALR::serialize_parser_tables);
}

} // namespace parser_test
