// Options sets: defaults, identity, copies and equality parts, the XML form checked by
// xmllint, and the conversion of older layouts compared through ElementTree.
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/support/DocumentTypeDefinition.h"

#include <gtest/gtest.h>

using namespace vindle_test;

// A document type's options (one setting), as the document framework will have them.
class TestDocumentOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    // The single setting; 0 is the factory value that the tests look for after a reset or in a
    // part that was not copied.
    std::int32_t value = 0;
    bool operator==(const IZPConfigurationObject& other) const override
    {
        return value == of_class<TestDocumentOptions>(other).value;
    }
    bool is_subpart_equal(const IZPConfigurationObject& other, int) const override
    {
        // The part number is ignored, because with one setting each part is the whole object.
        return *this == other;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        value = of_class<TestDocumentOptions>(other).value;
        return IZPConfigurationObject::operator=(other);
    }
    int save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent, int mode) const override
    {
        XmlSerializer::Element e = nullptr;
        const int code = s.CreateElement(parent, name, e);
        // Codes from 1000 up are failures, such as the 1090 and 1116 seen in these tests. They end
        // the save before the element is used; lower codes let it go on.
        return code >= 1000 ? code : s.WriteInt(e, u8("value"), value, mode);
    }
    int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent) override
    {
        XmlSerializer::Element e = nullptr;
        const int code = s.GetElement(parent, name, e);
        const std::int32_t none = 0;
        return code >= 1000 ? code : s.ReadInt(e, u8("value"), value, &none);
    }
    // The macro pair gives the class its wxWidgets run-time information and a way to be created
    // from it, which needs a default constructor. The type definitions below name the class by
    // wxCLASSINFO alone.
    wxDECLARE_DYNAMIC_CLASS(TestDocumentOptions);
};
wxIMPLEMENT_DYNAMIC_CLASS(TestDocumentOptions, IZPConfigurationObject);

// The texts type's default file-type options (one setting), in place of the real ones.
class TestTextFileTypeOptions : public TestDocumentOptions
{
    // Nothing but the class identity is new here. The value and the XML methods are inherited, so
    // a cast to TestDocumentOptions still reaches the value.
    wxDECLARE_DYNAMIC_CLASS(TestTextFileTypeOptions);
};
wxIMPLEMENT_DYNAMIC_CLASS(TestTextFileTypeOptions, TestDocumentOptions);

// Stand-ins of the document framework's classes, under their names.
class ZPVindleDocumentHtmlExportOptions : public TestDocumentOptions
{
    // The class name is part of the tested data: the conversion in LegacyLayouts must put it into
    // the class attribute of the html_export item. Renaming the class would break that match.
    wxDECLARE_DYNAMIC_CLASS(ZPVindleDocumentHtmlExportOptions);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleDocumentHtmlExportOptions, TestDocumentOptions);
class ZPVindleDocumentXmlExportOptions : public TestDocumentOptions
{
    // This name too stands in the XML fixtures as a class attribute, so it has to stay in step
    // with them.
    wxDECLARE_DYNAMIC_CLASS(ZPVindleDocumentXmlExportOptions);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleDocumentXmlExportOptions, TestDocumentOptions);

namespace
{
// This is a plain function because set_font_provider takes its address.
ZubDescStr font() { return u8("Monospace 10"); }

// Gives -1 when the type has no options or they are of another class. That keeps such a case apart
// from 0, the value of untouched options.
int value_of(const SZPVindleAllDocumentsOptions& set, const char* type)
{
    auto* o = dynamic_cast<TestDocumentOptions*>(set.get_document_type_options(u8(type), true));
    return o ? o->value : -1;
}

void set_value(SZPVindleAllDocumentsOptions& set, const char* type, int value)
{
    // The pointer is used without a check, so the call counts on getting an object even from a
    // fresh set. The cast to a reference throws std::bad_cast for another class, which fails the
    // test instead of writing to a wrong object.
    dynamic_cast<TestDocumentOptions&>(*set.get_document_type_options(u8(type), true)).value = value;
}

// googletest builds a new fixture for each test, so the three document types exist before a test
// creates its sets and go away after it. Texts has a class for default file-type options, images
// has none, and folders is the collection type, marked by the last argument.
struct OptionsSets : testing::Test
{
    ZPVindleDocumentType texts{vindle_test::document_type_definition("texts", "Text comparison", wxCLASSINFO(TestDocumentOptions), wxCLASSINFO(TestTextFileTypeOptions),
                               false)};
    ZPVindleDocumentType images{vindle_test::document_type_definition("images", "Image comparison", wxCLASSINFO(TestDocumentOptions), nullptr, false)};
    ZPVindleDocumentType folders{vindle_test::document_type_definition("folders", "Folder comparison", wxCLASSINFO(TestDocumentOptions), nullptr, true)};
    ~OptionsSets() override
    {
        // The provider is static and would outlive the test that set it. DefaultsAndIdentity
        // expects an empty font while there is none, so it is cleared here to keep the tests
        // independent of their order.
        SZPVindleAllDocumentsOptions::set_font_provider(nullptr);
    }

