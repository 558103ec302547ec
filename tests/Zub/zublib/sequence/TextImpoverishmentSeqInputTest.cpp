// The impoverished input: the reduced text and change list built over base spaces with and
// without changes, positions mapped back to the source, the preparation rules, the
// coordinate-space answers, a UTF-16LE source made by iconv, the positional matcher over
// full side stacks against the texts compared directly, python3 slicing the base changes'
// regions out of random sources, and a 100 MB source read block by block and compared with
// python3's reduced text by cmp.
#include "Zub/zublib/sequence/TextImpoverishmentSeqInput.h"

#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"
#include "tests/Zub/zublib/sequence/SeqInputTestSupport.h"
#include "tests/support/ChunkedTextEnumerator.h"
#include "tests/support/PositionalComparison.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using Impoverished = TextImpoverishmentSeqInput;
using Store = CombinedChangesListAndTextStore;
using ull = unsigned long long;
using R1 = Zub::SRange1<ull>;
using R2 = Zub::SRange2<ull>;
using vindle_test::ListSpace;

// Callers pass ASCII only, so a byte, a character and a position coincide in the tests that use
// this.
ZubSmartPtr<ZubTextEnumerator> text_of_bytes(const std::string& bytes)
{
    return ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(vindle_test::utf8(bytes)));
}

// An input on `text` and `base` with the controller's one default node.
ZubSmartPtr<Impoverished> impoverished(const ZubSmartPtr<ZubTextEnumerator>& text,
                                       const ZubSmartPtr<ICoordinateSpace>& base)
{
    // Both the source and the node are needed before prepare, which answers 1007 if either is
    // absent. Preparing is left to the caller, because several tests check its code.
    ZubSmartPtr<Impoverished> input(new Impoverished());
    input->set_source(text, base);
    input->set_provided_inputs({STextImpoverishment()}, {});
    return input;
}

// Base changes removing [start, end) of the source each (side 1 at the reduced position).
std::vector<SChange> removals(const std::vector<R1>& regions)
{
    std::vector<SChange> changes;
    // Units taken out by the regions already handled; subtracting it turns a source position into
    // a reduced one.
    ull removed = 0;
    for (const R1& r : regions)
    {
        // Side 1 is an empty range, since a removal puts nothing in its place. For [10, 20) and
        // [30, 35) this gives (10, 10, 20, 10) and then (30, 20, 35, 20), because ten units are
        // gone before 30. Regions are neither sorted nor checked, which the refusal cases rely on.
        changes.emplace_back(r.start, r.start - removed, r.end, r.start - removed);
        removed += r.length();
    }
    return changes;
}

// The space must know the reduced length as well, so the regions are summed first: 50 units less
// 10 and 5 give the range (0, 0) to (50, 35).
ZubSmartPtr<ICoordinateSpace> base_removing(const std::vector<R1>& regions, ull length)
{
    ull removed = 0;
    for (const R1& r : regions)
        removed += r.length();
    return ZubSmartPtr<ICoordinateSpace>(
        new ListSpace(removals(regions), R2(0, 0, length, length - removed)));
}

// The store's text read block by block; `blocks` receives the number of blocks.
std::string read_by_blocks(ZubTextEnumerator& text, size_t* blocks = nullptr)
{
    std::string out;
    size_t count = 0;
    for (ull p = 0; p < text.get_length(); ++count)
    {
        ZubDescStr block;
        uint32_t offset = 0;
        text.get_block_containing_position(p, block, offset);
        // A block that holds nothing past the offset would leave p where it is and loop for ever.
        // Stopping returns a short text, which the caller's comparison then reports.
        if (block.get_length() <= offset)
            break;
        // The block may begin before p, and `offset` tells how far in p lies, so only the tail is
        // taken. Adding the offset to a byte pointer is right for one-byte units only, so UTF-16
        // texts must not be read this way.
        out.append(reinterpret_cast<const char*>(block.get_data()) + offset,
                   size_t(block.get_length() - offset));
        p += block.get_length() - offset;
    }
    if (blocks)
        *blocks = count;
    return out;
}

