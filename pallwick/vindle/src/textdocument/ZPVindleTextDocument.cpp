// The text comparison document: state, set-up, loading, reopening and options.
#include "pallwick/common/src/remote/NQUri.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubParallelTasks.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubMimeVersionControl.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/ZPSyntaxColouringOptions.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextLoading.h"

#include <cstring>
#include <string>
#include <vector>

// Holds the state of a text comparison and takes each side from its source to text ready for
// comparing. A load opens the sources in role order, decodes them on worker threads, then finishes
// them in role order on the calling thread, and at last runs the engine or marks the comparison as
// pending. Changes of options, encoding, source or GUI type follow one pattern: drop the results
// that no longer hold, unload the sides concerned, change the options, announce the change and
// load again. Sides still marked as loaded are not read again.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleTextDocument, ZPVindleFileBasedDocument);

namespace
{
// Codes of 1000 and above count as failures throughout this code. This one is special in
// load_content and load_side: it ends the load at once, while other opening failures are recorded
// for their side and the load goes on.
constexpr int sources_changed_code = 1079;

ZubDescriptiveError sources_changed()
{
    return ZubDescriptiveError(ZubError(
        sources_changed_code,
        zub_translate("The data used as the base of current work changed unexpectedly")));
}

// The result role is left out on purpose: it has no side in the engine, so engine_side and
// swap_sides have no meaning for it.
bool is_left_right_or_ancestor(std::int32_t role)
{
    return role >= 0 && role <= 2;
}

// The engine's side of a role: left 1, right 2, ancestor 0.
int engine_side(std::int32_t role)
{
    return role == 0 ? 1 : role == 1 ? 2 : 0;
}

template <class T>
void swap_values(T& a, T& b)
{
    T kept = a;
    a = b;
    b = kept;
}
} // namespace

// Each cache entry points at the description held inside full_options, so full_options has to
// exist before the loop runs. Later code replaces a source by assigning into that same description
// object, never by putting another object in its place, which keeps these pointers valid.
STextDocState::STextDocState() : full_options(new ZPVindleDocument::SFullDocOptions())
{
    sources_cache.allocate(kRoleCount);
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        sources_cache[role].description = &full_options->options.get_source_w(role);
}

ZPVindleTextDocument::ZPVindleTextDocument()
{
    m_processor.document = this;
}

// The shutdown work runs here, while the members of this class still exist; once this body ends
// they are destroyed. The engine is emptied last, after whatever the shutdown step may still need
// from it.
ZPVindleTextDocument::~ZPVindleTextDocument()
{
    kill_before_destruction();
    m_state.engine.clear();
}

// ---- Set-up ----------------------------------------------------------------------------------

int ZPVindleTextDocument::initialize_document(ZPVindleApp* application, const SOptions& options,
                                              ZPSourcesCache* caches,
                                              const SZPVindleAllDocumentsOptions* set,
                                              const SMergeDocumentActivity& activity,
                                              bool sub_document, bool transfer,
                                              NQUserInterface* ui)
{
    // The set-up comes first, then the options are copied field by field, then the caches, and the
    // options set last, because applying the set looks at the sources and the comparison state.
    // The caller's caches may hold fewer entries than there are roles: with two entries, roles 0
    // and 1 are filled and the others keep their fresh state.
    setup_document(application, activity, sub_document);
    SOptions& mine = get_document_options_w();
    mine.gui_type = options.gui_type;
    mine.document_type = options.document_type;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        mine.get_source_w(role) = options.get_source(role);
    mine.container_document = options.container_document;
    mine.export_options = options.export_options;
    mine.export_values[0] = options.export_values[0];
    mine.export_values[1] = options.export_values[1];
    if (caches)
        for (std::int32_t role = 0; role < kRoleCount && std::uint32_t(role) < caches->nb_elem(); ++role)
            m_state.sources_cache[role].assign((*caches)[role]);
    mine.document_type = &ZPVindleTextDocumentType::instance();
    m_processor.document = this;
    set_diff_options_from_application(set, true, transfer, ui);
    return 0;
}

const ZPVindleDocumentType* ZPVindleTextDocument::get_document_type() const
{
    return &ZPVindleTextDocumentType::instance();
}

// The configuration, user interface and caches are ignored: this class answers with its own type
// whatever the sources are.
const ZPVindleDocumentType* ZPVindleTextDocument::resolve_document_type(
    const IZPConfigurationObject*, NQUserInterface*, CZUBList<SSourceCachedInformation*>&)
{
    return &ZPVindleTextDocumentType::instance();
}

// ---- Loading ---------------------------------------------------------------------------------

bool ZPVindleTextDocument::is_comparing_gui_type() const
{
    const std::int32_t gui = get_gui_type_value();
    return gui == gui_type_diff2 || gui == gui_type_diff3 || gui == gui_type_merge2 ||
           gui == gui_type_merge3;
}

// The base class can veto first. A single-file document has nothing to solve. Otherwise the first
// text coordinator found gives the answer, since it knows what the user has resolved; without one,
// the engine's own conflict list decides, after a postponed comparison has been run. A document
// with no engine context is reported as not solved.
bool ZPVindleTextDocument::is_in_fully_solved_state(SNQUserSettings* settings,
                                                    NQUserInterface* ui)
{
    if (!ZPVDDocument::is_in_fully_solved_state(settings, ui))
        return false;
    if (is_mono_file())
        return true;
    for (auto it = get_coordinators().Begin(); it != get_coordinators().End(); ++it)
        if (auto* coordinator = dynamic_cast<IZPTextDocumentCoordinator*>(*it))
            return coordinator->are_all_conflicts_resolved();
    complete_pending_comparison(ui);
    const ZubTextDiffMerge::SLCSMergeContext* context = m_state.engine.get_context();
    return is_comparing_gui_type() && context && context->conflicts.is_empty();
}

bool ZPVindleTextDocument::is_comparison_current() const
{
    if (!has_comparison())
        return false;
    // Only the roles the GUI type reads: an ancestor given to a two-way document is never
    // loaded and must not make every load compare again.
    const std::int32_t gui = get_gui_type_value();
    // The highest role that the GUI type reads: 2 for three-way diff and merge, 1 for two-way, 0
    // for a single file. For a two-way document roles 0 and 1 are checked, and one of them that
    // has a URL but is not loaded makes the comparison out of date.
    const std::int32_t last = gui == gui_type_diff3 || gui == gui_type_merge3 ? 2
                              : is_comparing_gui_type()                       ? 1
                                                                              : 0;
    for (std::int32_t role = 0; role <= last; ++role)
        if (get_document_options().get_source(role).url && !m_state.side_loaded[role])
            return false;
    return true;
}

