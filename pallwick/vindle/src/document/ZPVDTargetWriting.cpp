// Writing a document to its targets: preparation, a backup of each existing target until the
// last one is written, serialisation into the target's file system, stylesheet
// post-processing, and the item question the folder document shares.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/IZPDCReplacement.h"
#include "pallwick/common/src/vfs/NQProgressBreakerProxies.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using ZPVDOutputs::domain;
using ZPVDOutputs::utf8_bytes;
using ZPVDOutputs::utf8_text;
using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;

namespace
{
std::atomic<ZPVDDocumentOutputs::TextHook> resources_hook{nullptr};
std::atomic<ZPVDDocumentOutputs::TextHook> language_hook{nullptr};

ZubDescStr resources_folder()
{
    if (const ZPVDDocumentOutputs::TextHook hook = resources_hook.load())
        return hook();
    return ZubDescStr(fnGetResourcesDir(), ZubEnc::utf8);
}

ZubDescStr language_code()
{
    if (const ZPVDDocumentOutputs::TextHook hook = language_hook.load())
        return hook();
    if (ZPVindleApp* app = ZPVindleApp::get())
        return app->get_ui_language_code();
    return utf8_text("en");
}

ZubDescStr configured_processor()
{
    if (ZPVindleApp* app = ZPVindleApp::get())
        if (ZPClientConfiguration* config = app->get_config(0))
            return config->environment_options.xsltproc_command;
    return ZubDescStr();
}

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The stylesheet with its variables filled in.
ZubDescStr expand_stylesheet(const ZubDescStr& stylesheet)
{
    std::string text = utf8_bytes(stylesheet);
    replace_all(text, "$(app_path)", utf8_bytes(resources_folder()));
    replace_all(text, "$(language)", utf8_bytes(language_code()));
    return utf8_text(text); // the platform's separator is already "/"
}

// Runs the stylesheet processor on `input` into the target (directly into a sibling of a
// local target, renamed over it; else into a temporary file copied onto it).
int post_process(const ZPUrlPtr& input, const ZPUrlPtr& target, const ZubDescStr& stylesheet,
                 NQUserInterface* ui)
{
    const ZubDescStr sheet = expand_stylesheet(stylesheet);
    const bool local = (target->get_capabilities() & IZPDCFileSystem::cap_local) != 0;
    std::string sibling;
    ZPUrlPtr temporary;
    ZubDescStr output;
    if (local)
    {
        int code = 0;
        sibling = ZPVDOutputs::make_sibling(utf8_bytes(target->get_path()), code);
        if (sibling.empty())
            return code;
        output = utf8_text(sibling);
    }
    else
    {
        try
        {
            temporary = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(ZubDescStr());
        }
        catch (const ZubError& error)
        {
            return error.code();
        }
        output = temporary->get_path();
    }

    std::int32_t exit_status = -1;
    ZubDescStr command = configured_processor();
    const ZubError ran =
        fnRunStylesheetProcessor(input->get_path(), sheet, output, ui, exit_status, command);
    if (ran.is_failure())
    {
        if (local)
        {
            const ZubError::Description pending = ZubError::get_thread_description();
            (void)::unlink(sibling.c_str());
            ZubError::set_thread_description(pending);
        }
        // A cancelled processor is no failure of the write, but what it left is cut: the
        // target keeps its old content.
        return ran.code() == 1004 ? 0 : ran.code();
    }
    if (local)
    {
        if (::rename(sibling.c_str(), utf8_bytes(target->get_path()).c_str()) != 0)
        {
            const int code = ZubError::from_system_error(ZubSystem::map_system_error(errno),
                                                         target->get_path())
                                 .code();
            (void)::unlink(sibling.c_str());
            return code;
        }
        try
        {
            // Tell the file system (and its watchers) that the target changed.
            const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*target);
            if (item)
                (void)item->get_metadata(SFileMetaData::present_size, true, ui);
        }
        catch (const ZubError&)
        {
        }
        return 0;
    }
    // The processor wrote the final bytes: both sides keep the default encodings, so the
    // copy is binary.
    const SEncodingProperties defaults;
    const SSourceDescription from(temporary, false, defaults, defaults);
    const SSourceDescription to(target, false, defaults, defaults);
    SDateComparisonSettings dates;
    // Placing the output is a step of this write, not a copy of the user's: its log line
    // would only name a temporary file (and reach standard error in command-line runs).
    ui->no_log_zone(true);
    const int code = ZPVDDocumentOutputs::copy_file_synchronously(
        from, to, SFileMetaData(), SFileMetaData(), ui, false, nullptr, dates);
    ui->no_log_zone(false);
    return code;
}

