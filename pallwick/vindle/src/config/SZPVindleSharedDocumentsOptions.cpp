// Report options, isolation flags, filter pair and shared documents options.
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"

// Keeps the options that documents share: a list of file types and a pair of filter lists, one for
// loading and one for saving. compute_isolation marks which of the two parts differ from a master,
// and refresh_from uses such flags to keep the isolated parts and take the rest from the master,
// with the local activation put back. enrich_from merges another object's members into the lists.
// The XML functions at the end build nested records for these options and also store the report
// options and the isolation flags.
wxIMPLEMENT_DYNAMIC_CLASS(SZPVindleSharedDocumentsOptions, IZPConfigurationObject);

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

// Every member of `target` takes the activation of the member of `source` with its GUID.
template <class Object, class Copy>
void copy_activation(ZPConfig& target, const ZPConfig& source, Copy&& copy)
{
    // Keys are numbers that can differ between the two lists, so members are paired by GUID: from
    // target key to GUID, then from GUID to source key.
    CZUBList<ZubDescStr> keys;
    target.get_keys(keys);
    for (auto it = keys.Begin(); it != keys.End(); ++it)
    {
        auto* mine = dynamic_cast<Object*>(target.get_member(*it, false).pointer());
        const ZubDescStr theirs_key = source.get_key_by_guid(target.get_guid(*it));
        // A member without a counterpart, or of another class, keeps the activation it has.
        if (!mine || theirs_key.is_empty())
            continue;
        if (auto* theirs = dynamic_cast<Object*>(source.get_member(theirs_key, false).pointer()))
            copy(*mine, *theirs);
    }
}

// Merges source's members into target, matched by the text `name_of` gives; added members
// are inactive clones.
template <class Object, class Name, class SetName, class Active, class Deactivate>
void merge_by_name(ZPConfig& target, ZPConfig& source, bool mark_temporary, Name&& name_of,
                   SetName&& set_name, Active&& active, Deactivate&& deactivate)
{
    // merge_members drives the merge and calls back for what depends on the member class: cloning,
    // reading the name, writing it and asking whether the member is active.
    target.merge_members(
        source, mark_temporary,
        [&](ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object) -> IZPConfigurationObject*
        {
            if (!object)
                return nullptr;
            IZPConfigurationObject* copy = ZPConfig::clone_object(*object);
            if (auto* typed = dynamic_cast<Object*>(copy))
                deactivate(*typed);
            return copy;
        },
        [&](const ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object)
        {
            // A member of a class other than Object gets an empty name here and counts as inactive
            // in the last callback.
            auto* typed = dynamic_cast<Object*>(object);
            return ZPConfig::Key(typed ? name_of(*typed) : ZubDescStr(ZubEnc::utf8));
        },
        [&](ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object, const ZubDescStr& name)
        {
            if (auto* typed = dynamic_cast<Object*>(object))
                set_name(*typed, name);
        },
        [&](ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object)
        {
            auto* typed = dynamic_cast<Object*>(object);
            return typed && active(*typed);
        },
        1);
}

void numbered_with_guids(ZPConfig& configuration)
{
    // The GUID index is what copy_activation pairs members by, and ensure_xml_filters takes its
    // new keys from the numbering.
    configuration.set_numbered(true);
    configuration.set_guid_indexed(true);
    configuration.set_key_attribute(utf8("key"));
}
} // namespace

// ---- Filters -------------------------------------------------------------------------

SZPVindleFilters::SZPVindleFilters()
{
    // Not constrained: the lists hold the kinds of filter (converters, XML reformatting),
    // which scripts store as well.
    for (Configuration* list : {&loading, &saving})
    {
        numbered_with_guids(*list);
        list->set_constrained(false);
    }
}

SZPVindleFilters& SZPVindleFilters::operator=(const SZPVindleFilters& other)
{
    if (&other != this)
    {
        loading = other.loading;
        saving = other.saving;
    }
    return *this;
}