// Looks for sources that changed on disk since their metadata was recorded, before anything is
// read. Sides already loaded are skipped, as their text is in memory and no longer depends on the
// file.
int ZPVindleTextDocument::check_sources_unchanged(NQUserInterface* ui)
{
    for (std::int32_t role = 0; role <= 2; ++role)
    {
        SSourceCachedInformation& cache = m_state.sources_cache[role];
        const ZPUrlPtr url = cache.get_effective_url();
        if (!url || m_state.side_loaded[role])
            continue;
        ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url);
        // The order of the operands matters: the metadata is brought up to date even when there is
        // no comparison yet. A change is an error only when a comparison exists that was built on
        // the older data; on a first load it is simply taken in.
        if (item && cache.update_file_metadata(item.pointer(), ui) && has_comparison())
        {
            ZubDescriptiveError changed = sources_changed();
            (void)ZubError(changed);
            return sources_changed_code;
        }
    }
    return 0;
}

// Chooses between one thread and the comparison threads by the total size of the opened streams,
// so that small files don't pay for starting threads. A size that can't be known in advance, from
// a stream that can't seek or whose length query throws, counts as large. Sides without a stream
// add nothing.
std::int32_t ZPVindleTextDocument::decoding_threads(const std::vector<SSideRead>& reads,
                                                    std::size_t opened) const
{
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < opened; ++k)
    {
        IZPDCFileStream* stream = reads[k].stream.pointer();
        if (stream == nullptr)
            continue;
        if (!stream->IsSeekable())
            return comparison_threads();
        try
        {
            total += stream->Length();
        }
        catch (const ZubError&)
        {
            // The failed length query is no failure of the load, so its description is cleared
            // rather than left on the thread for a later error to pick up.
            ZubError::clear_thread_description();
            return comparison_threads();
        }
        if (total >= parallel_decoding_bytes)
            return comparison_threads();
    }
    return 1;
}

// Returns at once when the comparison is still current, so callers may ask freely. An ordinary
// failure to open or decode a side does not become the return value here: it is kept in
// side_errors and the load carries on. For a single-file document the call therefore returns
// success even when its source could not be read; look at side_errors for that.
ZubError ZPVindleTextDocument::load_content(NQUserInterface* ui)
{
    if (is_comparison_current())
        return ZubError();
    if (const int code = check_sources_unchanged(ui); code >= 1000)
        return ZubError(sources_changed());
    // The converters of the options set run over every source, which also settles their
    // file types; then each side reads its converted data.
    if (const int code = apply_source_converters(ui); code >= 1000)
        return ZubError(code);
    const std::int32_t gui = get_gui_type_value();
    // Role 0 is read in every GUI type; the right side joins for comparisons and the ancestor for
    // three-way ones. The position in this vector, and not the role, indexes the reads.
    std::vector<std::int32_t> roles = {0};
    if (is_comparing_gui_type())
        roles.push_back(1);
    if (gui == gui_type_diff3 || gui == gui_type_merge3)
        roles.push_back(2);
    // Every source is opened in order; the opened ones are then read and converted at once
    // (each on a comparison thread) and finished in order, so that every side ends as a
    // one-by-one load leaves it. A source that changed ends the load after the ones before.
    std::vector<SSideRead> reads(roles.size());
    std::size_t opened = 0;
    // Stops before counting the side that changed, so opened is both the number of sides to decode
    // and the index of the one that stopped the load. If the right side changed, opened is 1: the
    // left side is still decoded and finished, and reads[1] carries the error reported below.
    for (; opened < roles.size(); ++opened)
        if (open_side(roles[opened], ui, reads[opened]) == sources_changed_code)
            break;
    // Runs on several threads at once. Each call touches its own element of reads, whose size is
    // fixed before the tasks start, and the state entry of its own role, so no lock is needed.
    // Exceptions must not leave a task, so they are stored and raised again on the calling thread.
    auto decode = [&](std::uint32_t k, ZubRunnableBreaker* breaker) -> int
    {
        try
        {
            decode_side(roles[k], reads[k], breaker);
        }
        catch (const ZubError& error)
        {
            reads[k].error = ZubDescriptiveError(error);
            reads[k].thrown = std::make_exception_ptr(error);
        }
        catch (...)
        {
            reads[k].thrown = std::current_exception();
        }
        return 0;
    };
    (void)Zub::run_parallel_tasks(std::uint32_t(opened), decoding_threads(reads, opened), decode,
                                  ui ? ui->get_breaker() : nullptr);
    // Sides are finished one after another because this step uses the source caches and the side
    // effects of the filters, which belong to the whole document. When a side threw, those before
    // it are already stored, those after it are not, and loaded stays as it was.
    for (std::size_t k = 0; k < opened; ++k)
    {
        // What a one-by-one load would have let out, from the first side that threw.
        if (reads[k].thrown)
        {
            if (reads[k].error.code() >= 1000)
                throw reads[k].error.as_error();
            std::rethrow_exception(reads[k].thrown);
        }
        finish_side(roles[k], ui, reads[k]);
    }
    // The side that changed was never passed to finish_side, so its error has to be recorded here.
    if (opened < roles.size())
    {
        m_state.side_errors[roles[opened]] = reads[opened].error;
        return ZubError(m_state.side_errors[roles[opened]]);
    }
    // Set even when a side failed with an ordinary error, so that ensure_serializable doesn't
    // repeat the load; the failure remains visible in side_errors.
    m_state.loaded = true;
    refresh_result_file_type_options();
    if (!is_comparing_gui_type())
        return ZubError();
    // A patch export compares the stored bytes on its own; whatever else asks for the
    // engine's results computes them then.
    if (get_activity().kind == SMergeDocumentActivity::kind_export &&
        get_activity().format == merge_format_unixpatch)
    {
        m_state.comparison_pending = true;
        return ZubError();
    }
    // A load without user interface still compares, silently.
    NQNoUserInterface silent;
    return compute_differences(ui ? ui : &silent, false);
}

// Runs the comparison that load_content put off for a patch export. Code that reads the engine's
// results calls this first; it does nothing when no comparison is pending or the results are
// already there. The outcome is dropped, so callers check the computed flag or the context
// afterwards.
void ZPVindleTextDocument::complete_pending_comparison(NQUserInterface* ui)
{
    if (!m_state.comparison_pending || m_state.computed)
        return;
    NQNoUserInterface silent;
    (void)compute_differences(ui ? ui : &silent, false);
}

