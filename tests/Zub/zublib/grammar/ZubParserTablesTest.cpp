// Parser tables: the automaton in its three modes, conflict decisions, row encoding, gotos,
// the token-group provider, table files and the same tables in every process.
#include "Zub/zublib/grammar/ZubParserTables.h"

#include "GrammarTestSupport.h"
#include "ProbeProcess.h"
#include "ParserTablesTestSupport.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Zub::Compiler;
using namespace Zub::Compiler::LALR;
using grammar_test::make_grammar;
using grammar_test::RecordingDump;
using parser_test::Entries;
using parser_test::row_of;

// An action value is either a state to shift to or this flag combined with a rule index. Rule 0 is
// the added start rule, so the flag alone means acceptance.
constexpr std::uint32_t R = STableEntry::k_reduce;
// As the key of a row's last entry, this makes the entry apply to every terminal not listed before
// it.
constexpr std::uint32_t kAny = STableEntry::k_any;
// This key closes a row that has no default action; the value beside it is 0 and must not be read
// as a shift to state 0.
constexpr std::uint32_t kNone = STableEntry::k_no_default;

TEST(ParserTables, SingleTokenGrammar)
{
    // The three states are the start, the one after a and the one after S. The two target states
    // are read from the tables, so the test does not depend on how they are numbered.
    const auto grammar = make_grammar("S: a");
    SParserTables tables;
    parser_test::build(grammar, tables, false, 0);
    ASSERT_EQ(tables.action_table.row_count(), 3u);
    const Entries initial = row_of(tables.action_table, 0);
    ASSERT_EQ(initial.size(), 2u);
    EXPECT_EQ(initial[0].first, 1u);
    const std::uint32_t after_a = initial[0].second;
    EXPECT_EQ(initial[1], (std::pair<std::uint32_t, std::uint32_t>{kNone, 0}));
    EXPECT_EQ(row_of(tables.action_table, after_a), (Entries{{kAny, R | 1}}));
    // Goto rows belong to symbol sets, not to states. Set 0 is the added start symbol, which no
    // state ever moves over, so its row is empty.
    ASSERT_EQ(tables.goto_table.row_count(), 2u);
    EXPECT_TRUE(row_of(tables.goto_table, 0).empty());
    const Entries s_gotos = row_of(tables.goto_table, 1);
    ASSERT_EQ(s_gotos.size(), 1u);
    EXPECT_EQ(s_gotos[0].first, kAny);
    EXPECT_EQ(row_of(tables.action_table, s_gotos[0].second), (Entries{{kAny, R}}))
        << "acceptance on any terminal";
    // Rule 0 derives S and rule 1 derives a, so both have length 1; their left sides are set 0 and
    // set 1.
    EXPECT_EQ(parser_test::values(tables.rule_lengths), (std::vector<unsigned>{1, 1}));
    EXPECT_EQ(parser_test::values(tables.rule_left_sides), (std::vector<unsigned>{0, 1}));
    // The rows hold 2, 1 and 1 entries, 4 in all, and the extra fourth row start lets the length
    // of the last row be found like the others.
    EXPECT_EQ(tables.action_table.row_starts[3], tables.action_table.entries.data() + 4)
        << "the last row start points one past the last entry";
}

TEST(ParserTables, EmptyRuleReducesOnEndOfInput)
{
    const auto grammar = make_grammar("S: ");
    SParserTables tables;
    RecordingDump dump({4});
    parser_test::build(grammar, tables, false, 0, nullptr, &dump);
    // End of input is the only look-ahead, yet a state with a single reduction and nothing else is
    // stored as just a default entry.
    EXPECT_EQ(row_of(tables.action_table, 0), (Entries{{kAny, R | 1}}));
    EXPECT_EQ(tables.action_table.row_count(), 2u);
}

