// The extended file copy: the choice of method (binary stream copy, text-converting stream
// copy, transfer through a local file), its resumable steps, the date of the copy, and the
// tally of folder operations; and its synchronous driver.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

// Copies one file in steps that can be left and entered again. Each call builds a short-lived
// Copy, which binds the source anew, derives its decisions from the arguments and takes the
// results of earlier calls from the ZPVDDEFCContinuation. Control runs from the checks and the
// counted kind, through an optional look for text, to a stream copy or a transfer through a local
// file, then to the date and the tally. A step that must wait puts its runnable on the
// continuation's wait list and returns below 1000 with the continuation still set. The synchronous
// driver waits and calls again until it is emptied or a code fails.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVDDEFCContinuation, ZubContinuation);

using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;
using ZPVDOutputs::utf8_bytes;
using ZPVDOutputs::utf8_text;

namespace
{
// Atomic, so that the switch can be changed while copies run. It is read when stream_copy opens a
// source; a stream already opened by inspect is used without the advice.
std::atomic<bool> read_ahead{true};

// Bytes the signature peek reads before the copy proper.
constexpr std::uint64_t peek_bytes = 32768;
// Upper limit of the binary copy's buffer, 16 MiB.
constexpr std::uint64_t transfer_buffer = 0x1000000;
// The byte-progress maximum when the source size is unknown.
constexpr std::uint64_t unknown_size_maximum = std::uint64_t(1024) << 32;

// The step reached is kept in the continuation and inspect compares it with >=, so the values must
// rise in the order the steps run. The stream copy and the fetch and send pair are alternatives
// within one copy.
enum EStep : std::int32_t
{
    step_inspection_open = 1,
    step_inspected = 2,
    step_stream_copy = 3,
    step_fetch = 4,
    step_send = 5,
    step_dates = 6
};

// Removes `path`, keeping the pending description of a failure being returned.
void remove_quietly(const std::string& path)
{
    const ZubError::Description pending = ZubError::get_thread_description();
    (void)::unlink(path.c_str());
    ZubError::set_thread_description(pending);
}

// Makes encodings comparable: an automatic one counts as the system's ANSI encoding, so automatic
// and an explicitly named ANSI encoding are no difference.
EEncoding concrete(EEncoding encoding)
{
    return encoding == SEncodingProperties::automatic_encoding ? ZubSystem::get_ansi_encoding()
                                                               : encoding;
}

// Trusts the caller's record and does not look at the file system, so a record not marked deleted
// counts as existing.
bool exists_by_metadata(const SFileMetaData& meta)
{
    return !meta.is_deleted();
}

// The tally kind of the copy (see the class comment of SFolderOperationTally).
int operation_kind(const SFileMetaData& source, const SFileMetaData& target, bool source_exists,
                   bool target_exists, const SSourceDescription& target_description,
                   const SDateComparisonSettings& dates)
{
    const bool source_folder = source.is_a_folder();
    if (source_exists && target_exists && !source_folder)
    {
        if (source.has(SFileMetaData::present_modification_date) &&
            target.has(SFileMetaData::present_modification_date))
        {
            // A positive order means that the source is the later one, so the target being
            // overwritten is counted as older. The shifts and the tolerance are applied inside the
            // comparison, so dates that differ only within them count as the same.
            const int order = ZubCompareDates(source.modification_date, target.modification_date,
                                              dates.method, dates.tolerance, dates.source_shift,
                                              dates.target_shift, dates.coarse);
            return order == 0   ? SFolderOperationTally::overwriting_same_date_files
                   : order > 0 ? SFolderOperationTally::overwriting_older_files
                               : SFolderOperationTally::overwriting_newer_files;
        }
        return SFolderOperationTally::overwriting_undated_files;
    }
    if (source_exists && !target_exists && !source_folder)
        return SFolderOperationTally::file_creations;
    // The records contradict what is bound: the target that is there decides.
    const ZubSmartPtr<IZPDCFileSystemItem> bound = IZPDCVFSUrl::bind(*target_description.url);
    // Reached for a source recorded as a folder or as deleted. Here the file system is asked, and
    // a target found there counts as undated because no dates were compared.
    return bound && IZPDCFileSystemItem::exists(*bound, false)
               ? SFolderOperationTally::overwriting_undated_files
               : SFolderOperationTally::file_creations;
}

// What starting a step's runnable gave: its failure (`code`, or a runnable finished with a
// failure), else 0, with `returned` set when the call must return to wait for it (the
// runnable then is one more progress part on the wait list).
int wait_for(ZPVDDEFCContinuation& state, int code, const ZubSmartPtr<ZubRunnable>& runnable,
             bool& returned)
{
    // Codes from 1000 on are failures; lower ones let the copy go on.
    if (code >= 1000)
        return code;
    if (!runnable)
        return 0;
    // A runnable that has already failed is reported at once. One that finished well still goes on
    // the wait list, and the copy continues with the next call.
    if (runnable->is_task_finished() && runnable->get_completion_state().is_failure())
        return runnable->get_completion_state().code();
    state.add_progression(runnable->get_progress_object());
    state.get_wait_for().AddTail(runnable);
    returned = true;
    return 0;
}

// The copy's work over its arguments and its continuation; a thrown ZubError leaves it.
class Copy
{
public:
    // Keeps references to the caller's arguments, so a Copy must not outlive the call that builds
    // it.
    Copy(ZubSmartPtr<ZubContinuation>& continuation, const SSourceDescription& source,
         const SSourceDescription& target, const SFileMetaData& source_meta,
         const SFileMetaData& target_meta, NQUserInterface* ui, bool simulate,
         SFolderOperationTally* tally, const SDateComparisonSettings& dates)
        : m_continuation(continuation), m_source(source), m_target(target),
          m_source_meta(source_meta), m_target_meta(target_meta), m_ui(ui),
          m_simulate(simulate), m_tally(tally), m_dates(dates)
    {
    }

