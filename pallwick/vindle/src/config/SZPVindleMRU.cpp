// Recently-used records of a document kind, the open/merge dialog's memory, and their XML.
#include "pallwick/vindle/src/config/SZPVindleMRU.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

const std::int32_t zero = 0;
constexpr int mru_capacity = 16;

ZubDescStr item()
{
    return utf8("item");
}

// Indexed by role number and also the stored names, so reordering the strings would move saved
// switches to other roles.
const char* const output_names[4] = {"output0", "output1", "output2", "output3"};
} // namespace

int SaveFindMRUEntryToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                          const SFindMRUEntry& entry, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // find_type goes out as its number, so the enum values 0 and 1 belong to the stored
            // form and must not be renumbered.
            return chain([&] { return s.WriteString(e, utf8("text"), entry.text, mode); },
                         [&] { return s.WriteInt(e, utf8("find_type"), entry.find_type, mode); });
        });
}

int LoadFindMRUEntryFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                            SFindMRUEntry& entry)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return required(s.ReadString(e, utf8("text"), entry.text)); },
                         [&]
                         {
                             // Read into a plain integer first, since the enum member cannot bind
                             // to a std::int32_t reference.
                             std::int32_t kind = 0;
                             const int code = s.ReadInt(e, utf8("find_type"), kind);
                             // An absent find_type must not fail the entry: with entry.find_type
                             // at 1 and no attribute, it stays 1 and the load goes on. A malformed
                             // one passes this test, is not stored, and has its code returned.
                             if (code == ZPXmlItem::absent_code)
                                 return ZPXmlItem::optional(code);
                             if (code < 1000)
                                 entry.find_type = static_cast<EFindPatternType>(kind);
                             return code;
                         });
        });
}

int SaveFindReplaceMRUToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                            const SFindReplaceMRU& record, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                { return SaveToXMLObject(s, e, utf8("find_mru"), record.find_mru, mode, item()); },
                [&] {
                    return SaveToXMLObject(s, e, utf8("replace_mru"), record.replace_mru, mode,
                                           item());
                });
        });
}

int LoadFindReplaceMRUFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                              SFindReplaceMRU& record)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // A list that was empty when saved left no element, and emptying before reading keeps
            // the old history from lingering in that case. If replace_mru fails, find_mru has
            // already been replaced.
            return chain(
                [&] { return LoadFromXMLObject(s, e, utf8("find_mru"), record.find_mru, item()); },
                [&] {
                    return LoadFromXMLObject(s, e, utf8("replace_mru"), record.replace_mru, item());
                });
        });
}

ZPUrlMru& SZPVindleMRU::get_url_list(int role, bool per_role)
{
    // Tested before the role, so the number is ignored here: get_url_list(9, false) gives
    // url_single and does not throw.
    if (!per_role)
        return url_single;
    // The digit in a list's name is not the role number: role 2 goes to url0, while roles 0 and 1
    // go one digit up. Turn a role into a list only through this switch, or the ancestor's and the
    // right side's histories get mixed.
    switch (role)
    {
    case 0:
        return url1;
    case 1:
        return url2;
    case 2:
        return url0;
    case 3:
        return url3;
    default:
        throw ZubError(1003,
                       ZubDescStr("unhandled role in SZPVindleMRU", ZUB_STR_END, ZubEnc::us_ascii));
    }
}

void SZPVindleMRU::add_url(int role, bool per_role, const ZPUrlPtr& url)
{
    // Comes before the role lookup, so a null URL with an unknown role returns quietly instead of
    // throwing 1003.
    if (!url)
        return;
    ZPUrlMru& list = get_url_list(role, per_role);
    SNQUrlMruEntry entry;
    entry.url = url;
    entry.date = ZubDate::now();
    list.add(entry);
}

void SZPVindleMRU::collect_urls(SNQTypedUrlMruTree& tree, const ZubDescStr& type) const
{
    // The loop runs over addresses so that no list is copied. The role is not passed on, so
    // entries from all five lists reach the tree under the same type.
    for (const ZPUrlMru* list : {&url0, &url1, &url2, &url3, &url_single})
        fnAddUrlMruToTypedTree(tree, *list, type);
}

void SZPVindleMRU::get_find_texts(const CZUBList<SFindMRUEntry>& list, wxArrayString& texts)
{
    // texts is not cleared first, so filling the same array twice gives the entries twice.
    for (auto it = list.Begin(); it != list.End(); ++it)
        texts.Add(it->text.to_wx());
}

void SZPVindleMRU::get_replace_texts(const CZUBList<ZubDescStr>& list, wxArrayString& texts)
{
    for (auto it = list.Begin(); it != list.End(); ++it)
        texts.Add(it->to_wx());
}

int SZPVindleMRU::sys_file_name_compare(const ZubDescStr& a, const ZubDescStr& b)
{
    return a.compare(b, 3);
}

