// The export and import options base: keys and factory, the XML frame, the location record
// and the answers shared by the located classes, over a small located class of the test.
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using doc_test::local_url;
using doc_test::str;
using doc_test::u8;

// Reads the message from the thread's error description, which is kept apart from the returned
// ZubError code. It stays readable after the code has been looked at, so a test that expects no
// message has to call clear_thread_description before the step it checks.
std::string pending_message()
{
    return str(ZubError::get_thread_description().message);
}

// A located export class: the location under "to".
class LocatedOptions : public ZPVindleDocumentExportOptions
{
public:
    // The one piece of state behind the overrides: access mode, targets, saving and loading all go
    // through it, and ensure_located gets it by reference, so a change made through
    // set_location_information shows in the next answer.
    SInOutLocation to;
    // Counts the calls of show_options_box, so that a test can tell a trip through the box from a
    // plain check of the location.
    int shown = 0;

    LocatedOptions()
    {
        // Only the export flag is raised here. With unique_format 4, get_handled_formats gives one
        // entry, 4, for export and none for import.
        m_handles_export = true;
        unique_format = 4;
    }
    std::int32_t get_access_mode(std::int32_t) const override { return to.access_mode; }
    ZubError set_location_information(std::int32_t mode,
                                      const SSourceDescription& description) override
    {
        to.set(mode, description);
        return ZubError();
    }
    ZubError ensure_location(bool is_export, std::int32_t interaction, std::int32_t format,
                             void*, void*, ZPVDDocument* document, wxWindow* parent,
                             std::int32_t& out_format) override
    {
        // The literal true is the direction this class serves, while is_export is the direction
        // the caller asks about. Both are passed so that the shared helper can compare them;
        // located_targets below gets the same pair in the same way.
        return ensure_located(to, true, interaction, is_export, format, document, parent,
                              out_format);
    }
    ZubError get_target_descriptions(bool is_export, std::int32_t,
                                     CZUBList<STargetDescription>& list) const override
    {
        return located_targets(to, true, is_export, list);
    }
    ZubError show_options_box(bool is_export, std::int32_t format, ZPVDDocument* document,
                              wxWindow* parent, std::int32_t& out_format) override
    {
        // Counted before the base answers, because the base returns an error here (1007) and the
        // call must be recorded all the same.
        ++shown;
        return ZPVindleDocumentExportOptions::show_options_box(is_export, format, document,
                                                               parent, out_format);
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        // The argument is taken as a LocatedOptions before anything is assigned, so if of_class
        // throws for another class this object keeps all its values.
        const auto& same = of_class<LocatedOptions>(other);
        // Copies the subset and the location. unique_format and the direction flag are left as the
        // constructor set them, and the call counter belongs to each object.
        tree_subset_scope = same.tree_subset_scope;
        to = same.to;
        return *this;
    }
    int save_specific(XmlSerializer& s, const ZubDescStr&, Element e, int mode) const override
    {
        // The base writes the frame attributes and calls this for the rest. The location goes
        // under the options element e, and the name "to" has to match the one load_specific reads,
        // or a saved location would not be found again.
        return to.save_to_xml(s, u8("to"), e, mode);
    }
    int load_specific(XmlSerializer& s, const ZubDescStr&, Element e) override
    {
        return to.load_from_xml(s, u8("to"), e);
    }

    wxDECLARE_DYNAMIC_CLASS(LocatedOptions);
};
// Gives the class its run-time class record. KeysAndFactory hands that record to a configuration,
// which then creates the object through the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(LocatedOptions, ZPVindleDocumentExportOptions);

// Another class, for the class checks.
class OtherOptions : public doc_test::FixedTargetsOptions
{
};

// Saves the options as a root element "o" and returns the two frame attributes as "name=value "
// pieces in a fixed order, each followed by a space. The location is not part of the text, so a
// comparison covers the frame alone.
std::string save(const ZPVindleDocumentExportOptions& options)
{
    XmlSerializer s;
    EXPECT_EQ(options.save_to_xml(s, u8("o"), nullptr, 0), 0);
    XmlSerializer::Element e = nullptr;
    EXPECT_EQ(s.GetElement(nullptr, u8("o"), e), 0);
    ZubDescStr text;
    std::string out;
    // Codes of 1000 and above are taken as failures, so an attribute that is absent is left out of
    // the text and shows up as a difference in the caller's comparison.
    for (const char* name : {"unique_format", "tree_subset_scope"})
        if (s.GetAttribute(e, u8(name), text) < 1000)
            out += std::string(name) + "=" + str(text) + " ";
    return out;
}

