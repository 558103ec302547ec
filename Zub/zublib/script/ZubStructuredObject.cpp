// The structured object: member access through a native type description.
#include "Zub/zublib/script/ZubStructuredObject.h"

#include "Zub/zublib/script/ZubInterpretStack.h"

namespace ZubInterpreter
{
wxIMPLEMENT_DYNAMIC_CLASS(StructuredObject, ZubPrototypedScriptableObject);

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// The decimal number a whole path reads as (at most 4294967295), or false.
bool path_index(const ZubDescStr& path, std::uint32_t& index)
{
    const std::uint8_t* bytes = path.get_data();
    const std::uint32_t length = path.get_byte_length();
    // Digits are compared byte by byte, so only texts of one-byte units qualify. Ten digits are
    // enough for 4294967295, and the largest ten-digit number fits easily in 64 bits, so the sum
    // cannot overflow before the range test. Leading zeros are accepted: "007" gives 7.
    if (length == 0 || length > 10 || path.get_unit_size() != 1)
        return false;
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < length; ++i)
    {
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
        value = value * 10 + (bytes[i] - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    index = static_cast<std::uint32_t>(value);
    return true;
}
} // namespace

ZubDescStr StructuredObject::get_class() const
{
    return ascii("Structure");
}

bool StructuredObject::resolve(const SZubSOI& id, SNativeTypeDesc::SResolved& found,
                               int mode) const
{
    // `is_bound` must come first, since the description is dereferenced in the call. An unbound
    // object therefore resolves no path and appears to have no members.
    return is_bound() && SNativeTypeDesc::resolve_path(*m_native_description, m_native_ptr,
                                                       id.get_name(), found, mode);
}

bool StructuredObject::find_next_numeric_member(std::uint32_t from, std::uint32_t& found,
                                                bool backward)
{
    if (!is_bound())
        return false;
    SNativeTypeDesc::SResolved next;
    bool hit = false;
    // 0xFFFFFFFF means no starting member. The search then begins with an empty path and mode 2
    // (from the last leaf) or -2 (from the first). Any other `from` is turned into its decimal
    // name, and mode -1 or 1 steps to the leaf before or after it.
    if (from == 0xFFFFFFFFu)
        hit = SNativeTypeDesc::resolve_path(*m_native_description, m_native_ptr, ZubDescStr(),
                                            next, backward ? 2 : -2);
    else
        hit = SNativeTypeDesc::resolve_path(*m_native_description, m_native_ptr,
                                            SZubSOI(from).get_name(), next, backward ? -1 : 1);
    // Just one neighbour is examined. When its whole path is not a decimal number, such as a
    // dotted path, the result is false and no further leaf is tried.
    return hit && path_index(next.path, found);
}

RuntimeError StructuredObject::execute(ZubScriptableObject*, std::uint32_t,
                                       ZubInterpretStack& stack, ZubVariant&, bool)
{
    return stack.raise_error(sec_type_error);
}

bool StructuredObject::can_put(const SZubSOI& id, ZubInterpretStack&)
{
    SNativeTypeDesc::SResolved found;
    // Mode 0 looks up exactly the given path, so only existing leaves can be assigned and scripts
    // cannot add members.
    return resolve(id, found, 0);
}

bool StructuredObject::delete_member(const SZubSOI& id, ZubInterpretHeap&)
{
    SNativeTypeDesc::SResolved found;
    // Nothing is deleted here. The result is true when no such member exists, which includes every
    // id on an unbound object, and false for a leaf.
    return !resolve(id, found, 0);
}

RuntimeError StructuredObject::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                         const ZubVariant& value)
{
    // Unlike the lookups, which just find nothing, writing through an unbound object raises an
    // error. The test also protects the dereference of the description below.
    if (!is_bound())
        return stack.raise_error(
            sec_reference_error,
            ascii("structured object missing native object or object description"));
    return SNativeTypeDesc::set_path(*m_native_description, stack, m_native_ptr, id.get_name(),
                                     value);
}

RuntimeError StructuredObject::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                               ZubVariant& value)
{
    if (!is_bound())
        return stack.raise_error(
            sec_reference_error,
            ascii("structured object missing native object or object description"));
    return SNativeTypeDesc::get_path(*m_native_description, stack, m_native_ptr, id.get_name(),
                                     value);
}

RuntimeError StructuredObject::fill_local_members_map(ZubInterpretStack&,
                                                      CombStorage<SZubSOI>& list, bool)
{
    // Listing an unbound object succeeds with no members instead of raising the error that reads
    // and writes give.
    if (!is_bound())
        return 0;
    SNativeTypeDesc::SResolved found;
    // An empty path with mode -2 asks for the first leaf; a structure without leaves ends here
    // with an empty list.
    if (!SNativeTypeDesc::resolve_path(*m_native_description, m_native_ptr, ZubDescStr(), found,
                                       -2))
        return 0;
    for (;;)
    {
        SZubSOI id;
        id.assign(found.path);
        if (list.push(id) < 0)
            return 1024;
        // The path is kept in its own object because `found` is overwritten by the next call while
        // that call still needs the path to step from.
        const ZubDescStr last = found.path;
        // Mode 1 moves to the following leaf, and its failure after the last one is the normal way
        // out of the loop.
        if (!SNativeTypeDesc::resolve_path(*m_native_description, m_native_ptr, last, found, 1))
            return 0;
    }
}

bool StructuredObject::has_local_property(const SZubSOI& id, ZubInterpretStack&, bool& enumerable,
                                          bool& writable)
{
    SNativeTypeDesc::SResolved found;
    // On false the two flags are left as the caller set them.
    if (!resolve(id, found, 0))
        return false;
    enumerable = true;
    writable = true;
    return true;
}
} // namespace ZubInterpreter
