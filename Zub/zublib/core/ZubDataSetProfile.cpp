/*
 * Builds and queries a list of typed members kept in increasing id order, giving real members a
 * value slot within their type and a presence index, and pointing aliases at those same slots.
 * Table entries go through add_member one by one, while merge interleaves a second sorted list and
 * renumbers the presence indexes. Lookups by id are binary searches, so the order must survive
 * every change. Lookups by name use a cache of positions, filled on the first search and dropped
 * when the members change.
 */
#include "Zub/zublib/core/ZubDataSetProfile.h"

#include <new>

namespace
{
// Position of the member with id `id` among the first `count` of `members`; -1 when absent.
long find_by_id(const ZubDataSetProfile::Members& members, std::uint32_t id,
                unsigned long count = static_cast<unsigned long>(-1))
{
    // The comparison reads ids alone, so a key with just its id filled in is enough. `members`
    // must already be in increasing id order.
    ZubDataSetProfile::SDataDescription key;
    key.id = id;
    unsigned long index = 0;
    if (!members.binary_search(index, key, &ZubDataSetProfile::SDataDescription::order_by_member,
                               nullptr, 0, count))
        return -1;
    return long(index);
}

void push_or_throw(ZubDataSetProfile::Members& members,
                   const ZubDataSetProfile::SDataDescription& description)
{
    if (members.push(description) < 0)
        throw ZubError(1024, "CombStorage");
}
} // namespace

ZubDataSetProfile::ZubDataSetProfile(const SMemberTable& table)
{
    const ZubError error = reset(table);
    if (error.is_failure())
        throw error;
}

ZubSmartPtr<ZubDataSetProfile> ZubDataSetProfile::clone() const
{
    ZubSmartPtr<ZubDataSetProfile> copy(new ZubDataSetProfile());
    copy->copy_from(*this);
    return copy;
}

ZubError ZubDataSetProfile::reset(const SMemberTable& table)
{
    drop_index();
    // The old members must go first, because add_member compares each new id with the last one
    // held. If an entry is then refused, those added before it stay.
    m_members.empty();
    for (auto& count : m_type_counts)
        count = 0;
    m_real_member_count = 0;
    return add_members(table);
}

void ZubDataSetProfile::move_from(ZubDataSetProfile& other)
{
    // Without this test a self-move would zero the profile's own counts in the loop below.
    if (&other == this)
        return;
    drop_index();
    m_real_member_count = other.m_real_member_count;
    m_members.move_from(other.m_members);
    // The index holds positions, not pointers, so it stays right for the moved list.
    m_name_index = std::move(other.m_name_index);
    for (int t = 0; t < TYPE_COUNT; ++t)
    {
        m_type_counts[t] = other.m_type_counts[t];
        other.m_type_counts[t] = 0;
    }
    other.m_real_member_count = 0;
}

void ZubDataSetProfile::copy_from(const ZubDataSetProfile& other)
{
    if (&other == this)
        return;
    if (!m_members.copy(other.m_members))
        throw ZubError(1024, "CombStorage");
    m_real_member_count = other.m_real_member_count;
    for (int t = 0; t < TYPE_COUNT; ++t)
        m_type_counts[t] = other.m_type_counts[t];
    drop_index();
}

ZubError ZubDataSetProfile::add_member(std::uint32_t id, std::int32_t type, std::int32_t* presence,
                                       const ZubDescStr& name, std::int32_t alias_of)
{
    drop_index();
    const std::uint32_t count = m_members.nb_elem();
    // An equal id is refused too: after 7, an 8 is accepted but another 7 is not. find_by_id
    // depends on this order.
    if (count != 0 && !(m_members[count - 1].id < id))
        return ZubError(1003, "adding members of dataset profile in wrong order (must be always "
                              "strictly increasing)");
    SDataDescription description;
    description.id = id;
    description.alias_of = alias_of;
    description.name = name;
    if (alias_of != -1)
    {
        const long real = find_by_id(m_members, std::uint32_t(alias_of));
        if (real < 0)
            return ZubError(1003, "in ZubDataSetProfile::add_member, could not found the original "
                                  "member for an alias");
        // Sharing the slot numbers is what makes the alias read and write the original's value.
        // The `type` argument is ignored here.
        const SDataDescription& original = m_members[real];
        description.type = original.type;
        description.index = original.index;
        description.presence_index = original.presence_index;
    }
    else
    {
        if (type < 0 || type >= TYPE_COUNT)
            return ZubError(1003, "in ZubDataSetProfile::add_member, invalid member type");
        description.type = type;
        // For an int32, a string and another int32 added in turn, the indexes are 0, 0, 1 and the
        // presence indexes 0, 1, 2.
        description.index = std::int32_t(m_type_counts[type]);
        description.presence_index = std::int32_t(m_real_member_count);
    }
    if (m_members.push(description) < 0)
        return ZubError(1024, "CombStorage");
    if (alias_of == -1)
    {
        // Counted only once the push has succeeded, so a failed one uses up no slot.
        ++m_type_counts[type];
        ++m_real_member_count;
        if (presence)
            *presence = description.presence_index;
    }
    return 0;
}

