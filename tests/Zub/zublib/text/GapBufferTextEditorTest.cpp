// Zub::GapBufferTextEditor: a seeded differential run against std::string, std::u16string
// and std::u32string models (text, length and events), block-size adaptation to a large
// first text, the events of the convenience operations and of destruction, code units and
// conversion, reading at and past the end, and the refusal of ranges past the text.
#include "Zub/zublib/text/GapBufferTextEditor.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/TextEditorSplicedEvent.h"
#include "tests/Zub/zublib/text/TextEditorTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using editor_test::RecordingWatcher;
using editor_test::SpliceRecord;
using vindle_test::bytes_of;
using vindle_test::raw;
using vindle_test::thrown_by;
using vindle_test::utf8;
using vindle_test::utf8_of;
using Range = Zub::TextEditor::Range;
using EditorPtr = ZubSmartPtr<Zub::GapBufferTextEditor>;

// The result is in the editor's own encoding, so a UTF-16 text gives two bytes per unit and must
// be compared with UTF-16 bytes, not with the text that was passed in.
std::string all_bytes(Zub::GapBufferTextEditor& editor)
{
    return bytes_of(editor.get_text(0, editor.get_length()));
}

// ---- Differential run ----------------------------------------------------------------

template <class CharT>
struct Model;

// Here a code point is one byte, 0 to 255, and also one unit. With via_utf8 false, random_text
// hands the bytes over as they are; the && there also skips its random draw, so changing this flag
// changes the whole sequence for a seed.
template <>
struct Model<char>
{
    static constexpr EEncoding encoding = ZubEnc::raw_bytes;
    static constexpr bool via_utf8 = false;
    static void append(std::string& units, std::uint32_t cp) { units += char(cp); }
    static std::uint32_t random_cp(std::mt19937& rng) { return rng() % 256; }
};

template <>
struct Model<char16_t>
{
    static constexpr EEncoding encoding = ZubEnc::utf16_le;
    static constexpr bool via_utf8 = true;
    static void append(std::u16string& units, std::uint32_t cp)
    {
        if (cp < 0x10000)
        {
            units += char16_t(cp);
            return;
        }
        // Code points from 0x10000 on take two units, a surrogate pair. For 0x1F600 the remainder
        // is 0xF600: its upper part 0x3D gives 0xD83D, its low ten bits 0x200 give 0xDE00.
        cp -= 0x10000;
        units += char16_t(0xD800 + (cp >> 10));
        units += char16_t(0xDC00 + (cp & 0x3FF));
    }
    static std::uint32_t random_cp(std::mt19937& rng)
    {
        static const std::uint32_t extra[] = {0xE9, 0x20AC, 0x4E2D, 0x1F600};
        // Values 0 to 25 give the letters a to z, 26 to 29 pick from `extra`, so the 30 must grow
        // with that table. The extras take two, three, three and four bytes in UTF-8, and the last
        // takes two UTF-16 units, so byte, unit and code point counts differ.
        const std::uint32_t k = rng() % 30;
        return k < 26 ? 'a' + k : extra[k - 26];
    }
};

template <>
struct Model<char32_t>
{
    static constexpr EEncoding encoding = ZubEnc::utf32_le;
    static constexpr bool via_utf8 = true;
    static void append(std::u32string& units, std::uint32_t cp) { units += char32_t(cp); }
    // The same characters as for UTF-16, but 0x1F600 is now a single unit, so the two runs expect
    // different lengths for the same kind of text.
    static std::uint32_t random_cp(std::mt19937& rng) { return Model<char16_t>::random_cp(rng); }
};

template <class CharT>
std::string bytes_of_units(const std::basic_string<CharT>& units)
{
    // The units are taken as they lie in memory, which matches the little-endian encodings of the
    // models on a little-endian machine.
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(CharT));
}

