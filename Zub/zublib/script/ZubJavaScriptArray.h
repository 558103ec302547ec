// ZubJavaScriptArray: the sparse script array (elements are numeric members, `length` an
// unsigned 32-bit counter), the Array constructor and Array.prototype's methods, and the
// element copy that several of them share.
#pragma once

#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <cstdint>

namespace ZubInterpreter
{
struct SClassDesc;
struct SObjectDesc;
} // namespace ZubInterpreter

// Elements are ordinary members with numeric ids (indexes 0 to 4294967294); holes are missing
// members; the element count is not stored. `length` is computed: present, not enumerable,
// reported not writable, never deletable, yet writes to it are accepted and truncate or
// extend the array. Writing an element at or above the length makes the length index + 1.
class ZubJavaScriptArray : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptArray);

public:
    // Unattached, length 0, no prototype (Array.prototype itself).
    ZubJavaScriptArray() = default;
    // On the stack's heap (owned by it), length 0, with the prototype registered under
    // "Array" (none when there is no such registration).
    explicit ZubJavaScriptArray(ZubInterpretStack& stack);

    // A new array as `create` makes it, stored in `value` (object kind); 1024 when it cannot
    // be made. `value` should be rooted by the caller (a `ZubIGCVariant`).
    static RuntimeError create_value(ZubInterpretStack& stack, ZubVariant& value,
                                     ZubJavaScriptArray*& array);

    ZubDescStr get_class() const override;
    // Refuses `length`; other members as a plain object (the length stays).
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    // `length`: `to_array_length`, then `set_length` (a RangeError changes nothing); an
    // element at or above the length first makes the length index + 1.
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    // `length` first when all members are asked, then the plain members.
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

    std::uint32_t get_length() const { return m_length; }
    // Shrinking deletes the own elements at and above `length` (the kept run of elements
    // from the last down, then by walking the numeric members, never the indexes); growing
    // only stores the length.
    void set_length(ZubInterpretStack& stack, std::uint32_t length);

    // `value` as a number that must be an unsigned 32-bit integer (0 to 4294967295), into
    // `length`; anything else (fractions, negatives, NaN, larger values) raises RangeError
    // with an empty message (2017). A failed number conversion is returned as it is.
    static RuntimeError to_array_length(ZubInterpretStack& stack, const ZubVariant& value,
                                        std::uint32_t& length);

    // The "Array" class description (parent Object, an array as prototype, the thirteen
    // methods) and the global constructor's description (selector 216, call and construct).
    static const ZubInterpreter::SClassDesc& class_description();
    static const ZubInterpreter::SObjectDesc& constructor_description();

private:
    std::uint32_t m_length = 0;
};

namespace ZubJavaScript
{
// The member id of element `index`: numeric up to 4294967294, the name of its decimal text
// above (so that generic methods past the last index write ordinary members).
SZubSOI element_id(std::uint64_t index);

// Deletes the own elements of `object` in [from, to) (indexes, half-open) by walking its
// numeric members, never the indexes; elements that refuse deletion stay.
void delete_elements(ZubScriptableObject* object, std::uint32_t from, std::uint64_t to,
                     ZubInterpretHeap& heap);

// Copies the numeric members in [source_start, source_end) of `source` to `destination`
// from `destination_start` on (indexes, half-open). Missing source elements delete the
// destination element when both are one object (holes move with the elements) and leave
// it otherwise. Runs backwards when both are one object and the source starts lower. Runs of
// holes longer than (bit length of the count) + 1 are jumped over through member walks. A
// copy that would pass index 4294967294 raises RangeError (2017) and copies nothing. Every
// element is tried; the first failure is returned.
RuntimeError copy_elements(ZubInterpretStack& stack, ZubScriptableObject* destination,
                           std::uint32_t destination_start, ZubScriptableObject* source,
                           std::uint32_t source_start, std::uint32_t source_end);

// Asks the environment's user interface (when the stack has one) to let it run every 4096
// steps of a long native loop; 1004 when it answers false. `step` counts from 0.
RuntimeError yield_every_4096(ZubInterpretStack& stack, std::uint64_t step);

// Array.prototype's methods by selector (see the .cpp); `sort` (150) lives apart.
RuntimeError array_method(ZubScriptableObject* this_object, std::uint32_t argc,
                          ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                          bool as_constructor);
RuntimeError array_sort(ZubScriptableObject* this_object, std::uint32_t argc,
                        ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                        bool as_constructor);
} // namespace ZubJavaScript
