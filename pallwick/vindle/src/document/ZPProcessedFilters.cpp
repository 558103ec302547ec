// Converter chains over the sources: the tasks, their completion in the source caches, the
// local copies of non-local sources and the application to a set of sources.
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace
{
// Capability flag of a URL naming a local file.
constexpr std::uint32_t local_file_capability = 0x800;
// Capability flag of a file system that transfers whole files only.
constexpr std::uint32_t whole_file_capability = 0x400;

// `token` with each of the four variables replaced by its value, scanned once from left to
// right: a substituted value is never searched again.
std::string substitute(const std::string& token, const std::string& input_value,
                       const std::string& output_value, const std::string& naked_input,
                       const std::string& naked_output)
{
    // Each name includes its closing parenthesis, so no entry is a prefix of another and the order
    // of the table does not affect the match.
    static const struct
    {
        const char* name;
        // Index into `values` below; the two lists must be kept in step when a variable is added.
        int value;
    } variables[] = {{"$(input)", 0}, {"$(output)", 1}, {"$(nake-input)", 2}, {"$(nake-output)", 3}};
    const std::string* values[] = {&input_value, &output_value, &naked_input, &naked_output};
    std::string out;
    std::size_t at = 0;
    while (at < token.size())
    {
        bool replaced = false;
        // A token such as "-o$(output)" with the output /tmp/a.txt becomes "-o/tmp/a.txt": the
        // text before the variable is copied one character at a time, then the whole name is
        // replaced at once.
        if (token[at] == '$')
            for (const auto& v : variables)
                if (token.compare(at, std::char_traits<char>::length(v.name), v.name) == 0)
                {
                    out += *values[v.value];
                    // The scan moves on in `token`, not in `out`, so a path that itself contains
                    // "$(output)" stays as it is.
                    at += std::char_traits<char>::length(v.name);
                    replaced = true;
                    break;
                }
        // A "$" that starts none of the four names is copied like any other character. This also
        // moves the scan forward on every pass, so the loop ends.
        if (!replaced)
            out += token[at++];
    }
    return out;
}

// The link itself is examined, so a dangling symbolic link counts as existing. Only a definite
// "not found" gives false; another failure to read the status counts as existing.
bool path_exists(const ZubDescStr& path)
{
    std::error_code ignored;
    return std::filesystem::symlink_status(ZPLaunch::utf8_bytes(path), ignored).type() !=
           std::filesystem::file_type::not_found;
}

// Takes a file or a whole folder tree. A failed removal goes unreported, because the caller
// already has the converter's own error to record.
void remove_output(const ZubDescStr& path)
{
    std::error_code ignored;
    // remove_all never follows a symbolic link; it removes the link itself.
    std::filesystem::remove_all(ZPLaunch::utf8_bytes(path), ignored);
}

// Brings the key stored in a cache into the form of a filter context, so that the two can be
// compared and a key can start a filter run.
ZPVindleFilterOptions::SApplicationCtxt context_of(const SSourceCachedInformation::SFilteringKey& key)
{
    return {key.document_type, key.as_sub_document};
}
} // namespace

ZPProcessParams fnMakeConverterTask(const ZPVindleUserFilterOptions& converter,
                                    const ZubDescStr& input, const ZubDescStr& output)
{
    const std::string in = ZPLaunch::utf8_bytes(input);
    const std::string out = ZPLaunch::utf8_bytes(output);
    const std::string application = ZPLaunch::utf8_bytes(converter.application);
    const std::string arguments = ZPLaunch::utf8_bytes(converter.arguments);

    ZPProcessParams task;
    task.name = converter.name;
    task.check_exit_status = converter.check_exit_code;
    task.expected_exit_status = converter.default_success_code;
    task.texts.AddTail(converter.application);
    // Splitting comes before substitution, so a path with spaces stays one argument: "-i $(input)"
    // with /tmp/a b.txt gives two arguments, "-i" and "/tmp/a b.txt".
    for (const std::string& token : ZPLaunch::split_command_line(arguments))
        task.texts.AddTail(ZPLaunch::utf8_text(substitute(token, in, out, in, out)));
    const std::string shown =
        fnEscapeCommandArgumentUtf8(application) + " " +
        substitute(arguments, fnEscapeCommandArgumentUtf8(in), fnEscapeCommandArgumentUtf8(out),
                   in, out);
    task.command_line = ZPLaunch::utf8_text(shown);
    return task;
}