TEST(ZPVindleDocumentExportOptionsTest, KeysAndFactory)
{
    struct Case
    {
        bool is_export;
        int format;
        const char* key;
    };
    // A key is the format's keyword followed by the direction: format 3 gives "unixpatch" plus
    // "_export" or "_import". Formats without a keyword, such as 0 and 8, leave the bare suffix.
    // Formats 1, 2 and 7 are expected to give "status" with no suffix.
    const Case cases[] = {
        {true, 7, "status"},          {false, 1, "status"},         {true, 2, "status"},
        {true, 4, "xml_export"},      {true, 5, "html_export"},     {true, 3, "unixpatch_export"},
        {false, 3, "unixpatch_import"}, {false, 4, "xml_import"},   {true, 0, "_export"},
        {false, 8, "_import"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(fnGetExportOptionsKey(c.is_export, c.format)), c.key) << c.format;
    EXPECT_EQ(str(fnGetExportFormatKeyword(3)), "unixpatch");
    EXPECT_EQ(str(fnGetExportFormatKeyword(1)), "");

    // No class declared for xml_import: creation fails.
    SZPVindleAllDocumentsOptions set;
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    ZubError code = ZPVindleDocumentExportOptions::find_or_create_options(set.export_options, false,
                                                                         4, found, true);
    EXPECT_EQ(code.code(), 1091);
    EXPECT_EQ(pending_message(), "!create in ZPVindleDocumentExportOptions::find_or_create_options");
    EXPECT_FALSE(found);

    // A declared class is created once and found afterwards.
    ZPConfig configuration;
    // This only declares which class the member has; no object exists yet. That is why
    // find_options on the next line still fails with 1091, and why find_or_create_options then
    // succeeds where it failed for xml_import.
    configuration.set_member_class(u8("xml_export"), wxCLASSINFO(LocatedOptions));
    EXPECT_EQ(ZPVindleDocumentExportOptions::find_options(configuration, true, 4, found).code(), 1091);
    ASSERT_EQ(ZPVindleDocumentExportOptions::find_or_create_options(configuration, true, 4, found,
                                                                   true).code(), 0);
    ZubSmartPtr<ZPVindleDocumentExportOptions> again;
    ASSERT_EQ(ZPVindleDocumentExportOptions::find_options(configuration, true, 4, again).code(), 0);
    // Compares addresses, not contents: a second object with equal values would be a new creation
    // and must fail here.
    EXPECT_EQ(found.pointer(), again.pointer());
}

TEST(ZPVindleDocumentExportOptionsTest, BaseAnswersAndClassChecks)
{
    LocatedOptions options;
    // The base ignores the direction; the handled formats follow the direction's flag.
    EXPECT_TRUE(options.handles_format(false, 4));
    EXPECT_FALSE(options.handles_format(true, 5));
    CZUBList<std::int32_t> formats;
    options.get_handled_formats(true, formats);
    ASSERT_EQ(formats.Count(), 1u);
    EXPECT_EQ(*formats.Begin(), 4);
    // The same list goes in again while it still holds format 4, so a count of 0 also shows that
    // the call empties the list before filling it.
    options.get_handled_formats(false, formats);
    EXPECT_EQ(formats.Count(), 0u);

    // Formats 1 to 5 each have an extension, with its dot. 0 and 7 stand for the formats without
    // one, which must give an empty string and not an error.
    for (int format : {1, 2, 3, 4, 5, 0, 7})
        EXPECT_EQ(str(options.get_file_extension(format)),
                  std::string(format == 1 ? ".crvs" : format == 2 ? ".crvt" : format == 3 ? ".patch"
                              : format == 4 ? ".xml" : format == 5 ? ".html" : ""));
    EXPECT_EQ(options.get_import_usage(3), 15);
    EXPECT_EQ(options.get_sub_reports_format(), 9);
    EXPECT_EQ(options.set_embed_file_reports(true).code(), 1091);
    EXPECT_EQ(options.load_panel(nullptr, nullptr, false, false).code(), 1003);
    EXPECT_FALSE(options.is_transferable_to_other_doc());
    // What a class without a location answers (the status options keep these).
    doc_test::FixedTargetsOptions plain;
    EXPECT_EQ(plain.set_location_information(0, SSourceDescription()).code(), 1091);
    std::int32_t out_format = 7;
    EXPECT_EQ(plain.show_options_box(true, 7, nullptr, nullptr, out_format).code(), 1007);
    EXPECT_EQ(plain.ensure_location(true, 0, 7, nullptr, nullptr, nullptr, nullptr, out_format)
                  .code(),
              0);
    ZubSmartPtr<doc_test::TestDocument> document(new doc_test::TestDocument());
    // Starts out pointing at the document, so that finding it empty after create_import_document
    // shows that the call cleared it. An empty pointer at the start would prove nothing.
    ZubSmartPtr<ZPVDDocument> imported(document.pointer());
    EXPECT_EQ(options.create_import_document(false, 3, *document, nullptr, nullptr, imported).code(),
              0);
    EXPECT_FALSE(imported);
    EXPECT_EQ(options.on_import_success(3, 3, *document, nullptr, nullptr, nullptr).code(), 1003);

    // Comparing and transferring: the subset only; another class throws 1029.
    LocatedOptions other;
    // The other object still has the default subset of 0, so this single difference must be enough
    // to make the two unequal.
    other.tree_subset_scope = 2;
    EXPECT_FALSE(options == other);
    // The qualified name calls the base class's own version without virtual dispatch. After it the
    // subset of 2 has come over, which is all that equality needs here.
    options.IZPConfigurationObject::doc_to_doc_transfer(other);
    EXPECT_EQ(options.tree_subset_scope, 2);
    EXPECT_TRUE(options == other);
    OtherOptions stranger;
    // A try block instead of EXPECT_THROW, because the code inside the error has to be checked
    // too. The cast selects the comparison with the general interface, where the class of the
    // other object is not known until run time.
    try
    {
        (void)(options == static_cast<const IZPConfigurationObject&>(stranger));
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1029);
    }
    EXPECT_THROW(options.IZPConfigurationObject::doc_to_doc_transfer(stranger), ZubError);
}

