// The filter framework: activation values, the list comparisons, search by name, merge and
// activation restore, and the side effects kept per role.
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// The base's own should_apply: a converter minus its rules.
class PlainFilterOptions : public ZPCounted<ZPVindleFilterOptions>
{
public:
    // Activation is the only state this class compares; it adds no fields of its own.
    bool operator==(const IZPConfigurationObject& other) const override
    {
        return get_active() == of_class<PlainFilterOptions>(other).get_active();
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        assign_base(of_class<PlainFilterOptions>(other));
        return IZPConfigurationObject::operator=(other);
    }
    // Yields a null pointer, as the tests ask this class only whether it applies and never run a
    // filter.
    ZubSmartPtr<ZPVindleFilter> create_filter(E3WayDifferentiationRole,
                                              SFiltersSideEffectsByRole&) override
    {
        return {};
    }
    int show_options_box(ZPVindleApp*, wxWindow*, SFiltersSideEffectsByRole&) override { return 1004; }
    ZubDescStr get_name() const override { return u8("plain"); }

protected:
    int save_specific(XmlSerializer&, Element, int) const override { return 0; }
    int load_specific(XmlSerializer&, Element) override { return 0; }

    wxDECLARE_DYNAMIC_CLASS(PlainFilterOptions);
};
// Pairs with the declaring macro in the class. The record it defines creates objects through the
// default constructor, so the class must keep one.
wxIMPLEMENT_DYNAMIC_CLASS(PlainFilterOptions, ZPVindleFilterOptions);

// Returns a bare new object, so the caller must hand it to an owner at once, either a list through
// set_member or a ZubSmartPtr. The shared default application means that two converters differ
// only in name and activation unless a test says otherwise.
ZPVindleUserFilterOptions* converter(const char* name, std::int32_t active,
                                     const char* application = "tr")
{
    auto* c = new ZPVindleUserFilterOptions;
    c->set_name(u8(name));
    c->set_active(active);
    c->application = u8(application);
    return c;
}

// Walks the numeric keys from 0 up to next_number and skips keys that hold no filter. The text
// follows key order, for example "undetermined:0 off:0".
std::string names(const ZPConfig& list)
{
    std::string out;
    for (std::uint32_t n = 0; n < list.next_number(); ++n)
        if (auto* f = dynamic_cast<ZPVindleFilterOptions*>(
                list.get_member(u8(std::to_string(n)), false).pointer()))
            out += (out.empty() ? "" : " ") + str(f->get_name()) + ":" +
                   std::to_string(f->get_active());
    return out;
}
} // namespace

TEST(ZPVindleFilterOptions, ActiveOnlyListComparison)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, std::int32_t>> first, second;
        bool active_only_equal;
        // Comparing active members ignores both inactive entries and keys: "a" under key 0 matches
        // "a" under key 2 behind the inactive x and y. The activation value still counts, so 1
        // against 2 is unequal although both are active. The deep comparison sees every
        // difference.
        bool deep_equal;
    } cases[] = {
        {"differ only in inactive members", {{"a", 1}, {"off", 0}, {"b", 2}},
         {{"other", 0}, {"a", 1}, {"b", 2}}, true, false},
        {"same members under other keys", {{"a", 1}}, {{"x", 0}, {"y", 0}, {"a", 1}}, true, false},
        {"an extra active member", {{"a", 1}}, {{"a", 1}, {"b", 2}}, false, false},
        {"activation 1 against 2", {{"a", 1}}, {{"a", 2}}, false, false},
        {"identical", {{"a", 1}, {"b", 0}}, {{"a", 1}, {"b", 0}}, true, true},
        {"both empty", {}, {}, true, true},
    };
    for (const Case& c : cases)
    {
        ZPConfig first(true, false), second(true, false);
        std::uint32_t n = 0;
        for (const auto& [name, active] : c.first)
            first.set_member(u8(std::to_string(n++)), converter(name, active));
        // Numbering starts again at 0, so members at the same position in both lists share a key.
        // The deep comparison of the "identical" row needs this.
        n = 0;
        for (const auto& [name, active] : c.second)
            second.set_member(u8(std::to_string(n++)), converter(name, active));
        EXPECT_EQ(c.active_only_equal, fnFilterListsEqual(first, second, true)) << c.what;
        // Repeated with the lists swapped, since a comparison that walked only its first list
        // would miss the extra active member in the second.
        EXPECT_EQ(c.active_only_equal, fnFilterListsEqual(second, first, true)) << c.what;
        EXPECT_EQ(c.deep_equal, fnFilterListsEqual(first, second, false)) << c.what;
    }
}

