// The pending description that travels beside a thrown or returned ZubError.
#include "Zub/zublib/core/ZubError.h"

#include <gtest/gtest.h>
#include <thread>

TEST(ZubError, TextConstructorRecordsThePendingDescription)
{
    ZubError::Description stale;
    stale.sub_code = 7;
    stale.item = "old item";
    ZubError::set_thread_description(stale);

    ZubError e(1064, "no such file");
    EXPECT_EQ(e.code(), 1064);
    EXPECT_TRUE(e.is_failure());
    const auto d = ZubError::get_thread_description();
    EXPECT_EQ(d.message, "no such file");
    EXPECT_EQ(d.sub_code, 0u);
    EXPECT_EQ(d.item, "");
}

TEST(ZubError, BareCodeRecordsNothingAndClearEmpties)
{
    ZubError(1023, "detail");
    ZubError bare(1030);
    EXPECT_EQ(ZubError::get_thread_description().message, "detail");
    ZubError::clear_thread_description();
    EXPECT_EQ(ZubError::get_thread_description(), ZubError::Description());
    EXPECT_EQ(ZubError().code(), 0);
}

TEST(ZubError, DescriptionsArePerThread)
{
    ZubError(1001, "main thread");
    std::string seen_in_worker = "unset";
    std::thread worker(
        [&]
        {
            seen_in_worker = ZubError::get_thread_description().message;
            ZubError(1002, "worker");
        });
    worker.join();
    EXPECT_EQ(seen_in_worker, "");
    EXPECT_EQ(ZubError::get_thread_description().message, "main thread");
}

TEST(ZubError, ThrownByValue)
{
    try
    {
        throw ZubError(1024, "FixedStorage");
    }
    catch (ZubError e)
    {
        EXPECT_EQ(e, 1024);
        EXPECT_EQ(ZubError::get_thread_description().message, "FixedStorage");
    }
}
