// Converters: activation by pattern, stored form and ".crvcv" files, output naming.
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/ZPConfigurationObjectFile.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/support/DocumentTypeDefinition.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace vindle_test;

namespace
{
// Two registered document types for the restriction rule.
struct ZPVindleUserFilterOptionsTypes : testing::Test
{
    // The first two arguments are the type's key and its title; the key "texts" is what a
    // converter stores as output_document_type. The types are members, so a new pair exists for
    // each test and a converter's type pointer can be compared with &texts or &binaries.
    ZPVindleDocumentType texts{document_type_definition("texts", "Text comparison", nullptr, nullptr, false)};
    ZPVindleDocumentType binaries{
        document_type_definition("binaries", "Binary comparison", nullptr, nullptr, false)};
};

// Asks should_apply with neither a byte stream nor MIME hints, so the answer rests on the
// converter's own fields, the path and the context. The converter is passed by non-const reference
// because one object is asked repeatedly while its pattern changes.
bool applies(ZPVindleUserFilterOptions& c, const char* path,
             const ZPVindleFilterOptions::SApplicationCtxt& context = {})
{
    SSourceDescription source;
    // A null path leaves source.url empty, which is how the "no URL" case differs from a URL with
    // an unmatched name.
    if (path)
        source.url = ZPUrlPtr(new IZPFileSystemDCUrl(u8(path)));
    SFiltersSideEffectsByRole effects;
    return c.should_apply(nullptr, source, nullptr, ZubMime::SHints(), context, E3WayUndefined,
                          effects);
}

// Saves under the element name "c" and returns the dump of the XML, in which attributes keep their
// stored order. A change in key order therefore breaks the comparisons as much as a changed value
// does.
std::string save(const ZPVindleUserFilterOptions& c)
{
    XmlSerializer xml;
    EXPECT_EQ(0, c.save_to_xml(xml, u8("c"), nullptr, 0));
    return peer_dump(str(xml.GetXML()));
}

// Returns the load's code instead of checking it, so that callers can expect failures; only the
// parse itself must succeed here. Fields read before a failure stay changed in the converter.
int load(ZPVindleUserFilterOptions& c, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return c.load_from_xml(xml, u8("c"), nullptr);
}
} // namespace

