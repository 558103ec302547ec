// The grammar analysis against GNU bison's own (--trace=sets: NULLABLE and FDERIVES) and
// against a python3 reference fixed point for nullable and FIRST sets, on fixed and random
// grammars.
#include "Zub/zublib/grammar/ZubTableGenerator.h"

#include "GrammarTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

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
using Info = LALR::TableGenerator::STablesBuildInfo;

// A default-constructed value has usable false, so the early return in bison_sets hands back
// something the caller discards.
struct SBisonSets
{
    bool usable = false; // bison ran and found nothing useless (its rule numbers are ours)
    std::map<std::string, bool> nullable;
    std::map<std::string, std::set<int>> fderives; // non-terminal -> rule numbers
};

// Parses the trace line by line: an unindented title selects the section, and the indented lines
// below it are read in that section's layout. DERIVES and FIRSTS are recognised so that their
// lines are not counted towards the section before them.
SBisonSets bison_sets(const std::string& grammar_file)
{
    SBisonSets sets;
    int status = -1;
    const std::string text = vindle_test::run_command(
        // The sets are traced before -fsyntax-only skips writing the parser.
        "bison --trace=sets -fsyntax-only " + vindle_test::shell_quoted(grammar_file) + " 2>&1",
        &status);
    // Bison can report useless symbols or rules as warnings and still exit with 0, so the merged
    // output is searched as well.
    if (status != 0 || text.find("useless") != std::string::npos)
        return sets;
    std::istringstream in(text);
    std::string line;
    std::string section;
    std::string current;
    while (std::getline(in, line))
    {
        if (line == "NULLABLE" || line == "FDERIVES" || line == "DERIVES" || line == "FIRSTS")
        {
            section = line;
            continue;
        }
        // Set data is indented. A blank line closes the section, so indented text further on is
        // not taken for set data.
        if (line.empty() || line[0] != ' ')
        {
            if (line.empty())
                section.clear();
            continue;
        }
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (section == "NULLABLE")
        {
            std::string answer;
            words >> answer;
            // The name is printed with a colon attached: "N2:" is cut to "N2".
            const std::string name = first.substr(0, first.size() - 1);
            if (name != "$accept")
                sets.nullable[name] = answer == "yes";
        }
        else if (section == "FDERIVES")
        {
            // Two line shapes occur here: "N1 derives" names the non-terminal, and the lines after
            // it begin with a rule number that belongs to that name until the next such heading.
            std::string second;
            words >> second;
            if (second == "derives")
                current = first;
            else if (current != "$accept")
                sets.fderives[current].insert(std::stoi(first));
        }
    }
    // A run that succeeds but prints no NULLABLE lines is treated as unusable too.
    sets.usable = !sets.nullable.empty();
    return sets;
}

// Per file and non-terminal, the python reference's "nullable first" answer.
std::map<std::string, std::string> python_reference(const std::vector<std::string>& files)
{
    // One interpreter run takes all the files, which is why the file name is part of the answer's
    // key.
    std::string command = "/usr/bin/python3 " + vindle_test::shell_quoted(
                                            vindle_test::data_path("grammar/first_sets.py"));
    for (const std::string& file : files)
        command += " " + vindle_test::shell_quoted(file);
    std::map<std::string, std::string> answers;
    std::istringstream in(vindle_test::run(command));
    std::string file, name, nullable, first;
    // Fields are split on whitespace, four to a record, so an empty FIRST set must arrive as a
    // placeholder word; our_answer writes "-" for it.
    while (in >> file >> name >> nullable >> first)
        answers[file + " " + name] = nullable + " " + first;
    return answers;
}

// Renders the record in the reference's form, such as "1 t1,t3" or "0 -", so that plain string
// equality compares both facts. The std::set fixes the order of the names, whatever order the
// container iterates in.
std::string our_answer(const grammar_test::Grammar& grammar, const Info& info,
                       const std::string& name)
{
    const auto& record = info.info(grammar[name]);
    std::set<std::string> terminals;
    for (auto it = record.first.terminals.Begin(); it != record.first.terminals.End(); ++it)
        terminals.insert("t" + std::to_string(it.GetKey().code));
    std::string first;
    for (const std::string& t : terminals)
        first += (first.empty() ? "" : ",") + t;
    return std::string(record.nullable ? "1" : "0") + " " + (first.empty() ? "-" : first);
}

