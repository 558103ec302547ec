// The templated object management: construction, rules, icons, ordering and the queries of
// the views. Feeding and events are in ZPGuiTemplatedObjectManagementFeeding.cpp.
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"

namespace
{
using Order = ZubSortedTreeComparator<SZPObjectTreeItem, SZPObjectTreeItem::Comparator>;
using ItemNode = ZPGuiTemplatedObjectManagement::ItemTree::Node;

// Moves the nodes of `from` under the root of `to` (whose old nodes go), the root value
// with them; `from` keeps an empty root.
template <class Rules>
void move_rules(Rules& from, Rules& to)
{
    // Moving a tree onto itself must stop here, since emptying the target below would destroy the
    // very nodes to be moved.
    if (&from == &to)
        return;
    to.empty();
    *to.Root() = *from.Root();
    // Only what stands under the root is moved, which is why the root value was copied separately
    // above.
    to.MoveNodes(from.Root(), to.Root(), false);
    from.empty();
}
} // namespace

ZPGuiTemplatedObjectManagement::ZPGuiTemplatedObjectManagement()
{
    // The root needs its child order before the first child is inserted; `empty` repeats this
    // after it clears the tree.
    setup_children_order(objects.Root());
}

ZPGuiTemplatedObjectManagement::~ZPGuiTemplatedObjectManagement()
{
    // Pending removals are iterators into `objects`, so they are dropped while the tree still
    // exists.
    pending_removals.Empty();
    root_object.empty();
    // The members then go in reverse order: the tree before the rules.
}

void ZPGuiTemplatedObjectManagement::setup_children_order(const ItemIterator& node)
{
    // The comparator is built from this node's own item, so each child container is ordered for
    // its parent, not by one order for the whole tree.
    node.node()->children.setup(Order(SZPObjectTreeItem::Comparator(&*node, this)));
}

void ZPGuiTemplatedObjectManagement::set_feeding_rules(FeedingRules& rules,
                                                       const ZPTreeObjectPtr& root)
{
    move_rules(rules, feeding_rules);
    // The receiver is in place before the object is set, so the holder never has the new root
    // object without its receiver.
    root_object.set_receiver(this);
    root_object.set(root.pointer());
}

void ZPGuiTemplatedObjectManagement::set_presentation_rules(PresentationRules& rules)
{
    move_rules(rules, presentation_rules);
    // Must follow the move, because the icon list is filled by the presenters of the rules just
    // installed.
    init_icons();
}

ZPGuiTemplatedObjectManagement::ItemIterator
ZPGuiTemplatedObjectManagement::make_iterator(_CZUBTreeID_tag* node)
{
    // A null identifier becomes an end iterator, so callers can convert first and test `IsEnd`
    // afterwards.
    if (!node)
        return ItemIterator();
    // The identifier is the address of the container node itself. Nothing is looked up or checked
    // here, so it must name a node that still exists.
    return ItemIterator(&objects, ZubBinaryTreeIterator<void*>(
                                      reinterpret_cast<ZubBinaryTreeNode<void*>*>(node)));
}

_CZUBTreeID_tag* ZPGuiTemplatedObjectManagement::id_of(const ItemIterator& node)
{
    return reinterpret_cast<_CZUBTreeID_tag*>(node.position.node());
}

ZPGuiTemplatedObjectManagement::ItemIterator
ZPGuiTemplatedObjectManagement::iterator_of(SZPObjectTreeItem* item)
{
    if (!item)
        return ItemIterator();
    // The item lies inside a value holder, which is a base of the tree node, so the casts climb
    // from the item to its node. This holds only for an item stored in a tree, not for a free
    // copy.
    auto* holder = reinterpret_cast<Zub::detail::ZubTreeValueHolder<SZPObjectTreeItem>*>(item);
    auto* node = static_cast<ItemNode*>(static_cast<ZubTreeNodeBase<SZPObjectTreeItem>*>(holder));
    // The root has no father and so no sibling container to search.
    if (node->father.is_end())
        return objects.Root();
    if (item->own_position.node)
    {
        // The recorded position is a shortcut around the search. It is accepted only when it leads
        // back to this very item; otherwise the sibling search decides.
        const ItemIterator own = make_iterator(static_cast<_CZUBTreeID_tag*>(item->own_position.node));
        if (&*own == item)
            return own;
    }
    auto& siblings = ItemNode::FromStore(*node->father)->children;
    return ItemIterator(&objects, siblings.find(*item));
}

ZPTreeObjectPtr ZPGuiTemplatedObjectManagement::get_object(_CZUBTreeID_tag* node)
{
    const ItemIterator it = make_iterator(node);
    if (it.IsEnd())
        return ZPTreeObjectPtr();
    return it->object;
}

void ZPGuiTemplatedObjectManagement::empty()
{
    // Order matters: listeners are told while the nodes still exist, the pending iterators go
    // before the nodes they point to, and the items go before the rules in which they hold
    // positions.
    ZPGuiObjectManagement::empty();
    note_reset();
    pending_removals.Empty();
    objects.empty();
    setup_children_order(objects.Root());
    feeding_rules.empty();
    presentation_rules.empty();
    root_object.empty();
}

