// Member ids: which texts are indexes, identity of interned names, the order of ids and
// sorting without repeats; the common names every heap interns.
#include "Zub/zublib/script/SZubSOI.h"

#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/text/ZubInternTable.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

SZubSOI id_of(const std::string& text)
{
    SZubSOI id;
    id.assign(u8(text));
    return id;
}

TEST(MemberIdTest, CanonicalIndexesBecomeNumericIds)
{
    struct Case
    {
        const char* text;
        std::int64_t index; // -1: a named id
    };
    const Case cases[] = {{"0", 0},        {"7", 7},         {"4294967294", 4294967294LL},
                          {"00", 0},       {"000", 0},       {"10", 10},
                          {"07", -1},      {"01", -1},       {"4294967295", -1},
                          {"4294967296", -1}, {"99999999999999999999", -1}, {"-1", -1},
                          {"+1", -1},      {"1.5", -1},      {"1e3", -1},
                          {" 1", -1},      {"1 ", -1},       {"", -1},
                          {"0x1", -1},     {"length", -1}};
    for (const Case& c : cases)
    {
        const SZubSOI id = id_of(c.text);
        if (c.index < 0)
        {
            EXPECT_TRUE(id.is_named()) << c.text;
            EXPECT_EQ(id.index, SZubSOI::named_index) << c.text;
            EXPECT_EQ(utf8_text(id.get_name()), c.text);
        }
        else
        {
            EXPECT_FALSE(id.is_named()) << c.text;
            EXPECT_EQ(id.index, std::uint32_t(c.index)) << c.text;
            EXPECT_TRUE(id.name.is_empty()) << c.text;
        }
    }
    // Texts in other encodings follow the same rule; their names are UTF-8.
    SZubSOI wide;
    wide.assign(u8("12").converted(ZubEnc::utf16_le, true));
    EXPECT_EQ(wide.index, 12u);
    wide.assign(u8("012").converted(ZubEnc::utf16_le, true));
    EXPECT_TRUE(wide.is_named());
    EXPECT_EQ(wide, id_of("012"));
    EXPECT_EQ(wide.name.get_encoding(), ZubEnc::utf8);
}

TEST(MemberIdTest, NamesCompareByIdentity)
{
    const SZubSOI a = id_of("length");
    const SZubSOI b = id_of("length");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.name.get_data(), b.name.get_data());
    EXPECT_EQ(SZubSOI::Comparator()(a, b), 0);
    EXPECT_NE(a, id_of("Length"));
    EXPECT_EQ(id_of("0"), id_of("00"));
    EXPECT_NE(id_of("01"), id_of("1"));
    EXPECT_NE(id_of(""), SZubSOI());

    EXPECT_EQ(utf8_text(SZubSOI(42).get_name()), "42");
    EXPECT_EQ(SZubSOI(42).get_name().get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(utf8_text(id_of("d\xC3\xA9j\xC3\xA0").get_name()), "d\xC3\xA9j\xC3\xA0");
    EXPECT_EQ(utf8_text(SZubSOI(4294967294u).get_name()), "4294967294");
    // The name of a named id is the interned copy itself.
    EXPECT_EQ(id_of("length").get_name().get_data(), a.name.get_data());

    // Names given as names are never indexes.
    SZubSOI named;
    named.assign_name(u8("1"));
    EXPECT_TRUE(named.is_named());
    EXPECT_NE(named, id_of("1"));
    EXPECT_EQ(utf8_text(named.get_name()), "1");
}

// Computed names come back through a per-thread cache: more names than it holds, met in
// turn (so slots are taken over), long names past it and texts in other encodings all give
// the table's id, and distinct names never share one.
TEST(MemberIdTest, RepeatedNamesGiveTheTablesIds)
{
    std::vector<SZubSOI> first;
    for (int i = 0; i < 40000; ++i)
        first.push_back(id_of("cached" + std::to_string(i)));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40000; i += 7)
        {
            const SZubSOI again = id_of("cached" + std::to_string(i));
            ASSERT_EQ(again, first[std::size_t(i)]) << i;
            ASSERT_EQ(again.name.get_data(), first[std::size_t(i)].name.get_data());
            ASSERT_EQ(utf8_text(again.name), "cached" + std::to_string(i));
        }
    EXPECT_NE(first[0], first[1]);
    const std::string long_name(200, 'q');
    EXPECT_EQ(id_of(long_name), id_of(long_name));
    EXPECT_NE(id_of(long_name), id_of(long_name + "q"));
    // The same name in ASCII and in UTF-8 is one id; an empty name is a name.
    SZubSOI ascii;
    ascii.assign_name(ZubDescStr("cached12", ZUB_STR_END, ZubEnc::us_ascii));
    EXPECT_EQ(ascii, first[12]);
    SZubSOI empty_a, empty_b;
    empty_a.assign_name(u8(""));
    empty_b.assign_name(u8(""));
    EXPECT_EQ(empty_a, empty_b);
    EXPECT_TRUE(empty_a.is_named());
}

