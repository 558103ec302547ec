// XMLite: node and attribute operations (finding, changing, copying).
#include "Zub/zublib/xml/XMLite.h"

namespace XMLite
{
namespace
{
// A nameless node gives a zero byte, which matches none of the marks "#", "?" and "!"; that is why
// is_element is true for it.
char first_byte(const ZubDescStr& name)
{
    return name.is_empty() ? '\0' : static_cast<char>(name.get_data()[0]);
}

// The place to start a search from a cursor in; null when the cursor is cursor_end ().
Cursor search_start(const XNodes& children, const Cursor* cursor)
{
    if (!cursor || !*cursor)
        return children.Begin().node();
    // The end cursor is all ones and not a real list node, so it must be caught here before a
    // caller follows its `next`.
    if (*cursor == cursor_end())
        return nullptr;
    return *cursor;
}

void set_cursor_after(Cursor* cursor, Cursor match)
{
    // A null `next` cannot be stored as it is: the next search would read it as "from the first
    // child" and a loop over the matches would start again.
    if (cursor)
        *cursor = match->next ? match->next : cursor_end();
}

// The "#" is put in front whatever the text begins with, so the text "#a" is stored as "##a" and
// dropping one character gives it back.
ZubDescStr text_name(const ZubDescStr& text)
{
    const ZubDescStr utf8 = to_utf8(text);
    ZubDescStr name(ZubEnc::utf8);
    name.reserve(utf8.get_byte_length() + 1, ZubEnc::utf8);
    name.concatc_raw("#", 1, ZubEnc::utf8);
    name.concatc_raw(utf8.get_data(), utf8.get_byte_length(), ZubEnc::utf8);
    return name;
}
} // namespace

_tagXMLNode::~_tagXMLNode()
{
    clear();
}

bool _tagXMLNode::is_text() const
{
    return first_byte(name) == '#';
}

bool _tagXMLNode::is_element() const
{
    const char c = first_byte(name);
    return c != '#' && c != '?' && c != '!';
}

XNode* _tagXMLNode::find_child(const ZubDescStr& wanted, Cursor* cursor) const
{
    // Stored names are UTF-8 and are compared by bytes, so the wanted name is converted once
    // before the walk.
    const ZubDescStr key = to_utf8(wanted);
    for (Cursor node = search_start(children, cursor); node; node = node->next)
    {
        if (same_bytes(node->value->name, key))
        {
            set_cursor_after(cursor, node);
            return node->value;
        }
    }
    // Without a match the cursor keeps its old value; a loop must stop on the null result and not
    // wait for cursor_end ().
    return nullptr;
}

XNode* _tagXMLNode::next_element_child(bool accept_text, Cursor* cursor, bool accept_processing,
                                       bool accept_declarations) const
{
    for (Cursor node = search_start(children, cursor); node; node = node->next)
    {
        const char c = first_byte(node->value->name);
        if ((c == '#' && !accept_text) || (c == '?' && !accept_processing) ||
            (c == '!' && !accept_declarations))
            continue;
        set_cursor_after(cursor, node);
        return node->value;
    }
    return nullptr;
}

XAttr* _tagXMLNode::find_attribute(const ZubDescStr& wanted) const
{
    const ZubDescStr key = to_utf8(wanted);
    for (auto it = attributes.Begin(); it != attributes.End(); ++it)
        if (same_bytes((*it)->name, key))
            return *it;
    return nullptr;
}

const ZubDescStr* _tagXMLNode::attribute_value(const ZubDescStr& wanted) const
{
    const XAttr* attribute = find_attribute(wanted);
    // The pointer leads into the attribute itself: set_attribute changes the value it shows, and
    // removing the attribute leaves it dangling.
    return attribute ? &attribute->value : nullptr;
}

XNode* _tagXMLNode::child_at(int index) const
{
    if (index < 0 || index >= children.Count())
        return nullptr;
    auto it = children.Begin();
    while (index-- > 0)
        ++it;
    return *it;
}

XAttr* _tagXMLNode::attribute_at(int index) const
{
    if (index < 0 || index >= attributes.Count())
        return nullptr;
    auto it = attributes.Begin();
    while (index-- > 0)
        ++it;
    return *it;
}

// Without a match the result is an empty list, not null, and it still has to be deleted by the
// caller.
XNodes* _tagXMLNode::children_named(const ZubDescStr& wanted) const
{
    const ZubDescStr key = to_utf8(wanted);
    auto* list = new XNodes;
    for (auto it = children.Begin(); it != children.End(); ++it)
        if (same_bytes((*it)->name, key))
            list->AddTail(*it);
    return list;
}

XAttrs* _tagXMLNode::attributes_named(const ZubDescStr& wanted) const
{
    const ZubDescStr key = to_utf8(wanted);
    auto* list = new XAttrs;
    for (auto it = attributes.Begin(); it != attributes.End(); ++it)
        if (same_bytes((*it)->name, key))
            list->AddTail(*it);
    return list;
}

XNodes* _tagXMLNode::children_list() const
{
    return new XNodes(children);
}

XAttr* _tagXMLNode::child_attribute(const ZubDescStr& child_name,
                                    const ZubDescStr& attribute_name) const
{
    // Only the first child of that name is asked. If it lacks the attribute the answer is null,
    // even when a later child of the same name has it.
    const XNode* child = find_child(child_name);
    return child ? child->find_attribute(attribute_name) : nullptr;
}

const ZubDescStr* _tagXMLNode::child_attribute_value(const ZubDescStr& child_name,
                                                     const ZubDescStr& attribute_name) const
{
    const XAttr* attribute = child_attribute(child_name, attribute_name);
    return attribute ? &attribute->value : nullptr;
}

XNode* _tagXMLNode::append_element(const ZubDescStr& node_name)
{
    auto* node = new XNode(to_utf8(node_name), this);
    children.AddTail(node);
    return node;
}

XNode* _tagXMLNode::append_text(const ZubDescStr& text)
{
    auto* node = new XNode(text_name(text), this);
    children.AddTail(node);
    return node;
}

XAttr* _tagXMLNode::set_attribute(const ZubDescStr& attribute_name, const ZubDescStr& value)
{
    XAttr* attribute = find_attribute(attribute_name);
    if (!attribute)
    {
        attribute = new XAttr;
        attribute->name = to_utf8(attribute_name);
        attach_attribute(attribute);
    }
    attribute->value = to_utf8(value);
    return attribute;
}

// Nothing checks for an earlier holder. An attribute in two lists would be deleted twice, since
// each node deletes what its list holds.
void _tagXMLNode::attach_attribute(XAttr* attribute)
{
    attribute->owner = this;
    attributes.AddTail(attribute);
}

void _tagXMLNode::insert_child_before(XNode* node, Cursor position)
{
    node->parent = this;
    auto* link = XNodes::new_node();
    link->value = node;
    // The end cursor is turned into null because the list would otherwise treat all ones as a real
    // list node. Any other position must belong to this node's own children.
    children.chain_before(link, position == cursor_end() ? nullptr : position);
}

Cursor _tagXMLNode::child_position(const XNode* child) const
{
    for (Cursor node = children.Begin().node(); node; node = node->next)
        if (node->value == child)
            return node;
    return nullptr;
}

bool _tagXMLNode::detach_child(XNode* node)
{
    Cursor link = child_position(node);
    if (!link)
        return false;
    // Only the list node is freed; the child lives on without a parent and the caller now has to
    // delete or attach it.
    XNodes::free_node(children.unchain(link));
    node->parent = nullptr;
    return true;
}

bool _tagXMLNode::remove_child(XNode* node, bool keep_children)
{
    Cursor link = child_position(node);
    if (!link)
        return false;
    if (keep_children)
    {
        // Inserting each grandchild before the same follower keeps their order: with children A,
        // X, D and X holding b, c, the list becomes A, X, b, c, D and, once X is gone, A, b, c, D.
        // A null follower means X was last and they go to the end.
        Cursor after = link->next;
        while (!node->children.is_empty())
        {
            Cursor grandchild = node->children.Begin().node();
            XNode* moved = grandchild->value;
            // Unlinking is what saves the grandchildren: deleting `node` later deletes whatever
            // its list still holds.
            XNodes::free_node(node->children.unchain(grandchild));
            insert_child_before(moved, after);
        }
    }
    XNodes::free_node(children.unchain(link));
    delete node;
    return true;
}

bool _tagXMLNode::detach_attribute(XAttr* attribute)
{
    for (auto* link = attributes.Begin().node(); link; link = link->next)
    {
        if (link->value == attribute)
        {
            XAttrs::free_node(attributes.unchain(link));
            attribute->owner = nullptr;
            // Returns at once because `link` has been freed and the loop step would read its
            // `next`.
            return true;
        }
    }
    return false;
}

bool _tagXMLNode::remove_attribute(XAttr* attribute)
{
    // Detaching first also proves that this node holds the attribute; one held elsewhere is not
    // deleted and the answer is false.
    if (!detach_attribute(attribute))
        return false;
    delete attribute;
    return true;
}

void _tagXMLNode::make_text_node(const ZubDescStr& text)
{
    // The text is read after the clearing, so it must not refer to a string held by this node's
    // attributes or descendants.
    clear();
    name = text_name(text);
}

void _tagXMLNode::clear()
{
    // The lists hold bare pointers, so the objects are deleted first and the links dropped
    // afterwards. Deleting a child runs its own clear, so the recursion goes as deep as the tree.
    for (auto it = children.Begin(); it != children.End(); ++it)
        delete *it;
    children.Empty();
    for (auto it = attributes.Begin(); it != attributes.End(); ++it)
        delete *it;
    attributes.Empty();
}

XNode* _tagXMLNode::copy(bool deep) const
{
    auto* result = new XNode(name);
    // The streamed-output flags describe the progress of the source node and are left out, so the
    // copy starts as not yet written.
    result->flags = flags & flag_preserve_space;
    for (auto it = attributes.Begin(); it != attributes.End(); ++it)
    {
        auto* attribute = new XAttr;
        attribute->name = (*it)->name;
        attribute->value = (*it)->value;
        result->attach_attribute(attribute);
    }
    if (deep)
    {
        for (auto it = children.Begin(); it != children.End(); ++it)
        {
            XNode* child = (*it)->copy(true);
            // The copied child comes back without a parent, so the link upwards is set here before
            // it joins the list.
            child->parent = result;
            result->children.AddTail(child);
        }
    }
    return result;
}
} // namespace XMLite
