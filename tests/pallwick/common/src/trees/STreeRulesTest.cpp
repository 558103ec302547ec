// Feeding and presentation rules, the tree item and its comparator.
#include "pallwick/common/src/trees/STreeFeedingRule.h"
#include "pallwick/common/src/trees/STreePresentationRule.h"
#include "pallwick/common/src/trees/SZPObjectTreeItem.h"

#include "tests/pallwick/common/src/trees/TreesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace trees_test;

namespace
{
// Answers with the object itself, which differs from the fixed context in the test, so the pointer
// shows which of the two sources was used.
ZPObjectPtr computed_context(const ZPTreeObjectPtr& object, const STreeFeedingRule& rule)
{
    (void)rule;
    return ZPObjectPtr(object.pointer());
}

// A presenter with nothing but its identity.
class TestPresenter : public ZPTreePresenter
{
public:
    const ZPGuiObjectManagement::Columns& get_columns(const SPContext&) override { return columns; }
    bool tp_is_object_for_rule(const SPContext&, const ZPTreeObjectPtr&) override { return true; }
    ZubDescStr get_column_data(const SPContext&, const ItemIterator&, int) override { return {}; }
    // get_columns() hands out a reference, so the empty columns have to live as long as the
    // presenter.
    ZPGuiObjectManagement::Columns columns;
};

// What the compare function was called with.
struct SCompared
{
    const ZPTreePresenter::SPContext* context = nullptr;
    ZPGuiObjectManagement* management = nullptr;
    const STreePresentationRule* rule = nullptr;
    // Remains -1 when the context carries no usage, so a recorded 0 proves that a usage was
    // passed.
    int role = -1;
    ZPGuiObjectManagement::Events* listener = nullptr;
    ZPTreeObject* a = nullptr;
    ZPTreeObject* b = nullptr;
    void* data = nullptr;
    int calls = 0;
};
// The compare function is a free function whose data argument is itself under check, so its record
// is kept here. It holds the last call and a running count, and has to be reset before calls are
// counted.
SCompared g_compared;

// Orders by name, descending, and records its call.
int compare_by_name_descending(const ZPTreePresenter::SPContext& context, const ZPTreeObjectPtr& a,
                               const ZPTreeObjectPtr& b, void* data)
{
    g_compared.management = context.management;
    g_compared.rule = context.rule;
    g_compared.role = context.usage ? context.usage->role : -1;
    g_compared.listener = context.usage ? context.usage->listener : nullptr;
    g_compared.a = a.pointer();
    g_compared.b = b.pointer();
    g_compared.data = data;
    ++g_compared.calls;
    // The cast is valid because the objects these tests compare are TestObjects.
    const std::string& x = static_cast<TestObject*>(a.pointer())->name;
    const std::string& y = static_cast<TestObject*>(b.pointer())->name;
    // Turned round for descending order: "banana" > "apple" gives -1, so banana comes first. Equal
    // names give 0.
    return x == y ? 0 : x > y ? -1 : 1;
}
} // namespace

