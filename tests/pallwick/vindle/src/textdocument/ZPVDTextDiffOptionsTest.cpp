// The text comparison and file-type options as configuration objects: XML (with the older
// file-type layout), equality, assignment and transfer, the accessors in an options set, the
// script members with their names, and the colour and display helpers.
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// Writes the object under an element called name, which becomes the document's root because no
// parent is passed. A failing save is recorded but doesn't stop the helper, so the caller still
// gets whatever XML was built.
std::string saved(const IZPConfigurationObject& object, int mode, const char* name)
{
    XmlSerializer xml;
    EXPECT_EQ(0, object.save_to_xml(xml, u8(name), nullptr, mode));
    return str(xml.GetXML());
}

// Hands back the code of load_from_xml instead of checking it, so that callers can also expect a
// failing load. A text that doesn't parse is recorded here, together with the text itself.
int loaded(IZPConfigurationObject& object, const std::string& text, const char* name)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text))) << text;
    return object.load_from_xml(xml, u8(name), nullptr);
}

// The expression is passed to the shell inside single quotes, so it must not hold a single quote
// itself; string literals in the XPath use double quotes. The temporary file lives until run has
// returned its output.
std::string xpath(const std::string& document, const std::string& expression)
{
    TempFile file(document);
    return run("xmllint --xpath '" + expression + "' " + file.path);
}

// Gives the code of a thrown ZubError, or 0 when f returns normally. An exception of another type
// isn't caught here and fails the calling test.
int thrown_code(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ZubError& e)
    {
        return e.code();
    }
    return 0;
}
} // namespace

TEST(ZPVDTextDiffOptions, DefaultSavedInStorageModeLoadsBackEqual)
{
    const ZPVDTextDiffOptions defaults;
    const std::string xml = saved(defaults, 0, "texts");
    // Checks the names of the first three child elements in document order, joined by spaces into
    // one string.
    EXPECT_EQ("display comparison reports",
              xpath(xml, "concat(name(/texts/*[1]),\" \",name(/texts/*[2]),\" \","
                         "name(/texts/*[3]))"));
    // Only the six match flags: every other comparison key equals its default.
    EXPECT_EQ("6", xpath(xml, "count(/texts/comparison/@*)"));
    EXPECT_EQ("yes", xpath(xml, "string(/texts/comparison/@match_case)"));
    EXPECT_EQ("no", xpath(xml, "string(/texts/comparison/@match_line_endings)"));

    ZPVDTextDiffOptions back;
    // Two values are moved away from their defaults before the load. Without that, an object the
    // load never touched would also compare equal to defaults.
    back.comparison.line_options.match_case = false;
    back.reports.summary = false;
    EXPECT_EQ(0, loaded(back, xml, "texts"));
    EXPECT_TRUE(back == defaults);

    // An absent part keeps its values; a malformed value ends the load with what was read.
    ZPVDTextDiffOptions kept;
    // Both values differ from the defaults and belong to parts missing from the XML below, so a
    // load that reset absent parts would show up in the checks.
    kept.reports.details = false;
    kept.display.language = u8("C++");
    EXPECT_EQ(0, loaded(kept, "<texts><comparison match_whitespaces_at_start='no' "
                              "match_whitespaces_in_middle='yes' match_whitespaces_at_end='yes' "
                              "blank_lines_as_empty_lines='no' match_case='no' "
                              "match_line_endings='no'/></texts>",
                        "texts"));
    EXPECT_FALSE(kept.comparison.line_options.match_case);
    EXPECT_FALSE(kept.reports.details);
    EXPECT_EQ("C++", str(kept.display.language));
    ZPVDTextDiffOptions partly;
    // The display element is read and keeps Perl, then match_case='maybe' ends the load with 1090.
    // The reports element after it is not applied, so summary is still true and not the 'no' of
    // the text.
    EXPECT_EQ(1090, loaded(partly, "<texts><display language='Perl'/><comparison match_case='maybe'/>"
                                   "<reports summary='no'/></texts>",
                           "texts"));
    EXPECT_EQ("Perl", str(partly.display.language));
    EXPECT_TRUE(partly.reports.summary);
}

