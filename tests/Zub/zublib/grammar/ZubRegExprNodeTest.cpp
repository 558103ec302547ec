// RegExpr trees: builders, repetition expansion, literals, balanced trees, terminal-set
// nodes, mirror and class rewriting, canonical forms, the printer, the two counts across
// threads, and deep trees on a small stack.
#include "tests/Zub/zublib/grammar/RegExprTrees.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <atomic>
#include <pthread.h>
#include <thread>
#include <tuple>

namespace
{
using namespace regexpr_test;
using vindle_test::thrown_by;
using vindle_test::utf8;

// Small RegExpr trees are built by hand, passed through the builders and transforms, and checked
// in three ways: by node fields and pointers, by their printed shape or pattern, and by the
// strings they match. Refused inputs are checked through the code, and in places the message, that
// thrown_by captures. The strings over {a, b} up to length 8 are shared, read-only, by the tests
// that compare a rewritten tree's language with the original's. The two lifetime tests share one
// deletion counter, so each resets it before it makes nodes and they must not run at the same
// time. The last test repeats the main transforms on a very deep tree in a thread with little
// stack.
const std::vector<std::u32string> k_ab8 = all_strings(U"ab", 8);

TEST(ZubRegExprNodeTest, NewNodeHasTheDocumentedDefaults)
{
    NodePtr n = R::new_node(R::nk_unset);
    EXPECT_EQ(n->id, -1);
    EXPECT_EQ(n->kind, R::nk_unset);
    EXPECT_FALSE(n->set);
    EXPECT_EQ(n->character, -1);
    EXPECT_EQ(n->minimum, 0);
    EXPECT_EQ(n->maximum, 0);
    // The categories in the printer cases run from 0 to 29, so the default 30 names none of them.
    EXPECT_EQ(n->category, 30);
    EXPECT_EQ(n->code, -1);
    EXPECT_EQ(n->flag, 0u);
    EXPECT_EQ(n->child(0), nullptr);
    EXPECT_EQ(n->child(1), nullptr);
}

TEST(ZubRegExprNodeTest, ConcatAndAlternativeTakeAbsentOperandsAndKeepEmptyNodes)
{
    NodePtr a = ch('a');
    // An absent operand returns the other operand itself, with no new node around it. This lets a
    // sequence be grown from a null pointer, as append_literal does below.
    EXPECT_EQ(R::make_concat(a, NodePtr()).pointer(), a.pointer());
    EXPECT_EQ(R::make_concat(NodePtr(), a).pointer(), a.pointer());
    EXPECT_EQ(R::make_alternative(NodePtr(), a).pointer(), a.pointer());
    EXPECT_FALSE(R::make_concat(NodePtr(), NodePtr()));
    NodePtr e = empty();
    // An nk_empty node is a real operand, unlike a null pointer, so the sequence keeps it and is
    // not simplified to 'a'.
    NodePtr c = R::make_concat(a, e);
    EXPECT_EQ(c->kind, R::nk_concat);
    EXPECT_EQ(c->child(1), e.pointer());
    // An optional is an alternative with an empty branch, and the order of the branches carries
    // the preference: greedy puts the operand first, lazy puts the empty node first. Code that
    // swaps the children of an alternative would turn one into the other.
    NodePtr greedy = R::make_optional(a, true);
    EXPECT_EQ(greedy->child(0), a.pointer());
    EXPECT_EQ(greedy->child(1)->kind, R::nk_empty);
    NodePtr lazy = R::make_optional(a, false);
    EXPECT_EQ(lazy->child(0)->kind, R::nk_empty);
    EXPECT_EQ(lazy->child(1), a.pointer());
}

TEST(ZubRegExprNodeTest, MirrorReversesSequencesAndKeepsAlternationOrderAndFields)
{
    // Strings of up to four characters include shorter, longer and reordered ones, so the check
    // shows that the mirror matches "cba" and nothing else among them.
    NodePtr m = R::mirror(word("abc"));
    for (const std::u32string& s : all_strings(U"abc", 4))
        EXPECT_EQ(matches(m, s), s == U"cba") << vindle_test::utf8_of(s);

    NodePtr a = R::mirror(alt(ch('a'), ch('b')));
    EXPECT_EQ(a->kind, R::nk_alternative);
    EXPECT_EQ(a->child(0)->character, 'a');
    EXPECT_EQ(a->child(1)->character, 'b');

    // Flags come out as 0 or 1, bounds and accept markers as they were.
    struct Identity : R::IClassMap
    {
        // Each character is its own class, so rewrite_classes leaves the characters alone and the
        // rest of the tree can be compared field by field. The other two overrides are not needed,
        // as the tree below has no sets or categories.
        std::int32_t class_of_character(std::uint32_t c) const override { return static_cast<std::int32_t>(c); }
        std::vector<std::int32_t> classes_of_set(const R::CharSet&) const override { return {}; }
        std::vector<std::int32_t> classes_of_category(int) const override { return {}; }
    } identity;
    for (bool reverse : {true, false})
    {
        NodePtr tree = cat(cat(rep(ch('x'), 2, 5, 7), star(ch('y'), false)),
                           alt(accept(R::nk_accept_recorded, 42), accept(R::nk_accept_immediate, 9)));
        // This 5 and the 7 given to the repetition are both nonzero but not 1, so the checks below
        // can tell a flag normalized to 1 from one merely copied.
        tree->child(0)->child(1)->flag = 5;
        NodePtr out = reverse ? R::mirror(tree) : R::rewrite_classes(tree, identity);
        // Mirroring swaps the children at both levels of concatenation: the inner sequence moves
        // to child 1, and within it the repetition moves to child 1 as well. The accept
        // alternative changes place as a whole but keeps its own order, so its children are read
        // the same way in both cases.
        const R::Node* seq = reverse ? out->child(1) : out->child(0);
        const R::Node* r = reverse ? seq->child(1) : seq->child(0);
        const R::Node* s = reverse ? seq->child(0) : seq->child(1);
        const R::Node* accepts = reverse ? out->child(0) : out->child(1);
        EXPECT_EQ(std::make_tuple(r->kind, r->minimum, r->maximum, r->flag),
                  std::make_tuple(std::int32_t(R::nk_repeat), 2, 5, 1u));
        EXPECT_EQ(std::make_tuple(s->kind, s->flag), std::make_tuple(std::int32_t(R::nk_star), 1u));
        EXPECT_EQ(std::make_tuple(accepts->child(0)->kind, accepts->child(0)->code),
                  std::make_tuple(std::int32_t(R::nk_accept_recorded), 42));
        EXPECT_EQ(std::make_tuple(accepts->child(1)->kind, accepts->child(1)->code),
                  std::make_tuple(std::int32_t(R::nk_accept_immediate), 9));
        EXPECT_NE(out.pointer(), tree.pointer());
    }
}

TEST(ZubRegExprNodeTest, RewriteClassesReplacesLeavesByTheirClasses)
{
    struct Map : R::IClassMap
    {
        // 'a' becomes class 1 and 'b' class 2, so a rewritten leaf cannot be mistaken for one that
        // kept its character code.
        std::int32_t class_of_character(std::uint32_t c) const override { return static_cast<std::int32_t>(c) - 'a' + 1; }
        std::vector<std::int32_t> classes_of_set(const R::CharSet& set) const override
        {
            // The set with 'z' has no classes, which exercises the empty list; the set "xy" gets
            // three, enough to need a nested alternative.
            return set.values.Contain('z') ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{4, 5, 6};
        }
        std::vector<std::int32_t> classes_of_category(int k) const override { return {10 + k}; }
    } map;
    NodePtr out = R::rewrite_classes(cat(cat(ch('b'), set_of("xy")), alt(category(3), set_of("z"))), map);
    EXPECT_EQ(out->child(0)->child(0)->character, 2);
    const R::Node* classes = out->child(0)->child(1);
    // [4, 5, 6) split at 1: 4 | (5 | 6).
    ASSERT_EQ(classes->kind, R::nk_alternative);
    EXPECT_EQ(classes->child(0)->character, 4);
    EXPECT_EQ(classes->child(1)->child(0)->character, 5);
    EXPECT_EQ(classes->child(1)->child(1)->character, 6);
    // Category 3 maps to the single class 10 + 3 = 13. One class needs no alternative, and the
    // leaf turns from a category into a plain character node.
    EXPECT_EQ(out->child(1)->child(0)->kind, R::nk_char);
    EXPECT_EQ(out->child(1)->child(0)->character, 13);
    // An empty class list gives an nk_empty node, the same result balanced_from_values has for an
    // empty range.
    EXPECT_EQ(out->child(1)->child(1)->kind, R::nk_empty);
}

TEST(ZubRegExprNodeTest, ExpandRepeatShapesLanguagesAndFreshNodes)
{
    // expand_repeat takes a copier for duplicating its operand. The variant that keeps sets can
    // also copy operands that contain sets or categories, which canonicalize refuses.
    const R::Copier copier = &R::canonicalize_keep_sets;
    // The required copies come first as a balanced sequence, followed by a star when the maximum
    // is -1, or by one optional for each copy between minimum and maximum. For {2,5} that is
    // C(x,x) and then 5 - 2 = 3 optionals, split 1 and 2. With minimum 0 and no maximum, E stands
    // in for the required copies, while {0,3} has just its optionals and {1,1} is the bare
    // operand.
    struct Case
    {
        int minimum, maximum;
        const char* shape;
    } cases[] = {
        {2, -1, "C(C(x,x),S(x))"},
        {0, 0, "E"},
        {0, 3, "C(A(x,E),C(A(x,E),A(x,E)))"},
        {0, -1, "C(E,S(x))"},
        {3, 3, "C(x,C(x,x))"},
        {2, 5, "C(C(x,x),C(A(x,E),C(A(x,E),A(x,E))))"},
        {1, 1, "x"},
        {2, 3, "C(C(x,x),A(x,E))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shape(R::expand_repeat(ch('x'), c.minimum, c.maximum, true, copier)), c.shape)
            << c.minimum << "," << c.maximum;
    // Lazy expansion puts E first in each optional and marks the star, which shape prints as S?;
    // the structure is otherwise that of the greedy form.
    EXPECT_EQ(shape(R::expand_repeat(ch('x'), 0, 3, false, copier)), "C(A(E,x),C(A(E,x),A(E,x)))");
    EXPECT_EQ(shape(R::expand_repeat(ch('x'), 2, -1, false, copier)), "C(C(x,x),S?(x))");

    NodePtr zero = R::expand_repeat(ch('x'), 0, -1, true, copier);
    EXPECT_EQ(zero->child(0)->kind, R::nk_empty);
    EXPECT_EQ(zero->child(1)->kind, R::nk_star);
    EXPECT_EQ(zero->child(1)->flag, 0u);
    NodePtr lazy_star = R::expand_repeat(ch('x'), 1, -1, false, copier);
    EXPECT_EQ(lazy_star->child(1)->flag, 1u);
    NodePtr lazy_optional = R::expand_repeat(ch('x'), 0, 1, false, copier);
    EXPECT_EQ(lazy_optional->child(0)->kind, R::nk_empty);
    EXPECT_EQ(lazy_optional->child(1)->character, 'x');

    // Every result matches what the repetition matches, with no node twice.
    const NodePtr children[] = {ch('a'), alt(word("ab"), empty()), star(ch('b'))};
    // The second and third operands match the empty string themselves, so the expansions are also
    // compared where a single copy may consume nothing.
    for (const NodePtr& x : children)
    {
        for (int minimum = 0; minimum <= 3; ++minimum)
        {
            // -1 means no upper bound. It must pass the filter below, which skips only bounded
            // pairs with maximum < minimum, since expand_repeat throws on those.
            for (int maximum : {-1, 0, 1, 2, 3, 5})
            {
                if (maximum != -1 && maximum < minimum)
                    continue;
                for (bool greedy : {true, false})
                {
                    NodePtr expanded = R::expand_repeat(x, minimum, maximum, greedy, copier);
                    EXPECT_FALSE(has_shared_node(expanded));
                    // The expected language comes from the unexpanded repetition node and is the
                    // same for greedy and lazy, since preference does not change which strings
                    // match. Length 8 leaves room to see a bound exceeded: a{0,5} has to refuse
                    // six a's.
                    EXPECT_EQ(language(expanded, k_ab8), language(rep(x, minimum, maximum), k_ab8))
                        << pattern(x) << "{" << minimum << "," << maximum << "}";
                }
            }
        }
    }
    // Reversed bounds and a negative minimum are both refused with 1023; -1 has a special meaning
    // only as the maximum.
    EXPECT_EQ(thrown_by([&] { R::expand_repeat(ch('x'), 3, 2, true, copier); }).code, 1023);
    EXPECT_EQ(thrown_by([&] { R::expand_repeat(ch('x'), -1, 2, true, copier); }).code, 1023);
}

TEST(ZubRegExprNodeTest, LiteralNodeSplitsTextsAndAddsCaseAlternatives)
{
    EXPECT_EQ(R::literal_node(utf8(""), 3, false)->kind, R::nk_empty);
    // The second argument chooses how the characters are joined: 3 makes a sequence, while 0 and 7
    // both make alternatives. Thus "ab" either matches as a whole or matches one of 'a' and 'b'.
    NodePtr seq = R::literal_node(utf8("ab"), 3, false);
    NodePtr either = R::literal_node(utf8("ab"), 0, false);
    NodePtr either7 = R::literal_node(utf8("ab"), 7, false);
    const std::vector<std::u32string> strings = all_strings(U"ab", 3);
    for (const std::u32string& s : strings)
    {
        EXPECT_EQ(matches(seq, s), s == U"ab");
        EXPECT_EQ(matches(either, s), s == U"a" || s == U"b");
        EXPECT_EQ(matches(either7, s), s == U"a" || s == U"b");
    }
    // Split before character 5 / 2 = 2: "ab" then "cde".
    EXPECT_EQ(shape(R::literal_node(utf8("abcde"), 0, false)), "A(A(a,b),A(c,A(d,e)))");
    EXPECT_EQ(shape(R::literal_node(utf8("abcde"), 3, false)), "C(C(a,b),C(c,C(d,e)))");

    NodePtr a = R::literal_node(utf8("a"), 3, true);
    for (char32_t c : std::u32string(U"aAbB"))
        EXPECT_EQ(matches(a, std::u32string(1, c)), c == U'a' || c == U'A');
    // U+01C5 is a titlecase letter with separate upper and lower forms, U+01C4 and U+01C6, so one
    // character has to accept three. The loop also covers its neighbours, to show that nothing
    // else gets in.
    NodePtr dz = R::literal_node(utf8("\xC7\x85"), 3, true); // U+01C5
    for (char32_t c = 0x1C0; c < 0x1D0; ++c)
        EXPECT_EQ(matches(dz, std::u32string(1, c)), c >= 0x1C4 && c <= 0x1C6) << std::hex << std::uint32_t(c);
    // A digit has no other case, so the result stays a single character node with no alternative
    // around it.
    NodePtr digit = R::literal_node(utf8("1"), 3, true);
    EXPECT_EQ(digit->kind, R::nk_char);

    NodePtr x = R::append_literal(NodePtr(), utf8("x"));
    EXPECT_EQ(x->kind, R::nk_char);
    EXPECT_EQ(x->character, 'x');
    // The existing tree becomes child 0 itself, not a copy, and the new text is joined as one
    // balanced subtree on the right. Repeated calls therefore make a tree that gets deeper on the
    // left, which deep_tree_work relies on.
    NodePtr xy = R::append_literal(x, utf8("yz"));
    EXPECT_EQ(xy->child(0), x.pointer());
    EXPECT_EQ(shape(xy), "C(x,C(y,z))");
}

TEST(ZubRegExprNodeTest, BalancedTreesSplitAtTheMiddle)
{
    // The two numbers after the join kind are the start and the exclusive end of the range, with
    // -1 as the end meaning up to the last value. An empty range gives nk_empty, not a null
    // pointer.
    EXPECT_EQ(R::balanced_from_values({}, 0, 0, -1, R::nk_char)->kind, R::nk_empty);
    // The leaf kind also decides which field receives the value: category here, character for
    // nk_char.
    NodePtr one = R::balanced_from_values(std::vector<std::int32_t>{7}, 0, 0, -1, R::nk_category);
    EXPECT_EQ(std::make_tuple(one->kind, one->category), std::make_tuple(std::int32_t(R::nk_category), 7));
    const std::vector<std::int32_t> values{1, 2, 3};
    // Three values split at 3 / 2 = 1, so 1 stands alone on the left and (2 | 3) goes to the
    // right.
    NodePtr three = R::balanced_from_values(values, 0, 0, -1, R::nk_char);
    ASSERT_EQ(three->kind, R::nk_alternative);
    EXPECT_EQ(three->child(0)->character, 1);
    EXPECT_EQ(three->child(1)->kind, R::nk_alternative);
    EXPECT_EQ(three->child(1)->child(0)->character, 2);
    EXPECT_EQ(three->child(1)->child(1)->character, 3);
    // The range [1, 3) leaves out the first value and joins 2 and 3 in sequence.
    NodePtr part = R::balanced_from_values(values, 3, 1, 3, R::nk_char);
    EXPECT_EQ(part->kind, R::nk_concat);
    EXPECT_EQ(part->child(0)->character, 2);
    EXPECT_EQ(R::balanced_from_values(values, 3, 2, 2, R::nk_char)->kind, R::nk_empty);

    const std::vector<NodePtr> nodes{ch('a'), ch('b'), ch('c'), ch('d')};
    NodePtr joined = R::balanced_from_nodes(nodes, 3);
    // The given nodes are used as leaves directly, so pointer comparison holds, and a range of one
    // node returns that node unwrapped.
    EXPECT_EQ(joined->child(0)->child(0), nodes[0].pointer());
    EXPECT_EQ(joined->child(1)->child(1), nodes[3].pointer());
    EXPECT_EQ(R::balanced_from_nodes(nodes, 3, 1, 2).pointer(), nodes[1].pointer());

    // All three calls are refused with 1023: an end of 4 past the three values, an end before the
    // start, and nk_set, which is not accepted as a leaf kind.
    EXPECT_EQ(thrown_by([&] { R::balanced_from_values(values, 0, 0, 4, R::nk_char); }).code, 1023);
    EXPECT_EQ(thrown_by([&] { R::balanced_from_values(values, 0, 2, 1, R::nk_char); }).code, 1023);
    EXPECT_EQ(thrown_by([&] { R::balanced_from_values(values, 0, 0, -1, R::nk_set); }).code, 1023);
}

TEST(ZubRegExprNodeTest, TerminalSetNodeJoinsTheSetAndTheCategories)
{
    R::STerminalSet none;
    // A set object without values and no set object at all count as equally empty when no category
    // is chosen; both throw 1007.
    none.set = new R::CharSet;
    const vindle_test::Thrown t = thrown_by([&] { R::terminal_set_node(none); });
    EXPECT_EQ(t.code, 1007);
    EXPECT_EQ(t.message, "totally empty character set");
    EXPECT_EQ(thrown_by([&] { R::terminal_set_node(R::STerminalSet()); }).code, 1007);

    R::STerminalSet flags;
    flags.categories[0] = flags.categories[9] = true;
    EXPECT_EQ(pattern(R::terminal_set_node(flags)), "(?:[[:Lu]]|[[:Zs]])");

    R::STerminalSet both = flags;
    both.set = R::charset_from_text(utf8("q"), R::k_alphabet_none);
    // The set becomes the left branch and the chosen categories form their own alternative on the
    // right. The node holds the same set object, not a copy, so a later change to that set would
    // show in the tree.
    NodePtr n = R::terminal_set_node(both);
    ASSERT_EQ(n->kind, R::nk_alternative);
    EXPECT_EQ(n->child(0)->kind, R::nk_set);
    EXPECT_EQ(n->child(0)->set.pointer(), both.set.pointer());
    EXPECT_EQ(n->child(1)->kind, R::nk_alternative);
    EXPECT_EQ(pattern(n), "(?:[q]|[[:Lu]]|[[:Zs]])");
    R::STerminalSet only_set;
    only_set.set = both.set;
    EXPECT_EQ(R::terminal_set_node(only_set)->kind, R::nk_set);
}

TEST(ZubRegExprNodeTest, CanonicalFormsExpandGroupsRepetitionsAndRefuseWhatTheyCannotTake)
{
    const char* sets_message =
        "use CharSetMaps before canonicalize on regular expression with set of terminals or Unicode classes";
    // The offending leaf lies below the root, and in the second tree also below a star, so the
    // refusal must come from the walk through the tree and not from a look at the root.
    for (const NodePtr& tree : {cat(ch('a'), set_of("b")), alt(ch('a'), star(category(1)))})
    {
        const vindle_test::Thrown t = thrown_by([&] { R::canonicalize(tree); });
        EXPECT_EQ(t.code, 1003);
        EXPECT_EQ(t.message, sets_message);
    }
    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and without it the braced list would have no common element type.
    for (auto transform : {+[](const NodePtr& n) { R::canonicalize(n); },
                           +[](const NodePtr& n) { R::canonicalize_keep_sets(n); },
                           +[](const NodePtr& n) { R::mirror(n); }})
    {
        const vindle_test::Thrown t = thrown_by([&] { transform(cat(ch('a'), leaf(R::nk_unset))); });
        EXPECT_EQ(t.code, 1003);
        EXPECT_EQ(t.message, "unexpected RegExpr node type");
    }
    struct None : R::IClassMap
    {
        std::int32_t class_of_character(std::uint32_t) const override { return 0; }
        std::vector<std::int32_t> classes_of_set(const R::CharSet&) const override { return {}; }
        std::vector<std::int32_t> classes_of_category(int) const override { return {}; }
    } none;
    // mirror and rewrite_classes refuse marked nodes, whereas canonicalize accepts them, as the
    // next tree shows.
    for (const vindle_test::Thrown& t : {thrown_by([&] { R::mirror(marked(ch('a'), 1)); }),
                                         thrown_by([&] { R::rewrite_classes(marked(ch('a'), 1), none); })})
    {
        EXPECT_EQ(t.code, 1003);
        EXPECT_EQ(t.message, "unexpected RegExpr node type");
    }

    // Both groups disappear, a{2,3} becomes C(C(a,a),A(a,E)), and the lazy star and the marker
    // with its code 77 survive.
    NodePtr tree = marked(group(cat(rep(group(ch('a')), 2, 3), star(ch('b'), true))), 77);
    NodePtr c = R::canonicalize(tree);
    EXPECT_EQ(c->kind, R::nk_marked);
    EXPECT_EQ(c->code, 77);
    EXPECT_EQ(shape(c), "M77(C(C(C(a,a),A(a,E)),S?(b)))");
    std::vector<const R::Node*> nodes;
    collect_nodes(c.pointer(), nodes);
    for (const R::Node* n : nodes)
    {
        EXPECT_NE(n->kind, R::nk_group);
        EXPECT_NE(n->kind, R::nk_repeat);
    }
    EXPECT_EQ(c->child(0)->child(1)->flag, 1u);
    EXPECT_EQ(language(c, k_ab8), language(tree, k_ab8));

    NodePtr with_sets = alt(set_of("ab"), category(2));
    // Exactly one more reference afterwards means that the copied node shares the set and that no
    // temporary holder is left behind. The nodes themselves are new, as the pointer check below
    // shows.
    const std::int32_t before = with_sets->child(0)->set->get_ref_count();
    NodePtr kept = R::canonicalize_keep_sets(with_sets);
    EXPECT_EQ(kept->child(0)->kind, R::nk_set);
    EXPECT_EQ(kept->child(0)->set.pointer(), with_sets->child(0)->set.pointer());
    EXPECT_EQ(with_sets->child(0)->set->get_ref_count(), before + 1);
    EXPECT_NE(kept->child(0), with_sets->child(0));
    EXPECT_EQ(kept->child(1)->category, 2);
}

TEST(ZubRegExprNodeTest, PrinterForms)
{
    R::CharSet all_but_a;
    R::alphabet_universe(all_but_a, R::k_alphabet_8bits);
    // Both bounds are inclusive, so this removes the single value 'a'.
    all_but_a.values.subtract('a', 'a');
    auto set_node = [](const R::CharSetPtr& set)
    {
        NodePtr n = R::new_node(R::nk_set);
        n->set = set;
        return n;
    };
    auto universe = [](std::int32_t alphabet)
    {
        R::CharSetPtr set(new R::CharSet);
        R::alphabet_universe(*set, alphabet);
        return set;
    };
    R::CharSetPtr not_a(new R::CharSet);
    not_a->values = all_but_a.values;
    // A set is printed relative to the case's alphabet: all of it gives [\s\S], and all but 'a'
    // gives [^a]. charset_from_text with an alphabet takes the complement of its text there; with
    // k_alphabet_none it takes the characters themselves. Runs are folded into ranges: three
    // values from '-' end at '/', and backslash, ']' and '^' are adjacent codes, so they print as
    // one range with its ends escaped.
    struct Case
    {
        NodePtr tree;
        std::int32_t alphabet;
        const char* text;
    } cases[] = {
        {set_node(universe(R::k_alphabet_8bits)), R::k_alphabet_8bits, "[\\s\\S]"},
        {set_node(universe(R::k_alphabet_unicode)), R::k_alphabet_unicode, "[\\s\\S]"},
        {set_node(universe(R::k_alphabet_full)), R::k_alphabet_full, "[\\s\\S]"},
        {set_node(not_a), R::k_alphabet_8bits, "[^a]"},
        {set_node(R::charset_from_text(utf8("a"), R::k_alphabet_7bits)), R::k_alphabet_7bits, "[^a]"},
        {set_node(R::charset_from_range('-', 3, R::k_alphabet_none)), R::k_alphabet_8bits, "[\\--/]"},
        {set_node(R::charset_from_text(utf8("]^\\-a\t"), R::k_alphabet_none)), R::k_alphabet_8bits,
         "[\\x09\\-\\\\-\\^a]"},
        {category(0), R::k_alphabet_unicode, "[[:Lu]]"},
        {category(29), R::k_alphabet_unicode, "[[:So]]"},
        {empty(), R::k_alphabet_8bits, "(?:)"},
        {ch(9), R::k_alphabet_8bits, "\\x09"},
        {ch(0x1F), R::k_alphabet_8bits, "\\x1F"},
        {ch(0xE9), R::k_alphabet_8bits, "\xC3\xA9"},
        {star(ch('a')), R::k_alphabet_8bits, "a*"},
        {star(ch('a'), true), R::k_alphabet_8bits, "a*"},
        {rep(ch('a'), 0, 1), R::k_alphabet_8bits, "a?"},
        {rep(ch('a'), 0, -1, 1), R::k_alphabet_8bits, "a*"},
        {rep(ch('a'), 2, 5), R::k_alphabet_8bits, "a{2,5}"},
        {rep(ch('a'), 2, -1), R::k_alphabet_8bits, "a{2,}"},
        {cat(accept(R::nk_accept, 1), marked(ch('a'), 3)), R::k_alphabet_8bits, "(?:)"},
        {word("ab"), R::k_alphabet_8bits, "(?:ab)"},
        {alt(word("ab"), ch('c')), R::k_alphabet_8bits, "(?:ab|c)"},
        {cat(alt(ch('a'), ch('b')), ch('c')), R::k_alphabet_8bits, "(?:(?:a|b)c)"},
        {alt(alt(ch('a'), ch('b')), ch('c')), R::k_alphabet_8bits, "(?:a|b|c)"},
        {alt(ch('a'), empty()), R::k_alphabet_8bits, "a?"},
        {alt(empty(), word("ab")), R::k_alphabet_8bits, "(?:ab)?"},
        {cat(empty(), word("ab")), R::k_alphabet_8bits, "(?:ab)"},
        {cat(ch('x'), cat(empty(), word("ab"))), R::k_alphabet_8bits, "(?:xab)"},
        {star(word("ab")), R::k_alphabet_8bits, "(?:ab)*"},
        {star(alt(ch('a'), ch('b'))), R::k_alphabet_8bits, "(?:a|b)*"},
        {group(word("ab")), R::k_alphabet_8bits, "(?:ab)"},
        // Quantifiers over quantified atoms are enclosed, so the text stays a pattern.
        {star(star(ch('a'))), R::k_alphabet_8bits, "(?:a*)*"},
        {rep(alt(ch('a'), empty()), 2, 3), R::k_alphabet_8bits, "(?:a?){2,3}"},
        {star(cat(empty(), star(ch('a')))), R::k_alphabet_8bits, "(?:a*)*"},
        {alt(star(ch('a')), empty()), R::k_alphabet_8bits, "(?:a*)?"},
    };
    // Outside a set these characters are pattern syntax, so a leaf holding one must print with a
    // backslash to stand for itself.
    for (const char* special : {".", "[", "]", "{", "}", "(", ")", "\\", "*", "+", "?", "|", "^", "$"})
        EXPECT_EQ(pattern(ch(static_cast<unsigned char>(*special))), std::string("\\") + special);
    // The cases also fix what the text leaves out: a lazy star prints like a greedy one, accept
    // and marked nodes add nothing, and an empty operand vanishes from a sequence but turns an
    // alternative into '?'. Parentheses appear where precedence needs them, so (a|b) is enclosed
    // inside a sequence but merges into an outer alternative.
    for (const Case& c : cases)
        EXPECT_EQ(pattern(c.tree, c.alphabet), c.text);
    // A null tree prints nothing at all, while an nk_empty node prints "(?:)".
    EXPECT_EQ(pattern(NodePtr()), "");
}

// Counts the nodes deleted, to see each freed exactly once.
std::atomic<int> g_deleted{0};
// Nodes delete themselves when their counts run out, possibly on any of several threads, so the
// destructor adds to an atomic counter. A total above the number made would mean a double delete,
// one below it a leak.
class CountedNode : public R::Node
{
public:
    explicit CountedNode(std::int32_t kind) : R::Node(kind) {}

protected:
    ~CountedNode() override { g_deleted.fetch_add(1); }
};

TEST(ZubRegExprNodeTest, TwoCountsKeepANodeUntilTheLastHolderOfEitherGoes)
{
    g_deleted = 0;
    // The raw pointer holds no count; the node lives on its smart pointers alone and must not be
    // touched once the last of them is gone.
    R::Node* node = new CountedNode(R::nk_concat);
    node->set_child(0, new CountedNode(R::nk_char));
    node->set_child(1, new CountedNode(R::nk_char));
    node->set = new R::CharSet;
    R::CharSetPtr set_holder = node->set;
    {
        // This holder uses count 1 alone. A NodePtr raises count 0 and also accounts for one in
        // count 1, hence 1 and 2 while both exist.
        ZubSmartPtr<R::Node, 1> keeper(node);
        {
            NodePtr user(node);
            EXPECT_EQ(node->get_ref_count(0), 1);
            EXPECT_EQ(node->get_ref_count(1), 2);
        }
        // Count 0 has now dropped to zero, yet the node, its children and its set must all remain,
        // because keeper still holds count 1.
        EXPECT_EQ(g_deleted.load(), 0);
        EXPECT_EQ(node->get_ref_count(1), 1);
        EXPECT_EQ(set_holder->get_ref_count(), 2);
    }
    // Releasing the last holder deletes the parent and both children, three in all, and gives up
    // the parent's reference to the set, leaving set_holder as its only owner.
    EXPECT_EQ(g_deleted.load(), 3);
    EXPECT_EQ(set_holder->get_ref_count(), 1);
}

TEST(ZubRegExprNodeTest, TreeSharedByFourThreadsIsFreedExactlyOnce)
{
    // Thread timing differs from run to run, so the race for the last release is repeated.
    for (int round = 0; round < 20; ++round)
    {
        g_deleted = 0;
        int made = 0;
        NodePtr tree;
        for (int i = 0; i < 50; ++i)
        {
            NodePtr leaf_node = new CountedNode(R::nk_char);
            NodePtr c = new CountedNode(R::nk_concat);
            // On the first pass tree is null, so the lowest sequence has no left child. Each later
            // pass hangs the previous tree under a new root; 50 passes make 100 nodes.
            c->set_child(0, tree.pointer());
            c->set_child(1, leaf_node.pointer());
            tree = c;
            made += 2;
        }
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back(
                [&go, copy = tree]() mutable
                {
                    while (!go.load())
                        std::this_thread::yield();
                    for (int i = 0; i < 1000; ++i)
                    {
                        // Each pass raises and drops the root's counts and then takes count 1 on
                        // its left child, so the threads contend on both kinds of holder.
                        NodePtr again = copy;
                        ZubSmartPtr<R::Node, 1> back(again.pointer()->child(0));
                    }
                    copy.empty();
                });
        }
        // The main thread lets go before it sets the flag, so from then on only the workers own
        // the tree and the final release falls to one of them.
        tree.empty();
        go = true;
        for (std::thread& t : threads)
            t.join();
        // The total is read only after every join, when no destructor can still be running.
        EXPECT_EQ(g_deleted.load(), made);
    }
}

// Builds, transforms, prints and frees a left-deep sequence of 10^5 characters.
void* deep_tree_work(void* result)
{
    struct Identity : R::IClassMap
    {
        std::int32_t class_of_character(std::uint32_t c) const override { return static_cast<std::int32_t>(c); }
        std::vector<std::int32_t> classes_of_set(const R::CharSet&) const override { return {}; }
        std::vector<std::int32_t> classes_of_category(int) const override { return {}; }
    } identity;
    std::size_t& length = *static_cast<std::size_t*>(result);
    // An exception must not leave a thread's start function. A length of 0 reports it instead and
    // makes the check in the test fail.
    try
    {
        NodePtr tree;
        const ZubDescStr x = utf8("x");
        // Each append puts the tree so far under a new left child, so the depth grows by one per
        // character after the first.
        for (int i = 0; i < 100000; ++i)
            tree = R::append_literal(tree, x);
        // Mirroring turns the left-leaning chain into a right-leaning one, so the later steps meet
        // depth on the other side, and printing is done for both. The trees are freed at the end
        // of the try block, still on the small stack.
        NodePtr mirrored = R::mirror(tree);
        NodePtr canonical = R::canonicalize(mirrored);
        NodePtr rewritten = R::rewrite_classes(canonical, identity);
        length = R::to_pattern_text(rewritten, R::k_alphabet_8bits).get_length() +
                 R::to_pattern_text(tree, R::k_alphabet_8bits).get_length();
    }
    catch (...)
    {
        length = 0;
    }
    return nullptr;
}

TEST(ZubRegExprNodeTest, DeepTreesRunOnASmallStack)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB over about 100000 levels leaves under three bytes a level, so code that recursed
    // once per level would overflow.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    std::size_t length = 0;
    pthread_t thread;
    // The thread writes to this function's local length, so it must be joined before length is
    // read or goes out of scope.
    ASSERT_EQ(pthread_create(&thread, &attributes, &deep_tree_work, &length), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // Each prints "(?:", the characters, ")".
    EXPECT_EQ(length, 2u * (100000 + 4));
}
} // namespace