// ---- The process list of one source -----------------------------------------------------

ZPProcessedFilters::ZPProcessedFilters(const ZubDescStr& title, const ZPConfig* filters,
                                       NQUserInterface* ui, ZPVindleApp* app,
                                       SSourceCachedInformation* cache,
                                       const SConversionContext& context)
    : m_filters(filters), m_context(context)
{
    // The set-up order of a new chain: name, application and interface, cache, steps.
    set_name(title);
    m_app = app;
    m_ui = ui;
    set_target_cache(cache);
    reset_steps(0);
}

void ZPProcessedFilters::set_name(const ZubDescStr& name)
{
    text = name;
}

void ZPProcessedFilters::set_target_cache(SSourceCachedInformation* cache)
{
    m_cache = cache;
}

void ZPProcessedFilters::reset_steps(std::int32_t value)
{
    m_steps_value = value;
    // Position 0 has a meaning of its own: the input is then the source described by the cache,
    // not the output of an earlier converter.
    m_next_converter_index = 0;
    m_current_input = ZubDescStr();
    m_last_command_line = ZubDescStr();
    m_last_converter_name = ZubDescStr();
    m_last_output.empty();
    // Drops the chain's hold on its earlier outputs; a temporary one that nothing else holds is
    // deleted here.
    m_outputs.Empty();
    m_output_existed = false;
}

// Leaves the chain's position unchanged, so it can be called as a probe before the run;
// get_next_task makes the same search again and is what moves the chain on.
std::int32_t ZPProcessedFilters::find_next_converter()
{
    if (m_next_converter_index < 0 || !m_filters || !m_cache || !m_cache->description)
        return -1;
    // The first converter sees the source as described; later ones the previous output.
    SSourceDescription later;
    const SSourceDescription* input = m_cache->description;
    if (m_next_converter_index > 0)
    {
        // When no URL can be made from the path, the filters are asked about a description without
        // a URL, and the error text is cleared so that it does not linger on the thread.
        try
        {
            later.url = IZPDCFileSystemPlugin::make_url(m_current_input);
        }
        catch (const ZubError&)
        {
            ZubError::clear_thread_description();
        }
        input = &later;
    }
    // Required by should_apply; what it collects is dropped, since only the yes or no answer
    // matters here.
    SFiltersSideEffectsByRole no_side_effects;
    // Filters are members named by their number. A number without a member gives a null pointer
    // and is passed over, so gaps in the numbering do no harm.
    for (std::uint32_t n = static_cast<std::uint32_t>(m_next_converter_index);
         n < m_filters->next_number(); ++n)
    {
        auto* filter = dynamic_cast<ZPVindleFilterOptions*>(
            m_filters->get_member(ZPLaunch::utf8_text(std::to_string(n)), false).pointer());
        // The type test comes first: a loading filter that is not a converter is skipped without
        // evaluating its conditions.
        if (filter && dynamic_cast<ZPVindleUserFilterOptions*>(filter) &&
            filter->should_apply(m_app, *input, nullptr, ZubMime::SHints(), m_context,
                                 E3WayUndefined, no_side_effects))
            return static_cast<std::int32_t>(n);
    }
    return -1;
}

