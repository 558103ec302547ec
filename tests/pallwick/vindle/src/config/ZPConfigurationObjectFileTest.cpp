// Configuration-object files through a scripted file selector: export of file types and of
// specific options, the failures of import, and the factory file types of a folder; the
// written files checked by xmllint and ElementTree.
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPConfigurationObjectFile.h"
#include "tests/support/DocumentTypeDefinition.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vindle_test;

// Text file-type options as the text document will have them (one setting).
class TestTextOptions : public ZPCounted<SZPVindleSpecificFileTypeOptions>
{
public:
    // Starts at 4 while the export test sets 8, so an 8 after import must have come from the file
    // and not from this default.
    std::int32_t tab = 4;
    ZubDescStr get_document_type_name() const override { return u8("texts"); }
    // Compares through the interface type, which is how the import test checks the loaded options
    // against the exported ones. A new setting has to be added here, in the assignment and in both
    // XML methods, or a lost value would go unnoticed.
    bool operator==(const IZPConfigurationObject& other) const override
    {
        return tab == of_class<TestTextOptions>(other).tab;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        // The own setting is copied first, then the base assignment handles its part and supplies
        // the returned reference.
        tab = of_class<TestTextOptions>(other).tab;
        return IZPConfigurationObject::operator=(other);
    }
    int save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent, int mode) const override
    {
        XmlSerializer::Element e = nullptr;
        // Codes from 1000 up count as failures and are passed on unchanged before the tab is
        // written; with a lower code the new element takes the "tab" attribute.
        const int code = s.CreateElement(parent, name, e);
        return code >= 1000 ? code : s.WriteInt(e, u8("tab"), tab, mode);
    }
    int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent) override
    {
        XmlSerializer::Element e = nullptr;
        // A failure to find the element returns before ReadInt, so the tab keeps its previous
        // value.
        const int code = s.GetElement(parent, name, e);
        return code >= 1000 ? code : s.ReadInt(e, u8("tab"), tab);
    }
    // The wxWidgets class information lets the object be created from its class name, which the
    // exported file stores as class=TestTextOptions. It also needs a default constructor, which
    // the default value of tab keeps available.
    wxDECLARE_DYNAMIC_CLASS(TestTextOptions);
};
wxIMPLEMENT_DYNAMIC_CLASS(TestTextOptions, SZPVindleSpecificFileTypeOptions);

namespace
{
struct Files : testing::Test
{
    TempDir dir;
    std::string chosen;                 // empty: the user cancels
    std::vector<std::string> calls;     // "save|open initial filter"
    std::vector<std::string> reported;  // messages of the reported failures
    // The id "texts" is what exported files carry in document_type_id. An import has to resolve it
    // to this very object, which the export test checks by address.
    ZPVindleDocumentType texts{vindle_test::document_type_definition("texts", "Text comparison", nullptr,
                               wxCLASSINFO(TestTextOptions), false)};

    Files()
    {
        // Stands in for the file dialog: it logs the request and answers with the chosen path, or
        // with a null pointer when chosen is empty, which the callers take as a cancel.
        ZPConfigurationObjectFile::set_selector(
            [this](wxWindow*, bool save, const ZubDescStr& initial, const ZubDescStr& filter)
            {
                calls.push_back(std::string(save ? "save " : "open ") + str(initial) + " " +
                                str(filter));
                return chosen.empty() ? ZPUrlPtr() : ZPUrlPtr(new IZPFileSystemDCUrl(u8(chosen)));
            });
        ZPConfigurationObjectFile::set_error_report(
            [this](const ZubError& error)
            {
                // Joins the code and the thread's error message, such as "1090 no object to load",
                // so a test can match the code alone or the code with its text. The message is
                // read during the callback, while the description still belongs to this error.
                reported.push_back(std::to_string(error.code()) + " " +
                                   str(ZubError::get_thread_description().message));
            });
    }
    ~Files() override
    {
        // Both callbacks capture this fixture, so they are removed before it is destroyed;
        // otherwise a later call would reach a dead object.
        ZPConfigurationObjectFile::set_selector(nullptr);
        ZPConfigurationObjectFile::set_error_report(nullptr);
    }

