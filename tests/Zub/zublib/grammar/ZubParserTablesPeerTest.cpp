// The automaton against GNU bison's (--xml, read by python3) in LALR(1) and canonical LR(1)
// mode: state counts (bison has one more, after shifting its end token) and, state by state
// matched by kernel items, the shifts, gotos and reductions with their look-aheads; and a
// table file decoded field by field by python3.
#include "Zub/zublib/grammar/ZubParserTables.h"

#include "GrammarTestSupport.h"
#include "ParserTablesTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Compiler;
using grammar_test::RandomGrammar;

// Bison's automaton as the script prints it: the state count, then one line per state.
std::vector<std::string> bison_automaton(const RandomGrammar& grammar, const std::string& type,
                                         const vindle_test::TempDir& dir, bool& conflicts,
                                         bool keep_conflicting = false)
{
    // Every call reuses the names g.y, g.xml and g.c in `dir`, so one call overwrites the last
    // one's files and calls that share a directory must not overlap.
    const std::string file = dir.file("g.y");
    // With default reductions limited to the accepting state, bison lists each reduction under its
    // own look-ahead tokens. Its usual setting would fold them into a default, and there would be
    // nothing to compare with our look-ahead sets. The stream is a temporary, so the grammar is
    // flushed and closed before bison starts.
    std::ofstream(file) << grammar.bison("%define lr.type " + type +
                                         "\n%define lr.default-reduction accepting\n");
    // An empty skeleton: the report is all that is wanted.
    const std::string report = vindle_test::run_command(
        "bison --xml=" + vindle_test::shell_quoted(dir.file("g.xml")) + " -S /dev/null -o " +
        vindle_test::shell_quoted(dir.file("g.c")) + " " + vindle_test::shell_quoted(file) +
        " 2>&1");
    // The command ends in 2>&1, so bison's warnings are part of `report`; the one word covers
    // shift/reduce and reduce/reduce messages alike.
    conflicts = report.find("conflict") != std::string::npos;
    std::vector<std::string> lines;
    // An empty result therefore means conflicts were found, and a caller must look at `conflicts`
    // before reading the lines. With `keep_conflicting` the automaton is returned as well, for
    // grammars where only the state count matters.
    if (conflicts && !keep_conflicting)
        return lines;
    std::istringstream in(vindle_test::run(
        "/usr/bin/python3 " + vindle_test::shell_quoted(vindle_test::data_path("grammar/bison_automaton.py")) +
        " " + vindle_test::shell_quoted(dir.file("g.xml"))));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// byacc's LALR(1) state count (it has no extra end state) and its conflict summary.
int byacc_states(const RandomGrammar& grammar, const vindle_test::TempDir& dir,
                 std::string& conflicts)
{
    const std::string file = dir.file("b.y");
    // byacc reads an empty alternative as written, not as %empty.
    std::string text = grammar.bison();
    // " %empty" is seven characters with its leading space. Each pass removes one occurrence, so
    // the loop ends once the text holds none.
    for (std::size_t at; (at = text.find(" %empty")) != std::string::npos;)
        text.erase(at, 7);
    std::ofstream(file) << text;
    // The grep leaves nothing but the summary, so a grammar without conflicts gives an empty
    // string. The -v option makes byacc write b.output, which is read below.
    conflicts = vindle_test::run_command("byacc -v -o " + vindle_test::shell_quoted(dir.file("b.c")) +
                                         " " + vindle_test::shell_quoted(file) + " 2>&1 | grep conflicts");
    std::ifstream report(dir.file("b.output"));
    std::string line;
    // -1 survives if the report is missing or has no summary line, and no real state count can
    // equal it.
    int states = -1;
    while (std::getline(report, line))
    {
        // The searched text is 16 characters long, so `at + 16` is the first digit of the state
        // count, and stoi stops at the word after it.
        const std::size_t at = line.find(" grammar rules, ");
        if (at != std::string::npos)
            states = std::stoi(line.substr(at + 16));
    }
    return states;
}

// The separator goes before each part except the first, so an empty list gives an empty string and
// leaves an empty field between tabs.
template <class T>
std::string joined(const std::vector<T>& parts, const char* separator)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out << (i ? separator : "") << parts[i];
    return out.str();
}