    // The set saved under "set" in a fresh document, checked by xmllint.
    static std::string saved(const SZPVindleAllDocumentsOptions& set, const char* type = "")
    {
        XmlSerializer xml;
        // An empty type name saves the options of the document types together; a name such as
        // "texts" limits the save to that type.
        EXPECT_EQ(0, set.save_to_xml_for_document_type(xml, u8("set"), nullptr, 0, u8(type)));
        const std::string text = str(xml.GetXML());
        // The dump itself is not needed here; the call is made for the check of the text.
        peer_dump(text);
        return text;
    }
};
} // namespace

TEST_F(OptionsSets, DefaultsAndIdentity)
{
    SZPVindleAllDocumentsOptions set;
    EXPECT_TRUE(set.unique_id == ZubGuid());
    EXPECT_TRUE(set.preferred_name.is_empty());
    EXPECT_TRUE(set.reports_options.legend);
    EXPECT_EQ(0, set.reports_options.css);
    EXPECT_TRUE(set.reports_options.css_path.is_empty());
    EXPECT_TRUE(set.reports_options.generate_subdocuments_in_subfolder);
    EXPECT_FALSE(set.shared_options_isolation.file_types_options);
    EXPECT_FALSE(set.shared_options_isolation.filters);
    // A new set counts no references, even though the tests keep it as a local variable.
    EXPECT_EQ(0, set.get_ref_count());

    // Without a provider the font stays empty; the identity is kept by later calls.
    set.ensure_identity();
    // Keeping the first identity lets the test tell apart the two things ensure_identity does: it
    // creates an identifier when there is none, and it fills in the font when a provider can give
    // one.
    const ZubGuid id = set.unique_id;
    EXPECT_FALSE(id == ZubGuid());
    EXPECT_TRUE(set.display_options.default_font.is_empty());
    // The second call now finds an identifier but still no font, so it must leave the first and
    // fill in the second.
    SZPVindleAllDocumentsOptions::set_font_provider(&font);
    set.ensure_identity();
    EXPECT_TRUE(set.unique_id == id);
    EXPECT_EQ("Monospace 10", str(set.display_options.default_font));

    // reset: new identity, factory document-type options; reports stay.
    set_value(set, "texts", 5);
    // The legend is on by default, so turning it off shows whether reset touches the report
    // options. It must not, while the texts value goes from 5 back to 0 and the name becomes
    // empty.
    set.reports_options.legend = false;
    set.preferred_name = u8("Work");
    set.reset();
    EXPECT_FALSE(set.unique_id == id);
    EXPECT_EQ(0, value_of(set, "texts"));
    EXPECT_FALSE(set.reports_options.legend);
    EXPECT_TRUE(set.preferred_name.is_empty());

    // Registrations: no default file type for a collection type or a type without one.
    EXPECT_NE(nullptr, set.default_file_types_options->get_member(u8("texts"), true).pointer());
    // Folders could be refused for either reason, as it is a collection type and was also defined
    // without a file-type class.
    EXPECT_EQ(nullptr, set.default_file_types_options->get_member(u8("folders"), true).pointer());
}

