// A seam for tests of behaviour when memory runs out: replaces the nothrow operator new
// (through which the library's combs allocate) so that exactly the k-th such allocation
// fails. Replacing an operator is program-wide: include this header from exactly one
// source file of a test executable of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace vindle_test
{
// Allocations left before the one that fails; negative: none fails.
inline std::atomic<long> g_fail_countdown{-1};

inline bool allocation_fails_now() noexcept
{
    return g_fail_countdown.load(std::memory_order_relaxed) >= 0 &&
           g_fail_countdown.fetch_sub(1, std::memory_order_relaxed) == 0;
}
} // namespace vindle_test

// Otherwise the ordinary operators allocate, so that the ordinary delete releases the
// blocks as usual.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (vindle_test::allocation_fails_now())
        return nullptr;
    try
    {
        return ::operator new(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (vindle_test::allocation_fails_now())
        return nullptr;
    try
    {
        return ::operator new[](size);
    }
    catch (...)
    {
        return nullptr;
    }
}
