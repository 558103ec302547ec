// SZPVindleRulesSet: what a folder merge does with an item in each situation (one rule per
// situation: an action and, for copy and mimic, the source role), with the names, text form,
// labels and XML form of rules and sets.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"

#include <cstdint>

class SZPVindleRulesSet : public ZPCounted<IZPConfigurationObject>
{
public:
    // Actions; only 0 to 9 have names, labels and a text form.
    enum EAction : std::int32_t
    {
        action_none = 0,
        action_keep = 1,
        action_copy = 2,
        action_merge = 3,
        action_delete = 4,
        action_ignore = 5,
        action_mimic = 6,
        action_most_recent = 7,
        action_least_recent = 8,
        action_auto_merge = 9
    };
    static constexpr int action_count = 10;

    // Situations: a set holds rules for 0 to 8; 10 and 11 are groups, 12 reads as 0.
    enum ESituation : std::int32_t
    {
        situation_always = 0,
        situation_source_only = 1,
        situation_target_only = 2,
        situation_diff_non_merge_able = 3,
        situation_added = 4,
        situation_removed = 5,
        situation_diff_merge_able = 6,
        situation_identical = 7,
        situation_absent = 8,
        situation_none = 9,
        situation_different = 10,
        situation_orphans = 11,
        situation_unknown = 12
    };
    static constexpr int rule_count = 9;
    static constexpr int situation_count = 13;
    // The source of rules that have none (a role otherwise: 0 left to 3 result).
    static constexpr std::int32_t undefined_source = 5;

    struct SRule
    {
        std::int32_t action = action_none;
        std::int32_t source = undefined_source;

        SRule() = default;
        SRule(std::int32_t a, std::int32_t s) : action(a), source(s) {}
        bool operator==(const SRule&) const = default;

        // Copy and mimic name a source.
        bool uses_source() const { return action == action_copy || action == action_mimic; }
        // The translated label ("Copy $0" filled with the translated source role); empty for
        // none, merge and auto-merge.
        ZubDescStr get_label() const;
        // The action name, "<action>:<role key>" for copy and mimic.
        ZubDescStr to_text() const;
        // The reverse of to_text: a colon exactly for copy and mimic, any role key but
        // "-unused-". False on failure, with `rule` possibly half written.
        static bool from_text(const ZubDescStr& text, SRule& rule);
    };

    // Names used in files and scripts (static UTF-8, borrowed); empty outside the tables.
    static ZubDescStr action_name(std::int32_t action);
    static bool action_from_name(const ZubDescStr& text, std::int32_t& action);
    static ZubDescStr situation_name(std::int32_t situation);
    static bool situation_from_name(const ZubDescStr& text, std::int32_t& situation);

    SZPVindleRulesSet() = default;

    // "FolderDocument.MergeRulesSet".
    ZubDescStr get_class() const override;

    // Every rule (none, 5).
    void reset();
    // Every action none.
    bool is_empty() const;
    // The "always" rule when set, else the situation's rule (12 reads as 0). situation: 0-8
    // or 12.
    const SRule& get_rule(std::int32_t situation) const;
    void set_rule(std::int32_t situation, const SRule& rule) { m_rules[situation] = rule; }
    SZPVindleRulesSet& copy_rules(const SZPVindleRulesSet& other);
    bool rules_equal(const SZPVindleRulesSet& other) const;
    // False when the set amounts to r in every situation.
    bool differs_from_rule(const SRule& rule) const;
    // Overlays other's set rules onto this set; an empty other resets it.
    void merge_from(const SZPVindleRulesSet& other);
    bool would_change_with(const SZPVindleRulesSet& other) const;
    // A set with rule on situation (10: 3 and 6; 11: 1, 2, 4 and 5), default elsewhere.
    static SZPVindleRulesSet for_situation(std::int32_t situation, const SRule& rule);

    // Throw ZubError 1029 for an object that is not a rules set.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override;

    // One rule as element `name` under `parent`: "action" and "source" (only when not 5); a
    // rule whose action is none writes nothing.
    static int save_rule_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                                const SRule& rule, int mode);
    // The reverse: (none, 5) and 1116 for an absent element; 1090 for an unknown action, or a
    // copy or mimic rule without a usable source.
    static int load_rule_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                  Element parent, SRule& rule);

    // One child per set rule, named by its situation ("always" alone when set), with
    // "action" and "source" (only when not 5); an empty set writes no element.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // An absent element resets every rule (0). 1090 for an unknown action, or a copy or
    // mimic rule without a usable source; rules stored before stay.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script members: one per situation 0 to 8 in situation order, named after it (a name is
    // matched as situation_from_name matches it; the other situation names are no members),
    // holding its rule in the text form of SRule (SZPVindleRulesSetScript.cpp).
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<SZPVindleRulesSet*>(this); }
    // The stored rule of `situation` (0 to 8), without the "always" rule's precedence.
    SRule& stored_rule(std::int32_t situation) { return m_rules[situation]; }

private:
    SRule m_rules[rule_count];

    wxDECLARE_DYNAMIC_CLASS(SZPVindleRulesSet);
};
