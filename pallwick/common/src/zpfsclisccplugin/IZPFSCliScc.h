// IZPFSCliScc: a family of command-line source-control tools (its command lines, the reading
// of their outputs, and what it offers for a URL scheme), and the records of its tool
// descriptions (schemes, tools, per-tool behaviours: command-line templates, stream
// encodings, output settings, flags, path constructions and scheme defaults) with their
// defaults, their XML readers and the operations on a description.
//
// Descriptions are only read, never written. Every reader fills its record in place and
// returns 0 or the first failure: 1116 for an absent mandatory member (later members keep
// their defaults), 1090 for a bad boolean or signed number, 1024 for a bad unsigned number,
// 1003 "duplicated key while loading dictionary from xml" for a repeated key.
//
// Threads: a description is filled while it is loaded, then only read, from any thread.
// Every lookup of a loaded description finds without inserting: an absent key gives the
// default value the caller passes.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/services/SZPEnvironmentOptions.h"
#include "pallwick/common/src/services/ZPProcessHolder.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccMacros.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRemoteSiteOptions.h"

#include <wx/object.h>

#include <cstdint>
#include <functional>

class ZPFSCache;

class IZPFSCliScc : public wxObject
{
    wxDECLARE_ABSTRACT_CLASS(IZPFSCliScc);

public:
    using Element = XmlSerializer::Element;
    // Dictionary keys: UTF-8, compared exactly.
    using Key = ZubDescStrE<65001>;
    template <class V>
    using Dictionary = CZUBCPDictionary<Key, V>;
    using ToolIds = CZUBList<ZubDescStr>;

    // How a command's standard input or output is encoded.
    struct SStreamEncoding
    {
        // 0 `encoding`, 1 the locale's encoding, 2 code page 1252.
        std::int32_t system_encoding = 1;
        // A code page; 0xFFFF for none.
        EEncoding encoding = 0xFFFF;
        // Macros: when they expand to a non-empty text, the stream is UTF-8.
        ZubDescStr use_utf_if;

