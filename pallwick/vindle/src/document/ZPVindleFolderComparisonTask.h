// ZPVindleFolderComparisonTask: the comparison task a folder comparison's scheduler makes for
// one folder item: filled by `setup`, run as any comparison task, asked afterwards for the
// document produced for an activity.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonTask.h"

// Threads as ZPVindleComparisonTask: `setup` before the task is handed out, `find_document`
// after its end.
class ZPVindleFolderComparisonTask : public ZPVindleComparisonTask
{
public:
    using ZPVindleComparisonTask::ZPVindleComparisonTask;

    // Takes the GUI type, document type and the four source descriptions of `options`, its
    // container document, a copy of the options set, the application, label and item key,
    // and a copy of `list` as the activities (nothing is copied when `list` is the task's
    // own).
    void setup(ZPVindleApp* app, const ZPVindleDocument::SOptions& options,
               const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options_set,
               const std::uint32_t key[4], const CZUBList<SMergeDocumentActivity>& list,
               const ZubDescStr& task_label);
    // The document produced for the first activity equal to `activity` (kind, format and
    // as-sub-doc flag); empty when none matches or the run did not get that far.
    DocumentPtr find_document(const SMergeDocumentActivity& activity) const;

    // The folder item the task works for (its class belongs to the folder comparison).
    ZubSmartPtr<ZubRefCounted> folder_item;
};
