// Merge schemas: files, couples and compared couples of every set-up, the
// per-zone merge decision, the three-way decision, couple look-ups and
// reference members, the schema file and couple tables.
#include "Zub/zublib/dynamic/MergeSchema.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zub::Differentiation;
using namespace Zub::Differentiation::DynamicText;

namespace
{
using Config = FourWayMergeSchema::SConfiguration;

// Copies the schema's array so that expectations compare by value. The pointer get_files answers
// leads into storage a later set_up may rewrite, while the copy stays as it was. A count of 0
// gives an empty vector.
std::vector<uint32_t> files_of(const MergeSchema& schema)
{
    uint32_t n = 0;
    const uint32_t* files = schema.get_files(n);
    return std::vector<uint32_t>(files, files + n);
}

// Same copy for the couples, with a null array read as no couples, whatever the count.
std::vector<SCouple> couples_of(const MergeSchema& schema)
{
    uint32_t n = 0;
    const SCouple* couples = schema.get_couples(n);
    return couples ? std::vector<SCouple>(couples, couples + n) : std::vector<SCouple>();
}

// Left is always file 0 and right file 1, so an ancestor gets 2 or 3 and stands between them in
// the schema's order although its number is higher. File numbers and positions therefore differ:
// with ancestor 2, position 2 holds file 1.
Config config(uint32_t ancestor = NO_FILE, uint32_t right_ancestor = NO_FILE)
{
    Config c;
    c.left = 0;
    c.right = 1;
    c.ancestor = ancestor;
    c.right_ancestor = right_ancestor;
    c.preferred_file = EMergeSchemaLeft;
    return c;
}

// Each row gives the ancestors and switches with the arrays they must produce. The neighbouring
// couples of the file order come first, then (left, right), then the two extended couples. Those
// last two need two distinct ancestors, extended set and crossed unset: the crossed row asks for
// them and still gets four couples.
TEST(MergeSchema, SetUpBuildsFilesCouplesAndComparedCouples)
{
    struct Case
    {
        const char* name;
        uint32_t ancestor, right_ancestor;
        bool extended, crossed;
        std::vector<uint32_t> files;
        std::vector<SCouple> couples;
        // The number of neighbouring couples, one less than the number of files: 1 for two files,
        // 2 for three, 3 for four. The left-right and extended couples stored after them are not
        // counted.
        uint32_t compared;
    };
    const std::vector<Case> cases = {
        {"two-way", NO_FILE, NO_FILE, true, false, {0, 1}, {{0, 1}}, 1},
        {"three-way", 2, NO_FILE, true, false, {0, 2, 1}, {{0, 2}, {2, 1}, {0, 1}}, 2},
        {"right-ancestor only", NO_FILE, 2, true, false, {0, 2, 1}, {{0, 2}, {2, 1}, {0, 1}}, 2},
        {"equal ancestors", 2, 2, true, false, {0, 2, 1}, {{0, 2}, {2, 1}, {0, 1}}, 2},
        {"two ancestors", 2, 3, true, false, {0, 2, 3, 1},
         {{0, 2}, {2, 3}, {3, 1}, {0, 1}, {0, 3}, {2, 1}}, 3},
        {"crossed ancestors", 2, 3, true, true, {0, 3, 2, 1}, {{0, 3}, {3, 2}, {2, 1}, {0, 1}}, 3},
        {"not extended", 2, 3, false, false, {0, 2, 3, 1}, {{0, 2}, {2, 3}, {3, 1}, {0, 1}}, 3},
    };
    for (const Case& c : cases)
    {
        Config cfg = config(c.ancestor, c.right_ancestor);
        cfg.extended_couples = c.extended;
        cfg.crossed_ancestors = c.crossed;
        FourWayMergeSchema schema;
        schema.set_up(cfg);
        EXPECT_EQ(files_of(schema), c.files) << c.name;
        EXPECT_EQ(couples_of(schema), c.couples) << c.name;
        EXPECT_EQ(schema.couples_after_equated_only(), c.compared) << c.name;
    }
}

// The first set-up needs four files and six couples, the second three and three, so the second
// fits in the arrays already there. Equal pointers show that nothing was allocated anew, and also
// that a pointer kept across a set_up sees the new contents.
TEST(MergeSchema, ASecondSetUpReusesTheArraysWhenTheyAreLargeEnough)
{
    FourWayMergeSchema schema;
    schema.set_up(config(2, 3));
    uint32_t n = 0;
    const uint32_t* files = schema.get_files(n);
    const SCouple* couples = schema.get_couples(n);
    schema.set_up(config(2));
    EXPECT_EQ(schema.get_files(n), files);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(schema.get_couples(n), couples);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(files_of(schema), (std::vector<uint32_t>{0, 2, 1}));
    // The set-up kept normalises the ancestors: one ancestor names both entries.
    EXPECT_EQ(schema.get_configuration().right_ancestor, 2);
}

TEST(MergeSchema, MergeDecisionsOfTwoAndThreeWaySchemas)
{
    FourWayMergeSchema two;
    two.set_up(config());
    // With one couple the decision is that couple's state, unchanged. Side is written as 0 even
    // for states 0 and 2, unlike in the three-way table below, where a decision of 0 or 2 leaves
    // it alone.
    for (uint32_t s : {0u, 1u, 2u})
    {
        uint32_t side = 99;
        EXPECT_EQ(two.get_merge_decision(&s, side), s);
        EXPECT_EQ(side, 0u);
    }

    FourWayMergeSchema three;
    three.set_up(config(2));
    struct Case
    {
        // One state per couple, in the order (left, ancestor), (ancestor, right), (left, right): 1
        // for equal, 0 for different, 2 for not known yet.
        std::vector<uint32_t> states;
        uint32_t decision;
        // A position in the schema's file array {0, 2, 1}, not a file number: side 2 means file 1,
        // the right.
        uint32_t side; // 99: untouched
    };
    // An unknown state blocks the decision only while it could still change it. {1, 0, 2} already
    // takes the right, because left equals the ancestor, whereas {2, 0, 0} must wait: the unknown
    // couple may turn out equal, which takes the right, or different, which is a conflict.
    const std::vector<Case> cases = {
        {{1, 0, 0}, 1, 2}, // left unchanged: the right, the last position
        {{0, 1, 0}, 1, 0}, // right unchanged: the left
        {{1, 1, 0}, 1, 0}, // nothing changed
        {{0, 0, 0}, 0, 99},
        {{0, 0, 1}, 1, 0}, // left equal to right wins whatever the rest
        {{2, 2, 1}, 1, 0},
        {{2, 0, 1}, 1, 0},
        {{2, 0, 0}, 2, 99},
        {{0, 2, 0}, 2, 99},
        {{0, 0, 2}, 2, 99},
        {{1, 0, 2}, 1, 2},
    };
    for (const Case& c : cases)
    {
        // 99 is no valid position, so finding it afterwards proves that the call left side alone.
        uint32_t side = 99;
        EXPECT_EQ(three.get_merge_decision(c.states.data(), side), c.decision)
            << c.states[0] << c.states[1] << c.states[2];
        EXPECT_EQ(side, c.side) << c.states[0] << c.states[1] << c.states[2];
    }
}

TEST(MergeSchema, FourWayDecisionsReadTheAncestorsAndTheExtendedCouples)
{
    // Couples: (L,A) (A,RA) (RA,R) (L,R) (L,RA) (A,R).
    FourWayMergeSchema schema;
    schema.set_up(config(2, 3));
    uint32_t side = 99;
    // The ancestors are equal (index 1) and the extended couple (A, R) at index 5 is equal, so
    // right changed nothing and left, position 0, is taken. (RA, R) at index 2 is 0 and does not
    // stand in the way.
    const uint32_t right_unchanged[6] = {0, 1, 0, 0, 0, 1};
    EXPECT_EQ(schema.get_merge_decision(right_unchanged, side), 1u);
    EXPECT_EQ(side, 0u);
    // The mirror case: (L, RA) at index 4 is equal, so the right is taken. Its position is 3 here,
    // the last of the four files {0, 2, 3, 1}, where the three-way schema answers 2.
    const uint32_t left_unchanged[6] = {0, 1, 0, 0, 1, 0};
    EXPECT_EQ(schema.get_merge_decision(left_unchanged, side), 1u);
    EXPECT_EQ(side, 3u);
    // Left is known to equal the right ancestor, yet the unknown (A, R) keeps the zone undecided.
    // The three-way schema differs here: it settles {1, 0, 2} without its last state.
    const uint32_t unknown_extended[6] = {0, 1, 0, 0, 1, 2};
    EXPECT_EQ(schema.get_merge_decision(unknown_extended, side), 2u);

    Config not_extended = config(2, 3);
    not_extended.extended_couples = false;
    schema.set_up(not_extended);
    // Without extended couples there are four states, so the decision may not read indices 4 and 5
    // of this array. Every neighbouring couple is equal but (left, right) is not, and the answer
    // is 0 with side untouched, not a choice of either side.
    const uint32_t chain_equal[4] = {1, 1, 1, 0};
    side = 99;
    EXPECT_EQ(schema.get_merge_decision(chain_equal, side), 0u);
    EXPECT_EQ(side, 99u);
}

// Checks the answer and all four outputs for each row of inputs. A decided row need not take a
// side: {true, false, false, 0} is decided with both take flags false, and only changing the last
// input to 2 makes it undecided.
TEST(MergeSchema, ThreeWayDecisionTable)
{
    struct Case
    {
        bool a, b, c;
        uint32_t d;
        bool decided, all_equal, take_left, take_right, ancestors_differ;
    };
    const std::vector<Case> cases = {
        {false, false, false, 1, true, false, true, true, false},
        {true, true, false, 1, true, false, true, true, false},
        {true, true, true, 0, true, true, true, true, false},
        {true, true, true, 1, true, true, true, true, false},
        {false, true, false, 0, true, false, true, false, true},
        {true, false, true, 0, true, false, false, true, false},
        {false, false, true, 2, true, false, false, true, true},
        {true, false, false, 0, true, false, false, false, false},
        {true, false, false, 2, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        // All outputs start true, so each false in the table must have been written by the call,
        // including those of the undecided row.
        bool all_equal = true, take_left = true, take_right = true, ancestors_differ = true;
        const bool decided = fnDecide3WayMerge(c.a, c.b, c.c, c.d, all_equal, take_left,
                                               take_right, ancestors_differ);
        // Names the failing row by its four inputs as digits, for example 1002 for the undecided
        // one.
        const std::string row = std::to_string(c.a) + std::to_string(c.b) + std::to_string(c.c) +
                                std::to_string(c.d);
        EXPECT_EQ(decided, c.decided) << row;
        EXPECT_EQ(all_equal, c.all_equal) << row;
        EXPECT_EQ(take_left, c.take_left) << row;
        EXPECT_EQ(take_right, c.take_right) << row;
        EXPECT_EQ(ancestors_differ, c.ancestors_differ) << row;
    }
}

TEST(MergeSchema, CoupleLookUpsAndAdjacentCouples)
{
    FourWayMergeSchema schema;
    schema.set_up(config(2));
    // Look-ups ignore the order of the two files: (2, 0) finds the stored {0, 2} at index 0. A
    // file the schema does not hold gives -1.
    EXPECT_EQ(schema.find_couple(2, 0), 0);
    EXPECT_EQ(schema.find_couple(1, 2), 1);
    EXPECT_EQ(schema.find_couple(1, 0), 2);
    EXPECT_EQ(schema.find_couple(0, 3), -1);

    // Two places are enough, since a file has at most two neighbours in the file order.
    SCouple out[2];
    // Left has one adjacent couple although {0, 1} is stored too: that couple joins the two ends
    // of the order and does not count as adjacent.
    ASSERT_EQ(schema.get_adjacent_couples(0, out), 1u);
    EXPECT_EQ(out[0], (SCouple{0, 2}));
    ASSERT_EQ(schema.get_adjacent_couples(1, out), 1u);
    EXPECT_EQ(out[0], (SCouple{2, 1}));
    // For the middle file the couple that starts with it comes before the one that ends with it,
    // the reverse of their stored order.
    ASSERT_EQ(schema.get_adjacent_couples(2, out), 2u);
    EXPECT_EQ(out[0], (SCouple{2, 1}));
    EXPECT_EQ(out[1], (SCouple{0, 2}));
    EXPECT_EQ(schema.get_adjacent_couples(7, out), 0u);

    // The stored couple whatever the order the table names.
    struct Case
    {
        EMergeSchemaCouple couple;
        bool found;
        SCouple pair;
    };
    // With a single ancestor both ancestor entries name file 2. RightAncestorLeft therefore finds
    // the couple stored as {0, 2}, and Ancestors finds nothing, as it would need file 2 paired
    // with itself.
    for (const Case& c : {Case{EMergeSchemaLeftRight, true, {0, 1}},
                          Case{EMergeSchemaRightAncestorLeft, true, {0, 2}},
                          Case{EMergeSchemaAncestorRight, true, {2, 1}},
                          Case{EMergeSchemaAncestors, false, {}}})
    {
        SCouple pair;
        EXPECT_EQ(MergeSchema::get_couple_files_pair(schema, c.couple, pair), c.found) << c.couple;
        if (c.found)
        {
            EXPECT_EQ(pair, c.pair) << c.couple;
        }
    }
    // A two-way schema has no ancestor, so a couple that names one is not found.
    FourWayMergeSchema two;
    two.set_up(config());
    SCouple pair;
    EXPECT_FALSE(MergeSchema::get_couple_files_pair(two, EMergeSchemaAncestorRight, pair));
}

TEST(MergeSchema, SchemaFileAndCoupleTables)
{
    EXPECT_EQ(fnNextE3WayDifferentiationCouple(E3WayAncestorLeft), EMergeSchemaRightAncestorLeft);
    EXPECT_EQ(fnNextE3WayDifferentiationCouple(E3WayAncestorRight), EMergeSchemaAncestorRight);
    EXPECT_EQ(fnNextE3WayDifferentiationCouple(E3WayLeftRight), EMergeSchemaLeftRight);
    // A value outside the three known couples falls back to AncestorRight, a negative one
    // included.
    EXPECT_EQ(fnNextE3WayDifferentiationCouple(E3WayNoCouple), EMergeSchemaAncestorRight);
    EXPECT_EQ(fnNextE3WayDifferentiationCouple(-3), EMergeSchemaAncestorRight);

    // Result, unused, undefined and the out-of-range 17 all give Undefined; the unused role does
    // not map to EMergeSchemaUnused.
    const int32_t roles[] = {E3WayLeft, E3WayRight, E3WayAncestor, E3WayResult, E3WayUnused,
                             E3WayUndefined, 17};
    const EMergeSchemaFile files[] = {EMergeSchemaLeft,      EMergeSchemaRight,
                                      EMergeSchemaAncestor,  EMergeSchemaUndefined,
                                      EMergeSchemaUndefined, EMergeSchemaUndefined,
                                      EMergeSchemaUndefined};
    for (size_t i = 0; i < std::size(roles); ++i)
        EXPECT_EQ(fnMergeSchemaFile_from_role(roles[i]), files[i]) << roles[i];

    // Indexed by the couple's numeric value, 0 to 3, so the rows must stay in the order of the
    // enumeration. Left is paired with the right ancestor, and right with the ancestor.
    const EMergeSchemaFile pairs[4][2] = {{EMergeSchemaLeft, EMergeSchemaRight},
                                          {EMergeSchemaRightAncestor, EMergeSchemaLeft},
                                          {EMergeSchemaAncestor, EMergeSchemaRight},
                                          {EMergeSchemaAncestor, EMergeSchemaRightAncestor}};
    for (int32_t c = 0; c < 4; ++c)
    {
        // Unused occurs nowhere in the table, so a match proves that the call wrote both outputs.
        EMergeSchemaFile first = EMergeSchemaUnused, second = EMergeSchemaUnused;
        ASSERT_TRUE(fnMergeSchemaCouple_get_files(c, first, second));
        EXPECT_EQ(first, pairs[c][0]);
        EXPECT_EQ(second, pairs[c][1]);
    }
    EMergeSchemaFile first = EMergeSchemaUnused, second = EMergeSchemaUnused;
    // 4 and -1 lie just outside the valid values. The call refuses them and leaves the first
    // output as it was.
    EXPECT_FALSE(fnMergeSchemaCouple_get_files(4, first, second));
    EXPECT_FALSE(fnMergeSchemaCouple_get_files(-1, first, second));
    EXPECT_EQ(first, EMergeSchemaUnused);
}

TEST(MergeSchema, ReferenceMembersAndTheSingleFileSchema)
{
    FourWayMergeSchema schema;
    schema.set_up(config(2));
    // The answer is the place in the couple, 0 or 1, not a file number. The ancestor is the
    // reference where there is one; between left and right it is the preferred file, so {0, 1}
    // gives 0 and {1, 0} gives 1, both meaning left.
    EXPECT_EQ(schema.get_couple_reference_member({0, 2}), 1);
    EXPECT_EQ(schema.get_couple_reference_member({2, 1}), 0);
    EXPECT_EQ(schema.get_couple_reference_member({0, 1}), 0);
    EXPECT_EQ(schema.get_couple_reference_member({1, 0}), 1);
    // Without a preferred file nothing ranks left against right, hence -1.
    Config undefined = config(2);
    undefined.preferred_file = EMergeSchemaUndefined;
    schema.set_up(undefined);
    EXPECT_EQ(schema.get_couple_reference_member({0, 1}), -1);
    // Both members ancestors: none is the reference.
    schema.set_up(config(2, 3));
    EXPECT_EQ(schema.get_couple_reference_member({2, 3}), -1);
    EXPECT_EQ(schema.get_couple_reference_member({3, 1}), 0);

    // The degenerate schema: no file until set_file, then one file and never a couple.
    SingleFileSchema single;
    EXPECT_TRUE(files_of(single).empty());
    single.set_file(3);
    EXPECT_EQ(files_of(single), (std::vector<uint32_t>{3}));
    EXPECT_TRUE(couples_of(single).empty());
    EXPECT_EQ(single.couples_after_equated_only(), 0u);
    EXPECT_EQ(single.find_couple(3, 3), -1);
    uint32_t side = 77;
    // No couples means no states to read, so null is accepted here. The answer is 0 and side keeps
    // its value.
    EXPECT_EQ(single.get_merge_decision(nullptr, side), 0u);
    EXPECT_EQ(side, 77u);
    EXPECT_EQ(single.get_couple_reference_member({3, 3}), -1);
}

} // namespace