namespace
{
// The bytes of the file a converted source was converted from (its local copy when not
// local), as raw bytes.
ZubDescriptiveError read_unconverted(SSourceCachedInformation& cache,
                                     const SSourceDescription& description, NQUserInterface* ui,
                                     STextStoredSide& stored)
{
    ZPUrlPtr url = description.url;
    if (cache.local_copy_url)
        url = cache.local_copy_url.pointer();
    ZubSmartPtr<IZPDCFileStream> stream;
    const ZubError opened = cache.open_url_stream(url, stream, nullptr, ui, nullptr, 545);
    if (opened.code() >= 1000)
        return ZubDescriptiveError(opened);
    ZubByteStream bytes(stream.pointer(), false);
    std::string content;
    // The file is read by position in blocks of up to 65536 bytes, moving on by the count really
    // received, so short reads are fine. With full blocks a file of 150000 bytes gives 65536,
    // 65536 and 18928 bytes, and then a read of zero bytes ends the loop.
    char buffer[65536];
    std::uint64_t got = 0;
    for (std::uint64_t position = 0; bytes.read_some(position, buffer, sizeof buffer, got) && got != 0;
         position += got)
        content.append(buffer, std::size_t(got));
    // The loop ends in the same way at the end of the data and on a failure, so the stream's error
    // tells them apart. It is fetched before the cache lets its stream go.
    const ZubError error = bytes.get_error();
    cache.release_stream();
    if (error.code() >= 1000)
        return ZubDescriptiveError(error);
    stored.bytes = ZubDescStr(reinterpret_cast<const std::uint8_t*>(content.data()),
                              content.size(), ZubEnc::raw_bytes);
    // Marked as raw bytes with no signature length: a signature in the file is part of content
    // here and is not counted separately, unlike in decode_side.
    stored.encoding = ZubEnc::raw_bytes;
    stored.signature_length = 0;
    return ZubDescriptiveError();
}
} // namespace

// Loads one side in the same three steps as load_content, on the calling thread. It returns 0 even
// when reading failed, with the reason in side_errors; the single failing return value is the one
// for a source that changed.
int ZPVindleTextDocument::load_side(std::int32_t role, NQUserInterface* ui)
{
    SSideRead read;
    if (open_side(role, ui, read) == sources_changed_code)
    {
        m_state.side_errors[role] = read.error;
        return sources_changed_code;
    }
    decode_side(role, read, ui ? ui->get_breaker() : nullptr);
    finish_side(role, ui, read);
    return 0;
}

// Gets the stream of a side ready but reads no text. A return of 0 with a null stream has two
// meanings: nothing to read, because there is no URL or the side is already loaded, or a failure
// to open, which read.error describes. The later steps rely on the null stream to skip the side.
int ZPVindleTextDocument::open_side(std::int32_t role, NQUserInterface* ui, SSideRead& read)
{
    SSourceCachedInformation& cache = m_state.sources_cache[role];
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();

    // The file type's text options are refreshed at every read.
    m_state.side_file_type_options[role] = resolve_file_type_options(role);

    const ZPUrlPtr url = cache.get_effective_url();
    if (!url || m_state.side_loaded[role])
        return 0;
    bool changed = false;
    // The converters of the options set run first when the source was not converted.
    SSourceCachedInformation::SFilteringKey key;
    key.document_type = get_document_type();
    key.as_sub_document = is_sub_document();
    const SZPVindleSharedDocumentsOptions shared_none;
    const ZubError opened =
        cache.open_stream(read.stream, get_application(), ui, set ? set->shared_options_cache : shared_none,
                          key, &changed, 545);
    if (opened.code() >= 1000)
    {
        read.error = ZubDescriptiveError(opened);
        read.stream = nullptr;
        return 0;
    }
    // A change matters only when results exist that were computed from the older data. The stream
    // is dropped, so that no new text gets mixed with those results.
    if (changed && has_comparison())
    {
        read.error = sources_changed();
        read.stream = nullptr;
        return sources_changed_code;
    }
    return 0;
}

// Turns the bytes of a stream into text in the memory encoding and keeps the original bytes beside
// it. It may run on a worker thread, so it writes only to read and to the encoding entry of its
// own role; the caches and filters are left to finish_side.
void ZPVindleTextDocument::decode_side(std::int32_t role, SSideRead& read,
                                       ZubRunnableBreaker* breaker)
{
    if (!read.stream)
        return;
    const SSourceDescription& description = get_document_options().get_source(role);
    ZubByteStream bytes(read.stream.pointer(), false);
    read.error = fnReadSideText(bytes, *description.loading_encoding, read.text,
                                m_state.side_encodings[role]);
    if (read.error.code() >= 1000)
        return;
    STextStoredSide& stored = read.stored;
    stored.encoding = read.text.get_encoding();
    // The bytes have to be taken before the conversion at the end, which works on read.text and
    // would lose the form the file was stored in.
    stored.bytes = read.text;
    // An encoding without signature bytes shares the read text's block.
    const std::string signature = m_state.side_encodings[role].use_signature
                                      ? fnSignatureBytes(stored.encoding)
                                      : std::string();
    if (!signature.empty())
    {
        // Reading leaves the signature out of the text, so it is put back in front here. With a
        // signature of 3 bytes and a text of 10 bytes, stored.bytes holds 13 bytes and
        // signature_length is 3, which lets a reader skip to the text.
        stored.signature_length = std::uint32_t(signature.size());
        stored.bytes = ZubDescStr(signature.data(), signature.size(), ZubEnc::raw_bytes);
        if (!stored.bytes.concatc_raw(read.text.get_data(), read.text.get_byte_length(),
                                      ZubEnc::raw_bytes))
        {
            read.error = ZubDescriptiveError(1024, nullptr);
            return;
        }
    }
    stored.bytes.set_encoding(ZubEnc::raw_bytes);
    read.error = fnConvertToMemoryEncoding(description, read.text, breaker);
}

