// Preparing output targets: one walk over the targets that creates missing folders, checks
// out or unprotects write-protected items and removes items that must go or have the wrong
// kind, asking before each step.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"

#include <limits>

using ZPVDOutputs::domain;
using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;
using Tally = SFolderOperationTally;

namespace
{
// Question numbers (the one offering to skip is the next).
constexpr int q_unprotect = 11;
constexpr int q_overwrite = 13;
constexpr int q_retry_unprotect = 15;
constexpr int q_remove_empty_folder = 17;
constexpr int q_remove_folder = 19;
constexpr int q_remove_file = 21;
constexpr int q_remove_protected_file = 23;
constexpr int q_checkout = 1001;

// A checkout is tried at most once per target and walk; a stored yes to the retry question
// gives at most this many attempts at unprotecting.
constexpr int max_attempts_with_stored_yes = 3;

bool is_write_protected(const SFileMetaData& meta)
{
    return meta.has(SFileMetaData::present_access_rights) &&
           !(meta.access_rights & kFileAttrReadWrite);
}

void count(Tally* tally, int kind)
{
    if (tally)
        tally->add(kind);
}

bool allowed(const Tally* tally, int kind)
{
    return !tally || tally->is_allowed(kind);
}

int ask(SNQUserSettings& settings, NQUserInterface* ui, int question,
        const ZubDescStr* arguments, int argument_count, ZubTriState remember,
        ZubTriState& answer)
{
    try
    {
        return settings.validate_yesno_question(ui, question, answer, arguments, argument_count,
                                                remember)
            .code();
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}

// The earliest date: any listing already known is accepted.
ZubDate infinitely_old()
{
    return ZubDate(-std::numeric_limits<double>::infinity());
}

// Gives the item the owner's write right, asking whether to retry after each failure.
// Returns a failure of the question; a refused or exhausted retry leaves the item protected
// and gives 0.
int unprotect(IZPDCFileSystemItem& item, const ZubDescStr& path, bool may_skip,
              SNQUserSettings& settings, NQUserInterface* ui)
{
    const int question = q_retry_unprotect + (may_skip ? 1 : 0);
    for (int attempt = 1;; ++attempt)
    {
        const int code = item.change_access_rights(kFileAttrReadWrite, kFileAttrReadWrite, ui);
        if (code < 1000)
            return 0;
        const ZubDescriptiveError error{ZubError(code)};
        if (attempt >= max_attempts_with_stored_yes && settings.get_answer(question) == 1)
            return 0;
        const ZubDescStr arguments[3] = {path, error.get_full_text(), ZubError::get_message(code)};
        ZubTriState answer = 2;
        const int asked = ask(settings, ui, question, arguments, 3, 2, answer);
        if (asked >= 1000)
            return asked;
        if (answer != 1)
            return 0;
    }
}
} // namespace

int ZPVDDocumentOutputs::prepare_targets_for_writing(const ZPTargetList& targets,
                                                     const SFileMetaData& expected, bool may_skip,
                                                     bool& skip, SNQUserSettings& settings,
                                                     NQUserInterface* ui, bool confirm_overwrite,
                                                     bool simulate, Tally* tally)
{
    skip = false;
    const bool want_deleted = expected.is_deleted();
    const bool want_folder = expected.is_a_folder();
    for (auto it = targets.Begin(); it != targets.End(); ++it)
    {
        const ZPUrlPtr url = it->url;
        if (!url)
            return ZubError(1023, "in ZPVDDocument::prepare_targets_for_writing, target without URL");
        bool checked_out = false;
        for (;;) // once more after a checkout
        {
            ZubSmartPtr<IZPDCFileSystemItem> item;
            try
            {
                item = IZPDCVFSUrl::bind(*url);
            }
            catch (const ZubError& error)
            {
                return error.code();
            }
            if (!item)
            {
                const int code = ensure_path_to_url_exists(url, may_skip, skip, settings, ui, true,
                                                           simulate, tally);
                if (code >= 1000)
                    return code;
                break;
            }

            const SFileMetaData meta = item->get_metadata(
                SFileMetaData::present_access_rights | SFileMetaData::present_folder, true, ui);
            if (meta.in_error.code() >= 1000)
            {
                count(tally, Tally::access_errors);
                if (may_skip)
                {
                    skip = true;
                    return 0;
                }
                return meta.in_error.as_error().code();
            }
            if (!meta.has(SFileMetaData::present_deleted))
                return ZubError(1003,
                                zub_translate("metadata of item $0 are wrong, 'has_deletion' flag "
                                              "not set",
                                              domain),
                                url->get_long_path());
            if (meta.deleted)
                break;

            const bool is_folder = meta.is_a_folder();
            bool protected_item = is_write_protected(meta);
            const ZubDescStr path = url->get_editable_path();

            // The step and its question.
            bool removal = false, recursive = false;
            int question = 0;
            if (want_deleted || is_folder != want_folder)
            {
                removal = true;
                if (is_folder)
                {
                    count(tally, Tally::folder_deletions);
                    question = q_remove_empty_folder;
                    if (IZPDCFolder* folder = item->get_folder_interface())
                    {
                        ZubSmartPtr<ZubRunnable> runnable;
                        ZubSmartPtr<IZPDCFolderContents> contents;
                        try
                        {
                            contents = folder->get_contents(infinitely_old(), ui, runnable, false);
                        }
                        catch (const ZubError& error)
                        {
                            return error.code();
                        }
                        const int waited = IZPDCFileSystem::wait_for_runnable(runnable, ui, -1);
                        if (waited >= 1000)
                            return waited;
                        if (contents && contents->count() > 0)
                        {
                            recursive = true;
                            question = q_remove_folder;
                        }
                    }
                }
                else
                {
                    count(tally, Tally::file_deletions);
                    question = q_remove_file;
                    if (protected_item)
                    {
                        count(tally, Tally::file_unlocks);
                        question = q_remove_protected_file;
                    }
                }
            }
            else if (protected_item)
            {
                ZPUrlPtr mapped;
                if (!is_folder && !checked_out &&
                    IZPDCFileSystemPlugin::map_scc_operation(scc_checkout, url->get_path(), mapped) &&
                    mapped)
                {
                    ZubTriState answer = 1;
                    if (!simulate)
                    {
                        const int asked = ask(settings, ui, q_checkout, &path, 1,
                                              may_skip ? 1 : 0, answer);
                        if (asked >= 1000)
                            return asked;
                    }
                    if (answer == 1 && simulate)
                        break; // treated as writable from here on
                    if (answer == 1)
                    {
                        const ZubSmartPtr<IZPDCFileSystem> fs = mapped->get_file_system();
                        if (!fs)
                            return ZubError(1003, "URL with no file system associated in bind");
                        const int code = IZPDCFileSystem::scc_do_sync(
                            *fs, scc_checkout, *mapped, ZubDescStr(url->get_path()), ui, &settings);
                        if (code >= 1000)
                            return code;
                        checked_out = true;
                        continue;
                    }
                }
                count(tally, is_folder ? Tally::folder_unlocks : Tally::file_unlocks);
                question = q_unprotect;
            }
            else
            {
                if (!confirm_overwrite)
                    break;
                question = q_overwrite;
            }

            // Steps the tally disables skip the output.
            const bool unprotect_disabled =
                protected_item &&
                !allowed(tally, is_folder ? Tally::folder_unlocks : Tally::file_unlocks);
            const bool removal_disabled =
                removal && !allowed(tally, is_folder ? Tally::folder_deletions : Tally::file_deletions);
            if (unprotect_disabled || removal_disabled)
            {
                const char* warning = "%s necessary to write to %s but disabled. Skipping item";
                if (unprotect_disabled)
                    ZPVDOutputs::log(ui, 2, warning, zub_translate("Unlocking", domain), path);
                if (removal_disabled)
                    ZPVDOutputs::log(ui, 2, warning, zub_translate("Deletion", domain), path);
                skip = true;
                return 0;
            }

            ZubTriState answer = 1;
            if (!simulate)
            {
                const int asked = ask(settings, ui, question + (may_skip ? 1 : 0), &path, 1, 2,
                                      answer);
                if (asked >= 1000)
                    return asked;
            }
            if (answer != 1)
            {
                if (!may_skip)
                {
                    ZubError::clear_thread_description();
                    return 1004;
                }
                skip = true;
                return 0;
            }

            if (protected_item)
            {
                ZPVDOutputs::log(ui, 5, "Unlocking %s", path);
                if (!simulate)
                {
                    const int code = unprotect(*item, path, may_skip, settings, ui);
                    if (code >= 1000)
                        return code;
                }
            }
            if (removal)
            {
                ZPVDOutputs::log(ui, 5, "Removing %s", path);
                if (!simulate)
                {
                    const int code = item->remove(recursive, settings, q_remove_protected_file, ui);
                    if (code >= 1000)
                        return code;
                }
                // Only a requested deletion leaves nothing to write; after removing an item of
                // the wrong kind the caller writes its output there.
                if (want_deleted)
                    skip = true;
            }
            break;
        }
    }
    return 0;
}
