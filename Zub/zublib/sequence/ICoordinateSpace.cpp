#include "Zub/zublib/sequence/ICoordinateSpace.h"

namespace Zub::Differentiation::Seq
{

void ICoordinateSpace::set_base_coordinate_space(const ZubSmartPtr<ICoordinateSpace>& base)
{
    m_base = base;
}

ZubSmartPtr<ICoordinateSpace> ICoordinateSpace::get_base_coordinate_space() const
{
    return m_base;
}

void ICoordinateSpace::set_positions_with_required_exact_mapping(const Positions&) {}

} // namespace Zub::Differentiation::Seq
