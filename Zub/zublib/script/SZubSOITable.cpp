// The static member table: interning at initialisation, pointer-only look-ups after.
#include "Zub/zublib/script/SZubSOITable.h"

#include "Zub/zublib/core/ZubError.h"

#include <string>

void SZubSOITable::initialize(ZubInterpretHeap*, const SEntry* entries, std::uint32_t count)
{
    if (count > m_ids.nb_elem())
    {
        FixedStorage<SZubSOI> fresh;
        if (!fresh.allocate(count))
            throw ZubError(1024);
        m_ids = std::move(fresh);
    }
    else
        m_ids.allocate(count);
    m_entries = entries;
    m_count = count;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ZubDescStr name;
        name = entries[i].name;
        m_ids[i].assign(name);
    }
}

const SZubSOITable::SEntry* SZubSOITable::find_entry(const SZubSOI& id) const
{
    for (std::uint32_t i = 0; i < m_count; ++i)
    {
        if (m_ids[i] == id)
            return &m_entries[i];
    }
    return nullptr;
}

bool SZubSOITable::has_local_property(const SZubSOI& id, bool& enumerable, bool& writable) const
{
    const SEntry* entry = find_entry(id);
    if (!entry)
        return false;
    enumerable = entry->enumerable;
    writable = entry->writable;
    return true;
}

std::int32_t SZubSOITable::find_uid(const SZubSOI& id) const
{
    const SEntry* entry = find_entry(id);
    return entry ? entry->uid : -1;
}

const SZubSOI& SZubSOITable::uid_of(std::int32_t uid) const
{
    for (std::uint32_t i = 0; i < m_count; ++i)
    {
        if (m_entries[i].uid == uid)
            return m_ids[i];
    }
    const std::string text = "in SZubSOITable::uid_of, unexpected ID " +
                             std::to_string(static_cast<std::uint32_t>(uid));
    throw ZubError(1003, std::string_view(text));
}

std::int32_t SZubSOITable::fill_members_map(CombStorage<SZubSOI>& list, bool all) const
{
    for (std::uint32_t i = 0; i < m_count; ++i)
    {
        if ((all || m_entries[i].enumerable) && list.push(m_ids[i]) < 0)
            return 1024;
    }
    return 0;
}

namespace
{
// Static initialisation runs on one thread: the list needs no lock.
constinit const SZubSOIClassTable* registered_tables = nullptr;
} // namespace

SZubSOIClassTable::SZubSOIClassTable(const SZubSOITable::SEntry* entries, std::uint32_t count,
                                     const char* class_name)
    : m_entries(entries), m_count(count), m_class_name(class_name), m_next(registered_tables)
{
    registered_tables = this;
}

const SZubSOIClassTable* SZubSOIClassTable::first_registered()
{
    return registered_tables;
}