// The text read code point by code point through an enumerator iterator.
std::string read_by_iterator(ZubTextEnumerator& text)
{
    // A second way through the text, independent of the block loop above: the iterator has to
    // cross the excerpt boundaries by itself. The end is found by position, not by a terminator,
    // and narrowing to char suits the ASCII sources.
    ZubTextEnumerator::IterationContext context(&text, 4);
    ZubTextEnumerator::Iterator it;
    context.get_buffer(0, it);
    std::string out;
    for (; it.get_position() < text.get_length(); ++it)
        out += char(*it);
    return out;
}

// Copies the entries so that two lists can be compared as vectors. The list itself is left to its
// owner.
std::vector<SChange> changes_of(const IChangeListConst& list)
{
    std::vector<SChange> out;
    for (uint32_t i = 0; i < list.nb_elem(); ++i)
        out.push_back(list[i]);
    return out;
}

// Fifty different characters, so a slice that is off by one position shows up in the comparison.
// The ranges below use 50 as the text's length.
const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN";

// Three base spaces are tried in turn: no change, two cuts inside the text, and cuts touching both
// ends. The store is read only after prepare, which fills it.
TEST(TextImpoverishmentSeqInputTest, RemovesTheBaseChangesRegions)
{
    // Without base changes: the source in one excerpt, no change.
    const ZubSmartPtr<Impoverished> plain = impoverished(
        text_of_bytes(alphabet), ZubSmartPtr<ICoordinateSpace>(new ShiftedCoordinateSpace()));
    ASSERT_EQ(plain->prepare(R1(0, 50), nullptr), 0);
    EXPECT_EQ(read_by_blocks(plain->store()), alphabet);
    EXPECT_EQ(plain->store().text_selections().nb_elem(), 1u);
    EXPECT_EQ(plain->get_changes()->nb_elem(), 0u);
    EXPECT_EQ(plain->get_applicability_range(), R2(0, 0, 50, 50));

    // [10, 20) and [30, 35) removed from 50 units.
    const ZubSmartPtr<Impoverished> input =
        impoverished(text_of_bytes(alphabet), base_removing({{10, 20}, {30, 35}}, 50));
    ASSERT_EQ(input->prepare(R1(0, 50), nullptr), 0);
    const std::string reduced =
        alphabet.substr(0, 10) + alphabet.substr(20, 10) + alphabet.substr(35);
    // 50 units less 10 and 5.
    EXPECT_EQ(input->store().get_length(), 35u);
    EXPECT_EQ(read_by_blocks(input->store()), reduced);
    EXPECT_EQ(read_by_iterator(input->store()), reduced);
    // The base changes come back as the input's own: the second cut sits at 30 - 10 = 20 in the
    // reduced text.
    EXPECT_EQ(changes_of(*input->get_changes()),
              (std::vector<SChange>{SChange(10, 10, 20, 10), SChange(30, 20, 35, 20)}));
    EXPECT_EQ(input->get_applicability_range(), R2(0, 0, 50, 35));
    // Reduced position 15 is source position 25, through the input's own space.
    AssociationListOverChangeList view(input->get_local_changes(),
                                       input->get_applicability_range().start,
                                       input->get_applicability_range().end, true);
    // Reduced 15 lies after the cut at 10 and before the one at 20, so only the first cut's ten
    // units are added back: 25. The point has the reduced position first, while the changes above
    // have the source first.
    EXPECT_EQ(view.get_mapped_position(false, 15, {}).start, Zub::SPoint2<ull>(15, 25));

    // Changes at the start and at the end add no text around them.
    const ZubSmartPtr<Impoverished> edges =
        impoverished(text_of_bytes(alphabet), base_removing({{0, 5}, {45, 50}}, 50));
    ASSERT_EQ(edges->prepare(R1(0, 50), nullptr), 0);
    EXPECT_EQ(read_by_blocks(edges->store()), alphabet.substr(5, 40));
    // The parts before 0 and after 50 are empty and make no excerpt, which leaves only [5, 45).
    // Both changes are still recorded, so excerpts and changes cannot be assumed to differ by one.
    EXPECT_EQ(edges->store().text_selections().nb_elem(), 1u);
    EXPECT_EQ(edges->store().change_count(), 2u);
}

