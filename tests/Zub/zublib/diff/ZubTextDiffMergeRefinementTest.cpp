// Deferred refinement and the refinement budget. A comparison that defers refinement
// gives the line changes, blocks, outcome and merged texts of one that refines at once,
// over the generated families and the level settings, and the same inline records and
// inline merges once it refines on demand. The budget: the search's work limit gives the
// coarsest script, a change beyond it shows as whole lines, and long changes that differ
// little are still refined.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/ThreeWayFamily.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace vindle_test;
using Merge = ZubTextDiffMerge;

namespace
{
// The lines, each ending with LF; with `variants` some end with CR LF and the last one
// may have no line end.
std::string text_of(const Lines& lines, uint64_t variants = 0)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        text += lines[i];
        const bool last = i + 1 == lines.size();
        if (variants && last && variants % 3 == 0)
            break;
        text += variants && (i * 7 + variants) % 11 == 0 ? "\r\n" : "\n";
    }
    return text;
}

ZubSmartPtr<Merge::SAddendum> levels(bool lines, bool words, bool chars, int32_t join = 3)
{
    auto* addendum = new Merge::SMultiLevelAddendum;
    addendum->level_enabled[0] = lines;
    addendum->level_enabled[1] = words;
    addendum->level_enabled[2] = chars;
    addendum->join_if_nb_less = join;
    return ZubSmartPtr<Merge::SAddendum>(addendum);
}

// The level settings the comparisons run under (null: the engine's defaults).
std::vector<ZubSmartPtr<Merge::SAddendum>> level_settings()
{
    return {ZubSmartPtr<Merge::SAddendum>(), levels(true, true, false),
            levels(true, false, true), levels(true, true, true, 0), levels(false, true, true)};
}

std::string render(const ChangeList& list)
{
    std::ostringstream out;
    for (const auto& c : list)
        out << "{" << c.inserted << "," << c.deleted << "," << c.line0 << "," << c.line1 << ","
            << c.flags << "}";
    return out.str();
}

std::string render_records(const Merge::InlineList& records)
{
    std::ostringstream out;
    for (uint32_t i = 0; i < records.nb_elem(); ++i)
    {
        const Merge::SInlineChanges& r = records[i];
        out << "[" << r.inserted << "," << r.deleted << "," << r.line0 << "," << r.line1 << " #"
            << r.line_change_index << ": " << render(to_vector(r.changes)) << "]\n";
    }
    return out.str();
}

// What the line comparison decides: the couples' line changes, the blocks and both
// merged texts.
std::string line_results(Merge& merge)
{
    const Merge::SLCSMergeContext& c = *merge.get_context();
    std::ostringstream out;
    for (int couple = 0; couple < 3; ++couple)
        out << "couple " << couple << ": " << render(to_vector(c.changes[couple])) << "\n";
    for (const auto* blocks : {&c.conflicts, &c.inclusive_conflicts})
    {
        for (const BlockRow& r : rows(*blocks))
            for (int32_t v : r)
                out << v << " ";
        out << "\n";
    }
    for (bool inclusive : {false, true})
    {
        Merge::SMergedTextOutputOptions options;
        options.inclusive = inclusive;
        options.allow_unresolved_conflicts = true;
        ZubDescStr text(ZubEnc::utf8);
        out << "merged " << merge.get_merged_text(text, &options) << ": " << bytes_of(text)
            << "\n";
    }
    return out.str();
}

std::string inline_results(Merge& merge)
{
    std::string out;
    for (int couple = 0; couple < 3; ++couple)
        out += render_records(merge.get_multi_level_context()->inline_changes[couple]);
    return out;
}

// The inline merge (kind 11) of every block, as text.
std::string inline_merges(Merge& merge)
{
    std::string out;
    for (uint32_t b = 0; b < merge.get_context()->conflicts.nb_elem(); ++b)
    {
        Merge::PieceList pieces;
        bool unterminated = false;
        const int code = merge.get_conflict_lines(nullptr, b, 11, pieces, unterminated, nullptr);
        out += std::to_string(code) + ":" + bytes_of(Merge::join_pieces(pieces)) + "\n";
    }
    return out;
}

