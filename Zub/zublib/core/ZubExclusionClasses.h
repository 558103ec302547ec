// Zub::ExclusionClasses: values of numbered objects in named classes whose values exclude
// each other, packed into one 32-bit mask per object, and ExclusionClasses::Group, a set of
// objects whose values agree.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/NoFreeAllocator.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstddef>
#include <cstdint>

namespace Zub
{

// Use: `add_value` for every object, then `lay_out` once, then masks. Each class gets the
// bits needed to write its number of values; a value is written as its number (1, 2, ... in
// order of first appearance; 0 means no value). Classes are laid out in the dictionary's
// iteration order (hash of the UTF-8 name mod 11 buckets, newest first within a bucket).
//
// Ownership: everything lives in block allocators that are freed with the object; nothing is
// freed before. Not copyable. One thread.
// Failures: `lay_out` returns ZubError 1005 when the classes need more than 32 bits;
// conversion of a name to UTF-8 throws its ZubError; exhausted memory throws std::bad_alloc.
class ExclusionClasses
{
public:
    class Group;

    using Name = ZubDescStrE<65001>;

    struct SValue
    {
        // -1 until numbered.
        std::uint32_t number = std::uint32_t(-1);
    };

    // A dictionary allocator that takes its cells from a block allocator owned elsewhere.
    template <class T>
    struct PoolRef
    {
        using value_type = T;
        NoFreeAllocator<T>* pool = nullptr;
        T* allocate(std::size_t n) { return pool->allocate(n); }
        void deallocate(T*, std::size_t) noexcept {}
    };

    using ValueCell = CZUBDictionaryCell<Name, SValue>;
    using Values = CZUBCPDictionary<Name, SValue, CZUBDictionaryHash<Name>,
                                    CZUBDictionaryEqual<Name>, PoolRef<ValueCell>>;

    struct SClass
    {
        // Bits holding the class's value number, and the lowest of them (-1 until laid out).
        std::uint32_t mask = 0;
        std::int32_t shift = -1;
        Values values;
    };

    struct SValueRef
    {
        SClass* the_class = nullptr;
        SValue* value = nullptr;
    };

    using References = CZUBList<SValueRef>;
    using ClassCell = CZUBDictionaryCell<Name, SClass>;
    using Classes = CZUBCPDictionary<Name, SClass, CZUBDictionaryHash<Name>,
                                     CZUBDictionaryEqual<Name>, PoolRef<ClassCell>>;
    using ObjectCell = CZUBDictionaryCell<unsigned, References>;
    using Objects = CZUBDictionary<unsigned, References, CZUBDictionaryHash<unsigned>,
                                   CZUBDictionaryEqual<unsigned>, PoolRef<ObjectCell>>;

    ExclusionClasses();
    ExclusionClasses(const ExclusionClasses&) = delete;
    ExclusionClasses& operator=(const ExclusionClasses&) = delete;
    ~ExclusionClasses();

    // Records that `object` takes value `value_name` in class `class_name` (both created on
    // first mention). False, with nothing added, when the object already holds another
    // value of that class.
    bool add_value(unsigned object, const ZubDescStr& class_name, const ZubDescStr& value_name);
    // Gives each class its bits. 0, or 1005 "too many bits required to store classes,
    // reached while treating class: $0" (the classes laid out before keep their bits).
    ZubError lay_out();
    // The object's mask (0 for an unknown object). Meaningful after `lay_out`.
    std::uint32_t get_mask(unsigned object) const;
    // False when a class holds different non-zero values in a and b; else result = a | b.
    bool combine(std::uint32_t a, std::uint32_t b, std::uint32_t& result) const;
    // The first class (in iteration order) holding different non-zero values in a and b,
    // with the names of both values; false when none.
    bool find_conflict(std::uint32_t a, std::uint32_t b, ZubDescStr& class_name,
                       ZubDescStr& value_a, ZubDescStr& value_b) const;

    const Classes& get_classes() const { return m_classes; }

private:
    NoFreeAllocator<ValueCell> m_value_cells{384};
    NoFreeAllocator<References::Node> m_reference_nodes{256};
    NoFreeAllocator<ClassCell> m_class_cells{1088};
    NoFreeAllocator<ObjectCell> m_object_cells{576};
    Classes m_classes;
    Objects m_objects;
};

// Objects gathered while their masks combine. Borrows the owner, which must outlive it.
class ExclusionClasses::Group
{
public:
    // Owner set, mask 0, no members.
    void start(const ExclusionClasses* owner);
    // Appends `object` when its mask combines with the group's (true). Otherwise false, and
    // `clashing` receives the first member whose own mask does not combine with it.
    bool add(unsigned object, unsigned& clashing);

    std::uint32_t get_mask() const { return m_mask; }
    const CombStorageS<unsigned>& get_members() const { return m_members; }

private:
    const ExclusionClasses* m_owner = nullptr;
    std::uint32_t m_mask = 0;
    CombStorageS<unsigned> m_members;
};

} // namespace Zub
