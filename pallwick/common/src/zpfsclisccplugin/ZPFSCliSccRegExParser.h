// ZPFSCliSccRegExParser: the tool family driven by the tool description files, every
// "*.xml" file of the resources folder's "scc" folder, read once when the family is made.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "pallwick/common/src/zpfsclisccplugin/IZPFSCliScc.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccCommandWords.h"

class ZPFSCliSccRegExParser : public IZPFSCliScc
{
    wxDECLARE_DYNAMIC_CLASS(ZPFSCliSccRegExParser);

public:
    // Loads every description file (load_all_parameters); its outcome is not reported.
    ZPFSCliSccRegExParser();

    // Each command line is an argument vector (ZPFSCliSccCommandWords): `arguments` holds
    // the words as run, `command` and `display_command` the one-line form of the same words
    // with the password shown as "******". Failures: 1001 "tool inactive or no path
    // defined" (the tool not active), 1001 "unknown command" (no such operation), the
    // expander's 1001, the destination file's open failure, 1036 "need_temp_dir evaluates
    // to empty name", 1042 for a temporary folder outside the private temporary folder, the
    // folder's creation failure. Holders appended before a failure stay.
    ZubError get_command_lines(SActionInfo& action, ProcessHolders& holders, bool& sequence,
                               const ToolIds* active_tools,
                               const ToolPathLookup& tool_paths) override;
    ZubError parse_output(SActionInfo& action, ProcessHolders& holders) override;
    std::uint32_t get_available_fields(const ZubDescStr& scheme) const override;
    std::uint32_t get_scc_action_flags(const ZubDescStr& scheme, std::int32_t action,
                                       const ToolIds* active_tools) const override;
    std::uint32_t get_scc_capabilities(const ZubDescStr& scheme,
                                       const ToolIds* active_tools) const override;
    std::uint32_t get_fs_capabilities(const ZubDescStr& scheme,
                                      const ToolIds* active_tools) const override;
    bool has_fs_command(const SActionInfo& action) const override;
    std::int32_t get_protected_path_steps(const ZubDescStr& scheme,
                                          const ToolIds* active_tools) const override;
    const SDescription& get_description() const override { return m_description; }
    void fill_site_options(const NQUri& source, ZPFSCliSccRemoteSiteOptions& site,
                           const ToolIds* active_tools) const override;
    ZubDescStr make_editable_path(const ZubDescStr& path,
                                  const ZPFSCliSccRemoteSiteOptions& site) const override;
    ZPFSCliSccRemoteSiteOptions get_default_site_options(
        const ZubDescStr& scheme, const ToolIds* active_tools) const override;

    // The variables of the operation: "scheme", "nqurl", "path", "name", "temppath",
    // "targetpath", "comment", "localpathsep", "os", "apppath", the site fields, the keyed
    // flags (word lists), "commandscheme" and "commandurl". `hide_secrets` shows the
    // password as "******". `temp_path` (empty: a new temporary name) is "temppath".
    ZubError set_command_variables(ZPCliSccCommandVariables& variables, const SActionInfo& action,
                                   bool hide_secrets, const ToolPathLookup& tool_paths = {},
                                   const ZubDescStr& temp_path = ZubDescStr()) const;
    // Sets the variable `key` to the words of the first applicable construction of the
    // flag's tree (depth first; `done` tells whether one applied); none leaves it unset.
    static ZubError apply_flag_construction(ZPCliSccCommandVariables& variables,
                                            const ZubDescStr& key, const SFlagConstruction& flag,
                                            bool& done);
    // The behaviour of the tool; an empty behaviour when none.
    const SToolBehaviour& get_tool_behaviour(const ZubDescStr& tool_id) const;
    // Tells the URL's file system (for its parent folder) that the item exists or not, is a
    // folder or a file, and its size (all bits set: none).
    static void signal_item_state(const ZPUrlPtr& url, bool deleted, bool folder,
                                  std::uint64_t size);
    const SToolBehaviour& find_behaviour(const ZubDescStr& tool_id,
                                         const SToolBehaviour& absent) const override;
    const SBehaviours& get_behaviours() const { return m_behaviours; }

    // Searches "<resources>/scc/*.xml" (folders passed over) in the order the folder search
    // gives, loads each file and merges those that load completely: schemes and tools that
    // are not there yet are appended, and a tool's behaviour comes from the first file that
    // has it. 0, or the search's code when its first call fails (no folder, no match), with
    // nothing loaded; an empty resources folder loads nothing.
    int load_all_parameters();

    // One file into `description` and `behaviours`: a read failure is returned as it is; a
    // text that is not well-formed is logged as an error entry (through the application's
    // services, without a box) and gives 1090; so does content that breaks the format. Both
    // 1090 are described "ZPFSCliSccRegExParser::load_parameters".
    static int load_parameters(SDescription& description, SBehaviours& behaviours,
                               const CZUBFileName& file_name);
    // The same from the text of a file; `parse_error` (optional) receives the parser's
    // failure, which the caller reports.
    static int load_text(SDescription& description, SBehaviours& behaviours,
                         const ZubDescStr& text, ZubDescriptiveError* parse_error);
    // The root "scc" of a parsed document: its "description" (required) and "behaviours"
    // (optional), then the handled-as schemes (below). 0 or the first failure.
    static int load_description(SDescription& description, SBehaviours& behaviours,
                                XmlSerializer& xml, const ZubDescStr& root_name);
    // For each scheme handled as another, in list order: its tool's path construction for
    // the scheme becomes a copy of the other scheme's (either made with defaults when
    // missing), with the scheme's command schemes.
    static void apply_handled_as_schemes(const SDescription& description, SBehaviours& behaviours);
    // Adds the file's tools and schemes that are missing and the behaviours of tools that
    // have none yet.
    static void merge_description(SDescription& description, SBehaviours& behaviours,
                                  const SDescription& file_description,
                                  const SBehaviours& file_behaviours);

private:
    ZubError read_outputs(SActionInfo& action, ProcessHolders& holders);

    SDescription m_description;
    SBehaviours m_behaviours;
};
