#include "pallwick/common/src/services/NQUILog.h"
#include "tests/support/TestLocale.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

wxDateTime at(int hour, int minute, int second)
{
    return wxDateTime(1, wxDateTime::Jan, 2026, wxDateTime::wxDateTime_t(hour),
                      wxDateTime::wxDateTime_t(minute), wxDateTime::wxDateTime_t(second));
}

struct SAdd
{
    int level;
    const char* message;
    const char* origin;
    bool consume_before; // take every pending entry before this add
};

struct SFoldCase
{
    const char* name;
    std::vector<SAdd> adds;
    // The entries pending at the end: message, origin, level, count.
    std::vector<std::tuple<const char*, const char*, int, int>> expected;
};

TEST(NQUILogTest, FoldsRepeatsIntoThePendingNewestEntryOnly)
{
    const std::vector<SFoldCase> cases = {
        {"three repeats",
         {{5, "m", "o", false}, {5, "m", "o", false}, {5, "m", "o", false}},
         {{"m", "o", 5, 3}}},
        {"repeat after consumption",
         {{5, "m", "o", false}, {5, "m", "o", true}},
         {{"m", "o", 5, 1}}},
        {"two origins", {{5, "m", "a", false}, {5, "m", "b", false}}, {{"m", "a", 5, 1}, {"m", "b", 5, 1}}},
        {"levels 2 then 1", {{2, "m", "", false}, {1, "m", "", false}}, {{"m", "", 2, 2}}},
        {"repeat not of the newest", {{5, "m", "", false}, {5, "n", "", false}, {5, "m", "", false}},
         {{"m", "", 5, 1}, {"n", "", 5, 1}, {"m", "", 5, 1}}},
    };
    for (const SFoldCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NQUILog log;
        int second = 0;
        for (const SAdd& add : c.adds)
        {
            if (add.consume_before)
                while (log.next_pending() != nullptr)
                {
                }
            log.add_entry(add.level, at(10, 0, second++), add.message, add.origin);
        }
        for (const auto& [message, origin, level, count] : c.expected)
        {
            const NQUILog::SLogEntry* entry = log.next_pending();
            ASSERT_NE(nullptr, entry);
            EXPECT_EQ(message, entry->message);
            EXPECT_EQ(origin, entry->origin);
            EXPECT_EQ(level, entry->level);
            EXPECT_EQ(count, entry->count);
        }
        EXPECT_EQ(nullptr, log.next_pending());
    }
}

TEST(NQUILogTest, FoldingKeepsFirstAndLastTime)
{
    NQUILog log;
    log.add_entry(5, at(10, 0, 0), "m", "o");
    log.add_entry(5, at(10, 0, 3), "m", "o");
    log.add_entry(5, at(10, 0, 5), "m", "o");
    const NQUILog::SLogEntry* entry = log.next_pending();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(at(10, 0, 0), entry->first_time);
    EXPECT_EQ(at(10, 0, 5), entry->last_time);
}

TEST(NQUILogTest, EmptiedLogStartsNewEntriesAndReusesItsBlocks)
{
    NQUILog log;
    for (int i = 0; i < 20; ++i)
        log.add_entry(5, at(10, 0, 0), wxString::Format("m%d", i), "");
    const std::uint32_t capacity = log.get_capacity();
    EXPECT_EQ(32u, capacity);
    const NQUILog::SLogEntry* last = nullptr;
    for (const NQUILog::SLogEntry* entry; (entry = log.next_pending()) != nullptr;)
        last = entry;
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(0, last->count) << "the entry handed out last is cleared by the final call";
    EXPECT_EQ(0u, log.get_count());
    EXPECT_EQ(0u, log.get_cursor());

    // "m19" was the last message before the log was emptied: it must not fold.
    log.add_entry(5, at(11, 0, 0), "m19", "");
    EXPECT_EQ(capacity, log.get_capacity());
    const NQUILog::SLogEntry* entry = log.next_pending();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(1, entry->count);
    EXPECT_EQ(at(11, 0, 0), entry->first_time);
    EXPECT_EQ(nullptr, log.next_pending());
}

