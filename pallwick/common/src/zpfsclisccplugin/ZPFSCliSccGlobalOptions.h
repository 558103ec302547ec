// ZPFSCliSccGlobalOptions: the user's source-control options, stored under "cliscc": the
// configured tools (one per described tool), the mappings of local folders to repository
// URLs, the recent comments and the recent repositories of mappings.
#pragma once

#include "Zub/zublib/core/ZubMRU.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/remote/SNQUrlMruEntry.h"


// Threads: not locked; the plug-in works on its own copy, the dialogs on the configuration's.
class ZPFSCliSccGlobalOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    // One tool of the user. Script members "active", "app_path", "arguments", "tool_id".
    class STool : public ZPCounted<IZPConfigurationObject>
    {
    public:
        bool active = true;
        // The tool's tool_id.
        ZubDescStr scc_id;
        // The program to run and its extra arguments.
        ZubDescStr app_path;
        ZubDescStr arguments;

        // Every member equal, texts exactly. 1029 (thrown) for another class.
        bool operator==(const IZPConfigurationObject& other) const override;
        IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
        // The attributes "active", "scc_id", "app_path", "arguments"; all four are needed.
        int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                        int mode) const override;
        int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;
        const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
        void* get_native_type_ptr() const override { return const_cast<STool*>(this); }

        wxDECLARE_DYNAMIC_CLASS(STool);
    };

    // One mapping. Script members "active", "local_path", "repository_url".
    class SMapping : public ZPCounted<IZPConfigurationObject>
    {
    public:
        bool active = true;
        ZubDescStr local_path;
        ZPUrlPtr repository_url;

        // Every member equal, the URL by identity (the same object). 1029 for another class.
        bool operator==(const IZPConfigurationObject& other) const override;
        // Copies every member, sharing the URL.
        IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
        // The attributes "active" and "local_path" (both needed), then the class-tagged child
        // "repository_url" when there is a URL.
        int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                        int mode) const override;
        int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;
        const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
        void* get_native_type_ptr() const override { return const_cast<SMapping*>(this); }

        wxDECLARE_DYNAMIC_CLASS(SMapping);
    };

    using Ptr = ZubSmartPtr<ZPFSCliSccGlobalOptions>;
    using CommentMru = ZubMRU<ZubDescStr, ZubDescStr::Comparator>;
    static constexpr int history_size = 20;

    // Numbered keys.
    ZPConstrainedConfig<SMapping> mappings;
    // Keyed by tool id.
    ZPConstrainedConfig<STool> tools;
    // Most recent first, compared exactly.
    CommentMru comments_mru{history_size};
    ZPUrlMru mapping_repositories_mru{history_size};

    // Empty members, then `register_known_tools`.
    ZPFSCliSccGlobalOptions();
    ZPFSCliSccGlobalOptions(const ZPFSCliSccGlobalOptions& other);

    // The configuration key, "cliscc".
    static ZubDescStr configuration_key();
    // The options stored under "cliscc"; the shared default object when the key holds none;
    // null when it holds another class.
    static Ptr get(ZPConfig& configuration);
    // The same, but an empty key first gets new options (no GUID of their own).
    static Ptr get_or_create(ZPConfig& configuration);

    // A member for every tool of every family, in registry then description order (default
    // record when absent; an empty scc_id becomes the tool id). True when an scc_id was set.
    bool register_known_tools();
    // The tool stored under the id, none when absent (nothing created).
    ZubSmartPtr<STool> get_tool(const ZubDescStr& tool_id) const;
    // The ids of the active tools that have a program, in the tools' order.
    CZUBList<ZubDescStr> active_tool_ids() const;

    // A comment used again goes first; never more than `history_size` entries.
    void note_comment(const ZubDescStr& comment);

    // Mappings and tools equal; the histories take no part. 1029 for another class.
    bool operator==(const IZPConfigurationObject& other) const override;
    // Mappings and tools copied; the histories stay. 1029 for another class.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    ZPFSCliSccGlobalOptions& operator=(const ZPFSCliSccGlobalOptions& other);

    // "mappings", "tools", then "comments_mru" and "mapping_repositories_mru" (nothing for an
    // empty history); the first failure stops it.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // The same order; an absent history stays empty. Then tools no family describes are
    // dropped and `register_known_tools` runs (not after a failure).
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    wxDECLARE_DYNAMIC_CLASS(ZPFSCliSccGlobalOptions);
};
