// LinearRange: members through the class's member table, the range methods and the
// constructor.
#include "Zub/zublib/script/ZubLinearRange.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubNativeBinding.h"

namespace ZubInterpreter
{
// Implements a script object around one 64-bit start and signed length. Property reads and writes
// are resolved through a static name table to a small member number, while the methods arrive at
// one native function and are told apart by selector. End and emptiness are not stored but
// computed from start and length on each read. Arguments pass through range_argument, which
// accepts another range or a pair of numbers. The descriptor tables at the bottom tie the names
// visible to scripts to these functions.
wxIMPLEMENT_ABSTRACT_CLASS(LinearRange, ZubPrototypedScriptableObject);

namespace
{
// These numbers link the rows of range_entries to the switch in get_local_state and the tests in
// set_state; `end` and `is_empty` have no storage of their own.
enum EMember : std::int32_t
{
    member_start = 0,
    member_length = 1,
    member_end = 2,
    member_is_empty = 3
};

const SZubSOITable::SEntry range_entries[] = {
    {zub_static_str("is_empty"), member_is_empty, false, false},
    {zub_static_str("start"), member_start, false, true},
    {zub_static_str("length"), member_length, false, true},
    {zub_static_str("end"), member_end, false, true},
};

// The 4 is the row count of range_entries and has to change together with that array.
SZubSOIClassTable range_table(range_entries, 4, "LinearRange");

// Sums of 64-bit starts and lengths wrap instead of overflowing (scripts choose both).
long long wrapping_add(long long a, long long b)
{
    // Unsigned addition wraps by definition, while signed overflow would be undefined behaviour.
    return static_cast<long long>(static_cast<unsigned long long>(a) +
                                  static_cast<unsigned long long>(b));
}

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// `number` is written only on success, so a caller's value survives a failed conversion. The
// conversion may run script code.
RuntimeError to_int64(ZubInterpretStack& stack, const ZubVariant& value, long long& number)
{
    double converted = 0;
    const RuntimeError error = stack.get_heap()->to_number(stack, value, converted);
    if (error == 0)
        number = truncate_to_int64(converted);
    return error;
}

void set_prototype_of(LinearRange& range, ZubInterpretStack& stack)
{
    // Without an environment link the prototype is simply left unset; this is not an error.
    if (IZubScriptEnvironmentLink* link = stack.get_environment_link())
    {
        ZubVariant prototype;
        prototype.set_object(link->get_class_prototype(ascii("LinearRange")));
        range.set_prototype(stack, prototype);
    }
}

// A point test: at or after the start and before the end (false for a length of 0 or less).
bool contains_point(const LinearRange::Range& range, long long point)
{
    // Since the point is not before the start, the unsigned difference is the exact distance even
    // where a signed one would overflow. With start 10 and length 5, point 14 gives 4 < 5 and is
    // inside; point 15 gives 5 and is outside.
    return range.length > 0 && point >= range.start &&
           static_cast<unsigned long long>(point) - static_cast<unsigned long long>(range.start) <
               static_cast<unsigned long long>(range.length);
}
} // namespace

LinearRange::LinearRange(ZubInterpretStack& stack)
{
    set_prototype_of(*this, stack);
}

LinearRange::LinearRange(ZubInterpretStack& stack, long long start, long long length)
    : m_range{start, length}
{
    set_prototype_of(*this, stack);
}

LinearRange::LinearRange(ZubInterpretStack& stack, const Range& range) : m_range(range)
{
    set_prototype_of(*this, stack);
}

const SZubSOITable& LinearRange::member_table()
{
    return range_table.get();
}

ZubDescStr LinearRange::get_class() const
{
    return ascii("LinearRange");
}

bool LinearRange::has_local_property(const SZubSOI& id, ZubInterpretStack&, bool& enumerable,
                                     bool& writable)
{
    return member_table().has_local_property(id, enumerable, writable);
}

RuntimeError LinearRange::get_local_state(const SZubSOI& id, ZubInterpretStack&,
                                          ZubVariant& value)
{
    switch (member_table().find_uid(id))
    {
    case member_start:
        // Script numbers are doubles, so a magnitude above 2^53 may be rounded when read back.
        value.set_number(double(m_range.start));
        return 0;
    case member_length:
        value.set_number(double(m_range.length));
        return 0;
    case member_end:
        value.set_number(double(wrapping_add(m_range.start, m_range.length)));
        return 0;
    case member_is_empty:
        // A negative length counts as empty here, although the C++ is_empty() tests for exactly 0.
        value.set_boolean(m_range.length <= 0);
        return 0;
    default:
        return sst_no_value;
    }
}

// Writes to start, length and end are converted first and change the range only if that succeeds.
// Other ids, is_empty among them, go to the base class.
RuntimeError LinearRange::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                    const ZubVariant& value)
{
    const std::int32_t uid = member_table().find_uid(id);
    if (uid != member_start && uid != member_length && uid != member_end)
        return ZubPrototypedScriptableObject::set_state(id, stack, value);
    long long number = 0;
    const RuntimeError error = to_int64(stack, value, number);
    if (error != 0)
        return error;
    // Writing start keeps the length, so the end moves along: (10, 5) with start set to 20 ends at
    // 25.
    if (uid == member_start)
        m_range.start = number;
    else if (uid == member_length)
        m_range.length = number;
    else
        m_range.length = static_cast<long long>(static_cast<unsigned long long>(number) -
                                                static_cast<unsigned long long>(m_range.start));
    return 0;
}

