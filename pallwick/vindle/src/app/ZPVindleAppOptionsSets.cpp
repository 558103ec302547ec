// Options sets of open documents: reconciling a document's copy with the configuration's
// reference copy, applying an edited set or file type with the questions about lost work,
// and the file-type lists of the options dialogs.
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVindleDynamicFileBasedDocument.h"
#include "pallwick/vindle/src/document/ZPVindleFileBasedDocument.h"

namespace
{
// Besides being asked, this number carries a decision between two methods: apply_options_set
// records its outcome under it, and save_document_options_set reads that answer back instead of
// asking the user a second time.
constexpr std::int32_t question_replace = 6;
constexpr std::int32_t question_replace_changed_set = 7;
constexpr std::int32_t question_save_pages = 46;
// Only this dialog result lets a file-type edit through. The 0 used when no dialog hook is set is
// different from it, so that case ends like a cancelled dialog.
constexpr int dialog_ok = 5100;

using SetPtr = ZubSmartPtr<SZPVindleAllDocumentsOptions>;

// What the document would lose by adopting `options`; false when nothing.
bool change_losses(const ZPVindleDocument& document, const SZPVindleAllDocumentsOptions& options,
                   bool other_document, ZubDescStr& description)
{
    // The two document classes are tried in turn because the query is made on each class itself,
    // not on ZPVindleDocument. A document of neither kind reports no loss, so apply_options_set
    // goes ahead for it without the question about lost work.
    if (const auto* file_based = dynamic_cast<const ZPVindleFileBasedDocument*>(&document))
        return file_based->get_options_change_losses(options, other_document, description);
    if (const auto* dynamic = dynamic_cast<const ZPVindleDynamicFileBasedDocument*>(&document))
        return dynamic->get_options_change_losses(options, other_document, description);
    return false;
}

// The part of `set` that concerns `document`: its document type's options, without the
// preferred name.
SetPtr reduced(const SZPVindleAllDocumentsOptions& set, const ZPVindleDocument& document)
{
    // A fresh set receives the copy, so clearing the name below leaves the caller's set untouched.
    // With the name gone, two sets that differ only in name, or only in options of other document
    // types, can compare equal in save_document_options_set.
    SetPtr out(new SZPVindleAllDocumentsOptions());
    set.copy_for_document_type(*out, document.get_document_type_name());
    out->preferred_name = ZubDescStr();
    return out;
}

// Where the yes/no questions about replacing options are shown. A registered hook takes precedence
// over the application's own interface, and its result is returned as it is.
NQUserInterface* questions_ui(ZPVindleApp& app)
{
    const auto& hook = ZPVindleApp::document_hooks().questions_interface;
    return hook ? hook() : app.get_user_interface();
}

// Translates the pattern first and fills it afterwards, so the translation is looked up by the
// fixed text. For example "$0 ($1)" with "Sources" and "Text" gives "Sources (Text)"; an empty
// second argument leaves "Sources ()".
wxString filled(const char* id, const ZubDescStr& first, const ZubDescStr& second)
{
    wxString text = zub_translate(id).to_wx();
    text.Replace("$0", first.to_wx());
    text.Replace("$1", second.to_wx());
    return text;
}
} // namespace

