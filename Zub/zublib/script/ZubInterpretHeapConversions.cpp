// ZubInterpretHeap: conversions between script values.
#include "Zub/zublib/script/ZubInterpretHeap.h"

#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubJavaScriptWrappers.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubNumberText.h"
#include "Zub/zublib/script/ZubStringLiteral.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>

namespace
{
// 2^63, the first double above the range of a signed 64-bit integer. Casting a value this large to
// std::int64_t is undefined, so the integer conversions compare against it first.
constexpr double kTwo63 = 9223372036854775808.0;

bool set_ascii(ZubDescStr& text, const char* ascii)
{
    text = ZubDescStr(ZubEnc::utf8);
    return text.concatc_raw(ascii, std::strlen(ascii), ZubEnc::utf8);
}

bool append_ascii(ZubDescStr& text, const char* ascii)
{
    return text.concatc_raw(ascii, std::strlen(ascii), ZubEnc::utf8);
}
} // namespace

bool ZubInterpretHeap::format_special_number(double& number, ZubDescStr& text, bool zero)
{
    if (std::isnan(number))
    {
        set_ascii(text, "NaN");
        return true;
    }
    text = ZubDescStr(ZubEnc::utf8);
    text.reserve(30, ZubEnc::utf8);
    // The sign goes out before the zero and infinity tests, so minus infinity becomes "-" followed
    // by "Infinity". Minus zero does not compare below 0 and gets no sign.
    if (number < 0)
    {
        append_ascii(text, "-");
        number = -number;
    }
    // Without `zero`, a zero falls through to the final return, and the caller must write its
    // digits itself.
    if (zero && number == 0)
    {
        append_ascii(text, "0");
        return true;
    }
    if (std::isinf(number))
    {
        append_ascii(text, "Infinity");
        return true;
    }
    return false;
}

bool ZubInterpretHeap::number_to_text(double number, ZubDescStr& text, int radix)
{
    // Past this point `number` is finite and positive and a minus sign is already in `text`, so
    // what follows only appends: -42 has left "-", and 42 is added to it. That also makes the cast
    // to an unsigned integer valid.
    if (format_special_number(number, text, true))
        return true;
    // Whole numbers of at most 15 digits print as their digits in every form.
    if (radix == 10 && number < 1e15 && number == std::trunc(number))
        return text.concat_unsigned(std::uint64_t(number), 10);
    return ZubJavaScript::append_number(number, text, radix);
}

double ZubInterpretHeap::text_to_number(const ZubDescStr& source)
{
    // Read in UTF-8, where invalid sequences of other encodings have become replacement
    // characters (a text that cannot be read at all is not a number).
    ZubDescStr text(source);
    // ASCII text is valid UTF-8 already and needs no conversion. A result of 1000 or more from the
    // conversion counts as unreadable text.
    if (text.get_encoding() != ZubEnc::utf8 && text.get_encoding() != ZubEnc::us_ascii &&
        text.convert_to(ZubEnc::utf8, false) >= 1000)
        return std::numeric_limits<double>::quiet_NaN();
    try
    {
        return utf8_text_to_number(text);
    }
    catch (const ZubError&)
    {
        // The caller gets NaN and no error, so the description recorded for this thread is dropped
        // too.
        ZubError::clear_thread_description();
        return std::numeric_limits<double>::quiet_NaN();
    }
}

