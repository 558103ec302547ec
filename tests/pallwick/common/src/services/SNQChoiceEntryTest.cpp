// Order of choice entries: the 0xFFFF entry first, then labels in natural order.
#include "pallwick/common/src/services/SNQChoiceEntry.h"

#include <gtest/gtest.h>

namespace
{
TEST(SNQChoiceEntryTest, CompareEntries)
{
    struct Row
    {
        SNQChoiceEntry a, b;
        int sign;
    };
    const Row rows[] = {{{"z", 0xFFFF}, {"a", 1}, -1},
                        {{"a", 1}, {"z", 0xFFFF}, 1},
                        {{"a2", 1}, {"a10", 2}, -1},
                        {{"a10", 1}, {"a2", 2}, 1},
                        {{"b", 1}, {"b", 2}, 0}};
    for (const Row& r : rows) {
        const int c = fnCompareChoiceItems(r.a, r.b);
        EXPECT_EQ(r.sign, (c > 0) - (c < 0)) << r.a.label << " " << r.b.label;
    }
}
} // namespace