RuntimeError LinearRange::fill_local_members_map(ZubInterpretStack&, CombStorage<SZubSOI>& list,
                                                 bool all)
{
    return member_table().fill_members_map(list, all);
}

bool LinearRange::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    // The names in the table belong to the class and cannot be removed; the base class decides
    // about other ids.
    if (member_table().find_entry(id))
        return false;
    return ZubPrototypedScriptableObject::delete_member(id, heap);
}

// Reads one range from the call's arguments. `range` is assigned only when everything converted,
// so on failure the caller keeps what it had, which matters to construct, as it passes the new
// object's own range.
RuntimeError LinearRange::range_argument(ZubInterpretStack& stack, std::uint32_t argc, Range& range)
{
    const ZubVariant& x = stack.get_parameter(0, argc);
    LinearRange* other = nullptr;
    // A range object supplies both values, and a second argument is then ignored.
    if (x.as_object(other))
    {
        range = other->m_range;
        return 0;
    }
    Range taken{0, 0};
    RuntimeError error = to_int64(stack, x, taken.start);
    // A missing length is 0, so that (x) alone is the point x.
    const ZubVariant& len = stack.get_parameter(1, argc);
    if (len.get_type() != zvt_undefined && len.get_type() != zvt_none)
    {
        // The length is converted even when the first conversion failed, so its side effects still
        // take place; the first error is the one reported.
        const RuntimeError second = to_int64(stack, len, taken.length);
        if (error == 0)
            error = second;
    }
    if (error == 0)
        range = taken;
    return error;
}

namespace
{
// Range arithmetic in 128 bits: scripts may set any 64-bit start and length.
using Wide = __int128;

// Turns a backward range into the same span with a positive length: (10, -4) becomes (6, 4).
LinearRange::Range forward(const LinearRange::Range& r)
{
    if (r.length >= 0)
        return r;
    return {static_cast<long long>(Wide(r.start) + r.length), static_cast<long long>(-Wide(r.length))};
}

// An empty receiver contains nothing, and a non-empty one contains every key of length 0 or less.
// Otherwise both ends are compared: (10, 5) contains (12, 3), since 15 >= 15, but not (12, 4),
// which ends at 16.
bool contains_range(const LinearRange::Range& self, const LinearRange::Range& key)
{
    if (self.length <= 0)
        return false;
    if (key.length <= 0)
        return true;
    if (key.start < self.start)
        return false;
    return Wide(self.start) + self.length >= Wide(key.start) + key.length;
}

// Grows self to the smallest span covering both ranges, including a gap between them: (10, 5) with
// (3, 2) becomes (3, 12).
void enlarge(LinearRange::Range& self, const LinearRange::Range& other)
{
    // An empty range has no position worth keeping, so its start must not pull the result; the
    // other range is taken over unchanged.
    if (self.length <= 0)
    {
        self = other;
        return;
    }
    Wide start = self.start;
    Wide end = Wide(self.start) + self.length;
    if (other.start < start)
        start = other.start;
    const Wide other_end = Wide(other.start) + other.length;
    if (other_end > end)
        end = other_end;
    self.start = static_cast<long long>(start);
    self.length = static_cast<long long>(end - start);
}

// Both ranges are put in forward order first, so the later start and the earlier end bound the
// overlap. (0, 10) with (15, -8) compares 0..10 with 7..15 and gives (7, 3).
LinearRange::Range intersect(const LinearRange::Range& a, const LinearRange::Range& b)
{
    const LinearRange::Range x = forward(a);
    const LinearRange::Range y = forward(b);
    Wide start = x.start;
    Wide end = Wide(x.start) + x.length;
    if (y.start > start)
        start = y.start;
    const Wide y_end = Wide(y.start) + y.length;
    if (y_end < end)
        end = y_end;
    // Disjoint ranges give length 0 at the later start: (0, 5) with (8, 2) yields (8, 0).
    return {static_cast<long long>(start), end < start ? 0 : static_cast<long long>(end - start)};
}
} // namespace

