// The patch export options: defaults, XML keys and their order, required keys, copies and
// comparison, the report settings, the targets and the script members.
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
using Options = ZPVindleDocumentUnixPatchExportOptions;

// Saves under the element name the tests use and returns a readable dump: an element's name and
// attributes on one line, with its children indented below.
std::string saved(const Options& options)
{
    XmlSerializer xml;
    EXPECT_EQ(0, options.save_to_xml(xml, u8("unixpatch_export"), nullptr, 0));
    return peer_dump(str(xml.GetXML()));
}

// Requires the text to parse but returns the load result unchecked, so that tests can expect a
// failure such as 1116.
int loaded(Options& options, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return options.load_from_xml(xml, u8("unixpatch_export"), nullptr);
}
} // namespace

// Checks the values of new options, then writes changed ones and reads them back, so that a key
// missing from either direction shows up.
TEST(ZPVindleDocumentUnixPatchExportOptionsTest, DefaultsAndXmlKeysInOrder)
{
    Options options;
    EXPECT_EQ(3, options.unique_format);
    EXPECT_EQ(2, options.output_format.format);
    EXPECT_EQ(3, options.output_format.context_lines);
    // 5 stands for no stored choice in both roles; get_source_and_target_roles turns it into
    // source 0 and target 1 below.
    EXPECT_EQ(5, options.last_source);
    EXPECT_EQ(5, options.last_target);
    EXPECT_FALSE(options.single_file);
    // Both start at -1, a value neither result has, so an output left unwritten is noticed.
    std::int32_t source = -1, target = -1;
    options.get_source_and_target_roles(source, target);
    EXPECT_EQ(0, source);
    EXPECT_EQ(1, target);

    // These values differ from the defaults; otherwise a key that was never read back would go
    // unnoticed.
    options.last_source = 1;
    options.last_target = 0;
    // The format comes first, then the context lines.
    options.output_format = {1, 7};
    options.single_file = true;
    const std::string dump = saved(options);
    // Attributes in the order written; the location record is the first child.
    EXPECT_EQ(0u, dump.find("unixpatch_export unique_format=3 tree_subset_scope=0 last_source=1 "
                            "last_target=0 format=1 context_lines=7 single_file=yes\n"
                            "  output_options access_mode=0\n    location"))
        << dump;

    // Read back (from an element whose unique_format is 9: it becomes 3).
    XmlSerializer xml;
    ASSERT_EQ(0, options.save_to_xml(xml, u8("unixpatch_export"), nullptr, 0));
    std::string text = str(xml.GetXML());
    // The attribute is changed in the text because saving writes 3.
    const std::size_t at = text.find("unique_format=\"3\"");
    ASSERT_NE(std::string::npos, at);
    // 17 is the length of unique_format="3": 13 letters, the equals sign and three characters for
    // the quoted digit.
    text.replace(at, 17, "unique_format=\"9\"");
    Options back;
    EXPECT_EQ(0, loaded(back, text));
    EXPECT_EQ(3, back.unique_format);
    EXPECT_TRUE(back == options);
    // Needs a check of its own, since the comparison above ignores single_file.
    EXPECT_TRUE(back.single_file);
    EXPECT_EQ(1, back.output_format.format);
    EXPECT_EQ(7, back.output_format.context_lines);
}