TEST(ZPVDTextDiffOptions, EqualityTransferAndOtherClasses)
{
    ZPVDTextDiffOptions a;
    ZPVDTextDiffOptions b;
    // A marker text nested deep in the comparison part is enough to make both the whole object and
    // part 1 unequal.
    b.comparison.inclusive_text_look_and_feel.conflict_after_left = u8("<<<<");
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.is_subpart_equal(b, 1));
    // This class has no part 2 to compare, so the answer is false even for an object against
    // itself.
    EXPECT_FALSE(a.is_subpart_equal(a, 2));
    b = a;
    // b was just made equal to a, so this one field alone has to cause the inequality.
    b.comparison.inclusive_text_look_and_feel.text_escapement = 1;
    EXPECT_FALSE(a == b);
    // Display and reports are not part 1.
    ZPVDTextDiffOptions c;
    c.reports.summary = false;
    c.display.treat_changed_as_inserted_deleted = true;
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a.is_subpart_equal(c, 1));

    ZPVDTextDiffOptions from;
    from.display.language = u8("Python");
    from.display.changed_text_decorations.decoration_kind = decoration_underline;
    from.comparison.line_options.match_case = false;
    from.reports.context_outside_of_interest = 7;
    ZPVDTextDiffOptions to;
    to.display.language = u8("Ada");
    // The transfer takes over the decorations, the comparison and the reports but leaves the
    // display language of the target. That is why to still says Ada, and why setting the language
    // by hand is enough to make both objects equal.
    to.doc_to_doc_transfer(from);
    EXPECT_EQ("Ada", str(to.display.language));
    to.display.language = from.display.language;
    EXPECT_TRUE(to == from);
    IZPConfigurationObject& assigned = to;
    to.display.language = u8("Ada");
    // Going through the interface reference picks the assignment that takes an
    // IZPConfigurationObject. Unlike the transfer above, it copies the language too, so Ada
    // becomes Python.
    assigned = static_cast<const IZPConfigurationObject&>(from);
    EXPECT_EQ("Python", str(to.display.language));

    ZPVDBinaryDiffOptions other;
    ZPVDTextFileTypeOptions file_type;
    IZPConfigurationObject& text = to;
    IZPConfigurationObject& typed = file_type;
    // Both classes must refuse an object of an unrelated options class in all four operations.
    // They do so by throwing 1029, since a comparison or an assignment has no return code to
    // report it with.
    for (IZPConfigurationObject* object : {&text, &typed})
    {
        EXPECT_EQ(1029, thrown_code([&] { (void)(*object == other); }));
        EXPECT_EQ(1029, thrown_code([&] { *object = other; }));
        EXPECT_EQ(1029, thrown_code([&] { object->doc_to_doc_transfer(other); }));
        EXPECT_EQ(1029, thrown_code([&] { (void)object->is_subpart_equal(other, 1); }));
    }
}

TEST(ZPVDTextFileTypeOptions, NewObjectHoldsTheXmlFiltersAndCopiesWhole)
{
    const ZPVDTextFileTypeOptions options;
    EXPECT_EQ("texts", str(options.get_document_type_name()));
    // The second argument chooses which list is searched: pretty-print-xml is found with true,
    // while compact-xml is found with false and not with true.
    EXPECT_NE(nullptr, options.filters.find_filter(u8("pretty-print-xml"), true));
    EXPECT_EQ(nullptr, options.filters.find_filter(u8("compact-xml"), true));
    EXPECT_NE(nullptr, options.filters.find_filter(u8("compact-xml"), false));
    EXPECT_EQ(0xffff, options.edition.default_encoding);
    EXPECT_EQ(4u, options.edition.tabs_into_spaces);
    EXPECT_EQ(2, options.ignorable_text.lines_filter_removes);

    ZPVDTextFileTypeOptions copy = options;
    EXPECT_TRUE(copy == options);
    EXPECT_TRUE(copy.is_subpart_equal(options, 1));
    // The ignorable text belongs to part 2 and not to part 1. A change to it also calls for a new
    // comparison, because it alters which lines count as different.
    copy.ignorable_text.ignore_lines_matching = u8("^#");
    EXPECT_FALSE(copy == options);
    EXPECT_TRUE(copy.is_subpart_equal(options, 1));
    EXPECT_FALSE(copy.is_subpart_equal(options, 2));
    EXPECT_TRUE(copy.involves_new_differentiation(options));
    ZPVDTextFileTypeOptions transferred;
    // Here the transfer carries over the whole object, unlike that of ZPVDTextDiffOptions, which
    // holds back the language.
    transferred.doc_to_doc_transfer(copy);
    EXPECT_TRUE(transferred == copy);

    // Tabs are not part of a comparison; the saving filters neither.
    ZPVDTextFileTypeOptions tabs = options;
    tabs.edition.tabs_into_spaces = 8;
    tabs.filters.saving.clear();
    EXPECT_FALSE(tabs.involves_new_differentiation(options));
    // Tabs and saving filters were changed before the first check, so clearing the loading filters
    // is the one new change that turns the answer to true.
    tabs.filters.loading.clear();
    EXPECT_TRUE(tabs.involves_new_differentiation(options));
}

