/*
 * Checks how a profile and the data sets built on it cooperate. The profile assigns each member a
 * type, a slot index and a presence index, and a set uses these to find values and flags in one
 * raw block, with strings held apart. Members are added in strictly increasing id order, and an
 * alias shares the slot and the flag of its original. The tests build profiles from static tables,
 * extend or merge them, then write, combine, copy and move sets. The last test replays random
 * operations in a python3 model and compares the printed results.
 */
#include "Zub/zublib/core/ZubDataSet.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

using vindle_test::utf8;

namespace
{

using Profile = ZubDataSetProfile;

// The length comes from sizeof minus the terminating zero, so name must be a string literal; with
// a pointer, sizeof would give the pointer's size. The empty literal gives length 0.
#define ENTRY(id, alias, name, type)                                                               \
    {                                                                                              \
        id, alias, name, sizeof(name) - 1, ZubEnc::utf8, type                                      \
    }

// 10 (32-bit), 20 (64-bit), 30 (alias of 10), 40 (string).
ZubSmartPtr<Profile> small_profile()
{
    // Static storage keeps the table valid after the function returns, so it does not matter here
    // whether the profile copies the entries or refers to them.
    static const Profile::SMemberTableEntry entries[] = {
        ENTRY(10, -1, "all/count", Profile::TYPE_INT32),
        ENTRY(20, -1, "all/size", Profile::TYPE_INT64),
        ENTRY(30, 10, "count alias", Profile::TYPE_UNSET),
        ENTRY(40, -1, "name", Profile::TYPE_STRING),
    };
    return ZubSmartPtr<Profile>(new Profile({entries, 4}));
}

TEST(ZubDataSetProfile, LaysOutTheBlockByType)
{
    ZubSmartPtr<Profile> profile = small_profile();
    struct Expected
    {
        std::uint32_t id;
        std::int32_t type, index, presence;
    };
    // Columns are id, type, index and presence. The index counts within one type, so 10, 20 and 40
    // each start at 0. The presence index counts across types but skips aliases: 10 gets 0, 20
    // gets 1, 40 gets 2, and 30 repeats the 0 of its original.
    const Expected expected[] = {{10, 0, 0, 0}, {20, 1, 0, 1}, {30, 0, 0, 0}, {40, 4, 0, 2}};
    ASSERT_EQ(4u, profile->get_member_count());
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        const Profile::SDataDescription& d = profile->get_member(k);
        EXPECT_EQ(expected[k].id, d.id);
        EXPECT_EQ(expected[k].type, d.type) << d.id;
        EXPECT_EQ(expected[k].index, d.index) << d.id;
        EXPECT_EQ(expected[k].presence, d.presence_index) << d.id;
    }

    ZubDataSet set(profile);
    // The 32-bit value takes bytes 0 to 3, the 64-bit value is aligned to bytes 8 to 15, and three
    // presence bytes follow at 16 to 18. Byte 19 rounds the size up to 20. The string takes a
    // presence byte but no value bytes.
    ASSERT_EQ(20u, set.get_block_size());
    EXPECT_TRUE(set.set_value(10, 0x11223344));
    EXPECT_TRUE(set.set_value(20, 0x0102030405060708ull));
    set.set_string(profile->get_member(3), utf8("left"));
    // The flag is raised explicitly, so the check of block[18] does not depend on whether
    // set_string raises it too.
    set.set_present(profile->get_member(3), true);
    const unsigned char* block = set.get_block();
    std::uint32_t v32;
    std::uint64_t v64;
    // Copying into a typed variable avoids reading the byte block through a cast pointer, which
    // would break the aliasing rules. The comparison then uses the machine's own byte order.
    std::memcpy(&v32, block + 0, 4);
    std::memcpy(&v64, block + 8, 8);
    EXPECT_EQ(0x11223344u, v32);
    EXPECT_EQ(0x0102030405060708ull, v64);
    EXPECT_EQ(1, block[16]); // 10 and its alias 30
    EXPECT_EQ(1, block[17]); // 20
    EXPECT_EQ(1, block[18]); // 40; its text lives in the strings
    EXPECT_EQ(0, block[19]);
    EXPECT_EQ("left", utf8_text(set.get_string(profile->get_member(3))));
    std::uint32_t through_alias = 0;
    EXPECT_TRUE(set.get_32value(30, through_alias));
    EXPECT_EQ(0x11223344u, through_alias);
}