TEST_F(OptionsSets, CopiesAndEqualityParts)
{
    SZPVindleAllDocumentsOptions a;
    a.ensure_identity();
    a.preferred_name = u8("A");
    set_value(a, "texts", 1);
    set_value(a, "folders", 2);
    dynamic_cast<TestDocumentOptions&>(*a.default_file_types_options->get_member(u8("texts"), true))
        .value = 7;

    // The copy is checked in two ways: by equals, and through the general configuration interface,
    // which the cast selects.
    SZPVindleAllDocumentsOptions copy(a);
    EXPECT_TRUE(copy.equals(a));
    EXPECT_TRUE(copy == static_cast<const IZPConfigurationObject&>(a));

    struct Case
    {
        const char* type;
        // The values expected in the destination. Copying for folders also brings the texts
        // options (1 and 2), while copying for texts leaves folders at its factory value 0.
        int texts, folders;
    } cases[] = {{"folders", 1, 2}, {"texts", 1, 0}};
    for (const auto& c : cases)
    {
        SZPVindleAllDocumentsOptions destination;
        // The identifier and the name go along whichever type is asked for, so the destination
        // counts as the same set and not as a new one.
        a.copy_for_document_type(destination, u8(c.type));
        EXPECT_EQ(c.texts, value_of(destination, "texts")) << c.type;
        EXPECT_EQ(c.folders, value_of(destination, "folders")) << c.type;
        EXPECT_TRUE(destination.unique_id == a.unique_id);
        EXPECT_EQ("A", str(destination.preferred_name));
        // The default file types are never copied.
        EXPECT_EQ(0, dynamic_cast<TestDocumentOptions&>(
                         *destination.default_file_types_options->get_member(u8("texts"), true))
                         .value);
    }

    // Part 2 ignores the export options, part 1 the identity, equals neither.
    SZPVindleAllDocumentsOptions b(a);
    // This is the single difference between a and b: equals sees it and part 2 does not.
    dynamic_cast<TestDocumentOptions&>(*b.export_options.get_member(u8("html_export"), true)).value = 3;
    EXPECT_FALSE(a.equals(b));
    EXPECT_TRUE(a.is_subpart_equal(b, 2));
    SZPVindleAllDocumentsOptions c(a);
    // Here the name is the single difference. Part 2 sees it and part 1 does not, so the two parts
    // cover different things and can't stand in for each other.
    c.preferred_name = u8("C");
    EXPECT_TRUE(a.is_subpart_equal(c, 1));
    EXPECT_FALSE(a.is_subpart_equal(c, 2));

    // transfer_from leaves the export options.
    SZPVindleAllDocumentsOptions d;
    // The source b has 3 in its HTML export options and 1 for texts. The destination keeps its own
    // export value 0 and takes over the 1.
    d.transfer_from(b);
    EXPECT_EQ(0, dynamic_cast<TestDocumentOptions&>(
                     *d.export_options.get_member(u8("html_export"), true))
                     .value);
    EXPECT_EQ(1, value_of(d, "texts"));

    // An object of another configuration class compiles in both calls because they accept the
    // common interface. The class is checked at run time, and a mismatch throws.
    ZPConfig other;
    EXPECT_THROW((void)a.operator==(static_cast<const IZPConfigurationObject&>(other)), ZubError);
    EXPECT_THROW(a = other, ZubError);
}

TEST_F(OptionsSets, SharedComparisonOptionsDiffer)
{
    SZPVindleAllDocumentsOptions a;
    SZPVindleAllDocumentsOptions b;
    EXPECT_FALSE(SZPVindleAllDocumentsOptions::shared_comparison_options_differ(a, b));
    // The object is handed over to the set through set_member and is not deleted here.
    auto* inactive = new ZPVindleUserFilterOptions;
    inactive->set_name(u8("f"));
    // An inactive filter has no effect on a comparison, so its presence on one side is not a
    // difference. Two sets with different filter lists can therefore still count as alike.
    inactive->set_active(0);
    b.shared_options_cache.filters.loading.set_member(u8("0"), inactive);
    EXPECT_FALSE(SZPVindleAllDocumentsOptions::shared_comparison_options_differ(a, b));
    auto* type = new SZPVindleFileTypesOptions;
    // No filter changes between the two checks, so the file type alone turns the answer to true.
    type->label = u8("t");
    b.shared_options_cache.file_types_options.set_member(u8("0"), type);
    EXPECT_TRUE(SZPVindleAllDocumentsOptions::shared_comparison_options_differ(a, b));
}

