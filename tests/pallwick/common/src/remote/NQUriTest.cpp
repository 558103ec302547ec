// The URI value: setters and presence flags, masked hash and equality, the text forms,
// percent-encoding against python3's urllib, decoding, and the XML form checked by xmllint.
#include "pallwick/common/src/remote/NQUri.h"

#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
std::string xml_of(const NQUri& uri, int mode)
{
    XmlSerializer xml;
    EXPECT_EQ(0, uri.save_to_xml(xml, u8("r"), nullptr, mode));
    return str(xml.GetXML());
}

} // namespace

TEST(NQUri, SettersKeepPresenceFlags)
{
    NQUri uri;
    EXPECT_TRUE(uri.save_password);
    uri.set_user_info(u8("bob"), u8(""));
    EXPECT_EQ("bob:", str(uri.user_info()));
    EXPECT_TRUE(uri.HasUserInfo());
    EXPECT_FALSE(uri.has_password());
    const std::string form = xml_of(uri, 0);
    EXPECT_NE(std::string::npos, form.find("username=\"bob\""));
    EXPECT_EQ(std::string::npos, form.find("password"));

    uri.set_user_info(u8(""), u8(""));
    EXPECT_FALSE(uri.HasUserInfo());
    EXPECT_EQ(":", str(uri.user_info()));

    uri.set_port(0);
    EXPECT_TRUE(uri.HasPort());
    EXPECT_EQ("0", str(uri.port()));
    uri.set_server(u8("h"));
    EXPECT_TRUE(uri.HasServer());
    uri.set_server(u8(""));
    EXPECT_FALSE(uri.HasServer());

    // Texts are stored as given: nothing is encoded on the way in.
    uri.set_path(u8("/a b/%41"));
    EXPECT_EQ("/a b/%41", str(uri.path()));

    NQUri built(u8("ftp"), u8("u"), u8("p:w"), u8("h"), 21, u8("/d"), u8("q"), u8("f"));
    EXPECT_EQ(127u, built.present());
    EXPECT_EQ("u", str(built.user()));
    EXPECT_EQ("p:w", str(built.password()));
    built.clear_password();
    EXPECT_EQ("u:", str(built.user_info()));
    built.clear_path_query_fragment();
    EXPECT_EQ(NQUri::has_scheme | NQUri::has_user_info | NQUri::has_server | NQUri::has_port,
              built.present());
    built.clear_user_info();
    EXPECT_FALSE(built.HasUserInfo());
}

TEST(NQUri, HashAndEqualityOverMasks)
{
    NQUri a(u8("ftp://alice:secret@host:21/x"));
    NQUri b(u8("ftp://bob@host:21/y"));
    EXPECT_EQ(a.hash(NQUri::site_mask), b.hash(NQUri::site_mask));
    EXPECT_TRUE(a.is_equal(b, NQUri::site_mask));
    EXPECT_FALSE(a.is_equal(b, 15));
    EXPECT_NE(a.hash(15), b.hash(15));
    EXPECT_FALSE(a.is_equal(NQUri(u8("ftp://host:22/")), NQUri::site_mask));
    EXPECT_FALSE(a.is_equal(NQUri(u8("sftp://host:21/")), NQUri::site_mask));

    // A cleared user info (":") against one that never had any (""): the flags agree but
    // the texts do not; the hash skips components that are not present.
    NQUri cleared(u8("ftp://u:p@h/"));
    cleared.clear_user_info();
    NQUri never(u8("ftp://h/"));
    EXPECT_FALSE(cleared.is_equal(never, 2));
    EXPECT_EQ(cleared.hash(2), never.hash(2));
    EXPECT_EQ(0u, never.hash(2));
    EXPECT_EQ(NQUri::has_scheme ^ u8("ftp").hash(), never.hash(1));
}

