// What the plug-ins and URLs of site file systems (remote sites, source control) share: the
// recognised text's final separator, the one open-URL entry, and the beginning of a URL's
// saved form.
#pragma once

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include <string>

// Drops a final "/" of a URL text (UTF-8) unless it is the root's: the first "/" after
// "://", or after the scheme's ":" in a text without authority.
void zp_drop_final_url_separator(std::string& text);

// The plug-in's one entry: "Select directory ($0)..." (files not accepted), "Select file or
// directory ($0)..." or "Select file ($0)...", $0 the translated `label`; `icon`, kind 0.
IZPDCFileSystemPlugin::SMenuItemInfo zp_site_open_url_entry(
    const IZPDCFileSystemPlugin::SOpenUrlConstraints& constraints, const char* label, const char* icon);

// The URL's element `name`: its flags, in report mode (1) the attribute "url" (the editable
// path), then the attribute "path". The first failure is returned.
int zp_save_site_url_element(const IZPDCVFSUrl& url, XmlSerializer& serializer,
                             IZPDCVFSUrl::Element parent, const ZubDescStr& name, int mode,
                             const ZubDescStr& path, IZPDCVFSUrl::Element& element);
// The URL's element `name`, its flags loaded, and its attribute "path".
int zp_load_site_url_element(IZPDCVFSUrl& url, XmlSerializer& serializer, IZPDCVFSUrl::Element parent,
                             const ZubDescStr& name, ZubDescStr& path, IZPDCVFSUrl::Element& element);
