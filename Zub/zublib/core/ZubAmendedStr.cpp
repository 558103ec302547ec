/*
 * Reads a text through a layer of per-unit values without changing the text. Writes go through
 * make_writable or a clone, so a layer shared by copies and sub-strings is detached before it
 * changes. Reads add the string's offset to the unit index, look up the value and treat missing
 * values as 0. ConstIterator steps over skipped units and maps what remains, and materialise and
 * encoded_size are both walks with that iterator. Its byte position is the real cursor; the inner
 * text iterator is set to it before each use.
 */
#include "Zub/zublib/core/ZubAmendedStr.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"
#include "Zub/zublib/text/IZubCharacterProperties.h"
#include "Zub/zublib/text/ZubMbcsTable.h"

#include <new>
#include <vector>

namespace
{
// The spelling matches the message quoted at the declaration of operator*, so the two must change
// together.
constexpr const char* kInvalidType =
    "inconsistency in ZubAmendedStr::ConstIterator, invalid amemdment type";
} // namespace

ZubAmendedStr& ZubAmendedStr::operator=(const ZubDescStr& text)
{
    const std::uint64_t length = text.get_length();
    // Checked before any member is assigned, so a text that is too long leaves this string as it
    // was.
    if (length > ~std::uint32_t(0))
        throw ZubError(1003, "in ZubAmendedStr, text too long");
    m_text = text;
    m_offset = 0;
    m_length = std::uint32_t(length);
    m_amendments.empty();
    return *this;
}

void ZubAmendedStr::assign_substring(const ZubAmendedStr& source, std::uint64_t start,
                                     std::uint64_t count)
{
    if (start > source.m_length)
        start = source.m_length;
    // Start is cut first, so this subtraction cannot wrap. With 10 units, start 8 and count 5 give
    // count 2; start 12 becomes 10 and gives count 0.
    if (count > source.m_length - start)
        count = source.m_length - start;
    // Text and layer are built in locals because source may be this string; its members are
    // overwritten only after they have been read.
    ZubDescStr text;
    text.assign_mid(source.m_text, start, count);
    ZubSmartPtr<Amendments> amendments = source.m_amendments;
    m_bits = source.m_bits;
    // Offsets add up: a sub-string from unit 3 of one at offset 5 gets offset 8, still counted in
    // the shared layer.
    m_offset = source.m_offset + std::uint32_t(start);
    m_length = std::uint32_t(count);
    m_text = std::move(text);
    m_amendments = std::move(amendments);
}

void ZubAmendedStr::set_bits(std::uint32_t bits)
{
    if (bits < 1 || bits > 32)
        throw ZubError(1003, "in ZubAmendedStr::set_bits, bits must lie in 1..32");
    // Stored first because make_writable compares the layer's width with m_bits. A string without
    // a layer gets one here.
    m_bits = bits;
    make_writable();
}

void ZubAmendedStr::make_writable()
{
    // A sub-string indexes its parent's values, so the values cover offset + length units.
    const std::uint64_t units = std::uint64_t(m_offset) + m_length;
    // Nothing to do when the layer is held here alone, has this width and reaches the last unit.
    // An empty text may lack values.
    if (m_amendments && m_amendments->get_ref_count() == 1 && m_amendments->get_bits() == m_bits &&
        (m_amendments->has_values() || m_length == 0) && m_amendments->get_value_count() >= units)
        return;
    // Cloning leaves the other holders with their layer unchanged; the width and size checks below
    // then apply to the clone.
    if (m_amendments && m_amendments->get_ref_count() != 1)
        m_amendments = m_amendments->clone();
    else if (!m_amendments)
    {
        m_amendments = new (std::nothrow) Amendments(m_bits);
        if (!m_amendments)
            throw ZubError(1024,
                           "not enough memory in ZubAmendedStr::Amendments::set_amendment_bits");
    }
    if (m_amendments->get_bits() != m_bits || !m_amendments->has_values() ||
        m_amendments->get_value_count() < units)
    {
        // The layer takes a 32-bit count, so a larger sum is reported as a memory failure instead
        // of being cut.
        if (units > ~std::uint32_t(0))
            throw ZubError(1024,
                           "not enough memory in ZubAmendedStr::Amendments::set_amendment_bits");
        m_amendments->set_amendment_bits(m_bits, std::uint32_t(units));
    }
}

