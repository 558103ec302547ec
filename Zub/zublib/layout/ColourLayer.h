// Zub::Text::ColourLayer: the colours of nested annotations as a stack of layers of equal
// numbers of cells, composed into the one colour to paint. Layers are named by 32-bit
// identifiers chosen by the colorizer. A layer is active while it is on the stack and parked
// while it holds colours without being on it (auto create). Not thread-safe: the painting
// thread owns it.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/text/ZubColour.h"

#include <cstdint>

namespace Zub::Text
{

class ColourLayer
{
public:
    struct SSettings
    {
        // Not read by the colour layer.
        uint8_t flags = 0;
        // A colour for a layer without an index entry parks a new layer instead of being
        // ignored.
        bool auto_create = false;
        // Composition looks only at the cells of the topmost layer.
        bool top_layer_only = false;
        // Composition takes only the topmost non-transparent cell.
        bool topmost_cell_only = false;
        // At least 1.
        uint32_t cells_per_layer = 1;
    };

    // What is kept per known layer: where its cells start (in the active cells while it is
    // stacked, in the parked cells while it is parked).
    struct SLayerIndex
    {
        uint32_t first_cell = ~uint32_t(0);
        bool parked = false;
    };

    ColourLayer();
    ColourLayer(const ColourLayer&) = delete;
    ColourLayer& operator=(const ColourLayer&) = delete;

    // Replaces the settings; the layers already held keep their cells (call clear first when
    // the number of cells changes). A cell count of 0 is taken as 1.
    void set_settings(const SSettings& settings);
    const SSettings& get_settings() const { return m_settings; }

    // Puts the layer on top of the stack, with its parked colours or transparent cells.
    void push_layer(int32_t layer);
    // Takes the layer off the stack. Layers are popped in the reverse order of pushing; one
    // that is not on top is cut out, the layers above it moving down. An identifier that is
    // not stacked changes nothing.
    void pop_layer(int32_t layer);
    // Sets one cell of a stacked or parked layer; ignored for a cell not below cells per
    // layer, and for an unknown layer unless auto create parks it.
    void set_cell_colour(int32_t layer, int32_t cell, const ZubColour& colour);
    // The colour of the stack, each contributing cell blended over those below it with its own
    // alpha; transparent black (0) when nothing contributes.
    ZubColour compose() const;
    // Forgets every layer.
    void clear();

    // The coverage left above a cell of this alpha when c remained above it:
    // c × (65025 − alpha × 255) / 65025, from 65025 at the top of the stack.
    static uint64_t remaining_coverage(uint64_t c, uint8_t alpha)
    {
        return c * (65025 - uint64_t(alpha) * 255) / 65025;
    }

    // Sizes, for the checks of the stack's state.
    uint32_t stacked_layer_count() const { return m_active_order.nb_elem(); }
    uint32_t active_cell_count() const { return m_active_cells.nb_elem(); }
    uint32_t parked_slot_count() const { return m_parked_order.nb_elem(); }
    uint32_t known_layer_count() const { return uint32_t(m_index.Count()); }

private:
    // Appends cells_per_layer transparent cells; ZubError 1024 when memory runs out.
    void append_transparent(CombStorage<ZubColour>& cells);

    SSettings m_settings;
    // Cells of the stacked layers, bottom layer first.
    CombStorage<ZubColour> m_active_cells;
    // Identifiers of the stacked layers, bottom first.
    CombStorageS<uint32_t> m_active_order;
    CZUBDictionary<int32_t, SLayerIndex> m_index;
    // Per parked slot the identifier parked there, all ones for a free slot.
    CombStorageS<uint32_t> m_parked_order;
    // Cells of the parked layers, slot after slot.
    CombStorage<ZubColour> m_parked_cells;
};

} // namespace Zub::Text