TEST(ParserTables, ClassicMergeInTheThreeModes)
{
    // After "a e" and "b e" the parser is in states with the same two items. Merged, they allow E
    // and F on both a and b, which gives 13 states and two conflicts; kept apart as in mode 1,
    // they give 14 states and none.
    const auto grammar = make_grammar("S: a E a | b E b | a F b | b F a; E: e; F: e");
    struct Case
    {
        int mode;
        std::uint32_t states;
        std::size_t conflicts;
    };
    for (const Case& c : {Case{0, 13, 2}, Case{1, 14, 0}, Case{2, 13, 2}})
    {
        SCOPED_TRACE(c.mode);
        SParserTables tables;
        RecordingDump dump({3, 4});
        parser_test::build(grammar, tables, false, c.mode, nullptr, &dump);
        EXPECT_EQ(tables.action_table.row_count(), c.states);
        const auto conflicts = dump.lines_of("conflict ");
        EXPECT_EQ(conflicts.size(), c.conflicts);
        // rfind with position 0 can match only at the start of the line, so this is a prefix
        // check.
        for (const std::string& line : conflicts)
            EXPECT_EQ(line.rfind("conflict 0 ", 0), 0u) << line;
        if (c.mode != 0)
            continue;
        // The merged state holds E -> e . and F -> e . each with both a and b.
        std::set<std::string> terminals;
        for (const std::string& line : dump.lines_of("item_look_ahead "))
        {
            // The prefix "item_look_ahead " is 16 characters long; six numbers follow it, of which
            // the set id and the terminal code are used.
            std::istringstream in(line.substr(16));
            int state, id, rule, position, type, code;
            in >> state >> id >> rule >> position >> type >> code;
            // State and position are not looked at, and the set swallows repeats, so what remains
            // is each look-ahead E or F has anywhere.
            if (id == grammar.id("E") || id == grammar.id("F"))
                terminals.insert(std::to_string(id) + ":" + std::to_string(code));
        }
        const std::string e = std::to_string(grammar.id("E"));
        const std::string f = std::to_string(grammar.id("F"));
        // Letters are coded by their place in the alphabet, so 1 is a and 2 is b.
        EXPECT_EQ(terminals, (std::set<std::string>{e + ":1", e + ":2", f + ":1", f + ":2"}));
    }
}

// The first row that has an entry with `key` before its default.
Entries row_with_key(const SParserTables& tables, std::uint32_t key)
{
    // The loop stops one entry short of the row's end, because the last entry is the default or
    // the closing one. A state that only reduces by one rule has nothing before its default and is
    // never returned.
    for (std::uint32_t s = 0; s < tables.action_table.row_count(); ++s)
    {
        const Entries row = row_of(tables.action_table, s);
        for (std::size_t i = 0; i + 1 < row.size(); ++i)
        {
            if (row[i].first == key)
                return row;
        }
    }
    return {};
}

// The row of the state reached by shifting `codes` from state 0.
Entries row_after(const SParserTables& tables, const std::vector<std::uint32_t>& codes)
{
    // Only shifts are followed, so `codes` must be a prefix the parser can read without reducing
    // in between. For {1, 2} the walk takes the shift on a from state 0, then the shift on b from
    // the state reached.
    std::uint32_t state = 0;
    for (std::uint32_t code : codes)
    {
        bool found = false;
        for (const auto& [key, value] : row_of(tables.action_table, state))
        {
            if (key == code && !(value & R))
            {
                state = value;
                found = true;
                break;
            }
        }
        // An empty row stands for a path that does not exist; the callers compare against
        // non-empty rows, so a wrong path fails there.
        if (!found)
            return {};
    }
    return row_of(tables.action_table, state);
}