// A random text of `count` code points: its units for the model and the string handed to
// the editor (in the editor's encoding, or in UTF-8 now and then so that it is converted).
template <class CharT>
std::pair<std::basic_string<CharT>, ZubDescStr> random_text(std::mt19937& rng, std::size_t count)
{
    // Both forms grow in the same loop, so they describe the same characters whichever one is
    // returned. `units` can be longer than `count`, since a UTF-16 character may add two units;
    // callers must use units.size() for lengths.
    std::basic_string<CharT> units;
    std::string utf8_bytes;
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::uint32_t cp = Model<CharT>::random_cp(rng);
        Model<CharT>::append(units, cp);
        utf8_bytes += utf8_of(cp);
    }
    // About one text in four goes in as UTF-8. The units returned with it are still in the
    // editor's encoding, because that is what the editor must hold after converting.
    if (Model<CharT>::via_utf8 && rng() % 4 == 0)
        return {units, utf8(utf8_bytes)};
    return {units, raw(bytes_of_units(units), Model<CharT>::encoding)};
}

// Applies each random operation to the editor and to a plain string, and writes down the splice
// event it should cause. The checks after the branches then compare event, length and, at
// intervals, content. The same seed repeats the same operations as long as the order of the random
// draws stays the same.
template <class CharT>
void run_differential(std::uint32_t seed)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    EditorPtr editor(new Zub::GapBufferTextEditor(Model<CharT>::encoding));
    RecordingWatcher recorder(editor.pointer());
    std::basic_string<CharT> model;

    // Yields a range that is valid for the current model, possibly empty and possibly at the very
    // end. With 10 units, start 8 and a maximum of 60, the length is drawn from 0 to 2.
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
        const std::size_t events_before = recorder.events.size();
        const std::uint64_t n = model.size();
        // The shares out of 100 are 5 refused ranges, 30 splices, 25 insertions, 32 removals, 1
        // remove_all, 3 set_text and 4 large insertions.
        std::uint32_t kind = rng() % 100;
        if (n > 12000 && kind < 60)
            kind = 70; // keep the text moderate: remove instead
        SpliceRecord expected{};
        if (kind < 5)
        {
            // A range past the text: refused, nothing changes, no event.
            const Range bad =
                rng() % 2 ? Range{n + 1 + rng() % 3, 0} : Range{rng() % (n + 1), n + 1 + rng() % 3};
            auto [units, text] = random_text<CharT>(rng, rng() % 5);
            // A refused call must send nothing, while the shared checks below demand exactly one
            // new event, hence the `continue`.
            EXPECT_EQ(1005, thrown_by([&] { editor->splice(bad, text); }).code);
            EXPECT_EQ(events_before, recorder.events.size());
            EXPECT_EQ(n, editor->get_length());
            continue;
        }
        if (kind < 35)
        {
            const Range range = random_range(60);
            auto [units, text] = random_text<CharT>(rng, rng() % 40);
            // The returned count is in the editor's units after any conversion, so it equals
            // units.size() even when the text was given as UTF-8.
            EXPECT_EQ(units.size(), editor->splice(range, text));
            model.replace(range.start, range.length, units);
            expected = {range.start, range.length, units.size()};
        }
        else if (kind < 60)
        {
            const std::uint64_t position = rng() % (n + 1);
            auto [units, text] = random_text<CharT>(rng, rng() % 40);
            EXPECT_EQ(units.size(), editor->insert(position, text));
            model.insert(position, units);
            expected = {position, 0, units.size()};
        }
        else if (kind < 92)
        {
            // Above 12000 units the limit rises from 80 to 4000, so that the redirected steps
            // shrink the text faster than small insertions let it grow.
            const Range range = random_range(n > 12000 ? 4000 : 80);
            editor->remove(range);
            model.erase(range.start, range.length);
            expected = {range.start, range.length, 0};
        }
        else if (kind < 93)
        {
            editor->remove_all();
            model.clear();
            // `n` was read before the operation, so it still holds the old length that the event
            // must report as removed.
            expected = {0, n, 0};
        }
        else if (kind < 96)
        {
            auto [units, text] = random_text<CharT>(rng, rng() % 3000);
            EXPECT_EQ(units.size(), editor->set_text(text));
            model = units;
            expected = {0, n, units.size()};
        }
        else
        {
            // A large insertion that spans several blocks.
            const std::uint64_t position = rng() % (n + 1);
            auto [units, text] = random_text<CharT>(rng, 1000 + rng() % 4000);
            EXPECT_EQ(units.size(), editor->insert(position, text));
            model.insert(position, units);
            expected = {position, 0, units.size()};
        }
        // One event is due even when the edit removes and inserts nothing. This has to be an
        // ASSERT: without a new entry, back() would return an older record or read an empty
        // vector.
        ASSERT_EQ(events_before + 1, recorder.events.size());
        EXPECT_EQ(expected, recorder.events.back());
        ASSERT_EQ(model.size(), editor->get_length());
        if (step % 97 == 0 || step == 9999)
        {
            ASSERT_EQ(bytes_of_units(model), all_bytes(*editor));
            // A slice read directly, across the gap when there is one.
            const Range slice = random_range(5000);
            std::basic_string<CharT> got(slice.length, CharT(0));
            std::uint32_t read = 0;
            // Position, count and `read` are in units, not bytes, so `got` needs exactly
            // slice.length elements whatever the size of CharT.
            editor->get_data_at_position(slice.start, got.data(),
                                         static_cast<std::uint32_t>(slice.length), read);
            EXPECT_EQ(slice.length, read);
            EXPECT_EQ(model.substr(slice.start, slice.length), got);
        }
    }
}

