/*
 * Packs the values of mutually exclusive classes into one 32-bit mask per object, so that bit
 * operations tell whether objects can go together. add_value collects the values, lay_out then
 * gives each class its own run of bits, and get_mask, combine and find_conflict work with that
 * layout. Values added later need a new lay_out, which makes masks fetched before it stale. A
 * Group gathers the masks of its members and relies on its owner's layout staying unchanged.
 */
#include "Zub/zublib/core/ZubExclusionClasses.h"

#include <new>

namespace Zub
{

namespace
{
// Size and factor of every dictionary: 11 buckets.
constexpr int kSize = 80;
constexpr int kFactor = 4;

// Bits needed to write n (1 for 1, 2 for 2 and 3, 3 for 4 to 7 ...).
std::uint32_t bit_length(std::uint32_t n)
{
    std::uint32_t bits = 0;
    for (; n != 0; n >>= 1)
        ++bits;
    return bits;
}
} // namespace

// Mask 0 and shift -1 mark a class without a layout: it cannot clash, and get_mask passes over it.
ExclusionClasses::ExclusionClasses()
    : m_classes(
          SClass{0, -1,
                 Values(SValue{}, kSize, kFactor, {}, {}, PoolRef<ValueCell>{&m_value_cells})},
          kSize, kFactor, {}, {}, PoolRef<ClassCell>{&m_class_cells}),
      m_objects(References(), kSize, kFactor, {}, {}, PoolRef<ObjectCell>{&m_object_cells})
{
}

ExclusionClasses::~ExclusionClasses()
{
    // The reference nodes belong to their block allocator: unchain them before the lists
    // would delete them one by one.
    for (Objects::Iterator it = m_objects.Begin(); it != m_objects.End(); ++it)
    {
        References& list = *it;
        // Starts again from the first node each time, since an unchained node no longer leads to
        // the next.
        while (list.Begin() != list.End())
            list.unchain(list.Begin().node());
    }
}

// False when the object already has another value of this class; the class and the value stay
// registered even so. Repeating the same value is accepted and leaves the mask unchanged.
bool ExclusionClasses::add_value(unsigned object, const ZubDescStr& class_name,
                                 const ZubDescStr& value_name)
{
    SClass& the_class = m_classes[Name(class_name)];
    SValue& value = the_class.values[Name(value_name)];
    // The count includes the new entry, so numbers start at 1 and 0 means "no value of this
    // class".
    if (value.number == std::uint32_t(-1))
        value.number = std::uint32_t(the_class.values.Count());
    References& references = m_objects[object];
    for (References::Iterator it = references.Begin(); it != references.End(); ++it)
    {
        if (it->the_class == &the_class && it->value != &value)
            return false;
    }
    References::Node* node = ::new (m_reference_nodes.allocate(1)) References::Node();
    node->value = SValueRef{&the_class, &value};
    references.chain_at_end(node);
    return true;
}

ZubError ExclusionClasses::lay_out()
{
    std::uint32_t position = 0;
    for (Classes::Iterator it = m_classes.Begin(); it != m_classes.End(); ++it)
    {
        SClass& the_class = *it;
        // Three values take 2 bits, a fourth makes it 3. Classes of three and one values, in that
        // order, get the binary masks 011 and 100.
        const std::uint32_t width = bit_length(std::uint32_t(the_class.values.Count()));
        if (position + width > 32)
            return ZubError(1005,
                            ZubDescStr("too many bits required to store classes, reached while "
                                       "treating class: $0",
                                       ZUB_STR_END, ZubEnc::utf8),
                            it.GetKey());
        the_class.shift = std::int32_t(position);
        // Computed in 64 bits, as shifting a 32-bit operand by 32 is undefined.
        the_class.mask = std::uint32_t(((std::uint64_t(1) << width) - 1) << position);
        position += width;
    }
    return 0;
}

std::uint32_t ExclusionClasses::get_mask(unsigned object) const
{
    Objects::Iterator it = m_objects.Find(object);
    if (it == m_objects.End())
        return 0;
    std::uint32_t mask = 0;
    for (References::Iterator r = it->Begin(); r != it->End(); ++r)
    {
        if (r->the_class->shift >= 0)
            mask |= r->value->number << r->the_class->shift;
    }
    return mask;
}

bool ExclusionClasses::combine(std::uint32_t a, std::uint32_t b, std::uint32_t& result) const
{
    for (Classes::Iterator it = m_classes.Begin(); it != m_classes.End(); ++it)
    {
        const std::uint32_t mask = it->mask;
        // With class mask 011, 001 and 010 clash, while 001 and 101 agree in this class. On a
        // clash the result is not written.
        if ((a & mask) != 0 && (b & mask) != 0 && (a & mask) != (b & mask))
            return false;
    }
    result = a | b;
    return true;
}

bool ExclusionClasses::find_conflict(std::uint32_t a, std::uint32_t b, ZubDescStr& class_name,
                                     ZubDescStr& value_a, ZubDescStr& value_b) const
{
    for (Classes::Iterator it = m_classes.Begin(); it != m_classes.End(); ++it)
    {
        const SClass& the_class = *it;
        const std::uint32_t mask = the_class.mask;
        if ((a & mask) == 0 || (b & mask) == 0 || (a & mask) == (b & mask))
            continue;
        // Undoes the shift of get_mask, giving the number stored with the value.
        const std::uint32_t number_a = (a & mask) >> the_class.shift;
        const std::uint32_t number_b = (b & mask) >> the_class.shift;
        class_name = it.GetKey();
        value_a = ZubDescStr();
        value_b = ZubDescStr();
        for (Values::Iterator v = the_class.values.Begin(); v != the_class.values.End(); ++v)
        {
            if (v->number == number_a)
                value_a = v.GetKey();
            if (v->number == number_b)
                value_b = v.GetKey();
        }
        return true;
    }
    return false;
}

void ExclusionClasses::Group::start(const ExclusionClasses* owner)
{
    m_owner = owner;
    m_mask = 0;
    m_members.empty();
}

bool ExclusionClasses::Group::add(unsigned object, unsigned& clashing)
{
    const std::uint32_t mask = m_owner->get_mask(object);
    std::uint32_t combined = 0;
    if (m_owner->combine(m_mask, mask, combined))
    {
        // Pushed before the mask changes, so a failed push leaves the mask matching the members.
        if (m_members.push(object) < 0)
            throw ZubError(1024, "CombStorageS");
        m_mask = combined;
        return true;
    }
    // The combined mask does not tell which member set a bit, so each is tried in turn; the first
    // that clashes is reported and the group stays unchanged.
    for (std::uint32_t k = 0; k < m_members.nb_elem(); ++k)
    {
        std::uint32_t ignored = 0;
        if (!m_owner->combine(m_owner->get_mask(m_members[k]), mask, ignored))
        {
            clashing = m_members[k];
            break;
        }
    }
    return false;
}

} // namespace Zub
