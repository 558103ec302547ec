// Folder merge rules: lookups, overlays, text form, labels and the XML form.
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/config/SZPVindleRulesSet.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using Set = SZPVindleRulesSet;
using Rule = SZPVindleRulesSet::SRule;

namespace
{
// "situation=action:source" for every rule of 0 to 8 that is set.
std::string dump(const Set& set)
{
    std::string out;
    for (int i = 0; i < Set::rule_count; ++i)
    {
        // A fresh copy for each index keeps the caller's set unchanged while "always" is cleared
        // below.
        Set probe;
        probe.copy_rules(set);
        // get_rule answers "always" when it is set: read the stored rule through a copy
        // whose "always" is cleared.
        const Rule always = probe.get_rule(Set::situation_unknown);
        // Must come after the read above, which is the only place the "always" rule is still
        // available for index 0.
        probe.set_rule(Set::situation_always, Rule());
        const Rule rule = i == 0 ? always : probe.get_rule(i);
        // Unset rules are skipped. A rule that uses a source already names it in its text, as in
        // "1=copy:left"; for the others the stored number is added, as in "3=keep/5", so a wrong
        // leftover source shows up.
        if (rule.action != Set::action_none)
            out += (out.empty() ? "" : " ") + std::to_string(i) + "=" + str(rule.to_text()) +
                   (rule.uses_source() ? "" : "/" + std::to_string(rule.source));
    }
    return out;
}

std::string saved(const Set& set, int mode = 0)
{
    XmlSerializer xml;
    EXPECT_EQ(0, set.save_to_xml(xml, u8("rules"), nullptr, mode));
    return str(xml.GetXML());
}

// The holder element keeps the document valid when the text is empty, which lets a test load from
// a parent that has no "rules" child. The load code is returned for the caller to check.
int load(Set& set, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8("<holder>" + text + "</holder>")));
    XmlSerializer::Element holder = nullptr;
    EXPECT_EQ(0, xml.GetElement(nullptr, u8("holder"), holder));
    return set.load_from_xml(xml, u8("rules"), holder);
}
} // namespace

TEST(SZPVindleRulesSet, NamesAndTextForm)
{
    for (int a = 0; a < Set::action_count; ++a)
    {
        // Starting at -1, which is no valid index, proves that the lookup wrote its result.
        std::int32_t back = -1;
        EXPECT_TRUE(Set::action_from_name(Set::action_name(a), back));
        EXPECT_EQ(a, back);
    }
    for (int s = 0; s < Set::situation_count; ++s)
    {
        std::int32_t back = -1;
        EXPECT_TRUE(Set::situation_from_name(Set::situation_name(s), back));
        EXPECT_EQ(s, back);
    }
    std::int32_t unknown = 0;
    EXPECT_FALSE(Set::action_from_name(u8("Keep"), unknown));
    EXPECT_EQ("", str(Set::action_name(10)));

    // Source 1 is "right" and 5 is "undefined". Actions that take no source, such as most-recent,
    // leave it out of the text.
    EXPECT_EQ("mimic:right", str(Rule(Set::action_mimic, 1).to_text()));
    EXPECT_EQ("copy:undefined", str(Rule(Set::action_copy, 5).to_text()));
    EXPECT_EQ("most-recent", str(Rule(Set::action_most_recent, 5).to_text()));
    struct SCase
    {
        const char* text;
        bool ok;
        Rule rule;
    };
    // A source is required for copy and refused for keep, and names are case-sensitive.
    // "undefined" is accepted here as a source, but "-unused-" is not. An action without a source
    // comes back with source 5.
    const SCase cases[] = {
        {"keep:left", false, {}},
        {"copy", false, {}},
        {"copy:-unused-", false, {}},
        {"copy:Left", false, {}},
        {"delete", true, Rule(Set::action_delete, 5)},
        {"copy:ancestor", true, Rule(Set::action_copy, 2)},
        {"mimic:undefined", true, Rule(Set::action_mimic, 5)},
        {"nothing", false, {}},
    };
    for (const SCase& c : cases)
    {
        // Starts as keep with source 0, so a successful parse has to overwrite both fields to
        // match. The rule is not checked after a failed parse.
        Rule rule(Set::action_keep, 0);
        EXPECT_EQ(c.ok, Rule::from_text(u8(c.text), rule)) << c.text;
        if (c.ok)
        {
            EXPECT_TRUE(rule == c.rule) << c.text;
        }
    }
}

TEST(SZPVindleRulesSet, Labels)
{
    EXPECT_EQ("Copy ancestor", str(Rule(Set::action_copy, 2).get_label()));
    EXPECT_EQ("Mirror left", str(Rule(Set::action_mimic, 0).get_label()));
    // With an undefined source the label keeps the space after the verb.
    EXPECT_EQ("Copy ", str(Rule(Set::action_copy, 5).get_label()));
    EXPECT_EQ("Keep least recent", str(Rule(Set::action_least_recent, 5).get_label()));
    for (int a : {Set::action_none, Set::action_merge, Set::action_auto_merge})
        EXPECT_EQ("", str(Rule(a, 5).get_label())) << a;
}