TEST(GapBufferTextEditor, DifferentialAgainstStringModels)
{
    for (std::uint32_t seed : {1u, 2u})
    {
        // The offsets give each encoding its own random sequence, and the seed in the trace tells
        // which of the three runs failed.
        run_differential<char>(seed);
        run_differential<char16_t>(seed + 100);
        run_differential<char32_t>(seed + 200);
    }
}

// ---- Block size ----------------------------------------------------------------------

TEST(GapBufferTextEditor, BlockSizeAdaptsToALargeFirstText)
{
    struct Case
    {
        std::uint32_t held_bytes;
        std::uint32_t inserted_bytes;
        std::uint32_t block_factor;
    };
    // The last two rows pin the place where the factor changes: 204,899 bytes keep 2048 and one
    // more byte gives 4096. The second row shows that a single byte already held keeps the factor
    // at 2048, however large the next text is.
    const Case cases[] = {
        {0, 5'000'000, 65536}, {1, 5'000'000, 2048}, {0, 204'899, 2048}, {0, 204'900, 4096}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.held_bytes) + " + " + std::to_string(c.inserted_bytes));
        EditorPtr editor(new Zub::GapBufferTextEditor(ZubEnc::raw_bytes));
        EXPECT_EQ(2048u, editor->get_approximate_block_factor());
        if (c.held_bytes)
            editor->insert(0, raw(std::string(c.held_bytes, '#'), ZubEnc::raw_bytes));
        std::string big(c.inserted_bytes, '\0');
        // The pattern repeats every 23 bytes, which divides no power of two, so a block of such a
        // size that is lost or swapped shows up in the comparison. It never contains '#', which
        // marks the held text.
        for (std::size_t k = 0; k < big.size(); ++k)
            big[k] = char('a' + k % 23);
        editor->insert(0, raw(big, ZubEnc::raw_bytes));
        EXPECT_EQ(c.block_factor, editor->get_approximate_block_factor());
        // The text reads back whole, through the default block reading, and edits go on.
        EXPECT_EQ(big + std::string(c.held_bytes, '#'), all_bytes(*editor));
        // Three bytes in the middle become two, so all that follows moves by one and must still
        // read back right.
        editor->splice(Range{c.inserted_bytes / 2, 3}, raw("XY", ZubEnc::raw_bytes));
        big.replace(c.inserted_bytes / 2, 3, "XY");
        EXPECT_EQ(big + std::string(c.held_bytes, '#'), all_bytes(*editor));
    }
}

// ---- Events --------------------------------------------------------------------------

