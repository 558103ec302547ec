// User file types: matching by masks and constraints, copies, equality, XML, and the lookups
// by identifier with the default fallback.
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "tests/support/DocumentTypeDefinition.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <gtest/gtest.h>

using namespace vindle_test;

// Specific options whose constraints accept or reject every source.
class TestPickyOptions : public ZPCounted<SZPVindleSpecificFileTypeOptions>
{
public:
    bool accept = false;
    ZubDescStr get_document_type_name() const override { return u8("picky"); }
    bool matches_constraints(SSourceCachedInformation&) const override { return accept; }
    std::uint64_t get_binary_header_maximal_length() const override { return 12; }
    bool operator==(const IZPConfigurationObject& other) const override
    {
        return accept == of_class<TestPickyOptions>(other).accept;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        accept = of_class<TestPickyOptions>(other).accept;
        return IZPConfigurationObject::operator=(other);
    }
    int save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent, int mode) const override
    {
        XmlSerializer::Element e = nullptr;
        const int code = s.CreateElement(parent, name, e);
        return code >= 1000 ? code : s.WriteBool(e, u8("accept"), accept, mode);
    }
    int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent) override
    {
        XmlSerializer::Element e = nullptr;
        const int code = s.GetElement(parent, name, e);
        return code >= 1000 ? code : s.ReadBool(e, u8("accept"), accept);
    }
    wxDECLARE_DYNAMIC_CLASS(TestPickyOptions);
};
wxIMPLEMENT_DYNAMIC_CLASS(TestPickyOptions, SZPVindleSpecificFileTypeOptions);

namespace
{
// Registers the test's document types for one test.
struct FileTypes : testing::Test
{
    ZPVindleDocumentType binaries{vindle_test::document_type_definition("binaries", "Binary comparison", nullptr,
                                  wxCLASSINFO(ZPVDBinaryFileTypeOptions), false)};
    ZPVindleDocumentType picky{vindle_test::document_type_definition("picky", "Picky comparison", nullptr,
                               wxCLASSINFO(TestPickyOptions), false)};
    ZPVindleDocumentType folders{vindle_test::document_type_definition("folders", "Folder comparison", nullptr, nullptr,
                                 true)};
    ~FileTypes() override
    {
    }
};

bool matches(const SZPVindleFileTypesOptions& type, const char* path)
{
    // The converted URL comes first, then the local copy, then the described URL.
    SSourceDescription described;
    described.url = ZPUrlPtr(new IZPFileSystemDCUrl(u8("/other/never.zzz")));
    SSourceCachedInformation source;
    source.description = &described;
    if (path)
        source.local_copy_url = new IZPFileSystemDCUrl(u8(path));
    return type.matches_source(source);
}
} // namespace

TEST_F(FileTypes, MatchingByPatternsAndConstraints)
{
    SZPVindleFileTypesOptions type;
    type.patterns = u8("*.bin;*.dat");
    EXPECT_TRUE(matches(type, "/x/a.bin"));
    EXPECT_FALSE(matches(type, "/x/a.txt"));
    SSourceCachedInformation none;
    EXPECT_FALSE(type.matches_source(none));

    // The compiled masks are dropped by an assignment.
    SZPVindleFileTypesOptions other;
    other.patterns = u8("*.txt");
    type = other;
    EXPECT_TRUE(matches(type, "/x/a.txt"));
    EXPECT_FALSE(matches(type, "/x/a.bin"));
    // Through the configuration-object assignment too.
    other.patterns = u8("*.bin");
    static_cast<IZPConfigurationObject&>(type) = other;
    EXPECT_TRUE(matches(type, "/x/a.bin"));

    // Empty patterns accept every name; the specific options may still refuse.
    SZPVindleFileTypesOptions any;
    EXPECT_TRUE(matches(any, "/x/whatever"));
    any.set_document_type(picky);
    EXPECT_FALSE(matches(any, "/x/whatever"));
    EXPECT_EQ(12u, any.get_binary_header_maximal_length());
    static_cast<TestPickyOptions*>(any.options.pointer())->accept = true;
    EXPECT_TRUE(matches(any, "/x/whatever"));

    // Patterns that do not compile match nothing, without an error escaping.
    SZPVindleFileTypesOptions broken;
    broken.patterns = u8("[ab");
    EXPECT_FALSE(matches(broken, "[ab"));
}

