// The binary form of executable scanner descriptions: round trips in both integer modes, the
// list form appending, newer versions, every truncation, counts beyond the bytes, and the
// tables, indexes and counts a reader must refuse before anything uses them.
#include "Zub/zublib/grammar/ZubScannerDescriptions.h"

#include "ParserTablesTestSupport.h"
#include "ScannerTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
using namespace scanner_test;
using vindle_test::utf8;

// Equality alone would not prove the round trip, because it ignores the scope deductions' flags.
// The test therefore also checks those flags and compares the bytes of a second write with the
// first.
TEST(ZubScannerDescriptions, RoundTripInBothModes)
{
    S::SExecutableDescription d;
    make_rich(d);
    // Both checks are preconditions: front() needs a deduction to look at, and the flag has to
    // start out true, or finding it false after reading would prove nothing.
    ASSERT_FALSE(d.scope_deductions.empty());
    ASSERT_TRUE(d.scope_deductions.front().flag);
    for (const bool packed : {false, true})
    {
        const std::vector<std::uint8_t> bytes = write(d, packed);
        S::SExecutableDescription again;
        ASSERT_EQ(0, read(bytes, packed, again)) << packed;
        EXPECT_TRUE(again == d) << packed;
        // The flag is not part of the stored form, so it was true in d and comes back false.
        for (const auto& s : again.scope_deductions)
            EXPECT_FALSE(s.flag);
        // The copy differs from d in its flags, so identical bytes also show that the flag does
        // not influence what is written.
        EXPECT_EQ(bytes, write(again, packed));
    }
}

TEST(ZubScannerDescriptions, EqualityLooksAtEveryStoredField)
{
    // Each change must give a value other than the one make_rich sets, and the indexes rely on its
    // having filled that many entries. If make_rich changes, these rows have to follow.
    const std::vector<std::pair<const char*, std::function<void(S::SExecutableDescription&)>>> changes = {
        {"action part", [](S::SExecutableDescription& d) { d.lexer.actions[1].part.trim_characters = utf8(" "); }},
        {"text encoding", [](S::SExecutableDescription& d) { d.first_texts[0].set_encoding(ZubEnc::windows_1252); }},
        {"state integer", [](S::SExecutableDescription& d) { d.lexer.states[2].integers[2] = 0; }},
        {"renaming", [](S::SExecutableDescription& d) { d.renamings[1].second_flag = true; }},
        {"deduction", [](S::SExecutableDescription& d) { d.scope_deductions[0].end = 0; }},
        {"backtrack flag", [](S::SExecutableDescription& d) { d.backtrack_flag = false; }},
        {"pivot set", [](S::SExecutableDescription& d) { d.pivot_set.add(3, 3); }},
        {"per pivot", [](S::SExecutableDescription& d) { d.per_pivot.clear(); }},
    };
    for (const auto& [name, change] : changes)
    {
        // A fresh pair for each row keeps changes from piling up, so an inequality can come only
        // from the row named in the message.
        S::SExecutableDescription a, b;
        make_rich(a);
        make_rich(b);
        ASSERT_TRUE(a == b);
        change(b);
        EXPECT_FALSE(a == b) << name;
    }
    // Not compared: the scope deductions' flags and the class table.
    S::SExecutableDescription a, b;
    make_rich(a);
    make_rich(b);
    b.scope_deductions[0].flag = !b.scope_deductions[0].flag;
    b.lexer.global_state_classes.actions.push_back(1);
    EXPECT_TRUE(a == b);
}

// Writing and reading are both handed the same S::serialize_descriptions; these two wrappers only
// fix that choice for the list tests.
std::vector<std::uint8_t> list_bytes(std::list<S::SExecutableDescription>& list, bool packed)
{
    return parser_test::serialized_bytes(list, packed, S::serialize_descriptions);
}

int read_list(const std::vector<std::uint8_t>& bytes, bool packed, std::list<S::SExecutableDescription>& list)
{
    return parser_test::read_serialized(bytes, packed, list, S::serialize_descriptions);
}