TEST(ParserTables, ConflictDecisions)
{
    // i = if (9), c = condition (3), e = else (5), s = another statement (19).
    {
        // Association 1 or 2 on the else keeps the shift silently, 0 reports it.
        for (const char* text : {"T: i c T | i c T e#1 T | s", "T: i c T | i c T e#2 T | s",
                                 "T: i c T | i c T e T | s"})
        {
            SCOPED_TRACE(text);
            // After "i c T" an else can be shifted or can end the inner statement. The shift wins
            // in all three texts; the mark after # only decides whether the conflict is reported.
            const auto grammar = make_grammar(text);
            SParserTables tables;
            RecordingDump dump({4});
            parser_test::build(grammar, tables, false, 0, nullptr, &dump);
            const Entries row = row_with_key(tables, 5);
            ASSERT_FALSE(row.empty());
            bool shift_on_else = false;
            for (const auto& [key, value] : row)
                shift_on_else |= key == 5 && !(value & R);
            EXPECT_TRUE(shift_on_else);
            // The two texts with an association contain a #, so the expected number of reports
            // follows from the text itself.
            const bool silent = std::string(text).find('#') != std::string::npos;
            EXPECT_EQ(dump.lines_of("conflict ").size(), silent ? 0u : 1u);
        }
    }
    {
        // A look-ahead occurrence of higher priority than the shifted one: the reduction wins.
        const auto grammar = make_grammar("S: A x/5 | a x; A: a");
        // After a, the parser could shift the x of the second alternative or reduce A on the x of
        // the first one, which carries priority 5. The shift disappears completely, and the row
        // shrinks to a single default reduction.
        SParserTables tables;
        RecordingDump dump({4});
        parser_test::build(grammar, tables, false, 0, nullptr, &dump);
        const Entries row = row_after(tables, {1});
        EXPECT_EQ(row, (Entries{{kAny, R | std::uint32_t(grammar["A"]->rules[0].index)}}));
        EXPECT_TRUE(dump.lines_of("conflict ").empty()) << "row 6 is silent";
    }
    {
        // Two complete items, equal rule priorities: the longer rule wins (reported).
        const auto grammar = make_grammar("S: a A x | B x; A: b; B: a b");
        // After "a b" both A: b and B: a b are complete with x as look-ahead. Their lengths are 1
        // and 2, so B wins and the reduction to A leaves no entry.
        SParserTables tables;
        RecordingDump dump({4});
        parser_test::build(grammar, tables, false, 0, nullptr, &dump);
        const Entries row = row_after(tables, {1, 2});
        EXPECT_EQ(row, (Entries{{kAny, R | std::uint32_t(grammar["B"]->rules[0].index)}}));
        EXPECT_EQ(dump.lines_of("conflict ").size(), 1u);
    }
    {
        // A higher rule priority wins over length.
        const auto grammar = make_grammar("S: a A x | B x; A: b =3; B: a b");
        // The grammar is the previous one except for "=3", which gives the rule of A a higher
        // priority. It now beats B although it is one symbol shorter.
        SParserTables tables;
        parser_test::build(grammar, tables, false, 0);
        EXPECT_EQ(row_after(tables, {1, 2}),
                  (Entries{{kAny, R | std::uint32_t(grammar["A"]->rules[0].index)}}));
    }
    {
        // Keep conflicts: both actions stay under the else key, shift first; one report.
        const auto grammar = make_grammar("T: i c T | i c T e T | s");
        // The third argument of the build turns on keeping conflicts. The grammar is the one
        // without association from above, where normally just the shift would remain.
        SParserTables tables;
        RecordingDump dump({4});
        parser_test::build(grammar, tables, true, 0, nullptr, &dump);
        const Entries row = row_with_key(tables, 5);
        // The values are collected in row order, because entries with equal keys are told apart
        // only by their position.
        std::vector<std::uint32_t> on_else;
        for (const auto& [key, value] : row)
        {
            if (key == 5)
                on_else.push_back(value);
        }
        ASSERT_EQ(on_else.size(), 2u);
        EXPECT_FALSE(on_else[0] & R) << "shift first";
        EXPECT_EQ(on_else[1], R | std::uint32_t(grammar["T"]->rules[0].index));
        // The row contains a shift, so its reduction is not turned into a default and the row
        // closes without one.
        EXPECT_EQ(row.back(), (std::pair<std::uint32_t, std::uint32_t>{kNone, 0}));
        EXPECT_EQ(dump.lines_of("conflict ").size(), 1u);
    }
}

