// The multi-state lexer: end of input, error tokens, skipped and partial lexemes, push,
// pop and deferred changes, part extraction, NFA states for here-documents and
// bracket-quoted strings, the observer, and positions above 2^32.
#include "tests/Zub/zublib/grammar/LexerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace lexer_test;
using vindle_test::thrown_by;
using vindle_test::utf8;
using T = SToken;

// Tokens: identifiers 1, blanks skipped, "(" pushes state 1 (token 2), other rules below.
TEST(MultiStateLexer, EndOfInputErrorTokensSkipsAndPartials)
{
    SBuilder b;
    const std::int32_t skip = b.action({});
    b.deterministic({{plus(chars("ab")), b.token(1)}, {plus(chars(" ")), skip}, {word("xyz"), b.token(3)}});
    EXPECT_EQ(lex(b.d, ""), (std::vector<T>{{0, 0, 0, 0, 0}}));
    // No error token: the text ends at the first unmatched character.
    EXPECT_EQ(lex(b.d, "ab  a?b"), (std::vector<T>{{1, 0, 0, 2, 0}, {1, 0, 4, 5, 0}, {0, 0, 5, 5, 0}}));
    // "xy" is a partial lexeme of "xyz", which without accept-partial is no lexeme.
    EXPECT_EQ(lex(b.d, "xy"), (std::vector<T>{{0, 0, 0, 0, 0}}));

    b.d.error_handling.error_token = 7;
    EXPECT_EQ(lex(b.d, "??"), (std::vector<T>{{7, 1, 0, 1, 0}, {7, 1, 1, 2, 0}, {0, 0, 2, 2, 0}}));
    // The failed partial match consumed "xy": one error token covers it.
    EXPECT_EQ(lex(b.d, "xy a"), (std::vector<T>{{7, 1, 0, 2, 0}, {1, 0, 3, 4, 0}, {0, 0, 4, 4, 0}}));
    b.d.error_handling.accept_partial = true;
    EXPECT_EQ(lex(b.d, "xy a"), (std::vector<T>{{3, 2, 0, 2, 0}, {1, 0, 3, 4, 0}, {0, 0, 4, 4, 0}}));

    // After the end nothing more comes.
    ZubSmartPtr<ZubTextEnumerator> e(new ZubDescStrTextEnumerator(utf8("a")));
    L::MultiStateParser parser;
    parser.init(b.d, e.pointer());
    std::int32_t token = -5, kind = -5;
    ASSERT_TRUE(parser.next_token(token, kind));
    ASSERT_TRUE(parser.next_token(token, kind));
    EXPECT_EQ(token, 0);
    EXPECT_FALSE(parser.next_token(token, kind));
    EXPECT_FALSE(parser.next_token(token, kind));
    parser.reset();
    EXPECT_EQ(drain(parser).size(), 2u);
}

// A skipped rule that matches the empty text, even one that pushes a state each time,
// cannot hold the lexer at one position: the position then counts as unmatched.
TEST(MultiStateLexer, EmptySkippedLexemesDoNotLoop)
{
    SBuilder b;
    L::STokenAction push;
    push.next_state = 0;
    push.kind = L::ak_push;
    const std::int32_t skip = b.action({}), pushing = b.action(push);
    b.deterministic({{star(ch(' ')), skip}, {ch('a'), b.token(1)}});
    b.deterministic({{star(ch(' ')), pushing}, {ch('a'), b.token(1)}});
    b.d.error_handling.error_token = 9;
    EXPECT_EQ(lex(b.d, "x a"), (std::vector<T>{{9, 1, 0, 1, 0}, {1, 0, 2, 3, 0}, {0, 0, 3, 3, 0}}));
    std::swap(b.d.states[0], b.d.states[1]);
    ZubSmartPtr<ZubTextEnumerator> e(new ZubDescStrTextEnumerator(utf8("xx")));
    L::MultiStateParser parser;
    parser.init(b.d, e.pointer());
    EXPECT_EQ(drain(parser), (std::vector<T>{{9, 1, 0, 1, 0}, {9, 1, 1, 2, 0}, {0, 0, 2, 2, 0}}));
    EXPECT_LE(parser.get_stack().size(), 2 * b.d.states.size() + 2);
}

