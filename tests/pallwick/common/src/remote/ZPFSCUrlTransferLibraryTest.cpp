// The transfer library as the remote-site plug-in sets it up: through the installed
// provider, once, before its first job rather than when it is made, and undone with it.
// Without a library no job can be served, and the hand-over says why. The linked services
// set the real libcurl up and serve the jobs.
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"
#include "tests/pallwick/common/src/remote/RemotePluginsFixture.h"

#include <chrono>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <thread>

namespace
{
int initialized = 0;
int terminated = 0;
bool initialize_succeeds = true;

// Counts the set-ups and undoings; serves through the linked services.
const SZPTransferLibrary fake = {
    [] {
        ++initialized;
        return initialize_succeeds && fnLinkedTransferLibrary()->initialize();
    },
    [] {
        ++terminated;
        fnLinkedTransferLibrary()->terminate();
    },
    [](ZPFSCUrlFileSystemPlugin& plugin, ZubThreadHelper& thread) {
        return fnLinkedTransferLibrary()->serve_jobs(plugin, thread);
    },
    [](curlpp::Easy* handle) { fnLinkedTransferLibrary()->delete_handle(handle); },
    [](curl_slist* commands) { fnLinkedTransferLibrary()->free_commands(commands); }};

const SZPTransferLibrary* fake_provider(std::string&)
{
    return &fake;
}
const SZPTransferLibrary* missing_provider(std::string& error)
{
    error = "no such module";
    return nullptr;
}
const SZPTransferLibrary* silent_provider(std::string&)
{
    return nullptr;
}

// Hands an item query with no site over; served, it ends with 1023.
int hand_over_a_job(ZPFSCUrlFileSystemPlugin& plugin)
{
    ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job> job(
        new ZPFSCUrlFileSystemPlugin::Job(job_query_item, nullptr));
    const int code = plugin.submit_job(job);
    if (code >= 1000)
        return code;
    for (int i = 0; i < 1000 && !job->is_task_finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(job->is_task_finished());
    return job->get_completion_state().code();
}

class TransferLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initialized = terminated = 0;
        initialize_succeeds = true;
    }
    void TearDown() override
    {
        ZPFSCUrlFileSystemPlugin::destroy_instance();
        fnSetTransferLibraryProvider(nullptr);
    }
};
} // namespace

TEST_F(TransferLibrary, SetUpOnceBeforeTheFirstJobAndUndoneWithThePlugin)
{
    fnSetTransferLibraryProvider(&fake_provider);
    ZPFSCUrlFileSystemPlugin& plugin = *ZPFSCUrlFileSystemPlugin::get_instance();
    EXPECT_EQ(0, initialized) << "made, the plug-in sets nothing up";
    EXPECT_FALSE(plugin.transfer_library_ready());
    EXPECT_EQ(1023, hand_over_a_job(plugin));
    EXPECT_EQ(1, initialized);
    EXPECT_TRUE(plugin.transfer_library_ready());
    EXPECT_EQ(1023, hand_over_a_job(plugin));
    EXPECT_EQ(1, initialized);
    EXPECT_EQ(0, terminated);
    ZPFSCUrlFileSystemPlugin::destroy_instance();
    EXPECT_EQ(1, terminated);
    // A new plug-in sets it up again.
    EXPECT_EQ(1023, hand_over_a_job(*ZPFSCUrlFileSystemPlugin::get_instance()));
    EXPECT_EQ(2, initialized);
}

TEST_F(TransferLibrary, WithoutALibraryHandOversFailAndSayWhy)
{
    struct Row
    {
        const char* what;
        ZPTransferLibraryProvider provider;
        bool succeeds;
        int initialized;
        const char* reason;
    };
    const Row rows[] = {
        {"no provider", nullptr, true, 0, "no transfer library is installed"},
        {"a provider that cannot load the library", &missing_provider, true, 0, "no such module"},
        {"a provider that gives no services", &silent_provider, true, 0,
         "the transfer library gives no services"},
        {"a library whose set-up fails", &fake_provider, false, 1, "its initialisation failed"},
    };
    for (const Row& row : rows)
    {
        SetUp();
        initialize_succeeds = row.succeeds;
        fnSetTransferLibraryProvider(row.provider);
        ZPFSCUrlFileSystemPlugin& plugin = *ZPFSCUrlFileSystemPlugin::get_instance();
        EXPECT_EQ(1001, hand_over_a_job(plugin)) << row.what;
        const std::string message = vindle_test::str8(ZubError::get_thread_description().message);
        EXPECT_EQ(std::string("The transfer library could not be set up: ") + row.reason, message)
            << row.what;
        EXPECT_EQ(1001, hand_over_a_job(plugin)) << row.what;
        EXPECT_FALSE(plugin.transfer_library_ready()) << row.what;
        EXPECT_EQ(row.initialized, initialized) << row.what << ": tried once";
        ZPFSCUrlFileSystemPlugin::destroy_instance();
        EXPECT_EQ(0, terminated) << row.what << ": nothing to undo";
    }
}

TEST_F(TransferLibrary, NothingIsSetUpOnceThreadingIsDisabled)
{
    fnSetTransferLibraryProvider(&fake_provider);
    ZPFSCUrlFileSystemPlugin& plugin = *ZPFSCUrlFileSystemPlugin::get_instance();
    plugin.disable_any_threading();
    EXPECT_EQ(1004, plugin.start_working_thread());
    EXPECT_EQ(0, initialized);
}

TEST_F(TransferLibrary, TheLinkedServicesSetLibcurlUp)
{
    fnSetTransferLibraryProvider([](std::string&) { return fnLinkedTransferLibrary(); });
    ZPFSCUrlFileSystemPlugin& plugin = *ZPFSCUrlFileSystemPlugin::get_instance();
    EXPECT_EQ(1023, hand_over_a_job(plugin));
    ASSERT_TRUE(plugin.transfer_library_ready());
    // Set up: an easy handle can be made.
    CURL* handle = curl_easy_init();
    EXPECT_NE(nullptr, handle);
    curl_easy_cleanup(handle);
}