double ZubInterpretHeap::utf8_text_to_number(ZubDescStr& text)
{
    ZubJavaScript::trim_white_space(text);
    bool minus = false;
    bool signed_text = false;
    if (!text.is_empty())
    {
        const std::uint32_t first = text.get_char_at(0);
        if (first == '+' || first == '-')
        {
            minus = first == '-';
            signed_text = true;
            // The temporary copy keeps the source apart from the string being overwritten. Just
            // one sign is taken; a second one stays in the text for the readers below.
            text.assign_from(ZubDescStr(text), 1);
            ZubJavaScript::trim_white_space(text, true, false);
        }
    }
    double result;
    // The emptiness test comes after the sign was removed, so a blank text gives 0 while a lone
    // "+" or "-" gives NaN.
    if (text.is_empty())
        result = signed_text ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    else if (text.compare(static_cast<const void*>("Infinity"), 8, ZubEnc::us_ascii) == 0)
        result = std::numeric_limits<double>::infinity();
    else
    {
        // Lets "1,5" be read like "1.5".
        text.replace(",", 1, ZubEnc::us_ascii, ".", 1, ZubEnc::us_ascii);
        // Each reader works on its own copy, so the decimal attempt cannot disturb the text that
        // the integer attempt starts from. The integer reader runs only if the decimal reader
        // refuses the text.
        ZubDescStr decimal(text);
        ZubDescStr integer(text);
        if (!ZubJavaScript::read_decimal_text(decimal, result, false) &&
            !ZubJavaScript::read_integer_text(integer, result, -1, false))
            result = std::numeric_limits<double>::quiet_NaN();
    }
    // The sign is applied to the finished magnitude, so it works for infinity as well, and "-0"
    // gives minus zero. NaN stays NaN.
    return minus ? -result : result;
}

RuntimeError ZubInterpretHeap::to_string(ZubInterpretStack& stack, const ZubVariant& value,
                                         ZubDescStr& text, bool quote)
{
    RuntimeError result = 0;
    switch (value.get_type())
    {
    case zvt_null: set_ascii(text, "null"); break;
    case zvt_number:
        if (!number_to_text(value.get_number(), text, 10))
            result = 1024;
        break;
    case zvt_integer:
        text = ZubDescStr(ZubEnc::utf8);
        if (!text.concat_signed(value.get_integer(), 10))
            result = 1024;
        break;
    case zvt_object:
    case zvt_reference:
    {
        // The primitive may be a fresh string or object that nothing else refers to, so it is held
        // through the stack while script code can run. `quote` is passed on, so an object whose
        // primitive is a string comes out quoted as well.
        ZubIGCVariant primitive(&stack);
        result = to_primitive(stack, value, primitive.value, ZubScriptableObject::hint_string, false);
        if (result == 0)
            return to_string(stack, primitive.value, text, quote);
        return result;
    }
    case zvt_boolean: set_ascii(text, value.get_boolean() ? "true" : "false"); break;
    case zvt_string:
        if (!quote)
        {
            text = value.get_string();
            break;
        }
        {
            // The literal is built aside and assigned at the end, so running out of memory here
            // leaves `text` as it was.
            ZubDescStr escaped;
            if (!ZubJavaScript::escape_string(value.get_string(), escaped))
                return 1024;
            ZubDescStr quoted(ZubEnc::utf8);
            if (!quoted.concatc_raw("'", 1, ZubEnc::utf8) || !quoted.concatc(escaped) ||
                !quoted.concatc_raw("'", 1, ZubEnc::utf8))
                return 1024;
            text = quoted;
        }
        break;
    default: set_ascii(text, "undefined"); break;
    }
    // An unquoted string is copied with the encoding it has, which is why a conversion may still
    // be due here.
    if (result == 0 && text.get_encoding() != ZubEnc::utf8)
        text.convert_to(ZubEnc::utf8, false);
    return result;
}

RuntimeError ZubInterpretHeap::to_number(ZubInterpretStack& stack, const ZubVariant& value,
                                         double& number)
{
    switch (value.get_type())
    {
    case zvt_null: number = 0; return 0;
    case zvt_number: number = value.get_number(); return 0;
    case zvt_integer: number = value.get_integer(); return 0;
    case zvt_boolean: number = value.get_boolean() ? 1 : 0; return 0;
    case zvt_string: number = text_to_number(value.get_string()); return 0;
    case zvt_object:
    case zvt_reference:
    {
        ZubIGCVariant primitive(&stack);
        const RuntimeError result =
            to_primitive(stack, value, primitive.value, ZubScriptableObject::hint_number, false);
        // Returns before `number` is written, so on an error the caller keeps what it had there.
        // The other conversions rely on this and start from 0.
        if (result != 0)
            return result;
        return to_number(stack, primitive.value, number);
    }
    // Undefined ends here, and so does any kind without a case above: the answer is NaN, not an
    // error.
    default: number = std::numeric_limits<double>::quiet_NaN(); return 0;
    }
}

