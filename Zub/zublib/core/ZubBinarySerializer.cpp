// ZubBinarySerializer: see the header.
#include "Zub/zublib/core/ZubBinarySerializer.h"

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubEncodingNames.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubLEB128.h"

#include <algorithm>
#include <limits>

namespace
{

// All bits of a `width`-bit value (width 8..64).
constexpr std::uint64_t width_mask(unsigned width)
{
    return width >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << width) - 1;
}

// The groups of a LEB128 value cut by the end of the stream at `reader`, unextended; 0
// when nothing arrived, when the stream holds a failure or when the bytes there do hold a
// complete value (a failure other than missing bytes).
std::uint64_t partial_leb128(ZubByteStreamConstIter reader)
{
    std::uint8_t bytes[ZUB_LEB128_MAX_BYTES];
    std::uint64_t got = 0;
    if (!reader.is_ok() || !reader.read_some(bytes, sizeof bytes, got))
        return 0;
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < got; ++i)
    {
        if (!(bytes[i] & 0x80))
            return 0;
        value |= std::uint64_t(bytes[i] & 0x7F) << (7 * i);
    }
    return value;
}

// An encoding number read from data names an encoding this library knows (one with a
// name or a description, or one of its own numbers), or is the unset tag. Anything else
// would be stored in the string's encoding word, where values from 0x20000 on are taken
// for table addresses, and numbers never seen would each get a table of their own.
bool is_known_encoding(std::uint64_t number)
{
    if (number >= ZUB_ENCODING_WORD_LIMIT)
        return false;
    const auto encoding = static_cast<EEncoding>(number);
    switch (encoding)
    {
    case ZubEnc::unknown:
    case ZubEnc::two_byte_default:
    case ZubEnc::symbol:
    case ZubEnc::wingdings:
    case ZubEnc::raw_bytes:
        return true;
    default:
        return ZubEncodingNames::find_first_row(encoding) >= 0 ||
               ZubEncodingNames::find_description(encoding) != "unknown";
    }
}

// A string read from a stream of unknown length reserves at most this much, or as much as
// has arrived, ahead of the bytes that actually arrived: a corrupt length costs little
// before the stream runs dry.
constexpr std::uint64_t kStringReadStep = std::uint64_t(1) << 20;

} // namespace

bool ZubBinarySerializer::get_remaining(std::uint64_t& remaining)
{
    return !writing && stream && reader.get_remaining(remaining);
}

bool ZubBinarySerializer::start(ZubByteStream* new_stream, bool new_writing, std::uint64_t offset)
{
    packed = false;
    failed = false;
    writing = new_writing;
    stream = new_stream;
    if (writing)
    {
        writer = ZubByteStreamIter(stream, offset);
        return true;
    }
    reader = ZubByteStreamConstIter(stream);
    return reader.skip(offset);
}

bool ZubBinarySerializer::is_ok() const
{
    if (writing)
        return writer.is_ok();
    return !failed;
}

// ---- Fixed fields ----------------------------------------------------------------------

bool ZubBinarySerializer::read_fixed(std::uint64_t& value, unsigned width)
{
    switch (width)
    {
    case 8:
    {
        std::uint8_t byte = 0;
        if (!reader.read_byte(byte))
            return false;
        value = byte;
        return true;
    }
    case 16:
    {
        std::uint16_t word = 0;
        if (!reader.read_be_u16(word))
            return false;
        value = word;
        return true;
    }
    case 32:
    {
        std::uint32_t word = 0;
        if (!reader.read_be_u32(word))
            return false;
        value = word;
        return true;
    }
    default:
        return reader.read_be_u64(value);
    }
}

void ZubBinarySerializer::write_fixed(std::uint64_t value, unsigned width)
{
    switch (width)
    {
    case 8:
        writer.write_byte(static_cast<std::uint8_t>(value));
        break;
    case 16:
        writer.write_be_u16(static_cast<std::uint16_t>(value));
        break;
    case 32:
        writer.write_be_u32(static_cast<std::uint32_t>(value));
        break;
    default:
        writer.write_be_u64(value);
        break;
    }
}

// ---- Integers --------------------------------------------------------------------------

void ZubBinarySerializer::exchange_unsigned(std::uint64_t& value, unsigned width)
{
    if (writing)
    {
        if (packed)
            writer.write_uleb128(value);
        else
            write_fixed(value, width);
        return;
    }
    if (failed)
    {
        value = 0;
        return;
    }
    std::uint64_t read = 0;
    const bool ok = packed ? reader.read_uleb128(read) : read_fixed(read, width);
    if (!ok)
    {
        failed = true;
        // Packed: the groups that arrived before the end.
        read = packed ? partial_leb128(reader) : 0;
    }
    // A packed value beyond the width's bit patterns is as wrong as a missing one.
    if (read > width_mask(width))
    {
        failed = true;
        read = 0;
    }
    value = read;
}

void ZubBinarySerializer::exchange_signed(std::int64_t& value, unsigned width)
{
    const std::uint64_t mask = width_mask(width);
    if (writing)
    {
        // The bit pattern of the width (64 bits: the value itself).
        const std::uint64_t pattern = static_cast<std::uint64_t>(value) & mask;
        if (packed)
            writer.write_sleb128(width >= 64 ? value : static_cast<std::int64_t>(pattern));
        else
            write_fixed(pattern, width);
        return;
    }
    if (failed)
    {
        value = 0;
        return;
    }
    std::uint64_t pattern = 0;
    if (packed)
    {
        std::int64_t read = 0;
        if (reader.read_sleb128(read))
            pattern = static_cast<std::uint64_t>(read);
        else
        {
            // The groups that arrived before the end, unextended.
            failed = true;
            pattern = partial_leb128(reader);
        }
        // Narrow widths accept only the writer's patterns, [0, 2^w).
        if (width < 64 && pattern > mask)
        {
            failed = true;
            value = 0;
            return;
        }
    }
    else if (!read_fixed(pattern, width))
    {
        failed = true;
        value = 0;
        return;
    }
    // Sign extension from the width's top bit.
    if (width < 64 && (pattern >> (width - 1)) & 1)
        pattern |= ~mask;
    value = static_cast<std::int64_t>(pattern);
}

