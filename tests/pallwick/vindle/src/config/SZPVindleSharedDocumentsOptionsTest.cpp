// Report options, isolation, filters, shared documents options and sites: nothing omitted in
// storage mode, required members, copies and comparisons; documents checked by xmllint and
// ElementTree.
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSite.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// Parses `text` inside a holder element and returns that holder.
XmlSerializer::Element parsed(XmlSerializer& xml, const std::string& text)
{
    // The loaders take this holder as parent and look for the tested element in it by name, so a
    // text with another element stands for an absent one. The checks are EXPECT because the ASSERT
    // macros do not compile in a function that returns a value.
    EXPECT_EQ(0, xml.Parse(u8("<holder>" + text + "</holder>")));
    XmlSerializer::Element holder = nullptr;
    EXPECT_EQ(0, xml.GetElement(nullptr, u8("holder"), holder));
    return holder;
}

ZPVindleFilterOptions* filter(const char* name, bool active)
{
    auto* f = new ZPVindleUserFilterOptions;
    f->set_name(u8(name));
    f->set_active(active ? 1 : 0);
    return f;
}
} // namespace

TEST(SZPVindleSharedDocumentsOptions, ReportsOptionsAndIsolation)
{
    SZPVindleReportsOptions reports;
    XmlSerializer xml;
    ASSERT_EQ(0, SaveReportsOptionsToXML(xml, nullptr, u8("reports_options"), reports, 0));
    SZPVindleSharedDocumentsOptions::SIsolation isolation;
    ASSERT_EQ(0, SaveIsolationToXML(xml, nullptr, u8("shared_options_isolation"), isolation, 0));
    // Both saves used a null parent, so the text has two top-level elements; the added r element
    // makes it one well-formed document for the dump. The expected lines also show the defaults,
    // with css_path written although it is empty.
    EXPECT_EQ("r\n  reports_options legend=yes css=0 css_path= generate_subdocuments_in_subfolder=yes"
              "\n  shared_options_isolation file_types_options=no filters=no",
              peer_dump("<r>" + str(xml.GetXML()) + "</r>"));

    // Members are read in the order legend, css, css_path, generate_subdocuments_in_subfolder, and
    // the first one missing or unreadable ends the load with 1090, keeping what was read so far.
    // Row 2 has no css, so legend becomes false but css_path stays empty although the text gives
    // p. Row 3 lacks the last member, so css 1 and path p are kept. Row 4 has x for css, which
    // counts like a missing one.
    struct Case
    {
        const char* text;
        int code;
        bool legend;
        std::int32_t css;
        const char* path;
    } cases[] = {
        {R"(<reports_options legend="no" css="2" css_path="/s.css" generate_subdocuments_in_subfolder="no"/>)",
         0, false, SZPVindleReportsOptions::css_external, "/s.css"},
        {R"(<reports_options legend="no" css_path="p" generate_subdocuments_in_subfolder="no"/>)", 1090,
         false, 0, ""},
        {R"(<reports_options legend="no" css="1" css_path="p"/>)", 1090, false, 1, "p"},
        {R"(<reports_options legend="no" css="x" css_path="p" generate_subdocuments_in_subfolder="no"/>)",
         1090, false, 0, ""},
    };
    for (const auto& c : cases)
    {
        XmlSerializer doc;
        SZPVindleReportsOptions read;
        EXPECT_EQ(c.code, LoadReportsOptionsFromXML(doc, parsed(doc, c.text), u8("reports_options"), read))
            << c.text;
        EXPECT_EQ(c.legend, read.legend) << c.text;
        EXPECT_EQ(c.css, read.css) << c.text;
        EXPECT_EQ(c.path, str(read.css_path)) << c.text;
        // This member is last in reading order and defaults to yes: a failing row leaves it true,
        // and the complete row sets it to no.
        EXPECT_TRUE(read.generate_subdocuments_in_subfolder == (c.code == 1090)) << c.text;
    }
    XmlSerializer doc;
    SZPVindleReportsOptions kept;
    kept.css_path = u8("k");
    // An absent element gives 1116, not the 1090 of a missing member, and leaves the target as it
    // was: css_path is still k.
    EXPECT_EQ(1116, LoadReportsOptionsFromXML(doc, parsed(doc, "<x/>"), u8("reports_options"), kept));
    EXPECT_EQ("k", str(kept.css_path));

    XmlSerializer iso;
    SZPVindleSharedDocumentsOptions::SIsolation read_isolation;
    EXPECT_EQ(0, LoadIsolationFromXML(iso, parsed(iso, R"(<i file_types_options="yes" filters="no"/>)"),
                                      u8("i"), read_isolation));
    EXPECT_TRUE(read_isolation.file_types_options);
    XmlSerializer iso2;
    // The object still holds yes from the load above. file_types_options is read before the
    // missing filters ends the load, so it changes to false even though the load fails.
    EXPECT_EQ(1090, LoadIsolationFromXML(iso2, parsed(iso2, R"(<i file_types_options="no"/>)"), u8("i"),
                                         read_isolation));
    EXPECT_FALSE(read_isolation.file_types_options);
}

