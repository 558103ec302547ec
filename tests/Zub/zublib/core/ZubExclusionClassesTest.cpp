/*
 * Checks how named classes of mutually exclusive values are packed into 32-bit masks, and how
 * clashes between objects are read back from them. Each object may take one value per class;
 * add_value collects these choices, lay_out then gives every class a bit field, and only after
 * that do the masks, combine, find_conflict and Group have meaning. Field positions follow the
 * iteration order of the class dictionary, so the expected numbers depend on that order. The last
 * test hands random choices to a separate Python model and compares masks and pairwise conflicts.
 */
#include "Zub/zublib/core/ZubExclusionClasses.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

using vindle_test::utf8;
using Zub::ExclusionClasses;

namespace
{

// Remainder of the name's hash, used to confirm that y (1) is iterated before x (2). If the hash
// changed, the assertions on it would fail first and explain the wrong masks.
std::uint32_t bucket_of(const std::string& name)
{
    return ExclusionClasses::Name(utf8(name)).hash() % 11;
}

TEST(ZubExclusionClasses, LayoutFollowsTheDictionaryOrder)
{
    // The layout below depends on these buckets.
    ASSERT_EQ(1u, bucket_of("y"));
    ASSERT_EQ(2u, bucket_of("x"));
    ExclusionClasses classes;
    // Values are numbered from 1 inside their class in order of first use: in x, p is 1 and q is
    // 2. Zero stays free to mean that the class is not set.
    EXPECT_TRUE(classes.add_value(1, utf8("x"), utf8("p")));
    EXPECT_TRUE(classes.add_value(2, utf8("x"), utf8("q")));
    EXPECT_TRUE(classes.add_value(2, utf8("y"), utf8("r")));
    EXPECT_TRUE(classes.add_value(2, utf8("y"), utf8("r"))); // the same value again
    // Object 2 already holds q in x, so p is refused and q stays, as its mask of 5 shows below.
    EXPECT_FALSE(classes.add_value(2, utf8("x"), utf8("p")));
    EXPECT_TRUE(classes.add_value(3, utf8("x"), utf8("p")));
    ASSERT_EQ(0, classes.lay_out().code());

    const ExclusionClasses::SClass& y = classes.get_classes().Begin().operator*();
    EXPECT_EQ(0, y.shift);
    EXPECT_EQ(1u, y.mask);
    EXPECT_EQ(5u, classes.get_mask(2)); // y = r (1) at bit 0, x = q (2) at bits 1-2
    // x = p is number 1, moved past the single bit of y: 1 << 1 = 2.
    EXPECT_EQ(2u, classes.get_mask(1));
    // An object that was never added has an empty mask, so it restricts nothing.
    EXPECT_EQ(0u, classes.get_mask(99));

    std::uint32_t result = 0;
    // Zero is neutral on either side: the other mask comes back unchanged.
    for (std::uint32_t m : {0u, 1u, 2u, 5u, 7u})
    {
        EXPECT_TRUE(classes.combine(0, m, result));
        EXPECT_EQ(m, result);
        EXPECT_TRUE(classes.combine(m, 0, result));
        EXPECT_EQ(m, result);
    }
    // The x field holds 1 in mask 2 and 2 in mask 5. Two different non-zero numbers in one field
    // are a clash, while objects 1 and 3 below hold the same one.
    EXPECT_FALSE(classes.combine(classes.get_mask(1), classes.get_mask(2), result));
    EXPECT_TRUE(classes.combine(classes.get_mask(1), classes.get_mask(3), result));
    // Bit 0 sets only y and bit 1 only x, so the fields do not meet and the result is their union,
    // 3.
    EXPECT_TRUE(classes.combine(1u, 2u, result));
    EXPECT_EQ(3u, result);

    ZubDescStr name, a, b;
    // The clashing field is translated back to names, with a taken from the first mask and b from
    // the second.
    ASSERT_TRUE(classes.find_conflict(classes.get_mask(1), classes.get_mask(2), name, a, b));
    EXPECT_EQ("x", utf8_text(name));
    EXPECT_EQ("p", utf8_text(a));
    EXPECT_EQ("q", utf8_text(b));
    // Masks 2 and 3 agree on x, and y is set in only one of them.
    EXPECT_FALSE(classes.find_conflict(2, 3, name, a, b));
}

TEST(ZubExclusionClasses, GroupsReportTheClashingMember)
{
    ExclusionClasses classes;
    classes.add_value(10, utf8("x"), utf8("p"));
    classes.add_value(11, utf8("y"), utf8("r"));
    classes.add_value(12, utf8("y"), utf8("s"));
    classes.add_value(12, utf8("x"), utf8("p"));
    ASSERT_EQ(0, classes.lay_out().code());
    ExclusionClasses::Group group;
    group.start(&classes);
    unsigned clashing = 0;
    EXPECT_TRUE(group.add(10, clashing));
    EXPECT_TRUE(group.add(11, clashing));
    // Object 12 agrees with 10 on x but wants s where 11 has r, so 11 is named. The refusal must
    // leave both the member list and the combined mask as they were.
    EXPECT_FALSE(group.add(12, clashing));
    EXPECT_EQ(11u, clashing);
    EXPECT_EQ(2u, group.get_members().nb_elem());
    EXPECT_EQ(classes.get_mask(10) | classes.get_mask(11), group.get_mask());
}

TEST(ZubExclusionClasses, WidthsAndTheThirtyTwoBitLimit)
{
    struct Case
    {
        int values;
        std::uint32_t bits;
    };
    // A field must hold the numbers 0 to the value count: three values need 0 to 3, which is 2
    // bits, while four need 0 to 4, which is 3 bits.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 3}, Case{7, 3}, Case{8, 4}})
    {
        ExclusionClasses classes;
        for (int v = 0; v < c.values; ++v)
            classes.add_value(unsigned(v), utf8("k"), utf8("v" + std::to_string(v)));
        ASSERT_EQ(0, classes.lay_out().code());
        EXPECT_EQ((1u << c.bits) - 1, classes.get_classes().Begin()->mask) << c.values;
    }

    ExclusionClasses many;
    // One value per class takes one bit each, so 33 classes ask for one bit more than the mask
    // has.
    for (int k = 0; k < 33; ++k)
        many.add_value(0, utf8("c" + std::to_string(k)), utf8("v"));
    ZubError e = many.lay_out();
    EXPECT_EQ(1005, e.code());
    // The 33rd class in iteration order fails.
    ExclusionClasses::Classes::Iterator it = many.get_classes().Begin();
    int laid_out = 0;
    // A class without a place keeps a negative shift, so the loop stops at the one that failed and
    // the iterator can supply its name for the message check.
    for (; it != many.get_classes().End() && it->shift >= 0; ++it)
        ++laid_out;
    EXPECT_EQ(32, laid_out);
    ASSERT_TRUE(it != many.get_classes().End());
    EXPECT_EQ("too many bits required to store classes, reached while treating class: " +
                  utf8_text(it.GetKey()),
              utf8_text(ZubError::get_thread_description().message));
}

// Random objects and values: masks and conflicts against a python3 model of the layout,
// fed with the classes' iteration order.
TEST(ZubExclusionClasses, AgreesWithAPythonModel)
{
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    // The fixed seed repeats the same choices in every run.
    std::mt19937 random(3);
    ExclusionClasses classes;
    std::ostringstream input;
    for (int k = 0; k < 120; ++k)
    {
        const unsigned object = random() % 20;
        const std::string c = "c" + std::to_string(random() % 6);
        // The inner remainder favours low numbers, so v0 is the most frequent value and objects
        // often share it.
        const std::string v = "v" + std::to_string(random() % (1 + random() % 5));
        const bool accepted = classes.add_value(object, utf8(c), utf8(v));
        // The accepted flag goes into the log so that the model can assert each refusal as well as
        // the final masks.
        input << "add " << object << ' ' << c << ' ' << v << ' ' << accepted << '\n';
    }
    ASSERT_EQ(0, classes.lay_out().code());
    input << "order";
    for (auto it = classes.get_classes().Begin(); it != classes.get_classes().End(); ++it)
        input << ' ' << utf8_text(it.GetKey());
    input << '\n';
    std::ostringstream mine;
    for (unsigned object = 0; object < 20; ++object)
        mine << classes.get_mask(object) << '\n';
    // One digit for each ordered pair, 400 in all, including each object with itself.
    for (unsigned a = 0; a < 20; ++a)
    {
        for (unsigned b = 0; b < 20; ++b)
        {
            std::uint32_t r = 0;
            mine << (classes.combine(classes.get_mask(a), classes.get_mask(b), r) ? 1 : 0);
        }
    }
    mine << '\n';
    vindle_test::TempFile file(input.str());
    // A value gets its number even when the object is then refused it, so refused values still
    // widen the field. The width is bit_length of the value count: 3 gives 2 bits, 4 gives 3.
    const std::string model = R"(
import sys
values = {}; objects = {}; order = []; log = []
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'order':
        order = f[1:]; continue
    o, c, v, accepted = int(f[1]), f[2], f[3], f[4] == '1'
    vals = values.setdefault(c, {})
    if v not in vals: vals[v] = len(vals) + 1
    refs = objects.setdefault(o, {})
    ok = not (c in refs and refs[c] != v)
    assert ok == accepted, line
    if ok: refs[c] = v
shift = {}; pos = 0
for c in order:
    shift[c] = pos; pos += len(values[c]).bit_length()
masks = [sum(values[c][v] << shift[c] for c, v in objects.get(o, {}).items()) for o in range(20)]
for m in masks: print(m)
print(''.join('1' if all(not (c in objects.get(a, {}) and c in objects.get(b, {}) and objects[a][c] != objects[b][c]) for c in order) else '0' for a in range(20) for b in range(20)))
)";
    EXPECT_EQ(vindle_test::run("python3 -c " + vindle_test::shell_quoted(model) + " " +
                               vindle_test::shell_quoted(file.path)) +
                  "\n",
              mine.str());
}

} // namespace
