// Output and report modes of the command line, the command-line document, and the wiring
// of the program's command-line processing.
#include "pallwick/vindle/src/app/ZPVindleModules.h"
#include "pallwick/vindle/src/app/ZPVindleOptionProcessing.h"
#include "pallwick/vindle/src/app/ZPVindleOptionSupport.h"
#include "pallwick/vindle/src/desktop/ZPVindleShellExtensions.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystemPlugin.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include <wx/cmdline.h>

#include <climits>

namespace
{
using namespace ZPVindleOptionSupport;
// 9 stands for no output format and matches the default of SZPVindleCmdLineUsage::format. Format
// 0, the written merge result, has no name here and is tested as a bare 0, so a check for "no
// output" must compare with kNone and not with zero.
constexpr int kNone = 9, kPatch = 3, kXml = 4, kHtml = 5;

// Line ends of the command line's patches and merges, as GNU diff treats them: compared
// (1), except with --ignore-eol, which leaves the CR before LF out (0, --strip-trailing-cr),
// and -w, for which that CR is white space (2).
std::int32_t command_line_line_ends(wxCmdLineParser& parser)
{
    // Tested before -w, so --ignore-eol wins when both are given: the result is 0, not 2.
    if (parser.FoundSwitch("ignore-eol") == wxCMD_SWITCH_ON)
        return 0;
    return parser.FoundSwitch("w") == wxCMD_SWITCH_ON ? 2 : 1;
}

// "xml" 4, "html" 5, "unixpatch" 3 (exact); -1 for anything else.
int format_of(const ZubDescStr& value)
{
    // The second argument of compare asks for the exact comparison, so "XML" is not accepted.
    if (value.compare(text_of("xml"), 0) == 0)
        return kXml;
    if (value.compare(text_of("html"), 0) == 0)
        return kHtml;
    if (value.compare(text_of("unixpatch"), 0) == 0)
        return kPatch;
    // Negative on purpose: callers assign the result and test it for < 0 in one expression. "none"
    // also ends here, so a caller that allows it must check for it first.
    return -1;
}

// Looks in the export options of the working set. With `create` the options for `format` are made
// when the set has none. Callers write their settings through `out`, and a later call for the same
// format is meant to find them again.
ZubError export_options(SZPVindleAllDocumentsOptions& set, int format, bool create,
                        ZubSmartPtr<ZPVindleDocumentExportOptions>& out)
{
    return ZPVindleDocumentExportOptions::find_or_create_options(set.export_options, true, format,
                                                                 out, create);
}

// A number option as a context line count: 0 to INT_MAX, else the refusal.
ZubError context_lines(wxCmdLineParser& parser, const char* name, int& lines)
{
    // Read as long because that is the type wxCmdLineParser delivers for number options. An absent
    // option returns 0 and leaves `lines` alone, so the caller's default stays.
    long value = 0;
    if (!parser.Found(name, &value))
        return 0;
    // The upper bound matters where long is wider than int: without it the cast below could change
    // the number. 0 is allowed, -1 is refused.
    if (value < 0 || value > long(INT_MAX))
        return refuse("wrong value for context lines");
    lines = int(value);
    return 0;
}

// The main format's export options, those already fetched when there are; made when the
// working set holds none yet (a title or scope may come before anything else asked for them).
ZubError main_options(SZPVindleAllDocumentsOptions& set, int main_format,
                      ZubSmartPtr<ZPVindleDocumentExportOptions>& fetched)
{
    // `fetched` acts as a cache across the steps of fnParseOutputOptions, so --scope and -T change
    // the same object that -x or a patch kind has already set up.
    if (fetched)
        return 0;
    return export_options(set, main_format, true, fetched);
}
} // namespace