TEST(NQUri, TextFormsCarryNoPasswordWhenAsked)
{
    const NQUri uri(u8("ftp://bob:s%65cret@example.org:2121/a%20b/c?x=1#top"));
    EXPECT_EQ("ftp://bob:s%65cret@example.org:2121/a%20b/c?x=1#top", str(uri.text(false)));
    EXPECT_EQ("ftp://bob:secret@example.org:2121/a b/c?x=1#top", str(uri.text(true)));
    EXPECT_EQ("ftp://bob:@example.org:2121/a b/c?x=1#top", str(uri.text_without_password(true)));
    EXPECT_EQ("ftp://example.org:2121/a%20b/c?x=1#top", str(uri.text_without_credentials(false)));
    // The value itself keeps its credentials.
    EXPECT_EQ("s%65cret", str(uri.password()));

    // Components set by hand are joined as held.
    NQUri built(u8("sftp"), u8("u"), u8(""), u8("h"), 22, u8("/é"), u8(""), u8(""));
    EXPECT_EQ("sftp://u:@h:22/é", str(built.text(false)));
}

TEST(NQUri, EscapeMatchesPythonQuote)
{
    EXPECT_EQ("a%20b/%c3%a9", str(NQUri::escape(u8("a b/é"), true, true, false)));
    EXPECT_EQ("a b%2f%5cé", str(NQUri::escape(u8("a b/\\é"), false, false, true)));
    const std::string kept = "AZaz09-._$&,:@~";
    EXPECT_EQ(kept, str(NQUri::escape(u8(kept), true, true, true)));
    EXPECT_TRUE(NQUri::escape(u8(""), true, true, true).is_empty());

    // With spaces and non-ASCII bytes encoded, the two flags of slashes against quote's two
    // safe sets ("\" is never safe for quote, so texts with it only go through the
    // slash-encoding case).
    const std::vector<std::string> texts = {"plain",   "a b",         "ü/ö",
                                            "x?y#z%",  "[]{}|^`\"<>", "tab\there",
                                            "日本/語", "slash\\back", "+=;!*'()"};
    std::string input;
    for (const std::string& text : texts)
        input += text + '\n';
    TempFile file(input);
    TempFile program(R"(import sys, urllib.parse as p
for line in open(sys.argv[1], encoding='utf-8').read().split('\n')[:-1]:
    print(p.quote(line, safe='-._$&,:@~/'))
    print(p.quote(line, safe='-._$&,:@~'))
    print(p.unquote(p.quote(line, safe='')) == line)
)");
    const std::string out = run("python3 " + program.path + " " + file.path);
    std::istringstream lines(out);
    for (const std::string& text : texts)
    {
        std::string keep_slashes, slashes, decodes;
        std::getline(lines, keep_slashes);
        std::getline(lines, slashes);
        std::getline(lines, decodes);
        if (text.find('\\') == std::string::npos)
        {
            EXPECT_EQ(lower_hex(keep_slashes), str(NQUri::escape(u8(text), true, true, false)))
                << text;
        }
        EXPECT_EQ(lower_hex(slashes), str(NQUri::escape(u8(text), true, true, true))) << text;
        EXPECT_EQ("True", decodes);
        EXPECT_EQ(text, str(NQUri::unescape(NQUri::escape(u8(text), true, true, true))));
        EXPECT_EQ(text, str(NQUri::unescape(u8(slashes)))) << text;
    }
}

TEST(NQUri, UnescapeCases)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {{"%41%42", "AB"}, {"%4", "%4"},    {"%zz", "%zz"},   {"a%", "a%"},
                 {"%e9", "é"},     {"%c3%a9", "é"}, {"%C3%A9", "é"},  {"%41%4g", "A%4g"},
                 {"%ff%fe", "ÿþ"}, {"", ""},        {"%2f%5C", "/\\"}};
    for (const auto& c : cases)
    {
        const ZubDescStr decoded = NQUri::unescape(u8(c.in));
        EXPECT_EQ(c.out, str(decoded)) << c.in;
        EXPECT_TRUE(decoded.check_encoding()) << c.in;
    }
}

