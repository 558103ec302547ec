// Private helpers of the RegExpr sources: the translation of memory exhaustion into
// ZubError 1024. Not part of the public contract.
#pragma once

#include "Zub/zublib/core/ZubError.h"

#include <new>
#include <vector>

namespace Zub::Compiler::RegExpr::detail
{
// Runs `body`; std::bad_alloc (the numeric set and the node allocations) leaves as ZubError
// 1024 naming `where`. Other exceptions pass unchanged.
template <class Body>
decltype(auto) out_of_memory_as_error(const char* where, Body&& body)
{
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        throw ZubError(1024, where);
    }
}
// Calls visit (node) for every node of the tree, parents before children, first child
// first, with an explicit stack (trees may be very deep). Node is the tree's node type.
template <class Node, class Visit>
void for_each_node(const Node* root, Visit&& visit)
{
    std::vector<const Node*> stack;
    if (root)
        stack.push_back(root);
    while (!stack.empty())
    {
        const Node* node = stack.back();
        stack.pop_back();
        visit(*node);
        for (int i = 1; i >= 0; --i)
        {
            if (node->child(i))
                stack.push_back(node->child(i));
        }
    }
}
} // namespace Zub::Compiler::RegExpr::detail
