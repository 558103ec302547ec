// What every fuzz target shares: reading modes and pieces from the input's bytes, cutting a
// text into chunks, and the check that stops the run when a promised invariant breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vindle_fuzz
{
// Reads a fuzz input front to back. Every read succeeds: past the end it yields zeros and
// empty pieces, so that a target never has to reject a short input.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The next byte, or 0 past the end.
    uint8_t byte();
    // The next byte reduced to [0, count); count must be at least 1.
    size_t pick(size_t count) { return byte() % count; }
    bool flag() { return (byte() & 1) != 0; }
    // The next two or four bytes, little-endian.
    uint16_t u16();
    uint32_t u32();
    // The next `count` bytes (fewer at the end).
    std::string_view take(size_t count);
    // Up to the next occurrence of `separator` (consumed, not returned), or the rest.
    std::string_view take_until(char separator);
    // Everything not read yet.
    std::string_view rest();

    bool at_end() const { return m_pos >= m_size; }
    size_t remaining() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// `text` cut into consecutive chunks of `chunk_size` bytes (the last one shorter); one chunk
// when `chunk_size` is 0. An empty text gives no chunk.
std::vector<std::string_view> chunks(std::string_view text, size_t chunk_size);

// Stops the run with a message on standard error when `condition` is false: libFuzzer keeps
// the input as a crash, the replay test fails.
void check(bool condition, const char* what);

// The temporary folder of this process (created at start, removed at exit): the only place
// a target may write files.
const std::string& scratch_folder();

// Called after each input by the targets' entry points through `InputScope`: releases the
// thread's library state (pending error description, collector heap) so that no input
// leaves anything for the next.
class InputScope
{
public:
    InputScope() = default;
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;
    ~InputScope();
};
} // namespace vindle_fuzz