// Reconciles in three stages: find the configuration's reference for the document's copy, decide
// whether the reference may win, then hand the document the chosen set. Answer 1 means the
// reference replaces the copy, 0 means the copy is kept as a set of its own, and 2 means still
// undecided.
void ZPVindleApp::save_document_options_set(ZPVindleDocument& document, SNQUserSettings* settings)
{
    // Without settings from the caller, a local object holds the answers, so a decision taken here
    // lasts only for this call. apply_options_set passes its own object to hand over a decision
    // already made.
    SNQUserSettings own(SNQUserSettingsPromptRegistration::global_list());
    SNQUserSettings& answers = settings ? *settings : own;
    const SZPVindleAllDocumentsOptions* copy = document.get_document_alldocs_options_ro();
    if (!copy)
        return;
    ZPClientConfiguration& configuration = *get_config(0);

    // The identifier is tried first because it still matches after a set has been renamed. The
    // name is only a fallback, and an empty name is not looked up.
    SZPVindleAllDocumentsOptions* reference = configuration.find_options_set(copy->unique_id);
    if (!reference && !copy->preferred_name.is_empty())
        reference = configuration.get_options_set(copy->preferred_name, false);
    if (!reference)
    {
        // Deleted from the application: stored again from the document's copy, temporary.
        const ZubDescStr key = configuration.store_options_set_under_new_name(*copy);
        // The set is looked up again under the key it was actually stored with, which may differ
        // from the preferred name. It then takes over the copy's identifier, so that later lookups
        // by the document's identifier find it.
        reference = configuration.get_options_set(key, false);
        reference->unique_id = copy->unique_id;
        configuration.sessions.set_temporary(key, true);
    }
    // When the copy already agrees with the reference there is nothing to reconcile, and the
    // document is left alone without any question.
    if (copy->is_subpart_equal(*reference, 2))
        return;

    ::ZubTriState answer = answers.get_answer(question_replace);
    // An answer given beforehand skips both the automatic decision and the question.
    if (answer == 2)
    {
        // No question is needed for a mono-file document, or when the sets differ only outside
        // this document's type: the reference is then taken silently.
        if (document.is_mono_file() || reduced(*copy, document)->equals(*reduced(*reference, document)))
            answer = 1;
    }
    if (answer == 2)
    {
        const ZubDescStr arguments[2] = {copy->preferred_name, ZubDescStr()};
        // Any non-zero result, not just a failure of 1000 or more, is turned into 0. A question
        // that could not be completed thus keeps the session's settings rather than overwriting
        // them.
        if (answers.validate_yesno_question(questions_ui(*this), question_replace, answer,
                                            arguments, 2, 2) != 0)
            answer = 0;
    }
    if (answer != 1)
    {
        // Keep the session settings: a set of their own, named after the document.
        SZPVindleAllDocumentsOptions kept;
        // The copy is combined with the configuration's shared options before it is compared or
        // stored, so the comparison below is made on a complete set.
        SZPVindleConfig::assign_with_shared_options(*copy, configuration.shared_documents_options,
                                                    kept);
        // An identical stored set is reused, so that keeping the same settings repeatedly does not
        // pile up duplicates. Otherwise the kept set is added, and the reference is fetched under
        // the key that add_options_set returns, not under the document name it was given.
        SZPVindleAllDocumentsOptions* same = configuration.find_options_set(kept.unique_id);
        if (same && same->equals(kept))
            reference = same;
        else
        {
            kept.preferred_name = document.get_document_name();
            const ZubDescStr key = configuration.add_options_set(kept);
            reference = configuration.get_options_set(key, false);
        }
    }
    // Reached with either answer: the reference is the configuration's set after a yes, and the
    // matching or newly added own set after a no.
    document.set_diff_options_from_application(reference, 0, 1, get_user_interface());
}

