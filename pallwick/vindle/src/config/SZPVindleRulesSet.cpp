// Folder merge rules: names, text form, labels, set operations and XML.
#include "pallwick/vindle/src/config/SZPVindleRulesSet.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"

// Holds one merge rule per situation and converts rules to and from text, labels and XML. Slot 0,
// the always rule, hides the slots after it once its action is set; lookup, merging and saving
// take that into account. Action and situation numbers double as indices into the name tables,
// which the text form and the XML share. Sets are saved and loaded through the static functions
// for single rules, and serializer codes of 1000 or more count as failures.
wxIMPLEMENT_DYNAMIC_CLASS(SZPVindleRulesSet, IZPConfigurationObject);

namespace
{
const char* const vindle_domain = "nordtafel-pallwick-vindle";

// The position of each name is its EAction value, so the order has to follow the enum. XML and
// scripts carry these strings, so renaming one makes action_from_name reject values stored under
// the old name.
const char* const action_names[] = {"none",   "keep",  "copy",        "merge",        "delete",
                                    "ignore", "mimic", "most-recent", "least-recent", "auto-merge"};
// Message ids of the labels; null: no label.
const char* const action_labels[] = {nullptr,  "Keep",      "Copy $0",          nullptr,
                                     "Delete", "Ignore",    "Mirror $0",        "Keep most recent",
                                     "Keep least recent", nullptr};
const char* const situation_names[] = {"always",
                                       "source-only",
                                       "target-only",
                                       "diff-non-merge-able",
                                       "added",
                                       "removed",
                                       "diff-merge-able",
                                       "identical",
                                       "absent",
                                       "",
                                       "different",
                                       "orphans",
                                       "unknown"};

ZubDescStr borrowed(const char* text)
{
    ZubDescStr out(ZubEnc::utf8);
    out.set_static(text, ZUB_STR_END, ZubEnc::utf8);
    return out;
}

// The index of `text` among `names` (exact comparison), or -1.
template <std::size_t n>
int index_of(const ZubDescStr& text, const char* const (&names)[n])
{
    for (std::size_t i = 0; i < n; ++i)
        if (text.compare(borrowed(names[i]), 0, false) == 0)
            return static_cast<int>(i);
    return -1;
}

const ZubDescStr& colon()
{
    static const ZubDescStr text = borrowed(":");
    return text;
}
} // namespace

// ---- Names -------------------------------------------------------------------------

ZubDescStr SZPVindleRulesSet::action_name(std::int32_t action)
{
    // The range check has to precede the table access. action_count is declared apart from the
    // tables, so a new action means changing both.
    return action >= 0 && action < action_count ? borrowed(action_names[action])
                                                : ZubDescStr(ZubEnc::utf8);
}

bool SZPVindleRulesSet::action_from_name(const ZubDescStr& text, std::int32_t& action)
{
    const int found = index_of(text, action_names);
    if (found < 0)
        return false;
    action = found;
    return true;
}

ZubDescStr SZPVindleRulesSet::situation_name(std::int32_t situation)
{
    return situation >= 0 && situation < situation_count ? borrowed(situation_names[situation])
                                                         : ZubDescStr(ZubEnc::utf8);
}

bool SZPVindleRulesSet::situation_from_name(const ZubDescStr& text, std::int32_t& situation)
{
    const int found = index_of(text, situation_names);
    if (found < 0)
        return false;
    situation = found;
    return true;
}

// ---- Rules -------------------------------------------------------------------------

ZubDescStr SZPVindleRulesSet::SRule::get_label() const
{
    if (action < 0 || action >= action_count || !action_labels[action])
        return ZubDescStr(ZubEnc::utf8);
    const ZubDescStr label = zub_translate(action_labels[action], vindle_domain);
    if (!uses_source())
        return label;
    return label.parameterize(fnE3WayDifferentiationRole_to_label(source));
}

ZubDescStr SZPVindleRulesSet::SRule::to_text() const
{
    // Action 2 with source 0 becomes "copy:left"; action 1 becomes "keep" whatever its source
    // holds.
    ZubDescStr text = action_name(action);
    if (uses_source())
        text = text + colon() + fnE3WayDifferentiationRole_to_name(source);
    return text;
}

