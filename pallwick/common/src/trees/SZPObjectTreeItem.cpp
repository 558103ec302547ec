// The order of the children of a managed tree's node.
#include "pallwick/common/src/trees/SZPObjectTreeItem.h"

#include "pallwick/common/src/trees/STreePresentationRule.h"

#include <functional>

int SZPObjectTreeItem::Comparator::operator()(const SZPObjectTreeItem& a,
                                              const SZPObjectTreeItem& b) const
{
    // Must come first: at the top level the next test answers -1 for whatever pair it gets, and an
    // item would not be found equal to itself.
    if (&a == &b)
        return 0;
    if (!parent)
        return -1;
    const ZubTreeIterator<STreePresentationRule>& rule = parent->presentation_rule;
    if (!rule.IsEnd() && rule->compare_function)
    {
        // The context points at this local and at the rule, so a compare function may use it only
        // during the call.
        const ZPGuiObjectManagement::SUsageContext usage{0, nullptr};
        const ZPTreePresenter::SPContext context{management, &*rule, &usage};
        return rule->compare_function(context, a.object, b.object, rule->compare_data);
    }
    const ZPTreeObject* x = a.object.pointer();
    const ZPTreeObject* y = b.object.pointer();
    if (x == y)
        return 0;
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise.
    return std::less<const ZPTreeObject*>()(x, y) ? -1 : 1;
}