struct SPairCase
{
    const char* name;
    SGeneratedPair pair;
};

std::vector<SPairCase> pair_cases()
{
    std::vector<SPairCase> cases;
    cases.push_back({"edited", edited_family(3, 300, 0.1)});
    cases.push_back({"every line changed", every_line_changed(4, 60)});
    cases.push_back({"handful of texts", handful_family(5, 400, 5, 20)});
    cases.push_back({"half edited", edited_family(6, 200, 0.5)});
    const auto [a, b] = long_line_family(7, 400, 50, 6);
    cases.push_back({"long line", SGeneratedPair{{a, "tail"}, {b, "tail"}, -1}});
    cases.push_back({"one side empty", SGeneratedPair{{}, {"x", "y"}, -1}});
    return cases;
}
} // namespace

TEST(ZubTextDiffMergeRefinement, DeferredTwoWayComparisonsAgreeWithRefinedOnes)
{
    uint64_t variants = 0;
    for (const SPairCase& c : pair_cases())
        for (const auto& addendum : level_settings())
        {
            ++variants;
            const ZubDescStr a = utf8(text_of(c.pair.a, variants));
            const ZubDescStr b = utf8(text_of(c.pair.b, variants + 1));
            const auto file = ZubSmartPtr<Merge::SFileAddendum>(new Merge::SFileAddendum);
            file->ignore_lines_matching = utf8("^1[0-9]:");
            Merge refined, deferred;
            deferred.set_deferred_refinement(true);
            ASSERT_EQ(0, refined.realize_diff(a, b, 1, SLCSTextDiffOptions(), nullptr, addendum,
                                              file, file));
            ASSERT_EQ(0, deferred.realize_diff(a, b, 1, SLCSTextDiffOptions(), nullptr, addendum,
                                               file, file));
            const auto* set = dynamic_cast<const Merge::SMultiLevelAddendum*>(addendum.pointer());
            const bool line_level = !set || set->level_enabled[0];
            SCOPED_TRACE(std::string(c.name) + ", settings " + std::to_string(variants));
            EXPECT_EQ(line_results(refined), line_results(deferred));
            EXPECT_EQ(line_level, deferred.get_multi_level_context()->inline_pending[2]);
            if (line_level)
            {
                EXPECT_EQ(0u, deferred.get_multi_level_context()->inline_changes[2].nb_elem());
            }
            // Inline merges refine on demand; then the records are those of the refined run.
            EXPECT_EQ(inline_merges(refined), inline_merges(deferred));
            ASSERT_EQ(0, deferred.refine_couples(nullptr));
            EXPECT_FALSE(deferred.get_multi_level_context()->inline_pending[2]);
            EXPECT_EQ(inline_results(refined), inline_results(deferred));
            EXPECT_EQ(line_results(refined), line_results(deferred));
        }
}

