// ZPVDDocumentOutputs: the output side that every comparison document shares: creating the
// missing folders of an output path, preparing output targets (removals, unprotection,
// checkout, questions), writing a document to its targets with backups that are dropped after
// a complete write and put back after any failure, and the extended file copy. Everything
// here is static and keeps no state; the document base derives from it, so the operations are
// also reached as ZPVDDocument:: and ZPVindleDocument:: members.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubContinuation.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubTriState.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/document/SFolderOperationTally.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVDDEFCContinuation.h"
#include "pallwick/vindle/src/document/STargetDescription.h"

#include <cstdint>

class NQUserInterface;
struct SNQUserSettings;

// Main thread. Codes are ZubError codes; paths in messages are editable paths. Log lines go
// to the user interface's dated log (level 5 for what is done, 2 for warnings), translated
// before "%s" is filled; without a user interface nothing is logged.
class ZPVDDocumentOutputs
{
public:
    // ---- Output folders ---------------------------------------------------------------
    // Creates the missing folders above `url` (and `url` itself unless `names_file`), the
    // outermost first. With a tally, the parent's recorded state decides first: not created
    // 1064 "Folder $0 was not created", created and locked 1025 "Folder $0 is locked",
    // created 0. 1080 when no ancestor exists ("The volume for this path does not exist, ...").
    // `may_skip`, `skip` and `settings` are accepted for the callers and not used.
    static int ensure_path_to_url_exists(const ZPUrlPtr& url, bool may_skip, bool& skip,
                                         SNQUserSettings& settings, NQUserInterface* ui,
                                         bool names_file, bool simulate,
                                         SFolderOperationTally* tally);
    // One resumable folder creation: call with an empty continuation, then, while it leaves
    // one, wait for its runnables and call again with it. `attributes` are open-mode bits of
    // the folder creation (16: a new folder); `creation_flags` non-zero creates parents too.
    // A tally forbidding folder creations gives 1015 (recorded as not created).
    static int create_folder_async(ZubSmartPtr<ZubContinuation>& continuation,
                                   const ZPUrlPtr& url, NQUserInterface* ui,
                                   std::uint32_t attributes, int creation_flags, bool simulate,
                                   SFolderOperationTally* tally);
    // Runs `create_folder_async` to its end, waiting through the user interface (without
    // one: through a breaker that keeps the main thread's runnables running).
    static int create_folder_synchronously(const ZPUrlPtr& url, NQUserInterface* ui,
                                           std::uint32_t attributes, int creation_flags,
                                           bool simulate, SFolderOperationTally* tally);

    // ---- Preparing targets ------------------------------------------------------------
    // Walks `targets` in order and makes each ready to receive `expected` (a file or a
    // folder, present or deleted: presence bits 0x108 / 0x100 of the record): creates missing
    // folders, checks out or unprotects write-protected items, removes items that must go or
    // have the wrong kind, asking questions 11 to 24 (the even one with `may_skip`) and 1001.
    // `skip` is set when the caller must write nothing at all (a requested deletion done, a
    // refused or disabled step with `may_skip`); the result is then 0 too. A refused question
    // without `may_skip` gives 1004. `simulate` decides, logs and counts, and changes and asks
    // nothing. `tally` may be null (nothing counted, everything allowed).
    static int prepare_targets_for_writing(const ZPTargetList& targets,
                                           const IZPDCFileSystemItem::SFileMetaData& expected,
                                           bool may_skip, bool& skip, SNQUserSettings& settings,
                                           NQUserInterface* ui, bool confirm_overwrite,
                                           bool simulate, SFolderOperationTally* tally);

    // ---- Writing a document -----------------------------------------------------------
    // What writing needs of the document being written.
    class IWriter
    {
    public:
        virtual ~IWriter() = default;
        // Whether the document can be written in `format` now.
        virtual int ensure_serializable(int format, NQUserInterface* ui) = 0;
        // Drops every open source stream, so that none holds a target open.
        virtual void release_cached_streams() = 0;
        // Writes the document in `format` (0 to 4) from `out`'s position on; `role` is the
        // target's output index.
        virtual int serialize_output(ZubByteStreamIter& out, int format,
                                     const STargetDescription& target, int role,
                                     NQUserInterface* ui, SNQUserSettings& settings,
                                     int flags) = 0;
        // The export options' stylesheet text, empty when they name none (or there are no
        // options); may hold "$(app_path)" and "$(language)".
        virtual ZubDescStr get_stylesheet(int format) const = 0;
    };

