// Remote site definitions and the fixed tables: the scheme lookups and choice lines, the
// authentication kinds by name (also from a script), addressing from a URI, and the XML form
// with its older and optional attributes.
#include "pallwick/common/src/remote/SRemoteSiteDefinition.h"

#include "tests/pallwick/common/src/config/ConfigScriptHost.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// A site element with the mandatory parts and `rest` as further attributes.
std::string site_xml(const std::string& rest)
{
    return "<r protocol=\"3\" security=\"0\" passive_mode=\"no\" max_connections=\"4\" " + rest +
           "><uri scheme=\"sftp\" server=\"h\"/></r>";
}

// A record whose "kind" member is an authentication kind, for scripts.
class ZPKindRecord : public ZPCounted<IZPConfigurationObject>
{
public:
    EZPCUrlAuthenticationKind kind = ezpcurl_auth_password;

    int save_to_xml(XmlSerializer&, const ZubDescStr&, Element, int) const override { return 0; }
    int load_from_xml(XmlSerializer&, const ZubDescStr&, Element) override { return 0; }
    bool operator==(const IZPConfigurationObject& other) const override
    {
        return kind == of_class<ZPKindRecord>(other).kind;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        kind = of_class<ZPKindRecord>(other).kind;
        return IZPConfigurationObject::operator=(other);
    }
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<ZPKindRecord*>(this); }
};

const ZubInterpreter::SNativeMemberDesc kind_record_members[] = {
    {zub_static_str("kind"), ZubInterpreter::native_offset(&ZPKindRecord::kind),
     &native_type_authentication_kind, false, false},
};
const ZubInterpreter::SNativeTypeDesc kind_record_description = {
    ZPConfigurationScript::native_type_configuration_object.setter,
    ZPConfigurationScript::native_type_configuration_object.getter,
    nullptr,
    kind_record_members,
    1,
    false};

const ZubInterpreter::SNativeTypeDesc* ZPKindRecord::get_native_type_description() const
{
    return &kind_record_description;
}
} // namespace

TEST(SRemoteSiteSchemes, LookupsAndChoiceLines)
{
    SSchemeDescription row;
    ASSERT_EQ(0, fnGetSchemeDescription(ezpcurl_http, 5, row, true).code());
    EXPECT_EQ("http", str(row.scheme));
    ASSERT_EQ(0, fnGetSchemeDescription(ezpcurl_http, 1, row, true).code());
    EXPECT_EQ("https", str(row.scheme));
    EXPECT_EQ(443, row.default_port);
    ASSERT_EQ(0, fnGetSchemeDescription(ezpcurl_ftp, 1, row, false).code());
    EXPECT_EQ("ftp", str(row.scheme));
    row.default_port = -1;
    EXPECT_EQ(1064, fnGetSchemeDescription(ezpcurl_http_alike, 0, row, true).code());
    EXPECT_EQ(1064, fnGetSchemeDescriptionByScheme(u8("FTP"), row).code());
    EXPECT_EQ(-1, row.default_port);
    ASSERT_EQ(0, fnGetSchemeDescriptionByScheme(u8("sftp"), row).code());
    EXPECT_EQ(ezpcurl_sftp, row.protocol);
    EXPECT_EQ(22, row.default_port);

    CZUBList<SControlWithItemLine> lines;
    fnGetSchemesChoiceLines(lines);
    std::string labels;
    std::uint32_t count = 0;
    const SSchemeDescription* rows = fnGetSchemeDescriptions(count);
    std::uint32_t i = 0;
    for (auto it = lines.Begin(); it != lines.End(); ++it, ++i)
    {
        labels += std::string(labels.empty() ? "" : "|") + it->text.utf8_string();
        EXPECT_EQ(&rows[i], it->client_data);
    }
    EXPECT_EQ(5u, count);
    EXPECT_EQ("FTP|FTP (over SSL)|HTTP|HTTPS|Secure FTP (SSH)", labels);
}

TEST(SRemoteSiteSchemes, AuthenticationKindsByName)
{
    EXPECT_EQ("anonymous", str(fnZPCUrlAuthenticationKind_to_name(7)));
    EXPECT_EQ("anonymous", str(fnZPCUrlAuthenticationKind_to_name(-1)));
    EXPECT_EQ("private-key", str(fnZPCUrlAuthenticationKind_to_name(2)));
    EXPECT_EQ("agent", str(fnZPCUrlAuthenticationKind_to_name(3)));
    EXPECT_EQ("password", str(fnZPCUrlAuthenticationKind_to_name(1)));
    EZPCUrlAuthenticationKind kind = ezpcurl_auth_agent;
    EXPECT_FALSE(fnZPCUrlAuthenticationKind_from_name(u8("Password"), kind));
    EXPECT_EQ(ezpcurl_auth_agent, kind);
    EXPECT_TRUE(fnZPCUrlAuthenticationKind_from_name(u8("anonymous"), kind));
    EXPECT_EQ(ezpcurl_auth_anonymous, kind);

    ConfigScriptHost host;
    ZubSmartPtr<ZPKindRecord> record(new ZPKindRecord);
    host.set("site", record.pointer());
    EXPECT_EQ("password\nprivate-key\nError: invalid value 'key'\nprivate-key\n",
              host.lines("out(site.kind);\n"
                         "site.kind = 'private-key'; out(site.kind);\n"
                         "out(tryit(function(){ site.kind = 'key'; }));\n"
                         "out(site.kind);\n"));
    EXPECT_EQ(ezpcurl_auth_private_key, record->kind);
}