// Loading stops at the first missing key. What was read before it stays in the object, and the
// rest keeps its earlier values, so a failed load can leave options partly changed.
TEST(ZPVindleDocumentUnixPatchExportOptionsTest, EveryKeyIsRequired)
{
    Options full;
    full.last_source = 2;
    full.last_target = 3;
    full.output_format = {0, 9};
    full.single_file = true;
    XmlSerializer xml;
    ASSERT_EQ(0, full.save_to_xml(xml, u8("unixpatch_export"), nullptr, 0));
    const std::string text = str(xml.GetXML());
    // Without "format": the roles are read, format, context lines and single_file keep theirs.
    std::string cut = text;
    // The leading space keeps the search from matching the end of unique_format. The erased text
    // is 11 characters long, space and quotes included.
    const std::size_t at = cut.find(" format=\"0\"");
    ASSERT_NE(std::string::npos, at);
    cut.erase(at, 11);
    Options options;
    EXPECT_EQ(1116, loaded(options, cut));
    // The roles come before the format in reading order, so they already hold the values from the
    // text.
    EXPECT_EQ(2, options.last_source);
    EXPECT_EQ(3, options.last_target);
    // Still the defaults 2 and 3, not the 0 and 9 in the saved options; the context lines were in
    // the text but were never reached.
    EXPECT_EQ(2, options.output_format.format);
    EXPECT_EQ(3, options.output_format.context_lines);
    EXPECT_FALSE(options.single_file);

    // Without the location record nothing after it is read.
    Options bare;
    EXPECT_EQ(1116, loaded(bare, "<unixpatch_export unique_format=\"3\" tree_subset_scope=\"0\" "
                                 "last_source=\"1\"/>"));
    // last_source="1" is in the text and still isn't taken, so the location record is read before
    // the roles, although it is a child element and they are attributes.
    EXPECT_EQ(5, bare.last_source);
}

// Copy construction, assignment, transfer between documents and comparison each cover a different
// set of fields; a new field needs a decision for every one of them.
TEST(ZPVindleDocumentUnixPatchExportOptionsTest, CopiesComparisonAndReportSettings)
{
    Options a;
    a.last_source = 0;
    a.last_target = 3;
    a.output_format = {1, 2};
    a.tree_subset_scope = 1;
    Options b(a);
    b.single_file = true;
    b.tree_subset_scope = 2;
    EXPECT_TRUE(a == b) << "single_file and the subset take no part";
    // The context lines do count: 4 here against the 2 copied from a.
    b.output_format.context_lines = 4;
    EXPECT_FALSE(a == b);

    Options c;
    c.unique_format = 9;
    // Assigns through the base class, as code that doesn't know the concrete type would. The
    // target keeps its own unique_format, 9, while single_file and the output format come from b.
    c = static_cast<const IZPConfigurationObject&>(b);
    EXPECT_EQ(9, c.unique_format);
    EXPECT_TRUE(c.single_file);
    EXPECT_EQ(4, c.output_format.context_lines);

    Options d;
    // The transfer takes the subset and the roles but not single_file, which stays false although
    // it is true in b.
    d.doc_to_doc_transfer(static_cast<const ZPVindleDocumentExportOptions&>(b));
    EXPECT_FALSE(d.single_file);
    EXPECT_EQ(2, d.tree_subset_scope);
    EXPECT_EQ(3, d.last_target);

    const auto cloned = b.clone();
    ASSERT_TRUE(cloned);
    EXPECT_TRUE(*cloned == b);
    // The comparison can't show that clone copied this field, so it is read directly.
    EXPECT_TRUE(static_cast<Options&>(*cloned).single_file);

    // Another class: 1029 thrown.
    SEncodingProperties other;
    try
    {
        (void)(static_cast<const IZPConfigurationObject&>(a) ==
               static_cast<const IZPConfigurationObject&>(other));
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(1029, e.code());
    }

    // Both arguments must fit: true with 3 is accepted, and changing either one gives false.
    EXPECT_TRUE(a.handles_format(true, 3));
    EXPECT_FALSE(a.handles_format(false, 3));
    EXPECT_FALSE(a.handles_format(true, 4));
    EXPECT_TRUE(a.is_transferable_to_other_doc());
    EXPECT_EQ(3, a.get_sub_reports_format());
    EXPECT_TRUE(a.should_embed_file_reports());
    // Embedding is fixed to on: asking for it succeeds, switching it off is an error.
    EXPECT_EQ(0, a.set_embed_file_reports(true).code());
    EXPECT_EQ(1091, a.set_embed_file_reports(false).code());
    // The call reports success but has no effect; the format is still 3 afterwards.
    EXPECT_EQ(0, a.set_sub_reports_format(4).code());
    EXPECT_EQ(3, a.get_sub_reports_format());
    std::int32_t out = 3;
    EXPECT_EQ(1007, a.show_options_box(true, 3, nullptr, nullptr, out).code());
    // This call and the next differ just in the second argument, 1 or 0, and end in different
    // errors.
    EXPECT_EQ(1007, a.ensure_location(true, 1, 3, nullptr, nullptr, nullptr, nullptr, out).code());
    EXPECT_EQ(1023, a.ensure_location(true, 0, 3, nullptr, nullptr, nullptr, nullptr, out).code());

    CZUBList<STargetDescription> targets;
    EXPECT_EQ(1007, a.get_target_descriptions(false, 3, targets).code());
    SSourceDescription where;
    // Changes the access mode from its default 0 to 1, so the order matters: the target request
    // before it fails with 1007, the one after it with 1003.
    EXPECT_EQ(0, a.set_location_information(1, where).code());
    EXPECT_EQ(1, a.get_access_mode(3));
    EXPECT_EQ(1003, a.get_target_descriptions(true, 3, targets).code());
    // Neither failed request has added a target.
    EXPECT_TRUE(targets.is_empty());

    // Found in an options set under "unixpatch_export".
    SZPVindleAllDocumentsOptions set;
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    ASSERT_EQ(0, ZPVindleDocumentExportOptions::find_or_create_options(set.export_options, true, 3,
                                                                      found, true)
                     .code());
    // The lookup uses true and 3, the pair that handles_format accepts, and has to yield this
    // class rather than another kind of export options.
    EXPECT_NE(nullptr, dynamic_cast<Options*>(found.pointer()));
}

