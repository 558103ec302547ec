// Comparison options: comparisons, transfers and the options element of saved comparisons.
#include "pallwick/vindle/src/document/ZPVindleDocumentOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

#include <utility>

using ZPXmlItem::utf8;

namespace
{
const char* const role_names[] = {"left", "right", "ancestor", "result"};

bool same_url(const ZPUrlPtr& a, const ZPUrlPtr& b)
{
    return a.pointer() == b.pointer() || (a && b && a->compare_values(*b));
}
} // namespace

const char* fnRoleElementName(std::int32_t role) noexcept
{
    return role >= 0 && role < ZPVindleDocumentOptions::role_count ? role_names[role] : nullptr;
}

void ZPVindleDocumentOptions::swap_sources(std::int32_t a, std::int32_t b)
{
    if (a == b)
        return;
    SSourceDescription held;
    held.take_from(*sources[a]);
    sources[a]->assign(*sources[b]);
    sources[b]->assign(held);
}

void ZPVindleDocumentOptions::reset()
{
    gui_type = gui_type_none;
    document_type = nullptr;
    for (auto& source : sources)
        source->reset();
    m_container.detach();
}

bool ZPVindleDocumentOptions::equals(const ZPVindleDocumentOptions& other) const
{
    for (std::int32_t role = 0; role < role_count; ++role)
        if (!sources[role]->equals(*other.sources[role]))
            return false;
    return gui_type == other.gui_type && document_type == other.document_type &&
           get_container_document() == other.get_container_document();
}

bool ZPVindleDocumentOptions::same_sources(const ZPVindleDocumentOptions& other) const
{
    if (fnGuiTypeSideCount(gui_type) != fnGuiTypeSideCount(other.gui_type))
        return false;
    for (std::int32_t role = 0; role < 3; ++role)
        if (!same_url(sources[role]->url, other.sources[role]->url))
            return false;
    return true;
}

unsigned ZPVindleDocumentOptions::hash() const
{
    unsigned value = unsigned(fnGuiTypeSideCount(gui_type));
    for (std::int32_t role = 0; role < 3; ++role)
        if (sources[role]->url)
            value ^= sources[role]->url->hash();
    return value;
}

void ZPVindleDocumentOptions::transfer_from(const ZPVindleDocumentOptions& other)
{
    gui_type = other.gui_type;
    document_type = other.document_type;
    for (std::int32_t role = 0; role < role_count; ++role)
        sources[role]->doc_to_doc_transfer(*other.sources[role]);
}

void ZPVindleDocumentOptions::set_output_options(const ZPVindleDocumentOutputOptions& output)
{
    for (std::int32_t role = 0; role < role_count; ++role)
        sources[role]->output = output.output[role];
    sources[3]->assign(output.result);
    if (m_container.get_watchable() != output.container_document)
        m_container.set_watched_object(output.container_document);
}

int ZPVindleDocumentOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                         XmlSerializer::Element parent, int mode,
                                         const SSourcesCachePointersProxyConst* caches) const
{
    XmlSerializer::Element element = nullptr;
    int code = serializer.CreateElement(parent, name, element);
    if (code >= 1000)
        return code;
    code =
        serializer.WriteString(element, utf8("gui-type"), utf8(fnGetGuiTypeName(gui_type)), mode);
    if (code >= 1000)
        return code;
    for (std::int32_t role = 0; role < role_count; ++role)
    {
        if (!sources[role]->url)
            continue;
        XmlSerializer::Element role_element = nullptr;
        code = serializer.AddElement(element, utf8(role_names[role]), role_element);
        if (code >= 1000)
            return code;
        code = sources[role]->save_to_xml(serializer, ZubDescStr(), role_element, mode);
        if (code >= 1000)
            return code;
        const SSourceCachedInformation* cache =
            caches && std::uint32_t(role) < caches->get_sources_count()
                ? caches->get_source_cache(std::uint32_t(role))
                : nullptr;
        if (cache)
        {
            code = fnSaveSourceCacheToXML(serializer, role_element, *cache, mode);
            if (code >= 1000)
                return code;
        }
        serializer.CloseElement(role_element);
    }
    serializer.CloseElement(element);
    return 0;
}

int ZPVindleDocumentOptions::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                           XmlSerializer::Element parent, ZPSourcesCache* caches)
{
    XmlSerializer::Element element = nullptr;
    int code = serializer.GetElement(parent, name, element);
    if (code >= 1000)
        return code;
    ZubDescStr type_name;
    code = serializer.ReadString(element, utf8("gui-type"), type_name);
    if (code >= 1000)
        return code;
    if (!fnFindGuiTypeByName(type_name, gui_type))
        return ZubError(
                   ZubError::SCodedDetail{1090, XmlSerializer::item_attribute, utf8("gui-type")})
            .code();
    for (std::int32_t role = 0; role < role_count; ++role)
    {
        XmlSerializer::Element role_element = nullptr;
        code = serializer.FindElement(element, utf8(role_names[role]), role_element);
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
        if (caches && std::uint32_t(role) < caches->nb_elem())
        {
            code = fnLoadSourceCacheFromXML(serializer, role_element, (*caches)[role]);
            if (code >= 1000)
                return code;
        }
    }
    return 0;
}

bool ZPVindleDocumentOutputOptions::operator==(const ZPVindleDocumentOutputOptions& other) const
{
    for (std::int32_t role = 0; role < ZPVindleDocumentOptions::role_count; ++role)
        if (output[role] != other.output[role] || writable[role] != other.writable[role])
            return false;
    return result.equals(other.result) && container_document == other.container_document;
}

int fnSaveSourceCacheToXML(XmlSerializer& serializer, XmlSerializer::Element element,
                           const SSourceCachedInformation& cache, int mode)
{
    // Written also when empty: mode 0 would drop it only against a default, none is given.
    const int code = serializer.WriteString(element, utf8("mime-type"), cache.mime_type, mode);
    if (code >= 1000)
        return code;
    return cache.metadata.save_to_xml(serializer, element, utf8("last-metadata"), mode, false);
}

int fnLoadSourceCacheFromXML(XmlSerializer& serializer, XmlSerializer::Element element,
                             SSourceCachedInformation& cache)
{
    int code =
        ZPXmlItem::optional(serializer.ReadString(element, utf8("mime-type"), cache.mime_type));
    if (code >= 1000)
        return code;
    return cache.metadata.load_from_xml(serializer, element, utf8("last-metadata"));
}
