// ZPProcessedFilters: the converters of one source as a process list. The loading filters
// that apply to the source and are converters form a chain: each converter reads the
// previous one's output, the first the source itself (its local copy when it is not a local
// file). The runner of ZPProcessList starts each converter as an argument vector, never
// through a shell; the outcome of the chain lands in the source's cache (converted URL or
// conversion error). fnApplySourceFilters runs the chains of every source that needs them,
// at most two converters at a time, after making local copies of non-local sources.
//
// Threads: the calling thread (the main thread or a command-line run); it waits through the
// user interface's breaker. Paths are UTF-8 texts of local files.
#pragma once

#include "pallwick/common/src/services/ZPProcessList.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/ZPVindleFilterOptions.h"

#include <cstdint>
#include <functional>

class ISourcesCachePointersProxy;
class NQUserInterface;
class SZPVindleSharedDocumentsOptions;
class ZPConfig;
class ZPVindleApp;
class ZPVindleUserFilterOptions;

// The task of one converter over `input` writing `output` (local paths): the converter's
// arguments are split once into arguments (the launcher's rules), and inside each argument
// "$(input)" and "$(nake-input)" become the input path, "$(output)" and "$(nake-output)" the
// output path, unchanged, in one scan that never rereads a substituted path. `texts` is the
// application path followed by those arguments; `command_line` is the one-line form shown in
// messages: the escaped application path, a space and the arguments with the escaped paths
// for "$(input)"/"$(output)" and the raw ones for the naked forms (escaping puts a backslash
// before space, backslash and single quote). The name, exit-code check and success code are
// the converter's.
ZPProcessParams fnMakeConverterTask(const ZPVindleUserFilterOptions& converter,
                                    const ZubDescStr& input, const ZubDescStr& output);

class ZPProcessedFilters : public IZPProcessList
{
public:
    using SConversionContext = ZPVindleFilterOptions::SApplicationCtxt;

    // `title` (the path of the source's URL) goes into `text`. `filters` (the options set's
    // loading filters, numbered) and `cache` must outlive the list.
    ZPProcessedFilters(const ZubDescStr& title, const ZPConfig* filters, NQUserInterface* ui,
                       ZPVindleApp* app, SSourceCachedInformation* cache,
                       const SConversionContext& context);

    // Set-up, in this order when a chain is made or run again: the name shown (`text`), the
    // cache that receives the outcome (borrowed), then the steps: `value` is kept for the
    // caller (get_steps_value) and the chain starts again from the source's first converter.
    void set_name(const ZubDescStr& name);
    void set_target_cache(SSourceCachedInformation* cache);
    void reset_steps(std::int32_t value);
    std::int32_t get_steps_value() const { return m_steps_value; }

    // The position of the next loading filter from the list's position on that applies to
    // the current input and is a converter; -1 when none (or the chain has ended).
    std::int32_t find_next_converter();
    // The next converter's task, its output named by the converter. An empty task when no
    // converter is left, after a failure, or when the output name cannot be computed (that
    // failure is logged through the user interface: "Evaluating filter '$0' output file
    // name:" with the failure's text; an output that is not a local file is 1001 "Invalid
    // output URL, empty or not local").
    ZPProcessParams get_next_task() override;
    // The completion of the last task. A success whose output does not exist becomes 1001
    // "$0 failed to produce expected output, though it reports normal execution." (the
    // converter's name). A failure clears the converted URL, records 1001 "Error while
    // applying converter: $0\nCommand line was: $1" (the failure's full text, the shown
    // command line), removes the output when the command created it (an output that existed
    // before it started stays) and ends the chain. A success makes the output the converted
    // URL. Either way the cache is marked filtered and converted.
    void set_error(const ZubDescriptiveError& error, std::int32_t exit_status,
                   const ZubDescStr& output) override;

    // Where the chain stands (-1 once ended), and what it last started.
    std::int32_t get_next_converter_index() const { return m_next_converter_index; }
    const ZubDescStr& get_current_input() const { return m_current_input; }
    const ZubDescStr& get_last_command_line() const { return m_last_command_line; }
    const ZubDescStr& get_last_converter_name() const { return m_last_converter_name; }

private:
    const ZPConfig* m_filters;
    SConversionContext m_context;
    ZPVindleApp* m_app = nullptr;
    NQUserInterface* m_ui = nullptr;
    SSourceCachedInformation* m_cache = nullptr;
    std::int32_t m_steps_value = 0;
    std::int32_t m_next_converter_index = 0;
    ZubDescStr m_current_input;
    ZubDescStr m_last_command_line;
    ZubDescStr m_last_converter_name;
    // The last output's URL (a temporary URL deletes its item with its last holder, so the
    // chain keeps every output alive until it ends; the cache keeps the final one).
    ZPUrlPtr m_last_output;
    CZUBList<ZPUrlPtr> m_outputs;
    // Whether the last output existed before its command started.
    bool m_output_existed = false;
};

// Makes local copies of the selected sources (all when `selection` is null, else those whose
// byte is not 0) that have no local copy yet and whose description URL is not a local file:
// a file system with whole-file transfer copies the file to a temporary local file (with the
// remote name as suffix) in the background, reusing the local file of an open stream; others
// record 1091 "This file system does not support get command and is not local, data
// inaccessible". Then waits for every copy, recording each outcome as the cache's load error.
// 1004 when a wait was cancelled (later sources record 1004 too), else 0.
int fnFetchSourcesLocally(SSourceCachedInformation* const* caches, std::uint32_t count,
                          NQUserInterface* ui, const std::uint8_t* selection = nullptr);

// Whether the converters must run for the source: not without a description URL, nor when
// the cache is already filtered for `context`; yes with an override URL; otherwise when the
// folder test says it is a file (1091 counts as a file). The folder test's 1033 is returned;
// its other failures leave the source unprocessed.
int fnNeedsConversion(SSourceCachedInformation& cache,
                      const ZPVindleFilterOptions::SApplicationCtxt& context, NQUserInterface* ui,
                      bool& process);

// Applies the converters of `shared`'s loading filters to the sources: each source that
// needs it (fnNeedsConversion) gets a chain, non-local sources with a converter are copied
// locally first (one that cannot be copied keeps its load error and is not converted), then
// the chains run with at most two converters at a time through `ui`'s
// breaker. Then every cache is marked filtered for `context`, its file type settled
// (ensure_file_type with the context's document type; its outcome is not reported) and its
// folder answer forgotten. Returns 0, 1033 without a user interface to wait with, 1004 when
// cancelled, 1024 when memory runs out, or a failure of the local copies.
int fnApplySourceFilters(ZPVindleApp* app, const SZPVindleSharedDocumentsOptions& shared,
                         const ISourcesCachePointersProxy& sources, NQUserInterface* ui,
                         const ZPVindleFilterOptions::SApplicationCtxt& context);
