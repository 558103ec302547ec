// SZPVindleSite: a remote site of the remote file systems (a name and a base URL), with its
// XML form.
#pragma once

#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

class SZPVindleSite : public ZPCounted<IZPConfigurationObject>
{
public:
    ZubDescStr site_name;
    // Shared by copies: code that edits a site's URL sets a new URL object.
    ZPUrlPtr base_url;

    // Name, and the same URL object.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // Equal names, and the same URL object or two URLs that compare equal. ZubError 1029 for
    // another class.
    bool operator==(const IZPConfigurationObject& other) const override;

    // The attribute "site_name" (required), then the class-tagged child "base_url" (none
    // without URL; absent, or without "class", reads as no URL).
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    wxDECLARE_DYNAMIC_CLASS(SZPVindleSite);
};

int SaveSiteToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                  const ZubDescStr& name, const SZPVindleSite& site, int mode);
int LoadSiteFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                    const ZubDescStr& name, SZPVindleSite& site);