TEST_F(ZPVindleUserFilterOptionsTypes, ConverterActivationByPattern)
{
    using Ctxt = ZPVindleFilterOptions::SApplicationCtxt;
    const Ctxt none;
    // The context holds the expected document type first and the sub-document flag second. Keeping
    // the two apart lets each case vary one restriction at a time.
    const Ctxt sub_doc{nullptr, true};
    const Ctxt for_texts{&texts, false};
    const Ctxt for_binaries{&binaries, false};
    struct Case
    {
        const char* what;
        const char* pattern;
        const char* path;
        Ctxt context;
        bool applies;
        // The defaulted fields describe a converter that nothing but its pattern holds back: an
        // application is set, sub-documents are allowed and no type is required. A row names
        // further fields only to switch one of these. Initialisation goes by position, so a new
        // field belongs at the end.
        std::int32_t active = 2;
        const char* application = "tr";
        bool folder_output = false;
        bool sub_doc_allowed = true;
        const ZPVindleDocumentType* type = nullptr;
    } cases[] = {
        {"case-sensitive mask", "*.DOC", "/d/report.doc", none, false},
        {"same case", "*.doc", "/d/report.doc", none, true},
        {"version-control decoration removed", "*.doc", "/d/report.doc.mine", none, true},
        {"revision decoration removed", "*.doc", "/d/report.doc.r1234", none, true},
        {"default pattern, a dot", "*.*", "/d/a.b", none, true},
        {"default pattern, no dot", "*.*", "/d/README", none, false},
        {"empty pattern", "", "/d/README", none, true},
        {"folder masks only", "build/", "/d/README", none, true},
        {"two masks", "*.odt;*.doc", "/d/a.doc", none, true},
        {"path mask", "/d/*.doc", "/d/a.doc", none, true},
        {"path mask elsewhere", "/e/*.doc", "/d/a.doc", none, false},
        {"no URL", "", nullptr, none, false},
        {"empty application", "*.doc", "/d/a.doc", none, false, 1, ""},
        {"off", "*.doc", "/d/a.doc", none, false, 0},
        {"on", "*.doc", "/d/a.doc", none, true, 1},
        {"sub-document, folder output", "*.doc", "/d/a.doc", sub_doc, false, 1, "tr", true},
        {"sub-document, not allowed", "*.doc", "/d/a.doc", sub_doc, false, 1, "tr", false, false},
        {"sub-document, allowed", "*.doc", "/d/a.doc", sub_doc, true, 1},
        {"folder output, not a sub-document", "*.doc", "/d/a.doc", none, true, 1, "tr", true},
        {"restricted, no type expected", "*.doc", "/d/a.doc", none, true, 1, "tr", false, true, &texts},
        {"restricted, same type", "*.doc", "/d/a.doc", for_texts, true, 1, "tr", false, true, &texts},
        {"restricted, another type", "*.doc", "/d/a.doc", for_binaries, false, 1, "tr", false, true, &texts},
        {"unrestricted, a type expected", "*.doc", "/d/a.doc", for_binaries, true},
    };
    for (const Case& c : cases)
    {
        // A new converter per row keeps a pattern matcher cached for one row from answering for
        // the next.
        ZPVindleUserFilterOptions converter;
        converter.set_active(c.active);
        converter.set_program(u8(c.application), u8("$(input) $(output)"));
        // The first argument selects activation by pattern, so the empty script is not consulted.
        // The type restricts only when the context expects one: with &texts set, no expected type
        // gives true, texts gives true and binaries gives false.
        converter.set_activation(true, u8(c.pattern), c.type, u8(""), c.folder_output,
                                 c.sub_doc_allowed);
        EXPECT_EQ(c.applies, applies(converter, c.path, c.context)) << c.what;
    }

    // A new pattern takes effect at once, a script activation does not apply (yet).
    ZPVindleUserFilterOptions converter;
    // Only the application is set; the default activation 2 and the default pattern *.* do the
    // rest, since "a.doc" contains a dot. This first call also gives the converter a chance to
    // cache a matcher for *.*, which the following changes must make stale.
    converter.application = u8("tr");
    EXPECT_TRUE(applies(converter, "/d/a.doc"));
    converter.set_activation(true, u8("*.odt"), nullptr, u8(""), false, false);
    EXPECT_FALSE(applies(converter, "/d/a.doc"));
    // The field is assigned directly this time, without set_activation, and the match must still
    // follow the new value. A cache refreshed only by the setter would go on answering for *.odt.
    converter.pattern = u8("*.doc");
    EXPECT_TRUE(applies(converter, "/d/a.doc"));
    // With false as first argument the pattern passed is dropped: *.doc stays in the field and
    // *.odt is not stored. The converter then declines even though the kept pattern would match
    // the path.
    converter.set_activation(false, u8("*.odt"), nullptr, u8("return true;"), false, false);
    EXPECT_EQ("*.doc", str(converter.pattern));
    EXPECT_EQ("return true;", str(converter.script_for_activation));
    EXPECT_FALSE(applies(converter, "/d/a.doc"));
    // Copies and loads start with a fresh cache.
    ZPVindleUserFilterOptions copy(converter);
    // Switching the copy back to pattern activation is enough, because the kept *.doc was copied
    // along with the script. The original still declines, so the two objects do not share the
    // flag.
    copy.include_pattern = true;
    EXPECT_TRUE(applies(copy, "/d/a.doc"));
    SFiltersSideEffectsByRole effects;
    // A converter offers no options box through this call and answers 1003, even with null
    // arguments.
    EXPECT_EQ(1003, converter.show_options_box(nullptr, nullptr, effects));
}

