/*
 * Turns the settings of a comparison into one alignment and keeps it until something clears it.
 * The setters for the provider, the range flag and the line properties detach a shared state
 * through writable(), then clear the mapping and tell the listeners. Alignment queries go through
 * get_state(), which runs State::compute() when needed: couples from the orderer, associations
 * from the provider, conversion to displayed lines, then the build. A mapping without sides stands
 * for "not computed". File and role lookups and the best order work without computing.
 */
#include "Zub/zublib/sequence/Associator.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/CommonItemsArray.h"
#include "Zub/zublib/sequence/DisplayedLinesConversion.h"

#include <string>

namespace Zub::Differentiation::Seq
{

using ULL = Associator::ULL;

void SeqDiffEvents::sde_new_differences(const SCouple&, const SRange2<ULL>&) {}

void Associator::AssociationsRangeLimiter::set_guiding_position(int, const SPoint2<ULL>&) {}

Associator::State::State() : m_alignment(*this) {}

// m_alignment is built anew around this object instead of copied, since it takes the state itself
// as its IAlignmentRoles; its mapping is carried over in the body. The best-order cache and the
// identity lists start empty and are refilled on demand.
Associator::State::State(const State& other)
    : IAlignmentRoles(other), m_provider(other.m_provider), m_orderer(other.m_orderer),
      m_range_flag(other.m_range_flag), m_associated(other.m_associated),
      m_guiding_file(other.m_guiding_file), m_guiding_positions(other.m_guiding_positions),
      m_alignment(*this), m_listeners(other.m_listeners)
{
    bool copied = m_files.copy(other.m_files) && m_line_values.copy(other.m_line_values) &&
                  m_lines.copy(other.m_lines);
    // The line entries point into this copy's values.
    for (uint32_t r = 0; copied && r < m_lines.nb_elem(); ++r)
        if (m_lines[r])
            m_lines[r] = &m_line_values[r];
    const CompensatedItemsArray& from = other.m_alignment.mapping();
    CompensatedItemsArray& to = m_alignment.mapping();
    // A source without sides has no computed mapping, and the copy then stays uncomputed too.
    if (copied && from.side_count() != 0)
    {
        copied = to.set_side_count(from.side_count());
        for (uint32_t s = 0; copied && s < from.side_count(); ++s)
            copied = to.mappings(s).copy(from.mappings(s));
        to.set_compensated_range(from.compensated_range().start, from.compensated_range().end);
    }
    if (!copied)
        throw ZubError(1024);
}

int Associator::State::role_of(unsigned file) const
{
    // The first match wins, so a file listed twice answers with its lower index.
    for (uint32_t r = 0; r < file_count(); ++r)
        if (m_files[r] == file)
            return int(r);
    throw ZubError(1003, "get_file_role: unexpected file nuber " + std::to_string(file) +
                             ", not used by Associator");
}

uint32_t Associator::State::alignment_role_of(unsigned file)
{
    return uint32_t(role_of(file));
}

uint32_t Associator::State::alignment_best_order(unsigned file, const unsigned*& files)
{
    const FixedStorage<unsigned>& order = best_order(file);
    files = order.data();
    return order.nb_elem();
}

const PositionalMapping<ULL>* Associator::State::displayed_lines(uint32_t role) const
{
    if (role < m_lines.nb_elem() && m_lines[role] && m_lines[role]->mapping)
        return m_lines[role]->mapping;
    return nullptr;
}

// A role with its own mapping answers with that. For another role a single association covers the
// text from 0 to its length on both sides, so callers can treat both kinds alike; without a
// provider the length is 0.
const PositionalMapping<ULL>& Associator::State::alignment_displayed_lines(uint32_t role)
{
    if (const PositionalMapping<ULL>* mapping = displayed_lines(role))
        return *mapping;
    if (m_identity.size() <= role)
        m_identity.resize(role + 1);
    ULL length = 0;
    if (m_provider && role < file_count())
        length = m_provider->ap_get_file_length(m_files[role]);
    ZubSmartPtr<TAssociationListT<ULL>> identity(new TAssociationListT<ULL>());
    if (identity->push(SRange2<ULL>(0, 0, length, length)) < 0)
        throw ZubError(1024);
    identity->set_applicability_range(SRange2<ULL>(0, 0, length, length));
    // The member keeps the list alive behind the returned reference until the next call for this
    // role replaces it. Growing the vector moves just the pointers, so a reference got for another
    // role stays valid.
    m_identity[role] = identity;
    return *identity;
}

const FixedStorage<unsigned>& Associator::State::best_order(unsigned file)
{
    if (file_count() == 0)
        throw ZubError(1003, "files best order is empty");
    if (m_best_order_file == int(file))
        return m_best_order;
    // Marks the cache as empty while it is rebuilt, so that a throw below cannot leave a
    // half-filled order that passes for a finished one.
    m_best_order_file = -1;
    std::vector<int> files(m_files.data(), m_files.data() + file_count());
    if (m_orderer)
        m_orderer->get_couples_order(int(file), files.data(), int(files.size()), m_best_couples);
    else
        m_best_couples.allocate(0);
    // The start file comes first and each file enters once, at its first appearance: from file 5,
    // the couples (5,7) and (7,2) give 5, 7, 2. Without an orderer the order is the start file
    // alone.
    std::vector<unsigned> order{file};
    auto add = [&](unsigned f) {
        for (unsigned known : order)
            if (known == f)
                return;
        order.push_back(f);
    };
    for (uint32_t k = 0; k < m_best_couples.nb_elem(); ++k)
    {
        add(m_best_couples[k].first);
        add(m_best_couples[k].second);
    }
    if (!m_best_order.allocate(uint32_t(order.size())))
        throw ZubError(1024);
    for (uint32_t k = 0; k < order.size(); ++k)
        m_best_order[k] = order[k];
    m_best_order_file = int(file);
    return m_best_order;
}

void Associator::State::clear(Associator& owner)
{
    // With nothing computed the listeners hear nothing, so several settings changed in a row cause
    // one notice.
    if (!is_computed())
        return;
    // Cleared before the listeners run, so they already find the state uncomputed.
    m_alignment.mapping().clear();
    m_alignment.invalidate_leading_extent();
    for (AssociatorEvents* listener : m_listeners)
        listener->ae_invalidated(owner);
}

void Associator::State::compute()
{
    const uint32_t files = file_count();
    if (files == 0 || !m_provider)
        throw ZubError(1007, "Associator: no files or no associations provider");
    FixedAssociationsRangeLimiter limiter(m_lines, m_lines.nb_elem() ? m_lines[0] : nullptr,
                                          m_range_flag);
    FixedStorage<SCouple> couples;
    std::vector<int> list(m_files.data(), m_files.data() + files);
    if (m_orderer)
        m_orderer->get_couples_order(int(m_guiding_file), list.data(), int(files), couples);
    const uint32_t nb_couples = couples.nb_elem();
    FixedStorage<ListPtr> lists, second;
    // Asked even when there are no couples, so the provider can still fill m_associated, which
    // sde_new_differences tests against.
    m_provider->ap_compute_associations(m_guiding_file, m_files.data(), files, couples.data(),
                                        nb_couples, m_guiding_positions, limiter, 0, lists, second,
                                        m_associated);
    CompensatedItemsArray& mapping = m_alignment.mapping();
    m_alignment.invalidate_leading_extent();
    // A single file, or no orderer, leaves nothing to sew. The mapping then has one side spanning
    // the guiding file: a length of 40 gives the range 0 to 40.
    if (nb_couples == 0)
    {
        const ULL length = m_provider->ap_get_file_length(m_guiding_file);
        mapping.clear();
        if (!mapping.set_side_count(1) || !mapping.mappings(0).allocate(1))
        {
            mapping.clear();
            throw ZubError(1024, "FixedStorageS");
        }
        mapping.mappings(0)[0] = {0, 0};
        mapping.set_compensated_range(0, length);
        return;
    }
    if (lists.nb_elem() < nb_couples)
        throw ZubError(1003, "Associator: the provider gave fewer lists than couples");
    CommonItemsArray aligned(files < 2 ? 2 : files);
    for (uint32_t k = 0; k < nb_couples; ++k)
    {
        const uint32_t a = uint32_t(role_of(couples[k].first));
        const uint32_t b = uint32_t(role_of(couples[k].second));
        if (a >= m_associated.nb_elem() || b >= m_associated.nb_elem())
            throw ZubError(1003, "Associator: the associated range lacks a role");
        // The associated stretches are stored per role, while a couple needs a two-sided range:
        // for roles 0 and 2 it runs from (start[0], start[2]) to (end[0], end[2]).
        const SRange2<ULL> range(m_associated.start[a], m_associated.start[b], m_associated.end[a],
                                 m_associated.end[b]);
        if (!lists[k].pointer())
            throw ZubError(1003, "Associator: the provider gave no list for a couple");
        const PositionalMapping<ULL>* shown_a = displayed_lines(a);
        const PositionalMapping<ULL>* shown_b = displayed_lines(b);
        // When both files show their lines one for one, the provider's list is already in
        // displayed lines and is used as it stands. If just one does not, the conversion still
        // needs a mapping for each side, and the plain side gets its identity list.
        if ((!shown_a || shown_a->is_identity()) && (!shown_b || shown_b->is_identity()))
        {
            aligned.apply_associations(a, b, *lists[k], range);
            continue;
        }
        const PositionalMapping<ULL>& mapping_a = alignment_displayed_lines(a);
        const PositionalMapping<ULL>& mapping_b = alignment_displayed_lines(b);
        ZubSmartPtr<TAssociationListT<ULL>> converted(new TAssociationListT<ULL>());
        SRange2<ULL> shown;
        // `shown` receives the covered range in displayed lines; it has to replace `range` below,
        // because the converted list no longer counts in the file's own lines.
        convert_to_displayed_lines(*lists[k], *converted, range, shown, mapping_a, mapping_b, true);
        aligned.apply_associations(a, b, *converted, shown);
    }
    m_alignment.build(aligned);
}

Associator::Associator() : m_state(new State()) {}

Associator::~Associator() = default;

// Gives a state that no one else holds. A shared one is copied first, so its other holders keep
// what they had; changes to settings must go through here rather than through m_state.
Associator::State& Associator::writable()
{
    if (m_state->get_ref_count() != 1)
        m_state = ZubSmartPtr<State>(new State(*m_state));
    return *m_state;
}

void Associator::set_files(const unsigned* files, uint32_t count, CouplesOrderer* orderer)
{
    State& s = writable();
    FixedStorage<unsigned> list;
    FixedStorageS<const Text::LinesProperties*> lines;
    FixedStorage<Text::LinesProperties> values;
    Positions guiding;
    // All storage is obtained before any member is touched, so a failed allocation leaves the
    // previous files and settings in place.
    if (!list.allocate(count) || !lines.allocate_zero(count) || !values.allocate(count) ||
        !guiding.allocate(count))
        throw ZubError(1024);
    for (uint32_t k = 0; k < count; ++k)
        list[k] = files[k];
    s.m_files.move_from(list);
    // The new entries are null, which means lines shown one for one until set_lines_properties is
    // called again for these files.
    s.m_lines.move_from(lines);
    s.m_line_values.move_from(values);
    s.m_guiding_positions = guiding;
    s.m_orderer = orderer;
    s.m_guiding_file = count ? files[0] : 0;
    // The cached order depends on both the file list and the orderer, so it cannot outlast either.
    s.m_best_order_file = -1;
}

void Associator::set_lines_properties(const Text::LinesProperties* const* properties)
{
    State& s = writable();
    // `properties` must hold an entry for each listed file, so set_files has to come first: with
    // no files nothing is stored.
    for (uint32_t r = 0; r < s.file_count() && r < s.m_lines.nb_elem(); ++r)
    {
        if (properties[r])
        {
            // The entry points to the state's own value, not to the caller's, which need not
            // outlive the call.
            s.m_line_values[r] = *properties[r];
            s.m_lines[r] = &s.m_line_values[r];
        }
        else
        {
            s.m_lines[r] = nullptr;
        }
    }
    s.clear(*this);
}

void Associator::set_associations_provider(AssociationsProvider* provider)
{
    State& s = writable();
    s.m_provider = provider;
    s.clear(*this);
}

void Associator::set_range_flag(bool flag)
{
    State& s = writable();
    s.m_range_flag = flag;
    s.clear(*this);
}

void Associator::invalidate(int, const SRange1<ULL>*)
{
    // Tested before writable(), so that an uncomputed shared state is not copied for nothing.
    if (m_state->is_computed())
        writable().clear(*this);
}

int Associator::add_events_sink(AssociatorEvents* listener)
{
    State& s = writable();
    s.m_listeners.push_back(listener);
    return int(s.m_listeners.size() - 1);
}

void Associator::ensure_computed()
{
    if (m_state->is_computed())
        return;
    State& s = writable();
    try
    {
        s.compute();
    }
    catch (...)
    {
        // A throw part way through could leave sides in the mapping, which would pass for a
        // computed one. Clearing it makes the next query try again.
        s.m_alignment.mapping().clear();
        throw;
    }
}

Associator::State& Associator::get_state()
{
    ensure_computed();
    return *m_state;
}

ULL Associator::visual_length()
{
    return get_state().alignment().visual_length();
}

ULL Associator::visual_position_of(unsigned file, const ULL* positions, unsigned choice)
{
    return get_state().alignment().visual_position_of(file, positions, choice);
}

Associator::Positions Associator::file_positions_at(unsigned file, ULL position, unsigned choice)
{
    return get_state().alignment().file_positions_at(file, position, choice);
}

Associator::Positions Associator::file_positions_at_visual(const SRangeMulti<ULL, 1>& visual)
{
    return get_state().alignment().file_positions_at_visual(visual);
}

const FixedStorage<unsigned>& Associator::get_files_best_order(unsigned file)
{
    // Fills the cache without detaching a shared state: the order follows from the files and the
    // orderer, which all holders of that state have in common.
    return m_state->best_order(file);
}

void Associator::sde_new_differences(const SCouple& couple, const SRange2<ULL>& range)
{
    const SRangeDyn<ULL>& associated = m_state->associated_range();
    // No stretch has been associated yet, so no difference can affect the mapping.
    if (associated.nb_elem() == 0)
        return;
    const unsigned files[2] = {couple.first, couple.second};
    for (unsigned side = 0; side < 2; ++side)
    {
        const int role = m_state->role_of(files[side]);
        // The file list may have grown since the provider filled the ranges; a role beyond them
        // has nothing to compare.
        if (uint32_t(role) >= associated.nb_elem())
            continue;
        const SRange1<ULL> r = associated.range(uint32_t(role));
        const SRange1<ULL> d(range.start[side], range.end[side]);
        // Ranges that merely touch do not meet: [2,5) and [5,8) give 5 < 5. The second test
        // catches an empty associated stretch inside the difference: [5,5) within [3,8) does not
        // meet it but is contained.
        const bool meets = std::max(r.start, d.start) < std::min(r.end, d.end);
        const bool contains = d.start <= r.start && r.end <= d.end;
        if (meets || contains)
        {
            // One side is enough, since the whole mapping is cleared; returning here avoids a
            // second pass.
            invalidate();
            return;
        }
    }
}

int Associator::ftrm_get_file_role(unsigned file)
{
    return m_state->role_of(file);
}

int Associator::ftrm_get_file_for_role(unsigned role)
{
    // Roles run from 0 to the count less one: with three files, role 3 is refused.
    if (role >= m_state->file_count())
        throw ZubError(1003, "get_file_for_role: role " + std::to_string(role) + " out of range");
    return int(m_state->m_files[role]);
}

int Associator::ftrm_get_roles_count()
{
    return int(m_state->file_count());
}

} // namespace Zub::Differentiation::Seq