void ZPGuiTemplatedObjectManagement::re_sort_all()
{
    ItemIterator node = objects.Root();
    do
    {
        // Sorting a node's children before the walk descends lets the walk follow the new order.
        node.node()->children.re_sort(nullptr);
        NodeOrder order(4, 4, 0);
        for (ItemIterator child = objects.FirstSonIterator(node); !child.IsEnd(); ++child)
        {
            // Views know only shown children, so hidden ones are sorted but not reported: with A,
            // B, C and B hidden, the order sent is A, C. A node without shown children sends an
            // empty order.
            if (child->shown != 0)
                order.push(id_of(child));
        }
        notify_re_order(id_of(node), order);
    } while (node.DepthMove(true));
}

ZPTreePresenter::SPContext
ZPGuiTemplatedObjectManagement::presenter_context(const ZubTreeIterator<STreePresentationRule>& rule,
                                                  const SUsageContext* usage)
{
    // The context carries bare pointers to the rule and the usage, so it is good only for the
    // duration of the presenter call.
    return ZPTreePresenter::SPContext{this, rule.IsEnd() ? nullptr : &*rule, usage};
}

ZPTreeFeeder::SFContext
ZPGuiTemplatedObjectManagement::feeder_context(const ZubTreeIterator<STreeFeedingRule>& rule,
                                               NQUserInterface* user_interface, void* user)
{
    ZPTreeFeeder::SFContext context;
    context.receiver = this;
    context.rule = rule.IsEnd() ? nullptr : &*rule;
    // Points to a member rather than a local, so the address stays valid after this function
    // returns.
    context.freshness_date = &unset_date;
    context.user_interface = user_interface;
    context.caller_data = user;
    return context;
}

ZPTreePresenter* ZPGuiTemplatedObjectManagement::presenter_of(const ItemIterator& node) const
{
    if (node.IsEnd() || node->presentation_rule.IsEnd())
        return nullptr;
    return node->presentation_rule->presenter;
}

const ZPGuiObjectManagement::Columns&
ZPGuiTemplatedObjectManagement::get_columns(const SUsageContext& usage)
{
    // Static because a reference is returned and must outlive the call.
    static const Columns none;
    // The root rule's presenter alone decides the columns, whichever rules the nodes below use.
    const auto rule = presentation_rules.Root();
    if (!rule->presenter)
        return none;
    return rule->presenter->get_columns(presenter_context(rule, &usage));
}

const ZPGuiObjectManagement::SColumn*
ZPGuiTemplatedObjectManagement::column_at(const SUsageContext& usage, int column)
{
    const Columns& columns = get_columns(usage);
    // Negative values are refused before the cast to unsigned; this is where the row marker -1
    // ends up without a column.
    if (column < 0 || static_cast<std::uint32_t>(column) >= columns.nb_elem())
        return nullptr;
    return &columns[static_cast<std::uint32_t>(column)];
}

ZubColour ZPGuiTemplatedObjectManagement::colour_of(PresenterColour colour,
                                                    const SUsageContext& usage,
                                                    _CZUBTreeID_tag* node, unsigned colour_class)
{
    const ItemIterator it = make_iterator(node);
    ZPTreePresenter* presenter = presenter_of(it);
    // Alpha 0 leaves the choice to the control, so a node without a presenter keeps the default
    // colours.
    if (!presenter)
        return ZubColour{0, 0, 0, 0};
    return (presenter->*colour)(presenter_context(it->presentation_rule, &usage), it, colour_class);
}

ZubColour ZPGuiTemplatedObjectManagement::get_background_colour(const SUsageContext& usage,
                                                                _CZUBTreeID_tag* node,
                                                                unsigned colour_class)
{
    return colour_of(&ZPTreePresenter::get_background_colour, usage, node, colour_class);
}

ZubColour ZPGuiTemplatedObjectManagement::get_foreground_colour(const SUsageContext& usage,
                                                                _CZUBTreeID_tag* node,
                                                                unsigned colour_class)
{
    return colour_of(&ZPTreePresenter::get_foreground_colour, usage, node, colour_class);
}

ZubError ZPGuiTemplatedObjectManagement::reserved_operation()
{
    // Clears the thread's description so that text from an earlier error does not accompany this
    // code.
    ZubError::clear_thread_description();
    return ZubError(1002);
}

void ZPGuiTemplatedObjectManagement::set_user_value(const SUsageContext&, int value)
{
    user_value = value;
}

// Unlike the base, this neither stores the mode nor tells the listeners, so `get_mode` is
// unaffected by the call.
void ZPGuiTemplatedObjectManagement::set_mode(const SUsageContext&, int) {}

