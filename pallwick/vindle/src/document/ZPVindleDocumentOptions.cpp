// Comparison options: comparisons, transfers and the options element of saved comparisons,
// with the per-role attributes of the source caches.
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <utility>

using ZPXmlItem::utf8;

// Compares the full description of every role, the result included. The export options and export
// values do not take part, so two sets that differ only there are equal.
bool ZPVindleDocument::SOptions::equals(const SOptions& other) const
{
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        if (!sources[role]->equals(*other.sources[role]))
            return false;
    return gui_type == other.gui_type && document_type == other.document_type &&
           container_document == other.container_document;
}

bool ZPVindleDocument::SOptions::same_sources(const SOptions& other) const
{
    if (fnGuiTypeSideCount(gui_type) != fnGuiTypeSideCount(other.gui_type))
        return false;
    // Roles 0 to 2 are the compared sides; the result at index 3 is left out. Two sets with the
    // same side count and the same URLs therefore match even when one of them has a different
    // output file.
    for (std::int32_t role = 0; role < 3; ++role)
        if (!IZPDCVFSUrl::Equal()(sources[role]->url, other.sources[role]->url))
            return false;
    return true;
}

unsigned ZPVindleDocument::SOptions::hash() const
{
    // Built from the same parts as same_sources, so sets that match there also hash alike. XOR
    // ignores order: swapping two sides gives the same hash although same_sources tells them
    // apart, and two sides with the same URL cancel out. Both cases only cause collisions.
    unsigned value = unsigned(fnGuiTypeSideCount(gui_type));
    for (std::int32_t role = 0; role < 3; ++role)
        if (sources[role]->url)
            value ^= sources[role]->url->hash();
    return value;
}

void ZPVindleDocument::SOptions::transfer_from(const SOptions& other)
{
    // The container document is not taken over, so equals can still be false after a transfer.
    // Each description decides in doc_to_doc_transfer what passes between documents.
    gui_type = other.gui_type;
    document_type = other.document_type;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        sources[role]->doc_to_doc_transfer(*other.sources[role]);
}

void ZPVindleDocument::SOptions::set_output_options(const ZPVindleDocument::SOutputOptions& output)
{
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        sources[role]->output = output.output[role];
    // Follows the loop on purpose: whatever assign takes from the result description has the last
    // word for role 3.
    sources[3]->assign(output.result);
    export_options = output.export_options;
    export_values[0] = output.export_values[0];
    export_values[1] = output.export_values[1];
}

int ZPVindleDocument::SOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                            XmlSerializer::Element parent, int mode,
                                            const ISourcesCachePointersProxy* caches) const
{
    XmlSerializer::Element element = nullptr;
    int code = serializer.CreateElement(parent, name, element);
    if (code >= 1000)
        return code;
    // The GUI type is an attribute of the options element and so has to be written before the
    // first role element is added beneath it.
    code =
        serializer.WriteString(element, utf8("gui-type"), utf8(fnGetGuiTypeName(gui_type)), mode);
    if (code >= 1000)
        return code;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        // A role without a URL leaves no element behind; load_from_xml accepts the gap. A
        // comparison of two sides is thus stored with just the roles it uses.
        if (!sources[role]->url)
            continue;
        XmlSerializer::Element role_element = nullptr;
        code =
            serializer.AddElement(element, fnE3WayDifferentiationRole_to_name(role), role_element);
        if (code >= 1000)
            return code;
        code = sources[role]->save_to_xml(serializer, ZubDescStr(), role_element, mode);
        if (code >= 1000)
            return code;
        // Caches are optional, and a proxy may cover fewer roles than there are: with two sources,
        // roles 2 and 3 get no cached information. It goes into the same role element as the
        // description.
        const SSourceCachedInformation* cache =
            caches && std::uint32_t(role) < caches->get_sources_count()
                ? caches->get_source_cache(std::uint32_t(role))
                : nullptr;
        if (cache)
        {
            code = cache->save_to_xml(serializer, role_element, mode);
            if (code >= 1000)
                return code;
        }
        serializer.CloseElement(role_element);
    }
    serializer.CloseCreatedElement(parent, element);
    return 0;
}

int ZPVindleDocument::SOptions::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                              XmlSerializer::Element parent,
                                              const ISourcesCachePointersProxy* caches)
{
    XmlSerializer::Element element = nullptr;
    int code = serializer.GetElement(parent, name, element);
    if (code >= 1000)
        return code;
    ZubDescStr type_name;
    code = serializer.ReadString(element, utf8("gui-type"), type_name);
    if (code >= 1000)
        return code;
    // The name is looked up straight into gui_type. An unknown name gives 1090 with the attribute
    // named in the error detail, and no role is read.
    if (!fnFindGuiTypeByName(type_name, gui_type))
        return ZubError(
                   ZubError::SCodedDetail{1090, XmlSerializer::item_attribute, utf8("gui-type")})
            .code();
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        XmlSerializer::Element role_element = nullptr;
        code =
            serializer.FindElement(element, fnE3WayDifferentiationRole_to_name(role), role_element);
        // 1116 means that the element is absent, which is normal for an unused role. The
        // description keeps what it held before, and the error text is cleared since nothing
        // failed. Other codes end the load, with the roles before this one already overwritten.
        if (code == 1116)
        {
            ZubError::clear_thread_description();
            continue;
        }
        if (code >= 1000)
            return code;
        code = sources[role]->load_from_xml(serializer, ZubDescStr(), role_element);
        if (code >= 1000)
            return code;
        // Uses the same bounds test as saving but asks for the writable cache, so the stored
        // information lands directly in the caller's caches.
        SSourceCachedInformation* cache =
            caches && std::uint32_t(role) < caches->get_sources_count()
                ? caches->get_source_cache_w(std::uint32_t(role))
                : nullptr;
        if (cache)
        {
            code = cache->load_from_xml(serializer, role_element);
            if (code >= 1000)
                return code;
        }
    }
    return 0;
}

bool ZPVindleDocument::SOutputOptions::operator==(
    const ZPVindleDocument::SOutputOptions& other) const
{
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        if (output[role] != other.output[role] || writable[role] != other.writable[role])
            return false;
    // The result is compared by content, the export options by identity: two separate objects with
    // equal settings count as different.
    return result.equals(other.result) &&
           export_options.pointer() == other.export_options.pointer() &&
           export_values[0] == other.export_values[0] && export_values[1] == other.export_values[1];
}

int SSourceCachedInformation::save_to_xml(XmlSerializer& serializer, XmlSerializer::Element element,
                                          int mode) const
{
    // Written also when empty: mode 0 would drop it only against a default, none is given.
    const int code = serializer.WriteString(element, utf8("mime-type"), mime_type, mode);
    if (code >= 1000)
        return code;
    return metadata.save_to_xml(serializer, element, utf8("last-metadata"), mode, false);
}

int SSourceCachedInformation::load_from_xml(XmlSerializer& serializer,
                                            XmlSerializer::Element element)
{
    // The code passes through ZPXmlItem::optional first; only one that is still 1000 or more stops
    // the load before the metadata is read.
    int code = ZPXmlItem::optional(serializer.ReadString(element, utf8("mime-type"), mime_type));
    if (code >= 1000)
        return code;
    return metadata.load_from_xml(serializer, element, utf8("last-metadata"));
}
