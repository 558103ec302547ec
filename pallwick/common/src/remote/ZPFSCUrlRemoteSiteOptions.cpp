// The shared remote-site options: groups, comparison, XML form, configuration lookup and the
// proxy choice.
#include "pallwick/common/src/remote/ZPFSCUrlRemoteSiteOptions.h"

#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZPFSCUrlRemoteSiteOptions, IZPConfigurationObject);

using ZPXmlItem::chain;
using ZPXmlItem::utf8;

ZubDescStr ZPFSCUrlRemoteSiteOptions::configuration_key()
{
    return ZubDescStr("curl", ZUB_STR_END, ZubEnc::us_ascii);
}

ZPFSCUrlRemoteSiteOptions::ZPFSCUrlRemoteSiteOptions(const ZPFSCUrlRemoteSiteOptions& other)
    : ZPCounted<IZPConfigurationObject>()
{
    *this = other;
}

ZPFSCUrlRemoteSiteOptions&
ZPFSCUrlRemoteSiteOptions::operator=(const ZPFSCUrlRemoteSiteOptions& other)
{
    operator=(static_cast<const IZPConfigurationObject&>(other));
    return *this;
}

IZPConfigurationObject& ZPFSCUrlRemoteSiteOptions::operator=(const IZPConfigurationObject& object)
{
    const ZPFSCUrlRemoteSiteOptions& other = of_class<ZPFSCUrlRemoteSiteOptions>(object);
    if (&other == this)
        return *this;
    copy_transfer_settings_from(other);
    copy_firewall_settings_from(other);
    copy_ssh_settings_from(other);
    return IZPConfigurationObject::operator=(object);
}

bool ZPFSCUrlRemoteSiteOptions::operator==(const IZPConfigurationObject& object) const
{
    const ZPFSCUrlRemoteSiteOptions& other = of_class<ZPFSCUrlRemoteSiteOptions>(object);
    return anonymous_email.compare(other.anonymous_email) == 0 &&
           automatic_reconnection_after == other.automatic_reconnection_after &&
           max_reconnection_count == other.max_reconnection_count &&
           log_actions == other.log_actions && log_cmds == other.log_cmds &&
           ftp_passive == other.ftp_passive && http_tunnel == other.http_tunnel &&
           use_proxy == other.use_proxy && use_no_proxy_mask == other.use_no_proxy_mask &&
           http_proxy == other.http_proxy && ftp_firewall == other.ftp_firewall &&
           no_proxy_mask.compare(other.no_proxy_mask) == 0 &&
           ssh_known_hosts_path.compare(other.ssh_known_hosts_path) == 0 &&
           ssh_private_key_path.compare(other.ssh_private_key_path) == 0;
}

void ZPFSCUrlRemoteSiteOptions::copy_transfer_settings_from(const ZPFSCUrlRemoteSiteOptions& other)
{
    anonymous_email = other.anonymous_email;
    automatic_reconnection_after = other.automatic_reconnection_after;
    max_reconnection_count = other.max_reconnection_count;
    log_actions = other.log_actions;
    log_cmds = other.log_cmds;
}

void ZPFSCUrlRemoteSiteOptions::copy_firewall_settings_from(const ZPFSCUrlRemoteSiteOptions& other)
{
    ftp_passive = other.ftp_passive;
    use_proxy = other.use_proxy;
    use_no_proxy_mask = other.use_no_proxy_mask;
    no_proxy_mask = other.no_proxy_mask;
    http_tunnel = other.http_tunnel;
    http_proxy = other.http_proxy;
    ftp_firewall = other.ftp_firewall;
    m_no_proxy_masks.Clear();
}

void ZPFSCUrlRemoteSiteOptions::copy_ssh_settings_from(const ZPFSCUrlRemoteSiteOptions& other)
{
    ssh_known_hosts_path = other.ssh_known_hosts_path;
    ssh_private_key_path = other.ssh_private_key_path;
}

bool ZPFSCUrlRemoteSiteOptions::firewall_settings_differ(const ZPFSCUrlRemoteSiteOptions& held,
                                                         const ZPFSCUrlRemoteSiteOptions& other)
{
    if (held.use_proxy != other.use_proxy)
        return true;
    if (!held.use_proxy)
        return false;
    return held.use_no_proxy_mask != other.use_no_proxy_mask ||
           held.no_proxy_mask.compare(other.no_proxy_mask) != 0 ||
           held.http_tunnel != other.http_tunnel || !(held.http_proxy == other.http_proxy) ||
           !(held.ftp_firewall == other.ftp_firewall);
}

int ZPFSCUrlRemoteSiteOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                           int mode) const
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            const ZubDescStr empty;
            const auto text = [&](const char* key, const ZubDescStr& value, const ZubDescStr* def)
            {
                return [&s, e, key, &value, def, mode]
                { return s.WriteString(e, utf8(key), value, mode, def); };
            };
            const auto number = [&](const char* key, std::int32_t value)
            { return [&s, e, key, value, mode] { return s.WriteInt(e, utf8(key), value, mode); }; };
            const auto flag = [&](const char* key, bool value) {
                return [&s, e, key, value, mode] { return s.WriteBool(e, utf8(key), value, mode); };
            };
            return chain(
                text("anonymous_email", anonymous_email, nullptr),
                number("automatic_reconnection_after", automatic_reconnection_after),
                number("max_reconnection_count", max_reconnection_count),
                flag("log_actions", log_actions), flag("log_cmds", log_cmds),
                flag("ftp_passive", ftp_passive), flag("http_tunnel", http_tunnel),
                flag("use_proxy", use_proxy), flag("use_no_proxy_mask", use_no_proxy_mask),
                text("no_proxy_mask", no_proxy_mask, nullptr),
                [&] { return http_proxy.save_to_xml(s, utf8("http_proxy"), e, mode); },
                text("ssh_private_key_path", ssh_private_key_path, &empty),
                text("ssh_known_hosts_path", ssh_known_hosts_path, &empty));
        });
}

int ZPFSCUrlRemoteSiteOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                             Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            const ZubDescStr empty;
            const auto text = [&](const char* key, ZubDescStr& field, const ZubDescStr* def) {
                return [&s, e, key, &field, def] { return s.ReadString(e, utf8(key), field, def); };
            };
            const auto number = [&](const char* key, std::int32_t& field)
            { return [&s, e, key, &field] { return s.ReadInt(e, utf8(key), field); }; };
            const auto flag = [&](const char* key, bool& field)
            { return [&s, e, key, &field] { return s.ReadBool(e, utf8(key), field); }; };
            const int code = chain(
                text("anonymous_email", anonymous_email, nullptr),
                number("automatic_reconnection_after", automatic_reconnection_after),
                number("max_reconnection_count", max_reconnection_count),
                flag("log_actions", log_actions), flag("log_cmds", log_cmds),
                flag("ftp_passive", ftp_passive), flag("http_tunnel", http_tunnel),
                flag("use_proxy", use_proxy), flag("use_no_proxy_mask", use_no_proxy_mask),
                text("no_proxy_mask", no_proxy_mask, nullptr),
                [&] { return http_proxy.load_from_xml(s, utf8("http_proxy"), e); },
                text("ssh_private_key_path", ssh_private_key_path, &empty),
                text("ssh_known_hosts_path", ssh_known_hosts_path, &empty));
            // The mask text may have changed.
            m_no_proxy_masks.Clear();
            return code;
        });
}

namespace
{
// Made once, only read, destroyed at exit.
const ZPFSCUrlRemoteSiteOptions::Ptr& shared_default_options()
{
    static const ZPFSCUrlRemoteSiteOptions::Ptr options(new ZPFSCUrlRemoteSiteOptions());
    return options;
}

// The stored object as remote options: null for another class, `absent` set when the key
// holds nothing.
ZPFSCUrlRemoteSiteOptions::Ptr stored_options(ZPConfig& configuration, bool& absent)
{
    const ZPConfig::ObjectPtr stored =
        configuration.get_member(ZPFSCUrlRemoteSiteOptions::configuration_key(), true);
    absent = !stored;
    return ZPFSCUrlRemoteSiteOptions::Ptr(
        dynamic_cast<ZPFSCUrlRemoteSiteOptions*>(stored.pointer()));
}
} // namespace

ZPFSCUrlRemoteSiteOptions::Ptr ZPFSCUrlRemoteSiteOptions::get_from_config(ZPConfig& configuration)
{
    bool absent = false;
    Ptr options = stored_options(configuration, absent);
    return absent ? shared_default_options() : options;
}

ZPFSCUrlRemoteSiteOptions::Ptr
ZPFSCUrlRemoteSiteOptions::get_or_create_in_config(ZPConfig& configuration)
{
    bool absent = false;
    Ptr options = stored_options(configuration, absent);
    if (!absent)
        return options;
    options = new ZPFSCUrlRemoteSiteOptions();
    configuration.set_member(configuration_key(), options.pointer(), ZubGuid());
    return options;
}

bool ZPFSCUrlRemoteSiteOptions::choose_proxy(const SRemoteSiteDefinition& site, NQUri*& proxy)
{
    proxy = nullptr;
    if (!use_proxy)
        return false;
    const bool http_site = site.protocol == ezpcurl_http || site.protocol == ezpcurl_http_alike;
    NQUri* chosen = nullptr;
    if ((http_site || http_tunnel) && http_proxy.HasServer())
    {
        http_proxy.set_scheme(ZubDescStr("http", ZUB_STR_END, ZubEnc::us_ascii));
        chosen = &http_proxy;
    }
    else if (!http_site && site.protocol == ezpcurl_ftp && !http_tunnel && ftp_firewall.HasServer())
    {
        ftp_firewall.set_scheme(ZubDescStr("ftp", ZUB_STR_END, ZubEnc::us_ascii));
        chosen = &ftp_firewall;
    }
    if (chosen && bypasses_proxy(site.server()))
        chosen = nullptr;
    proxy = chosen;
    return chosen != nullptr;
}

bool ZPFSCUrlRemoteSiteOptions::bypasses_proxy(const ZubDescStr& server)
{
    if (!use_no_proxy_mask || no_proxy_mask.is_empty())
        return false;
    if (m_no_proxy_masks.IsEmpty(CZUBFileMasks::EFiles) &&
        m_no_proxy_masks.IsEmpty(CZUBFileMasks::EFolders))
        m_no_proxy_masks.AddMasks(no_proxy_mask, true);
    // Only a matching mask sends a server around the proxy (an empty file group, say of
    // folder masks alone, would accept every name).
    if (m_no_proxy_masks.IsEmpty(CZUBFileMasks::EFiles))
        return false;
    try
    {
        return m_no_proxy_masks.Accepts(CZUBFileMasks::EFiles, server);
    }
    catch (const ZubError&)
    {
        // A mask that does not compile matches no server.
        return false;
    }
}