TEST(MultiStateLexer, ErrorTokenReturnsToStateZero)
{
    SBuilder b;
    L::STokenAction to1;
    to1.next_state = 1;
    to1.token = 2;
    const std::int32_t enter = b.action(to1);
    b.deterministic({{ch('<'), enter}, {ch('a'), b.token(1)}});
    b.deterministic({{ch('b'), b.token(5)}});
    b.d.error_handling.error_token = 9;
    EXPECT_EQ(lex(b.d, "<ba<a"), (std::vector<T>{{2, 0, 0, 1, 1},
                                                 {5, 0, 1, 2, 1},
                                                 {9, 1, 2, 3, 0},
                                                 {2, 0, 3, 4, 1},
                                                 {9, 1, 4, 5, 0},
                                                 {0, 0, 5, 5, 0}}));
}

TEST(MultiStateLexer, PushPopAndUnexpectedKinds)
{
    SBuilder b;
    L::STokenAction push;
    push.next_state = 1;
    push.token = 2;
    push.kind = L::ak_push;
    L::STokenAction pop;
    pop.next_state = L::k_pop_state;
    pop.token = 3;
    L::STokenAction bad;
    bad.next_state = 0;
    bad.token = 4;
    bad.kind = 4;
    const std::int32_t p = b.action(push), q = b.action(pop), r = b.action(bad);
    // State 0: "(" pushes, ")" pops (to 0 on an empty stack); state 1: "(" pushes, ")" pops.
    b.deterministic({{ch('('), p}, {ch(')'), q}, {ch('!'), r}, {ch('a'), b.token(1)}});
    b.deterministic({{ch('('), p}, {ch(')'), q}, {ch('b'), b.token(5)}});
    EXPECT_EQ(lex(b.d, "((b))a)"), (std::vector<T>{{2, 0, 0, 1, 1},
                                                   {2, 0, 1, 2, 1},
                                                   {5, 0, 2, 3, 1},
                                                   {3, 0, 3, 4, 1},
                                                   {3, 0, 4, 5, 0},
                                                   {1, 0, 5, 6, 0},
                                                   {3, 0, 6, 7, 0},
                                                   {0, 0, 7, 7, 0}}));
    const auto thrown = thrown_by([&] { lex(b.d, "a!"); });
    EXPECT_EQ(thrown.code, 1003);
    EXPECT_EQ(thrown.message, "Unexpected state usage");
}

TEST(MultiStateLexer, DeferredChanges)
{
    // Tokens: A 1 schedules a change to state 1 triggered by A or B (2), cancelled by C
    // (3); D 4 schedules a front-queued change to state 2 triggered by B; N 5 is neutral.
    SBuilder b;
    L::STokenAction later;
    later.next_state = 1;
    later.token = 1;
    later.kind = L::ak_deferred_back;
    later.trigger_tokens = tokens({1, 2});
    later.cancel_tokens = tokens({3});
    L::STokenAction front;
    front.next_state = 2;
    front.token = 4;
    front.kind = L::ak_deferred_front;
    front.trigger_tokens = tokens({2});
    const std::int32_t a = b.action(later), d = b.action(front);
    const std::int32_t skip = b.action({});
    auto rules = std::vector<std::pair<NodePtr, std::int32_t>>{{ch('A'), a},           {ch('B'), b.token(2)},
                                                               {ch('C'), b.token(3)},  {ch('D'), d},
                                                               {ch('N'), b.token(5)},  {ch(' '), skip}};
    b.deterministic(rules);
    b.deterministic(rules);
    b.deterministic(rules);
    auto states = [&](const std::string& text)
    {
        std::vector<std::int32_t> out;
        for (const T& t : lex(b.d, text))
            out.push_back(t.state);
        return out;
    };
    // A does not fire its own change, even though A is a trigger; the next A does.
    EXPECT_EQ(states("AA"), (std::vector<std::int32_t>{0, 1, 1}));
    // Neutral and skipped tokens leave it pending; B fires it.
    EXPECT_EQ(states("A N N B"), (std::vector<std::int32_t>{0, 0, 0, 1, 1}));
    // C cancels it.
    EXPECT_EQ(states("ACB"), (std::vector<std::int32_t>{0, 0, 0, 0}));
    // D's change goes in front of A's: B fires D's (state 2), the next B fires A's.
    EXPECT_EQ(states("ADBB"), (std::vector<std::int32_t>{0, 0, 2, 1, 1}));
    // Only the first event is looked at: C does not cancel A's change behind D's.
    EXPECT_EQ(states("ADCBB"), (std::vector<std::int32_t>{0, 0, 0, 2, 1, 1}));
}

