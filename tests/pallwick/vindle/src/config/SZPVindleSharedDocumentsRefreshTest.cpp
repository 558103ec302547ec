// The shared documents options across options sets: built-in XML filters, a set's cache
// refreshed from the master copy, merging several records, and the comparisons that decide
// whether a comparison is recomputed.
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
ZPVindleFilterOptions* filter(const char* name, bool active)
{
    auto* f = new ZPVindleUserFilterOptions;
    f->set_name(u8(name));
    f->set_active(active ? 1 : 0);
    return f;
}

SZPVindleFileTypesOptions* file_type(const char* label, const char* patterns, bool active)
{
    auto* t = new SZPVindleFileTypesOptions;
    t->label = u8(label);
    t->patterns = u8(patterns);
    t->active = active;
    return t;
}

SZPVindleFileTypesOptions* type_at(const ZPConfig& types, const char* key)
{
    // Null if the member has another class; the callers use the result unchecked, so key must name
    // a present file type.
    return dynamic_cast<SZPVindleFileTypesOptions*>(types.get_member(u8(key), false).pointer());
}

// "label:active" per member in key order.
std::string describe(const ZPConfig& types)
{
    CZUBList<ZubDescStr> keys;
    // Sorted keys make the text independent of the order of storage. Key 0 with an active Logs and
    // key 1 with an inactive Data give 0=Logs+ 1=Data-.
    types.get_sorted_keys(keys);
    std::string out;
    for (auto it = keys.Begin(); it != keys.End(); ++it)
    {
        const auto* t = type_at(types, str(*it).c_str());
        out += (out.empty() ? "" : " ") + str(*it) + "=" + str(t->label) + (t->active ? "+" : "-");
    }
    return out;
}
} // namespace

TEST(SZPVindleSharedDocumentsRefresh, EnsureXmlFilters)
{
    SZPVindleFilters filters;
    filters.ensure_xml_filters();
    // The second argument of find_filter selects the side: true looks among the loading filters,
    // false among the saving ones. The built-in pretty-print-xml belongs to loading and
    // compact-xml to saving.
    ASSERT_NE(nullptr, filters.find_filter(u8("pretty-print-xml"), true));
    EXPECT_EQ(filters.find_filter(u8("pretty-print-xml"), true),
              filters.loading.get_member(u8("0"), false).pointer());
    EXPECT_EQ(filters.find_filter(u8("compact-xml"), false),
              filters.saving.get_member(u8("0"), false).pointer());
    EXPECT_EQ(nullptr, filters.find_filter(u8("compact-xml"), true));
    EXPECT_NE(ZubGuid(ZubGuid::ENone), filters.loading.get_guid(u8("0")));
    // A second call finds both names present and adds nothing.
    filters.ensure_xml_filters();
    EXPECT_EQ(1, filters.loading.count());
    EXPECT_EQ(1, filters.saving.count());

    SZPVindleFilters two;
    two.loading.set_member(u8("0"), filter("a", true));
    two.loading.set_member(u8("1"), filter("b", true));
    // A user filter that bears the built-in name counts as present: ensure_xml_filters adds no
    // second one to saving and leaves this one inactive. In loading, keys 0 and 1 are taken, so
    // the built-in filter gets key 2.
    auto* mine = filter("compact-xml", false);
    two.saving.set_member(u8("0"), mine);
    two.ensure_xml_filters();
    EXPECT_TRUE(two.loading.get_member(u8("2"), false));
    EXPECT_EQ(1, two.saving.count());
    EXPECT_FALSE(mine->is_active());
    auto* xml = dynamic_cast<ZPVindleXmlFilterOptions*>(two.find_filter(u8("pretty-print-xml"), true));
    ASSERT_NE(nullptr, xml);
    EXPECT_EQ(ZPVindleXmlFilterOptions::type_pretty_print, xml->get_filter_type());

    // The built-in filters travel through the XML with their class.
    XmlSerializer doc;
    ASSERT_EQ(0, SaveFiltersToXML(doc, nullptr, u8("filters"), filters, 0));
    SZPVindleFilters back;
    ASSERT_EQ(0, LoadFiltersFromXML(doc, nullptr, u8("filters"), back));
    EXPECT_TRUE(back == filters);
}

