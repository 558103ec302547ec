// Zub::PatchingTextEditor: a seeded differential run against a std::string model over a
// string base and over a base read in 16-unit blocks (text, length, events and the block
// walk both ways), the portions that edits leave, block clipping, navigation at the ends,
// set_base, bases of length 0 and none, substituting conversion, and a 50 MB file edited
// 1000 times compared with python3's application of the same edit script (cmp).
#include "Zub/zublib/text/PatchingTextEditor.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubIODescTextEnumerator.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "tests/Zub/zublib/text/TextEditorTestSupport.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using editor_test::BlockedEnumerator;
using editor_test::RecordingWatcher;
using editor_test::SpliceRecord;
using vindle_test::bytes_of;
using vindle_test::hex_of;
using vindle_test::raw;
using vindle_test::thrown_by;
using vindle_test::utf8;
using Editor = Zub::PatchingTextEditor;
using EditorPtr = ZubSmartPtr<Editor>;
using Range = Zub::TextEditor::Range;
using BasePtr = ZubSmartPtr<ZubTextEnumerator>;

// Stands for "no such position" in the block walk: the navigation calls are expected to return it
// at either end. The differential run also uses it as a range length that reaches past the end of
// the text.
constexpr std::uint64_t NONE = ~std::uint64_t(0);

// With raw_bytes, one unit is one byte, so editor positions equal indices into the std::string
// model. This base serves its text as a single block, which is why later checks expect 86 units
// from position 14 of 100.
BasePtr string_base(const std::string& bytes, EEncoding encoding = ZubEnc::raw_bytes)
{
    return BasePtr(new ZubDescStrTextEnumerator(raw(bytes, encoding)));
}

// Blocks start at multiples of the block factor, so edits at random positions cut base blocks at
// their start, middle and end, which a one-block base cannot show.
BasePtr blocked_base(const std::string& bytes, std::uint32_t block_factor = 16)
{
    return BasePtr(new BlockedEnumerator(bytes, ZubEnc::raw_bytes, block_factor));
}

// Uses the same encoding as the default bases, so inserted bytes go in unconverted and the
// returned unit count equals the byte count.
ZubDescStr bytes_text(const std::string& bytes)
{
    return raw(bytes, ZubEnc::raw_bytes);
}

// The second argument of get_text is an end position, not a length: get_text(13, 14) below yields
// one unit. Starting from 0, the two happen to coincide.
std::string all_bytes(Editor& editor)
{
    return bytes_of(editor.get_text(0, editor.get_length()));
}

// The portions in order: "B<start>-<end>" for a base portion, "T<text>" for an inserted one.
std::vector<std::string> portions(const Editor& editor)
{
    std::vector<std::string> out;
    // The iterator itself turns false past the last portion, so an empty tree gives an empty
    // vector.
    for (auto it = editor.get_portions().Begin(); it; ++it)
    {
        const Editor::SPortion& portion = it->second;
        const auto length = static_cast<std::uint64_t>(Editor::PortionTree::length_of(it));
        // The tree's own length for the node is checked against the portion's content below. If
        // the two drifted apart, position lookups would land in the wrong portion.
        EXPECT_NE(0u, length);
        if (portion.is_inserted())
        {
            EXPECT_EQ(length, portion.inserted_text.get_length());
            out.push_back("T" + bytes_of(portion.inserted_text));
        }
        else
        {
            // Base portions keep positions of the base, not of the edited text. A start of 14 and
            // a length of 86 print as "B14-100", with the end exclusive.
            EXPECT_EQ(length, portion.base_range.length);
            out.push_back("B" + std::to_string(portion.base_range.start) + "-" +
                          std::to_string(portion.base_range.start + portion.base_range.length));
        }
    }
    return out;
}

