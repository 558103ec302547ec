/*
 * Holds a set of typed values laid out by a profile: numbers, bytes and one presence byte per
 * member share a single zeroed block, while strings sit in a separate array. set_profile computes
 * that layout and must run before the typed getters and setters, which index straight into the
 * storage without checking type or presence. The accessors that take an id look the member up and
 * check its type first. Combining two sets goes through for_all_members, which pairs members by id
 * and hands pairs of equal type to a combiner; the combiner writes the destination value and marks
 * it present.
 */
#include "Zub/zublib/core/ZubDataSet.h"

#include <cstring>

namespace
{
std::uint32_t align8(std::uint32_t offset)
{
    // Adding 7 and clearing the low three bits rounds up: 12 gives 16, and 16 stays 16.
    return (offset + 7u) & ~7u;
}

// Member with id `id` of `profile`, found by binary search; null when absent.
const ZubDataSet::Description* member_by_id(const ZubSmartPtr<ZubDataSetProfile>& profile,
                                            std::uint32_t id)
{
    // A set without a profile has no members, so get_value and set_value return false for it
    // instead of following a null pointer.
    return profile ? profile->find_member_by_id(id) : nullptr;
}
} // namespace

ZubDataSet& ZubDataSet::operator=(const ZubDataSet& other)
{
    // set_profile clears the set first, so assigning a set to itself would lose its values.
    if (&other == this)
        return *this;
    set_profile(other.m_profile);
    if (!other.m_profile)
        return *this;
    // Both blocks now follow the same profile and have the same size, so one copy brings over the
    // numbers, the bytes and the presence flags.
    if (m_block.nb_elem() != 0)
        std::memcpy(m_block.data(), other.m_block.data(), m_block.nb_elem());
    if (!m_strings.copy(other.m_strings))
        throw ZubError(1024, "CombStorage");
    return *this;
}

void ZubDataSet::set_profile(const ZubSmartPtr<Profile>& profile)
{
    ZubSmartPtr<Profile> held = profile; // `profile` may be our own member
    clear();
    if (!held)
        return;
    const Profile& p = *held;
    // With 3 int32, 1 int64, 2 double and 5 byte members and 12 members in all, the int64 area
    // starts at 16, the doubles at 24, the bytes at 40 and the presence flags at 45, for a block
    // of 57 bytes. The 8-byte areas come before the bytes, so only the int32 area can need
    // padding.
    const std::uint32_t int64_offset = align8(4 * p.get_type_count(Profile::TYPE_INT32));
    const std::uint32_t double_offset =
        align8(int64_offset + 8 * p.get_type_count(Profile::TYPE_INT64));
    const std::uint32_t byte_offset = double_offset + 8 * p.get_type_count(Profile::TYPE_DOUBLE);
    const std::uint32_t presence_offset = byte_offset + p.get_type_count(Profile::TYPE_BYTE);
    const std::uint32_t size = presence_offset + p.get_member_count();
    if (!m_block.allocate_zero(size))
        throw ZubError(1024, "FixedStorageS");
    const std::uint32_t strings = p.get_type_count(Profile::TYPE_STRING);
    if (!m_strings.extends_to(strings))
    {
        // The area pointers and the profile are not set yet, so giving the block back leaves the
        // set as empty as clear does.
        m_block.allocate(0);
        throw ZubError(1024, "CombStorage");
    }
    m_strings.set_nb_elem(strings);
    unsigned char* base = m_block.data();
    if (base)
    {
        m_int32 = base;
        m_int64 = base + int64_offset;
        m_double = base + double_offset;
        m_byte = base + byte_offset;
        m_presence = base + presence_offset;
    }
    // The profile is stored last: a set that has one also has its block and strings, even if an
    // allocation above threw.
    m_profile = std::move(held);
}

void ZubDataSet::clear()
{
    m_block.allocate(0);
    // These point into m_block and would dangle once it is released.
    m_int32 = m_int64 = m_double = m_byte = m_presence = nullptr;
    m_strings.empty();
    m_profile.empty();
}

void ZubDataSet::move_from(ZubDataSet& other) noexcept
{
    if (&other == this)
        return;
    clear();
    m_block.move_from(other.m_block);
    // The area pointers are taken over unchanged, which relies on m_block.move_from handing over
    // the buffer itself rather than a copy of its bytes.
    m_int32 = std::exchange(other.m_int32, nullptr);
    m_int64 = std::exchange(other.m_int64, nullptr);
    m_double = std::exchange(other.m_double, nullptr);
    m_byte = std::exchange(other.m_byte, nullptr);
    m_presence = std::exchange(other.m_presence, nullptr);
    m_strings.move_from(other.m_strings);
    m_profile = std::move(other.m_profile);
}

// ---- Values ---------------------------------------------------------------------------------

