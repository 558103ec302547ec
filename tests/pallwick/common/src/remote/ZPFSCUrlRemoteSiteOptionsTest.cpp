// The shared remote-site options: defaults, comparison and the firewall test, the XML form
// (the proxy's password protected, the firewall never stored), the configuration lookups,
// and the proxy choice with the no-proxy masks.
#include "pallwick/common/src/remote/ZPFSCUrlRemoteSiteOptions.h"

#include "pallwick/common/src/config/ZPConfig.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
using Options = ZPFSCUrlRemoteSiteOptions;

SRemoteSiteDefinition site(const char* uri)
{
    return SRemoteSiteDefinition(NQUri(u8(uri)));
}

// Which proxy the options choose for the site: "none", or the proxy's scheme and server.
std::string chosen(Options& options, const SRemoteSiteDefinition& site)
{
    NQUri* proxy = reinterpret_cast<NQUri*>(1);
    const bool found = options.choose_proxy(site, proxy);
    EXPECT_EQ(found, proxy != nullptr);
    if (!proxy)
        return "none";
    EXPECT_TRUE(proxy == &options.http_proxy || proxy == &options.ftp_firewall);
    return str(proxy->scheme()) + " " + str(proxy->server());
}
} // namespace

TEST(ZPFSCUrlRemoteSiteOptions, DefaultsComparisonAndGroups)
{
    Options options;
    EXPECT_TRUE(options.anonymous_email.is_empty());
    EXPECT_EQ(10, options.automatic_reconnection_after);
    EXPECT_EQ(20, options.max_reconnection_count);
    EXPECT_FALSE(options.log_actions || options.log_cmds || options.use_proxy ||
                 options.use_no_proxy_mask);
    EXPECT_TRUE(options.ftp_passive && options.http_tunnel);
    EXPECT_EQ(0u, options.http_proxy.present());
    EXPECT_EQ(0, options.get_ref_count());

    Options other;
    EXPECT_TRUE(options == other);
    other.http_proxy.set_server(u8("proxy"));
    options.http_proxy.set_server(u8("proxy"));
    other.http_proxy.save_password = false;
    EXPECT_TRUE(options == other);
    other.ftp_firewall.set_server(u8("fw"));
    EXPECT_FALSE(options == other);

    // With the proxies off on both sides nothing of the firewall group counts.
    EXPECT_FALSE(Options::firewall_settings_differ(options, other));
    options.use_proxy = other.use_proxy = true;
    EXPECT_TRUE(Options::firewall_settings_differ(options, other));
    options.ftp_firewall = other.ftp_firewall;
    EXPECT_FALSE(Options::firewall_settings_differ(options, other));
    other.ftp_passive = false;
    EXPECT_FALSE(Options::firewall_settings_differ(options, other));
    other.use_proxy = false;
    EXPECT_TRUE(Options::firewall_settings_differ(options, other));

    // Assignment and copying take the three groups, with the proxies' flags.
    other.anonymous_email = u8("me@example.org");
    other.ssh_known_hosts_path = u8("/k");
    other.log_cmds = true;
    Options copy(other);
    EXPECT_TRUE(copy == other);
    EXPECT_FALSE(copy.http_proxy.save_password);
    EXPECT_EQ(0, copy.get_ref_count());
    options = other;
    EXPECT_TRUE(options == other);
    Options only_ssh;
    only_ssh.copy_ssh_settings_from(other);
    EXPECT_EQ("/k", str(only_ssh.ssh_known_hosts_path));
    EXPECT_TRUE(only_ssh.anonymous_email.is_empty());
}