// Our automaton in the script's form, rules numbered as bison numbers them.
std::vector<std::string> our_automaton(const RandomGrammar& random_grammar, int mode)
{
    const grammar_test::Grammar grammar = grammar_test::make_grammar(random_grammar.text());
    parser_test::SGenerated generated(grammar, false, mode);
    const auto& info = generated.info;
    // Rule 0 in bison is the start rule it adds itself, and here the set with id 0 plays that
    // part. Other sets are named by a letter and a number counted from 1, so "N2" becomes index 1
    // for `random_grammar`.
    auto bison_rule = [&](const RuleSet* set, int rule)
    {
        if (set->id == 0)
            return 0;
        const std::string name = grammar.name_of(set);
        return random_grammar.bison_rule(std::size_t(std::stoi(name.substr(1)) - 1),
                                         std::size_t(rule));
    };
    // The two tools number their states differently, so a state is named by its items instead,
    // each written as rule.dot. In the merge grammar below, the state after t1 stands inside rules
    // 1 and 3 and is called "1.1,3.1".
    std::vector<std::string> kernels;
    for (const auto& state : info.states)
    {
        // Sorting the pairs as numbers, before they become text, makes the name independent of the
        // order in which the state keeps its items.
        std::vector<std::pair<int, int>> items;
        for (auto it = state->items.Begin(); it != state->items.End(); ++it)
            items.emplace_back(bison_rule(it.GetKey().set, it.GetKey().rule), it.GetKey().position);
        std::sort(items.begin(), items.end());
        std::vector<std::string> texts;
        for (const auto& [rule, dot] : items)
            texts.push_back(std::to_string(rule) + "." + std::to_string(dot));
        kernels.push_back(joined(texts, ","));
    }
    // These lists are indexed by the state numbers found in the actions and successors, while
    // `kernels` was filled in the order of `info.states`. The two agree only as long as that order
    // is the state numbering.
    std::vector<std::vector<std::string>> shifts(kernels.size()), gotos(kernels.size());
    std::vector<std::map<int, std::vector<std::string>>> reductions(kernels.size());
    // Acceptance is a reduction by set 0 and is left out, because bison shifts its end token at
    // that point and has no matching reduction.
    for (auto it = info.actions.Begin(); !it.is_end(); ++it)
    {
        const std::string token = std::to_string(it->terminal()->token_code);
        if (it->is_shift())
            shifts[std::size_t(it->state)].push_back(token + ">" + kernels[std::size_t(it->target)]);
        else if (it->reduce_set->id != 0)
            reductions[std::size_t(it->state)][bison_rule(it->reduce_set, it->reduce_rule)]
                .push_back(token);
    }
    for (auto it = info.successors.Begin(); !it.is_end(); ++it)
        gotos[std::size_t(it->from)].push_back(grammar.name_of(it->set) + ">" +
                                               kernels[std::size_t(it->to)]);
    // The first line is the state count; each later line holds kernel, shifts, gotos and
    // reductions, separated by tabs.
    std::vector<std::string> lines{std::to_string(kernels.size())};
    for (std::size_t s = 0; s < kernels.size(); ++s)
    {
        // Tokens sort as text, so "10" comes before "2". That is harmless only while the python
        // script orders its output in the same way.
        std::sort(shifts[s].begin(), shifts[s].end());
        std::sort(gotos[s].begin(), gotos[s].end());
        std::vector<std::string> reduced;
        for (auto& [rule, tokens] : reductions[s])
        {
            std::sort(tokens.begin(), tokens.end());
            reduced.push_back(std::to_string(rule) + ":" + joined(tokens, ","));
        }
        lines.push_back(kernels[s] + "\t" + joined(shifts[s], ";") + "\t" + joined(gotos[s], ";") +
                        "\t" + joined(reduced, ";"));
    }
    return lines;
}