    bool import(const std::string& path, ZPConfigurationObjectPtr& object)
    {
        // The path reaches the import through the scripted selector; "/start" is merely the
        // initial location handed to it.
        chosen = path;
        return import_file_type(nullptr, object, u8("/start"));
    }
};
} // namespace

TEST_F(Files, ExportSpecificOptionsAndImportBack)
{
    TestTextOptions options;
    options.tab = 8;
    chosen = dir.file("t.crvft");
    // The target already exists with other content, so the export must replace a file and not just
    // create one.
    write_file(chosen, "old");
    ASSERT_TRUE(export_file_type(nullptr, options, u8("/start")));
    EXPECT_EQ((std::vector<std::string>{"save /start File type (*.crvft)|*.crvft"}), calls);
    const std::string bytes = read_file(chosen);
    // The file has to start with the three bytes of the UTF-8 byte order mark, directly followed
    // by the XML declaration. The dump below skips these bytes with substr(3).
    EXPECT_EQ(0u, bytes.find("\xEF\xBB\xBF<?xml")) << bytes;
    EXPECT_EQ("configuration-object class=SZPVindleFileTypesOptions active=yes "
              "label=Text comparison patterns= document_type_id=texts version=1\n"
              "  options class=TestTextOptions tab=8",
              peer_dump(bytes.substr(3)));
    // No file with the ".vindle-new" suffix may stay beside the target after a successful export.
    EXPECT_FALSE(std::filesystem::exists(chosen + ".vindle-new"));

    ZPConfigurationObjectPtr back;
    ASSERT_TRUE(import(chosen, back));
    auto* type = dynamic_cast<SZPVindleFileTypesOptions*>(back.pointer());
    ASSERT_NE(nullptr, type);
    // Compares addresses, not contents: the id in the file must lead back to the fixture's
    // document type.
    EXPECT_EQ(&texts, type->document_type);
    ASSERT_TRUE(type->options);
    EXPECT_TRUE(*type->options == options);
    EXPECT_TRUE(reported.empty());

    // A cancelled dialog: false, nothing reported.
    chosen.clear();
    EXPECT_FALSE(export_file_type(nullptr, *type, u8("")));
    ZPConfigurationObjectPtr none;
    EXPECT_FALSE(import_file_type(nullptr, none, u8("")));
    EXPECT_TRUE(reported.empty());
}

TEST_F(Files, ImportFailures)
{
    // The message is a prefix of the reported text, so "1090" accepts any wording after the code,
    // while the longer entries fix the wording too. The rows cover a wrong root name, a missing
    // version, a missing class, a class of another kind, an unknown class and an empty file.
    struct Case
    {
        const char* content;
        const char* message;
    } cases[] = {
        {R"(<other class="SZPVindleFileTypesOptions" version="1"/>)", "1116"},
        {R"(<configuration-object class="SZPVindleFileTypesOptions" active="yes" label="" )"
         R"(patterns="" document_type_id="texts"/>)",
         "1116"},
        {R"(<configuration-object version="1"/>)", "1090 no object to load"},
        {R"(<configuration-object class="ZPVindleXmlFilterOptions" version="1" active="1" filter_type="0" )"
         R"(tags_not_to_reformat="" reformat_all_tags="no" do_not_indent="no" remember_untouched_tags="yes"/>)",
         "1090 unexpected object type ZPVindleXmlFilterOptions"},
        {R"(<configuration-object class="NoSuchClass" version="1"/>)", "1090"},
        {"", "1090"},
    };
    for (const auto& c : cases)
    {
        // Cleared per row, so the size check below counts the reports of this import alone.
        reported.clear();
        const std::string path = dir.file("bad.crvft");
        write_file(path, c.content);
        ZPConfigurationObjectPtr object;
        EXPECT_FALSE(import(path, object)) << c.content;
        ASSERT_EQ(1u, reported.size()) << c.content;
        // Position 0 means that the report begins with the expected text.
        EXPECT_EQ(0u, reported[0].find(c.message)) << reported[0];
        EXPECT_FALSE(object);
    }
    reported.clear();
    ZPConfigurationObjectPtr object;
    EXPECT_FALSE(import(dir.file("missing.crvft"), object));
    EXPECT_EQ(1u, reported.size());
}

