// The filter options base, and the helpers the filter lists use to find, compare, merge and
// restore filters and to keep their side effects per role.
#include "pallwick/vindle/src/document/ZPVindleFilterOptions.h"

#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/diff/ZubTextFilter.h"

#include <string>

wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleFilterSideEffects, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleFilter, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleTextFilter, ZPVindleFilter);
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleFilterOptions, IZPConfigurationObject);

using ZPXmlItem::utf8;

namespace
{
ZubDescStr number_key(std::uint32_t n)
{
    return utf8(std::to_string(n).c_str());
}

ZPVindleFilterOptions* member_at(const ZPConfig& filters, std::uint32_t n)
{
    return dynamic_cast<ZPVindleFilterOptions*>(filters.get_member(number_key(n), false).pointer());
}

// The next member from `n` on whose `active` is not 0; null when none is left.
ZPVindleFilterOptions* next_active(const ZPConfig& filters, std::uint32_t& n)
{
    for (; n < filters.next_number(); ++n)
        if (ZPVindleFilterOptions* filter = member_at(filters, n); filter && filter->is_active())
            return filter;
    return nullptr;
}

// A fresh object of the filter's class holding its settings, switched off.
ZPVindleFilterOptions* inactive_copy(const ZPVindleFilterOptions& filter)
{
    IZPConfigurationObject* object = ZPConfig::create_object(filter.GetClassInfo());
    auto* copy = dynamic_cast<ZPVindleFilterOptions*>(object);
    if (!copy)
    {
        if (object)
        {
            object->add_ref();
            object->release();
        }
        throw ZubError(1003);
    }
    static_cast<IZPConfigurationObject&>(*copy) = static_cast<const IZPConfigurationObject&>(filter);
    copy->set_active(ZPVindleFilterOptions::active_off);
    return copy;
}
} // namespace

// ---- Options base -----------------------------------------------------------------------

int ZPVindleFilterOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                       int mode) const
{
    return ZPXmlItem::save_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      return ZPXmlItem::chain(
                                          [&] { return s.WriteInt(e, utf8("active"), m_active, mode); },
                                          [&] { return save_specific(s, e, mode); });
                                  });
}

int ZPVindleFilterOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    Element e = nullptr;
    const int found = s.GetElement(parent, name, e);
    if (found >= 1000)
        return found;
    const int active = ZPXmlItem::optional(s.ReadInt(e, utf8("active"), m_active));
    if (active >= 1000)
        return active;
    return load_specific(s, e);
}

bool ZPVindleFilterOptions::is_subpart_equal(const IZPConfigurationObject& object, int part) const
{
    const ZPVindleFilterOptions& other = of_class<ZPVindleFilterOptions>(object);
    if (!other.IsKindOf(GetClassInfo()))
        throw_other_class();
    if (part != 1)
        return *this == other;
    const ZubSmartPtr<IZPConfigurationObject> mine(inactive_copy(*this));
    const ZubSmartPtr<IZPConfigurationObject> theirs(inactive_copy(other));
    return *mine == *theirs;
}

void ZPVindleFilterOptions::set_name(const ZubDescStr& name)
{
    (void)name;
    throw ZubError(1091);
}

bool ZPVindleFilterOptions::should_apply(ZPVindleApp* app, const SSourceDescription& source,
                                         ZubByteStream* content, const ZubMime::SHints& hints,
                                         const SApplicationCtxt& context,
                                         E3WayDifferentiationRole role,
                                         SFiltersSideEffectsByRole& side_effects)
{
    (void)app;
    (void)source;
    (void)content;
    (void)hints;
    (void)context;
    (void)role;
    (void)side_effects;
    return m_active == active_on;
}

// ---- List helpers ------------------------------------------------------------------------

ZPVindleFilterOptions* fnFindFilterByName(const ZubDescStr& name, const ZPConfig& filters)
{
    for (std::uint32_t n = 0; n < filters.next_number(); ++n)
        if (ZPVindleFilterOptions* filter = member_at(filters, n);
            filter && filter->get_name().compare(name) == 0)
            return filter;
    return nullptr;
}

bool fnFilterListsEqual(const ZPConfig& first, const ZPConfig& second, bool active_only)
{
    if (!active_only)
        return first.equals(second);
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    for (;; ++i, ++j)
    {
        ZPVindleFilterOptions* a = next_active(first, i);
        ZPVindleFilterOptions* b = next_active(second, j);
        if (!a || !b)
            return !a && !b;
        if (!(*a == *b))
            return false;
    }
}