// Creates and serialises one output file; every stream is aborted and released on return.
int write_file(ZPVDDocumentOutputs::IWriter& document, const ZPUrlPtr& url,
               const STargetDescription& target, int format, SNQUserSettings& settings,
               NQUserInterface* ui)
{
    const ZubSmartPtr<IZPDCFileSystem> fs = url->get_file_system();
    if (!fs)
        return ZubError(1003, "URL with no file system associated in bind");
    ZubSmartPtr<IZPDCFileStream> stream;
    try
    {
        fs->create_file(*url, kWrite | kCreateAlways | kAutoAbort, false, ui, stream, nullptr);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    if (!stream)
        return ZubError(1003, "in ZPVDDocument::write_targets");

    // Cancellation still works; progress reports are dropped.
    NQNoProgressBreakerProxy breaker(ui);
    (void)stream->set_breaker(&breaker);
    int code = 0;
    {
        ZubByteStream bytes(stream.pointer(), false);
        ZubByteStreamIter out = bytes.begin_write();
        code = document.serialize_output(out, format == merge_format_html ? merge_format_xml : format,
                                         target, target.output_index, ui, settings, 0);
        if (code < 1000)
        {
            bytes.flush_io();
            if (!bytes.is_ok())
            {
                code = bytes.get_error().code();
                if (bytes.get_error_description())
                    ZubError::set_thread_description(*bytes.get_error_description());
            }
        }
        // Detaching writes the window back; a failure already met keeps its description.
        const ZubError::Description pending = ZubError::get_thread_description();
        bytes.clear();
        if (code >= 1000)
            ZubError::set_thread_description(pending);
    }
    if (code < 1000)
    {
        const ZubError validated = stream->Validate();
        if (validated.is_failure())
            code = validated.code();
    }
    if (code >= 1000)
    {
        const ZubError::Description pending = ZubError::get_thread_description();
        (void)stream->Abort();
        ZubError::set_thread_description(pending);
    }
    (void)stream->set_breaker(nullptr);
    return code;
}
} // namespace

ZPVDDocumentOutputs::TextHook ZPVDDocumentOutputs::set_resources_folder_hook(TextHook hook)
{
    return resources_hook.exchange(hook);
}

ZubDescStr ZPVDDocumentOutputs::get_resources_folder()
{
    return resources_folder();
}

ZPVDDocumentOutputs::TextHook ZPVDDocumentOutputs::set_language_code_hook(TextHook hook)
{
    return language_hook.exchange(hook);
}

int ZPVDDocumentOutputs::ask_item_question(int question, const ZubDescStr& item,
                                           const ZubDescriptiveError& error,
                                           SNQUserSettings& settings, NQUserInterface* ui,
                                           ZubTriState& answer)
{
    if (error.code() == 1004)
    {
        ZubError::clear_thread_description();
        return 1004;
    }
    const ZubDescStr arguments[2] = {item, error.get_full_text()};
    try
    {
        return settings.validate_yesno_question(ui, question, answer, arguments, 2, 2).code();
    }
    catch (const ZubError& thrown)
    {
        return thrown.code();
    }
}

int ZPVDDocumentOutputs::write_targets(IWriter& document, const ZPTargetList& targets, int format,
                                       bool folder_item, bool& skipped, SNQUserSettings& settings,
                                       NQUserInterface* ui)
{
    skipped = false;
    // A device, a pipe or a socket is never replaced, set aside nor written into.
    for (auto it = targets.Begin(); it != targets.End(); ++it)
        if (it->url && (it->url->get_capabilities() & IZPDCFileSystem::cap_local) != 0)
            if (const ZubError refused = ZubFileSystem::check_replaceable(it->url->get_path());
                refused.is_failure())
                return refused.code();
    SFileMetaData expected;
    expected.flags = SFileMetaData::present_folder | SFileMetaData::present_deleted;
    int code = prepare_targets_for_writing(targets, expected, folder_item, skipped, settings, ui,
                                           false, false, nullptr);
    if (code >= 1000)
        return code;
    if (skipped)
        return 0;
    code = document.ensure_serializable(format, ui);
    if (code >= 1000)
        return code;

    // Destroyed without commit on every failure below: each target written so far is
    // restored from its backup.
    ZPReplacementList replacements;
    // Replacements and the stylesheet processor need an interface to work and wait through;
    // a write without one (a script, a background save) uses a silent one rather than
    // refusing.
    NQNoUserInterface silent;
    NQUserInterface* backup_ui = ui ? ui : &silent;
    document.release_cached_streams();
    const bool backups = format == merge_format_result || format == merge_format_status ||
                         format == merge_format_template;
    for (auto it = targets.Begin(); it != targets.End(); ++it)
    {
        const ZPUrlPtr& url = it->url;
        if (backups && !url->points_to_well(nullptr, nullptr))
        {
            const ZubSmartPtr<IZPDCReplacement> replacement(
                new IZPDCReplacement(backup_ui, url, true, IZPDCReplacement::copy_aside,
                                     utf8_text(".nqbak")));
            if (replacement->last_error.code() >= 1000)
            {
                ZubTriState answer = 2;
                code = ask_item_question(folder_item ? 4 : 3, url->get_editable_path(),
                                         replacement->last_error, settings, ui, answer);
                if (code >= 1000)
                    return code;
                if (answer != 1)
                {
                    if (folder_item)
                    {
                        skipped = true;
                        return 0;
                    }
                    ZubError::clear_thread_description();
                    return 1004;
                }
            }
            replacements.add(replacement);
        }

        // Reports are post-processed when their options name a stylesheet (HTML options
        // always name one; without any there is nothing the processor could do).
        const ZubDescStr stylesheet = document.get_stylesheet(format);
        const bool processed = (format == merge_format_html || format == merge_format_xml) &&
                               !stylesheet.is_empty();
        ZPUrlPtr write_url = url;
        if (processed)
        {
            try
            {
                write_url = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(ZubDescStr());
            }
            catch (const ZubError& error)
            {
                return error.code();
            }
        }
        code = write_file(document, write_url, *it, format, settings, ui);
        if (code >= 1000)
            return code;
        if (processed)
        {
            code = post_process(write_url, url, stylesheet, backup_ui);
            if (code >= 1000)
                return code;
        }
    }

    if (replacements.commit_all() >= 1000)
        ZPVDOutputs::log(ui, 2, "Could not remove backup files", ZubDescStr());
    return 0;
}
