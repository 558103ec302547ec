// Source descriptions: copies, comparisons and the XML form.
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/NQChoiceLists.h"

#include <utility>

// Copies, compares, moves and serializes the record of one source. A full copy goes through
// assign, which lets the typed doc_to_doc_transfer copy the part that documents hand each other
// and then adds file type, URL and typed path. The overloads taking the configuration base class
// check the class with of_class first and then pass on to the typed ones. Saving and loading run
// as chains of steps, where result codes from 1000 up are failures and 1116 stands for an absent
// item.
wxIMPLEMENT_DYNAMIC_CLASS(SSourceDescription, IZPConfigurationObject);

using ZPXmlItem::utf8;

SSourceDescription::SSourceDescription(const ZPUrlPtr& source_url, bool is_output,
                                       const SEncodingProperties& loading,
                                       const SEncodingProperties& saving)
    : url(source_url), output(is_output)
{
    loading_encoding->copy_from(loading);
    saving_encoding->copy_from(saving);
}

SSourceDescription::SSourceDescription(const SSourceDescription& other)
    : ZPCounted<IZPConfigurationObject>(other)
{
    assign(other);
}

// The typed path stays empty because it goes with the other's URL, not with source_url.
SSourceDescription::SSourceDescription(const ZPUrlPtr& source_url, const SSourceDescription& other)
    : title(other.title), url(source_url), output(other.output)
{
    loading_encoding->copy_from(*other.loading_encoding);
    saving_encoding->copy_from(*other.saving_encoding);
}

bool SSourceDescription::designates_same_source(const SSourceDescription& other, int kind) const
{
    if (kind != 1)
        return false;
    // Pointer equality settles the shared URL without comparing values, and the null test keeps
    // two descriptions without a URL from counting as one source. If just one has a URL, the next
    // test yields false before anything is dereferenced.
    if (url.pointer() == other.url.pointer())
        return url.pointer() != nullptr;
    return url && other.url && url->compare_values(*other.url);
}

SSourceDescription& SSourceDescription::operator=(const SSourceDescription& other)
{
    // The cast selects the base-class overload; without it this operator would call itself
    // endlessly. That route also runs the base class's own assignment, which assign leaves out.
    operator=(static_cast<const IZPConfigurationObject&>(other));
    return *this;
}

void SSourceDescription::assign(const SSourceDescription& other)
{
    if (&other == this)
        return;
    doc_to_doc_transfer(other);
    file_type = other.file_type;
    url = other.url;
    typed_path = other.typed_path;
}

void SSourceDescription::doc_to_doc_transfer(const SSourceDescription& other)
{
    if (&other == this)
        return;
    title = other.title;
    loading_encoding->copy_from(*other.loading_encoding);
    saving_encoding->copy_from(*other.saving_encoding);
    output = other.output;
}

void SSourceDescription::take_from(SSourceDescription& other)
{
    // Without this test, taking from itself would end with the resets below wiping the
    // description's own values.
    if (&other == this)
        return;
    title = std::move(other.title);
    other.title = ZubDescStr(ZubEnc::unknown);
    url = other.url;
    // Here empty() drops the reference that other holds; it is not a query. The URL object lives
    // on through the reference copied just before.
    other.url.empty();
    typed_path = std::move(other.typed_path);
    other.typed_path = ZubDescStr();
    file_type = other.file_type;
    other.file_type = ZubGuid(ZubGuid::ENone);
    loading_encoding->copy_from(*other.loading_encoding);
    saving_encoding->copy_from(*other.saving_encoding);
    // The properties are copied and then overwritten with defaults instead of being handed over,
    // so each description keeps the two objects it owns.
    other.loading_encoding->copy_from(SEncodingProperties());
    other.saving_encoding->copy_from(SEncodingProperties());
    output = other.output;
    other.output = false;
}

void SSourceDescription::reset()
{
    assign(SSourceDescription());
}

bool SSourceDescription::same_loading(const SSourceDescription& other) const
{
    // Title, output flag, saving encoding and typed path take no part. Since equals builds on this
    // and adds only title and output flag, descriptions differing just in saving encoding or typed
    // path compare equal.
    return IZPDCVFSUrl::Equal()(url, other.url) && *loading_encoding == *other.loading_encoding &&
           file_type == other.file_type;
}

bool SSourceDescription::equals(const SSourceDescription& other) const
{
    return title.compare(other.title, 0) == 0 && same_loading(other) && output == other.output;
}

bool SSourceDescription::operator==(const IZPConfigurationObject& object) const
{
    return equals(of_class<SSourceDescription>(object));
}

IZPConfigurationObject& SSourceDescription::operator=(const IZPConfigurationObject& object)
{
    // For another class this throws before any member has changed, so the target keeps its values.
    const SSourceDescription& other = of_class<SSourceDescription>(object);
    if (&other == this)
        return *this;
    assign(other);
    return IZPConfigurationObject::operator=(object);
}

void SSourceDescription::doc_to_doc_transfer(const IZPConfigurationObject& object)
{
    doc_to_doc_transfer(of_class<SSourceDescription>(object));
}

