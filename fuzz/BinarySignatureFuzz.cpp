// The binary file type's signature test: pattern and mask texts as a configuration file may
// hold them, offsets, and the file's bytes behind an open stream.
// Input: byte 0 = pattern text length, byte 1 = mask text length, then u32 start, u32 end
// (little-endian; end reduced below start + 4096 so that runs stay short), the two texts
// (Windows-1252 characters), and the rest = the file.
// Checks: the test answers or throws ZubError 1003 and nothing else; 1003 exactly when a
// text is not whole hexadecimal bytes; the answer equals a direct scan of the bytes; the
// header length is end plus the pattern's bytes.
#include "fuzz/FuzzSupport.h"

#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"

#include <cstring>
#include <string>

namespace
{
using vindle_fuzz::check;

// Reads and seeks over bytes held in memory.
class BytesStream final : public IZPDCFileStream
{
public:
    explicit BytesStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool IsSeekable() const override { return true; }
    std::uint64_t Length() override { return m_bytes.size(); }
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* position) override
    {
        if (mode != CFileSeekFromStart || offset < 0)
            return 1023;
        m_position = std::uint64_t(offset);
        if (position)
            *position = m_position;
        return 0;
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        const std::uint64_t n =
            m_position >= m_bytes.size() ? 0 : std::min<std::uint64_t>(count, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = n;
        return 0;
    }

private:
    std::string m_bytes;
    std::uint64_t m_position = 0;
};

int digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The decoded bytes; false for a text that is not whole hexadecimal bytes.
bool decode(std::string_view text, std::string& bytes)
{
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2)
    {
        if (digit(text[i]) < 0 || digit(text[i + 1]) < 0)
            return false;
        bytes += char(digit(text[i]) * 16 + digit(text[i + 1]));
    }
    return true;
}

ZubDescStr single_byte_text(std::string_view text)
{
    return ZubDescStr(text.data(), std::uint32_t(text.size()), ZubEnc::windows_1252);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::Input input(data, size);
    const size_t pattern_length = input.byte(), mask_length = input.byte();
    const std::uint32_t start = input.u32();
    const std::uint32_t end = std::uint32_t(std::uint64_t(start) + input.u32() % 4096);
    const std::string_view pattern_text = input.take(pattern_length);
    const std::string_view mask_text = input.take(mask_length);
    const std::string file(input.rest());

    ZubSmartPtr<ZPVDBinaryFileTypeOptions> type(new ZPVDBinaryFileTypeOptions());
    type->signature.signature = single_byte_text(pattern_text);
    type->signature.mask = single_byte_text(mask_text);
    type->signature.start = start;
    type->signature.end = end;
    SSourceCachedInformation source;
    source.stream = ZubSmartPtr<IZPDCFileStream>(new BytesStream(file));

    std::string pattern, mask;
    const bool valid = decode(pattern_text, pattern) && decode(mask_text, mask);
    int code = 0;
    bool answer = false;
    try
    {
        answer = type->matches_constraints(source);
    }
    catch (const ZubError& error)
    {
        code = error.code();
    }
    ZubError::clear_thread_description();
    if (pattern_text.empty())
    {
        check(code == 0 && answer, "no signature matches");
        check(type->get_binary_header_maximal_length() == 0, "no header without signature");
        return 0;
    }
    check(type->get_binary_header_maximal_length() == std::uint64_t(end) + pattern_text.size() / 2,
          "header length");
    check(code == (valid ? 0 : 1003), "1003 exactly for malformed texts");
    if (!valid)
        return 0;
    bool expected = false;
    if (mask.size() <= pattern.size())
        for (std::uint64_t i = start; i < end && !expected; ++i)
        {
            bool equal = mask.empty() || i + mask.size() <= file.size();
            for (size_t k = 0; k < mask.size() && equal; ++k)
                equal = (std::uint8_t(mask[k]) & (std::uint8_t(file[i + k]) ^ std::uint8_t(pattern[k]))) == 0;
            expected = equal;
        }
    check(answer == expected, "the answer of a direct scan");
    return 0;
}
