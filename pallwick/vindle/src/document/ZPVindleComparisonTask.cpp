// The comparison task's run: documents opened, loaded and summarised for each activity, the
// outcome kept, scripts redirected to the task's silent interface meanwhile.
#include "pallwick/vindle/src/document/ZPVindleComparisonTask.h"

#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/ZPSourcesCache.h"

// Works through a list of comparison activities in one call on the calling thread. Each activity
// either reuses the previous document or opens one through the application, loads it and computes
// its summary; the documents share one source cache for the length of the run. Every failure is
// turned into the stored outcome and ends the loop, so the outcome belongs to the last activity
// tried. The script scope redirects the thread's scripts first and restores them before the end is
// announced, and the outcome can be asked for only once the task is marked finished.
ZPVindleComparisonTask::ScriptInterfaceScope::ScriptInterfaceScope(ZPVindleApp* app,
                                                                  NQUserInterface* ui)
    : m_environment(app ? app->get_scripting_environment() : nullptr)
{
    if (!m_environment)
        return;
    m_provider = m_environment->ui_provider;
    m_data = m_environment->ui_data;
    m_environment->ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    // A void pointer keeps no type, so whoever reads it must cast back to exactly this base; with
    // several bases its address can differ from that of `ui`.
    m_environment->ui_data = static_cast<IZubScriptUserInterface*>(ui);
}

ZPVindleComparisonTask::ScriptInterfaceScope::~ScriptInterfaceScope()
{
    if (!m_environment)
        return;
    m_environment->ui_provider = m_provider;
    m_environment->ui_data = m_data;
}

void ZPVindleComparisonTask::run(bool, bool& again, ZubRunnableBreaker*)
{
    again = false;
    {
        // The block ends before the task is marked finished, so the script interface is restored
        // and the cache gone when watchers react.
        ScriptInterfaceScope scripts(m_app, &m_ui);
        ZPSourcesCache caches;
        SSourcesCachePointersProxy proxy(&caches);
        DocumentPtr latest;
        m_outcome = ZubDescriptiveError();
        for (auto it = activities.Begin(); it != activities.End(); ++it)
        {
            const SMergeDocumentActivity& activity = *it;
            try
            {
                if (latest)
                {
                    ZPSourcesCache storage;
                    if (latest->find_document_type_for_usage(activity, &m_ui, storage) ==
                        latest->get_document_type())
                    {
                        // One entry per activity even when a document serves two in a row. The
                        // outcome needs no change: a failing one would have ended the loop.
                        documents.AddTail(latest);
                        continue;
                    }
                }
                if (!m_app)
                    throw ZubError(1003, "comparison task without application");
                bool found = false;
                latest = m_app->open_document(m_options->options, activity, true, found, &m_ui,
                                              false, m_options->alldocs_options, &proxy);
                if (!latest)
                    throw ZubError(1003, "no document for the comparison task");
                // Added before loading, so a document whose load fails is still listed.
                documents.AddTail(latest);
                m_outcome = ZubDescriptiveError(latest->load(&m_ui));
                // A source left unread fails the load, as in command-line runs: a document
                // loads a missing side as empty and keeps the error beside it.
                ZubDescriptiveError unread;
                if (m_outcome.code() < 1000 &&
                    latest->get_completeness_error(unread, &ZPVDDocument::completeness_error_any) &&
                    unread.code() >= 1000)
                    m_outcome = unread;
                if (m_outcome.code() < 1000)
                {
                    ZubDataSet summary;
                    m_outcome = ZubDescriptiveError(latest->get_comparison_summary(summary, &m_ui));
                }
            }
            catch (const ZubError& error)
            {
                m_outcome = ZubDescriptiveError(error);
            }
            if (m_outcome.code() >= 1000)
                break;
        }
    }
    // Must precede the notification: `get_completion_state` answers code 0 until this is set.
    set_task_finished();
    if (m_app)
        notify_watchers_async(m_app, ZubRunnableEvent());
    else
        notify_watchers(ZubRunnableEvent());
}

ZubError ZPVindleComparisonTask::get_completion_state() const
{
    if (!is_task_finished())
        return ZubError();
    return m_outcome.as_error();
}
