/*
 * Adapts a byte stream to the text enumerator interface: a read goes to the borrowed stream, whose
 * recorded state is then checked and turned into an exception, while a length it cannot give
 * becomes ZUB_TEXT_NO_POSITION.
 */
#include "Zub/zublib/text/ZubByteStreamTextEnumerator.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"

namespace
{
[[noreturn]] void throw_no_stream()
{
    throw ZubError(1003, "in ZubByteStreamTextEnumerator, no stream");
}

// Raises the stream's recorded failure with its description.
void throw_stream_failure(const ZubByteStream& stream)
{
    if (!stream.is_ok())
        throw ZubDescriptiveError(stream.get_error().code(), stream.get_error_description())
            .as_error();
}
} // namespace

void ZubByteStreamTextEnumerator::get_data_at_position(std::uint64_t position, void* buffer,
                                                       std::uint32_t count, std::uint32_t& read)
{
    read = 0;
    if (m_stream == nullptr)
        throw_no_stream();
    std::uint64_t got = 0;
    m_stream->read_some(position, buffer, count, got);
    // The outcome is taken from the stream's state, not from the call's result. When this throws,
    // the caller's count is still the 0 set at the start.
    throw_stream_failure(*m_stream);
    read = static_cast<std::uint32_t>(got);
}

std::uint64_t ZubByteStreamTextEnumerator::get_length()
{
    if (m_stream == nullptr)
        throw_no_stream();
    std::uint64_t length = 0;
    return m_stream->get_length(length) ? length : ZUB_TEXT_NO_POSITION;
}
