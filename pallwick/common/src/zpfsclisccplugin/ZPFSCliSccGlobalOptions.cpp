// The user's source-control options: tools, mappings and histories, their XML form, the
// configuration look-ups and the script members of the two records.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccGlobalOptions.h"

#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZPFSCliSccGlobalOptions, IZPConfigurationObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZPFSCliSccGlobalOptions::STool, IZPConfigurationObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZPFSCliSccGlobalOptions::SMapping, IZPConfigurationObject);

using ZPXmlItem::chain;
using ZPXmlItem::utf8;
using Options = ZPFSCliSccGlobalOptions;

namespace
{
using ZubInterpreter::native_offset;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;

// Sorted by name.
const SNativeMemberDesc tool_members[] = {
    {zub_static_str("active"), native_offset(&Options::STool::active),
     &ZubInterpreter::native_type_bool, false, false},
    {zub_static_str("app_path"), native_offset(&Options::STool::app_path),
     &ZubInterpreter::native_type_text, false, false},
    {zub_static_str("arguments"), native_offset(&Options::STool::arguments),
     &ZubInterpreter::native_type_text, false, false},
    {zub_static_str("tool_id"), native_offset(&Options::STool::scc_id),
     &ZubInterpreter::native_type_text, false, false},
};
const SNativeMemberDesc mapping_members[] = {
    {zub_static_str("active"), native_offset(&Options::SMapping::active),
     &ZubInterpreter::native_type_bool, false, false},
    {zub_static_str("local_path"), native_offset(&Options::SMapping::local_path),
     &ZubInterpreter::native_type_text, false, false},
    {zub_static_str("repository_url"), native_offset(&Options::SMapping::repository_url),
     &native_type_vfs_url, true, false},
};
const SNativeTypeDesc tool_description = ZPConfigurationScript::class_description(tool_members);
const SNativeTypeDesc mapping_description = ZPConfigurationScript::class_description(mapping_members);

const ZubDescStr empty_text;
} // namespace

// ---- Tools -------------------------------------------------------------------------------

bool Options::STool::operator==(const IZPConfigurationObject& object) const
{
    const STool& other = of_class<STool>(object);
    return active == other.active && scc_id.compare(other.scc_id) == 0 &&
           app_path.compare(other.app_path) == 0 && arguments.compare(other.arguments) == 0;
}

IZPConfigurationObject& Options::STool::operator=(const IZPConfigurationObject& object)
{
    const STool& other = of_class<STool>(object);
    if (&other == this)
        return *this;
    active = other.active;
    scc_id = other.scc_id;
    app_path = other.app_path;
    arguments = other.arguments;
    return IZPConfigurationObject::operator=(object);
}

int Options::STool::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                int mode) const
{
    return ZPXmlItem::save_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      return chain(
                                          [&] { return s.WriteBool(e, utf8("active"), active, mode); },
                                          [&] { return s.WriteString(e, utf8("scc_id"), scc_id, mode); },
                                          [&] { return s.WriteString(e, utf8("app_path"), app_path, mode); },
                                          [&] { return s.WriteString(e, utf8("arguments"), arguments, mode); });
                                  });
}

int Options::STool::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      return chain([&] { return s.ReadBool(e, utf8("active"), active); },
                                                   [&] { return s.ReadString(e, utf8("scc_id"), scc_id); },
                                                   [&] { return s.ReadString(e, utf8("app_path"), app_path); },
                                                   [&] { return s.ReadString(e, utf8("arguments"), arguments); });
                                  });
}

const ZubInterpreter::SNativeTypeDesc* Options::STool::get_native_type_description() const
{
    return &tool_description;
}

// ---- Mappings ----------------------------------------------------------------------------

bool Options::SMapping::operator==(const IZPConfigurationObject& object) const
{
    const SMapping& other = of_class<SMapping>(object);
    return active == other.active && local_path.compare(other.local_path) == 0 &&
           repository_url.pointer() == other.repository_url.pointer();
}