TEST(ZPFSCUrlRemoteSiteOptions, XmlForm)
{
    Options options;
    options.anonymous_email = u8("guest@example.org");
    options.automatic_reconnection_after = -11;
    options.use_proxy = true;
    options.no_proxy_mask = u8("*.lan");
    options.http_proxy = NQUri(u8("http://pu:ppw@proxy:3128"));
    options.ftp_firewall = NQUri(u8("ftp://fw:21"));
    options.ssh_known_hosts_path = u8("/home/u/.ssh/known_hosts");
    std::string dump = saved_object(options, 0);
    const std::size_t at = dump.find("password=") + 9;
    ASSERT_NE(std::string::npos, at - 9);
    EXPECT_EQ(std::string::npos, dump.find("ppw"));
    dump.replace(at, dump.find(' ', at) - at, "*");
    EXPECT_EQ("r anonymous_email=guest@example.org automatic_reconnection_after=-11 "
              "max_reconnection_count=20 log_actions=no log_cmds=no ftp_passive=yes "
              "http_tunnel=yes use_proxy=yes use_no_proxy_mask=no no_proxy_mask=*.lan "
              "ssh_known_hosts_path=/home/u/.ssh/known_hosts\n"
              "  http_proxy scheme=http username=pu password=* server=proxy port=3128",
              dump);
    EXPECT_NE(std::string::npos, saved_object(options, 1).find("ssh_private_key_path= "));
    EXPECT_EQ(std::string::npos, saved_object(options, 1).find("password"));

    XmlSerializer xml;
    ASSERT_EQ(0, options.save_to_xml(xml, u8("r"), nullptr, 0));
    EXPECT_TRUE(xml.HoldsSecret());
    Options back;
    ASSERT_EQ(0, loaded_object(back, str(xml.GetXML())));
    EXPECT_FALSE(back == options);
    EXPECT_EQ("ppw", str(back.http_proxy.password()));
    EXPECT_EQ(0u, back.ftp_firewall.present());
    back.ftp_firewall = options.ftp_firewall;
    EXPECT_TRUE(back == options);
}

TEST(ZPFSCUrlRemoteSiteOptions, XmlReadingStopsAtTheFirstAbsentKey)
{
    Options options;
    options.log_cmds = true;
    options.http_tunnel = false;
    EXPECT_EQ(1116, loaded_object(options, "<r anonymous_email=\"a@b\" automatic_reconnection_after=\"3\" "
                                  "max_reconnection_count=\"4\" log_cmds=\"no\" "
                                  "http_tunnel=\"yes\"/>"));
    EXPECT_EQ("a@b", str(options.anonymous_email));
    EXPECT_EQ(3, options.automatic_reconnection_after);
    EXPECT_EQ(4, options.max_reconnection_count);
    EXPECT_TRUE(options.log_cmds);
    EXPECT_FALSE(options.http_tunnel);

    const std::string full = "anonymous_email=\"\" automatic_reconnection_after=\"1\" "
                             "max_reconnection_count=\"2\" log_actions=\"no\" log_cmds=\"no\" "
                             "ftp_passive=\"no\" http_tunnel=\"no\" use_proxy=\"no\" "
                             "use_no_proxy_mask=\"no\" no_proxy_mask=\"\"";
    Options fresh;
    EXPECT_EQ(1116, loaded_object(fresh, "<r " + full + "/>"));
    EXPECT_FALSE(fresh.ftp_passive);
    ASSERT_EQ(0, loaded_object(fresh, "<r " + full + "><http_proxy/></r>"));
    EXPECT_TRUE(fresh.ssh_known_hosts_path.is_empty());
    EXPECT_EQ(1090, loaded_object(fresh, "<r anonymous_email=\"\" automatic_reconnection_after=\"x\"/>"));
    EXPECT_EQ(1090, loaded_object(fresh, "<r anonymous_email=\"\" automatic_reconnection_after=\"1\" "
                                "max_reconnection_count=\"2\" log_actions=\"true\"/>"));
}

