// Option processing and the file arguments of the command line.
#include "pallwick/vindle/src/app/ZPVindleOptionProcessing.h"
#include "pallwick/vindle/src/app/ZPVindleOptionSupport.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"

#include <wx/cmdline.h>
#include <wx/utils.h>

namespace
{
using namespace ZPVindleOptionSupport;

// The URL of a path given on the command line (no URL flags unless given).
ZPUrlPtr url_of(const ZubDescStr& path, const IZPDCVFSUrl::SFlags& flags = IZPDCVFSUrl::SFlags())
{
    return IZPDCFileSystemPlugin::make_url(path, flags);
}

// The URL of a side named on the command line: "-" is standard input.
ZPUrlPtr side_url(const wxString& path, const IZPDCVFSUrl::SFlags& flags)
{
    return fnMakeSourceDescription(ZubDescStr(path), true, SEncodingProperties::automatic_encoding,
                                   flags)
        .url;
}

// One named mode. fnGuiTypeFromName and fnGuiTypeToName read the same table in opposite
// directions, so a mode added here becomes known to both.
struct SModeRow
{
    std::int32_t number;
    const char* name;
};
const SModeRow kModes[] = {{gui_type_show, "view"},   {gui_type_edit, "edit"},
                           {gui_type_diff2, "diff2"}, {gui_type_diff3, "diff3"},
                           {gui_type_merge2, "merge2"}, {gui_type_merge3, "merge3"}};

// Leaves the progress zone entered on `ui` on every way out.
class SZoneGuard
{
public:
    // `ui` is borrowed and used without a null check, so it must exist and outlive the guard.
    explicit SZoneGuard(NQUserInterface* ui) : m_ui(ui) { m_ui->enter_progress_zone(0); }
    ~SZoneGuard() { m_ui->leave_progress_zone(); }
    SZoneGuard(const SZoneGuard&) = delete;
    SZoneGuard& operator=(const SZoneGuard&) = delete;

private:
    NQUserInterface* m_ui;
};

// Step 24: the options sources of the working options set.
ZubError apply_options_sources(ZPVindleApp& app, wxCmdLineParser& parser,
                               SZPVindleAllDocumentsOptions& set,
                               ZPVindleDocument::SOptions& options)
{
    // Counts the sources named on the command line. `--factory --default`, for example, gives 2
    // and is refused below, while no source at all gives 0 and means the default set.
    int count = 0;
    bool use_default = false;
    if (found(parser, "factory")) {
        // --factory loads nothing: the set stays as the caller reset it, apart from these two
        // isolation flags.
        set.shared_options_isolation.file_types_options = true;
        set.shared_options_isolation.filters = true;
        count = 1;
    }
    if (found(parser, "default")) {
        ++count;
        use_default = true;
    }
    ZubDescStr value;
    if (found(parser, "options-set", value)) {
        const SZPVindleAllDocumentsOptions* named = app.get_config(0)->get_options_set(value, false);
        if (named == nullptr)
            return refuse("unknown options set $0", value);
        set.transfer_from(*named);
        ++count;
    }
    if (found(parser, "doc-settings", value)) {
        ++count;
        const ZPUrlPtr url = url_of(value);
        if (!url)
            return refuse("missing input files (with --doc-settings or 2/3 files or "
                          "directories).\nType merge --help for more help.");
        // The loader of templates is a hook. When nobody has set it, --doc-settings ends with
        // 1002.
        const auto& load = fnCmdLineHooks().load_template;
        if (!load)
            return ZubError(1002);
        const ZubError loaded = load(app, url, app.get_user_interface(), set, options);
        if (loaded >= 1000)
            return loaded;
    }
    // This check comes after the sources were applied, so on a refusal `set` and `options` may
    // already be changed and the caller must give them up.
    if (count > 1)
        return refuse("cannot specify more than one of --factory, --default, --options-set or "
                      "--doc-settings");
    // Taken for --default and also when no source was named. The count check above ensures that
    // this does not overwrite another source.
    if (count == 0 || use_default)
        set.transfer_from(*app.get_default_options_set(0));
    return 0;
}

// Step 26: the conflicted file names the comparison.
ZubError apply_open_conflict(ZPVindleApp& app, wxCmdLineParser& parser,
                             ZPVindleDocument::SOptions& options)
{
    // The conflicted file supplies the sides and the kind of comparison, so options that set the
    // mode or describe a single side contradict it.
    static const char* const excluded[] = {"mode",      "encoding0", "encoding1", "encoding2",
                                           "flags0",    "flags1",    "flags2"};
    for (const char* name : excluded)
        if (found(parser, name))
            return refuse("cannot define both $0 and $1", text_of("--open-conflict"),
                          text_of(name));
    // The conflicted file takes its URL flags from --to-flags, as a result does, so `read_only`
    // and `output` are refused for it.
    IZPDCVFSUrl::SFlags result_flags;
    ZubError code = fnParseRoleFlags(parser, false, "to-flags", result_flags, nullptr);
    if (code >= 1000)
        return code;
    // Only the first file name is used here. Further names are left to the count check in
    // fnApplyFileArguments.
    const ZPUrlPtr url = parser.GetParamCount() > 0
                             ? url_of(ZubDescStr(parser.GetParam(0)), result_flags)
                             : ZPUrlPtr();
    if (!url)
        return refuse("missing input files (with --doc-settings or 2/3 files or "
                      "directories).\nType merge --help for more help.");
    const auto& detect = fnCmdLineHooks().detect_conflict_sources;
    if (!detect)
        return ZubError(1002);
    code = detect(app, url, app.get_user_interface(), options);
    return code >= 1000 ? code : ZubError(0);
}

ZubError apply_command_line(ZPVindleApp& app, wxCmdLineParser& parser)
{
    if (found(parser, "Z"))
        wxMilliSleep(2000);
    // These flags come first because the steps below depend on them: prompts, messages, the log
    // zone and the output format all follow -q.
    app.quiet = found(parser, "q");
    app.watch_merge = found(parser, "watch-merge");
    app.silent_if_possible = found(parser, "sip");
    // -q and --sip lock the interface as -l does. fnApplyFileArguments then insists on a place for
    // the merge result.
    app.locked_ui = found(parser, "l") || app.quiet || app.silent_if_possible;
    app.command_line_only = found(parser, "cli");
    NQUserInterface* ui = app.get_user_interface();
    SZoneGuard zone(ui);

    ZubDescStr value;
    (void)app.load_configuration(found(parser, "app-settings-file", value) ? value : ZubDescStr());
    // A language already set on the application wins over the configured one. The choice has to
    // follow load_configuration, since the other branch reads the configuration.
    if (!app.ui_language_code.is_empty())
        app.set_ui_language(app.ui_language_code);
    else
        app.set_ui_language_from_configuration();
    // Prompts need --prompt and are still off with -q, so -q wins when both are given.
    ui->set_prompts_enabled(found(parser, "prompt") && !app.quiet);
    ui->set_messages_enabled(!app.quiet);
    if (app.quiet)
        ui->no_log_zone(true);
    if (found(parser, "log-to", value)) {
        bool append = false;
        // A leading plus sign asks for appending and is no part of the path: `+run.log` appends to
        // run.log, while `run.log` starts the file anew.
        if (!value.is_empty() && value.get_char_at(0) == std::uint32_t('+')) {
            append = true;
            ZubDescStr rest;
            rest.assign_from(value, 1);
            value = rest;
        }
        const ZubError opened = fnOpenLogTarget(app, append, value);
        if (opened >= 1000)
            return opened;
    }

    SZPVindleAllDocumentsOptions set;
    set.reset();
    if (fnCmdLineHooks().working_set_reset)
        fnCmdLineHooks().working_set_reset(set);
    if (found(parser, "app-settings-file-read-only"))
        app.configuration_writable = false;
    // The same dictionary goes to both calls, -Y with answer 1 and -N with answer 0, so the second
    // can see what the first has recorded in it.
    CZUBDictionary<int, bool> seen;
    if (found(parser, "Y", value)) {
        const ZubError code = app.user_settings.set_answer_for_keywords(value, 1, &seen);
        if (code >= 1000)
            return code;
    }
    if (found(parser, "N", value)) {
        const ZubError code = app.user_settings.set_answer_for_keywords(value, 0, &seen);
        if (code >= 1000)
            return code;
    }
    app.output_format = app.quiet || app.silent_if_possible ? 0 : 9;

    SZPVindleCmdLineHooks& hooks = fnCmdLineHooks();
    if (!app.is_command_line_run() && hooks.load_scripts_settings)
        hooks.load_scripts_settings(app);
    app.run_plugins_auto_detection(app.get_config(0)->plugins, false);
    app.load_plugins_configuration();

    const bool open_conflict = found(parser, "open-conflict");
    ZubDescStr mode_text;
    (void)found(parser, "mode", mode_text);
    // 0xffff means that no encoding was named. It is kept in that case too, but the script below
    // is then not evaluated.
    EEncoding stdout_encoding = 0xffff;
    (void)fnParseEncodingOption(parser, "stdout-encoding", stdout_encoding);
    app.stdout_encoding = stdout_encoding;
    if (stdout_encoding != 0xffff && hooks.evaluate_text) {
        const ZubDescStr name = ZubMbcsTool::get_encoding_name(stdout_encoding);
        hooks.evaluate_text(app, text_of("System.Console.output_encoding='$0'").parameterize(name));
    }
    if (found(parser, "script", value))
        app.script_url = url_of(value);
    if (found(parser, "script-text", value))
        app.script_text = value;
    // A pdl script given either way lifts the demand of fnApplyFileArguments for a file that can
    // receive the merge.
    const bool has_pdl_script = found(parser, "pdl-script") || found(parser, "pdl-script-text");
    if (found(parser, "pdl-script", value))
        app.pdl_script_url = url_of(value);
    if (found(parser, "pdl-script-text", value))
        app.pdl_script_text = value;
    if (found(parser, "compile-macros", value))
        app.macros_to_compile = value;
    // --no-macros skips the detection of converters as well as the loading of macros.
    if (!found(parser, "no-macros")) {
        if (hooks.reload_macros)
            hooks.reload_macros(app);
        if (hooks.detect_converters)
            hooks.detect_converters(app);
    }

    ZPVindleDocument::SOptions options;
    // The options sources come before the conflict and the file arguments, because a template can
    // fill `options` and the later steps must be able to override it.
    ZubError code = apply_options_sources(app, parser, set, options);
    if (code >= 1000)
        return code;
    // The configured preference for merging counts only in runs with windows; a command-line run
    // ignores it.
    const bool start_as_merge =
        !app.is_command_line_run() && app.get_config(0)->app_options.start_comparisons_as_merge;
    const bool has_script = bool(app.script_url) || !app.script_text.is_empty();
    app.has_script = has_script;
    if (open_conflict) {
        code = apply_open_conflict(app, parser, options);
        if (code >= 1000)
            return code;
    }
    // An empty mode text changes nothing, so a mode already in `options` from the steps above
    // stays in force. An explicit --mode replaces it.
    code = fnGuiTypeFromName(mode_text, options.gui_type);
    if (code >= 1000)
        return code;
    SSourceDescription export_location;
    SZPVindleFileArguments arguments;
    arguments.mode_text = mode_text;
    arguments.locked_ui = app.locked_ui;
    arguments.start_as_merge = start_as_merge;
    arguments.has_pdl_script = has_pdl_script;
    arguments.open_conflict = open_conflict;
    arguments.stdout_encoding = app.stdout_encoding;
    code = fnApplyFileArguments(parser, arguments, options, export_location);
    if (code >= 1000)
        return code;
    // The stage only points to locals of this function, so it must not be kept beyond the call
    // below.
    SZPVindleOutputStage stage;
    stage.options = &options;
    stage.set = &set;
    stage.export_location = &export_location;
    stage.has_script = has_script;
    return fnApplyOutputModes(app, parser, stage);
}
} // namespace

