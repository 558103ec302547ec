// Zub::Text::FoldedNWrappedPositionMapping: identity without stages and without folds,
// full <-> visual through the fold stage and a line-end stage (answers composed from the
// stages' own answers), the keep-fold-source choice, the context that answers a repeated
// position without consulting the stages, its clone and registered name, and the
// refusal of associations when a wrap stage is present or the folds are missing.
#include "Zub/zublib/text/FoldedNWrappedPositionMapping.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/sequence/AssociationListConstOverPositionArray.h"
#include "Zub/zublib/sequence/PositionArrayStore.h"
#include "Zub/zublib/text/FoldedPositions.h"
#include "Zub/zublib/text/TextWrapper.h"
#include "tests/Zub/zublib/text/FoldedTextTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <wx/object.h>

namespace
{

using fold_test::digits;
using fold_test::FoldedFixture;
using fold_test::ULL;
using Mapping = Zub::Text::FoldedNWrappedPositionMapping;
using R2 = Zub::SRange2<ULL>;

// The association list of a store of line ends that counts its lookups.
class CountingLines : public Zub::AssociationListConstOverPositionArray<>
{
public:
    explicit CountingLines(std::initializer_list<ULL> ends)
        : AssociationListConstOverPositionArray(&m_ends)
    {
        unsigned long i = 0;
        for (ULL end : ends)
            m_ends.insert(i++, end);
    }
    R2 get_mapped_position(bool direction, ULL position, const Context& context) const override
    {
        ++lookups;
        return AssociationListConstOverPositionArray::get_mapped_position(direction, position,
                                                                          context);
    }
    mutable int lookups = 0;

private:
    Zub::PositionArray::Store<ULL> m_ends;
};

TEST(FoldedNWrappedPositionMapping, IdentityWithoutStagesOrFolds)
{
    Mapping none;
    for (ULL p : {0ull, 7ull, 1000ull})
    {
        EXPECT_EQ(none.get_mapped_position(true, p, nullptr), R2(p, p, p, p));
        EXPECT_EQ(none.get_mapped_position(false, p, nullptr), R2(p, p, p, p));
    }

    FoldedFixture f(digits(100));
    Mapping folds_only;
    folds_only.set_stages(&f.folds, nullptr);
    auto context = folds_only.get_new_mapping_context();
    for (ULL p : {0ull, 50ull, 100ull})
    {
        EXPECT_EQ(f.folds.get_fold_mapping().get_mapped_position(true, p, nullptr), R2(p, p, p, p));
        EXPECT_EQ(folds_only.get_mapped_position(true, p, context), R2(p, p, p, p)) << p;
        EXPECT_EQ(folds_only.get_mapped_position(false, p, context), R2(p, p, p, p)) << p;
    }
    EXPECT_EQ(folds_only.get_applicability_range(), R2(0, 0, 100, 100));
}

TEST(FoldedNWrappedPositionMapping, ChainsFoldsAndLines)
{
    FoldedFixture f(digits(100));
    f.folds.add_fold({10, 20}, 3, 0); // folded text of 93 units
    CountingLines lines{0, 5, 30, 93};
    Mapping keep(1), seen(0);
    keep.set_stages(&f.folds, &lines);
    seen.set_stages(&f.folds, &lines);
    const auto& fold_mapping = f.folds.get_fold_mapping();

    // Full -> visual: the fold stage's full range with the line stage's lines, or the
    // folded range the line stage saw.
    for (ULL p : {0ull, 7ull, 10ull, 15ull, 20ull, 40ull, 100ull})
    {
        R2 folded = fold_mapping.get_mapped_position(true, p, nullptr);
        R2 wrapped = lines.get_mapped_position(true, folded.start[1], nullptr);
        EXPECT_EQ(keep.get_mapped_position(true, p, nullptr),
                  R2(folded.start[0], wrapped.start[1], folded.end[0], wrapped.end[1]))
            << p;
        EXPECT_EQ(seen.get_mapped_position(true, p, nullptr), wrapped) << p;
    }
    // Inside the fold the whole fold is the full-text side.
    R2 in_fold = keep.get_mapped_position(true, 15, nullptr);
    EXPECT_EQ(in_fold.start[0], 10u);
    EXPECT_EQ(in_fold.end[0], 20u);

    // Visual -> full: the line's folded range mapped back through the folds.
    for (ULL line : {0ull, 1ull, 2ull, 3ull})
    {
        R2 wrapped = lines.get_mapped_position(false, line, nullptr);
        Zub::SRange2<ULL> ends[2];
        fold_mapping.get_mapped_range(false, {wrapped.start[1], wrapped.end[1]}, ends, nullptr);
        EXPECT_EQ(keep.get_mapped_position(false, line, nullptr),
                  R2(wrapped.start[0], ends[0].start[1], wrapped.end[0], ends[1].end[1]))
            << line;
    }
    // Line 2 ends at folded 30, full 37.
    EXPECT_EQ(keep.get_mapped_position(false, 2, nullptr).end[1], 37u);
}

TEST(FoldedNWrappedPositionMapping, ThroughARealWrapperInFirstMiddleAndLastLine)
{
    // Full "aaaa\nbbbbbbbb\ncccc\ndddd" (23 units) with [7, 12) folded behind "###":
    // folded "aaaa\nbb###b\ncccc\ndddd" (21 units), line ends 5, 12, 17, 21.
    FoldedFixture f("aaaa\nbbbbbbbb\ncccc\ndddd");
    f.folds.add_fold({7, 12}, 3, 0);
    Zub::Text::TextWrapper wrapper;
    wrapper.set_wrapping_count(1);
    wrapper.set_valid_count(1);
    wrapper.set_exclusion_ranges(&f.folds.get_placeholder_ranges());
    wrapper.set_wrapped_text(ZubSmartPtr<ZubTextEnumerator>(f.folded.pointer()));
    wrapper.set_wrapping_algorithm(
        0, ZubSmartPtr<ZubTextBreaking::Algorithm>(new ZubTextBreaking::LineAlgorithm()), {});
    ASSERT_EQ(wrapper.get_line_ends(0).nb_elem(), 4u);
    EXPECT_EQ(wrapper.get_line_ends(0)[0], 5u);
    EXPECT_EQ(wrapper.get_line_ends(0)[3], 21u);

    Mapping keep(1), seen(0);
    keep.set_stages(&f.folds, &wrapper.get_mapping(0));
    seen.set_stages(&f.folds, &wrapper.get_mapping(0));
    struct Case
    {
        ULL full;
        R2 keep, seen;
    };
    const Case cases[] = {
        {0, R2(0, 0, 0, 0), R2(0, 0, 5, 0)},      // first line, its start
        {2, R2(2, 0, 2, 0), R2(0, 0, 5, 0)},      // first line
        {5, R2(5, 0, 5, 0), R2(5, 0, 5, 0)},      // first line end
        {9, R2(7, 0, 12, 1), R2(5, 0, 12, 1)},    // inside the fold, middle line
        {20, R2(20, 2, 20, 3), R2(17, 2, 21, 3)}, // last line
        {23, R2(23, 3, 23, 3), R2(21, 3, 21, 3)}, // text end
    };
    for (const Case& c : cases)
    {
        R2 kept, saw;
        auto thrown = vindle_test::thrown_by(
            [&]
            {
                kept = keep.get_mapped_position(true, c.full, nullptr);
                saw = seen.get_mapped_position(true, c.full, nullptr);
            });
        ASSERT_EQ(thrown.code, 0) << c.full << " " << thrown.message;
        EXPECT_EQ(kept, c.keep) << c.full;
        EXPECT_EQ(saw, c.seen) << c.full;
    }
    // Visual -> full: each line's end in the full text.
    const ULL line_end_in_full[] = {5, 14, 19, 23};
    for (ULL line = 0; line < 4; ++line)
        EXPECT_EQ(keep.get_mapped_position(false, line, nullptr),
                  R2(line, line_end_in_full[line], line, line_end_in_full[line]))
            << line;
}

TEST(FoldedNWrappedPositionMapping, ContextAnswersARepeatedPositionWithoutTheStages)
{
    FoldedFixture f(digits(100));
    f.folds.add_fold({10, 20}, 3, 0);
    CountingLines lines{0, 5, 30, 93};
    Mapping mapping;
    mapping.set_stages(&f.folds, &lines);

    auto context = mapping.get_new_mapping_context();
    ASSERT_TRUE(context);
    auto* info = wxDynamicCast(context.pointer(), Mapping::LastMappingInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->last_position[0], ~0ull);
    EXPECT_EQ(info->last_position[1], ~0ull);

    R2 first = mapping.get_mapped_position(true, 40, context);
    EXPECT_EQ(lines.lookups, 1);
    EXPECT_EQ(mapping.get_mapped_position(true, 40, context), first);
    EXPECT_EQ(lines.lookups, 1);
    // The other direction has its own memory; another position consults again.
    mapping.get_mapped_position(false, 2, context);
    EXPECT_EQ(lines.lookups, 2);
    EXPECT_EQ(mapping.get_mapped_position(true, 40, context), first);
    EXPECT_EQ(lines.lookups, 2);
    mapping.get_mapped_position(true, 41, context);
    EXPECT_EQ(lines.lookups, 3);
    // Without a context every lookup consults the stages.
    mapping.get_mapped_position(true, 41, nullptr);
    mapping.get_mapped_position(true, 41, nullptr);
    EXPECT_EQ(lines.lookups, 5);

    // A clone keeps the answers.
    auto clone = context->asi_clone();
    auto* copy = wxDynamicCast(clone.pointer(), Mapping::LastMappingInfo);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, info);
    EXPECT_EQ(copy->get_ref_count(0), 1);
    EXPECT_EQ(copy->last_position[Mapping::LastMappingInfo::slot(true)], 41u);
    EXPECT_EQ(mapping.get_mapped_position(true, 41, clone),
              mapping.get_mapped_position(true, 41, nullptr));
    EXPECT_EQ(lines.lookups, 6);

