// What every fuzz target shares: reading modes and pieces from the input's bytes, cutting a
// text into chunks, and the check that stops the run when a promised invariant breaks.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/EEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZubTextEnumerator;
namespace ZubTextBreaking
{
class Algorithm;
}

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

// `text` cut as `chunks` does, each piece a string of its own tagged `encoding`; a chunk
// size that is not a multiple of the unit size is rounded up to one.
std::vector<ZubDescStr> chunk_strings(std::string_view text, size_t chunk_size, EEncoding encoding);

// `bytes` without a last code unit that they hold only in part (texts of whole code units,
// as readers deliver them).
std::string_view whole_units(std::string_view bytes, EEncoding encoding);

// The code units of `bytes` in the unit size and byte order of `encoding`.
std::vector<uint32_t> units_of(std::string_view bytes, EEncoding encoding);

// A string owning a copy of `bytes`, tagged `encoding` (no conversion).
ZubDescStr text_of(std::string_view bytes, EEncoding encoding);
// The bytes of a string, whatever its tag.
std::string bytes_of(const ZubDescStr& text);
// The whole text of an enumerator, as bytes.
std::string read_all(ZubTextEnumerator& text);

// Encodings the targets choose from by an input byte: every kind the library handles
// (Unicode forms, single-byte code pages, double- and multi-byte code pages, UTF-7, raw
// bytes), and the ones with a code-point walker that an aligning enumerator can cut
// (Unicode forms and single-byte code pages).
extern const std::vector<EEncoding> all_encodings;
extern const std::vector<EEncoding> aligned_encodings;
inline EEncoding pick_encoding(Input& input, const std::vector<EEncoding>& encodings)
{
    return encodings[input.pick(encodings.size())];
}

// True when `bytes` is UTF-8 as strict decoders read it: no over-long form, no surrogate,
// nothing above U+10FFFF, no truncated sequence.
bool is_strict_utf8(std::string_view bytes);

// True when the bytes of `xml` hold no control character but tab, line feed and carriage
// return: XML 1.0 carries no other, and the printer writes them raw, so a saved document
// holding one does not read back the same.
bool xml_representable(const ZubDescStr& xml);

// One item of a text breaker.
struct SItem
{
    uint64_t start = 0;
    uint64_t end = 0;
    uint8_t type = 0;
    bool operator==(const SItem&) const = default;
};
// The items `breaker` gives for `chunks` fed one after the other from position `base`,
// then the end. Checks that the breaker answers each chunk with 1039 and ends with 1, and
// that it ends at all (a bound on the item count). A failure code of the breaker is
// returned in `code` with the items so far.
std::vector<SItem> break_into_items(ZubTextBreaking::Algorithm& breaker,
                                    const std::vector<ZubDescStr>& chunks, uint64_t base,
                                    int& code);

// Stops the run with a message on standard error when `condition` is false: libFuzzer keeps
// the input as a crash, the replay test fails. A non-zero `code` (the error met) is shown.
void check(bool condition, const char* what, int code = 0);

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