SZPVindleFilters& SZPVindleFilters::operator=(SZPVindleFilters&& other)
{
    // Copies both lists and then empties the source, so it saves no work over a plain copy.
    // Without the self check, moving an object onto itself would clear it.
    if (&other != this)
    {
        *this = static_cast<const SZPVindleFilters&>(other);
        other.clear();
    }
    return *this;
}

void SZPVindleFilters::clear()
{
    loading.clear();
    saving.clear();
}

bool SZPVindleFilters::operator==(const SZPVindleFilters& other) const
{
    return loading.equals(other.loading) && saving.equals(other.saving);
}

bool SZPVindleFilters::is_subpart_equal(const SZPVindleFilters& other, int part) const
{
    return loading.is_subpart_equal(other.loading, part) &&
           saving.is_subpart_equal(other.saving, part);
}

ZPVindleFilterOptions* SZPVindleFilters::find_filter(const ZubDescStr& name,
                                                     bool loading_filters) const
{
    return fnFindFilterByName(name, loading_filters ? loading : saving);
}

void SZPVindleFilters::ensure_xml_filters()
{
    // Holds references, so filters added through the table land in the real lists: the
    // pretty-printing one in loading, the compact one in saving.
    struct SBuiltIn
    {
        std::int32_t type;
        Configuration& filters;
    } built_in[] = {{ZPVindleXmlFilterOptions::type_pretty_print, loading},
                    {ZPVindleXmlFilterOptions::type_compact, saving}};
    for (const SBuiltIn& b : built_in)
    {
        ZubDescStr tags(ZubEnc::utf8);
        // Built before the lookup because its own name is what is searched for. If the list
        // already has that name, the new object is dropped and the list stays as it is.
        ZubSmartPtr<ZPVindleXmlFilterOptions> filter(
            new ZPVindleXmlFilterOptions(b.type, tags, false, false, true));
        if (find_filter(filter->get_name(), &b.filters == &loading))
            continue;
        // The key is the list's next number as text, so "4" when next_number gives 4.
        const ZubDescStr key = utf8(std::to_string(b.filters.next_number()).c_str());
        b.filters.set_member(key, filter.pointer(), ZubGuid(ZubGuid::ENone));
    }
}

bool SZPVindleFilters::loading_filters_differ(const SZPVindleFilters& other) const
{
    // Looks at the loading lists alone; a difference in the saving lists does not count.
    return !fnFilterListsEqual(loading, other.loading, true);
}

// ---- Shared documents options --------------------------------------------------------

SZPVindleSharedDocumentsOptions::SZPVindleSharedDocumentsOptions()
{
    file_types_options.set_embedding_owner(this);
    filters.loading.set_embedding_owner(this);
    filters.saving.set_embedding_owner(this);
    // The filter lists got this setup in the SZPVindleFilters constructor, so only the file types
    // still need it.
    numbered_with_guids(file_types_options);
}

void SZPVindleSharedDocumentsOptions::copy_from(const SZPVindleSharedDocumentsOptions& other)
{
    if (&other == this)
        return;
    filters = other.filters;
    file_types_options = other.file_types_options;
}

bool SZPVindleSharedDocumentsOptions::equals(const SZPVindleSharedDocumentsOptions& other) const
{
    return filters == other.filters && file_types_options.equals(other.file_types_options);
}

void SZPVindleSharedDocumentsOptions::clear()
{
    filters.clear();
    file_types_options.clear();
}

void SZPVindleSharedDocumentsOptions::move_from(SZPVindleSharedDocumentsOptions& other)
{
    if (&other == this)
        return;
    // The move assignment empties other.filters itself. The file types are copied, so they need
    // the explicit clear to leave `other` empty as well.
    filters = std::move(other.filters);
    file_types_options = other.file_types_options;
    other.file_types_options.clear();
}

