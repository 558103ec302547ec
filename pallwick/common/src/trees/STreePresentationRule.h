// STreePresentationRule: one node of a managed tree's presentation-rules tree, saying
// which presenter shows which objects, how siblings are ordered, which objects are hidden
// and whom to tell; its Key and the dictionary of keys.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubTree.h"
#include "pallwick/common/src/trees/SZPObjectTreeItem.h"
#include "pallwick/common/src/trees/ZPTreePresenter.h"

#include <cstdint>

// A plain value. The functions receive the presenter context (management, this rule, usage
// context) and the rule's user data. Main thread.
struct STreePresentationRule
{
    using ItemIterator = ZubSortedTreeIterator<SZPObjectTreeItem, SZPObjectTreeItem::Comparator>;
    // Order of two children under an object governed by the rule: negative, 0 or positive.
    using CompareFunction = int (*)(const ZPTreePresenter::SPContext& context,
                                    const ZPTreeObjectPtr& a, const ZPTreeObjectPtr& b,
                                    void* data);
    // Whether the item is shown.
    using VisibilityFunction = bool (*)(const ZPTreePresenter::SPContext& context,
                                        const ItemIterator& item, void* data);
    // Told something about the item (its shown state changed, its children are complete).
    using ItemFunction = void (*)(const ZPTreePresenter::SPContext& context,
                                  const ItemIterator& item, void* data);

    // Identifies a rule for the icon list: rule id and presenter.
    struct Key
    {
        int rule_id = -1;
        const ZPTreePresenter* presenter = nullptr;

        bool operator==(const Key& other) const = default;

        // The id exclusive-or the presenter's whole address, reduced by `bucket_count` (at
        // least 1), so that no address bit is cut before the reduction. The id takes part
        // with its 32 bits as they are.
        std::uint32_t hash(int bucket_count) const;

        // The hash functor of a dictionary of `bucket_count` buckets.
        struct Hash
        {
            int bucket_count = 1;
            std::uint32_t operator()(const Key& key) const { return key.hash(bucket_count); }
        };
        struct Equal
        {
            bool operator()(const Key& a, const Key& b) const { return a == b; }
        };
    };

    // Keys to flags, built with the sizing arguments 80 and 4 (11 buckets) and the default
    // value false; each key lives in bucket `hash (11)`.
    class KeyDictionary : public CZUBDictionary<Key, bool, Key::Hash, Key::Equal>
    {
    public:
        KeyDictionary()
            : CZUBDictionary(false, 80, 4, Key::Hash{bucket_count_for(80, 4)})
        {
        }
    };

    // The key of this rule.
    Key get_key() const { return Key{rule_id, presenter}; }

    // By which the presenter recognises the rule; -1 none.
    int rule_id = -1;
    // Presents the objects the rule governs; not owned; may be null.
    ZPTreePresenter* presenter = nullptr;
    // Orders the children of an object governed by the rule.
    CompareFunction compare_function = nullptr;
    void* compare_data = nullptr;
    // Decides whether an item governed by the rule is shown; without it every item is.
    VisibilityFunction visibility_function = nullptr;
    // Called whenever an item governed by the rule becomes shown or hidden.
    ItemFunction shown_change_function = nullptr;
    // Called when the request that feeds an item's children reaches completion.
    ItemFunction children_complete_function = nullptr;
    // User data of the visibility, shown-change and children-complete functions.
    void* callback_data = nullptr;
    // The shown state is re-evaluated whenever the number of shown children changes.
    bool visibility_follows_children = false;
    // Items are fed at once when the management refreshes, not when first asked.
    bool refeed_on_refresh = false;
    // The rule also governs the descendants of the objects it matches.
    bool recursive = false;
};
