// Zub::IOByteFilter: a write-only descriptor that translates bytes (dropping or replacing
// each byte value by a table) on their way to a byte-stream writing position. The text
// outputs of the extractors go through one that drops NUL bytes.
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubByteStream.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Zub
{

class IOByteFilter : public CZUBIODesc
{
public:
    // One translation rule: bytes of value `value` are dropped when `drop` is non-zero,
    // else written as `replacement`.
    struct SRule
    {
        std::uint8_t value;
        std::uint8_t drop;
        std::uint8_t replacement;
    };

    // Bytes translated per pass of Write.
    static constexpr std::size_t PIECE_SIZE = 1024;

    // The table starts as the identity; then each of the `rule_count` rules at `rules`
    // sets its byte's entry, in order (a later rule for the same byte wins). `target`
    // (borrowed, may be null) receives the translated bytes and advances.
    IOByteFilter(ZubByteStreamIter* target, const SRule* rules, std::size_t rule_count);

    // What a byte becomes: {value, drop flag, replacement}.
    const SRule& get_rule(std::uint8_t value) const { return m_table[value]; }

    bool IsSeekable() const override { return false; }
    std::uint64_t Length() override { return 0; }
    // 1002, pending description cleared: the filter only writes.
    ZubError Seek(std::int64_t offset, CFileSeekMode mode,
                  std::uint64_t* new_position = nullptr) override;
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read = nullptr) override;
    // Translates `count` bytes in pieces of PIECE_SIZE and writes each piece's surviving
    // bytes at the target. Always 0 with `written` = `count`: failures of the target stay
    // in its stream and surface at Flush or WriteBuffers.
    ZubError Write(const void* buffer, std::uint64_t count,
                   std::uint64_t* written = nullptr) override;
    // Nothing to close: 0.
    ZubError Close() override { return 0; }
    // The target stream's window written back, then its descriptor's Flush; the stream's
    // stored error. 0 without a target.
    ZubError Flush() override;
    // The target stream flushed with its descriptor's WriteBuffers; the stream's stored
    // error. 0 without a target.
    ZubError WriteBuffers() override;
    // Forwarded to the target stream's descriptor (0 without a target or descriptor).
    ZubError Abort() override;
    ZubError Validate() override;

private:
    // The target stream's stored error with its description made the pending one.
    ZubError target_error() const;

    std::array<SRule, 256> m_table;
    ZubByteStreamIter* m_target;
};

} // namespace Zub
