// The rejected texts of one patch import's data appended from eight threads, as folder patch
// tasks do: none is lost. Also built under ThreadSanitizer (pallwick_vindle_patch_import_tsan).
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

using vindle_test::str;
using vindle_test::u8;
using Options = ZPVindleDocumentUnixPatchImportOptions;

TEST(ZPVindleDocumentUnixPatchImportOptionsTest, ConcurrentRejectedTextsAreAllKept)
{
    ZubSmartPtr<Options::PatchData> data(new Options::PatchData());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 500; ++i)
                {
                    const std::string text = std::to_string(t) + ":" + std::to_string(i);
                    EXPECT_TRUE(data->add_rejected_text(u8(text)));
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(4000, data->rejected_texts.Count());
    std::set<std::string> seen;
    for (auto it = data->rejected_texts.Begin(); it != data->rejected_texts.End(); ++it)
        seen.insert(str(*it));
    EXPECT_EQ(4000u, seen.size());
}
