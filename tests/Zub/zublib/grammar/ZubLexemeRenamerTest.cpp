// The lexeme renaming tracker driven by recorded element and token streams: boundaries per
// occurrence, nested regions, renamable tokens' two names, case-ignored parts, and random
// streams checked against the python3 reference model (tests/data/grammar/renamer_model.py).
#include "Zub/zublib/grammar/ZubLexemeRenamer.h"

#include "ScanTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <random>

namespace
{
using namespace scan_test;
namespace G = Zub::Compiler::GlobalObjectsScanner;
using Lines = std::vector<std::string>;

// Lexer states: even ones deterministic, starting a lexeme with "(" alone; odd ones NFA states.
L::SLexerDescription lexer_states()
{
    L::SLexerDescription d;
    for (int i = 0; i < 2; ++i)
    {
        L::SExecutableLexerState s;
        s.kind = i;
        // Only state 0 gets generated tables. In the NFA case below, the element before the
        // renamable token carries state 1, and the second name is expected there although "("
        // follows the token.
        if (i == 0)
            A::TableGenerator::generate_tables(cat(ch('('), accept(R::nk_accept, 0)), R::k_alphabet_8bits, s.tables);
        // Pushed in loop order, so a state's position in the list equals its kind.
        d.states.push_back(std::move(s));
    }
    return d;
}

// Runs the renamer over a case in the model's format and gives the model's lines.
Lines run_case(const std::string& text_case, const L::SLexerDescription& lexer)
{
    // All lines are read before any event is replayed, because the view built further down points
    // into entries, tokens and parts, and those vectors must not grow once it exists. Words
    // without a branch, such as "case", are skipped.
    std::istringstream in(text_case);
    std::string text;
    std::vector<G::SExecutableTokenRenaming> entries;
    std::vector<std::uint32_t> tokens;
    std::vector<L::STokenPartExtraction> parts;
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        // The text is cut from the raw line instead of being read as a field, so its blanks
        // survive: "text ab cd" gives "ab cd". A line of five characters or fewer gives an empty
        // text.
        if (word == "text")
            text = line.size() > 5 ? line.substr(5) : "";
        else if (word == "entry")
        {
            // An entry's place in the input is the token number it serves: in the first fixed case
            // "tok 1" takes the second entry and reports name 3.
            int name, second, first, nest;
            G::SExecutableTokenRenaming e;
            fields >> name >> second >> first >> nest >> e.values[0] >> e.values[1] >> e.values[2];
            e.name_index = std::uint16_t(name);
            // Any negative number means no second name. It is mapped before the cast, which would
            // wrap it, -1 becoming 65535.
            e.second_name_index = second < 0 ? G::SExecutableTokenRenaming::k_no_name : std::uint16_t(second);
            e.first_flag = first != 0;
            e.second_flag = nest != 0;
            entries.push_back(e);
        }
        else if (word == "tokens")
            for (std::uint32_t t; fields >> t;)
                tokens.push_back(t);
        else if (word == "part")
        {
            L::STokenPartExtraction p;
            int trim;
            // Extraction with >> cannot yield an empty field, so the format writes "-" for no trim
            // characters.
            std::string chars;
            fields >> p.start >> p.end >> trim >> chars;
            p.trim = trim != 0;
            p.trim_characters = vindle_test::utf8(chars == "-" ? "" : chars);
            parts.push_back(p);
        }
        else if (word == "elem" || word == "tok")
            events.push_back(line);
    }
    Text provider(text);
    ZubSmartPtr<ZubTextEnumerator> enumerator = provider.get_text_enumerator();
    RenamerLines dump;
    const G::SRenamingView view{entries.data(), std::uint32_t(entries.size()), tokens.data(), std::uint32_t(tokens.size()),
                                parts.data(),   std::uint32_t(parts.size())};
    G::UserInterfaceRenamer renamer(view, lexer, enumerator.pointer(), &dump);
    try
    {
        for (const std::string& event : events)
        {
            std::istringstream fields(event);
            std::string word;
            // An "elem" line fills a with the end offset, b with the lexer state and c with the
            // part index, -1 for no part. A "tok" line fills only a.
            std::int64_t a = 0, b = 0, c = 0;
            fields >> word >> a >> b >> c;
            if (word == "elem")
                renamer.element_end_reached(std::uint64_t(a), int(b), -1, int(c));
            else
                renamer.token_found(std::int32_t(a));
        }
    }
    catch (const ZubError& error)
    {
        // An error ends the replay at its event. Reports made before it stay in front of the
        // "error" line, so they are compared as well.
        EXPECT_EQ(1003, error.code());
        dump.lines.push_back("error");
    }
    return dump.lines;
}

