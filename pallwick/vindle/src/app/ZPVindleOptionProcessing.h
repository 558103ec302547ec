// The command line applied to the run before any window exists: run modes, configuration,
// language, extra log, preset answers, options sources, conflict start, mode, file
// arguments (roles, flags, titles, encodings), comparison switches, output formats with
// their export options, and the command-line document that start-up loads and writes.
//
// Every refusal is ZubError 1023 with a translated message (the thread's pending
// description); the first refusal ends the processing. Main thread only.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <cstdint>
#include <functional>

class SZPVindleAllDocumentsOptions;
class ZPVindleDocumentExportOptions;
class wxCmdLineParser;

// How the command-line document is created: kind "export" with `format`, or kind "view"
// with 9; never as a sub-document.
struct SZPVindleCmdLineUsage
{
    bool export_kind = false;
    std::int32_t format = 9;
};

// What option processing needs of later subsystems; each is optional. An empty hook: the
// step does nothing (scripts, macros, converters, folder filters), makes no document
// (`create_document`), or is refused with 1002 (the template and the conflicted file).
struct SZPVindleCmdLineHooks
{
    // Opening documents: a new registered document for the comparison options, the usage,
    // the interface and the working options set (null result: no document).
    std::function<ZubError(ZPVindleApp&, const ZPVindleDocument::SOptions&,
                           const SZPVindleCmdLineUsage&, NQUserInterface*,
                           SZPVindleAllDocumentsOptions&, ZubSmartPtr<ZPVindleDocument>&)>
        create_document;
    // `--doc-settings`: loads the template at `url` and gives its options set and its
    // comparison options.
    std::function<ZubError(ZPVindleApp&, const ZPUrlPtr&, NQUserInterface*,
                           SZPVindleAllDocumentsOptions&, ZPVindleDocument::SOptions&)>
        load_template;
    // `--open-conflict`: fills the comparison options from the conflicted file at `url`.
    std::function<ZubError(ZPVindleApp&, const ZPUrlPtr&, NQUserInterface*,
                           ZPVindleDocument::SOptions&)>
        detect_conflict_sources;
    // Scripting: the script settings (runs with windows), the macros and the converter
    // detection, and evaluating a text in the main scripting environment.
    std::function<void(ZPVindleApp&)> load_scripts_settings;
    std::function<void(ZPVindleApp&)> reload_macros;
    std::function<void(ZPVindleApp&)> detect_converters;
    std::function<void(ZPVindleApp&, const ZubDescStr&)> evaluate_text;
    // The working options set just reset to factory values (the export classes of later
    // subsystems may be declared in it here).
    std::function<void(SZPVindleAllDocumentsOptions&)> working_set_reset;
    // `-R-`: appends ";*/" to the folder comparison's name exclusion list of the set.
    std::function<void(SZPVindleAllDocumentsOptions&)> exclude_sub_folders;
    // Export options members that their own classes hold. Unix patch: old and new side
    // roles, kind (0 normal, 1 context, 2 unified) and context lines (>= 0).
    std::function<ZubError(ZPVindleDocumentExportOptions&, int, int, int, int)> set_patch_options;
    // XML: the stylesheet that post-processes the report ("post_process_with_xsl").
    std::function<ZubError(ZPVindleDocumentExportOptions&, const ZubDescStr&)> set_stylesheet;
    // XML and HTML: the report title (the folder one when the options are for folders).
    std::function<ZubError(ZPVindleDocumentExportOptions&, const ZubDescStr&)> set_report_title;
};
SZPVindleCmdLineHooks& fnCmdLineHooks();

// ---- Option processing ------------------------------------------------------------------

// Applies the parsed command line to `app` (see the header line); 0 or the first failure.
// Errors thrown by services are returned as codes.
ZubError fnApplyCommandLine(ZPVindleApp& app, wxCmdLineParser& parser);

// Makes `path` the extra log of the run: created or replaced, or appended to with `append`;
// 1023 "invalid log URL" when no file system takes it or the file cannot be made.
ZubError fnOpenLogTarget(ZPVindleApp& app, bool append, const ZubDescStr& path);

// The GUI type of a `--mode` name (exact comparison): "view" 1, "edit" 2, "diff2" 3,
// "diff3" 4, "merge2" 5, "merge3" 6. An empty name changes nothing; an unknown one is 1023
// "user interface mode $0 not handled".
ZubError fnGuiTypeFromName(const ZubDescStr& name, std::int32_t& gui_type);
// The reverse: 0 gives an empty name; outside 0..6 1023 "numeric user interface mode $0
// invalid" (untranslated).
ZubError fnGuiTypeToName(std::int32_t gui_type, ZubDescStr& name);

// ---- File arguments -----------------------------------------------------------------------

// The flags option `name` of a source (`is_source`) or of the result: URL flags 0x2
// (no_mru) and 0x4 (read_only) into `url_options`, and the source's `output` flag.
ZubError fnParseRoleFlags(wxCmdLineParser& parser, bool is_source, const char* name,
                          IZPDCVFSUrl::SFlags& url_options, bool* output);
// The encoding named by option `name`; 0xffff when absent or unknown. Always 0.
ZubError fnParseEncodingOption(wxCmdLineParser& parser, const char* name, EEncoding& encoding);

struct SZPVindleFileArguments
{
    ZubDescStr mode_text;
    bool locked_ui = false;
    bool start_as_merge = false;
    bool has_pdl_script = false;
    bool open_conflict = false;
    EEncoding stdout_encoding = 0xffff;
};
// Assigns the file arguments to the roles of `options` (0 left, 1 right, 2 ancestor,
// 3 result), chooses the GUI type when none is set, and applies flags, `-o`, `-O` (into
// `export_location`), titles and loading encodings.
ZubError fnApplyFileArguments(wxCmdLineParser& parser, const SZPVindleFileArguments& arguments,
                              ZPVindleDocument::SOptions& options,
                              SSourceDescription& export_location);
// `--doc-type`, `-i`, `--ignore-eol`, `-w` and `-R-` into the options and the set.
ZubError fnApplyComparisonSwitches(wxCmdLineParser& parser, SZPVindleAllDocumentsOptions& set,
                                   ZPVindleDocument::SOptions& options);

// ---- Outputs -------------------------------------------------------------------------------

// The output format and its export options from `-X`, the patch kinds, `-x`, `-E`,
// `--scope`, `-T` and `-S`. `output_format`, `sub_format` and `stylesheet` are read and
// written; `scope_given` is written.
ZubError fnParseOutputOptions(wxCmdLineParser& parser, SZPVindleAllDocumentsOptions& set,
                              int& output_format, int& sub_format, bool& scope_given,
                              ZubDescStr& stylesheet);

// The last steps of option processing: start-mode outputs, default export location,
// comparison switches, output options, the command-line document and its checks.
struct SZPVindleOutputStage
{
    ZPVindleDocument::SOptions* options = nullptr;
    SZPVindleAllDocumentsOptions* set = nullptr;
    SSourceDescription* export_location = nullptr;
    bool has_script = false;
};
ZubError fnApplyOutputModes(ZPVindleApp& app, wxCmdLineParser& parser,
                            const SZPVindleOutputStage& stage);

// ---- Program wiring ------------------------------------------------------------------------

// Installs what the program `vindle` runs with: the local and special file systems in the
// plug-in registry, standard streams for "-", option processing as the application's
// `apply_command_line` with the hooks above served by the application's documents and the
// export option classes, the text document type, and `ZPVindleDocument::load_new_document`
// as the application's saved-comparison loader. Before the application object exists.
void fnInstallCommandLineProcessing();