RuntimeError LinearRange::method(ZubScriptableObject* this_object, std::uint32_t argc,
                                 ZubInterpretStack& stack, ZubVariant& result,
                                 std::uint32_t selector, bool)
{
    result.set_undefined();
    // A script can call the method with some other object as `this`, so the type is checked before
    // the range is touched.
    auto* self = dynamic_cast<LinearRange*>(this_object);
    if (!self)
        return stack.raise_error(sec_type_error);
    // A reference, so empty, order and enlarge_to_contain change the object in place.
    Range& range = self->m_range;
    switch (selector)
    {
    case 0:
        range.zero();
        return 0;
    case 1:
        range = forward(range);
        return 0;
    case 2:
    case 3:
    {
        Range other{0, 0};
        const RuntimeError error = range_argument(stack, argc, other);
        if (error != 0)
            return error;
        // Length 0 means a point, so contains(14) on (10, 5) uses the half-open point test, where
        // contains_range would accept a zero-length key without looking at its start. The same
        // goes for a range object of length 0.
        if (selector == 2)
            enlarge(range, other);
        else
            result.set_boolean(other.length != 0 ? contains_range(range, other)
                                                 : contains_point(range, other.start));
        return 0;
    }
    case 4:
    {
        // Unlike the two methods above, a pair of numbers is not accepted here.
        LinearRange* other = nullptr;
        if (!stack.get_parameter(0, argc).as_object(other))
            return stack.raise_error(sec_type_error, ascii("expected LinearRange as parameter 0"));
        // The overlap goes into a new object that is handed to the heap; neither operand changes.
        auto* made = new LinearRange(stack, intersect(range, other->m_range));
        stack.get_heap()->add_object(made);
        result.set_object(made);
        return 0;
    }
    default:
        return 0;
    }
}

RuntimeError LinearRange::construct(ZubScriptableObject*, std::uint32_t argc,
                                    ZubInterpretStack& stack, ZubVariant& result, std::uint32_t,
                                    bool)
{
    // The object exists and is registered with the heap before its arguments are read, so the
    // conversions below work on an object the collector knows.
    auto* made = new LinearRange(stack);
    stack.get_heap()->add_object(made);
    result.set_object(made);
    // Held on the stack: the conversions may run script code that collects.
    ZubIGCVariant held(&stack, result);
    // Without arguments the range stays empty (0, 0) instead of starting at NaN's value.
    if (argc == 0)
        return 0;
    return range_argument(stack, argc, made->m_range);
}

namespace
{
// Builds one method row: the rows share the native function, and only name, selector and arity
// differ. The selector must match a case in LinearRange::method.
constexpr SObjectDesc range_method(const ZubStaticStrS& name, std::uint32_t selector,
                                   std::uint32_t arity)
{
    return {name, selector, 0, &LinearRange::method, nullptr, arity, zub_static_str(""),
            wxCLASSINFO(LinearRange), nullptr, 0, nullptr, 0, nullptr};
}

const SObjectDesc range_methods[] = {
    range_method(zub_static_str("empty"), 0, 0),
    range_method(zub_static_str("order"), 1, 0),
    range_method(zub_static_str("enlarge_to_contain"), 2, 1),
    range_method(zub_static_str("contains"), 3, 1),
    range_method(zub_static_str("intersection"), 4, 1),
};

// The 5 is the number of rows in range_methods and must follow that array.
const SClassDesc range_classes[] = {
    {zub_static_str("LinearRange"), zub_static_str("Object"), wxCLASSINFO(ZubInterpretObject),
     range_methods, 5},
};

// The same function is given for both the call and the construct entry, so LinearRange(x, len) and
// new LinearRange(x, len) give the same kind of object.
const SObjectDesc range_objects[] = {
    {zub_static_str("LinearRange"), 0, 0, &LinearRange::construct, &LinearRange::construct, 2,
     zub_static_str("LinearRange"), nullptr, nullptr, 0, nullptr, 0, nullptr},
};

const SModuleDesc range_module = {range_objects, 1, range_classes, 1};
} // namespace

const SModuleDesc& LinearRange::module_description()
{
    return range_module;
}
} // namespace ZubInterpreter