TEST(ZubScannerDescriptions, ListFormAppendsToTheList)
{
    std::list<S::SExecutableDescription> written(2);
    make_rich(written.front());
    make_rich(written.back());
    written.back().scan_mode = 0;
    for (const bool packed : {false, true})
    {
        // The list starts with one default description, so reading two more must give 1 + 2 = 3,
        // with the old entry untouched at the front and the new ones behind it in written order.
        std::list<S::SExecutableDescription> list(1);
        ASSERT_EQ(0, read_list(list_bytes(written, packed), packed, list));
        ASSERT_EQ(3u, list.size());
        auto it = list.begin();
        EXPECT_TRUE(*it++ == S::SExecutableDescription());
        EXPECT_TRUE(*it++ == written.front());
        EXPECT_TRUE(*it == written.back());
    }
}

TEST(ZubScannerDescriptions, NewerVersionsAreRefused)
{
    S::SExecutableDescription d;
    make_rich(d);
    for (const bool packed : {false, true})
    {
        // The version leads: two bytes fixed, one LEB128 byte packed.
        std::vector<std::uint8_t> bytes = write(d, packed);
        // The fixed form puts the high byte first, so version 1 is 0, 1 and the low byte at index
        // 1 is the one to raise. In packed form the value is the single byte at index 0.
        bytes[packed ? 0 : 1] = 2;
        S::SExecutableDescription again;
        EXPECT_EQ(1090, read(bytes, packed, again)) << packed;
        // A refused single description leaves the target equal to a default one, so a caller sees
        // no half-read contents.
        EXPECT_TRUE(again == S::SExecutableDescription());

        std::list<S::SExecutableDescription> list(1);
        make_rich(list.front());
        std::vector<std::uint8_t> listed = list_bytes(list, packed);
        listed[packed ? 0 : 1] = 2;
        // Both list reads below use this same list. The first must leave it empty, since the
        // list's own version is refused before an entry is appended; otherwise the count of one
        // further down would be wrong.
        std::list<S::SExecutableDescription> into;
        EXPECT_EQ(1090, read_list(listed, packed, into)) << packed;
        EXPECT_TRUE(into.empty());
        // A description of a newer version inside the list: the one before it stays.
        std::list<S::SExecutableDescription> two(2);
        make_rich(two.front());
        make_rich(two.back());
        listed = list_bytes(two, packed);
        const std::vector<std::uint8_t> one = write(two.front(), packed);
        // The second description is the tail of the list's bytes, and both are built alike, so its
        // length is that of one written alone. With 210 bytes in the list and 100 in one
        // description, it would start at 110, where its own version lies.
        const std::size_t second = listed.size() - one.size();
        listed[second + (packed ? 0 : 1)] = 2;
        EXPECT_EQ(1090, read_list(listed, packed, into)) << packed;
        ASSERT_EQ(1u, into.size());
        EXPECT_TRUE(into.front() == two.front());
    }
}

TEST(ZubScannerDescriptions, EveryTruncationIsRefused)
{
    S::SExecutableDescription d;
    make_rich(d);
    for (const bool packed : {false, true})
    {
        const std::vector<std::uint8_t> bytes = write(d, packed);
        // Length 0 is the empty input, and the full length is left out because it reads
        // successfully. Even a cut of one byte must fail, so the form has no optional tail.
        for (std::size_t length = 0; length < bytes.size(); ++length)
        {
            S::SExecutableDescription again;
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
            ASSERT_EQ(1090, read(cut, packed, again)) << packed << " " << length;
            ASSERT_TRUE(again == S::SExecutableDescription());
        }
    }
}

TEST(ZubScannerDescriptions, CountsBeyondTheBytesFailBeforeAllocating)
{
    // Version 1, error token, flag, then 0xFFFFFFF0 lexer states in a few bytes.
    const std::vector<std::uint8_t> fixed = {0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0};
    // The same fields in packed form: 1 is the version, 0x7F is -1 as a signed one-byte value, 0
    // is the flag, and the five bytes F0 FF FF FF 0F carry seven bits each, lowest first, giving
    // 0xFFFFFFF0.
    const std::vector<std::uint8_t> packed = {1, 0x7F, 0, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0};
    S::SExecutableDescription d;
    EXPECT_EQ(1090, read(fixed, false, d));
    EXPECT_EQ(1090, read(packed, true, d));
    std::list<S::SExecutableDescription> list;
    // Here the huge count follows the list's version directly, and one byte remains for all the
    // descriptions it promises.
    EXPECT_EQ(1090, read_list({1, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F, 1}, true, list));
    EXPECT_TRUE(list.empty());
}