// Starts nothing itself: it hands out one task and moves the state on as if that task had
// succeeded. From then on m_current_input names the output of the pending task, which set_error
// relies on.
ZPProcessParams ZPProcessedFilters::get_next_task()
{
    const std::int32_t k = find_next_converter();
    if (k < 0)
    {
        // Makes the end permanent: find_next_converter answers -1 at once for a negative position,
        // until reset_steps is called.
        m_next_converter_index = -1;
        return {};
    }
    auto* converter = dynamic_cast<ZPVindleUserFilterOptions*>(
        m_filters->get_member(ZPLaunch::utf8_text(std::to_string(k)), false).pointer());
    // True for the first converter only, wherever it stands in the list, since handing out a task
    // sets the position to at least 1.
    if (m_next_converter_index == 0)
    {
        // The converted URL was cleared: this is the override URL, the local copy or the
        // source itself.
        const ZPUrlPtr url = m_cache->get_effective_url();
        m_current_input = url ? ZubDescStr(url->get_path()) : ZubDescStr(ZubEnc::utf8);
    }

    ZPUrlPtr output;
    int code = converter->compute_output_url(m_current_input, output);
    // Codes below 1000 count as success. The output is checked only then, so that a failure of the
    // naming itself keeps its own code.
    if (code < 1000 && (!output || !(output->get_capabilities() & local_file_capability)))
        code = ZubError(1001, zub_translate("Invalid output URL, empty or not local")).code();
    if (code >= 1000)
    {
        const ZubDescriptiveError failure{ZubError(code)};
        if (m_ui)
            m_ui->log_with_date(fnLogLevelFromError(code),
                                wxString::FromUTF8(ZPLaunch::utf8_bytes(
                                    zub_translate(("Evaluating filter '$0' output file name:"))
                                        .parameterize(1, converter->name))) +
                                    "\n" +
                                    wxString::FromUTF8(ZPLaunch::utf8_bytes(failure.get_full_text())),
                                wxString(), wxDateTime::Now());
        // The cache is not written here, so a converted URL left by an earlier step of the chain
        // stays in place.
        m_next_converter_index = -1;
        return {};
    }

    const ZubDescStr output_path(output->get_path());
    // Must come before m_current_input is overwritten below, as the task still needs the input
    // path.
    ZPProcessParams task = fnMakeConverterTask(*converter, m_current_input, output_path);
    m_last_converter_name = converter->name;
    m_last_command_line = task.command_line;
    m_current_input = output_path;
    m_last_output = output;
    m_outputs.AddTail(output);
    // A folder output is created by the naming itself: it counts as this run's.
    m_output_existed = !converter->output_is_folder && path_exists(output_path);
    // The search resumes after the converter just used, so each one runs at most once per chain.
    // With converters at 2 and 5, the position goes 0, 3, 6.
    m_next_converter_index = k + 1;
    return task;
}

void ZPProcessedFilters::set_error(const ZubDescriptiveError& error, std::int32_t exit_status,
                                   const ZubDescStr& output)
{
    (void)exit_status;
    (void)output;
    ZubDescriptiveError outcome = error;
    // m_current_input is the output path here, because get_next_task has already moved it on.
    if (outcome.code() < 1000 && !m_current_input.is_empty() && !path_exists(m_current_input))
        outcome = ZubDescriptiveError(
            1001, zub_translate(("$0 failed to produce expected output, though it reports normal execution."))
                      .parameterize(1, m_last_converter_name));
    if (outcome.code() >= 1000)
    {
        // Also discards the result of earlier converters in the chain: a half-converted source is
        // not offered as the converted one.
        m_cache->converted_url.empty();
        m_cache->conversion_error = ZubDescriptiveError(
            1001, zub_translate(("Error while applying converter: $0\nCommand line was: $1"))
                      .parameterize(2, outcome.get_full_text(), m_last_command_line));
        // For a folder output the flag is false, so after a failure the folder goes with
        // everything in it.
        if (!m_output_existed && !m_current_input.is_empty())
            remove_output(m_current_input);
        m_next_converter_index = -1;
    }
    else if (m_last_output)
    {
        // Each success overwrites the previous one, so at the end of the chain the cache names the
        // last output.
        m_cache->converted_url = m_last_output;
        // A folder output is listed afresh; the listing is not waited for.
        if (ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*m_last_output))
            if (IZPDCFolder* folder = item->get_folder_interface())
            {
                ZubSmartPtr<ZubRunnable> runnable;
                folder->refresh_contents(ZubDate::now(), m_ui, runnable, false);
            }
    }
    // Set after a failure too. Once fnApplySourceFilters has stored the key, the same context does
    // not run the failed chain again.
    m_cache->filtered = true;
    m_cache->converted = true;
}