TEST(ZubDataSetProfile, AddMemberRefusesBadOrderAndUnknownAliases)
{
    ZubSmartPtr<Profile> profile = small_profile();
    // Id 40 is already the last one, and an equal id counts as out of order. The thread
    // description is read right after the failing call, before another failure can replace it.
    ZubError e = profile->add_member(40, Profile::TYPE_INT32, nullptr, utf8("again"));
    EXPECT_EQ(1003, e.code());
    EXPECT_EQ("adding members of dataset profile in wrong order (must be always strictly "
              "increasing)",
              utf8_text(ZubError::get_thread_description().message));
    e = profile->add_member(50, Profile::TYPE_UNSET, nullptr, utf8("ghost"), 45);
    EXPECT_EQ(1003, e.code());
    EXPECT_EQ("in ZubDataSetProfile::add_member, could not found the original member for an alias",
              utf8_text(ZubError::get_thread_description().message));
    EXPECT_EQ(1003, profile->add_member(50, 9, nullptr, utf8("bad type")).code());
    EXPECT_EQ(4u, profile->get_member_count());

    EXPECT_EQ(-1, profile->find_member_index(utf8("later")));
    // Starts at -1 so that the write is visible. The new member gets 3 because 10, 20 and 40 hold
    // 0 to 2 and the alias 30 took none, while its position in the member list is 4.
    std::int32_t presence = -1;
    EXPECT_EQ(0, profile->add_member(50, Profile::TYPE_DOUBLE, &presence, utf8("later")).code());
    EXPECT_EQ(3, presence);
    EXPECT_EQ(4, profile->find_member_index(utf8("later")));
    // The stored name is UTF-8 and the key is UTF-16, so the lookup has to compare text across
    // encodings and not raw bytes.
    EXPECT_EQ(1, profile->find_member_index(vindle_test::in(ZubEnc::utf16_le, "all/size")));
    ASSERT_NE(nullptr, profile->find_member(utf8("name")));
    EXPECT_EQ(40u, profile->find_member(utf8("name"))->id);
    EXPECT_EQ(nullptr, profile->find_member(utf8("")));

    // A table with a bad entry stops there.
    static const Profile::SMemberTableEntry bad[] = {ENTRY(1, -1, "a", 0), ENTRY(1, -1, "b", 0),
                                                     ENTRY(2, -1, "c", 0)};
    // The second entry repeats id 1, which ends the reset with 1003. The first entry stays, and id
    // 2 is not added although it would be in order.
    Profile p;
    EXPECT_EQ(1003, p.reset({bad, 3}).code());
    EXPECT_EQ(1u, p.get_member_count());
}