TEST(ZPVindleDocumentExportOptionsTest, FrameXml)
{
    LocatedOptions options;
    EXPECT_EQ(save(options), "unique_format=4 tree_subset_scope=0 ");
    options.tree_subset_scope = 1;
    options.to.set(0, SSourceDescription(local_url("/tmp/r.xml"), true, SEncodingProperties(),
                                         SEncodingProperties()));
    XmlSerializer s;
    ASSERT_EQ(options.save_to_xml(s, u8("o"), nullptr, 0), 0);
    LocatedOptions loaded;
    // Moves the value away from the constructor's 4. Without this the check for 4 after loading
    // would pass even if the attribute were never read.
    loaded.unique_format = 9;
    ASSERT_EQ(loaded.load_from_xml(s, u8("o"), nullptr), 0);
    EXPECT_EQ(loaded.unique_format, 4);
    EXPECT_EQ(loaded.tree_subset_scope, 1);
    ASSERT_TRUE(loaded.to.location->url);
    EXPECT_EQ(str(loaded.to.location->url->get_path()), "/tmp/r.xml");
    EXPECT_TRUE(loaded.to.location->output);

    // A missing element, a missing frame attribute: 1116, later keys keep their values.
    EXPECT_EQ(loaded.load_from_xml(s, u8("absent"), nullptr), 1116);
    XmlSerializer::Element e = nullptr;
    ASSERT_EQ(s.GetElement(nullptr, u8("o"), e), 0);
    s.RemoveAttribute(e, u8("unique_format"));
    // The element still says 1 for the subset. If the value is still 0 after the failed load, the
    // reader stopped at the missing unique_format and did not go on to the attribute after it.
    loaded.tree_subset_scope = 0;
    EXPECT_EQ(loaded.load_from_xml(s, u8("o"), nullptr), 1116);
    EXPECT_EQ(loaded.tree_subset_scope, 0);
}