TEST_F(ZPVindleUserFilterOptionsTypes, ConverterStoredForm)
{
    // The defaults matter as a baseline for loading: a new converter refuses sub-documents, while
    // stored text that lacks that key loads as allowing them.
    ZPVindleUserFilterOptions fresh;
    EXPECT_FALSE(fresh.may_apply_if_as_sub_doc);
    EXPECT_EQ(2, fresh.get_active());
    // No output_document_type appears here, since a converter without a type leaves the key out
    // instead of writing an empty one. Empty strings, by contrast, are written.
    EXPECT_EQ("c active=2 name= application= arguments= check_exit_code=no default_success_code=0 "
              "output_is_folder=no may_apply_if_as_sub_doc=no include_pattern=yes pattern=*.* "
              "script_for_activation= fixed_output_extension=yes output_extension= "
              "script_for_output_filename=",
              save(fresh));

    ZPVindleUserFilterOptions c;
    // The arrow lies outside ASCII, so the round trip below also covers the encoding of names.
    c.set_name(u8("Word → text"));
    c.set_program(u8("/usr/bin/antiword"), u8("$(input)"));
    c.check_exit_code = true;
    c.default_success_code = 3;
    c.set_activation(true, u8("*.doc"), &texts, u8(""), false, true);
    c.set_output_naming(true, u8("txt"), u8("ignored"));
    const std::string dump = save(c);
    // The type is written by its key, between the pattern and the activation script. Searching for
    // the three neighbours together fixes the position as well as the value.
    EXPECT_NE(std::string::npos, dump.find("pattern=*.doc output_document_type=texts script_for_activation="))
        << dump;
    ZPVindleUserFilterOptions back;
    XmlSerializer xml;
    ASSERT_EQ(0, c.save_to_xml(xml, u8("c"), nullptr, 0));
    ASSERT_EQ(0, back.load_from_xml(xml, u8("c"), nullptr));
    EXPECT_TRUE(back == c);
    // Compares addresses, not keys: loading looks the stored "texts" up among the registered types
    // and must return the very object the fixture holds.
    EXPECT_EQ(&texts, back.output_document_type);

    // A stored converter without the sub-document key may apply to sub-documents; an unknown
    // type name gives no type.
    ZPVindleUserFilterOptions old;
    // Both fields are set beforehand so that the load has something to overwrite. The unknown type
    // name must clear the pointer, and the absent output_extension must empty the string; without
    // these values a load that skipped the keys would pass too.
    old.output_document_type = &texts;
    old.output_extension = u8("kept?");
    EXPECT_EQ(0, load(old, R"(<c active="1" name="n" application="a" arguments="" check_exit_code="no" )"
                           R"(default_success_code="0" pattern="*.x" output_document_type="nosuch"/>)"));
    EXPECT_TRUE(old.may_apply_if_as_sub_doc);
    EXPECT_EQ(nullptr, old.output_document_type);
    EXPECT_EQ("", str(old.output_extension));

    // A missing "pattern": 1116, the keys before it read, those after it kept.
    ZPVindleUserFilterOptions partial;
    // These values differ from the ones in the text, "new" and "yes", so the checks can tell a key
    // that was not reached from one that was read.
    partial.script_for_activation = u8("kept");
    partial.fixed_output_extension = false;
    // Reading runs in the stored order and stops at the first required key that is absent. The two
    // keys present after the gap are thus ignored, while default_success_code, which comes before
    // it, has already become 4. The text also lacks "active", and that does not stop the load.
    EXPECT_EQ(1116, load(partial, R"(<c name="n" application="a" arguments="x" check_exit_code="yes" )"
                                  R"(default_success_code="4" script_for_activation="new" fixed_output_extension="yes"/>)"));
    EXPECT_EQ("n", str(partial.name));
    EXPECT_EQ(4, partial.default_success_code);
    EXPECT_EQ("kept", str(partial.script_for_activation));
    EXPECT_FALSE(partial.fixed_output_extension);
    // A value that is present but unreadable gives 1090, in contrast to 1116 for something absent.
    // "maybe" is no yes/no value, and "on" is no number for active.
    EXPECT_EQ(1090, load(partial, R"(<c name="n" application="a" arguments="" check_exit_code="maybe"/>)"));
    EXPECT_EQ(1090, load(partial, R"(<c active="on" name="n"/>)"));
    // The element asked for is "c", so a document holding only "d" counts as absent, not as
    // malformed.
    EXPECT_EQ(1116, load(partial, R"(<d/>)"));

    // Equality covers every field; assignment copies them.
    ZPVindleUserFilterOptions other(c);
    EXPECT_TRUE(other == c);
    other.script_for_output_filename = u8("x");
    EXPECT_FALSE(other == c);
    // The cast selects the assignment that takes the base class, the form used when the concrete
    // type is not known to the caller. It must undo the change to script_for_output_filename
    // above.
    other = static_cast<const IZPConfigurationObject&>(c);
    EXPECT_TRUE(other == c);
    other.output_document_type = &binaries;
    EXPECT_FALSE(other == c);
}