TEST(GapBufferTextEditor, ConvenienceOperationsSendOneEventEach)
{
    EditorPtr editor(new Zub::GapBufferTextEditor(ZubEnc::utf8));
    RecordingWatcher recorder(editor.pointer());
    editor->remove_all();
    editor->set_text(utf8("hello world"));
    editor->insert(5, utf8(","));
    editor->remove(Range{0, 7});
    editor->set_text(utf8("abc"));
    editor->remove_all();
    // Removing from an empty text still sends {0, 0, 0}. After the comma the text has 12 units;
    // removing 7 leaves "world", which is why the second set_text reports 5 removed.
    const std::vector<SpliceRecord> expected = {{0, 0, 0}, {0, 0, 11}, {5, 0, 1},
                                                {0, 7, 0}, {0, 5, 3},  {0, 3, 0}};
    EXPECT_EQ(expected, recorder.events);
    EXPECT_EQ(0u, editor->get_length());
}

TEST(GapBufferTextEditor, DestructionSendsDestroyedAndUnchains)
{
    // The plain pointer serves for comparing addresses, while `holder` owns the editor. It must
    // not be used once `holder` is reset.
    auto* editor = new Zub::GapBufferTextEditor(ZubEnc::utf8);
    EditorPtr holder(editor);
    RecordingWatcher first(editor);
    RecordingWatcher second(editor);
    EXPECT_TRUE(first.watcher.is_chained());
    // The editor is its own enumerator, also as the snapshot: a reader sees later edits.
    EXPECT_EQ(static_cast<ZubTextEnumerator*>(editor), &editor->get_enumerator());
    EXPECT_EQ(static_cast<ZubTextEnumerator*>(editor), editor->get_snapshot_enumerator().pointer());
    // Dropping the last reference destroys the editor while both watchers are still alive, so
    // their counters can be read afterwards.
    holder = nullptr;
    EXPECT_EQ(1, first.destroyed);
    EXPECT_EQ(1, second.destroyed);
    EXPECT_FALSE(first.watcher.is_chained());
    EXPECT_FALSE(second.watcher.is_chained());
    EXPECT_TRUE(first.events.empty());
}

TEST(GapBufferTextEditor, SplicedEventClonesItsFields)
{
    const Zub::TextEditorSplicedEvent event(Range{7, 3}, 11);
    // The clone belongs to the caller, here through the unique_ptr. The dynamic_cast check must
    // come before the static_cast below, which is valid just for that type.
    std::unique_ptr<ZubWatcherEvent> copy(event.clone());
    ASSERT_NE(nullptr, dynamic_cast<Zub::TextEditorSplicedEvent*>(copy.get()));
    const auto& spliced = static_cast<const Zub::TextEditorSplicedEvent&>(*copy);
    EXPECT_EQ(85, spliced.get_id());
    EXPECT_EQ((Range{7, 3}), spliced.get_range());
    EXPECT_EQ(11u, spliced.get_inserted_length());
}

TEST(GapBufferTextEditor, AThrowingWatcherLeavesTheChangeInPlace)
{
    EditorPtr editor(new Zub::GapBufferTextEditor(ZubEnc::utf8));
    RecordingWatcher thrower(editor.pointer());
    RecordingWatcher other(editor.pointer());
    // The exception must not reach the caller of insert: the call still returns 3, the text stays,
    // and both watchers have recorded the event.
    thrower.throw_on_splice = true;
    EXPECT_EQ(3u, editor->insert(0, utf8("abc")));
    EXPECT_EQ("abc", all_bytes(*editor));
    EXPECT_EQ(1u, thrower.events.size());
    EXPECT_EQ(1u, other.events.size());
}

// ---- Units and conversion ------------------------------------------------------------

TEST(GapBufferTextEditor, PositionsCountCodeUnits)
{
    EditorPtr wide(new Zub::GapBufferTextEditor(ZubEnc::utf32_le));
    // Twelve bytes at four bytes a unit give a length of 3.
    wide->insert(0, raw(std::string(12, 'a'), ZubEnc::utf32_le));
    EXPECT_EQ(3u, wide->get_length());

    EditorPtr utf16(new Zub::GapBufferTextEditor(ZubEnc::utf16_le));
    RecordingWatcher recorder(utf16.pointer());
    // Five UTF-8 bytes become two UTF-16 units, and both the return value and the event count the
    // latter.
    EXPECT_EQ(2u, utf16->insert(0, utf8("\xC3\xA9\xE2\x82\xAC"))); // "é€"
    ASSERT_EQ(1u, recorder.events.size());
    EXPECT_EQ((SpliceRecord{0, 0, 2}), recorder.events[0]);
    EXPECT_EQ(std::string("\xE9\x00\xAC\x20", 4), all_bytes(*utf16));
}

