// Doubles for the rendering sources' tests: a file-to-role table, a visual mapping that
// records what it is asked and answers units of fixed size, and the sources made concrete
// (their own producers are not under test here).
#pragma once

#include "Zub/zublib/dynamic/RenderingSources.h"

#include <vector>

namespace render_test
{
using ULL = unsigned long long;
using namespace Zub::Differentiation::DynamicText;
namespace seq = Zub::Differentiation::Seq;

// file i plays role_of[i]; roles without file answer -1.
class TableRoles final : public seq::FileToRoleMapping
{
public:
    explicit TableRoles(std::vector<int> roles) : role_of(std::move(roles)) {}
    // Files 0 .. n - 1 in roles 0 .. n - 1.
    static TableRoles identity(int n)
    {
        std::vector<int> r;
        for (int i = 0; i < n; ++i)
            r.push_back(i);
        return TableRoles(r);
    }

    int ftrm_get_file_role(unsigned file) override
    {
        return file < role_of.size() ? role_of[file] : -1;
    }
    int ftrm_get_file_for_role(unsigned role) override
    {
        for (size_t f = 0; f < role_of.size(); ++f)
            if (role_of[f] == int(role))
                return int(f);
        return -1;
    }
    int ftrm_get_roles_count() override { return int(role_of.size()); }

    std::vector<int> role_of;
};

// Visual unit u holds positions [u * unit, (u + 1) * unit) of every side; the answer is the
// unit of the first position. Records each call's positions and sides.
class UnitsMapping final : public SidedPositionsMapper::VisualMapping
{
public:
    struct Call
    {
        std::vector<ULL> positions;
        std::vector<uint32_t> sides;
        const Zub::AlgorithmSpecificInfo* context = nullptr;
    };

    using Ctx = SidedPositionsMapper::VisualMapping::Context;
    struct Hint final : Zub::AlgorithmSpecificInfoRefCount<Zub::AlgorithmSpecificInfo>
    {
        ZubSmartPtr<Zub::AlgorithmSpecificInfo, 0> asi_clone() const override
        {
            return ZubSmartPtr<Zub::AlgorithmSpecificInfo, 0>(new Hint());
        }
    };

    explicit UnitsMapping(ULL unit_size) : unit(unit_size) {}

    Ctx get_new_mapping_context() const override
    {
        ++contexts;
        return Ctx(new Hint());
    }
    Zub::SRange1<ULL> get_target_for_positions(const ULL* positions, uint32_t nb_positions,
                                               ULL* starts, ULL* ends, const uint32_t* sides,
                                               uint32_t nb_sides, const Ctx& context) override
    {
        Call call;
        call.positions.assign(positions, positions + nb_positions);
        call.sides.assign(sides, sides + nb_sides);
        call.context = context.pointer();
        calls.push_back(call);
        const ULL u = positions[0] / unit;
        for (uint32_t k = 0; k < nb_sides; ++k)
            starts[k] = ends[k] = 0;
        starts[0] = u * unit;
        ends[0] = (u + 1) * unit;
        return Zub::SRange1<ULL>(u, u + 1);
    }
    ULL get_source_for_position(ULL, uint32_t, Zub::SRange1<ULL>&, ULL&, ULL&,
                                const Ctx&) override
    {
        return 0;
    }

    ULL unit;
    mutable int contexts = 0;
    std::vector<Call> calls;

};

// The sources with a producer that yields nothing, so that their stacks can be driven.
struct ZonesProbe final : ZonesOfInterestRenderingSource
{
    bool get_next_event(RenderingLimit&) override { return false; }
};
struct DiffProbe final : DiffCoupleRenderingSource
{
    bool get_next_event(RenderingLimit&) override { return false; }
};

// Every event of a source, in order.
inline std::vector<RenderingLimit> drain(RenderingSource& source)
{
    std::vector<RenderingLimit> out;
    RenderingLimit limit;
    while (source.get_next_event(limit))
        out.push_back(limit);
    return out;
}

} // namespace render_test
