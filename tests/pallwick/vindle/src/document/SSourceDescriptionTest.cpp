// Source descriptions: copies, moves, comparisons and the XML form (checked by xmllint and
// dumped by ElementTree).
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// Each call makes a new object, so two URLs for one path are equal in value but never the same
// pointer.
ZPUrlPtr local(const std::string& path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8(path)));
}

// The file type is generated, so two calls with the same arguments give descriptions that differ.
// Tests that need equal ones copy a single result instead of calling this twice.
SSourceDescription described(const std::string& path, const std::string& title)
{
    SSourceDescription d;
    d.url = local(path);
    d.title = u8(title);
    d.file_type.generate();
    // Loading and saving get different encodings, so a mix-up between the two would show in the
    // values.
    d.loading_encoding->encoding = 65001;
    d.saving_encoding->encoding = 1200;
    d.saving_encoding->use_signature = false;
    d.output = true;
    return d;
}

// The lambda reorders the arguments: the helper passes the parent before the name, while
// save_to_xml takes the name before the parent. Mode 0 gives the storage form and mode 1 the
// report form.
std::string saved(const SSourceDescription& d, int mode)
{
    return saved_record([](XmlSerializer& s, XmlSerializer::Element p, const ZubDescStr& n,
                           const SSourceDescription& r, int m)
                        { return r.save_to_xml(s, n, p, m); },
                        d, mode);
}

// Answers the code of load_from_xml, 0 for success. The description passed in is changed in place,
// so whatever it held before the call matters to the result.
int loaded(SSourceDescription& d, const std::string& text)
{
    return loaded_record([](XmlSerializer& s, XmlSerializer::Element p, const ZubDescStr& n,
                            SSourceDescription& r) { return r.load_from_xml(s, n, p); },
                         d, text);
}

std::string hex(const ZubGuid& id)
{
    char digits[32];
    id.to_hex(digits);
    // The length is given explicitly because the array holds just the 32 digits and has no room
    // for a terminating zero.
    return std::string(digits, 32);
}
} // namespace

TEST(SSourceDescription, CopyTransferMoveAndReset)
{
    const SSourceDescription a = described("/x/a.txt", "left");
    SSourceDescription copy(a);
    EXPECT_TRUE(copy.equals(a));
    EXPECT_EQ(a.url.pointer(), copy.url.pointer()); // the URL is shared
    // Unlike the URL, the encoding objects are duplicated, so changing an encoding in the copy
    // leaves the original as it was. The table test below depends on this.
    EXPECT_NE(a.loading_encoding.pointer(), copy.loading_encoding.pointer());
    EXPECT_TRUE(copy.file_type == a.file_type);

    SSourceDescription transferred = described("/y/b.txt", "other");
    // These two fields are set apart from those of a, so the checks can tell which one the
    // transfer overwrites: output becomes true, the zero file type stays.
    transferred.file_type = ZubGuid(ZubGuid::EZero);
    transferred.output = false;
    transferred.doc_to_doc_transfer(static_cast<const IZPConfigurationObject&>(a));
    EXPECT_EQ("left", str(transferred.title));
    EXPECT_TRUE(transferred.output);
    // The URL and the file type say which document this is and are not transferred; title and
    // output are settings and come over.
    EXPECT_EQ("/y/b.txt", str(transferred.url->get_path()));
    EXPECT_TRUE(transferred.file_type == ZubGuid(ZubGuid::EZero));
    EXPECT_EQ(1200, int(transferred.saving_encoding->encoding));

    SSourceDescription source(a);
    SSourceDescription target;
    // Leaves the source in its default state, with empty title, no URL and fresh encodings, while
    // the target compares equal to the original.
    target.take_from(source);
    EXPECT_TRUE(target.equals(a));
    EXPECT_TRUE(source.title.is_empty());
    EXPECT_EQ(0xffff, int(source.title.get_encoding()));
    EXPECT_FALSE(source.url);
    EXPECT_FALSE(source.output);
    // The default file type is ENone, a different id from EZero: the first is written as 32 F
    // digits, the second as 32 zeros.
    EXPECT_TRUE(source.file_type == ZubGuid(ZubGuid::ENone));
    EXPECT_TRUE(*source.loading_encoding == SEncodingProperties());
    EXPECT_TRUE(*source.saving_encoding == SEncodingProperties());

    target.reset();
    EXPECT_TRUE(target.equals(SSourceDescription()));
}