std::uint32_t ZubDataSet::get_int32(const Description& d) const
{
    std::uint32_t value;
    // The index counts members of the same type, not all members: index 2 reads bytes 8 to 11 of
    // the int32 area. memcpy reads the value out of raw bytes without breaking the aliasing rules.
    std::memcpy(&value, m_int32 + 4 * std::size_t(d.index), sizeof value);
    return value;
}
void ZubDataSet::set_int32(const Description& d, std::uint32_t value)
{
    std::memcpy(m_int32 + 4 * std::size_t(d.index), &value, sizeof value);
}
std::uint64_t ZubDataSet::get_int64(const Description& d) const
{
    std::uint64_t value;
    std::memcpy(&value, m_int64 + 8 * std::size_t(d.index), sizeof value);
    return value;
}
void ZubDataSet::set_int64(const Description& d, std::uint64_t value)
{
    std::memcpy(m_int64 + 8 * std::size_t(d.index), &value, sizeof value);
}
double ZubDataSet::get_double(const Description& d) const
{
    double value;
    std::memcpy(&value, m_double + 8 * std::size_t(d.index), sizeof value);
    return value;
}
void ZubDataSet::set_double(const Description& d, double value)
{
    std::memcpy(m_double + 8 * std::size_t(d.index), &value, sizeof value);
}
std::uint8_t ZubDataSet::get_byte(const Description& d) const
{
    return m_byte[d.index];
}
void ZubDataSet::set_byte(const Description& d, std::uint8_t value)
{
    m_byte[d.index] = value;
}
const ZubDescStr& ZubDataSet::get_string(const Description& d) const
{
    // Strings are not in the block; for them the index selects an element of m_strings.
    return m_strings[std::uint32_t(d.index)];
}
void ZubDataSet::set_string(const Description& d, const ZubDescStr& value)
{
    m_strings[std::uint32_t(d.index)] = value;
}

bool ZubDataSet::get_value(std::uint32_t id, std::uint64_t& value) const
{
    const Description* d = member_by_id(m_profile, id);
    // An absent member gives false even though its slot holds a readable zero, so callers can tell
    // "no value" from 0.
    if (!d || !is_present(*d))
        return false;
    switch (d->type)
    {
    case Profile::TYPE_INT32:
        value = get_int32(*d);
        return true;
    case Profile::TYPE_INT64:
        value = get_int64(*d);
        return true;
    case Profile::TYPE_BYTE:
        value = get_byte(*d);
        return true;
    // Doubles and strings have no integer form here; `value` is left untouched.
    default:
        return false;
    }
}

bool ZubDataSet::get_32value(std::uint32_t id, std::uint32_t& value) const
{
    std::uint64_t wide;
    if (!get_value(id, wide))
        return false;
    // Only the low 32 bits are kept: an int64 member holding 0x100000005 gives 5, and the result
    // is still true.
    value = std::uint32_t(wide);
    return true;
}

bool ZubDataSet::set_value(std::uint32_t id, std::uint64_t value)
{
    const Description* d = member_by_id(m_profile, id);
    if (!d)
        return false;
    // Only the two integer types are accepted. An int32 member takes the low 32 bits of the value;
    // for other types nothing is written and the presence flag stays as it was.
    if (d->type == Profile::TYPE_INT64)
        set_int64(*d, value);
    else if (d->type == Profile::TYPE_INT32)
        set_int32(*d, std::uint32_t(value));
    else
        return false;
    set_present(*d, true);
    return true;
}

// ---- Combining ------------------------------------------------------------------------------

ZubError ZubDataSet::for_all_members(const ZubDataSet& source, Combiner& combiner,
                                     bool tolerate_missing)
{
    if (!source.m_profile)
        return 0;
    // An empty destination adopts the source's profile, so it takes the same-profile path below
    // and no member can be missing.
    if (!m_profile)
        set_profile(source.m_profile);
    const Profile& own = *m_profile;
    const Profile& theirs = *source.m_profile;
    // With one shared profile a member has the same description on both sides, so no id matching
    // is needed.
    if (&own == &theirs)
    {
        for (std::uint32_t i = 0; i < own.get_member_count(); ++i)
        {
            const Description& d = own.get_member(i);
            if (d.is_real())
                combiner.combine(*this, source, d, d);
        }
        return 0;
    }
    std::uint32_t i = 0;
    const std::uint32_t own_count = own.get_member_count();
    for (std::uint32_t j = 0; j < theirs.get_member_count(); ++j)
    {
        const Description& sd = theirs.get_member(j);
        // Both profiles are walked once in ascending id order, so `i` never has to move back. With
        // own ids 1, 3, 5 and source ids 3, 4, the first source member stops at 3 and matches; the
        // second stops at 5, so id 4 is missing.
        while (i < own_count && own.get_member(i).id < sd.id)
            ++i;
        if (i >= own_count || own.get_member(i).id != sd.id)
        {
            // Members with lower ids have already been combined at this point and are not rolled
            // back. A source member counts as missing even when it holds no value.
            if (!tolerate_missing)
                return ZubError(1003, "in for_all_members");
            continue;
        }
        const Description& dd = own.get_member(i);
        // Members of different types have no common value form.
        if (dd.is_real() && dd.type == sd.type)
            combiner.combine(*this, source, dd, sd);
    }
    return 0;
}