// A new thread's cache starts small and grows under misses: names met before, during and
// after the growth, in ASCII and in UTF-8, keep the table's ids.
TEST(MemberIdTest, NamesKeepTheirIdsWhileAThreadsCacheGrows)
{
    std::vector<SZubSOI> first;
    for (int i = 0; i < 3000; ++i)
        first.push_back(id_of("growing" + std::to_string(i)));
    std::thread([&first]
    {
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < 3000; ++i)
            {
                const std::string text = "growing" + std::to_string(i);
                SZubSOI again;
                if ((i + round) % 2 == 0)
                    again.assign_name(ZubDescStr(text.c_str(), ZUB_STR_END, ZubEnc::us_ascii));
                else
                    again = id_of(text);
                ASSERT_EQ(again, first[std::size_t(i)]) << round << " " << i;
                ASSERT_EQ(utf8_text(again.name), text);
            }
    }).join();
}

TEST(MemberIdTest, OrderPutsIndexesFirstThenNamesInInterningOrder)
{
    // Texts no other test interns: their order is the order of this first interning.
    const SZubSOI later_alpha = id_of("order-test-zz");
    const SZubSOI earlier = id_of("order-test-aa");
    const SZubSOI::Comparator order;
    EXPECT_LT(order(later_alpha, earlier), 0);
    EXPECT_GT(order(earlier, later_alpha), 0);
    EXPECT_LT(order(SZubSOI(4294967294u), earlier), 0);
    EXPECT_LT(order(SZubSOI(2), SZubSOI(10)), 0);
    EXPECT_LT(order(SZubSOI(), earlier), 0);

    CombStorage<SZubSOI> list;
    for (const char* text : {"b", "2", "a", "10", "2"})
        list.push(id_of(text));
    SZubSOI::sort_unique(list);
    ASSERT_EQ(list.nb_elem(), 4u);
    EXPECT_EQ(list[0], SZubSOI(2));
    EXPECT_EQ(list[1], SZubSOI(10));
    EXPECT_TRUE(list[2].is_named());
    EXPECT_TRUE(list[3].is_named());
    EXPECT_LT(order(list[2], list[3]), 0);
    EXPECT_TRUE((list[2] == id_of("a") && list[3] == id_of("b")) ||
                (list[2] == id_of("b") && list[3] == id_of("a")));

    CombStorage<SZubSOI> empty;
    SZubSOI::sort_unique(empty);
    EXPECT_EQ(empty.nb_elem(), 0u);
}

TEST(MemberIdTest, SortUniqueOverManyRepeats)
{
    // Several blocks of the storage, every id three times, names and indexes mixed.
    CombStorage<SZubSOI> list;
    std::vector<SZubSOI> names;
    for (int i = 0; i < 50; ++i)
        names.push_back(id_of("sort-name-" + std::to_string(i)));
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 49; i >= 0; --i)
        {
            list.push(names[std::size_t((i * 7 + round) % 50)]);
            list.push(SZubSOI(std::uint32_t((i * 13 + round) % 50)));
        }
    }
    SZubSOI::sort_unique(list);
    ASSERT_EQ(list.nb_elem(), 100u);
    for (std::uint32_t i = 0; i < 50; ++i)
        EXPECT_EQ(list[i], SZubSOI(i));
    for (std::uint32_t i = 0; i < 50; ++i)
        EXPECT_EQ(list[50 + i], names[i]) << i; // interned in this order above
}

TEST(MemberIdTest, ThreadsShareNames)
{
    std::vector<SZubSOI> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&seen, t] { seen[std::size_t(t)] = id_of("shared-by-threads"); });
    for (std::thread& thread : threads)
        thread.join();
    for (const SZubSOI& id : seen)
        EXPECT_EQ(id.name.get_data(), seen[0].name.get_data());
}

TEST(CommonNamesTest, ListsAndInterning)
{
    const char* const members[] = {
        "prototype", "__proto__",  "this",       "null",      "length",         "arguments",
        "callee",    "constructor", "valueOf",   "toString",  "toSource",       "toLocaleString",
        "source",    "multiline",  "ignoreCase", "global",    "lastIndex",      "index",
        "endIndex",  "input",      "name",       "message",   "stack_dump"};
    const char* const classes[] = {"Array",     "Math",           "Number",      "String",
                                   "Boolean",   "RegExp",         "Function",    "Date",
                                   "Error",     "EvalError",      "RangeError",  "ReferenceError",
                                   "SyntaxError", "TypeError",    "URIError",    "Object"};
    ASSERT_EQ(std::size(members), std::size_t(cmi_count));
    ASSERT_EQ(std::size(classes), std::size_t(bcn_count));
    SZubScriptCommonNames names;
    names.intern();
    SZubScriptCommonNames again;
    again.intern();
    for (int i = 0; i < cmi_count; ++i)
    {
        EXPECT_STREQ(zub_script_common_member_name(i), members[i]);
        EXPECT_TRUE(names.ids[i].is_named());
        EXPECT_EQ(utf8_text(names.ids[i].name), members[i]);
        EXPECT_EQ(names.ids[i], again.ids[i]);
        EXPECT_EQ(names.ids[i], id_of(members[i]));
    }
    EXPECT_EQ(utf8_text(names.ids[cmi_proto].name), "__proto__");
    EXPECT_EQ(utf8_text(names.ids[cmi_stack_dump].name), "stack_dump");
    for (int i = 0; i < bcn_count; ++i)
    {
        EXPECT_STREQ(zub_script_builtin_class_name(i), classes[i]);
        EXPECT_EQ(utf8_text(names.class_names[i]), classes[i]);
        EXPECT_EQ(names.class_names[i].get_data(), again.class_names[i].get_data());
    }
    EXPECT_EQ(utf8_text(names.class_names[bcn_uri_error]), "URIError");
}

} // namespace
