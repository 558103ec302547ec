// SZubSOITable: the static member table of a table-driven scripter class: declared member
// names with the class's own number per member, their interned ids, and the look-ups every
// such class answers its member queries with.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/script/SZubSOI.h"

#include <cstdint>
#include <mutex>

class ZubInterpretHeap;

// The member protocol of a class using a table: `has_local_property` asks the table, then
// the base; `get_local_state` and `set_state` switch on `find_uid` (unknown ids to the
// base, or 2001 for reads of a class without further members); `fill_local_members_map`
// lists the table first; a declared member cannot be deleted. Look-ups compare the
// identity of interned names only (no text is compared or allocated). A filled table is
// read-only and may be read from any thread.
struct SZubSOITable
{
    // One declared member (constant data).
    struct SEntry
    {
        // The name scripts write (UTF-8 literal).
        ZubStaticStrS name;
        // The class's own number for the member.
        std::int32_t uid;
        // Listed by ordinary enumeration.
        bool enumerable;
        // Reported writable by `has_local_property`.
        bool writable;
    };

    SZubSOITable() = default;
    SZubSOITable(const SZubSOITable&) = delete;
    SZubSOITable& operator=(const SZubSOITable&) = delete;

    // Stores the declarations (not owned; they must outlive the table) and makes one id per
    // declaration, in order. Storage holding at least `count` ids is kept (only the first
    // `count` are used); otherwise fresh storage replaces it. The heap is not used: names
    // are interned process-wide, so any heap (or none) gives identical ids. Throws ZubError
    // 1024 when memory runs out (the old ids are kept then).
    void initialize(ZubInterpretHeap* heap, const SEntry* entries, std::uint32_t count);
    // The first declaration whose id is the given id, or null.
    const SEntry* find_entry(const SZubSOI& id) const;
    // Found: the declaration's two flags and true; else false, outputs untouched.
    bool has_local_property(const SZubSOI& id, bool& enumerable, bool& writable) const;
    // The uid of the id's declaration, or -1.
    std::int32_t find_uid(const SZubSOI& id) const;
    // The id of the first declaration carrying `uid`; throws ZubError 1003 "in
    // SZubSOITable::uid_of, unexpected ID <uid as unsigned decimal>" when none does.
    const SZubSOI& uid_of(std::int32_t uid) const;
    // Appends the ids of the enumerable declarations (all of them when `all`), in table
    // order; 1024 when the list cannot grow.
    std::int32_t fill_members_map(CombStorage<SZubSOI>& list, bool all) const;

    const SEntry* get_entries() const { return m_entries; }
    std::uint32_t get_count() const { return m_count; }
    const SZubSOI& get_id(std::uint32_t i) const { return m_ids[i]; }

private:
    const SEntry* m_entries = nullptr;
    std::uint32_t m_count = 0;
    FixedStorage<SZubSOI> m_ids;
};

// A class-level table with its once-only guard: the first `get` fills it (once, whatever
// the threads), later calls return it at once. Declare one static instance per class; each
// instance joins a process-wide list (at static initialisation) that checks walk.
class SZubSOIClassTable
{
public:
    SZubSOIClassTable(const SZubSOITable::SEntry* entries, std::uint32_t count,
                      const char* class_name);
    SZubSOIClassTable(const SZubSOIClassTable&) = delete;
    SZubSOIClassTable& operator=(const SZubSOIClassTable&) = delete;

    // The filled table. A fill that throws leaves the guard open for the next call.
    const SZubSOITable& get(ZubInterpretHeap* heap = nullptr)
    {
        std::call_once(m_once, [&] { m_table.initialize(heap, m_entries, m_count); });
        return m_table;
    }
    const SZubSOITable::SEntry* get_entries() const { return m_entries; }
    std::uint32_t get_count() const { return m_count; }
    const char* get_class_name() const { return m_class_name; }

    // The registered tables, last constructed first.
    static const SZubSOIClassTable* first_registered();
    const SZubSOIClassTable* next_registered() const { return m_next; }

private:
    const SZubSOITable::SEntry* m_entries;
    std::uint32_t m_count;
    const char* m_class_name;
    const SZubSOIClassTable* m_next;
    std::once_flag m_once;
    SZubSOITable m_table;
};
