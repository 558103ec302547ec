// ZubDAG: shared parents live while a holder or a child refers to them, and a chain of a
// million nodes is freed in a loop (a recursive release would overflow the stack).
#include "Zub/zublib/core/ZubDAG.h"

#include <gtest/gtest.h>

namespace
{

using Graph = ZubDAG<int>;
using Ptr = ZubSmartPtr<ZubDAGNode<int>>;

TEST(ZubDAG, SharedParentsLiveWhileReferred)
{
    Graph graph;
    {
        Ptr bottom = graph.make_node(1, nullptr);
        Ptr left = graph.make_node(2, bottom.pointer());
        Ptr right = graph.make_node(3, bottom.pointer());
        EXPECT_EQ(3, bottom->get_ref_count());
        EXPECT_EQ(bottom.pointer(), left->parent());
        EXPECT_EQ(3u, graph.live_nodes());

        bottom.empty();
        EXPECT_EQ(3u, graph.live_nodes()) << "children keep their parent";
        left.empty();
        EXPECT_EQ(2u, graph.live_nodes());
        EXPECT_EQ(1, right->parent()->entry);
        EXPECT_EQ(1, right->parent()->get_ref_count());
    }
    EXPECT_EQ(0u, graph.live_nodes());
}

TEST(ZubDAG, DeepChainIsFreedWithoutRecursion)
{
    Graph graph;
    Ptr top = graph.make_node(0, nullptr);
    Ptr middle;
    for (int i = 1; i <= 1000000; ++i)
    {
        top = graph.make_node(i, top.pointer());
        if (i == 500000)
            middle = top;
    }
    EXPECT_EQ(1000001u, graph.live_nodes());
    top.empty();
    EXPECT_EQ(500001u, graph.live_nodes()) << "the held middle keeps everything below it";
    EXPECT_EQ(500000, middle->entry);
    middle.empty();
    EXPECT_EQ(0u, graph.live_nodes());
}

} // namespace