TEST_F(OptionsSets, SaveAndLoad)
{
    SZPVindleAllDocumentsOptions set;
    set.ensure_identity();
    set.preferred_name = u8("Work");
    // The values set here and below are not the defaults and lie in different parts of the set, so
    // a part lost on the way through XML makes equals fail.
    set_value(set, "texts", 4);
    set_value(set, "images", 6);
    set.reports_options.css = 2;
    set.shared_options_isolation.filters = true;
    const std::string text = saved(set);

    XmlSerializer xml;
    // The saved text is parsed into a new document, so the load sees what was written and nothing
    // that the first serializer still held.
    ASSERT_EQ(0, xml.Parse(u8(text)));
    SZPVindleAllDocumentsOptions back;
    ASSERT_EQ(0, back.load_from_xml(xml, u8("set"), nullptr));
    EXPECT_TRUE(back.equals(set));

    // One document type only.
    const std::string texts_only = peer_dump(saved(set, "texts"));
    // Both types have options in the set, so the missing images item shows the effect of the type
    // name and not an empty value.
    EXPECT_NE(std::string::npos, texts_only.find("item key=texts"));
    EXPECT_EQ(std::string::npos, texts_only.find("item key=images"));

    XmlSerializer absent;
    ASSERT_EQ(0, absent.Parse(u8("<r/>")));
    XmlSerializer::Element r = nullptr;
    ASSERT_EQ(0, absent.GetElement(nullptr, u8("r"), r));
    // The parent exists but has no "set" child; the load reports that with 1116.
    EXPECT_EQ(1116, back.load_from_xml(absent, u8("set"), r));
}

// While streaming, a closed element is written and deleted: a save with an empty name
// writes into the caller's element and leaves its closing to the caller, who may go on
// writing into it; a named save closes what it made.
TEST_F(OptionsSets, StreamedIntoTheCallersElement)
{
    // The same set is saved twice below, once into an existing element and once under its own
    // name, and both must load back equal to it.
    SZPVindleAllDocumentsOptions set;
    set.ensure_identity();
    set.preferred_name = u8("Work");
    set_value(set, "texts", 4);
    ZubByteStream stream;
    ZubByteStreamIter position{&stream};
    XmlSerializer xml;
    ASSERT_EQ(0, xml.StreamOutputTo(position, false));
    XmlSerializer::Element root = nullptr, options = nullptr, after = nullptr;
    xml.AddElement(nullptr, u8("r"), root);
    // The root's opening tag is sent to the stream first, since elements inside it are written and
    // dropped before the root is complete.
    xml.WriteElementOpening(root);
    xml.AddElement(root, u8("options"), options);
    // The element named "options" belongs to the test. If the save closed it, it would already be
    // gone from the document when the next line adds a child to it.
    ASSERT_EQ(0, set.save_to_xml(xml, ZubDescStr(ZubEnc::utf8), options, 0));
    xml.AddElement(options, u8("after"), after);
    xml.CloseElement(after);
    // A child has to be closed before its parent, so "after" goes first and then "options".
    xml.CloseElement(options);
    ASSERT_EQ(0, set.save_to_xml(xml, u8("set"), root, 0));
    // The stream is read up to the iterator's position, which is how far the writer has come. The
    // root is still open at this point, so the closing tag of "set" can't be there because of the
    // final close.
    std::string text(position.get_position(), '\0');
    ASSERT_TRUE(stream.read(0, text.data(), text.size()));
    EXPECT_NE(std::string::npos, text.find("</set>")) << "the named save went out at once";
    // This ends what is still open. The text is not well formed before that, so the position is
    // asked for again and the stream read once more before parsing.
    xml.CloseElement(nullptr);
    text.resize(position.get_position());
    ASSERT_TRUE(stream.read(0, text.data(), text.size()));

    XmlSerializer back;
    ASSERT_EQ(0, back.Parse(u8(text)));
    XmlSerializer::Element r = nullptr, o = nullptr, last = nullptr;
    ASSERT_EQ(0, back.GetElement(nullptr, u8("r"), r));
    ASSERT_EQ(0, back.GetElement(r, u8("options"), o));
    XMLite::Cursor cursor = nullptr;
    // Walks the children of "options" and remembers the last one. It must be "after", which shows
    // that the set's own content came before it in the same element.
    for (XmlSerializer::Element e = nullptr; back.FindNextChildElement(o, false, e, cursor) == 0;)
    {
        last = e;
        // A null or end cursor means that the child just found was the last one, so the loop stops
        // before asking for another.
        if (!cursor || cursor == XMLite::cursor_end())
            break;
    }
    ASSERT_NE(nullptr, last);
    EXPECT_EQ("after", str(back.GetNodeName(last)));
    // Both forms load in the same way. The extra child "after" in "options" doesn't disturb the
    // load.
    for (const char* name : {"options", "set"})
    {
        SZPVindleAllDocumentsOptions loaded;
        ASSERT_EQ(0, loaded.load_from_xml(back, u8(name), r)) << name;
        EXPECT_TRUE(loaded.equals(set)) << name;
    }
}