// Compares state by state; bison's extra end state is dropped first.
void expect_same_automaton(std::vector<std::string> ours, std::vector<std::string> bisons)
{
    // This assertion leaves only this helper, not the calling test, so callers that go on must
    // check for failures themselves.
    ASSERT_FALSE(bisons.empty());
    // The difference of one is checked before the end state is erased, so a missing or doubled end
    // state still shows up here.
    EXPECT_EQ(std::stoi(ours[0]), std::stoi(bisons[0]) - 1) << "state counts";
    // "0.2" is the start rule with the dot behind both the start symbol and the end token; nothing
    // can follow, so the other three fields are empty.
    bisons.erase(std::remove(bisons.begin(), bisons.end(), "0.2\t\t\t"), bisons.end());
    // The count stays in front and only the state lines are sorted. Canonical LR(1) can hold
    // several states with the same kernel; they stay separate lines, so their number and
    // look-aheads are compared too.
    std::sort(ours.begin() + 1, ours.end());
    std::sort(bisons.begin() + 1, bisons.end());
    EXPECT_EQ(joined(std::vector<std::string>(ours.begin() + 1, ours.end()), "\n"),
              joined(std::vector<std::string>(bisons.begin() + 1, bisons.end()), "\n"));
}

TEST(ParserTablesPeerTest, StatesShiftsAndReductionsAreBisons)
{
    const vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    {
        // The classic merge: 13 states in LALR(1) (bison 14), 14 canonical (bison 15).
        const RandomGrammar merge{{{{"t1", "N2", "t1"}, {"t2", "N2", "t2"}, {"t1", "N3", "t2"},
                                    {"t2", "N3", "t1"}},
                                   {{"t5"}},
                                   {{"t5"}}},
                                  5};
        // In the LALR(1) automaton the states after "t1 t5" and "t2 t5" are merged, and N2 and N3
        // can then both be reduced on t1 and on t2. Those are the two reduce/reduce conflicts
        // byacc reports. Canonical LR(1) keeps the two states apart, which costs one state and
        // removes both conflicts.
        bool conflicts = false;
        const auto lalr = bison_automaton(merge, "lalr", dir, conflicts, true);
        EXPECT_TRUE(conflicts);
        EXPECT_EQ(lalr.front(), "14");
        EXPECT_EQ(our_automaton(merge, 0).front(), "13");
        std::string byacc_conflicts;
        EXPECT_EQ(byacc_states(merge, dir, byacc_conflicts), 13);
        EXPECT_NE(byacc_conflicts.find("2 reduce/reduce conflicts"), std::string::npos)
            << byacc_conflicts;
        const auto canonical = bison_automaton(merge, "canonical-lr", dir, conflicts);
        EXPECT_FALSE(conflicts);
        EXPECT_EQ(canonical.front(), "15");
        expect_same_automaton(our_automaton(merge, 1), canonical);
    }
    // The seed is fixed, so the engine hands out the same numbers on every run and a failure can
    // be repeated.
    std::mt19937 random(140);
    int kept = 0;
    int tried_total = 0;
    // Only conflict-free grammars count towards the 50. The limit of 3000 keeps the loop finite,
    // and the check on `kept` afterwards turns too few usable grammars into a failure.
    for (int tried = 0; kept < 50 && tried < 3000; ++tried)
    {
        tried_total = tried + 1;
        const RandomGrammar grammar = RandomGrammar::make(random, 6, 4, 3);
        bool conflicts = false;
        const auto lalr = bison_automaton(grammar, "lalr", dir, conflicts);
        // Each tool settles conflicts by its own rules, so differing actions would prove nothing
        // here.
        if (conflicts)
            continue;
        ++kept;
        SCOPED_TRACE(grammar.text());
        const auto ours = our_automaton(grammar, 0);
        expect_same_automaton(ours, lalr);
        std::string byacc_conflicts;
        // No correction by one is needed, unlike with bison.
        EXPECT_EQ(byacc_states(grammar, dir, byacc_conflicts), std::stoi(ours.front()));
        EXPECT_EQ(byacc_conflicts, "");
        const auto canonical = bison_automaton(grammar, "canonical-lr", dir, conflicts);
        // A grammar without LALR(1) conflicts has none in canonical LR(1) either, since merging
        // states can only add them. A conflict here would also leave `canonical` empty.
        ASSERT_FALSE(conflicts);
        expect_same_automaton(our_automaton(grammar, 1), canonical);
        // Stopping at the first bad grammar keeps its trace readable; the check on `kept` then
        // fails as well, merely as a consequence.
        if (HasFailure())
            break;
    }
    EXPECT_EQ(kept, 50);
    std::printf("random grammars tried: %d\n", tried_total);
}