TEST(ZubScannerDescriptions, InconsistentIndexesAreRefused)
{
    using Change = std::function<void(S::SExecutableDescription&)>;
    // Each row but the last breaks one thing in an otherwise valid description. Where a size is
    // used as the index it is the first value out of range: with 3 states, 0 to 2 are valid and 3
    // must be refused. The last row changes nothing here, because its damage is done to the bytes.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"action to no state", [](S::SExecutableDescription& d) { d.lexer.actions[1].next_state = std::int32_t(d.lexer.states.size()); }},
        {"action below pop", [](S::SExecutableDescription& d) { d.lexer.actions[1].next_state = -3; }},
        {"action kind", [](S::SExecutableDescription& d) { d.lexer.actions[0].kind = 4; }},
        {"state kind", [](S::SExecutableDescription& d) { d.lexer.states[0].kind = 2; }},
        {"NFA instruction kind", [](S::SExecutableDescription& d) { d.lexer.states[2].program.instructions[0].kind = 0; }},
        {"deterministic target", [](S::SExecutableDescription& d) { d.lexer.states[0].tables.transitions.entries[0] = 999; }},
        {"renaming name", [](S::SExecutableDescription& d) { d.renamings[1].name_index = std::uint16_t(d.renaming_names.size()); }},
        {"renaming second name", [](S::SExecutableDescription& d) { d.renamings[1].second_name_index = 7; }},
        {"renaming ranges order", [](S::SExecutableDescription& d) { d.renamings[0].values[0] = 2; }},
        {"renaming ranges end", [](S::SExecutableDescription& d) { d.renamings[1].values[2] = 3; }},
        {"parser state lexer state", [](S::SExecutableDescription& d) { d.parser_tables.lexer_groups[1] = unsigned(d.lexer.states.size()); }},
        {"pivot parser lexer state", [](S::SExecutableDescription& d) { d.per_pivot[0].lexer_groups[0] = 99; }},
        {"pivot without tables", [](S::SExecutableDescription& d) { d.per_pivot.clear(); }},
        {"parser shift target", [](S::SExecutableDescription& d) { d.parser_tables.action_table.entries[0].value = 9999; }},
        {"deduction rule", [](S::SExecutableDescription& d) { d.scope_deductions.back().rule = 9999; }},
        {"deduction end", [](S::SExecutableDescription& d) { d.scope_deductions[0].end = d.scope_deductions[0].end + 1; }},
        {"deduction first", [](S::SExecutableDescription& d) { d.scope_deductions[0].first = -1; }},
        {"deduction order", [](S::SExecutableDescription& d) { std::swap(d.scope_deductions.front(), d.scope_deductions.back()); }},
        {"second backtrack", [](S::SExecutableDescription&) {}},
    };
    for (const bool packed : {false, true})
    {
        for (const auto& [name, change] : changes)
        {
            S::SExecutableDescription d;
            make_rich(d);
            change(d);
            // The writer has to store the broken value as it stands, since the refusal being
            // tested is the reader's.
            std::vector<std::uint8_t> bytes = write(d, packed);
            // The description has a single backtrack member, so writing it always gives two equal
            // copies. Only an edit of the written bytes can make them disagree.
            if (std::string(name) == "second backtrack")
            {
                // Row 19 repeats row 16: find the two settings of 1 and make them differ.
                S::SExecutableDescription other;
                make_rich(other);
                other.backtrack = 2;
                const std::vector<std::uint8_t> changed = write(other, packed);
                // Offsets in the two byte strings can be compared only if 1 and 2 take the same
                // space, so a difference in length stops the test here.
                ASSERT_EQ(bytes.size(), changed.size());
                // The loop keeps the highest differing offset, which belongs to the second copy.
                // If the strings differ at 40 and 90, last ends as 90, and copying that byte
                // leaves the first copy at 1 and makes the second 2. Without a difference the
                // bytes would stay valid and the expected 1090 would not come.
                std::size_t last = 0;
                for (std::size_t i = 0; i < bytes.size(); ++i)
                {
                    if (bytes[i] != changed[i])
                        last = i;
                }
                bytes[last] = changed[last];
            }
            S::SExecutableDescription again;
            EXPECT_EQ(1090, read(bytes, packed, again)) << name << " " << packed;
            // These descriptions are complete in length and fail only on their contents, yet the
            // target must still end up equal to a default one, as it does after a truncation.
            EXPECT_TRUE(again == S::SExecutableDescription()) << name;
        }
    }
}
} // namespace