TEST(NQUILogTest, CopyPendingDoesNotConsumeAndClearEmpties)
{
    NQUILog log;
    log.add_entry(5, at(10, 0, 0), "a", "");
    log.add_entry(2, at(10, 0, 1), "b", "");
    log.add_entry(1, at(10, 0, 2), "c", "");
    ASSERT_NE(nullptr, log.next_pending());

    CombStorage<NQUILog::SLogEntry> copies;
    log.copy_pending(copies);
    ASSERT_EQ(2u, copies.nb_elem());
    EXPECT_EQ("b", copies[0].message);
    EXPECT_EQ("c", copies[1].message);
    EXPECT_TRUE(log.has_pending());
    EXPECT_EQ(1u, log.get_cursor());

    log.clear();
    EXPECT_EQ(0u, log.get_cursor());
    EXPECT_EQ(0u, log.get_count());
    EXPECT_FALSE(log.has_pending());
    EXPECT_EQ(nullptr, log.next_pending());
}

TEST(NQUILogTest, FormatsEntriesAsConsoleText)
{
    vindle_test::ScopedZone zone("UTC");
    std::setlocale(LC_TIME, "C");
    auto entry = [](const char* origin, int count, wxDateTime last)
    {
        NQUILog::SLogEntry e;
        e.level = 5;
        e.count = count;
        e.origin = origin;
        e.message = "disk full";
        e.first_time = at(10, 0, 0);
        e.last_time = last;
        return e;
    };
    EXPECT_EQ("10:00:00: Save: disk full\n",
              NQUILog::format_entry(entry("Save", 1, at(10, 0, 0))));
    EXPECT_EQ("10:00:00: disk full\n", NQUILog::format_entry(entry("", 1, at(10, 0, 0))));
    EXPECT_EQ("10:00:00: Save: disk full\n10:00:02: Save: disk full\n",
              NQUILog::format_entry(entry("Save", 2, at(10, 0, 2))));
    EXPECT_EQ("10:00:00: Save: disk full\n"
              "Previous message was repeated 3 times, until 10:00:05\n",
              NQUILog::format_entry(entry("Save", 3, at(10, 0, 5))));
    // A message that looks like a format stays as it is.
    NQUILog::SLogEntry odd = entry("%s", 3, at(10, 0, 5));
    odd.message = "100%d %s %n";
    EXPECT_EQ("10:00:00: %s: 100%d %s %n\n"
              "Previous message was repeated 3 times, until 10:00:05\n",
              NQUILog::format_entry(odd));
}

// Eight producers and one consumer: every message is consumed exactly once (distinct
// messages never fold).
TEST(NQUILogTest, ProducersAndOneConsumerLoseNothing)
{
    constexpr int producers = 8;
    constexpr int per_producer = 10000;
    NQUILog log;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back(
            [&log, p]
            {
                const wxDateTime now = wxDateTime::Now();
                for (int i = 0; i < per_producer; ++i)
                    log.add_entry(5, now, wxString::Format("%d:%d", p, i), "");
            });
    std::set<std::string> seen;
    std::size_t taken = 0;
    std::atomic<bool> done{false};
    std::thread consumer(
        [&]
        {
            for (;;)
            {
                const bool finished = done.load();
                for (const NQUILog::SLogEntry* entry; (entry = log.next_pending()) != nullptr;)
                {
                    taken += std::size_t(entry->count);
                    seen.insert(entry->message.ToStdString());
                }
                if (finished)
                    return;
                std::this_thread::yield();
            }
        });
    for (std::thread& t : threads)
        t.join();
    done = true;
    consumer.join();
    EXPECT_EQ(std::size_t(producers) * per_producer, taken);
    EXPECT_EQ(std::size_t(producers) * per_producer, seen.size());
}

} // namespace
