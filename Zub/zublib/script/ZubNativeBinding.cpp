// Member search, dotted path resolution and the by-name helpers of the native binding.
#include "Zub/zublib/script/ZubNativeBinding.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubScriptTextSupport.h"

#include <cstring>
#include <string>
#include <string_view>

namespace ZubInterpreter
{
namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

ZubDescStr utf8_text(std::string_view bytes)
{
    // The length is passed explicitly because a view taken from the middle of a path has no
    // terminator of its own.
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

// The bytes of a text in UTF-8 (`holder` keeps a converted copy alive).
std::string_view utf8_view(const ZubDescStr& text, ZubDescStr& holder)
{
    // An empty text yields an empty view whose data pointer may be null; compare_name allows for
    // that.
    if (text.is_empty())
        return std::string_view();
    const EEncoding encoding = text.get_encoding();
    const ZubDescStr* source = &text;
    // US-ASCII bytes are valid UTF-8 as they stand, so these two encodings are viewed in place.
    // Any other encoding is converted into `holder`.
    if (encoding != ZubEnc::utf8 && encoding != ZubEnc::us_ascii)
    {
        holder = text.converted(ZubEnc::utf8, false);
        source = &holder;
    }
    // The view borrows its bytes from `text` or from `holder`, so both must outlive it. This is
    // why the callers declare the holder next to the call that uses the view.
    return std::string_view(reinterpret_cast<const char*>(source->get_data()),
                            source->get_byte_length());
}

// Member name against a UTF-8 name: negative, 0 or positive. UTF-8 byte order is code point
// order, so literals in UTF-8 or ASCII compare bytes.
int compare_name(const ZubStaticStrS& member, std::string_view name)
{
    if (member.encoding == ZubEnc::utf8 || member.encoding == ZubEnc::us_ascii)
    {
        const std::size_t common = std::min<std::size_t>(member.byte_length, name.size());
        // memcmp is skipped for a zero length since an empty view may carry a null pointer. It
        // compares bytes as unsigned values, which the code point order depends on.
        const int c = common == 0 ? 0 : std::memcmp(member.text, name.data(), common);
        if (c != 0)
            return c < 0 ? -1 : 1;
        // With equal common bytes the shorter name sorts first: "size" comes before "sizes".
        return member.byte_length < name.size() ? -1 : member.byte_length > name.size() ? 1 : 0;
    }
    // A literal in another encoding goes through ZubDescStr::compare, which is told that the other
    // side is UTF-8.
    ZubDescStr text;
    text = member;
    return text.compare(name.data(), name.size(), ZubEnc::utf8, 0);
}

// Turns a member description into the address of its value. A null object gives a null field
// instead of an offset from null, so a path can be resolved for its type alone.
void* member_field(const SNativeMemberDesc& member, void* native_object)
{
    if (!native_object)
        return nullptr;
    void* field = static_cast<unsigned char*>(native_object) + member.offset;
    if (!member.indirect)
        return field;
    // The stored pointer is copied out bytewise, whatever its declared pointee type. If it is
    // null, the result is null and nested members resolve to null fields too.
    void* target = nullptr;
    std::memcpy(&target, field, sizeof target);
    return target;
}

// Searches the static table only. Modes -2 and 2 take the ends of the table without looking at
// `name`; the other modes need an exact match first.
bool find_static(const SNativeTypeDesc& type, void* native_object, std::string_view name,
                 void*& field, const SNativeTypeDesc*& member_type, bool& opaque,
                 ZubDescStr& name_out, int mode, bool& found)
{
    if (!type.members || type.member_count == 0)
        return false;
    std::int64_t index = 0;
    if (mode == 2)
        index = std::int64_t(type.member_count) - 1;
    else if (mode != -2)
    {
        std::int64_t lo = 0;
        // Signed 64-bit bounds let `hi` reach -1 when the name sorts before the first member,
        // which ends the loop.
        std::int64_t hi = std::int64_t(type.member_count) - 1;
        bool exact = false;
        while (lo <= hi)
        {
            const std::int64_t mid = lo + (hi - lo) / 2;
            const int c = compare_name(type.members[mid].name, name);
            if (c < 0)
                lo = mid + 1;
            else if (c > 0)
                hi = mid - 1;
            else
            {
                lo = mid;
                exact = true;
                break;
            }
        }
        // Set before the checks that can still fail: find_both must learn that the name is in this
        // table even when there is no neighbour to step to.
        if (mode != 0)
            found = exact;
        // Stepping from a name that is not in the table fails; it does not continue from the
        // nearest member.
        if (!exact)
            return false;
        // With three members and a match at index 2, mode 1 gives index 3 and so false, while
        // `found` is already true. Mode 0 keeps the matched index.
        index = lo + (mode == 1 ? 1 : mode == -1 ? -1 : 0);
        if (index < 0 || index >= std::int64_t(type.member_count))
            return false;
    }
    const SNativeMemberDesc& member = type.members[index];
    // Mode 0 leaves `name_out` alone, so callers must use the name they asked for.
    if (mode != 0)
        name_out = member.name;
    member_type = member.type;
    opaque = member.opaque;
    field = member_field(member, native_object);
    return true;
}

bool find_dynamic(const SNativeTypeDesc& type, void* native_object, std::string_view name,
                  void*& field, const SNativeTypeDesc*& member_type, bool& opaque,
                  ZubDescStr& name_out, int mode, bool& found)
{
    // The end modes take no starting name, so the finder gets an empty text for them.
    const ZubDescStr text = (mode == 2 || mode == -2) ? ZubDescStr() : utf8_text(name);
    return type.finder(native_object, text, field, member_type, opaque, name_out, mode, found);
}

// Joins the static table and the finder into one sequence. The source that comes first in the
// direction of travel is asked first, and the other one continues where it ends.
bool find_both(const SNativeTypeDesc& type, void* native_object, std::string_view name,
               void*& field, const SNativeTypeDesc*& member_type, bool& opaque,
               ZubDescStr& name_out, int mode, bool& found)
{
    const bool has_static = type.members && type.member_count != 0;
    if (!type.finder)
        return find_static(type, native_object, name, field, member_type, opaque, name_out, mode,
                           found);
    if (!has_static)
        return find_dynamic(type, native_object, name, field, member_type, opaque, name_out, mode,
                            found);
    using Source = bool (*)(const SNativeTypeDesc&, void*, std::string_view, void*&,
                            const SNativeTypeDesc*&, bool&, ZubDescStr&, int, bool&);
    // Backward modes (-1 and 2) reverse the order. With `static_first` true, mode 1 asks the table
    // and then the finder, while mode 2 asks the finder first because its members come last. In
    // mode 0 the order decides which source wins when both know the name.
    const bool finder_first = ((mode == -1 || mode == 2) == type.static_first);
    const Source first = finder_first ? find_dynamic : find_static;
    const Source second = finder_first ? find_static : find_dynamic;
    bool own = false;
    if (first(type, native_object, name, field, member_type, opaque, name_out, mode, own))
    {
        found = own;
        return true;
    }
    // If the first source does not know the name, the second gets the mode unchanged. If it knows
    // the name but has no neighbour left, the step crosses over: with static members a, b and
    // finder member x, mode 1 from "b" asks the finder for its first member and gets x.
    int second_mode = mode;
    if (own && mode == 1)
        second_mode = -2;
    else if (own && mode == -1)
        second_mode = 2;
    bool other = false;
    const bool hit = second(type, native_object, name, field, member_type, opaque, name_out,
                            second_mode, other);
    // `found` tells whether the name exists in either source; the return value tells whether there
    // is an answer. At the very end of the sequence a step gives true and false.
    found = own || other;
    return hit;
}

// One level of path resolution (see `SNativeTypeDesc::resolve_path`); `path` accumulates the
// leaf path for the non-zero modes.
bool resolve(const SNativeTypeDesc& type, void* native_object, std::string_view rest_path,
             int mode, char separator, std::string& path, SNativeTypeDesc::SResolved& out)
{
    std::string_view head;
    std::string_view rest;
    int step = mode;
    if (mode != 2 && mode != -2)
    {
        // Splits at the first separator: "a.b.c" gives head "a" and rest "b.c". Without a
        // separator the rest is empty, and so it is for "a.", which therefore acts like "a".
        const std::size_t dot = rest_path.find(separator);
        head = rest_path.substr(0, dot);
        if (dot != std::string_view::npos)
            rest = rest_path.substr(dot + 1);
        // While path remains below the head, this level only locates the head; the stepping is
        // done deeper down.
        if (mode != 0 && !rest.empty())
            step = 0;
    }
    void* field = nullptr;
    const SNativeTypeDesc* member_type = nullptr;
    bool opaque = false;
    bool found = false;
    ZubDescStr name;
    if (!find_both(type, native_object, head, field, member_type, opaque, name, step, found))
        return false;
    // Remembers the length of the path so far, so that a step that fails further down can take
    // this level's part off again.
    const std::size_t before = path.size();
    if (mode != 0)
    {
        if (!path.empty())
            path += separator;
        // A mode 0 search gives no name back, so the head itself is appended. Otherwise the name
        // comes from the member that was reached.
        if (step == 0)
            path.append(head);
        else
        {
            ZubDescStr holder;
            path.append(utf8_view(name, holder));
        }
    }
    // After stepping to a neighbour the search has to enter it from the near side: mode 1 becomes
    // -2 (its first leaf) and mode -1 becomes 2 (its last leaf). In the other cases the mode goes
    // down unchanged.
    const bool sibling = (mode == 1 || mode == -1) && step == mode;
    const int down = sibling ? -2 * mode : mode;
    const bool leaf_type = !member_type;
    // Opaque members and members without a type are not entered; they count as leaves below.
    if (!opaque && !leaf_type)
    {
        if (mode == 0 && rest.empty())
        {
            // The member itself (a leaf or an inner node whose type serves the access).
            out = {field, member_type, opaque, native_object, ZubDescStr()};
            return true;
        }
        // The member's address becomes the native object of the next level. Failure is not final
        // here: in the end modes, or after a step, it means that the member has nothing inside and
        // is itself the leaf.
        if (resolve(*member_type, field, rest, down, separator, path, out))
            return true;
    }
    if (mode == 0)
    {
        // Path is left over but the member could not be entered or lacks that name, so the path
        // does not resolve.
        if (!rest.empty())
            return false;
        out = {field, member_type, opaque, native_object, ZubDescStr()};
        return true;
    }
    if (mode == 1 || mode == -1)
    {
        if (!sibling)
        {
            // The level below had no further leaf. With members a (holding b and c) and d, mode 1
            // from "a.c" finds nothing after c, cuts "a" off the path and steps from "a" to "d".
            // The repeated call has no rest, so it steps at this level and cannot come back here.
            path.resize(before);
            return resolve(type, native_object, head, mode, separator, path, out);
        }
    }
    // The owner is the structure that directly holds the member, not the outermost object. The
    // path is left empty for resolve_path to fill in.
    out = {field, member_type, opaque, native_object, ZubDescStr()};
    return true;
}
} // namespace

bool SNativeTypeDesc::find_static_member(const SNativeTypeDesc& type, void* native_object,
                                         const ZubDescStr& name, void*& field,
                                         const SNativeTypeDesc*& member_type, bool& opaque,
                                         ZubDescStr& name_out, int mode, bool& found)
{
    // The holder must live until the search returns, since the name view may point into it.
    ZubDescStr holder;
    return find_static(type, native_object, utf8_view(name, holder), field, member_type, opaque,
                       name_out, mode, found);
}

bool SNativeTypeDesc::find_member(const SNativeTypeDesc& type, void* native_object,
                                  const ZubDescStr& name, void*& field,
                                  const SNativeTypeDesc*& member_type, bool& opaque,
                                  ZubDescStr& name_out, int mode, bool& found)
{
    ZubDescStr holder;
    return find_both(type, native_object, utf8_view(name, holder), field, member_type, opaque,
                     name_out, mode, found);
}

bool SNativeTypeDesc::resolve_path(const SNativeTypeDesc& type, void* native_object,
                                   const ZubDescStr& path, SResolved& out, int mode,
                                   char separator)
{
    ZubDescStr holder;
    const std::string_view text = utf8_view(path, holder);
    // The empty path names the object itself in mode 0 and gives no place to step from in modes 1
    // and -1. The end modes go on, as they do not read the path.
    if (text.empty() && (mode == 0 || mode == 1 || mode == -1))
    {
        if (mode != 0)
            return false;
        out = {native_object, &type, false, native_object, ZubDescStr()};
        return true;
    }
    std::string found_path;
    if (!resolve(type, native_object, text, mode, separator, found_path, out))
        return false;
    // Mode 0 builds no path, so `out.path` stays empty for it.
    if (mode != 0)
        out.path = utf8_text(found_path);
    return true;
}

RuntimeError SNativeTypeDesc::set_path(const SNativeTypeDesc& type, ZubInterpretStack& stack,
                                       void* native_object, const ZubDescStr& path,
                                       const ZubVariant& value, char separator)
{
    SResolved found;
    if (!resolve_path(type, native_object, path, found, 0, separator))
        return sst_unknown_member;
    // A path that resolves to a member without a setter is accepted and the value dropped; only an
    // unresolved path is an error.
    if (!found.type || !found.type->setter)
        return 0;
    // The setter gets the innermost structure as owner but the complete path as the caller gave
    // it.
    return found.type->setter(stack, found.field, value, found.owner, path);
}

RuntimeError SNativeTypeDesc::get_path(const SNativeTypeDesc& type, ZubInterpretStack& stack,
                                       void* native_object, const ZubDescStr& path,
                                       ZubVariant& value, EZubVariantType hint, char separator)
{
    SResolved found;
    if (!resolve_path(type, native_object, path, found, 0, separator))
        return sst_unknown_member;
    if (!found.type || !found.type->getter)
    {
        // Set explicitly so that no earlier content of `value` passes for the member's value.
        value.set_undefined();
        return 0;
    }
    return found.type->getter(stack, found.field, value, hint, found.owner, path);
}

namespace
{
// Static initialisation runs on one thread: the list needs no lock.
constinit const SNativeTypeRegistration* registered_types = nullptr;
} // namespace

SNativeTypeRegistration::SNativeTypeRegistration(const char* name,
                                                 const SNativeTypeDesc& description)
    : name(name), description(&description), next(registered_types)
{
    // The list keeps the address of the instance, so each instance must last as long as the list
    // is walked. The head is constant-initialised to null, which makes the order in which source
    // files run their constructors harmless.
    registered_types = this;
}

const SNativeTypeRegistration* SNativeTypeRegistration::first()
{
    return registered_types;
}

// ---- Enumerations by name -----------------------------------------------------------------

RuntimeError value_text(ZubInterpretStack& stack, const ZubVariant& value, ZubDescStr& text)
{
    ZubInterpretHeap* heap = stack.get_heap();
    // A stack without a heap is reported as an error here, before any conversion is tried.
    if (!heap)
        return sst_heap_invalid;
    return heap->to_string(stack, value, text);
}

RuntimeError raise_invalid_value(ZubInterpretStack& stack, const ZubDescStr& text)
{
    return stack.throw_parameterized_error(sec_error, ascii("invalid value '$0'"), text);
}

RuntimeError set_utf8_string(const ZubDescStr& text, ZubVariant& value)
{
    const EEncoding encoding = text.get_encoding();
    // Empty texts must take this branch, because below an empty conversion result means failure.
    if (text.is_empty() || encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii)
    {
        // US-ASCII is UTF-8 already: only the tag changes.
        ZubDescStr utf8 = text.is_empty() ? ZubDescStr("", 0, ZubEnc::utf8) : text;
        utf8.set_encoding(ZubEnc::utf8);
        value.set_string(utf8);
        return 0;
    }
    const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
    // The source was not empty, so an empty result means the conversion failed; `value` is left
    // untouched.
    if (converted.is_empty())
        return 1024;
    value.set_string(converted);
    return 0;
}

RuntimeError set_enum_by_name(ZubInterpretStack& stack, int& field, const ZubVariant& value,
                              EnumParser parser)
{
    ZubDescStr text;
    const RuntimeError error = value_text(stack, value, text);
    if (error != 0)
        return error;
    // The parser writes to a local, so whatever it leaves there on refusal does not reach the
    // field.
    int parsed = 0;
    if (!parser(text, parsed))
        return raise_invalid_value(stack, text);
    field = parsed;
    return 0;
}

RuntimeError get_enum_name(ZubInterpretStack&, int field, ZubVariant& value,
                           EnumFormatter formatter)
{
    return set_utf8_string(formatter(field), value);
}
} // namespace ZubInterpreter
