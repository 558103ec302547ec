// The three-way merge over three random item sequences: every block list must give back
// the ancestor, the left and the right text when every block takes that side, reverse
// lists must give the same blocks, a block stays unresolved only where both sides changed,
// and the three-side numbering must pad the three texts to one length.
//
// Input: byte 0 picks the alphabet (1 + value % 8 items), bytes 1 and 2 the ancestor and
// left lengths (value % 48); the ancestor items follow, one byte each (value % alphabet),
// then the left items, then up to 48 right items.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "fuzz/FuzzSupport.h"
#include "tests/support/LCSInputs.h"

namespace
{
using vindle_test::Lines;
using Blocks = CombStorage<ZubLCSDiff::SConflict>;
using Segments = CombStorage<ZubLCSDiff::SOutput>;

// Rebuilds text from a segment list: each segment copies count items, beginning at start, from the
// text its side selects. With side 1, start 2 and count 3 it appends texts[1][2], [3] and [4]; a
// count of 0 appends nothing.
Lines render(const Segments& output, const Lines texts[3])
{
    Lines out;
    for (uint32_t i = 0; i < output.nb_elem(); ++i)
    {
        const ZubLCSDiff::SOutput& s = output[i];
        // The side has to be tested before the inner loop uses it as an index, because texts has
        // exactly three entries.
        vindle_fuzz::check(s.side >= 0 && s.side < 3, "marker in a resolved output");
        for (int32_t k = 0; k < s.count; ++k)
        {
            const int32_t line = s.start + k;
            vindle_fuzz::check(line >= 0 && size_t(line) < texts[s.side].size(),
                               "segment out of its side");
            out.push_back(texts[s.side][size_t(line)]);
        }
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    // The range is 1 to 8 items. With 1 every item is 'a', so the three texts can differ in length
    // alone; small alphabets give many repeated items and so many possible matches.
    const size_t alphabet = 1 + input.pick(8);
    const size_t ancestor_length = input.pick(48), left_length = input.pick(48);
    Lines texts[3];
    // Input that runs out early leaves this text shorter than asked, and the texts after it empty;
    // such cases are still tested.
    for (size_t i = 0; i < ancestor_length && !input.at_end(); ++i)
        texts[0].push_back(std::string(1, char('a' + input.pick(alphabet))));
    for (size_t i = 0; i < left_length && !input.at_end(); ++i)
        texts[1].push_back(std::string(1, char('a' + input.pick(alphabet))));
    // The right text has no length byte: it takes what is left, up to 48 items, and any bytes
    // after that are ignored.
    while (!input.at_end() && texts[2].size() < 48)
        texts[2].push_back(std::string(1, char('a' + input.pick(alphabet))));

    ZubSmartPtr<vindle_test::StringVectorInput> inputs[3];
    for (int s = 0; s < 3; ++s)
        inputs[s] = ZubSmartPtr<vindle_test::StringVectorInput>(
            new vindle_test::StringVectorInput(texts[s]));
    // Index 0 is the ancestor, 1 the left and 2 the right text, the same numbering that render
    // uses for a segment's side. The smart pointers in inputs keep these objects alive for all the
    // calls below.
    ZubLCSDiff::Input* const raw[3] = {inputs[0].pointer(), inputs[1].pointer(),
                                       inputs[2].pointer()};
    ZubLCSDiff engine;
    // List k compares the ancestor with text k + 1, so index 0 belongs to the left text and index
    // 1 to the right one.
    CombStorage<ZubLCSDiff::SChange> forward[2], reverse[2];
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = true;
    for (int k = 0; k < 2; ++k)
    {
        vindle_fuzz::check(engine.compute_difference(*raw[0], *raw[k + 1], forward[k], nullptr,
                                                     &options) == 0,
                           "comparison failed");
        // Without options the changes come in the opposite order, which the index check further
        // down relies on.
        vindle_fuzz::check(engine.compute_difference(*raw[0], *raw[k + 1], reverse[k]) == 0,
                           "reverse comparison failed");
    }

    Blocks blocks, reverse_blocks;
    vindle_fuzz::check(ZubLCSDiff::compute_conflicts(forward[0], forward[1], blocks, false) == 0,
                       "blocks failed");
    vindle_fuzz::check(
        ZubLCSDiff::compute_conflicts(reverse[0], reverse[1], reverse_blocks, false) == 0,
        "reverse blocks failed");
    // The counts must agree before the loop, which reads both lists with the same index.
    vindle_fuzz::check(blocks.nb_elem() == reverse_blocks.nb_elem(), "reverse block count");
    // Starting at -1 lets the first block begin at ancestor item 0. Later blocks need a gap, since
    // ends are exclusive: after a block ending at 4, a start of 4 fails and 5 passes.
    int32_t previous_end = -1;
    for (uint32_t i = 0; i < blocks.nb_elem(); ++i)
    {
        const ZubLCSDiff::SConflict& b = blocks[i];
        const ZubLCSDiff::SConflict& r = reverse_blocks[i];
        for (int s = 0; s < 3; ++s)
            vindle_fuzz::check(b.start[s] == r.start[s] && b.end[s] == r.end[s] &&
                                   b.start[s] <= b.end[s],
                               "block ranges");
        for (int k = 0; k < 2; ++k)
        {
            const int32_t n = int32_t(forward[k].nb_elem());
            // A negative first_change means that this side has no change in the block. Then only
            // the sign is compared, as there is no index range to mirror.
            const bool none = b.first_change[k] < 0;
            // Reversing a list of n changes turns the half-open range [first, end) into [n - end,
            // n - first). With n = 5, changes [1, 3) of the forward list must appear as [2, 4) in
            // the reverse one.
            vindle_fuzz::check(none ? r.first_change[k] < 0
                                    : r.first_change[k] == n - b.end_change[k] &&
                                          r.end_change[k] == n - b.first_change[k],
                               "reverse index ranges");
        }
        vindle_fuzz::check(b.start[0] > previous_end || (i == 0 && b.start[0] >= 0),
                           "blocks overlap or touch");
        previous_end = b.end[0];
    }

    // Every block taking one side gives that side's text back.
    const CombStorage<ZubLCSDiff::SChange>* lists[2] = {&forward[0], &forward[1]};
    const CombStorage<ZubLCSDiff::SChange>* reverse_lists[2] = {&reverse[0], &reverse[1]};
    // Items outside the blocks must be equal in all three texts, or one of the three rounds could
    // not give its text back. So this also shows that no change was left out of the blocks.
    for (int side = 0; side < 3; ++side)
    {
        CombStorageS<int> choices;
        choices.extends_to(blocks.nb_elem());
        choices.set_nb_elem(blocks.nb_elem());
        for (uint32_t i = 0; i < blocks.nb_elem(); ++i)
            choices[i] = side;
        Segments output;
        Blocks copy;
        // Each call works on its own copy, so whatever it does to the list cannot affect the next
        // side or the reverse run.
        copy.copy(blocks);
        vindle_fuzz::check(ZubLCSDiff::build_merge_output(lists, raw, copy, choices, output, side,
                                                          0, nullptr, 0, false) == 0,
                           "merge output failed");
        vindle_fuzz::check(render(output, texts) == texts[side], "a side is not recovered");
        copy.copy(reverse_blocks);
        // The output still holds the segments of the forward run. The call has to replace them, as
        // appending would render a non-empty text twice.
        vindle_fuzz::check(ZubLCSDiff::build_merge_output(reverse_lists, raw, copy, choices,
                                                          output, side, 0, nullptr, 0,
                                                          false) == 0,
                           "merge output failed");
        vindle_fuzz::check(render(output, texts) == texts[side],
                           "a side is not recovered from reverse lists");
    }

    // Unresolved blocks only where both sides changed.
    Segments merged;
    Blocks unresolved;
    const int32_t order[3] = {1, 0, 2};
    vindle_fuzz::check(ZubLCSDiff::compute_3ways_merge(lists, raw, merged, unresolved, 1, 0,
                                                       false, 3, order, 43) == 0,
                       "merge failed");
    // An index of 0 or more on both sides means that both changed the block. The test goes one way
    // only: a block that both sides changed may still come out resolved, for example where the
    // changes are the same.
    for (uint32_t i = 0; i < unresolved.nb_elem(); ++i)
        vindle_fuzz::check(unresolved[i].first_change[0] >= 0 &&
                               unresolved[i].first_change[1] >= 0,
                           "a one-sided block is unresolved");

    Segments fillers;
    ZubLCSDiff::get_common_line_numbering(forward[0], forward[1], fillers, false);
    // Each total starts at the real length of its text and grows by the fillers given to that
    // side. Lengths 3, 5 and 4 pass with fillers adding up to 2, 0 and 1; only the totals are
    // compared, not where the fillers stand.
    int64_t padded[3] = {int64_t(texts[0].size()), int64_t(texts[1].size()),
                         int64_t(texts[2].size())};
    for (uint32_t i = 0; i < fillers.nb_elem(); ++i)
        padded[fillers[i].side] += fillers[i].count;
    vindle_fuzz::check(padded[0] == padded[1] && padded[0] == padded[2],
                       "numbering leaves the texts of different lengths");
    return 0;
}