// Completes a side on the calling thread and is the step that stores its text in the document. On
// any error the text, stored bytes and loaded flag are left as they were, the error is recorded,
// and the stream is released all the same.
void ZPVindleTextDocument::finish_side(std::int32_t role, NQUserInterface* ui, SSideRead& read)
{
    SSourceCachedInformation& cache = m_state.sources_cache[role];
    const SSourceDescription& description = get_document_options().get_source(role);
    // A converted source is stored as the file it was converted from.
    if (read.stream && read.error.code() < 1000 && cache.converted_url)
    {
        // The unconverted file is opened through the same cache, so the stream on the converted
        // data is let go first. The bytes replace those taken in decode_side, while read.text
        // still comes from the converted data.
        cache.release_stream();
        read.error = read_unconverted(cache, description, ui, read.stored);
    }
    if (read.stream && read.error.code() < 1000)
    {
        if (is_comparing_gui_type() && m_state.side_file_type_options[role])
        {
            ZPVindleFilterOptions::SApplicationCtxt context;
            context.document_type = get_document_type();
            context.as_sub_doc = is_sub_document();
            const SZPVindleFilters& filters = m_state.side_file_type_options[role]->filters;
            // The filters work on a copy, so that read.text still holds the unfiltered text for
            // the round trip below and remains in use if the filtered form is rejected.
            ZubDescStr filtered = read.text;
            read.error = fnApplyTextFilters(get_application(), filters, true, description,
                                            E3WayDifferentiationRole(role), context, side_effects,
                                            filtered);
            // A filter that changes the text serves only when the saving filters give the
            // side back as it is, so that a result written through them keeps its bytes (an
            // XML file already indented is not pretty-printed, nor compacted on saving).
            if (read.error.code() < 1000 && !filtered.has_same_bytes(read.text))
            {
                ZubDescStr back = filtered;
                // The two passes treat errors differently: a failing loading filter fails the
                // whole side, whereas a failing saving filter only means that the filtered text is
                // not used. The result is kept in a separate variable for that reason.
                const ZubDescriptiveError saved =
                    fnApplyTextFilters(get_application(), filters, false, description,
                                       E3WayDifferentiationRole(role), context, side_effects, back);
                if (saved.code() < 1000 && back.has_same_bytes(read.text))
                {
                    read.text = filtered;
                    read.stored.filtered = true;
                }
                else
                {
                    // The rejected loading pass may have recorded side effects for this role. They
                    // are wiped, since they describe a text that is not going to be used.
                    SFiltersSideEffectsByRole::SEntry& entry = side_effects.roles[role];
                    entry.list.Empty();
                    entry.loading_count = 0;
                }
            }
        }
        if (read.error.code() < 1000)
        {
            // The three entries are set together, so a loaded side has both its text and its
            // stored bytes.
            m_state.side_stored[role] = read.stored;
            m_state.side_texts[role] = read.text;
            m_state.side_loaded[role] = true;
        }
    }
    // Assigned on success too, which clears the error of an earlier failed attempt.
    m_state.side_errors[role] = read.error;
    read.stream = nullptr;
    cache.release_stream();
}

// Forgets what was read for a role, but not its options or its source cache. With keep_comparison
// the engine's results and the metadata flags outlive the texts, unless the comparison is still
// pending.
void ZPVindleTextDocument::unload_side(std::int32_t role, bool keep_comparison)
{
    // Has to be worked out before the entries below are emptied. A side that failed or was empty
    // does not by itself cause the comparison to be dropped here; callers that need it gone call
    // reset_results(false) first.
    const bool had_text = m_state.side_errors[role].code() < 1000 && !m_state.side_texts[role].is_empty();
    m_state.side_loaded[role] = false;
    m_state.side_texts[role] = ZubDescStr();
    m_state.side_stored[role] = STextStoredSide();
    m_state.side_encodings[role] = SEncodingProperties();
    if (!keep_comparison)
        m_state.side_metadata[role].flags = 0;
    m_state.side_errors[role] = ZubDescriptiveError();
    // A pending comparison has nothing to keep: it would read the texts that go.
    if ((had_text && !keep_comparison) || m_state.comparison_pending)
        fnResetComparisonState(m_state);
}

// The processor's data goes in either case; the flag decides only about the engine's results.
// swap_sides passes true because it has already turned those results round.
void ZPVindleTextDocument::reset_results(bool keep_comparison)
{
    m_processor.clear_all();
    if (!keep_comparison)
        fnResetComparisonState(m_state);
}

void ZPVindleTextDocument::unload_input_files()
{
    m_state.loaded = false;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        unload_side(role, true);
}

// The result has no file type of its own and takes the left side's. It is to be called again
// whenever the left side's file type may have changed.
void ZPVindleTextDocument::refresh_result_file_type_options()
{
    m_state.sources_cache[kRoleResult].file_type = m_state.sources_cache[0].file_type;
    m_state.side_file_type_options[kRoleResult] = resolve_file_type_options(kRoleResult);
}

// Gives back a private copy, so a side keeps the options it was read with even if the set is
// edited later; open_side asks again at each read. The pointer is null when there is no set, or
// when the set offers no text file type, and callers test for that.
ZubSmartPtr<ZPVDTextFileTypeOptions>
ZPVindleTextDocument::resolve_file_type_options(std::int32_t role) const
{
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    if (!set)
        return {};
    // The user file type recorded for the source, when it holds text options; else the
    // set's default text file type.
    const ZubGuid& id = m_state.sources_cache[role].file_type;
    if (!SSourceCachedInformation::is_null_file_type(id))
        if (auto* file_type = dynamic_cast<SZPVindleFileTypesOptions*>(
                set->shared_options_cache.file_types_options.get_member_by_guid(id).pointer()))
            if (auto* options = dynamic_cast<ZPVDTextFileTypeOptions*>(file_type->options.pointer()))
                return new ZPVDTextFileTypeOptions(*options);
    if (ZPVDTextFileTypeOptions* options =
            fnGetTextFileTypeOptions(const_cast<SZPVindleAllDocumentsOptions&>(*set)))
        return new ZPVDTextFileTypeOptions(*options);
    return {};
}

// The role is ignored, because loading works on the document as a whole. Once loaded is set
// nothing is read again, even if one side failed.
ZubError ZPVindleTextDocument::ensure_serializable(std::int32_t, NQUserInterface* ui)
{
    if (m_state.loaded)
        return ZubError();
    return load_content(ui);
}

// ---- Sides -----------------------------------------------------------------------------------

ZubDescStr ZPVindleTextDocument::get_side_text(std::int32_t role) const
{
    if (m_state.side_errors[role].code() >= 1000)
        return ZubDescStr(ZubEnc::utf8);
    return m_state.side_texts[role];
}

// An explicit choice for saving wins, and is also what an unloaded side reports. Otherwise the
// text's first line ending decides, and a text without one gives the unspecified value.
std::int32_t ZPVindleTextDocument::get_side_line_delimiter(std::int32_t role) const
{
    const std::int32_t saving = get_document_options().get_source(role).saving_encoding->line_delimiter;
    if (!m_state.side_loaded[role] || saving != SEncodingProperties::unspecified_line_delimiter)
        return saving;
    // The first line's end: the first LF, or a CR not followed by LF.
    const ZubDescStr& text = m_state.side_texts[role];
    const auto* bytes = reinterpret_cast<const char*>(text.get_data());
    const std::uint64_t length = text.get_length();
    for (std::uint64_t i = 0; i < length; ++i)
        if (bytes[i] == '\n' || bytes[i] == '\r')
        {
            // The piece handed on ends right after the first line break, so later, different
            // endings have no influence. For "ab\r\ncd" the CR is at index 2 and the LF at 3, so
            // end becomes 4 and "ab\r\n" is examined; for "ab\rcd" end stays 3.
            std::uint64_t end = i + 1;
            if (bytes[i] == '\r' && end < length && bytes[end] == '\n')
                ++end;
            return ZubTextStreamIter::detect_line_delimiter(ZubDescStr(bytes, end, ZubEnc::utf8));
        }
    return SEncodingProperties::unspecified_line_delimiter;
}

