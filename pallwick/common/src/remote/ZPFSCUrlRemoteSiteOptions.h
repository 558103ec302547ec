// ZPFSCUrlRemoteSiteOptions: the options every remote site shares (anonymous e-mail,
// automatic reconnection, logging, passive FTP, proxies, SSH key files), stored in the
// configuration under "curl", and the choice of a site's proxy.
#pragma once

#include "Zub/zublib/core/CZUBFileMasks.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/remote/NQUri.h"
#include "pallwick/common/src/remote/SRemoteSiteDefinition.h"

class ZPConfig;

// Threads: not locked. `choose_proxy` and `bypasses_proxy` write into the object (the
// proxy's scheme, the compiled masks): a thread that needs options another thread uses works
// on a copy. The reference count is atomic.
class ZPFSCUrlRemoteSiteOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    using Ptr = ZubSmartPtr<ZPFSCUrlRemoteSiteOptions>;

    // The configuration key of the remote-site options.
    static ZubDescStr configuration_key();

    // Transfer group.
    // The password given for anonymous logins.
    ZubDescStr anonymous_email;
    // Seconds before a lost connection is tried again; a negative value switches automatic
    // reconnection off and keeps the delay as its complement (-value - 1).
    std::int32_t automatic_reconnection_after = 10;
    std::int32_t max_reconnection_count = 20;
    bool log_actions = false;
    bool log_cmds = false;
    // Firewall group.
    // Passive FTP; also the passive mode new site definitions start with.
    bool ftp_passive = true;
    // Every protocol goes through the HTTP proxy.
    bool http_tunnel = true;
    bool use_proxy = false;
    bool use_no_proxy_mask = false;
    NQUri http_proxy;
    // Edited, copied and compared with the firewall group, never stored.
    NQUri ftp_firewall;
    // Server names that go around the proxies: masks separated by ";" or line breaks.
    ZubDescStr no_proxy_mask;
    // SSH group.
    ZubDescStr ssh_private_key_path;
    ZubDescStr ssh_known_hosts_path;

    ZPFSCUrlRemoteSiteOptions() = default;
    ZPFSCUrlRemoteSiteOptions(const ZPFSCUrlRemoteSiteOptions& other);
    ZPFSCUrlRemoteSiteOptions& operator=(const ZPFSCUrlRemoteSiteOptions& other);

    // The three groups copied in turn. ZubError 1029 for another class.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // Every stored and firewall field equal (texts exactly, the proxies as wxURI compares
    // them, so their `save_password` does not count). ZubError 1029 for another class.
    bool operator==(const IZPConfigurationObject& other) const override;

    void copy_transfer_settings_from(const ZPFSCUrlRemoteSiteOptions& other);
    // Also empties the compiled no-proxy masks, rebuilt from the new text at the next use.
    void copy_firewall_settings_from(const ZPFSCUrlRemoteSiteOptions& other);
    void copy_ssh_settings_from(const ZPFSCUrlRemoteSiteOptions& other);
    // Whether taking `other` changes the way connections go out: `use_proxy` differs, or it
    // is on in both and a proxy setting differs (`ftp_passive` aside).
    static bool firewall_settings_differ(const ZPFSCUrlRemoteSiteOptions& held,
                                         const ZPFSCUrlRemoteSiteOptions& other);

    // The attributes "anonymous_email", "automatic_reconnection_after",
    // "max_reconnection_count", "log_actions", "log_cmds", "ftp_passive", "http_tunnel",
    // "use_proxy", "use_no_proxy_mask", "no_proxy_mask", the child "http_proxy", then
    // "ssh_private_key_path" and "ssh_known_hosts_path" (left out when empty in mode 0).
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // The same order; all but the SSH paths mandatory: the first absent one stops it with
    // 1116, the fields before it read, the others as they were; 1090 for a bad boolean or
    // integer.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // The options stored under "curl"; the one shared default object (only read) when the
    // key holds nothing; null when it holds another class.
    static Ptr get_from_config(ZPConfig& configuration);
    // The same, but an empty key first gets new default options (null GUID).
    static Ptr get_or_create_in_config(ZPConfig& configuration);

    // The proxy a connection to the site goes through, or null (then false). Sets the chosen
    // proxy's scheme ("http" or "ftp"); `proxy` points into this object.
    bool choose_proxy(const SRemoteSiteDefinition& site, NQUri*& proxy);
    // Whether the server name matches the no-proxy masks (when they are in use).
    bool bypasses_proxy(const ZubDescStr& server);

private:
    // `no_proxy_mask` as include masks, built at first use.
    CZUBFileMasks m_no_proxy_masks{3, true};

    wxDECLARE_DYNAMIC_CLASS(ZPFSCUrlRemoteSiteOptions);
};