// The older layout kept the ignorable-line patterns as attributes of the file-type element.
TEST(ZPVDTextFileTypeOptions, OlderIgnorableAttributesLoadIntoIgnorableText)
{
    const std::string edition = "<edition default_encoding='65001' tabs_into_spaces='4'/>";
    struct SCase
    {
        const char* attributes;
        const char* matching;
        const char* covered;
    } cases[] = {
        {" ignore_lines_covered_by_multiline_pattern='/\\*.*\\*/'", "", "/\\*.*\\*/"},
        {" ignore_lines_matching='^#' ignore_lines_covered_by_multiline_pattern='a.b'", "^#",
         "a.b"},
        {" ignore_lines_matching='^;'", "^;", ""},
    };
    for (const SCase& c : cases)
    {
        // Each case runs in both ways of naming the element. With an empty name the passed root is
        // the texts element itself; with "texts" the root is an item element and the options are
        // looked up as its child.
        for (const char* name : {"", "texts"})
        {
            const std::string element = std::string("<texts") + c.attributes + ">" + edition +
                                        "</texts>";
            const std::string text = *name ? "<item>" + element + "</item>" : element;
            XmlSerializer xml;
            ASSERT_EQ(0, xml.Parse(u8(text)));
            XmlSerializer::Element root = nullptr;
            ASSERT_EQ(0, xml.GetElement(nullptr, u8(*name ? "item" : "texts"), root));
            ZPVDTextFileTypeOptions options;
            // A value set beforehand shows that the older attributes replace the whole ignorable
            // text. In the first case ignore_lines_matching is absent, and the expected result is
            // an empty string, not "kept?".
            options.ignorable_text.ignore_lines_matching = u8("kept?");
            EXPECT_EQ(0, options.load_from_xml(xml, u8(name), root)) << text;
            EXPECT_EQ(c.matching, str(options.ignorable_text.ignore_lines_matching)) << text;
            EXPECT_EQ(c.covered, str(options.ignorable_text.ignore_lines_covered_by_multiline_pattern))
                << text;
            // The edition child must still be read when the older attributes are present on the
            // same element.
            EXPECT_EQ(65001, options.edition.default_encoding);
        }
    }

    // Saved and loaded again: equal, the filters included.
    ZPVDTextFileTypeOptions options;
    options.ignorable_text.columns_to_ignore = u8("1-3");
    ZPVDTextFileTypeOptions back;
    // A new object already holds the XML filters, so they are removed first. The final equality
    // then proves that the filters came out of the saved XML.
    back.filters.clear();
    EXPECT_EQ(0, loaded(back, saved(options, 0, "texts"), "texts"));
    EXPECT_TRUE(back == options);
}

