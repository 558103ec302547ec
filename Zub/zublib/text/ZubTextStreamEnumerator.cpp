/*
 * Serves runs of code units from a text stream by seeking a private copy of a reader and reading
 * from there. The constructor settles the encoding first, because later calls turn units into
 * bytes with the reader's unit size. Each fetch seeks anew, so fetches may come in any order.
 */
#include "Zub/zublib/text/ZubTextStreamEnumerator.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"

ZubTextStreamEnumerator::ZubTextStreamEnumerator(const ZubTextStreamReader& reader,
                                                 EEncoding encoding, std::uint32_t block_factor)
    : m_block_factor(block_factor), m_reader(reader)
{
    if (encoding != ZubEnc::unknown)
    {
        // The reader's encoding as the caller set it: no signature check may change it
        // (or move the position) at the first read.
        m_reader.set_detect_signature(false);
        // A reader without encoding takes the argument.
        if (m_reader.get_encoding() == ZubEnc::unknown)
            m_reader.set_encoding(encoding);
        return;
    }
    m_reader.detect_by_reading(block_factor, nullptr, true);
    if (m_reader.get_encoding() == ZubEnc::unknown)
        throw ZubError(1090, ZubError::get_message(1090));
}

void ZubTextStreamEnumerator::get_data_at_position(std::uint64_t position, void* buffer,
                                                   std::uint32_t count, std::uint32_t& read)
{
    read = 0;
    const std::uint32_t unit = m_reader.get_code_unit_size();
    // Dividing keeps position * unit from wrapping: with 2-byte units, a position above half the
    // 64-bit range reads 0 units.
    if (count == 0 || position > ZUB_TEXT_NO_POSITION / unit)
        return;
    m_reader.set_position(position * unit);
    std::uint64_t got = 0;
    // A false result without a held error counts as a short read, and the units obtained are still
    // reported.
    if (!m_reader.read_bytes(buffer, std::uint64_t(count) * unit, got) && m_reader.has_error())
        throw m_reader.get_first_error().as_error();
    // A partial unit is dropped: 7 bytes with 2-byte units count as 3.
    read = static_cast<std::uint32_t>(got / unit);
}

std::uint64_t ZubTextStreamEnumerator::get_length()
{
    std::uint64_t length = 0;
    return m_reader.get_length_in_units(length) ? length : ZUB_TEXT_NO_POSITION;
}
