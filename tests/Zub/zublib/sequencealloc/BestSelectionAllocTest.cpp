// The best chain when memory runs out: malloc itself is replaced (the working arrays
// and the trees' nodes come from it), so that the k-th allocation inside the computation
// fails; every k answers 1024 or the chain, and nothing allocated inside is left.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/BestSelection.h"
#include "Zub/zublib/sequence/TAssociationListT.h"

#include <atomic>
#include <cstddef>
#include <gtest/gtest.h>
#include <vector>

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void __libc_free(void* block);

namespace
{
std::atomic<long> g_countdown{-1};
std::atomic<bool> g_tracking{false};
std::atomic<long> g_live{0};
} // namespace

extern "C" void* malloc(std::size_t size)
{
    if (g_countdown.load(std::memory_order_relaxed) >= 0 &&
        g_countdown.fetch_sub(1, std::memory_order_relaxed) == 0)
        return nullptr;
    void* block = __libc_malloc(size);
    if (block && g_tracking.load(std::memory_order_relaxed))
        g_live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

extern "C" void free(void* block)
{
    if (block && g_tracking.load(std::memory_order_relaxed))
        g_live.fetch_sub(1, std::memory_order_relaxed);
    __libc_free(block);
}

namespace
{

using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using List = Zub::Differentiation::Seq::TAssociationListT<ULL>;

TEST(BestSelectionAllocations, EveryFailureLeavesNothingBehind)
{
    ZubSmartPtr<List> list(new List());
    for (ULL i = 0; i < 40; ++i)
        list->push(Range2(i * 7 % 50, i * 11 % 60, i * 7 % 50 + 5, i * 11 % 60 + 3));
    std::vector<unsigned long> reference;
    {
        FixedStorageS<unsigned long> out;
        Zub::Differentiation::Seq::compute_best_selection(*list, out);
        reference.assign(out.data(), out.data() + out.nb_elem());
    }
    ASSERT_FALSE(reference.empty());
    // The thread's error record is made on first use and kept.
    try
    {
        throw ZubError(1024, "FixedStorageS");
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
    }
    int failures = 0;
    for (long k = 0;; ++k)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << k);
        bool failed = false;
        g_live = 0;
        g_tracking = true;
        {
            FixedStorageS<unsigned long> out;
            g_countdown = k;
            try
            {
                Zub::Differentiation::Seq::compute_best_selection(*list, out);
            }
            catch (const ZubError& e)
            {
                failed = true;
                EXPECT_EQ(e.code(), 1024);
                g_countdown = -1;
                ZubError::clear_thread_description(); // the error's own record
            }
            g_countdown = -1;
            if (!failed)
            {
                EXPECT_EQ(std::vector<unsigned long>(out.data(), out.data() + out.nb_elem()),
                          reference);
            }
        }
        g_tracking = false;
        EXPECT_EQ(g_live.load(), 0);
        if (!failed)
            break;
        ++failures;
    }
    EXPECT_GT(failures, 3); // the working arrays and the trees' nodes were each reached
}

} // namespace