    int run();

private:
    int inspect(bool& returned);
    int stream_copy(bool text, bool& returned);
    int transfer(bool& returned);
    int finish_fetch();
    void copy_date();
    int complete();
    void log(const char* format)
    {
        ZPVDOutputs::log(m_ui, 5, format, m_source.url->get_editable_path(),
                         m_target.url->get_editable_path());
    }
    // An absent, zero or negative size gives 0, so a caller that must tell an empty file from an
    // unknown size has to test the presence bit itself.
    std::uint64_t known_size() const
    {
        return m_source_meta.has(SFileMetaData::present_size) && m_source_meta.size > 0
                   ? std::uint64_t(m_source_meta.size)
                   : 0;
    }

    ZubSmartPtr<ZubContinuation>& m_continuation;
    const SSourceDescription& m_source;
    const SSourceDescription& m_target;
    const SFileMetaData& m_source_meta;
    const SFileMetaData& m_target_meta;
    NQUserInterface* m_ui;
    bool m_simulate;
    SFolderOperationTally* m_tally;
    const SDateComparisonSettings& m_dates;

    // Owned through m_continuation. It stays null in a simulation's first call and must not be
    // used once complete has emptied the continuation.
    ZPVDDEFCContinuation* m_state = nullptr;
    ZubSmartPtr<IZPDCFileSystemItem> m_source_item;
    IZPDCFile* m_source_file = nullptr;
    int m_kind = SFolderOperationTally::file_creations;
    bool m_source_local = false;
    bool m_source_streamable = false;
    bool m_target_local = false;
    bool m_target_streamable = false;
};

int Copy::run()
{
    // 1. What must be there.
    if (!m_source.url || !m_target.url)
        return ZubError(1023, "in ZPVDDocument::extended_file_copy_async").code();
    // Repeated on each call, so a source that disappears while the copy waits ends it with 1064.
    m_source_item = IZPDCVFSUrl::bind(*m_source.url);
    if (!m_source_item || !IZPDCFileSystemItem::exists(*m_source_item, false))
        return ZubError(1064, utf8_text("source of extended_file_copy_async does not exist: $0"),
                        m_source.url->get_editable_path())
            .code();
    m_source_file = m_source_item->get_file_interface();
    if (!m_source_file)
        return ZubError(1023, utf8_text("source of extended_file_copy_async is not a file: $0"),
                        m_source.url->get_editable_path())
            .code();

    // 2. The continuation of a first call.
    m_state = dynamic_cast<ZPVDDEFCContinuation*>(m_continuation.pointer());
    // An empty continuation marks a first call. One of another class is refused, because none of
    // the state below could be read from it.
    if (m_continuation && !m_state)
        return ZubError(1023, "foreign continuation in ZPVDDocument::extended_file_copy_async")
            .code();
    const bool first_call = !m_state;
    // A simulation gets no continuation, so the code up to its return must allow for a null
    // m_state.
    if (first_call && !m_simulate)
    {
        m_state = new ZPVDDEFCContinuation();
        m_continuation = m_state;
        m_state->ui = m_ui;
        // -1 records that no scale was entered, and the destructor then leaves none. Entering and
        // leaving must stay paired.
        m_state->scale = m_ui ? m_ui->enter_progress_scale(0, 1, 1, 0) : -1;
        m_state->byte_progress = new Zub::NoLockProgress(0);
    }

    // 3. Existence.
    const bool source_exists = exists_by_metadata(m_source_meta);
    bool target_exists = exists_by_metadata(m_target_meta);
    if (source_exists && target_exists && m_target_meta.is_a_folder())
    {
        if (!m_simulate)
            return ZubError(1007, "overwriting folder not supported in extended_file_copy_async")
                .code();
        // In a simulation the folder counts as absent, so a source file is counted as a file
        // creation instead of ending in 1007.
        target_exists = false;
    }

    // 4. The kind counted, decided once.
    if (first_call)
    {
        // Asking again on a later call could find the target this copy has itself made, and count
        // an overwrite instead of a creation.
        m_kind = operation_kind(m_source_meta, m_target_meta, source_exists, target_exists,
                                m_target, m_dates);
        if (m_state)
            m_state->operation_kind = m_kind;
    }
    else
        m_kind = m_state->operation_kind;

    // 5. Whether the descriptions alone allow a plain binary copy.
    const SEncodingProperties& declared = *m_target.loading_encoding;
    // Without a detected source form this tells only what the descriptions ask for. inspect
    // resolves again once the signature is known.
    const SEncodingProperties writing = SEncodingProperties::resolve_saving_properties(
        *m_target.loading_encoding, *m_target.saving_encoding, nullptr);
    // All three must hold: the encoding stays the same, no line delimiter is asked for, and
    // signatures are kept as they are. Otherwise the source has to be inspected before the method
    // is known.
    bool plain_binary = concrete(writing.encoding) == concrete(declared.encoding) &&
                        m_target.saving_encoding->line_delimiter ==
                            SEncodingProperties::unspecified_line_delimiter &&
                        m_target.saving_encoding->keep_coherent_signatures;
    if (!plain_binary && m_tally)
    {
        // Counted on the first call only, as this code runs again with each resumption. A tally
        // that forbids text recognition turns the candidate into a binary copy.
        if (first_call)
            m_tally->add(SFolderOperationTally::text_recognitions);
        if (!m_tally->is_allowed(SFolderOperationTally::text_recognitions))
            plain_binary = true;
    }

    // 6. Simulation decides, logs and counts only.
    if (m_simulate)
    {
        // The neutral text is for a candidate whose source was not inspected, so it is still open
        // whether a conversion would take place.
        if (!m_tally || m_tally->is_allowed(m_kind))
            log(plain_binary ? "Binary copy from %s to %s" : "Copy from %s to %s");
        return complete();
    }

    // 7. A refused kind writes nothing.
    if (m_tally && !m_tally->is_allowed(m_kind))
        return ZubError(1015, utf8_text("$0 not allowed"),
                        utf8_text(SFolderOperationTally::get_kind_label(m_kind)))
            .code();

    // 8. Capabilities, progress and the breakers of this call.
    const std::uint32_t source_caps = m_source.url->get_capabilities();
    const std::uint32_t target_caps = m_target.url->get_capabilities();
    m_source_local = (source_caps & IZPDCFileSystem::cap_local) != 0;
    m_source_streamable = (source_caps & IZPDCFileSystem::cap_streams) != 0;
    m_target_local = (target_caps & IZPDCFileSystem::cap_local) != 0;
    m_target_streamable = (target_caps & IZPDCFileSystem::cap_streams) != 0;
    if (first_call)
    {
        // One progress part for each side that is not local, and at least one. Two remote sides
        // give 2 parts of weight 0.5; two local sides give 1 part of weight 1.
        m_state->expected_parts =
            std::max(1u, unsigned(!m_source_local) + unsigned(!m_target_local));
        ZubSmartPtr<Zub::NoLockProgressList> list(new Zub::NoLockProgressList());
        list->weight = 1.0 / m_state->expected_parts;
        m_state->progress_list = list.pointer();
        if (m_ui && m_state->scale != -1)
            m_ui->set_progress_scale_object(m_state->scale, m_state->progress_list);
    }
    // Assigned in place on each call, so a stream kept from an earlier call, which was given the
    // address of these members, works with the current user interface.
    m_state->quiet_breaker = NQNoProgressBreakerProxy(m_ui);
    m_state->progress_breaker = NQProgressBreakerProxyForNoLockProgress(m_ui, m_state->byte_progress);

    // 9. Inspection of a conversion candidate.
    bool returned = false;
    if (!plain_binary)
    {
        const int code = inspect(returned);
        if (code >= 1000 || returned)
            return code;
    }
    const SEncodingProperties& resolved = m_state->resolved;
    const SEncodingProperties& detected = m_state->detected;
    // Even a recognised text is copied as bytes when nothing would change: the same encoding, no
    // delimiter asked for and an equal signature. A signature difference counts for Unicode
    // encodings only.
    const bool text_copy =
        !plain_binary && m_state->text_recognised &&
        (resolved.encoding != detected.encoding ||
         resolved.line_delimiter != SEncodingProperties::unspecified_line_delimiter ||
         (ZubMbcsTool::is_unicode_encoding(resolved.encoding) &&
          resolved.use_signature != detected.use_signature));

    // 10. The method.
    if (!text_copy && !m_state->logged)
    {
        // The flag lives in the continuation, so a resumed copy does not log its method again.
        log("Binary copy from %s to %s");
        m_state->logged = true;
    }
    int code = 0;
    // A conversion needs streams whatever the capabilities say. A source stream opened by inspect
    // makes up for a missing stream capability of the source, but the target must have its own for
    // a binary stream copy. The choice comes out the same on a resumed call, since transfer opens
    // no source stream.
    if (text_copy || (m_target_streamable && (m_source_streamable || m_state->source_stream)))
        code = stream_copy(text_copy, returned);
    else
        code = transfer(returned);
    if (code >= 1000 || returned)
        return code;

    // 13. The date of a binary copy.
    if (!text_copy)
        copy_date();
    return complete();
}

// Finds out whether the source is text and in which form, and leaves the answer in the
// continuation. Not being text is no failure: text_recognised stays unset and run goes on with a
// binary copy.
int Copy::inspect(bool& returned)
{
    bool do_it = false;
    const ZubError opened = m_state->enter_step(step_inspection_open, do_it);
    if (opened.is_failure())
        return opened.code();
    if (do_it)
    {
        m_state->source_stream = m_source_file->open(kRead | kOpenExisting | kShareRead, m_ui,
                                                     nullptr);
        if (!m_state->source_stream)
            return ZubError(1003, "in ZPVDDocument::extended_file_copy_async").code();
        ZubSmartPtr<ZubRunnable> runnable;
        // Without a runnable there is nothing to wait for, and the inspection goes on within this
        // call.
        m_state->source_stream->make_local(runnable);
        const int code = wait_for(*m_state, 0, runnable, returned);
        if (code >= 1000 || returned)
            return code;
    }
    // A later call finds the results in the continuation and must not read the source again.
    if (m_state->get_step() >= step_inspected)
        return 0;
    // Set before the recognition, so a source found not to be text is not inspected again either.
    // Emptying the wait list drops the finished make_local runnable, which would otherwise be
    // waited for along with the next one.
    m_state->set_step(step_inspected);
    m_state->get_wait_for().Empty();

    (void)m_state->source_stream->set_breaker(&m_state->quiet_breaker);
    ZubByteStream bytes(m_state->source_stream.pointer(), false);
    ZubMime::SimpleTextRecognizer recognizer;
    ZubMime::SHints hints;
    hints.encoding = ZubSystem::get_ansi_encoding();
    hints.name = m_source.url->get_path();
    ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::Certain;
    ZubDescStr mime;
    // The recogniser samples the first 16384 bytes only.
    if (recognizer.recognize_content(bytes, hints, confidence, mime) != 0)
        return 0;
    const SEncodingProperties& loading = *m_source.loading_encoding;
    ZubTextStreamReader reader(&bytes, 0, loading.encoding, loading.use_signature);
    // Reads up to 32768 bytes to settle the encoding and the signature. A reader error here leads
    // to a binary copy, not to a failure.
    reader.detect_by_reading(peek_bytes, nullptr, true);
    if (reader.has_error())
        return 0;
    m_state->text_recognised = true;
    m_state->detected.encoding = reader.get_encoding();
    m_state->detected.use_signature = reader.is_signature_found();
    // The detected form takes part only when a signature was really found; otherwise the target's
    // descriptions alone decide.
    m_state->resolved = SEncodingProperties::resolve_saving_properties(
        *m_target.loading_encoding, *m_target.saving_encoding,
        reader.is_signature_found() ? &m_state->detected : nullptr);
    return 0;
}

// Copies the whole content within one call; only the validation of the target may have to be
// waited for. The resumed call then finds do_it unset and returns at once, so the target is not
// written twice.
int Copy::stream_copy(bool text, bool& returned)
{
    bool do_it = false;
    const ZubError validated = m_state->enter_step(step_stream_copy, do_it);
    if (validated.is_failure())
        return validated.code();
    if (!do_it)
        return 0;

    ZPVDDEFCContinuation& state = *m_state;
    if (!state.source_stream)
    {
        const int mode = kRead | kOpenExisting | kShareRead |
                         (read_ahead.load() ? 0x1000 : 0);
        // Opened before the target is created, so a source that cannot be opened leaves the target
        // untouched.
        state.source_stream = m_source_file->open(mode, m_ui, nullptr);
        if (!state.source_stream)
            return ZubError(1003, "in ZPVDDocument::extended_file_copy_async").code();
    }
    (void)state.source_stream->set_breaker(&state.progress_breaker);

    const std::uint64_t size = known_size();
    // The presence bit decides and not the size, so a known empty file gets the maximum 0 and not
    // the one for unknown sizes.
    state.byte_progress->set_maximum(m_source_meta.has(SFileMetaData::present_size)
                                         ? size
                                         : unknown_size_maximum);
    state.byte_progress->set_value(0);
    state.add_progression(ZubSmartPtr<Zub::INoLockProgress>(state.byte_progress.pointer()));

    const ZubSmartPtr<IZPDCFileSystem> fs = m_target.url->get_file_system();
    if (!fs)
        return ZubError(1003, "URL with no file system associated in bind").code();
    // kAutoAbort lets a stream released without validation drop what was written, so the early
    // returns below need no cleanup of their own.
    state.target_item = fs->create_file(*m_target.url, kWrite | kCreateAlways | kAutoAbort,
                                        false, m_ui, state.target_stream, nullptr);
    if (!state.target_stream)
        return ZubError(1003, "in ZPVDDocument::extended_file_copy_async").code();
    (void)state.target_stream->set_breaker(&state.quiet_breaker);

    // The block ends the buffered streams and the iterator before the raw target stream is
    // validated.
    ZubError copied;
    {
        ZubByteStream in(state.source_stream.pointer(), false);
        ZubByteStream out(state.target_stream.pointer(), false);
        ZubByteStreamIter to = out.begin_write();
        if (text)
        {
            if (!state.logged)
            {
                log("Text converting copy from %s to %s");
                state.logged = true;
            }
            const SEncodingProperties& loading = *m_source.loading_encoding;
            // Starts again at position 0 with the declared encoding and signature handling; what
            // inspect read is not reused. The writer takes its output form from the resolved
            // properties.
            ZubTextStreamReader reader(&in, 0, loading.encoding, loading.use_signature);
            ZubTextStreamIter writer(&to);
            state.resolved.fill_output_options(writer, true);
            copied = writer.copy_from_reader(reader);
        }
        else
        {
            ZubByteStreamConstIter from = in.begin_read();
            // The buffer is no larger than the file: 10000 bytes get a buffer of 10000, 40 MiB get
            // 16 MiB. An empty or unknown size takes the full 16 MiB.
            const std::uint64_t buffer =
                size > 0 ? std::min(size, transfer_buffer) : transfer_buffer;
            // The all-ones length stands for no limit, so the copy runs to the end of the source
            // even if the recorded size is out of date.
            copied = to.append(from, ~std::uint64_t(0), nullptr, buffer);
        }
        if (copied.is_failure())
            return copied.code();
        // Must come before the check of out, since a failure to write buffered bytes shows up only
        // once they are flushed.
        out.flush_io();
        if (!out.is_ok())
        {
            // Only the code is returned, so the description is left with the thread for the
            // caller.
            if (out.get_error_description())
                ZubError::set_thread_description(*out.get_error_description());
            return out.get_error().code();
        }
        // A read error can end the input early. Without this check a shortened copy could be
        // validated over the old target.
        if (!in.is_ok())
        {
            if (in.get_error_description())
                ZubError::set_thread_description(*in.get_error_description());
            return in.get_error().code();
        }
    }

    ZubSmartPtr<ZubRunnable> runnable;
    // The runnable is passed by reference, so wait_for sees what validate_async stored, whichever
    // argument is evaluated first.
    return wait_for(state, state.target_stream->validate_async(runnable), runnable, returned);
}

// Moves the content through state.local_copy: a file that is already local, the target itself, or
// a temporary file. A fetch is needed in the last two cases, and a send when the local copy is not
// the target.
int Copy::transfer(bool& returned)
{
    ZPVDDEFCContinuation& state = *m_state;
    bool do_it = false;
    const ZubError fetched = state.enter_step(step_fetch, do_it);
    if (fetched.is_failure())
    {
        // Removes the partial file at once, without waiting for the continuation to be released.
        state.remove_fetch_sibling();
        return fetched.code();
    }
    if (do_it)
    {
        std::string fetch_into;
        // A stream made local by inspect already has the content in a file, which saves a second
        // fetch.
        if (state.source_stream && state.source_stream->get_local_url())
            state.local_copy = state.source_stream->get_local_url();
        else if (m_source_local)
            state.local_copy = m_source.url;
        else if (m_target_local)
        {
            // Fetched beside the target and renamed over it once complete, so a failing or
            // interrupted fetch leaves the target as it was.
            state.local_copy = m_target.url;
            int code = 0;
            fetch_into = ZPVDOutputs::make_sibling(utf8_bytes(m_target.url->get_path()), code);
            if (fetch_into.empty())
                return code;
            // Recorded before the fetch starts, so releasing the continuation during the wait
            // removes the partial file.
            state.fetch_sibling = fetch_into;
        }
        else
        {
            // Neither side is local: the content is fetched into a temporary file and then sent
            // from there.
            state.local_copy = IZPDCFileSystemPlugin::make_temporary_url();
            fetch_into = utf8_bytes(state.local_copy->get_path());
        }
        // An empty name means that the content is already in a local file.
        if (!fetch_into.empty())
        {
            const ZubSmartPtr<IZPDCFileSystem> fs = m_source.url->get_file_system();
            if (!fs)
                return ZubError(1003, "URL with no file system associated in bind").code();
            ZubSmartPtr<ZubRunnable> runnable;
            const int code = wait_for(
                state, fs->get(*m_source.url, utf8_text(fetch_into), m_ui, runnable), runnable,
                returned);
            if (code >= 1000)
                state.remove_fetch_sibling();
            if (code >= 1000 || returned)
                return code;
        }
    }
    // Reached by a fetch that ended at once and by one that was waited for. After the rename the
    // sibling's name is empty, so a call resumed from the send passes through.
    if (const int code = finish_fetch(); code >= 1000)
        return code;

    // Equal URLs mean that the fetch has already put the content in the target's place, so nothing
    // is sent.
    if (!state.local_copy->compare_values(*m_target.url))
    {
        const ZubError sent = state.enter_step(step_send, do_it);
        if (sent.is_failure())
            return sent.code();
        if (do_it)
        {
            const ZubSmartPtr<IZPDCFileSystem> fs = m_target.url->get_file_system();
            if (!fs)
                return ZubError(1003, "URL with no file system associated in bind").code();
            ZubSmartPtr<ZubRunnable> runnable;
            const int code = wait_for(
                state, fs->put(state.local_copy->get_path(), *m_target.url, m_ui, runnable),
                runnable, returned);
            if (code >= 1000 || returned)
                return code;
        }
    }

    if (m_source_meta.has(SFileMetaData::present_size))
    {
        // Nothing in this method reports single bytes, so the progress jumps to its end once the
        // transfer is done.
        state.byte_progress->set_maximum(known_size());
        state.byte_progress->set_value(known_size());
    }
    // Confirms that the target can be bound after the transfer and gives copy_date its item.
    state.target_item = IZPDCVFSUrl::bind(*m_target.url);
    if (!state.target_item)
        return ZubError(1003, "put reported as successful, but bind failed").code();
    return 0;
}

// A complete fetch into a sibling takes the target's place.
int Copy::finish_fetch()
{
    ZPVDDEFCContinuation& state = *m_state;
    if (state.fetch_sibling.empty())
        return 0;
    const std::string sibling = state.fetch_sibling;
    // Cleared before the rename, so neither a later call nor the destructor acts on a name that
    // has been used up.
    state.fetch_sibling.clear();
    if (::rename(sibling.c_str(), utf8_bytes(m_target.url->get_path()).c_str()) != 0)
    {
        const int code = ZubError::from_system_error(ZubSystem::map_system_error(errno),
                                                     m_target.url->get_path())
                             .code();
        // Keeps the rename's pending description, which the removal could otherwise replace.
        remove_quietly(sibling);
        return code;
    }
    return 0;
}

// Gives the target the source's modification date. This is best effort: a missing date, a failed
// step or a refused change does not make the finished copy fail.
void Copy::copy_date()
{
    const SFileMetaData meta =
        m_source_item->get_metadata(SFileMetaData::present_modification_date, false, m_ui);
    if (!meta.has(SFileMetaData::present_modification_date) || meta.modification_date.is_null())
        return;
    bool do_it = false;
    (void)m_state->enter_step(step_dates, do_it);
    if (!do_it)
        return;
    ZubSmartPtr<IZPDCFileSystemItem> item = m_state->target_item;
    // A target without an item from the copy step is looked up by its URL.
    if (!item)
        item = IZPDCVFSUrl::bind(*m_target.url);
    if (!item)
        return;
    // The shifts are in seconds and the date counts in days: a source shift of 7200 and a target
    // shift of 3600 add 3600 / 86400, one hour. The comparison of dates uses the same two shifts.
    const ZubDate date =
        meta.modification_date + double(m_dates.source_shift - m_dates.target_shift) / 86400.0;
    (void)item->set_dates(m_ui, nullptr, &date, nullptr);
}

int Copy::complete()
{
    // An empty continuation tells the caller that the copy is done. This may destroy the state, so
    // the lines below use the members of Copy and the caller's record, not m_state.
    m_continuation.empty();
    if (m_tally)
        m_tally->add(m_kind, known_size());
    return 0;
}
} // namespace