void ZubAmendedStr::check_index(std::uint64_t index, std::uint64_t count) const
{
    // Written as a subtraction so that index + count cannot overflow. With 10 units, index 8 and
    // count 3 fail since 3 > 2; index 10 with count 0 passes.
    if (index > m_length || count > m_length - index)
        throw ZubError(1003, "in ZubAmendedStr, unit index outside the text");
}

std::uint32_t ZubAmendedStr::get_value(std::uint64_t index) const
{
    if (!m_amendments || !m_amendments->has_values() || index >= m_length)
        return 0;
    const std::uint64_t unit = m_offset + index;
    // The layer may hold fewer values than the text has units; those beyond it read as unamended.
    if (unit >= m_amendments->get_value_count())
        return 0;
    return m_amendments->get_value(std::uint32_t(unit));
}

void ZubAmendedStr::set_value(std::uint64_t index, std::uint32_t value)
{
    set_values(index, 1, value);
}

void ZubAmendedStr::set_values(std::uint64_t index, std::uint64_t count, std::uint32_t value)
{
    // Without a layer all units already read as 0, so none is created; the index is not checked in
    // this case.
    if (value == 0 && !m_amendments)
        return;
    check_index(index, count);
    make_writable();
    for (std::uint64_t k = 0; k < count; ++k)
        m_amendments->set_value(std::uint32_t(m_offset + index + k), value);
}

void ZubAmendedStr::register_amendment(std::uint32_t value, const SAmendment& amendment)
{
    // Values 0 to 5 have built-in meanings in is_skipped and operator*, so they cannot be
    // registered.
    if (value < 6)
        throw ZubError(1003, "in ZubAmendedStr::register_amendment, amendment values start at 6");
    if (!m_amendments)
    {
        m_amendments = new (std::nothrow) Amendments(m_bits);
        if (!m_amendments)
            throw ZubError(1024,
                           "not enough memory in ZubAmendedStr::Amendments::set_amendment_type");
    }
    else if (m_amendments->get_ref_count() != 1)
    {
        m_amendments = m_amendments->clone();
    }
    // Only the meaning of the value is stored; units read that way once set_values assigns it to
    // them.
    m_amendments->set_amendment_type(value, amendment);
}

bool ZubAmendedStr::is_skipped(std::uint32_t index) const
{
    const std::uint32_t value = get_value(index);
    if (value == 1)
        return true;
    if (value < 6)
        return false;
    // A value of 6 or more can only come from an existing layer, so the pointer needs no test. An
    // unregistered value is not skipped, and operator* then throws for it.
    const SAmendment* amendment = m_amendments->get_amendment(value);
    return amendment && amendment->type == 1;
}

ZubDescStr ZubAmendedStr::materialise() const
{
    if (!m_amendments)
        return m_text;
    const IZubCPIteratorBase* encoder = m_text.get_table()->iterator;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(m_text.get_byte_length() + 8);
    std::uint8_t one[8];
    for (ConstIterator it = begin(); !it.is_end(); ++it)
    {
        const std::uint32_t code_point = *it;
        // Dereferencing can itself move to the end and return 0; the second test keeps that 0 out
        // of the result.
        if (it.is_end())
            break;
        const std::uint32_t n = encoder->write_at(one, 0, code_point);
        bytes.insert(bytes.end(), one, one + n);
    }
    ZubDescStr result(bytes.data(), bytes.size(), m_text.get_encoding());
    return result;
}

std::uint64_t ZubAmendedStr::encoded_size() const
{
    const EEncoding encoding = m_text.get_encoding();
    if (!m_amendments)
        return m_text.get_byte_length();
    std::uint64_t size = 0;
    for (ConstIterator it = begin(); !it.is_end(); ++it)
    {
        const std::uint32_t code_point = *it;
        if (it.is_end())
            break;
        // The same walk as materialise, adding up sizes instead of writing bytes.
        size += std::uint64_t(ZubMbcsTool::get_bytes_needed(encoding, code_point));
    }
    return size;
}

std::int64_t ZubAmendedStr::next_readable(std::uint64_t index, bool skip_current) const
{
    if (skip_current)
        ++index;
    for (; index < m_length; ++index)
    {
        if (!is_skipped(std::uint32_t(index)))
            return std::int64_t(index);
    }
    return NO_UNIT;
}

std::int64_t ZubAmendedStr::previous_readable(std::uint64_t index) const
{
    // Must come first: with length 0, the m_length - 1 below would wrap.
    if (m_length == 0)
        return NO_UNIT;
    if (index >= m_length)
        index = m_length - 1;
    // Decrementing inside the test lets the unsigned counter reach unit 0 and stop: index 2 visits
    // 2, 1, 0.
    for (std::uint64_t k = index + 1; k-- > 0;)
    {
        if (!is_skipped(std::uint32_t(k)))
            return std::int64_t(k);
    }
    return NO_UNIT;
}

