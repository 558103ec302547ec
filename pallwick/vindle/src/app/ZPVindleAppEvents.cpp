// The application as the watcher of comparison documents (the registry's records and the
// watched document), the exit code a watched document gives, and the documents a run starts
// with.
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "pallwick/common/src/usersettings/SNQUserSettingsPrompt.h"
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"

void ZPVindleApp::vw_destroyed(ZubWatcherBase* watcher)
{
    // The watched document's link empties by itself; only registry records need work.
    if (watcher->get_tag() == ZPVindleDocumentRegistry::record_kind)
        m_registry->record_destroyed(watcher);
}

void ZPVindleApp::mde_document_reopened(ZubWatcherBase* watcher,
                                        const ZPVindleDocumentReopenedEvent& event)
{
    if (watcher->get_tag() == ZPVindleDocumentRegistry::record_kind)
        m_registry->document_reopened(watcher, event.previous_options);
}

void ZPVindleApp::vdde_document_being_closed(ZubWatcherBase* watcher)
{
    // The same document may reach here through its registry record and through
    // `watched_document`; the first delivery unchains the latter.
    ZPVindleDocument* watched = watched_document.get_watched_object();
    if (watched == nullptr || watcher->get_watchable() != watched)
        return;
    // Keep the document alive while it is asked: the unchaining may release the last link.
    const ZubSmartPtr<ZPVindleDocument> held(watched);
    watched_document.detach();
    if (exit_code_fixed)
        return;
    exit_code = compute_exit_code(*held, get_user_interface());
    exit_code_fixed = true;
}

int ZPVindleApp::compute_exit_code(ZPVindleDocument& document, NQUserInterface* ui)
{
    SNQUserSettings settings(SNQUserSettingsPromptRegistration::global_list());
    int code = document.is_in_fully_solved_state(&settings, ui) ? 0 : 1;
    ZubDescriptiveError error;
    (void)document.get_completeness_error(error, &ZPVDDocument::completeness_error_any);
    if (error.code() >= 1000) {
        log_message(error, false, wxString());
        code = -1;
    }
    // An output that could not be written ends the run as a failure, whatever the merge's
    // state (its reason was logged when it failed).
    if (output_produced && run_result >= 1000 && run_result != 1088)
        code = -1;
    return code;
}

void ZPVindleApp::settle_starting_documents()
{
    // A console run shows no window: it opens nothing it would not write.
    if (!command_line_document && !is_command_line_run() && !headless) {
        if (!script_url && script_text.is_empty()
            && get_config(0)->app_options.default_workspace_content == 1) {
            ZPVindleWorkspacesSessions& store = get_workspaces_sessions();
            if (store.current_workspace.is_empty() && !store.workspaces.is_empty())
                store.current_workspace = store.workspaces.Begin()->name;
            open_workspace(store.current_workspace, pending_documents);
        }
        if (pending_documents.is_empty()) {
            const SDefaultOptions start = make_default_options();
            const DocumentOptions options = DocumentOptions::make_default(
                *get_config(0), start.document_type, start.view_as_diff, start.as_merge);
            const SMergeDocumentActivity usage(SMergeDocumentActivity::kind_view,
                                               merge_format_none, false);
            try {
                command_line_document = create_document(options, usage, get_user_interface(), true);
            } catch (const ZubError& error) {
                // The program starts without a document rather than not at all.
                log_message(error, false, wxString());
            }
        }
    }
    if (!pending_documents.is_empty() && !command_line_document)
        command_line_document = *pending_documents.Last();
    else if (pending_documents.is_empty() && command_line_document)
        pending_documents.AddTail(command_line_document);
}
