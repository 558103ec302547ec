// Zub::Differentiation::DynamicText::SidedPositionsMapper: turns positions of one file's
// objects into visual coordinates of the layout that shows every file side by side. It keeps
// the roles as seen from its file (the file's own role first, then the roles of the other
// files in role order) and hands the positions of those roles to the layout's visual
// mapping; without a mapping a position is its own visual unit.
//
// Units: positions are unsigned 64-bit item indices; visual coordinates are
// Zub::Text::SVisualPosition (signed 64-bit, 16 fraction bits). Answers never decrease for
// one mapper: it serves one pass in increasing positions and is set up again for the next.
// Ownership: the visual mapping and the role mapping are borrowed; the mapping context is
// held. Threads: the layout's thread only.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/layout/MultiSideToSinglePositionalMapping.h"
#include "Zub/zublib/layout/SVisualPosition.h"
#include "Zub/zublib/sequence/Associator.h"

#include <cstdint>

namespace Zub::Differentiation::DynamicText
{

class SidedPositionsMapper
{
public:
    using ULL = unsigned long long;
    using VisualMapping = Zub::MultiSideToSinglePositionalMapping<ULL>;

    SidedPositionsMapper() = default;
    SidedPositionsMapper(const SidedPositionsMapper&) = delete;
    SidedPositionsMapper& operator=(const SidedPositionsMapper&) = delete;

    // For `file`: the role order from `roles` (roles whose file is negative or `file` itself,
    // other than the file's own role, are left out), a context from `mapping` when there is
    // one, and `last_visual` back to 0. 1003 when the file has no role; 1024 on exhausted
    // memory.
    void set_up(unsigned file, Seq::FileToRoleMapping& roles, VisualMapping* mapping);

    // The visual coordinate of positions[k] in role roles[k], k below nb_roles (at most
    // roles_count(); 1003 beyond). Without a mapping: positions[0] << 16. With one: the unit
    // the mapping answers, with the first position's distance from the start of its stretch
    // as fraction (0xFFFF at most), and never below an earlier answer.
    Zub::Text::SVisualPosition map_positions(const ULL* positions, uint32_t nb_positions,
                                             const uint32_t* roles, uint32_t nb_roles);
    Zub::Text::SVisualPosition get_visual_coordinate(ULL position, uint32_t role);
    Zub::Text::SVisualPosition get_visual_coordinate_of_pair(ULL a, ULL b, uint32_t role_a,
                                                             uint32_t role_b);

    // The roles in the mapper's order (own role first) and the file playing each.
    uint32_t roles_count() const { return role_order.nb_elem() / 2; }
    uint32_t role(uint32_t i) const { return role_order[i]; }
    uint32_t file_of(uint32_t i) const { return role_order[roles_count() + i]; }
    const uint32_t* roles() const { return role_order.data(); }
    // roles_count() entries the caller may fill before map_positions (the third block).
    ULL* scratch() { return positions.data() + 2 * roles_count(); }
    bool has_mapping() const { return mapping != nullptr; }
    Zub::Text::SVisualPosition last() const { return last_visual; }

private:
    // Roles in order, then the file of each.
    FixedStorage<uint32_t> role_order;
    // Two views the mapping fills (stretch starts, then ends), then the scratch block.
    FixedStorage<ULL> positions;
    VisualMapping* mapping = nullptr;
    VisualMapping::Context mapping_context;
    Zub::Text::SVisualPosition last_visual;
};

} // namespace Zub::Differentiation::DynamicText