TEST_F(OptionsSets, MembersXml)
{
    const std::string id = "00112233445566778899AABBCCDDEEFF";
    // A default object is saved to get a complete display_options element, so the cases don't
    // depend on a handwritten list of its attributes. The first case leaves the element out and
    // fails with 1090.
    const std::string display = [] {
        XmlSerializer xml;
        SaveDisplayOptionsToXML(xml, nullptr, u8("display_options"), SZPVindleDisplayOptions(), 0);
        return str(xml.GetXML());
    }();
    const std::string cache = R"(<shared_options_cache><filters/></shared_options_cache>)";
    struct Case
    {
        std::string text;
        // The identifier and name are read even when the load then fails for want of display
        // options. An identifier of 31 digits, made by substr(1), is rejected, and a missing one
        // is accepted.
        int code;
        bool id_read;       // unique_id and preferred_name read
        // Elements that are absent leave the set's own objects in place. The last case has both
        // elements, so its legend becomes "yes" and its empty list of default file types drops the
        // object with the value 9.
        bool reports_kept;  // the set's own report options stay
        bool defaults_kept; // the default file-type objects stay
    } cases[] = {
        {"<s unique_id='" + id + "' preferred_name='P'>" + cache + "</s>", 1090, true, true, true},
        {"<s unique_id='" + id + "' preferred_name='P'>" + display + cache + "</s>", 0, true, true,
         true},
        {"<s unique_id='" + id.substr(1) + "'>" + display + cache + "</s>", 1090, false, true, true},
        {"<s>" + display + cache +
             "<default_file_types_options/><reports_options legend='yes' css='0' css_path='' "
             "generate_subdocuments_in_subfolder='yes'/></s>",
         0, false, false, false},
    };
    ZubGuid expected;
    ASSERT_EQ(0, expected.set_from_text(u8(id)).code());
    for (const auto& c : cases)
    {
        SZPVindleAllDocumentsOptions set;
        // The legend is on and the value 0 in a new set. Changing both first makes kept members
        // look different from ones that were replaced.
        set.reports_options.legend = false;
        dynamic_cast<TestDocumentOptions&>(*set.default_file_types_options->get_member(u8("texts"), true))
            .value = 9;
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(c.text)));
        // An empty name reads the parent element itself.
        XmlSerializer::Element s = nullptr;
        ASSERT_EQ(0, xml.GetElement(nullptr, u8("s"), s));
        EXPECT_EQ(c.code, LoadAllDocumentsOptionsFromXML(xml, s, ZubDescStr(ZubEnc::utf8), set))
            << c.text;
        EXPECT_EQ(c.id_read, set.unique_id == expected) << c.text;
        EXPECT_EQ(c.id_read, str(set.preferred_name) == "P") << c.text;
        EXPECT_EQ(c.reports_kept, !set.reports_options.legend) << c.text;
        // Asking with false and testing for null matters here: in the last case the member is
        // gone, and the check must see that instead of a newly made one.
        auto member = set.default_file_types_options->get_member(u8("texts"), false);
        const auto* o = dynamic_cast<TestDocumentOptions*>(member.pointer());
        EXPECT_EQ(c.defaults_kept, o && o->value == 9) << c.text;
    }
}