SZPVindleCmdLineHooks& fnCmdLineHooks()
{
    // Created on the first call and shared by the whole process. A hook has to be set before
    // fnApplyCommandLine runs to have an effect there.
    static SZPVindleCmdLineHooks hooks;
    return hooks;
}

ZubError fnApplyCommandLine(ZPVindleApp& app, wxCmdLineParser& parser)
{
    // Thrown ZubErrors become the returned code, so callers have one way to see a refusal.
    // Exceptions of other types pass through.
    try {
        return apply_command_line(app, parser);
    } catch (const ZubError& error) {
        return error;
    }
}

ZubError fnOpenLogTarget(ZPVindleApp& app, bool append, const ZubDescStr& path)
{
    // A device or a pipe is neither replaced nor written into, appending or not.
    if (const ZubError refused = ZubFileSystem::check_replaceable(path); refused.is_failure())
        return refused;
    try {
        const ZPUrlPtr url = url_of(path);
        ZubSmartPtr<IZPDCFileSystem> fs = url ? url->get_file_system() : ZubSmartPtr<IZPDCFileSystem>();
        if (!fs)
            return refuse("invalid log URL");
        ZubSmartPtr<IZPDCFileStream> stream;
        // Appending opens the file or creates it when it is missing; otherwise it is created anew.
        // The code returned by the call is dropped, and a null stream is taken as the failure.
        const int mode = append ? (kWrite | kAppend | kOpenAlways) : (kWrite | kCreateAlways | kRead);
        (void)fs->create_file(*url, mode, false, app.get_user_interface(), stream, nullptr);
        if (!stream)
            return refuse("invalid log URL");
        // Reached only with an open stream, so a failure leaves the application's earlier log
        // stream in place.
        app.log_stream = stream;
    } catch (const ZubError&) {
        return refuse("invalid log URL");
    }
    app.attach_log_stream();
    return 0;
}