// Pass a text that is not itself an element of the list: the equal entry is removed before text is
// added, which would take the argument away.
void SZPVindleMRU::update_mru(CZUBList<ZubDescStr>& list, const ZubDescStr& text)
{
    if (text.is_empty())
        return;
    for (auto it = list.Begin(); it != list.End(); ++it)
    {
        if (sys_file_name_compare(*it, text) == 0)
        {
            // The iterator's node is gone after this, so the loop has to stop. One removal is
            // enough as long as the list is filled only through this function, which lets no
            // second equal text in.
            list.remove_node(it.node());
            break;
        }
    }
    list.AddHead(text);
    // A new text on a full list makes 17 entries and the last is dropped; a repeated one goes from
    // 16 to 15 and back to 16, dropping none. A loop also cuts down a list that arrived longer.
    while (list.Count() > mru_capacity)
        list.remove_node(list.Last().node());
}

int SZPVindleMRU::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                              int mode) const
{
    return SaveMRUUrlListsToXML(s, parent, name, *this, mode);
}

int SZPVindleMRU::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    const int code = LoadMRUUrlListsFromXML(s, parent, name, *this);
    // The 1116 of an absent element is passed on as a failure, while a code from 1 to 999 becomes
    // 0.
    return code >= 1000 ? code : 0;
}

int SaveOutputRolesToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                         const SZPVindleMRU::SOutputRoles& roles, int mode)
{
    return ZPXmlItem::save_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      for (int role = 0; role < 4; ++role)
                                      {
                                          const int code = s.WriteBool(e, utf8(output_names[role]),
                                                                       roles.outputs[role], mode);
                                          // A warning below 1000 does not stop the loop and is not
                                          // reported, since the end returns 0.
                                          if (code >= 1000)
                                              return code;
                                      }
                                      return 0;
                                  });
}

int LoadOutputRolesFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                           SZPVindleMRU::SOutputRoles& roles)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      for (int role = 0; role < 4; ++role)
                                      {
                                          // With output2 missing, outputs[0] and outputs[1]
                                          // already hold the stored values, the other two keep
                                          // theirs, and the load fails with 1090.
                                          const int code = required(s.ReadBool(
                                              e, utf8(output_names[role]), roles.outputs[role]));
                                          if (code >= 1000)
                                              return code;
                                      }
                                      return 0;
                                  });
}

int SaveMRUUrlListsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                         const SZPVindleMRU& r, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            auto write = [&](const char* key, const ZPUrlMru& list)
            { return SaveToXMLObject(s, e, utf8(key), list, mode, item()); };
            return chain(
                [&] { return write("url0", r.url0); }, [&] { return write("url1", r.url1); },
                [&] { return write("url2", r.url2); }, [&] { return write("url3", r.url3); },
                [&] { return write("url_single", r.url_single); },
                [&] {
                    return SaveFindReplaceMRUToXML(s, e, utf8("find_replace"), r.find_replace,
                                                   mode);
                });
        });
}

int LoadMRUUrlListsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                           SZPVindleMRU& r)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            auto read = [&](const char* key, ZPUrlMru& list)
            { return LoadFromXMLObject(s, e, utf8(key), list, item()); };
            return chain([&] { return read("url0", r.url0); }, [&] { return read("url1", r.url1); },
                         [&] { return read("url2", r.url2); }, [&] { return read("url3", r.url3); },
                         [&] { return read("url_single", r.url_single); },
                         [&]
                         {
                             // The child's 1116 must not leave this function, where it would read
                             // as the whole record being absent although the five lists have
                             // already been replaced.
                             return ZPXmlItem::optional(LoadFindReplaceMRUFromXML(
                                 s, e, utf8("find_replace"), r.find_replace));
                         });
        });
}

int SaveOpenMergeDialogLUToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               const SZPOpenMergeDialogLU& r, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return s.WriteBool(e, utf8("merge"), r.merge, mode); },
                         [&] {
                             return SaveOutputRolesToXML(s, e, utf8("three_way_output"),
                                                         r.three_way_output, mode);
                         },
                         [&] {
                             // In mode 0 a count of 0 is left out and a count of 3 is written; the
                             // load passes the same default, so the omitted 0 comes back as 0.
                             return s.WriteInt(e, utf8("last_nb_of_sources"), r.last_nb_of_sources,
                                               mode, &zero);
                         });
        });
}

int LoadOpenMergeDialogLUFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                 SZPOpenMergeDialogLU& r)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return required(s.ReadBool(e, utf8("merge"), r.merge)); },
                [&] {
                    // required keeps the child's 1116 from looking like an absent dialog record,
                    // which promises that nothing changed; merge has already been read by now.
                    return required(
                        LoadOutputRolesFromXML(s, e, utf8("three_way_output"), r.three_way_output));
                },
                [&]
                { return s.ReadInt(e, utf8("last_nb_of_sources"), r.last_nb_of_sources, &zero); });
        });
}