// Walks the blocks from 0 to the end with get_position_in_next_block, checking each block's
// bytes against the model, positions inside blocks, and get_position_in_previous_block from
// anywhere in each block back to the start of the block before.
void check_blocks(Editor& editor, const std::string& model, std::mt19937& rng)
{
    // The model's size counts bytes, so this check suits editors whose unit is one byte. A failed
    // ASSERT here leaves just this function; the caller goes on with its next step.
    const std::uint64_t n = model.size();
    std::vector<std::uint64_t> starts;
    std::uint64_t p = 0;
    while (p < n)
    {
        ZubDescStr block;
        // Preset to a value that cannot pass, so a call that forgets to write the offset is
        // caught.
        std::uint32_t offset = 99;
        editor.get_block_containing_position(p, block, offset);
        ASSERT_EQ(0u, offset) << p;
        // Must hold before going on: an empty block would make the modulo below divide by zero and
        // would keep the walk from advancing.
        ASSERT_FALSE(block.is_empty()) << p;
        ASSERT_EQ(model.substr(p, block.get_length()), bytes_of(block)) << p;
        const std::uint64_t next = editor.get_position_in_next_block(p);
        ASSERT_EQ(p + block.get_length(), next) << p;
        // A random position within the block just read must give the same block again, with its
        // distance from p as the offset, and the same next block.
        const std::uint64_t inside = p + rng() % block.get_length();
        ZubDescStr same;
        editor.get_block_containing_position(inside, same, offset);
        EXPECT_EQ(inside - p, offset);
        EXPECT_EQ(bytes_of(block), bytes_of(same));
        EXPECT_EQ(next, editor.get_position_in_next_block(inside));
        starts.push_back(p);
        p = next;
    }
    ASSERT_EQ(n, p);
    // The end position belongs to no block, so both directions give NONE there, even when the text
    // before it is not empty.
    EXPECT_EQ(NONE, editor.get_position_in_next_block(n));
    EXPECT_EQ(NONE, editor.get_position_in_previous_block(n));
    for (std::size_t k = 0; k < starts.size(); ++k)
    {
        // The last block has no successor in the list, so it ends at the text's length.
        const std::uint64_t end = k + 1 < starts.size() ? starts[k + 1] : n;
        const std::uint64_t inside = starts[k] + rng() % (end - starts[k]);
        // The expected answer is the start of the block before, not of the current one. With
        // starts 0, 16 and 32, position 35 gives 16, position 20 gives 0 and position 5 gives
        // NONE.
        const std::uint64_t expected = k == 0 ? NONE : starts[k - 1];
        EXPECT_EQ(expected, editor.get_position_in_previous_block(inside)) << inside;
        EXPECT_EQ(expected, editor.get_position_in_previous_block(starts[k])) << starts[k];
    }
}

// All 256 byte values can occur, zero included, so text handling that stopped at a terminator
// would show up as a mismatch.
std::string random_bytes(std::mt19937& rng, std::size_t count)
{
    std::string out(count, '\0');
    for (char& c : out)
        c = char(rng() % 256);
    return out;
}