// With access mode 1 or 2 the location element is present in the saved XML, yet loading takes over
// the mode and leaves the current location alone. With mode 0, in FrameXml, the path does come
// back.
TEST(ZPVindleDocumentExportOptionsTest, LocationOfOtherAccessModesIsWrittenNotRead)
{
    for (int mode : {1, 2})
    {
        SInOutLocation saved;
        saved.set(mode, SSourceDescription(local_url("/tmp/new.html"), true, SEncodingProperties(),
                                           SEncodingProperties()));
        XmlSerializer s;
        ASSERT_EQ(saved.save_to_xml(s, u8("to"), nullptr, 0), 0);
        XmlSerializer::Element to = nullptr, location = nullptr;
        ASSERT_EQ(s.GetElement(nullptr, u8("to"), to), 0);
        EXPECT_EQ(s.GetElement(to, u8("location"), location), 0);

        SInOutLocation loaded;
        // A path other than the saved one, so that the check below can tell a location that was
        // kept from one that was read.
        loaded.location->url = local_url("/tmp/old.html");
        ASSERT_EQ(loaded.load_from_xml(s, u8("to"), nullptr), 0);
        EXPECT_EQ(loaded.access_mode, mode);
        EXPECT_EQ(str(loaded.location->url->get_path()), "/tmp/old.html");

        // The mode is required: it decides whether the location is read, so without it loading
        // fails with 1116 instead of assuming a default.
        s.RemoveAttribute(to, u8("access_mode"));
        EXPECT_EQ(loaded.load_from_xml(s, u8("to"), nullptr), 1116);
    }
}

TEST(ZPVindleDocumentExportOptionsTest, LocationChecksAndTargets)
{
    SInOutLocation location;
    struct Case
    {
        ZPUrlPtr url;
        bool output;
        int code;
        const char* message;
    };
    // For output, a URL made with false is refused with the same code and message as a missing
    // one. For input that same URL is accepted, and only the missing one is refused.
    const Case cases[] = {
        {ZPUrlPtr(), true, 1023, "You must select a path for output."},
        {local_url("/tmp/ro.xml", false), true, 1023, "You must select a path for output."},
        {local_url("/tmp/rw.xml"), true, 0, ""},
        {ZPUrlPtr(), false, 1023, "You must select a path for input."},
        {local_url("/tmp/ro.xml", false), false, 0, ""},
    };
    for (const Case& c : cases)
    {
        location.location->url = c.url;
        // The description belongs to the thread and outlasts a row. Without clearing it, a row
        // that succeeds would still see the message of the refused row before it.
        ZubError::clear_thread_description();
        EXPECT_EQ(location.check_specified(c.output).code(), c.code);
        EXPECT_EQ(pending_message(), c.message);
    }

    CZUBList<STargetDescription> targets;
    location.location->url = local_url("/tmp/rw.xml");
    ASSERT_EQ(location.get_target_descriptions(targets).code(), 0);
    ASSERT_EQ(targets.Count(), 1u);
    EXPECT_EQ(targets.Begin()->output_index, -1);
    EXPECT_EQ(str(targets.Begin()->url->get_path()), "/tmp/rw.xml");

    // With mode 1 no path is needed, so the check passes although the URL is null. Asking for
    // targets is then an error, because there is no file URL to list.
    location.access_mode = 1;
    location.location->url = ZPUrlPtr();
    EXPECT_EQ(location.check_specified(true).code(), 0);
    EXPECT_EQ(location.get_target_descriptions(targets).code(), 1003);
    EXPECT_EQ(pending_message(), "requesting URL whereas output mode is not for a file");

    // The located answers: asking the user goes to the options box (1007 here); without
    // interaction the location is checked; the other direction has no targets.
    LocatedOptions options;
    std::int32_t format = 4;
    EXPECT_EQ(options.ensure_location(true, 2, 4, nullptr, nullptr, nullptr, nullptr, format).code(),
              1007);
    EXPECT_EQ(options.shown, 1);
    // These options are new and no location was ever set, so the direct check ends in the 1023
    // that check_specified gives for a missing path. The format passed in must come back
    // unchanged.
    EXPECT_EQ(options.ensure_location(true, 0, 4, nullptr, nullptr, nullptr, nullptr, format).code(),
              1023);
    EXPECT_EQ(format, 4);
    EXPECT_EQ(options.get_target_descriptions(false, 4, targets).code(), 1007);
    EXPECT_EQ(options.set_location_information(0, *location.location).code(), 0);
}
} // namespace
