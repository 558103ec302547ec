// Node operations: cursors, element walks, removal with children kept, copies, text nodes.
#include "tests/Zub/zublib/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using XMLite::Cursor;
using XMLite::XNode;

TEST(XMLiteNode, FindChildWithCursor)
{
    auto p = parse("<r><a i='1'/><b/><a i='2'/></r>");
    const XNode* r = p->document->child_at(0);
    Cursor cursor = nullptr;
    const XNode* first = r->find_child(u8("a"), &cursor);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("1", str(*first->attribute_value(u8("i"))));
    EXPECT_EQ(r->child_position(r->child_at(1)), cursor);
    const XNode* second = r->find_child(u8("a"), &cursor);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("2", str(*second->attribute_value(u8("i"))));
    EXPECT_EQ(XMLite::cursor_end(), cursor); // the match was the last child
    EXPECT_EQ(nullptr, r->find_child(u8("a"), &cursor));
    EXPECT_EQ(nullptr, r->find_child(u8("b"), &cursor));
    EXPECT_EQ(nullptr, r->find_child(u8("missing")));
    // Text nodes are found by their "#" names.
    auto t = parse("<r>x</r>");
    EXPECT_NE(nullptr, t->document->child_at(0)->find_child(u8("#x")));
}

TEST(XMLiteNode, NextElementChildPassesOverTextAndDeclarations)
{
    auto p = parse("<r>t<?pi?><!-- c --><!DOCTYPE></!DOCTYPE><e/></r>");
    ASSERT_FALSE(p->settings.error_occurred);
    const XNode* r = p->document->child_at(0);
    Cursor cursor = nullptr;
    EXPECT_EQ("e", str(r->next_element_child(false, &cursor)->name));
    EXPECT_EQ(XMLite::cursor_end(), cursor);
    const struct
    {
        bool text, processing, declarations;
        const char* first;
    } cases[] = {
        {true, false, false, "#t"},
        {false, true, false, "?pi"},
        {false, false, true, "!-- c -"},
    };
    for (const auto& c : cases)
    {
        cursor = nullptr;
        EXPECT_EQ(c.first,
                  str(r->next_element_child(c.text, &cursor, c.processing, c.declarations)->name));
    }
}

TEST(XMLiteNode, RemoveChildKeepingChildren)
{
    auto p = parse("<r><x/><m><c1/>t<c2/></m><y/></r>");
    XNode* r = p->document->child_at(0);
    XNode* m = r->child_at(1);
    EXPECT_TRUE(r->remove_child(m, true));
    EXPECT_EQ("<r><x/><c1/>t<c2/><y/></r>", compact(*r));
    for (auto it = r->children.Begin(); it != r->children.End(); ++it)
        EXPECT_EQ(r, (*it)->parent);
    EXPECT_FALSE(r->remove_child(r, false)); // not a child
    EXPECT_TRUE(r->remove_child(r->child_at(0)));
    EXPECT_EQ("<r><c1/>t<c2/><y/></r>", compact(*r));
}

TEST(XMLiteNode, InsertDetachAndAttributes)
{
    XNode r(u8("r"));
    XNode* a = r.append_element(u8("a"));
    XNode* c = r.append_element(u8("c"));
    auto* b = new XNode(u8("b"));
    r.insert_child_before(b, r.child_position(c));
    EXPECT_EQ("<r><a/><b/><c/></r>", compact(r));
    EXPECT_EQ(&r, b->parent);
    EXPECT_TRUE(r.detach_child(a));
    EXPECT_EQ(nullptr, a->parent);
    r.insert_child_before(a, XMLite::cursor_end());
    EXPECT_EQ("<r><b/><c/><a/></r>", compact(r));

    r.set_attribute(u8("k"), u8("1"));
    r.set_attribute(u8("k"), u8("2")); // changes the first one
    EXPECT_EQ(1, r.attributes.Count());
    EXPECT_EQ("2", str(*r.attribute_value(u8("k"))));
    XMLite::XAttr* k = r.find_attribute(u8("k"));
    EXPECT_FALSE(a->remove_attribute(k));
    EXPECT_TRUE(r.remove_attribute(k));
    EXPECT_EQ(nullptr, r.find_attribute(u8("k")));
    EXPECT_EQ(nullptr, r.child_at(-1));
    EXPECT_EQ(nullptr, r.child_at(3));
    EXPECT_EQ(nullptr, r.attribute_at(0));
}

TEST(XMLiteNode, DeepCopyAndTextNodes)
{
    auto p = parse("<r xml:space='preserve' k='v'><a>t</a></r>");
    XNode* r = p->document->child_at(0);
    r->flags = XMLite::flag_preserve_space | XMLite::flag_closed;
    std::unique_ptr<XNode> copy(r->copy(true));
    EXPECT_EQ(nullptr, copy->parent);
    EXPECT_EQ(std::uint32_t(XMLite::flag_preserve_space), copy->flags);
    EXPECT_EQ(compact(*r), compact(*copy));
    EXPECT_EQ(copy.get(), copy->child_at(0)->parent);
    EXPECT_NE(r->attribute_at(0), copy->attribute_at(0));
    EXPECT_EQ(copy.get(), copy->attribute_at(0)->owner);
    std::unique_ptr<XNode> shallow(r->copy(false));
    EXPECT_EQ(0, shallow->child_count());
    EXPECT_EQ(2, shallow->attributes.Count());

    r->make_text_node(u8("new <text>"));
    EXPECT_TRUE(r->is_text());
    EXPECT_EQ(0, r->child_count());
    EXPECT_EQ(0, r->attributes.Count());
    EXPECT_EQ("new &lt;text&gt;", compact(*p->document, true));
}

TEST(XMLiteNode, NamedListsAndChildAttributes)
{
    auto p = parse("<r><i k='1'/><j/><i k='2'/></r>");
    const XNode* r = p->document->child_at(0);
    std::unique_ptr<XMLite::XNodes> items(r->children_named(u8("i")));
    EXPECT_EQ(2, items->Count());
    std::unique_ptr<XMLite::XNodes> all(r->children_list());
    EXPECT_EQ(3, all->Count());
    EXPECT_EQ("1", str(*r->child_attribute_value(u8("i"), u8("k"))));
    EXPECT_EQ(nullptr, r->child_attribute(u8("j"), u8("k")));
}