// Applies each random edit to the editor and to the model, then compares the event, the length
// and, at intervals, the content. One generator feeds the edits and the block checks, so an added
// or removed draw anywhere changes every later step for that seed.
void run_differential(std::uint32_t seed, bool blocked)
{
    SCOPED_TRACE("seed " + std::to_string(seed) + (blocked ? " blocked" : " string"));
    std::mt19937 rng(seed);
    const std::string base_bytes = random_bytes(rng, 3000);
    const BasePtr base = blocked ? blocked_base(base_bytes) : string_base(base_bytes);
    EditorPtr editor(new Editor(base));
    RecordingWatcher recorder(editor.pointer());
    std::string model = base_bytes;

    // Yields a range that lies within the model. The start may equal the size, which forces length
    // 0; with 3000 bytes, start 2990 and a maximum of 60, the length is 0 to 10.
    auto random_range = [&](std::uint64_t max_length)
    {
        const std::uint64_t start = rng() % (model.size() + 1);
        const std::uint64_t length =
            rng() % (std::min<std::uint64_t>(max_length, model.size() - start) + 1);
        return Range{start, length};
    };

    for (int step = 0; step < 10000; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        // Remembered so that the step can be shown to send exactly one event, or none for
        // set_base.
        const std::size_t events_before = recorder.events.size();
        const std::uint64_t n = model.size();
        // Out of 1000 draws, about 10 reset the base, 50 splice with ranges that may overrun, 290
        // splice inside the text, 300 insert, 345 remove, 2 clear and 3 replace everything.
        const std::uint32_t kind = rng() % 1000;
        SpliceRecord expected{};
        if (kind < 10)
        {
            // Back to the bare base: no event.
            editor->set_base(base);
            // The model must go back too. The continue below then skips the check for one new
            // event, which would fail here.
            model = base_bytes;
            EXPECT_EQ(events_before, recorder.events.size());
            EXPECT_EQ((std::vector<std::string>{"B0-3000"}), portions(*editor));
            continue;
        }
        if (kind < 60)
        {
            // Ranges reaching past the end are clamped to the text.
            const Range range{rng() % (n + 20), rng() % 2 ? NONE : rng() % (n + 20)};
            const std::string text = random_bytes(rng, rng() % 10);
            editor->splice(range, bytes_text(text));
            // The start is clamped first so that n - start cannot wrap below zero. With n = 3000,
            // start 3010 and length NONE, this gives start 3000 and length 0, an append. The event
            // must carry these clamped numbers, not the requested ones.
            const std::uint64_t start = std::min<std::uint64_t>(range.start, n);
            const std::uint64_t length = std::min<std::uint64_t>(range.length, n - start);
            model.replace(start, length, text);
            expected = {start, length, text.size()};
        }
        else if (kind < 350)
        {
            const Range range = random_range(60);
            const std::string text = random_bytes(rng, rng() % 40);
            EXPECT_EQ(text.size(), editor->splice(range, bytes_text(text)));
            model.replace(range.start, range.length, text);
            expected = {range.start, range.length, text.size()};
        }
        else if (kind < 650)
        {
            // The extra 1 lets the position equal the length, so appending is covered as well.
            const std::uint64_t position = rng() % (n + 1);
            const std::string text = random_bytes(rng, rng() % 40);
            EXPECT_EQ(text.size(), editor->insert(position, bytes_text(text)));
            model.insert(position, text);
            expected = {position, 0, text.size()};
        }
        else if (kind < 995)
        {
            // Once the text exceeds 8000 units, removals may be much longer. This holds its size
            // down and makes single removals span many portions.
            const Range range = random_range(n > 8000 ? 2000 : 70);
            editor->remove(range);
            model.erase(range.start, range.length);
            expected = {range.start, range.length, 0};
        }
        else if (kind < 997)
        {
            editor->remove_all();
            model.clear();
            expected = {0, n, 0};
        }
        else
        {
            // set_text is expected to report itself as one splice that replaces the whole old
            // text, hence the old length n in the record.
            const std::string text = random_bytes(rng, rng() % 500);
            EXPECT_EQ(text.size(), editor->set_text(bytes_text(text)));
            model = text;
            expected = {0, n, text.size()};
        }
        // Holds for edits that change nothing too: an empty range with an empty text still sends
        // its event. It is an ASSERT because back() on an empty list would be undefined.
        ASSERT_EQ(events_before + 1, recorder.events.size());
        EXPECT_EQ(expected, recorder.events.back());
        ASSERT_EQ(model.size(), editor->get_length());
        // Full comparison reads the whole text, so it runs at steps 0, 97, 194 and so on up to
        // 9991; step 9999 is no multiple of 97 and is named to cover the final state.
        if (step % 97 == 0 || step == 9999)
        {
            ASSERT_EQ(model, all_bytes(*editor));
            portions(*editor); // no portion of length 0
            check_blocks(*editor, model, rng);
            // A slice of up to 300 units can cross many portions and 16-unit base blocks, so the
            // read has to join pieces and report the total.
            const Range slice = random_range(300);
            std::string got(slice.length, '\0');
            std::uint32_t read = 0;
            editor->get_data_at_position(slice.start, got.data(),
                                         static_cast<std::uint32_t>(slice.length), read);
            EXPECT_EQ(slice.length, read);
            EXPECT_EQ(model.substr(slice.start, slice.length), got);
        }
    }
}

TEST(PatchingTextEditor, DifferentialAgainstAStringModel)
{
    for (std::uint32_t seed : {11u, 12u})
    {
        run_differential(seed, false);
        run_differential(seed + 100, true);
    }
}

// ---- Portions and clipped blocks -----------------------------------------------------

std::string hundred_units()
{
    // The letters repeat after 26 places, so a text shifted by 1 to 25 units differs from the
    // expected one.
    std::string out;
    for (int k = 0; k < 100; ++k)
        out += char('A' + k % 26);
    return out;
}