TEST_F(FileTypes, DocumentTypeCopyAndEquality)
{
    SZPVindleFileTypesOptions type;
    type.set_document_type(binaries);
    EXPECT_EQ("binaries", str(type.document_type_id));
    EXPECT_EQ(&binaries, type.document_type);
    ASSERT_TRUE(type.options);
    EXPECT_EQ(wxCLASSINFO(ZPVDBinaryFileTypeOptions), type.options->GetClassInfo());
    SZPVindleFileTypesOptions folder;
    folder.set_document_type(folders);
    EXPECT_FALSE(folder.options);

    const SZPVindleFileTypesOptions copy(type);
    ASSERT_TRUE(copy.options);
    EXPECT_NE(type.options.pointer(), copy.options.pointer());
    EXPECT_EQ(type.options->GetClassInfo(), copy.options->GetClassInfo());
    EXPECT_TRUE(copy == type);

    SZPVindleFileTypesOptions inactive(type);
    inactive.active = false;
    EXPECT_FALSE(inactive == type);
    EXPECT_TRUE(inactive.is_subpart_equal(type, 1));
    EXPECT_FALSE(inactive.is_subpart_equal(type, 0));

    // With and without specific options differ, both ways.
    SZPVindleFileTypesOptions bare(type);
    bare.options.empty();
    EXPECT_FALSE(bare == type);
    EXPECT_FALSE(type == bare);

    static_cast<ZPVDBinaryFileTypeOptions*>(inactive.options.pointer())->dynamic_fields_script =
        u8("x");
    EXPECT_FALSE(inactive.is_subpart_equal(type, 1));

    try
    {
        (void)(type == static_cast<const IZPConfigurationObject&>(ZPVDBinaryDiffOptions()));
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1029, error.code());
    }
}

TEST_F(FileTypes, Xml)
{
    SZPVindleFileTypesOptions type;
    type.set_document_type(binaries);
    type.label = u8("");
    type.patterns = u8("*.elf");
    XmlSerializer xml;
    ASSERT_EQ(0, type.save_to_xml(xml, u8("ft"), nullptr, 0));
    const std::string dump = peer_dump(str(xml.GetXML()));
    EXPECT_EQ(0u, dump.find("ft active=yes label= patterns=*.elf document_type_id=binaries\n"
                            "  options class=ZPVDBinaryFileTypeOptions dynamic_fields_script=\n"))
        << dump;
    SZPVindleFileTypesOptions back;
    ASSERT_EQ(0, back.load_from_xml(xml, u8("ft"), nullptr));
    EXPECT_TRUE(back == type);
    EXPECT_EQ(&binaries, back.document_type);

    // Without "options": the document type's default options; an unknown type keeps none.
    XmlSerializer plain;
    ASSERT_EQ(0, plain.Parse(u8(R"(<a><ft active="no" label="L" patterns="" document_type_id="picky"/>)"
                                R"(<u active="no" label="L" patterns="" document_type_id="nope"/>)"
                                R"(<m active="yes" label="M" document_type_id="picky"/></a>)")));
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, plain.GetElement(nullptr, u8("a"), root));
    SZPVindleFileTypesOptions picked;
    ASSERT_EQ(0, picked.load_from_xml(plain, u8("ft"), root));
    ASSERT_TRUE(picked.options);
    EXPECT_EQ(wxCLASSINFO(TestPickyOptions), picked.options->GetClassInfo());
    SZPVindleFileTypesOptions unknown;
    ASSERT_EQ(0, unknown.load_from_xml(plain, u8("u"), root));
    EXPECT_EQ(nullptr, unknown.document_type);
    EXPECT_FALSE(unknown.options);
    // Without "patterns": 1090 after active and label were read.
    SZPVindleFileTypesOptions partial;
    EXPECT_EQ(1090, partial.load_from_xml(plain, u8("m"), root));
    EXPECT_EQ("M", str(partial.label));
    EXPECT_TRUE(partial.patterns.is_empty());
}

TEST_F(FileTypes, Lookups)
{
    ZPConfig shared(true, true);
    shared.set_default_class(wxCLASSINFO(SZPVindleFileTypesOptions));
    ZPConfig defaults;
    defaults.set_member_class(u8("binaries"), wxCLASSINFO(ZPVDBinaryFileTypeOptions));
    defaults.set_member_class(u8("picky"), wxCLASSINFO(TestPickyOptions));

    SZPVindleFileTypesOptions* picky_type = new SZPVindleFileTypesOptions;
    picky_type->set_document_type(picky);
    ZubGuid guid;
    guid.generate();
    shared.set_member(u8("0"), picky_type, guid);

    SZPVindleFileTypeId id{u8("binaries"), ZubGuid(ZubGuid::ENone), ZubGuid()};
    EXPECT_FALSE(find_file_type_options(shared, defaults, id, false));
    auto found = find_file_type_options(shared, defaults, id, true);
    ASSERT_TRUE(found);
    EXPECT_EQ(wxCLASSINFO(ZPVDBinaryFileTypeOptions), found->GetClassInfo());
    id.file_type = ZubGuid(ZubGuid::EZero);
    EXPECT_EQ(found.pointer(), find_file_type_options(shared, defaults, id, true).pointer());

    id.file_type.generate();
    try
    {
        find_file_type_options(shared, defaults, id, true);
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
    }
    // A deleted file type falls back to the default options.
    EXPECT_EQ(found.pointer(), fnResolveFileTypeOptions(shared, defaults, id, true).pointer());

    // A file type gives its options when they are of the type's default class.
    SZPVindleFileTypeId picky_id{u8("picky"), guid, ZubGuid()};
    EXPECT_EQ(picky_type->options.pointer(),
              fnResolveFileTypeOptions(shared, defaults, picky_id, true).pointer());
    // Asked for as binaries, it is not of that class: the binaries default.
    SZPVindleFileTypeId wrong{u8("binaries"), guid, ZubGuid()};
    EXPECT_EQ(found.pointer(), fnResolveFileTypeOptions(shared, defaults, wrong, true).pointer());
}