// The first successful call fixes what later calls may ask for. The failing cases then check both
// the code and that the store was left alone.
TEST(TextImpoverishmentSeqInputTest, PreparesOnceAndOnlyAcceptsRangesWithinTheFirst)
{
    const ZubSmartPtr<ZubTextEnumerator> text = text_of_bytes(std::string(150, 'x'));
    const ZubSmartPtr<Impoverished> input = impoverished(text, base_removing({{40, 60}}, 150));
    // A node's end holds this marker until prepare succeeds, and then becomes the source's length:
    // 150, not the 100 that was asked for.
    EXPECT_EQ(input->nodes()[0].end, STextImpoverishment::text_end);
    ASSERT_EQ(input->prepare(R1(0, 100), nullptr), 0);
    EXPECT_EQ(input->nodes()[0].end, 150u);
    // Taken before the repeated calls; the equal count afterwards shows that neither of them built
    // the excerpts again.
    const uint32_t selections = input->store().text_selections().nb_elem();
    EXPECT_EQ(input->prepare(R1(10, 50), nullptr), 0);
    // Cleared first, so that the message read below belongs to the next call.
    ZubError::clear_thread_description();
    // Refused because 150 lies beyond the 100 of the first call, although the store already covers
    // the whole source. The limit is the range once asked for, not the text available.
    EXPECT_EQ(input->prepare(R1(50, 150), nullptr), 1003);
    EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
              "trying to reuse more from impoverished text than what was prepared");
    EXPECT_EQ(input->store().text_selections().nb_elem(), selections);
    // The whole source was reduced, 150 - 20 units, even though the first call asked for only 100.
    EXPECT_EQ(input->store().get_length(), 130u);

    // A lower input's failure comes back before anything is touched.
    ZubSmartPtr<vindle_test::LowerInput> lower(new vindle_test::LowerInput(text, 1090));
    const ZubSmartPtr<Impoverished> upper(new Impoverished());
    upper->set_source_input(ZubSmartPtr<TextSeqInput>(lower.pointer()));
    upper->set_provided_inputs({STextImpoverishment()}, {});
    EXPECT_EQ(upper->prepare(R1(0, 100), nullptr), 1090);
    EXPECT_EQ(lower->prepared, 1);
    EXPECT_EQ(upper->nodes()[0].end, STextImpoverishment::text_end);
    EXPECT_EQ(upper->store().get_length(), 0u);
    // The encoding is still unknown, so the failure returned before the store was even set up for
    // the source.
    EXPECT_EQ(upper->store().get_encoding(), ZubEnc::unknown);

    // Unconnected, or without a tree: refused.
    const ZubSmartPtr<Impoverished> bare(new Impoverished());
    EXPECT_EQ(bare->prepare(R1(0, 1), nullptr), 1007);
    // Now the source is there and only the nodes are absent; the code is the same.
    bare->set_source(text, ZubSmartPtr<ICoordinateSpace>(new ShiftedCoordinateSpace()));
    EXPECT_EQ(bare->prepare(R1(0, 1), nullptr), 1007);

    // Base changes out of order or past the text are refused, the store left empty.
    const ZubSmartPtr<Impoverished> crossed =
        impoverished(text, base_removing({{40, 60}, {50, 70}}, 150));
    // The second region starts at 50, inside [40, 60), and its reduced position works out as 50 -
    // 20 = 30, behind the first one's 40.
    EXPECT_EQ(crossed->prepare(R1(0, 150), nullptr), 1003);
    EXPECT_EQ(crossed->store().get_length(), 0u);
    // The base space is told 160 units so that it covers the region itself; the text has only 150,
    // and that alone makes the change invalid.
    const ZubSmartPtr<Impoverished> beyond = impoverished(text, base_removing({{140, 160}}, 160));
    EXPECT_EQ(beyond->prepare(R1(0, 150), nullptr), 1003);
}