// ---- Sources ------------------------------------------------------------------------------

int fnNeedsConversion(SSourceCachedInformation& cache,
                      const ZPVindleFilterOptions::SApplicationCtxt& context, NQUserInterface* ui,
                      bool& process)
{
    // Set first, so every early return below means "do not convert".
    process = false;
    if (!cache.description || !cache.description->url)
        return 0;
    // Being filtered is not enough: a cache filtered for another document type or sub-document
    // setting is converted again.
    if (cache.filtered && context_of(cache.filtering_key) == context)
        return 0;
    if (cache.override_url)
    {
        process = true;
        return 0;
    }
    bool folder = false;
    const int code = cache.check_is_folder(folder, ui).code();
    if (code == 1033)
        return code;
    process = (code < 1000 || code == 1091) && !folder;
    return 0;
}

int fnFetchSourcesLocally(SSourceCachedInformation* const* caches, std::uint32_t count,
                          NQUserInterface* ui, const std::uint8_t* selection)
{
    // One slot per source. All transfers are started before the first wait, so they can overlap; a
    // slot left null has nothing to wait for.
    std::vector<ZubSmartPtr<ZubRunnable>> runnables(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SSourceCachedInformation* cache = caches[i];
        if (!cache || (selection && !selection[i]) || cache->local_copy_url || !cache->description ||
            !cache->description->url)
            continue;
        const IZPDCVFSUrl& url = *cache->description->url;
        const std::uint32_t capabilities = url.get_capabilities();
        if (capabilities & local_file_capability)
            continue;
        if (!(capabilities & whole_file_capability))
        {
            // No runnable is stored for this source, so the waiting loop below leaves this error
            // in place.
            cache->load_error = ZubDescriptiveError(
                1091, zub_translate(("This file system does not support get command and is not "
                                         "local, data inaccessible")));
            continue;
        }
        if (cache->stream)
            if (ZPUrlPtr local = cache->stream->get_local_url())
            {
                cache->local_copy_url = local;
                cache->load_error = ZubDescriptiveError();
                continue;
            }
        try
        {
            // Only the last part of the remote path is used: /docs/a.html gives the suffix a.html.
            const std::string remote = ZPLaunch::utf8_bytes(ZubDescStr(url.get_path()));
            const std::string name = std::filesystem::path(remote).filename().string();
            ZPUrlPtr local = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(
                ZPLaunch::utf8_text(name));
            // The cache holds the temporary URL from here on; `local` ends with this block, and
            // the file would be deleted with its last holder while the transfer may still be
            // writing it.
            cache->local_copy_url = local;
            const int code = url.get_file_system()->get(url, CZUBFileName(local->get_path()), ui,
                                                        runnables[i]);
            // Final when no runnable was given; otherwise the waiting loop replaces it with the
            // outcome of the transfer.
            cache->load_error = code ? ZubDescriptiveError(ZubError(code)) : ZubDescriptiveError();
        }
        catch (const ZubError& error)
        {
            // Recorded for this source alone; the loop goes on with the others.
            cache->load_error = ZubDescriptiveError(error);
        }
    }
    bool cancelled = false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!runnables[i])
            continue;
        // After one cancelled wait the remaining ones are not entered: if the second of four
        // transfers is cancelled, the third and fourth get 1004 directly.
        const int code = cancelled ? 1004 : IZPDCFileSystem::wait_for_runnable(runnables[i], ui, -1);
        caches[i]->load_error = code ? ZubDescriptiveError(ZubError(code)) : ZubDescriptiveError();
        cancelled = cancelled || code == 1004;
    }
    // Other failures are found only in each cache's load error, so callers must look there as
    // well.
    return cancelled ? 1004 : 0;
}

