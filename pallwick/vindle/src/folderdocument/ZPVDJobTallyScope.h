// ZPVDJobTallyScope: the job's tally for one framework file operation of a folder job
// (writing merge results, generic copies): the folder states belong to the current pass, and
// the counts the operation adds reach the job's statistics when the scope ends. Main thread.
#pragma once

#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

class ZPVDJobTallyScope
{
public:
    explicit ZPVDJobTallyScope(ZPVindleFoldersDocument::SMultiPassJobCtxt* context) : m_context(context)
    {
        if (!context)
            return;
        SFolderOperationTally& tally = context->tally;
        const std::int8_t pass = context->estimating ? 1 : 0;
        if (context->tally_pass != pass)
        {
            // A folder the estimate "created" still has to be made by the work.
            tally.folder_states.clear();
            tally.default_folder_state = 0;
            context->tally_pass = pass;
        }
        for (int kind = 0; kind < SFolderOperationTally::kind_count; ++kind)
        {
            m_counts[kind] = tally.kinds[kind].count;
            m_bytes[kind] = tally.kinds[kind].bytes;
        }
    }
    ~ZPVDJobTallyScope()
    {
        if (!m_context)
            return;
        const SFolderOperationTally& tally = m_context->tally;
        SStatsAccumulation& statistics = m_context->statistics;
        for (int kind = 0; kind < SFolderOperationTally::kind_count && std::size_t(kind) < statistics.size();
             ++kind)
        {
            statistics.counts[kind] += std::int32_t(tally.kinds[kind].count - m_counts[kind]);
            statistics.sums[kind] += tally.kinds[kind].bytes - m_bytes[kind];
        }
    }
    ZPVDJobTallyScope(const ZPVDJobTallyScope&) = delete;
    ZPVDJobTallyScope& operator=(const ZPVDJobTallyScope&) = delete;
    SFolderOperationTally* get() const { return m_context ? &m_context->tally : nullptr; }

private:
    ZPVindleFoldersDocument::SMultiPassJobCtxt* m_context;
    std::uint32_t m_counts[SFolderOperationTally::kind_count] = {};
    std::uint64_t m_bytes[SFolderOperationTally::kind_count] = {};
};

