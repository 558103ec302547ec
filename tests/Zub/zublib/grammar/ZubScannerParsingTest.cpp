// The scan over the toy language: tokens alone without pivots, parsers started from the start
// or at pivots of the start automaton (backtracking by count or through the reverse
// automaton) and of a pivot automaton with its own parser tables, the scopes their
// reductions reveal, continuations, lexer errors and the renamer's wiring.
#include "Zub/zublib/grammar/ZubScannerParsing.h"

#include "GeneralizedParserTestSupport.h"
#include "ScanTestSupport.h"

#include "tests/support/TestData.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{
using namespace scan_test;
using Lines = std::vector<std::string>;

TEST(ZubScannerParsing, WithoutAutomataOnlyTokensAreSeenWithTheSkippedTextBeforeThem)
{
    Toy toy([](S::SLogicalDescription&) {});
    toy.executable.lexer.error_handling.error_token = 12;
    toy.tables.parse_from_start = true; // no start automaton: still no parser
    // Ranges start where the lexer began looking, before the white space; '#' is an error.
    EXPECT_EQ((Lines{"t 1 0 2 0", "t 2 2 4 0", "t 12 6 2 1", "t 6 8 2 0", "t 0 10 0 0"}),
              scan_lines(toy.tables, " x  42 # ;", true));
    // An unterminated string is a partial lexeme when partial lexemes are accepted.
    toy.executable.lexer.error_handling.accept_partial = true;
    EXPECT_EQ((Lines{"t 1 0 1 0", "t 3 1 4 2", "t 0 5 0 0"}), scan_lines(toy.tables, "x \"ab", true));
    // A finished text without pivots in mode A gives tokens alone too.
    Toy pivots([](S::SLogicalDescription& d) {
        d.scan_mode = 2;
        d.pivot_expression = ch(10);
    });
    EXPECT_EQ((Lines{"t 1 0 1 0", "t 6 1 2 0", "t 0 3 0 0"}), scan_lines(pivots.tables, "a ;", true));
}

// Token starts of "a ; /* hi */ b ;": a 0, ; 1, /* 3, comment 6, */ 10, b 12, ; 14, end 16.
// Of "k { b ; }": k 0, { 1, b 3, ; 5, } 7, end 9. Of "q ; k { b ; }": q 0, ; 1, k 3, { 5, b 7,
// ; 9, } 11, end 13.
TEST(ZubScannerParsing, ModeAStartsParsersAtTheStartAndAtPivots)
{
    struct Case
    {
        const char* what;
        int pivot; // 0: "*/", 1: identifier then "{", 2: identifier
        std::int32_t backtrack;
        bool from_start;
        bool always;
        const char* text;
        Lines expected;
    };
    const Case cases[] = {
        {"-1 feeds nothing: the parse starts after the pivot", 0, -1, false, false, "a ; /* hi */ b ;",
         {"started", "scope 1 12 4", "finished"}},
        {"-2 feeds the comment text and its end: rejected, the empty program accepted", 0, -2, false, false,
         "a ; /* hi */ b ;", {"started", "finished"}},
        {"-3 feeds the whole comment, the pivot last", 0, -3, false, false, "a ; /* hi */ b ;",
         {"started", "scope 1 3 9", "scope 1 12 4", "finished"}},
        {"from the start: one parser, pivots unseen while it runs", 0, -1, true, false, "a ; /* hi */ b ;",
         {"started", "scope 1 0 3", "scope 1 3 9", "scope 1 12 4", "finished"}},
        {"always looking: the pivot's parser runs beside it, reported after it", 0, -1, true, true,
         "a ; /* hi */ b ;",
         {"started", "scope 1 0 3", "scope 1 3 9", "scope 1 12 4", "finished", "started", "scope 1 12 4",
          "finished"}},
        {"both deductions of the braced rule, the inner Items starting at the look-ahead", 0, -1, true, false,
         "k { b ; }", {"started", "scope 1 3 4", "scope 1 0 9", "scope 2 3 4", "finished"}},
        {"reverse automaton, nothing dropped: fed the identifier and the brace", 1, 0, false, false,
         "q ; k { b ; }", {"started", "scope 1 7 4", "scope 1 3 10", "scope 2 7 4", "finished"}},
        {"reverse automaton, one dropped: the brace alone is rejected, the end accepted", 1, 1, false, false,
         "q ; k { b ; }", {"started", "finished"}},
        {"a parser whose end token is rejected too disappears", 1, 0, false, false, "q ; k { ; }", {}},
        {"the reverse walk reaches the text's first token", 1, 0, false, false, "k { b ; }",
         {"started", "scope 1 3 4", "scope 1 0 9", "scope 2 3 4", "finished"}},
        {"-3 at a pivot the first token completes: fed the one token there is", 2, -3, false, false, "a ; b ;",
         {"started", "scope 1 0 3", "scope 1 3 4", "finished"}},
        {"pivots the first token completes, beside the parse from the start: the pivots' parsers, fed nothing, refuse \";\"", 2, -1, true, true, "a ; b ;",
         {"started", "finished", "started", "finished", "started", "scope 1 0 3", "scope 1 3 4", "finished"}},
    };
    for (const Case& c : cases)
    {
        Toy toy([&](S::SLogicalDescription& d) {
            d.scan_mode = 2;
            d.backtrack = c.backtrack;
            d.pivot_expression = c.pivot == 0 ? ch(10) : c.pivot == 1 ? cat(ch(1), ch(4)) : ch(1);
        });
        EXPECT_EQ(c.backtrack >= 0, toy.tables.reverse_automaton != nullptr) << c.what;
        toy.tables.parse_from_start = c.from_start;
        toy.tables.always_look_for_pivots = c.always;
        EXPECT_EQ(c.expected, scan_lines(toy.tables, c.text)) << c.what;
    }
}