IZPConfigurationObject& Options::SMapping::operator=(const IZPConfigurationObject& object)
{
    const SMapping& other = of_class<SMapping>(object);
    if (&other == this)
        return *this;
    active = other.active;
    local_path = other.local_path;
    repository_url = other.repository_url;
    return IZPConfigurationObject::operator=(object);
}

int Options::SMapping::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                   int mode) const
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return s.WriteBool(e, utf8("active"), active, mode); },
                         [&] { return s.WriteString(e, utf8("local_path"), local_path, mode); },
                         [&] {
                             return repository_url
                                        ? repository_url.save_to_xml(s, utf8("repository_url"), e, mode)
                                        : 0;
                         });
        });
}

int Options::SMapping::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return s.ReadBool(e, utf8("active"), active); },
                         [&] { return s.ReadString(e, utf8("local_path"), local_path); },
                         [&]
                         {
                             Element child = nullptr;
                             if (s.GetElement(e, utf8("repository_url"), child) >= 1000)
                             {
                                 ZubError::clear_thread_description();
                                 repository_url = ZPUrlPtr();
                                 return 0;
                             }
                             return repository_url.load_from_xml(s, utf8("repository_url"), e);
                         });
        });
}

const ZubInterpreter::SNativeTypeDesc* Options::SMapping::get_native_type_description() const
{
    return &mapping_description;
}

// ---- The options -------------------------------------------------------------------------

ZPFSCliSccGlobalOptions::ZPFSCliSccGlobalOptions()
{
    mappings.set_numbered(true);
    register_known_tools();
}

ZPFSCliSccGlobalOptions::ZPFSCliSccGlobalOptions(const ZPFSCliSccGlobalOptions& other)
    : ZPCounted<IZPConfigurationObject>()
{
    mappings.set_numbered(true);
    mappings = other.mappings;
    tools = other.tools;
    comments_mru = other.comments_mru;
    mapping_repositories_mru = other.mapping_repositories_mru;
}

ZubDescStr ZPFSCliSccGlobalOptions::configuration_key()
{
    return ZubDescStr("cliscc", ZUB_STR_END, ZubEnc::utf8);
}

namespace
{
// Made on first use, destroyed at exit.
const Options::Ptr& shared_default_options()
{
    static const Options::Ptr options(new Options());
    return options;
}

// The stored object: null for another class, `absent` set when the key holds nothing.
Options::Ptr stored_options(ZPConfig& configuration, bool& absent)
{
    const ZPConfig::ObjectPtr stored = configuration.get_member(Options::configuration_key(), true);
    absent = !stored;
    return Options::Ptr(dynamic_cast<Options*>(stored.pointer()));
}
} // namespace

ZPFSCliSccGlobalOptions::Ptr ZPFSCliSccGlobalOptions::get(ZPConfig& configuration)
{
    bool absent = false;
    Ptr options = stored_options(configuration, absent);
    return absent ? shared_default_options() : options;
}

ZPFSCliSccGlobalOptions::Ptr ZPFSCliSccGlobalOptions::get_or_create(ZPConfig& configuration)
{
    bool absent = false;
    Ptr options = stored_options(configuration, absent);
    if (!absent)
        return options;
    options = new Options();
    configuration.set_member(configuration_key(), options.pointer(), ZubGuid());
    return options;
}

bool ZPFSCliSccGlobalOptions::register_known_tools()
{
    bool set = false;
    const ZPCliSccFamilies& families = fnGetCliSccFamilies();
    for (auto family = families.Begin(); family != families.End(); ++family)
    {
        const IZPFSCliScc::SDescription& description = (*family)->get_description();
        for (auto tool = description.tools.Begin(); tool != description.tools.End(); ++tool)
        {
            auto* member = dynamic_cast<STool*>(tools.get_member(tool->tool_id, true).pointer());
            if (!member)
                continue;
            if (member->scc_id.is_empty())
            {
                member->scc_id = tool->tool_id;
                set = true;
            }
        }
    }
    return set;
}

ZubSmartPtr<ZPFSCliSccGlobalOptions::STool>
ZPFSCliSccGlobalOptions::get_tool(const ZubDescStr& tool_id) const
{
    if (!tools.has_member(tool_id))
        return ZubSmartPtr<STool>();
    return ZubSmartPtr<STool>(dynamic_cast<STool*>(tools.get_member(tool_id, false).pointer()));
}