RuntimeError ZubInterpretHeap::to_int32(ZubInterpretStack& stack, const ZubVariant& value,
                                        std::int32_t& number)
{
    if (value.get_type() == zvt_integer)
    {
        number = value.get_integer();
        return 0;
    }
    double x = 0;
    const RuntimeError result = to_number(stack, value, x);
    if (result != 0)
        return result;
    x = std::trunc(x);
    // Going through 64 bits and keeping the low 32 gives the value modulo 2^32, read as signed:
    // 3000000000 becomes -1294967296, and 4294967301 becomes 5. NaN and the infinities must be
    // sorted out before the cast. The bound also refuses -2^63, whose low 32 bits are 0 anyway.
    if (!std::isfinite(x) || std::fabs(x) >= kTwo63)
        number = 0;
    else
        number = std::int32_t(std::uint32_t(std::uint64_t(std::int64_t(x))));
    return 0;
}

RuntimeError ZubInterpretHeap::to_uint32(ZubInterpretStack& stack, const ZubVariant& value,
                                         std::uint32_t& number)
{
    double x = 0;
    const RuntimeError result = to_number(stack, value, x);
    if (result != 0)
        return result;
    x = std::trunc(x);
    // Moves values from 2^63 up to 2^64 into the range the signed cast accepts without changing
    // their low 32 bits: 2^63 + 2048 becomes 2048. Larger values and infinity are still too big
    // afterwards and give 0 below.
    if (x >= kTwo63)
        x -= kTwo63; // 2^63 is a multiple of 2^32
    // Negative values wrap around: -1 gives 4294967295.
    if (!std::isfinite(x) || x >= kTwo63 || x < -kTwo63)
        number = 0;
    else
        number = std::uint32_t(std::uint64_t(std::int64_t(x)));
    return 0;
}

RuntimeError ZubInterpretHeap::to_boolean(ZubInterpretStack& stack, const ZubVariant& value,
                                          bool& result)
{
    switch (value.get_type())
    {
    case zvt_null:
    case zvt_undefined: result = false; return 0;
    case zvt_number: result = !(value.get_number() == 0 || std::isnan(value.get_number())); return 0;
    case zvt_integer: result = value.get_integer() != 0; return 0;
    case zvt_boolean: result = value.get_boolean(); return 0;
    // No script code runs for an object: even a Boolean object that holds false counts as true.
    case zvt_object: result = true; return 0;
    // Only the length matters, so the strings "0" and "false" are true.
    case zvt_string: result = !value.get_string().is_empty(); return 0;
    case zvt_reference:
    {
        // Must come before `dereference`, which would raise a ReferenceError for a reference
        // without base.
        if (!value.get_reference().base)
        {
            result = false;
            return 0;
        }
        // The member is read into a held copy, because `dereference` replaces its argument and
        // `value` must stay as it is.
        ZubIGCVariant member(&stack, value);
        const RuntimeError error = dereference(stack, member.value);
        if (error != 0)
            return error;
        return to_boolean(stack, member.value, result);
    }
    default: return sst_heap_invalid;
    }
}

