// The text document's content of status and template files and the replay of its saved work.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVDTextOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextLoading.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextRejections.h"

using ZPXmlItem::utf8;

namespace
{
// Both numbers go to SNQUserSettings::validate_yesno_question from replay_saved_work: 42 before a
// displaced replay, 41 once a rejections report exists.
constexpr std::int32_t question_copy_rejections = 41;
constexpr std::int32_t question_replay_with_displacement = 42;

ZubDescStr join(const CZUBList<ZubDescStr>& pieces)
{
    return ZubDescStr::join(pieces, ZubDescStr(), ZubEnc::utf8);
}
} // namespace

// Compares the current result text with the default inclusive text and leaves the outcome in the
// caller's engine, where texts[1] is the current text, texts[2] the inclusive one and changes[2]
// the differences between them. Codes from 1000 up are failures. The caller reads the context
// first and clears the engine afterwards.
int ZPVindleTextDocument::compute_current_work_diff(ZubTextDiffMerge& engine, NQUserInterface* ui)
{
    try
    {
        const ZubDescStr inclusive = get_merged_text(0);
        // With no result text loaded on side 3, the inclusive text stands for it, so both sides of
        // the comparison are the same text.
        const ZubDescStr current = m_state.side_loaded[3] ? m_state.side_texts[3] : inclusive;
        ZubSmartPtr<ZubTextDiffMerge::SLCSAddendum> forced(new ZubTextDiffMerge::SLCSAddendum());
        forced->options.forward_order = true;
        for (auto it = m_conflict_states.Begin(); it != m_conflict_states.End(); ++it)
        {
            // Level 2 marks an unresolved conflict, which the replay drops anyway. The others hand
            // their whole inclusive range to the engine as a forced change.
            if (it->conflict_level == 2)
                continue;
            ZubLCSDiff::SChange change;
            change.deleted = 0;
            change.line0 = 0;
            // Only the inclusive side is described: a conflict with inclusive_start 10 and
            // inclusive_length 4 becomes line1 10, inserted 4, with line0 and deleted left at 0.
            change.inserted = std::int32_t(it->inclusive_length);
            change.line1 = std::int32_t(it->inclusive_start);
            if (forced->options.forced_changes.push(change) < 0)
                return ZubError(1024);
        }
        SLCSTextDiffOptions options;
        // These six line options equal those fnReplayCurrentWork applies the patch with. Looser
        // matching here would leave, say, a changed line end out of the patch, and the replay
        // could not bring it back.
        options.line_options.match_whitespaces_at_start = true;
        options.line_options.match_whitespaces_in_middle = true;
        options.line_options.match_whitespaces_at_end = true;
        options.line_options.match_case = true;
        options.line_options.match_line_endings = true;
        options.line_options.blank_lines_as_empty_lines = false;
        options.equivalent_texts_source_side2 = 1;
        options.equivalent_texts_source_side3 = 1;
        options.security_space = 0;
        int code = engine.prepare_context(0);
        if (code >= 1000)
            return code;
        return engine.realize_diff(current, inclusive, 0, options, ui,
                                   ZubSmartPtr<ZubTextDiffMerge::SAddendum>(forced.pointer()),
                                   nullptr, nullptr);
    }
    catch (const ZubError& error)
    {
        // get_merged_text reports failure by throwing; the error is turned into a code here, so
        // callers need only the 1000 test.
        return error;
    }
}

// Fills the patch that leads from the current result text (left) to the default inclusive text
// (right). This direction is why reopening applies it in reverse onto a newly computed inclusive
// text.
int ZPVindleTextDocument::build_current_work_patch(ZubUnixDiff::SPatch& patch, NQUserInterface* ui)
{
    ZubTextDiffMerge engine;
    int code = compute_current_work_diff(engine, ui);
    if (code < 1000)
    {
        const ZubTextDiffMerge::SLCSMergeContext* context = engine.get_context();
        ZubUnixDiff::SWriterOptions options;
        patch.left_name = utf8("current result text");
        patch.right_name = utf8("default inclusive result text");
        patch.left_date = patch.right_date = ZubDate::now();
        patch.encoding = ZubEnc::utf8;
        // The context belongs to the engine, so the patch items are built from it before the
        // engine is cleared below.
        code = ZubUnixDiff::prepare_patch(context->texts[1], context->texts[2],
                                          context->changes[2], options, false, patch.items);
    }
    engine.clear();
    return code;
}