SEncodingProperties ZPVindleTextDocument::get_saving_encoding_properties(std::int32_t role,
                                                                         std::int32_t& origin) const
{
    bool has_url[kRoleCount];
    for (std::int32_t r = 0; r < kRoleCount; ++r)
        has_url[r] = bool(get_document_options().get_source(r).url);
    SEncodingProperties coherent;
    // The detected encoding is offered as a default only when the sides that have a URL agree on
    // one. If they don't, a null pointer leaves the decision to the options of the role, and
    // origin tells the caller where the answer came from.
    const bool agree = fnCoherentDetectedEncoding(m_state.side_encodings, has_url, coherent);
    return fnResolveSavingEncoding(get_document_options().get_source(role),
                                   agree ? &coherent : nullptr, origin);
}

ZubDescStr ZPVindleTextDocument::get_saving_encoding_label(std::int32_t role) const
{
    std::int32_t origin = 0;
    const SEncodingProperties properties = get_saving_encoding_properties(role, origin);
    return fnSavingEncodingLabel(properties, origin);
}

// The return value is true in both cases and says nothing about the load. For a role the document
// lacks, error is left untouched, so the caller should pass in a clean one.
bool ZPVindleTextDocument::get_side_load_error(std::int32_t role, ZubDescriptiveError& error) const
{
    if (has_role(role))
        error = m_state.side_errors[role];
    return true;
}

// Wider than has_role: the result of an editable document counts before it has a file, and so does
// the left side of a single-file document with nothing opened yet.
bool ZPVindleTextDocument::is_usable(std::int32_t role) const
{
    if (has_role(role))
        return true;
    return (!is_read_only() && role == kRoleResult) || (role == 0 && is_mono_file());
}

std::int32_t ZPVindleTextDocument::get_editing_role() const
{
    return is_comparing_gui_type() ? kRoleResult : 0;
}

// A language chosen in the display options comes before any guess. Otherwise the file names vote:
// each language the colouring options suggest for a source's name gets one vote per source. An
// empty text means that no language was found.
ZubDescStr ZPVindleTextDocument::get_language() const
{
    if (const ZPVDTextDiffOptions* options = current_text_options())
        if (!options->display.language.is_empty())
            return options->display.language;
    const SOptions& options = get_document_options();
    bool any = false;
    // At least one input must have a URL. A document with just a result file gets no language,
    // although the result's name does vote once an input is present.
    for (std::int32_t role = 0; role <= 2; ++role)
        any = any || bool(options.get_source(role).url);
    if (!any || !m_syntax_colouring)
        return ZubDescStr(ZubEnc::utf8);
    // Votes in role order; of equal counts the first to reach the top wins.
    std::vector<std::pair<ZubDescStr, int>> votes;
    ZubDescStr best(ZubEnc::utf8);
    int best_count = 0;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        const ZPUrlPtr& url = options.get_source(role).url;
        if (!url)
            continue;
        const CZUBFileName name = ZubMime::strip_version_control_suffixes(
            CZUBFileName(url->get_editable_path()));
        CZUBList<ZubDescStr> languages;
        m_syntax_colouring->get_languages_per_filename(name, languages);
        for (auto it = languages.Begin(); it != languages.End(); ++it)
        {
            int* count = nullptr;
            for (auto& vote : votes)
                if (vote.first.compare(*it) == 0)
                    count = &vote.second;
            if (!count)
            {
                votes.emplace_back(*it, 0);
                count = &votes.back().second;
            }
            // The comparison is strict, so a tie doesn't move the lead. If the left name suggests
            // A and B and the right one suggests B, A leads with 1, B reaches 1 without taking
            // over, and then B wins with 2.
            if (++*count > best_count)
            {
                best_count = *count;
                best = *it;
            }
        }
    }
    return best;
}

// ---- Options ---------------------------------------------------------------------------------

ZPVDTextDiffOptions* ZPVindleTextDocument::current_text_options() const
{
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    return set ? fnGetTextDiffOptions(const_cast<SZPVindleAllDocumentsOptions&>(*set)) : nullptr;
}

// Flips one flag in a copy of the options set and applies the copy, so the current set stays
// unchanged for the comparison of old and new. An unknown or null command flips nothing, and the
// unchanged copy is still applied.
int ZPVindleTextDocument::toggle_option(const char* command)
{
    const SZPVindleAllDocumentsOptions* current = get_document_alldocs_options_ro();
    ZubSmartPtr<SZPVindleAllDocumentsOptions> copy(
        current ? new SZPVindleAllDocumentsOptions(*current) : new SZPVindleAllDocumentsOptions());
    ZPVDTextDiffOptions* text = fnGetTextDiffOptions(*copy);
    auto& match = text->comparison.line_options;
    auto& display = copy->display_options;
    // Each entry points into the copy made above. The flags behind several "ignore" commands say
    // what is matched, so ignoring case is in force when match_case is false; flipping the flag
    // works the same either way.
    struct SToggle
    {
        const char* command;
        bool* flag;
    } toggles[] = {
        {"ID_OPTIONS_IGNORE_WS_START", &match.match_whitespaces_at_start},
        {"ID_OPTIONS_IGNORE_WS_MIDDLE", &match.match_whitespaces_in_middle},
        {"ID_OPTIONS_IGNORE_WS_END", &match.match_whitespaces_at_end},
        {"ID_OPTIONS_BLANK_LINES_EMPTY", &match.blank_lines_as_empty_lines},
        {"ID_OPTIONS_IGNORE_CASE", &match.match_case},
        {"ID_OPTIONS_IGNORE_EOL", &match.match_line_endings},
        {"ID_OPTIONS_SHOW_SPACES", &display.display_white_spaces},
        {"ID_OPTIONS_SHOW_EOL", &display.display_line_endings},
        {"ID_OPTIONS_SHOW_LINE_NUMBERS", &display.show_line_numbers},
        {"ID_OPTIONS_WRAP_LINES", &display.wrap_lines},
    };
    for (const SToggle& toggle : toggles)
        if (command && std::strcmp(command, toggle.command) == 0)
            *toggle.flag = !*toggle.flag;
    // Through the application when there is one (it may offer to keep the options set);
    // its outcome is its own to report.
    const auto& apply = application_hooks().apply_options_set;
    if (apply && get_application())
        (void)apply(get_application(), copy, *this, false);
    else
        set_diff_options_from_application(copy.pointer(), true, false, nullptr);
    return 0;
}

