// Static member tables: listing with and without the non-enumerable members, uid look-ups
// both ways, ids made on another thread, and re-initialising with a shorter list.
#include "Zub/zublib/script/SZubSOITable.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/ZubLinearRange.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using script_test::id_of;

namespace
{
std::vector<std::string> names_of(const CombStorage<SZubSOI>& list)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < list.nb_elem(); ++i)
    {
        const ZubDescStr name = list[i].get_name();
        names.emplace_back(reinterpret_cast<const char*>(name.get_data()), name.get_byte_length());
    }
    return names;
}

const SZubSOITable& range_table()
{
    return ZubInterpreter::LinearRange::member_table();
}

TEST(SZubSOITableTest, ListsEnumerableMembersOrAllInTableOrder)
{
    CombStorage<SZubSOI> list;
    EXPECT_EQ(0, range_table().fill_members_map(list, false));
    EXPECT_EQ(0u, list.nb_elem());
    EXPECT_EQ(0, range_table().fill_members_map(list, true));
    EXPECT_EQ((std::vector<std::string>{"is_empty", "start", "length", "end"}), names_of(list));
}

TEST(SZubSOITableTest, FindsUidsAndFlagsByIdentity)
{
    const SZubSOITable& table = range_table();
    const struct
    {
        const char* name;
        std::int32_t uid;
        bool writable;
    } rows[] = {{"is_empty", 3, false}, {"start", 0, true}, {"length", 1, true}, {"end", 2, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.uid, table.find_uid(id_of(row.name)));
        EXPECT_EQ(id_of(row.name), table.uid_of(row.uid));
        bool enumerable = true;
        bool writable = !row.writable;
        EXPECT_TRUE(table.has_local_property(id_of(row.name), enumerable, writable));
        EXPECT_FALSE(enumerable);
        EXPECT_EQ(row.writable, writable);
    }
    EXPECT_EQ(-1, table.find_uid(id_of("undeclared")));
    EXPECT_EQ(-1, table.find_uid(SZubSOI(0)));
    bool enumerable = true;
    bool writable = true;
    EXPECT_FALSE(table.has_local_property(id_of("Start"), enumerable, writable));
    EXPECT_TRUE(enumerable && writable);
}

TEST(SZubSOITableTest, UidOfAnUndeclaredUidThrowsWithTheUidInDecimal)
{
    const struct
    {
        std::int32_t uid;
        const char* text;
    } rows[] = {{7, "in SZubSOITable::uid_of, unexpected ID 7"},
                {-1, "in SZubSOITable::uid_of, unexpected ID 4294967295"}};
    for (const auto& row : rows)
    {
        try
        {
            range_table().uid_of(row.uid);
            ADD_FAILURE() << "no throw for " << row.uid;
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(1003, error.code());
            const ZubDescStr text = ZubDescriptiveError(error).get_full_text();
            EXPECT_EQ(0, text.compare(ZubDescStr(row.text, ZUB_STR_END, ZubEnc::us_ascii), 0,
                                      true))
                << row.uid;
        }
    }
}

TEST(SZubSOITableTest, IdMadeOnAnotherThreadIsFound)
{
    SZubSOI made;
    std::thread([&] { made = id_of("end"); }).join();
    EXPECT_EQ(2, range_table().find_uid(made));
}

TEST(SZubSOITableTest, ClassTableIsFilledOnceAcrossThreads)
{
    static const SZubSOITable::SEntry entries[] = {{zub_static_str("alpha"), 1, true, true},
                                                   {zub_static_str("beta"), 2, true, false}};
    static SZubSOIClassTable table(entries, 2, "Tests.Threads");
    std::vector<const SZubSOITable*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &table.get(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const SZubSOITable* each : seen)
    {
        EXPECT_EQ(&table.get(), each);
        EXPECT_EQ(2, each->find_uid(id_of("beta")));
    }
}

TEST(SZubSOITableTest, ReinitialisingWithAShorterListKeepsTheStorage)
{
    static const SZubSOITable::SEntry longer[] = {{zub_static_str("one"), 1, true, true},
                                                  {zub_static_str("two"), 2, true, true},
                                                  {zub_static_str("three"), 3, false, true}};
    static const SZubSOITable::SEntry shorter[] = {{zub_static_str("four"), 4, true, true},
                                                   {zub_static_str("five"), 5, true, true}};
    SZubSOITable table;
    table.initialize(nullptr, longer, 3);
    const SZubSOI* storage = &table.get_id(0);
    table.initialize(nullptr, shorter, 2);
    EXPECT_EQ(storage, &table.get_id(0));
    EXPECT_EQ(2u, table.get_count());
    EXPECT_EQ(4, table.find_uid(id_of("four")));
    EXPECT_EQ(-1, table.find_uid(id_of("three")));
    EXPECT_EQ(-1, table.find_uid(id_of("one")));
    CombStorage<SZubSOI> list;
    table.fill_members_map(list, true);
    EXPECT_EQ((std::vector<std::string>{"four", "five"}), names_of(list));
}
} // namespace
