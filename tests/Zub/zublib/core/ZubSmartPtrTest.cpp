// The reference-count protocol, ZubSmartPtr, ZubSmartValue and ZubWeakCount.
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Records its own destruction in a flag owned by the test.
struct Tracked : ZubRefCounted
{
    explicit Tracked(bool* destroyed_flag = nullptr, std::string v = {})
        : destroyed(destroyed_flag), value(std::move(v))
    {
    }
    // The body runs before the members are destroyed, so the flag is already true when child lets
    // go of its own object.
    ~Tracked() override
    {
        // The flag pointer defaults to null, so an object can be made without anyone watching its
        // end.
        if (destroyed)
            *destroyed = true;
    }
    bool* destroyed;
    std::string value;
    // Lets one tracked object own another, so destroying the parent also releases the child.
    ZubSmartPtr<Tracked> child;
};

struct DerivedTracked : Tracked
{
    using Tracked::Tracked;
};

// Carries two counts instead of one. The destructor writes through the flag without a null check,
// so a valid flag must be passed.
struct TwoCounts : ZubDualRefCounted
{
    explicit TwoCounts(bool* destroyed_flag) : destroyed(destroyed_flag) {}
    ~TwoCounts() override { *destroyed = true; }
    bool* destroyed;
};

struct Value : ZubRefCounted
{
    int number = 0;
};

} // namespace

TEST(ZubSmartPtrTest, CountsFollowHolders)
{
    bool destroyed = false;
    auto* object = new Tracked(&destroyed);
    // A new object starts at 0, not 1: creating it is not a hold, and the first smart pointer
    // brings the count to 1.
    EXPECT_EQ(object->get_ref_count(), 0);
    {
        ZubSmartPtr<Tracked> a(object);
        EXPECT_EQ(object->get_ref_count(), 1);
        ZubSmartPtr<Tracked> b(a);
        EXPECT_EQ(object->get_ref_count(), 2);
        ZubSmartPtr<Tracked> c = ZubSmartPtr<Tracked>::ptr(object);
        EXPECT_EQ(object->get_ref_count(), 3);
        // A move hands the hold over instead of adding one, so the count stays at 3 and the source
        // becomes null.
        ZubSmartPtr<Tracked> d(std::move(c));
        EXPECT_EQ(object->get_ref_count(), 3);
        EXPECT_EQ(c.pointer(), nullptr);
        EXPECT_EQ(&*d, object);
        EXPECT_EQ(d.pointer(), object);
        d.empty();
        EXPECT_EQ(object->get_ref_count(), 2);
        d.empty(); // null: nothing
    }
    // Only a and b still held the object at the closing brace, so their destructors took the count
    // from 2 to 0 and deleted it.
    EXPECT_TRUE(destroyed);

    ZubSmartPtr<Tracked> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.pointer(), nullptr);
}