RuntimeError ZubInterpretHeap::convert(ZubInterpretStack& stack, const ZubVariant& value,
                                       EZubVariantType type, ZubVariant& result)
{
    // Tested before the target kind is looked at, so an object asked for as an object is copied
    // too, although the switch has no case for it.
    if (value.get_type() == type)
    {
        result = value;
        return 0;
    }
    RuntimeError error = 0;
    switch (type)
    {
    case zvt_number:
    {
        double number = 0;
        error = to_number(stack, value, number);
        // Set even after an error, when `number` is still 0. Callers that must keep their old
        // value use `convert_in_place`.
        result.set_number(number);
        return error;
    }
    case zvt_integer:
    {
        std::int32_t number = 0;
        error = to_int32(stack, value, number);
        result.set_integer(number);
        return error;
    }
    case zvt_boolean:
    {
        bool flag = false;
        error = to_boolean(stack, value, flag);
        result.set_boolean(flag);
        return error;
    }
    case zvt_string:
    {
        ZubDescStr text;
        error = to_string(stack, value, text, false);
        result.set_string(text);
        return error;
    }
    default: return sst_heap_invalid;
    }
}

RuntimeError ZubInterpretHeap::convert_in_place(ZubInterpretStack& stack, ZubVariant& value,
                                                EZubVariantType type)
{
    if (value.get_type() == type)
        return 0;
    // `convert` changes its result even when it fails, so it writes to a held temporary and
    // `value` is replaced only after success.
    ZubIGCVariant converted(&stack);
    const RuntimeError result = convert(stack, value, type, converted.value);
    if (result == 0)
        value.take(converted.value);
    return result;
}

RuntimeError ZubInterpretHeap::dereference(ZubInterpretStack& stack, ZubVariant& value)
{
    if (value.get_type() != zvt_reference)
        return 0;
    // A plain object's own member, and an Array's own element, are read without running
    // anything that could collect (an Array's other members may be computed: `length`).
    const ZubVariant::SReference& reference_read = value.get_reference();
    ZubInterpretObject* plain = ZubInterpretObject::as_plain(reference_read.base);
    // The exact class is compared because a derived class might compute its elements. Only index
    // ids qualify.
    if (plain == nullptr && reference_read.id.is_index() && reference_read.base != nullptr &&
        &typeid(*reference_read.base) == &typeid(ZubJavaScriptArray))
        plain = static_cast<ZubJavaScriptArray*>(reference_read.base);
    if (plain != nullptr)
    {
        const SZubSOI& id = reference_read.id;
        const ZubInterpretObject::SVariable* member = plain->find_member(id);
        // A member that itself holds a reference, and the `cmi_proto` id, are left to `get_member`
        // below, as are members not found on the object itself.
        if (member != nullptr && member->value.get_type() != zvt_reference &&
            id != m_names.ids[cmi_proto])
        {
            // `reference_read` and `id` point into `value`, so this assignment invalidates both.
            // Nothing may use them afterwards.
            value = member->value;
            return 0;
        }
    }
    // The base stays marked while its member is read.
    ZubIGCVariant reference(&stack, value);
    // Taken from the held copy, not from `value`: `get_member` writes its result to `value` and
    // would otherwise overwrite the base and id it was given.
    const ZubVariant::SReference& target = reference.value.get_reference();
    if (!target.base)
    {
        const ZubDescStr name = target.id.get_name();
        ZubDescStr message;
        message.set_static("unknown variable: $0", 20, ZubEnc::us_ascii);
        return stack.raise_error(sec_reference_error, message.parameterize(name));
    }
    return ZubScriptableObject::get_member(target.base, target.id, stack, value);
}

RuntimeError ZubInterpretHeap::to_primitive(ZubInterpretStack& stack, const ZubVariant& input,
                                            ZubVariant& output, int hint, bool no_conversion)
{
    // All work is done on a held copy, so `input` and `output` may be the same variable, as
    // `output` is written last.
    ZubIGCVariant temporary(&stack, input);
    RuntimeError result = dereference(stack, temporary.value);
    if (result == 0 && !no_conversion && temporary.value.get_type() == zvt_object)
    {
        // `default_value` writes its result over `temporary.value`, which until then held the
        // object. This second holder keeps the object alive while its own valueOf or toString
        // runs.
        ZubIGCVariant object(&stack, temporary.value);
        result = object.value.get_object()->default_value(stack, temporary.value, hint);
    }
    // Copied without looking at `result`, so after an error `output` shows how far the conversion
    // got.
    output = temporary.value;
    return result;
}

