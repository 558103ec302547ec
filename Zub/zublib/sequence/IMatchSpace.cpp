#include "Zub/zublib/sequence/IMatchSpace.h"

namespace Zub::Differentiation::Seq
{

IMatchSpace& IMatchSpace::set_changes_kind(int32_t kind)
{
    m_changes_kind = kind;
    return *this;
}

IMatchSpace& IMatchSpace::set_changes_diff_algo(int32_t algo)
{
    m_changes_diff_algo = algo;
    return *this;
}

IMatchSpace& IMatchSpace::set_changes_sub_diff_algo(int32_t algo)
{
    m_changes_sub_diff_algo = algo;
    return *this;
}

bool IMatchSpace::set_ignored_changes(bool ignored)
{
    const bool previous = m_ignored_changes;
    m_ignored_changes = ignored;
    return previous;
}

bool IMatchSpace::set_changes_need_details(bool need)
{
    const bool previous = m_changes_need_details;
    m_changes_need_details = need;
    return previous;
}

void IMatchSpace::reset()
{
    set_changes_kind(0);
    set_changes_diff_algo(0);
    set_changes_sub_diff_algo(0);
    set_ignored_changes(false);
    set_changes_need_details(false);
}

SPoint2<unsigned long long>
IMatchSpace::get_weighted_coordinates(const SPoint2<unsigned long long>& p,
                                      const SPoint2<unsigned long long>* origin) const
{
    if (!origin)
        return p;
    return SPoint2<unsigned long long>(p[0] - (*origin)[0], p[1] - (*origin)[1]);
}

void IMatchSpace::make_change(const SRange2<unsigned long long>& range, SChange& out, bool ignored,
                              bool closed) const
{
    out.start = range.start;
    out.end = range.end;
    out.set_diff_algo(unsigned(closed ? m_changes_sub_diff_algo : m_changes_diff_algo) & 0xFFFFu);
    out.set_ignored(ignored || m_ignored_changes);
    out.set_needs_details(m_changes_need_details && range.start[0] < range.end[0] &&
                          range.start[1] < range.end[1]);
    out.set_kind(unsigned(m_changes_kind) & 0x7Fu);
}

} // namespace Zub::Differentiation::Seq