TEST(SZPVindleSharedDocumentsRefresh, RefreshFromMaster)
{
    SZPVindleSharedDocumentsOptions master;
    master.file_types_options.set_member(u8("0"), file_type("Logs", "*.log", true));
    master.file_types_options.set_member(u8("1"), file_type("Data", "*.dat", true));
    master.filters.loading.set_member(u8("0"), filter("f", true));

    SZPVindleSharedDocumentsOptions cache;
    const SZPVindleSharedDocumentsOptions::SIsolation follow;
    cache.refresh_from(master, follow);
    EXPECT_TRUE(cache == master);
    type_at(cache.file_types_options, "0")->active = false;
    dynamic_cast<ZPVindleFilterOptions*>(cache.filters.loading.get_member(u8("0"), false).pointer())
        ->set_active(0);

    // The master changes another type, adds one and removes one.
    type_at(master.file_types_options, "1")->patterns = u8("*.bin");
    master.file_types_options.set_member(u8("2"), file_type("New", "*.new", false));
    // A copy from before the second refresh: Logs inactive, Data with *.dat, no New. The isolated
    // case and compute_isolation below use it.
    SZPVindleSharedDocumentsOptions before_isolated(cache);
    cache.refresh_from(master, follow);
    // Members follow the master except for activation, where the flag of the cache stays: Logs
    // remains inactive though the master has it active, Data takes the new *.bin, and New, unknown
    // to the cache so far, arrives with the inactive flag of the master.
    EXPECT_EQ("0=Logs- 1=Data+ 2=New-", describe(cache.file_types_options));
    EXPECT_EQ("*.bin", str(type_at(cache.file_types_options, "1")->patterns));
    EXPECT_FALSE(dynamic_cast<ZPVindleFilterOptions*>(
                     cache.filters.loading.get_member(u8("0"), false).pointer())
                     ->is_active());
    master.file_types_options.remove_member(u8("1"));
    cache.refresh_from(master, follow);
    EXPECT_EQ("0=Logs- 2=New-", describe(cache.file_types_options));

    // Isolated: unchanged.
    SZPVindleSharedDocumentsOptions::SIsolation isolated;
    isolated.file_types_options = isolated.filters = true;
    const SZPVindleSharedDocumentsOptions expected(before_isolated);
    before_isolated.refresh_from(master, isolated);
    EXPECT_TRUE(before_isolated == expected);

    SZPVindleSharedDocumentsOptions::SIsolation computed;
    // compute_isolation sets a flag where the contents differ in more than activation. cache has
    // the same members as the master, so neither is set; before_isolated still has Data and lacks
    // New, so its file types count as isolated, while its filter differs in activation alone.
    cache.compute_isolation(master, computed);
    EXPECT_FALSE(computed.file_types_options); // activation differs only
    EXPECT_FALSE(computed.filters);
    before_isolated.compute_isolation(master, computed);
    EXPECT_TRUE(computed.file_types_options);
    EXPECT_FALSE(computed.filters);
}

TEST(SZPVindleSharedDocumentsRefresh, LoadingFiltersDiffer)
{
    SZPVindleFilters a, b;
    a.loading.set_member(u8("0"), filter("x", true));
    a.loading.set_member(u8("1"), filter("off", false));
    // Inactive filters do not count, nor do the keys: both sides have just x active, at key 0 in
    // one and key 1 in the other. An active y on one side then makes them differ.
    b.loading.set_member(u8("0"), filter("other off", false));
    b.loading.set_member(u8("1"), filter("x", true));
    EXPECT_FALSE(a.loading_filters_differ(b));
    b.loading.set_member(u8("2"), filter("y", true));
    EXPECT_TRUE(a.loading_filters_differ(b));

}

TEST(SZPVindleSharedDocumentsRefresh, EnrichByLabel)
{
    SZPVindleSharedDocumentsOptions record;
    record.file_types_options.set_member(u8("0"), file_type("Logs", "*.log", true));
    record.file_types_options.set_member(u8("1"), file_type("Data", "*.dat", true));

    SZPVindleSharedDocumentsOptions source;
    source.file_types_options.set_member(u8("0"), file_type("Logs", "*.log", false)); // same
    source.file_types_options.set_member(u8("1"), file_type("Data", "*.bin", true));  // differs
    source.file_types_options.set_member(u8("2"), file_type("Data", "*.raw", false)); // inactive
    source.file_types_options.set_member(u8("3"), file_type("Pics", "*.png", true));  // new
    source.filters.loading.set_member(u8("0"), filter("f", true));

    // Logs differs in activation alone and stays as it is; Data with *.bin clashes with the
    // existing *.dat and is added as Data 1; the inactive Data with *.raw is left out; Pics is
    // added. So 2 + 2 = 4 members, the added ones inactive even though they are active in source.
    record.enrich_from(source, false);
    EXPECT_EQ(4, record.file_types_options.count()) << describe(record.file_types_options);
    const std::string d = describe(record.file_types_options);
    // The searches name label and flag but no key, which leaves open the keys given to added
    // members.
    EXPECT_NE(std::string::npos, d.find("Logs+")) << d;
    EXPECT_NE(std::string::npos, d.find("Data+")) << d;
    EXPECT_NE(std::string::npos, d.find("Data 1-")) << d;
    EXPECT_NE(std::string::npos, d.find("Pics-")) << d;
    EXPECT_EQ(std::string::npos, d.find("*.raw")) << d;
    ASSERT_EQ(1, record.filters.loading.count());
    // The added filter is active in source and arrives inactive, as the added file types do.
    EXPECT_FALSE(record.filters.find_filter(u8("f"), true)->is_active());
}