// Stores the set in the configuration and gives it to the document. Results of 1000 or more are
// failures. A refusal of the first question returns 0 with nothing stored, whereas a refusal of
// the question about lost work still stores the set and only keeps the document from adopting it.
ZubError ZPVindleApp::apply_options_set(const ZubSmartPtr<SZPVindleAllDocumentsOptions>& set,
                                        bool ask_first, ZPVindleDocument& document, bool force)
{
    if (!set)
        return ZubError(1003, "no options set to apply");
    SNQUserSettings answers(SNQUserSettingsPromptRegistration::global_list());
    NQUserInterface* ui = questions_ui(*this);
    ZPClientConfiguration& configuration = *get_config(0);
    if (ask_first)
    {
        ::ZubTriState answer = 2;
        // A failed question is returned to the caller before anything has been changed. An answer
        // other than yes ends the call as a success without effect.
        if (const ZubError code =
                answers.validate_yesno_question(ui, question_save_pages, answer, nullptr, 0, 2);
            code.code() >= 1000)
            return code;
        if (answer != 1)
            return 0;
    }
    // Work goes on with a separate object completed with the shared options, so the caller's set
    // is not the one stored below.
    SetPtr options(new SZPVindleAllDocumentsOptions());
    SZPVindleConfig::assign_with_shared_options(*set, configuration.shared_documents_options,
                                                *options);

    ZubDescStr lost;
    ZubDescStr description;
    if (change_losses(document, *options, false, description))
        lost = ZubDescStr(document.get_title(false, merge_format_none).to_wx() + " (" +
                          description.to_wx() + ")\n");
    if (!lost.is_empty())
    {
        const ZubDescStr arguments[2] = {
            options->preferred_name,
            ZubDescStr(zub_translate("The following information will be lost:\n").to_wx() +
                       lost.to_wx())};
        const ZubGuid current = document.get_optionsset_id();
        // The wording depends on whether the document already uses this set and is getting an
        // edited version of it, or is moving to a set with another identifier.
        const std::int32_t question =
            current == options->unique_id ? question_replace : question_replace_changed_set;
        ::ZubTriState answer = 2;
        if (const ZubError code =
                answers.validate_yesno_question(ui, question, answer, arguments, 2, 2);
            code.code() >= 1000)
            return code;
        // Whichever question was asked, its answer is filed under question_replace, the one
        // save_document_options_set looks at. The branch without losses records a yes for the same
        // reason.
        answers.set_answer(question_replace, answer);
    }
    else
        answers.set_answer(question_replace, 1);

    // A set whose identifier is already known is stored under its existing key and so replaces the
    // old version; only an unknown one gets a new name.
    ZubDescStr key = configuration.get_options_set_key(options->unique_id);
    if (key.is_empty())
        key = configuration.make_options_set_name(*options);
    configuration.store_options_set(key, options.pointer());

    // Must follow the storing: if the document uses this same set, its copy is now compared with
    // the edited version. After a no, this call is what saves the session's settings as a separate
    // set.
    save_document_options_set(document, &answers);
    if (answers.get_answer(question_replace) == 1)
        document.set_diff_options_from_application(options.pointer(), 0, force ? 1 : 0, ui);
    return 0;
}

// Edits a copy of the stored file type and writes it back only after the dialog is confirmed, then
// has the document take its options set again so that the change reaches it. Returns 1003 for an
// unknown or uncopyable type and 1004 when the dialog is not confirmed.
ZubError ZPVindleApp::edit_file_type_options(const SZPVindleFileTypeId& id,
                                             ZPVindleDocument& document)
{
    ZPClientConfiguration& configuration = *get_config(0);
    const ZPConfig::ObjectPtr stored = configuration.get_file_type_options(id);
    if (!stored)
        return ZubError(1003, "no such file type");
    // The copy is made through the stored object's run-time class, so it has the same concrete
    // type. An object that is not a configuration object is deleted here, since no smart pointer
    // holds it yet.
    wxObject* made = stored->GetClassInfo()->CreateObject();
    auto* copy = dynamic_cast<IZPConfigurationObject*>(made);
    if (!copy)
    {
        delete made;
        return ZubError(1003, "the file type cannot be copied");
    }
    ZubSmartPtr<IZPConfigurationObject> held(copy);
    *copy = *stored;
    const int result = document_hooks().file_type_options_dialog
                           ? document_hooks().file_type_options_dialog(
                                 *copy, ZPVindleDocumentType::find_by_name(id.document_type),
                                 get_user_interface())
                           : 0;
    // Nothing has been stored at this point, so leaving here discards the edit together with the
    // copy. The thread's error description is cleared so that no older text accompanies the 1004.
    if (result != dialog_ok)
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    configuration.set_file_type_options(id, *copy);
    const SZPVindleAllDocumentsOptions* current = document.get_document_alldocs_options_ro();
    SZPVindleAllDocumentsOptions* reference =
        current ? configuration.find_options_set(current->unique_id) : nullptr;
    if (!reference && current)
    {
        // The document's set no longer exists: stored again from the document's copy.
        save_document_options_set(document, nullptr);
        // The lookup uses the document's identifier as it is now, because the call above may have
        // given the document another set.
        reference = configuration.find_options_set(document.get_optionsset_id());
    }
    if (!reference)
        return 0;
    // No preliminary question is asked, and the set is forced on the document although its
    // identifier has not changed.
    return apply_options_set(SetPtr(reference), false, document, true);
}