// Tells whether results computed with the current set would be out of date under the proposed one.
// A new comparison option has to be added to this test, or changing it would leave old results on
// display. When just one of the sets has text options the answer is yes, when neither has them it
// is no.
bool ZPVindleTextDocument::involves_new_differentiation(
    const SZPVindleAllDocumentsOptions& proposed, const SZPVindleAllDocumentsOptions& current) const
{
    const ZPVDTextDiffOptions* a = fnGetTextDiffOptionsRo(proposed);
    const ZPVDTextDiffOptions* b = fnGetTextDiffOptionsRo(current);
    if (!a || !b)
        return a != b;
    const SZPVindleTextComparisonOptions& x = a->comparison;
    const SZPVindleTextComparisonOptions& y = b->comparison;
    // The conflict markers, the display and the reports never ask for a new comparison.
    if (!(x.line_options == y.line_options) ||
        x.equivalent_texts_source_side2 != y.equivalent_texts_source_side2 ||
        x.equivalent_texts_source_side3 != y.equivalent_texts_source_side3 ||
        x.security_space != y.security_space || x.line_level != y.line_level ||
        x.word_level != y.word_level || x.char_level != y.char_level ||
        x.join_if_nb_less != y.join_if_nb_less ||
        x.ignore_ignorable_lines != y.ignore_ignorable_lines)
        return true;
    if (SZPVindleAllDocumentsOptions::shared_comparison_options_differ(proposed, current))
        return true;
    auto& p = const_cast<SZPVindleAllDocumentsOptions&>(proposed);
    auto& c = const_cast<SZPVindleAllDocumentsOptions&>(current);
    const ZPVDTextFileTypeOptions* pf = fnGetTextFileTypeOptions(p);
    const ZPVDTextFileTypeOptions* cf = fnGetTextFileTypeOptions(c);
    return pf && cf && pf->involves_new_differentiation(*cf);
}

// The file types are dealt with before the new set is stored, since apply_application_options
// overwrites the current set. The value returned comes from that first step.
bool ZPVindleTextDocument::set_diff_options_from_application(const SZPVindleAllDocumentsOptions* options,
                                                             std::int32_t notify,
                                                             std::int32_t transfer,
                                                             NQUserInterface* ui)
{
    const bool same_shared = forget_file_types_keeping_set(options, notify, transfer, ui);
    apply_application_options(options, notify != 0, transfer != 0, ui);
    return same_shared;
}

// Stores a new set and does the least work that makes the document match it: nothing when the sets
// are equal, just notices for a display change, a new comparison of the loaded texts for
// comparison options, and a full reload when the shared or file type options differ.
void ZPVindleTextDocument::apply_application_options(const SZPVindleAllDocumentsOptions* set,
                                                     bool notify, bool transfer,
                                                     NQUserInterface* ui)
{
    if (!set)
        return;
    ZubSmartPtr<SZPVindleAllDocumentsOptions>& current = m_state.full_options->alldocs_options;
    if (!current)
        current = new SZPVindleAllDocumentsOptions();
    if (current->equals(*set))
        return;
    auto store = [&]
    {
        if (transfer)
            current->transfer_from(*set);
        else
            current->assign_all(*set);
    };
    if (involves_new_differentiation(*set, *current))
    {
        // Has to be read before reset_results, which drops the comparison and would make the
        // answer false. It limits recomputing to documents that had up-to-date results.
        const bool was_current = is_comparison_current();
        reset_results(false);
        // Worked out before store(), because afterwards the two sets hold the same values and no
        // difference could be found.
        const bool shared_differ =
            SZPVindleAllDocumentsOptions::shared_comparison_options_differ(*set, *current) ||
            [&]
            {
                const ZPVDTextFileTypeOptions* a =
                    fnGetTextFileTypeOptions(const_cast<SZPVindleAllDocumentsOptions&>(*set));
                const ZPVDTextFileTypeOptions* b = fnGetTextFileTypeOptions(*current);
                return a && b && a->involves_new_differentiation(*b);
            }();
        store();
        if (shared_differ)
        {
            // These options affect how the sources are read, so the texts in memory can't be
            // reused. If no comparison was current, the sides stay unloaded until something asks
            // for them.
            unload_input_files();
            if (was_current)
            {
                (void)load_content(ui);
                reload_coordinators();
            }
        }
        else if (was_current)
        {
            NQNoUserInterface silent;
            (void)compute_differences(ui ? ui : &silent, true);
        }
    }
    else
    {
        store();
    }
    notify_watchers(ZubWatcherEvent(event_display_options_changed));
    ZPVindleDocumentDocOptionsChangedEvent changed(false, true, false);
    if (notify)
        notify_document_event(changed, false);
}

// Writes straight into the current set and sends a display event. No results are reset, as the
// display takes no part in the comparison.
void ZPVindleTextDocument::set_display_options(const SZPVindleTextDocumentDisplayOptions& display)
{
    if (ZPVDTextDiffOptions* options = current_text_options())
        options->display = display;
    notify_document_event(ZubWatcherEvent(event_display_options_changed), false);
}

// ---- Reopening -------------------------------------------------------------------------------

ZubError ZPVindleTextDocument::close_check(NQUserInterface* ui)
{
    if (!must_be_saved())
        return ZubError();
    return save_on_close(nullptr, ui, false);
}

// Unloads one role or, with kRoleUndefined, each role that has a URL. The other sides keep their
// texts and are skipped by open_side, so the next load reads just what was dropped.
void ZPVindleTextDocument::unload_roles(std::int32_t role)
{
    m_state.loaded = false;
    for (std::int32_t r = 0; r < kRoleCount; ++r)
        if (role == r || (role == kRoleUndefined && get_document_options().get_source(r).url))
            unload_side(r, false);
}

// The snapshot holds the options from before the change, so it has to be taken before they are
// edited, and this is to be called after.
void ZPVindleTextDocument::send_reopened(const SOptions& snapshot)
{
    notify_document_event(ZPVindleDocumentReopenedEvent(snapshot), false);
}

// The coordinators are reloaded whatever the load returned, so that they also show a failure. The
// details remain in the state's side errors.
void ZPVindleTextDocument::reload_now(NQUserInterface* ui)
{
    (void)load_content(ui);
    reload_coordinators();
}

