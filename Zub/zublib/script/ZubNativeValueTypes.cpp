// The value descriptions of the native binding: converters between script values and the
// native field types (integers, texts, tri-states, colours, encodings, line-end styles) and
// the data-set members.
#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/ZubTriState.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ZubInterpreter
{
namespace
{
// Marks both an encoding that is not set and a name that the lookup does not know.
constexpr EEncoding no_encoding = 0xFFFF;

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Requires a stack that has a heap; value_text is the helper that checks for one and returns an
// error.
ZubInterpretHeap& heap_of(ZubInterpretStack& stack)
{
    return *stack.get_heap();
}

// Copies the bytes out, so the field needs no particular alignment or declared type. T must be
// trivially copyable and as wide as the field.
template <class T>
T load(const void* field)
{
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// Writes exactly sizeof(T) bytes; a T wider than the field would overwrite the member after it.
template <class T>
void store(void* field, T value)
{
    std::memcpy(field, &value, sizeof value);
}

// ---- bool ---------------------------------------------------------------------------------

RuntimeError set_bool(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                      const ZubDescStr&)
{
    // The flag is converted into a local first, so a failed conversion leaves the field unchanged.
    // The other converters follow the same pattern.
    bool flag = false;
    const RuntimeError error = heap_of(stack).to_boolean(stack, value, flag);
    if (error == 0)
        store<std::uint8_t>(field, flag ? 1 : 0);
    return error;
}

RuntimeError get_bool(ZubInterpretStack&, const void* field, ZubVariant& value, EZubVariantType,
                      void*, const ZubDescStr&)
{
    // Any non-zero byte reads as true, though the setter writes only 0 and 1.
    value.set_boolean(load<std::uint8_t>(field) != 0);
    return 0;
}

// ---- text ---------------------------------------------------------------------------------

RuntimeError set_text(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                      const ZubDescStr&)
{
    ZubDescStr text;
    const RuntimeError error = heap_of(stack).to_string(stack, value, text);
    // This is an assignment and not a byte copy, so the field must already hold a constructed
    // ZubDescStr.
    if (error == 0)
        *static_cast<ZubDescStr*>(field) = text;
    return error;
}

RuntimeError get_text(ZubInterpretStack&, const void* field, ZubVariant& value, EZubVariantType,
                      void*, const ZubDescStr&)
{
    // Returns 1024 if the stored text cannot be converted to UTF-8.
    return set_utf8_string(*static_cast<const ZubDescStr*>(field), value);
}

// ---- integers -----------------------------------------------------------------------------

template <class T>
RuntimeError set_signed(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                        const ZubDescStr&)
{
    // Narrower types keep the low bits of the 32-bit result without a range check: 300 stored as
    // int8 becomes 44, and 200 becomes -56.
    std::int32_t number = 0;
    const RuntimeError error = heap_of(stack).to_int32(stack, value, number);
    if (error == 0)
        store<T>(field, static_cast<T>(number));
    return error;
}

template <class T>
RuntimeError set_unsigned(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                          const ZubDescStr&)
{
    // Narrowing wraps here as well: 300 stored as uint8 becomes 44, and 4294967295 becomes 255.
    std::uint32_t number = 0;
    const RuntimeError error = heap_of(stack).to_uint32(stack, value, number);
    if (error == 0)
        store<T>(field, static_cast<T>(number));
    return error;
}

template <class T>
RuntimeError get_integer(ZubInterpretStack&, const void* field, ZubVariant& value,
                         EZubVariantType, void*, const ZubDescStr&)
{
    // Integers of up to 32 bits are exact in a double, so reading loses nothing.
    value.set_number(double(load<T>(field)));
    return 0;
}

// ---- tri-state ----------------------------------------------------------------------------

RuntimeError set_tri_state(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                           const ZubDescStr&)
{
    // The rule itself is in tri_state_from_value, which data-set byte members use too.
    std::uint32_t state = 2;
    const RuntimeError error = tri_state_from_value(stack, value, state);
    if (error == 0)
        store<ZubTriState>(field, state);
    return error;
}

RuntimeError get_tri_state(ZubInterpretStack&, const void* field, ZubVariant& value,
                           EZubVariantType, void*, const ZubDescStr&)
{
    tri_state_to_value(load<ZubTriState>(field), value);
    return 0;
}

// ---- colours ------------------------------------------------------------------------------

RuntimeError set_colour(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                        const ZubDescStr&)
{
    // The colour is read from the value's text, so a number is first turned into its string form
    // and then parsed.
    ZubDescStr text;
    const RuntimeError error = heap_of(stack).to_string(stack, value, text);
    if (error != 0)
        return error;
    // Parsed aside: a refused code leaves the field as it was.
    ZubColour colour;
    if (ZubColour::from_string(colour, text).code() != 0)
        return stack.throw_parameterized_error(sec_syntax_error, ascii("bad color string $0"),
                                               text);
    // Reached only with a parsed colour. It is copied bytewise, so ZubColour has to stay trivially
    // copyable.
    store<ZubColour>(field, colour);
    return 0;
}

RuntimeError set_colour_or_none(ZubInterpretStack& stack, void* field, const ZubVariant& value,
                                void* native_object, const ZubDescStr& path)
{
    // Undefined has to be caught before set_colour, where ToString would turn it into the word
    // "undefined" and have that parsed as a colour. It is stored as all zero bytes. Null is not
    // caught and takes the normal way.
    if (value.get_type() == zvt_undefined)
    {
        std::memset(field, 0, sizeof(ZubColour));
        return 0;
    }
    return set_colour(stack, field, value, native_object, path);
}

RuntimeError get_colour(ZubInterpretStack&, const void* field, ZubVariant& value, EZubVariantType,
                        void*, const ZubDescStr&)
{
    return set_utf8_string(ZubColour::to_string(load<ZubColour>(field)), value);
}

// ---- encodings ----------------------------------------------------------------------------

RuntimeError set_encoding(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                          const ZubDescStr&)
{
    ZubDescStr text;
    const RuntimeError error = heap_of(stack).to_string(stack, value, text);
    if (error != 0)
        return error;
    // An empty text clears the setting and is not an error; get_encoding gives the empty text back
    // for it.
    if (text.is_empty())
    {
        store<EEncoding>(field, no_encoding);
        return 0;
    }
    // The text is UTF-8: it is US-ASCII exactly when no byte has the high bit.
    const std::uint8_t* bytes = text.get_data();
    bool is_ascii = true;
    // The loop stops at the first byte with the high bit set.
    for (std::uint32_t i = 0; i < text.get_byte_length() && is_ascii; ++i)
        is_ascii = bytes[i] < 0x80;
    // The name lookup is asked only about ASCII names; any other text counts as unknown at once.
    const EEncoding encoding =
        is_ascii ? ZubMbcsTool::get_encoding_from_name(text) : no_encoding;
    // An ASCII name stores the lookup's answer even when that is no_encoding and the error below
    // follows. A text with other bytes leaves the field as it was.
    if (is_ascii)
        store<EEncoding>(field, encoding);
    if (encoding == no_encoding)
        return stack.throw_parameterized_error(sec_syntax_error,
                                               ascii("bad encoding string '$0'"), text);
    return 0;
}

RuntimeError get_encoding(ZubInterpretStack&, const void* field, ZubVariant& value,
                          EZubVariantType, void*, const ZubDescStr&)
{
    const EEncoding encoding = load<EEncoding>(field);
    // no_encoding is answered here with an empty text, so the name lookup is not asked about the
    // marker.
    return set_utf8_string(encoding == no_encoding ? ZubDescStr()
                                                   : ZubMbcsTool::get_encoding_name(encoding),
                           value);
}

// ---- line-end styles ----------------------------------------------------------------------

RuntimeError set_line_end(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                          const ZubDescStr&)
{
    // Unlike colours and encodings, an unknown name raises no error here: whatever kind the
    // delimiter table answers is stored.
    ZubDescStr text;
    const RuntimeError error = heap_of(stack).to_string(stack, value, text);
    if (error != 0)
        return error;
    // The delimiter table answers 100 for the empty name; here it means "none" (0).
    store<std::int32_t>(field, text.is_empty() ? 0 : ZubTextStreamIter::get_line_delimiter_kind(text));
    return 0;
}

RuntimeError get_line_end(ZubInterpretStack&, const void* field, ZubVariant& value,
                          EZubVariantType, void*, const ZubDescStr&)
{
    const std::int32_t kind = load<std::int32_t>(field);
    // Negative kinds are mapped to 100, the unknown kind, before the table is asked for a name.
    return set_utf8_string(ZubTextStreamIter::get_line_delimiter_name(kind < 0 ? 100 : kind),
                           value);
}

// ---- data sets ----------------------------------------------------------------------------

using Description = ZubDataSetProfile::SDataDescription;

// The "field" of a data-set member is the entry's position cast to a pointer. It must not be
// dereferenced; only the data-set converters may receive it.
std::uintptr_t entry_of(const void* field)
{
    return reinterpret_cast<std::uintptr_t>(field);
}

// Serves as the finder of native_type_data_set, so find_both and path resolution reach profile
// entries like ordinary members. Each mode is turned into a start index and a direction, and
// aliases are then skipped in that direction.
bool find_data_set_member(void* native_object, const ZubDescStr& name, void*& field,
                          const SNativeTypeDesc*& type, bool& opaque, ZubDescStr& name_out,
                          int mode, bool& found)
{
    const auto* set = static_cast<const ZubDataSet*>(native_object);
    // The members come from the profile of this very object, so without an object there is nothing
    // to find, unlike in a static table.
    if (!set || !set->get_profile())
        return false;
    const ZubDataSetProfile& profile = *set->get_profile();
    const std::int64_t count = profile.get_member_count();
    std::int64_t index = -1;
    int direction = 0;
    if (mode == -2)
    {
        index = 0;
        direction = 1;
    }
    else if (mode == 2)
    {
        // For an empty profile this is -1, which the range check below turns into "no member".
        index = count - 1;
        direction = -1;
    }
    else
    {
        // A lookup by name may land on an alias. In mode 0 the direction stays 0, so the alias
        // itself is the answer.
        index = profile.find_member_index(name);
        // Set before the step, so the caller learns that the name exists even when no neighbour
        // follows it.
        if (mode != 0)
            found = index >= 0;
        if (index < 0)
            return false;
        if (mode == 1 || mode == -1)
        {
            // Starts one entry beyond the name and goes on the same way. With a real, b an alias
            // and c real, mode 1 from "a" starts at b, skips it and answers c.
            direction = mode;
            index += mode;
        }
    }
    // Stepping and the ends skip aliases: enumeration lists each real member once.
    while (direction != 0 && index >= 0 && index < count && !profile.get_member(index).is_real())
        index += direction;
    // The walk ran off either end, or only aliases were left in that direction.
    if (index < 0 || index >= count)
        return false;
    // Entry 0 gives a null pointer, so a null field is a valid answer here and must not be taken
    // for a missing one.
    field = reinterpret_cast<void*>(static_cast<std::uintptr_t>(index));
    type = &native_type_data_set_value;
    // Path resolution stops here and takes the entry as a leaf.
    opaque = true;
    if (mode != 0)
        name_out = profile.get_member(index).name;
    return true;
}

// Writes one entry, converting the value by the type its profile declares. `native_object` must be
// the data set that the position in `field` belongs to, which path resolution ensures by passing
// the owner.
RuntimeError set_data_set_value(ZubInterpretStack& stack, void* field, const ZubVariant& value,
                                void* native_object, const ZubDescStr&)
{
    auto* set = static_cast<ZubDataSet*>(native_object);
    // The position is checked against the current profile before it is used as an index.
    if (!set || !set->get_profile() || entry_of(field) >= set->get_profile()->get_member_count())
        return sst_unknown_member;
    const Description& d = set->get_profile()->get_member(entry_of(field));
    ZubInterpretHeap& heap = heap_of(stack);
    RuntimeError error = 0;
    switch (d.type)
    {
    case ZubDataSetProfile::TYPE_INT32:
    case ZubDataSetProfile::TYPE_INT64:
    case ZubDataSetProfile::TYPE_DOUBLE:
    {
        double number = 0;
        error = heap.to_number(stack, value, number);
        if (error != 0)
            return error;
        // Out-of-range numbers do not wrap as they do in set_signed: 3000000000 written to a
        // 32-bit entry gives -2147483648. The unsigned casts only fit the data set's interface,
        // and the getter casts back.
        if (d.type == ZubDataSetProfile::TYPE_INT32)
            set->set_int32(d, static_cast<std::uint32_t>(truncate_to_int32(number)));
        else if (d.type == ZubDataSetProfile::TYPE_INT64)
            set->set_int64(d, static_cast<std::uint64_t>(truncate_to_int64(number)));
        else
            set->set_double(d, number);
        break;
    }
    case ZubDataSetProfile::TYPE_BYTE:
    {
        // Undefined is stored as state 2 and the entry still becomes present; it is not removed.
        std::uint32_t state = 2;
        error = tri_state_from_value(stack, value, state);
        if (error != 0)
            return error;
        set->set_byte(d, static_cast<std::uint8_t>(state));
        break;
    }
    case ZubDataSetProfile::TYPE_STRING:
    {
        ZubDescStr text;
        error = heap.to_string(stack, value, text);
        if (error != 0)
            return error;
        set->set_string(d, text);
        break;
    }
    // An entry of any other type ignores the write and is not marked present.
    default:
        return 0;
    }
    // Reached only after the value was stored, so a failed conversion does not make an absent
    // entry present.
    set->set_present(d, true);
    return 0;
}

RuntimeError get_data_set_value(ZubInterpretStack&, const void* field, ZubVariant& value,
                                EZubVariantType, void* native_object, const ZubDescStr&)
{
    const auto* set = static_cast<const ZubDataSet*>(native_object);
    if (!set || !set->get_profile() || entry_of(field) >= set->get_profile()->get_member_count())
        return sst_unknown_member;
    const Description& d = set->get_profile()->get_member(entry_of(field));
    // Presence is tested before the type, so an absent entry reads as undefined and not as a
    // stored default.
    if (!set->is_present(d))
    {
        value.set_undefined();
        return 0;
    }
    switch (d.type)
    {
    case ZubDataSetProfile::TYPE_INT32:
        // The cast restores the sign: the stored bits 4294967295 read as -1.
        value.set_number(double(static_cast<std::int32_t>(set->get_int32(d))));
        return 0;
    case ZubDataSetProfile::TYPE_INT64:
        // A double holds integers exactly only up to 2^53, so 9007199254740993 reads as
        // 9007199254740992.
        value.set_number(double(static_cast<std::int64_t>(set->get_int64(d))));
        return 0;
    case ZubDataSetProfile::TYPE_DOUBLE:
        value.set_number(set->get_double(d));
        return 0;
    case ZubDataSetProfile::TYPE_BYTE:
        // State 2 reads as undefined, so for these entries a script cannot tell "unknown" from
        // "absent".
        tri_state_to_value(set->get_byte(d), value);
        return 0;
    case ZubDataSetProfile::TYPE_STRING:
        return set_utf8_string(set->get_string(d), value);
    default:
        value.set_undefined();
        return 0;
    }
}
} // namespace

// The range test is written as a negated "inside" test because comparisons with NaN are false; NaN
// thus takes the same way out as numbers that are too large. Without the test, the cast would be
// undefined for such input.
std::int64_t truncate_to_int64(double number)
{
    // [-2^63, 2^63) holds every double that truncates into the width.
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

std::int32_t truncate_to_int32(double number)
{
    // The bounds lie one beyond the range and are excluded, since the fraction is dropped:
    // 2147483647.9 gives 2147483647 and -2147483648.9 gives -2147483648, while 2147483648 is
    // refused.
    if (!(number > -2147483649.0 && number < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(number);
}

RuntimeError tri_state_from_value(ZubInterpretStack& stack, const ZubVariant& value,
                                  std::uint32_t& state)
{
    // Undefined must be tested first, because ToBoolean would make it false and the unknown state
    // would be lost. Null does go through ToBoolean and gives 0.
    if (value.get_type() == zvt_undefined)
    {
        state = 2;
        return 0;
    }
    bool flag = false;
    const RuntimeError error = heap_of(stack).to_boolean(stack, value, flag);
    // On failure `state` keeps what the caller put in.
    if (error == 0)
        state = flag ? 1 : 0;
    return error;
}

void tri_state_to_value(std::uint32_t state, ZubVariant& value)
{
    // States other than 1 and 2 read as false, so a stray 7 gives false and not undefined.
    if (state == 2)
        value.set_undefined();
    else
        value.set_boolean(state == 1);
}

// The value descriptions have neither finder nor members. When path resolution tries to enter such
// a type it finds nothing and takes the member itself as the leaf.
const SNativeTypeDesc native_type_bool = {set_bool, get_bool, nullptr, nullptr, 0, false};
const SNativeTypeDesc native_type_text = {set_text, get_text, nullptr, nullptr, 0, false};
// The template argument must match the width of the native member, since it fixes how many bytes
// are read and written.
const SNativeTypeDesc native_type_int8 = {set_signed<std::int8_t>, get_integer<std::int8_t>,
                                          nullptr, nullptr, 0, false};
const SNativeTypeDesc native_type_int16 = {set_signed<std::int16_t>, get_integer<std::int16_t>,
                                           nullptr, nullptr, 0, false};
const SNativeTypeDesc native_type_int32 = {set_signed<std::int32_t>, get_integer<std::int32_t>,
                                           nullptr, nullptr, 0, false};
const SNativeTypeDesc native_type_uint8 = {set_unsigned<std::uint8_t>, get_integer<std::uint8_t>,
                                           nullptr, nullptr, 0, false};
const SNativeTypeDesc native_type_uint16 = {set_unsigned<std::uint16_t>,
                                            get_integer<std::uint16_t>, nullptr, nullptr, 0, false};
const SNativeTypeDesc native_type_uint32 = {set_unsigned<std::uint32_t>,
                                            get_integer<std::uint32_t>, nullptr, nullptr, 0, false};
const SNativeTypeDesc native_type_tri_state = {set_tri_state, get_tri_state, nullptr, nullptr, 0,
                                               false};
const SNativeTypeDesc native_type_colour = {set_colour, get_colour, nullptr, nullptr, 0, false};
// Differs from native_type_colour only in the setter; reading is shared.
const SNativeTypeDesc native_type_colour_or_none = {set_colour_or_none, get_colour, nullptr,
                                                    nullptr, 0, false};
const SNativeTypeDesc native_type_encoding = {set_encoding, get_encoding, nullptr, nullptr, 0,
                                              false};
const SNativeTypeDesc native_type_line_end = {set_line_end, get_line_end, nullptr, nullptr, 0,
                                              false};
// Has a finder but no converters: writing to a data set as a whole is ignored and reading it gives
// undefined. Only its entries carry values.
const SNativeTypeDesc native_type_data_set = {nullptr, nullptr, find_data_set_member, nullptr, 0,
                                              false};
const SNativeTypeRegistration data_set_registration("ZubDataSet", native_type_data_set);
// find_data_set_member hands out the address of this description for every entry; the entry's real
// type is looked up in the profile on each access.
const SNativeTypeDesc native_type_data_set_value = {set_data_set_value, get_data_set_value,
                                                    nullptr, nullptr, 0, false};
} // namespace ZubInterpreter