TEST(PatchingTextEditor, FreshEditorReadsTheBaseUnchanged)
{
    const std::string base_bytes = hundred_units();
    // The smart pointer on the next line takes this object over; the plain pointer must not be
    // deleted.
    auto* blocked = new BlockedEnumerator(base_bytes, ZubEnc::raw_bytes, 16);
    const BasePtr base(blocked);
    EditorPtr editor(new Editor(base));
    EXPECT_EQ((std::vector<std::string>{"B0-100"}), portions(*editor));
    EXPECT_EQ(100u, editor->get_length());
    // The positions are the first unit, both sides of the boundary at 16, the inside of a block,
    // and the last unit, which lies in the short final block of 4 units.
    for (std::uint64_t p : {0u, 15u, 16u, 40u, 99u})
    {
        ZubDescStr mine;
        ZubDescStr theirs;
        std::uint32_t my_offset = 0;
        std::uint32_t their_offset = 0;
        editor->get_block_containing_position(p, mine, my_offset);
        base->get_block_containing_position(p, theirs, their_offset);
        EXPECT_EQ(bytes_of(theirs), bytes_of(mine)) << p;
        EXPECT_EQ(their_offset, my_offset) << p;
    }
    EXPECT_EQ(base_bytes, all_bytes(*editor));
}

TEST(PatchingTextEditor, ReplacingClipsTheBaseAroundTheNewText)
{
    const std::string base_bytes = hundred_units();
    for (bool blocked : {false, true})
    {
        SCOPED_TRACE(blocked ? "blocked base" : "string base");
        EditorPtr editor(new Editor(blocked ? blocked_base(base_bytes) : string_base(base_bytes)));
        RecordingWatcher recorder(editor.pointer());
        EXPECT_EQ(4u, editor->splice(Range{10, 4}, bytes_text("wxyz")));
        // Base units 10 to 13 drop out of the list, and the right-hand portion starts at base
        // position 14. Four units replace four, so editor positions after the text still equal
        // base positions.
        EXPECT_EQ((std::vector<std::string>{"B0-10", "Twxyz", "B14-100"}), portions(*editor));
        EXPECT_EQ((std::vector<SpliceRecord>{{10, 4, 4}}), recorder.events);

        ZubDescStr block;
        std::uint32_t offset = 99;
        editor->get_block_containing_position(12, block, offset);
        EXPECT_EQ("wxyz", bytes_of(block));
        EXPECT_EQ(2u, offset);
        // The base block that holds 14 starts before it (at 0 or at 0x10): it is cut there.
        editor->get_block_containing_position(14, block, offset);
        // With 16-unit blocks, the block 0-16 is cut to 14-16, which leaves 2 units; with one
        // block for the whole string, 14-100 leaves 86. The offset counts from the cut, so it is
        // 0.
        EXPECT_EQ(base_bytes.substr(14, blocked ? 2 : 86), bytes_of(block));
        EXPECT_EQ(0u, offset);
        // And the block before the text ends at it.
        editor->get_block_containing_position(9, block, offset);
        EXPECT_EQ(base_bytes.substr(0, 10), bytes_of(block));
        EXPECT_EQ(9u, offset);
        EXPECT_EQ(base_bytes.substr(0, 10) + "wxyz" + base_bytes.substr(14), all_bytes(*editor));
    }
}

TEST(PatchingTextEditor, InsertingSplitsOnceAndRemovingDeletesWholePortions)
{
    const std::string base_bytes = hundred_units();
    EditorPtr editor(new Editor(blocked_base(base_bytes)));
    RecordingWatcher recorder(editor.pointer());

    EXPECT_EQ(3u, editor->insert(10, bytes_text("abc")));
    EXPECT_EQ((std::vector<std::string>{"B0-10", "Tabc", "B10-100"}), portions(*editor));
    EXPECT_EQ(103u, editor->get_length());
    // Three inserted units push base position 10 to editor position 13.
    EXPECT_EQ(base_bytes.substr(10, 1), bytes_of(editor->get_text(13, 14)));

    // Into the middle of an inserted text: the text is split around the new portion.
    editor->insert(11, bytes_text("XY"));
    EXPECT_EQ((std::vector<std::string>{"B0-10", "Ta", "TXY", "Tbc", "B10-100"}),
              portions(*editor));

    // Whole portions go; the cut ones at the ends keep what lies outside the range.
    editor->remove(Range{10, 5});
    // The range 10-15 covers the inserted portions exactly, 1 + 2 + 2 units. The two base portions
    // now adjoin in the base as well, yet they stay separate: neighbours are not merged.
    EXPECT_EQ((std::vector<std::string>{"B0-10", "B10-100"}), portions(*editor));
    editor->remove(Range{5, 10});
    // The range takes 5 units from each neighbour, trimming the first portion at its end and the
    // second at its start.
    EXPECT_EQ((std::vector<std::string>{"B0-5", "B15-100"}), portions(*editor));
    editor->remove(Range{0, 5});
    EXPECT_EQ((std::vector<std::string>{"B15-100"}), portions(*editor));
    EXPECT_EQ(base_bytes.substr(15), all_bytes(*editor));

    // Each record holds the start, removed length and inserted length, in positions of the text as
    // it was just before that edit.
    const std::vector<SpliceRecord> expected = {
        {10, 0, 3}, {11, 0, 2}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}};
    EXPECT_EQ(expected, recorder.events);
}

