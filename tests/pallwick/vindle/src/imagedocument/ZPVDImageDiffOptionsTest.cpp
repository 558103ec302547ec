// The image options as a configuration object: defaults, XML in key order and partial loads,
// the equalities and copies, the accessors in an options set and the script view.
#include "pallwick/vindle/src/imagedocument/ZPVDImageDiffOptions.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/support/DocumentTypeDefinition.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vindle_test;

namespace
{
// Serialises the object under the root element "images", the name that loaded() and the XPath
// expressions expect too. A failed save is recorded as a test failure, but whatever text the
// serializer holds is still returned, so the caller carries on.
std::string saved(const IZPConfigurationObject& object, int mode)
{
    XmlSerializer xml;
    EXPECT_EQ(0, object.save_to_xml(xml, u8("images"), nullptr, mode));
    return str(xml.GetXML());
}

// Loads into the caller's object in place and returns the load's own code rather than asserting on
// it. Tests can therefore expect failures such as 1090 or 1116 and then look at which fields had
// already been overwritten. Text that does not parse as XML is reported separately.
int loaded(IZPConfigurationObject& object, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text))) << text;
    return object.load_from_xml(xml, u8("images"), nullptr);
}

// The expression is put between single quotes for the shell, so it may contain double-quoted XPath
// strings but no single quote. The temporary file is a local object, which keeps it alive until
// xmllint has finished.
std::string xpath(const std::string& document, const std::string& expression)
{
    TempFile file(document);
    return run("xmllint --xpath '" + expression + "' " + file.path);
}

// Turns a ZubError into its code so that it can be compared in an EXPECT_EQ. Zero stands for
// "nothing was thrown"; an exception of another type passes through to the test framework.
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

// The text form carries no alpha, so tests that care about opacity check that channel separately.
// It also runs in the reverse order of the brace initialiser: ZubColour{7, 8, 9, 255} comes out as
// "#090807".
std::string colour(const ZubColour& c)
{
    return str(ZubColour::to_string(c));
}

// Every field moved off its default.
ZPVDImageDiffOptions changed_everywhere()
{
    // Every value here has to differ from its default, for example 40 against 20 for the
    // difference threshold. Otherwise a load or copy that skipped the field would go unnoticed. A
    // field added to the record needs a line here as well.
    ZPVDImageDiffOptions o;
    o.diff_options.exactness_threshold = 3;
    o.diff_options.difference_threshold = 40;
    o.diff_options.chanel_per_chanel = true;
    o.diff_options.exact_colour = ZubColour{1, 2, 3, 255};
    o.diff_options.diff_colour = ZubColour{4, 5, 6, 255};
    // The alpha of 255 matters: the default for this colour is zero in all four channels, which
    // counts as unset and is left out of the XML.
    o.diff_options.intermediate_colour = ZubColour{7, 8, 9, 255};
    o.diff_options.blanking_colour = ZubColour{10, 11, 12, 255};
    o.diff_options.compute_psnr = true;
    o.diff_options.simple_diff_counters = false;
    o.respect_aspect_ratio = false;
    o.use_for_unattended_merge = true;
    o.use_for_reports = false;
    // This style has the value 4, which the script view calls "blank-similar"; the default is 2,
    // "difference".
    o.style = ZPImagesDiff::diff_style_mask_similarities;
    o.limit_inside = wxSize(100, 50);
    o.limit_miniatures_inside = wxSize(20, 10);
    o.display_difference_image = 2;
    o.summary = false;
    o.details = false;
    o.show_miniatures = false;
    o.show_images_aside_diff = true;
    return o;
}
} // namespace