void SZPVindleSharedDocumentsOptions::refresh_from(const SZPVindleSharedDocumentsOptions& master,
                                                   const SIsolation& isolation)
{
    // The present contents are parked in `kept`, which leaves this object empty while both parts
    // are rebuilt. `master` therefore has to be a different object, or it would be emptied before
    // it is read.
    SZPVindleSharedDocumentsOptions kept;
    kept.move_from(*this);
    if (!isolation.file_types_options)
    {
        // The master's list goes in first, because copy_activation walks the keys of its target. A
        // type both sides have under one GUID keeps the local active flag, one found only in the
        // master keeps the master's, and one found only locally is dropped.
        file_types_options = master.file_types_options;
        copy_activation<SZPVindleFileTypesOptions>(
            file_types_options, kept.file_types_options,
            [](SZPVindleFileTypesOptions& mine, const SZPVindleFileTypesOptions& theirs)
            { mine.active = theirs.active; });
    }
    else
        file_types_options = kept.file_types_options;
    // Isolated filters come back from `kept`. Otherwise the master's lists replace them, and
    // activation is restored for loading and saving separately, each from its own old list.
    if (isolation.filters)
        filters = std::move(kept.filters);
    else
    {
        filters = master.filters;
        fnRestoreActivation(filters.loading, kept.filters.loading);
        fnRestoreActivation(filters.saving, kept.filters.saving);
    }
}

void SZPVindleSharedDocumentsOptions::enrich_from(SZPVindleSharedDocumentsOptions& other,
                                                  bool mark_temporary)
{
    // File types are matched by label, not by GUID as in refresh_from, and an added type arrives
    // inactive.
    merge_by_name<SZPVindleFileTypesOptions>(
        file_types_options, other.file_types_options, mark_temporary,
        [](const SZPVindleFileTypesOptions& t) { return t.label; },
        [](SZPVindleFileTypesOptions& t, const ZubDescStr& label) { t.label = label; },
        [](const SZPVindleFileTypesOptions& t) { return t.active; },
        [](SZPVindleFileTypesOptions& t) { t.active = false; });
    // Each filter list is merged with its own counterpart, so loading filters do not mix with
    // saving filters.
    fnMergeFilterLists(filters.loading, other.filters.loading, mark_temporary);
    fnMergeFilterLists(filters.saving, other.filters.saving, mark_temporary);
}

void SZPVindleSharedDocumentsOptions::compute_isolation(const SZPVindleSharedDocumentsOptions& master,
                                                        SIsolation& isolation) const
{
    // A flag is true when its part differs from the master's, and both are overwritten whatever
    // they held. Equal filters and different file types give filters = false and
    // file_types_options = true; refresh_from then takes the master's filters but keeps the local
    // file types.
    isolation.filters = !filters.is_subpart_equal(master.filters, 1);
    isolation.file_types_options =
        !file_types_options.is_subpart_equal(master.file_types_options, 1);
}

bool SZPVindleSharedDocumentsOptions::operator==(const IZPConfigurationObject& object) const
{
    return equals(of_class<SZPVindleSharedDocumentsOptions>(object));
}

IZPConfigurationObject& SZPVindleSharedDocumentsOptions::operator=(
    const IZPConfigurationObject& object)
{
    copy_from(of_class<SZPVindleSharedDocumentsOptions>(object));
    return IZPConfigurationObject::operator=(object);
}

bool SZPVindleSharedDocumentsOptions::is_subpart_equal(const IZPConfigurationObject& object,
                                                       int part) const
{
    const SZPVindleSharedDocumentsOptions& other = of_class<SZPVindleSharedDocumentsOptions>(object);
    // Part 1 alone has a comparison of its own; other numbers fall back to full equality.
    // compute_isolation makes the same two comparisons but keeps their results apart.
    if (part != 1)
        return equals(other);
    return filters.is_subpart_equal(other.filters, 1) &&
           file_types_options.is_subpart_equal(other.file_types_options, 1);
}

int SZPVindleSharedDocumentsOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                                 Element parent, int mode) const
{
    // The free functions take the parent before the name, the reverse of this method's order.
    return SaveSharedDocumentsOptionsToXML(serializer, parent, name, *this, mode);
}