// Works on a local main_format, which holds only what -X and the patch kinds say, while
// `output_format` brings in the start mode's choice. `output_format` is written just before a
// successful return, so a refusal leaves it as it was; `sub_format`, `scope_given` and
// `stylesheet` may have changed by then.
ZubError fnParseOutputOptions(wxCmdLineParser& parser, SZPVindleAllDocumentsOptions& set,
                              int& output_format, int& sub_format, bool& scope_given,
                              ZubDescStr& stylesheet)
{
    const SZPVindleCmdLineHooks& hooks = fnCmdLineHooks();
    ZubDescStr value;
    int main_format = kNone;
    // Needed because main_format is 9 both for "-X none" and for no -X at all, and the two cases
    // end differently.
    bool none = false;
    int modes = 0;
    const bool has_export = found(parser, "X", value);
    if (has_export) {
        if (value.compare(text_of("none"), 0) == 0) {
            none = true;
            stylesheet = ZubDescStr();
            // Counting "none" as a mode makes "-X none -u" reach 2 and be refused. The other -X
            // values are not counted, so "-X html -u" stays at 1 and is allowed.
            ++modes;
        } else if ((main_format = format_of(value)) < 0)
            return refuse("wrong value for export format");
    }
    // Defaults for a patch without further detail: normal format, and 3 context lines for -c and
    // -u. -C and -U replace the 3 with their own number.
    int kind = 0, lines = 3;
    if (parser.Found("normal")) {
        kind = 0;
        ++modes;
    }
    if (parser.Found("c")) {
        kind = 1;
        ++modes;
    }
    // -c and -C each count, so giving both is refused even though they choose the same kind.
    if (parser.Found("C")) {
        kind = 1;
        ++modes;
        // Result codes below 1000 do not stop the processing; from 1000 on they are failures and
        // go back to the caller.
        if (const ZubError bad = context_lines(parser, "C", lines); bad >= 1000)
            return bad;
    }
    if (parser.Found("u")) {
        kind = 2;
        ++modes;
    }
    if (parser.Found("U")) {
        kind = 2;
        ++modes;
        if (const ZubError bad = context_lines(parser, "U", lines); bad >= 1000)
            return bad;
    }
    // Checked before the working set is touched, so a refused combination such as "-c -U 5" has
    // not changed any export options.
    if (modes >= 2)
        return refuse("too many output modes specified");

    ZubSmartPtr<ZPVindleDocumentExportOptions> fetched;
    // One patch kind or "-X unixpatch" leads here. The test of `none` is needed because "-X none"
    // alone also leaves modes at 1.
    if ((modes == 1 || main_format == kPatch) && !none) {
        // Without -X a patch kind chooses the main output: "-u" gives main_format 3. With -X it
        // describes the reports inside the main one: "-X html -u" keeps main_format 5 and sets
        // sub_format 3.
        if (!has_export)
            main_format = kPatch;
        else
            sub_format = kPatch;
        ZubSmartPtr<ZPVindleDocumentExportOptions> patch;
        ZubError code = export_options(set, kPatch, true, patch);
        if (code >= 1000)
            return code;
        if (hooks.set_patch_options) {
            // 0 and 1 are the left and right roles, so the patch leads from the left file to the
            // right one.
            code = hooks.set_patch_options(*patch, 0, 1, kind, lines);
            if (code >= 1000)
                return code;
        }
        // A patch from the command line compares line ends unless asked not to.
        if (auto* unix_patch = dynamic_cast<ZPVindleDocumentUnixPatchExportOptions*>(patch.pointer()))
            unix_patch->line_ends = command_line_line_ends(parser);
        if (main_format == kXml || main_format == kHtml) {
            ZubSmartPtr<ZPVindleDocumentExportOptions> report;
            code = export_options(set, main_format, false, report);
            if (code >= 1000)
                return code;
            code = report->set_sub_reports_format(kPatch);
            if (code >= 1000)
                return code;
            // Done only when the patch is nested in an XML or HTML report, not when it is the main
            // output.
            patch->set_for_files(true);
        }
        // Kept so that --scope, which is also allowed for a patch, sets its value on these options
        // without another lookup.
        if (main_format == kPatch)
            fetched = patch;
    }

    const bool has_sub = found(parser, "x", value);
    const bool embed = parser.Found("E");
    if (has_sub || embed) {
        // Only an explicit -X counts. A diff start mode sets output_format to 4 but leaves
        // main_format at 9, so -x or -E without -X is refused there too.
        if (main_format != kXml && main_format != kHtml)
            return refuse("cannot set sub-report format when main format is not XML or HTML");
        if (embed) {
            if (has_sub)
                return refuse("-x and -E are exclusive");
            // Embedded file reports take the format of the report around them: "-X html -E" gives
            // sub_format 5.
            sub_format = main_format;
        } else if ((sub_format = format_of(value)) < 0)
            return refuse("wrong value for export format");
        ZubError code = export_options(set, main_format, true, fetched);
        if (code >= 1000)
            return code;
        // Replaces a sub-format set by a patch kind: "-X xml -u -x html" has 3 at first and ends
        // with 5.
        code = fetched->set_sub_reports_format(sub_format);
        if (code >= 1000)
            return code;
        // Called for -x as well, where it passes false, so an embed setting already in the working
        // set does not carry over.
        code = fetched->set_embed_file_reports(embed);
        if (code >= 1000)
            return code;
    }

    if (found(parser, "scope", value)) {
        // Tells fnApplyOutputModes that a scope was asked for, even when it is "all" and so equal
        // to 0; the scope then needs a folder comparison.
        scope_given = true;
        if (main_format != kPatch && main_format != kXml && main_format != kHtml)
            return refuse("cannot set scope when main format is not Unix patch, XML or HTML");
        std::int32_t scope = 0;
        if (value.compare(text_of("all"), 0) == 0)
            scope = 0;
        else if (value.compare(text_of("bookmarks"), 0) == 0)
            scope = 1;
        else
            return refuse("wrong value for scope");
        // Without -x, -E or a main patch nothing has been fetched yet, so the options are looked
        // up or made here.
        const ZubError code = main_options(set, main_format, fetched);
        if (code >= 1000)
            return code;
        fetched->tree_subset_scope = scope;
    }

    if (found(parser, "T", value)) {
        // Narrower than the check for --scope: a Unix patch may have a scope but no title.
        if (main_format != kXml && main_format != kHtml)
            return refuse("cannot set report title when main format is not XML or HTML");
        ZubError code = main_options(set, main_format, fetched);
        if (code >= 1000)
            return code;
        if (hooks.set_report_title) {
            code = hooks.set_report_title(*fetched, value);
            if (code >= 1000)
                return code;
        }
    }

    // An explicit format drops the start mode's default stylesheet, so "-X xml" in a diff run
    // writes plain XML unless -S names a stylesheet.
    if (main_format != kNone)
        stylesheet = ZubDescStr();
    ZubDescStr xsl;
    const bool has_xsl = found(parser, "S", xsl);
    if (!has_xsl && stylesheet.is_empty()) {
        // Without -X and without a patch kind the caller's format stands, for example 0 for a
        // merge. "-X none" must write its 9 here to switch off the format chosen by the start
        // mode.
        if (main_format != kNone || none)
            output_format = main_format;
        return 0;
    }
    // Takes XML from -X or, when nothing was chosen here, from the start mode. A diff run without
    // output options comes in with main_format 9, output_format 4 and the default stylesheet; -S
    // then only replaces that stylesheet.
    if (main_format == kXml || (main_format == kNone && output_format == kXml)) {
        if (has_xsl)
            stylesheet = xsl;
        ZubSmartPtr<ZPVindleDocumentExportOptions> xml;
        ZubError code = export_options(set, kXml, true, xml);
        if (code >= 1000)
            return code;
        if (hooks.set_stylesheet) {
            code = hooks.set_stylesheet(*xml, stylesheet);
            if (code >= 1000)
                return code;
        }
        // The default listing of a comparison prints the report's items: a folder's pairs
        // need no reports of their own there.
        if (main_format == kNone && sub_format == kNone && !has_xsl)
            if (auto* report = dynamic_cast<ZPVindleDocumentXmlExportOptions*>(xml.pointer()))
                report->sub_reports_format = kNone;
        output_format = kXml;
        return 0;
    }
    // When called from fnApplyOutputModes, only an explicit -S gets this far, as the default
    // stylesheet comes together with format 4. Example: "-X html -S a.xsl", or -S in a merge run.
    return refuse("XSL stylesheet can be specified only for XML report");
}

