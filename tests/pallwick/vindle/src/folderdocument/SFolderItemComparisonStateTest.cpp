// The identities of folder items from metadata: the pairwise fill, the pair test of kinds,
// sizes and dates, the date rules with shifts and tolerances (expected matches from python3
// datetime), the settling of the result role, and the per-role helpers and equalities.
#include "pallwick/vindle/src/folderdocument/SFolderItemComparisonState.h"

#include "pallwick/vindle/src/config/SZPVindleFolderOptions.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace
{
using SMeta = IZPDCFileSystemItem::SFileMetaData;
using Criteria = SZPVindleFolderComparisonOptions;

// 2024-05-01 12:00:00 UTC.
constexpr std::int64_t base_seconds = 1714564800;

// Builds metadata with just the values a case needs. A negative size or an offset of INT64_MIN
// leaves both the value and its presence flag unset, which is how a case says "unknown"; setting a
// value without its flag would not state it as present. No kind is recorded here, so folders are
// announced to the comparison separately.
SMeta file(double size, std::int64_t date_offset_seconds)
{
    SMeta m;
    if (size >= 0)
    {
        m.size = size;
        m.flags |= SMeta::present_size;
    }
    // The marker for a missing date is INT64_MIN and not a negative number, because negative
    // offsets are real input: the date cases use -3600 for a right side one hour older.
    if (date_offset_seconds != INT64_MIN)
    {
        m.modification_date = ZubDate::from_time_t(base_seconds + date_offset_seconds, true);
        m.flags |= SMeta::present_modification_date;
    }
    return m;
}

// Starts from the default criteria and switches off the five size and date rules, so a verdict
// comes from the rules a test turns on itself. Shifts, tolerance and date method keep their
// defaults.
Criteria no_rules()
{
    Criteria c;
    c.use_size = c.equal_size_mean_equal_files = false;
    c.equal_date_mean_equal_files = c.different_date_mean_different_files = false;
    c.equal_date_and_size_mean_equal_files = false;
    return c;
}

// 0 decided unequal, 1 decided equal, 2 undecided.
int pair(const SMeta& a, const SMeta& b, const Criteria& c, bool fa = false, bool fb = false)
{
    // The value is read only when the pair is decided; an undecided pair becomes 2 whatever it
    // holds. The fixed roles 0 and 1 make the first item the left side and the second the right
    // one.
    bool eq = false;
    if (!compare_metadata_pair(a, b, fa, fb, 0, 1, eq, c))
        return 2;
    return eq ? 1 : 0;
}

// Kinds come before every rule: a folder against a file is unequal even with size and date alike,
// and two folders are equal with sizes 1 and 2 and dates 100 s apart.
TEST(FolderItemIdentities, PairTestTable)
{
    constexpr std::int64_t no_date = INT64_MIN;
    Criteria none = no_rules();
    Criteria eq_size = none;
    eq_size.equal_size_mean_equal_files = true;
    // Two rules that pull apart: sizes 5 and 6 under one date must give unequal, so the size check
    // has to win over the rule that an equal date means equal files.
    Criteria use_size = none;
    use_size.use_size = true;
    use_size.equal_date_mean_equal_files = true;
    // With the second flag on, an equal date needs equal sizes as well. One unknown size, or sizes
    // 5 and 6, leaves the pair undecided (2) and does not make it unequal.
    Criteria date_and_size = none;
    date_and_size.equal_date_mean_equal_files = true;
    date_and_size.equal_date_and_size_mean_equal_files = true;
    Criteria dates = none;
    dates.equal_date_mean_equal_files = dates.different_date_mean_different_files = true;
    Criteria defaults;

    struct Case
    {
        const char* what;
        SMeta a, b;
        bool fa, fb;
        const Criteria* c;
        int expected;
    } cases[] = {
        {"folder and file, every rule on", file(1, 0), file(1, 0), true, false, &dates, 0},
        {"file and folder, no rule", file(1, 0), file(1, 0), false, true, &none, 0},
        {"two folders", file(1, 0), file(2, 100), true, true, &none, 1},
        {"no rule at all", file(5, 0), file(5, 0), false, false, &none, 2},
        {"equal sizes, dates apart", file(5, 0), file(5, 86400), false, false, &eq_size, 1},
        {"different sizes, same date", file(5, 0), file(6, 0), false, false, &use_size, 0},
        {"same date, one size unknown", file(5, 0), file(-1, 0), false, false, &date_and_size, 2},
        {"same date, same sizes", file(5, 0), file(5, 0), false, false, &date_and_size, 1},
        {"same date, sizes differ", file(5, 0), file(6, 0), false, false, &date_and_size, 2},
        {"date missing", file(5, 0), file(5, no_date), false, false, &dates, 2},
        {"date missing, defaults", file(5, no_date), file(5, 0), false, false, &defaults, 2},
        {"dates apart", file(5, 0), file(5, 100), false, false, &dates, 0},
        {"dates apart, only equal rule", file(5, 0), file(5, 100), false, false, &date_and_size, 2},
        {"sizes unknown, same date", file(-1, 0), file(-1, 0), false, false, &dates, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, pair(c.a, c.b, *c.c, c.fa, c.fb)) << c.what;
        // Swaps the items together with their folder marks; the verdict must not depend on which
        // side an item stands.
        EXPECT_EQ(c.expected, pair(c.b, c.a, *c.c, c.fb, c.fa)) << c.what << " (reversed)";
    }
}

TEST(FolderItemIdentities, UndecidedPairKeepsEqualValue)
{
    // Starts from true so that a stray write of false would show: callers may rely on their value
    // surviving an undecided pair.
    bool eq = true;
    EXPECT_FALSE(compare_metadata_pair(file(1, 0), file(1, 0), false, false, 0, 1, eq, no_rules()));
    EXPECT_TRUE(eq);
}

// The script goes to the shell between single quotes, so it must not contain one itself; the model
// below uses double quotes for that reason. If the process cannot be started the result is empty,
// and the caller's length check reports it.
std::string python_matches(const char* script)
{
    std::string cmd = std::string("python3 -c '") + script + "'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

TEST(FolderItemIdentities, DateRulesAgainstPythonDatetime)
{
    struct Case
    {
        int method;
        std::uint32_t diff;
        std::int64_t apart; // b - a in seconds
        std::int32_t shift_right;
        bool coarse;
    } cases[] = {
        {1, 3600, 3600, 0, true},  {2, 3600, 3600, 0, true},  {2, 3600, 1800, 0, true},
        {3, 3600, 7200, 0, true},  {3, 3600, 90000, 0, true}, {1, 3600, 1, 0, true},
        {1, 3600, 1, 0, false},    {1, 3600, 2, 0, true},     {1, 3600, 3, 0, true},
        {1, 3600, -3600, 3600, true}, {1, 3600, 3600, 3600, true}, {2, 3600, 5400, -1800, false},
        {3, 3600, 86400 - 3600, 0, true},
    };
    // The model: shifted instants with datetime, a tolerance of 2 s when coarse (exact
    // otherwise), the fixed difference, and multiples up to a day.
    std::string script =
        "import datetime as d\n"
        "b=d.datetime(2024,5,1,12,tzinfo=d.timezone.utc)\n"
        "def m(meth,n,apart,shift,coarse):\n"
        "  x=b; y=b+d.timedelta(seconds=apart)+d.timedelta(seconds=shift)\n"
        "  t=abs((y-x).total_seconds()); tol=2 if coarse else 0\n"
        "  if t<=tol: return 1\n"
        "  if meth==2 and abs(t-n)<=tol: return 1\n"
        "  if meth==3 and t<86400+tol and (t%n<=tol or n-t%n<=tol): return 1\n"
        "  return 0\n"
        "for c in [";
    // One tuple per case; Python accepts the trailing comma. Each call prints a single digit with
    // no line end, so character i of the output belongs to case i.
    for (const Case& c : cases)
        script += "(" + std::to_string(c.method) + "," + std::to_string(c.diff) + "," +
                  std::to_string(c.apart) + "," + std::to_string(c.shift_right) + "," +
                  (c.coarse ? "True" : "False") + "),";
    script += "]: print(m(*c),end=\"\")\n";
    const std::string expected = python_matches(script.c_str());
    // Has to be an ASSERT: the loops below index the output by case and would read past its end if
    // the script printed less.
    ASSERT_EQ(std::size(cases), expected.size()) << "python3 model failed";
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        Criteria criteria;
        criteria.date_comparison_method = c.method;
        criteria.date_diff = c.diff;
        // Only the right role is shifted, and b is passed as role 1 below. An offset of -3600 with
        // a shift of 3600 gives the same instant and matches, while 3600 with 3600 ends 7200 s
        // apart and does not under method 1.
        criteria.time_shifts[1] = c.shift_right;
        criteria.compensate_fs_precision_loss = c.coarse;
        const SMeta a = file(1, 0), b = file(1, c.apart);
        // Zero is the one result that means matching dates; which of the two is later plays no
        // part here.
        const bool match =
            compare_item_dates(a.modification_date, b.modification_date, 0, 1, criteria) == 0;
        EXPECT_EQ(expected[i] == '1', match) << "case " << i << " method " << c.method
                                             << " apart " << c.apart;
    }
    // The fixed points of the table, independent of the model.
    const char* fixed = "0101010101011";
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fixed[i], expected[i]) << "case " << i;
}