TEST(ZPFSCUrlRemoteSiteOptions, ConfigurationLookups)
{
    ZubSmartPtr<ZPConfig> configuration(new ZPConfig);
    const Options::Ptr shared = Options::get_from_config(*configuration);
    ASSERT_TRUE(shared);
    EXPECT_TRUE(*shared == Options());
    EXPECT_EQ(shared.pointer(), Options::get_from_config(*configuration).pointer());

    const Options::Ptr created = Options::get_or_create_in_config(*configuration);
    ASSERT_TRUE(created);
    EXPECT_NE(shared.pointer(), created.pointer());
    EXPECT_EQ(created.pointer(), Options::get_or_create_in_config(*configuration).pointer());
    EXPECT_EQ(created.pointer(), Options::get_from_config(*configuration).pointer());
    EXPECT_TRUE(configuration->get_guid(u8("curl")) == ZubGuid());

    // Saved with its class, created back by it.
    created->anonymous_email = u8("x@y");
    XmlSerializer xml;
    ASSERT_EQ(0, configuration->save_to_xml(xml, u8("config"), nullptr, 0));
    EXPECT_NE(std::string::npos, str(xml.GetXML()).find("ZPFSCUrlRemoteSiteOptions"));
    ZubSmartPtr<ZPConfig> reread(new ZPConfig);
    ASSERT_EQ(0, reread->load_from_xml(xml, u8("config"), nullptr));
    const Options::Ptr loaded = Options::get_from_config(*reread);
    ASSERT_TRUE(loaded);
    EXPECT_EQ("x@y", str(loaded->anonymous_email));

    ZubSmartPtr<ZPConfig> foreign(new ZPConfig);
    foreign->set_member(u8("curl"), new ZPConfig);
    EXPECT_FALSE(Options::get_from_config(*foreign));
    EXPECT_FALSE(Options::get_or_create_in_config(*foreign));
}

TEST(ZPFSCUrlRemoteSiteOptions, ChooseProxy)
{
    Options options;
    options.http_proxy.set_server(u8("hp"));
    options.ftp_firewall.set_server(u8("fw"));
    const SRemoteSiteDefinition http = site("http://www.example.org/");
    const SRemoteSiteDefinition ftp = site("ftp://files.example.org/");
    const SRemoteSiteDefinition sftp = site("sftp://build.lan/");
    SRemoteSiteDefinition alike = site("http://www.example.org/");
    alike.protocol = ezpcurl_http_alike;

    EXPECT_EQ("none", chosen(options, http));
    options.use_proxy = true;
    const struct
    {
        bool tunnel;
        bool http_server;
        const SRemoteSiteDefinition& site;
        const char* proxy;
    } cases[] = {
        {false, true, http, "http hp"}, {false, true, alike, "http hp"},
        {false, false, http, "none"},   {false, false, alike, "none"},
        {true, true, ftp, "http hp"},   {true, false, ftp, "none"},
        {false, true, ftp, "ftp fw"},   {false, false, ftp, "ftp fw"},
        {true, true, sftp, "http hp"},  {false, true, sftp, "none"},
    };
    for (const auto& c : cases)
    {
        options.http_tunnel = c.tunnel;
        options.http_proxy.set_server(c.http_server ? u8("hp") : u8(""));
        options.http_proxy.set_scheme(u8(""));
        options.ftp_firewall.set_scheme(u8(""));
        EXPECT_EQ(c.proxy, chosen(options, c.site))
            << str(c.site.text(false)) << " tunnel " << c.tunnel << " server " << c.http_server;
    }

    // The no-proxy masks, compiled at first use and rebuilt after a firewall copy.
    options.http_tunnel = true;
    options.http_proxy.set_server(u8("hp"));
    options.no_proxy_mask = u8("*.lan;10.0.*");
    EXPECT_EQ("http hp", chosen(options, sftp));
    options.use_no_proxy_mask = true;
    EXPECT_EQ("none", chosen(options, sftp));
    EXPECT_EQ("none", chosen(options, site("ftp://10.0.3.4/")));
    EXPECT_EQ("http hp", chosen(options, site("ftp://10.1.3.4/")));
    Options changed(options);
    changed.no_proxy_mask = u8("*.example.org");
    options.copy_firewall_settings_from(changed);
    EXPECT_EQ("http hp", chosen(options, sftp));
    EXPECT_EQ("none", chosen(options, http));
    // Folder masks alone match no server name.
    changed.no_proxy_mask = u8("lan/");
    options.copy_firewall_settings_from(changed);
    EXPECT_EQ("http hp", chosen(options, sftp));
    EXPECT_FALSE(options.bypasses_proxy(u8("build.lan")));
}
