// ZPDiffTreeObject: one node of a comparison tree, an item on up to four sides;
// ZPDiffRequestContext: the context that restricts a request operation to one side.
#pragma once

#include "pallwick/common/src/trees/IZPObjectEvents.h"
#include "pallwick/common/src/trees/ZPAtomicCounted.h"
#include "pallwick/common/src/trees/ZPObject.h"
#include "pallwick/common/src/trees/ZPTreeObject.h"

#include <wx/object.h>

#include <cstdint>

class ZPDiffTreeFeeder;
class ZPIntermediateDiffRequest;

// The sides are numbered by role: 0 left, 1 right, 2 ancestor, 3 result.
constexpr int kDiffSideCount = 4;

// A node of the comparison tree: the side objects of one item (each watched with this
// object's IZPObjectEvents face as receiver and the side as user data) and the request that
// produced it. Registered as "ZPDiffTreeObject"; not creatable by name. Main thread.
class ZPDiffTreeObject : public ZPTreeObject, public wxObject, public IZPObjectEvents
{
public:
    ZPDiffTreeObject* as_diff_tree_object() noexcept override { return this; }
    // Either may be null; the four sides start empty.
    ZPDiffTreeObject(ZPDiffTreeFeeder* feeder, ZPIntermediateDiffRequest* parent_request);
    // The side pointers go from side 3 down to side 0, then the watchers hear 0.
    ~ZPDiffTreeObject() override;
    wxObject* as_wx_object() noexcept override { return this; }

    // Forwarded to `parent_request` when there is one.
    void set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                            ZPObject* context) override;
    bool is_structure_node() const override { return false; }

    // Side `side` now holds `object` (may be empty); every request the feeder recorded for
    // this object's children is invalidated for that side, even when the object is the same.
    // No event reaches this object's watchers: derived classes that must tell override this.
    virtual void set_side_object(int side, const ZPTreeObjectPtr& object);
    // The number of sides set (0 to 4).
    int count_sides() const;
    // Side `side` is set and no other.
    bool is_only_on_side(int side) const;
    // Comparison nodes have no local order: 1003 for any other object (or none), a bare
    // integer 1 for a comparison node.
    [[noreturn]] virtual int local_order(const ZPTreeObject* other) const;

    using IZPObjectEvents::object_property_changed;
    // A side object changed: class 8 invalidates that side of the recorded requests, class 1
    // is ignored, any other class reaches this object's watchers unchanged.
    void object_property_changed(ZubWatcherBase* watcher, EFOPropertyClass property_class) override;

    // The feeder that made the object (followed: reads null once it is gone).
    ZPDiffTreeFeeder* get_feeder() const { return m_feeder.get_watched_object(); }

    ZPTreeObjectPtr sides[kDiffSideCount];
    // The request whose association lists the object; cleared when that association goes.
    ZPIntermediateDiffRequest* parent_request;

private:
    ZubWatcher<ZPDiffTreeFeeder> m_feeder;

    wxDECLARE_ABSTRACT_CLASS(ZPDiffTreeObject);
};

// The context argument of request operations that names one side (`role` 0 to 3) or all
// of them (-1). Any other context, or none, means all sides. Registered as
// "ZPDiffRequestContext"; not creatable by name.
class ZPDiffRequestContext : public ZPAtomicCounted<ZPObject>, public wxObject,
                             public IZPObjectEvents
{
public:
    explicit ZPDiffRequestContext(std::int32_t role) : role(role) {}
    wxObject* as_wx_object() noexcept override { return this; }

    std::int32_t role;

    // The side a context names, or -1 for all sides.
    static std::int32_t side_of(const ZPObject* context);

private:
    wxDECLARE_ABSTRACT_CLASS(ZPDiffRequestContext);
};