namespace
{
constexpr int report_mode = 1;

// The encodings of a report: the loading ones, and the label of the single-byte encoding
// an automatic one falls back to. Other modes: saving, then loading.
int save_encodings(XmlSerializer& s, XmlSerializer::Element e, const SSourceDescription& d,
                   int mode)
{
    if (mode == report_mode)
        return ZPXmlItem::chain(
            [&]
            {
                return SaveEncodingPropertiesToXML(s, e, utf8("loading-encoding-props"),
                                                   *d.loading_encoding, mode);
            },
            [&]
            {
                // A loading encoding that is not automatic needs no fallback label, so the step
                // reports success and writes no attribute.
                if (d.loading_encoding->encoding != SEncodingProperties::automatic_encoding)
                    return 0;
                return s.WriteString(
                    e, utf8("prefered-ansi-encoding"),
                    fnGetEncodingLabel(ZubSystemEncoding::get_ansi_encoding(), false), mode);
            });
    return ZPXmlItem::chain(
        [&]
        {
            return SaveEncodingPropertiesToXML(s, e, utf8("saving-encoding-props"),
                                               *d.saving_encoding, mode);
        },
        [&]
        {
            return SaveEncodingPropertiesToXML(s, e, utf8("loading-encoding-props"),
                                               *d.loading_encoding, mode);
        });
}

// The encoding elements, or the attributes of documents written before them.
int load_encodings(XmlSerializer& s, XmlSerializer::Element e, SSourceDescription& d)
{
    const int saving =
        LoadEncodingPropertiesFromXML(s, e, utf8("saving-encoding-props"), *d.saving_encoding);
    // An absent element is let through for now, because whether it is an error depends on the
    // other element; other failures end the load at once.
    if (saving >= 1000 && saving != 1116)
        return saving;
    const int loading =
        LoadEncodingPropertiesFromXML(s, e, utf8("loading-encoding-props"), *d.loading_encoding);
    if (loading >= 1000 && loading != 1116)
        return loading;
    // The two elements must come together. With saving at 0 and loading at 1116 the comparison is
    // true against false, so the result is 1090, and the description left by the failed lookup is
    // cleared first.
    if ((saving == 1116) != (loading == 1116))
    {
        ZubError::clear_thread_description();
        return 1090;
    }
    // Past the test above, either both results are 1116 or neither is, so checking one is enough.
    // Only when both elements are absent are the older attributes read.
    if (saving != 1116)
        return 0;
    std::int32_t encoding = 0;
    int code = s.ReadInt(e, utf8("encoding"), encoding);
    if (code >= 1000)
        return code;
    std::int32_t saving_encoding = encoding;
    // The encoding just read serves as the default: a document with encoding 4 and no
    // saving-encoding gets 4 for both.
    code = s.ReadInt(e, utf8("saving-encoding"), saving_encoding, &encoding);
    if (code >= 1000)
        return code;
    const bool signature_default = true;
    code = s.ReadBool(e, utf8("saving-use-signature"), d.saving_encoding->use_signature,
                      &signature_default);
    if (code >= 1000)
        return code;
    // Both encodings are stored only once all three attributes have been read, so a failure among
    // them changes neither; the signature flag is read straight into the description.
    d.loading_encoding->encoding = EEncoding(encoding);
    d.saving_encoding->encoding = EEncoding(saving_encoding);
    return 0;
}
} // namespace

int SSourceDescription::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                    Element parent, int mode) const
{
    return ZPXmlItem::save_record(
        serializer, parent, name,
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&] { return serializer.WriteBool(e, utf8("output"), output, mode); },
                [&] { return save_encodings(serializer, e, *this, mode); },
                [&] { return serializer.WriteString(e, utf8("title"), title, mode); },
                [&] { return url.save_to_xml(serializer, utf8("url"), e, mode); },
                [&] { return serializer.WriteGuid(e, utf8("file_type_id"), file_type, mode); });
        });
}

int SSourceDescription::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                      Element parent)
{
    return ZPXmlItem::load_record(
        serializer, parent, name,
        [&](Element e)
        {
            // Items are found by name, so this order need not match that of save_to_xml. It does
            // decide which error is returned when several items are bad, and which members have
            // already changed by then.
            return ZPXmlItem::chain(
                [&] { return serializer.ReadBool(e, utf8("output"), output); },
                [&] { return serializer.ReadString(e, utf8("title"), title); },
                [&] { return load_encodings(serializer, e, *this); },
                [&]
                {
                    // The lookup only tells an absent URL from a failed lookup; the element found
                    // is not used further, as the URL's own load gets the parent and the name.
                    Element url_element = nullptr;
                    const int code = serializer.GetElement(e, utf8("url"), url_element);
                    if (code == 1116)
                        return ZPXmlItem::optional(code);
                    if (code >= 1000)
                        return code;
                    return url.load_from_xml(serializer, utf8("url"), e);
                },
                [&]
                {
                    // An absent attribute resets file_type to this null identifier, whereas an
                    // absent url leaves the present URL in place.
                    const ZubGuid none(ZubGuid::ENone);
                    return serializer.ReadGuid(e, utf8("file_type_id"), file_type, &none);
                });
        });
}
