// Setting a folder item's comparison task up and finding the document of an activity.
#include "pallwick/vindle/src/document/ZPVindleFolderComparisonTask.h"


void ZPVindleFolderComparisonTask::setup(
    ZPVindleApp* app, const ZPVindleDocument::SOptions& options,
    const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options_set, const std::uint32_t key[4],
    const CZUBList<SMergeDocumentActivity>& list, const ZubDescStr& task_label)
{
    ZPVindleDocument::SOptions& own = m_options->options;
    own.gui_type = options.gui_type;
    own.document_type = options.document_type;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        own.get_source_w(role).assign(options.get_source(role));
    own.container_document = options.container_document;
    // The task's documents read their options on a worker, and reading an options set may
    // add the members it lacks: each task works on its own copy, made here on the main
    // thread.
    m_options->alldocs_options =
        options_set ? new SZPVindleAllDocumentsOptions(*options_set) : nullptr;
    m_app = app;
    label = task_label;
    for (int i = 0; i < 4; ++i)
        item_key[i] = key[i];
    if (&list == &activities)
        return;
    activities.Empty();
    for (auto it = list.Begin(); it != list.End(); ++it)
        activities.AddTail(*it);
}

ZPVindleComparisonTask::DocumentPtr
ZPVindleFolderComparisonTask::find_document(const SMergeDocumentActivity& activity) const
{
    auto document = documents.Begin();
    for (auto it = activities.Begin(); it != activities.End() && document != documents.End();
         ++it, ++document)
        if (*it == activity)
            return *document;
    return DocumentPtr();
}
