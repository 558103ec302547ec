// ZPVDItemComparisonTask: the comparison task of one folder item. Before anything reads the
// item's files, every local side is opened without blocking and must be a regular file, so a
// FIFO, socket or device never stalls a worker. A byte task then compares the sides' bytes
// block by block and opens no document; a document task goes on as any comparison task.
//
// Threads: as ZPVindleComparisonTask (members set before the hand-out, read after the end).
#pragma once

#include "pallwick/vindle/src/document/ZPVindleFolderComparisonTask.h"

#include <cstdint>
#include <string>

class ZPVDItemComparisonTask : public ZPVindleFolderComparisonTask
{
public:
    // Bytes read per side and step; one buffer of twice this size per worker thread.
    static constexpr std::size_t block_size = 256 * 1024;

    using ZPVindleFolderComparisonTask::ZPVindleFolderComparisonTask;

    // Per comparison role 0-3: the local path of the side (system bytes), empty when the side
    // is not local or not mapped, and the folder role it shows (for messages).
    std::string local_paths[4];
    std::int32_t folder_roles[4] = {5, 5, 5, 5};
    // Compare the bytes only (no document).
    bool bytes_only = false;
    // A document task after a byte task of the same sides found them different.
    bool bytes_differ = false;
    // The item compared, as an identity only: its scheduled entry holds it, on the main thread.
    const void* item = nullptr;

    // The checks, then the byte comparison or the base's run; the end announced as the base.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;

    // After a byte task's end: every compared side held the same bytes.
    bool is_identical() const { return m_identical; }
    // Per couple c of folder roles (0 ancestor-left, 1 ancestor-right, 2 left-right) the
    // statistics of an unchanged pair (c * 10000 + 3 = 1, + 1 = 0, + 9900 = 0) for every
    // couple of mapped roles.
    void fill_identical_summary(ZubDataSet& summary) const;
    // The same for sides whose bytes differ: each couple changed (+ 1 = 1, + 3 = 0).
    void fill_different_summary(ZubDataSet& summary) const;

private:
    void fill_summary(ZubDataSet& summary, bool identical) const;
    // 0 when every local side is a regular file; else 1040 for the first that is not.
    ZubDescriptiveError check_sides() const;
    ZubDescriptiveError compare_bytes();
    void announce_end();

    bool m_identical = false;
};
