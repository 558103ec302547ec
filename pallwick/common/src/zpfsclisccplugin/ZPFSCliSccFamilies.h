// The process-wide registry of source-control tool families, with its lookups by scheme and
// by tool and the choice lists of tools and schemes.
//
// Threads: the first lookup builds the registry once, from whichever thread makes it (its
// families read their description files then); afterwards lookups only read it, from any
// thread. fnReleaseCliSccFamilies is called when no other thread uses the registry.
#pragma once

#include "pallwick/common/src/services/SNQChoiceEntry.h"
#include "pallwick/common/src/zpfsclisccplugin/IZPFSCliScc.h"

#include <functional>

// Owned by the registry.
using ZPCliSccFamilies = CZUBList<IZPFSCliScc*>;

// The registry, built on first use from the family factories (ZPFSCliSccRegExParser).
const ZPCliSccFamilies& fnGetCliSccFamilies();
// Destroys every family and the registry; the next lookup builds it again.
void fnReleaseCliSccFamilies();

// The first family that handles the scheme (ignoring case), among the allowed tools when a
// list is given; null when none.
IZPFSCliScc* fnFindCliSccFamilyForScheme(const ZubDescStr& scheme,
                                         const IZPFSCliScc::ToolIds* allowed = nullptr);
// The first family describing the tool (exact id); null when none.
IZPFSCliScc* fnFindCliSccFamilyForTool(const ZubDescStr& tool_id);
// The tool's description from the first family describing it; false when none.
bool fnFindCliSccToolDescription(const ZubDescStr& tool_id, IZPFSCliScc::SToolDescription& out);

// The tools the user has activated, as the source-control plug-in lists them: the plug-in
// installs its source (and removes it with an empty function); without one there is no
// list. Any thread; the source is called under the hook's lock.
using ZPCliSccActiveToolsSource = std::function<void(IZPFSCliScc::ToolIds&)>;
void fnSetCliSccActiveToolsSource(ZPCliSccActiveToolsSource source);
// True with `tools` filled when a source is installed.
bool fnGetCliSccActiveTools(IZPFSCliScc::ToolIds& tools);

// Append one entry per tool, per scheme, or per scheme of one tool (exact id), in registry
// then description order: the label, and as the code a pointer to the description record
// (valid until the registry is released).
void fnListCliSccTools(NQChoiceEntries& entries);
void fnListCliSccSchemes(NQChoiceEntries& entries);
void fnListCliSccToolSchemes(const ZubDescStr& tool_id, NQChoiceEntries& entries);
