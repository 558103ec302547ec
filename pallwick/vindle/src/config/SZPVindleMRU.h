// SZPVindleMRU: what the user recently opened and searched for one kind of document (the URLs
// per comparison role and without role, the find and replace history with the find dialog's
// switches), the open/merge dialog's memory, and their XML.
//
// Saves take (serializer, parent, name, record, mode), loads (serializer, parent, name,
// record), both returning a ZubError code; a non-empty name is a child element of parent, an
// empty one parent itself. Loading: an absent element is 1116 with the record untouched; a
// missing required member or a malformed boolean or integer is 1090; members read before a
// failure keep their new values. Lists are emptied before they are read. Main thread only.
#pragma once

#include "Zub/zublib/core/ZubMRU.h"
#include "pallwick/common/src/remote/SNQTypedUrlMruEntry.h"
#include "pallwick/common/src/remote/SNQUrlMruEntry.h"

#include <cstdint>
#include <wx/arrstr.h>

// The kind of a searched pattern.
enum EFindPatternType : std::int32_t
{
    fpt_text = 0,
    fpt_regular_expression = 1,
};

// One entry of the find history.
struct SFindMRUEntry
{
    ZubDescStr text;
    EFindPatternType find_type = fpt_text;

    // Entries are the same when their texts are exactly equal; the kind takes no part.
    struct TextComparator
    {
        int operator()(const SFindMRUEntry& a, const SFindMRUEntry& b) const
        {
            return a.text.compare(b.text, 0);
        }
    };
};

// "text" (required, always written) and "find_type" (always written; absent, the entry keeps
// its kind; stored only when numeric).
int SaveFindMRUEntryToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                          const ZubDescStr& name, const SFindMRUEntry& entry, int mode);
int LoadFindMRUEntryFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                            const ZubDescStr& name, SFindMRUEntry& entry);

template <>
struct ZPXmlValueForm<SFindMRUEntry>
{
    static constexpr auto save = &SaveFindMRUEntryToXML;
    static constexpr auto load = &LoadFindMRUEntryFromXML;
};

// The find and replace history (at most 16 entries each) and the find dialog's last switches.
// The switches are copied with the record but never written.
struct SFindReplaceMRU
{
    ZubMRU<SFindMRUEntry, SFindMRUEntry::TextComparator> find_mru;
    // Exact comparison.
    ZubMRU<ZubDescStr, ZubDescStr::Comparator> replace_mru;
    bool match_whole_word = false;
    bool match_case = false;
    bool search_up = false;
    bool wrap = true;
    bool selection_only = false;
    bool within_diff = false;
};

// The element holds "find_mru" and "replace_mru" (items "item"; nothing for an empty list);
// it is written even when both lists are empty.
int SaveFindReplaceMRUToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                            const ZubDescStr& name, const SFindReplaceMRU& record, int mode);
int LoadFindReplaceMRUFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                              const ZubDescStr& name, SFindReplaceMRU& record);

class SZPVindleMRU
{
public:
    // Whether each role number 0 to 3 is written as an output.
    struct SOutputRoles
    {
        bool outputs[4] = {false, false, false, false};
    };

    // URLs given for the ancestor, left, right and result roles, and opened without role;
    // at most 16 each, the most recent first.
    ZPUrlMru url0;
    ZPUrlMru url1;
    ZPUrlMru url2;
    ZPUrlMru url3;
    ZPUrlMru url_single;
    SFindReplaceMRU find_replace;

    // The list of a role: url_single when not per_role, else url1 for role 0 (left), url2
    // for 1 (right), url0 for 2 (ancestor), url3 for 3 (result). Another role throws
    // ZubError 1003 "unhandled role in SZPVindleMRU".
    ZPUrlMru& get_url_list(int role, bool per_role);
    // Nothing for a null URL; else (url, now) is added to get_url_list (role, per_role).
    void add_url(int role, bool per_role, const ZPUrlPtr& url);
    // Every entry of url0, url1, url2, url3 and url_single, tagged with `type`.
    void collect_urls(SNQTypedUrlMruTree& tree, const ZubDescStr& type) const;
    // Append the texts of the list, in list order.
    static void get_find_texts(const CZUBList<SFindMRUEntry>& list, wxArrayString& texts);
    static void get_replace_texts(const CZUBList<ZubDescStr>& list, wxArrayString& texts);
    // Three-way comparison of two file names (comparison mode 3).
    static int sys_file_name_compare(const ZubDescStr& a, const ZubDescStr& b);
    // Puts `text` first in a text list: nothing for an empty text, an equal text (file-name
    // comparison) removed first, the 17th text dropped.
    static void update_mru(CZUBList<ZubDescStr>& list, const ZubDescStr& text);

    // The element `name` under parent, filled by SaveMRUUrlListsToXML.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                    XmlSerializer::Element parent, int mode) const;
    // LoadMRUUrlListsFromXML on the element `name`; warnings count as 0.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                      XmlSerializer::Element parent);
};

// "output0" to "output3", each required and always written.
int SaveOutputRolesToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& name, const SZPVindleMRU::SOutputRoles& roles, int mode);
int LoadOutputRolesFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                           const ZubDescStr& name, SZPVindleMRU::SOutputRoles& roles);

// The lists "url0", "url1", "url2", "url3", "url_single" (items "item", nothing for an empty
// list), then "find_replace". Loading empties and reads the five lists; an absent
// "find_replace" keeps the find and replace record.
int SaveMRUUrlListsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& name, const SZPVindleMRU& record, int mode);
int LoadMRUUrlListsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                           const ZubDescStr& name, SZPVindleMRU& record);

// The open/merge dialog's last settings.
struct SZPOpenMergeDialogLU
{
    bool merge = true;
    SZPVindleMRU::SOutputRoles three_way_output;
    std::int32_t last_nb_of_sources = 0;
};

// "merge" (required), the child "three_way_output" (required), "last_nb_of_sources" (0 when
// absent, not written when 0 in storage mode).
int SaveOpenMergeDialogLUToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                               const ZubDescStr& name, const SZPOpenMergeDialogLU& record,
                               int mode);
int LoadOpenMergeDialogLUFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                 const ZubDescStr& name, SZPOpenMergeDialogLU& record);
