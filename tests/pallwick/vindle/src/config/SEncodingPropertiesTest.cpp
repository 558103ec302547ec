// Encoding properties: defaults and comparison, the saving rule, the writer's settings with
// the bytes checked against iconv, edition defaults, and the XML form.
#include "pallwick/vindle/src/config/SEncodingProperties.h"
#include "pallwick/vindle/src/config/SZPVindleEditionOptions.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// The default arguments repeat the values of a new object (no approximations, delimiter 100,
// coherent signatures kept), so a short call such as props(65001, false) differs from the defaults
// in encoding and signature alone.
SEncodingProperties props(EEncoding encoding, bool signature, bool approximations = false,
                          std::int32_t delimiter = 100, bool coherent = true)
{
    SEncodingProperties p;
    p.encoding = encoding;
    p.use_signature = signature;
    p.allow_approximations = approximations;
    p.line_delimiter = delimiter;
    p.keep_coherent_signatures = coherent;
    return p;
}

// Reads from offset 0 whatever was written before, so it doesn't depend on the position of an
// iterator. An empty stream gives an empty string without a read.
std::string bytes_of(ZubByteStream& stream)
{
    std::uint64_t length = 0;
    stream.get_length(length);
    std::string bytes(length, '\0');
    if (length > 0)
        stream.read(0, bytes.data(), length);
    return bytes;
}

// The bytes a writer set up by fill_output_options writes for `text` (UTF-8).
std::string written(const SEncodingProperties& p, bool want_signature, const std::string& text)
{
    // The writer points to the iterator and the iterator to the stream, so the three must be
    // declared in this order to be destroyed in reverse. The bytes are read back while the writer
    // is still alive, so the test counts on write having put them into the stream by then.
    ZubByteStream stream;
    ZubByteStreamIter output(&stream);
    ZubTextStreamIter writer(&output);
    p.fill_output_options(writer, want_signature);
    writer.write(u8(text));
    return bytes_of(stream);
}
} // namespace

TEST(SEncodingProperties, DefaultsEqualityAndCopies)
{
    const SEncodingProperties d;
    // 65535 is the automatic encoding: resolve_saving_properties replaces it with the loading
    // encoding, and complete_saving_encoding with the edition's.
    EXPECT_EQ(65535, d.encoding);
    EXPECT_TRUE(d.use_signature);
    EXPECT_FALSE(d.allow_approximations);
    EXPECT_EQ(100, d.line_delimiter);
    EXPECT_TRUE(d.keep_coherent_signatures);
    EXPECT_EQ(wxString("SEncodingProperties"), d.GetClassInfo()->GetClassName());
    EXPECT_TRUE(wxClassInfo::FindClass("SEncodingProperties")->IsDynamic());

    // This differs from the defaults in the last flag alone, so the inequality below proves that
    // keep_coherent_signatures takes part in the comparison, although it is not stored in XML.
    SEncodingProperties other = props(65535, true, false, 100, false);
    EXPECT_FALSE(d == other);
    SEncodingProperties copy(other);
    EXPECT_FALSE(copy.keep_coherent_signatures);
    EXPECT_TRUE(copy == other);
    // ZPConfig is another configuration class. Comparing with it throws instead of returning
    // false, and so does a transfer from it.
    ZPConfig not_properties;
    EXPECT_THROW((void)d.operator==(not_properties), ZubError);
    EXPECT_THROW(copy.doc_to_doc_transfer(not_properties), ZubError);
}

