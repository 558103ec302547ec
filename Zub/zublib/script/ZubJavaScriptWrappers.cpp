// Number, Boolean and String objects: class names and the String object's UTF-8 value.
#include "Zub/zublib/script/ZubJavaScriptWrappers.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptNumber, ZubInterpretObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptBoolean, ZubInterpretObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptString, ZubInterpretObject);

namespace
{
ZubDescStr literal(const char* text, std::uint64_t length)
{
    ZubDescStr name;
    name.set_static(text, length, ZubEnc::utf8);
    return name;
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
        ZubDescStr converted(m_value);
        const int result = converted.convert_to(ZubEnc::utf8, true);
        if (result >= 1000)
            return result;
        m_value = converted;
    }
    else if (m_value.is_empty())
    {
        m_value = ZubDescStr(ZubEnc::utf8);
    }
    text = m_value;
    return 0;
}
