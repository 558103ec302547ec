// Source-control URLs: construction from texts, script objects and sites, the texts users
// and tools see, XML, script properties, equality, containment and resolution.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccUrl.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubJavaScriptDate.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/vfs/ZPVFSScriptSupport.h"
#include "pallwick/common/src/vfs/ZPVFSSiteSupport.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystem.h"

#include <string>
#include <vector>

// Binds a repository path to a site object and gives the pair the behaviour of a URL. The
// constructor from text decodes the user information, merges script properties, fixes the spelling
// of the scheme and only then works out the options for a new site. Paths are brought into one
// canonical form on the way in, so comparison, containment and hashing can work on m_path
// directly. For output, make_uri puts that path on the site's URI and the text methods format the
// result. Derived URLs share the site object, so changing its definition affects all of them.
wxIMPLEMENT_DYNAMIC_CLASS(ZPFSCliSccUrl, IZPDCVFSUrl);

namespace
{
using ZPXmlItem::utf8;

// The site settings of a properties object; absent members leave a field. "repository_path"
// replaces the path.
void read_site_settings(ZubInterpretStack& stack, ZubScriptableObject& object,
                        ZPFSCliSccRemoteSiteOptions& options, ZubDescStr& path)
{
    fnReadScriptText(stack, object, "branch", options.branch);
    fnReadScriptText(stack, object, "database", options.database);
    fnReadScriptText(stack, object, "label", options.label);
    fnReadScriptText(stack, object, "revision", options.revision);
    fnReadScriptText(stack, object, "recursive_only_for", options.recursive_only_for);
    fnReadScriptBool(stack, object, "compress", options.compress);
    fnReadScriptBool(stack, object, "encrypt", options.encrypt);
    fnReadScriptBool(stack, object, "restrict_recursive", options.restrict_recursive);
    fnReadScriptBool(stack, object, "try_recursive", options.try_recursive);
    fnReadScriptInt32(stack, object, "max_connections", options.max_connections);
    ZubIGCVariant value(&stack);
    if (fnGetDefinedScriptMember(stack, object, "repository_path", value.value))
    {
        ZubDescStr text;
        // The value is taken as already decoded, so it goes to canonical_path and not to
        // normalize_path: a "%" or ";" in it is part of a name.
        if (ZubInterpreter::value_text(stack, value.value, text) == 0)
            path = ZPFSCliSccUrl::canonical_path(text);
        else
            stack.clear_pending_exception();
    }
    ZubIGCVariant date(&stack);
    if (fnGetDefinedScriptMember(stack, object, "date", date.value))
    {
        ZubScriptableObject* held = nullptr;
        // A script date object is converted by the native date type; anything else is read as
        // text. Text that is no date leaves the version date unset instead of keeping the earlier
        // one.
        if (date.value.as_object(held) && wxDynamicCast(held, ZubJavaScriptDate))
        {
            if (ZubInterpreter::native_type_date.setter(stack, &options.version_date, date.value,
                                                        nullptr, ZubDescStr()))
                stack.clear_pending_exception();
        }
        else
        {
            ZubDescStr text;
            if (ZubInterpreter::value_text(stack, date.value, text) == 0)
                options.version_date = ZPFSCliSccRemoteSiteOptions::parse_version_date(text);
            else
                stack.clear_pending_exception();
        }
    }
}

// The scheme as the scheme description that accepts it spells it (schemes are accepted
// whatever their letter case, tools and constructions are found by the exact spelling).
ZubDescStr described_scheme(const ZubDescStr& scheme)
{
    const IZPFSCliScc* family = fnFindCliSccFamilyForScheme(scheme);
    if (!family)
        return scheme;
    const auto& schemes = family->get_description().schemes;
    // Mode 1 compares without regard to case, so "ABC" finds a scheme described as "abc" and takes
    // that spelling. A scheme that no family describes is returned as it came.
    for (auto it = schemes.Begin(); it != schemes.End(); ++it)
        if (it->scheme.compare(scheme, 1) == 0)
            return it->scheme;
    return scheme;
}

// `path` lower-cased.
ZubDescStr lowered(const ZubDescStr& path)
{
    ZubDescStr folded = path;
    (void)folded.to_lower();
    return folded;
}

// The active tools, when the plug-in lists them.
IZPFSCliScc::ToolIds active_tools()
{
    IZPFSCliScc::ToolIds tools;
    if (ZPFSCliSccFileSystemPlugin* plugin = ZPFSCliSccFileSystemPlugin::existing_instance())
        tools = plugin->active_tools();
    return tools;
}
} // namespace