bool SZPVindleRulesSet::SRule::from_text(const ZubDescStr& text, SRule& rule)
{
    std::uint64_t at = 0;
    // For "copy:left" `at` becomes 4: characters 0 to 3 give the action and the text from 5 on
    // gives the role. Without a colon the whole text is the action.
    const bool has_colon = text.find(colon(), at);
    ZubDescStr action = text;
    if (has_colon)
        action.assign_mid(text, 0, at);
    if (!action_from_name(action, rule.action))
        return false;
    // Relies on rule.action having just been set, since uses_source reads it. Both "keep:left" and
    // a bare "copy" fail here.
    if (has_colon != rule.uses_source())
        return false;
    if (!has_colon)
    {
        // Drops a source left from an earlier value of `rule`; operator== compares both fields, so
        // a leftover would make like rules differ.
        rule.source = undefined_source;
        return true;
    }
    E3WayDifferentiationRole role = E3WayUndefined;
    if (!fnE3WayDifferentiationRole_from_name(text.mid(at + 1), role))
        return false;
    rule.source = role;
    return true;
}

// ---- Sets --------------------------------------------------------------------------

ZubDescStr SZPVindleRulesSet::get_class() const
{
    return borrowed("FolderDocument.MergeRulesSet");
}

void SZPVindleRulesSet::reset()
{
    for (SRule& rule : m_rules)
        rule = SRule();
}

bool SZPVindleRulesSet::is_empty() const
{
    for (const SRule& rule : m_rules)
        if (rule.action != action_none)
            return false;
    return true;
}

const SZPVindleRulesSet::SRule& SZPVindleRulesSet::get_rule(std::int32_t situation) const
{
    // situation_unknown (12) lies outside the nine slots, so it must be answered from slot 0
    // before the index below is used; with no always rule it yields action none. The result refers
    // into this set, so later changes show through it.
    if (m_rules[situation_always].action != action_none || situation == situation_unknown)
        return m_rules[situation_always];
    return m_rules[situation];
}

SZPVindleRulesSet& SZPVindleRulesSet::copy_rules(const SZPVindleRulesSet& other)
{
    for (int i = 0; i < rule_count; ++i)
        m_rules[i] = other.m_rules[i];
    return *this;
}

bool SZPVindleRulesSet::rules_equal(const SZPVindleRulesSet& other) const
{
    for (int i = 0; i < rule_count; ++i)
        if (!(m_rules[i] == other.m_rules[i]))
            return false;
    return true;
}

bool SZPVindleRulesSet::differs_from_rule(const SRule& rule) const
{
    const SRule& always = m_rules[situation_always];
    if (!(always == rule))
        return true;
    // get_rule lets a set always rule hide the others, so they need no look. Getting past this
    // line means `rule` itself has action none, and then slots 1 to 8 must equal it as well.
    if (always.action != action_none)
        return false;
    for (int i = 1; i < rule_count; ++i)
        if (!(m_rules[i] == rule))
            return true;
    return false;
}

void SZPVindleRulesSet::merge_from(const SZPVindleRulesSet& other)
{
    if (other.is_empty())
    {
        reset();
        return;
    }
    // An always rule here would hide the individual rules about to come in, so it is spread over
    // slots 1 to 8 and slot 0 is cleared. With always = keep here and identical = ignore in
    // `other`, slot 7 ends as ignore, the other seven as keep and slot 0 as none.
    if (other.m_rules[situation_always].action == action_none &&
        m_rules[situation_always].action != action_none)
    {
        for (int i = 1; i < rule_count; ++i)
            m_rules[i] = m_rules[situation_always];
        m_rules[situation_always] = SRule();
    }
    // Has to run after the spreading, so that incoming rules overwrite the spread copies and not
    // the reverse.
    for (int i = 0; i < rule_count; ++i)
        if (other.m_rules[i].action != action_none)
            m_rules[i] = other.m_rules[i];
}

bool SZPVindleRulesSet::would_change_with(const SZPVindleRulesSet& other) const
{
    // Tries the merge on a copy. Stored slots are compared, not effective rules: merging identical
    // = keep into always = keep counts as a change, because the always rule is spread out.
    SZPVindleRulesSet merged;
    merged.copy_rules(*this);
    merged.merge_from(other);
    return !merged.rules_equal(*this);
}

SZPVindleRulesSet SZPVindleRulesSet::for_situation(std::int32_t situation, const SRule& rule)
{
    SZPVindleRulesSet set;
    if (situation == situation_different)
    {
        set.m_rules[situation_diff_non_merge_able] = rule;
        set.m_rules[situation_diff_merge_able] = rule;
    }
    else if (situation == situation_orphans)
    {
        for (std::int32_t s : {situation_source_only, situation_target_only, situation_added,
                               situation_removed})
            set.m_rules[s] = rule;
    }
    else if (situation >= 0 && situation < rule_count)
        set.m_rules[situation] = rule;
    // A number that is neither a group nor a slot, such as 9, leaves the set empty, and merge_from
    // would take that as a reset.
    return set;
}

