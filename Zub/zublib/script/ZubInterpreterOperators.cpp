// The evaluator's operators, equality and name resolution.
#include "Zub/zublib/script/ZubInterpreter.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"
#include "Zub/zublib/script/ZubScriptParser.h"

#include <cmath>
#include <limits>
#include <typeinfo>

namespace ZubInterpreter
{
namespace
{
// Operator codes (token codes of the lexer).
enum EOperator : std::uint32_t
{
    op_comma = 23,
    op_dot = 24,
    op_bracket = 26,
    op_assign = 30,
    // Codes 31 to 41 must stay contiguous and in the order of compound_operator, because
    // apply_operator finds the underlying operator by subtracting 31: code 34 gives index 3, which
    // is op_div.
    op_first_compound = 31,
    op_last_compound = 41,
    op_mod = 42,
    op_mul = 43,
    op_div = 44,
    op_sub = 45,
    op_pre_dec = 46,
    op_pre_inc = 47,
    op_add = 48,
    op_ne = 49,
    op_xor = 50,
    op_bit_not = 51,
    op_not = 52,
    op_strict_eq = 53,
    op_eq = 54,
    op_ge = 55,
    op_le = 56,
    op_ushr = 57,
    op_shr = 58,
    op_gt = 59,
    op_shl = 60,
    op_lt = 61,
    op_and = 63,
    op_or = 65,
    op_strict_ne = 66,
    op_post_dec = 67,
    op_post_inc = 68,
    op_typeof = 69,
    op_delete = 70,
    // The operand of this unary code is a number that unary uses as an index into the string table
    // of the running script.
    op_literal_string = 72,
    op_in = 73,
    op_instanceof = 74,
    op_void = 75,
    op_plus = 76,
    op_minus = 77
};

// The binary operator of each compound assignment 31 to 41.
constexpr std::uint32_t compound_operator[11] = {op_sub, op_add, op_mod, op_div, op_mul, op_and,
                                                 op_or,  op_ushr, op_shr, op_shl, op_xor};

// The text is labelled US-ASCII, so only plain ASCII wording may be passed; the callers here pass
// literals.
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Tells apply_operator which operators must see the left operand as a reference instead of its
// value. Assignments and steps need somewhere to write, typeof must recognise a name without a
// base, delete needs the object and id, and member hands the operand to to_object itself. An
// operator that writes to its operand but is missing here would receive a plain value and be
// refused by assign.
bool keeps_reference(std::uint32_t code)
{
    return code == op_dot || code == op_bracket || code == op_assign ||
           (code >= op_first_compound && code <= op_last_compound) || code == op_pre_dec ||
           code == op_pre_inc || code == op_post_dec || code == op_post_inc ||
           code == op_typeof || code == op_delete;
}

bool is_string(const ZubVariant& value)
{
    return value.get_type() == zvt_string;
}

// The held value becomes its primitive for `hint`.
RuntimeError primitive(ZubInterpretHeap& heap, ZubInterpretStack& stack, ZubIGCVariant& held,
                       int hint)
{
    // The conversion writes to a second holder and the held value is replaced only on success, so
    // a failed conversion does not leave a half-made result in the operand.
    ZubIGCVariant output(&stack);
    const RuntimeError error = heap.to_primitive(stack, held.value, output.value, hint, false);
    if (error == 0)
        held.value.take(output.value);
    return error;
}

// Raises a script reference error and returns its status, which the caller passes on. Both assign
// and the compound branch of apply_operator use it, so a bad target reads the same to the script
// in either case.
RuntimeError not_a_target(ZubInterpretStack& stack)
{
    return stack.throw_error(sec_reference_error,
                             ascii("Assignment target must be a member or variable"));
}

// Operator 30: `target` must be a reference; writes `value` and gives it as the result.
RuntimeError assign(ZubInterpretStack& stack, const ZubVariant& target, const ZubVariant& value)
{
    if (target.get_type() != zvt_reference)
        return not_a_target(stack);
    ZubScriptableObject* base = target.get_reference().base;
    // A reference without a base object is written to the global object. With no environment link,
    // or a global value that is not an object, there is nowhere to write and the run gets an
    // internal-state error instead of a null access.
    if (base == nullptr)
    {
        IZubScriptEnvironmentLink* link = stack.get_environment_link();
        const ZubVariant* global = link ? &link->get_global_value() : nullptr;
        if (global == nullptr || global->get_type() != zvt_object)
            return sst_internal_state;
        base = global->get_object();
    }
    const SZubSOI& id = target.get_reference().id;
    // An activation object refuses "__proto__" in can_put, which would drop the write
    // silently: assigning it as a local ends the run instead.
    if (id == stack.get_heap()->common_id(cmi_proto))
    {
        // The base can be another kind of scriptable object, hence the checked cast; such objects
        // go straight on to put_member.
        auto* object = dynamic_cast<ZubInterpretObject*>(base);
        if (object != nullptr && object->is_activation())
            return sst_proto_as_local;
    }
    return ZubScriptableObject::put_member(base, id, stack, value);
}

// Relational comparison of `a` < `b` (or `a` <= `b` with `or_equal`); false when NaN.
RuntimeError less(ZubInterpretHeap& heap, ZubInterpretStack& stack, const ZubVariant& a,
                  const ZubVariant& b, bool or_equal, bool& result)
{
    // Text order applies only when both operands are strings. With one string and one number, both
    // are converted to numbers, so "10" < 9 compares 10 with 9 and is false.
    if (is_string(a) && is_string(b))
    {
        const int order = a.get_string().compare(b.get_string());
        result = or_equal ? order <= 0 : order < 0;
        return 0;
    }
    double x = 0;
    double y = 0;
    RuntimeError error = heap.to_number(stack, a, x);
    if (error == 0)
        error = heap.to_number(stack, b, y);
    // The result is written even when a conversion failed, so callers must look at the status
    // first. A NaN on either side makes both <= and < false without a separate test.
    result = or_equal ? x <= y : x < y;
    return error;
}

// + (of numbers), -, *, / and %.
double arithmetic(std::uint32_t code, double x, double y)
{
    switch (code)
    {
    case op_add: return x + y;
    case op_sub: return x - y;
    case op_mul: return x * y;
    case op_div: return x / y;
    default:
        // Whole non-negative operands below 2^31 (loop counters, indexes): the integer
        // remainder is the exact one (-0 keeps its sign through fmod).
        if (x >= 0 && !std::signbit(x) && y > 0 && x < 2147483648.0 && y < 2147483648.0)
        {
            const auto a = std::uint32_t(x);
            const auto b = std::uint32_t(y);
            // Comparing back filters out fractions: 7 % 3 gives 1 here, while 7.5 truncates to 7,
            // differs and goes on to fmod. It also prevents an integer division by zero, since a
            // divisor of 0.5 truncates to 0 and then fails this test.
            if (double(a) == x && double(b) == y)
                return double(a % b);
        }
        // An infinite dividend or a zero divisor has no remainder, so the answer is NaN, as
        // ECMAScript defines it.
        if (std::isnan(x) || std::isnan(y) || std::isinf(x) || y == 0)
            return std::numeric_limits<double>::quiet_NaN();
        // A finite dividend is its own remainder for an infinite divisor: 5 % Infinity is 5.
        if (std::isinf(y))
            return x;
        // The result takes the sign of the dividend: -7 % 3 is -1 and -4 % 2 is -0.
        return std::fmod(x, y);
    }
}

// ^, >>, <<, & and | of the converted operands.
std::int32_t bitwise(std::uint32_t code, std::int32_t x, std::uint32_t y)
{
    switch (code)
    {
    case op_xor: return x ^ std::int32_t(y);
    // Only the low five bits of the count are used, as in ECMAScript; a C++ shift by 32 or more
    // would be undefined. A count of 33 therefore shifts by 1.
    case op_shr: return x >> (y & 31);
    // The shift is done unsigned so that bits may move into the sign position: 1 << 31 gives
    // -2147483648.
    case op_shl: return std::int32_t(std::uint32_t(x) << (y & 31));
    case op_and: return x & std::int32_t(y);
    default: return x | std::int32_t(y);
    }
}

// The binary operators on dereferenced operands (arithmetic, bitwise, relational,
// equality, in, instanceof).
RuntimeError binary(ZubInterpretHeap& heap, ZubInterpretStack& stack, std::uint32_t code,
                    ZubIGCVariant& a, ZubIGCVariant& b, ZubVariant& result)
{
    RuntimeError error = 0;
    switch (code)
    {
    case op_add:
    {
        // Both operands become primitives, left first, before the choice between joining and
        // adding is made. An object whose primitive is a string therefore joins as text.
        error = primitive(heap, stack, a, ZubScriptableObject::hint_none);
        if (error == 0)
            error = primitive(heap, stack, b, ZubScriptableObject::hint_none);
        if (error != 0)
            return error;
        // One string is enough to make this a join: 1 + "2" gives "12". Without a string, control
        // falls through to the numeric case, where 1 + 2 gives 3.
        if (is_string(a.value) || is_string(b.value))
        {
            ZubDescStr left;
            ZubDescStr right;
            error = heap.to_string(stack, a.value, left);
            if (error == 0)
                error = heap.to_string(stack, b.value, right);
            if (error != 0)
                return error;
            ZubDescStr text;
            // Texts of the same encoding are joined as they are. Otherwise the result is built in
            // a new UTF-8 text, because the encoding of the left text might have no form for
            // characters of the right one.
            if (left.get_encoding() == right.get_encoding())
                text = left;
            else
            {
                text = ZubDescStr(ZubEnc::utf8);
                if (!(text += left))
                    return 1024;
            }
            if (!(text += right))
                return 1024;
            result.set_string(text);
            return 0;
        }
        [[fallthrough]];
    }
    case op_sub:
    case op_mul:
    case op_div:
    case op_mod:
    {
        double x = 0;
        double y = 0;
        error = heap.to_number(stack, a.value, x);
        if (error == 0)
            error = heap.to_number(stack, b.value, y);
        if (error != 0)
            return error;
        result.set_number(arithmetic(code, x, y));
        return 0;
    }
    case op_xor:
    case op_shr:
    case op_shl:
    case op_and:
    case op_or:
    {
        // The left operand is read signed, so that >> copies the sign bit: -8 >> 1 is -4. The
        // right one is read unsigned to serve as a shift count, and bitwise casts it back for ^, &
        // and |.
        std::int32_t x = 0;
        std::uint32_t y = 0;
        error = heap.to_int32(stack, a.value, x);
        if (error == 0)
            error = heap.to_uint32(stack, b.value, y);
        if (error != 0)
            return error;
        result.set_number(double(bitwise(code, x, y)));
        return 0;
    }
    case op_ushr:
    {
        // Reading the left operand unsigned is what sets >>> apart from >>: -1 >>> 0 is
        // 4294967295. That value does not fit a signed 32-bit integer, so the result is stored as
        // a number.
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        error = heap.to_uint32(stack, a.value, x);
        if (error == 0)
            error = heap.to_uint32(stack, b.value, y);
        if (error != 0)
            return error;
        result.set_number(double(x >> (y & 31)));
        return 0;
    }
    case op_eq:
    case op_ne:
    case op_strict_eq:
    case op_strict_ne:
    {
        // All four operators share one comparison and the two unequal forms invert it. NaN != NaN
        // is thus true, because the comparison reports NaN as unequal to itself.
        bool equal = false;
        error = compare_equal(stack, a.value, b.value,
                              code == op_strict_eq || code == op_strict_ne, equal);
        if (error != 0)
            return error;
        result.set_boolean(code == op_eq || code == op_strict_eq ? equal : !equal);
        return 0;
    }
    case op_lt:
    case op_gt:
    case op_le:
    case op_ge:
    {
        // Both conversions run left to right before the operands are swapped for > and >= below.
        // Script code called by a conversion thus runs in source order whichever operator is used.
        error = primitive(heap, stack, a, ZubScriptableObject::hint_number);
        if (error == 0)
            error = primitive(heap, stack, b, ZubScriptableObject::hint_number);
        if (error != 0)
            return error;
        bool truth = false;
        // a > b is b < a; a >= b is b <= a.
        if (code == op_lt || code == op_le)
            error = less(heap, stack, a.value, b.value, code == op_le, truth);
        else
            error = less(heap, stack, b.value, a.value, code == op_ge, truth);
        if (error != 0)
            return error;
        result.set_boolean(truth);
        return 0;
    }
    case op_in:
    {
        // The right operand is checked before the left one is converted to text, so a type error
        // is raised without first running a conversion of the key.
        if (b.value.get_type() != zvt_object)
            return stack.throw_error(sec_type_error);
        ZubDescStr name;
        error = heap.to_string(stack, a.value, name);
        if (error != 0)
            return error;
        SZubSOI id;
        id.assign(name);
        result.set_boolean(b.value.get_object()->has_property(id, stack, false, nullptr));
        return 0;
    }
    case op_instanceof:
        if (b.value.get_type() != zvt_object)
            return stack.throw_error(sec_type_error);
        // The right-hand object decides the answer itself and writes it to the result; this
        // function only passes its status on.
        return b.value.get_object()->has_instance(stack, a.value, result);
    default: return status_bad_operator;
    }
}

// ++ and -- (prefix and postfix) on the reference `target`.
RuntimeError step(ZubInterpretHeap& heap, ZubInterpretStack& stack, std::uint32_t code,
                  const ZubVariant& target, ZubVariant& result)
{
    // The reference is copied and the copy is dereferenced, because the original must remain a
    // reference for the assign below.
    ZubIGCVariant old(&stack, target);
    RuntimeError error = heap.dereference(stack, old.value);
    double number = 0;
    if (error == 0)
        error = heap.to_number(stack, old.value, number);
    if (error != 0)
        return error;
    const bool increment = code == op_pre_inc || code == op_post_inc;
    // A plain variant will do here: it holds only a number, which refers to no heap object.
    ZubVariant updated;
    updated.set_number(increment ? number + 1 : number - 1);
    error = assign(stack, target, updated);
    if (error != 0)
        return error;
    // The postfix forms give the old value after conversion to a number, not the value as it was
    // stored. For a member holding the string "5", x++ stores 6 and yields the number 5.
    if (code == op_pre_inc || code == op_pre_dec)
        result.take(updated);
    else
        result.set_number(number);
    return 0;
}

RuntimeError type_of(ZubInterpretHeap& heap, ZubInterpretStack& stack, ZubIGCVariant& operand,
                     ZubVariant& result)
{
    // This must come before get_value: a reference without a base answers "undefined" and its
    // value is never read, so typeof works on a name that was not found.
    if (operand.value.get_type() == zvt_reference && operand.value.get_reference().base == nullptr)
    {
        result.set_string(ascii("undefined"));
        return 0;
    }
    const RuntimeError error = heap.get_value(stack, operand.value);
    if (error != 0)
        return error;
    const char* name = "undefined";
    switch (operand.value.get_type())
    {
    case zvt_number:
    case zvt_integer: name = "number"; break;
    case zvt_object: name = is_function_value(operand.value) ? "function" : "object"; break;
    // Null answers "object", as ECMAScript requires; scripts that tell null from objects must test
    // for it separately.
    case zvt_null: name = "object"; break;
    case zvt_boolean: name = "boolean"; break;
    case zvt_string: name = "string"; break;
    default: break;
    }
    result.set_string(ascii(name));
    return 0;
}

RuntimeError unary(SZubInterpretRun& run, std::uint32_t code, ZubIGCVariant& a, ZubVariant& result)
{
    ZubInterpretHeap& heap = *run.heap;
    ZubInterpretStack& stack = *run.stack;
    RuntimeError error = 0;
    switch (code)
    {
    case op_bit_not:
    {
        // The operand is converted to the integer kind and the result stays in it: ~5 is -6.
        ZubVariant integer;
        error = heap.convert(stack, a.value, zvt_integer, integer);
        if (error == 0)
            result.set_integer(~integer.get_integer());
        return error;
    }
    case op_not:
    {
        bool truth = false;
        error = heap.to_boolean(stack, a.value, truth);
        if (error == 0)
            result.set_boolean(!truth);
        return error;
    }
    case op_void: result.set_undefined(); return 0;
    case op_plus:
    {
        double number = 0;
        error = heap.to_number(stack, a.value, number);
        if (error == 0)
            result.set_number(number);
        return error;
    }
    case op_minus:
    {
        if (a.value.get_type() == zvt_integer)
        {
            const std::int32_t value = a.value.get_integer();
            // The integer kind cannot hold 2147483648: that one becomes a number.
            if (value == std::numeric_limits<std::int32_t>::min())
                result.set_number(-double(value));
            else
                result.set_integer(-value);
            return 0;
        }
        double number = 0;
        error = heap.to_number(stack, a.value, number);
        if (error == 0)
            result.set_number(-number);
        return error;
    }
    case op_literal_string:
    {
        double number = 0;
        error = heap.to_number(stack, a.value, number);
        if (error != 0)
            return error;
        ZubInterpretText* script = run.state->script;
        const double index = std::trunc(number);
        // The range is checked on the double, before the cast, because casting a NaN or an
        // out-of-range double to an unsigned integer is undefined. With three strings, 2.9
        // truncates to 2 and is accepted, while 3 is refused.
        if (std::isnan(index) || index < 0 || index >= double(script->get_string_count()))
            return status_bad_string_number;
        result.set_string(script->get_string(std::uint32_t(index)));
        return 0;
    }
    case op_typeof: return type_of(heap, stack, a, result);
    case op_delete:
    {
        // Only a reference with a base object has something to delete, and delete_member then
        // decides the answer. A plain value or a reference without a base gives true and changes
        // nothing.
        const ZubVariant& target = a.value;
        if (target.get_type() == zvt_reference && target.get_reference().base != nullptr)
            result.set_boolean(
                target.get_reference().base->delete_member(target.get_reference().id, heap));
        else
            result.set_boolean(true);
        return 0;
    }
    case op_pre_dec:
    case op_pre_inc:
    case op_post_dec:
    case op_post_inc: return step(heap, stack, code, a.value, result);
    default: return status_bad_operator;
    }
}

// Member access (. and [): a reference {object, id}.
RuntimeError member(ZubInterpretHeap& heap, ZubInterpretStack& stack, std::uint32_t code,
                    ZubIGCVariant& a, ZubIGCVariant& b, ZubVariant& result)
{
    // The left operand may still be a reference here, since keeps_reference lists both access
    // operators. It is replaced in its holder by the object, which stays held while the key is
    // converted.
    RuntimeError error = heap.to_object(stack, a.value);
    if (error != 0)
        return error;
    SZubSOI id;
    if (code == op_dot)
    {
        // After a dot the right operand is the member's name as a string, so another kind means a
        // malformed operand sequence and ends in a status rather than a script exception.
        if (!is_string(b.value))
            return status_bad_member;
        id.assign_name(b.value.get_string());
    }
    else if (b.value.is_numeric() && b.value.get_numeric() >= 0 &&
             b.value.get_numeric() <= 4294967294.0 &&
             b.value.get_numeric() == std::trunc(b.value.get_numeric()))
    {
        // An array index: the id its decimal text would give, without the text.
        id.assign_index(std::uint32_t(b.value.get_numeric()));
    }
    else
    {
        // Keys that are not array indexes go through their text: -1, 1.5, NaN, strings and
        // objects, and also 4294967295, which is one above the largest array index.
        ZubDescStr name;
        error = heap.to_string(stack, b.value, name);
        if (error != 0)
            return error;
        id.assign(name);
    }
    // The member is not read here. The reference lets the next operator choose between reading,
    // writing, stepping and deleting it.
    result.set_reference(a.value.get_object(), id);
    return 0;
}
// The writable own member of a plain object that a reference designates, or null when the
// write must take the general path (another object kind, an absent, read-only or forwarding
// member, "__proto__").
ZubInterpretObject::SVariable* plain_target(ZubInterpretHeap& heap, const ZubVariant& target)
{
    if (target.get_type() != zvt_reference)
        return nullptr;
    const ZubVariant::SReference& reference = target.get_reference();
    ZubInterpretObject* plain = ZubInterpretObject::as_plain(reference.base);
    // Leaving "__proto__" to the general path keeps the activation check of assign in force, which
    // a direct write would bypass.
    if (plain == nullptr || reference.id == heap.common_id(cmi_proto))
        return nullptr;
    ZubInterpretObject::SVariable* member = plain->find_member(reference.id);
    if (member == nullptr || (member->attributes & ZubInterpretObject::attr_read_only) ||
        member->value.get_type() == zvt_reference)
        return nullptr;
    // The pointer leads into the object itself. Both callers use it at once, with no script code
    // running in between that could change the object's members.
    return member;
}

// The number of a number or integer value.
double numeric(const ZubVariant& value)
{
    return value.get_numeric();
}

// Binary operators on two numbers, computed on the stack; false when the operator or the
// operands need the general path.
bool numeric_binary(ZubInterpretHeap& heap, ZubInterpretStack& stack, std::uint32_t code)
{
    // The result replaces the left operand in its slot and only then is the right one popped. When
    // folding is refused nothing is popped, so the general path finds both operands in place.
    if (!fold_numeric(heap, stack, code, stack.peek(1), stack.peek(0)))
        return false;
    stack.pop_one();
    return true;
}

// This list must match the cases of fold_numeric. An operator listed here gets both stack operands
// dereferenced before folding is tried, which would be wrong for one that needs a reference on its
// left.
bool is_numeric_operator(std::uint32_t code)
{
    switch (code)
    {
    case op_add:
    case op_sub:
    case op_mul:
    case op_div:
    case op_mod:
    case op_lt:
    case op_gt:
    case op_le:
    case op_ge:
    case op_eq:
    case op_strict_eq:
    case op_ne:
    case op_strict_ne:
    case op_xor:
    case op_shr:
    case op_shl:
    case op_and:
    case op_or:
    case op_ushr: return true;
    default: return false;
    }
}

// What a fast path did: `general` when the general path must run (on operands it may have
// dereferenced in place, which the general path then takes as they are), else the status.
constexpr RuntimeError general = -1;

// The operators whose usual operands (numbers, plain variables) need no holder and no
// conversion. The stack keeps every value rooted.
RuntimeError fast_operator(ZubInterpretHeap& heap, ZubInterpretStack& stack, std::uint32_t code)
{
    // Too few operands are not reported here; the general path does that through check_depth.
    if (stack.get_count() < 2)
        return general;
    if (is_numeric_operator(code))
    {
        // Operands are read left to right, as the general path does.
        RuntimeError error = heap.get_value(stack, stack.peek(1));
        if (error == 0)
            error = heap.get_value(stack, stack.peek(0));
        if (error != 0)
            return error;
        return numeric_binary(heap, stack, code) ? 0 : general;
    }
    if (code == op_bracket)
    {
        // An object's member by an index or a text: the reference made on the stack.
        RuntimeError error = heap.get_value(stack, stack.peek(1));
        if (error == 0)
            error = heap.get_value(stack, stack.peek(0));
        if (error != 0)
            return error;
        ZubVariant& base = stack.peek(1);
        const ZubVariant& key = stack.peek(0);
        // Strings, numbers and other non-objects need the to_object conversion in member, so they
        // take the general path.
        if (base.get_type() != zvt_object)
            return general;
        SZubSOI id;
        if (key.is_numeric() && key.get_numeric() >= 0 && key.get_numeric() <= 4294967294.0 &&
            key.get_numeric() == std::trunc(key.get_numeric()))
            id.assign_index(std::uint32_t(key.get_numeric()));
        else if (is_string(key))
            id.assign(key.get_string());
        else
            return general;
        // The reference goes into the slot that held the object, so the object stays reachable
        // from the stack throughout. Only the key is popped.
        base.set_reference(base.get_object(), id);
        stack.pop_one();
        return 0;
    }
    if (code == op_assign)
    {
        ZubVariant& value = stack.peek(0);
        const RuntimeError error = heap.get_value(stack, value);
        if (error != 0)
            return error;
        // The target is looked up only after the value has been read, because that read may run
        // script code that changes or removes the member. A pointer fetched earlier could be
        // stale.
        ZubInterpretObject::SVariable* member = plain_target(heap, stack.peek(1));
        if (member == nullptr)
            return general;
        // The member gets a copy first; the value is then moved over the reference in the lower
        // slot, where it becomes the result of the assignment.
        member->value = value;
        stack.peek(1).take(value);
        stack.pop_one();
        return 0;
    }
    return general;
}

// ++ and -- of a plain variable holding a number, on the stack.
bool fast_step(ZubInterpretHeap& heap, ZubInterpretStack& stack, std::uint32_t code)
{
    // An empty stack is left to the general path, which reports it.
    if (stack.get_count() < 1)
        return false;
    ZubInterpretObject::SVariable* member = plain_target(heap, stack.peek(0));
    double result = 0;
    if (member == nullptr || !step_member(*member, code, result))
        return false;
    stack.peek(0).set_number(result);
    return true;
}
} // namespace

// Replaces the left operand with the result and returns true, or returns false with the left
// operand unchanged when either operand is not numeric or the operator is not covered. Callers can
// therefore try it first and fall back on the same operands.
bool fold_numeric(ZubInterpretHeap& heap, ZubInterpretStack& stack, std::uint32_t code,
                  ZubVariant& left, const ZubVariant& right)
{
    if (!left.is_numeric() || !right.is_numeric())
        return false;
    // Both numbers are copied out before the left operand is overwritten with the result.
    const double x = numeric(left);
    const double y = numeric(right);
    switch (code)
    {
    case op_add:
    case op_sub:
    case op_mul:
    case op_div:
    case op_mod: left.set_number(arithmetic(code, x, y)); break;
    case op_lt: left.set_boolean(x < y); break;
    case op_gt: left.set_boolean(y < x); break;
    case op_le: left.set_boolean(x <= y); break;
    case op_ge: left.set_boolean(y <= x); break;
    // Strict and loose equality coincide here because integers and numbers count as one kind:
    // integer 1 equals number 1 either way.
    case op_eq:
    case op_strict_eq: left.set_boolean(x == y); break;
    case op_ne:
    case op_strict_ne: left.set_boolean(x != y); break;
    case op_xor:
    case op_shr:
    case op_shl:
    case op_and:
    case op_or:
    {
        std::int32_t a = 0;
        std::uint32_t b = 0;
        // The statuses are not tested because both operands are already known to be numeric. Both
        // are converted before the left one is overwritten.
        heap.to_int32(stack, left, a);
        heap.to_uint32(stack, right, b);
        left.set_number(double(bitwise(code, a, b)));
        break;
    }
    case op_ushr:
    {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        heap.to_uint32(stack, left, a);
        heap.to_uint32(stack, right, b);
        left.set_number(double(a >> (b & 31)));
        break;
    }
    default: return false;
    }
    return true;
}

bool is_step_operator(std::uint32_t code)
{
    return code == op_pre_dec || code == op_pre_inc || code == op_post_dec || code == op_post_inc;
}

// Steps a numeric member in place and returns false, with the member and result untouched, if it
// is read-only or not numeric. A forwarding member holds a reference, so it is refused too. For a
// member holding 5, x++ stores 6 and gives 5, while ++x stores and gives 6.
bool step_member(ZubInterpretObject::SVariable& member, std::uint32_t code, double& result)
{
    if ((member.attributes & ZubInterpretObject::attr_read_only) || !member.value.is_numeric())
        return false;
    const double number = member.value.get_numeric();
    const double updated = code == op_pre_inc || code == op_post_inc ? number + 1 : number - 1;
    member.value.set_number(updated);
    result = code == op_pre_inc || code == op_pre_dec ? updated : number;
    return true;
}

// Takes the operands off the stack, applies the operator and pushes the result. The fast paths
// work directly on the stack; what they decline is moved into holders, dereferenced where the
// operator wants values, and dispatched by arity and code. The outcome goes to run.fail even when
// it is 0, so that call must accept 0 as success.
void apply_operator(SZubInterpretRun& run, std::uint32_t code)
{
    ZubInterpretStack& stack = *run.stack;
    ZubInterpretHeap& heap = *run.heap;
    if (is_step_operator(code))
    {
        if (fast_step(heap, stack, code))
            return;
    }
    else if (const RuntimeError fast = fast_operator(heap, stack, code); fast != general)
    {
        run.fail(fast);
        return;
    }
    // The bound keeps an unknown code from indexing past the lookup range; arity 0 then makes it a
    // bad operator.
    const std::uint32_t arity = code < 96 ? ZubJavaScript::s_operator_arity[code] : 0;
    if (arity < 1 || arity > 3)
    {
        run.fail(status_bad_operator);
        return;
    }
    RuntimeError error = 0;
    // The depth is checked before the first peek and pop, so a short stack is reported and left as
    // it was.
    if (!stack.check_depth(arity, error))
    {
        run.fail(error);
        return;
    }
    if (arity == 3)
    {
        run.fail(status_bad_operator);
        return;
    }
    // Values popped from the stack are no longer kept alive by it, while the conversions below may
    // run script code. The holders take over that role until the result is pushed.
    ZubIGCVariant a(&stack);
    ZubIGCVariant b(&stack);
    if (arity == 2)
    {
        // The right operand was pushed last and is therefore on top.
        b.value.take(stack.peek(0));
        a.value.take(stack.peek(1));
        stack.pop(2);
    }
    else
    {
        a.value.take(stack.peek(0));
        stack.pop(1);
    }
    if (code != op_comma && code != op_void)
    {
        if (!keeps_reference(code))
            error = heap.get_value(stack, a.value);
        // The right operand is needed as a value even when the left one stays a reference, as in
        // an assignment. A failed read on the left leaves the right unread.
        if (error == 0 && arity == 2)
            error = heap.get_value(stack, b.value);
        if (error != 0)
        {
            run.fail(error);
            return;
        }
    }
    ZubIGCVariant result(&stack);
    if (arity == 1)
        error = unary(run, code, a, result.value);
    else if (code == op_comma)
        result.value.take(b.value);
    else if (code == op_dot || code == op_bracket)
        error = member(heap, stack, code, a, b, result.value);
    else if (code == op_assign)
    {
        // The result is the assigned value, not the member read again, and it is moved out only
        // after the write has succeeded.
        error = assign(stack, a.value, b.value);
        if (error == 0)
            result.value.take(b.value);
    }
    else if (code >= op_first_compound && code <= op_last_compound)
    {
        if (a.value.get_type() != zvt_reference)
            error = not_a_target(stack);
        else
        {
            // The copy is dereferenced to get the old value, while the original stays a reference
            // for the write. With x at 5, x += 2 has code 32, which selects op_add; binary gives
            // 7, and 7 is both written to x and left as the result.
            ZubIGCVariant old(&stack, a.value);
            error = heap.dereference(stack, old.value);
            if (error == 0)
                error = binary(heap, stack, compound_operator[code - op_first_compound], old, b,
                               result.value);
            if (error == 0)
                error = assign(stack, a.value, result.value);
        }
    }
    else
        error = binary(heap, stack, code, a, b, result.value);
    // Nothing is pushed after an error, and a push that fails is reported like an error of the
    // operator itself.
    if (error == 0)
        error = stack.push_moved(result.value);
    run.fail(error);
}

// Sets equal for two dereferenced values and returns a status that must be checked first. The
// operands are copied into holders because a loose comparison may replace an object by its
// primitive, which must not affect the caller's values.
RuntimeError compare_equal(ZubInterpretStack& stack, const ZubVariant& first,
                           const ZubVariant& second, bool strict, bool& equal)
{
    ZubInterpretHeap& heap = *stack.get_heap();
    equal = false;
    ZubIGCVariant a(&stack, first);
    ZubIGCVariant b(&stack, second);
    // Integers and numbers are treated as one kind, so strict equality does not tell them apart.
    auto kind = [](const ZubVariant& value)
    {
        const EZubVariantType type = value.get_type();
        return type == zvt_integer ? zvt_number : type;
    };
    if (kind(a.value) != kind(b.value))
    {
        // Different kinds are never strictly equal, so no conversion runs and equal stays false.
        if (strict)
            return 0;
        auto as_number = [](const ZubVariant& value)
        {
            // In a loose comparison booleans count as numbers too, so true == 1 holds.
            const EZubVariantType type = value.get_type();
            return type == zvt_boolean || type == zvt_integer ? zvt_number : type;
        };
        auto number_or_string = [&](const ZubVariant& value)
        {
            const EZubVariantType type = as_number(value);
            return type == zvt_number || type == zvt_string;
        };
        RuntimeError error = 0;
        if (a.value.get_type() == zvt_object && number_or_string(b.value))
            error = primitive(heap, stack, a, ZubScriptableObject::hint_none);
        if (error == 0 && b.value.get_type() == zvt_object && number_or_string(a.value))
            error = primitive(heap, stack, b, ZubScriptableObject::hint_none);
        if (error != 0)
            return error;
        // The kinds are taken again because the conversions above may have turned an object into a
        // primitive.
        EZubVariantType ka = as_number(a.value);
        EZubVariantType kb = as_number(b.value);
        // A number and a string are compared as numbers. For true == "1", the boolean counts as a
        // number, both sides convert to 1 and the result is true.
        if ((ka == zvt_number && kb == zvt_string) || (ka == zvt_string && kb == zvt_number))
            ka = kb = zvt_number;
        if (ka != kb)
        {
            // Null and undefined equal each other and nothing else of another kind: null ==
            // undefined is true, null == 0 is false.
            equal = (ka == zvt_null || ka == zvt_undefined) &&
                    (kb == zvt_null || kb == zvt_undefined);
            return 0;
        }
        if (ka == zvt_number)
        {
            double x = 0;
            double y = 0;
            error = heap.to_number(stack, a.value, x);
            if (error == 0)
                error = heap.to_number(stack, b.value, y);
            equal = x == y;
            return error;
        }
    }
    // Reached when both values had the same kind from the start, or when an object compared with a
    // string turned into a string itself.
    switch (kind(a.value))
    {
    case zvt_null:
    case zvt_undefined: equal = true; return 0;
    // This is IEEE comparison: NaN differs from itself, and 0 equals -0.
    case zvt_number: equal = a.value.get_numeric() == b.value.get_numeric(); return 0;
    // Objects are equal only when they are the same object; their members are not compared.
    case zvt_object: equal = a.value.get_object() == b.value.get_object(); return 0;
    case zvt_boolean: equal = a.value.get_boolean() == b.value.get_boolean(); return 0;
    case zvt_string: equal = a.value.get_string() == b.value.get_string(); return 0;
    // Other kinds, references among them, are an error, so callers must dereference operands
    // first.
    default: return sst_heap_invalid;
    }
}

// Replaces the name on top of the stack with what it stands for, so the stack depth does not
// change. Most names become a reference for a later operator to read or write.
void resolve_name(SZubInterpretRun& run)
{
    ZubInterpretStack& stack = *run.stack;
    RuntimeError error = 0;
    if (!stack.check_depth(1, error))
    {
        run.fail(error);
        return;
    }
    ZubVariant& top = stack.peek(0);
    if (top.get_type() != zvt_string)
    {
        run.fail(status_not_resolvable);
        return;
    }
    SZubSOI id;
    id.assign_name(top.get_string());
    // These two names are matched by id before the scope chain is searched, so a variable cannot
    // shadow them. They yield values rather than references, and assign therefore refuses them as
    // targets.
    if (id == run.heap->common_id(cmi_this))
        top = run.state->this_value.value;
    else if (id == run.heap->common_id(cmi_null))
        top.set_null();
    else
    {
        ZubVariant reference;
        run.fail(run.state->scope_chain.resolve(id, reference));
        // The slot is fetched again instead of being reached through top, so this holds even if
        // resolving made the stack move its storage. It is also overwritten when resolving failed,
        // after the run has been told.
        stack.peek(0).take(reference);
    }
}

// Comparing type_info addresses settles the two common exact classes quickly. An address that does
// not match proves nothing by itself; IsKindOf then decides and also accepts derived classes. Null
// gives false.
bool is_native_function(const ZubScriptableObject* object)
{
    if (object == nullptr || &typeid(*object) == &typeid(ZubJavaScriptFunction))
        return false;
    return &typeid(*object) == &typeid(ZubInterpretNativeFunction) ||
           object->IsKindOf(wxCLASSINFO(ZubInterpretNativeFunction));
}

// Mirrors is_native_function with the two classes exchanged, so the quick refusal is for an exact
// native function.
bool is_script_function(const ZubScriptableObject* object)
{
    if (object == nullptr || &typeid(*object) == &typeid(ZubInterpretNativeFunction))
        return false;
    return &typeid(*object) == &typeid(ZubJavaScriptFunction) ||
           object->IsKindOf(wxCLASSINFO(ZubJavaScriptFunction));
}

// The kind is tested first because only an object value has an object pointer to examine.
bool is_function_value(const ZubVariant& value)
{
    return value.get_type() == zvt_object &&
           (is_native_function(value.get_object()) || is_script_function(value.get_object()));
}
} // namespace ZubInterpreter