TEST(ZubTextDiffMergeRefinement, DeferredMergesAgreeWithRefinedOnes)
{
    int seed = 0;
    for (bool clean : {false, true})
        for (const auto& addendum : level_settings())
        {
            const SThreeWayFamily family = three_way_family(uint64_t(++seed), 240, 12, clean ? 0 : 4, 2, clean);
            const ZubDescStr texts[3] = {utf8(text_of(family.ancestor)),
                                         utf8(text_of(family.left)), utf8(text_of(family.right))};
            const ZubSmartPtr<Merge::SAddendum> addenda[3] = {addendum, addendum, addendum};
            SCOPED_TRACE("seed " + std::to_string(seed));
            Merge refined, deferred;
            deferred.set_deferred_refinement(true);
            const int outcome = refined.realize_3ways_merge(
                texts[0], texts[1], texts[2], 1, SLCSTextDiffOptions(), nullptr, addenda, nullptr);
            EXPECT_EQ(outcome, deferred.realize_3ways_merge(texts[0], texts[1], texts[2], 1,
                                                            SLCSTextDiffOptions(), nullptr,
                                                            addenda, nullptr));
            EXPECT_EQ(clean ? 0 : 1088, outcome);
            EXPECT_EQ(line_results(refined), line_results(deferred));
            EXPECT_EQ(inline_merges(refined), inline_merges(deferred));
            // Couple 2 on demand, lines only, then refined.
            ASSERT_EQ(0, refined.compute_couple(2, nullptr));
            ASSERT_EQ(0, deferred.compute_couple(2, nullptr));
            EXPECT_EQ(line_results(refined), line_results(deferred));
            ASSERT_EQ(0, deferred.refine_couples(nullptr));
            EXPECT_EQ(inline_results(refined), inline_results(deferred));

            // An exchange refines what is pending first, on the sides as they stood.
            Merge again;
            again.set_deferred_refinement(true);
            again.realize_3ways_merge(texts[0], texts[1], texts[2], 1, SLCSTextDiffOptions(),
                                      nullptr, addenda, nullptr);
            ASSERT_EQ(0, refined.exchange_sides(0, 2, nullptr));
            ASSERT_EQ(0, again.exchange_sides(0, 2, nullptr));
            EXPECT_EQ(line_results(refined), line_results(again));
            EXPECT_EQ(inline_results(refined), inline_results(again));
        }
}

// The search's work limit: past it the coarsest script, below it the same script as
// without a limit.
TEST(ZubTextDiffMergeRefinement, WorkLimitGivesTheCoarsestScript)
{
    const SGeneratedPair heavy = every_line_changed(8, 3000);
    SGeneratedPair shuffled{heavy.a, heavy.a, -1};
    std::shuffle(shuffled.b.begin(), shuffled.b.end(), std::mt19937_64(8));
    StringVectorInput a(shuffled.a), b(shuffled.b);
    ZubLCSDiff engine;
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = true;
    CombStorage<Change> unlimited, limited;
    ASSERT_EQ(0, engine.compute_difference(a, b, unlimited, nullptr, &options));
    options.work_limit = 1000;
    ASSERT_EQ(ZubLCSDiff::work_limit_reached,
              engine.compute_difference(a, b, limited, nullptr, &options));
    EXPECT_EQ(ChangeList{ch(3000, 3000, 0, 0)}, to_vector(limited));
    EXPECT_EQ("", check_edit_script(shuffled.a, shuffled.b, to_vector(limited)));

    // Nothing to search: no limit is reached.
    StringVectorInput empty(Lines{});
    EXPECT_EQ(0, engine.compute_difference(empty, b, limited, nullptr, &options));
    EXPECT_EQ(ChangeList{ch(3000, 0, 0, 0)}, to_vector(limited));

    // A limit the search stays under changes nothing.
    for (const SGeneratedPair& pair : {edited_family(9, 5000, 0.02), shuffled})
    {
        StringVectorInput x(pair.a), y(pair.b);
        options.work_limit = 0;
        ASSERT_EQ(0, engine.compute_difference(x, y, unlimited, nullptr, &options));
        options.work_limit = uint64_t(1) << 40;
        ASSERT_EQ(0, engine.compute_difference(x, y, limited, nullptr, &options));
        EXPECT_EQ(to_vector(unlimited), to_vector(limited));
    }
}