// Lists the shared file types first and then, if wanted, those of the options sets. The set filter
// restricts only the second part; the type filter applies to both.
void ZPVindleApp::get_file_types_in_options_sets(std::vector<SFileTypeInOptionsSetDesc>& list,
                                                 bool include_options_sets,
                                                 const ZPVindleDocumentType* type_filter,
                                                 bool include_folder_types,
                                                 const ZubGuid& set_filter)
{
    // Visitor that turns configuration entries into list rows. It tells two kinds apart by the
    // object's class: a file type, whose key is its identifier as text, and any other object,
    // whose key is taken as the name of a document type. Skipped entries return true just like
    // added ones.
    class FileTypeNamer : public ZPConfig::Doer
    {
    public:
        FileTypeNamer(std::vector<SFileTypeInOptionsSetDesc>& out, const ZubDescStr& set_name,
                      const ZubGuid& set_id, const ZPVindleDocumentType* filter, bool folders)
            : m_out(out), m_set_name(set_name), m_set_id(set_id), m_filter(filter),
              m_folders(folders)
        {
        }
        bool operator()(const ZPConfig&, const ZubDescStr& key, IZPConfigurationObject* object) override
        {
            if (auto* file_type = dynamic_cast<SZPVindleFileTypesOptions*>(object))
            {
                // The resolved pointer is preferred, and the name is looked up only without one. A
                // type that stays unknown is dropped when a filter is set, but listed with an
                // empty type label when none is.
                const ZPVindleDocumentType* type =
                    file_type->document_type ? file_type->document_type
                                             : ZPVindleDocumentType::find_by_name(file_type->document_type_id);
                if (m_filter && type != m_filter)
                    return true;
                SFileTypeInOptionsSetDesc entry;
                entry.document_type_name = file_type->document_type_id;
                (void)entry.file_type.set_from_text(key);
                entry.options_set = m_set_id;
                entry.label = ZubDescStr(filled("$0 ($1)", file_type->label,
                                                type ? type->get_label(true) : ZubDescStr()));
                m_out.push_back(entry);
                return true;
            }
            const ZPVindleDocumentType* type = ZPVindleDocumentType::find_by_name(key);
            // A defaults row needs a known type that has a class for default file-type options.
            // Collections are left out here unless folders are wanted; the file-type branch above
            // does not look at that flag.
            if (!type || (m_filter && type != m_filter) ||
                (!m_folders && type->is_collection()) || !type->get_default_file_type_options_class())
                return true;
            SFileTypeInOptionsSetDesc entry;
            entry.document_type_name = type->get_name();
            // The blank identifier takes the place of a file type's own, since the row stands for
            // the type's defaults. A set keyed "Web" and a type labelled "Text" give the label
            // "Web - defaults (Text)".
            entry.file_type = ZubGuid();
            entry.options_set = m_set_id;
            entry.label = ZubDescStr(filled("$0 - defaults ($1)", m_set_name, type->get_label(true)));
            m_out.push_back(entry);
            return true;
        }

    private:
        // A reference to the caller's vector: the visitor appends and never clears, so successive
        // visitors build one list in the order of their runs.
        std::vector<SFileTypeInOptionsSetDesc>& m_out;
        ZubDescStr m_set_name;
        ZubGuid m_set_id;
        const ZPVindleDocumentType* m_filter;
        bool m_folders;
    };

    list.clear();
    ZPClientConfiguration& configuration = *get_config(0);
    const ZubGuid null_id; // no identifier, as OrderByLabel reads it
    FileTypeNamer global(list, ZubDescStr(), null_id, type_filter, include_folder_types);
    configuration.shared_documents_options.file_types_options.for_each(global);
    if (!include_options_sets)
        return;
    const bool every_set = set_filter == ZubGuid(ZubGuid::ENone);
    CZUBList<ZubDescStr> keys;
    configuration.get_options_set_keys(keys);
    for (auto key = keys.Begin(); key != keys.End(); ++key)
    {
        SZPVindleAllDocumentsOptions* set = configuration.get_options_set(*key, false);
        // A key without a set is passed over, and so is a set that does not match the filter
        // unless every set is wanted.
        if (!set || (!every_set && set->unique_id != set_filter))
            continue;
        FileTypeNamer namer(list, *key, set->unique_id, type_filter, include_folder_types);
        set->default_file_types_options->for_each(namer);
        // Only a set that isolates its file types has its own list of them walked. For other sets
        // the shared list, already walked above, is the one that counts.
        if (set->shared_options_isolation.file_types_options)
            set->shared_options_cache.file_types_options.for_each(namer);
    }
}