// Without reload just the encoding for saving changes, and neither the texts nor the results are
// touched. With reload the loading encoding changes, so the bytes have to be decoded again:
// unsaved work is dealt with first, then the roles concerned are unloaded and read anew.
int ZPVindleTextDocument::change_encoding(bool reload, std::int32_t role,
                                          const SEncodingProperties& properties, NQUserInterface* ui)
{
    SOptions& options = get_document_options_w();
    auto each_role = [&](auto&& apply)
    {
        for (std::int32_t r = 0; r < kRoleCount; ++r)
            if (role == kRoleUndefined || role == r)
                apply(options.get_source_w(r));
    };
    if (!reload)
    {
        each_role([&](SSourceDescription& d) { *d.saving_encoding = properties; });
        notify_watchers(ZPVindleDocumentDocOptionsChangedEvent(false, false, true));
        return 0;
    }
    const ZubError checked = close_check(ui);
    if (checked.code() >= 1000)
        return checked.code();
    reset_results(false);
    unload_roles(role);
    const SOptions snapshot = options;
    each_role([&](SSourceDescription& d) { *d.loading_encoding = properties; });
    send_reopened(snapshot);
    reload_now(ui);
    return 0;
}

// The left and right texts are kept across the change, while the ancestor is unloaded because only
// the three-way types read it. Clearing loaded makes the next load go through the roles of the new
// type.
int ZPVindleTextDocument::change_gui_type(std::int32_t gui_type, NQUserInterface* ui)
{
    const ZubError checked = close_check(ui);
    if (checked.code() >= 1000)
        return checked.code();
    const SOptions snapshot = get_document_options();
    get_document_options_w().gui_type = gui_type;
    reset_results(false);
    m_state.loaded = false;
    unload_side(2, false);
    send_reopened(snapshot);
    return reload_with_visual_state(ui, nullptr);
}

// The typed null pointer selects the overload that does the work; passing a bool on would call
// this same method again.
void ZPVindleTextDocument::change_gui_type(std::int32_t gui_type, bool)
{
    (void)change_gui_type(gui_type, static_cast<NQUserInterface*>(nullptr));
}

// update_source_description decides whether the new description calls for a reload. If it doesn't,
// the texts and results stay and just the result's file type options are brought up to date.
ZubError ZPVindleTextDocument::change_source(std::int32_t role,
                                             const SSourceDescription& description,
                                             NQUserInterface* ui)
{
    bool reload_needed = false;
    if (const int code = update_source_description(role, description, true, ui, reload_needed);
        code >= 1000)
        return ZubError(code);
    if (!reload_needed)
    {
        refresh_result_file_type_options();
        return ZubError();
    }
    // Taken before the source changes, since the language depends on the file names. A left source
    // going from one language's extension to another's then triggers a display event.
    const ZubDescStr language = get_language();
    reset_results(false);
    unload_roles(role);
    const SOptions snapshot = get_document_options();
    get_document_options_w().get_source_w(role) = description;
    // The cache entry still describes the old source, its file type and metadata included, so it
    // is reset before the new source is opened.
    m_state.sources_cache[role].reset();
    refresh_result_file_type_options();
    send_reopened(snapshot);
    if (get_language().compare(language) != 0)
        notify_document_event(ZubWatcherEvent(event_display_options_changed), false);
    reload_now(ui);
    return ZubError();
}

// Exchanges two inputs without reading or comparing them again: the engine turns its results round
// and the per-role state follows. The result role is refused.
void ZPVindleTextDocument::swap_sides(std::int32_t first, std::int32_t second, NQUserInterface* ui)
{
    wxASSERT_MSG(is_left_right_or_ancestor(first) && is_left_right_or_ancestor(second),
                 "swap_sides: left, right or ancestor only");
    // wxASSERT_MSG is compiled out when asserts are disabled, so this test is what stops a wrong
    // role in such builds.
    if (!is_left_right_or_ancestor(first) || !is_left_right_or_ancestor(second))
        return;
    auto text_coordinator = [](ZPDiffCoordinator* coordinator)
    { return dynamic_cast<IZPTextDocumentCoordinator*>(coordinator); };
    // All text coordinators are asked before the sides are touched. One refusal ends the swap with
    // texts, results and options still in their old places.
    for (auto it = get_coordinators().Begin(); it != get_coordinators().End(); ++it)
        if (IZPTextDocumentCoordinator* c = text_coordinator(*it))
            if (!c->ask_reset_resolved_conflicts(1, ui))
                return;
    for (auto it = get_coordinators().Begin(); it != get_coordinators().End(); ++it)
        if (IZPTextDocumentCoordinator* c = text_coordinator(*it))
            c->reset_role_view_state();
    const SOptions snapshot = get_document_options();
    // A postponed comparison is run now, so that there are results to exchange and nothing stays
    // pending on texts about to trade places.
    complete_pending_comparison(ui);
    if (m_state.computed)
    {
        // Done before the state is swapped, so that a failure here leaves the texts and options in
        // line with each other. Swapping left and ancestor, roles 0 and 2, passes the engine sides
        // 1 and 0.
        const int code = m_state.engine.exchange_sides(engine_side(first), engine_side(second),
                                                       ui ? ui->get_breaker() : nullptr);
        if (code >= 1000)
        {
            if (ui)
                ui->message(ZubDescriptiveError(ZubError(code)).get_full_text().to_wx(), wxString(),
                            wxOK, false);
            return;
        }
    }
    swap_values(m_state.side_texts[first], m_state.side_texts[second]);
    swap_values(m_state.side_loaded[first], m_state.side_loaded[second]);
    swap_values(m_state.side_errors[first], m_state.side_errors[second]);
    swap_values(m_state.side_encodings[first], m_state.side_encodings[second]);
    swap_values(m_state.side_stored[first], m_state.side_stored[second]);
    swap_values(m_state.side_metadata[first], m_state.side_metadata[second]);
    get_document_options_w().swap_sources(first, second);
    // True keeps the engine's results, which were just exchanged and fit the new order. The
    // processor's data still follows the old order and is cleared.
    reset_results(true);
    send_reopened(snapshot);
    reload_coordinators();
}

// Pastes text as a new source for a role. Only format 1 carrying a text data object is accepted,
// and anything else returns 1023 with nothing changed.
int ZPVindleTextDocument::import_source_data(std::int32_t role, NQUserInterface* ui,
                                             std::int32_t data_format, wxObject* data)
{
    if (data_format != 1)
    {
        (void)ZubError(1023, zub_translate("Unsupported data object format to paste in a text document"));
        return 1023;
    }
    auto* text = dynamic_cast<ZPVindleTextData*>(data);
    if (!text)
    {
        (void)ZubError(1023, zub_translate("Unsupported data object format to paste in a text document"));
        return 1023;
    }
    SSourceDescription description;
    // The text is written out before close_check and before the reset, so a failed write costs the
    // user neither the current sides nor the results.
    const ZubDescriptiveError written = fnWriteTextSource(text->text, description);
    if (written.code() >= 1000)
        return ZubError(written).code();
    const ZubError checked = close_check(ui);
    if (checked.code() >= 1000)
        return checked.code();
    reset_results(false);
    unload_roles(role);
    const SOptions snapshot = get_document_options();
    get_document_options_w().get_source_w(role) = description;
    m_state.sources_cache[role].reset();
    send_reopened(snapshot);
    reload_now(ui);
    return 0;
}