// Writes the session options for every format. The patch and the conflict states follow only for a
// status file of a writable document that is not mono-file.
int ZPVindleTextDocument::save_to_xml_inner(std::int32_t format, XmlSerializer& serializer,
                                            XmlSerializer::Element root, NQUserInterface* ui)
{
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    int code = set ? set->save_to_xml(serializer, utf8("session-options"), root, 0) : 0;
    if (code >= 1000)
        return code;
    if (format != merge_format_status || is_read_only() || is_mono_file())
        return 0;
    // The work shown in a window is the editor's.
    capture_editor_state();
    // The editor's state has to be captured by now, because the patch is computed from the side 3
    // text and the conflict states held in the document.
    ZubUnixDiff::SPatch patch;
    code = build_current_work_patch(patch, ui);
    if (code >= 1000)
        return code;
    CZUBList<ZubDescStr> pieces;
    ZubUnixDiff::SWriterOptions writer;
    if ((code = ZubUnixDiff::write_patch(writer, patch, pieces)) >= 1000)
        return code;
    XmlSerializer::Element element = nullptr;
    if ((code = serializer.AddElement(root, utf8("current-work-patch"), element)) >= 1000 ||
        (code = serializer.SetAttribute(element, utf8("type"), utf8("unix-diff-normal"))) >=
            1000 ||
        (code = serializer.AddText(element, join(pieces))) >= 1000)
        return code;
    serializer.CloseElement(element);
    return fnSaveConflictStates(serializer, root, utf8("conflicts"), m_conflict_states, 0,
                                utf8("item"));
}

// Restores a document in a fixed order: options, initialization, embedded texts, saved work,
// content, comparison, replay. A template stops after initialization. The patch and states are
// parsed before the content is loaded, but can only be replayed once there is an inclusive text to
// apply them to.
int ZPVindleTextDocument::load_from_xml_inner(ZPVindleApp* application, std::int32_t format,
                                              XmlSerializer& serializer,
                                              XmlSerializer::Element parent,
                                              SZPVindleDocumentCreation& record,
                                              NQUserInterface* ui)
{
    if (format != merge_format_status && format != merge_format_template)
        return ZubError(1091, "format not supported for ZPVindleTextDocument::load_from_xml_inner");
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions());
    int code = set->load_from_xml(serializer, utf8("session-options"), parent);
    if (code == 1116)
    {
        // Code 1116 from the options loader leads to a second source: the application's default
        // set, when there is one, overlaid with the comparison options read from the
        // differentiation-options element.
        if (const SZPVindleAllDocumentsOptions* fallback =
                application ? application->get_default_options_set(0) : nullptr)
            set->assign_all(*fallback);
        code = LoadTextComparisonOptionsFromXML(serializer, parent, utf8("differentiation-options"),
                                                fnGetTextDiffOptions(*set)->comparison);
    }
    if (code >= 1000)
        return code;
    // Runs on whichever set was obtained, the fallback included, before initialize_document
    // receives it.
    fnSanitizeReceivedOptions(*set, application);
    code = initialize_document(application, record.options, &record.caches, set.pointer(),
                               record.activity, false, true, ui);
    if (code >= 1000 || format == merge_format_template)
        return code;

    XmlSerializer::Cursor cursor = nullptr;
    for (;;)
    {
        XmlSerializer::Element text = nullptr;
        // The cursor carries the position from one lookup to the next, so each pass takes the
        // following text element.
        if (serializer.FindElement(parent, utf8("text"), text, &cursor) >= 1000 || !text)
            break;
        ZubDescStr role_name, content;
        if ((code = serializer.ReadString(text, utf8("role"), role_name)) >= 1000)
            return code;
        E3WayDifferentiationRole role = E3WayUndefined;
        // The role picks the source that is written to, so an unknown name or a value above 3 is
        // refused with 1090 before get_source_w sees it.
        if (!fnE3WayDifferentiationRole_from_name(role_name, role) || role > 3)
            return ZubError(1090);
        (void)serializer.GetElementText(text, content);
        const ZubDescriptiveError written =
            fnWriteTextSource(content, get_document_options_w().get_source_w(role));
        if (written.code() >= 1000)
            return written.as_error();
    }

    ZPTextConflictStates states;
    CZUBList<ZubUnixDiff::SPatch> patches;
    const bool keeps_work = !is_read_only();
    if (keeps_work)
    {
        XmlSerializer::Element work = nullptr;
        if ((code = serializer.FindElement(parent, utf8("current-work-patch"), work)) >= 1000)
            return code;
        if ((code = fnLoadConflictStates(serializer, parent, utf8("conflicts"), states,
                                         utf8("item"))) >= 1000)
        {
            m_conflict_states = states;
            return code;
        }
        ZubDescStr patch_text;
        (void)serializer.GetElementText(work, patch_text);
        bool resolutions = false;
        // One settled or hand-edited conflict is enough: a level 2 state with hand_edited set
        // still makes this true, while a list of untouched level 2 states leaves it false.
        for (auto it = states.Begin(); it != states.End(); ++it)
            resolutions = resolutions || it->hand_edited || it->conflict_level != 2;
        m_state.computed = resolutions;
        if ((code = ZubUnixDiff::parse_patch(patch_text, patches)) >= 1000)
            return code;
        // Exactly one patch is accepted, which also makes the dereference of patches.Begin() at
        // the end valid.
        if (patches.Count() != 1)
            return ZubError(1090);
    }
    ZubError loaded = load_content(ui);
    if (loaded.code() == 1079)
    {
        // A 1079 from the first load is answered once: every cached source is reset and the
        // content is loaded again. A second failure is returned.
        for (std::uint32_t i = 0; i < m_state.sources_cache.nb_elem(); ++i)
            m_state.sources_cache[i].reset();
        loaded = load_content(ui);
    }
    if (loaded.is_failure())
        return loaded;
    if (!keeps_work)
        return 0;
    if (m_state.computed)
    {
        fnResetComparisonState(m_state);
        // Loads without a user interface compare silently.
        NQNoUserInterface silent;
        const ZubError computed = compute_differences(ui ? ui : &silent, false);
        if (computed.is_failure())
            return computed;
    }
    // For these three window types the load ends here and the saved work is not replayed.
    const std::int32_t gui = get_gui_type_value();
    if (gui == gui_type_show || gui == gui_type_diff2 || gui == gui_type_diff3)
        return 0;
    return replay_saved_work(states, *patches.Begin(), ui);
}