// The three pointers of `stage` must be set, as they are dereferenced unchecked. The steps depend
// on their order: the format decides the document's usage, and the document decides whether
// sub-reports are allowed. A failure does not undo earlier steps, so app.output_format and
// app.command_line_document may already be set when an error is returned.
ZubError fnApplyOutputModes(ZPVindleApp& app, wxCmdLineParser& parser,
                            const SZPVindleOutputStage& stage)
{
    ZPVindleDocument::SOptions& options = *stage.options;
    SZPVindleAllDocumentsOptions& set = *stage.set;
    SSourceDescription& export_location = *stage.export_location;
    ZubDescStr stylesheet;
    // In a run with windows the GUI type does not choose an output; there the format comes from
    // the output options or from what the application already holds.
    if (app.is_command_line_run()) {
        switch (options.gui_type) {
        case gui_type_none:
        case gui_type_show:
        case gui_type_edit:
            if (!stage.has_script)
                return refuse("invalid start mode type.");
            // A script without a GUI type needs no document. Leaving here also skips the
            // comparison switches and the output options.
            if (options.gui_type == gui_type_none)
                return 0;
            break;
        case gui_type_merge2:
        case gui_type_merge3:
            // 0 is the merge result itself, not a report. It counts as an output but gets no
            // export options below.
            app.output_format = 0;
            break;
        case gui_type_diff2:
        case gui_type_diff3:
            app.output_format = kXml;
            // With this stylesheet the XML report becomes the text listing of a diff run. The
            // $(...) parts are passed on as they stand and are not replaced here.
            stylesheet = text_of("$(app_path)/$(language)/text-report.xsl");
            break;
        default:
            break;
        }
    }
    // Uses the format known before -X is read. If that is still 9, no default location is made,
    // and a report format that -X then brings in needs an explicit location or is refused further
    // down.
    if (app.output_format != kNone && !export_location.url)
        export_location = fnMakeSourceDescription(text_of("-"), false, app.stdout_encoding,
                                                  IZPDCVFSUrl::SFlags());
    // Has to come before the document is made, because creation is given both `options` and `set`.
    ZubError code = fnApplyComparisonSwitches(parser, set, options);
    if (code >= 1000)
        return code;
    int sub_format = kNone;
    bool scope_given = false;
    // May replace the start mode's choice: "-u" in a diff run goes in with format 4 and the
    // default stylesheet and comes back with format 3 and no stylesheet.
    code = fnParseOutputOptions(parser, set, app.output_format, sub_format, scope_given, stylesheet);
    if (code >= 1000)
        return code;
    // A merge written from the command line keeps a side's line-end changes: line ends are
    // compared unless asked not to, as for the command line's patches.
    if (app.output_format == 0 && command_line_line_ends(parser) == 1)
        if (ZPVDTextDiffOptions* text = fnGetTextDiffOptions(set))
            text->comparison.line_options.match_line_endings = true;

    SZPVindleCmdLineUsage usage;
    // A merge counts as an export too, since its 0 differs from 9. Kind "view" is left for runs
    // that write nothing.
    usage.export_kind = app.output_format != kNone;
    usage.format = app.output_format;
    ZubSmartPtr<ZPVindleDocument> document;
    // An empty hook leaves `document` null, which a command-line run refuses below and a run with
    // windows accepts.
    if (const auto& create = fnCmdLineHooks().create_document) {
        code = create(app, options, usage, app.get_user_interface(), set, document);
        if (code >= 1000)
            return code;
    }
    // Stored before the checks that follow, so the application holds the document even when one of
    // them refuses.
    app.command_line_document = document;
    // The document works on its own options, so the two sides are brought together: it takes over
    // from the set, then the set receives what the document now holds. The export options fetched
    // below are therefore looked up after this exchange.
    if (document) {
        (void)document->set_diff_options_from_application(&set, 1, 0, nullptr);
        if (const SZPVindleAllDocumentsOptions* own = document->get_document_alldocs_options_ro())
            set.assign_all(*own);
    }
    if (app.is_command_line_run() && !document)
        return refuse("missing input files (with --doc-settings or 2/3 files or "
                      "directories).\nType merge --help for more help.");
    // Can be decided only now, when the document tells whether folders are compared. "-X xml -x
    // html" with two plain files gets through the option parsing and is refused here.
    if ((sub_format != kNone || scope_given) && (!document || !document->is_folder()))
        return refuse("sub-report format only valid with folder comparisons.");
    // 0 is left out because a merge result is no report; 9 means there is nothing to write.
    if (app.output_format != 0 && app.output_format != kNone) {
        ZubSmartPtr<ZPVindleDocumentExportOptions> exported;
        code = export_options(set, app.output_format, true, exported);
        if (code >= 1000)
            return code;
        const ZPUrlPtr& url = export_location.url;
        // A location that cannot be written is refused here, before any report is produced. The
        // null test must come first, as the capabilities are asked through the URL.
        if (!url || (url->get_capabilities() & IZPDCFileSystem::cap_write) == 0)
            return refuse("you must specify a location where to save the document or the "
                          "report.");
        code = exported->set_location_information(0, export_location);
        if (code >= 1000)
            return code;
    }
    // Repeated because the export location went into the working set after the first transfer. A
    // null document gets here only in a run with windows.
    if (document) {
        (void)document->set_diff_options_from_application(&set, 0, 0, nullptr);
        // The lock can only be taken away here, never added: it stays for a document that is not a
        // collection.
        if (app.locked_ui)
            app.locked_ui = !document->is_collection();
    }
    return 0;
}

