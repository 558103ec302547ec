/*
 * Chooses a rule's context object: a context function, when set, decides alone, even if its result
 * is empty.
 */
#include "pallwick/common/src/trees/STreeFeedingRule.h"

ZPObjectPtr get_rule_context(const STreeFeedingRule& rule, const ZPTreeObjectPtr& object)
{
    if (rule.context_function)
        return rule.context_function(object, rule);
    return rule.context;
}
