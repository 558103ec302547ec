// Dispatch of comparison-document events by code.
#include "pallwick/vindle/src/document/IZPMergeDocumentEvents.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDynamicFileBasedDocument.h"

void IZPMergeDocumentEvents::vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event)
{
    switch (event.get_id())
    {
    case event_doc_options_changed:
        if (auto* changed = dynamic_cast<const ZPVindleDocumentDocOptionsChangedEvent*>(&event))
            mde_options_changed(watcher, *changed);
        break;
    case event_doc_reopened:
        if (auto* reopened = dynamic_cast<const ZPVindleDocumentReopenedEvent*>(&event))
            mde_document_reopened(watcher, *reopened);
        break;
    case event_display_options_changed:
        mde_display_options_changed(watcher, event);
        break;
    case event_stats_changed:
        mde_stats_changed(watcher, event);
        break;
    case event_new_comparison:
        mde_new_differentiation(watcher, event);
        break;
    case event_dynamic_comparison_stable:
        if (auto* stable = dynamic_cast<const ZPVindleDocumentDiffStabilization*>(&event))
            mde_diff_stabilization(watcher, *stable);
        break;
    default:
        IZPVDDocumentEvents::vw_process_event(watcher, event);
        break;
    }
}

void IZPMergeDocumentEvents::mde_options_changed(ZubWatcherBase*,
                                                 const ZPVindleDocumentDocOptionsChangedEvent&)
{
}
void IZPMergeDocumentEvents::mde_document_reopened(ZubWatcherBase*,
                                                   const ZPVindleDocumentReopenedEvent&)
{
}
void IZPMergeDocumentEvents::mde_display_options_changed(ZubWatcherBase*, const ZubWatcherEvent&) {}
void IZPMergeDocumentEvents::mde_stats_changed(ZubWatcherBase*, const ZubWatcherEvent&) {}
void IZPMergeDocumentEvents::mde_new_differentiation(ZubWatcherBase*, const ZubWatcherEvent&) {}
void IZPMergeDocumentEvents::mde_diff_stabilization(ZubWatcherBase*,
                                                    const ZPVindleDocumentDiffStabilization&)
{
}