TEST(ZPVDTextDiffOptions, AccessorsInAnOptionsSet)
{
    // The options sets of the text type's classes.
    ZPVindleTextDocumentType::instance();
    SZPVindleAllDocumentsOptions set;
    ZPVDTextDiffOptions* options = fnGetTextDiffOptions(set);
    ASSERT_NE(nullptr, options);
    options->comparison.line_options.match_case = false;
    // The read-only accessor and the cast must lead to the same object as the writable accessor,
    // otherwise a change made through one would be missed by the others.
    EXPECT_EQ(options, fnGetTextDiffOptionsRo(set));
    EXPECT_EQ(options, fnToTextDiffOptions(static_cast<IZPConfigurationObject*>(options)));
    ZPVDTextFileTypeOptions* file_type = fnGetTextFileTypeOptions(set);
    ASSERT_NE(nullptr, file_type);
    EXPECT_NE(nullptr, file_type->filters.find_filter(u8("pretty-print-xml"), true));
    // A second call returns the same pointer, so the options are not created anew at each access
    // and earlier changes stay visible.
    EXPECT_EQ(file_type, fnGetTextFileTypeOptions(set));

    SZPVindleAllDocumentsOptions copy(set);
    // The changed match_case has to arrive in the copied set; a copy filled with defaults would
    // answer true here.
    EXPECT_FALSE(fnGetTextDiffOptionsRo(copy)->comparison.line_options.match_case);
}

TEST(ZPVDTextDiffOptions, ScriptMembersAndNames)
{
    ConfigScriptHost host;
    ASSERT_EQ(0, ZPVindleConfigurationScript::install(host.env));
    ZubSmartPtr<ZPVDTextDiffOptions> options(new ZPVDTextDiffOptions);
    ZubSmartPtr<ZPVDTextFileTypeOptions> file_type(new ZPVDTextFileTypeOptions);
    host.set("o", options.pointer());
    host.set("t", file_type.pointer());
    // An enumeration shows up in a script by its name, and the case of the letters matters. The
    // refused 'Background' leaves the old value in place, as the third line of output shows.
    EXPECT_EQ("background\nError: invalid value 'Background'\nbackground\nunderline\n",
              host.lines("out(o['display.changed_text_decorations.decoration_kind']);\n"
                         "out(tryit(function(){ o['display.changed_text_decorations."
                         "decoration_kind'] = 'Background'; }));\n"
                         "out(o['display.changed_text_decorations.decoration_kind']);\n"
                         "o['display.inserted_text_decorations.decoration_kind'] = 'underline';\n"
                         "out(o['display.inserted_text_decorations.decoration_kind']);\n"));
    EXPECT_EQ(decoration_background, options->display.changed_text_decorations.decoration_kind);
    EXPECT_EQ(decoration_underline, options->display.inserted_text_decorations.decoration_kind);

    EXPECT_EQ("none\nxml\nError: invalid value 'XML'\n<<<<<<<<<<<<<<<<\n27\n",
              host.lines(
                  "out(o['comparison.inclusive_text_look_and_feel.text_escapement']);\n"
                  "o['comparison.inclusive_text_look_and_feel.text_escapement'] = 'xml';\n"
                  "out(o['comparison.inclusive_text_look_and_feel.text_escapement']);\n"
                  "out(tryit(function(){ o['comparison.inclusive_text_look_and_feel."
                  "text_escapement'] = 'XML'; }));\n"
                  "out(o['comparison.inclusive_text_look_and_feel.conflict_before_left']);\n"
                  "out(o['comparison.inclusive_text_look_and_feel.conflict_markers2']);\n"));
    EXPECT_EQ(1, options->comparison.inclusive_text_look_and_feel.text_escapement);

    // Script names differ from the C++ fields: comparison.match_case reaches
    // comparison.line_options.match_case, and ignorable.lines_matching reaches
    // ignorable_text.ignore_lines_matching. The empty output means that none of the assignments
    // printed anything.
    EXPECT_EQ("", host.lines("o['comparison.match_case'] = false; o['comparison.security_space'] = 2;\n"
               "o['display.language'] = 'Perl'; o['reports.context_outside_of_interest'] = 9;\n"
               "t['ignorable.lines_matching'] = '^#'; t['ignorable.lines_filter_removes'] = 1;\n"
               "t['edition.tabs_into_spaces'] = 8;\n"));
    EXPECT_FALSE(options->comparison.line_options.match_case);
    // A neighbouring flag is checked as well, so that a script name tied to the wrong field would
    // be noticed.
    EXPECT_TRUE(options->comparison.line_options.match_whitespaces_at_end);
    EXPECT_EQ(2, options->comparison.security_space);
    EXPECT_EQ("Perl", str(options->display.language));
    EXPECT_EQ(9, options->reports.context_outside_of_interest);
    EXPECT_EQ("^#", str(file_type->ignorable_text.ignore_lines_matching));
    EXPECT_EQ(1, file_type->ignorable_text.lines_filter_removes);
    EXPECT_EQ(8u, file_type->edition.tabs_into_spaces);
    // This member has a third state besides its two truth values. Assigning undefined stores 2,
    // the value of a new object, and 2 reads back as undefined.
    EXPECT_EQ("undefined\nobject\ntrue\n",
              host.lines("t['ignorable.lines_filter_removes'] = undefined;\n"
                         "out(t['ignorable.lines_filter_removes']);\n"
                         "out(typeof t['filters.loading']);\n"
                         "out(t['edition.default_saving_encoding'].use_signature);\n"));
    EXPECT_EQ(2, file_type->ignorable_text.lines_filter_removes);
}