TEST(SZPVindleRulesSet, LookupsAndOverlays)
{
    Set set;
    EXPECT_TRUE(set.is_empty());
    set.set_rule(3, Rule(Set::action_keep, 5));
    EXPECT_TRUE(set.get_rule(3) == Rule(Set::action_keep, 5));
    // 12 is outside the stored rules 0 to 8 and gives an empty rule, until "always" is set below
    // and answers for it too.
    EXPECT_TRUE(set.get_rule(12) == Rule());
    set.set_rule(0, Rule(Set::action_ignore, 5));
    // "always" wins over the stored rule 3, which was set to keep.
    EXPECT_TRUE(set.get_rule(3) == Rule(Set::action_ignore, 5));
    EXPECT_TRUE(set.get_rule(12) == Rule(Set::action_ignore, 5));
    EXPECT_FALSE(set.differs_from_rule(Rule(Set::action_ignore, 5)));
    EXPECT_TRUE(set.differs_from_rule(Rule(Set::action_keep, 5)));
    EXPECT_FALSE(Set().differs_from_rule(Rule()));

    Set always;
    always.set_rule(0, Rule(Set::action_keep, 5));
    const Set delete7 = Set::for_situation(7, Rule(Set::action_delete, 5));
    EXPECT_TRUE(always.would_change_with(delete7));
    // Merging spreads "always" over rules 1 to 8 and then lays rule 7 on top. Rule 0 is gone from
    // the result, since it would otherwise hide the new rule 7.
    always.merge_from(delete7);
    EXPECT_EQ("1=keep/5 2=keep/5 3=keep/5 4=keep/5 5=keep/5 6=keep/5 7=delete/5 8=keep/5",
              dump(always));
    EXPECT_FALSE(always.would_change_with(delete7));
    // Merging an empty set is not a no-op: it clears the target.
    always.merge_from(Set());
    EXPECT_TRUE(always.is_empty());

    // Some situations stand for a group of rules: 11 sets 1, 2, 4 and 5, and 10 sets 3 and 6.
    EXPECT_EQ("1=copy:left 2=copy:left 4=copy:left 5=copy:left",
              dump(Set::for_situation(11, Rule(Set::action_copy, 0))));
    EXPECT_EQ("3=ignore/5 6=ignore/5", dump(Set::for_situation(10, Rule(Set::action_ignore, 5))));

    ZPConfig not_a_set;
    EXPECT_THROW((void)set.operator==(not_a_set), ZubError);
    EXPECT_THROW(set.doc_to_doc_transfer(not_a_set), ZubError);
    Set copy;
    // The cast selects assignment through the base type, which has to find the real type behind
    // the reference.
    copy = static_cast<const IZPConfigurationObject&>(set);
    EXPECT_TRUE(copy == set);
}

TEST(SZPVindleRulesSet, SavedForm)
{
    // An empty set writes no element at all, and loading treats a missing element as an empty set.
    EXPECT_EQ("", saved(Set()));
    Set always;
    always.set_rule(0, Rule(Set::action_keep, 5));
    // Rule 4 is not saved, because "always" is written alone when it is set.
    always.set_rule(4, Rule(Set::action_delete, 5));
    EXPECT_EQ("rules\n  always action=keep", peer_dump(saved(always)));
    Set two;
    // Set in the order 8, 7 but saved by index, so "identical" (7) comes before "absent" (8) in
    // both modes.
    two.set_rule(8, Rule(Set::action_ignore, 5));
    two.set_rule(7, Rule(Set::action_copy, 2));
    for (int mode : {0, 1})
        EXPECT_EQ("rules\n  identical action=copy source=ancestor\n  absent action=ignore",
                  peer_dump(saved(two, mode)));
    Set back;
    ASSERT_EQ(0, load(back, saved(two)));
    EXPECT_TRUE(back == two);
}

TEST(SZPVindleRulesSet, Loading)
{
    Set preset;
    for (int i = 4; i <= 8; ++i)
        preset.set_rule(i, Rule(Set::action_keep, 5));
    Set with_always;
    with_always.copy_rules(preset);
    ASSERT_EQ(0, load(with_always, "<rules><always action=\"ignore\"/></rules>"));
    // When the XML has "always", the numbered rules already in the set are left alone.
    EXPECT_EQ("0=ignore/5 4=keep/5 5=keep/5 6=keep/5 7=keep/5 8=keep/5", dump(with_always));

    Set without;
    without.copy_rules(preset);
    ASSERT_EQ(0, load(without, "<rules><added action=\"keep\" source=\"left\"/>"
                               "<absent action=\"copy\" source=\"result\"/></rules>"));
    // Without "always", rules missing from the XML are cleared, so 5, 6 and 7 go. The source given
    // for keep is dropped: rule 4 ends with 5, not with 0 for "left".
    EXPECT_EQ("4=keep/5 8=copy:result", dump(without));

    struct SCase
    {
        const char* rules;
        int code;
    };
    // Loading is stricter than from_text: a copy with source "undefined" is refused here. The last
    // case has no "rules" element, which counts as success and empties the preset rules.
    const SCase cases[] = {
        {"<rules><added action=\"copy\"/></rules>", 1090},
        {"<rules><added action=\"copy\" source=\"undefined\"/></rules>", 1090},
        {"<rules><added action=\"mimic\" source=\"-unused-\"/></rules>", 1090},
        {"<rules><added action=\"Keep\"/></rules>", 1090},
        {"<rules><added/></rules>", 1090},
        {"", 0},
    };
    for (const SCase& c : cases)
    {
        Set set;
        set.copy_rules(preset);
        EXPECT_EQ(c.code, load(set, c.rules)) << c.rules;
        if (c.code == 0)
        {
            EXPECT_TRUE(set.is_empty());
        }
    }
    // Rules stored before a failure stay.
    Set partial;
    EXPECT_EQ(1090, load(partial, "<rules><source-only action=\"keep\"/>"
                                  "<added action=\"copy\"/></rules>"));
    // "source-only" is rule 1 and is valid; the copy without a source then stops the load.
    EXPECT_EQ("1=keep/5", dump(partial));
}