TEST(STreeFeedingRule, DefaultsCopiesAndContext)
{
    const STreeFeedingRule rule;
    EXPECT_EQ(-1, rule.rule_id);
    EXPECT_EQ(nullptr, rule.feeder);
    EXPECT_FALSE(rule.context);
    EXPECT_EQ(nullptr, rule.context_function);
    EXPECT_FALSE(rule.recursive);
    EXPECT_EQ(0, rule.sub_rules.Count());

    TestFeeder feeder;
    const STreeFeedingRule made(2, &feeder, true);
    EXPECT_EQ(2, made.rule_id);
    EXPECT_EQ(&feeder, made.feeder);
    EXPECT_TRUE(made.recursive);
    EXPECT_FALSE(made.context);

    // A copy: sub-rules copied deeply, the context chained anew with receiver and user data.
    Recorder receiver;
    auto* context_object = new TestObject("context");
    STreeFeedingRule original(1, &feeder, false);
    original.context = ZPObjectPtr(context_object, &receiver, 21);
    original.sub_rules.AddTail(STreeFeedingRule(3, &feeder, true));
    // A second level below rule 3, so that a copy which stopped after the direct sub-rules would
    // be noticed.
    original.sub_rules.Begin()->sub_rules.AddTail(STreeFeedingRule(4, nullptr, false));
    STreeFeedingRule copy(original);
    ASSERT_EQ(1, copy.sub_rules.Count());
    EXPECT_EQ(3, copy.sub_rules.Begin()->rule_id);
    ASSERT_EQ(1, copy.sub_rules.Begin()->sub_rules.Count());
    EXPECT_NE(&*original.sub_rules.Begin(), &*copy.sub_rules.Begin());
    // A write to the copied sub-rule must not reach the original, which keeps its 3.
    copy.sub_rules.Begin()->rule_id = 30;
    EXPECT_EQ(3, original.sub_rules.Begin()->rule_id);
    EXPECT_EQ(context_object, copy.context.pointer());
    EXPECT_TRUE(copy.context.link().is_chained());
    // Each rule's pointer has a link of its own in the chain of the context object, so one can go
    // without unchaining the other.
    EXPECT_NE(&copy.context.link(), &original.context.link());
    EXPECT_EQ(&receiver, copy.context.get_receiver());
    EXPECT_EQ(21, copy.context.get_user_data());
    context_object->notify_watchers(ZPObjectPropertyChangedEvent(fopc_filter_changed));
    // One notification is heard twice, through the link of the original and through that of the
    // copy.
    EXPECT_EQ(2u, receiver.heard.size());

    // Assignment to itself keeps the sub-rules and the context.
    STreeFeedingRule& same = original;
    // An assignment that emptied the target before reading the source would lose rule 3 and the
    // context here.
    original = same;
    ASSERT_EQ(1, original.sub_rules.Count());
    EXPECT_EQ(3, original.sub_rules.Begin()->rule_id);
    EXPECT_EQ(context_object, original.context.pointer());
    EXPECT_TRUE(original.context.link().is_chained());

    // The rule's context: the fixed one, or the function's answer.
    ZPTreeObjectPtr object(new TestObject("o"));
    ZPObjectPtr fixed = get_rule_context(original, object);
    EXPECT_EQ(context_object, fixed.pointer());
    EXPECT_EQ(21, fixed.get_user_data());
    // The fixed context is still set, so the next check also shows that the function goes before
    // it.
    original.context_function = &computed_context;
    EXPECT_EQ(static_cast<ZPObject*>(object.pointer()),
              get_rule_context(original, object).pointer());
}

TEST(STreePresentationRule, DefaultsAndKeys)
{
    const STreePresentationRule rule;
    EXPECT_EQ(-1, rule.rule_id);
    EXPECT_EQ(nullptr, rule.presenter);
    EXPECT_EQ(nullptr, rule.compare_function);
    EXPECT_EQ(nullptr, rule.compare_data);
    EXPECT_EQ(nullptr, rule.visibility_function);
    EXPECT_EQ(nullptr, rule.shown_change_function);
    EXPECT_EQ(nullptr, rule.children_complete_function);
    EXPECT_EQ(nullptr, rule.callback_data);
    EXPECT_FALSE(rule.visibility_follows_children);
    EXPECT_FALSE(rule.refeed_on_refresh);
    EXPECT_FALSE(rule.recursive);

    TestPresenter presenter;
    TestPresenter other;
    STreePresentationRule one;
    one.rule_id = 4;
    one.presenter = &presenter;
    // The copy is changed one field at a time. The recursive flag leaves the key equal; another
    // presenter or another rule id makes it different, and the presenter is put back before the id
    // is changed.
    STreePresentationRule two = one;
    two.recursive = true;
    EXPECT_TRUE(one.get_key() == two.get_key());
    two.presenter = &other;
    EXPECT_FALSE(one.get_key() == two.get_key());
    two.presenter = &presenter;
    two.rule_id = 5;
    EXPECT_FALSE(one.get_key() == two.get_key());

    STreePresentationRule::KeyDictionary seen;
    EXPECT_EQ(11, seen.bucket_count());
    // Looking up a missing key with [] adds it with the value false; the next line then changes
    // that same entry.
    EXPECT_FALSE(seen[one.get_key()]);
    seen[one.get_key()] = true;
    // Now the id and the presenter match the first rule again, so its key must lead to the entry
    // made for that rule, although the recursive flags differ.
    two.rule_id = 4;
    bool found = false;
    EXPECT_TRUE(*seen.FindAlways(two.get_key(), &found));
    EXPECT_TRUE(found);
    // Neither the repeated [] nor FindAlways() made a second entry for the equal key.
    EXPECT_EQ(1, seen.Count());
}