// Pins the default values first, then uses them as the reference for the saved form and for round
// trips in both directions: defaults loaded over a changed record, and a changed record loaded
// over defaults.
TEST(ZPVDImageDiffOptions, DefaultsAndTheirXmlInKeyOrder)
{
    const ZPVDImageDiffOptions o;
    const ZPImagesDiff::SDiffOptions& d = o.diff_options;
    EXPECT_EQ(0, d.exactness_threshold);
    EXPECT_EQ(20, d.difference_threshold);
    EXPECT_FALSE(d.chanel_per_chanel);
    EXPECT_EQ("#FFFFFF", colour(d.exact_colour));
    EXPECT_EQ(255, d.exact_colour.alpha);
    EXPECT_EQ("#000000", colour(d.diff_colour));
    EXPECT_EQ(255, d.diff_colour.alpha);
    // The OR of the channels is zero only if each of them is zero. Alpha is included because
    // opaque black would otherwise pass for the unset colour.
    EXPECT_EQ(0, d.intermediate_colour.red | d.intermediate_colour.green |
                     d.intermediate_colour.blue | d.intermediate_colour.alpha);
    EXPECT_EQ("#FFFFFF", colour(d.blanking_colour));
    EXPECT_FALSE(d.compute_psnr);
    EXPECT_TRUE(d.simple_diff_counters);
    EXPECT_TRUE(o.respect_aspect_ratio);
    EXPECT_FALSE(o.use_for_unattended_merge);
    EXPECT_TRUE(o.use_for_reports);
    EXPECT_EQ(2, o.style);
    EXPECT_EQ(wxSize(640, 480), o.limit_inside);
    EXPECT_EQ(wxSize(80, 60), o.limit_miniatures_inside);
    EXPECT_EQ(1, o.display_difference_image);
    EXPECT_TRUE(o.summary && o.details && o.show_miniatures);
    EXPECT_FALSE(o.show_images_aside_diff);

    // Every value is written, in storage mode too; the unset intermediate colour is not.
    for (int mode : {0, 1})
    {
        const std::string xml = saved(o, mode);
        std::string names;
        // XPath positions start at 1. Asking for the attributes one by one yields their names in
        // document order, so a reordered key fails the comparison just as a missing one does.
        for (int i = 1; i <= 17; ++i)
            names += xpath(xml, "name(/images/@*[" + std::to_string(i) + "])") + " ";
        EXPECT_EQ("default_view display_difference_image respect_aspect_ratio use_for_reports "
                  "use_for_unattended_merge reports_summary reports_details "
                  "reports_show_miniatures reports_show_images_aside_diff exactness_threshold "
                  "difference_threshold chanel_per_chanel exact_colour diff_colour "
                  "blanking_colour compute_psnr simple_diff_counters ",
                  names)
            << mode;
        // The loop above stops at position 17 and would not see an extra attribute; the count
        // catches that.
        EXPECT_EQ("17", xpath(xml, "count(/images/@*)"));
        // The two sizes are child elements with x and y attributes, not attributes of the root, so
        // they are outside the count of 17 and need their own check of name, order and values.
        EXPECT_EQ("limit_inside 640 480 limit_miniatures_inside 80 60",
                  xpath(xml, "concat(name(/images/*[1]),\" \",/images/*[1]/@x,\" \","
                             "/images/*[1]/@y,\" \",name(/images/*[2]),\" \",/images/*[2]/@x,"
                             "\" \",/images/*[2]/@y)"));
        EXPECT_EQ("2 1 yes no", xpath(xml, "concat(/images/@default_view,\" \","
                                           "/images/@display_difference_image,\" \","
                                           "/images/@use_for_reports,\" \","
                                           "/images/@reports_show_images_aside_diff)"));
        // Starting from a changed record gives the comparison its force: a field the load passed
        // over would keep its changed value, such as limit_inside at 100 by 50 instead of 640 by
        // 480.
        ZPVDImageDiffOptions back = changed_everywhere();
        EXPECT_EQ(0, loaded(back, xml));
        EXPECT_TRUE(back == o);
    }

    // A changed record goes and comes back whole, its opaque intermediate colour included.
    const ZPVDImageDiffOptions changed = changed_everywhere();
    ZPVDImageDiffOptions back;
    EXPECT_EQ(0, loaded(back, saved(changed, 0)));
    EXPECT_TRUE(back == changed);
    EXPECT_EQ("#090807", colour(back.diff_options.intermediate_colour));
}

