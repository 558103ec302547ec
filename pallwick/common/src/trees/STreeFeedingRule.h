// STreeFeedingRule: one node of a managed tree's feeding-rules tree, saying which feeder
// produces the children of which objects; get_rule_context.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "pallwick/common/src/trees/ZPTreeObject.h"
#include "pallwick/common/src/trees/ZPWatchedPtr.h"

class ZPTreeFeeder;

// A value: copying copies every field, the context pointer with a link of its own (same
// receiver and user data) and the sub-rules element by element; assigning a rule to itself
// changes nothing. Also the common head of the feeders' own rule records. Main thread.
struct STreeFeedingRule
{
    // Computes the context object of the rule for `object`, in place of the fixed one.
    using ContextFunction = ZPObjectPtr (*)(const ZPTreeObjectPtr& object,
                                            const STreeFeedingRule& rule);

    STreeFeedingRule() = default;
    // Those three set, the rest as by default.
    STreeFeedingRule(int rule_id, ZPTreeFeeder* feeder, bool recursive)
        : rule_id(rule_id), feeder(feeder), recursive(recursive)
    {
    }
    STreeFeedingRule(const STreeFeedingRule&) = default;
    STreeFeedingRule& operator=(const STreeFeedingRule&) = default;
    virtual ~STreeFeedingRule() = default;

    // By which the feeder finds its own description of the rule; -1 none.
    int rule_id = -1;
    // Produces the children of the objects the rule governs; not owned; may be null.
    ZPTreeFeeder* feeder = nullptr;
    // The fixed context object of the rule; may be empty.
    ZPObjectPtr context;
    // When set, computes the context instead of `context`.
    ContextFunction context_function = nullptr;
    // The rule also governs the descendants of the objects it feeds.
    bool recursive = false;
    // Nested rules a feeder may keep with the rule.
    CZUBList<STreeFeedingRule> sub_rules;
};

// The context object of `rule` for `object`: the context function's result when the rule
// has one, else a copy of the fixed context.
ZPObjectPtr get_rule_context(const STreeFeedingRule& rule, const ZPTreeObjectPtr& object);
