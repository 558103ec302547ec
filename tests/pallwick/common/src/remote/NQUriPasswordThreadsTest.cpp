// Passwords protected and read back on eight threads at once (also built under
// ThreadSanitizer).
#include "Zub/zublib/core/ZubThreadData.h"
#include "pallwick/common/src/remote/NQUri.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

TEST(NQUriPasswordThreads, EightThreadsAtOnce)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [t, &failures]
            {
                for (int i = 0; i < 200; ++i)
                {
                    const std::string password =
                        "thread" + std::to_string(t) + "-" + std::string(std::size_t(i % 23), 'x');
                    ZubDescStr stored;
                    ZubDescStr back;
                    if (fnProtectPassword(
                            ZubDescStr(password.data(), password.size(), ZubEnc::utf8), stored)
                                .code() != 0 ||
                        fnUnprotectPassword(stored, back).code() != 0 ||
                        std::string(reinterpret_cast<const char*>(back.get_data()),
                                    back.get_byte_length()) != password)
                        ++failures;
                }
                zub_release_thread_data();
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
}