TEST(ZPVDImageDiffOptions, LoadStopsAtTheFirstMissingOrMalformedKey)
{
    const std::string full = saved(ZPVDImageDiffOptions(), 0);
    // One row holds an XML text, the code expected from loading it and five fields as they must
    // stand afterwards. The fields are sampled along the reading order, so they show how far the
    // load got. Where it stopped earlier, the expected values are those of changed_everywhere():
    // display 2, limit 100 by 50, summary false, threshold 3.
    struct SCase
    {
        const char* text;
        // In these rows 1116 means that one of the record's own keys is absent, while 1090 covers
        // a malformed value, an incomplete size and a missing engine key.
        int code;
        int style;
        int display;
        // A size can be left half updated: with x='7' and no y, the starting 100 by 50 becomes 7
        // by 50, because x is stored before y is looked up.
        wxSize limit;
        bool summary;
        // The last row gets as far as exactness_threshold='5' and fails on the next engine key, so
        // 5 replaces the starting 3 although the load returns an error.
        int threshold;
    } cases[] = {
        // Only the style is read; everything after keeps its value, the loader takes 1116 as
        // "keep the defaults".
        {"<images default_view='4'/>", 1116, 4, 2, wxSize(100, 50), false, 3},
        {"<images default_view='x' display_difference_image='0'/>", 1090, 4, 2, wxSize(100, 50), false, 3},
        // A size without "y" is malformed, its "x" read already.
        {"<images default_view='2' display_difference_image='0'><limit_inside x='7'/></images>",
         1090, 2, 0, wxSize(7, 50), false, 3},
        // The record's own keys are all there, an engine key is missing: 1090.
        {"<images default_view='2' display_difference_image='1' respect_aspect_ratio='yes' "
         "use_for_reports='yes' use_for_unattended_merge='no' reports_summary='yes' "
         "reports_details='yes' reports_show_miniatures='yes' "
         "reports_show_images_aside_diff='no' exactness_threshold='5'>"
         "<limit_inside x='1' y='2'/><limit_miniatures_inside x='3' y='4'/></images>",
         1090, 2, 1, wxSize(1, 2), true, 5},
    };
    for (const SCase& c : cases)
    {
        // A fresh record for each row keeps the partial result of one failed load from leaking
        // into the next.
        ZPVDImageDiffOptions o = changed_everywhere();
        EXPECT_EQ(c.code, loaded(o, c.text)) << c.text;
        EXPECT_EQ(c.style, o.style) << c.text;
        EXPECT_EQ(c.display, o.display_difference_image) << c.text;
        EXPECT_EQ(c.limit, o.limit_inside) << c.text;
        EXPECT_EQ(c.summary, o.summary) << c.text;
        EXPECT_EQ(c.threshold, o.diff_options.exactness_threshold) << c.text;
    }
    // A root element of another name gives 1116. The same object then loads a full text, which
    // shows that a failed load does not block a later one.
    ZPVDImageDiffOptions absent;
    EXPECT_EQ(1116, loaded(absent, "<other/>"));
    EXPECT_EQ(0, loaded(absent, full));
}