// The caller must keep `value` reachable from a root: once the wrapper is registered with the
// heap, `value` is what keeps it alive while the prototype is set.
RuntimeError ZubInterpretHeap::to_object(ZubInterpretStack& stack, ZubVariant& value)
{
    const RuntimeError dereferenced = dereference(stack, value);
    if (dereferenced != 0)
        return dereferenced;
    ZubInterpretObject* wrapper = nullptr;
    EBuiltinClassName name;
    switch (value.get_type())
    {
    case zvt_object: return 0;
    case zvt_number:
    case zvt_integer:
        wrapper = new (std::nothrow) ZubJavaScriptNumber(value.get_numeric());
        name = bcn_number;
        break;
    case zvt_boolean:
        wrapper = new (std::nothrow) ZubJavaScriptBoolean(value.get_boolean());
        name = bcn_boolean;
        break;
    case zvt_string:
        wrapper = new (std::nothrow) ZubJavaScriptString(value.get_string());
        name = bcn_string;
        break;
    // Null and undefined end here, since they have no wrapper class. Every case that goes on past
    // the switch has set `name`.
    default: return stack.raise_error(sec_type_error);
    }
    if (!wrapper)
        return 1024;
    wrapper->create(this, true);
    // Rooted before anything else can collect.
    value.set_object(wrapper);
    IZubScriptEnvironmentLink* environment = stack.get_environment_link();
    // Without an environment, or without a prototype registered for the class, the wrapper is
    // returned as `create` left it and the call still succeeds.
    if (ZubScriptableObject* prototype =
            environment ? environment->get_class_prototype(class_name(name)) : nullptr)
    {
        ZubVariant prototype_value;
        prototype_value.set_object(prototype);
        return wrapper->set_prototype(stack, prototype_value);
    }
    return 0;
}

void ZubInterpretHeap::get_this(ZubInterpretStack& stack, ZubVariant& value)
{
    if (value.get_type() == zvt_reference)
    {
        // Read first, because `value` is overwritten below and the reference goes with it.
        ZubScriptableObject* base = value.get_reference().base;
        // The exact class first: the cast is only needed for derived ones.
        const ZubInterpretObject* plain = ZubInterpretObject::as_plain(base);
        if (plain == nullptr)
            plain = dynamic_cast<const ZubInterpretObject*>(base);
        // For `obj.f()` the base is `obj`, which becomes the this value. For a plain `f()` found
        // among a running function's local names the base is an activation, which scripts must not
        // receive, so the global object is used.
        if (base && !(plain && plain->is_activation()))
        {
            value.set_object(base);
            add_object(base);
            return;
        }
    }
    IZubScriptEnvironmentLink* environment = stack.get_environment_link();
    if (environment)
        value = environment->get_global_value();
    else
        value.set_undefined();
}

void ZubInterpretHeap::create_object_value(ZubScriptableObject* object, ZubVariant& value,
                                           EZubVariantType type)
{
    if (type == zvt_object)
        value.set_object(object);
    else
        value.set_reference(object, SZubSOI());
    // Does nothing for a null object or one already registered, so the same object may be wrapped
    // repeatedly.
    add_object(object);
}

RuntimeError ZubInterpretHeap::create_object(ZubVariant& value)
{
    ZubInterpretObject* object = new (std::nothrow) ZubInterpretObject();
    if (!object)
        return 1024;
    // `value` is written only after the object has been made, so a 1024 leaves it unchanged. Even
    // in stress mode the collection runs before the new object is registered, so it cannot be
    // released between these two steps.
    object->create(this, true);
    value.set_object(object);
    return 0;
}
