// Comparison nodes: their sides, the events of their side objects, and the side context.
#include "pallwick/common/src/trees/ZPDiffTreeObject.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"
#include "pallwick/common/src/trees/ZPIntermediateDiffRequest.h"

// Holds one item's objects for up to four sides and turns what happens to them into invalidations
// or events. The constructor gives each side pointer this node as receiver and the side number as
// user data, so object_property_changed can tell from the watcher alone which side spoke.
// Replacing a side object and an existence change both end in the feeder's invalidate_object_side.
// The feeder is reached through a link that may read null, and then nothing is invalidated.
wxIMPLEMENT_ABSTRACT_CLASS(ZPDiffTreeObject, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(ZPDiffRequestContext, wxObject);

ZPDiffTreeObject::ZPDiffTreeObject(ZPDiffTreeFeeder* feeder,
                                   ZPIntermediateDiffRequest* parent_request)
    : parent_request(parent_request)
{
    m_feeder.set_watched_object(feeder);
    for (int side = 0; side < kDiffSideCount; ++side)
    {
        sides[side].set_receiver(static_cast<IZPObjectEvents*>(this));
        sides[side].set_user_data(side);
    }
}

ZPDiffTreeObject::~ZPDiffTreeObject()
{
    for (int side = kDiffSideCount - 1; side >= 0; --side)
        sides[side].empty();
}

void ZPDiffTreeObject::set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                                          ZPObject* context)
{
    if (parent_request)
        parent_request->set_freshness_date(date, user_interface, context);
}

void ZPDiffTreeObject::set_side_object(int side, const ZPTreeObjectPtr& object)
{
    sides[side].set(object.pointer());
    // The side is stored first, so the feeder finds the new object in place when it is told.
    if (ZPDiffTreeFeeder* feeder = get_feeder())
        feeder->invalidate_object_side(this, side);
}

int ZPDiffTreeObject::count_sides() const
{
    int count = 0;
    for (const ZPTreeObjectPtr& side : sides)
        count += side ? 1 : 0;
    return count;
}

bool ZPDiffTreeObject::is_only_on_side(int side) const
{
    return sides[side] && count_sides() == 1;
}

int ZPDiffTreeObject::local_order(const ZPTreeObject* other) const
{
    if (!dynamic_cast<const ZPDiffTreeObject*>(other))
        throw ZubError(1003, "ZPDiffTreeObject::local_order called with heterogeneous other object");
    throw 1;
}

void ZPDiffTreeObject::object_property_changed(ZubWatcherBase* watcher,
                                               EFOPropertyClass property_class)
{
    // Without a watcher the side is -1, which the range test below refuses.
    const int side = watcher ? static_cast<int>(watcher->get_tag()) : -1;
    if (property_class == fopc_existence_changed)
    {
        ZPDiffTreeFeeder* feeder = get_feeder();
        if (feeder && side >= 0 && side < kDiffSideCount)
            feeder->invalidate_object_side(this, side);
        return;
    }
    if (property_class == fopc_filter_changed)
        return;
    // The event carries just the class; which side changed is not passed on.
    notify_watchers(ZPObjectPropertyChangedEvent(property_class));
}

std::int32_t ZPDiffRequestContext::side_of(const ZPObject* context)
{
    // A dynamic_cast of null yields null, so a missing context and a foreign one both end at -1.
    const auto* diff_context = dynamic_cast<const ZPDiffRequestContext*>(context);
    return diff_context ? diff_context->role : -1;
}