namespace
{
// The set element of `fixture` after load_from_xml rewrote it, as ElementTree sees it; the
// load's code in `code`.
std::string converted(const std::string& fixture, int& code)
{
    // Loading an older layout rewrites the parsed document itself, so the same serializer is
    // printed after the load. The set that was filled is not looked at.
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(fixture)));
    SZPVindleAllDocumentsOptions set;
    code = set.load_from_xml(xml, u8("set"), nullptr);
    // The added line feed lets an expected text that ends in one match at the very end of the dump
    // too.
    return peer_dump(str(xml.GetXML())) + "\n";
}
} // namespace

TEST_F(OptionsSets, LegacyLayouts)
{
    // The second fixture shows the numbering: the texts extensions "*.txt" become shared file type
    // 0 and the images extensions "*.png" type 1, each labelled with its document type. In the
    // third, with no extensions, the filters, tab and ignored-lines expression move to the default
    // file type of texts.
    struct Case
    {
        const char* name;
        const char* fixture;
        // The rewriting has to show up in the document even though each of these loads ends in a
        // failure code. An old layout can therefore be converted as far as its fixture goes and
        // still be incomplete.
        int code;
        // In the export case, format 9 becomes the key "status" and 4 becomes "xml_export". An
        // item that already has the key "html_export" keeps it, and its wrong class is replaced by
        // the one that belongs to the key.
        const char* expected; // lines of the dump that must appear, in order
    } cases[] = {
        {"filters under the set win over the comparison's",
         R"(<set><display_options/><file_comparison_options><filters><loading><item key="0" name="old" active="yes"/></loading></filters></file_comparison_options><filters><loading><item key="0" name="new" active="yes"/></loading></filters></set>)",
         1090, "  shared_options_cache\n    filters\n      loading\n        item key=0 name=new active=yes\n"},
        {"extensions become shared file types",
         R"(<set><document_types><item key="texts"><value><comparison text_file_extensions="*.txt"/></value></item><item key="images"><value image_file_extensions="*.png"/></item></document_types></set>)",
         1090,
         "    file_types_options\n"
         "      item key=0\n"
         "        value class=SZPVindleFileTypesOptions patterns=*.txt active=yes label=texts document_type_id=texts\n"
         "          options class=ZPVDTextFileTypeOptions\n"
         "      item key=1\n"
         "        value class=SZPVindleFileTypesOptions patterns=*.png active=yes label=images document_type_id=images\n"
         "          options\n"},
        {"no text extensions: the texts default file type",
         R"(<set><shared_options_cache><filters><loading><item key="0" class="ZPVindleXmlFilterOptions" name="pretty-print-xml"/></loading></filters></shared_options_cache><edition_options tab="8"/><file_comparison_options ignore_line_changes_matching="^#"/></set>)",
         1090,
         "  default_file_types_options\n"
         "    item key=texts\n"
         "      value class=ZPVDTextFileTypeOptions ignore_lines_matching=^#\n"
         "        edition tab=8\n"
         "        filters\n"
         "          loading\n"
         "            item key=0 class=ZPVindleXmlFilterOptions name=pretty-print-xml\n"},
        {"export items keyed by their format",
         R"(<set><export_options><item unique_format="9"/><item unique_format="4" class="ZPVindleDocumentXmlExportOptions"/><item key="html_export" class="ZPVindleDocumentXmlExportOptions"/></export_options></set>)",
         1090,
         "  export_options\n"
         "    item unique_format=9 key=status\n"
         "    item unique_format=4 class=ZPVindleDocumentXmlExportOptions key=xml_export\n"
         "    item key=html_export class=ZPVindleDocumentHtmlExportOptions\n"},
        {"an export item without key or format fails the load",
         R"(<set><export_options><item class="ZPVindleDocumentXmlExportOptions"/></export_options></set>)",
         1116, "  export_options\n"},
    };
    for (const auto& c : cases)
    {
        int code = -1;
        const std::string dump = converted(c.fixture, code);
        // The expected lines must form one unbroken stretch of the dump, indentation included, so
        // an extra element or attribute between them fails the case.
        EXPECT_NE(std::string::npos, dump.find(c.expected)) << c.name << "\n" << dump;
        EXPECT_EQ(c.code, code) << c.name;
    }
}