namespace
{
struct ZPVindleUserFilterOptionsFiles : ZPVindleUserFilterOptionsTypes
{
    TempDir dir;
    std::string chosen;
    std::vector<std::string> calls;
    std::vector<std::string> reported;
    ZPVindleUserFilterOptionsFiles()
    {
        // The selector is static state of ZPConfigurationObjectFile and stands in for the file
        // dialog. It logs the mode, the initial folder and the filter, then answers with `chosen`;
        // an empty `chosen` yields a null URL, which means the user cancelled.
        ZPConfigurationObjectFile::set_selector(
            [this](wxWindow*, bool save, const ZubDescStr& initial, const ZubDescStr& filter)
            {
                calls.push_back(std::string(save ? "save " : "open ") + str(initial) + " " + str(filter));
                return chosen.empty() ? ZPUrlPtr() : ZPUrlPtr(new IZPFileSystemDCUrl(u8(chosen)));
            });
        ZPConfigurationObjectFile::set_error_report(
            [this](const ZubError& error)
            {
                // The message is taken from the thread's error description inside the callback,
                // while it still belongs to this error. The stored text has the form "1090 no
                // object to load".
                reported.push_back(std::to_string(error.code()) + " " +
                                   str(ZubError::get_thread_description().message));
            });
    }
    ~ZPVindleUserFilterOptionsFiles() override
    {
        // Both callbacks captured `this`, so they must be removed before the fixture's members go
        // away; otherwise a later call would reach a destroyed object.
        ZPConfigurationObjectFile::set_selector(nullptr);
        ZPConfigurationObjectFile::set_error_report(nullptr);
    }
};
} // namespace

TEST_F(ZPVindleUserFilterOptionsFiles, ExportAndImport)
{
    ZPVindleUserFilterOptions c;
    c.set_name(u8("Résumé"));
    c.set_program(u8("odt2txt"), u8("--output=$(output) $(input)"));
    c.set_activation(true, u8("*.odt"), &texts, u8(""), false, false);
    chosen = dir.file("c.crvcv");
    ASSERT_TRUE(fnExportConverter(nullptr, c, u8("/conv")));
    EXPECT_EQ((std::vector<std::string>{"save /conv Converter (*.crvcv)|*.crvcv"}), calls);
    const std::string bytes = read_file(chosen);
    // Looks at the raw bytes, so a name written with character references or in another encoding
    // would fail here, even though a parser would read it back correctly.
    EXPECT_NE(std::string::npos, bytes.find("Résumé"));
    // The class key comes first and tells the import which object to create; the version closes
    // the list. Cutting at the first '<' drops anything that precedes the markup.
    EXPECT_EQ("configuration-object class=ZPVindleUserFilterOptions active=2 name=Résumé "
              "application=odt2txt arguments=--output=$(output) $(input) check_exit_code=no "
              "default_success_code=0 output_is_folder=no may_apply_if_as_sub_doc=no "
              "include_pattern=yes pattern=*.odt output_document_type=texts "
              "script_for_activation= fixed_output_extension=yes output_extension= "
              "script_for_output_filename= version=1",
              peer_dump(bytes.substr(bytes.find('<'))));
    // xmllint gives a verdict on the file that does not depend on the serializer which wrote it.
    run("xmllint --noout " + shell_quoted(chosen));

    // The import receives an empty pointer and creates the object itself. The same `chosen` path
    // now serves the open request.
    ZubSmartPtr<ZPVindleUserFilterOptions> back;
    ASSERT_TRUE(fnImportConverter(nullptr, back, u8("/conv")));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == c);
    EXPECT_TRUE(reported.empty());

    // The rows fail at successive stages: no class to create, a class that loads but is not a
    // converter, and a converter with keys missing. The second row carries the XML filter's keys
    // in full, so that its type, not a missing key, is what gets refused.
    struct Case
    {
        const char* content;
        const char* message;
    } failures[] = {
        {R"(<configuration-object version="1" name="n"/>)", "1090 no object to load"},
        {R"(<configuration-object class="ZPVindleXmlFilterOptions" version="1" active="1" filter_type="0" )"
         R"(tags_not_to_reformat="" reformat_all_tags="no" do_not_indent="no" remember_untouched_tags="yes"/>)",
         "1090 unexpected object type ZPVindleXmlFilterOptions"},
        {R"(<configuration-object class="ZPVindleUserFilterOptions" version="1" name="n"/>)", "11"},
    };
    for (const Case& f : failures)
    {
        reported.clear();
        write_file(chosen, f.content);
        ZubSmartPtr<ZPVindleUserFilterOptions> none;
        EXPECT_FALSE(fnImportConverter(nullptr, none, u8("/conv"))) << f.content;
        // This must be an assertion that stops the test, since the next line indexes the first
        // report.
        ASSERT_EQ(1u, reported.size()) << f.content;
        // A position of 0 means the report starts with the expected text. The last row uses this
        // to ask only for a code beginning with 11.
        EXPECT_EQ(0u, reported[0].find(f.message)) << reported[0];
        EXPECT_FALSE(none);
    }

    // Cancelled: false, no message.
    reported.clear();
    chosen.clear();
    EXPECT_FALSE(fnExportConverter(nullptr, c, u8("/conv")));
    ZubSmartPtr<ZPVindleUserFilterOptions> none;
    EXPECT_FALSE(fnImportConverter(nullptr, none, u8("/conv")));
    EXPECT_TRUE(reported.empty());
}