TEST(SEncodingProperties, ResolveSavingProperties)
{
    // The candidate's delimiter 2 differs from the 100 expected when the candidate wins, so the
    // case also shows that its line delimiter is not taken over.
    const SEncodingProperties candidate = props(1200, false, false, 2, true);
    struct SCase
    {
        const char* what;
        // In the first case the encoding 65001 and the missing signature come from loading, while
        // delimiter 2 comes from the request. In the third, approximations end up allowed because
        // one side, the request, allows them.
        SEncodingProperties loading, requested;
        // Null means that there is no candidate. A candidate counts only when the request keeps
        // coherent signatures: the last case passes one with the flag off and still gets the
        // requested 1252.
        const SEncodingProperties* coherent;
        // In the last case the request has keep_coherent_signatures off but the expected value has
        // it on, and the comparison includes that flag. The result therefore doesn't carry the
        // request's flag along.
        SEncodingProperties expected;
        // The origin tells where the encoding came from: 0 for loading, 1 for the request, 2 for
        // the coherent candidate.
        std::int32_t origin;
    };
    const SCase cases[] = {
        {"automatic takes loading", props(65001, false, true), props(65535, true, false, 2), nullptr,
         props(65001, false, true, 2), 0},
        {"requested", props(65001, false), props(1252, true, false, 3), nullptr,
         props(1252, true, false, 3), 1},
        {"approximations or", props(65001, false, false), props(1252, false, true), nullptr,
         props(1252, false, true), 1},
        {"coherent wins", props(65001, false), props(1252, true, false, 3, true), &candidate,
         props(1200, false, false, 100, true), 2},
        {"coherent ignored", props(65001, false), props(1252, true, false, 3, false), &candidate,
         props(1252, true, false, 3), 1},
    };
    for (const SCase& c : cases)
    {
        // -1 is none of the expected origins, so a call that left the output untouched would fail
        // the check below.
        std::int32_t origin = -1;
        const SEncodingProperties r =
            SEncodingProperties::resolve_saving_properties(c.loading, c.requested, c.coherent,
                                                           &origin);
        EXPECT_TRUE(r == c.expected) << c.what << ": " << r.encoding << " " << r.use_signature
                                     << " " << r.allow_approximations << " " << r.line_delimiter;
        EXPECT_EQ(c.origin, origin) << c.what;
    }
}

TEST(SEncodingProperties, WriterSettingsAndBytesAgainstIconv)
{
    // The text has an e with acute accent, a line feed and the euro sign. Both special characters
    // exist in CP1252, so neither iconv nor a strict writer meets a character it can't convert.
    const std::string text = "h\xC3\xA9llo\n\xE2\x82\xAC";
    TempFile source(text);
    // UTF-8 and UTF-16LE with signature; 1252 with use_signature writes no signature.
    EXPECT_EQ("\xEF\xBB\xBF" + run("iconv -f UTF-8 -t UTF-8 " + source.path),
              written(props(65001, true), true, text) + "");
    const std::string utf16 = written(props(ZubEnc::utf16_le, true), true, text);
    // iconv writes no signature for UTF-16LE, so the two leading bytes are cut off before the
    // files are compared and are checked on their own below.
    TempFile ours16(utf16.substr(2));
    // The signature can travel as a shell argument because it has no zero byte. The rest can't,
    // since "h" alone is 68 00 in UTF-16LE, which is why the text itself goes through files.
    EXPECT_EQ("fffe", run("printf '%s' " + shell_quoted(utf16.substr(0, 2)) + " | xxd -p -l 2"));
    TempFile theirs16("");
    run("iconv -f UTF-8 -t UTF-16LE " + source.path + " > " + theirs16.path);
    run("cmp " + ours16.path + " " + theirs16.path);
    const std::string cp1252 = written(props(1252, true), true, text);
    TempFile ours1252(cp1252);
    TempFile theirs1252("");
    run("iconv -f UTF-8 -t CP1252 " + source.path + " > " + theirs1252.path);
    run("cmp " + ours1252.path + " " + theirs1252.path);
    // With a signature in front, the first byte would not be the text's own.
    EXPECT_EQ('h', cp1252[0]);

    // No signature when it is not wanted.
    EXPECT_EQ("h", written(props(65001, true), false, "h"));

    // Delimiter 100 leaves the writer's kind and rewriting flag; another kind sets both.
    ZubByteStream stream;
    ZubByteStreamIter output(&stream);
    // The writer starts with delimiter kind 2 and the rewriting flag off, values that the next
    // call must leave alone because its delimiter is 100.
    ZubTextStreamIter writer(&output, ZubEnc::utf8, false, true, false, 2);
    // A signature needs both the property and the caller's wish. Here the caller wants one but
    // use_signature is false, so none is pending; the check above covers the opposite pair.
    // Strictness is the reverse of allow_approximations.
    props(65001, false, true).fill_output_options(writer, true);
    EXPECT_EQ(2, writer.get_line_delimiter_kind());
    EXPECT_FALSE(writer.get_maintain_line_delimiters());
    EXPECT_FALSE(writer.is_strict());
    EXPECT_FALSE(writer.is_signature_pending());
    // A second call on the same writer replaces the earlier settings, strictness and encoding
    // included.
    props(1252, true, false, 1).fill_output_options(writer, true);
    EXPECT_EQ(1, writer.get_line_delimiter_kind());
    EXPECT_TRUE(writer.get_maintain_line_delimiters());
    EXPECT_TRUE(writer.is_strict());
    EXPECT_EQ(1252, writer.get_encoding());
}

