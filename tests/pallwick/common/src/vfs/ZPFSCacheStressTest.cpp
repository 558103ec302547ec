// The metadata cache under contention: eight threads signal changes into shared folders, two
// attach watchers and two release their tokens (on other threads than the ones that made
// them), one merges private listings and reads, and one clears and drops unwatched folders.
// Meant for ThreadSanitizer and helgrind as much as for the plain build: a dead-lock hangs the
// test until CTest's time-out. VINDLE_CACHE_STRESS_SECONDS sets its length (default 2).
#include "tests/pallwick/common/src/vfs/ZPFSCacheSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

using namespace vindle_test;

namespace
{
// Any text that does not give a positive number falls back to two seconds. atof returns 0 for a
// word it cannot parse, so "abc", "0" and "-1" all run for 2.0, while "0.5" runs for half a
// second.
double stress_seconds()
{
    const char* text = std::getenv("VINDLE_CACHE_STRESS_SECONDS");
    const double seconds = text ? std::atof(text) : 2.0;
    return seconds > 0 ? seconds : 2.0;
}

// Tokens handed from the threads that watch to the threads that release.
class TokenPool
{
public:
    // Stores one more reference to the token. The watching thread keeps its own until its loop
    // turns, so either side may be the last to let go.
    void put(ZubSmartPtr<IZPDCFileSystem::KeepAlive> token)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_tokens.push_back(std::move(token));
    }
    // Answers an empty pointer when nothing waits, which callers test for. The pool's own
    // reference goes with pop_back, and the returned one is dropped by the caller after m_mutex is
    // free, so a token's release does not run under the pool's lock.
    ZubSmartPtr<IZPDCFileSystem::KeepAlive> take()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_tokens.empty())
            return ZubSmartPtr<IZPDCFileSystem::KeepAlive>();
        ZubSmartPtr<IZPDCFileSystem::KeepAlive> token = m_tokens.back();
        m_tokens.pop_back();
        return token;
    }
    void drop_all()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_tokens.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<ZubSmartPtr<IZPDCFileSystem::KeepAlive>> m_tokens;
};
} // namespace

TEST(CacheStress, SignallersWatchersAndCleanersRunTogether)
{
    ZubSmartPtr<MemoryFileSystem> fs(new MemoryFileSystem());
    ZPFSCache cache;
    // Four folders and 24 names are few enough that the threads keep meeting on the same entries.
    const std::vector<std::string> folders = {"/s0", "/s1", "/s2", "/s3"};
    // Ends the loops, and its address also serves as the tag of every watcher below.
    std::atomic<bool> stop{false};
    std::atomic<long> signals{0};
    std::atomic<long> delivered{0};
    TokenPool pool;
    std::vector<std::thread> threads;

    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // A fixed seed per thread repeats that thread's choices from run to run; only the
            // interleaving differs.
            std::mt19937 random{unsigned(t)};
            while (!stop.load())
            {
                const std::string& folder = folders[random() % folders.size()];
                const std::string name = "n" + std::to_string(random() % 24);
                const unsigned kind = random() % 4;
                // One draw in four is a deletion, one a folder of size -1, and the other two a
                // file of size 0 to 4. With so few sizes some signals equal the cached record and
                // others change it.
                const CacheRecord record = kind == 0   ? deletion_of(name)
                                           : kind == 1 ? listed(name, -1, true)
                                                       : listed(name, double(random() % 5));
                cache.signal_system_event(fs->url(folder), record, random() % 2 == 0,
                                          random() % 2 == 0);
                ++signals;
            }
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random{unsigned(100 + t)};
            EventQueuePtr queue(new EventQueue());
            while (!stop.load())
            {
                const std::string& folder = folders[random() % folders.size()];
                const bool whole = random() % 2 == 0;
                ZubSmartPtr<IZPDCFileSystem::KeepAlive> token;
                // An item watcher gets a path such as "/s2/n17", a folder watcher just "/s2".
                const std::string path = whole ? folder : folder + "/n" + std::to_string(random() % 24);
                EXPECT_EQ(cache.watch_item(fs->url(path), queue,
                                           whole ? IZPDCFileSystem::watch_folder
                                                 : IZPDCFileSystem::watch_item_only,
                                           token, &stop),
                          0);
                // About two tokens in three go to the releasing threads. The others die at the end
                // of this turn, so tokens are also released on the thread that made them.
                if (random() % 3 != 0)
                    pool.put(token);
                delivered += long(take_events(*queue).size());
                // Events are taken off the queue by tag now and then, while the signalling threads
                // may be adding to it.
                if (random() % 16 == 0)
                    queue->remove_events_of(&stop);
            }
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            // The token returned by take() is a temporary, so it is released at the end of the
            // condition itself. The thread yields only when the pool was empty.
            while (!stop.load())
                if (!pool.take())
                    std::this_thread::yield();
        });
    threads.emplace_back([&] {
        std::mt19937 random{7};
        while (!stop.load())
        {
            // A new private cache each turn, used by this thread alone until it is merged. Eight
            // draws of 24 names may repeat, so the listing can hold fewer than eight records.
            ZPFSCache job;
            const ZPUrlPtr folder = fs->url(folders[random() % folders.size()]);
            for (int i = 0; i < 8; ++i)
                job.get_folder(folder, false, false).folder->records.insert(
                    listed("n" + std::to_string(random() % 24), double(random() % 5)));
            cache.merge_from(job);
            // The answers are ignored on purpose: another thread may clear the folder between the
            // merge and these lookups, so no particular result can be expected.
            CacheRecord record;
            (void)cache.get_item_metadata(folder, u8s("n1"), record);
            (void)cache.get_metadata(fs->url("/s1/n2"), record);
        }
    });
    threads.emplace_back([&] {
        while (!stop.load())
        {
            // The two ways of removing entries alternate, and the pause lets the other threads
            // fill the folders again before everything is cleared.
            cache.drop_unwatched();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            cache.clear();
        }
    });

    std::this_thread::sleep_for(std::chrono::duration<double>(stress_seconds()));
    // The threads use locals of this test by reference, so all must be joined before any of those
    // locals goes away. A std::thread destroyed while still joinable would end the process.
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    // With no thread left, the remaining tokens are released while the cache still exists, and
    // then the cache is emptied.
    pool.drop_all();
    cache.clear();
    // Guards against a run that passes because no signal was ever sent.
    EXPECT_GT(signals.load(), 0);
    EXPECT_EQ(cache.get_folder(fs->url("/s0"), true, true).folder, nullptr);
}