ZubAmendedStr::ConstIterator ZubAmendedStr::begin() const
{
    ConstIterator it(*this, 0);
    // The constructor ignores values, so a hidden first character is passed here; operator++ also
    // passes the skipped ones that follow.
    if (!it.is_end() && is_skipped(0))
        ++it;
    return it;
}

ZubAmendedStr::ConstIterator ZubAmendedStr::end() const
{
    return ConstIterator(*this, m_length);
}

// ---- ConstIterator ------------------------------------------------------------------------

ZubAmendedStr::ConstIterator::ConstIterator(const ZubAmendedStr& str, std::uint64_t index)
    : m_str(&str), m_text(str.m_text), m_iterator(str.m_text), m_base(str.m_text.get_data()),
      m_unit_size(str.m_text.get_unit_size())
{
    // Positions are bytes: unit 3 of a text with 2-byte units is position 6.
    m_position = std::uint32_t(index * m_unit_size);
}

void ZubAmendedStr::ConstIterator::raw_advance()
{
    if (is_end())
        return;
    m_iterator.set_byte_position(m_position);
    ++m_iterator;
    m_position = m_iterator.get_byte_position();
    // Stepping over a character cut by the end could land past it; the clamp keeps the position at
    // most equal to the end.
    if (m_position > m_text.get_byte_length())
        m_position = m_text.get_byte_length();
}

void ZubAmendedStr::ConstIterator::raw_back_step()
{
    if (m_position == 0)
        return;
    m_iterator.set_byte_position(m_position);
    --m_iterator;
    m_position = m_iterator.get_byte_position();
}

ZubAmendedStr::ConstIterator& ZubAmendedStr::ConstIterator::operator++()
{
    raw_advance();
    // The end is tested first so that values are looked up only for units inside the text.
    while (!is_end() && m_str->is_skipped(get_index()))
        raw_advance();
    return *this;
}

ZubAmendedStr::ConstIterator ZubAmendedStr::ConstIterator::operator++(int)
{
    ConstIterator old = *this;
    ++*this;
    return old;
}

ZubAmendedStr::ConstIterator& ZubAmendedStr::ConstIterator::operator--()
{
    raw_back_step();
    // Stops at position 0 even if that character is skipped; a following operator* then moves
    // forward to a readable one.
    while (m_position != 0 && m_str->is_skipped(get_index()))
        raw_back_step();
    return *this;
}

ZubAmendedStr::ConstIterator ZubAmendedStr::ConstIterator::operator--(int)
{
    ConstIterator old = *this;
    --*this;
    return old;
}

std::uint32_t ZubAmendedStr::ConstIterator::operator*()
{
    while (!is_end() && m_str->is_skipped(get_index()))
        raw_advance();
    if (is_end())
        return 0;
    m_iterator.set_byte_position(m_position);
    // A character cut by the end of the text reads as invalid: its missing bytes are not read.
    const ZubMbcsTable* table = m_iterator.get_table();
    const std::uint32_t left = m_text.get_byte_length() - m_position;
    // The lead byte must lie within the remaining bytes before the trail count is looked up from
    // it. With 2 bytes left, a trail count of 2 needs 3 bytes, so the character reads as invalid.
    const std::uint32_t code_point =
        table->get_lead_byte_offset() >= left ||
                1 + static_cast<std::uint32_t>(table->get_trail_count_at(m_base + m_position)) >
                    left
            ? ZUB_INVALID_CP
            : *m_iterator;
    const std::uint32_t value = m_str->get_value(get_index());
    const IZubCharacterProperties* properties = table->properties;
    // Value 1 cannot arrive here, as the loop at the top has passed skipped units. Values from 6
    // on take the default branch to the registered amendments.
    switch (value)
    {
    case 0:
        return code_point;
    case 2:
        return properties->to_lower(code_point);
    case 3:
        return properties->to_upper(code_point);
    case 4:
        return properties->title_case(code_point);
    case 5:
        return properties->to_lower_approximated(code_point);
    default:
        break;
    }
    const SAmendment* amendment = m_str->m_amendments->get_amendment(value);
    if (!amendment || amendment->type != 6)
        throw ZubError(1003, kInvalidType);
    // The replacement stands in for the character whatever the text holds there, even one that was
    // cut.
    return std::uint32_t(amendment->value);
}