TEST(MultiStateLexer, PartExtraction)
{
    const ZubDescStr lexeme = utf8("<<EOT");
    struct SCase
    {
        std::int32_t start, end;
        bool trim;
        const char* trim_characters;
        const char* text;
        const char* expected;
    };
    const SCase cases[] = {
        {0, -1, false, "", "<<EOT", "<<EOT"}, {2, -1, false, "", "<<EOT", "EOT"}, {0, -2, false, "", "<<EOT", "<<EO"},
        {1, 3, false, "", "<<EOT", "<E"},     {5, -1, false, "", "<<EOT", ""},   {0, -1, true, "", " \tx y\n", "x y"},
        {0, -1, true, "<T", "<<EOT", "EO"},   {0, -1, false, "", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {1, -2, false, "", "\xC3\xA9t\xC3\xA9", "t"},
        // Nothing to trim, or only one end: the part as it is.
        {0, -1, true, "", "x y", "x y"},      {0, -1, true, "<", "EOT<", "EOT"}, {0, -1, true, "", "  ", ""},
    };
    for (const SCase& c : cases)
    {
        L::STokenPartExtraction x;
        x.start = c.start;
        x.end = c.end;
        x.trim = c.trim;
        x.trim_characters = utf8(c.trim_characters);
        EXPECT_EQ(vindle_test::utf8_of(x.extract_from_text(utf8(c.text))), c.expected) << c.start << " " << c.end;
        // The part's place in the lexeme holds the same characters.
        std::uint64_t first = 0, last = 0;
        x.part_range(utf8(c.text), first, last);
        EXPECT_EQ(std::string(c.text).substr(first, last - first), c.expected) << c.start << " " << c.end;
    }
    for (auto [start, end] : {std::pair{6, -1}, std::pair{0, -7}, std::pair{-8, -1}})
    {
        L::STokenPartExtraction x;
        x.start = start;
        x.end = end;
        const auto thrown = thrown_by([&] { x.extract_from_text(lexeme); });
        EXPECT_EQ(thrown.code, 1003);
        EXPECT_EQ(thrown.message, "while extracting token data");
    }
    // On the text source: the same over the lexeme's range.
    ZubSmartPtr<ZubTextEnumerator> e(new ZubDescStrTextEnumerator(utf8("x<<EOT\n")));
    L::STokenPartExtraction x;
    x.start = 2;
    EXPECT_EQ(vindle_test::utf8_of(x.extract(1, 6, *e)), "EOT");
}

// The any-character set of NFA programs.
NodePtr any()
{
    return chars("", true);
}

TEST(MultiStateLexer, HereDocumentAndMirroredBrackets)
{
    // State 0: "<<" and a word enters state 1 capturing the part (2, -1); "[[" enters
    // state 2 capturing the mirrored lexeme; letters and line feeds are tokens 1 and 6.
    SBuilder b;
    L::STokenAction heredoc;
    heredoc.next_state = 1;
    heredoc.token = 2;
    heredoc.part.start = 2;
    L::STokenAction bracket;
    bracket.next_state = 2;
    bracket.token = 3;
    bracket.mirror = true;
    L::STokenAction back;
    back.next_state = 0;
    back.token = 5;
    L::STokenAction body;
    body.token = 4;
    const std::int32_t h = b.action(heredoc), k = b.action(bracket), e = b.action(back), y = b.action(body);
    b.deterministic({{cat(word("<<"), plus(chars("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))), h},
                     {word("[["), k},
                     {plus(chars("abcdefghijklmnopqrstuvwxyz")), b.token(1)},
                     {ch('\n'), b.token(6)}});
    // The body: a lazy run of any character, then group 0 around a line feed and the part.
    b.nfa(cat(star(any(), true), marked(cat(ch('\n'), ch(0xE002)), 0)), y, e, false, true);
    b.nfa(cat(star(any(), true), marked(ch(0xE002), 0)), y, e, false, true);
    EXPECT_EQ(lex(b.d, "<<EOT\nbody\nEOT\nx"), (std::vector<T>{{2, 0, 0, 5, 1},
                                                               {4, 0, 5, 10, 1},
                                                               {5, 0, 10, 14, 0},
                                                               {6, 0, 14, 15, 0},
                                                               {1, 0, 15, 16, 0},
                                                               {0, 0, 16, 16, 0}}));
    EXPECT_EQ(lex(b.d, "[[text]]x"), (std::vector<T>{{3, 0, 0, 2, 2},
                                                     {4, 0, 2, 6, 2},
                                                     {5, 0, 6, 8, 0},
                                                     {1, 0, 8, 9, 0},
                                                     {0, 0, 9, 9, 0}}));
    // The terminator must be the captured word: "EOX" does not end the body.
    EXPECT_EQ(lex(b.d, "<<EOT\na\nEOX\nEOT\n")[1], (T{4, 0, 5, 11, 1}));
    // No end in sight: no lexeme, and without an error token the text ends there.
    EXPECT_EQ(lex(b.d, "<<EOT\nbody"), (std::vector<T>{{2, 0, 0, 5, 1}, {0, 0, 5, 5, 1}}));

    // Dynamic sets: a body of characters not in the lexeme, ended by the lexeme's mirror.
    SBuilder d;
    L::STokenAction open;
    open.next_state = 1;
    open.token = 2;
    open.mirror = true;
    const std::int32_t o = d.action(open), e2 = d.action(back), y2 = d.action(body);
    d.deterministic({{plus(chars("<")), o}, {plus(chars("ab")), d.token(1)}});
    d.nfa(cat(star(ch(0xE005)), marked(ch(0xE002), 0)), y2, e2, true, true);
    EXPECT_EQ(lex(d.d, "<<ab>>a"), (std::vector<T>{{2, 0, 0, 2, 1},
                                                   {4, 0, 2, 4, 1},
                                                   {5, 0, 4, 6, 0},
                                                   {1, 0, 6, 7, 0},
                                                   {0, 0, 7, 7, 0}}));
    // A "<" in the body is a lexeme character: no match.
    EXPECT_EQ(lex(d.d, "<<a<b>>").size(), 2u);

    // An NFA state 0 is entered by no lexeme.
    SBuilder n;
    n.nfa(star(any()), n.token(1), n.token(2), false, false, false);
    EXPECT_EQ(thrown_by([&] { lex(n.d, "abc"); }).code, 1003);
}

struct SRecorder : L::MultiStateParser::Dump
{
    bool states = true, elements = true;
    std::int64_t certainty = -1;
    std::vector<std::pair<std::uint64_t, unsigned>> changes;
    std::vector<std::pair<std::uint64_t, std::int32_t>> certain;
    std::vector<std::uint64_t> ends;
    int asked = 0;

    void lexer_state_changed(std::uint64_t position, unsigned state) override { changes.emplace_back(position, state); }
    void element_certain_from(std::uint64_t position, std::int32_t value) override
    {
        certain.emplace_back(position, value);
    }
    std::int64_t get_assert_certainty_after() override { return certainty; }
    void element_end_reached(std::uint64_t position, int, int, int) override { ends.push_back(position); }
    bool should_dump(L::MultiStateParser::EDumpable what) override
    {
        ++asked;
        return what == L::MultiStateParser::d_state_changes ? states : elements;
    }
};

TEST(MultiStateLexer, Observer)
{
    SBuilder b;
    L::STokenAction to1;
    to1.next_state = 1;
    to1.token = 2;
    const std::int32_t enter = b.action(to1);
    b.deterministic({{ch('<'), enter}, {plus(chars("a")), b.token(1)}});
    b.deterministic({{plus(chars("b")), b.token(3)}});
    SRecorder r;
    r.certainty = 2;
    lex(b.d, "aaaaa<bb", &r);
    EXPECT_EQ(r.changes, (std::vector<std::pair<std::uint64_t, unsigned>>{{6, 1}}));
    EXPECT_EQ(r.ends, (std::vector<std::uint64_t>{5, 6, 8}));
    // After two characters of "aaaaa" the longest accepting prefix is token 1's.
    ASSERT_FALSE(r.certain.empty());
    EXPECT_EQ(r.certain[0], (std::pair<std::uint64_t, std::int32_t>{2, b.token(1)}));
    // Element answers are cached: asked once for elements, once per state change.
    SRecorder quiet;
    quiet.elements = false;
    quiet.states = false;
    lex(b.d, "a<b", &quiet);
    EXPECT_TRUE(quiet.ends.empty());
    EXPECT_TRUE(quiet.changes.empty());
    EXPECT_EQ(quiet.asked, 2);
}

// A text of 5·10^9 units: "ab " repeated, made up block by block.
class SyntheticText : public ZubTextEnumerator
{
public:
    static constexpr std::uint64_t k_length = 5000000000ull;
    bool is_aligning() const override { return true; }
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count, std::uint32_t& read) override
    {
        read = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, k_length - std::min(position, k_length)));
        auto* out = static_cast<char*>(buffer);
        for (std::uint32_t i = 0; i < read; ++i)
            out[i] = "ab "[(position + i) % 3];
    }
    std::uint32_t get_approximate_block_factor() override { return 0x1000; }
    std::uint64_t get_length() override { return k_length; }
    EEncoding get_encoding() override { return ZubEnc::utf8; }
};

TEST(MultiStateLexer, PositionsAboveFourGigaUnits)
{
    SBuilder b;
    const std::int32_t skip = b.action({});
    b.deterministic({{plus(chars("ab")), b.token(1)}, {ch(' '), skip}});
    ZubSmartPtr<ZubTextEnumerator> text(new SyntheticText);
    L::MultiStateParser parser;
    parser.init(b.d, text.pointer());
    const std::uint64_t from = (std::uint64_t{1} << 32) + 1; // a blank
    parser.set_position(from);
    const std::vector<T> tokens = drain(parser, 3);
    EXPECT_EQ(tokens, (std::vector<T>{{1, 0, from + 1, from + 3, 0}, {1, 0, from + 4, from + 6, 0},
                                      {1, 0, from + 7, from + 9, 0}}));
    // The last token before the end, and the end itself.
    parser.set_position(SyntheticText::k_length - 3);
    EXPECT_EQ(drain(parser), (std::vector<T>{{1, 0, SyntheticText::k_length - 2, SyntheticText::k_length, 0},
                                             {0, 0, SyntheticText::k_length, SyntheticText::k_length, 0}}));
}
} // namespace
