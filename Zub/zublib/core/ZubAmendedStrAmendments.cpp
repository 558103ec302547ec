#include "Zub/zublib/core/ZubAmendedStrAmendments.h"

#include "Zub/zublib/core/ZubError.h"

#include <cstring>
#include <new>

void ZubAmendedStrAmendments::set_amendment_bits(std::uint32_t bits, std::uint32_t count)
{
    m_bits = bits;
    const std::uint64_t bytes = std::uint64_t(count) * get_value_size();
    if (bytes > ~std::uint32_t(0) || !m_values.allocate_zero(std::uint32_t(bytes)))
    {
        m_values.allocate(0);
        throw ZubError(1024, "not enough memory in ZubAmendedStr::Amendments::set_amendment_bits");
    }
}

void ZubAmendedStrAmendments::set_amendment_type(std::uint32_t value, const SAmendment& amendment)
{
    const std::uint32_t index = value - 6;
    if (!m_registered.extends_to(index + 1))
        throw ZubError(1024, "not enough memory in ZubAmendedStr::Amendments::set_amendment_type");
    m_registered[index] = amendment;
}

ZubSmartPtr<ZubAmendedStrAmendments> ZubAmendedStrAmendments::clone() const
{
    ZubSmartPtr<ZubAmendedStrAmendments> copy(new (std::nothrow) ZubAmendedStrAmendments(m_bits));
    if (!copy || !copy->m_values.copy(m_values) || !copy->m_registered.copy(m_registered))
        throw ZubError(1024, "while cloning ZubAmendedStr::Amendments");
    return copy;
}

std::uint32_t ZubAmendedStrAmendments::get_value(std::uint32_t unit) const
{
    const std::uint32_t size = get_value_size();
    const unsigned char* p = m_values.data() + std::size_t(unit) * size;
    std::uint32_t value = 0;
    for (std::uint32_t k = size; k-- > 0;)
        value = (value << 8) | p[k];
    return value;
}

void ZubAmendedStrAmendments::set_value(std::uint32_t unit, std::uint32_t value)
{
    const std::uint32_t size = get_value_size();
    unsigned char* p = m_values.data() + std::size_t(unit) * size;
    for (std::uint32_t k = 0; k < size; ++k, value >>= 8)
        p[k] = static_cast<unsigned char>(value);
}

const ZubAmendedStrAmendments::SAmendment*
ZubAmendedStrAmendments::get_amendment(std::uint32_t value) const
{
    if (value < 6 || value - 6 >= m_registered.nb_elem())
        return nullptr;
    return &m_registered[value - 6];
}