TEST(ZPVindleUserFilterOptions, OutputNaming)
{
    // Computing an output URL needs a file system for local paths. The inner block ends before
    // uninstall_all, so the converter and the URLs are destroyed while the plugin is still
    // registered.
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    {
        ZPVindleUserFilterOptions c;
        c.set_output_naming(true, u8("txt"), u8(""));
        ZPUrlPtr file;
        ASSERT_EQ(0, c.compute_output_url(u8("/d/a.doc"), file));
        ASSERT_TRUE(file);
        const std::string path = str(file->get_path());
        EXPECT_EQ("txt", path.substr(path.size() - 3));
        // The extension is appended exactly as configured: "txt" gives a name ending in txt with
        // no dot in front. Anyone who wants a dot has to put it in the extension.
        EXPECT_NE('.', path[path.size() - 4]) << path;
        // For a file only the name is reserved; creating it is left to the program that is run.
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
        // Inside the program's private folder, which only its user may enter.
        struct stat status = {};
        ASSERT_EQ(0, ::stat(std::filesystem::path(path).parent_path().c_str(), &status));
        // The mask 0777 strips the file type bits, leaving the permission bits to compare with
        // 0700.
        EXPECT_EQ(0700u, status.st_mode & 0777u);

        c.output_is_folder = true;
        // The extension is emptied so that the ending ".dir" can only come from the folder rule.
        // Unlike a file, the folder must exist as soon as the URL is returned.
        c.output_extension = u8("");
        ZPUrlPtr folder;
        ASSERT_EQ(0, c.compute_output_url(u8("/d/a.zip"), folder));
        const std::string folder_path = str(folder->get_path());
        EXPECT_EQ(".dir", folder_path.substr(folder_path.size() - 4));
        EXPECT_TRUE(std::filesystem::is_directory(folder_path));

        c.set_output_naming(false, u8(""), u8("return filename + '.txt';"));
        ZPUrlPtr by_script;
        // Without a scripting environment the script cannot run.
        EXPECT_EQ(1003, c.compute_output_url(u8("/d/a.doc"), by_script));
        // A failed script leaves the output pointer null, so a caller cannot pick up a half-built
        // URL.
        EXPECT_FALSE(by_script);
    }
    IZPDCFileSystemPlugin::uninstall_all();
}