TEST(ParserTables, RowEncoding)
{
    {
        // Only reductions: the default is the rule of the last action in key order.
        const auto grammar = make_grammar("S: A a | B b; A: c; B: c");
        // After c, A is reduced on a (key 1) and B on b (key 2). B has the last key and becomes
        // the default, so only the entry for A stays explicit.
        SParserTables tables;
        parser_test::build(grammar, tables, false, 0);
        const std::uint32_t a = std::uint32_t(grammar["A"]->rules[0].index);
        const std::uint32_t b = std::uint32_t(grammar["B"]->rules[0].index);
        EXPECT_EQ(row_after(tables, {3}), (Entries{{1, R | a}, {kAny, R | b}}));
        // State 0 has a shift on c, so it gets the closing entry instead of a default.
        EXPECT_EQ(row_of(tables.action_table, 0).back(),
                  (std::pair<std::uint32_t, std::uint32_t>{kNone, 0}));
    }
    {
        // Shifts and two error terminals: the first is the default, the second dropped.
        const auto grammar = make_grammar("S: err1 x | err2 y | a");
        // State 0 can shift a, err1 and err2. Error terminals have keys from 0x00010001 upwards,
        // so they sort behind all ordinary tokens.
        SParserTables tables;
        RecordingDump dump({6});
        parser_test::build(grammar, tables, false, 0, nullptr, &dump);
        const Entries row = row_of(tables.action_table, 0);
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[0].first, 1u);
        EXPECT_EQ(row[1].first, 0x00010001u);
        // The last entry keeps the key of the error terminal rather than the any-terminal key; its
        // value is the same shift as in the entry before it.
        EXPECT_EQ(row[2], row[1]) << "the default repeats the first error-terminal action";
        // The last entry is excluded from the order check, since it equals its neighbour and would
        // fail a strict comparison.
        for (std::size_t i = 1; i + 1 < row.size(); ++i)
            EXPECT_LT(row[i - 1].first, row[i].first) << "ascending before the default";
        const auto dropped = dump.lines_of("dropped_error_action ");
        ASSERT_EQ(dropped.size(), 1u);
        // The line names state 0 and error terminal 2, so err1 is the one that was kept.
        EXPECT_EQ(dropped[0].rfind("dropped_error_action 0 2 ", 0), 0u) << dropped[0];
    }
    {
        // Without shifts every error-terminal action is dropped.
        const auto grammar = make_grammar("S: A err1 | A err2 x; A: a");
        // After a, the rule of A is reduced on err1 and on err2. Both entries go, but their rule
        // is still the row's default, so the reduction itself is not lost.
        SParserTables tables;
        RecordingDump dump({6});
        parser_test::build(grammar, tables, false, 0, nullptr, &dump);
        EXPECT_EQ(row_after(tables, {1}),
                  (Entries{{kAny, R | std::uint32_t(grammar["A"]->rules[0].index)}}));
        // Both reductions after a, and err2 beside the shifts after A.
        EXPECT_EQ(dump.lines_of("dropped_error_action ").size(), 3u);
    }
}