TEST(ZubScannerParsing, ToyFixtureGivesTheScopesWorkedOutByHand)
{
    Toy toy([](S::SLogicalDescription& d) {
        d.scan_mode = 2;
        d.pivot_expression = ch(10);
    });
    toy.tables.parse_from_start = true;
    std::ifstream text_file(vindle_test::data_path("grammar/toy_scan.txt"));
    const std::string text((std::istreambuf_iterator<char>(text_file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    Lines expected;
    std::ifstream expected_file(vindle_test::data_path("grammar/toy_scan.expected"));
    for (std::string line; std::getline(expected_file, line);)
        if (!line.empty() && line[0] != '#')
            expected.push_back(line);
    EXPECT_EQ(expected, scan_lines(toy.tables, text));
}

TEST(ZubScannerParsing, ListenerHearsTokensAndParsesInOrder)
{
    Toy toy([](S::SLogicalDescription& d) {
        d.scan_mode = 2;
        d.pivot_expression = ch(6);
    });
    // The ";" completes the automaton; the parser it starts takes "b ;" and finishes when it
    // is offered the end, after the end was seen.
    EXPECT_EQ((Lines{"t 1 0 1 0", "t 6 1 2 0", "t 1 3 2 0", "t 6 5 2 0", "t 0 7 0 0", "started", "scope 1 3 4",
                     "finished"}),
              scan_lines(toy.tables, "a ; b ;", true));
}

TEST(ZubScannerParsing, ContinuationKeepsTheStateAcrossCallsAndThrows)
{
    Toy toy([](S::SLogicalDescription& d) {
        d.scan_mode = 2;
        d.pivot_expression = ch(6);
    });
    Listener listener;
    toy.tables.listener = &listener;
    Text text("a ; b ;");
    ZubSmartPtr<ZubContinuation> continuation;
    EXPECT_EQ(0, P::scan(toy.tables, text, {0, 0, 1, 0}, continuation));
    ASSERT_TRUE(continuation);
    const std::size_t first = listener.lines.size();
    EXPECT_EQ(8u, first);
    EXPECT_EQ(0, P::scan(toy.tables, text, {0, 0, 1, 0}, continuation));
    EXPECT_EQ(first, listener.lines.size());

    // An action of an unknown kind stops the lexer with 1003 at "/*"; the state stays.
    toy.executable.lexer.actions[1].kind = 4;
    listener.lines.clear();
    Text broken("a ; /* x */");
    ZubSmartPtr<ZubContinuation> stopped;
    try
    {
        P::scan(toy.tables, broken, {0, 1, 1, 0}, stopped);
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
    }
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->IsKindOf(wxCLASSINFO(P::ParsingState)));
    EXPECT_EQ((Lines{"t 1 0 1 0", "t 6 1 2 0"}), listener.lines);
    // The parser started at ";" is still running; -1 keeps only the newest token.
    const P::ParsingState& state = *static_cast<P::ParsingState*>(stopped.pointer());
    EXPECT_EQ(1u, state.active_parsers());
    EXPECT_EQ(1u, state.history_size());
}

// Mode B: a pivot automaton on "{" whose parser takes "{" then an identifier (the phrase
// "k {" read backwards) and accepts on whatever comes before it.
struct ModeB
{
    A::AutomatonTables pivot;
    glr_test::HandTables reversed;
    Toy toy{[](S::SLogicalDescription&) {}};

    explicit ModeB(bool accepting)
    {
        A::TableGenerator::generate_tables(cat(ch(4), accept(R::nk_accept_immediate, 0)), R::k_alphabet_full,
                                           pivot);
        using namespace glr_test;
        // Rules: 0 S' -> R, 1 R -> "{" identifier.
        reversed.states = {{shift(4, 1), terminator()},
                           {shift(1, 2), terminator()},
                           {accepting ? otherwise(1) : terminator()},
                           {otherwise(0)}};
        reversed.gotos = {{terminator()}, {{STableEntry::k_any, 3}}};
        reversed.rules = {{1, 0}, {2, 1}};
        toy.tables.pivot_automaton = &pivot;
        toy.tables.per_pivot = &reversed.view();
        toy.tables.per_pivot_count = 1;
    }
};

TEST(ZubScannerParsing, ModeBWalksTheHistoryBackAndParsesFromTheReparsePoint)
{
    for (const bool accepting : {true, false})
    {
        ModeB b(accepting);
        Listener listener;
        listener.tokens = false;
        b.toy.tables.listener = &listener;
        Text text("q ; k { b ; }");
        ZubSmartPtr<ZubContinuation> continuation;
        P::scan(b.toy.tables, text, {0, 0, 1, 0}, continuation);
        const P::ParsingState& state = *static_cast<P::ParsingState*>(continuation.pointer());
        if (accepting)
        {
            // "q ;" dropped; the parser took "k {" and the rest; the end token joined after it.
            EXPECT_EQ((Lines{"started", "scope 1 7 4", "scope 1 3 10", "scope 2 7 4", "finished"}), listener.lines);
            EXPECT_EQ(3u, state.history_size());
            EXPECT_EQ(0u, state.active_parsers());
        }
        else
        {
            EXPECT_EQ(Lines{}, listener.lines);
            EXPECT_EQ(8u, state.history_size());
        }
    }
}

TEST(ZubScannerParsing, ModeBAtTheTextsStartOffersTheWalkerTheEndOfItsInput)
{
    ModeB b(true);
    // The walk takes "{ k" and reaches the first token: the start of the text ends the phrase.
    EXPECT_EQ((Lines{"started", "scope 1 3 4", "scope 1 0 9", "scope 2 3 4", "finished"}),
              scan_lines(b.toy.tables, "k { b ; }"));
    // The pivot is the first token: the walker, after "{", cannot end there.
    EXPECT_EQ(Lines{}, scan_lines(b.toy.tables, "{ b ; }"));
}

// Mode B from a stored description: the toy's description given a pivot automaton on "{" and
// the generator's tables of "R: t4 t1" (the phrase "k {" read backwards), written and read back.
TEST(ZubScannerParsing, ModeBFromAStoredDescription)
{
    Toy toy([](S::SLogicalDescription&) {});
    A::TableGenerator::generate_tables(cat(ch(4), accept(R::nk_accept_immediate, 0)), R::k_alphabet_full,
                                       toy.executable.pivot_automaton);
    toy.executable.per_pivot.emplace_back();
    parser_test::build(grammar_test::make_grammar("R: t4 t1"), toy.executable.per_pivot.back(), false, 0);
    S::SExecutableDescription stored;
    ASSERT_EQ(0, read(write(toy.executable, true), true, stored));
    std::vector<Zub::Compiler::LALR::SParserInitialization::SDescriptor> pivots;
    const P::SParsingTables tables = P::view_of(stored, pivots);
    ASSERT_TRUE(tables.pivot_automaton);
    ASSERT_FALSE(tables.start_automaton);
    EXPECT_EQ((Lines{"started", "scope 1 7 4", "scope 1 3 10", "scope 2 7 4", "finished"}),
              scan_lines(tables, "q ; k { b ; }"));
    EXPECT_EQ((Lines{"started", "scope 1 3 4", "scope 1 0 9", "scope 2 3 4", "finished"}),
              scan_lines(tables, "k { b ; }"));
}

// Walkers that take every token they are given and never accept: each pivot would read the
// whole history back.
TEST(ZubScannerParsing, WalksBackStayLinearInTheText)
{
    std::string braces;
    for (int i = 0; i < 3000; ++i)
        braces += "{ ";
    {
        ModeB b(true);
        using namespace glr_test;
        glr_test::HandTables greedy;
        greedy.states = {{shift(4, 1), terminator()}, {shift(4, 1), terminator()}};
        greedy.gotos = {{terminator()}};
        greedy.rules = {{1, 0}};
        b.toy.tables.per_pivot = &greedy.view();
        Text text(braces);
        ZubSmartPtr<ZubContinuation> continuation;
        P::scan(b.toy.tables, text, {0, 0, 1, 0}, continuation);
        const P::ParsingState& state = *static_cast<P::ParsingState*>(continuation.pointer());
        EXPECT_EQ(3001u, state.history_size());
        // Read back in full, the walks would take 4.5 million steps.
        EXPECT_GE(P::ParsingState::k_walk_allowance + P::ParsingState::k_walk_steps_per_token * 3001,
                  state.walked_tokens());
        EXPECT_LT(P::ParsingState::k_walk_allowance, state.walked_tokens());
    }
    {
        // A stored reverse automaton that takes any token: the walk stops where the start
        // automaton's match began. Each "a ;" is parsed until the "}" after it.
        Toy toy([](S::SLogicalDescription& d) {
            d.scan_mode = 2;
            d.backtrack = 0;
            d.pivot_expression = cat(ch(1), ch(6));
        });
        NodePtr any = ch(0);
        for (std::uint32_t t = 1; t <= 12; ++t)
            any = alt(any, ch(t));
        A::AutomatonTables reverse;
        A::TableGenerator::generate_tables(cat(star(any), cat(ch(99), accept(R::nk_accept_immediate, 0))),
                                           R::k_alphabet_full, reverse);
        toy.tables.reverse_automaton = &reverse;
        std::string text;
        for (int i = 0; i < 3000; ++i)
            text += "a ; } ";
        Listener listener;
        listener.tokens = false;
        toy.tables.listener = &listener;
        Text provider(text);
        ZubSmartPtr<ZubContinuation> continuation;
        P::scan(toy.tables, provider, {0, 0, 1, 0}, continuation);
        const P::ParsingState& state = *static_cast<P::ParsingState*>(continuation.pointer());
        EXPECT_EQ(9000u, listener.lines.size());
        EXPECT_EQ("scope 1 0 3", listener.lines[1]);
        EXPECT_EQ("scope 1 5 4", listener.lines[4]);
        EXPECT_EQ(6000u, state.walked_tokens());
        EXPECT_GE(2u, state.history_size());
    }
}

TEST(ZubScannerParsing, PivotsFoundWhileTheMostParsersRunStartNone)
{
    // Each ";" starts a parser that takes the rest of the text.
    Toy toy([](S::SLogicalDescription& d) {
        d.scan_mode = 2;
        d.pivot_expression = ch(6);
    });
    toy.tables.always_look_for_pivots = true;
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "a ; ";
    const Lines lines = scan_lines(toy.tables, text);
    EXPECT_EQ(P::k_maximum_parsers, std::count(lines.begin(), lines.end(), "started"));
    // The first one started at the first ";" and saw the 299 items after it.
    ASSERT_LT(300u, lines.size());
    EXPECT_EQ("scope 1 3 4", lines[1]);
    EXPECT_EQ("finished", lines[300]);
}

TEST(ZubScannerParsing, RenamerSeesTheElementsBeforeTheLexerObserver)
{
    struct Elements : L::MultiStateParser::Dump
    {
        std::vector<std::uint64_t> ends;
        bool should_dump(L::MultiStateParser::EDumpable what) override { return what == L::MultiStateParser::d_elements; }
        void element_end_reached(std::uint64_t position, int, int, int) override { ends.push_back(position); }
    };
    Toy toy([](S::SLogicalDescription& d) {
        // Every token a lexeme of name 0 ("x"); ";" (6) closes the region that "{" (4) opens.
        // The first flag without parts: nothing is case-ignored.
        d.renamings.assign(11, {vindle_test::utf8("x"), {}, true, {0, 0, 0}, false});
        d.renamings[4].values[2] = 1;
        d.renaming_tokens = {5};
    });
    for (const bool observed : {true, false})
    {
        Elements elements;
        RenamerLines renamer;
        toy.tables.lexer_dump = observed ? &elements : nullptr;
        toy.tables.renamer_dump = &renamer;
        Text text("a { b } c");
        ZubSmartPtr<ZubContinuation> continuation;
        P::scan(toy.tables, text, {0, 1, 0, 0}, continuation);
        // a, then the region "{ b }" as one lexeme, then c and the end.
        EXPECT_EQ((Lines{"name 0 0 1", "name 0 1 7", "name 0 7 9", "name 0 9 9"}), renamer.lines) << observed;
        const std::vector<std::uint64_t> ends{1, 2, 3, 4, 5, 6, 7, 8, 9};
        EXPECT_EQ(observed ? ends : std::vector<std::uint64_t>(), elements.ends);
    }
}
} // namespace

TEST(ZubScannerParsing, ALexerStuckOnEmptyTokensStopsTheScanWith1003)
{
    // A stored lexer state that accepts the empty text, which the builder refuses.
    SBuilder lexer;
    lexer.deterministic({{star(ch('a')), lexer.token(1)}});
    P::SParsingTables tables;
    tables.lexer = &lexer.d;
    Listener listener;
    tables.listener = &listener;
    Text text("aab");
    ZubSmartPtr<ZubContinuation> continuation;
    try
    {
        P::scan(tables, text, {0, 1, 1, 0}, continuation);
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
    }
    ASSERT_LT(2u, listener.lines.size());
    EXPECT_EQ("t 1 0 2 0", listener.lines[0]);
    EXPECT_EQ("t 1 2 0 0", listener.lines[1]);
    EXPECT_GT(1000u, listener.lines.size());
}