// ---- Navigation, base and conversion -------------------------------------------------

TEST(PatchingTextEditor, NavigationAndKindFollowTheBase)
{
    std::string utf16_bytes;
    for (int k = 0; k < 40; ++k)
        utf16_bytes += std::string{char('a' + k % 26), '\0'};
    // The 80 bytes make 40 UTF-16 units, and the block size of 16 counts units. Blocks therefore
    // start at 0, 16 and 32, which gives the answers for positions 3 and 35 below.
    const BasePtr base(new BlockedEnumerator(utf16_bytes, ZubEnc::utf16_le, 16, true));
    EditorPtr editor(new Editor(base));
    EXPECT_EQ(ZubEnc::utf16_le, editor->get_encoding());
    EXPECT_TRUE(editor->are_np_positions_starts());
    EXPECT_EQ(16u, editor->get_approximate_block_factor());
    EXPECT_EQ(40u, editor->get_length());
    EXPECT_EQ(NONE, editor->get_position_in_previous_block(0));
    EXPECT_EQ(NONE, editor->get_position_in_next_block(40));
    EXPECT_EQ(16u, editor->get_position_in_next_block(3));
    EXPECT_EQ(16u, editor->get_position_in_previous_block(35));
    // A UTF-8 text is converted; positions count UTF-16 units.
    EXPECT_EQ(2u, editor->insert(20, utf8("\xC3\xA9\xE2\x82\xAC")));
    // The five UTF-8 bytes hold two characters, U+00E9 and U+20AC, stored low byte first. The
    // explicit length 4 is needed because the second byte is zero.
    EXPECT_EQ(std::string("\xE9\x00\xAC\x20", 4), bytes_of(editor->get_text(20, 22)));

    EditorPtr plain(new Editor(string_base("abc")));
    EXPECT_FALSE(plain->are_np_positions_starts());
    EXPECT_EQ(ZubEnc::raw_bytes, plain->get_encoding());
}

TEST(PatchingTextEditor, SetBaseForgetsEditsSilently)
{
    EditorPtr editor(new Editor(string_base("0123456789")));
    RecordingWatcher recorder(editor.pointer());
    editor->splice(Range{2, 3}, bytes_text("abcdef"));
    ASSERT_EQ(1u, recorder.events.size());
    // The edited text has 10 - 3 + 6 = 13 units and the new base has 3, but a watcher gets no
    // event about the change.
    editor->set_base(string_base("XYZ"));
    EXPECT_EQ(1u, recorder.events.size());
    EXPECT_EQ((std::vector<std::string>{"B0-3"}), portions(*editor));
    EXPECT_EQ("XYZ", all_bytes(*editor));
}

TEST(PatchingTextEditor, EmptyBaseAndNoBase)
{
    EditorPtr editor(new Editor(string_base("")));
    EXPECT_EQ(0u, editor->get_length());
    // An empty base yields no portion at all rather than one of length 0, which portions() would
    // reject.
    EXPECT_TRUE(portions(*editor).empty());
    EXPECT_EQ(NONE, editor->get_position_in_previous_block(0));
    EXPECT_EQ(NONE, editor->get_position_in_next_block(0));
    // Block and offset start with other values, so the checks prove that the call at the end
    // position clears both.
    ZubDescStr block("x");
    std::uint32_t offset = 9;
    editor->get_block_containing_position(0, block, offset);
    EXPECT_TRUE(block.is_empty());
    EXPECT_EQ(0u, offset);
    EXPECT_EQ(3u, editor->insert(0, bytes_text("abc")));
    EXPECT_EQ("abc", all_bytes(*editor));
    editor->set_base(string_base(""));
    EXPECT_EQ(0u, editor->get_length());

    EditorPtr bare(new Editor(BasePtr()));
    EXPECT_EQ(0u, bare->get_length());
    EXPECT_EQ(ZubEnc::unknown, bare->get_encoding());
    EXPECT_EQ(4096u, bare->get_approximate_block_factor());
    RecordingWatcher recorder(bare.pointer());
    // Without a base, the insertion throws, and the recorder created above shows that no event
    // went out for the failed edit.
    EXPECT_EQ(1003, thrown_by([&] { bare->insert(0, bytes_text("a")); }).code);
    EXPECT_TRUE(recorder.events.empty());
}