// The hash takes the whole address: presenters 2^32 apart (2^32 mod 11 is 4) fall into
// different buckets, each the id exclusive-or the address, modulo 11.
TEST(STreePresentationRule, KeyHashUsesTheWholeAddress)
{
    // With 32-bit addresses the shift by 32 below would be undefined and there would be no upper
    // half to test.
    static_assert(sizeof(std::uintptr_t) == 8, "a 64-bit address layout");
    // A made-up address: the presenters are hashed and compared as pointers but not dereferenced.
    const std::uintptr_t low = 0x7f00a0c01234u;
    const std::uintptr_t high = low + (std::uintptr_t(1) << 32);
    STreePresentationRule::KeyDictionary seen;
    for (int id : {-1, 0, 1, 7, 1 << 20})
    {
        for (std::uintptr_t address : {low, high})
        {
            const STreePresentationRule::Key key{
                id, reinterpret_cast<const ZPTreePresenter*>(address)};
            // The id is widened without its sign, so -1 becomes 0xffffffff and touches the lower
            // half of the address alone. For id 0 the low address falls into bucket 0 and the high
            // one into bucket 4.
            const std::uint64_t expected =
                (std::uint64_t(std::uint32_t(id)) ^ std::uint64_t(address)) % 11;
            EXPECT_EQ(expected, key.hash(11)) << id;
            // The dictionary has 11 buckets by default, so its bucket must be the hash modulo 11.
            // FindAlways() also adds the key, which the count at the end relies on.
            EXPECT_EQ(int(expected), seen.FindAlways(key).GetBucket()) << id;
        }
        const STreePresentationRule::Key a{id, reinterpret_cast<const ZPTreePresenter*>(low)};
        const STreePresentationRule::Key b{id, reinterpret_cast<const ZPTreePresenter*>(high)};
        // Both addresses share their lower half, so a hash that dropped the upper one would give
        // equal values here.
        EXPECT_NE(a.hash(11), b.hash(11)) << id;
    }
    // Five ids times two addresses, with no two keys taken for the same one.
    EXPECT_EQ(10, seen.Count());
}

TEST(SZPObjectTreeItem, Defaults)
{
    const SZPObjectTreeItem item;
    EXPECT_FALSE(item.object);
    EXPECT_FALSE(item.object.link().is_chained());
    EXPECT_FALSE(item.request);
    EXPECT_TRUE(item.feeding_rule.IsEnd());
    EXPECT_TRUE(item.presentation_rule.IsEnd());
    EXPECT_FALSE(item.pending_removal);
    EXPECT_FALSE(item.children_fed);
    EXPECT_FALSE(item.feeding_in_progress);
    EXPECT_EQ(2u, item.shown);
    EXPECT_EQ(2u, item.may_have_children);
    EXPECT_EQ(-1, item.shown_children);
}

// The destructor unchains and releases both pointers.
TEST(SZPObjectTreeItem, DestructionReleasesObjectAndRequest)
{
    bool object_gone = false;
    bool request_gone = false;
    // Declared outside the block because both pointers of the item name it as their receiver and
    // it has to outlive them.
    Recorder management;
    {
        SZPObjectTreeItem item;
        item.object = ZPTreeObjectPtr(new TestObject("o", &object_gone), &management, 1);
        item.request = ZPRequestPtr(new TestRequest(nullptr, nullptr, &request_gone), &management, 1);
        EXPECT_TRUE(item.object.link().is_chained());
        EXPECT_TRUE(item.request.link().is_chained());
    }
    EXPECT_TRUE(object_gone);
    EXPECT_TRUE(request_gone);
    // Giving up the object and the request sends nothing to the receiver.
    EXPECT_TRUE(management.heard.empty());
}

