// The colour layers: stacking, parking and composition.
#include "Zub/zublib/layout/ColourLayer.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubFixedStartStorage.h"
#include "Zub/zublib/layout/SAnnotationStyle.h"

namespace Zub::Text
{

namespace
{
// Keeps the cells of stacked layers in one array and those of parked layers in another, and blends
// the stacked ones into a single colour. An index maps each known layer to its first cell and
// tells which array that offset belongs to. Colours set before a layer is pushed wait in a parked
// slot; the push moves them to the top of the stack, and the pop forgets them. The order arrays
// run in step with the cell arrays, one entry per layer, and all ones marks a parked slot that was
// vacated.
constexpr uint32_t free_slot = ~uint32_t(0);

void require(bool done)
{
    if (!done)
        throw ZubError(1024);
}
} // namespace

// The index grows with the layers, so that deep nesting keeps lookups short.
ColourLayer::ColourLayer() : m_index(SLayerIndex())
{
    m_index.set_growing(true);
}

void ColourLayer::set_settings(const SSettings& settings)
{
    m_settings = settings;
    // Cells are addressed as slot × cells per layer: a layer has at least one.
    if (m_settings.cells_per_layer == 0)
        m_settings.cells_per_layer = 1;
}

void ColourLayer::append_transparent(CombStorage<ZubColour>& cells)
{
    const uint32_t count = cells.nb_elem();
    require(cells.extends_to(count + m_settings.cells_per_layer));
    for (uint32_t k = 0; k < m_settings.cells_per_layer; ++k)
        cells[count + k] = transparent_black;
}

void ColourLayer::push_layer(int32_t layer)
{
    const uint32_t per_layer = m_settings.cells_per_layer;
    const uint32_t first = m_active_cells.nb_elem();
    // Room in both arrays is secured before the index entry and the parked slot are touched, so a
    // failure here raises 1024 with the layer as it was.
    require(m_active_cells.extends_to(first + per_layer));
    require(m_active_order.extends_to(m_active_order.nb_elem() + 1));
    SLayerIndex& entry = m_index[layer];
    if (entry.parked)
    {
        for (uint32_t k = 0; k < per_layer; ++k)
            m_active_cells[first + k] = std::as_const(m_parked_cells)[entry.first_cell + k];
        // The slot is only marked, not cut out, because the index entries of other parked layers
        // hold offsets that would shift. Trailing free slots are then trimmed: with A, B and C
        // parked, pushing B leaves three slots, and pushing C next frees the last two and leaves
        // A.
        m_parked_order[entry.first_cell / per_layer] = free_slot;
        while (m_parked_order.nb_elem() != 0 &&
               m_parked_order[m_parked_order.nb_elem() - 1] == free_slot)
        {
            m_parked_order.set_nb_elem(m_parked_order.nb_elem() - 1);
            m_parked_cells.set_nb_elem(m_parked_cells.nb_elem() - per_layer);
        }
    }
    else
    {
        append_transparent(m_active_cells);
    }
    entry.first_cell = first;
    entry.parked = false;
    m_active_order.push(uint32_t(layer));
}

void ColourLayer::pop_layer(int32_t layer)
{
    const uint32_t per_layer = m_settings.cells_per_layer;
    uint32_t position = m_active_order.nb_elem();
    // The search runs from the top, so pops in reverse order match at once. It ends one past the
    // match, or at 0 when the layer is not stacked.
    while (position != 0 && m_active_order[position - 1] != uint32_t(layer))
        --position;
    if (position == 0)
        return;
    --position;
    m_index.Remove(layer);
    m_active_cells.remove(position * per_layer, per_layer);
    m_active_order.remove(position, 1);
    // The layers above it moved down by one layer's cells.
    for (uint32_t above = position; above < m_active_order.nb_elem(); ++above)
    {
        const int32_t id = int32_t(m_active_order[above]);
        CZUBDictionaryCell<int32_t, SLayerIndex>* cell = m_index.FindCell(id, m_index.hash_of(id));
        if (cell && !cell->value.parked)
            cell->value.first_cell = above * per_layer;
    }
}

void ColourLayer::set_cell_colour(int32_t layer, int32_t cell, const ZubColour& colour)
{
    const uint32_t per_layer = m_settings.cells_per_layer;
    // The cast turns a negative cell into a huge number, so this one test rejects both ends.
    if (uint32_t(cell) >= per_layer)
        return;
    CZUBDictionaryCell<int32_t, SLayerIndex>* found = m_index.FindCell(layer, m_index.hash_of(layer));
    SLayerIndex* entry = found ? &found->value : nullptr;
    if (!entry)
    {
        if (!m_settings.auto_create)
            return;
        require(m_parked_order.extends_to(m_parked_order.nb_elem() + 1));
        const uint32_t first = m_parked_cells.nb_elem();
        append_transparent(m_parked_cells);
        // The index entry is made only once the cells exist, so running out of memory while
        // appending them leaves no entry without cells.
        entry = &m_index[layer];
        entry->first_cell = first;
        entry->parked = true;
        m_parked_order.push(uint32_t(layer));
    }
    CombStorage<ZubColour>& cells = entry->parked ? m_parked_cells : m_active_cells;
    cells[entry->first_cell + uint32_t(cell)] = colour;
}

ZubColour ColourLayer::compose() const
{
    const uint32_t count = m_active_cells.nb_elem();
    if (count == 0)
        return transparent_black;
    const uint32_t per_layer = m_settings.cells_per_layer;
    // With 6 active cells and 2 per layer, the top layer alone means stopping at cell 4.
    const uint32_t lowest = m_settings.top_layer_only && count >= per_layer ? count - per_layer : 0;
    ZubFixedStartStorage<uint32_t, 64, CombStorageS<uint32_t>> recorded;
    uint64_t coverage = 65025;
    for (uint32_t i = count; i-- > lowest;)
    {
        const uint8_t alpha = m_active_cells[i].alpha;
        if (alpha == 0)
            continue;
        require(recorded.push(i) >= 0);
        if (m_settings.topmost_cell_only)
            break;
        // Two cells of alpha 128 take the coverage from 65025 to 32385 and then to 16129. A cell
        // of alpha 255 takes it to 0, which ends the walk since nothing below could show.
        coverage = remaining_coverage(coverage, alpha);
        if (coverage == 0)
            break;
    }
    const uint32_t contributing = recorded.nb_elem();
    if (contributing == 0)
        return transparent_black;
    // Cells were recorded from the top down, so the last one is the lowest; blending starts there
    // and works back up to the first.
    ZubColour result = m_active_cells[std::as_const(recorded)[contributing - 1]];
    for (uint32_t k = contributing - 1; k-- > 0;)
    {
        const ZubColour& over = m_active_cells[std::as_const(recorded)[k]];
        result = ZubColour::blend(result, over, over.alpha);
    }
    return result;
}

void ColourLayer::clear()
{
    m_active_cells.empty();
    m_active_order.empty();
    // The index has to go along with the arrays, as its offsets point into them. The settings
    // stay.
    m_index.Empty();
    m_parked_order.empty();
    m_parked_cells.empty();
}

} // namespace Zub::Text