TEST(PatchingTextEditor, UnholdableCharactersAreSubstituted)
{
    EditorPtr editor(new Editor(string_base("abc", ZubEnc::us_ascii)));
    // The two UTF-8 bytes are one character, which US-ASCII cannot hold. It becomes a single "e",
    // so the returned count is 1 and the length goes from 3 to 4.
    EXPECT_EQ(1u, editor->insert(1, utf8("\xC3\xA9"))); // "é"
    EXPECT_EQ(4u, editor->get_length());
    EXPECT_EQ("aebc", all_bytes(*editor));
}

TEST(PatchingTextEditor, DestructionSendsDestroyedAndUnchains)
{
    EditorPtr editor(new Editor(string_base("abc")));
    RecordingWatcher recorder(editor.pointer());
    EXPECT_EQ(static_cast<ZubTextEnumerator*>(editor.pointer()),
              editor->get_snapshot_enumerator().pointer());
    // The recorder holds no reference that keeps the editor alive, so this assignment destroys it.
    // The recorder outlives it and must find its watcher unchained.
    editor = nullptr;
    EXPECT_EQ(1, recorder.destroyed);
    EXPECT_FALSE(recorder.watcher.is_chained());
}

// A base whose block does not hold the position it was asked for.
class WrongBlockBase : public ZubTextEnumerator
{
public:
    // The block has 2 units while the offset is at least 3, so it can never point into the block.
    // Position 4 gives offset 7.
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        block = raw("ab", ZubEnc::raw_bytes);
        offset = static_cast<std::uint32_t>(position % 10) + 3;
    }
    std::uint64_t get_length() override { return 10; }
    EEncoding get_encoding() override { return ZubEnc::raw_bytes; }
};

TEST(PatchingTextEditor, WrongBlockMappingIsReported)
{
    EditorPtr editor(new Editor(BasePtr(new WrongBlockBase)));
    const auto failure = thrown_by(
        [&]
        {
            ZubDescStr block;
            std::uint32_t offset = 0;
            editor->get_block_containing_position(4, block, offset);
        });
    EXPECT_EQ(1003, failure.code);
    EXPECT_EQ("wrong block mapping in PatchingTextEditor", failure.message);
}

// ---- A large file --------------------------------------------------------------------

// Applies "start length hex" lines to a file the way the editor should, with the file in
// 1 MiB chunks so that each edit moves at most about a chunk.
const char* const APPLY_SCRIPT = R"PY(
import sys
source, script, target = sys.argv[1:4]
data = open(source, 'rb').read()
C = 1 << 20
chunks = [bytearray(data[i:i + C]) for i in range(0, len(data), C)] or [bytearray()]
def locate(pos, for_insert):
    for i, c in enumerate(chunks):
        if pos < len(c) or (for_insert and pos == len(c)):
            return i, pos
        pos -= len(c)
    raise ValueError('position past the end')
for line in open(script):
    start, length, text = line.split(' ')
    start, length, text = int(start), int(length), bytes.fromhex(text.strip())
    while length > 0:
        i, off = locate(start, False)
        n = min(length, len(chunks[i]) - off)
        del chunks[i][off:off + n]
        length -= n
    i, off = locate(start, True)
    chunks[i][off:off] = text
with open(target, 'wb') as out:
    for c in chunks:
        out.write(c)
)PY";