        // The code page of the stream for the command whose variables are given.
        EEncoding resolve(const ZPCliSccMacroVariables& variables) const;
        // Present element: "system_encoding" (absent: 0), "encoding" (a name; absent or
        // unknown: 0xFFFF), "use_utf_if" (absent: empty).
        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // How one flag of a command line is built, with the constructions to fall back on.
    struct SFlagConstruction
    {
        ZubDescStr url_format;
        ZubDescStr command_format;
        std::int32_t presence = 0;
        ZubDescStr presence_tested_on;
        CZUBList<SFlagConstruction> fallback_on;

        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    struct SKeyedFlagConstruction
    {
        ZubDescStr key;
        SFlagConstruction value;

        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // One command: its command-line template and how its output is read.
    struct SCommandDescription
    {
        ZubDescStr construction;
        bool use_stdout = false;
        bool use_stdin = false;
        SStreamEncoding stdin_encoding;
        SStreamEncoding stdout_encoding;
        ZubDescStr need_temp_dir;
        ZubDescStr temp_file_name;
        bool use_return_code = false;
        std::int32_t success_return_code = 0;
        ZubDescStr accepted_lines;
        ZubDescStr specific_lines;
        bool specific_lines_are_folders = true;
        ZubDescStr folder_change_lines;
        bool folder_change_rooted = false;
        bool folder_change_database_rooted = false;
        bool ignore_before_folder_change = false;
        bool folder_each_line = false;
        bool folder_side_effect = false;
        bool folders_by_indentation = false;
        // Read as a number, kept as its low byte (the XML name is spelled "identation_char").
        char identation_char = '\t';
        std::int32_t min_indentation_level = 0;
        std::int32_t decode_names = 0;
        std::int32_t field_order_name = 1;
        std::int32_t field_order_date = -1;
        std::int32_t field_order_size = -1;
        ZubDescStr date_format;
        ZubDescStr is_dir_matches;
        bool is_dir_success = false;
        bool is_dir_matches_folder = true;

        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // A command with its validity condition; read and kept, never run.
    struct SPreCommandBehaviour
    {
        ZubDescStr validity_for;
        SCommandDescription command;

        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // What one operation of a tool runs.
    struct SCommandBehaviour
    {
        CZUBList<SCommandDescription> commands;
        bool sequence = false;
        // Bit 0: the operation takes a comment. An unreadable value leaves 0.
        std::uint32_t available_action_fields = 0;

        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // The path handed to the tool (element "command_path").
    struct SCommandPathConstruction
    {
        bool build_as_url = false;
        bool use_user_info = false;
        ZubDescStr scheme;
        ZubDescStr encrypted_scheme;
        ZubDescStr path_format;

        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // What a URL of the scheme carries (element "url").
    struct SUrlConstruction
    {
        bool use_database = false;
        bool use_database_type = false;
        bool db_without_lead_path_sep = false;
        std::int32_t protected_path_steps = 0;

        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // How paths and URLs of one scheme are built, and the scheme's default site options.
    struct SPathConstruction
    {
        SCommandPathConstruction command_path;
        SUrlConstruction url;
        // Bit i: site field i (ZPFSCliSccRemoteSiteOptions::EField).
        std::uint32_t available_fields = 0;
        std::uint32_t available_scc_actions = 0;
        std::uint32_t fs_capabilities = 0;
        ZPFSCliSccRemoteSiteOptions defaults;

        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // How one tool is driven.
    struct SToolBehaviour
    {
        CZUBList<SKeyedFlagConstruction> flags;
        ZubDescStr command_common;
        ZPProcesses::SZPEnvironmentOptions environment;
        SPreCommandBehaviour pre_command;
        // Keyed by operation name (get_operation_name).
        Dictionary<SCommandBehaviour> commands;
        // Keyed by URL scheme.
        Dictionary<SPathConstruction> path_constructions;

        // The entry of the name or scheme; `absent` when there is none.
        const SCommandBehaviour& find_command(const ZubDescStr& name,
                                              const SCommandBehaviour& absent) const;
        const SPathConstruction& find_path_construction(const ZubDescStr& scheme,
                                                        const SPathConstruction& absent) const;

        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };
    using SBehaviours = Dictionary<SToolBehaviour>;

    struct SToolDescription
    {
        ZubDescStr tool_id;
        ZubDescStr label;
        // When several tools serve a scheme, the highest wins; 0 is never chosen.
        std::uint32_t priority = 1;
        ZubDescStr auto_detection_script;

        // All four members equal, texts exactly.
        bool operator==(const SToolDescription& other) const;
        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    struct SSchemeDescription
    {
        ZubDescStr scheme;
        ZubDescStr label;
        ZubDescStr tool_id;
        // When set, the scheme's path construction is a copy of that scheme's, with the two
        // command schemes below.
        ZubDescStr handled_as_scheme;
        ZubDescStr command_scheme;
        ZubDescStr command_encrypted_scheme;

        // Scheme, label and tool equal, exactly; the optional texts take no part.
        bool operator==(const SSchemeDescription& other) const;
        // The three optional texts keep their defaults on any reading failure.
        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // The schemes and tools of a family.
    struct SDescription
    {
        CZUBList<SSchemeDescription> schemes;
        CZUBList<SToolDescription> tools;

        // Appends the other's schemes and tools that have no equal entry here, in its order.
        void merge(const SDescription& other);
        // The tool whose id equals `tool_id` exactly; null when none.
        const SToolDescription* find_tool(const ZubDescStr& tool_id) const;
        // True when a scheme description has both, compared exactly.
        bool has_scheme_for_tool(const ZubDescStr& tool_id, const ZubDescStr& scheme) const;
        // The tool of the highest priority (strictly above 0, the first of equals) among the
        // described tools of the scheme descriptions whose scheme equals `scheme` exactly,
        // restricted to `allowed` when given; empty when none.
        ZubDescStr best_tool_for_scheme(const ZubDescStr& scheme,
                                        const ToolIds* allowed = nullptr) const;
        // The same for the scheme of a URL text.
        ZubDescStr best_tool_for_url(const ZubDescStr& url, const ToolIds* allowed = nullptr) const;

        // "schemes" and "tools" (each optional) of the element.
        int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent);
    };

    // The process of one command line.
    class ProcessHolder : public ZPRedirectedProcessHolder
    {
    };
    using ProcessHolders = CZUBList<ZubSmartPtr<ProcessHolder>>;

    // One operation of a source-control job, as the family reads it.
    struct SActionInfo
    {
        // File-system operation (1 "list-dir" … 11 "is-dir"); 0 for a source-control action.
        std::int32_t command_kind = 0;
        // Source-control action (0 "checkout" … 11 "run"); 13 for none.
        std::int32_t scc_action = 13;
        // The site, not owned.
        ZPFSCliSccRemoteSiteOptions* site_options = nullptr;
        ZPUrlPtr url;
        ZubDescStr comment;
        // The local file of a "get" or "put", the free argument of an action.
        ZubDescStr argument;
        // The job's private listing, not owned; while a listing runs.
        ZPFSCache* listing_cache = nullptr;
        // The folder a tool exports into, set by get_command_lines.
        ZPUrlPtr temp_folder_url;
    };

    // The configured program of a tool: true with `app_path` set when the tool has an entry.
    using ToolPathLookup = std::function<bool(const ZubDescStr& tool_id, ZubDescStr& app_path)>;

    ~IZPFSCliScc() override = default;

    // The command lines of the operation, appended to `holders` (not started), one per
    // command of its tool's operation; `sequence` receives whether they run one after
    // another. With `active_tools` the site's tool must be listed. `tool_paths` gives the
    // tools' programs (none: the tool id names the program). 0 or the first failure.
    virtual ZubError get_command_lines(SActionInfo& action, ProcessHolders& holders,
                                       bool& sequence, const ToolIds* active_tools,
                                       const ToolPathLookup& tool_paths) = 0;
    // Reads the outputs of the ended processes of the operation (in `get_command_lines`'
    // order) into the operation's listing, item events and fetched file.
    virtual ZubError parse_output(SActionInfo& action, ProcessHolders& holders) = 0;
    // What the best tool for the scheme offers: the site fields (bit i: field i), the
    // options of an action, the source-control actions, the file-system capabilities.
    // Without `active_tools` all tools are considered. 0 without a tool or path construction.
    virtual std::uint32_t get_available_fields(const ZubDescStr& scheme) const = 0;
    virtual std::uint32_t get_scc_action_flags(const ZubDescStr& scheme, std::int32_t action,
                                               const ToolIds* active_tools) const = 0;
    virtual std::uint32_t get_scc_capabilities(const ZubDescStr& scheme,
                                               const ToolIds* active_tools) const = 0;
    virtual std::uint32_t get_fs_capabilities(const ZubDescStr& scheme,
                                              const ToolIds* active_tools) const = 0;
    // Whether the site's tool has the operation's file-system command; false without a site.
    virtual bool has_fs_command(const SActionInfo& action) const = 0;
    // The leading path steps of the scheme's URLs that users cannot leave.
    virtual std::int32_t get_protected_path_steps(const ZubDescStr& scheme,
                                                  const ToolIds* active_tools) const = 0;
    // The family's schemes and tools.
    virtual const SDescription& get_description() const = 0;
    // The site takes the URI (keeping its own credentials when the URI has none), a tool
    // that serves the URI's scheme (the best active one when its own does not), and the
    // database and version selectors of the URI's path; the site's path is emptied.
    virtual void fill_site_options(const NQUri& source, ZPFSCliSccRemoteSiteOptions& site,
                                   const ToolIds* active_tools) const = 0;
    // The text a user edits for the path on the site: no user information, the database
    // marked ";type=db" before the path, the version selectors after it.
    virtual ZubDescStr make_editable_path(const ZubDescStr& path,
                                          const ZPFSCliSccRemoteSiteOptions& site) const = 0;
    // The scheme's defaults of its best tool; fresh options without a tool or path
    // construction.
    virtual ZPFSCliSccRemoteSiteOptions get_default_site_options(
        const ZubDescStr& scheme, const ToolIds* active_tools) const = 0;

    // The behaviour of a tool; `absent` when the tool has none.
    virtual const SToolBehaviour& find_behaviour(const ZubDescStr& tool_id,
                                                 const SToolBehaviour& absent) const = 0;

    // True when a scheme description has the scheme (ignoring case) and, when `allowed` is
    // given, a tool listed there (exactly).
    bool handles_scheme(const ZubDescStr& scheme, const ToolIds* allowed = nullptr) const;

    // The key of an operation in a tool's "commands": the file-system operation's name
    // ("list-dir" … "is-dir") when it names one, else the source-control action's
    // ("checkout" … "run", the update action being "upadate"); empty for neither.
    static ZubDescStr get_operation_name(int file_operation, int scc_action);
};
