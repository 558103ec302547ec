// Zub::Text::NoAnnotationProvider: the annotation provider of a text shown as it is, one item
// per visual row: no folding, no placing, no annotations. Views hold one as their default
// until a real provider is set.
#pragma once

#include "Zub/zublib/layout/AnnotationProvider.h"
#include "Zub/zublib/layout/DataProvider.h"

#include <cstdint>

namespace Zub::Text
{

// Row r shows item r of the data provider. Neither the data provider nor the items properties
// are owned. The provider registers itself with its data provider while it has listeners and
// passes the data provider's splices on to them, so its listeners unregister before it is
// destroyed. Without a data provider the visual length is 0. Views' thread only.
class NoAnnotationProvider : public AnnotationProvider, public DataProvider::DataEvents
{
public:
    NoAnnotationProvider() = default;

    // Moves the provider's own registration, when it has listeners, to the new data provider.
    void set_data_provider(DataProvider* data_provider);
    void set_items_properties(const LinesProperties* properties) { m_items_properties = properties; }

    const LinesProperties* get_items_properties() const override { return m_items_properties; }
    DataProvider* get_data_provider() const override { return m_data_provider; }
    // The first listener registers this provider with its data provider.
    void register_events(DataProvider::DataEvents* listener) override;
    // Removes the first registration of the listener (nothing when it has none); the last
    // one unregisters this provider from its data provider.
    void unregister_events(DataProvider::DataEvents* listener) override;
    // One run from the start row up to the end row (lowered to the visual length; no run
    // extent below 0), folded length 0; generation 0.
    void get_presented_items(const SPresentedItemsRequest& request,
                             ICollectionPush<SPresentedItems>& push,
                             uint32_t* generation) override;
    // A trivial coordinate at the position; never in a fold.
    ZubSmartPtr<PermanentVisualCoordinate>
    get_permanent_visual_pos_from_doc(uint64_t text_position, ZubTriState kind,
                                      bool stretch_start, bool* in_fold) override;
    // The point's first coordinate (side 0); ZubError 1003 for a point without sides.
    ZubSmartPtr<PermanentVisualCoordinate>
    get_permanent_visual_pos_from_doc(const SPointDyn<unsigned long long>& point) override;
    // A trivial coordinate at the visual position's row; never in a fold.
    ZubSmartPtr<PermanentVisualCoordinate>
    get_permanent_visual_pos_from_visual(SVisualPosition visual, bool stretch_start,
                                         bool* in_fold) override;
    // The coordinate's row, fraction 0; ZubError 1003 for a null coordinate.
    SVisualPosition
    get_visual_position(const ZubSmartPtr<PermanentVisualCoordinate>& coordinate) const override;
    uint64_t get_visual_length() const override;
    bool is_rendered() const override { return true; }

    // Passes the data provider's splice on to every listener.
    void spliced(uint64_t position, uint64_t removed, uint64_t inserted) override;

private:
    DataProvider* m_data_provider = nullptr;
    const LinesProperties* m_items_properties = nullptr;
    DataEventsListeners m_listeners;
};

} // namespace Zub::Text