TEST(PatchingTextEditor, FiftyMegabyteFileMatchesPython)
{
    if (vindle_test::run_command("command -v python3 && command -v cmp").empty())
        GTEST_SKIP() << "python3 or cmp is not installed";
    // mkdtemp writes the final name into this buffer, so it must be a modifiable array and not a
    // string literal.
    char dir_template[] = "/tmp/vindle-patching-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir_template));
    const std::filesystem::path dir(dir_template);
    // Removes the directory on every return, including a failed ASSERT. It is declared before the
    // file and the editor, so it is destroyed after them.
    struct Cleanup
    {
        std::filesystem::path dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{dir};

    // A multiple of 4, so the loop that stores one 4-byte word at a time fills the data to its
    // last byte.
    constexpr std::uint64_t size = 50'000'000;
    std::mt19937 rng(2024);
    {
        std::string data(size, '\0');
        for (std::size_t k = 0; k + 4 <= data.size(); k += 4)
        {
            const std::uint32_t word = rng();
            std::memcpy(&data[k], &word, 4);
        }
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is opened below.
        std::ofstream((dir / "source.bin").string(), std::ios::binary).write(data.data(), size);
    }
    // The enumerator gets this object's address, so the file is declared before the editor and is
    // destroyed after it.
    CZUBFile file(ZubDescStr((dir / "source.bin").c_str(), ZUB_STR_END, ZubEnc::utf8));
    ASSERT_EQ(0, file.Open(CZUBFile::access_read | CZUBFile::flag_open_existing).code());
    EditorPtr editor(new Editor(BasePtr(new ZubIODescTextEnumerator(&file, 16384))));
    ASSERT_EQ(size, editor->get_length());
    EXPECT_EQ(16384u, editor->get_approximate_block_factor());

    std::ofstream script((dir / "edits.txt").string());
    std::uint64_t inserted_total = 0;
    for (int edit = 0; edit < 1000; ++edit)
    {
        const std::uint64_t n = editor->get_length();
        const std::uint64_t start = rng() % (n + 1);
        // About one edit in ten may remove up to 1,000,000 bytes, crossing many 16384-unit blocks
        // and earlier edits; the others stay at 100 or less.
        const std::uint64_t most = rng() % 10 == 0 ? 1'000'000 : 100;
        // Limited to what remains after start, because the Python script does not clamp: it raises
        // an error for a position past the end.
        const std::uint64_t length = rng() % (std::min(most, n - start) + 1);
        const std::string text = random_bytes(rng, rng() % 65);
        editor->splice(Range{start, length}, bytes_text(text));
        inserted_total += text.size();
        // Hex keeps spaces and line breaks out of the text field. An empty text still leaves the
        // second space, so the script's split finds three fields.
        script << start << ' ' << length << ' ' << hex_of(text) << '\n';
    }
    // Flushes the edits to disk before Python reads them.
    script.close();

    // Memory follows the edits: at most two new portions per edit, texts as inserted.
    std::uint64_t held = 0;
    for (auto it = editor->get_portions().Begin(); it; ++it)
        held += it->second.inserted_text.get_byte_length();
    // One portion exists at first. An edit inside a portion adds the inserted one and the
    // split-off right half, so 1000 edits leave at most 2001.
    EXPECT_LE(editor->get_portions().nb_elem(), 1u + 2 * 1000);
    EXPECT_LE(held, inserted_total);

    {
        std::ofstream out((dir / "editor.bin").string(), std::ios::binary);
        std::uint64_t position = 0;
        ZubDescStr block;
        while (position < editor->get_length())
        {
            // Reads from the given position on, so adding the block's length leads to the next
            // unread unit. An empty block would repeat this loop forever, hence the ASSERT.
            editor->get_block_at_position(position, block);
            ASSERT_FALSE(block.is_empty()) << position;
            out.write(reinterpret_cast<const char*>(block.get_data()), block.get_byte_length());
            position += block.get_length();
        }
    }
    std::ofstream((dir / "apply.py").string()) << APPLY_SCRIPT;
    using vindle_test::shell_quoted;
    vindle_test::run("python3 " + shell_quoted((dir / "apply.py").string()) + " " +
                     shell_quoted((dir / "source.bin").string()) + " " +
                     shell_quoted((dir / "edits.txt").string()) + " " +
                     shell_quoted((dir / "python.bin").string()));
    // Starts as a failure value, so the test cannot pass unless a status of 0 is stored. cmp exits
    // with 0 when the files are identical, and its output otherwise names the first difference.
    int status = -1;
    const std::string diff =
        vindle_test::run_command("cmp " + shell_quoted((dir / "editor.bin").string()) + " " +
                                     shell_quoted((dir / "python.bin").string()),
                                 &status);
    EXPECT_EQ(0, status) << diff;
}

} // namespace
