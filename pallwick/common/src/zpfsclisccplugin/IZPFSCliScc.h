// IZPFSCliScc: a family of command-line source-control tools, and the records of its tool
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
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccMacros.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRemoteSiteOptions.h"

#include <wx/object.h>

#include <cstdint>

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

    ~IZPFSCliScc() override = default;

    // The family's schemes and tools.
    virtual const SDescription& get_description() const = 0;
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
