// What a view of the text model asks of a rendered text: Zub::Text::PlacementProvider (which
// items go on which visual rows, and permanent coordinates), Zub::Text::AnnotationProvider
// (the limits of its annotations, with the listener AnnotationsEvents) and
// AnnotationProvider::Colorizer (how each annotation looks, implemented by the document).
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubTriState.h"
#include "Zub/zublib/layout/ColourLayer.h"
#include "Zub/zublib/layout/DataProvider.h"
#include "Zub/zublib/layout/PermanentVisualCoordinate.h"
#include "Zub/zublib/layout/SAnnotationLimit.h"
#include "Zub/zublib/layout/SAnnotationStyle.h"
#include "Zub/zublib/layout/SVisualPosition.h"
#include "Zub/zublib/sequence/SPointDyn.h"

#include <cstdint>

namespace Zub::Text
{

// Defined by the texts placer and the compared layout; opaque to the views.
class PlacementCoordinator;
struct LinesProperties;

// Rows wanted by a view: [start_row, end_row) of the visual space, and a third bound the
// providers keep with the request (the row up to which the view may redraw).
struct SPresentedItemsRequest
{
    uint64_t start_row = 0;
    uint64_t end_row = 0;
    uint64_t bound = 0;
};

// Units: rows are whole visual rows (unsigned 64-bit), text positions items of the provider's
// data; visual positions are fixed point (SVisualPosition). Coordinates are new objects held
// by the caller. Views' thread only.
class PlacementProvider
{
public:
    PlacementProvider() = default;
    PlacementProvider(const PlacementProvider&) = delete;
    PlacementProvider& operator=(const PlacementProvider&) = delete;
    virtual ~PlacementProvider() = default;

    // The placer coordinating several sides; base: none.
    virtual PlacementCoordinator* get_placement_coordinator() const { return nullptr; }
    // The rendered text's lines properties, for the view's item layout (null: identity).
    virtual const LinesProperties* get_items_properties() const = 0;
    virtual DataProvider* get_data_provider() const = 0;
    // Base: nothing.
    virtual void register_events(DataProvider::DataEvents* listener) { (void)listener; }
    virtual void unregister_events(DataProvider::DataEvents* listener) { (void)listener; }
    // Pushes the runs of presented items of the request's rows, in visual order, and sets
    // `*generation` (when not null) to the provider's change counter: a caller that saw
    // another value rebuilds what it derived from earlier runs.
    virtual void get_presented_items(const SPresentedItemsRequest& request,
                                     ICollectionPush<SPresentedItems>& push,
                                     uint32_t* generation) = 0;
    // The coordinate of a text position. Where the position lies in a stretch standing for
    // several positions (a fold), `stretch_start` asks for the stretch's start, else its end;
    // `*in_fold` (when not null) tells whether it lies strictly inside such a stretch.
    virtual ZubSmartPtr<PermanentVisualCoordinate>
    get_permanent_visual_pos_from_doc(uint64_t text_position, ZubTriState kind,
                                      bool stretch_start, bool* in_fold) = 0;
    // The same from one text position per side.
    virtual ZubSmartPtr<PermanentVisualCoordinate>
    get_permanent_visual_pos_from_doc(const SPointDyn<unsigned long long>& point) = 0;
    // The coordinate of a visual position; `stretch_start` and `in_fold` as above.
    virtual ZubSmartPtr<PermanentVisualCoordinate>
    get_permanent_visual_pos_from_visual(SVisualPosition visual, bool stretch_start,
                                         bool* in_fold) = 0;
    // Where a coordinate stands now.
    virtual SVisualPosition
    get_visual_position(const ZubSmartPtr<PermanentVisualCoordinate>& coordinate) const = 0;
    // Number of visual rows.
    virtual uint64_t get_visual_length() const = 0;
    // Whether the provider can present now.
    virtual bool is_rendered() const = 0;
};

class AnnotationProvider : public PlacementProvider
{
public:
    class AnnotationsEvents
    {
    public:
        // The annotations of `row_count` rows from `start_row` changed: the regular ones, or
        // the volatile ones (a selection, a highlight) when `volatile_limits`.
        virtual void annotations_changed(uint64_t start_row, uint64_t row_count,
                                         bool volatile_limits) = 0;

    protected:
        AnnotationsEvents() = default;
        AnnotationsEvents(const AnnotationsEvents&) = default;
        AnnotationsEvents& operator=(const AnnotationsEvents&) = default;
        ~AnnotationsEvents() = default;
    };

    // Fills the look of annotations for the presenter; the document implements it.
    class Colorizer
    {
    public:
        // Fills `style` (handed over default-constructed) for the annotation at `limit`.
        virtual void get_presentation(const SAnnotationLimit& limit,
                                      SAnnotationStyle& style) const = 0;
        // Settings of the presenter's background and line-end layers. Base: the default
        // settings (no flag, one cell per layer).
        virtual ColourLayer::SSettings get_background_colour_layer_settings() const
        {
            return ColourLayer::SSettings();
        }

    protected:
        Colorizer() = default;
        Colorizer(const Colorizer&) = default;
        Colorizer& operator=(const Colorizer&) = default;
        ~Colorizer() = default;
    };

    // Base: nothing.
    virtual void register_annotations_events(AnnotationsEvents* listener) { (void)listener; }
    virtual void unregister_annotations_events(AnnotationsEvents* listener) { (void)listener; }
    // Pushes the annotation limits in increasing `at`: the regular ones, or the volatile
    // ones when `volatile_limits`. Base: none.
    virtual void get_annotations(bool volatile_limits, ICollectionPush<SAnnotationLimit>& push)
    {
        (void)volatile_limits;
        (void)push;
    }
};

} // namespace Zub::Text
