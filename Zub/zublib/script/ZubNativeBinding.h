// The native structure binding: static descriptions of native structures and value types
// (`SNativeTypeDesc`, `SNativeMemberDesc`), dotted member paths over nested structures, and
// the single-value converters (text, integers, tri-state, colour, encoding, line-end style,
// data-set values, enumerations by name) that scripter classes reuse.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubVariant.h"

#include <cstdint>

namespace ZubInterpreter
{
struct SNativeTypeDesc;

// Stores a script value into `field`. `native_object` is the structure holding the member
// (null for a single value), `path` the member path (empty for a single value). Conversion
// failures are returned unchanged (2017 stays pending).
using NativeSetter = RuntimeError (*)(ZubInterpretStack& stack, void* field, const ZubVariant& value,
                                      void* native_object, const ZubDescStr& path);
// Reads `field` into `value`; the kind hint is ignored by the converters of this file.
using NativeGetter = RuntimeError (*)(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                                      EZubVariantType hint, void* native_object,
                                      const ZubDescStr& path);
// Finds members a static table does not list. Modes: 0 the name, -2 the first member, 2 the
// last, 1 the member after the name, -1 the one before. Writes field, type and opaque flag
// of the answer, its name for the stepping modes, and (modes 0, 1, -1) in `found` whether
// the given name is one of its members. `name` is UTF-8.
using NativeMemberFinder = bool (*)(void* native_object, const ZubDescStr& name, void*& field,
                                    const SNativeTypeDesc*& type, bool& opaque, ZubDescStr& name_out,
                                    int mode, bool& found);

// One static member of a structure.
struct SNativeMemberDesc
{
    // UTF-8 literal.
    ZubStaticStrS name;
    // Byte offset of the member within its structure (`offsetof` of a standard-layout type).
    std::uint32_t offset;
    const SNativeTypeDesc* type;
    // A leaf for path resolution even when its type has members (read and written whole).
    bool opaque;
    // The structure holds a pointer to the value at `offset`.
    bool indirect;
};

// A value type or a structure type (constant data). A structure's static members are sorted
// ascending by `ZubDescStr::compare` mode 0 of their names: the binary search depends on it.
struct SNativeTypeDesc
{
    // Null: writes are ignored.
    NativeSetter setter;
    // Null: reads give undefined.
    NativeGetter getter;
    NativeMemberFinder finder;
    const SNativeMemberDesc* members;
    std::uint32_t member_count;
    // With both sources: true, the static members come first; false, the finder's.
    bool static_first;

    // Where a resolved path leads: the value's address, its type and opaque flag, the
    // structure holding it (the native object its converters get) and, for the stepping
    // modes, the leaf path found (UTF-8).
    struct SResolved
    {
        void* field = nullptr;
        const SNativeTypeDesc* type = nullptr;
        bool opaque = false;
        void* owner = nullptr;
        ZubDescStr path;
    };

    // The static table alone (binary search; modes as `NativeMemberFinder`; `name` UTF-8).
    static bool find_static_member(const SNativeTypeDesc& type, void* native_object,
                                   const ZubDescStr& name, void*& field,
                                   const SNativeTypeDesc*& member_type, bool& opaque,
                                   ZubDescStr& name_out, int mode, bool& found);
    // Static table and finder together: one source completely, then the other.
    static bool find_member(const SNativeTypeDesc& type, void* native_object,
                            const ZubDescStr& name, void*& field,
                            const SNativeTypeDesc*& member_type, bool& opaque,
                            ZubDescStr& name_out, int mode, bool& found);
    // Resolves a dotted path (any encoding; compared in UTF-8). Mode 0 finds the path
    // itself (a leaf or an inner node; the empty path is the object); -2 and 2 the first and
    // last leaf; 1 and -1 the leaf after or before the path's leaf.
    static bool resolve_path(const SNativeTypeDesc& type, void* native_object,
                             const ZubDescStr& path, SResolved& out, int mode,
                             char separator = '.');
    // 2000 when the path does not resolve; else the found type's setter (0 without one).
    static RuntimeError set_path(const SNativeTypeDesc& type, ZubInterpretStack& stack,
                                 void* native_object, const ZubDescStr& path,
                                 const ZubVariant& value, char separator = '.');
    // 2000 when the path does not resolve; else the found type's getter (undefined without).
    static RuntimeError get_path(const SNativeTypeDesc& type, ZubInterpretStack& stack,
                                 void* native_object, const ZubDescStr& path, ZubVariant& value,
                                 EZubVariantType hint = zvt_none, char separator = '.');

    // A single value through this description (no native object, empty path).
    template <class T>
    RuntimeError get(ZubInterpretStack& stack, const T& field, ZubVariant& value,
                     EZubVariantType hint = zvt_none) const
    {
        if (!getter)
        {
            value.set_undefined();
            return 0;
        }
        return getter(stack, &field, value, hint, nullptr, ZubDescStr());
    }
    template <class T>
    RuntimeError set(ZubInterpretStack& stack, T& field, const ZubVariant& value) const
    {
        return setter ? setter(stack, &field, value, nullptr, ZubDescStr()) : 0;
    }
};

// A description named in the process-wide list that checks walk (each static member table
// must be sorted). Declare one static instance beside each structure description; it links
// itself at static initialisation.
struct SNativeTypeRegistration
{
    SNativeTypeRegistration(const char* name, const SNativeTypeDesc& description);
    SNativeTypeRegistration(const SNativeTypeRegistration&) = delete;
    SNativeTypeRegistration& operator=(const SNativeTypeRegistration&) = delete;

