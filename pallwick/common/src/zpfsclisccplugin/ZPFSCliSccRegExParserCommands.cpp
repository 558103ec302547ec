// The description-driven family's command lines and queries: macro variables of an
// operation, keyed flags, command scheme and URL, argument vectors, environment, fetched
// file and temporary folder; the capability queries, site filling and editable paths.
#include "Zub/zublib/core/CZUBFileMasks.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccPathSteps.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"

#include <sys/stat.h>
#include <wx/log.h>

namespace
{
using Scc = IZPFSCliScc;

ZubDescStr u8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

const ZubDescStr& hidden_password()
{
    static const ZubDescStr text = u8("******");
    return text;
}

bool listed(const Scc::ToolIds& tools, const ZubDescStr& tool_id)
{
    for (auto it = tools.Begin(); it != tools.End(); ++it)
        if (it->compare(tool_id) == 0)
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i ? " " : "") + words[i];
    return out;
}

CZUBList<ZubDescStr> as_list(const std::vector<std::string>& words)
{
    CZUBList<ZubDescStr> list;
    for (const std::string& word : words)
        list.AddTail(ZPLaunch::utf8_text(word));
    return list;
}

// The path with its "." and ".." steps resolved, when it is absolute and stays at or below
// the root; false otherwise.
bool resolved_absolute(const std::string& path, std::string& out)
{
    if (path.empty() || path.front() != '/')
        return false;
    std::vector<std::string_view> steps;
    const bool inside = fnForEachCliSccPathStep(std::string_view(path).substr(1),
                                                [&](std::string_view step)
                                                {
                                                    if (step == "..")
                                                    {
                                                        if (steps.empty())
                                                            return false;
                                                        steps.pop_back();
                                                    }
                                                    else if (!step.empty() && step != ".")
                                                        steps.push_back(step);
                                                    return true;
                                                });
    if (!inside)
        return false;
    out.clear();
    for (const std::string_view step : steps)
        (out += '/') += step;
    if (out.empty())
        out = "/";
    return true;
}

// The tool's configured program, else its id.
ZubDescStr app_path_of(const Scc::ToolPathLookup& tool_paths, const ZubDescStr& tool_id)
{
    ZubDescStr path;
    if (tool_paths && tool_paths(tool_id, path))
        return path;
    return tool_id;
}
} // namespace

const IZPFSCliScc::SToolBehaviour&
ZPFSCliSccRegExParser::get_tool_behaviour(const ZubDescStr& tool_id) const
{
    static const SToolBehaviour absent;
    return find_behaviour(tool_id, absent);
}

ZubError ZPFSCliSccRegExParser::apply_flag_construction(ZPCliSccCommandVariables& variables,
                                                        const ZubDescStr& key,
                                                        const SFlagConstruction& flag, bool& done)
{
    done = false;
    bool applies = flag.presence == 2;
    if (!applies)
    {
        ZubDescStr tested;
        if (const ZubError code =
                fnExpandCliSccMacros(variables.values, flag.presence_tested_on, tested);
            code.is_failure())
            return code;
        applies = flag.presence == 1 ? !tested.is_empty() : tested.is_empty();
    }
    if (!applies)
    {
        for (auto it = flag.fallback_on.Begin(); it != flag.fallback_on.End() && !done; ++it)
            if (const ZubError code = apply_flag_construction(variables, key, *it, done);
                code.is_failure())
                return code;
        return ZubError(0);
    }
    std::vector<std::string> words;
    if (const ZubError code = fnExpandCliSccWords(variables, flag.command_format, words);
        code.is_failure())
        return code;
    variables.set_words(key, std::move(words));
    done = true;
    return ZubError(0);
}