TEST_F(Files, VersionHookSeesTheDocumentFirst)
{
    const std::string path = dir.file("old.crvft");
    write_file(path, R"(<configuration-object class="SZPVindleFileTypesOptions" version="0" )"
                     R"(active="yes" label="L" document_type_id="texts"/>)");
    // Starts at -1 because the file's version is 0; a hook that never ran would otherwise look the
    // same as one that received 0.
    std::int32_t seen = -1;
    ZPConfigurationObjectPtr object;
    chosen = path;
    ZubDescStr chosen_path;
    ASSERT_TRUE(import_configuration_object(
        nullptr, wxCLASSINFO(SZPVindleFileTypesOptions), object, u8("f"), u8("i"), &chosen_path,
        [&](std::int32_t version, XmlSerializer& document)
        {
            seen = version;
            XmlSerializer::Element root = nullptr;
            // A failing ASSERT leaves just this lambda, not the test, so the checks after the
            // import still run.
            ASSERT_EQ(0, document.GetElement(nullptr, u8("configuration-object"), root));
            // The old layout lacked "patterns".
            document.SetAttribute(root, u8("patterns"), u8("*.txt"));
        }));
    EXPECT_EQ(0, seen);
    EXPECT_EQ(path, str(chosen_path));
    // The file has no "patterns" attribute, so "*.txt" can have come only from the hook. This
    // shows that the hook runs before the members are read and that its changes to the document
    // count.
    EXPECT_EQ("*.txt", str(static_cast<SZPVindleFileTypesOptions*>(object.pointer())->patterns));
}

TEST_F(Files, FactoryFileTypes)
{
    SZPVindleFileTypesOptions type;
    type.set_document_type(texts);
    type.label = u8("Logs");
    // The names probe the choice of files: "B.CRVFT" has the extension in capitals, and "c.xml"
    // holds a valid export under a different extension.
    for (const char* name : {"a.crvft", "B.CRVFT", "c.xml"})
    {
        chosen = dir.file(name);
        ASSERT_TRUE(export_file_type(nullptr, type, u8("")));
    }
    write_file(dir.file("d.crvft"), "<broken");

    SZPVindleSharedDocumentsOptions shared;
    import_factory_file_types(shared, u8(dir.path));
    // Of the four files, a.crvft and B.CRVFT are taken in. The XML file is passed over without a
    // report, and the broken one is reported without stopping the others.
    EXPECT_EQ(2, shared.file_types_options.count());
    for (const char* key : {"0", "1"})
    {
        EXPECT_TRUE(shared.file_types_options.get_member(u8(key), false)) << key;
        // Imported entries need real and distinct identifiers, neither the "none" nor the zero
        // value, although both files were exported from the same object.
        const ZubGuid guid = shared.file_types_options.get_guid(u8(key));
        EXPECT_NE(ZubGuid(ZubGuid::ENone), guid);
        EXPECT_NE(ZubGuid(ZubGuid::EZero), guid);
    }
    EXPECT_NE(shared.file_types_options.get_guid(u8("0")), shared.file_types_options.get_guid(u8("1")));
    EXPECT_EQ(1u, reported.size()); // the broken entry

    // Not again once file types exist.
    import_factory_file_types(shared, u8(dir.path));
    // The folder still holds the same files, so a second import that did not stop at the existing
    // entries would raise the count above 2.
    EXPECT_EQ(2, shared.file_types_options.count());
}