    // The registered descriptions, last constructed first.
    static const SNativeTypeRegistration* first();

    const char* name;
    const SNativeTypeDesc* description;
    const SNativeTypeRegistration* next;
};

// The byte offset of a member within its structure, for `SNativeMemberDesc::offset` where
// `offsetof` does not apply (structures that are not standard-layout, such as those holding
// a ZubDescStr). No constructor runs; the probe only takes the member's address. Classes
// with virtual bases are not supported.
template <class S, class M>
std::uint32_t native_offset(M S::*member)
{
    union UProbe
    {
        UProbe() {}
        ~UProbe() {}
        S object;
        unsigned char bytes[sizeof(S)];
    } probe;
    return static_cast<std::uint32_t>(reinterpret_cast<const unsigned char*>(&(probe.object.*member)) -
                                      probe.bytes);
}

// ---- Value descriptions (ZubNativeValueTypes.cpp) -------------------------------------
// Field types: bool (1 byte), ZubDescStr, std::int8_t / int16_t / int32_t, std::uint8_t /
// uint16_t / uint32_t (32-bit long members use the 32-bit ones), ZubTriState, ZubColour,
// EEncoding, line-end style (std::int32_t kind, 0 to 4, 100 unknown).
extern const SNativeTypeDesc native_type_bool;
extern const SNativeTypeDesc native_type_text;
extern const SNativeTypeDesc native_type_int8;
extern const SNativeTypeDesc native_type_int16;
extern const SNativeTypeDesc native_type_int32;
extern const SNativeTypeDesc native_type_uint8;
extern const SNativeTypeDesc native_type_uint16;
extern const SNativeTypeDesc native_type_uint32;
extern const SNativeTypeDesc native_type_tri_state;
extern const SNativeTypeDesc native_type_colour;
extern const SNativeTypeDesc native_type_colour_or_none;
extern const SNativeTypeDesc native_type_encoding;
extern const SNativeTypeDesc native_type_line_end;
// A `ZubDate` (ZubNativeDateValue.cpp): read as a new Date object (its time the date
// converted to whole milliseconds, NaN for null); written from a Date object's time, any
// other value first going through the Date constructor.
extern const SNativeTypeDesc native_type_date;
// A `ZubDataSet` as a structure: its profile's entries as members (aliases are found by
// name but skipped by enumeration and stepping). The field of an entry is its position in
// the profile; the native object the data set.
extern const SNativeTypeDesc native_type_data_set;
extern const SNativeTypeDesc native_type_data_set_value;

// ToNumber truncated toward zero; NaN and out-of-range numbers give the most negative value
// of the width.
std::int64_t truncate_to_int64(double number);
std::int32_t truncate_to_int32(double number);

// The tri-state rule on a plain number (0 no, 1 yes, 2 unknown): undefined gives 2, else
// ToBoolean; and back (2 undefined, else whether it is 1).
RuntimeError tri_state_from_value(ZubInterpretStack& stack, const ZubVariant& value,
                                  std::uint32_t& state);
void tri_state_to_value(std::uint32_t state, ZubVariant& value);

// ---- Enumerations by name -------------------------------------------------------------

using EnumParser = bool (*)(const ZubDescStr& text, int& value);
using EnumFormatter = ZubDescStr (*)(int value);

// ToString of the value, then the parser decides; refused: Error (224) "invalid value '$0'"
// and the field is left.
RuntimeError set_enum_by_name(ZubInterpretStack& stack, int& field, const ZubVariant& value,
                              EnumParser parser);
// The formatter's text, in UTF-8, as a string value.
RuntimeError get_enum_name(ZubInterpretStack& stack, int field, ZubVariant& value,
                           EnumFormatter formatter);

// Raises Error (224) "invalid value '$0'" for `text`.
RuntimeError raise_invalid_value(ZubInterpretStack& stack, const ZubDescStr& text);
// The value's text for the by-name setters (ToString without quotes).
RuntimeError value_text(ZubInterpretStack& stack, const ZubVariant& value, ZubDescStr& text);
// A text as a UTF-8 string value (1024 when it cannot be converted).
RuntimeError set_utf8_string(const ZubDescStr& text, ZubVariant& value);

// The same with a parser that fills any (copyable) object. The parser works on a copy,
// stored only when it accepts, so a refused text leaves the field whole.
template <class T>
RuntimeError set_by_name(ZubInterpretStack& stack, T& field, const ZubVariant& value,
                         bool (*parser)(const ZubDescStr& text, T& out))
{
    ZubDescStr text;
    const RuntimeError error = value_text(stack, value, text);
    if (error != 0)
        return error;
    T parsed = field;
    if (!parser(text, parsed))
        return raise_invalid_value(stack, text);
    field = parsed;
    return 0;
}
// The formatter receives the field's address.
template <class T>
RuntimeError get_by_formatter(ZubInterpretStack&, const T& field, ZubVariant& value,
                              ZubDescStr (*formatter)(const T* field))
{
    return set_utf8_string(formatter(&field), value);
}
} // namespace ZubInterpreter
