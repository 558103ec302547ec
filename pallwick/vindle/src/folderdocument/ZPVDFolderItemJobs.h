// The job slots of the folder document's item job runner: a fixed array, sized once per
// run, of the items whose job waits for asynchronous work. A slot holds a clone of the walk
// positioned at its item and the job's continuation; it is free when it holds no walk.
// Lives on the runner's stack for one run. Main thread only.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubContinuation.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"

struct ZPVindleFoldersDocument::SAsynchronousJob
{
    ZubSmartPtr<ItemCursor> iterator;
    ZubSmartPtr<ZubContinuation> continuation;
};

class ZPVindleFoldersDocument::SAsynchronousJobs : public FixedStorage<SAsynchronousJob>
{
public:
    // No slot holds a walk, whatever the size.
    bool is_empty() const;
    // The first slot without walk.
    bool find_free_job(std::uint32_t& index) const;
    // The first slot with a walk whose continuation's runnables have all finished.
    bool find_ready_job(std::uint32_t& index) const;
    // `wait` -1: until a job is ready, through the user interface's breaker (1004 when it
    // refuses); 0: one look; else one more look after sleeping that many microseconds. 0 with
    // the slot of a ready job, else 1030.
    ZubError wait_for_ready_job(NQUserInterface* ui, std::uint32_t& index, std::int64_t wait);
    // `find_ready_job` as a wait condition (`jobs`: the SAsynchronousJobs).
    static bool static_check_progress(void* jobs);
};