int ZPGuiTemplatedObjectManagement::has_children(const SUsageContext&, _CZUBTreeID_tag* node)
{
    const ItemIterator it = make_iterator(node);
    if (it.IsEnd() || !it->children_fed)
        return 2;
    // Counts the children in the tree whether shown or not, so 1 does not promise that a view will
    // get a child to display.
    return it.GetChildrenCount() > 0 ? 1 : 0;
}

bool ZPGuiTemplatedObjectManagement::may_have_children(const SUsageContext&, _CZUBTreeID_tag* node)
{
    const ItemIterator it = make_iterator(node);
    if (it.IsEnd() || it->feeding_rule.IsEnd() || !it->feeding_rule->feeder)
        return false;
    // Answers without feeding: the feeder gets neither a user interface nor caller data here, so
    // it must cope with both being null.
    return it->feeding_rule->feeder->tf_may_have_children(
        feeder_context(it->feeding_rule, nullptr, nullptr), it->object);
}

_CZUBTreeID_tag* ZPGuiTemplatedObjectManagement::get_root()
{
    return id_of(objects.Root());
}

_CZUBTreeID_tag* ZPGuiTemplatedObjectManagement::get_parent(const SUsageContext&,
                                                            _CZUBTreeID_tag* node)
{
    return id_of(objects.FatherIterator(make_iterator(node)));
}

ZubDescStr ZPGuiTemplatedObjectManagement::get_item_text(const SUsageContext& usage,
                                                         _CZUBTreeID_tag* node, int column)
{
    const SColumn* described = column_at(usage, column);
    // The column is checked before the node, so a bad column gives an empty text even for the null
    // node.
    if (!described)
        return ZubDescStr();
    if (!node)
        return described->empty_text;
    const ItemIterator it = make_iterator(node);
    ZPTreePresenter* presenter = presenter_of(it);
    if (!presenter)
        return ZubDescStr();
    // Views address columns by position, presenters by id: a column at position 2 with id 7 is
    // asked for as 7.
    return presenter->get_column_data(presenter_context(it->presentation_rule, &usage), it,
                                      described->id);
}

int ZPGuiTemplatedObjectManagement::get_item_icon(const SUsageContext& usage,
                                                  _CZUBTreeID_tag* node, int column)
{
    const SColumn* described = column_at(usage, column);
    if (!node || !described || !described->has_icon)
        return -1;
    const ItemIterator it = make_iterator(node);
    ZPTreePresenter* presenter = presenter_of(it);
    if (!presenter)
        return -1;
    return presenter->get_icon_index(presenter_context(it->presentation_rule, &usage), it,
                                     described->id);
}

std::uint8_t ZPGuiTemplatedObjectManagement::get_display_options(const SUsageContext& usage,
                                                                 _CZUBTreeID_tag* node, int column)
{
    const ItemIterator it = make_iterator(node);
    ZPTreePresenter* presenter = presenter_of(it);
    if (!presenter)
        return 0;
    // -1 asks for the row and reaches the presenter unchanged. Another invalid position, such as
    // -2, finds no column and gives 0.
    int column_id = -1;
    if (column != -1)
    {
        const SColumn* described = column_at(usage, column);
        if (!described)
            return 0;
        column_id = described->id;
    }
    return presenter->get_display_options(presenter_context(it->presentation_rule, &usage), it,
                                          column_id);
}

int ZPGuiTemplatedObjectManagement::compare_items(const SUsageContext& usage, _CZUBTreeID_tag* a,
                                                  _CZUBTreeID_tag* b)
{
    const ItemIterator first = make_iterator(a);
    const ItemIterator second = make_iterator(b);
    // The parent is taken from `a` alone, so both nodes must be siblings for its rule to apply.
    const ItemIterator parent = objects.FatherIterator(first);
    if (!parent.IsEnd() && !first.IsEnd() && !second.IsEnd())
    {
        const auto& rule = parent->presentation_rule;
        if (!rule.IsEnd() && rule->compare_function)
            return rule->compare_function(presenter_context(rule, &usage), first->object,
                                          second->object, rule->compare_data);
    }
    // Without a compare function the texts of the column at position 0 decide; a null node takes
    // part with that column's `empty_text`.
    return get_item_text(usage, a, 0).compare(get_item_text(usage, b, 0));
}

void ZPGuiTemplatedObjectManagement::init_icons()
{
    const auto top = presentation_rules.Root();
    // Returning before the reset keeps the present icon list when the root rule has no presenter.
    if (!top->presenter)
        return;
    IZPIconList& icons = get_icon_list();
    icons.reset();
    STreePresentationRule::KeyDictionary filled;
    auto rule = top;
    do
    {
        // Rules that share a key fill the list once, at the first one the walk meets. A rule
        // without a presenter is skipped but the walk still goes on below it. Icon indexes follow
        // from this order, because each bitmap is appended.
        if (rule->presenter && filled.Add(rule->get_key(), true))
            rule->presenter->fill_icons_list(presenter_context(rule, nullptr), icons);
    } while (rule.DepthMove(true));
}
