// ZubDescriptiveError: capture of the pending description, full text and equality.
#include "Zub/zublib/core/ZubDescriptiveError.h"

#include "Zub/zublib/core/ZubTranslate.h"

#include <new>

ZubDescriptiveError::ZubDescriptiveError(ZubError error) : m_code(error.code())
{
    // Code 0 leaves the thread's pending details where they are instead of taking them.
    if (m_code != 0)
        m_description = ZubError::take_thread_description();
}

ZubDescriptiveError::ZubDescriptiveError(std::int32_t code, const ZubDescStr& message)
    : m_code(code)
{
    if (auto* d = new (std::nothrow) ZubError::Description())
    {
        d->message = message;
        m_description = d;
    }
}

ZubDescStr ZubDescriptiveError::get_full_text(bool with_class) const
{
    const ZubError::Description* d = m_description.pointer();
    ZubDescStr m;
    // m stays empty when a message exists and the class was not asked for; the later emptiness
    // test relies on this to return the message alone.
    if (!d || d->message.is_empty() || with_class)
        m = ZubError::get_message(m_code);
    if (!d)
        return m;
    if (!m.is_empty())
    {
        const ZubDescStr parameters[] = {d->message, m};
        return zub_translate("$0\nError class: $1", zub_catalog_domain).parameterize(parameters, 2);
    }
    ZubDescStr text(d->message);
    // Converts the local copy, because other holders may share the description.
    text.convert_to(ZubEnc::utf8, false);
    return text;
}

bool ZubDescriptiveError::operator==(const ZubDescriptiveError& other) const
{
    if (m_code != other.m_code)
        return false;
    if (m_description == other.m_description)
        return true;
    // Null on one side only is unequal, even to an empty description: code 5 without one differs
    // from code 5 with a blank one.
    return m_description && other.m_description && *m_description == *other.m_description;
}