// Makes one replay attempt, exact or forced, against the inclusive text as it is computed now.
// fnReplayCurrentWork changes states and m_restored only on success, so after a failure the caller
// can try again with the other mode.
int ZPVindleTextDocument::replay_current_work(ZPTextConflictStates& states,
                                              const ZubUnixDiff::SPatch& patch, bool forced,
                                              ZubDescStr& report)
{
    // The replay needs the engine's inclusive conflicts, so a comparison still pending is finished
    // first; without a context the attempt fails with 1077.
    complete_pending_comparison(nullptr);
    const ZubTextDiffMerge::SLCSMergeContext* context = m_state.engine.get_context();
    if (!context)
        return ZubError(1077);
    ZubDescStr inclusive;
    try
    {
        inclusive = get_merged_text(0);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    ZubTextArray lines;
    const ZubError set = lines.set_text(inclusive);
    if (set.is_failure())
        return set;
    const int code = fnReplayCurrentWork(lines, 100, context->inclusive_conflicts, states, patch,
                                         forced, m_restored, report);
    // The placed states become the document's only together with a successful m_restored, so the
    // two describe the same result text.
    if (code < 1000)
        m_conflict_states = states;
    return code;
}

// Tries the exact replay first. On 1079 the user chooses between a displaced replay, which allows
// 200 lines and fuzz 3, and giving the work up. Work that could not be placed ends up in a report
// offered for the clipboard. Discarding still returns 0, so the document opens without its saved
// work.
int ZPVindleTextDocument::replay_saved_work(ZPTextConflictStates& states,
                                            const ZubUnixDiff::SPatch& patch, NQUserInterface* ui)
{
    SNQUserSettings settings;
    ZubDescStr report;
    // A successful replay replaces states with the placed ones, so this copy keeps the full list
    // for a retry and for the report of discarded work.
    ZPTextConflictStates saved = states;
    int code = replay_current_work(states, patch, false, report);
    if (code == 1079)
    {
        ZubTriState answer = ZubTriState(0);
        const ZubError asked = settings.validate_yesno_question(
            ui, question_replay_with_displacement, answer, nullptr, 0, ZubTriState(2));
        if (asked.is_failure())
            return asked;
        // Any answer but 1 discards the work; a failed question has already returned and discards
        // nothing.
        bool discard = answer != ZubTriState(1);
        if (!discard)
        {
            states = saved;
            code = replay_current_work(states, patch, true, report);
            if (code == 1079)
            {
                // The displaced replay can still fail with 1079, for instance when a conflict
                // cannot be moved into the result text. That is shown to the user and ends in a
                // discard, not in a failed load.
                const ZubDescriptiveError failure{ZubError(code)};
                if (ui)
                    (void)ui->message(failure.get_full_text().to_wx(), wxString(), 4, false);
                discard = true;
            }
            else if (code >= 1000)
                return code;
        }
        if (discard)
        {
            // Nothing half restored may remain. The report is then rebuilt from all saved states
            // and the whole patch, since everything is lost.
            m_restored.clear();
            m_conflict_states.Empty();
            report = ZubDescStr();
            if ((code = fnBuildRejectionsReport(saved, patch, report)) >= 1000)
                return code;
        }
    }
    else if (code >= 1000)
        return code;
    // An empty report means nothing was lost, so no question is asked.
    if (report.is_empty())
        return 0;
    ZubTriState answer = ZubTriState(0);
    const ZubError asked = settings.validate_yesno_question(ui, question_copy_rejections, answer,
                                                            nullptr, 0, ZubTriState(2));
    if (asked.is_failure())
        return asked;
    // The clipboard hook is optional, and its result does not affect the load.
    if (answer == ZubTriState(1))
        if (const auto& copy = desktop_hooks().set_clipboard_text)
            (void)copy(report.to_wx());
    return 0;
}

// Gives the conflict states along with m_restored filled to match, or null when there is no result
// text or the comparison fails. The pointer refers to the document's own member, so the caller
// must not free it.
ZPTextConflictStates* ZPVindleTextDocument::get_restored_work(NQUserInterface* ui)
{
    // Runs left by a replay or an earlier call are reused. Non-empty outputs are the only sign of
    // that.
    if (!m_restored.outputs.is_empty())
        return &m_conflict_states;
    if (!m_state.side_loaded[3])
        return nullptr;
    ZubTextDiffMerge engine;
    if (compute_current_work_diff(engine, ui) >= 1000)
        return nullptr;
    // The default inclusive text is the base: its runs and the result's own lines.
    const ZubTextDiffMerge::SLCSMergeContext* context = engine.get_context();
    // Cleared only after the comparison succeeded. The conflicts list stays empty on this path;
    // only a replay fills it.
    m_restored.clear();
    const auto& changes = context->changes[2];
    std::int32_t inclusive_line = 0;
    auto add = [&](std::int32_t side, std::int32_t start, std::int32_t count) {
        if (count <= 0)
            return;
        ZubLCSDiff::SOutput& output = *m_restored.outputs.new_top();
        output.side = side;
        output.start = start;
        output.count = count;
    };
    ZubTextArray::UsageCtxt cursor;
    for (std::uint32_t i = 0; i < changes.nb_elem(); ++i)
    {
        const ZubLCSDiff::SChange& change = changes[i];
        // Example with 10 inclusive lines and one change of line0 3, deleted 2, line1 3, inserted
        // 1: the runs are side 0 from 0 for 3, side 1 from 0 for 2, side 0 from 4 for 6, giving 11
        // result lines.
        add(0, inclusive_line, change.line1 - inclusive_line);
        // Taken before the pushes, so the side 1 run starts at this change's first line within
        // texts.
        const std::int32_t first_text = std::int32_t(m_restored.texts.nb_elem());
        for (std::int32_t line = 0; line < change.deleted; ++line)
        {
            ZubDescStr text;
            context->texts[1].get_tokens_text(cursor, std::uint32_t(change.line0 + line), 1, text);
            m_restored.texts.push(text);
        }
        add(1, first_text, change.deleted);
        // Inserted lines exist only in the inclusive text, so they are skipped and reach no run.
        inclusive_line = change.line1 + change.inserted;
    }
    add(0, inclusive_line, std::int32_t(context->texts[2].get_token_count()) - inclusive_line);
    engine.clear();
    return &m_conflict_states;
}