// Uses two-byte units, so an answer given in bytes where units are meant would show.
TEST(TextImpoverishmentSeqInputTest, AnswersAsInputAndCoordinateSpace)
{
    vindle_test::TempFile source(std::string("Grüße, vindle — ") + std::string(300, 'x'));
    int status = -1;
    const std::string utf16 =
        vindle_test::run_command("iconv -f UTF-8 -t UTF-16LE " + source.path, &status);
    ASSERT_EQ(status, 0);
    const ZubSmartPtr<ZubTextEnumerator> text(
        new ZubDescStrTextEnumerator(vindle_test::raw(utf16, ZubEnc::utf16_le)));
    // Units 2 and 3 are the two non-ASCII letters of the first word, which is why the text below
    // begins with "Gre".
    const ZubSmartPtr<Impoverished> input =
        impoverished(text, base_removing({{2, 4}}, utf16.size() / 2));
    // Known before prepare, from the source alone.
    EXPECT_EQ(input->get_item_size(), 2u);
    ASSERT_EQ(input->prepare(R1(0, 10), nullptr), 0);
    EXPECT_EQ(input->get_enumerator()->get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(utf8_text(input->get_enumerator()->get_text(0, 6)), "Gre, v");

    EXPECT_EQ(input->get_kind(), 1);
    // The store itself is handed out, not a copy, and likewise the input is its own coordinate
    // space.
    EXPECT_EQ(input->get_enumerator().pointer(), &input->store());
    EXPECT_EQ(input->get_coordinate_space().pointer(),
              static_cast<ICoordinateSpace*>(input.pointer()));
    const ZubSmartPtr<TextSeqInput> similar = input->create_similar();
    ASSERT_TRUE(similar);
    EXPECT_EQ(similar->get_kind(), 1);
    EXPECT_FALSE(similar->get_enumerator()->get_length());
    // The similar input takes over the kind but neither source nor nodes, so it has to be
    // connected before it can be prepared.
    EXPECT_EQ(similar->prepare(R1(0, 1), nullptr), 1007);
    const ZubSmartPtr<TextSeqInput> clone = input->clone_uninitialized();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->get_kind(), 1);

    const IChangeListConst* shared = input->get_changes();
    // The first list stays valid after the second call, as the read on the next line needs.
    EXPECT_NE(input->get_changes(), shared); // a new list each call
    EXPECT_EQ(shared->nb_elem(), 1u);
    EXPECT_TRUE(input->must_free_local_changes());
    const IChangeListConst* local = input->get_local_changes();
    EXPECT_EQ((*local)[0], SChange(2, 2, 4, 2));
    // Ownership went to the caller, as must_free_local_changes said. The filtered input answers
    // the opposite, so code that handles both has to ask first.
    delete local;
    EXPECT_FALSE(input->is_identity());
    EXPECT_FALSE(input->is_grouping());
    // Asked once with false and once with true, because the call leaves the flag as it finds it; a
    // single try could not tell that from setting it. The filtered input does set it.
    bool flag = false;
    EXPECT_TRUE(input->might_operate_replacements(flag));
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_TRUE(input->might_operate_replacements(flag));
    EXPECT_TRUE(flag);
    input->set_restart_points_provider(0, {});
    // The range spans the whole source, 316 units against 314, although only the first 10 were
    // asked for in prepare.
    EXPECT_EQ(input->get_applicability_range(), R2(0, 0, utf16.size() / 2, utf16.size() / 2 - 2));
}