TEST(NQUri, XmlFormOrderAndReading)
{
    NQUri uri(u8("ftp"), u8("bob"), u8("pw"), u8("h.example"), 2121, u8("/d"), u8("a=1"), u8("f"));
    EXPECT_EQ("r scheme=ftp username=bob password=* server=h.example port=2121 path=/d "
              "query=a=1 fragment=f",
              [&]
              {
                  std::string dump = peer_dump(xml_of(uri, 0));
                  const std::size_t at = dump.find("password=") + 9;
                  return dump.replace(at, dump.find(' ', at) - at, "*");
              }());
    {
        XmlSerializer xml;
        ASSERT_EQ(0, uri.save_to_xml(xml, u8("r"), nullptr, 0));
        EXPECT_TRUE(xml.HoldsSecret());
    }
    // Reports never carry the password.
    {
        XmlSerializer xml;
        ASSERT_EQ(0, uri.save_to_xml(xml, u8("r"), nullptr, 1));
        EXPECT_FALSE(xml.HoldsSecret());
        EXPECT_EQ("r scheme=ftp username=bob server=h.example port=2121 path=/d query=a=1 "
                  "fragment=f",
                  peer_dump(str(xml.GetXML())));
    }

    NQUri back;
    back.save_password = false;
    ASSERT_EQ(0, loaded_object(back, xml_of(uri, 0)));
    EXPECT_TRUE(back.is_equal(uri, 127));
    EXPECT_EQ("pw", str(back.password()));
    EXPECT_TRUE(back.save_password);

    // Without save_password nothing secret is written and the password reads back empty.
    uri.save_password = false;
    const std::string without = xml_of(uri, 0);
    EXPECT_EQ(std::string::npos, without.find("password"));
    NQUri reread;
    ASSERT_EQ(0, loaded_object(reread, without));
    EXPECT_EQ("bob", str(reread.user()));
    EXPECT_FALSE(reread.has_password());

    // A port text that is not a 32-bit number is left out; one that reads badly stops the
    // reading with the unsigned reader's code, the components before it set.
    NQUri odd(u8("http://h:4294967296/p"));
    ASSERT_TRUE(odd.HasPort());
    EXPECT_EQ("r scheme=http server=h path=/p", peer_dump(xml_of(odd, 0)));
    std::uint32_t unused = 0;
    XmlSerializer probe;
    ASSERT_EQ(0, probe.Parse(u8("<r port=\"x\"/>")));
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, probe.GetElement(nullptr, u8("r"), root));
    const int unsigned_code = probe.ReadUInt(root, u8("port"), unused);
    ASSERT_GE(unsigned_code, 1000);
    NQUri partial;
    EXPECT_EQ(unsigned_code,
              loaded_object(partial, "<r scheme=\"ftp\" username=\"u\" server=\"s\" port=\"x\" "
                            "path=\"/p\"/>"));
    EXPECT_EQ("ftp", str(partial.scheme()));
    EXPECT_EQ("u", str(partial.user()));
    EXPECT_EQ("s", str(partial.server()));
    EXPECT_FALSE(partial.HasPath());

    // Absent attributes leave components; the element itself is mandatory.
    NQUri kept(u8("ftp://h/p"));
    ASSERT_EQ(0, loaded_object(kept, "<r server=\"other\"/>"));
    EXPECT_EQ("ftp://other/p", str(kept.text(false)));
    XmlSerializer empty;
    ASSERT_EQ(0, empty.Parse(u8("<x/>")));
    EXPECT_EQ(1116, kept.load_from_xml(empty, u8("r"), nullptr));

    // A password that cannot be unprotected stops the reading.
    NQUri bad;
    EXPECT_EQ(1001, loaded_object(bad, "<r scheme=\"ftp\" username=\"u\" password=\"QUJD\" server=\"s\"/>"));
    EXPECT_EQ("ftp", str(bad.scheme()));
    EXPECT_FALSE(bad.HasServer());
}
