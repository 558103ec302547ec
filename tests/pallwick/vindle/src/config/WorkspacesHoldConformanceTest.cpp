// Conformance of the workspaces store hold: nesting and its stamps, release by the scope
// guard on an exception, the sessions folder ensured once per hold, and the sessions of one
// batch kept beyond the store's capacity.
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"
#include "tests/pallwick/vindle/src/config/WorkspacesTestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace vindle_test;
namespace fs = std::filesystem;

namespace
{
struct Hold : testing::Test
{
    TempDir dir;
    ZPVindleWorkspacesSessions store;
    std::vector<int> reported;

    Hold()
    {
        store.set_configuration_folder(u8(dir.path));
        store.set_error_report([this](const ZubDescriptiveError& error, bool, const ZubDescStr&)
                               { reported.push_back(error.code()); });
    }

    bool record(int n)
    {
        FakeDocument doc("/h/a" + std::to_string(n), "/h/b" + std::to_string(n));
        return store.record_session(doc);
    }
};
} // namespace

TEST_F(Hold, NestingStampsOnceAndCountsBack)
{
    // Each row: take (+) or release (-), then the expected count and whether the start
    // changed from the previous step.
    struct Step
    {
        bool take;
        int count_after;
        bool start_changed;
    } steps[] = {
        {true, 1, true},   {true, 2, false},  {false, 1, false},
        {false, 0, false}, {false, 0, false}, {true, 1, true},
    };
    ZubDate previous = store.get_hold_start();
    for (const Step& step : steps)
    {
        if (step.start_changed)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        fnHoldWorkspacesStore(store, step.take);
        EXPECT_EQ(step.count_after, store.get_hold_count());
        const bool changed = previous.is_null() != store.get_hold_start().is_null() ||
                             ZubDate::compare(previous, store.get_hold_start()) != 0;
        EXPECT_EQ(step.start_changed, changed);
        previous = store.get_hold_start();
    }
    fnHoldWorkspacesStore(store, false);
    EXPECT_EQ(0, store.get_hold_count());
}

TEST_F(Hold, GuardReleasesWhenTheBatchThrows)
{
    try
    {
        ZPVindleWorkspacesHold outer(store);
        ZPVindleWorkspacesHold inner(store);
        EXPECT_EQ(2, store.get_hold_count());
        throw std::runtime_error("batch failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(0, store.get_hold_count());
}

TEST_F(Hold, SessionsFolderEnsuredOncePerHold)
{
    {
        ZPVindleWorkspacesHold hold(store);
        ASSERT_TRUE(record(1));
        EXPECT_TRUE(store.is_sessions_folder_ready());
        // Not made again within the hold: the next template cannot be written.
        fs::remove_all(dir.file("sessions"));
        EXPECT_FALSE(record(2));
        EXPECT_EQ(std::vector<int>{1064}, reported);
    }
    // A new hold ensures it again.
    {
        ZPVindleWorkspacesHold hold(store);
        EXPECT_FALSE(store.is_sessions_folder_ready());
        EXPECT_TRUE(record(3));
    }
    // Without a hold, for every session.
    for (int n = 4; n < 7; ++n)
    {
        fs::remove_all(dir.file("sessions"));
        EXPECT_TRUE(record(n)) << n;
        EXPECT_FALSE(store.is_sessions_folder_ready());
    }
    EXPECT_EQ(1u, reported.size());
}

TEST_F(Hold, BatchKeepsItsSessionsBeyondCapacity)
{
    store.set_session_limit(4);
    {
        ZPVindleWorkspacesHold outer(store);
        ZPVindleWorkspacesHold inner(store);
        for (int n = 0; n < 10; ++n)
            ASSERT_TRUE(record(n));
        EXPECT_EQ(10, store.sessions.Count());
    }
    EXPECT_EQ(10, store.sessions.Count());
    ASSERT_TRUE(record(50));
    EXPECT_EQ(4, store.sessions.Count());
    EXPECT_EQ(ZPVindleWorkspacesSessions::compute_session_key(FakeDocument("/h/a50", "/h/b50")),
              store.sessions.Begin()->session_key);
}
