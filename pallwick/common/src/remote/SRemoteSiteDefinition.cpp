// Remote site definitions: defaults, addressing from a URI and the XML form.
#include "pallwick/common/src/remote/SRemoteSiteDefinition.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

#include <atomic>

using ZPXmlItem::chain;
using ZPXmlItem::utf8;

namespace
{
bool passive_by_default()
{
    return true;
}

std::atomic<SRemoteSiteDefinition::PassiveModeSource>& passive_mode_source()
{
    static std::atomic<SRemoteSiteDefinition::PassiveModeSource> source{&passive_by_default};
    return source;
}
} // namespace

void SRemoteSiteDefinition::set_passive_mode_source(PassiveModeSource source)
{
    passive_mode_source().store(source ? source : &passive_by_default);
}

SRemoteSiteDefinition::SRemoteSiteDefinition()
{
    reset();
}

SRemoteSiteDefinition::SRemoteSiteDefinition(const NQUri& uri)
{
    reset();
    set_uri(uri);
}

void SRemoteSiteDefinition::reset()
{
    static_cast<NQUri&>(*this) = NQUri();
    passive_mode = passive_mode_source().load()();
    try_recursive = true;
    no_proxy = false;
    max_connections = 2;
    ssl_verify_peer = true;
    ssl_verify_host = true;
    explicit_auth = false;
    ssh_verify_server_pubkey_md5 = true;
    ssh_server_pubkey_md5 = ZubDescStr();
    authentication_kind = ezpcurl_auth_password;
    private_key_file_path = ZubDescStr();
    private_key_passphrase = ZubDescStr();
}

void SRemoteSiteDefinition::set_uri(NQUri uri)
{
    uri.clear_path_query_fragment();
    // Re-addressing a site keeps its credentials.
    if (!uri.HasUserInfo())
        uri.set_user_info(user(), password());
    static_cast<NQUri&>(*this) = uri;
    SSchemeDescription row;
    if (fnGetSchemeDescriptionByScheme(scheme(), row).code() == 0)
    {
        protocol = row.protocol;
        security = row.security;
    }
    if (authentication_kind != ezpcurl_auth_password)
        return;
    const bool has_user = !user().is_empty();
    if (has_user && has_password())
        return;
    if (protocol == ezpcurl_sftp)
        authentication_kind = ezpcurl_auth_agent;
    else
        authentication_kind = has_user ? ezpcurl_auth_password : ezpcurl_auth_anonymous;
}

int SRemoteSiteDefinition::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                       int mode) const
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            const bool off = false;
            const ZubDescStr empty;
            const auto flag = [&](const char* key, bool value) {
                return [&s, e, key, value, mode] { return s.WriteBool(e, utf8(key), value, mode); };
            };
            return chain(
                [&] { return NQUri::save_to_xml(s, utf8("uri"), e, mode); },
                [&] { return s.WriteInt(e, utf8("protocol"), protocol, mode); },
                [&] { return s.WriteInt(e, utf8("security"), security, mode); },
                flag("passive_mode", passive_mode),
                [&] { return s.WriteInt(e, utf8("max_connections"), max_connections, mode); },
                [&]
                {
                    return s.WriteString(e, utf8("authentication_kind"),
                                         fnZPCUrlAuthenticationKind_to_name(authentication_kind),
                                         mode);
                },
                flag("try_recursive", try_recursive), flag("no_proxy", no_proxy),
                flag("ssl_verify_host", ssl_verify_host), flag("ssl_verify_peer", ssl_verify_peer),
                flag("explicit_auth", explicit_auth),
                [&]
                {
                    return s.WriteBool(e, utf8("ssh_verify_server_pubkey_md5"),
                                       ssh_verify_server_pubkey_md5, mode, &off);
                },
                [&] {
                    return s.WriteString(e, utf8("ssh_server_pubkey_md5"), ssh_server_pubkey_md5,
                                         mode, &empty);
                },
                [&] {
                    return s.WriteString(e, utf8("private_key_file_path"), private_key_file_path,
                                         mode, &empty);
                });
        });
}

int SRemoteSiteDefinition::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            std::int32_t protocol_value = protocol;
            int kind = authentication_kind;
            const bool yes = true;
            const bool no = false;
            const ZubDescStr empty;
            const auto flag = [&](const char* key, bool& field, const bool& absent) {
                return [&s, e, key, &field, &absent]
                { return s.ReadBool(e, utf8(key), field, &absent); };
            };
            return chain([&] { return NQUri::load_from_xml(s, utf8("uri"), e); },
                         [&]
                         {
                             const int code = s.ReadInt(e, utf8("protocol"), protocol_value);
                             if (code < 1000)
                                 protocol = EZPCUrlScheme(protocol_value);
                             return code;
                         },
                         [&] { return s.ReadInt(e, utf8("security"), security); },
                         [&] { return s.ReadBool(e, utf8("passive_mode"), passive_mode); },
                         [&] { return s.ReadInt(e, utf8("max_connections"), max_connections); },
                         [&]
                         {
                             int code = s.ReadEnum(e, utf8("authentication_kind"), kind, nullptr,
                                                   fnZPCUrlAuthenticationKind_parse);
                             if (code == 1116)
                             {
                                 // The older form: a boolean that is then mandatory.
                                 ZubError::clear_thread_description();
                                 bool anonymous = false;
                                 code = s.ReadBool(e, utf8("anonymous_connection"), anonymous);
                                 if (code < 1000)
                                     kind =
                                         anonymous ? ezpcurl_auth_anonymous : ezpcurl_auth_password;
                             }
                             if (code < 1000)
                                 authentication_kind = EZPCUrlAuthenticationKind(kind);
                             return code;
                         },
                         flag("try_recursive", try_recursive, yes), flag("no_proxy", no_proxy, no),
                         flag("ssl_verify_host", ssl_verify_host, yes),
                         flag("ssl_verify_peer", ssl_verify_peer, yes),
                         flag("explicit_auth", explicit_auth, no),
                         flag("ssh_verify_server_pubkey_md5", ssh_verify_server_pubkey_md5, no),
                         [&] {
                             return s.ReadString(e, utf8("ssh_server_pubkey_md5"),
                                                 ssh_server_pubkey_md5, &empty);
                         },
                         [&] {
                             return s.ReadString(e, utf8("private_key_file_path"),
                                                 private_key_file_path, &empty);
                         });
        });
}