// Changes beyond the budget show as whole lines; the others are refined as before, and the
// line changes are those of the line comparison alone.
TEST(ZubTextDiffMergeRefinement, ChangesBeyondTheBudgetShowAsWholeLines)
{
    // Lines of words drawn from a small vocabulary, every one occurring now and then:
    // the word comparison of two such blocks finds matches everywhere and costs far more
    // than its budget.
    std::mt19937_64 rng(10);
    auto words_line = [&rng](int count) {
        std::string line;
        for (int k = 0; k < count; ++k)
            line += (k ? " w" : "w") + std::to_string(rng() % 4000);
        return line;
    };
    Lines a{"same start", "the colour red", "same middle"}, b{"same start", "the color red",
                                                              "same middle"};
    for (int i = 0; i < 1500; ++i)
        a.push_back(words_line(8));
    for (int i = 0; i < 1500; ++i)
        b.push_back(words_line(8));
    a.push_back("same end");
    b.push_back("same end");
    // A replaced block spanning more than the budget's extent.
    const std::string wide(1000, 'x');
    for (int i = 0; i * 1001 < int(Merge::refinement_max_units / 2) + 2000; ++i)
    {
        a.push_back("a" + std::to_string(i) + wide);
        b.push_back("b" + std::to_string(i) + wide);
    }
    a.push_back("last");
    b.push_back("last");
    const ZubDescStr ta = utf8(text_of(a)), tb = utf8(text_of(b));

    Merge merge, lines_only;
    lines_only.set_deferred_refinement(true);
    ASSERT_EQ(0, merge.realize_diff(ta, tb, 1, SLCSTextDiffOptions(), nullptr,
                                    levels(true, true, true), {}, {}));
    ASSERT_EQ(0, lines_only.realize_diff(ta, tb, 1, SLCSTextDiffOptions(), nullptr,
                                         levels(true, true, true), {}, {}));
    EXPECT_EQ(line_results(lines_only), line_results(merge));
    const ChangeList changes = to_vector(merge.get_context()->changes[2]);
    ASSERT_EQ(3u, changes.size());
    EXPECT_EQ(ch(1, 1, 1, 1), changes[0]);
    EXPECT_EQ(ch(1500, 1500, 3, 3), changes[1]);
    // Only the small change has its inline changes.
    const Merge::InlineList& records = merge.get_multi_level_context()->inline_changes[2];
    ASSERT_EQ(1u, records.nb_elem());
    EXPECT_EQ(0u, records[0].line_change_index);
    EXPECT_EQ("[1,1,1,1 #0: {0,1,8,8,0}]\n", render_records(records));

    // Without the line level the whole texts are refined; a search past the budget gives
    // one change over everything, never an empty comparison.
    Lines one_a(a.begin() + 3, a.begin() + 1503), one_b(b.begin() + 3, b.begin() + 1503);
    Merge words;
    ASSERT_EQ(0, words.realize_diff(utf8(text_of(one_a)), utf8(text_of(one_b)), 1,
                                    SLCSTextDiffOptions(), nullptr, levels(false, true, false),
                                    {}, {}));
    EXPECT_EQ(ChangeList{ch(1500, 1500, 0, 0)}, to_vector(words.get_context()->changes[2]));
    EXPECT_EQ(0u, words.get_multi_level_context()->inline_changes[2].nb_elem());
}

// A long line that differs in a few words is refined whole: its search stays far under
// the budget however long the line.
TEST(ZubTextDiffMergeRefinement, LongLinesThatDifferLittleAreRefined)
{
    const auto [a, b] = long_line_family(11, 60000, 5000, 4);
    ASSERT_GT(a.size(), 200000u);
    Merge merge;
    ASSERT_EQ(0, merge.realize_diff(utf8(a + "\n"), utf8(b + "\n"), 1, SLCSTextDiffOptions(),
                                    nullptr, levels(true, true, false), {}, {}));
    EXPECT_EQ(ChangeList{ch(1, 1, 0, 0)}, to_vector(merge.get_context()->changes[2]));
    const Merge::InlineList& records = merge.get_multi_level_context()->inline_changes[2];
    ASSERT_EQ(1u, records.nb_elem());
    EXPECT_GE(records[0].changes.nb_elem(), 1u);
    EXPECT_LE(records[0].changes.nb_elem(), 4u);
    for (uint32_t k = 0; k < records[0].changes.nb_elem(); ++k)
        EXPECT_LT(records[0].changes[k].deleted, 20);
}