ZubError fnGuiTypeFromName(const ZubDescStr& name, std::int32_t& gui_type)
{
    // An empty name is no error and leaves `gui_type` as the caller had it.
    if (name.is_empty())
        return 0;
    for (const SModeRow& row : kModes)
        if (name.compare(text_of(row.name), 0) == 0) {
            gui_type = row.number;
            return 0;
        }
    return refuse("user interface mode $0 not handled", name);
}

ZubError fnGuiTypeToName(std::int32_t gui_type, ZubDescStr& name)
{
    // No mode has the empty name, which fnGuiTypeFromName accepts in turn.
    if (gui_type == gui_type_none) {
        name = ZubDescStr();
        return 0;
    }
    for (const SModeRow& row : kModes)
        if (row.number == gui_type) {
            name = text_of(row.name);
            return 0;
        }
    // The number is shown as unsigned 32 bits, so -5 appears in the message as 4294967291.
    return ZubError(1023, text_of("numeric user interface mode $0 invalid"),
                    ZubDescStr::from_integer(std::uint64_t(std::uint32_t(gui_type)), 10));
}

// ---- File arguments -------------------------------------------------------------------------

ZubError fnParseRoleFlags(wxCmdLineParser& parser, bool is_source, const char* name,
                          IZPDCVFSUrl::SFlags& url_options, bool* output)
{
    // Cleared before the option is looked up, so the caller gets a definite value even when the
    // option is absent.
    if (is_source && output != nullptr)
        *output = false;
    // The low three bits are cleared and the higher ones kept. Only 0x2 and 0x4 can be set again
    // below.
    url_options.bits &= ~std::uint32_t(0x7);
    url_options.keep_alive_urls.Empty();
    ZubDescStr value;
    if (!found(parser, name, value))
        return 0;
    CZUBList<ZubDescStr> pieces;
    // The value is a comma-separated list with optional spaces. For a source, "no_mru, read_only"
    // sets 0x2 and 0x4, which together give 0x6. One unknown word refuses the whole option.
    value.converted(ZubEnc::us_ascii, true).split(pieces, text_of(","), 0);
    for (auto it = pieces.Begin(); it != pieces.End(); ++it) {
        ZubDescStr piece = *it;
        piece.trim_spaces(true, true);
        if (piece.compare(text_of("no_mru"), 0) == 0)
            url_options.bits |= 0x2;
        else if (piece.compare(text_of("read_only"), 0) == 0) {
            if (!is_source)
                return refuse("read_only flag forbidden for result");
            url_options.bits |= 0x4;
        } else if (piece.compare(text_of("output"), 0) == 0) {
            if (!is_source)
                return refuse("output flag redundant for result");
            if (output != nullptr)
                *output = true;
        } else
            return refuse("unknown flag $0 in parameter $1", piece, text_of(name));
    }
    return 0;
}