CZUBList<ZubDescStr> ZPFSCliSccGlobalOptions::active_tool_ids() const
{
    CZUBList<ZubDescStr> ids;
    CZUBList<ZubDescStr> keys;
    tools.get_keys(keys);
    for (auto key = keys.Begin(); key != keys.End(); ++key)
    {
        const ZubSmartPtr<STool> tool = get_tool(*key);
        if (tool && tool->active && !tool->app_path.is_empty())
            ids.AddTail(*key);
    }
    return ids;
}

void ZPFSCliSccGlobalOptions::note_comment(const ZubDescStr& comment)
{
    comments_mru.set_capacity(history_size);
    comments_mru.add(comment);
}

bool ZPFSCliSccGlobalOptions::operator==(const IZPConfigurationObject& object) const
{
    const Options& other = of_class<Options>(object);
    return mappings.equals(other.mappings) && tools.equals(other.tools);
}

IZPConfigurationObject& ZPFSCliSccGlobalOptions::operator=(const IZPConfigurationObject& object)
{
    const Options& other = of_class<Options>(object);
    if (&other == this)
        return *this;
    mappings = other.mappings;
    tools = other.tools;
    return IZPConfigurationObject::operator=(object);
}

ZPFSCliSccGlobalOptions& ZPFSCliSccGlobalOptions::operator=(const ZPFSCliSccGlobalOptions& other)
{
    operator=(static_cast<const IZPConfigurationObject&>(other));
    return *this;
}

int ZPFSCliSccGlobalOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                         int mode) const
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            CZUBList<ZubDescStr> comments;
            for (auto it = comments_mru.Begin(); it != comments_mru.End(); ++it)
                comments.AddTail(*it);
            CZUBList<SNQUrlMruEntry> repositories;
            for (auto it = mapping_repositories_mru.Begin(); it != mapping_repositories_mru.End(); ++it)
                repositories.AddTail(*it);
            return chain([&] { return mappings.save_to_xml(s, utf8("mappings"), e, mode); },
                         [&] { return tools.save_to_xml(s, utf8("tools"), e, mode); },
                         [&] {
                             return SaveToXMLObject(s, e, utf8("comments_mru"), comments, mode,
                                                    utf8("item"));
                         },
                         [&] {
                             return SaveToXMLObject(s, e, utf8("mapping_repositories_mru"),
                                                    repositories, mode, utf8("item"));
                         });
        });
}

namespace
{
// The history as read, most recent first, kept to its size.
template <class T, class Mru>
void fill_history(const CZUBList<T>& read, Mru& history)
{
    history.Empty();
    for (auto it = read.Begin(); it != read.End() && history.Count() < Options::history_size; ++it)
        history.AddTail(*it);
}
} // namespace

int ZPFSCliSccGlobalOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            CZUBList<ZubDescStr> comments;
            CZUBList<SNQUrlMruEntry> repositories;
            const int code =
                chain([&] { return mappings.load_from_xml(s, utf8("mappings"), e); },
                      [&] { return tools.load_from_xml(s, utf8("tools"), e); },
                      [&] {
                          return LoadFromXMLObject(s, e, utf8("comments_mru"), comments, utf8("item"));
                      },
                      [&] {
                          return LoadFromXMLObject(s, e, utf8("mapping_repositories_mru"),
                                                   repositories, utf8("item"));
                      });
            fill_history(comments, comments_mru);
            fill_history(repositories, mapping_repositories_mru);
            if (code >= 1000)
                return code;
            // Only described tools stay, and every described tool is there.
            CZUBList<ZubDescStr> keys;
            tools.get_keys(keys);
            for (auto key = keys.Begin(); key != keys.End(); ++key)
            {
                IZPFSCliScc::SToolDescription found;
                if (!fnFindCliSccToolDescription(*key, found))
                    tools.remove_member(*key);
            }
            register_known_tools();
            return 0;
        });
}
