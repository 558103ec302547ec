// The views' icon list: 16 by 16 images appended in order, blank for unknown names,
// emptied by a reset, installed in a management.
#include "pallwick/common/gui/trees/ZPImageIconList.h"

#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"

#include <gtest/gtest.h>
#include <wx/artprov.h>

TEST(ZPImageIconList, AppendsInOrderAndResets)
{
    ZPImageIconList icons;
    EXPECT_EQ(0, icons.count());
    EXPECT_EQ(0, icons.append(ZubDescStr(wxART_FOLDER)));
    EXPECT_EQ(1, icons.append(ZubDescStr("no such bitmap")));
    EXPECT_EQ(2, icons.count());
    int width = 0, height = 0;
    ASSERT_TRUE(icons.images().GetSize(1, width, height));
    EXPECT_EQ(16, width);
    EXPECT_EQ(16, height);
    icons.reset();
    EXPECT_EQ(0, icons.count());

    ZPGuiTemplatedObjectManagement management;
    management.set_icon_list(std::make_unique<ZPImageIconList>());
    EXPECT_EQ(0, management.get_icon_list().append(ZubDescStr("x")));
    EXPECT_EQ(1, management.get_icon_list().count());
}
