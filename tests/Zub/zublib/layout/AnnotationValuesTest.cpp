// Annotation infos, limits, styles and the visual coordinates.
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/layout/PermanentVisualCoordinate.h"
#include "Zub/zublib/layout/SAnnotationLimit.h"
#include "Zub/zublib/layout/SAnnotationStyle.h"

#include <gtest/gtest.h>

namespace
{
using namespace Zub::Text;

// Pins down the small value types that annotation code passes around, and the reference-counted
// visual coordinates. For infos and limits it fixes the defaults, the hash and the equality, which
// have to agree with each other if infos serve as hash keys, and the conversion to a presented
// run. For coordinates it checks the ordering, the wxWidgets class information and the destruction
// through a base pointer when the last smart pointer goes.
TEST(AnnotationValues, DefaultLimitInfoAndStyle)
{
    const SAnnotationLimit limit;
    EXPECT_EQ(~uint64_t(0), limit.object);
    EXPECT_EQ(0, limit.kind);
    EXPECT_EQ(~uint64_t(0), limit.index);
    EXPECT_FALSE(limit.is_start);
    EXPECT_FALSE(limit.is_end);
    EXPECT_FALSE(limit.inside_fold);
    EXPECT_EQ(SVisualPosition(0), limit.at);
    // The accessor must read the same member that the previous line reads directly.
    EXPECT_EQ(SVisualPosition(0), SAnnotationLimit::AtAccessor()(limit));

    const SAnnotationStyle style;
    const ZubColour zero{0, 0, 0, 0};
    EXPECT_EQ(zero, style.colour0);
    EXPECT_EQ(zero, style.colour1);
    EXPECT_EQ(zero, style.colour2);
    EXPECT_EQ(-1, style.layer);
    EXPECT_EQ(-1, style.cell);
    EXPECT_EQ(0u, style.flags);
    EXPECT_EQ(0, style.margin);
}

// Object and index each count as two 32-bit halves, and kind as the fifth word. In the second case
// the words are 1, 2, 4, 8 and 16, which give 31. Equal halves cancel out, so an object of all
// ones adds nothing, and in the last case the kind cancels the object's upper half.
TEST(AnnotationValues, HashIsTheExclusiveOrOfTheFiveWords)
{
    struct Case
    {
        uint64_t object;
        int32_t kind;
        uint64_t index;
        uint32_t hash;
    } cases[] = {
        {0, 0, 0, 0},
        {0x0000000100000002ull, 4, 0x0000000800000010ull, 1 ^ 2 ^ 4 ^ 8 ^ 16},
        {~uint64_t(0), 0, ~uint64_t(0), 0},
        {~uint64_t(0), -1, 0, 0xFFFFFFFFu},
        {0x1234567800000000ull, 0x12345678, 0, 0},
    };
    for (const Case& c : cases)
    {
        SAnnotationInfo info;
        info.object = c.object;
        info.kind = c.kind;
        info.index = c.index;
        EXPECT_EQ(c.hash, SAnnotationInfo::Hash()(info)) << c.object;
    }
}

// The start and end flags, the fold flag, the position and the place do not count, so the start
// and end limits of one annotation compare equal. Each of the three fields that do count is then
// changed alone.
TEST(AnnotationValues, EqualityComparesObjectKindAndIndexOnly)
{
    SAnnotationLimit a;
    a.object = 7;
    a.kind = 3;
    a.index = 2;
    a.is_start = true;
    a.at = SVisualPosition::rows(5);
    SAnnotationLimit b = a;
    b.is_start = false;
    b.is_end = true;
    b.inside_fold = true;
    b.position = 99;
    b.at = SVisualPosition::rows(9);
    EXPECT_TRUE(SAnnotationInfo::Equality()(a, b));
    SAnnotationLimit c = a;
    c.object = 8;
    EXPECT_FALSE(SAnnotationInfo::Equality()(a, c));
    c = a;
    c.kind = 4;
    EXPECT_FALSE(SAnnotationInfo::Equality()(a, c));
    c = a;
    c.index = 3;
    EXPECT_FALSE(SAnnotationInfo::Equality()(a, c));
}

// Only kind -1 converts. Any other kind answers false and leaves the output as it was, and a null
// output just asks the question.
TEST(AnnotationValues, PresentedItemsConversion)
{
    SPresentedItems untouched{11, SVisualPosition(22), 33};
    SAnnotationInfo other;
    other.kind = 3;
    other.object = 5;
    SPresentedItems items = untouched;
    EXPECT_FALSE(other.to_presented_items(&items));
    EXPECT_FALSE(other.to_presented_items(nullptr));
    EXPECT_EQ(11u, items.text_start);
    EXPECT_EQ(SVisualPosition(22), items.visual_extent);
    EXPECT_EQ(33u, items.folded_length);

    SAnnotationInfo presented;
    presented.kind = -1;
    presented.object = 1000;
    presented.index = 0;
    EXPECT_TRUE(presented.to_presented_items(nullptr));
    ASSERT_TRUE(presented.to_presented_items(&items));
    EXPECT_EQ(1000u, items.text_start);
    // An info carries no extent, so the conversion marks it with -1 in place of the 22 left from
    // before. Object becomes the text start and index the folded length.
    EXPECT_EQ(SVisualPosition(-1), items.visual_extent);
    EXPECT_EQ(0u, items.folded_length);
}

// Sets its flag when destroyed.
class WatchedCoordinate final : public PermanentVisualCoordinate
{
public:
    explicit WatchedCoordinate(bool& destroyed) : m_destroyed(destroyed) {}
    // Runs only if deletion through the base class reaches the derived destructor.
    ~WatchedCoordinate() override { m_destroyed = true; }
    uint64_t get_doc_position() const override { return 0; }
    int compare(const PermanentVisualCoordinate&) const override { return 0; }

private:
    // A reference to the test's own flag, which therefore has to outlive the object.
    bool& m_destroyed;
};

// Compared as signed numbers, all ones would be -1 and sort before 0, and the top bit alone would
// sort before 1. The last two cases rule that out. The results are exactly -1, 0 and 1.
TEST(VisualCoordinate, TrivialComparesUnsignedPositions)
{
    struct Case
    {
        uint64_t a;
        uint64_t b;
        int expected;
    } cases[] = {
        {5, 7, -1},
        {5, 5, 0},
        {7, 5, 1},
        {0, ~uint64_t(0), -1},
        {uint64_t(1) << 63, 1, 1},
    };
    for (const Case& c : cases)
    {
        const TrivialVisualCoordinate a(c.a);
        const TrivialVisualCoordinate b(c.b);
        EXPECT_EQ(c.expected, a.compare(b)) << c.a << " " << c.b;
        EXPECT_EQ(c.a, a.get_doc_position());
    }
}

TEST(VisualCoordinate, RegisteredInTheClassInformation)
{
    // The lookup goes by the registered string, so the namespaces are part of the name.
    const wxClassInfo* base = wxClassInfo::FindClass("Zub::Text::PermanentVisualCoordinate");
    const wxClassInfo* trivial = wxClassInfo::FindClass("Zub::Text::TrivialVisualCoordinate");
    ASSERT_NE(nullptr, base);
    ASSERT_NE(nullptr, trivial);
    EXPECT_TRUE(trivial->IsKindOf(base));
    EXPECT_FALSE(base->IsKindOf(trivial));
    const TrivialVisualCoordinate coordinate(3);
    EXPECT_TRUE(coordinate.IsKindOf(base));
    EXPECT_EQ(trivial, coordinate.GetClassInfo());
}

TEST(VisualCoordinate, LastHolderDestroysThroughTheVirtualDestructor)
{
    bool destroyed = false;
    {
        ZubSmartPtr<PermanentVisualCoordinate> first(new WatchedCoordinate(destroyed));
        // Handing a new object to the smart pointer leaves the count at 1, and a copy of the
        // pointer raises it to 2.
        EXPECT_EQ(1, first->get_ref_count());
        {
            ZubSmartPtr<PermanentVisualCoordinate> second = first;
            EXPECT_EQ(2, second->get_ref_count());
        }
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(1, first->get_ref_count());
    }
    EXPECT_TRUE(destroyed);
}
} // namespace
