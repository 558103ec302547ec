// ZPFSCUrlUrl: the URL of a file or folder on a remote site (FTP, FTPS, HTTP, HTTPS, SFTP):
// a path and a query on a shared site, which holds the server, the credentials and the
// per-site settings.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

class NQUri;
class ZPFSCUrlFileSystem;
class ZubScriptableObject;

// Never changes after construction except through loading and the flag operations of the
// base; any thread may read it. Every URL derived from another shares its site.
class ZPFSCUrlUrl : public IZPDCVFSUrl
{
public:
    // By class name: no site, empty path and query, no flags.
    ZPFSCUrlUrl();
    // From a recognised text (final separator already removed) on a new site; `properties`
    // (may be null) gives URI members and site settings.
    ZPFSCUrlUrl(const ZubDescStr& text, const SFlags& flags, ZubScriptableObject* properties);
    // On `site`; the path is normalised.
    ZPFSCUrlUrl(const ZubSmartPtr<ZPFSCUrlFileSystem>& site, const ZubDescStr& path,
                const ZubDescStr& query, const SFlags& flags);
    ZPFSCUrlUrl(const ZPFSCUrlUrl& other);

    const ZubSmartPtr<ZPFSCUrlFileSystem>& site() const { return m_site; }
    // Decoded, UTF-8, beginning with "/".
    const ZubDescStr& path_text() const { return m_path; }
    // As typed, escapes kept, without "?".
    const ZubDescStr& query() const { return m_query; }
    // The site's URI with this URL's path and query (each present when not empty).
    NQUri make_uri() const;

    // The text without the password; "%", "#" and "?" of the path escaped so that the text
    // names the same path when parsed again.
    ZubDescStr get_url_text() const;
    ZubDescStr get_long_path() const override { return get_url_text(); }
    CZUBFileName get_path() const override { return CZUBFileName(m_path); }
    CZUBFileName get_browser_path() const override { return CZUBFileName(get_url_text()); }
    // As `get_url_text`, without any user information.
    ZubDescStr get_editable_path() const override;
    // Same scheme, user, server and port: a new URL on this site; else `other` itself,
    // whose site takes this site's settings with its own address. 1003 for another class.
    int modify_url(const ZPUrlPtr& other, ZPUrlPtr& out) const override;
    ZubSmartPtr<IZPDCFileSystem> get_file_system() const override;
    // The site settings, the URI members and "path" last; "password" empty, never the pass
    // phrase.
    void get_properties(ZubInterpretStack& stack, ZubScriptableObject& target) const override;
    // Same site object, same path and query.
    bool compare_values(const IZPDCVFSUrl& other) const override;
    bool contains(const IZPDCVFSUrl& other, bool or_equal) const override;
    unsigned hash() const override;
    ZPUrlPtr clone() const override;

    // "flags", in report mode "url", "path", "query_string" (when not empty), then
    // "site_definition".
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // 1116 without the element or "path"; a new site only when everything loaded.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // UTF-8 with a leading "/" ("/" for an empty path).
    static ZubDescStr normalize_path(const ZubDescStr& path);

private:
    ZubSmartPtr<ZPFSCUrlFileSystem> m_site;
    ZubDescStr m_path;
    ZubDescStr m_query;

    wxDECLARE_DYNAMIC_CLASS(ZPFSCUrlUrl);
};
