// ZPFSCliSccUrl: the URL of a file or folder in a repository reached through a command-line
// source-control tool: a repository path on a shared site, whose options name the tool, the
// database, the version selection and the listing settings.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRemoteSiteOptions.h"

class ZPFSCliSccFileSystem;
class ZubScriptableObject;

// Never changes after construction except through loading and the flag operations of the
// base. URLs parsed from a text or loaded from XML get a new site; every URL derived from
// one shares its site (its cache and its job limit).
class ZPFSCliSccUrl : public IZPDCVFSUrl
{
public:
    // By class name: no site, empty path, no flags.
    ZPFSCliSccUrl();
    // From a text on a new site: the scheme takes the spelling of the scheme description
    // that accepts it, the user information is decoded, the site options come from the
    // scheme's defaults and what the tool reads from the text; `properties` (may be null)
    // gives URI members and site settings.
    ZPFSCliSccUrl(const ZubDescStr& text, const SFlags& flags, ZubScriptableObject* properties);
    // On `site`; `path` is a decoded repository path, made canonical (`canonical_path`).
    ZPFSCliSccUrl(const ZubSmartPtr<ZPFSCliSccFileSystem>& site, const ZubDescStr& path,
                  const SFlags& flags);
    ZPFSCliSccUrl(const ZPFSCliSccUrl& other);

    const ZubSmartPtr<ZPFSCliSccFileSystem>& site() const { return m_site; }
    // Decoded, UTF-8, "/" first, no empty, "." or ".." step, no final separator but the
    // root's.
    const ZubDescStr& path_text() const { return m_path; }
    // The site's URI with this URL's path.
    NQUri make_uri() const;
    // The site's options (read by the source dialogs).
    const ZPFSCliSccRemoteSiteOptions& get_site_uri() const;

    // The URI text without the password, the path's "%", "#" and "?" escaped.
    ZubDescStr get_url_text() const;
    ZubDescStr get_long_path() const override { return get_url_text(); }
    // `get_url_text` with the path lower-cased when the site ignores case.
    ZubDescStr get_identifying_path() const override;
    CZUBFileName get_path() const override { return CZUBFileName(m_path); }
    CZUBFileName get_browser_path() const override { return CZUBFileName(get_url_text()); }
    // The tool's text for the path on the site (no user information, the database and the
    // version selectors written in); "SCC definition not available any more" once no tool
    // family declares the scheme.
    ZubDescStr get_editable_path() const override;
    // Same scheme, user, server, port and version: a new URL on this site; else `other`,
    // whose site takes this site's options filled from its own text. 1003 for another class.
    int modify_url(const ZPUrlPtr& other, ZPUrlPtr& out) const override;
    ZubSmartPtr<IZPDCFileSystem> get_file_system() const override;
    // The site settings, "repository_path", the URI members ("password" empty), "path".
    void get_properties(ZubInterpretStack& stack, ZubScriptableObject& target) const override;
    // Same site object and equal paths under the site's case handling.
    bool compare_values(const IZPDCVFSUrl& other) const override;
    bool contains(const IZPDCVFSUrl& other, bool or_equal) const override;
    // Scheme, server and port, and the path lower-cased unless the site compares exactly:
    // equal URLs hash alike whatever the case handling.
    unsigned hash() const override;
    ZPUrlPtr clone() const override;

    // "flags", in report mode "url", "path", then "site_definition".
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // 1116 without the element, "path" or "site_definition"; "url" is not read; a new site
    // only when everything loaded.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // The repository path of a URL text's path (escapes kept): the database part before
    // ";type=db" and the version parameters of the last step removed, then decoded and made
    // canonical. Decoded control characters stay written as escapes.
    static ZubDescStr normalize_path(const ZubDescStr& uri_path);
    // "/" first, empty and "." steps dropped, ".." removing the step before it (never above
    // the root), no final separator.
    static ZubDescStr canonical_path(const ZubDescStr& path);

private:
    // Whether the site compares paths ignoring case.
    bool ignores_case() const;

    ZubSmartPtr<ZPFSCliSccFileSystem> m_site;
    ZubDescStr m_path;

    wxDECLARE_DYNAMIC_CLASS(ZPFSCliSccUrl);
};