TEST(SRemoteSiteDefinition, SetUriTakesAddressAndDecidesTheKind)
{
    SRemoteSiteDefinition site;
    EXPECT_EQ(ezpcurl_ftp, site.protocol);
    EXPECT_EQ(0, site.security);
    EXPECT_EQ(ezpcurl_auth_password, site.authentication_kind);
    EXPECT_TRUE(site.ssh_verify_server_pubkey_md5);
    EXPECT_TRUE(site.passive_mode);
    EXPECT_EQ(2, site.max_connections);

    const struct
    {
        const char* uri;
        EZPCUrlScheme protocol;
        std::int32_t security;
        EZPCUrlAuthenticationKind kind;
    } cases[] = {
        {"sftp://h:2200/p", ezpcurl_sftp, 0, ezpcurl_auth_agent},
        {"ftp://bob@h/", ezpcurl_ftp, 0, ezpcurl_auth_password},
        {"ftp://h/", ezpcurl_ftp, 0, ezpcurl_auth_anonymous},
        {"https://u:p@h/x?q#f", ezpcurl_http, 1, ezpcurl_auth_password},
        {"ftps://h/", ezpcurl_ftp, 1, ezpcurl_auth_anonymous},
        // A scheme outside the table leaves protocol and security as they were (HTTP, SSL).
        {"gopher://h/", ezpcurl_http, 1, ezpcurl_auth_anonymous},
    };
    for (const auto& c : cases)
    {
        SRemoteSiteDefinition d;
        d.protocol = ezpcurl_http;
        d.security = 1;
        d.set_uri(NQUri(u8(c.uri)));
        EXPECT_EQ(c.protocol, d.protocol) << c.uri;
        EXPECT_EQ(c.security, d.security) << c.uri;
        EXPECT_EQ(c.kind, d.authentication_kind) << c.uri;
        EXPECT_FALSE(d.HasPath() || d.HasQuery() || d.HasFragment()) << c.uri;
    }
    SRemoteSiteDefinition sftp(NQUri(u8("sftp://h:2200/p")));
    EXPECT_EQ("2200", str(sftp.port()));
    EXPECT_EQ("sftp://h:2200", str(sftp.text(false)));

    // Other kinds stay; a URI without user information keeps the credentials.
    SRemoteSiteDefinition keyed(NQUri(u8("sftp://ann:pw@h/")));
    EXPECT_EQ(ezpcurl_auth_password, keyed.authentication_kind);
    keyed.set_uri(NQUri(u8("sftp://other:2222/d")));
    EXPECT_EQ("ann", str(keyed.user()));
    EXPECT_EQ("pw", str(keyed.password()));
    EXPECT_EQ("other", str(keyed.server()));
    EXPECT_EQ(ezpcurl_auth_password, keyed.authentication_kind);
    keyed.authentication_kind = ezpcurl_auth_private_key;
    keyed.set_uri(NQUri(u8("sftp://h/")));
    EXPECT_EQ(ezpcurl_auth_private_key, keyed.authentication_kind);

    // reset keeps protocol and security and forgets the pass phrase.
    keyed.private_key_passphrase = u8("phrase");
    keyed.reset();
    EXPECT_EQ(ezpcurl_sftp, keyed.protocol);
    EXPECT_TRUE(keyed.private_key_passphrase.is_empty());
    EXPECT_FALSE(keyed.HasServer());
    EXPECT_TRUE(keyed.save_password);

    // New definitions take the passive mode of the live options.
    SRemoteSiteDefinition::set_passive_mode_source([] { return false; });
    EXPECT_FALSE(SRemoteSiteDefinition().passive_mode);
    SRemoteSiteDefinition::set_passive_mode_source(nullptr);
    EXPECT_TRUE(SRemoteSiteDefinition().passive_mode);
}

