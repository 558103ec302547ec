// The rules set as scripts see it ("FolderDocument.MergeRulesSet"): one member per
// situation, in situation order, its rule in the text form ("keep", "copy:left").
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/vindle/src/config/SZPVindleRulesSet.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"

using ZubInterpreter::SNativeTypeDesc;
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

// The members are the situations 0 to 8 (not the groups, the empty name or "unknown").
bool find_situation(void* native_object, const ZubDescStr& name, void*& field,
                    const SNativeTypeDesc*& type, bool& opaque, ZubDescStr& name_out, int mode,
                    bool& found)
{
    auto* set = static_cast<Set*>(native_object);
    if (!set)
        return false;
    std::int32_t situation = 0;
    if (mode == 2)
        situation = Set::rule_count - 1;
    else if (mode != -2)
    {
        std::int32_t named = Set::situation_none;
        const bool member =
            Set::situation_from_name(name, named) && named >= 0 && named < Set::rule_count;
        if (mode != 0)
            found = member;
        if (!member)
            return false;
        situation = named + (mode == 1 ? 1 : mode == -1 ? -1 : 0);
        if (situation < 0 || situation >= Set::rule_count)
            return false;
    }
    field = &set->stored_rule(situation);
    type = &rule_type;
    opaque = false;
    if (mode != 0)
        name_out = Set::situation_name(situation);
    return true;
}

const SNativeTypeDesc rules_description = {
    ZPConfigurationScript::native_type_configuration_object.setter,
    ZPConfigurationScript::native_type_configuration_object.getter,
    find_situation,
    nullptr,
    0,
    false};
const ZubInterpreter::SNativeTypeRegistration rules_registration("SZPVindleRulesSet",
                                                                 rules_description);
} // namespace

const SNativeTypeDesc* SZPVindleRulesSet::get_native_type_description() const
{
    return &rules_description;
}