namespace
{
// Returns 0 even when the application makes no document; the caller must test `out` for null.
ZubError create_command_line_document(ZPVindleApp& app, const ZPVindleDocument::SOptions& options,
                                      const SZPVindleCmdLineUsage& use, NQUserInterface* ui,
                                      SZPVindleAllDocumentsOptions& set,
                                      ZubSmartPtr<ZPVindleDocument>& out)
{
    const SMergeDocumentActivity usage(use.export_kind ? SMergeDocumentActivity::kind_export
                                                       : SMergeDocumentActivity::kind_view,
                                       use.export_kind ? use.format : kNone, false);
    // The document gets a copy, so later changes to the caller's set do not reach it by
    // themselves. That is why fnApplyOutputModes transfers options again after changing the set.
    const ZubSmartPtr<SZPVindleAllDocumentsOptions> working(new SZPVindleAllDocumentsOptions(set));
    out = app.create_document(options, usage, ui, true, working);
    return 0;
}

ZubError load_command_line_template(ZPVindleApp& app, const ZPUrlPtr& url, NQUserInterface* ui,
                                    SZPVindleAllDocumentsOptions& set,
                                    ZPVindleDocument::SOptions& options)
{
    // The last argument is true here and false for the command-line document: the template is
    // loaded only to read its settings.
    const SMergeDocumentActivity usage(SMergeDocumentActivity::kind_view, kNone, true);
    const ZPVindleApp::DocumentPtr document = app.load_document(url, usage, 2, ui, false);
    // No document is not an error: the set and the options stay as they were.
    if (!document)
        return 0;
    if (const SZPVindleAllDocumentsOptions* own = document->get_document_alldocs_options_ro())
        set.transfer_from(*own);
    // A reference into the loaded document, so the values must be copied while `document` still
    // holds it.
    const ZPVindleDocument::SOptions& saved = document->get_full_document_options()->options;
    // Only the GUI type, the document type and the sources are taken over; other members of
    // `options` keep their values.
    options.gui_type = saved.gui_type;
    options.document_type = saved.document_type;
    // Copies each role, replacing whatever source `options` already had for it.
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        options.get_source_w(role) = saved.get_source(role);
    return 0;
}

ZubError set_patch_options(ZPVindleDocumentExportOptions& options, int source, int target,
                           int kind, int lines)
{
    // The hook receives the base class, so the real type is checked here; options of another
    // format give 1003.
    auto* patch = dynamic_cast<ZPVindleDocumentUnixPatchExportOptions*>(&options);
    if (patch == nullptr)
        return ZubError(1003);
    patch->last_source = source;
    patch->last_target = target;
    // Takes the kind numbers of fnParseOutputOptions unchanged: "-U 5" arrives as kind 2 with 5
    // lines, "--normal" as kind 0 with the default 3.
    patch->output_format.format = kind;
    patch->output_format.context_lines = lines;
    return 0;
}

ZubError set_stylesheet(ZPVindleDocumentExportOptions& options, const ZubDescStr& path)
{
    auto* xml = dynamic_cast<ZPVindleDocumentXmlExportOptions*>(&options);
    if (xml == nullptr)
        return ZubError(1003);
    // Stored as given, so placeholders such as $(app_path) are still in the text.
    xml->post_process_with_xsl = path;
    return 0;
}

ZubError set_report_title(ZPVindleDocumentExportOptions& options, const ZubDescStr& title)
{
    // Also used for "-X html -T", so HTML options must pass this cast to the XML class as well;
    // otherwise the title fails with 1003.
    auto* report = dynamic_cast<ZPVindleDocumentXmlExportOptions*>(&options);
    if (report == nullptr)
        return ZubError(1003);
    report->set_report_title(title);
    return 0;
}
} // namespace