TEST(ZPVDTextDiffOptions, IntensifyColourAndDisplayFlags)
{
    // The rows fit a stretch of the range 191 to 255 onto 0 to 255, with lower channels becoming
    // 0. For 200 that is (200 - 191) * 255 / 64 = 35.9, cut to 35; for 250 it is 235. The result
    // is opaque even for an input alpha of 10.
    struct SCase
    {
        ZubColour in;
        ZubColour out;
    } cases[] = {
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{200, 200, 200, 255}, {35, 35, 35, 255}},
        {{191, 0, 100, 255}, {0, 0, 0, 255}},
        {{250, 192, 200, 10}, {235, 3, 35, 255}},
    };
    for (const SCase& c : cases)
    {
        const ZubColour got = fnIntensifyColour(c.in);
        EXPECT_EQ(str(ZubColour::to_string(c.out)), str(ZubColour::to_string(got)))
            << str(ZubColour::to_string(c.in));
    }

    SZPVindleTextDocumentDisplayOptions display;
    EXPECT_TRUE(fnAllFourFlagsClear(display));
    // One colour flag set in any of the decorations must be enough to make the answer false; the
    // ignored changes stand for the four here.
    display.ignored_change_text_decorations.do_colour_text = true;
    EXPECT_FALSE(fnAllFourFlagsClear(display));
}

// Every member of the text options' tables is found by name (the binary search needs them
// sorted).
TEST(ZPVDTextDiffOptions, EveryScriptMemberIsFoundByName)
{
    // The list starts and ends with a space and each name is searched with a space on both sides,
    // so that a type whose name is part of a longer one doesn't match by accident.
    const std::string mine = " SInclusiveLookNFeelOutputOptions SZPVindleTextComparisonOptions "
                             "STextDiffDecorationsOptions SZPVindleTextDocumentDisplayOptions "
                             "SZPVindleTextFilesReportsOptions ZPVDTextDiffOptions "
                             "SZPVindleEditionOptions STextDiffSideOptions ZPVDTextFileTypeOptions ";
    int tables = 0;
    for (auto* r = ZubInterpreter::SNativeTypeRegistration::first(); r; r = r->next)
    {
        if (mine.find(std::string(" ") + r->name + " ") == std::string::npos)
            continue;
        ++tables;
        const ZubInterpreter::SNativeTypeDesc& d = *r->description;
        for (std::uint32_t i = 0; i < d.member_count; ++i)
        {
            ZubDescStr name;
            name = d.members[i].name;
            void* field = nullptr;
            const ZubInterpreter::SNativeTypeDesc* type = nullptr;
            bool opaque = false;
            bool found = false;
            ZubDescStr out;
            // Mode 0 answers whether the name was found; no object is needed.
            EXPECT_TRUE(ZubInterpreter::SNativeTypeDesc::find_static_member(
                d, nullptr, name, field, type, opaque, out, 0, found))
                << r->name << "." << str(name);
            // Finding a name is not enough: the type reported must be that of the table entry the
            // name was taken from.
            EXPECT_EQ(d.members[i].type, type) << r->name << "." << str(name);
        }
    }
    // Types outside the list are skipped silently, so this count is what catches a listed type
    // that is renamed or no longer registered.
    EXPECT_EQ(9, tables);
}