TEST(FolderItemIdentities, PairwiseFillAndSettling)
{
    // Indexed left, right, ancestor, result. The dates are all the same and only the ancestor's
    // size differs, so which pairs get decided depends on presence and on the rules passed.
    const SMeta items[4] = {file(5, 0), file(5, 0), file(7, 0), file(5, 0)};
    const bool no_folders[4] = {};
    const Criteria none = no_rules();

    // Left, right and result present, no rule: the sources stay undecided, the result's pairs
    // settle unequal, the block stays incomplete.
    SFolderItemComparisonState s;
    s.present[0] = s.present[1] = s.present[3] = true;
    fnComputeMetadataIdentities(s, items, none);
    EXPECT_TRUE(s.flags & SFolderItemComparisonState::flag_metadata);
    const SSidesEqualityMatrix& m = s.metadata_block;
    EXPECT_FALSE(m.complete);
    EXPECT_FALSE(m.known[0][1]);
    EXPECT_FALSE(m.known[1][0]);
    for (int r : {0, 1})
    {
        EXPECT_TRUE(m.known[r][3] && m.known[3][r]) << r;
        EXPECT_FALSE(m.equal[r][3] || m.equal[3][r]) << r;
    }
    for (int r = 0; r < 4; ++r)
    {
        // The absent ancestor is unequal to every role, itself included.
        EXPECT_TRUE(m.known[2][r] && m.known[r][2]) << r;
        EXPECT_FALSE(m.equal[2][r] || m.equal[r][2]) << r;
    }
    EXPECT_TRUE(m.equal[0][0] && m.known[0][0]);
    // The flag says the metadata was compared, but an incomplete block is not offered as the one
    // in force, because left against right is still open.
    EXPECT_EQ(nullptr, s.block_in_force());

    // Left and result only: settling completes the block.
    SFolderItemComparisonState t;
    // With right and ancestor absent, all their pairs are known beforehand. Left against result is
    // the only open pair, and settling it as unequal leaves nothing undecided.
    t.present[0] = t.present[3] = true;
    fnComputeMetadataIdentities(t, items, none);
    EXPECT_TRUE(t.metadata_block.complete);
    EXPECT_EQ(&t.metadata_block, t.block_in_force());

    // With equal sizes meaning equal files: left and right equal, the ancestor (7) undecided.
    Criteria eq_size = none;
    eq_size.equal_size_mean_equal_files = true;
    SSidesEqualityMatrix u;
    const bool three[4] = {true, true, true, false};
    // Sizes 5 and 5 decide left and right; 5 against 7 decides nothing, since equal sizes may
    // prove equality here but different sizes are not set to prove a difference. One open pair is
    // enough for a false return.
    EXPECT_FALSE(fnComputeSidesEquality(u, three, items, no_folders, eq_size, &compare_metadata_pair));
    EXPECT_TRUE(u.known[0][1] && u.equal[0][1] && u.known[1][0] && u.equal[1][0]);
    EXPECT_FALSE(u.known[0][2] || u.known[2][0]);
    // Without a result role settling changes nothing.
    EXPECT_FALSE(settle_result_identities(u, three));
    EXPECT_FALSE(u.known[0][2]);
}

