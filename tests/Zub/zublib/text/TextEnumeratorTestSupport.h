// Test helpers of the enumerator-walking tests: an enumerator over bytes in memory with a
// chosen block factor, aligning flag, read counter and failure point, and the encoding of
// code points into any walked encoding.
#pragma once

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vindle_test
{
// Blocks [k·F, (k+1)·F) through the default block reading; every data read is counted.
// Reads at or after `fail_from` throw ZubError 1090.
class BytesEnumerator : public ZubTextEnumerator
{
public:
    BytesEnumerator(std::string bytes, EEncoding encoding, std::uint32_t factor, bool aligning)
        : m_bytes(std::move(bytes)), m_encoding(encoding), m_factor(factor), m_aligning(aligning),
          m_unit(static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(encoding)))
    {
    }

    bool is_aligning() const override { return m_aligning; }
    std::uint32_t get_approximate_block_factor() override { return m_factor; }
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override
    {
        ++reads;
        if (position >= fail_from)
            throw ZubError(1090, "test read failure");
        const std::uint64_t length = get_length();
        read = position >= length
                   ? 0
                   : static_cast<std::uint32_t>(std::min<std::uint64_t>(count, length - position));
        if (read)
            std::memcpy(buffer, m_bytes.data() + position * m_unit, std::size_t(read) * m_unit);
    }
    std::uint64_t get_length() override { return m_bytes.size() / m_unit; }
    EEncoding get_encoding() override { return m_encoding; }

    int reads = 0;
    std::uint64_t fail_from = ZUB_TEXT_NO_POSITION;

private:
    std::string m_bytes;
    EEncoding m_encoding;
    std::uint32_t m_factor;
    bool m_aligning;
    std::uint32_t m_unit;
};

// The code points written in `encoding` (UTF-8, UTF-16, UTF-32 or a single-byte set).
inline std::string encode(const std::vector<std::uint32_t>& code_points, EEncoding encoding)
{
    std::string out(code_points.size() * 4 + 4, '\0');
    const ZubMbcsTool tool(encoding);
    ZubMbcsTool::CPWriteIterator writer(tool, reinterpret_cast<std::uint8_t*>(out.data()), 0);
    for (std::uint32_t cp : code_points)
        writer.write(cp);
    out.resize(writer.position());
    return out;
}
} // namespace vindle_test