    const wxClassInfo* registered =
        wxClassInfo::FindClass("FoldedNWrappedPositionMapping::LastMappingInfo");
    ASSERT_NE(registered, nullptr);
    EXPECT_TRUE(registered->IsKindOf(wxCLASSINFO(Zub::AlgorithmSpecificInfo)));
    EXPECT_EQ(registered, info->GetClassInfo());
}

TEST(FoldedNWrappedPositionMapping, AssociationsOnlyForFoldsWithoutLines)
{
    FoldedFixture f(digits(100));
    f.folds.add_fold({10, 20}, 3, 0);
    CountingLines lines{0, 93};

    Mapping folds_only;
    folds_only.set_stages(&f.folds, nullptr);
    R2 covered;
    auto list = folds_only.get_associations(true, {0, 100}, covered, nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->nb_elem(), 2u);
    EXPECT_EQ(covered, R2(0, 0, 100, 93));
    EXPECT_EQ(folds_only.get_applicability_range(), R2(0, 0, 100, 93));
    list = nullptr;

    Mapping with_lines, without_folds;
    with_lines.set_stages(&f.folds, &lines);
    without_folds.set_stages(nullptr, &lines);
    for (Mapping* m : {&with_lines, &without_folds})
    {
        auto refused = vindle_test::thrown_by(
            [&] {
                m->get_associations(true, {0, 10}, covered, nullptr);
            });
        EXPECT_EQ(refused.code, 1003);
        EXPECT_EQ(refused.message, "");
        refused = vindle_test::thrown_by([&] { m->get_applicability_range(); });
        EXPECT_EQ(refused.code, 1003);
        EXPECT_EQ(refused.message, "");
    }
}

} // namespace