TEST(GrammarAnalysisPeerTest, AgreesWithBisonAndAReferenceFixedPoint)
{
    const vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::vector<RandomGrammar> grammars;
    // The fixed grammars of the analysis tests, then random ones.
    const std::vector<std::vector<std::vector<std::string>>> fixed[] = {
        {{{"N2", "t2"}}, {{}}},
        {{{"N2", "N3"}}, {{}}, {{}}},
        {{{"N1", "t1"}, {"t2"}}},
        {{{"N2", "t1"}}, {{"N3", "t2"}}, {{"t3"}}},
        {{{"N2", "N3"}}, {{"t1"}}, {{}}},
        {{{"N2", "t1"}, {"t3"}}, {{"N1", "t2"}, {"t2"}}},
    };
    for (const auto& rules : fixed)
        grammars.push_back(RandomGrammar{rules, 3});
    // The fixed seed gives the same engine sequence on every run, so a failure can be repeated.
    std::mt19937 random(138);
    const std::size_t wanted = grammars.size() + 200;
    std::vector<std::string> files;
    std::vector<SBisonSets> peers;
    std::size_t tried = 0;
    // The index g must mean the same grammar in grammars, files and peers, since the second loop
    // reads all three with it. The limit on tried ends the search if bison rejects too many
    // candidates.
    for (std::size_t g = 0; files.size() < wanted && tried < 5000; ++g, ++tried)
    {
        if (g >= grammars.size())
            grammars.push_back(RandomGrammar::make(random, 6, 3, 3));
        const std::string file = dir.file("g" + std::to_string(g) + ".y");
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before bison opens it.
        std::ofstream(file) << grammars[g].bison();
        SBisonSets sets = bison_sets(file);
        if (!sets.usable)
        {
            ASSERT_GE(g, 6u) << "bison refused a fixed grammar";
            // Removing the entry and stepping back makes the next round generate a new grammar
            // under the same index and file name. The assertion above keeps g at 6 or more, so the
            // decrement cannot wrap.
            grammars.erase(grammars.begin() + std::ptrdiff_t(g));
            --g;
            continue;
        }
        files.push_back(file);
        peers.push_back(std::move(sets));
    }
    ASSERT_EQ(files.size(), wanted);
    const auto reference = python_reference(files);

    for (std::size_t g = 0; g < files.size(); ++g)
    {
        const RandomGrammar& random_grammar = grammars[g];
        SCOPED_TRACE(random_grammar.text());
        const grammar_test::Grammar grammar = grammar_test::make_grammar(random_grammar.text());
        Info info(false, 0);
        info.analysis(grammar.start(), nullptr);
        for (std::size_t i = 0; i < random_grammar.rules.size(); ++i)
        {
            const std::string name = "N" + std::to_string(i + 1);
            EXPECT_EQ(info.info(grammar[name]).nullable, peers[g].nullable.at(name)) << name;
            EXPECT_EQ(our_answer(grammar, info, name), reference.at(files[g] + " " + name))
                << name;
            std::set<int> ours;
            const auto& derivations = info.info(grammar[name]).derivations;
            for (auto it = derivations.Begin(); it != derivations.End(); ++it)
            {
                // Names count from 1 and rule lists from 0: "N3" gives index 2, which bison_rule
                // combines with the rule index to get bison's number.
                const std::string set = grammar.name_of(it.GetKey().set);
                ours.insert(random_grammar.bison_rule(std::size_t(std::stoi(set.substr(1)) - 1),
                                                      std::size_t(it.GetKey().rule)));
            }
            // A name without FDERIVES lines yields an empty set here, while nullable.at above
            // throws for a missing name.
            EXPECT_EQ(ours, peers[g].fderives[name]) << name;
        }
    }
}

} // namespace