TEST(SRemoteSiteDefinition, XmlForm)
{
    SRemoteSiteDefinition site(NQUri(u8("sftp://ann:pw@h:2200/")));
    site.private_key_passphrase = u8("never stored");
    site.ssh_verify_server_pubkey_md5 = false;
    std::string dump = saved_object(site, 0);
    const std::size_t at = dump.find("password=") + 9;
    dump.replace(at, dump.find(' ', at) - at, "*");
    EXPECT_EQ("r protocol=3 security=0 passive_mode=yes max_connections=2 "
              "authentication_kind=password try_recursive=yes no_proxy=no ssl_verify_host=yes "
              "ssl_verify_peer=yes explicit_auth=no\n"
              "  uri scheme=sftp username=ann password=* server=h port=2200",
              dump);
    EXPECT_EQ(std::string::npos, dump.find("never stored"));
    // Defaults asked for: the three attributes that were left out, and still no pass phrase;
    // in report mode no password either.
    EXPECT_EQ("r protocol=3 security=0 passive_mode=yes max_connections=2 "
              "authentication_kind=password try_recursive=yes no_proxy=no ssl_verify_host=yes "
              "ssl_verify_peer=yes explicit_auth=no ssh_verify_server_pubkey_md5=no "
              "ssh_server_pubkey_md5= private_key_file_path=\n"
              "  uri scheme=sftp username=ann server=h port=2200",
              saved_object(site, 1));

    site.ssh_verify_server_pubkey_md5 = true;
    site.ssh_server_pubkey_md5 = u8("0123456789abcdef0123456789abcdef");
    site.private_key_file_path = u8("/home/ann/.ssh/id_ed25519");
    site.authentication_kind = ezpcurl_auth_private_key;
    site.max_connections = 5;
    XmlSerializer xml;
    ASSERT_EQ(0, site.save_to_xml(xml, u8("r"), nullptr, 0));
    SRemoteSiteDefinition back;
    ASSERT_EQ(0, loaded_object(back, str(xml.GetXML())));
    EXPECT_TRUE(back.is_equal(site, 127));
    EXPECT_EQ("pw", str(back.password()));
    EXPECT_EQ(ezpcurl_sftp, back.protocol);
    EXPECT_EQ(5, back.max_connections);
    EXPECT_EQ(ezpcurl_auth_private_key, back.authentication_kind);
    EXPECT_TRUE(back.ssh_verify_server_pubkey_md5);
    EXPECT_EQ(str(site.ssh_server_pubkey_md5), str(back.ssh_server_pubkey_md5));
    EXPECT_EQ(str(site.private_key_file_path), str(back.private_key_file_path));
    EXPECT_TRUE(back.private_key_passphrase.is_empty());
}

TEST(SRemoteSiteDefinition, XmlReadingRules)
{
    SRemoteSiteDefinition site;
    ASSERT_EQ(0, loaded_object(site, site_xml("anonymous_connection=\"yes\"")));
    EXPECT_EQ(ezpcurl_auth_anonymous, site.authentication_kind);
    // Absent optional attributes take their reading defaults (the check off).
    EXPECT_TRUE(site.try_recursive);
    EXPECT_FALSE(site.no_proxy);
    EXPECT_TRUE(site.ssl_verify_host && site.ssl_verify_peer);
    EXPECT_FALSE(site.explicit_auth);
    EXPECT_FALSE(site.ssh_verify_server_pubkey_md5);
    EXPECT_TRUE(site.ssh_server_pubkey_md5.is_empty() && site.private_key_file_path.is_empty());
    EXPECT_FALSE(site.passive_mode);
    EXPECT_EQ(4, site.max_connections);
    EXPECT_EQ("sftp://h", str(site.text(false)));

    site.reset();
    ASSERT_EQ(0, loaded_object(site, site_xml("anonymous_connection=\"no\"")));
    EXPECT_EQ(ezpcurl_auth_password, site.authentication_kind);

    site.reset();
    EXPECT_EQ(1116, loaded_object(site, site_xml("")));
    site.reset();
    EXPECT_EQ(1090, loaded_object(site, site_xml("authentication_kind=\"key\"")));
    EXPECT_EQ("'key' is not a valid value for 'authentication_kind'",
              str(ZubError::get_thread_description().message));
    site.reset();
    EXPECT_EQ(1090, loaded_object(site, site_xml("authentication_kind=\"agent\" no_proxy=\"maybe\"")));
    EXPECT_EQ(ezpcurl_auth_agent, site.authentication_kind);

    // The address and the first four attributes are mandatory.
    site.reset();
    EXPECT_EQ(1116, loaded_object(site, "<r protocol=\"0\" security=\"0\" passive_mode=\"yes\" "
                               "max_connections=\"2\" authentication_kind=\"password\"/>"));
    site.reset();
    EXPECT_EQ(1116, loaded_object(site, "<r protocol=\"2\" security=\"1\" passive_mode=\"yes\" "
                               "authentication_kind=\"password\"><uri server=\"s\"/></r>"));
    EXPECT_EQ(ezpcurl_http, site.protocol);
    EXPECT_EQ(1, site.security);
}