TEST(ZPVindleFilterOptions, ActivationValues)
{
    // 2 does not apply through the base rule; only 1 does.
    PlainFilterOptions plain;
    SSourceDescription source;
    SFiltersSideEffectsByRole effects;
    const ZPVindleFilterOptions::SApplicationCtxt context;
    for (const auto& [active, applies] : {std::pair{0, false}, {1, true}, {2, false}})
    {
        plain.set_active(active);
        EXPECT_EQ(applies, plain.should_apply(nullptr, source, nullptr, ZubMime::SHints(), context,
                                              E3WayUndefined, effects))
            << active;
    }

    // Part 1 ignores `active`; other parts do not.
    ZubSmartPtr<ZPVindleUserFilterOptions> on(converter("c", 1)), off(converter("c", 0));
    EXPECT_TRUE(on->is_subpart_equal(*off, 1));
    EXPECT_FALSE(on->is_subpart_equal(*off, 0));
    off->arguments = u8("-x");
    EXPECT_FALSE(on->is_subpart_equal(*off, 1));
    ZPVindleXmlFilterOptions xml;
    EXPECT_THROW((void)on->is_subpart_equal(xml, 1), ZubError);
    // The cast selects the overload that takes the general configuration type. A filter of another
    // class is a caller's error there: it throws and does not simply compare unequal.
    EXPECT_THROW((void)on->operator==(static_cast<const IZPConfigurationObject&>(xml)), ZubError);
    EXPECT_THROW(on->operator=(static_cast<const IZPConfigurationObject&>(xml)), ZubError);

    // A merge counts 2 as active and adds switched-off copies; the restore copies 2 back.
    ZPConfig target(true, true), source_list(true, true);
    source_list.set_member(u8("0"), converter("undetermined", 2));
    source_list.set_member(u8("1"), converter("off", 0));
    fnMergeFilterLists(target, source_list, false);
    // The member with activation 2 arrives as 0, so the merge does not carry activation over. The
    // source list keeps its 2, which the restore below relies on.
    EXPECT_EQ("undetermined:0 off:0", names(target));
    ZPConfig restored(source_list);
    // Only the copied list is switched off. If the copy shared its members with source_list, the 2
    // would be gone there too and the restore would have nothing to bring back.
    static_cast<ZPVindleFilterOptions*>(restored.get_member(u8("0"), false).pointer())->set_active(0);
    fnRestoreActivation(restored, source_list);
    EXPECT_EQ("undetermined:2 off:0", names(restored));
}

TEST(ZPVindleFilterOptions, FindByNameAndNames)
{
    ZPConfig list(true, false);
    EXPECT_EQ(nullptr, fnFindFilterByName(u8("a"), list));
    // Keys are filled from high to low, and two members are named "a". The search must return the
    // one under key 1, so the lower key wins over the earlier insertion, and being inactive does
    // not exclude a member.
    list.set_member(u8("2"), converter("a", 1));
    list.set_member(u8("1"), converter("a", 0));
    list.set_member(u8("0"), converter("b", 1));
    ZPVindleFilterOptions* found = fnFindFilterByName(u8("a"), list);
    EXPECT_EQ(list.get_member(u8("1"), false).pointer(), found);
    EXPECT_EQ(nullptr, fnFindFilterByName(u8("A"), list));

    ZPVindleXmlFilterOptions xml;
    try
    {
        // The XML filter's name is fixed, so setting one throws code 1091. A converter accepts the
        // same name further down.
        xml.set_name(u8("renamed"));
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1091, error.code());
    }
    ZPVindleUserFilterOptions named;
    named.set_name(u8("renamed"));
    EXPECT_EQ("renamed", str(named.get_name()));
}

