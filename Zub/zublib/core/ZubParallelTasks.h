// ZubParallelTasks: a few independent tasks run at once, each on a thread of its own, the
// first on the calling thread; used where the sides of a comparison are read, broken and
// hashed.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"

#include <cstdint>
#include <functional>

namespace Zub
{
// One task: its index and the breaker it must ask (the caller's breaker on the calling
// thread, a breaker answering the common stop request on a worker). Returns a ZubError
// code (1000 and above: failure, with the thread's description pending) or throws one.
using ParallelTask = std::function<int(std::uint32_t index, ZubRunnableBreaker* breaker)>;

// Runs task(0) .. task(count - 1) on up to `threads` threads: the calling thread runs task 0
// and every task not given a worker; each worker (a ZubThreadHelper thread, created per
// call) runs one task. With `threads` of 1 or less, or a single task, everything runs in
// order on the calling thread, as does a task whose worker cannot be created.
//
// Stopping: the first failure, or `breaker` (may be null; asked on the calling thread
// only: by its own tasks, and every few milliseconds while it waits for the workers)
// answering false, sets the common stop request, which the workers' breakers answer. Every
// task runs; one that ends with 1004 once the request is set counts as stopped, not failed.
//
// Returns the outcome of the failing task with the lowest index, its description carried
// over from the thread it ran on (1004 when tasks were only stopped), else code 0. A ZubError thrown by a task counts as its code; std::bad_alloc as 1024, any other
// exception as 1001. Every worker is joined before the return.
ZubDescriptiveError run_parallel_tasks(std::uint32_t count, std::int32_t threads,
                                       const ParallelTask& task, ZubRunnableBreaker* breaker);
} // namespace Zub