TEST(SZPObjectTreeItem, ComparatorAsksTheParentsRule)
{
    TestManagement management;
    ZubTree<STreePresentationRule> rules;
    // The root node of the rule tree serves as the rule, and the parent item refers to it by
    // iterator.
    STreePresentationRule& rule = *rules.Root();
    int data = 0;
    rule.compare_function = &compare_by_name_descending;
    rule.compare_data = &data;

    SZPObjectTreeItem parent;
    parent.presentation_rule = rules.Root();
    SZPObjectTreeItem a;
    SZPObjectTreeItem b;
    a.object = ZPTreeObjectPtr(new TestObject("apple"));
    b.object = ZPTreeObjectPtr(new TestObject("banana"));

    // Without a parent item there is no rule to ask. The same item gives 0, and two different ones
    // give -1 whichever comes first.
    const SZPObjectTreeItem::Comparator top(nullptr, &management);
    EXPECT_EQ(0, top(a, a));
    EXPECT_EQ(-1, top(a, b));
    EXPECT_EQ(-1, top(b, a));

    // The counts below start from here.
    g_compared = SCompared();
    const SZPObjectTreeItem::Comparator under(&parent, &management);
    EXPECT_EQ(0, under(b, b));
    // The same object is equal to itself without the compare function being called.
    EXPECT_EQ(0, g_compared.calls);
    // The answer of the function is passed on: apple against banana gives 1 in descending order,
    // and the reverse gives -1.
    EXPECT_EQ(1, under(a, b));
    EXPECT_EQ(-1, under(b, a));
    EXPECT_EQ(2, g_compared.calls);
    EXPECT_EQ(static_cast<ZPGuiObjectManagement*>(&management), g_compared.management);
    EXPECT_EQ(&rule, g_compared.rule);
    EXPECT_EQ(0, g_compared.role);
    EXPECT_EQ(nullptr, g_compared.listener);
    // The record is that of the last call, under(b, a), so banana is the first argument and apple
    // the second.
    EXPECT_EQ(b.object.pointer(), g_compared.a);
    EXPECT_EQ(a.object.pointer(), g_compared.b);
    EXPECT_EQ(&data, g_compared.data);

    // The managed tree's children come in the rule's order.
    using Tree = ZubSortedTree<SZPObjectTreeItem, SZPObjectTreeItem::Comparator>;
    Tree tree(SZPObjectTreeItem::Comparator(&parent, &management));
    // Added in ascending order, so the listing below comes out reversed only if the tree asks the
    // rule.
    tree.AddNode(tree.Root(), a);
    tree.AddNode(tree.Root(), b);
    std::vector<std::string> order;
    for (auto child = tree.FirstSonIterator(tree.Root()); !child.IsEnd(); ++child)
        order.push_back(static_cast<TestObject*>(child->object.pointer())->name);
    EXPECT_EQ((std::vector<std::string>{"banana", "apple"}), order);
}

// Without a compare function siblings are ordered by identity: two different objects never
// fall together (even with equal names), one object is one child.
TEST(SZPObjectTreeItem, ComparatorWithoutCompareFunctionOrdersByIdentity)
{
    TestManagement management;
    ZubTree<STreePresentationRule> rules;
    SZPObjectTreeItem parent;
    parent.presentation_rule = rules.Root();
    // Its presentation rule is at the end, whereas the other parent has a rule that merely lacks a
    // compare function. Both must fall back to identity.
    SZPObjectTreeItem no_rule_parent;

    for (const SZPObjectTreeItem* under : {&parent, &no_rule_parent})
    {
        using Tree = ZubSortedTree<SZPObjectTreeItem, SZPObjectTreeItem::Comparator>;
        Tree tree(SZPObjectTreeItem::Comparator(under, &management));
        SZPObjectTreeItem a;
        SZPObjectTreeItem b;
        a.object = ZPTreeObjectPtr(new TestObject("same"));
        b.object = ZPTreeObjectPtr(new TestObject("same"));
        const SZPObjectTreeItem::Comparator compare(under, &management);
        // Which of the two comes first depends on the objects, so the test fixes no direction and
        // demands opposite answers instead.
        EXPECT_EQ(-compare(a, b), compare(b, a));
        EXPECT_NE(0, compare(a, b));
        EXPECT_FALSE(tree.AddNode(tree.Root(), a).IsEnd());
        EXPECT_FALSE(tree.AddNode(tree.Root(), b).IsEnd());
        SZPObjectTreeItem again;
        // Another item with the same object: it compares equal to the first child, so the tree
        // refuses it and answers with an end iterator.
        again.object = a.object;
        EXPECT_TRUE(tree.AddNode(tree.Root(), again).IsEnd());
        EXPECT_EQ(2u, tree.Root().GetChildrenCount());
    }
}
