// RegExpr character sets: alphabets, complements, sets from texts, ranges and categories,
// case variants (checked against python3 over Debian's UnicodeData.txt and DerivedAge.txt)
// and terminal-set collection.
#include "tests/Zub/zublib/grammar/RegExprTrees.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <utility>

namespace
{
using namespace regexpr_test;
using vindle_test::thrown_by;
using vindle_test::utf8;
using Ranges = std::vector<std::pair<unsigned, unsigned>>;

// Lists the intervals with both ends included and in the order the set stores them. Comparing
// whole lists also checks that neighbouring intervals have been joined.
Ranges ranges_of(const ZubNumericSet<unsigned>& values)
{
    Ranges out;
    for (auto it = values.Begin(); !it.IsEnd(); ++it)
        out.emplace_back(it.First(), it.Last());
    return out;
}
Ranges ranges_of(const R::CharSetPtr& set)
{
    // A null set gives the same empty list as a set without values, so comparisons through this
    // overload do not tell the two apart.
    return set ? ranges_of(set->values) : Ranges();
}

TEST(ZubRegExprCharSetTest, AlphabetTable)
{
    struct Row
    {
        std::int32_t alphabet;
        std::uint64_t size;
        std::uint32_t largest;
        Ranges universe;
    } rows[] = {
        {0, 0, 0, {}},
        {1, 4294967296ull, 0xFFFFFFFFu, {{0, 0xFFFFFFFFu}}},
        {2, 1112064, 0x10FFFF, {{0, 0xD7FF}, {0xE000, 0x10FFFF}}},
        {3, 128, 127, {{0, 127}}},
        {4, 256, 255, {{0, 255}}},
        {5, 0, 0, {}},
        {-1, 0, 0, {}},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(R::alphabet_size(row.alphabet), row.size) << row.alphabet;
        EXPECT_EQ(R::alphabet_largest(row.alphabet), row.largest) << row.alphabet;
        R::CharSet set;
        // The set is filled beforehand to show that alphabet_universe replaces the contents and
        // does not add to them.
        set.values.add(5, 9);
        R::alphabet_universe(set, row.alphabet);
        EXPECT_EQ(ranges_of(set.values), row.universe) << row.alphabet;
        std::uint64_t count = 0;
        for (const auto& [first, last] : row.universe)
            count += std::uint64_t(last) - first + 1;
        // Checks the rows against themselves: the interval lengths must add up to the size. The
        // sum is kept in 64 bits because alphabet 1 has 4294967296 values, one more than 32 bits
        // can hold.
        EXPECT_EQ(count, row.size);
    }
}

TEST(ZubRegExprCharSetTest, ComplementsStayInsideTheAlphabet)
{
    R::CharSet set;
    set.values.add(0x41, 0x41);
    set.values.add(0xD000, 0xE100);
    R::complement_in_alphabet(set, R::k_alphabet_unicode);
    EXPECT_EQ(ranges_of(set.values), (Ranges{{0, 0x40}, {0x42, 0xCFFF}, {0xE101, 0x10FFFF}}));
    // A second complement does not bring the first set back. The surrogates 0xD800 to 0xDFFF are
    // outside the alphabet and drop out, so 0xD000 to 0xE100 returns in two pieces.
    R::complement_in_alphabet(set, R::k_alphabet_unicode);
    EXPECT_EQ(ranges_of(set.values), (Ranges{{0x41, 0x41}, {0xD000, 0xD7FF}, {0xE000, 0xE100}}));
    R::CharSet empty_set;
    R::complement_in_alphabet(empty_set, R::k_alphabet_unicode);
    EXPECT_FALSE(empty_set.values.Contain(0xD800));
    EXPECT_FALSE(empty_set.values.Contain(0xDFFF));

    R::CharSet kept;
    kept.values.add(3, 4);
    // With no alphabet there is nothing to complement against, and the set is left as it is. It is
    // not emptied, although the universe of that alphabet is empty.
    R::complement_in_alphabet(kept, R::k_alphabet_none);
    EXPECT_EQ(ranges_of(kept.values), (Ranges{{3, 4}}));
    // Values outside the alphabet vanish from the complement.
    R::CharSet wide;
    wide.values.add(100, 300);
    R::complement_in_alphabet(wide, R::k_alphabet_8bits);
    EXPECT_EQ(ranges_of(wide.values), (Ranges{{0, 99}}));
    R::CharSet top;
    // The largest 32-bit value is the edge where last + 1 would wrap to 0. The complement must end
    // at 0xFFFFFFFE and not start a second interval.
    top.values.add(0xFFFFFFFFu, 0xFFFFFFFFu);
    R::complement_in_alphabet(top, R::k_alphabet_full);
    EXPECT_EQ(ranges_of(top.values), (Ranges{{0, 0xFFFFFFFEu}}));
}

TEST(ZubRegExprCharSetTest, SetsFromTextsAndRanges)
{
    // Alphabet 0 gives the characters of the text themselves; any other alphabet used here gives
    // the complement within it. An empty text under alphabet 2 is thus the whole alphabet.
    EXPECT_EQ(ranges_of(R::charset_from_text(utf8("ab"), 0)), (Ranges{{'a', 'b'}}));
    EXPECT_EQ(ranges_of(R::charset_from_text(utf8("ab"), 3)), (Ranges{{0, 'a' - 1}, {'c', 127}}));
    EXPECT_EQ(ranges_of(R::charset_from_text(utf8(""), 2)), (Ranges{{0, 0xD7FF}, {0xE000, 0x10FFFF}}));
    // The literal is split because 'c' and 'a' are hex digits and would be read as part of the
    // \x80 escape.
    EXPECT_EQ(ranges_of(R::charset_from_text(utf8("\xF0\x9F\x98\x80" "ca"), 0)),
              (Ranges{{'a', 'a'}, {'c', 'c'}, {0x1F600, 0x1F600}}));
    EXPECT_EQ(ranges_of(R::charset_from_text(vindle_test::in(ZubEnc::utf16_le, "xz"), 0)),
              (Ranges{{'x', 'x'}, {'z', 'z'}}));
    // The second argument is a count, not a last value: 0x41 with 3 is A to C, and a count of 0
    // gives nothing. In the third case 0xFFFFFFF0 + 100 would overflow, so the range is cut at
    // 0xFFFFFFFF.
    EXPECT_EQ(ranges_of(R::charset_from_range(0x41, 3, 0)), (Ranges{{'A', 'C'}}));
    EXPECT_EQ(ranges_of(R::charset_from_range(0x41, 0, 0)), Ranges{});
    EXPECT_EQ(ranges_of(R::charset_from_range(0xFFFFFFF0u, 100, 0)), (Ranges{{0xFFFFFFF0u, 0xFFFFFFFFu}}));
    EXPECT_EQ(ranges_of(R::charset_from_range(1, 254, 4)), (Ranges{{0, 0}, {255, 255}}));
}

TEST(ZubRegExprCharSetTest, SetsFromTerminalsTakeTheCategoryTables)
{
    R::STerminalSet lu;
    lu.categories[0] = true;
    R::charset_from_terminals(lu, 0);
    ASSERT_TRUE(lu.set);
    std::uint32_t pairs = 0;
    const std::uint32_t* bounds = ZubUnicode::get_category_ranges(0, &pairs);
    Ranges expected;
    for (std::uint32_t i = 0; i < pairs; ++i)
        expected.emplace_back(bounds[2 * i], bounds[2 * i + 1] - 1);
    // Adjacent table pairs join into one interval.
    Ranges joined;
    for (const auto& r : expected)
    {
        if (!joined.empty() && joined.back().second + 1 == r.first)
            joined.back().second = r.second;
        else
            joined.push_back(r);
    }
    EXPECT_EQ(ranges_of(lu.set), joined);
    EXPECT_GT(joined.size(), 100u);

    R::STerminalSet cn;
    cn.categories[16] = true;
    R::charset_from_terminals(cn, 0);
    // A category without characters still yields a set object. It is empty, not null.
    ASSERT_TRUE(cn.set);
    EXPECT_TRUE(cn.set->values.IsEmpty());

    // The terminal set's own CharSet gains the ranges, then is complemented.
    R::STerminalSet mixed;
    mixed.set = R::charset_from_text(utf8("1"), 0);
    const R::CharSet* own = mixed.set.pointer();
    mixed.categories[1] = true;
    R::charset_from_terminals(mixed, R::k_alphabet_7bits);
    // The same object is changed in place, so anyone else who holds a pointer to it sees the new
    // contents. '1' and the letters a to z are united first and then removed from 0 to 127, which
    // leaves three intervals.
    EXPECT_EQ(mixed.set.pointer(), own);
    EXPECT_EQ(ranges_of(mixed.set), (Ranges{{0, '0'}, {'2', 'a' - 1}, {'z' + 1, 127}}));

    // The cached category sets are shared by threads that build at once.
    std::vector<std::thread> threads;
    std::vector<std::size_t> counts(4);
    // The counter t is captured by value because the loop changes it while threads run. Each
    // thread writes its own element of a vector sized in advance, so the writes need no lock.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&counts, t] { counts[t] = ranges_of(R::category_charset(18)->values).size(); });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t c : counts)
        EXPECT_EQ(c, counts[0]);
    EXPECT_EQ(R::category_charset(30), nullptr);
}

TEST(ZubRegExprCharSetTest, CaseVariantsAreOneRoundOfTheCaseTables)
{
    R::STerminalSet ll;
    ll.categories[1] = true;
    R::add_case_variants(ll);
    // One cased category switches on all three of them, 0, 1 and 2, as flags; no characters are
    // expanded at this point. Category 3 stays off.
    EXPECT_TRUE(ll.categories[0] && ll.categories[1] && ll.categories[2]);
    EXPECT_FALSE(ll.categories[3]);

    struct Case
    {
        std::string text;
        Ranges expected;
    } cases[] = {
        {"a", {{'A', 'A'}, {'a', 'a'}}},
        {"A", {{'A', 'A'}, {'a', 'a'}}},
        {"\xC7\x85", {{0x1C4, 0x1C6}}},
        {"1", {{'1', '1'}}},
        {"az", {{'A', 'A'}, {'Z', 'Z'}, {'a', 'a'}, {'z', 'z'}}},
    };
    for (const Case& c : cases)
    {
        R::STerminalSet set;
        set.set = R::charset_from_text(utf8(c.text), 0);
        R::add_case_variants(set);
        EXPECT_EQ(ranges_of(set.set), c.expected) << c.text;
    }
    // One round: U+01C4 (Lu) gains U+01C6 and U+01C5, each taken from the original set.
    R::STerminalSet dz;
    dz.set = R::charset_from_range(0x1C4, 1, 0);
    R::add_case_variants(dz);
    EXPECT_EQ(ranges_of(dz.set), (Ranges{{0x1C4, 0x1C6}}));
    // The whole "full" alphabet stays whole and takes no time.
    R::STerminalSet all;
    all.set = R::charset_from_text(utf8(""), R::k_alphabet_full);
    R::add_case_variants(all);
    EXPECT_EQ(ranges_of(all.set), (Ranges{{0, 0xFFFFFFFFu}}));
}

// Every letter from U+0041 to U+04FF of Unicode 5.1 or earlier gains its simple upper- and
// lower-case mappings of Unicode 5.1 or earlier, and nothing outside its simple upper-,
// lower- and title-case mappings.
TEST(ZubRegExprCharSetTest, CaseVariantsAgreeWithTheUnicodeCharacterDatabase)
{
    const std::string data = "/usr/share/unicode/UnicodeData.txt";
    const std::string age = "/usr/share/unicode/DerivedAge.txt";
    if (vindle_test::run_command("command -v python3").empty() || vindle_test::read_file(data).empty() ||
        vindle_test::read_file(age).empty())
        GTEST_SKIP() << "python3 or the unicode-data files are missing";
    // Prints one line per letter: the code point, the mappings that must be gained and those that
    // may be. An empty list is printed as "-", so that reading with >> finds three fields on each
    // line. The title-case mapping is in the second list alone.
    const std::string script = R"PY(
import re
old = set()
for line in open(')PY" + age + R"PY(', encoding='utf-8'):
    m = re.match(r'([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*([0-9.]+)', line)
    if not m:
        continue
    major, minor = (int(x) for x in m.group(3).split('.')[:2])
    if (major, minor) <= (5, 1):
        lo = int(m.group(1), 16)
        hi = int(m.group(2) or m.group(1), 16)
        old.update(range(lo, hi + 1))
for line in open(')PY" + data + R"PY(', encoding='utf-8'):
    f = line.rstrip('\n').split(';')
    cp = int(f[0], 16)
    if cp < 0x41 or cp > 0x4FF or cp not in old or not f[2].startswith('L'):
        continue
    maps = [int(x, 16) if x else -1 for x in (f[12], f[13], f[14])]
    must = [m for m in maps[:2] if m >= 0 and m in old and m != cp]
    may = [m for m in maps if m >= 0]
    print(cp, ','.join(map(str, must)) or '-', ','.join(map(str, may)) or '-')
)PY";
    vindle_test::TempFile file(script);
    int status = -1;
    const std::string out = vindle_test::run_command("python3 " + vindle_test::shell_quoted(file.path), &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string must, may;
    unsigned cp = 0;
    int letters = 0;
    auto list = [](const std::string& text)
    {
        std::vector<unsigned> values;
        std::istringstream in(text);
        std::string item;
        while (text != "-" && std::getline(in, item, ','))
            values.push_back(static_cast<unsigned>(std::stoul(item)));
        return values;
    };
    while (lines >> cp >> must >> may)
    {
        ++letters;
        R::STerminalSet set;
        set.set = R::charset_from_range(cp, 1, 0);
        R::add_case_variants(set);
        // The two lists bound the result from both sides: everything in must has to be there, and
        // what remains after taking away the letter and may has to be empty.
        for (unsigned m : list(must))
            EXPECT_TRUE(set.set->values.Contain(m)) << std::hex << cp << " lacks " << m;
        R::CharSet allowed;
        allowed.values.add(cp, cp);
        for (unsigned m : list(may))
            allowed.values.add(m, m);
        ZubNumericSet<unsigned> extra(set.set->values);
        extra -= allowed.values;
        // front() needs at least one interval. The message is built only when the expectation
        // fails, and then extra is not empty.
        EXPECT_TRUE(extra.IsEmpty()) << std::hex << cp << " gains " << ranges_of(extra).front().first;
    }
    // Guards against a script that prints few or no lines, in which case the loop above would
    // check next to nothing and still pass.
    EXPECT_GT(letters, 900);
}

TEST(ZubRegExprCharSetTest, TerminalCollectionTakesAlternationsOfTerminalsOnly)
{
    {
        R::STerminalSet got;
        // Groups and a repetition of exactly once are looked through, as they do not change what
        // is matched. Single characters and sets are united in one CharSet, while a category is
        // kept as a flag and not expanded into its characters.
        NodePtr tree = alt(alt(ch('a'), group(set_of("xyz"))), rep(category(5), 1, 1));
        R::collect_terminals(tree, got);
        EXPECT_EQ(ranges_of(got.set), (Ranges{{'a', 'a'}, {'x', 'z'}}));
        for (int k = 0; k < R::k_category_count; ++k)
            EXPECT_EQ(got.categories[k], k == 5) << k;
    }
    // These trees do not stand for exactly one character out of a set, or they carry an accept or
    // a mark that a plain set would lose. The last one hides the star inside a group in one
    // branch, so the check has to go down the whole tree.
    const NodePtr refused[] = {
        star(ch('a')),
        word("ab"),
        empty(),
        accept(R::nk_accept, 1),
        accept(R::nk_accept_recorded, 1),
        accept(R::nk_accept_immediate, 1),
        marked(ch('a'), 1),
        rep(ch('a'), 0, 1),
        rep(ch('a'), 1, 2),
        rep(ch('a'), 2, 2),
        rep(ch('a'), 1, -1),
        alt(ch('a'), group(star(ch('b')))),
    };
    for (const NodePtr& tree : refused)
    {
        R::STerminalSet set;
        EXPECT_EQ(thrown_by([&] { R::collect_terminals(tree, set); }).code, 1023) << shape(tree);
    }
}
} // namespace