    // Writes `document` in `format` (EMergeDocumentFormat 0 to 5) to every target, in order:
    // prepares them, sets the old content of each existing target of formats 0 to 2 aside as
    // "<name>.<base-36>.nqbak", creates and serialises the file, post-processes HTML and XML
    // whose options name a stylesheet with the stylesheet processor (into a sibling of a
    // local target renamed over it, or a temporary file copied onto another target), and
    // drops the backups only after the last target. Any failure puts every target written so
    // far back from its backup. A backup that cannot be made asks question 4 (`folder_item`)
    // or 3. `skipped` is set when nothing was written on purpose (the caller then sends no
    // saved event). A null `ui` works through a silent interface (nothing asked or logged).
    static int write_targets(IWriter& document, const ZPTargetList& targets, int format,
                             bool folder_item, bool& skipped, SNQUserSettings& settings,
                             NQUserInterface* ui);

    // Logs the translation of `format` with each "%s" replaced, in order, by `p0` and `p1`
    // (never read as a format themselves), at `level` (1 error, 2 warning, 5 information)
    // with the current date; nothing without a user interface.
    static void log_line(NQUserInterface* ui, int level, const char* format, const ZubDescStr& p0,
                         const ZubDescStr& p1 = ZubDescStr());

    // A yes/no question with $0 `item` and $1 the error's full text; error 1004 gives 1004
    // without asking.
    static int ask_item_question(int question, const ZubDescStr& item,
                                 const ZubDescriptiveError& error, SNQUserSettings& settings,
                                 NQUserInterface* ui, ZubTriState& answer);

    // ---- Copying a file ---------------------------------------------------------------
    // One resumable copy of the file `source` describes onto the place of `target`: a
    // binary stream copy, a text-converting stream copy (into the target's saving encoding,
    // delimiter and signature, when the source is recognised as text in another form), or
    // a transfer through a local file (`get`, then `put`) for file systems that move whole
    // files only. Call with an empty continuation; while the result is below 1000 and the
    // continuation is still set, wait for its runnables and call again with it (the
    // continuation holds a ZPVDDEFCContinuation). Done when the continuation is emptied; a
    // failure (1000 and above) leaves it set, and releasing it then aborts what the copy
    // started (the target keeps its old content, temporary files are removed).
    // `source_meta` and `target_meta` are what the caller knows (presence bits decide);
    // `simulate` decides, logs and counts only. With a tally the operation kind (1 to 5, 11
    // for a conversion candidate) must be allowed (else 1015) and is counted with the
    // source's size at the end. Codes: 1023 missing URL or no file facet, 1064 no source,
    // 1007 an existing target folder, 1003 a put whose target cannot be bound, else the
    // file systems' and runnables' codes. Log lines (level 5) name editable paths.
    static int extended_file_copy_async(ZubSmartPtr<ZubContinuation>& continuation,
                                        const SSourceDescription& source,
                                        const SSourceDescription& target,
                                        const IZPDCFileSystemItem::SFileMetaData& source_meta,
                                        const IZPDCFileSystemItem::SFileMetaData& target_meta,
                                        NQUserInterface* ui, bool simulate,
                                        SFolderOperationTally* tally,
                                        const SDateComparisonSettings& dates);
    // Runs `extended_file_copy_async` to its end, waiting through the user interface
    // (without one: through a breaker that keeps the main thread's runnables running); a
    // cancelled wait gives 1004.
    static int copy_file_synchronously(const SSourceDescription& source,
                                       const SSourceDescription& target,
                                       const IZPDCFileSystemItem::SFileMetaData& source_meta,
                                       const IZPDCFileSystemItem::SFileMetaData& target_meta,
                                       NQUserInterface* ui, bool simulate,
                                       SFolderOperationTally* tally,
                                       const SDateComparisonSettings& dates);
    // Whether a stream copy opens its source with the read-ahead advice (open-mode bit
    // 0x1000); on by default. For the benchmarks; returns the previous value.
    static bool set_copy_read_ahead(bool advise);

    // ---- Seams ------------------------------------------------------------------------
    // The application's resources folder and user-interface language code, read by the
    // stylesheet post-processing; tests replace them (null: the application's).
    using TextHook = ZubDescStr (*)();
    static TextHook set_resources_folder_hook(TextHook hook);
    static TextHook set_language_code_hook(TextHook hook);
    // The resources folder those seams give (the report icons are read from it).
    static ZubDescStr get_resources_folder();
};