TEST(SZPVindleSharedDocumentsOptions, FiltersCopyMoveAndEquality)
{
    SZPVindleFilters filters;
    filters.loading.set_member(u8("0"), filter("pretty", true));
    filters.saving.set_member(u8("0"), filter("compact", false));
    SZPVindleFilters copy(filters);
    EXPECT_TRUE(copy == filters);
    // The cast fits because filter() created the member. Deactivating it in the copy makes the two
    // unequal, which shows that the copy has its own filter objects; with shared ones the change
    // would appear on both sides and they would stay equal.
    static_cast<ZPVindleFilterOptions*>(copy.loading.get_member(u8("0"), false).pointer())
        ->set_active(0);
    EXPECT_FALSE(copy == filters);
    EXPECT_TRUE(copy.is_subpart_equal(filters, 1));

    SZPVindleFilters moved;
    moved = std::move(copy);
    EXPECT_EQ(0, copy.loading.count());
    EXPECT_EQ(0, copy.saving.count());
    EXPECT_EQ(1, moved.loading.count());
    moved.clear();
    EXPECT_EQ(0, moved.loading.count() + moved.saving.count());

    XmlSerializer xml;
    ASSERT_EQ(0, SaveFiltersToXML(xml, nullptr, u8("filters"), filters, 0));
    peer_dump(str(xml.GetXML()));
    SZPVindleFilters back;
    ASSERT_EQ(0, LoadFiltersFromXML(xml, nullptr, u8("filters"), back));
    EXPECT_TRUE(back == filters);

    // Only "saving": loads, with no loading filters.
    XmlSerializer partial;
    ASSERT_EQ(0, partial.Parse(u8(R"(<filters><saving><item key="0" class="ZPVindleXmlFilterOptions" active="1" filter_type="1" tags_not_to_reformat="" reformat_all_tags="no" do_not_indent="no" remember_untouched_tags="yes"/></saving></filters>)")));
    // back still holds the loading filter of the previous load; a count of 0 shows that a load
    // replaces the contents and does not add to them.
    ASSERT_EQ(0, LoadFiltersFromXML(partial, nullptr, u8("filters"), back));
    EXPECT_EQ(0, back.loading.count());
    EXPECT_EQ(1, back.saving.count());
}

TEST(SZPVindleSharedDocumentsOptions, SharedOptions)
{
    SZPVindleSharedDocumentsOptions options;
    options.filters.loading.set_member(u8("0"), filter("pretty", true));
    auto* type = new SZPVindleFileTypesOptions;
    type->label = u8("Logs");
    type->patterns = u8("*.log");
    // The collection keeps this very object, so type stays usable as a handle: the change of
    // active below goes through it to the member of options, while copy, with a member of its own,
    // is not touched.
    options.file_types_options.set_member(u8("0"), type);

    XmlSerializer xml;
    ASSERT_EQ(0, options.save_to_xml(xml, u8("shared_documents_options"), nullptr, 0));
    const std::string dump = peer_dump(str(xml.GetXML()));
    EXPECT_NE(std::string::npos, dump.find("active=yes label=Logs patterns=*.log document_type_id="))
        << dump;
    SZPVindleSharedDocumentsOptions back;
    ASSERT_EQ(0, back.load_from_xml(xml, u8("shared_documents_options"), nullptr));
    EXPECT_TRUE(back == options);

    const SZPVindleSharedDocumentsOptions copy(options);
    EXPECT_TRUE(copy == options);
    EXPECT_NE(options.file_types_options.get_member(u8("0"), false).pointer(),
              copy.file_types_options.get_member(u8("0"), false).pointer());
    type->active = false;
    EXPECT_FALSE(copy == options);
    EXPECT_TRUE(copy.is_subpart_equal(options, 1));

    SZPVindleSharedDocumentsOptions taken;
    SZPVindleSharedDocumentsOptions source(options);
    taken.move_from(source);
    EXPECT_TRUE(taken == options);
    EXPECT_EQ(0, source.file_types_options.count());
    EXPECT_EQ(0, source.filters.loading.count());

    // "filters" is required; "file_types_options" is not; 1116 for an absent element.
    XmlSerializer a;
    EXPECT_EQ(1090, back.load_from_xml(a, u8("s"), parsed(a, "<s><file_types_options/></s>")));
    XmlSerializer b;
    EXPECT_EQ(0, back.load_from_xml(b, u8("s"), parsed(b, "<s><filters/></s>")));
    EXPECT_EQ(0, back.file_types_options.count());
    XmlSerializer c;
    EXPECT_EQ(1116, back.load_from_xml(c, u8("s"), parsed(c, "<t/>")));
    EXPECT_EQ(wxString("SZPVindleSharedDocumentsOptions"), back.GetClassInfo()->GetClassName());
}

