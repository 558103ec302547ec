// Scanner descriptions against peers: the toy grammar's parser states as the builder drives
// the table generator against GNU bison's state report (bison has one more state, after
// shifting its end token), and the binary form decoded field by field by python3.
#include "Zub/zublib/grammar/ZubScannerDescriptions.h"

#include "ScannerTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace
{
using namespace scanner_test;

// Prints the encoding number as well as the bytes, so two texts with equal bytes but different
// encodings do not compare equal.
std::string hex_text(const ZubDescStr& text)
{
    return std::to_string(text.get_encoding()) + ":" + vindle_test::hex_of(vindle_test::bytes_of(text));
}

std::string automaton(const A::AutomatonTables& t)
{
    // Only the shape is printed, columns by entries, which keeps the lines short; the contents of
    // the tables are not compared here.
    return "T" + std::to_string(t.transitions.columns) + "x" + std::to_string(t.transitions.entries.size());
}

std::string parser(const Zub::Compiler::LALR::SParserTables& t)
{
    std::string groups;
    // The comma goes before every group but the first, so an empty list prints nothing after the
    // colon.
    for (unsigned g : parser_test::values(t.lexer_groups))
        groups += (groups.empty() ? "" : ",") + std::to_string(g);
    return std::to_string(t.action_table.row_count()) + ":" + std::to_string(t.rule_lengths.nb_elem()) + ":" + groups;
}

std::string part(const L::STokenPartExtraction& p)
{
    return std::to_string(p.start) + "/" + std::to_string(p.end) + "/" + std::to_string(p.trim) + "/" +
           hex_text(p.trim_characters);
}

// The decoder's lines for a description: the fields in the order of the rows.
std::string rows_of(const S::SExecutableDescription& d, std::size_t length)
{
    // The text must equal the decoder's output character for character, so the order of the rows,
    // the separators and the row numbers here have to change together with the Python script.
    std::ostringstream out;
    // Prints the 32 bits as an unsigned number: a field holding -1 appears as 4294967295.
    auto u32 = [](std::int32_t v) { return std::to_string(std::uint32_t(v)); };
    out << "1 version 1\n2 error_token " << u32(d.lexer.error_handling.error_token) << "\n3 accept_partial "
        << d.lexer.error_handling.accept_partial << "\n4 lexer_states " << d.lexer.states.size();
    for (const L::SExecutableLexerState& s : d.lexer.states)
    {
        out << " " << s.kind << "/" << hex_text(s.name) << "/" << s.flag << s.further_flag << "/" << u32(s.integers[0])
            << "/" << u32(s.integers[1]) << "/" << u32(s.integers[2]) << "/";
        // The kind decides what follows the common fields: 0 has tables, any other kind has a
        // program with six flags, printed as adjacent digits, and its two values.
        if (s.kind == 0)
            out << automaton(s.tables);
        else
            out << "P" << s.program.instructions.nb_elem() << "/" << s.option << s.no_publish << s.has_lead_expression
                << s.has_end_expression << s.capture_lexeme << s.capture_part << "/" << u32(s.body_value) << "/"
                << u32(s.end_value);
    }
    out << "\n5 actions " << d.lexer.actions.size();
    for (const L::STokenAction& a : d.lexer.actions)
        out << " " << a.next_state << "/" << a.kind << "/" << u32(a.token) << "/" << hex_text(a.trigger_tokens) << "/"
            << hex_text(a.cancel_tokens) << "/" << a.flag << "/" << a.mirror << "/" << part(a.part);
    out << "\n6 first_texts " << d.first_texts.size();
    for (const ZubDescStr& t : d.first_texts)
        out << " " << hex_text(t);
    out << "\n7 renamings " << d.renamings.size();
    for (const S::SExecutableTokenRenaming& r : d.renamings)
        out << " " << r.name_index << "/" << r.second_name_index << "/" << r.first_flag << "/" << r.second_flag << "/"
            << r.values[0] << "/" << r.values[1] << "/" << r.values[2];
    out << "\n8 renaming_tokens " << d.renaming_tokens.size();
    for (std::uint32_t t : d.renaming_tokens)
        out << " " << t;
    out << "\n9 part_extractions " << d.part_extractions.size();
    for (const L::STokenPartExtraction& p : d.part_extractions)
        out << " " << part(p);
    out << "\n10 renaming_names " << d.renaming_names.size();
    for (const ZubDescStr& t : d.renaming_names)
        out << " " << hex_text(t);
    out << "\n11 scan_mode " << d.scan_mode << "\n12 carried_flag " << d.carried_flag << "\n13 pivot_automaton "
        << automaton(d.pivot_automaton) << "\n14 per_pivot " << d.per_pivot.size();
    for (const auto& p : d.per_pivot)
        out << " " << parser(p);
    // The backtrack value appears in two rows, 16 and 19, with the flag and the reverse automaton
    // between them. Both are printed from the same field, so a decoder reading one of them at the
    // wrong offset shows up.
    out << "\n15 start_automaton " << automaton(d.start_automaton) << "\n16 backtrack " << d.backtrack << "\n17 flag "
        << d.backtrack_flag << "\n18 reverse_automaton " << automaton(d.reverse_automaton) << "\n19 backtrack "
        << d.backtrack << "\n20 parser_tables " << parser(d.parser_tables) << "\n21 scope_deductions "
        << d.scope_deductions.size();
    for (const auto& s : d.scope_deductions)
        out << " " << s.rule << "/" << s.scope << "/" << s.first << "/" << s.end;
    out << "\n22 second_texts " << d.second_texts.size();
    for (const ZubDescStr& t : d.second_texts)
        out << " " << hex_text(t);
    // Both numbers on the closing line must be the size of the bytes that were written.
    out << "\nend " << length << " " << length;
    return out.str();
}

TEST(ZubScannerDescriptionsPeer, Python3DecodesTheRowsInOrder)
{
    S::SExecutableDescription d;
    make_rich(d);
    // The packed and the fixed form hold the same fields, so the expected rows are the same and
    // only the length on the last line may differ.
    for (const bool packed : {false, true})
    {
        const std::vector<std::uint8_t> bytes = write(d, packed);
        // The string is built from a range, not from a C string, so zero bytes inside the binary
        // form are kept.
        vindle_test::TempFile file(std::string(bytes.begin(), bytes.end()));
        const std::string decoded = vindle_test::run(
            "/usr/bin/python3 " + vindle_test::shell_quoted(vindle_test::data_path("grammar/scanner_description.py")) +
            " " + vindle_test::shell_quoted(file.path) + (packed ? " packed" : " fixed"));
        EXPECT_EQ(rows_of(d, bytes.size()), decoded) << packed;
    }
}

TEST(ZubScannerDescriptionsPeer, ToyParserHasOneStateFewerThanBison)
{
    vindle_test::TempDir dir;
    const std::string grammar = dir.file("toy.y");
    // The stream is a temporary that is closed at the end of this statement, so the grammar is
    // completely on disk before bison opens it.
    std::ofstream(grammar) << "%token t1 t2 t3 t4 t5 t6 t7 t8 t9 t10\n%%\n"
                              "Program: Items;\nItems: Items Item | %empty;\n"
                              "Item: t1 t6 | t1 t7 t2 t6 | t1 t4 Items t5 | t3 t6 | t9 t8 t10;\n";
    // Error output is merged into the captured text because bison announces conflicts there; the
    // check that follows relies on it.
    const std::string report = vindle_test::run_command(
        "bison --report=state -o " + vindle_test::shell_quoted(dir.file("toy.c")) + " " +
        vindle_test::shell_quoted(grammar) + " 2>&1");
    EXPECT_EQ(std::string::npos, report.find("conflict")) << report;
    std::ifstream in(dir.file("toy.output"));
    int bison_states = 0;
    // Matches only the heading of a state, such as State 12 alone on its line. Lines that mention
    // a state in running text do not count.
    const std::regex state_line("^State [0-9]+$");
    for (std::string line; std::getline(in, line);)
        bison_states += std::regex_match(line, state_line);
    // Without a report the loop counts nothing. Stopping here avoids comparing with 0 - 1, which
    // as an unsigned number would be 4294967295.
    ASSERT_GT(bison_states, 0);

    S::SLogicalDescription logical;
    make_toy(logical);
    S::SExecutableDescription d;
    ASSERT_EQ(0, S::SExecutableDescription::build(logical, d, nullptr, nullptr));
    EXPECT_EQ(std::uint32_t(bison_states - 1), d.parser_tables.action_table.row_count());
    // Each parser state needs its own lexer group entry, so the two counts have to agree.
    EXPECT_EQ(d.parser_tables.action_table.row_count(), d.parser_tables.lexer_groups.nb_elem());
}
} // namespace