// The side stack the controller builds: filtered over impoverished over a gap-buffer text.
ZubSmartPtr<Impoverished> side_stack(const std::string& bytes, ZubSmartPtr<TextFilteredInput>& top)
{
    ZubSmartPtr<Zub::GapBufferTextEditor> editor(new Zub::GapBufferTextEditor(ZubEnc::raw_bytes));
    // Splicing over the empty range at 0 inserts the bytes into the new editor.
    editor->splice(Zub::TextEditor::Range{0, 0}, vindle_test::raw(bytes, ZubEnc::raw_bytes));
    const ZubSmartPtr<Impoverished> input =
        impoverished(ZubSmartPtr<ZubTextEnumerator>(editor.pointer()),
                     ZubSmartPtr<ICoordinateSpace>(new ShiftedCoordinateSpace()));
    // `top` is handed back through the parameter and holds its own reference to the impoverished
    // input. The returned handle is there so that the caller can prepare that stage.
    top.set(new TextFilteredInput());
    top->set_source_input(ZubSmartPtr<TextSeqInput>(input.pointer()));
    return input;
}

// The stacks remove nothing, as their base space has no changes, so the matcher must find the same
// ranges through them as on the plain strings.
TEST(TextImpoverishmentSeqInputTest, PositionalMatcherOverSideStacksMatchesTheTextsDirectly)
{
    // A fixed seed repeats the same texts on each run, so a reported round can be reproduced.
    std::mt19937_64 rng(153);
    for (int round = 0; round < 12; ++round)
    {
        std::string a, b;
        if (round % 2 == 0)
        {
            const vindle_test::SGeneratedPair pair =
                vindle_test::same_length_family(uint64_t(round), 300, 0.2);
            a = vindle_test::joined(pair.a);
            b = vindle_test::joined(pair.b);
        }
        else
        {
            // Odd rounds use 2,000 to 2,499 letters out of three, which gives many accidental
            // matches. The random length is drawn once, in the loop's initialiser.
            for (size_t n = 2000 + rng() % 500; n > 0; --n)
                a += char('a' + rng() % 3);
            // b is a with up to 99 letters cut from its end, so the two sides may differ in
            // length.
            b = a.substr(0, a.size() - rng() % 100);
            // The letter z does not occur in a, so each place written is a sure mismatch. Draws
            // may repeat, which makes 30 the upper limit.
            for (int k = 0; k < 30; ++k)
                b[rng() % b.size()] = 'z';
        }
        ZubSmartPtr<TextFilteredInput> tops[2];
        const ZubSmartPtr<Impoverished> lows[2] = {side_stack(a, tops[0]), side_stack(b, tops[1])};
        // Each side is prepared over its own length, before the matcher reads through the tops.
        for (int s = 0; s < 2; ++s)
            ASSERT_EQ(lows[s]->prepare(R1(0, s ? b.size() : a.size()), nullptr), 0);
        vindle_test::PositionalRun stacked(ZubSmartPtr<Input>(tops[0].pointer()),
                                           ZubSmartPtr<Input>(tops[1].pointer()),
                                           R2(0, 0, a.size(), b.size()));
        vindle_test::PositionalRun direct(a, b);
        const ZubSmartPtr<PositionalMatchDiffAlgorithm> algorithm(
            new PositionalMatchDiffAlgorithm());
        ASSERT_EQ(stacked.run(*algorithm), 0);
        ASSERT_EQ(direct.run(*algorithm), 0);
        std::vector<R2> through, plain;
        stacked.collect(through);
        direct.collect(plain);
        // Two empty results would be equal too, so the direct run has to find something.
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(through, plain) << "round " << round;
    }
}

