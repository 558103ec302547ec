// Number, Boolean and String objects: class names and the String object's UTF-8 value.
#include "Zub/zublib/script/ZubJavaScriptWrappers.h"

#include "Zub/zublib/script/ZubScriptCommonNames.h"

// Gives the wrapper objects their class names and lets a String object present its text length as
// a built-in member. The length members compare the id with the shared `length` id first and pass
// other ids to ZubInterpretObject. Reading `length` goes through get_utf8_value, which may rewrite
// the stored text, so a read can change the object's encoding but not its text.
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptNumber, ZubInterpretObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptBoolean, ZubInterpretObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptString, ZubInterpretObject);

namespace
{
// `length` is counted by hand and must match the literal: 6 for "Number", 7 for "Boolean".
ZubDescStr literal(const char* text, std::uint64_t length)
{
    ZubDescStr name;
    name.set_static(text, length, ZubEnc::utf8);
    return name;
}

const SZubSOI& length_id()
{
    return zub_script_common_names().ids[cmi_length];
}
} // namespace

ZubDescStr ZubJavaScriptNumber::get_class() const
{
    return literal("Number", 6);
}

ZubDescStr ZubJavaScriptBoolean::get_class() const
{
    return literal("Boolean", 7);
}

ZubDescStr ZubJavaScriptString::get_class() const
{
    return literal("String", 6);
}

RuntimeError ZubJavaScriptString::get_utf8_value(ZubDescStr& text)
{
    if (m_value.get_encoding() != ZubEnc::utf8 && !m_value.is_empty())
    {
        // The conversion works on a copy, so a failure leaves m_value in its old encoding and a
        // later call tries again.
        ZubDescStr converted(m_value);
        const int result = converted.convert_to(ZubEnc::utf8, true);
        if (result >= 1000)
            return result;
        m_value = converted;
    }
    else if (m_value.is_empty())
    {
        // Empty text needs no conversion; it is replaced by an empty UTF-8 text so that the caller
        // gets UTF-8 here too.
        m_value = ZubDescStr(ZubEnc::utf8);
    }
    text = m_value;
    return 0;
}

bool ZubJavaScriptString::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    return id != length_id() && ZubInterpretObject::can_put(id, stack);
}

bool ZubJavaScriptString::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    return id != length_id() && ZubInterpretObject::delete_member(id, heap);
}

RuntimeError ZubJavaScriptString::fill_local_members_map(ZubInterpretStack& stack,
                                                         CombStorage<SZubSOI>& list, bool all)
{
    // Listed only on request for all members, in step with has_local_property, which reports it as
    // not enumerable.
    if (all && list.push(length_id()) < 0)
        return 1024;
    return ZubInterpretObject::fill_local_members_map(stack, list, all);
}

RuntimeError ZubJavaScriptString::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                  ZubVariant& value)
{
    if (id != length_id())
        return ZubInterpretObject::get_local_state(id, stack, value);
    ZubDescStr text;
    const RuntimeError status = get_utf8_value(text);
    if (status != 0)
        return status;
    // Counts code units, not characters: a text holding only é gives 2.
    value.set_number(double(text.get_length()));
    return 0;
}

bool ZubJavaScriptString::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                             bool& enumerable, bool& writable)
{
    if (id != length_id())
        return ZubInterpretObject::has_local_property(id, stack, enumerable, writable);
    enumerable = false;
    writable = false;
    return true;
}