ZPFSCliSccUrl::ZPFSCliSccUrl() = default;

ZPFSCliSccUrl::ZPFSCliSccUrl(const ZubDescStr& text, const SFlags& flags,
                             ZubScriptableObject* properties)
    : IZPDCVFSUrl(flags)
{
    NQUri uri(text);
    // The user information of a text is typed percent-encoded; the site holds it plain.
    if (uri.present() & NQUri::has_user_info)
        uri.set_user_info(fnCliSccKeepControlsEscaped(NQUri::unescape(uri.user())),
                          fnCliSccKeepControlsEscaped(NQUri::unescape(uri.password())));
    ZubInterpretStack* stack = properties ? fnGetPropertiesScriptStack() : nullptr;
    // Comes after the decoding above, so that user information given by the script is taken as it
    // is and not decoded a second time.
    if (stack)
        fnGetUriComponents(*stack, *properties, uri);
    // Done after the properties are merged, because they may have supplied the scheme, and before
    // the defaults are looked up by it.
    if (uri.present() & NQUri::has_scheme)
        uri.set_scheme(described_scheme(uri.scheme()));
    // Saved and loaded again, the site keeps the same port.
    uri.normalize_port();
    m_site = ZPFSCliSccFileSystemPlugin::get_instance()->create_site();
    // Without a path in the URI, normalize_path receives an empty text and yields the root "/".
    m_path = normalize_path((uri.present() & NQUri::has_path) ? uri.path() : ZubDescStr());
    const IZPFSCliScc::ToolIds active = active_tools();
    ZPFSCliSccRemoteSiteOptions options =
        ZPFSCliSccRemoteSiteOptions::defaults_for_scheme(uri.scheme(), &active);
    options.set_defaults_from_url(uri);
    // Read last, so script settings override what the URL text and the scheme's defaults gave, and
    // "repository_path" replaces the path taken from the text.
    if (stack)
        read_site_settings(*stack, *properties, options, m_path);
    m_site->set_site_definition(options);
}

// The path is not searched for a database marker or version parameters, so a ";" stays in the
// name. Text from a URL has to go through normalize_path first.
ZPFSCliSccUrl::ZPFSCliSccUrl(const ZubSmartPtr<ZPFSCliSccFileSystem>& site, const ZubDescStr& path,
                             const SFlags& flags)
    : IZPDCVFSUrl(flags), m_site(site), m_path(canonical_path(path))
{
}

ZPFSCliSccUrl::ZPFSCliSccUrl(const ZPFSCliSccUrl& other)
    : IZPDCVFSUrl(other), m_site(other.m_site), m_path(other.m_path)
{
}