TEST(SSourceDescription, EqualsAndSameLoading)
{
    const SSourceDescription a = described("/x/a.txt", "left");
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(SSourceDescription&);
        bool same_loading;
        bool equals;
    };
    // The loading encoding, the URL and the file type count for both comparisons; the title and
    // the output flag count only for equals; the saving encoding counts for neither. URLs are
    // compared by value, so a second object for the same path changes nothing, and titles are
    // compared with regard to case.
    const Case cases[] = {
        {"nothing", [](SSourceDescription&) {}, true, true},
        {"an equal URL object", [](SSourceDescription& d) { d.url = local("/x/a.txt"); }, true,
         true},
        {"the title's case", [](SSourceDescription& d) { d.title = u8("Left"); }, true, false},
        {"the output flag", [](SSourceDescription& d) { d.output = false; }, true, false},
        {"the saving encoding", [](SSourceDescription& d) { d.saving_encoding->encoding = 20127; },
         true, true},
        {"the unsaved loading flag",
         [](SSourceDescription& d) { d.loading_encoding->keep_coherent_signatures = false; }, false,
         false},
        {"the URL", [](SSourceDescription& d) { d.url = local("/x/b.txt"); }, false, false},
        {"no URL", [](SSourceDescription& d) { d.url.empty(); }, false, false},
        {"the file type", [](SSourceDescription& d) { d.file_type = ZubGuid(ZubGuid::EZero); },
         false, false},
    };
    for (const Case& c : cases)
    {
        // A new copy for each row keeps one change from leaking into the next, and the duplicated
        // encodings keep the change away from a.
        SSourceDescription b(a);
        c.change(b);
        EXPECT_EQ(c.same_loading, b.same_loading(a)) << c.what;
        EXPECT_EQ(c.equals, b.equals(a)) << c.what;
        // The operator taking the base class has to agree with equals in each row.
        EXPECT_EQ(c.equals, b == static_cast<const IZPConfigurationObject&>(a)) << c.what;
    }
    EXPECT_TRUE(SSourceDescription().same_loading(SSourceDescription()));
    SEncodingProperties other;
    // Comparing with an object of another class throws instead of answering false. The cast to
    // void only discards the unused result.
    EXPECT_THROW((void)(a == static_cast<const IZPConfigurationObject&>(other)), ZubError);
}

TEST(SSourceDescription, StorageAndReportForms)
{
    SSourceDescription d = described("/x/a.txt", "");
    // A generated id would differ on each run; the zero id makes the expected text constant.
    d.file_type = ZubGuid(ZubGuid::EZero);
    // In storage form the saving encoding is written before the loading one. The use_signature=no
    // belongs to the saving encoding, which described() switched off, and keep_coherent_signatures
    // is not among the attributes written.
    EXPECT_EQ("r output=yes title= file_type_id=00000000000000000000000000000000\n"
              "  saving-encoding-props encoding=1200 line_delimiter=100 use_signature=no "
              "allow_approximations=no\n"
              "  loading-encoding-props encoding=65001 line_delimiter=100 use_signature=yes "
              "allow_approximations=no\n"
              "  url class=IZPFileSystemDCUrl url=/x/a.txt\n"
              "    flags",
              saved(d, 0));

    SSourceDescription automatic;
    automatic.url.empty();
    const std::string report = saved(automatic, 1);
    // In report form a default description names one preferred encoding as an attribute and writes
    // no separate saving element. The position 0 pins the start of the record, and the rest is
    // searched for piece by piece.
    EXPECT_EQ(0u, report.find("r output=no prefered-ansi-encoding=")) << report;
    EXPECT_NE(std::string::npos, report.find("1252")) << report;
    EXPECT_EQ(std::string::npos, report.find("saving-encoding-props")) << report;
    EXPECT_EQ(std::string::npos, report.find("url")) << report;
    EXPECT_NE(std::string::npos, report.find(" title= file_type_id=" + std::string(32, 'F')))
        << report;
}

TEST(SSourceDescription, ReadsBackWhatItWrites)
{
    // The run without a URL shows that leaving the element out is read back as no URL.
    for (const bool with_url : {true, false})
    {
        // The title holds characters that XML must escape, and the path a blank and a semicolon,
        // so quoting mistakes would break the round trip.
        SSourceDescription d = described("/x/a b;3.txt", "the <left> & \"one\"");
        if (!with_url)
            d.url.empty();
        XmlSerializer xml;
        ASSERT_EQ(0, d.save_to_xml(xml, u8("r"), nullptr, 0));
        XmlSerializer back;
        // Parsed from the text by a second serializer, so the escaping is exercised and not just
        // the tree in memory.
        ASSERT_EQ(0, back.Parse(xml.GetXML()));
        SSourceDescription read;
        ASSERT_EQ(0, read.load_from_xml(back, u8("r"), nullptr));
        EXPECT_TRUE(read.equals(d)) << with_url;
        // Checked separately because equals ignores the saving encoding.
        EXPECT_TRUE(*read.saving_encoding == *d.saving_encoding);
        EXPECT_EQ(with_url, bool(read.url));
        EXPECT_EQ(hex(d.file_type), hex(read.file_type));
    }
}