ZubError fnParseEncodingOption(wxCmdLineParser& parser, const char* name, EEncoding& encoding)
{
    // 0xffff is what the caller sees when the option is absent. The returned code is 0 on each
    // path, so callers can drop it.
    encoding = 0xffff;
    ZubDescStr value;
    if (found(parser, name, value))
        encoding = ZubMbcsTool::get_encoding_from_name(value);
    return 0;
}

namespace
{
// Whether `role` of the comparison would receive the merge.
bool receives_merge(const SSourceDescription& source, std::int32_t role)
{
    // A side qualifies only when it is marked as output, has a URL and lies on a file system that
    // can write.
    if (!source.output || !source.url)
        return false;
    (void)role;
    return (source.url->get_capabilities() & IZPDCFileSystem::cap_write) != 0;
}

std::int32_t files_needed(std::int32_t gui_type)
{
    // The number of file names a mode needs at least. Modes not listed, such as show, edit and
    // open, need one.
    switch (gui_type) {
    case gui_type_none:
        return 0;
    case gui_type_diff2:
    case gui_type_merge2:
        return 2;
    case gui_type_diff3:
    case gui_type_merge3:
        return 3;
    default:
        return 1;
    }
}
} // namespace

ZubError fnApplyFileArguments(wxCmdLineParser& parser, const SZPVindleFileArguments& arguments,
                              ZPVindleDocument::SOptions& options,
                              SSourceDescription& export_location)
{
    // Roles: 0 left (flags1), 1 right (flags2), 2 ancestor (flags0), 3 result.
    IZPDCVFSUrl::SFlags url_options[kRoleCount];
    bool output[3] = {false, false, false};
    static const char* const flag_names[3] = {"flags1", "flags2", "flags0"};
    // Ancestor, left, right is the order of the file names on the command line, so the first wrong
    // flag reported belongs to the earliest side.
    for (std::int32_t role : {2, 0, 1}) {
        const ZubError code =
            fnParseRoleFlags(parser, true, flag_names[role], url_options[role], &output[role]);
        if (code >= 1000)
            return code;
    }
    ZubError code = fnParseRoleFlags(parser, false, "to-flags", url_options[3], nullptr);
    if (code >= 1000)
        return code;
    ZubDescStr value;
    // A device or a pipe named as an output is refused before anything reads or writes it.
    const auto replaceable = [](const ZubDescStr& path)
    {
        // "-" names no file and is exempt from the check.
        return path.compare(ZubDescStr("-")) == 0 ? ZubError()
                                                   : ZubFileSystem::check_replaceable(path);
    };
    // Remembered because `value` is reused below and a named result also rules out the view-only
    // modes.
    const bool has_to = found(parser, "o", value);
    if (has_to)
    {
        if (const ZubError refused = replaceable(value); refused.is_failure())
            return refused;
        options.get_source_w(3) =
            fnMakeSourceDescription(value, false, arguments.stdout_encoding, url_options[3]);
    }
    if (found(parser, "O", value))
    {
        if (const ZubError refused = replaceable(value); refused.is_failure())
            return refused;
        // The export location gets default URL flags; --to-flags applies to the result of -o
        // alone.
        export_location = fnMakeSourceDescription(value, false, arguments.stdout_encoding,
                                                  IZPDCVFSUrl::SFlags());
    }
    const std::int32_t file_count = std::int32_t(parser.GetParamCount());
    // The mode is derived from the number of files only when neither --mode nor an earlier step
    // has set one.
    if (options.gui_type == gui_type_none) {
        // Four names are refused here, and so are two together with --open-conflict.
        if (file_count > 3 || (arguments.open_conflict && file_count > 1))
            return refuse("too many file names ($0)",
                          ZubDescStr::from_integer(std::uint64_t(file_count), 10));
        // Two files without -o count as view only, unless the configuration starts comparisons as
        // merges. Adding -o makes this false.
        const bool view_only = !has_to && !arguments.start_as_merge;
        options.gui_type = fnGuiTypeFor(file_count, view_only);
        // A single status or template file is opened as what it is instead of being shown or
        // edited as text.
        if ((options.gui_type == gui_type_show || options.gui_type == gui_type_edit)
            && fnIsStatusOrTemplateFile(ZubDescStr(parser.GetParam(0))))
            options.gui_type = gui_type_open;
    }
    if (!arguments.open_conflict) {
        // Only too few names are refused: merge3 with two files fails because it needs three.
        if (file_count < files_needed(options.gui_type))
            return refuse("not enough files names in input for requested mode $0",
                          arguments.mode_text);
        if (options.gui_type == gui_type_merge2 || options.gui_type == gui_type_merge3) {
            // The sources are made here only to see which of them can receive the merge.
            int receiving = receives_merge(options.get_source(3), 3) ? 1 : 0;
            const bool three = options.gui_type == gui_type_merge3;
            const std::int32_t order[3] = {2, 0, 1};
            // `i` walks the roles and `arg` the file names. A two-way merge starts at i = 1 and
            // skips the ancestor, so for `a b` the left side is a and the right side is b. A
            // three-way merge starts at 0 with the ancestor.
            for (int i = three ? 0 : 1, arg = 0; i < 3 && arg < file_count; ++i, ++arg) {
                if (!output[order[i]])
                    continue;
                SSourceDescription probe;
                probe.output = true;
                probe.url = side_url(parser.GetParam(arg), url_options[order[i]]);
                receiving += receives_merge(probe, order[i]) ? 1 : 0;
            }
            // A merge without a receiver is refused only when the interface is locked and no pdl
            // script is given. Otherwise the run goes on without one.
            if (receiving == 0 && arguments.locked_ui && !arguments.has_pdl_script)
                return refuse("missing file name to store result");
        }
    }
    // Titles and encodings are stored after -o was handled, because that step replaces the whole
    // description of the result.
    static const char* const title_names[kRoleCount] = {"title1", "title2", "title0", "to-title"};
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        if (found(parser, title_names[role], value))
            options.get_source_w(role).title = value;
    static const char* const encoding_names[kRoleCount] = {"encoding1", "encoding2", "encoding0",
                                                           "to-encoding"};
    // Each role is written, with or without its option. A role without one gets 0xffff, which
    // replaces an encoding that a template had put there.
    for (std::int32_t role : {2, 0, 1, 3}) {
        SEncodingProperties properties;
        (void)fnParseEncodingOption(parser, encoding_names[role], properties.encoding);
        *options.get_source_w(role).loading_encoding = properties;
    }
    // apply_open_conflict has already filled in the sources from the conflicted file, so its name
    // must not be assigned to a side.
    if (arguments.open_conflict)
        return 0;
    // Index of the next unused file name. For `base mine theirs` in a three-way mode, base becomes
    // the ancestor, mine the left and theirs the right side. In a two-way mode the left side takes
    // the first name.
    std::int32_t next = 0;
    if (options.gui_type == gui_type_diff3 || options.gui_type == gui_type_merge3) {
        SSourceDescription& ancestor = options.get_source_w(2);
        ancestor.url = side_url(parser.GetParam(0), url_options[2]);
        ancestor.typed_path = ZubDescStr(parser.GetParam(0));
        ancestor.output = output[2];
        next = 1;
    }
    if (next < file_count) {
        SSourceDescription& left = options.get_source_w(0);
        left.url = side_url(parser.GetParam(std::size_t(next)), url_options[0]);
        left.typed_path = ZubDescStr(parser.GetParam(std::size_t(next)));
        left.output = output[0];
        ++next;
        // The range test relies on the two- and three-sided modes lying together in the numbering,
        // from diff2 to merge3. In a one-file mode a second name is ignored.
        const bool two_sides = options.gui_type >= gui_type_diff2 && options.gui_type <= gui_type_merge3;
        if (two_sides && next < file_count) {
            SSourceDescription& right = options.get_source_w(1);
            right.url = side_url(parser.GetParam(std::size_t(next)), url_options[1]);
            right.typed_path = ZubDescStr(parser.GetParam(std::size_t(next)));
            right.output = output[1];
        }
    }
    return 0;
}