void fnInstallCommandLineProcessing()
{
    // These are shared objects, so the functions set here serve all later option processing.
    // Nothing here needs an application yet: the hooks receive it as an argument or look it up
    // when they run.
    SZPVindleCmdLineHooks& hooks = fnCmdLineHooks();
    hooks.create_document = &create_command_line_document;
    hooks.load_template = &load_command_line_template;
    hooks.detect_conflict_sources = [](ZPVindleApp& app, const ZPUrlPtr& url, NQUserInterface* ui,
                                       ZPVindleDocument::SOptions& options) {
        return app.detect_conflict_sources(url, ui, options);
    };
    hooks.exclude_sub_folders = [](SZPVindleAllDocumentsOptions& set) {
        if (ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set))
            folders->comparison.filters_options.names_exclude += text_of(";*/");
    };
    hooks.set_patch_options = &set_patch_options;
    hooks.set_stylesheet = &set_stylesheet;
    hooks.set_report_title = &set_report_title;
    hooks.load_scripts_settings = [](ZPVindleApp& app) { app.load_scripts_settings(); };
    hooks.reload_macros = [](ZPVindleApp& app) { app.reload_macros(); };
    hooks.detect_converters = [](ZPVindleApp& app) { app.detect_converters(); };
    hooks.evaluate_text = [](ZPVindleApp& app, const ZubDescStr& text) { app.evaluate_text(text); };
    ZPVindleApp::window_hooks().run_script_option = [](ZPVindleApp& app, ZPVindleDocument* document) {
        return app.run_script_option(document);
    };
    ZPVindleApp::hooks().store_script_settings = [](ZPVindleApp& app) { app.save_scripts_settings(); };
    // Only an environment that exists is collected.
    ZPVindleApp::hooks().collect_garbage = [] {
        // Asked for at each call, because the hook is installed before the application object
        // exists.
        ZPVindleApp* app = ZPVindleApp::get();
        if (app != nullptr && app->get_scripter() != nullptr)
            if (SZubJavaScriptEnvironment* environment = app->get_scripting_environment())
                environment->heap->collect_garbage();
    };
    // An index joins a factory with the function that destroys what it made, so both entries of a
    // pair must change together.
    ZPVindleApp::SPluginFactories& factories = ZPVindleApp::plugin_factories();
    factories.factory[0] = &fnCreateLocalFileSystemPlugin;
    factories.destroy[0] = &fnDestroyLocalFileSystemPlugin;
    factories.factory[1] = &ZPFSCUrlFileSystemPlugin::get_instance;
    factories.destroy[1] = &ZPFSCUrlFileSystemPlugin::destroy_instance;
    // The transfer library comes with the remote module, which only runs that transfer load.
    fnSetTransferLibraryProvider(&fnRemoteModuleTransferLibrary);
    factories.factory[2] = &ZPFSCliSccFileSystemPlugin::get_instance;
    factories.destroy[2] = &ZPFSCliSccFileSystemPlugin::destroy_instance;
    factories.factory[3] = &fnSpecialFsPluginFactory;
    factories.destroy[3] = &fnDestroySpecialFsPlugin;
    // Serves the default location "-" of fnApplyOutputModes: output maps to the special stdout
    // URL, input to the stdin one.
    fnSetStandardStreamUrlHook([](bool is_input) {
        return fnMakeSpecialUrl(is_input ? kSpecialStdin : kSpecialStdout);
    });
    ZPVindleApp::hooks().apply_command_line = &fnApplyCommandLine;
    fnInstallShellExtensionHooks();
    // Saved comparisons (GUI type 7, workspaces and sessions) open through the document
    // loader; installed here, with the other start-up hooks, not by a static initialiser.
    ZPVindleApp::document_hooks().load_new_document =
        [](const ZPUrlPtr& url, ZPVindleApp& app, std::int32_t format,
           const SMergeDocumentActivity& usage, bool from_template) {
            return ZPVindleDocument::load_new_document(url, &app, format, usage, from_template);
        };
    // Written outputs that go to the browser go through the configured browser commands.
    ZPVindleDocument::desktop_hooks().launch_browser = [](const ZubDescStr& address, bool folder) {
        // Does nothing when there is no application. The path is first turned into a browser
        // address, and `folder` is passed on unchanged.
        if (ZPVindleApp* app = ZPVindleApp::get())
            app->launch_browser(ZPVindleApp::browser_address_of_path(address.to_wx()), folder);
    };
    // The document types the command line names and whose options it sets ("texts",
    // "folders", "images").
    (void)ZPVindleTextDocumentType::instance();
    (void)ZPVindleFoldersDocumentType::instance();
    (void)ZPVindleImageDocumentType::instance();
}