template <class T>
ZubBinarySerializer& ZubBinarySerializer::exchange_unsigned_as(T& value, unsigned width)
{
    std::uint64_t wide = value;
    exchange_unsigned(wide, width);
    if (!writing)
        value = static_cast<T>(wide);
    return *this;
}

template <class T>
ZubBinarySerializer& ZubBinarySerializer::exchange_signed_as(T& value, unsigned width)
{
    std::int64_t wide = value;
    exchange_signed(wide, width);
    if (!writing)
        value = static_cast<T>(wide);
    return *this;
}

ZubBinarySerializer& ZubBinarySerializer::exchange(std::uint8_t& value)
{
    return exchange_unsigned_as(value, 8);
}

ZubBinarySerializer& ZubBinarySerializer::exchange(std::uint16_t& value)
{
    return exchange_unsigned_as(value, 16);
}

ZubBinarySerializer& ZubBinarySerializer::exchange(unsigned int& value)
{
    return exchange_unsigned_as(value, 8 * sizeof value);
}

ZubBinarySerializer& ZubBinarySerializer::exchange(unsigned long& value)
{
    return exchange_unsigned_as(value, 8 * sizeof value);
}

ZubBinarySerializer& ZubBinarySerializer::exchange(unsigned long long& value)
{
    return exchange_unsigned_as(value, 8 * sizeof value);
}

ZubBinarySerializer& ZubBinarySerializer::exchange(std::int8_t& value)
{
    return exchange_signed_as(value, 8);
}

ZubBinarySerializer& ZubBinarySerializer::exchange(std::int16_t& value)
{
    return exchange_signed_as(value, 16);
}

ZubBinarySerializer& ZubBinarySerializer::exchange(int& value)
{
    return exchange_signed_as(value, 8 * sizeof value);
}

ZubBinarySerializer& ZubBinarySerializer::exchange(long& value)
{
    return exchange_signed_as(value, 8 * sizeof value);
}

ZubBinarySerializer& ZubBinarySerializer::exchange(long long& value)
{
    return exchange_signed_as(value, 8 * sizeof value);
}

// ---- Bytes and strings -----------------------------------------------------------------

ZubBinarySerializer& ZubBinarySerializer::exchange(void* bytes, std::uint64_t length)
{
    if (writing)
    {
        writer.write(bytes, length);
        return *this;
    }
    if (failed)
        return *this;
    std::uint64_t arrived = 0;
    if (!reader.read_some(bytes, length, arrived) || arrived != length)
        failed = true;
    return *this;
}

ZubBinarySerializer& ZubBinarySerializer::exchange(ZubDescStr& text)
{
    if (writing)
    {
        unsigned int encoding = text.get_encoding();
        unsigned int length = static_cast<unsigned int>(text.get_length());
        exchange(encoding).exchange(length);
        writer.write(text.get_data(), text.get_byte_length());
        return *this;
    }
    unsigned int encoding = 0;
    unsigned int length = 0;
    exchange(encoding);
    if (!failed && !is_known_encoding(encoding))
    {
        // Not this format: the string stays as it was.
        fail_with_bad_data();
        return *this;
    }
    exchange(length);
    if (failed)
    {
        text.empty();
        return *this;
    }
    const auto unit = static_cast<std::uint32_t>(
        ZubMbcsTool::get_code_unit_size(static_cast<EEncoding>(encoding)));
    const std::uint64_t byte_count = std::uint64_t(length) * unit;
    // The block takes up to 4 GiB, with room for a terminating unit: a longer string was
    // never written.
    if (byte_count + 2 * unit > std::numeric_limits<std::uint32_t>::max())
    {
        fail_with_bad_data();
        return *this;
    }
    text.empty();
    text.set_encoding(static_cast<EEncoding>(encoding));
    if (byte_count == 0)
    {
        if (!text.reserve(0, static_cast<EEncoding>(encoding)))
            throw ZubError(1024);
        return *this;
    }
    // A length beyond what the stream still holds is a short stream: nothing is reserved.
    std::uint64_t remaining = 0;
    if (reader.get_remaining(remaining) && remaining < byte_count)
    {
        failed = true;
        return *this;
    }
    // Where the stream cannot tell its length, the block grows only as bytes arrive.
    std::uint64_t done = 0;
    while (done < byte_count)
    {
        // Doubling: a long string is copied a few times, not once per step.
        const std::uint64_t step = std::min(byte_count - done, std::max(done, kStringReadStep));
        if (!text.reserve((done + step) / unit, static_cast<EEncoding>(encoding)))
            throw ZubError(1024);
        std::uint8_t* buffer = text.get_buffer(static_cast<std::uint32_t>(done),
                                               static_cast<std::uint32_t>(step));
        if (!buffer)
            throw ZubError(1024);
        exchange(buffer, step);
        if (failed)
        {
            text.clear();
            return *this;
        }
        done += step;
    }
    return *this;
}

void ZubBinarySerializer::fail_with_bad_data()
{
    failed = true;
    if (stream)
    {
        ZubError::clear_thread_description();
        stream->note_error(ZubError(1090));
    }
}