TEST(SZPVindleSharedDocumentsOptions, Sites)
{
    SZPVindleSite site;
    site.site_name = u8("mirror");
    site.base_url = ZPUrlPtr(new IZPFileSystemDCUrl(u8("/srv/mirror")));
    XmlSerializer xml;
    ASSERT_EQ(0, site.save_to_xml(xml, u8("site"), nullptr, 0));
    EXPECT_EQ("site site_name=mirror\n  base_url class=IZPFileSystemDCUrl url=/srv/mirror\n    flags",
              peer_dump(str(xml.GetXML())));
    SZPVindleSite back;
    ASSERT_EQ(0, back.load_from_xml(xml, u8("site"), nullptr));
    // A load builds its own URL object, so the pointers differ while the sites compare equal by
    // content.
    EXPECT_NE(back.base_url.pointer(), site.base_url.pointer());
    EXPECT_TRUE(back == site);

    SZPVindleSite shared;
    // Assigning through the base reference must still copy the members of the site, so the
    // operator is dispatched by the actual type. Unlike saving and loading, assignment shares the
    // URL object, hence the equal pointers.
    static_cast<IZPConfigurationObject&>(shared) = site;
    EXPECT_EQ(site.base_url.pointer(), shared.base_url.pointer());
    EXPECT_TRUE(shared == site);
    back.base_url = ZPUrlPtr(new IZPFileSystemDCUrl(u8("/srv/other")));
    EXPECT_FALSE(back == site);
    // With the URL dropped, one side of the comparison has none; that counts as a difference and
    // must not fail on the null pointer.
    back.base_url.empty();
    EXPECT_FALSE(back == site);

    // Without URL: no "base_url" written; absent, or without "class", it reads as no URL.
    SZPVindleSite bare;
    bare.site_name = u8("b");
    XmlSerializer none;
    ASSERT_EQ(0, bare.save_to_xml(none, u8("site"), nullptr, 0));
    EXPECT_EQ("site site_name=b", peer_dump(str(none.GetXML())));
    for (const char* text : {R"(<site site_name="s"/>)", R"(<site site_name="s"><base_url path="/x"/></site>)"})
    {
        XmlSerializer doc;
        // Starting from a copy of site, with its name and URL, shows that the load clears an old
        // URL and does not merely leave a new object without one.
        SZPVindleSite read = site;
        EXPECT_EQ(0, read.load_from_xml(doc, u8("site"), parsed(doc, text))) << text;
        EXPECT_FALSE(read.base_url) << text;
        EXPECT_EQ("s", str(read.site_name));
    }
    XmlSerializer nameless;
    EXPECT_EQ(1090, back.load_from_xml(nameless, u8("site"), parsed(nameless, "<site/>")));
    // An empty name reads the parent element itself.
    XmlSerializer self;
    ASSERT_EQ(0, self.Parse(u8(R"(<site site_name="self"/>)")));
    XmlSerializer::Element element = nullptr;
    ASSERT_EQ(0, self.GetElement(nullptr, u8("site"), element));
    EXPECT_EQ(0, LoadSiteFromXML(self, element, ZubDescStr(), back));
    EXPECT_EQ("self", str(back.site_name));

    // Comparing with an object of another class throws 1029 instead of returning false. The cast
    // to the base selects the comparison that takes a configuration object of whatever class;
    // without a throw, ADD_FAILURE marks the test as failed.
    try
    {
        (void)(site == static_cast<const IZPConfigurationObject&>(SZPVindleSharedDocumentsOptions()));
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1029, error.code());
    }
}