ZubError ZubDataSet::for_all_members(Actor& actor)
{
    if (!m_profile)
        return 0;
    const Profile& own = *m_profile;
    for (std::uint32_t i = 0; i < own.get_member_count(); ++i)
    {
        const Description& d = own.get_member(i);
        if (d.is_real())
            actor.act(*this, d);
    }
    return 0;
}

ZubError ZubDataSet::assign(const ZubDataSet& source, bool tolerate_missing)
{
    // Unlike operator=, this keeps the destination's own profile, if it has one, and the values
    // the source does not supply.
    AssignCombiner combiner;
    return for_all_members(source, combiner, tolerate_missing);
}

ZubError ZubDataSet::subtract(const ZubDataSet& source, bool tolerate_missing)
{
    SubCombiner combiner;
    return for_all_members(source, combiner, tolerate_missing);
}

ZubError ZubDataSet::add(const ZubDataSet& source, bool tolerate_missing)
{
    AddCombiner combiner;
    return for_all_members(source, combiner, tolerate_missing);
}

ZubError ZubDataSet::set_defaults(const ZubDescStr& prefix)
{
    DefaultingActor actor(prefix);
    return for_all_members(actor);
}

// ---- Visitors -------------------------------------------------------------------------------

namespace
{
// d = (d or 0) op s for the number types; false for types 3 and 4 (left alone).
template <class Op>
bool combine_numbers(ZubDataSet& d, const ZubDataSet& s, const ZubDataSet::Description& dd,
                     const ZubDataSet::Description& sd, Op op)
{
    // An absent destination value counts as zero, whatever its slot holds. Reads use the source's
    // description and writes the destination's, since the same member may have a different index
    // in each profile.
    const bool present = d.is_present(dd);
    switch (sd.type)
    {
    case ZubDataSetProfile::TYPE_INT32:
        d.set_int32(dd, op(present ? d.get_int32(dd) : 0u, s.get_int32(sd)));
        return true;
    case ZubDataSetProfile::TYPE_INT64:
        // Unsigned 64-bit arithmetic: the carry out of the low word reaches the high word.
        d.set_int64(dd, op(present ? d.get_int64(dd) : std::uint64_t(0), s.get_int64(sd)));
        return true;
    case ZubDataSetProfile::TYPE_DOUBLE:
        d.set_double(dd, op(present ? d.get_double(dd) : 0.0, s.get_double(sd)));
        return true;
    default:
        return false;
    }
}
} // namespace

void ZubDataSet::AddCombiner::combine(ZubDataSet& destination, const ZubDataSet& source,
                                      const Description& dd, const Description& sd)
{
    // An absent source value must not turn an absent destination into a present zero.
    if (!source.is_present(sd))
        return;
    if (combine_numbers(destination, source, dd, sd, [](auto a, auto b) { return a + b; }))
        destination.set_present(dd, true);
}

void ZubDataSet::SubCombiner::combine(ZubDataSet& destination, const ZubDataSet& source,
                                      const Description& dd, const Description& sd)
{
    if (!source.is_present(sd))
        return;
    // Integers are unsigned and wrap: an absent int32 minus 3 is stored as 4294967293, which added
    // to 3 gives 0 again.
    if (combine_numbers(destination, source, dd, sd, [](auto a, auto b) { return a - b; }))
        destination.set_present(dd, true);
}

void ZubDataSet::AssignCombiner::combine(ZubDataSet& destination, const ZubDataSet& source,
                                         const Description& dd, const Description& sd)
{
    // Absent source values do not erase what the destination holds.
    if (!source.is_present(sd))
        return;
    switch (sd.type)
    {
    case Profile::TYPE_INT32:
        destination.set_int32(dd, source.get_int32(sd));
        break;
    case Profile::TYPE_INT64:
        destination.set_int64(dd, source.get_int64(sd));
        break;
    case Profile::TYPE_DOUBLE:
        destination.set_double(dd, source.get_double(sd));
        break;
    case Profile::TYPE_BYTE:
        destination.set_byte(dd, source.get_byte(sd));
        break;
    case Profile::TYPE_STRING:
        destination.set_string(dd, source.get_string(sd));
        break;
    default:
        return;
    }
    destination.set_present(dd, true);
}

void ZubDataSet::DefaultingActor::act(ZubDataSet& set, const Description& d)
{
    // Existing values are kept; of the absent members, only those whose name compares as 0 against
    // m_prefix get a default.
    if (set.is_present(d) || d.name.compare(m_prefix, 0, true) != 0)
        return;
    switch (d.type)
    {
    case Profile::TYPE_INT32:
        set.set_int32(d, 0);
        break;
    case Profile::TYPE_INT64:
        set.set_int64(d, 0);
        break;
    case Profile::TYPE_DOUBLE:
        set.set_double(d, 0.0);
        break;
    case Profile::TYPE_BYTE:
        set.set_byte(d, 0);
        break;
    case Profile::TYPE_STRING:
        set.set_string(d, ZubDescStr());
        break;
    default:
        return;
    }
    // The flag is what makes the default count: get_value then returns true with 0 for an integer
    // member that gave false before.
    set.set_present(d, true);
}
