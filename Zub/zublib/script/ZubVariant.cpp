// ZubVariant: kinds, payload operations, copying and moving.
#include "Zub/zublib/script/ZubVariant.h"

#include <cstring>

void ZubVariant::construct_payload()
{
    if (m_type == zvt_string)
        new (&m_string) ZubDescStr();
    else if (m_type == zvt_reference)
        new (&m_reference) SReference();
}

void ZubVariant::destroy_payload()
{
    if (m_type == zvt_string)
        m_string.~ZubDescStr();
    else if (m_type == zvt_reference)
        m_reference.~SReference();
}

void ZubVariant::copy_payload(ZubVariant& target, const ZubVariant& source)
{
    switch (source.m_type)
    {
    case zvt_string: target.m_string = source.m_string; break;
    case zvt_reference: target.m_reference = source.m_reference; break;
    case zvt_number: target.m_number = source.m_number; break;
    case zvt_integer: target.m_integer = source.m_integer; break;
    case zvt_boolean: target.m_boolean = source.m_boolean; break;
    case zvt_object: target.m_object = source.m_object; break;
    default: break;
    }
}

void ZubVariant::switch_owning_type(EZubVariantType type)
{
    if (m_type == type)
        return;
    destroy_payload();
    m_type = type;
    construct_payload();
}

void ZubVariant::assign_owning(const ZubVariant& other)
{
    if (&other == this)
        return;
    switch_type(EZubVariantType(other.m_type));
    copy_payload(*this, other);
}

void ZubVariant::take_owning(ZubVariant& other) noexcept
{
    if (&other == this)
        return;
    if (m_type >= zvt_string)
        destroy_payload();
    // A text and a reference hold no pointer into themselves (a shared block or borrowed
    // bytes): the payload moves by its bytes, and the source forgets it undestroyed.
    constexpr std::size_t payload_size =
        sizeof(SReference) > sizeof(ZubDescStr) ? sizeof(SReference) : sizeof(ZubDescStr);
    static_assert(payload_size >= sizeof(double));
    std::memcpy(static_cast<void*>(&m_number), static_cast<const void*>(&other.m_number),
                payload_size);
    m_type = other.m_type;
    other.m_type = zvt_none;
}
