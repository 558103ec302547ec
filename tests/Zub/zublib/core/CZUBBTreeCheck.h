// Invariant checker shared by the B-tree and numeric-set tests: 2-3 fill, equal
// leaf depth, key order, child slots and parent links.
#pragma once

#include "Zub/zublib/core/CZUBBTree.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace btree_check
{

// Walks a subtree checking parent links, leaf flags, child slots, fill and key
// bounds; appends the keys in order and records the depth of every leaf.
template <class K, int N>
void CheckNode(const CZUBBTreeNode<K, N>* node, const CZUBBTreeNode<K, N>* parent, int depth,
               std::vector<K>& keys, std::set<int>& leaf_depths)
{
    ASSERT_EQ(node->parent, parent);
    if (parent)
    {
        ASSERT_GE(node->count, 1);
    }
    ASSERT_LE(node->count, N - 1);
    if (node->leaf)
    {
        for (int i = 0; i < N; ++i)
            ASSERT_EQ(node->children[i], nullptr) << "child slot " << i << " of a leaf";
        leaf_depths.insert(depth);
        keys.insert(keys.end(), node->keys, node->keys + node->count);
        return;
    }
    ASSERT_GE(node->count, 1) << "inner node without keys";
    for (int i = 0; i < N; ++i)
    {
        if (i > node->count)
        {
            ASSERT_EQ(node->children[i], nullptr) << "unused child slot " << i;
            continue;
        }
        ASSERT_NE(node->children[i], nullptr) << "missing child " << i;
        CheckNode(node->children[i], node, depth + 1, keys, leaf_depths);
        if (i < node->count)
            keys.push_back(node->keys[i]);
    }
}

// Every invariant of the tree, and its keys in ascending order.
template <class K, int N>
std::vector<K> CheckTree(const CZUBBTree<K, N>& tree)
{
    std::vector<K> keys;
    std::set<int> leaf_depths;
    const auto* root = tree.Root();
    EXPECT_NE(root, nullptr);
    if (!root)
        return keys;
    if (tree.nb_elem() == 0)
    {
        EXPECT_TRUE(root->leaf);
        EXPECT_EQ(root->count, 0);
    }
    else
    {
        EXPECT_GE(root->count, 1);
    }
    CheckNode(root, static_cast<const CZUBBTreeNode<K, N>*>(nullptr), 0, keys, leaf_depths);
    EXPECT_LE(leaf_depths.size(), 1u) << "leaves at different depths";
    EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end(),
                                   [](const K& a, const K& b) { return !(a < b); }) == keys.end())
        << "keys not strictly ascending";
    EXPECT_EQ(static_cast<int32_t>(keys.size()), tree.nb_elem());
    return keys;
}

} // namespace btree_check