int SZPVindleSharedDocumentsOptions::load_from_xml(XmlSerializer& serializer,
                                                   const ZubDescStr& name, Element parent)
{
    return LoadSharedDocumentsOptionsFromXML(serializer, parent, name, *this);
}

// ---- XML -----------------------------------------------------------------------------

int SaveReportsOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                            const SZPVindleReportsOptions& r, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // Each write sits in a lambda so that nothing runs until chain calls it. As plain
            // arguments, all four writes would run before chain is entered, in no fixed order and
            // regardless of an earlier failure.
            return chain([&] { return s.WriteBool(e, utf8("legend"), r.legend, mode); },
                         [&] { return s.WriteInt(e, utf8("css"), r.css, mode); },
                         [&] { return s.WriteString(e, utf8("css_path"), r.css_path, mode); },
                         [&]
                         {
                             return s.WriteBool(e, utf8("generate_subdocuments_in_subfolder"),
                                                r.generate_subdocuments_in_subfolder, mode);
                         });
        });
}

int LoadReportsOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                              SZPVindleReportsOptions& r)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // The names have to match those in SaveReportsOptionsToXML. Most values are read
            // straight into `r`, so a failure part way can leave it with a mix of new and old
            // fields.
            return chain([&] { return required(s.ReadBool(e, utf8("legend"), r.legend)); },
                         [&]
                         {
                             // css goes through a local and is stored only for a code below 1000,
                             // so a failed read leaves the old value in place.
                             std::int32_t css = 0;
                             const int code = required(s.ReadInt(e, utf8("css"), css));
                             if (code < 1000)
                                 r.css = css;
                             return code;
                         },
                         [&] { return required(s.ReadString(e, utf8("css_path"), r.css_path)); },
                         [&]
                         {
                             return required(s.ReadBool(e, utf8("generate_subdocuments_in_subfolder"),
                                                        r.generate_subdocuments_in_subfolder));
                         });
        });
}

int SaveIsolationToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                       const SZPVindleSharedDocumentsOptions::SIsolation& i, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return s.WriteBool(e, utf8("file_types_options"), i.file_types_options, mode); },
                [&] { return s.WriteBool(e, utf8("filters"), i.filters, mode); });
        });
}

int LoadIsolationFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                         SZPVindleSharedDocumentsOptions::SIsolation& i)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // These names mirror SaveIsolationToXML; changing one side alone would keep stored
            // flags from being found.
            return chain(
                [&]
                { return required(s.ReadBool(e, utf8("file_types_options"), i.file_types_options)); },
                [&] { return required(s.ReadBool(e, utf8("filters"), i.filters)); });
        });
}

int SaveFiltersToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                     const SZPVindleFilters& f, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return f.loading.save_to_xml(s, utf8("loading"), e, mode); },
                         [&] { return f.saving.save_to_xml(s, utf8("saving"), e, mode); });
        });
}

int LoadFiltersFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                       SZPVindleFilters& f)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // The lists' own result codes are passed on without required, unlike the plain values
            // in the other loaders, so load_from_xml decides what a missing list means.
            return chain([&] { return f.loading.load_from_xml(s, utf8("loading"), e); },
                         [&] { return f.saving.load_from_xml(s, utf8("saving"), e); });
        });
}

int SaveSharedDocumentsOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                    const SZPVindleSharedDocumentsOptions& o, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                { return o.file_types_options.save_to_xml(s, utf8("file_types_options"), e, mode); },
                [&] { return SaveFiltersToXML(s, e, utf8("filters"), o.filters, mode); });
        });
}

int LoadSharedDocumentsOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                      SZPVindleSharedDocumentsOptions& o)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // The nested filters record goes through required, while the file type list reports
            // its own code. If the filters fail, `o` can already hold the new file types.
            return chain(
                [&] { return o.file_types_options.load_from_xml(s, utf8("file_types_options"), e); },
                [&] { return required(LoadFiltersFromXML(s, e, utf8("filters"), o.filters)); });
        });
}