TEST(ParserTablesPeerTest, PythonDecodesTheTableFile)
{
    const vindle_test::TempDir dir;
    // The error terminal err1 puts a key above the 16-bit range into the entries, so the upper
    // half of the key field is exercised as well.
    const auto grammar = grammar_test::make_grammar("E: E p T | T; T: l E r | i | err1");
    LALR::SParserTables tables;
    parser_test::build(grammar, tables, false, 0);
    const std::vector<std::uint8_t> bytes = parser_test::write(tables, false);
    const std::string file = dir.file("tables.bin");
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before python opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Version, then per table entries and row starts, then the three arrays, big-endian.
    const char* script = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 0
def take(fmt):
    global at
    values = struct.unpack_from('>' + fmt, data, at)
    at += struct.calcsize('>' + fmt)
    return values
out = ['version %d' % take('H')]
for name in ('actions', 'gotos'):
    (count,) = take('I')
    entries = [take('II') for _ in range(count)]
    (starts,) = take('I')
    offsets = [take('q')[0] for _ in range(starts)]
    out.append('%s %s | %s' % (name, ' '.join('%x:%x' % e for e in entries),
                               ' '.join(map(str, offsets))))
for name in ('lengths', 'left', 'groups'):
    (count,) = take('I')
    out.append('%s %s' % (name, ' '.join(str(take('I')[0]) for _ in range(count))))
out.append('rest %d' % (len(data) - at))
print('\n'.join(out))
)";
    const std::string decoded = vindle_test::run(
        "/usr/bin/python3 -c " + vindle_test::shell_quoted(script) + " " + vindle_test::shell_quoted(file));
    // The expected text is built from the tables in memory in exactly the script's format, so one
    // string comparison covers every field.
    std::ostringstream expected;
    expected << "version 1";
    for (const auto* table : {&tables.action_table, &tables.goto_table})
    {
        expected << "\n" << (table == &tables.action_table ? "actions " : "gotos ");
        // std::hex stays set on the stream, so std::dec must follow or the row offsets and later
        // numbers would be printed in hex.
        for (std::uint32_t i = 0; i < table->entries.nb_elem(); ++i)
            expected << (i ? " " : "") << std::hex << table->entries[i].key << ":"
                     << table->entries[i].value << std::dec;
        expected << " |";
        // Row starts are pointers in memory, while the file holds them as 8-byte numbers;
        // `row_offset` gives the number to compare.
        for (std::uint32_t i = 0; i < table->row_starts.nb_elem(); ++i)
            expected << " " << table->row_offset(i);
    }
    for (const auto* values : {&tables.rule_lengths, &tables.rule_left_sides, &tables.lexer_groups})
    {
        expected << "\n" << (values == &tables.rule_lengths ? "lengths" :
                             values == &tables.rule_left_sides ? "left" : "groups");
        // Python prints the name, a space and the joined values, so an empty array still ends in a
        // space. That happens for the lexer groups, as the tables were built without a provider.
        if (values->nb_elem() == 0)
            expected << " ";
        for (std::uint32_t i = 0; i < values->nb_elem(); ++i)
            expected << " " << (*values)[i];
    }
    // Nothing may be left over after the last array, so an extra field at the end would be
    // noticed.
    expected << "\nrest 0";
    EXPECT_EQ(decoded, expected.str());
}

} // namespace