void fnRestoreActivation(ZPConfig& target, const ZPConfig& previous)
{
    CZUBList<ZubDescStr> keys;
    target.get_keys(keys);
    for (auto it = keys.Begin(); it != keys.End(); ++it)
    {
        auto* mine = dynamic_cast<ZPVindleFilterOptions*>(target.get_member(*it, false).pointer());
        const ZubDescStr theirs_key = previous.get_key_by_guid(target.get_guid(*it));
        if (!mine || theirs_key.is_empty())
            continue;
        if (auto* theirs = dynamic_cast<ZPVindleFilterOptions*>(
                previous.get_member(theirs_key, false).pointer()))
            mine->set_active(theirs->get_active());
    }
}

void fnMergeFilterLists(ZPConfig& target, ZPConfig& source, bool mark_temporary)
{
    target.merge_members(
        source, mark_temporary,
        [](ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object) -> IZPConfigurationObject*
        {
            auto* filter = dynamic_cast<ZPVindleFilterOptions*>(object);
            return filter ? inactive_copy(*filter) : nullptr;
        },
        [](const ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object)
        {
            auto* filter = dynamic_cast<ZPVindleFilterOptions*>(object);
            return ZPConfig::Key(filter ? filter->get_name() : ZubDescStr(ZubEnc::utf8));
        },
        [](ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object, const ZubDescStr& name)
        {
            if (auto* filter = dynamic_cast<ZPVindleFilterOptions*>(object))
                filter->set_name(name);
        },
        [](ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object)
        {
            auto* filter = dynamic_cast<ZPVindleFilterOptions*>(object);
            return filter && filter->is_active();
        },
        1);
}

void fnResetSideEffects(SFiltersSideEffectsByRole::SEntry& entry, bool loading)
{
    if (loading)
    {
        for (std::int32_t n = 0; n < entry.loading_count && !entry.list.is_empty(); ++n)
            entry.list.remove_node(entry.list.Begin().node());
        entry.loading_count = 0;
        return;
    }
    while (static_cast<std::int64_t>(entry.list.Count()) > entry.loading_count)
        entry.list.remove_node(entry.list.Last().node());
}

void fnCollectSideEffects(const SFiltersSideEffectsByRole& by_role,
                          CZUBList<ZubSmartPtr<ZPVindleFilterSideEffects>>& into,
                          const wxClassInfo* info, const std::uint8_t* role_mask)
{
    for (int role = 0; role < 4; ++role)
    {
        if (role_mask && !role_mask[role])
            continue;
        const auto& list = by_role.roles[role].list;
        for (auto it = list.Begin(); it != list.End(); ++it)
            if (*it && (*it)->IsKindOf(info))
                into.AddTail(*it);
    }
}

ZPVindleTextFilter* fnAsTextFilter(ZPVindleFilter* filter)
{
    return filter ? wxDynamicCast(filter, ZPVindleTextFilter) : nullptr;
}

int fnApplyTextFilters(ZPVindleApp* app, const ZPConfig& filters, bool loading,
                       const SSourceDescription& source, const ZubMime::SHints& hints,
                       const ZPVindleFilterOptions::SApplicationCtxt& context,
                       E3WayDifferentiationRole role, SFiltersSideEffectsByRole& side_effects,
                       ZubDescStr& text)
{
    SFiltersSideEffectsByRole::SEntry spare;
    const bool keeps = role >= 0 && role < 4;
    SFiltersSideEffectsByRole::SEntry& entry = keeps ? side_effects.roles[role] : spare;
    fnResetSideEffects(entry, loading);
    int code = 0;
    for (std::uint32_t n = 0; n < filters.next_number() && code < 1000; ++n)
    {
        ZPVindleFilterOptions* options = member_at(filters, n);
        if (!options)
            continue;
        ZubByteStream content;
        content.attach_memory(text.get_data(), text.get_byte_length());
        if (!options->should_apply(app, source, &content, hints, context, role, side_effects))
            continue;
        const ZubSmartPtr<ZPVindleFilter> filter = options->create_filter(role, side_effects);
        ZPVindleTextFilter* text_filter = fnAsTextFilter(filter.pointer());
        if (!text_filter)
            continue;
        ZubTextFilter* rewriter = text_filter->get_text_filter();
        if (!rewriter)
        {
            code = ZubError(1003, "Inconsistency found").code();
            break;
        }
        try
        {
            text = ZubTextFilter::filter_whole_text(*rewriter, text);
        }
        catch (const ZubError& error)
        {
            code = error.code();
            break;
        }
        if (ZubSmartPtr<ZPVindleFilterSideEffects> effect = filter->get_side_effects())
            entry.list.AddTail(effect);
    }
    if (loading)
        entry.loading_count = entry.list.Count();
    else
        fnResetSideEffects(entry, false);
    return code;
}