TEST(GapBufferTextEditor, UnconvertibleTextIsRefusedWithoutChange)
{
    EditorPtr ascii(new Zub::GapBufferTextEditor(ZubEnc::us_ascii));
    ascii->insert(0, raw("abc", ZubEnc::us_ascii));
    RecordingWatcher recorder(ascii.pointer());
    // Position 1 is valid in "abc", so the failure comes from the conversion: é has no ASCII form.
    EXPECT_EQ(1098, thrown_by([&] { ascii->insert(1, utf8("\xC3\xA9")); }).code);
    EXPECT_EQ("abc", all_bytes(*ascii));
    EXPECT_TRUE(recorder.events.empty());
}

// ---- Ranges --------------------------------------------------------------------------

TEST(GapBufferTextEditor, ReadingAtTheEndCopiesNothingAndPastItFails)
{
    EditorPtr editor(new Zub::GapBufferTextEditor(ZubEnc::utf16_le));
    // The explicit 6 is needed because the literal holds zero bytes, at which a plain C string
    // would end.
    editor->insert(0, raw(std::string("a\0b\0c\0", 6), ZubEnc::utf16_le));
    char16_t buffer[4] = {};
    // Starting at 99 proves that the call itself writes the 0.
    std::uint32_t read = 99;
    editor->get_data_at_position(3, buffer, 4, read);
    EXPECT_EQ(0u, read);
    const auto failure = thrown_by([&] { editor->get_data_at_position(4, buffer, 4, read); });
    EXPECT_EQ(1005, failure.code);
    EXPECT_EQ("", failure.message);
    // Four units are asked for but two remain after position 1, so the read is cut short without
    // an error.
    editor->get_data_at_position(1, buffer, 4, read);
    EXPECT_EQ(2u, read);
    EXPECT_EQ(u"bc", std::u16string(buffer, 2));
}

TEST(GapBufferTextEditor, RangesPastTheTextAreRefused)
{
    // The largest 64-bit value makes start + length wrap around: {all, 1} and {1, all} both add up
    // to 0, which a plain comparison of the sum with the length 5 would accept.
    const std::uint64_t all = ~std::uint64_t(0);
    const Range cases[] = {{6, 0}, {7, 0}, {0, 6}, {5, 2}, {all, 1}, {1, all}, {all, all}};
    EditorPtr editor(new Zub::GapBufferTextEditor(ZubEnc::utf8));
    editor->insert(0, utf8("hello"));
    RecordingWatcher recorder(editor.pointer());
    for (const Range& range : cases)
    {
        SCOPED_TRACE(std::to_string(range.start) + "+" + std::to_string(range.length));
        // Checked before the conversion: an unconvertible text still gives 1005.
        EXPECT_EQ(1005, thrown_by([&] { editor->splice(range, utf8("x")); }).code);
        EXPECT_EQ(1005, thrown_by([&] { editor->remove(range); }).code);
        EXPECT_EQ("hello", all_bytes(*editor));
    }
    EditorPtr ascii(new Zub::GapBufferTextEditor(ZubEnc::us_ascii));
    // Both the position and the text are bad here, since the editor is empty and é is not ASCII.
    // Getting 1005 and not 1098 shows which check comes first.
    EXPECT_EQ(1005, thrown_by([&] { ascii->insert(1, utf8("\xC3\xA9")); }).code);
    // This stands before the last splice, which is valid and would add an event.
    EXPECT_TRUE(recorder.events.empty());
    // The end itself is a valid place.
    editor->splice(Range{5, 0}, utf8("!"));
    EXPECT_EQ("hello!", all_bytes(*editor));
}

} // namespace