// Identical options are ignored unless force is set, so that repeated calls send no events. No
// source is read here; the change concerns where and how the result is written.
void ZPVindleTextDocument::change_output_options(const SOutputOptions& options, NQUserInterface*,
                                                 bool notify, bool force)
{
    if (get_output_options() == options && !force)
        return;
    const ZubDescStr language = get_language();
    get_document_options_w().set_output_options(options);
    SOptions& mine = get_document_options_w();
    // A single-file document edits role 0, so an output set on the result role is moved there: its
    // URL goes to the left side, marked as output, and the result entry is emptied. The left cache
    // is reset, as it described the former file.
    if (is_mono_file() && mine.get_source(kRoleResult).output)
    {
        const SOptions snapshot = mine;
        mine.get_source_w(0).url = mine.get_source(kRoleResult).url;
        mine.get_source_w(0).output = true;
        mine.get_source_w(kRoleResult) = SSourceDescription();
        m_state.sources_cache[0].reset();
        notify_watchers(ZPVindleDocumentReopenedEvent(snapshot));
    }
    ZPVindleDocumentDocOptionsChangedEvent changed(false, false, true);
    if (notify)
        notify_document_event(changed, false);
    if (get_language().compare(language) != 0)
        notify_document_event(ZubWatcherEvent(event_display_options_changed), false);
}

// ---- Outputs (the result writers) ------------------------------------------------------------

ZubError ZPVindleTextDocument::prepare_load_or_save(bool, int, std::int32_t, SNQUserSettings*,
                                                    NQUserInterface*, std::int32_t&,
                                                    ZPVindleDocumentExportOptions*, bool&)
{
    return ZubError();
}

// ---- Further members --------------------------------------------------------------------------

int ZPVindleTextDocument::get_side_text_enumerator(std::int32_t role,
                                                   ZubSmartPtr<ZubTextEnumerator>& out) const
{
    out = new ZubDescStrTextEnumerator(get_side_text(role));
    return 0;
}

// Fills in the name and date for one side of a patch. A side with a URL uses its file's data, a
// usable side without one gets its role label and the present time, and an absent side gets the
// epoch date with the path left untouched.
void ZPVindleTextDocument::get_patch_side_header(SPatchSideHeader& header, std::int32_t role) const
{
    const ZubDate epoch = ZubDate::from_time_t(0, true);
    if (role >= 0 && role < kRoleCount && get_document_options().get_source(role).url)
    {
        const IZPDCFileSystemItem::SFileMetaData& metadata = m_state.sources_cache[role].metadata;
        // Tested before the modification date, which a deleted file may still carry. Common patch
        // programs take the epoch date as the sign of a file that doesn't exist.
        if (metadata.is_deleted())
            header.date = epoch;
        else if (metadata.has(IZPDCFileSystemItem::SFileMetaData::present_modification_date) &&
                 !metadata.modification_date.is_null())
            header.date = metadata.modification_date;
        else
            header.date = ZubDate::now();
        // The name as the user typed it, so that patch programs find the file.
        const SSourceDescription& description = get_document_options().get_source(role);
        header.path = description.typed_path.is_empty() ? description.url->get_path()
                                                        : description.typed_path;
        // A password typed in an address never reaches the patch.
        if (!description.typed_path.is_empty())
            if (const NQUri typed(header.path); typed.has_password())
                header.path = typed.text_for_users(true);
    }
    else if (has_role(role) || is_usable(role))
    {
        header.date = ZubDate::now();
        header.path = fnE3WayDifferentiationRole_to_label(role);
    }
    else
    {
        header.date = epoch;
    }
}

ZubError ZPVindleTextDocument::write_in_place(SNQUserSettings* settings, NQUserInterface* ui)
{
    return load_or_save(true, 2, 0, settings, ui, nullptr);
}

ZubSmartPtr<IZPDCFileStream> ZPVindleTextDocument::get_side_binary_header_stream() const
{
    return fnNewMemoryStream();
}

ZubDescStr ZPVindleTextDocument::get_class() const
{
    return ZubDescStr("TextDocument", ZUB_STR_END, ZubEnc::us_ascii);
}

// Does nothing if the mode is already the one asked for. Otherwise unsaved work is dealt with
// first, as the result is reset on the way; the GUI type is then mapped to its counterpart for the
// new mode and the document is reloaded.
ZubError ZPVindleTextDocument::set_read_only_mode(bool read_only, NQUserInterface* ui)
{
    if (read_only == is_read_only())
        return ZubError();
    const ZubError checked = close_check(ui);
    if (checked.code() >= 1000)
        return checked;
    SOptions& options = get_document_options_w();
    // A single-file document may hold its file in the result role alone. It is moved to role 0,
    // the role that load_content reads, since the reload would otherwise find no source.
    if (is_mono_file() && !options.get_source(0).url && options.get_source(kRoleResult).url)
    {
        const SOptions snapshot = options;
        options.get_source_w(0) = options.get_source(kRoleResult);
        options.get_source_w(kRoleResult) = SSourceDescription();
        send_reopened(snapshot);
    }
    reset_results(false);
    options.gui_type = fnChangeGuiTypeMode(options.gui_type, read_only);
    return ZubError(reload_with_visual_state(ui, nullptr));
}

// ---- Helpers ---------------------------------------------------------------------------------

void fnResetComparisonState(STextDocState& state)
{
    state.computed = false;
    state.comparison_pending = false;
    state.engine.clear();
}

// Checks the three inputs, not the result. Codes 1064 and 1068 are let through: a side with 1064
// still gives true, while one with 1079 gives false.
bool fnNoSourceLoadFailed(const ZPVindleTextDocument& document)
{
    for (std::int32_t role = 0; role <= 2; ++role)
    {
        const std::int32_t code = document.get_state().side_errors[role].code();
        if (code >= 1000 && code != 1064 && code != 1068)
            return false;
    }
    return true;
}

// Maps a change to its number: 5 if ignored, whatever its counts, 0 for a pure insertion, 1 for a
// pure deletion and 3 when both occur. For example, 2 inserted and 0 deleted give 0, and 2
// inserted and 1 deleted give 3. A change with both counts at zero also gives 3.
int fnGetTextChangeKind(const ZubLCSDiff::SChange& change)
{
    if (change.is_ignored())
        return 5;
    if (change.inserted != 0)
        return change.deleted != 0 ? 3 : 0;
    return change.deleted != 0 ? 1 : 3;
}
