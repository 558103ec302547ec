// ZubDataSetProfile: the run-time declared layout of a ZubDataSet: its members (id, name,
// type, aliases) in increasing id order, with per-type counts and a name index.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>
#include <memory>

// A real member owns one value and one presence byte; an alias stands for an earlier real
// member and reads and writes its value. Values are grouped by type (see ZubDataSet).
//
// Ownership: reference counted (atomic, ZubRefCounted); filled once, then shared read-only
// by the data sets laid out from it.
// Threads: filling and lookups by name (which build the name index on first use) need one
// thread at a time; everything else only reads.
// Failures: `add_member` returns ZubError 1003 for members out of id order, an alias of an
// unknown member or an unknown type; `merge` throws 1003 for an alias whose member is
// missing; exhausted memory throws 1024.
class ZubDataSetProfile : public ZubRefCounted
{
public:
    // Member type codes.
    enum EType : std::int32_t
    {
        TYPE_INT32 = 0,
        TYPE_INT64 = 1,
        TYPE_DOUBLE = 2,
        TYPE_BYTE = 3,
        TYPE_STRING = 4,
        TYPE_UNSET = 6
    };
    static constexpr int TYPE_COUNT = 5;

    // One member.
    struct SDataDescription
    {
        std::uint32_t id = 0;
        // -1 for a real member, else the id of the real member this name stands for.
        std::int32_t alias_of = -1;
        ZubDescStr name;
        std::int32_t type = TYPE_UNSET;
        // Position of the value within its type's group.
        std::int32_t index = -1;
        // Position of the member's presence byte.
        std::int32_t presence_index = -1;

        bool is_real() const { return alias_of == -1; }
        // By id.
        static int order_by_member(const SDataDescription& a, const SDataDescription& b, void*)
        {
            return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
        }
    };

    // One entry of a static member table: the name is `name_length` bytes in `name_encoding`.
    struct SMemberTableEntry
    {
        std::uint32_t id;
        std::int32_t alias_of;
        const char* name;
        std::uint64_t name_length;
        EEncoding name_encoding;
        std::int32_t type;
    };
    // Entries in increasing id order.
    struct SMemberTable
    {
        const SMemberTableEntry* entries;
        std::uint32_t count;
    };

    using Members = CombStorage<SDataDescription>;

    // No members.
    ZubDataSetProfile() = default;
    // As `reset`; a failure code is thrown.
    explicit ZubDataSetProfile(const SMemberTable& table);
    ZubDataSetProfile(const ZubDataSetProfile&) = delete;
    ZubDataSetProfile& operator=(const ZubDataSetProfile&) = delete;
    ~ZubDataSetProfile() override = default;

    // A new profile holding a copy of this one.
    virtual ZubSmartPtr<ZubDataSetProfile> clone() const;
    // Drops everything, then `add_members`.
    virtual ZubError reset(const SMemberTable& table);
    // Takes other's members, counts and name index; other is left empty.
    virtual void move_from(ZubDataSetProfile& other);
    // A copy of other's members and counts; the name index is rebuilt on demand.
    virtual void copy_from(const ZubDataSetProfile& other);

    // Appends a member with an id above every other. A real member gets the next presence
    // index (also written to `presence`, when given) and the next index of its type; an
    // alias takes type, index and presence index of member `alias_of`. 0 or 1003.
    ZubError add_member(std::uint32_t id, std::int32_t type, std::int32_t* presence,
                        const ZubDescStr& name, std::int32_t alias_of = -1);
    // `add_member` for each entry; the first failure stops and is returned.
    ZubError add_members(const SMemberTable& table);
    // Merges `other` (in id order) with ids shifted by `offset` and names prefixed by
    // `prefix` (empty names stay empty). On an equal id this profile's member is kept.
    // Presence indexes become positions in the merged list. Returns 0; throws 1003 when an
    // alias's real member is missing (the profile is then unchanged).
    ZubError merge(const Members& other, std::uint32_t offset, const ZubDescStr& prefix);

    // Position of the member named `name` (compared in UTF-8); -1 when unknown.
    std::int32_t find_member_index(const ZubDescStr& name) const;
    // The member named `name`, null when unknown. Borrowed until the members change.
    const SDataDescription* find_member(const ZubDescStr& name) const;
    // The member with id `id` (binary search), null when unknown.
    const SDataDescription* find_member_by_id(std::uint32_t id) const;

    const Members& get_members() const { return m_members; }
    std::uint32_t get_member_count() const { return m_members.nb_elem(); }
    const SDataDescription& get_member(std::uint32_t position) const { return m_members[position]; }
    // Values of type `type` (0..4).
    std::uint32_t get_type_count(int type) const { return m_type_counts[type]; }
    // The presence index the next real member gets.
    std::uint32_t get_real_member_count() const { return m_real_member_count; }

private:
    using NameIndex = CZUBDictionary<ZubDescStrE<65001>, unsigned>;

    void drop_index() const { m_name_index.reset(); }

    Members m_members;
    std::uint32_t m_type_counts[TYPE_COUNT] = {0, 0, 0, 0, 0};
    std::uint32_t m_real_member_count = 0;
    mutable std::unique_ptr<NameIndex> m_name_index;
};
