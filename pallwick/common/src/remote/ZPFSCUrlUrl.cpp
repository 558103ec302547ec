// Remote URLs: construction from texts and sites, texts, XML, script properties, equality,
// containment and resolution.
#include "pallwick/common/src/remote/ZPFSCUrlUrl.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/vfs/ZPVFSScriptSupport.h"
#include "pallwick/common/src/vfs/ZPVFSSiteSupport.h"

#include <string>

// Builds, compares and stores URLs that pair a path and a query of their own with a site object
// shared between URLs. Text and script properties are merged into one URI first, then split: the
// address and settings go to the site, the path and query stay here. Output runs the other way, as
// `make_uri` joins the two again for the texts. Path and query are compared as UTF-8 bytes. A URL
// made by class name has no site until `load_from_xml` gives it one, so the methods that read the
// site test for null first.
wxIMPLEMENT_DYNAMIC_CLASS(ZPFSCUrlUrl, IZPDCVFSUrl);

namespace
{
using ZPXmlItem::utf8;

// Comparisons, lengths and prefix tests in this file work on these bytes, so two texts in
// different encodings still match when their UTF-8 form is the same.
std::string bytes_of(const ZubDescStr& text)
{
    // The converted text must stay in a local, because the pointer from `get_data` is read while
    // the string is being filled. The explicit length avoids relying on a terminator.
    const ZubDescStr u = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
}

ZubDescStr text_of(const std::string& bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

// Whether the member is there and neither undefined nor null.
bool has_member(ZubInterpretStack& stack, ZubScriptableObject& object, const char* name)
{
    ZubIGCVariant value(&stack);
    return fnGetDefinedScriptMember(stack, object, name, value.value);
}

// The site settings of a properties object, in their order; absent members leave a field.
void read_site_settings(ZubInterpretStack& stack, ZubScriptableObject& object,
                        SRemoteSiteDefinition& definition)
{
    // Becomes true only when the name is a known kind, so an unknown name is treated like a
    // missing member and the older-style boolean below decides.
    bool kind_read = false;
    if (has_member(stack, object, "authentication_kind"))
    {
        ZubDescStr name;
        fnReadScriptText(stack, object, "authentication_kind", name);
        EZPCUrlAuthenticationKind kind = definition.authentication_kind;
        if (fnZPCUrlAuthenticationKind_from_name(name, kind))
        {
            definition.authentication_kind = kind;
            kind_read = true;
        }
    }
    // Unlike the other settings, the authentication kind is set even when no member gives it:
    // without `anonymous_connection` the result is password authentication. With it true, SFTP
    // takes the agent and the other protocols take anonymous, which is why the definition must
    // already hold its protocol on entry.
    if (!kind_read)
    {
        bool anonymous = false;
        fnReadScriptBool(stack, object, "anonymous_connection", anonymous);
        if (!anonymous)
            definition.authentication_kind = ezpcurl_auth_password;
        else
            definition.authentication_kind = definition.protocol == ezpcurl_sftp
                                                 ? ezpcurl_auth_agent
                                                 : ezpcurl_auth_anonymous;
    }
    fnReadScriptBool(stack, object, "explicit_auth", definition.explicit_auth);
    fnReadScriptInt32(stack, object, "max_connections", definition.max_connections);
    fnReadScriptBool(stack, object, "no_proxy", definition.no_proxy);
    fnReadScriptBool(stack, object, "passive_mode", definition.passive_mode);
    fnReadScriptBool(stack, object, "ssl_verify_host", definition.ssl_verify_host);
    fnReadScriptBool(stack, object, "ssl_verify_peer", definition.ssl_verify_peer);
    fnReadScriptBool(stack, object, "try_recursive", definition.try_recursive);
    fnReadScriptBool(stack, object, "ssh_verify_server_pubkey_md5", definition.ssh_verify_server_pubkey_md5);
    fnReadScriptText(stack, object, "ssh_server_pubkey_md5", definition.ssh_server_pubkey_md5);
    fnReadScriptText(stack, object, "private_key_file_path", definition.private_key_file_path);
    fnReadScriptText(stack, object, "private_key_passphrase", definition.private_key_passphrase);
}

} // namespace

ZPFSCUrlUrl::ZPFSCUrlUrl() = default;

// The order of steps matters: the text is parsed, the properties are applied to the URI, and only
// then are path, query and site definition taken from it, so that members given by a script take
// part in all three.
ZPFSCUrlUrl::ZPFSCUrlUrl(const ZubDescStr& text, const SFlags& flags,
                         ZubScriptableObject* properties)
    : IZPDCVFSUrl(flags)
{
    NQUri uri(text);
    // The user information of a text is typed percent-encoded; the site holds it plain.
    if (uri.present() & NQUri::has_user_info)
        uri.set_user_info(NQUri::unescape(uri.user()), NQUri::unescape(uri.password()));
    // Without a script stack the properties object is left unread, both here and for the site
    // settings, and the URL comes from the text alone.
    ZubInterpretStack* stack = properties ? fnGetPropertiesScriptStack() : nullptr;
    if (stack)
        fnGetUriComponents(*stack, *properties, uri);
    m_site = ZPFSCUrlFileSystemPlugin::get_instance()->create_site();
    if (uri.present() & NQUri::has_path)
        m_path = NQUri::unescape(uri.path());
    if (uri.present() & NQUri::has_query)
        m_query = uri.query().converted(ZubEnc::utf8, false);
    // Normalising comes before the separator test and also covers a URI without a path, which
    // becomes "/".
    m_path = normalize_path(m_path);
    // A folder named with its final separator is the folder itself (a query may follow it).
    std::string bytes = bytes_of(m_path);
    // The length test keeps the root: "/a/b/" becomes "/a/b", while "/" has length 1 and stays as
    // it is.
    if (bytes.size() > 1 && bytes.back() == '/')
    {
        bytes.pop_back();
        m_path = text_of(bytes);
    }
    // Built from the finished URI, so `read_site_settings` sees the final protocol when it chooses
    // between agent and anonymous.
    SRemoteSiteDefinition definition(uri);
    if (stack)
        read_site_settings(*stack, *properties, definition);
    m_site->set_site_definition(definition);
}

// The query is stored as given, without conversion; comparing and hashing convert it when needed.
// The site is shared, not copied, so a later change to its definition shows in this URL too.
ZPFSCUrlUrl::ZPFSCUrlUrl(const ZubSmartPtr<ZPFSCUrlFileSystem>& site, const ZubDescStr& path,
                         const ZubDescStr& query, const SFlags& flags)
    : IZPDCVFSUrl(flags), m_site(site), m_path(normalize_path(path)), m_query(query)
{
}

// Copies, and so clones, point to the same site object, which is what lets `compare_values` find
// them equal to their source.
ZPFSCUrlUrl::ZPFSCUrlUrl(const ZPFSCUrlUrl& other)
    : IZPDCVFSUrl(other), m_site(other.m_site), m_path(other.m_path), m_query(other.m_query)
{
}

// Only a missing first separator is added: "a/b" becomes "/a/b", an empty path becomes "/", and
// "/a" keeps its bytes. Inner and final separators are not touched.
ZubDescStr ZPFSCUrlUrl::normalize_path(const ZubDescStr& path)
{
    std::string bytes = bytes_of(path);
    if (bytes.empty() || bytes[0] != '/')
        bytes.insert(bytes.begin(), '/');
    return text_of(bytes);
}

NQUri ZPFSCUrlUrl::make_uri() const
{
    NQUri uri;
    // Works on a copy of the definition, so setting this URL's path and query below leaves the
    // shared site alone. Without a site the URI carries just path and query.
    if (m_site)
        uri = m_site->definition_copy();
    uri.set_path(m_path);
    uri.set_query(m_query);
    return uri;
}

ZubDescStr ZPFSCUrlUrl::get_url_text() const
{
    return make_uri().text_for_users(true);
}

ZubDescStr ZPFSCUrlUrl::get_editable_path() const
{
    return make_uri().text_for_users(false);
}

// Neither outcome changes this URL or its site. The second one does change the site of `other`,
// and every URL that shares that site sees the new settings.
int ZPFSCUrlUrl::modify_url(const ZPUrlPtr& other, ZPUrlPtr& out) const
{
    const auto* remote = dynamic_cast<const ZPFSCUrlUrl*>(other.pointer());
    if (!remote || !remote->m_site || !m_site)
        return ZubError(1003, "URL not supported by this file system");
    const SRemoteSiteDefinition& mine = m_site->site_definition();
    const SRemoteSiteDefinition& theirs = remote->m_site->site_definition();
    if (mine.is_equal(theirs, NQUri::site_mask | NQUri::has_user_info))
    {
        // The path and query come from the other URL, but the flags and the site are this URL's
        // own, so existing settings stay in force.
        out = new ZPFSCUrlUrl(m_site, remote->m_path, remote->m_query, SFlags(m_flags));
        return 0;
    }
    // Starts from a copy of this site's settings and then replaces the address part, so the
    // settings travel while server and user remain those of `other`.
    SRemoteSiteDefinition definition(mine);
    definition.set_uri(theirs);
    remote->m_site->set_site_definition(definition);
    out = other;
    return 0;
}

ZubSmartPtr<IZPDCFileSystem> ZPFSCUrlUrl::get_file_system() const
{
    return ZubSmartPtr<IZPDCFileSystem>(m_site.pointer());
}

void ZPFSCUrlUrl::get_properties(ZubInterpretStack& stack, ZubScriptableObject& target) const
{
    // A URL without a site writes no member at all, not even its path.
    if (!m_site)
        return;
    const SRemoteSiteDefinition& d = m_site->site_definition();
    // The two boolean tables are separate so that `authentication_kind` is put between them,
    // keeping the order in which members are added to the target.
    const struct
    {
        const char* name;
        bool value;
    } flags_before[] = {{"anonymous_connection", d.authentication_kind == ezpcurl_auth_anonymous}},
      flags_after[] = {{"explicit_auth", d.explicit_auth}};
    ZubVariant value;
    for (const auto& flag : flags_before)
    {
        value.set_boolean(flag.value);
        fnPutScriptMember(stack, target, flag.name, value);
    }
    // A text that cannot be turned into a script value leaves its member out; the remaining
    // members are still written.
    if (ZubInterpreter::set_utf8_string(fnZPCUrlAuthenticationKind_to_name(d.authentication_kind),
                                        value) == 0)
        fnPutScriptMember(stack, target, "authentication_kind", value);
    for (const auto& flag : flags_after)
    {
        value.set_boolean(flag.value);
        fnPutScriptMember(stack, target, flag.name, value);
    }
    value.set_integer(d.max_connections);
    fnPutScriptMember(stack, target, "max_connections", value);
    const struct
    {
        const char* name;
        bool value;
    } booleans[] = {{"no_proxy", d.no_proxy},
                    {"passive_mode", d.passive_mode},
                    {"ssl_verify_host", d.ssl_verify_host},
                    {"ssl_verify_peer", d.ssl_verify_peer},
                    {"try_recursive", d.try_recursive},
                    {"ssh_verify_server_pubkey_md5", d.ssh_verify_server_pubkey_md5}};
    for (const auto& flag : booleans)
    {
        value.set_boolean(flag.value);
        fnPutScriptMember(stack, target, flag.name, value);
    }
    const struct
    {
        const char* name;
        const ZubDescStr& text;
    } texts[] = {{"ssh_server_pubkey_md5", d.ssh_server_pubkey_md5},
                 {"private_key_file_path", d.private_key_file_path}};
    for (const auto& text : texts)
        if (ZubInterpreter::set_utf8_string(text.text, value) == 0)
            fnPutScriptMember(stack, target, text.name, value);
    // The pass phrase never reaches scripts; the password is written empty.
    fnPutUriComponents(stack, d, target);
    // The path belongs to this URL and not to the shared site, so it is taken from `m_path` and
    // not from the definition.
    if (ZubInterpreter::set_utf8_string(m_path, value) == 0)
        fnPutScriptMember(stack, target, "path", value);
}

// Sites are compared by identity: two URLs typed separately for the same server have different
// site objects and are unequal here, though `contains` can still relate them. The flags play no
// part in this method.
bool ZPFSCUrlUrl::compare_values(const IZPDCVFSUrl& other) const
{
    const auto* remote = dynamic_cast<const ZPFSCUrlUrl*>(&other);
    return remote && remote->m_site.pointer() == m_site.pointer()
           && bytes_of(remote->m_path) == bytes_of(m_path)
           && bytes_of(remote->m_query) == bytes_of(m_query);
}

// Compares sites by address, not by object, so URLs created independently can contain one another.
// The queries are ignored.
bool ZPFSCUrlUrl::contains(const IZPDCVFSUrl& other, bool or_equal) const
{
    const auto* remote = dynamic_cast<const ZPFSCUrlUrl*>(&other);
    if (!remote || !m_site || !remote->m_site)
        return false;
    if (!m_site->site_definition().is_equal(remote->m_site->site_definition(), NQUri::site_mask))
        return false;
    const std::string mine = bytes_of(m_path);
    const std::string theirs = bytes_of(remote->m_path);
    std::size_t common = 0;
    // The root is handled apart because it ends in a separator itself. For "/" and "/x" the common
    // length is 1, equal to the root's size, and 2 > 1 makes it contained.
    if (mine == "/")
        common = theirs.rfind('/', 0) == 0 ? 1 : 0;
    else
        common = std::size_t(CZUBFileName(text_of(mine)).CommonPart(text_of(theirs), 0));
    // The common part has to cover this whole path; a shorter one means that the paths part ways
    // earlier.
    if (common != mine.size())
        return false;
    // Equal paths have no bytes beyond the common part, so they count only with `or_equal`.
    return or_equal || theirs.size() > common;
}

// Agrees with `compare_values`: equal URLs share one site object and the same UTF-8 bytes, so each
// of the three parts gives the same value. Both texts pass through UTF-8 first, or equal texts in
// different encodings could hash apart.
unsigned ZPFSCUrlUrl::hash() const
{
    const unsigned site = m_site ? m_site->site_definition().hash(NQUri::site_mask) : 0;
    return site ^ text_of(bytes_of(m_path)).hash() ^ text_of(bytes_of(m_query)).hash();
}

ZPUrlPtr ZPFSCUrlUrl::clone() const
{
    return ZPUrlPtr(new ZPFSCUrlUrl(*this));
}

// Codes of 1000 and above are failures and end the save at once; lower codes are dropped and 0 is
// returned.
int ZPFSCUrlUrl::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                             int mode) const
{
    Element e = nullptr;
    int code = zp_save_site_url_element(*this, serializer, parent, name, mode, m_path, e);
    if (code >= 1000)
        return code;
    const ZubDescStr empty;
    if ((code = serializer.WriteString(e, utf8("query_string"), m_query, mode, &empty)) >= 1000)
        return code;
    // Without a site a default definition is written, so the element is there for `load_from_xml`
    // to read.
    SRemoteSiteDefinition definition;
    if (m_site)
        definition = m_site->site_definition();
    code = definition.save_to_xml(serializer, utf8("site_definition"), e, mode);
    return code >= 1000 ? code : 0;
}

// Path, query and definition are read into locals and assigned after the last failing return, so a
// failed load leaves those members and the site as they were.
int ZPFSCUrlUrl::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent)
{
    Element e = nullptr;
    ZubDescStr path;
    int code = zp_load_site_url_element(*this, serializer, parent, name, path, e);
    if (code >= 1000)
        return code;
    ZubDescStr query;
    const ZubDescStr empty;
    if ((code = serializer.ReadString(e, utf8("query_string"), query, &empty)) >= 1000)
        return code;
    SRemoteSiteDefinition definition;
    definition.reset();
    if ((code = definition.load_from_xml(serializer, utf8("site_definition"), e)) >= 1000)
        return code;
    m_path = normalize_path(path);
    m_query = query.converted(ZubEnc::utf8, false);
    // A new site is made instead of changing the present one, because other URLs may share it and
    // must keep their settings.
    m_site = ZPFSCUrlFileSystemPlugin::get_instance()->create_site();
    m_site->set_site_definition(definition);
    return 0;
}