// The script works on the same object as the C++ code, so its assignments are checked from both
// sides.
TEST(ZPVindleDocumentUnixPatchExportOptionsTest, ScriptMembers)
{
    ConfigScriptHost host;
    // Makes the configuration members known to the script environment before a script uses them.
    ASSERT_EQ(0, ZPVindleConfigurationScript::install(host.env));
    ZubSmartPtr<Options> options(new Options);
    host.set("p", options.pointer());
    // Format 2 reads as unified and the assignment makes it context. The misspelt value throws and
    // leaves context in place. source prints undefined because last_source is still 5, and an
    // access mode of 0 prints as url.
    EXPECT_EQ("unix-diff-unified\nunix-diff-context\n"
              "Error: invalid value 'unix-diff-Unified'\nunix-diff-context\n"
              "5\nundefined\nright\nurl\n",
              host.lines("out(p['output_format.format']);\n"
                         "p['output_format.format'] = 'unix-diff-context';\n"
                         "out(p['output_format.format']);\n"
                         "out(tryit(function(){ p['output_format.format'] = "
                         "'unix-diff-Unified'; }));\n"
                         "out(p['output_format.format']);\n"
                         "p['output_format.context_lines'] = 5;\n"
                         "out(p['output_format.context_lines']);\n"
                         "out(p.source);\n"
                         "p.target = 'right'; out(p.target);\n"
                         "out(p['to.access_mode']);\n"));
    // The names were turned into numbers on the way in: context is format 1 and right is role 1.
    EXPECT_EQ(1, options->output_format.format);
    EXPECT_EQ(5, options->output_format.context_lines);
    EXPECT_EQ(1, options->last_target);

    // A stored format outside 0 to 2 reads as the empty text.
    options->output_format.format = 7;
    // The brackets make an empty text visible in the output. Reading an unknown format gives no
    // error, unlike assigning an unknown name.
    EXPECT_EQ("[]\n", host.lines("out('[' + p['output_format.format'] + ']');\n"));
}
