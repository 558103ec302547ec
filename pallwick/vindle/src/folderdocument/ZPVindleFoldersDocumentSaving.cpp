// Saving a folder comparison: its merge result is the writing job over the whole document,
// after the result folder was made ready; the answer is the fully-solved test's.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"

using Document = ZPVindleFoldersDocument;

namespace
{
constexpr const char* domain = "nordtafel-pallwick-vindle";
constexpr std::int32_t question_simulate = 45;
constexpr int error_message_style = 516;

bool folder_exists(const ZPUrlPtr& url, NQUserInterface* ui)
{
    try
    {
        const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url);
        if (!item)
            return false;
        const IZPDCFileSystemItem::SFileMetaData meta = item->get_metadata(
            IZPDCFileSystemItem::SFileMetaData::present_deleted |
                IZPDCFileSystemItem::SFileMetaData::present_folder,
            true, ui);
        return !meta.is_deleted() && meta.is_a_folder();
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        return false;
    }
}
} // namespace

ZubError Document::save() const
{
    const SOutputOptions output = get_output_options();
    if (output.are_output_places_well_defined())
    {
        ZubError::clear_thread_description();
        return ZubError(1002);
    }
    return ZubError(1007, zub_translate("Output folders not defined", domain));
}

ZubError Document::prepare_result_output(SNQUserSettings*, NQUserInterface* ui)
{
    const std::int32_t gui = get_gui_type_value();
    if (!get_output_options().are_output_places_well_defined() && gui != gui_type_show &&
        gui != gui_type_edit)
    {
        if (ui)
            ui->message(zub_translate("Please choose where to write the merge result before "
                                      "saving it.",
                                      domain)
                            .to_wx(),
                        zub_translate("Error", domain).to_wx(), error_message_style, true);
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    if (!get_document_options().get_source(kRoleResult).output)
        return ZubError();
    const ZPUrlPtr url = get_role_base_url(kRoleResult);
    if (!url)
        return ZubError();
    // A result folder that does not exist yet is made and becomes the result root.
    if (!folder_exists(url, ui))
    {
        const int created = create_folder_synchronously(url, ui, 64, 1, false, nullptr);
        if (created >= 1000)
            return ZubError(created);
    }
    return renew_result_root(ui);
}

ZubError Document::renew_result_root(NQUserInterface* ui)
{
    const ZPFspTreeObject* root = fnAsFspTreeObject(m_role_roots[kRoleResult].pointer());
    if (!get_document_options().get_source(kRoleResult).output || (root && root->is_present()))
        return ZubError();
    // A root made while its folder was missing lists nothing: the result is placed anew.
    try
    {
        return set_result_output(get_output_options(), true, ui);
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

ZubError Document::load_or_save(bool saving, int flags, std::int32_t format,
                                SNQUserSettings* settings, NQUserInterface* ui,
                                ZPVindleDocumentExportOptions* options)
{
    if (!is_loaded())
    {
        const ZubError loaded = load(ui);
        if (loaded.code() >= 1000)
            return loaded;
    }
    if (!saving || options || format != merge_format_result)
        return ZPVindleDocument::load_or_save(saving, flags, format, settings, ui, options);

    SNQUserSettings own;
    SNQUserSettings& answers = settings ? *settings : own;
    ZubError code = prepare_result_output(&answers, ui);
    if (code.code() >= 1000)
        return code;
    const ZubSmartPtr<ItemCursor> items = make_item_iterator(*this, scope_document);
    if (!items)
        return ZubError(1003, "in ZPVindleFoldersDocument::load_or_save, no item iterator");
    const bool simulate = settings && settings->get_answer(question_simulate) == 1;
    // The job's context holds the written items until their new result sides are in: what
    // the writing itself put there does not reset their written states.
    SMultiPassJobCtxt job;
    code = write_items(*items, simulate, ui, &job, &answers);
    if (code.code() >= 1000)
        return code;
    notify_watchers(ZPVindleDocumentSavedEvent(2));
    // What the writing changed on disk reaches the items before they are judged (a result
    // folder made by the writing itself was never listed).
    (void)renew_result_root(ui);
    while (run_step(ui))
        if (ui && !ui->yield())
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
    if (job.write_failures > 0)
        return job.first_write_failure.as_error();
    if (is_in_fully_solved_state(&answers, ui))
        return ZubError();
    ZubError::clear_thread_description();
    return ZubError(1088);
}