TEST(ZubLexemeRenamer, BoundariesRegionsNamesAndParts)
{
    const L::SLexerDescription lexer = lexer_states();
    struct Case
    {
        const char* what;
        const char* input;
        // Part ends count back from the element's end: over four characters -1 is offset 4 and -2
        // is offset 3, so part "1 -2" covers 1 to 3. Trimming "a" from "aabaa" moves the range
        // from 0..5 to 2..3.
        Lines expected;
    };
    // In the first case the second token is reported from 2, where the token before it ended, and
    // not from 3, where the skipped blank ends. In the nested case the values 0 1 2 split the
    // token list "1 2" into opener 1 and closer 2. The count goes 1, 2, 1, 0 at the tokens ending
    // at 2, 4, 5 and 7, so one boundary from 1 to 7 comes out.
    const Case cases[] = {
        {"a plain token: one boundary per occurrence, at its end, skipped elements between",
         "text ab cd\nentry 0 -1 1 0 0 0 0\nentry 3 -1 1 0 0 0 0\n"
         "elem 2 0 -1\ntok 1\nelem 3 0 -1\nelem 5 0 -1\ntok 1\n",
         {"name 3 0 2", "name 3 2 5"}},
        {"nested regions close when the count is back to 0; tokens inside give nothing",
         "text xxxxxxxx\nentry 0 -1 1 0 0 0 0\nentry 7 -1 1 1 0 1 2\nentry 8 -1 1 0 0 0 0\nentry 9 -1 1 0 0 0 0\n"
         "tokens 1 2\n"
         "elem 1 0 -1\ntok 3\nelem 2 0 -1\ntok 1\nelem 3 0 -1\ntok 3\nelem 4 0 -1\ntok 1\nelem 5 0 -1\ntok 2\n"
         "elem 6 0 -1\ntok 3\nelem 7 0 -1\ntok 2\nelem 8 0 -1\ntok 3\n",
         {"name 9 0 1", "name 7 1 7", "name 9 7 8"}},
        {"renamable: first name before \"(\", second name before another character and at the end",
         "text ab(cd ef\nentry 0 -1 1 0 0 0 0\nentry 1 2 1 0 0 0 0\nentry 0 -1 1 0 0 0 0\nentry 9 -1 1 0 0 0 0\n"
         "elem 1 0 -1\ntok 3\nelem 2 0 -1\ntok 1\nelem 3 0 -1\ntok 3\nelem 5 0 -1\ntok 1\nelem 7 0 -1\ntok 3\n"
         "elem 8 0 -1\ntok 1\ntok 0\n",
         {"name 9 0 1", "name 1 1 2", "name 9 2 3", "name 2 3 5", "name 9 5 7", "name 2 7 8", "name 0 8 8"}},
        {"renamable after an NFA state's element: its second name",
         "text ab(\nentry 0 -1 1 0 0 0 0\nentry 1 2 1 0 0 0 0\nentry 9 -1 1 0 0 0 0\n"
         "elem 1 1 -1\ntok 2\nelem 2 0 -1\ntok 1\nelem 3 0 -1\ntok 2\n",
         {"name 9 0 1", "name 2 1 2", "name 9 2 3"}},
        {"the identity part is no part: flag clear reports the whole element",
         "text abc\nentry 0 -1 1 0 0 0 0\nentry 0 -1 0 0 0 0 0\npart 0 -1 0 -\nelem 3 0 0\ntok 1\n",
         {"ci+ 0", "ci- 3", "name 0 0 3"}},
        {"a part with the first flag: the part",
         "text abcd\nentry 0 -1 1 0 0 0 0\nentry 0 -1 1 0 0 0 0\npart 0 -1 0 -\npart 1 -2 0 -\nelem 4 0 1\ntok 1\n",
         {"ci+ 1", "ci- 3", "name 0 0 4"}},
        {"a part with the flag clear: the pieces around it",
         "text abcd\nentry 0 -1 1 0 0 0 0\nentry 0 -1 0 0 0 0 0\npart 0 -1 0 -\npart 1 -2 0 -\nelem 4 0 1\ntok 1\n",
         {"ci+ 0", "ci- 1", "ci+ 3", "ci- 4", "name 0 0 4"}},
        {"a trimmed part", "text aabaa\nentry 0 -1 1 0 0 0 0\nentry 0 -1 1 0 0 0 0\npart 0 -1 1 a\nelem 5 0 0\ntok 1\n",
         {"ci+ 2", "ci- 3", "name 0 0 5"}},
        {"a part offset outside its element raises 1003",
         "text ab\nentry 0 -1 1 0 0 0 0\nentry 0 -1 1 0 0 0 0\npart 4 -1 0 -\nelem 2 0 0\ntok 1\n", {"error"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, run_case(c.input, lexer)) << c.what;
}

// Random entries, parts and streams over a text of "a", "b", "(" and spaces.
std::string random_case(std::mt19937& random)
{
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::ostringstream out;
    const int length = pick(1, 24);
    std::string text;
    for (int i = 0; i < length; ++i)
        text += "ab( "[pick(0, 3)];
    out << "case\ntext " << text << "\n";
    const int token_count = pick(1, 6);
    const int list = pick(0, 5);
    for (int t = 0; t < token_count; ++t)
    {
        // The declarators are evaluated left to right, so 0 <= a <= b <= c <= list holds and the
        // offsets stay within the token list; with list 0 all three are 0. In at least three draws
        // of four c equals b, which leaves the second range empty.
        const int a = pick(0, list), b = pick(a, list), c = pick(0, 3) == 0 ? pick(b, list) : b;
        out << "entry " << pick(0, 9) << " " << (pick(0, 2) == 0 ? pick(10, 12) : -1) << " " << pick(0, 1) << " "
            << pick(0, 1) << " " << a << " " << b << " " << c << "\n";
    }
    out << "tokens";
    // Entries run from 0 to token_count - 1, so a drawn token_count is a token number without an
    // entry.
    for (int i = 0; i < list; ++i)
        out << " " << pick(0, token_count);
    out << "\n";
    // There are at most three parts, so the part index 3 that an element may draw below is past
    // the list in every case. A start of 2 can also lie outside a short element.
    for (int i = pick(0, 3); i-- > 0;)
        out << "part " << pick(0, 2) << " " << -pick(1, 3) << " " << pick(0, 1) << " " << (pick(0, 1) ? "a" : "-")
            << "\n";
    // Positions never go back and are clamped to the text's length. A step of 0 makes an empty
    // element.
    int position = 0;
    for (int i = pick(1, 12); i-- > 0;)
    {
        // One time in four an extra element comes first without a token of its own, like the
        // skipped blank in the first fixed case.
        if (pick(0, 3) == 0)
        {
            position = std::min(length, position + pick(0, 2));
            out << "elem " << position << " " << pick(0, 1) << " " << pick(-4, 3) << "\n";
        }
        // One time in six this element is left out, so the token can end where the one before it
        // ended.
        if (pick(0, 5) != 0)
        {
            position = std::min(length, position + pick(0, 4));
            out << "elem " << position << " " << pick(0, 1) << " " << pick(-4, 3) << "\n";
        }
        out << "tok " << pick(-1, token_count) << "\n";
    }
    return out.str();
}

TEST(ZubLexemeRenamerPeer, RandomStreamsAgreeWithThePythonModel)
{
    const L::SLexerDescription lexer = lexer_states();
    // The fixed seed repeats the same cases on each run with one standard library; another library
    // may map the draws differently, since the standard does not fix the algorithm of
    // uniform_int_distribution.
    std::mt19937 random(1234);
    std::string all;
    std::string expected;
    for (int i = 0; i < 400; ++i)
    {
        const std::string one = random_case(random);
        all += one;
        // The heading is written even for a case that reports nothing, so a lost or extra line
        // shows up in its own case.
        expected += "case\n";
        for (const std::string& line : run_case(one, lexer))
            expected += line + "\n";
    }
    // The cases go to the model in one file, so python3 starts once and not 400 times.
    vindle_test::TempFile file(all);
    const std::string model = vindle_test::run(
        "/usr/bin/python3 " + vindle_test::shell_quoted(vindle_test::data_path("grammar/renamer_model.py")) + " " +
        vindle_test::shell_quoted(file.path));
    // The model's output is compared without trailing newlines.
    while (!expected.empty() && expected.back() == '\n')
        expected.pop_back();
    EXPECT_EQ(model, expected);
    // The streams reach every kind of report.
    for (const char* kind : {"ci+ ", "name ", "error"})
        EXPECT_NE(std::string::npos, expected.find(kind)) << kind;
}
} // namespace