TEST(ZubDataSetProfile, MergeShiftsIdsAndPrefixesNames)
{
    static const Profile::SMemberTableEntry base[] = {ENTRY(1, -1, "files", 0),
                                                      ENTRY(2, -1, "bytes", 1), ENTRY(3, 1, "", 6)};
    Profile other({base, 3});
    Profile merged;
    // The shift applies to alias targets as well as ids: entry 3, an alias of 1, becomes 10003 as
    // an alias of 10001. An empty name stays empty and does not turn into the bare prefix.
    EXPECT_EQ(0, merged.merge(other.get_members(), 10000, utf8("left/")).code());
    ASSERT_EQ(3u, merged.get_member_count());
    EXPECT_EQ(10001u, merged.get_member(0).id);
    EXPECT_EQ(10002u, merged.get_member(1).id);
    EXPECT_EQ("left/files", utf8_text(merged.get_member(0).name));
    EXPECT_EQ("left/bytes", utf8_text(merged.get_member(1).name));
    EXPECT_EQ(10001, merged.get_member(2).alias_of);
    EXPECT_TRUE(merged.get_member(2).name.is_empty());
    EXPECT_EQ(0, merged.get_member(2).presence_index);

    // Second group over the first: equal ids keep the owner's members.
    EXPECT_EQ(0, merged.merge(other.get_members(), 10001, utf8("right/")).code());
    // 10001, 10002 (own; right/files skipped), 10003 (own alias; right/bytes skipped) and
    // 10004 (right's alias, of 10002).
    ASSERT_EQ(4u, merged.get_member_count());
    EXPECT_EQ("left/bytes", utf8_text(merged.get_member(1).name));
    EXPECT_EQ(10004u, merged.get_member(3).id);
    EXPECT_EQ(10002, merged.get_member(3).alias_of);
    // In order of ids 10001 to 10004: two owners with 0 and 1, then the alias of 10001 with 0 and
    // the alias of 10002 with 1. The second alias adds no 64-bit slot either, so that type's count
    // stays 1.
    const std::int32_t presence_indexes[] = {0, 1, 0, 1};
    for (std::uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(presence_indexes[k], merged.get_member(k).presence_index) << k;
    EXPECT_EQ(1u, merged.get_type_count(Profile::TYPE_INT64));

    // The next member takes the presence index after every merged description.
    std::int32_t presence = -1;
    EXPECT_EQ(0, merged.add_member(20000, 0, &presence, utf8("total")).code());
    // The four descriptions, two aliases among them, make the next index 4, although only 0 and 1
    // are in use. This differs from add_member on a profile built from a table, where the alias
    // was not counted.
    EXPECT_EQ(4, presence);
    // merged lives on the stack, so the smart pointer is given a heap clone that it can own and
    // delete.
    ZubDataSet set(ZubSmartPtr<Profile>(merged.clone()));
    std::uint64_t v = 0;
    EXPECT_TRUE(set.set_value(20000, 7));
    // Written through the alias 10004 and read through its original 10002, which proves that both
    // reach one slot. Id 10001 was not set, so reading it fails further down.
    EXPECT_TRUE(set.set_value(10004, 9));
    EXPECT_TRUE(set.get_value(10002, v) && v == 9);
    EXPECT_TRUE(set.get_value(20000, v));
    EXPECT_EQ(7u, v);
    EXPECT_FALSE(set.get_value(10001, v));

    // A merge of {1, 2} into an empty profile, then a member of its own after it.
    static const Profile::SMemberTableEntry two[] = {ENTRY(1, -1, "a", 0), ENTRY(2, -1, "b", 0)};
    Profile empty;
    // The temporary profile lives until the end of this statement, long enough for merge to read
    // its members. Without aliases the next presence index, 2, equals the number of merged
    // members.
    empty.merge(Profile({two, 2}).get_members(), 10000, utf8("left/"));
    EXPECT_EQ(0, empty.add_member(10003, 0, &presence, utf8("c")).code());
    EXPECT_EQ(2, presence);

    // An alias whose member is missing.
    static const Profile::SMemberTableEntry orphan[] = {ENTRY(5, -1, "x", 0)};
    Profile with_orphan({orphan, 1});
    Profile::Members members;
    members.copy(with_orphan.get_members());
    // Id 4 exists neither in this list nor in the target, which holds 10001 to 10003. The failure
    // arrives as an exception carrying 1003, and the target keeps its three members.
    members[0].alias_of = 4;
    EXPECT_EQ(1003, vindle_test::thrown_by([&] { empty.merge(members, 0, utf8("")); }).code);
    EXPECT_EQ(3u, empty.get_member_count());
}

TEST(ZubDataSet, CombiningMembers)
{
    ZubSmartPtr<Profile> profile = small_profile();
    ZubDataSet a(profile), b(profile);
    // The largest 32-bit value plus 1 must carry into the upper half and give 0x100000000; a sum
    // done in 32 bits would give 0.
    EXPECT_TRUE(b.set_value(20, 0xFFFFFFFF));
    EXPECT_TRUE(a.set_value(20, 1));
    EXPECT_EQ(0, a.add(b).code());
    std::uint64_t v = 0;
    EXPECT_TRUE(a.get_value(20, v));
    EXPECT_EQ(0x100000000ull, v);
    // b's 10 has no value: a's 10 stays absent.
    EXPECT_FALSE(a.get_value(10, v));
    EXPECT_EQ(0, a.subtract(b).code());
    EXPECT_TRUE(a.get_value(20, v));
    EXPECT_EQ(1u, v);

    // A string is assigned, not added.
    b.set_string(profile->get_member(3), utf8("text"));
    b.set_present(profile->get_member(3), true);
    a.add(b);
    EXPECT_FALSE(a.is_present(profile->get_member(3)));
    a.assign(b);
    EXPECT_EQ("text", utf8_text(a.get_string(profile->get_member(3))));

    // Without profiles: nothing, 0; into an empty set: the source's profile is adopted.
    ZubDataSet none, none2;
    EXPECT_EQ(0, none.add(none2).code());
    EXPECT_FALSE(none.get_profile());
    // An absent destination value counts as 0 in the sum, so the adopted profile's member 20 ends
    // up as b's 0xFFFFFFFF.
    EXPECT_EQ(0, none.add(b).code());
    EXPECT_EQ(profile.pointer(), none.get_profile().pointer());
    EXPECT_TRUE(none.get_value(20, v));
    EXPECT_EQ(0xFFFFFFFFu, v);

    // Copies and moves.
    ZubDataSet copy(b);
    EXPECT_TRUE(copy.get_value(20, v));
    EXPECT_EQ("text", utf8_text(copy.get_string(profile->get_member(3))));
    ZubDataSet moved(std::move(copy));
    // The moved-from set is read on purpose: a move has to leave it without a profile.
    EXPECT_FALSE(copy.get_profile());
    EXPECT_TRUE(moved.get_value(20, v));

    EXPECT_FALSE(a.set_value(40, 1)); // a string member
    EXPECT_FALSE(a.set_value(99, 1)); // no such member
    std::uint32_t v32 = 0;
    EXPECT_FALSE(a.get_32value(99, v32));
}

TEST(ZubDataSet, DefaultsAndMissingMembers)
{
    static const Profile::SMemberTableEntry entries[] = {
        ENTRY(1, -1, "all/a", 0), ENTRY(2, -1, "all/b", 2), ENTRY(3, -1, "all/c", 4),
        ENTRY(4, -1, "left/d", 0), ENTRY(5, -1, "all/e", 3)};
    ZubSmartPtr<Profile> profile(new Profile({entries, 5}));
    ZubDataSet set(profile);
    set.set_value(1, 42);
    // Only absent members whose name starts with the prefix are filled. Member 1 keeps 42, members
    // 2, 3 and 5 become present with defaults, and left/d stays absent.
    EXPECT_EQ(0, set.set_defaults(utf8("all/")).code());
    std::uint64_t v = 0;
    EXPECT_TRUE(set.get_value(1, v));
    EXPECT_EQ(42u, v); // present members keep their value
    EXPECT_TRUE(set.is_present(profile->get_member(1)));
    EXPECT_EQ(0.0, set.get_double(profile->get_member(1)));
    EXPECT_TRUE(set.is_present(profile->get_member(2)));
    EXPECT_FALSE(set.is_present(profile->get_member(3)));
    EXPECT_TRUE(set.get_value(5, v));
    EXPECT_EQ(0u, v);

    // A destination that lacks a source member.
    static const Profile::SMemberTableEntry fewer[] = {ENTRY(1, -1, "all/a", 0),
                                                       ENTRY(5, -1, "all/e", 3)};
    ZubDataSet small(ZubSmartPtr<Profile>(new Profile({fewer, 2})));
    // Member 1 is found and added. Member 2 is present in the source but unknown here, so the walk
    // ends with 1003 and keeps what was already combined.
    ZubError e = small.add(set);
    EXPECT_EQ(1003, e.code());
    EXPECT_EQ("in for_all_members", utf8_text(ZubError::get_thread_description().message));
    EXPECT_TRUE(small.get_value(1, v)); // combined before the failure
    EXPECT_EQ(42u, v);
    // With true as second argument the same missing members are passed over, so the walk returns 0
    // and gets as far as member 5.
    EXPECT_EQ(0, small.assign(set, true).code());
    EXPECT_TRUE(small.get_value(5, v));
}

// Random sets of one profile combined, against a python3 dictionary model.
TEST(ZubDataSet, AgreesWithAPythonModel)
{
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    static const Profile::SMemberTableEntry entries[] = {
        ENTRY(1, -1, "a", 0), ENTRY(2, -1, "b", 1), ENTRY(3, -1, "c", 1),
        ENTRY(4, 2, "b2", 6), ENTRY(7, -1, "d", 0), ENTRY(9, -1, "e", 1)};
    ZubSmartPtr<Profile> profile(new Profile({entries, 6}));
    const std::uint32_t real_ids[] = {1, 2, 3, 7, 9};
    std::mt19937_64 random(5);
    std::ostringstream input, mine;
    for (int round = 0; round < 300; ++round)
    {
        ZubDataSet d(profile), s(profile);
        // 0 adds, 1 subtracts and 2 assigns. The number opens the input line, and the model reads
        // it back as its first field.
        const int op = int(random() % 3);
        input << op;
        for (ZubDataSet* set : {&d, &s})
        {
            for (std::uint32_t id : real_ids)
            {
                const bool present = random() % 3 != 0;
                // The random shift of 0 to 63 bits mixes small and huge values. The uncut number
                // goes to the input, so for 32-bit members the model must apply the same
                // truncation as set_value.
                const std::uint64_t value = random() >> (random() % 64);
                if (present)
                    set->set_value(id, value);
                input << ' ' << (present ? std::to_string(value) : "-");
            }
        }
        input << '\n';
        ZubError e = op == 0 ? d.add(s) : op == 1 ? d.subtract(s) : d.assign(s);
        ASSERT_EQ(0, e.code());
        for (std::uint32_t id : real_ids)
        {
            std::uint64_t v = 0;
            mine << (d.get_value(id, v) ? std::to_string(v) : "-") << ' ';
        }
        mine << '\n';
    }
    vindle_test::TempFile file(input.str());
    // The bits list follows the order of real_ids. An absent source leaves the destination alone,
    // and an absent destination counts as 0, so 0 minus 5 in a 32-bit member wraps to 4294967291.
    // Each printed line ends in a space, as the lines in mine do.
    const std::string model = R"(
import sys
bits = [32, 64, 64, 32, 64]
for line in open(sys.argv[1]):
    f = line.split()
    op = int(f[0]); d = f[1:6]; s = f[6:11]
    out = []
    for k in range(5):
        m = (1 << bits[k]) - 1
        dv = None if d[k] == '-' else int(d[k]) & m
        sv = None if s[k] == '-' else int(s[k]) & m
        if sv is not None:
            base = dv or 0
            dv = (base + sv) & m if op == 0 else (base - sv) & m if op == 1 else sv
        out.append('-' if dv is None else str(dv))
    print(' '.join(out) + ' ')
)";
    // mine ends with a newline, while the output of run is expected without its last one, so it is
    // added back before comparing.
    EXPECT_EQ(vindle_test::run("python3 -c " + vindle_test::shell_quoted(model) + " " +
                               vindle_test::shell_quoted(file.path)) +
                  "\n",
              mine.str());
}

} // namespace
