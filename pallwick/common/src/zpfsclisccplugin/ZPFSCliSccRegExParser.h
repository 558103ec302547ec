// ZPFSCliSccRegExParser: the tool family driven by the tool description files, every
// "*.xml" file of the resources folder's "scc" folder, read once when the family is made.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "pallwick/common/src/zpfsclisccplugin/IZPFSCliScc.h"

class ZPFSCliSccRegExParser : public IZPFSCliScc
{
    wxDECLARE_DYNAMIC_CLASS(ZPFSCliSccRegExParser);

public:
    // Loads every description file (load_all_parameters); its outcome is not reported.
    ZPFSCliSccRegExParser();

    const SDescription& get_description() const override { return m_description; }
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
    SDescription m_description;
    SBehaviours m_behaviours;
};