// Builds 1,000 random sources with their regions, lets one python3 run slice them, and compares
// text and changes case by case.
TEST(TextImpoverishmentSeqInputTest, ReducedTextsEqualPythonSlicing)
{
    std::mt19937_64 rng(20261228);
    std::vector<std::string> sources;
    std::vector<std::vector<R1>> regions;
    std::ostringstream cases;
    for (int c = 0; c < 1000; ++c)
    {
        std::string source;
        // Lengths run from 0 to 199, so preparing an empty range over an empty source has to
        // succeed as well.
        for (size_t n = rng() % 200; n > 0; --n)
            source += alphabet[rng() % alphabet.size()];
        std::vector<R1> removed;
        ull p = 0;
        while (p < source.size() && removed.size() < 20)
        {
            // Gaps of 0 make changes at the start and adjacent ones.
            const ull start = p + (rng() % 3 == 0 ? 0 : rng() % 20);
            if (start >= source.size())
                break;
            // Regions are 1 to 12 units long and clipped at the source's end, which is how some
            // come to touch it. Moving p to the end keeps them in order and free of overlap.
            const ull end = std::min<ull>(source.size(), start + 1 + rng() % 12);
            removed.push_back(R1(start, end));
            p = end;
        }
        // One case per line, such as "abcdef|1-2,4-6,". The alphabet has none of the separators,
        // so the line splits in one way only. The script drops the empty pieces after the last
        // comma and the last newline, and prints a line even for an empty result, which keeps the
        // indexes in step.
        cases << source << '|';
        for (const R1& r : removed)
            cases << r.start << '-' << r.end << ',';
        cases << '\n';
        sources.push_back(source);
        regions.push_back(removed);
    }
    const std::vector<std::string> expected =
        vindle_test::run_python("import sys\n"
                                "for line in open(sys.argv[1]).read().split('\\n')[:-1]:\n"
                                "    text, spans = line.split('|')\n"
                                "    out, p = [], 0\n"
                                "    for span in filter(None, spans.split(',')):\n"
                                "        s, e = map(int, span.split('-'))\n"
                                "        out.append(text[p:s])\n"
                                "        p = e\n"
                                "    out.append(text[p:])\n"
                                "    print(''.join(out))\n",
                                cases.str());
    ASSERT_EQ(expected.size(), sources.size());
    size_t at_end = 0;
    for (size_t c = 0; c < sources.size(); ++c)
    {
        // Whole-text sources, and sources in small blocks that start inside excerpts.
        const ZubSmartPtr<ZubTextEnumerator> text =
            c % 2 ? text_of_bytes(sources[c])
                  : ZubSmartPtr<ZubTextEnumerator>(new vindle_test::ChunkedTextEnumerator(
                        vindle_test::utf8(sources[c]), 1 + c % 9));
        const ZubSmartPtr<Impoverished> input =
            impoverished(text, base_removing(regions[c], sources[c].size()));
        ASSERT_EQ(input->prepare(R1(0, sources[c].size()), nullptr), 0);
        ASSERT_EQ(read_by_blocks(input->store()), expected[c]) << c;
        ASSERT_EQ(read_by_iterator(input->store()), expected[c]) << c;
        ASSERT_EQ(changes_of(*input->get_changes()), removals(regions[c])) << c;
        // Checking for an empty list first is needed, as back() on one is undefined.
        at_end += !regions[c].empty() && regions[c].back().end == sources[c].size();
    }
    // Makes sure that the random regions reached the text's end often enough for that edge to
    // count as tested.
    EXPECT_GT(at_end, 50u);
}