ZubError ZPFSCliSccRegExParser::set_command_variables(ZPCliSccCommandVariables& variables,
                                                      const SActionInfo& action, bool hide_secrets,
                                                      const ToolPathLookup& tool_paths,
                                                      const ZubDescStr& temp_path) const
{
    if (!action.site_options)
        return ZubError(1003, "operation without site options");
    const ZPFSCliSccRemoteSiteOptions& site = *action.site_options;
    try
    {
        const ZubDescStr path = action.url ? ZubDescStr(action.url->get_path()) : ZubDescStr();
        variables.set(u8("scheme"), site.scheme());
        variables.set(u8("nqurl"), action.url ? action.url->get_editable_path() : ZubDescStr());
        variables.set(u8("path"), path);
        variables.set(u8("name"), CZUBFileName(path).GetName(true));
        ZubDescStr temp = temp_path;
        if (temp.is_empty())
            if (const ZPUrlPtr url =
                    IZPDCFileSystemPlugin::make_temporary_url_with_suffix(ZubDescStr()))
                temp = url->get_path();
        variables.set(u8("temppath"), temp);
        variables.set(u8("targetpath"), action.argument);
        variables.set(u8("comment"), action.comment);
        variables.set(u8("localpathsep"), u8("/"));
        ZubDescStr os;
        (void)ZubSystem::get_os_description(os);
        variables.set(u8("os"), os);
        variables.set(u8("apppath"), app_path_of(tool_paths, site.tool_id));

        // The site fields; connections, exepath and exeversion have no variable.
        ZubDescStr recursive;
        if (site.try_recursive)
        {
            recursive = u8("yes");
            if (site.restrict_recursive && !site.recursive_only_for.is_empty())
            {
                CZUBFileMasks masks(3, true);
                masks.AddMasks(site.recursive_only_for, true);
                if (!masks.Accepts(CZUBFileMasks::EFiles, path))
                    recursive = ZubDescStr();
            }
        }
        const ZubDescStr yes = u8("yes");
        const ZubDescStr date =
            site.version_date.is_null()
                ? ZubDescStr()
                : site.version_date.format(u8("%Y-%m-%d %H:%M:%S.%l"), false, true);
        const ZubDescStr values[] = {site.server(),
                                     site.database,
                                     site.label,
                                     site.branch,
                                     date,
                                     site.user(),
                                     hide_secrets ? hidden_password() : site.password(),
                                     site.port(),
                                     site.encrypt ? yes : ZubDescStr(),
                                     site.compress ? yes : ZubDescStr(),
                                     recursive,
                                     ZubDescStr(),
                                     ZubDescStr(),
                                     ZubDescStr(),
                                     site.revision};
        for (std::int32_t field = 0; field < ZPFSCliSccRemoteSiteOptions::field_count; ++field)
        {
            if (field >= ZPFSCliSccRemoteSiteOptions::field_connections &&
                field <= ZPFSCliSccRemoteSiteOptions::field_exeversion)
                continue;
            variables.set(ZPFSCliSccRemoteSiteOptions::get_field_name(field), values[field]);
        }

        const SToolBehaviour& behaviour = get_tool_behaviour(site.tool_id);
        for (auto it = behaviour.flags.Begin(); it != behaviour.flags.End(); ++it)
        {
            bool done = false;
            if (const ZubError code = apply_flag_construction(variables, it->key, it->value, done);
                code.is_failure())
                return code;
        }

        // The command scheme and URL.
        static const SPathConstruction no_construction;
        const SPathConstruction& construction =
            behaviour.find_path_construction(site.scheme(), no_construction);
        const SCommandPathConstruction& command_path = construction.command_path;
        const bool described = &construction != &no_construction;
        ZubDescStr command_scheme = site.scheme();
        bool own_scheme = false;
        if (described && site.encrypt && !command_path.encrypted_scheme.is_empty())
        {
            command_scheme = command_path.encrypted_scheme;
            own_scheme = true;
        }
        else if (described && !command_path.scheme.is_empty())
        {
            command_scheme = command_path.scheme;
            own_scheme = true;
        }
        ZubDescStr command = path;
        if (described && !command_path.path_format.is_empty())
        {
            std::vector<std::string> words;
            if (const ZubError code =
                    fnExpandCliSccWords(variables, command_path.path_format, words);
                code.is_failure())
                return code;
            command = ZPLaunch::utf8_text(joined(words));
        }
        ZubDescStr command_url = command;
        if (described && command_path.build_as_url)
        {
            NQUri uri = site;
            if (!command_path.use_user_info)
                uri.clear_user_info();
            else if (hide_secrets && uri.has_password())
                uri.set_user_info(uri.user(), hidden_password());
            if (own_scheme)
                uri.set_scheme(command_scheme);
            uri.clear_path_query_fragment();
            uri.set_path(NQUri::escape(command, true, true, false));
            command_url = ZubDescStr(uri.BuildURI(), ZubEnc::utf8);
        }
        variables.set(u8("commandscheme"), command_scheme);
        variables.set(u8("commandurl"), command_url);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    return ZubError(0);
}

ZubError ZPFSCliSccRegExParser::get_command_lines(SActionInfo& action, ProcessHolders& holders,
                                                  bool& sequence, const ToolIds* active_tools,
                                                  const ToolPathLookup& tool_paths)
{
    if (!action.site_options)
        return ZubError(1001, "unknown command");
    const ZPFSCliSccRemoteSiteOptions& site = *action.site_options;
    if (active_tools && !listed(*active_tools, site.tool_id))
        return ZubError(1001, zub_translate("tool inactive or no path defined"));

    ZPCliSccCommandVariables run;
    ZPCliSccCommandVariables shown;
    ZubDescStr temp_path;
    try
    {
        if (const ZPUrlPtr url =
                IZPDCFileSystemPlugin::make_temporary_url_with_suffix(ZubDescStr()))
            temp_path = url->get_path();
    }
    catch (const ZubError& error)
    {
        return error;
    }
    if (const ZubError code = set_command_variables(run, action, false, tool_paths, temp_path);
        code.is_failure())
        return code;
    if (const ZubError code = set_command_variables(shown, action, true, tool_paths, temp_path);
        code.is_failure())
        return code;

    const SToolBehaviour& behaviour = get_tool_behaviour(site.tool_id);
    static const SCommandBehaviour no_operation;
    const SCommandBehaviour& operation = behaviour.find_command(
        get_operation_name(action.command_kind, action.scc_action), no_operation);
    if (&operation == &no_operation)
        return ZubError(1001, "unknown command");

    ZPProcesses::SZPEnvironmentOptions environment;
    environment.reset = behaviour.environment.reset;
    if (behaviour.environment.reset || !behaviour.environment.patched_variables.is_empty())
    {
        const auto& patched = behaviour.environment.patched_variables;
        for (auto it = patched.Begin(); it != patched.End(); ++it)
        {
            const std::string entry = ZPLaunch::utf8_bytes(*it);
            const std::size_t equal = entry.find('=');
            if (equal == std::string::npos)
                continue;
            ZubDescStr value;
            if (const ZubError code = fnExpandCliSccMacros(
                    run.values, ZPLaunch::utf8_text(entry.substr(equal + 1)), value);
                code.is_failure())
                return code;
            const ZubDescStr parameters[] = {ZPLaunch::utf8_text(entry.substr(0, equal)), value};
            environment.patched_variables.AddTail(u8("$0=$1").parameterize(parameters, 2));
        }
    }
    sequence = operation.sequence;

    for (auto it = operation.commands.Begin(); it != operation.commands.End(); ++it)
    {
        const SCommandDescription& description = *it;
        std::vector<std::string> specific_run;
        std::vector<std::string> specific_shown;
        if (const ZubError code = fnExpandCliSccWords(run, description.construction, specific_run);
            code.is_failure())
            return code;
        if (const ZubError code =
                fnExpandCliSccWords(shown, description.construction, specific_shown);
            code.is_failure())
            return code;
        run.set_words(u8("specific"), std::move(specific_run));
        shown.set_words(u8("specific"), std::move(specific_shown));
        std::vector<std::string> line_run;
        std::vector<std::string> line_shown;
        if (const ZubError code = fnExpandCliSccWords(run, behaviour.command_common, line_run);
            code.is_failure())
            return code;
        if (const ZubError code = fnExpandCliSccWords(shown, behaviour.command_common, line_shown);
            code.is_failure())
            return code;

        ZubSmartPtr<ProcessHolder> holder(new ProcessHolder());
        holders.AddTail(holder);
        holder->arguments = as_list(line_run);
        holder->display_arguments = as_list(line_shown);
        holder->display_command = fnCliSccDisplayLine(line_shown);
        holder->command = holder->display_command;
        holder->environment = environment;
        holder->check_exit_code = description.use_return_code;
        holder->expected_exit_code = description.success_return_code;
        holder->redirect_input = description.use_stdin;
        holder->capture_output = description.use_stdout;
        holder->capture_error = true;
        wxLogDebug("%s", holder->display_command.to_wx());

        if (description.use_stdout && action.command_kind == 4)
            if (const ZubError code = holder->output_stream.open_file(
                    action.argument, CZUBFile::access_write | CZUBFile::flag_create_always);
                code.is_failure())
                return code;

        if (!description.need_temp_dir.is_empty())
        {
            ZubDescStr folder;
            if (const ZubError code =
                    fnExpandCliSccMacros(run.values, description.need_temp_dir, folder);
                code.is_failure())
                return code;
            if (folder.is_empty())
                return ZubError(1036, "need_temp_dir evaluates to empty name");
            // The text holds values from outside: it must name a folder inside the private
            // temporary folder before anything is removed or created.
            std::string resolved;
            std::string private_folder;
            try
            {
                private_folder = ZubFileSystem::get_private_temporary_folder_bytes();
            }
            catch (const ZubError& error)
            {
                return error;
            }
            if (!resolved_absolute(ZPLaunch::utf8_bytes(folder), resolved) ||
                resolved.compare(0, private_folder.size() + 1, private_folder + "/") != 0)
                return ZubError(
                    1042,
                    u8("need_temp_dir evaluates to a folder outside the temporary folder: $0"),
                    folder);
            const ZubDescStr resolved_text = ZPLaunch::utf8_text(resolved);
            try
            {
                action.temp_folder_url = IZPDCFileSystemPlugin::make_url(
                    resolved_text, IZPDCVFSUrl::SFlags(IZPDCVFSUrl::auto_delete));
            }
            catch (const ZubError& error)
            {
                return error;
            }
            struct stat info = {};
            if (::lstat(resolved.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
                (void)ZubFileSystem::remove(resolved_text, false, false);
            if (const ZubError code = ZubFileSystem::create_folder(resolved_text, true, true, 0700);
                code.is_failure())
                return code;
        }
    }
    return ZubError(0);
}

namespace
{
// The path construction of the scheme's best tool; null when there is none.
const IZPFSCliScc::SPathConstruction* best_construction(const ZPFSCliSccRegExParser& parser,
                                                        const ZubDescStr& scheme,
                                                        const IZPFSCliScc::ToolIds* active)
{
    const ZubDescStr tool = parser.get_description().best_tool_for_scheme(scheme, active);
    if (tool.is_empty())
        return nullptr;
    static const IZPFSCliScc::SPathConstruction absent;
    const IZPFSCliScc::SPathConstruction& found =
        parser.get_tool_behaviour(tool).find_path_construction(scheme, absent);
    return &found == &absent ? nullptr : &found;
}
} // namespace

std::uint32_t ZPFSCliSccRegExParser::get_available_fields(const ZubDescStr& scheme) const
{
    const SPathConstruction* construction = best_construction(*this, scheme, nullptr);
    return construction ? construction->available_fields : 0;
}

std::uint32_t ZPFSCliSccRegExParser::get_scc_action_flags(const ZubDescStr& scheme,
                                                          std::int32_t action,
                                                          const ToolIds* active_tools) const
{
    const ZubDescStr tool = m_description.best_tool_for_scheme(scheme, active_tools);
    if (tool.is_empty())
        return 0;
    static const SCommandBehaviour absent;
    return get_tool_behaviour(tool)
        .find_command(get_operation_name(0, action), absent)
        .available_action_fields;
}

std::uint32_t ZPFSCliSccRegExParser::get_scc_capabilities(const ZubDescStr& scheme,
                                                          const ToolIds* active_tools) const
{
    const SPathConstruction* construction = best_construction(*this, scheme, active_tools);
    return construction ? construction->available_scc_actions : 0;
}

std::uint32_t ZPFSCliSccRegExParser::get_fs_capabilities(const ZubDescStr& scheme,
                                                         const ToolIds* active_tools) const
{
    const SPathConstruction* construction = best_construction(*this, scheme, active_tools);
    return construction ? construction->fs_capabilities : 0;
}

bool ZPFSCliSccRegExParser::has_fs_command(const SActionInfo& action) const
{
    if (!action.site_options || action.command_kind == 0)
        return false;
    static const SCommandBehaviour absent;
    const SCommandBehaviour& found =
        get_tool_behaviour(action.site_options->tool_id)
            .find_command(get_operation_name(action.command_kind, -1), absent);
    return &found != &absent;
}

std::int32_t ZPFSCliSccRegExParser::get_protected_path_steps(const ZubDescStr& scheme,
                                                             const ToolIds* active_tools) const
{
    const SPathConstruction* construction = best_construction(*this, scheme, active_tools);
    return construction ? construction->url.protected_path_steps : 0;
}

void ZPFSCliSccRegExParser::fill_site_options(const NQUri& source,
                                              ZPFSCliSccRemoteSiteOptions& site,
                                              const ToolIds* active_tools) const
{
    NQUri uri = source;
    // The site keeps its own credentials; it leaves no empty ":" behind when it has none.
    if (!(uri.present() & NQUri::has_user_info) && (site.present() & NQUri::has_user_info))
        uri.set_user_info(site.user(), site.password());
    static_cast<NQUri&>(site) = uri;

    const ZubDescStr scheme = site.scheme();
    ZubDescStr tool =
        active_tools ? m_description.best_tool_for_scheme(scheme, active_tools) : ZubDescStr();
    if (tool.is_empty())
        tool = m_description.best_tool_for_scheme(scheme);
    if (tool.is_empty())
        return;
    if (site.tool_id.is_empty() || !m_description.has_scheme_for_tool(site.tool_id, scheme))
        site.tool_id = tool;
    site.clear_path_query_fragment();
    static const SPathConstruction absent;
    const SPathConstruction& construction =
        get_tool_behaviour(site.tool_id).find_path_construction(scheme, absent);
    site.parse_version_parameters(uri.path(), construction.url.db_without_lead_path_sep);
}

ZubDescStr ZPFSCliSccRegExParser::make_editable_path(const ZubDescStr& path,
                                                     const ZPFSCliSccRemoteSiteOptions& site) const
{
    NQUri uri = site;
    uri.clear_user_info();
    // What would read as an escape, a query, a fragment, a database marker or a version
    // parameter is written escaped, so that the text names the same path again.
    ZubDescStr full = NQUri::escape_only(path, "%#?;");
    if (!site.database.is_empty())
    {
        std::string database = ZPLaunch::utf8_bytes(NQUri::escape_only(site.database, "%#?;"));
        // Two separators after the server would read as another authority.
        if (database.rfind("//", 0) == 0)
            database.replace(1, 1, "%2F");
        full = ZPLaunch::utf8_text((database.front() == '/' ? "" : "/") + database + ";type=db" +
                                   ZPLaunch::utf8_bytes(full));
    }
    uri.set_path(full);
    return ZubDescStr(ZubDescStr(uri.BuildURI(), ZubEnc::utf8) + site.get_version_parameters());
}

ZPFSCliSccRemoteSiteOptions
ZPFSCliSccRegExParser::get_default_site_options(const ZubDescStr& scheme,
                                                const ToolIds* active_tools) const
{
    if (const SPathConstruction* construction = best_construction(*this, scheme, active_tools))
        return construction->defaults;
    return ZPFSCliSccRemoteSiteOptions();
}