TEST(ZPVindleFilterOptions, SideEffectsPerRole)
{
    SFiltersSideEffectsByRole effects;
    auto add = [&](int role, const char* text)
    {
        effects.roles[role].list.AddTail(
            ZubSmartPtr<ZPVindleFilterSideEffects>(new ZPVindleXmlFilterSideEffects(u8(text))));
    };
    auto texts = [&](int role)
    {
        std::string out;
        for (auto it = effects.roles[role].list.Begin(); it != effects.roles[role].list.End(); ++it)
            out += str(static_cast<ZPVindleXmlFilterSideEffects*>(it->pointer())->untouched_tags) + ";";
        return out;
    };
    // A loading pass, then a saving pass.
    add(0, "pre");
    // Says how many entries at the head of the list came from loading. With 1, "pre" belongs to
    // the load and "saved", added after it, to the save.
    effects.roles[0].loading_count = 1;
    add(0, "saved");
    // With false, the entries past loading_count are dropped, here "saved". The second call finds
    // nothing more to drop, so repeating it does no harm.
    fnResetSideEffects(effects.roles[0], false);
    EXPECT_EQ("pre;", texts(0));
    fnResetSideEffects(effects.roles[0], false);
    EXPECT_EQ("pre;", texts(0));
    // The next load drops the previous load's entries only.
    add(0, "later");
    // With true, the first loading_count entries go, here "pre", and the rest stays. The count
    // returns to 0, so the next load starts counting afresh.
    fnResetSideEffects(effects.roles[0], true);
    EXPECT_EQ("later;", texts(0));
    EXPECT_EQ(0, effects.roles[0].loading_count);

    add(3, "r");
    add(1, "b");
    CZUBList<ZubSmartPtr<ZPVindleFilterSideEffects>> all;
    fnCollectSideEffects(effects, all, wxCLASSINFO(ZPVindleXmlFilterSideEffects));
    // The three are "later", left in role 0 by the steps above, plus "r" in role 3 and "b" in role
    // 1.
    EXPECT_EQ(3, all.Count());
    // Indexed by role, with nonzero meaning included. Only role 1 is set, so "b" is collected
    // while "later" and "r" are left out.
    const std::uint8_t mask[4] = {0, 1, 0, 0};
    CZUBList<ZubSmartPtr<ZPVindleFilterSideEffects>> right;
    fnCollectSideEffects(effects, right, wxCLASSINFO(ZPVindleXmlFilterSideEffects), mask);
    ASSERT_EQ(1, right.Count());
    EXPECT_EQ("b", str(static_cast<ZPVindleXmlFilterSideEffects*>(right.Begin()->pointer())->untouched_tags));
    CZUBList<ZubSmartPtr<ZPVindleFilterSideEffects>> none;
    // Collection also goes by class. The stored entries are side effects and not filters, so
    // asking for the filter class finds none.
    fnCollectSideEffects(effects, none, wxCLASSINFO(ZPVindleFilter));
    EXPECT_EQ(0, none.Count());

    // Text filters are told apart from converters' filters.
    ZubSmartPtr<ZPVindleXmlFilterOptions> xml(new ZPVindleXmlFilterOptions);
    ZubSmartPtr<ZPVindleUserFilterOptions> conv(converter("c", 1));
    ZubSmartPtr<ZPVindleFilter> text_filter = xml->create_filter(E3WayLeft, effects);
    ZubSmartPtr<ZPVindleFilter> conv_filter = conv->create_filter(E3WayLeft, effects);
    // Asserted rather than expected, because the next line dereferences the result. A converter's
    // filter and a null pointer both give null, so callers can test the result without checking
    // the input first.
    ASSERT_NE(nullptr, fnAsTextFilter(text_filter.pointer()));
    EXPECT_NE(nullptr, fnAsTextFilter(text_filter.pointer())->get_text_filter());
    EXPECT_EQ(nullptr, fnAsTextFilter(conv_filter.pointer()));
    EXPECT_FALSE(conv_filter->get_side_effects());
    EXPECT_EQ(nullptr, fnAsTextFilter(nullptr));
}
