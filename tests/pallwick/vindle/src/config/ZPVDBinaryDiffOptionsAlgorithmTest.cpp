// The binary comparison options' choice of algorithm: sub-part equality, the matcher and
// match space they make, which option changes need a new comparison, and the chosen
// matchers over real byte files against GNU cmp.
#include "Zub/zublib/sequence/DRHDiff.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "tests/support/PositionalComparison.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace Zub::Differentiation::Seq;
using Range = Zub::SRange2<unsigned long long>;

ZubDescStr u8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

TEST(ZPVDBinaryDiffOptionsAlgorithmTest, SubPartEquality)
{
    ZPVDBinaryDiffOptions a, b;
    b.display.bytes_per_line = 32;
    b.display.show_offsets = false;
    // Part 1 covers the comparison options alone, so differences in display do not count there;
    // parts 0 and 2 do see them.
    EXPECT_TRUE(a.is_subpart_equal(b, 1));
    EXPECT_FALSE(a.is_subpart_equal(b, 0));
    EXPECT_FALSE(a.is_subpart_equal(b, 2));
    EXPECT_TRUE(a.is_subpart_equal(a, 0));
    // Assignment removes the display differences, so that minimal_match is the only one left for
    // part 1 to find.
    b = a;
    b.comparison.minimal_match = 8;
    EXPECT_FALSE(a.is_subpart_equal(b, 1));
    ZPVDBinaryFileTypeOptions other;
    // Options of another class compare unequal and raise no error.
    EXPECT_FALSE(a.is_subpart_equal(other, 0));
    EXPECT_FALSE(a.is_subpart_equal(other, 1));

    // The same ignored roles in another order are unequal.
    ZPVDBinaryDiffOptions x, y;
    x.comparison.fields_to_ignore.AddTail(u8("header"));
    x.comparison.fields_to_ignore.AddTail(u8("stamp"));
    y.comparison.fields_to_ignore.AddTail(u8("stamp"));
    y.comparison.fields_to_ignore.AddTail(u8("header"));
    EXPECT_FALSE(x.is_subpart_equal(y, 1));
}

TEST(ZPVDBinaryDiffOptionsAlgorithmTest, AlgorithmsAndSpacesFromTheOptions)
{
    ZPVDBinaryDiffOptions options;
    options.comparison.max_resync_distance = 4096;
    options.comparison.minimal_match = 7;
    ZubSmartPtr<IndirectMatchSpace> space, second_space;
    const ZubSmartPtr<DiffAlgorithm> first = options.get_differentiation_algorithm(space);
    const auto* matcher = dynamic_cast<const DRHDiff*>(first.pointer());
    ASSERT_NE(matcher, nullptr);
    // Only the distance and the minimal match come from the options. The other parameters must
    // stay at the matcher's own defaults, which are read here instead of being written out, so
    // that they may change.
    const DRHDiff::SParameters defaults;
    EXPECT_EQ(matcher->parameters().max_resync_distance, 4096u);
    EXPECT_EQ(matcher->parameters().minimal_match, 7u);
    EXPECT_EQ(matcher->parameters().sampling_bits, defaults.sampling_bits);
    EXPECT_EQ(matcher->parameters().changes_limit, defaults.changes_limit);
    EXPECT_EQ(matcher->parameters().reserved, defaults.reserved);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->get_changes_kind(), 0);

    // New objects on every call: a change applies to the next one.
    options.comparison.resync_after_change = false;
    // A second space pointer keeps the first objects alive. Had they been freed, a new object
    // could get the same address and the checks for different pointers could fail by chance.
    const ZubSmartPtr<DiffAlgorithm> second = options.get_differentiation_algorithm(second_space);
    EXPECT_NE(second.pointer(), first.pointer());
    EXPECT_NE(second_space.pointer(), space.pointer());
    // Without resynchronising, the positional matcher is chosen. The minimal match of 7 carries
    // over to it as min_matched_units, while its limit on changes stays at the default.
    const auto* positional = dynamic_cast<const PositionalMatchDiffAlgorithm*>(second.pointer());
    ASSERT_NE(positional, nullptr);
    EXPECT_EQ(positional->parameters().min_matched_units, 7u);
    EXPECT_EQ(positional->parameters().max_changes,
              PositionalMatchDiffAlgorithm::SParameters().max_changes);
    ASSERT_TRUE(second_space);
    EXPECT_EQ(second_space->get_changes_kind(), 0);
}