TEST(FolderItemIdentities, HelpersAndEqualities)
{
    std::int32_t roles[4] = {0, 1, -7, 3};
    // Every entry becomes 5, the value for no role, whatever it held before, including the
    // out-of-range -7.
    fnInitSidesStatus(roles);
    for (std::int32_t r : roles)
        EXPECT_EQ(5, r);

    SSidesEqualityMatrix a, b;
    a.set_pair(0, 1, true, true);
    b = a;
    b.equal[2][2] = b.known[3][3] = true; // the diagonal is not compared
    b.equal[1][0] = false;                // nor the lower half
    EXPECT_TRUE(a == b);
    // One upper entry is enough to break equality, even when only its known mark changes and the
    // equal value stays the same.
    b.known[1][3] = true;
    EXPECT_FALSE(a == b);
    b = a;
    b.complete = true;
    EXPECT_FALSE(a == b);

    SFolderItemComparisonState s, t;
    EXPECT_TRUE(s == t);
    // The outcome counts in the comparison even though the flag that declares it recorded is not
    // set.
    t.merge_outcome = true;
    EXPECT_FALSE(s == t);
    t = s;
    t.kinds[3] = true;
    EXPECT_FALSE(s == t);
    t = s;
    t.content_block.equal[0][3] = true;
    EXPECT_FALSE(s == t);
}
} // namespace
