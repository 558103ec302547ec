/*
 * Converts item positions of one file into coordinates of a shared side-by-side layout. set_up
 * prepares a pass: it fixes the order of the roles, sizes the arrays and takes the context that
 * later calls hand to the visual mapping. The single and pair lookups pack their arguments into
 * small arrays and go through map_positions, which joins the mapping's unit with a fraction and
 * holds the result at or above last_visual. Going back to earlier positions therefore needs a new
 * set_up.
 */
#include "Zub/zublib/dynamic/SidedPositionsMapper.h"

#include "Zub/zublib/core/ZubError.h"

#include <vector>

namespace Zub::Differentiation::DynamicText
{

void SidedPositionsMapper::set_up(unsigned file, Seq::FileToRoleMapping& roles,
                                  VisualMapping* visual)
{
    mapping = visual;
    mapping_context = visual ? visual->get_new_mapping_context() : VisualMapping::Context();
    last_visual = Zub::Text::SVisualPosition();

    const int own = roles.ftrm_get_file_role(file);
    if (own < 0)
        throw ZubError(1003, "in SidedPositionsMapper::set_up, the file has no role");
    std::vector<uint32_t> order{uint32_t(own)};
    std::vector<uint32_t> files{file};
    const int count = roles.ftrm_get_roles_count();
    for (int r = 0; r < count; ++r)
    {
        const int other = roles.ftrm_get_file_for_role(unsigned(r));
        if (r == own || other < 0 || unsigned(other) == file)
            continue;
        order.push_back(uint32_t(r));
        files.push_back(uint32_t(other));
    }
    const uint32_t n = uint32_t(order.size());
    // With three roles, role_order holds the roles at 0 to 2 and their files at 3 to 5, while
    // positions gets three blocks of three entries.
    if (!role_order.allocate(2 * n) || !positions.allocate(3 * n))
        throw ZubError(1024, "in SidedPositionsMapper::set_up");
    for (uint32_t i = 0; i < n; ++i)
    {
        role_order[i] = order[i];
        role_order[n + i] = files[i];
    }
}

Zub::Text::SVisualPosition SidedPositionsMapper::map_positions(const ULL* given,
                                                               uint32_t nb_positions,
                                                               const uint32_t* roles_given,
                                                               uint32_t nb_roles)
{
    // This path neither reads nor updates last_visual, so position 3 gives 3 << 16 = 196608
    // whatever was asked before.
    if (!mapping)
        return Zub::Text::SVisualPosition(int64_t(given[0] << 16));
    const uint32_t n = roles_count();
    if (nb_roles > n || nb_roles == 0)
        throw ZubError(1003, "in SidedPositionsMapper::map_positions, more roles than mapped");
    ULL* starts = positions.data();
    ULL* ends = starts + n;
    const Zub::SRange1<ULL> target = mapping->get_target_for_positions(
        given, nb_positions, starts, ends, roles_given, nb_roles, mapping_context);
    // A position far inside a long stretch keeps the largest fraction rather than wrapping
    // into the next unit.
    const ULL offset = given[0] - starts[0];
    const uint16_t fraction = offset < 0xFFFF ? uint16_t(offset) : uint16_t(0xFFFF);
    // Position 105 in a stretch that starts at 100, answered with unit 7, gives (7 << 16) | 5 =
    // 458757.
    const Zub::Text::SVisualPosition candidate(int64_t((target.start << 16) | fraction));
    if (Zub::Text::SVisualPosition::IncreasingOrder()(candidate, last_visual) > 0)
        last_visual = candidate;
    return last_visual;
}

Zub::Text::SVisualPosition SidedPositionsMapper::get_visual_coordinate(ULL position,
                                                                       uint32_t role_given)
{
    return map_positions(&position, 1, &role_given, 1);
}

Zub::Text::SVisualPosition SidedPositionsMapper::get_visual_coordinate_of_pair(ULL a, ULL b,
                                                                               uint32_t role_a,
                                                                               uint32_t role_b)
{
    const ULL pair[2] = {a, b};
    const uint32_t pair_roles[2] = {role_a, role_b};
    return map_positions(pair, 2, pair_roles, 2);
}

} // namespace Zub::Differentiation::DynamicText
