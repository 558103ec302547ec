// Tests of CZUBLink: keys live exactly as long as their lists are not empty.
#include "Zub/zublib/core/CZUBLink.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Link = CZUBLink<int, std::string>;

std::vector<std::string> links(const Link& link, int key)
{
    std::vector<std::string> out;
    for (auto it = link.LinksFrom(link.Find(key)); it != Link::List::m_end; ++it)
        out.push_back(*it);
    return out;
}

TEST(CZUBLink, KeysLiveWhileTheirListIsNotEmpty)
{
    Link link;
    link.AddLink(1, "a");
    link.AddLink(1, "b");
    link.AddLink(1, "a");
    link.AddLink(2, "only");
    EXPECT_EQ(link.Count(), 2);
    EXPECT_EQ(links(link, 1), (std::vector<std::string>{"a", "b", "a"}));

    EXPECT_FALSE(link.EraseLink(3, "a")); // no such key
    EXPECT_FALSE(link.EraseLink(1, "z")); // no such value
    EXPECT_TRUE(link.EraseLink(1, "a"));  // the first equal one
    EXPECT_EQ(links(link, 1), (std::vector<std::string>{"b", "a"}));

    EXPECT_TRUE(link.EraseLink(2, "only"));
    EXPECT_EQ(link.Find(2), link.End());
    EXPECT_EQ(link.LinksFrom(link.Find(2)), Link::List::m_end);
    EXPECT_EQ(link.Count(), 1);

    link.EraseLinks(link.Find(7)); // end: nothing
    link.EraseLinks(link.Find(1));
    EXPECT_TRUE(link.IsEmpty());
}

} // namespace