ZubError ZubDataSetProfile::add_members(const SMemberTable& table)
{
    for (std::uint32_t k = 0; k < table.count; ++k)
    {
        const SMemberTableEntry& entry = table.entries[k];
        const ZubDescStr name(reinterpret_cast<const std::uint8_t*>(entry.name), entry.name_length,
                              entry.name_encoding);
        const ZubError error = add_member(entry.id, entry.type, nullptr, name, entry.alias_of);
        if (error.is_failure())
            return error;
    }
    return 0;
}

ZubError ZubDataSetProfile::merge(const Members& other, std::uint32_t offset,
                                  const ZubDescStr& prefix)
{
    drop_index();
    // The list and the type counts are built aside, so a throw leaves the members and counts as
    // they were; only the name index is lost, and the next lookup rebuilds it.
    Members merged;
    std::uint32_t type_counts[TYPE_COUNT];
    for (int t = 0; t < TYPE_COUNT; ++t)
        type_counts[t] = m_type_counts[t];
    const std::uint32_t own_count = m_members.nb_elem();
    const std::uint32_t other_count = other.nb_elem();
    auto missing = []
    {
        return ZubError(1003, "in ZubDataSetProfile::merge, could not found the original member "
                              "for an alias");
    };
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    while (i < own_count || j < other_count)
    {
        // The end of `other` is tested first, so other[j] is not read past it. Own ids 1, 3 and
        // other ids 1, 2 with offset 1 give 1 (own), 2 (other), 3 (own, the other's 3 being
        // skipped). Shifted ids must still increase, so offset + id must not wrap.
        const bool take_own =
            j >= other_count || (i < own_count && m_members[i].id <= offset + other[j].id);
        const std::int32_t position = std::int32_t(merged.nb_elem());
        if (take_own)
        {
            SDataDescription description = m_members[i++];
            // The owner holds an equal id: the other member is skipped.
            if (j < other_count && description.id == offset + other[j].id)
                ++j;
            if (description.is_real())
            {
                // Aliases take up positions too, so the numbers can have gaps: real, alias of it,
                // real gives 0, 0, 2. The value index stays, since own values keep their slots.
                description.presence_index = position;
            }
            else
            {
                const long real = find_by_id(merged, std::uint32_t(description.alias_of));
                if (real < 0)
                    throw missing();
                description.presence_index = merged[real].presence_index;
            }
            push_or_throw(merged, description);
            continue;
        }
        const SDataDescription& source = other[j++];
        SDataDescription description;
        description.id = offset + source.id;
        description.alias_of =
            source.is_real() ? -1 : std::int32_t(offset + std::uint32_t(source.alias_of));
        if (!source.name.is_empty())
            description.name = prefix + source.name;
        description.type = source.type;
        if (description.is_real())
        {
            if (source.type < 0 || source.type >= TYPE_COUNT)
                throw ZubError(1003, "in ZubDataSetProfile::merge, invalid member type");
            // Numbering continues after the own values: with two own int32 members, the first
            // int32 taken from `other` gets index 2, even if its id sorts before theirs.
            description.index = std::int32_t(type_counts[source.type]++);
            description.presence_index = position;
        }
        else
        {
            // The real member may be one of this profile's own, kept on an equal id. The alias
            // then takes that member's type, whatever type `other` gave it.
            const long real = find_by_id(merged, std::uint32_t(description.alias_of));
            if (real < 0)
                throw missing();
            description.type = merged[real].type;
            description.index = merged[real].index;
            description.presence_index = merged[real].presence_index;
        }
        push_or_throw(merged, description);
    }
    m_members.move_from(merged);
    for (int t = 0; t < TYPE_COUNT; ++t)
        m_type_counts[t] = type_counts[t];
    // Counts aliases as well, so that the next real member added gets a presence index above those
    // already given out.
    m_real_member_count = m_members.nb_elem();
    return 0;
}

std::int32_t ZubDataSetProfile::find_member_index(const ZubDescStr& name) const
{
    if (!m_name_index)
    {
        const std::uint32_t count = m_members.nb_elem();
        auto index = std::make_unique<NameIndex>(unsigned(-1), int(count), 4);
        for (std::uint32_t k = 0; k < count; ++k)
        {
            // Members without a name are left out of the index and can be reached by id or
            // position only.
            if (!m_members[k].name.is_empty())
                (*index)[ZubDescStrE<65001>(m_members[k].name)] = k;
        }
        m_name_index = std::move(index);
    }
    NameIndex::Iterator it = m_name_index->Find(ZubDescStrE<65001>(name));
    return it == m_name_index->End() ? -1 : std::int32_t(*it);
}

const ZubDataSetProfile::SDataDescription*
ZubDataSetProfile::find_member(const ZubDescStr& name) const
{
    const std::int32_t position = find_member_index(name);
    return position < 0 ? nullptr : &m_members[std::uint32_t(position)];
}

const ZubDataSetProfile::SDataDescription*
ZubDataSetProfile::find_member_by_id(std::uint32_t id) const
{
    const long position = find_by_id(m_members, id);
    return position < 0 ? nullptr : &m_members[std::uint32_t(position)];
}