TEST(SSourceDescription, ReadingRules)
{
    // Ends with the closing of the element, so each use only has to open it and give the encoding.
    const std::string props = " line_delimiter=\"100\" use_signature=\"yes\" "
                              "allow_approximations=\"no\"/>";
    struct Case
    {
        const char* what;
        std::string text;
        int code;
    };
    // Something required but absent answers 1116; something present but unusable answers 1090. One
    // encoding element without its partner belongs to the second kind, while having neither
    // element and no older attribute belongs to the first. A file type of 31 digits is refused
    // because an id has exactly 32.
    const Case cases[] = {
        {"no output", "<r title=\"\" encoding=\"0\"/>", 1116},
        {"output not a yes/no word", "<r output=\"true\" title=\"\" encoding=\"0\"/>", 1090},
        {"no title", "<r output=\"no\" encoding=\"0\"/>", 1116},
        {"loading without saving",
         "<r output=\"no\" title=\"\"><loading-encoding-props encoding=\"1252\"" + props + "</r>",
         1090},
        {"saving without loading",
         "<r output=\"no\" title=\"\"><saving-encoding-props encoding=\"1252\"" + props + "</r>",
         1090},
        {"neither and no legacy encoding", "<r output=\"no\" title=\"\"/>", 1116},
        {"legacy encoding not a number", "<r output=\"no\" title=\"\" encoding=\"x\"/>", 1090},
        {"a file type of 31 digits",
         "<r output=\"no\" title=\"\" encoding=\"0\" file_type_id=\"" + std::string(31, 'A') +
             "\"/>",
         1090},
        {"a URL of a class that is no URL",
         "<r output=\"no\" title=\"\" encoding=\"0\"><url class=\"SEncodingProperties\"/></r>",
         1090},
        {"absent element", "<other/>", 1116},
    };
    for (const Case& c : cases)
    {
        SSourceDescription d;
        EXPECT_EQ(c.code, loaded(d, c.text)) << c.what;
    }

    // Nothing is created for a refused URL class; the class is the description's item.
    SSourceDescription kept;
    // Given a URL beforehand, so the checks can show that the failed read leaves the old one in
    // place.
    kept.url = local("/kept");
    EXPECT_EQ(1090, loaded(kept, "<r output=\"no\" title=\"\" encoding=\"0\">"
                                 "<url class=\"SSourceDescription\"/></r>"));
    EXPECT_EQ("SSourceDescription", str(ZubError::get_thread_description().item));
    ASSERT_TRUE(kept.url);
    EXPECT_EQ("/kept", str(kept.url->get_path()));
}

TEST(SSourceDescription, ReadsOlderEncodingAttributes)
{
    SSourceDescription d;
    // Switched off beforehand so that the later check proves the read sets it: with only the older
    // "encoding" attribute present, the signature flag goes back to yes.
    d.saving_encoding->use_signature = false;
    d.url = local("/kept");
    // A single "encoding" attribute serves both directions, so loading and saving both become
    // 1252. The text in the preferred encoding attribute is no number, yet it does not make the
    // read fail.
    ASSERT_EQ(0, loaded(d, "<r output=\"yes\" title=\"t\" encoding=\"1252\" "
                           "prefered-ansi-encoding=\"whatever\"/>"));
    EXPECT_EQ(1252, int(d.loading_encoding->encoding));
    EXPECT_EQ(1252, int(d.saving_encoding->encoding));
    EXPECT_TRUE(d.saving_encoding->use_signature);
    EXPECT_TRUE(d.url); // an absent "url" keeps the URL
    EXPECT_TRUE(d.file_type == ZubGuid(ZubGuid::ENone));

    // Read into the same description again. A "saving-encoding" attribute now overrides the shared
    // value for saving only: loading stays at 1252 and saving becomes 65001.
    ASSERT_EQ(0,
              loaded(d, "<r output=\"no\" title=\"t\" encoding=\"1252\" saving-encoding=\"65001\" "
                        "saving-use-signature=\"no\"/>"));
    EXPECT_EQ(1252, int(d.loading_encoding->encoding));
    EXPECT_EQ(65001, int(d.saving_encoding->encoding));
    EXPECT_FALSE(d.saving_encoding->use_signature);
}