TEST(ParserTables, GotoRowsKeepTheMostCommonTargetAsDefault)
{
    struct Case
    {
        std::vector<std::pair<int, int>> successors;
        std::vector<STableEntry> row;
    };
    // In the first two cases 5 and 7 are reached twice each and 5 becomes the default, even where
    // 7 is listed first, so being seen first does not decide a tie. A single successor needs only
    // the default entry, and no successors give an empty row.
    const Case cases[] = {
        {{{1, 5}, {2, 7}, {3, 5}, {4, 7}}, {{2, 7}, {4, 7}, {kAny, 5}}},
        {{{1, 7}, {2, 5}, {3, 5}, {4, 7}}, {{1, 7}, {4, 7}, {kAny, 5}}},
        {{{3, 9}}, {{kAny, 9}}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<STableEntry> row;
        encode_goto_row(c.successors, row);
        ASSERT_EQ(row.size(), c.row.size());
        for (std::size_t i = 0; i < row.size(); ++i)
        {
            EXPECT_EQ(row[i].key, c.row[i].key);
            EXPECT_EQ(row[i].value, c.row[i].value);
        }
    }
}

// Answers each state with a group number from a counter and records what it was given.
struct FakeProvider : ITokenGroupProvider
{
    // The codes are recorded before the failure check, so a failing call is in `calls` too. Slots
    // start at 101 and rise by one per call, which shows afterwards which call served which state.
    int get_state_for_terminals(const IArrayConst<std::uint32_t>& codes, unsigned& slot) override
    {
        std::vector<std::uint32_t> list;
        for (std::uint32_t i = 0; i < codes.nb_elem(); ++i)
            list.push_back(codes[i]);
        calls.push_back(list);
        // Calls are counted from 1, so the initial `fail_at` of 0 never matches.
        if (fail_at == int(calls.size()))
        {
            // The error object is created but not thrown: the return value reports the failure,
            // and the message is picked up later from the thread's error description.
            ZubError(1088, "no token group for the state");
            return 1088;
        }
        slot = 100 + unsigned(calls.size());
        return 0;
    }
    std::vector<std::vector<std::uint32_t>> calls;
    int fail_at = 0;
};

TEST(ParserTables, TokenGroupProvider)
{
    const auto grammar = make_grammar("S: a S b | err2 | c");
    SParserTables tables;
    FakeProvider provider;
    parser_test::build(grammar, tables, false, 0, &provider);
    ASSERT_EQ(tables.lexer_groups.nb_elem(), tables.action_table.row_count());
    // The expected codes are worked out from the grammar separately, so the provider's input is
    // not compared with the tables it helped to fill.
    const auto expected_codes = parser_test::state_token_codes(grammar);
    // `call` counts only states with a non-empty row. An empty row gets group 0 and no provider
    // call, so it must not advance the counter.
    std::size_t call = 0;
    for (std::uint32_t s = 0; s < tables.action_table.row_count(); ++s)
    {
        SCOPED_TRACE(s);
        const Entries row = row_of(tables.action_table, s);
        if (row.empty())
        {
            EXPECT_EQ(tables.lexer_groups[s], 0u);
            continue;
        }
        ASSERT_LT(call, provider.calls.size());
        EXPECT_EQ(tables.lexer_groups[s], 101u + call);
        // The state's own token codes in action order, error terminals left out.
        EXPECT_EQ(provider.calls[call], expected_codes[s]);
        ++call;
    }
    // The provider must not have been asked more often than there are non-empty rows.
    EXPECT_EQ(call, provider.calls.size());

    // A failure stops the build with the provider's code and description; outputs stay.
    SParserTables before;
    // A fresh provider restarts the slots at 101, so `before` ends up equal to `tables` and can be
    // compared with it after the failed build.
    FakeProvider again;
    parser_test::build(grammar, before, false, 0, &again);
    FakeProvider failing;
    // Failing on the second call means one state has already been given its group, so partial
    // results exist when the build stops.
    failing.fail_at = 2;
    try
    {
        // The output tables are passed goto first and action second, the reverse of the order in
        // which the rows are used elsewhere in these tests.
        build_parser_tables(grammar.start(), false, 0, before.goto_table, before.action_table,
                            before.rule_lengths, before.rule_left_sides, before.lexer_groups,
                            &failing, nullptr);
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1088);
        EXPECT_NE(utf8_text(ZubError::get_thread_description().message).find("no token group"),
                  std::string::npos);
    }
    EXPECT_TRUE(parser_tables_equal(before, tables)) << "the outputs kept what they held";

    // The second build uses mode 1, where look-aheads inside and outside the brackets of a and b
    // split states: 12 rows instead of 7. An unchanged number of groups therefore shows they still
    // come from the first build. `provider` goes on counting, so the group numbers differ from
    // those in `tables` and only the count is compared.
    SParserTables untouched;
    parser_test::build(grammar, untouched, false, 0, &provider);
    parser_test::build(grammar, untouched, false, 1, nullptr);
    EXPECT_EQ(untouched.lexer_groups.nb_elem(), tables.lexer_groups.nb_elem())
        << "without a provider the lexer groups are not touched";
}

