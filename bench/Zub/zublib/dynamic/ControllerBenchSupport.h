// What the diff controller's benchmarks share: the matchers' names and the arguments that run
// a benchmark on every family of the matchers' benchmarks with both matchers.
#pragma once

#include "tests/support/PoolComparison.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace vindle_bench
{

inline const char* matcher_name(uint32_t code)
{
    return code == vindle_test::rolling_hash_code ? "rolling-hash" : "positional";
}

// Family indexes of sequence_families(), each with codes 1 (positional) and 2 (rolling hash).
inline void families_and_matchers(benchmark::internal::Benchmark* b)
{
    for (int family = 0; family < 6; ++family)
        for (int code : {1, 2})
            b->Args({family, code});
}

} // namespace vindle_bench