// Checks cost as well as content: the number of searches, and that blocks point into the source's
// memory.
TEST(TextImpoverishmentSeqInputTest, HundredMegabytesReadWithOneSearchPerBlockMatchCmp)
{
    const size_t length = 100u << 20;
    std::string bytes(length, '\0');
    std::mt19937_64 rng(100);
    for (size_t i = 0; i < length; i += 8)
    {
        // One 64-bit draw serves eight bytes, each from the draw shifted eight bits further, which
        // keeps filling 100 MB quick.
        const uint64_t word = rng();
        for (size_t k = 0; k < 8 && i + k < length; ++k)
            bytes[i + k] = char('a' + (word >> (8 * k)) % 26);
    }
    std::vector<R1> removed;
    std::ostringstream spans;
    for (ull k = 0; k < 10000; ++k)
    {
        // Each region has its own stretch of 10,485 units. It starts at most 999 in and is at most
        // 5,000 long, so it ends by 5,999 and cannot reach the next one or the text's end.
        const ull start = k * (length / 10000) + rng() % 1000;
        removed.push_back(R1(start, start + 1 + rng() % 5000));
        spans << removed.back().start << ' ' << removed.back().end << '\n';
    }
    vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    vindle_test::write_file(dir.file("source"), bytes);
    vindle_test::write_file(dir.file("spans"), spans.str());

    const ZubDescStr source = vindle_test::raw(bytes, ZubEnc::raw_bytes);
    // Swapping with a temporary gives the string's 100 MB back, which clear() need not do. From
    // here on the bytes are reached through `source`, which therefore has to hold them itself.
    std::string().swap(bytes);
    const ZubSmartPtr<Impoverished> input =
        impoverished(ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(source)),
                     base_removing(removed, length));
    ASSERT_EQ(input->prepare(R1(0, length), nullptr), 0);
    Store& store = input->store();
    // Regions that do not touch leave one excerpt more than there are regions. This also needs the
    // first region to start after 0, which the fixed seed settles; another seed could draw 0 and
    // give 10,000.
    ASSERT_EQ(store.text_selections().nb_elem(), 10001u);

    // Read block by block straight from the source's bytes, never copied.
    const std::uint8_t* const first = source.get_data();
    // Taken after prepare, so that only the searches made by the reads below are counted.
    const uint64_t searches = store.block_searches();
    size_t blocks = 0, shared = 0;
    {
        // The inner scope closes the stream, so the file is complete before cmp opens it.
        std::ofstream out(dir.file("reduced"), std::ios::binary);
        for (ull p = 0; p < store.get_length(); ++blocks)
        {
            ZubDescStr block;
            uint32_t offset = 0;
            store.get_block_containing_position(p, block, offset);
            // Stops the test if a block makes no progress, where the loop would otherwise not end.
            ASSERT_GT(block.get_length(), offset);
            // Adds one if the whole block lies within the source's buffer; a block copied
            // elsewhere would leave this short of the block count.
            shared += block.get_data() >= first &&
                      block.get_data() + block.get_byte_length() <= first + length;
            out.write(reinterpret_cast<const char*>(block.get_data()) + offset,
                      std::streamsize(block.get_length() - offset));
            p += block.get_length() - offset;
        }
    }
    // As many blocks as excerpts: each excerpt comes back in one piece, at the price of one
    // search.
    EXPECT_EQ(blocks, 10001u);
    EXPECT_EQ(store.block_searches() - searches, blocks);
    EXPECT_EQ(shared, blocks);

    int status = -1;
    // The script works from the spans file alone, so its result does not depend on the store.
    // Binary mode keeps the offsets equal to byte positions.
    vindle_test::write_file(dir.file("slice.py"), "import sys\n"
                                                  "data = open(sys.argv[1], 'rb').read()\n"
                                                  "out, p = open(sys.argv[3], 'wb'), 0\n"
                                                  "for line in open(sys.argv[2]):\n"
                                                  "    s, e = map(int, line.split())\n"
                                                  "    out.write(data[p:s])\n"
                                                  "    p = e\n"
                                                  "out.write(data[p:])\n");
    vindle_test::run_command("python3 " + dir.file("slice.py") + " " + dir.file("source") + " " +
                                 dir.file("spans") + " " + dir.file("expected"),
                             &status);
    ASSERT_EQ(status, 0);
    // cmp exits with 0 only for identical files, so the status is the whole result and the output
    // can be ignored.
    vindle_test::run_command("cmp " + dir.file("expected") + " " + dir.file("reduced"), &status);
    EXPECT_EQ(status, 0);
}

} // namespace