TEST(ZPVDImageDiffOptions, EqualitiesCopiesAndTheClassCheck)
{
    const ZPVDImageDiffOptions a;
    ZPVDImageDiffOptions b;
    // The summary flag is a report setting. It counts for full equality and for parts 0 and 2, but
    // neither for the comparison part nor for part 1.
    b.summary = false;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.comparison_part_equals(b));
    EXPECT_TRUE(a.is_subpart_equal(b, 1));
    EXPECT_FALSE(a.is_subpart_equal(b, 0));
    EXPECT_FALSE(a.is_subpart_equal(b, 2));

    // With both unattended switches off, part 1 ignores every other setting.
    ZPVDImageDiffOptions c = changed_everywhere();
    c.use_for_unattended_merge = false;
    EXPECT_TRUE(a.is_subpart_equal(c, 1));
    // Switched on, the comparison part counts, and the switches must agree.
    ZPVDImageDiffOptions on1;
    ZPVDImageDiffOptions on2;
    on1.use_for_unattended_merge = on2.use_for_unattended_merge = true;
    EXPECT_TRUE(on1.is_subpart_equal(on2, 1));
    // Changing a single alpha byte from 255 to 7 is enough to break equality, even though the
    // printed "#RRGGBB" text of the colour would stay the same.
    on2.diff_options.blanking_colour.alpha = 7;
    EXPECT_FALSE(on1.is_subpart_equal(on2, 1));
    // These two records differ in nothing but the unattended switch, so the mismatch of the
    // switches alone decides the result.
    EXPECT_FALSE(a.is_subpart_equal(on1, 1));
    // Each member of the comparison part counts.
    for (auto change : std::initializer_list<void (*)(ZPVDImageDiffOptions&)>{
             [](ZPVDImageDiffOptions& o) { o.style = 4; },
             [](ZPVDImageDiffOptions& o) { o.limit_inside.y = 1; },
             [](ZPVDImageDiffOptions& o) { o.limit_miniatures_inside.x = 1; },
             [](ZPVDImageDiffOptions& o) { o.respect_aspect_ratio = false; },
             [](ZPVDImageDiffOptions& o) { o.diff_options.simple_diff_counters = false; }})
    {
        // Each change is applied to a new default record, so a failure points to that one member.
        // The lambdas capture nothing, which lets them convert to the plain function pointers of
        // the list.
        ZPVDImageDiffOptions x;
        change(x);
        EXPECT_FALSE(x.comparison_part_equals(a));
        EXPECT_FALSE(x == a);
    }

    // An options record of another class. Equality, assignment and transfer through the base
    // interface throw 1029 for it, whereas is_subpart_equal simply answers false; a throw there
    // would fail the test.
    ZPVDBinaryDiffOptions other;
    EXPECT_EQ(1029, thrown_code([&] { (void)(a == static_cast<const IZPConfigurationObject&>(other)); }));
    EXPECT_EQ(1029, thrown_code([&] { b = static_cast<const IZPConfigurationObject&>(other); }));
    EXPECT_EQ(1029, thrown_code([&] { b.doc_to_doc_transfer(other); }));
    EXPECT_FALSE(a.is_subpart_equal(other, 1));

    // The transfer copies every field, the view style and report settings included; so does
    // the assignment.
    const ZPVDImageDiffOptions source = changed_everywhere();
    ZPVDImageDiffOptions transferred;
    transferred.doc_to_doc_transfer(source);
    EXPECT_TRUE(transferred == source);
    EXPECT_EQ(4, transferred.style);
    EXPECT_TRUE(transferred.show_images_aside_diff);
    EXPECT_EQ(wxSize(20, 10), transferred.limit_miniatures_inside);
    ZPVDImageDiffOptions assigned;
    // Both sides are cast to the interface so that its assignment operator is exercised, not the
    // record's own copy assignment.
    static_cast<IZPConfigurationObject&>(assigned) = static_cast<const IZPConfigurationObject&>(source);
    EXPECT_TRUE(assigned == source);
}

TEST(ZPVDImageDiffOptions, OneRecordPerOptionsSet)
{
    // Not mentioned again by name, but declared first so that it outlives both option sets below,
    // since locals are destroyed in reverse order.
    const ZPVindleDocumentType type(document_type_definition(
        "images", "Image Document", wxCLASSINFO(ZPVDImageDiffOptions), nullptr, true));
    SZPVindleAllDocumentsOptions set;
    ZPVDImageDiffOptions* options = fnGetImageDiffOptionsOfSet(set);
    ASSERT_NE(nullptr, options);
    // A second lookup must return the same object. Changes made through the pointer would
    // otherwise be lost to later readers of the set.
    EXPECT_EQ(options, fnGetImageDiffOptionsOfSet(set));
    options->style = 4;
    const SZPVindleAllDocumentsOptions copy(set);
    EXPECT_EQ(4, fnGetImageDiffOptionsOfSet(copy)->style);
    // Together with the style of 4 found in the copy, the different address shows that copying a
    // set duplicates its records rather than sharing them.
    EXPECT_NE(options, fnGetImageDiffOptionsOfSet(copy));
}