ZPVDDEFCContinuation::~ZPVDDEFCContinuation()
{
    // Leaves the scale while the progress objects it shows still exist; they are released right
    // after.
    if (ui && scale != -1)
        ui->leave_progress_scale(scale);
    progress_list.empty();
    byte_progress.empty();
    // The streams go before the breakers they call; an unvalidated target is aborted.
    source_stream.empty();
    target_stream.empty();
    target_item.empty();
    remove_fetch_sibling();
    local_copy.empty();
}

// A name still set here means that the fetch did not take the target's place. Clearing it makes a
// second call harmless.
void ZPVDDEFCContinuation::remove_fetch_sibling()
{
    if (fetch_sibling.empty())
        return;
    remove_quietly(fetch_sibling);
    fetch_sibling.clear();
}

void ZPVDDEFCContinuation::add_progression(const ZubSmartPtr<Zub::INoLockProgress>& progress)
{
    // A runnable without a progress object is not counted as a part.
    if (!progress)
        return;
    auto* list = static_cast<Zub::NoLockProgressList*>(progress_list.pointer());
    ++parts;
    // More parts than planned shrink the share of each: with 1 expected, a second part makes the
    // weight 1/2 and a third 1/3, now as equal weights.
    if (std::uint32_t(parts) > expected_parts)
    {
        ++expected_parts;
        if (list)
        {
            list->equal_weights = true;
            list->weight = 1.0 / expected_parts;
        }
    }
    if (list)
        list->parts.AddTail(progress);
}