int fnApplySourceFilters(ZPVindleApp* app, const SZPVindleSharedDocumentsOptions& shared,
                         const ISourcesCachePointersProxy& sources, NQUserInterface* ui,
                         const ZPVindleFilterOptions::SApplicationCtxt& context)
{
    const std::uint32_t count = sources.get_sources_count();
    std::vector<SSourceCachedInformation*> caches;
    std::vector<std::unique_ptr<ZPProcessedFilters>> lists;
    std::vector<std::uint8_t> has_converter;
    try
    {
        // The three vectors share the index of the source; entries for null or skipped sources
        // stay in place to keep them aligned.
        caches.resize(count);
        lists.resize(count);
        has_converter.assign(count, 0);
    }
    catch (const std::bad_alloc&)
    {
        return 1024;
    }

    bool any = false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SSourceCachedInformation* cache = caches[i] = sources.get_source_cache_w(i);
        if (!cache || !cache->description)
            continue;
        bool process = false;
        const int code = fnNeedsConversion(*cache, context, ui, process);
        if (code == 1033)
            return code;
        if (!process)
            continue;
        // Must be cleared before the chain starts: the effective URL is the first converter's
        // input, and an old converted result would otherwise be converted again.
        cache->converted_url.empty();
        cache->conversion_error = ZubDescriptiveError();
        cache->file_type = ZubGuid(ZubGuid::EZero);
        lists[i] = std::make_unique<ZPProcessedFilters>(
            ZubDescStr(cache->description->url->get_path()), &shared.filters.loading, ui, app,
            cache, context);
        // Sources without a matching converter are left out of the local copies, so they cost no
        // transfer.
        has_converter[i] = lists[i]->find_next_converter() >= 0;
        any = true;
    }

    if (any)
    {
        const int fetched = fnFetchSourcesLocally(caches.data(), count, ui, has_converter.data());
        if (fetched >= 1000)
            return fetched;
        // A non-local source that could not be copied is not converted.
        for (std::uint32_t i = 0; i < count; ++i)
            if (lists[i] && has_converter[i] && caches[i]->load_error.code() >= 1000 &&
                !(caches[i]->description->url->get_capabilities() & local_file_capability))
                lists[i].reset();
        // Borrowed pointers; `lists` owns the chains and outlives the run.
        std::vector<IZPProcessList*> running;
        for (std::uint32_t i = 0; i < count; ++i)
            if (lists[i])
                running.push_back(lists[i].get());
        const ZubError ran = fnRunProcessLists(running.data(), static_cast<int>(running.size()),
                                               false, 2, ui);
        if (ran.is_failure())
            return ran.code();
    }

    // Covers folders and sources without a converter as well, whose chains never reached
    // set_error.
    for (SSourceCachedInformation* cache : caches)
    {
        if (!cache)
            continue;
        cache->filtered = true;
        // The key that fnNeedsConversion compares on the next call.
        cache->filtering_key = {context.document_type, context.as_sub_doc};
        (void)cache->ensure_file_type(app, ui, shared, context.document_type);
        ZubError::clear_thread_description();
        // The converted item may be of another kind than the source.
        cache->clear_folder_check();
    }
    return 0;
}

ZubError SSourceCachedInformation::open_stream(ZubSmartPtr<IZPDCFileStream>& stream_out,
                                               ZPVindleApp* app, NQUserInterface* ui,
                                               const SZPVindleSharedDocumentsOptions& shared,
                                               const SFilteringKey& key, bool* changed,
                                               int open_flags)
{
    // With a stream already in the cache the filters are not run again.
    if (!stream)
    {
        const SSingleSourceCachePointerProxy self(this);
        const int code = fnApplySourceFilters(app, shared, self, ui, context_of(key));
        if (code >= 1000)
            return ZubError(code);
        // A failed converter is recorded in the cache and not returned by fnApplySourceFilters, so
        // it needs a check of its own.
        if (conversion_error.code() >= 1000)
            return conversion_error.as_error();
    }
    // The effective URL is read only now, after the filters may have set the converted URL.
    return open_url_stream(get_effective_url(), stream_out, app, ui, changed, open_flags);
}