TEST(ZPVDImageDiffOptions, ScriptView)
{
    ConfigScriptHost host;
    ASSERT_EQ(0, ZPVindleConfigurationScript::install(host.env));
    // The test keeps its own reference to the object the script sees, so it can read and write
    // fields directly between scripts.
    ZubSmartPtr<ZPVDImageDiffOptions> options(new ZPVDImageDiffOptions);
    host.set("o", options.pointer());
    // Style names are case-sensitive: 'Difference' is refused, and the last line of output shows
    // that the refused assignment left the earlier style in place.
    EXPECT_EQ("difference\nblank-similar\nError: invalid value 'Difference'\nblank-similar\n",
              host.lines("out(o['display.style']);\n"
                         "o['display.style'] = 'blank-similar';\n"
                         "out(o['display.style']);\n"
                         "out(tryit(function(){ o['display.style'] = 'Difference'; }));\n"
                         "out(o['display.style']);\n"));
    EXPECT_EQ(4, options->style);

    EXPECT_EQ("only-if-diff\nalways\nnever\nError: invalid value 'ONLY-IF-DIFF'\nnever\n",
              host.lines("out(o['reports.display_difference_image']);\n"
                         "o['reports.display_difference_image'] = 'always';\n"
                         "out(o['reports.display_difference_image']);\n"
                         "o['reports.display_difference_image'] = 'never';\n"
                         "out(o['reports.display_difference_image']);\n"
                         "out(tryit(function(){ o['reports.display_difference_image'] = "
                         "'ONLY-IF-DIFF'; }));\n"
                         "out(o['reports.display_difference_image']);\n"));
    EXPECT_EQ(2, options->display_difference_image);
    // Set from C++, since this number is neither the 1 of "only-if-diff" nor the 2 of "never". It
    // still reads back as "always" instead of raising an error.
    options->display_difference_image = 3;
    EXPECT_EQ("always\n", host.lines("out(o['reports.display_difference_image']);\n"));
    options->display_difference_image = 1;
    EXPECT_EQ("", host.lines("o['reports.display_difference_image'] = 'only-if-diff';\n"));
    EXPECT_EQ(1, options->display_difference_image);

    // Colours: undefined stores the ramp in the intermediate colour only.
    options->diff_options.intermediate_colour = ZubColour{1, 2, 3, 255};
    EXPECT_EQ("SyntaxError: bad color string nope\nSyntaxError: bad color string nope\n",
              host.lines("o['comparison.intermediate_colour'] = undefined;\n"
                         "out(tryit(function(){ o['comparison.diff_colour'] = 'nope'; }));\n"
                         "out(tryit(function(){ o['comparison.intermediate_colour'] = 'nope'; }));\n"));
    const ZubColour& ramp = options->diff_options.intermediate_colour;
    EXPECT_EQ(0, ramp.red | ramp.green | ramp.blue | ramp.alpha);
    EXPECT_EQ("#000000", colour(options->diff_options.diff_colour));

    // The members of each group reach their fields.
    EXPECT_EQ("", host.lines("o['comparison.exactness_threshold'] = 4;\n"
                             "o['comparison.respect_aspect_ratio'] = false;\n"
                             "o['comparison.compute_psnr'] = true;\n"
                             "o['comparison.blanking_colour'] = '#102030';\n"
                             "o['reports.limit_inside.x'] = 320;\n"
                             "o['reports.limit_miniatures_inside.y'] = 9;\n"
                             "o['reports.show_images_aside_diff'] = true;\n"
                             "o.use_for_unattended_merge = true;\n"
                             "o.use_for_reports = false;\n"));
    EXPECT_EQ(4, options->diff_options.exactness_threshold);
    EXPECT_FALSE(options->respect_aspect_ratio);
    EXPECT_TRUE(options->diff_options.compute_psnr);
    EXPECT_EQ("#102030", colour(options->diff_options.blanking_colour));
    // Writing one coordinate from a script leaves the other alone: 640 by 480 becomes 320 by 480,
    // and below 80 by 60 becomes 80 by 9.
    EXPECT_EQ(wxSize(320, 480), options->limit_inside);
    EXPECT_EQ(wxSize(80, 9), options->limit_miniatures_inside);
    EXPECT_TRUE(options->show_images_aside_diff);
    EXPECT_TRUE(options->use_for_unattended_merge);
    EXPECT_FALSE(options->use_for_reports);
    // Neither member was written by the scripts above, so both still read as their defaults, 20
    // and true.
    EXPECT_EQ("20 true\n", host.lines("out(o['comparison.difference_threshold'] + ' ' + "
                                      "o['reports.summary']);\n"));
}
