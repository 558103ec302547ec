// The frame writer of saved comparisons and exports.
#include "pallwick/vindle/src/document/ZPVindleComparisonHeader.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

using ZPXmlItem::utf8;

namespace
{
// The mode goes along with each value written to the serializer, and it also decides the date's
// form, the name of the options element and who starts the root tag.
constexpr int storage_mode = 0;
constexpr int report_mode = 1;

bool is_report(std::int32_t format)
{
    return format == merge_format_xml || format == merge_format_html;
}

// The clock is read at the moment of writing, so two saves of an unchanged comparison differ in
// this attribute.
int write_date(XmlSerializer& serializer, XmlSerializer::Element root, int mode)
{
    const ZubDate now = ZubDate::now();
    if (mode == storage_mode)
        return serializer.WriteDateTime(root, utf8("date"), now, mode);
    return serializer.WriteString(root, utf8("date"),
                                  now.format(utf8("%Y-%m-%d %H:%M:%S.%l"), false, false), mode);
}
} // namespace

ZubDescStr fnComparisonRootName(std::int32_t format)
{
    switch (format)
    {
    case merge_format_status:
        return utf8("comparison-status");
    case merge_format_template:
        return utf8("comparison-template");
    // HTML shares the XML root because the target writer serialises an HTML report as XML and
    // leaves the conversion to the stylesheet.
    case merge_format_xml:
    case merge_format_html:
        return utf8("comparison-export");
    default:
        return ZubDescStr(ZubEnc::utf8);
    }
}

int fnWriteComparisonHeader(const ZPVindleDocument& document, std::int32_t format,
                            XmlSerializer& serializer, const ZubDescStr& root_name,
                            XmlSerializer::Element parent, const ZPComparisonContentWriter& content)
{
    XmlSerializer::Element root = nullptr;
    int code = serializer.CreateElement(parent, root_name, root);
    if (code >= 1000)
        return code;
    const int mode = is_report(format) ? report_mode : storage_mode;
    // Handed to save_to_xml by address, so it has to outlive the chain below.
    const SDocSourcesCachePointersProxyConst caches(&document);
    // The order matters: in storage mode class, version and date must be on the root before its
    // start tag is written, and the options element comes after it as a child.
    code = ZPXmlItem::chain(
        [&]
        {
            return serializer.WriteString(
                root, utf8("class"), ZubDescStr(wxString(document.GetClassInfo()->GetClassName())),
                mode);
        },
        [&] { return serializer.WriteString(root, utf8("version"), utf8("3.0"), mode); },
        [&] { return write_date(serializer, root, mode); },
        [&]
        {
            // The content then streams out element by element. A report's content sets
            // attributes of its own on the root first and marks it started itself.
            if (mode == storage_mode)
                serializer.WriteElementStart(root);
            return document.get_document_options().save_to_xml(
                serializer, utf8(mode == report_mode ? "metadata" : "start-options"), root, mode,
                &caches);
        });
    if (code >= 1000)
        return code;
    // An empty function would throw when called; without one the frame holds just the options.
    code = content ? content(format, serializer, root) : 0;
    if (code >= 1000)
        return code;
    // Reached on success only; after a failure the root is left unclosed.
    serializer.CloseElement(root);
    // May be a nonzero code below 1000 from the content, which callers must not take for a
    // failure.
    return code;
}
