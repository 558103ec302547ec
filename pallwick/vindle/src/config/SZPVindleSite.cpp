// Remote sites.
#include "pallwick/vindle/src/config/SZPVindleSite.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

// Copies, compares and stores a remote site as a name plus a URL held by pointer. The virtual save
// and load methods only reorder their arguments and pass the object to the free functions, which
// do the XML work, so a new member must be added there as well as in the assignment and the
// comparison.
wxIMPLEMENT_DYNAMIC_CLASS(SZPVindleSite, IZPConfigurationObject);

using ZPXmlItem::chain;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

IZPConfigurationObject& SZPVindleSite::operator=(const IZPConfigurationObject& object)
{
    // The cast comes before the first assignment, so an object of another class leaves this site
    // unchanged.
    const SZPVindleSite& other = of_class<SZPVindleSite>(object);
    site_name = other.site_name;
    base_url = other.base_url;
    return IZPConfigurationObject::operator=(object);
}

bool SZPVindleSite::operator==(const IZPConfigurationObject& object) const
{
    const SZPVindleSite& other = of_class<SZPVindleSite>(object);
    if (site_name.compare(other.site_name) != 0)
        return false;
    // Also settles two sites without a URL: both pointers are null, hence equal.
    if (base_url.pointer() == other.base_url.pointer())
        return true;
    // The pointers differ here, so at most one is null; testing both keeps the dereference valid
    // and makes a site with a URL unequal to one without.
    return base_url && other.base_url && base_url->compare_values(*other.base_url);
}

int SZPVindleSite::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                               int mode) const
{
    return SaveSiteToXML(serializer, parent, name, *this, mode);
}

int SZPVindleSite::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent)
{
    return LoadSiteFromXML(serializer, parent, name, *this);
}

int SaveSiteToXML(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                  const SZPVindleSite& site, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](XmlSerializer::Element e)
        {
            return chain([&] { return s.WriteString(e, utf8("site_name"), site.site_name, mode); },
                         [&] { return site.base_url.save_to_xml(s, utf8("base_url"), e, mode); });
        });
}

int LoadSiteFromXML(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                    SZPVindleSite& site)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](XmlSerializer::Element e)
        {
            // Values go straight into the site, so a failure at the URL leaves the new name in
            // place.
            return chain(
                [&] { return required(s.ReadString(e, utf8("site_name"), site.site_name)); },
                [&] { return site.base_url.load_from_xml(s, utf8("base_url"), e); });
        });
}