ZubError fnApplyComparisonSwitches(wxCmdLineParser& parser, SZPVindleAllDocumentsOptions& set,
                                   ZPVindleDocument::SOptions& options)
{
    ZubDescStr value;
    if (found(parser, "doc-type", value)) {
        const ZPVindleDocumentType* type = ZPVindleDocumentType::find_by_name(value);
        if (type == nullptr)
            return refuse("invalid document type: $0", value);
        options.document_type = type;
    }
    // A switch has three states here. `-i` turns match_case off, the negated `-i-` turns it on,
    // and without the switch the value in the set stays as it is.
    const wxCmdLineSwitchState case_state = parser.FoundSwitch("i");
    const wxCmdLineSwitchState eol_state = parser.FoundSwitch("ignore-eol");
    const wxCmdLineSwitchState space_state = parser.FoundSwitch("w");
    if (case_state != wxCMD_SWITCH_NOT_FOUND || eol_state != wxCMD_SWITCH_NOT_FOUND
        || space_state != wxCMD_SWITCH_NOT_FOUND) {
        ZPVDTextDiffOptions* text = fnGetTextDiffOptions(set);
        // A set without text comparison options ignores these switches without an error.
        if (text != nullptr) {
            ZubLCSTextInput::SOptions& comparison = text->comparison.line_options;
            if (case_state != wxCMD_SWITCH_NOT_FOUND)
                comparison.match_case = case_state == wxCMD_SWITCH_OFF;
            if (eol_state != wxCMD_SWITCH_NOT_FOUND)
                comparison.match_line_endings = eol_state == wxCMD_SWITCH_OFF;
            if (space_state != wxCMD_SWITCH_NOT_FOUND) {
                // One switch governs spaces at the start, in the middle and at the end of a line.
                // `-w` stops matching all three, `-w-` matches them all.
                const bool match = space_state == wxCMD_SWITCH_OFF;
                comparison.match_whitespaces_at_start = match;
                comparison.match_whitespaces_in_middle = match;
                comparison.match_whitespaces_at_end = match;
            }
        }
    }
    // Only the negated form `-R-` has an effect here. A plain `-R` leaves the set unchanged, and
    // so does `-R-` when the hook is not set.
    if (parser.FoundSwitch("R") == wxCMD_SWITCH_OFF && fnCmdLineHooks().exclude_sub_folders)
        fnCmdLineHooks().exclude_sub_folders(set);
    return 0;
}