TEST(ZubSmartPtrTest, SetOfTheHeldObjectAndSelfAssignment)
{
    bool destroyed = false;
    ZubSmartPtr<Tracked> p(new Tracked(&destroyed));
    Tracked* object = p.pointer();
    // The object has a single hold here. Giving that up before taking the new one would reach 0
    // and delete the object that is being set.
    p.set(object);
    EXPECT_EQ(object->get_ref_count(), 1);
    p = p;
    p = object;
    EXPECT_EQ(object->get_ref_count(), 1);
    EXPECT_FALSE(destroyed);
    p.set(nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(p.pointer(), nullptr);
}

TEST(ZubSmartPtrTest, SetCountsTheNewObjectBeforeReleasingTheOld)
{
    // The old object owns the new one: releasing it first would destroy the
    // new object on the way.
    bool parent_gone = false, child_gone = false;
    ZubSmartPtr<Tracked> p(new Tracked(&parent_gone));
    p->child = new Tracked(&child_gone, "child");
    // The argument is a raw pointer and adds no hold. The child goes from 1 to 2 when p takes it,
    // then back to 1 when the dying parent drops its child member.
    p.set(p->child.pointer());
    EXPECT_TRUE(parent_gone);
    EXPECT_FALSE(child_gone);
    EXPECT_EQ(p->value, "child");
    EXPECT_EQ(p->get_ref_count(), 1);
}

TEST(ZubSmartPtrTest, ConversionsBetweenPointerKinds)
{
    bool destroyed = false;
    ZubSmartPtr<DerivedTracked> derived(new DerivedTracked(&destroyed));
    ZubSmartPtr<Tracked> base(derived);
    EXPECT_EQ(base->get_ref_count(), 2);
    ZubSmartPtr<Tracked, 1> weak(base);
    EXPECT_EQ(weak.pointer(), base.pointer());
}

TEST(ZubSmartPtrTest, TwoCountObjectLivesWhileACountOneHolderRemains)
{
    struct Case
    {
        bool users_leave_first;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases)
    {
        bool destroyed = false;
        auto* object = new TwoCounts(&destroyed);
        // Both holders live on the heap so that each case can choose which one goes first.
        auto* user = new ZubSmartPtr<TwoCounts, 0>(object);
        auto* keeper = new ZubSmartPtr<TwoCounts, 1>(*user);
        EXPECT_EQ(object->get_ref_count(0), 1);
        EXPECT_EQ(object->get_ref_count(1), 2); // the users' reference and the keeper
        if (c.users_leave_first)
        {
            delete user;
            EXPECT_FALSE(destroyed);
            // The last user takes count 0 to 0 and also gives back the reference that the users
            // share on count 1, which drops from 2 to 1.
            EXPECT_EQ(object->get_ref_count(0), 0);
            EXPECT_EQ(object->get_ref_count(1), 1);
            delete keeper;
        }
        else
        {
            delete keeper;
            EXPECT_FALSE(destroyed);
            // What remains on count 1 is the users' shared reference, so the object outlives its
            // keeper until the last user goes.
            EXPECT_EQ(object->get_ref_count(1), 1);
            delete user;
        }
        EXPECT_TRUE(destroyed);
    }
}

TEST(ZubSmartPtrTest, CountsAreExactUnderConcurrentCopies)
{
    bool destroyed = false;
    ZubSmartPtr<Tracked> shared(new Tracked(&destroyed));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&shared]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    // Each pass takes two extra holds and drops both at its end. Over 8 threads of
                    // 20000 passes, one lost update would leave a final count other than 1 or
                    // destroy the object early.
                    ZubSmartPtr<Tracked> copy(shared);
                    ZubSmartPtr<Tracked> other;
                    other = copy;
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared->get_ref_count(), 1);
    shared.empty();
    EXPECT_TRUE(destroyed);
}

TEST(ZubSmartPtrTest, RefCountedCopiesDoNotCopyTheCount)
{
    // This object lives on the stack and is never given to a smart pointer, which would try to
    // delete it when the count returned to 0.
    Value a;
    ZubSmartPtr<Value> held(new Value);
    held->number = 5;
    // Assignment copies number but leaves each side's count alone, since the count describes the
    // holders of one particular object.
    a = *held;
    EXPECT_EQ(a.get_ref_count(), 0);
    Value b(*held);
    EXPECT_EQ(b.get_ref_count(), 0);
    EXPECT_EQ(b.number, 5);
    EXPECT_EQ(held->get_ref_count(), 1);
}

TEST(ZubSmartPtrTest, SmartValueOwnsItsOwnValue)
{
    ZubSmartValue<Value> a;
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get_ref_count(), 1);
    a->number = 3;
    // Unlike ZubSmartPtr, copying a ZubSmartValue makes a second object with its own count of 1,
    // so later writes to one don't show in the other.
    ZubSmartValue<Value> b(a);
    EXPECT_NE(b.pointer(), a.pointer());
    EXPECT_EQ(b->number, 3);
    EXPECT_EQ(b->get_ref_count(), 1);
    b->number = 4;
    EXPECT_EQ(a->number, 3);
    ZubSmartValue<Value> c;
    c = b;
    EXPECT_NE(c.pointer(), b.pointer());
    EXPECT_EQ(c->number, 4);
}

TEST(ZubSmartPtrTest, WeakCountAnchor)
{
    ZubSmartValue<ZubWeakCount> anchor;
    EXPECT_EQ(anchor->ref_count.load(), 1);
    EXPECT_EQ(anchor->counter.load(), 0);
    anchor->counter = 7;
    {
        // A plain ZubSmartPtr built from the anchor shares the same record, hence the count of 2
        // while it lives.
        ZubSmartPtr<ZubWeakCount> other(anchor);
        EXPECT_EQ(anchor->get_ref_count(), 2);
    }
    EXPECT_EQ(anchor->get_ref_count(), 1);

    // A copy is a fresh record, never the source's counters.
    ZubSmartValue<ZubWeakCount> copy(anchor);
    EXPECT_NE(copy.pointer(), anchor.pointer());
    EXPECT_EQ(copy->get_ref_count(), 1);
    EXPECT_EQ(copy->counter.load(), 0);
    EXPECT_EQ(anchor->counter.load(), 7);
}
