// Every static member table and native type description registered in the program: sorted
// structure members (the binary search depends on it) and distinct table names.
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubLinearRange.h"
#include "Zub/zublib/script/ZubNativeBinding.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace ZubInterpreter;

namespace
{
ZubDescStr name_of(const ZubStaticStrS& literal)
{
    ZubDescStr text;
    text = literal;
    return text;
}

TEST(MemberTablesCheckTest, NativeTypeDescriptionsAreSorted)
{
    std::set<std::string> seen;
    for (const SNativeTypeRegistration* r = SNativeTypeRegistration::first(); r; r = r->next)
    {
        SCOPED_TRACE(r->name);
        seen.insert(r->name);
        const SNativeTypeDesc& type = *r->description;
        if (type.member_count != 0)
        {
            ASSERT_NE(nullptr, type.members);
        }
        for (std::uint32_t i = 0; i < type.member_count; ++i)
        {
            EXPECT_NE(nullptr, type.members[i].type) << i;
            if (i == 0)
                continue;
            EXPECT_LT(name_of(type.members[i - 1].name).compare(name_of(type.members[i].name), 0), 0)
                << "member " << i;
        }
    }
    EXPECT_TRUE(seen.count("ZubDataSet"));
}

TEST(MemberTablesCheckTest, ClassTablesDeclareEachNameOnce)
{
    LinearRange::member_table();
    std::set<std::string> seen;
    for (const SZubSOIClassTable* t = SZubSOIClassTable::first_registered(); t;
         t = t->next_registered())
    {
        SCOPED_TRACE(t->get_class_name());
        seen.insert(t->get_class_name());
        std::set<std::string> names;
        for (std::uint32_t i = 0; i < t->get_count(); ++i)
        {
            const ZubStaticStrS& name = t->get_entries()[i].name;
            EXPECT_TRUE(names
                            .insert(std::string(static_cast<const char*>(name.text),
                                                name.byte_length))
                            .second)
                << i;
        }
    }
    EXPECT_TRUE(seen.count("LinearRange"));
}
} // namespace