TEST(ParserTables, FilesReadBackEqual)
{
    const auto grammar = make_grammar("E: E p T | T; T: T s F | F; F: l E r | i | err1");
    SParserTables tables;
    FakeProvider provider;
    // Conflicts are kept and a provider is given, so the file also carries lexer groups and is not
    // limited to the four grammar arrays.
    parser_test::build(grammar, tables, true, 0, &provider);
    for (bool packed : {false, true})
    {
        SCOPED_TRACE(packed);
        const std::vector<std::uint8_t> bytes = parser_test::write(tables, packed);
        SParserTables read;
        EXPECT_EQ(parser_test::read(bytes, packed, read), 0);
        EXPECT_TRUE(parser_tables_equal(read, tables));
        // Writing what was just read must give the same bytes, which catches a field that is lost
        // on reading but ignored by the comparison.
        EXPECT_EQ(parser_test::write(read, packed), bytes);
    }
    // Tables that were never built are valid content: zero counts must be read back without an
    // error.
    SParserTables empty;
    SParserTables read;
    EXPECT_EQ(parser_test::read(parser_test::write(empty, false), false, read), 0);
    EXPECT_TRUE(parser_tables_equal(read, empty));
}

TEST(ParserTables, DamagedFilesAreRefused)
{
    const auto grammar = make_grammar("S: a S b | c");
    SParserTables tables;
    parser_test::build(grammar, tables, false, 0);
    // The unpacked form is used because the offsets below hold only when every field lies at its
    // plain position.
    const std::vector<std::uint8_t> good = parser_test::write(tables, false);
    const std::uint32_t action_entries = tables.action_table.entries.nb_elem();
    const std::uint32_t states = tables.action_table.row_count();
    // Fixed layout offsets: version (2), action entry count (4), entries (8 each), row-start
    // count (4), row starts (8 each), then the goto table.
    const std::size_t first_entry = 6;
    // Version and entry count take 6 bytes, each entry takes 8, and 4 more are skipped for the
    // row-start count.
    const std::size_t action_starts = first_entry + 8 * action_entries + 4;
    // The bytes are overwritten in a copy, so the length stays the same and `good` serves every
    // case.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes)
    {
        std::vector<std::uint8_t> out = good;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out[at + i] = bytes[i];
        return out;
    };
    // Numbers in the file are big-endian, so 0x10000000 becomes the bytes 10 00 00 00.
    auto u32 = [](std::uint32_t v)
    {
        return std::vector<std::uint8_t>{std::uint8_t(v >> 24), std::uint8_t(v >> 16),
                                         std::uint8_t(v >> 8), std::uint8_t(v)};
    };
    // The first shift of state 0 and the reduction of the state after c.
    std::size_t shift_value = 0;
    // Zero can stand for "not found yet" because the first value in the file lies at offset 10,
    // behind the header and the first key.
    std::size_t reduce_value = 0;
    for (std::uint32_t i = 0; i < action_entries; ++i)
    {
        const STableEntry& entry = tables.action_table.entries[i];
        // The closing entry has value 0 and no reduce flag, so without the key check it would be
        // taken for a shift. The value follows the 4-byte key, hence the added 4.
        if (!shift_value && !(entry.value & R) && entry.key != kNone)
            shift_value = first_entry + 8 * i + 4;
        // A value of R alone is acceptance by rule 0 and is passed over, so an ordinary reduction
        // gets damaged.
        if (!reduce_value && (entry.value & R) && entry.value != R)
            reduce_value = first_entry + 8 * i + 4;
    }
    ASSERT_TRUE(shift_value && reduce_value);
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Each case breaks one rule of the format. The cut at 20 bytes falls inside the second entry,
    // since 6 header bytes and one entry take 14. Clearing the third row start puts it before the
    // second, as row 0 is not empty. The start set to 256 lies beyond the few entries there are.
    // `states` is the first number that is no longer a state, and the grammar has three rules, far
    // fewer than 77.
    const Case cases[] = {
        {"version 2", patched(0, {0, 2})},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
        {"truncated in the entries", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"row starts decrease", patched(action_starts + 8 * 2, std::vector<std::uint8_t>(8, 0))},
        {"row start past the entries", patched(action_starts + 8 * 1, {0, 0, 0, 0, 0, 0, 1, 0})},
        {"shift target past the states", patched(shift_value, u32(states))},
        {"reduction past the rules", patched(reduce_value, u32(R | 77))},
        {"count beyond the bytes left", patched(2, u32(0x10000000))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SParserTables read;
        // The tables are filled first, so the zero counts below show that a refused file empties
        // its target and leaves neither old nor half-read content.
        parser_test::build(grammar, read, false, 0);
        EXPECT_EQ(parser_test::read(c.bytes, false, read), 1090);
        EXPECT_EQ(read.action_table.entries.nb_elem(), 0u);
        EXPECT_EQ(read.action_table.row_starts.nb_elem(), 0u);
        EXPECT_EQ(read.rule_lengths.nb_elem(), 0u);
        EXPECT_EQ(read.lexer_groups.nb_elem(), 0u);
    }
}

constexpr const char* kProbeVariable = "VINDLE_PARSER_TABLES_PROBE";

TEST(ParserTables, DeterminismProbe)
{
    // In a normal run the variable is unset and the probe is skipped; only the test below starts
    // it on purpose, in a process of its own.
    if (!std::getenv(kProbeVariable))
        GTEST_SKIP() << "run by ParserTables.SameTablesInEveryProcess";
    // N can be empty, and N, G and E refer to each other, so the look-ahead sets depend on one
    // another in cycles. An order that varies between runs has many chances to show here.
    const auto grammar = make_grammar(
        "E: E p T | T | E m T; T: T s F | F | T d F; F: l E r | i | m F | N F; N: | n N | "
        "G; G: N k | E q");
    // Mode 0 is built with conflicts kept and mode 1 without, so both ways of filling a row are
    // covered. Each mode has its own provider, so the group numbers start at 101 again.
    for (int mode : {0, 1})
    {
        SParserTables tables;
        FakeProvider provider;
        parser_test::build(grammar, tables, mode == 0, mode, &provider);
        std::string hex;
        for (std::uint8_t byte : parser_test::write(tables, false))
        {
            // Two hex digits and the terminating zero fill the three characters exactly.
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", byte);
            hex += digits;
        }
        // The word at the start marks the line for `probe_lines`, which has to find it among the
        // other output of the test process.
        std::printf("tables %s\n", hex.c_str());
    }
}

TEST(ParserTables, SameTablesInEveryProcess)
{
    // Each call runs the probe anew in another process. Results that depend on memory addresses,
    // such as the order of a container keyed by pointers, can then differ between the two.
    auto tables = []
    {
        return grammar_test::probe_lines(kProbeVariable, "ParserTables.DeterminismProbe",
                                         "tables ");
    };
    const std::string first = tables();
    // Two empty outputs would be equal as well, for example if the probe had been skipped, so a
    // minimum length is required first.
    EXPECT_GT(first.size(), 200u);
    EXPECT_EQ(first, tables());
}

} // namespace