// Collects the steps on a stack and joins them again: "/a//b/./../c/" pushes a and b, drops b at
// "..", pushes c and gives "/a/c".
ZubDescStr ZPFSCliSccUrl::canonical_path(const ZubDescStr& path)
{
    const std::string bytes = ZPLaunch::utf8_bytes(path);
    std::vector<std::string> steps;
    std::size_t start = 0;
    // The "<=" also admits the empty step after a final "/" or in an empty path. It is dropped
    // below, and start then passes the size and ends the loop.
    while (start <= bytes.size())
    {
        std::size_t end = bytes.find('/', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string step = bytes.substr(start, end - start);
        if (step == "..")
        {
            // At the root there is nothing to remove, so "/../x" becomes "/x".
            if (!steps.empty())
                steps.pop_back();
        }
        else if (!step.empty() && step != ".")
            steps.push_back(step);
        start = end + 1;
    }
    std::string out;
    for (const std::string& step : steps)
        out += "/" + step;
    return ZPLaunch::utf8_text(out.empty() ? std::string("/") : out);
}

// Cuts first and decodes last: "/db;type=db/src/a%20b.c;label=V1" becomes "/src/a%20b.c;label=V1",
// then "/src/a%20b.c", then "/src/a b.c". An encoded ";" therefore stays in the name.
ZubDescStr ZPFSCliSccUrl::normalize_path(const ZubDescStr& uri_path)
{
    std::string bytes = ZPLaunch::utf8_bytes(uri_path);
    static const std::string marker = ";type=db";
    const std::size_t found = bytes.find(marker);
    if (found != std::string::npos)
    {
        const std::size_t after = found + marker.size();
        // The marker counts only as the end of a step; in ";type=dbx" it is left alone. When
        // nothing follows it, the text becomes empty and turns into "/" below.
        if (after == bytes.size() || bytes[after] == '/')
            bytes.erase(0, after);
    }
    if (bytes.empty() || bytes[0] != '/')
        bytes.insert(bytes.begin(), '/');
    // Only the last step loses its parameters, so a ";" in a folder name further up is kept. The
    // "/" ensured above means that rfind finds one.
    const std::size_t last = bytes.rfind('/');
    const std::size_t parameters = bytes.find(';', last);
    if (parameters != std::string::npos)
        bytes.erase(parameters);
    // Canonical form is made after decoding, so an encoded "%2E%2E" is resolved as a step up as
    // well.
    return canonical_path(fnCliSccKeepControlsEscaped(NQUri::unescape(ZPLaunch::utf8_text(bytes))));
}

bool ZPFSCliSccUrl::ignores_case() const
{
    return m_site && m_site->case_handling() == ZPFSCliSccFileSystem::case_ignored;
}

const ZPFSCliSccRemoteSiteOptions& ZPFSCliSccUrl::get_site_uri() const
{
    // Static, so the returned reference stays valid for a URL that has no site.
    static const ZPFSCliSccRemoteSiteOptions none;
    return m_site ? m_site->site_definition() : none;
}

NQUri ZPFSCliSccUrl::make_uri() const
{
    // Copies only the URI part of the options, so setting the path does not touch the shared site.
    NQUri uri = get_site_uri();
    uri.set_path(m_path);
    return uri;
}

ZubDescStr ZPFSCliSccUrl::get_url_text() const
{
    return make_uri().text_for_users(true);
}

ZubDescStr ZPFSCliSccUrl::get_identifying_path() const
{
    if (!ignores_case())
        return get_url_text();
    NQUri uri = make_uri();
    uri.set_path(lowered(m_path));
    return uri.text_for_users(true);
}

ZubDescStr ZPFSCliSccUrl::get_editable_path() const
{
    const ZPFSCliSccRemoteSiteOptions& options = get_site_uri();
    const IZPFSCliScc* family = fnFindCliSccFamilyForScheme(options.scheme());
    if (!family)
        return utf8("SCC definition not available any more");
    return family->make_editable_path(m_path, options);
}

int ZPFSCliSccUrl::modify_url(const ZPUrlPtr& other, ZPUrlPtr& out) const
{
    // A null `other` ends in the error below too, since the cast then gives null.
    const auto* scc = dynamic_cast<const ZPFSCliSccUrl*>(other.pointer());
    if (!scc || !scc->m_site || !m_site)
        return ZubError(1003, "URL not supported by this file system");
    const ZPFSCliSccRemoteSiteOptions& mine = m_site->site_definition();
    const ZPFSCliSccRemoteSiteOptions& theirs = scc->m_site->site_definition();
    // User information and version must match as well, because the new URL takes over this site
    // with its credentials and selectors. It keeps this URL's flags and takes only the path from
    // the other one.
    if (mine.is_equal(theirs, NQUri::site_mask | NQUri::has_user_info) && mine.same_version(theirs))
    {
        out = new ZPFSCliSccUrl(m_site, scc->m_path, SFlags(m_flags));
        return 0;
    }
    // Starting from a copy keeps this site's settings wherever the tool reads nothing from the
    // text. The result is installed on the other URL's site, so every URL sharing that site sees
    // the change.
    ZPFSCliSccRemoteSiteOptions options(mine);
    options.set_defaults_from_url(NQUri(scc->get_editable_path()));
    scc->m_site->set_site_definition(options);
    out = other;
    return 0;
}

ZubSmartPtr<IZPDCFileSystem> ZPFSCliSccUrl::get_file_system() const
{
    return ZubSmartPtr<IZPDCFileSystem>(m_site.pointer());
}

void ZPFSCliSccUrl::get_properties(ZubInterpretStack& stack, ZubScriptableObject& target) const
{
    if (!m_site)
        return;
    const ZPFSCliSccRemoteSiteOptions& d = m_site->site_definition();
    ZubVariant value;
    const auto text = [&](const char* name, const ZubDescStr& field)
    {
        // A text that cannot be converted is left out of the object; the other members are still
        // written.
        if (ZubInterpreter::set_utf8_string(field, value) == 0)
            fnPutScriptMember(stack, target, name, value);
    };
    const auto flag = [&](const char* name, bool field)
    {
        value.set_boolean(field);
        fnPutScriptMember(stack, target, name, value);
    };
    // The names down to "repository_path" are the ones read_site_settings reads, so a renamed
    // member has to change in both places.
    text("branch", d.branch);
    flag("compress", d.compress);
    text("database", d.database);
    flag("encrypt", d.encrypt);
    text("label", d.label);
    value.set_integer(d.max_connections);
    fnPutScriptMember(stack, target, "max_connections", value);
    text("recursive_only_for", d.recursive_only_for);
    flag("restrict_recursive", d.restrict_recursive);
    text("revision", d.revision);
    flag("try_recursive", d.try_recursive);
    text("repository_path", m_path);
    fnPutUriComponents(stack, d, target);
    // Written after the URI components, so that "path" ends up as this URL's own path and not one
    // belonging to the site's URI.
    text("path", make_uri().path());
}

bool ZPFSCliSccUrl::compare_values(const IZPDCVFSUrl& other) const
{
    const auto* scc = dynamic_cast<const ZPFSCliSccUrl*>(&other);
    // Sites are compared by object, not by content: two URLs parsed from the same text have
    // separate sites and are not equal.
    return scc && scc->m_site.pointer() == m_site.pointer()
           && scc->m_path.compare(m_path, ignores_case() ? 1 : 0) == 0;
}

bool ZPFSCliSccUrl::contains(const IZPDCVFSUrl& other, bool or_equal) const
{
    const auto* scc = dynamic_cast<const ZPFSCliSccUrl*>(&other);
    if (!scc || !m_site || !scc->m_site)
        return false;
    // Looser than compare_values: separate site objects will do when their scheme, server and port
    // agree.
    if (!get_site_uri().is_equal(scc->get_site_uri(), NQUri::site_mask))
        return false;
    const int mode = ignores_case() ? 1 : 0;
    const std::string mine = ZPLaunch::utf8_bytes(m_path);
    const std::string theirs = ZPLaunch::utf8_bytes(scc->m_path);
    std::uint64_t common = 0;
    std::uint64_t their_common = 0;
    // The root is handled apart: a path beginning with "/" shares one byte with it, which is the
    // whole size of "/".
    if (mine == "/")
        common = their_common = theirs.rfind('/', 0) == 0 ? 1 : 0;
    else
        common = CZUBFileName(ZPLaunch::utf8_text(mine)).CommonPart(ZPLaunch::utf8_text(theirs), mode, &their_common);
    // This path must be matched to its end. The matched length is kept separately for each path,
    // and the other one must go on beyond its own unless equality is allowed: "/a" contains
    // "/a/b", but itself only with or_equal.
    if (common != mine.size())
        return false;
    return or_equal || theirs.size() > their_common;
}

unsigned ZPFSCliSccUrl::hash() const
{
    const unsigned site = m_site ? get_site_uri().hash(NQUri::site_mask) : 0;
    // Folds case unless the site is known to compare exactly. Folding needlessly only costs
    // collisions, while not folding would give equal URLs different hashes.
    const bool exact = m_site && m_site->case_handling() == ZPFSCliSccFileSystem::case_exact;
    return site ^ (exact ? m_path.hash() : lowered(m_path).hash());
}

ZPUrlPtr ZPFSCliSccUrl::clone() const
{
    return ZPUrlPtr(new ZPFSCliSccUrl(*this));
}

int ZPFSCliSccUrl::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                               int mode) const
{
    Element e = nullptr;
    int code = zp_save_site_url_element(*this, serializer, parent, name, mode, m_path, e);
    // Codes from 1000 up are failures. Lower ones count as success and are returned as 0 at the
    // end.
    if (code >= 1000)
        return code;
    code = get_site_uri().save_to_xml(serializer, utf8("site_definition"), e, mode);
    return code >= 1000 ? code : 0;
}

int ZPFSCliSccUrl::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent)
{
    Element e = nullptr;
    ZubDescStr path;
    int code = zp_load_site_url_element(*this, serializer, parent, name, path, e);
    if (code >= 1000)
        return code;
    // Options and path are read into locals, so a failure up to here leaves m_site and m_path as
    // they were.
    ZPFSCliSccRemoteSiteOptions options;
    options.reset();
    if ((code = options.load_from_xml(serializer, utf8("site_definition"), e)) >= 1000)
        return code;
    // The stored path is made canonical again, since the other methods rely on that form whatever
    // the XML holds.
    m_path = canonical_path(path);
    m_site = ZPFSCliSccFileSystemPlugin::get_instance()->create_site();
    m_site->set_site_definition(options);
    return 0;
}
