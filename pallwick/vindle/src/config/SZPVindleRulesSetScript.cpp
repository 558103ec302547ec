// The rules set as scripts see it ("FolderDocument.MergeRulesSet"): one member per
// situation, its rule in the text form ("keep", "copy:left").
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/vindle/src/config/SZPVindleRulesSet.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"

#include <iterator>

using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZPVindleConfigurationScript::class_description;
using ZPVindleConfigurationScript::member;
using Rule = SZPVindleRulesSet::SRule;
using Set = SZPVindleRulesSet;

namespace
{
// A text that is no rule raises 224 "invalid value '$0'" and leaves the rule.
RuntimeError set_rule(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                      const ZubDescStr&)
{
    return ZubInterpreter::set_by_name(stack, *static_cast<Rule*>(field), value, &Rule::from_text);
}

RuntimeError get_rule(ZubInterpretStack&, const void* field, ZubVariant& value, EZubVariantType,
                      void*, const ZubDescStr&)
{
    return ZubInterpreter::set_utf8_string(static_cast<const Rule*>(field)->to_text(), value);
}

const SNativeTypeDesc rule_type = {set_rule, get_rule, nullptr, nullptr, 0, false};

SNativeMemberDesc situation(const ZubStaticStrS& name, std::int32_t which)
{
    return member(name, Set::rule_offset(which), &rule_type);
}

// Sorted by name.
const SNativeMemberDesc rules_members[] = {
    situation(zub_static_str("absent"), Set::situation_absent),
    situation(zub_static_str("added"), Set::situation_added),
    situation(zub_static_str("always"), Set::situation_always),
    situation(zub_static_str("diff-merge-able"), Set::situation_diff_merge_able),
    situation(zub_static_str("diff-non-merge-able"), Set::situation_diff_non_merge_able),
    situation(zub_static_str("identical"), Set::situation_identical),
    situation(zub_static_str("removed"), Set::situation_removed),
    situation(zub_static_str("source-only"), Set::situation_source_only),
    situation(zub_static_str("target-only"), Set::situation_target_only),
};
static_assert(std::size(rules_members) == std::size_t(Set::rule_count));
const SNativeTypeDesc rules_description = class_description(rules_members);
const ZubInterpreter::SNativeTypeRegistration rules_registration("SZPVindleRulesSet",
                                                                 rules_description);
} // namespace

std::uint32_t SZPVindleRulesSet::rule_offset(std::int32_t which)
{
    return ZubInterpreter::native_offset(&SZPVindleRulesSet::m_rules) +
           std::uint32_t(which) * std::uint32_t(sizeof(SRule));
}

const SNativeTypeDesc* SZPVindleRulesSet::get_native_type_description() const
{
    return &rules_description;
}