TEST(SZPVindleEditionOptions, CompleteSavingEncoding)
{
    SZPVindleEditionOptions edition;
    EXPECT_EQ(65535, edition.default_encoding);
    EXPECT_EQ(4u, edition.tabs_into_spaces);
    // The signature flag starts as false and comes out true: completing an automatic encoding
    // replaces the flag together with the encoding, whatever the caller had set.
    SEncodingProperties p = props(65535, false);
    edition.complete_saving_encoding(p);
    EXPECT_EQ(1252, p.encoding);
    EXPECT_TRUE(p.use_signature);

    // With the edition's own saving encoding set, both values come from it. The flag of q starts
    // as the opposite, so the change from true to false can be seen.
    edition.default_saving_encoding->encoding = 65001;
    edition.default_saving_encoding->use_signature = false;
    SEncodingProperties q = props(65535, true);
    edition.complete_saving_encoding(q);
    EXPECT_EQ(65001, q.encoding);
    EXPECT_FALSE(q.use_signature);
    // An encoding that is not 65535 is the user's choice and is left as it is.
    SEncodingProperties fixed = props(1200, false);
    edition.complete_saving_encoding(fixed);
    EXPECT_EQ(1200, fixed.encoding);

    // The copy gets its own default_saving_encoding object. Equality looks at what the pointers
    // lead to, so copy and original start equal, and a change made through the copy must not reach
    // the original.
    SZPVindleEditionOptions copy = edition;
    EXPECT_TRUE(copy == edition);
    copy.default_saving_encoding->keep_coherent_signatures = false;
    EXPECT_FALSE(copy == edition);
    EXPECT_TRUE(edition.default_saving_encoding->keep_coherent_signatures);
}

TEST(SEncodingProperties, Xml)
{
    // Each value differs from that of a new object (65001 against 65535, delimiter 2 against 100,
    // the flags reversed), so the checks on the loaded object can't pass on values left at their
    // defaults.
    const SEncodingProperties p = props(65001, false, true, 2, false);
    XmlSerializer storage;
    ASSERT_EQ(0, p.save_to_xml(storage, u8("enc"), nullptr, 0));
    EXPECT_EQ("enc encoding=65001 line_delimiter=2 use_signature=no allow_approximations=yes",
              peer_dump(str(storage.GetXML())));
    SEncodingProperties back;
    ASSERT_EQ(0, back.load_from_xml(storage, u8("enc"), nullptr));
    EXPECT_EQ(65001, back.encoding);
    EXPECT_EQ(2, back.line_delimiter);
    EXPECT_FALSE(back.use_signature);
    EXPECT_TRUE(back.allow_approximations);
    EXPECT_TRUE(back.keep_coherent_signatures); // never stored

    XmlSerializer defaults;
    // Default values are written out too. They have to be, since loading fails when one of these
    // four attributes is absent.
    ASSERT_EQ(0, SEncodingProperties().save_to_xml(defaults, u8("enc"), nullptr, 0));
    EXPECT_EQ("enc encoding=65535 line_delimiter=100 use_signature=yes allow_approximations=no",
              peer_dump(str(defaults.GetXML())));

    XmlSerializer report;
    // Mode 1 is for reading by people: the encoding is written as a name instead of a number, so
    // loading this form fails with 1090. A missing element gives 1116 instead.
    ASSERT_EQ(0, p.save_to_xml(report, u8("enc"), nullptr, 1));
    const std::string text = str(report.GetXML());
    EXPECT_NE(std::string::npos, text.find("encoding=\"UTF-8 (")) << text;
    EXPECT_EQ(1090, back.load_from_xml(report, u8("enc"), nullptr));
    EXPECT_EQ(1116, back.load_from_xml(report, u8("absent"), nullptr));

    for (const char* missing : {"encoding", "line_delimiter", "use_signature", "allow_approximations"})
    {
        // A complete element is saved anew for each round and loses one attribute, so the failure
        // can be put down to that attribute and not to an earlier removal.
        XmlSerializer xml;
        ASSERT_EQ(0, p.save_to_xml(xml, u8("enc"), nullptr, 0));
        XmlSerializer::Element e = nullptr;
        ASSERT_EQ(0, xml.GetElement(nullptr, u8("enc"), e));
        ASSERT_EQ(0, xml.RemoveAttribute(e, u8(missing)));
        SEncodingProperties target;
        EXPECT_EQ(1090, target.load_from_xml(xml, u8("enc"), nullptr)) << missing;
    }
}