// Makes a new filter on each call, which the caller passes to set_member. The flag lets a case
// show that even an inactive loading filter asks for a new comparison.
ZPVindleFilterOptions* filter(bool active)
{
    auto* f = new ZPVindleUserFilterOptions;
    f->set_name(u8("convert"));
    f->set_active(active ? 1 : 0);
    return f;
}

TEST(ZPVDBinaryDiffOptionsAlgorithmTest, WhichChangesNeedANewComparison)
{
    // Each change is applied to the second of two equal sets, and recompute is the answer
    // expected. Display options alone can be changed without comparing again.
    const struct
    {
        const char* name;
        std::function<void(SZPVindleAllDocumentsOptions&, ZPVDBinaryDiffOptions&)> change;
        bool recompute;
    } cases[] = {
        {"nothing", [](auto&, auto&) {}, false},
        {"show_offsets", [](auto&, auto& o) { o.display.show_offsets = false; }, false},
        {"offsets_base", [](auto&, auto& o) { o.display.offsets_base = 10; }, false},
        {"bytes_per_line", [](auto&, auto& o) { o.display.bytes_per_line = 8; }, false},
        {"minimal_match", [](auto&, auto& o) { o.comparison.minimal_match = 2; }, true},
        {"resync", [](auto&, auto& o) { o.comparison.resync_after_change = false; }, true},
        {"distance", [](auto&, auto& o) { o.comparison.max_resync_distance = 1; }, true},
        {"ignored roles in another order",
         [](auto&, auto& o)
         {
             // Both sets start with a, b. Emptying the list and adding b, a leaves the same roles,
             // and the order alone makes the sets differ.
             o.comparison.fields_to_ignore.Empty();
             o.comparison.fields_to_ignore.AddTail(u8("b"));
             o.comparison.fields_to_ignore.AddTail(u8("a"));
         },
         true},
        {"file types",
         [](auto& set, auto&)
         { set.shared_options_cache.file_types_options.set_member(u8("0"), new SZPVindleFileTypesOptions()); },
         true},
        {"an inactive loading filter",
         [](auto& set, auto&)
         { set.shared_options_cache.filters.loading.set_member(u8("0"), filter(false)); },
         true},
        {"a saving filter",
         [](auto& set, auto&)
         { set.shared_options_cache.filters.saving.set_member(u8("0"), filter(true)); },
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New sets for every case, so that one change cannot carry over into the next.
        SZPVindleAllDocumentsOptions before, after;
        for (SZPVindleAllDocumentsOptions* set : {&before, &after})
        {
            auto* binaries = new ZPVDBinaryDiffOptions();
            binaries->comparison.fields_to_ignore.AddTail(u8("a"));
            binaries->comparison.fields_to_ignore.AddTail(u8("b"));
            set->document_types.set_member(u8("binaries"), binaries);
        }
        // The cast is unchecked and relies on the loop above having stored a ZPVDBinaryDiffOptions
        // under this very name.
        c.change(after, *static_cast<ZPVDBinaryDiffOptions*>(
                            after.get_document_type_options(u8("binaries"), false)));
        EXPECT_EQ(ZPVDBinaryDiffOptions::involves_new_differentiation(before, after), c.recompute);
    }
    // A set without binary options compares as the defaults.
    SZPVindleAllDocumentsOptions none, defaults;
    defaults.document_types.set_member(u8("binaries"), new ZPVDBinaryDiffOptions());
    EXPECT_FALSE(ZPVDBinaryDiffOptions::involves_new_differentiation(none, defaults));
}

// Takes one draw per byte. With the fixed seed of the generator the same files come out in every
// run, so a failure can be repeated.
std::string random_bytes(std::mt19937_64& rng, size_t n)
{
    std::string s(n, '\0');
    for (char& c : s)
        c = char(rng());
    return s;
}

// The chosen algorithm over the two files, as the comparison controller runs it.
std::vector<Range> changes_of(const ZPVDBinaryDiffOptions& options, const std::string& a,
                              const std::string& b)
{
    ZubSmartPtr<IndirectMatchSpace> space;
    const ZubSmartPtr<DiffAlgorithm> algorithm = options.get_differentiation_algorithm(space);
    vindle_test::PositionalRun run(a, b);
    // The algorithm and the space come from the same call and belong together; the space has to be
    // set before the run starts.
    run.set_match_space(space);
    EXPECT_EQ(run.run(*algorithm).code(), 0);
    std::vector<Range> changes;
    run.collect(changes);
    return changes;
}

TEST(ZPVDBinaryDiffOptionsAlgorithmTest, ChosenMatchersOverByteFilesAgreeWithCmp)
{
    std::mt19937_64 rng(181);
    const std::string a = random_bytes(rng, 65536);

    // Positional, minimal match 1: exactly the runs of bytes cmp -l lists.
    std::string same_size = a;
    // The value is between 1 and 255, never 0, so each step really changes a byte. A position may
    // be drawn twice, however, which is why the expected runs come from cmp and not from the
    // number 40.
    for (int i = 0; i < 40; ++i)
        same_size[rng() % same_size.size()] ^= char(1 + rng() % 255);
    ZPVDBinaryDiffOptions positional;
    positional.comparison.resync_after_change = false;
    // With 1, a single equal byte between two differences already separates them, which is also
    // how the runs are built from the cmp output below.
    positional.comparison.minimal_match = 1;
    vindle_test::TempFile fa(a), fs(same_size);
    std::istringstream listed(vindle_test::run_command("cmp -l " + fa.path + " " + fs.path));
    std::vector<Range> runs;
    unsigned long long offset = 0;
    // Each line of cmp -l holds an offset counted from 1 and the two byte values; getline discards
    // the values.
    for (std::string rest; listed >> offset && std::getline(listed, rest);)
    {
        // Neighbouring offsets grow one run. Offsets 11, 12 and 20 give the ranges 10 to 12 and 19
        // to 20, counted from 0 with the end excluded.
        if (!runs.empty() && runs.back().end[0] == offset - 1)
            runs.back().end[0] = runs.back().end[1] = offset;
        else
            runs.emplace_back(offset - 1, offset - 1, offset, offset);
    }
    // If cmp failed or printed nothing, the list would be empty; stop here instead of comparing
    // against it.
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(changes_of(positional, a, same_size), runs);

    // The block matcher at the defaults: one insertion, every equal stretch as cmp sees it.
    std::string inserted = random_bytes(rng, 1000);
    // Makes the first inserted byte differ from the one it pushes back. If the two were equal, the
    // insertion could just as well be placed one byte later and the expected range would not be
    // unique.
    inserted[0] = char(a[5000] ^ 1);
    const std::string b = a.substr(0, 5000) + inserted + a.substr(5000);
    const std::vector<Range> changes = changes_of(ZPVDBinaryDiffOptions(), a, b);
    // Start in a, start in b, end in a, end in b: no bytes of the first file against 1000 of the
    // second.
    ASSERT_EQ(changes, std::vector<Range>({Range(5000, 5000, 5000, 6000)}));
    vindle_test::TempFile fb(b);
    // The stretches before and after the insertion. The second skips 5000 bytes in a and 6000 in b
    // and covers 65536 - 5000 = 60536 bytes.
    const Range equal[] = {Range(0, 0, 5000, 5000), Range(5000, 6000, 65536, 66536)};
    for (const Range& z : equal)
    {
        // Starts at -1 so that a command that never ran cannot pass for equal files.
        int status = -1;
        vindle_test::run_command("cmp --ignore-initial=" + std::to_string(z.start[0]) + ":" +
                                     std::to_string(z.start[1]) + " --bytes=" +
                                     std::to_string(z.end[0] - z.start[0]) + " " + fa.path + " " +
                                     fb.path,
                                 &status);
        EXPECT_EQ(status, 0);
    }
}

// Values the block matcher refuses end each comparison with 1023; the bounds pass.
TEST(ZPVDBinaryDiffOptionsAlgorithmTest, RefusedValuesEndTheComparisonWith1023)
{
    const struct
    {
        std::uint32_t distance, minimal_match;
        int code;
    } cases[] = {{16384, 0, 1023}, {0, 4, 1023}, {16777217, 4, 1023}, {16777216, 1, 0}, {1, 4, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.distance) + " " + std::to_string(c.minimal_match));
        ZPVDBinaryDiffOptions options;
        options.comparison.max_resync_distance = c.distance;
        options.comparison.minimal_match = c.minimal_match;
        ZubSmartPtr<IndirectMatchSpace> space;
        // Making the algorithm does not report refused values; the error comes out only when it is
        // run.
        const ZubSmartPtr<DiffAlgorithm> algorithm = options.get_differentiation_algorithm(space);
        vindle_test::PositionalRun run("abcdefgh", "abcXefgh");
        run.set_match_space(space);
        EXPECT_EQ(run.run(*algorithm).code(), c.code);
    }
}

} // namespace