bool SZPVindleRulesSet::operator==(const IZPConfigurationObject& other) const
{
    return rules_equal(of_class<SZPVindleRulesSet>(other));
}

IZPConfigurationObject& SZPVindleRulesSet::operator=(const IZPConfigurationObject& other)
{
    // of_class throws before anything is copied, so a failed assignment leaves the set unchanged.
    // The base class then assigns its own part.
    copy_rules(of_class<SZPVindleRulesSet>(other));
    return IZPConfigurationObject::operator=(other);
}

void SZPVindleRulesSet::doc_to_doc_transfer(const IZPConfigurationObject& other)
{
    copy_rules(of_class<SZPVindleRulesSet>(other));
}

// ---- XML ---------------------------------------------------------------------------

int SZPVindleRulesSet::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                   Element parent, int mode) const
{
    if (is_empty())
        return 0;
    Element element = nullptr;
    int code = serializer.CreateElement(parent, name, element);
    if (code >= 1000)
        return code;
    const bool always = m_rules[situation_always].action != action_none;
    // With an always rule only slot 0 is written, so the individual rules it hides do not reach
    // the file. Otherwise save_rule_to_xml skips the slots without an action.
    for (int i = 0; i < (always ? 1 : rule_count); ++i)
        if ((code = save_rule_to_xml(serializer, situation_name(i), element, m_rules[i], mode)) >=
            1000)
            return code;
    return 0;
}

int SZPVindleRulesSet::save_rule_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                        Element parent, const SRule& rule, int mode)
{
    if (rule.action == action_none)
        return 0;
    Element child = nullptr;
    int code = serializer.AddElement(parent, name, child);
    if (code >= 1000)
        return code;
    code = serializer.WriteString(child, borrowed("action"), action_name(rule.action), mode);
    // The source is written only if the action went in, and the child is closed on either outcome.
    if (code < 1000 && rule.source != undefined_source)
        code = serializer.WriteString(child, borrowed("source"),
                                      fnE3WayDifferentiationRole_to_name(rule.source), mode);
    serializer.CloseElement(child);
    return code >= 1000 ? code : 0;
}

int SZPVindleRulesSet::load_rule_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                          Element parent, SRule& rule)
{
    // Set first, so that each failure path below leaves the default rule rather than old contents.
    rule = SRule();
    Element child = nullptr;
    if (s.GetElement(parent, name, child) != 0)
        return 1116;
    ZubDescStr text;
    std::int32_t action = action_none;
    if (s.ReadString(child, borrowed("action"), text) != 0 || !action_from_name(text, action))
        return 1090;
    const SRule read(action, undefined_source);
    if (!read.uses_source())
    {
        rule = read;
        return 0;
    }
    E3WayDifferentiationRole role = E3WayUndefined;
    if (s.ReadString(child, borrowed("source"), text) != 0 ||
        !fnE3WayDifferentiationRole_from_name(text, role) || role == E3WayUndefined)
        return 1090;
    rule = SRule(action, role);
    return 0;
}

namespace
{
// Reads the rule of one situation's child; (none, 5) when the child is absent.
int read_rule(XmlSerializer& s, XmlSerializer::Element element, const ZubDescStr& situation,
              SZPVindleRulesSet::SRule& rule)
{
    const int code = SZPVindleRulesSet::load_rule_from_xml(s, situation, element, rule);
    return code == 1116 ? 0 : code;
}
} // namespace

int SZPVindleRulesSet::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                     Element parent)
{
    Element element = nullptr;
    if (serializer.GetElement(parent, name, element) != 0)
    {
        ZubError::clear_thread_description();
        reset();
        return 0;
    }
    bool always = false;
    for (int i = 0; i < rule_count; ++i)
    {
        // Read into a local so that a bad rule never reaches m_rules. If slot 4 fails, slots 0 to
        // 3 have already been handled and 4 to 8 keep their old rules.
        SRule rule;
        if (read_rule(serializer, element, situation_name(i), rule) != 0)
        {
            ZubError::clear_thread_description();
            return 1090;
        }
        // With an always rule in the file, a missing individual child leaves the slot's present
        // rule alone; without one, the slot is overwritten with none, which clears old rules.
        if (i == situation_always)
            always = rule.action != action_none;
        else if (always && rule.action == action_none)
            continue;
        m_rules[i] = rule;
    }
    ZubError::clear_thread_description();
    return 0;
}
