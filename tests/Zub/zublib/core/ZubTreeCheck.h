// Invariant checkers of the binary, red-black and positional trees, run after
// every operation of their tests. Each returns an empty string when the tree is
// sound, else a description of the first fault found (for gtest messages).
#pragma once

#include "Zub/zublib/core/ZubPosTree.h"
#include "Zub/zublib/core/ZubRBTree.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace zub_tree_check
{

// Parent links, the count, and (when `ordered`) ascending in-order order under
// the tree's own comparator (equal neighbours allowed).
template <class Tree>
std::string check_binary(const Tree& tree, bool ordered = true)
{
    using Node = typename Tree::Node;
    Node* root = tree.Root().node();
    if (root && root->parent)
        return "root has a parent";
    if (tree.is_empty() != (root == nullptr))
        return "is_empty disagrees with the root";
    uint32_t count = 0;
    // Iterative pre-order walk: degenerate plain trees are deep.
    std::vector<Node*> stack;
    if (root)
        stack.push_back(root);
    while (!stack.empty())
    {
        Node* n = stack.back();
        stack.pop_back();
        ++count;
        for (Node* c : {n->left, n->right})
        {
            if (!c)
                continue;
            if (c->parent != n)
                return "child whose parent link is wrong";
            stack.push_back(c);
        }
    }
    if (count != tree.nb_elem())
    {
        std::ostringstream s;
        s << "count " << tree.nb_elem() << " but " << count << " nodes";
        return s.str();
    }
    Node* prev = nullptr;
    uint32_t walked = 0;
    for (auto it = tree.Begin(); it != tree.End(); ++it)
    {
        if (ordered && prev && tree.comparator()(prev->value, it.node()->value) > 0)
            return "in-order sequence not ascending";
        prev = it.node();
        ++walked;
    }
    if (walked != count)
        return "in-order walk does not visit every node";
    if (prev != tree.Last().node())
        return "Last is not the last in-order node";
    return "";
}

// Black height of the subtree at n, or -1 after recording a fault.
template <class Node>
int black_height(const Node* n, std::string& fault)
{
    if (!n)
        return 1;
    if (n->color > 1)
        fault = "colour flag neither 0 nor 1";
    if (n->color == 1 && ((n->left && n->left->color == 1) || (n->right && n->right->color == 1)))
        fault = "red node with a red child";
    int l = black_height(n->left, fault);
    int r = black_height(n->right, fault);
    if (l != r)
        fault = "unequal black heights";
    return l + (n->color == 0 ? 1 : 0);
}

// check_binary plus the red-black rules.
template <class Tree>
std::string check_rb(const Tree& tree, bool ordered = true)
{
    std::string fault = check_binary(tree, ordered);
    if (!fault.empty())
        return fault;
    auto* root = tree.Root().node();
    if (root && root->color != 0)
        return "red root";
    black_height(root, fault);
    return fault;
}

// check_rb of the underlying tree (whose order is positional, not by value),
// then every segment's own length (its sum minus its children's sums)
// positive. Whether the lengths are the right ones is for the caller's model.
template <class PosTree>
std::string check_pos(const PosTree& pos_tree)
{
    std::string fault = check_rb(pos_tree.tree(), false);
    if (!fault.empty())
        return fault;
    using Node = typename PosTree::Node;
    std::vector<const Node*> stack;
    if (pos_tree.Root().node())
        stack.push_back(pos_tree.Root().node());
    while (!stack.empty())
    {
        const Node* n = stack.back();
        stack.pop_back();
        auto own = PosTree::length_of(n);
        if (own <= 0)
            return "segment of non-positive own length";
        for (const Node* c : {n->left, n->right})
            if (c)
                stack.push_back(c);
    }
    return "";
}

} // namespace zub_tree_check