int ZPVDDocumentOutputs::extended_file_copy_async(
    ZubSmartPtr<ZubContinuation>& continuation, const SSourceDescription& source,
    const SSourceDescription& target, const SFileMetaData& source_meta,
    const SFileMetaData& target_meta, NQUserInterface* ui, bool simulate,
    SFolderOperationTally* tally, const SDateComparisonSettings& dates)
{
    // Turns a thrown ZubError into its code, like a returned failure. The continuation stays as it
    // was, and the caller ends the copy by releasing it.
    try
    {
        Copy copy(continuation, source, target, source_meta, target_meta, ui, simulate, tally,
                  dates);
        return copy.run();
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}

int ZPVDDocumentOutputs::copy_file_synchronously(const SSourceDescription& source,
                                                 const SSourceDescription& target,
                                                 const SFileMetaData& source_meta,
                                                 const SFileMetaData& target_meta,
                                                 NQUserInterface* ui, bool simulate,
                                                 SFolderOperationTally* tally,
                                                 const SDateComparisonSettings& dates)
{
    // Local, so returning after a failure releases it, which aborts an unvalidated target and
    // removes a partial fetch.
    ZubSmartPtr<ZubContinuation> continuation;
    int code = extended_file_copy_async(continuation, source, target, source_meta, target_meta,
                                        ui, simulate, tally, dates);
    // Both conditions are needed: a failure leaves the continuation set, and success empties it.
    while (code < 1000 && continuation)
    {
        int waited = 0;
        // The wait drives the runnables on the continuation's list. If it ends with a failure
        // code, that code is returned and the copy is not resumed.
        if (!ZubContinuation::wait_for_tasks(continuation, ZPVDOutputs::wait_breaker(ui), waited))
        {
            if (waited >= 1000)
                return waited;
            break;
        }
        code = extended_file_copy_async(continuation, source, target, source_meta, target_meta,
                                        ui, simulate, tally, dates);
    }
    return code;
}

bool ZPVDDocumentOutputs::set_copy_read_ahead(bool advise)
{
    // Swaps in one atomic step, so the value returned is exactly the one replaced and can be
    // passed back to restore it.
    return read_ahead.exchange(advise);
}
