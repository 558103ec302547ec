/*
 * Turns raw input bytes into values and text pieces, and supplies the process setup, invariant
 * checks and per-input cleanup that fuzz targets build on. Input is a cursor whose reads are
 * clamped to the buffer, and the views it returns point into that buffer. The text helpers cut
 * such views into chunks or code units and wrap them as tagged strings, which break_into_items can
 * then feed to a breaker. Broken invariants end in check, which aborts. LLVMFuzzerInitialize must
 * run before scratch_folder is used, because it fills the string that function returns.
 */
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubThreadData.h"
#include "Zub/zublib/diff/ZubTextBreakingAlgorithm.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <wx/init.h>

namespace vindle_fuzz
{
uint8_t Input::byte()
{
    // The position stops at m_size, so remaining() cannot wrap around however often a target reads
    // past the end.
    return m_pos < m_size ? m_data[m_pos++] : 0;
}

uint16_t Input::u16()
{
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order. Bytes 34 12 give 0x1234.
    uint16_t low = byte();
    return uint16_t(low | (byte() << 8));
}

uint32_t Input::u32()
{
    uint32_t low = u16();
    // The cast comes before the shift: a uint16_t would be promoted to int, and a high half of
    // 0x8000 or more would not fit there after shifting by 16.
    return low | (uint32_t(u16()) << 16);
}

std::string_view Input::take(size_t count)
{
    // Clamping first keeps m_pos at or below m_size after the addition.
    count = std::min(count, remaining());
    std::string_view piece(reinterpret_cast<const char*>(m_data + m_pos), count);
    m_pos += count;
    return piece;
}

std::string_view Input::take_until(char separator)
{
    std::string_view tail = rest();
    size_t end = tail.find(separator);
    if (end == std::string_view::npos)
        return tail;
    // rest() has already moved the position to the end, so this steps back to just after the
    // separator. For "ab\ncd" split at the newline, 5 - (5 - 2 - 1) = 3, the index of "c".
    m_pos -= tail.size() - end - 1;
    return tail.substr(0, end);
}

std::string_view Input::rest()
{
    return take(remaining());
}

std::vector<std::string_view> chunks(std::string_view text, size_t chunk_size)
{
    std::vector<std::string_view> pieces;
    // With an empty text the step stays 0, but the loop below is then not entered.
    if (chunk_size == 0)
        chunk_size = text.size();
    for (size_t pos = 0; pos < text.size(); pos += chunk_size)
        pieces.push_back(text.substr(pos, chunk_size));
    return pieces;
}

std::vector<ZubDescStr> chunk_strings(std::string_view text, size_t chunk_size, EEncoding encoding)
{
    const size_t unit = ZubDescStr(encoding).get_unit_size();
    // Rounding up keeps a cut from falling inside a code unit: 5 bytes with 4-byte units become 8.
    // A size of 0 passes through unchanged and still means one chunk.
    if (chunk_size % unit)
        chunk_size += unit - chunk_size % unit;
    std::vector<ZubDescStr> out;
    for (std::string_view piece : chunks(text, chunk_size))
        out.push_back(text_of(piece, encoding));
    return out;
}

std::string_view whole_units(std::string_view bytes, EEncoding encoding)
{
    const size_t unit = ZubDescStr(encoding).get_unit_size();
    // The integer division drops the partial unit: 7 bytes with 2-byte units keep 6.
    return bytes.substr(0, bytes.size() / unit * unit);
}

std::vector<uint32_t> units_of(std::string_view bytes, EEncoding encoding)
{
    const size_t unit = ZubDescStr(encoding).get_unit_size();
    const bool big_endian = encoding == ZubEnc::utf16_be || encoding == ZubEnc::utf32_be;
    std::vector<uint32_t> units;
    // A partial unit at the end is skipped, not padded.
    for (size_t i = 0; i + unit <= bytes.size(); i += unit)
    {
        uint32_t value = 0;
        // Bytes are taken most significant first, so little-endian units are read backwards: 41 00
        // in UTF-16LE reads 00, then 41, and gives 0x41.
        for (size_t k = 0; k < unit; ++k)
            value = (value << 8) | uint8_t(bytes[i + (big_endian ? k : unit - 1 - k)]);
        units.push_back(value);
    }
    return units;
}

ZubDescStr text_of(std::string_view bytes, EEncoding encoding)
{
    return ZubDescStr(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), encoding);
}

std::string bytes_of(const ZubDescStr& text)
{
    return text.get_byte_length()
               ? std::string(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length())
               : std::string();
}

std::string read_all(ZubTextEnumerator& text)
{
    return bytes_of(text.get_text(0, text.get_length()));
}

// Targets select by index, so adding, removing or reordering entries changes what existing inputs
// mean. The index comes from one byte, so entries beyond the 256th could not be reached.
const std::vector<EEncoding> all_encodings = {
    ZubEnc::utf8,     ZubEnc::utf16_le, ZubEnc::utf16_be, ZubEnc::utf32_le, ZubEnc::utf32_be,
    ZubEnc::ucs2_le,  ZubEnc::ucs4_be,  ZubEnc::us_ascii, ZubEnc::windows_1252, 1251,
    28591,            28605,            20866,            437,              37,
    932,              936,              949,              950,              51932,
    51936,            54936,            50220,            52936,            ZubEnc::utf7,
    ZubEnc::raw_bytes, ZubEnc::symbol,
};

const std::vector<EEncoding> aligned_encodings = {
    ZubEnc::utf8,     ZubEnc::utf16_le,     ZubEnc::utf16_be, ZubEnc::utf32_le, ZubEnc::utf32_be,
    ZubEnc::us_ascii, ZubEnc::windows_1252, 1251,             28605,            ZubEnc::raw_bytes,
};

bool xml_representable(const ZubDescStr& xml)
{
    // Unsigned bytes matter: with a signed char, values from 0x80 up would be negative and count
    // as control characters.
    const auto* bytes = static_cast<const unsigned char*>(xml.get_data());
    for (std::uint64_t i = 0; i < xml.get_byte_length(); ++i)
        if (bytes[i] < 0x20 && bytes[i] != '\t' && bytes[i] != '\n' && bytes[i] != '\r')
            return false;
    return true;
}

bool is_strict_utf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size())
    {
        const uint8_t lead = uint8_t(bytes[i]);
        size_t length;
        uint32_t code_point;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // Leads C0 and C1 could only start over-long forms, and leads above F4 only values past
        // U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, code_point = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, code_point = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, code_point = lead & 0x07;
        else
            return false;
        if (i + length > bytes.size())
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            const uint8_t trail = uint8_t(bytes[i + k]);
            if ((trail & 0xC0) != 0x80)
                return false;
            // Each trail byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code_point = (code_point << 6) | (trail & 0x3F);
        }
        // Indexed by sequence length, the smallest value that needs that many bytes. E0 80 80
        // decodes to 0, below 0x800, and is refused as over-long.
        static constexpr uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code_point < shortest[length] || code_point > 0x10FFFF ||
            (code_point >= 0xD800 && code_point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::vector<SItem> break_into_items(ZubTextBreaking::Algorithm& breaker,
                                    const std::vector<ZubDescStr>& chunks, uint64_t base,
                                    int& code)
{
    uint64_t total = 0;
    for (const ZubDescStr& chunk : chunks)
        total += chunk.get_length();
    // A breaker gives at most one item per unit plus a final empty one; a few more than
    // that means it no longer advances.
    const size_t bound = 2 * total + 16;
    std::vector<SItem> items;
    code = 0;
    breaker.reset(base);
    // Pulls items until the breaker answers `until`: 1039 after a chunk, 1 after the end. The
    // other of these two answers at the wrong stage fails the check, while a genuine failure code
    // is stored and ends the drain with false.
    auto drain = [&](int until)
    {
        for (;;)
        {
            SItem item;
            const int result = breaker.get_next_item(item.start, item.end, item.type);
            if (result == until)
                return true;
            if (result != 0)
            {
                check(result >= 1000 && result != 1039, "a breaker answers 0, 1039 or a failure");
                code = result;
                return false;
            }
            items.push_back(item);
            check(items.size() <= bound, "a breaker ends");
        }
    };
    for (const ZubDescStr& chunk : chunks)
    {
        breaker.continue_with_chunk(chunk);
        if (!drain(1039))
            return items;
    }
    breaker.add_end();
    // The result can be ignored: a failure is already in `code`, and the items so far are returned
    // either way.
    drain(1);
    return items;
}

void check(bool condition, const char* what, int code)
{
    if (condition)
        return;
    if (code)
        std::fprintf(stderr, "fuzz invariant broken: %s (error %d)\n", what, code);
    else
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

namespace
{
std::string g_scratch;
} // namespace

const std::string& scratch_folder()
{
    return g_scratch;
}

InputScope::~InputScope()
{
    // Running in a destructor covers early returns too. Locals are destroyed in reverse order, so
    // a scope declared first in a target releases the thread data after the target's later locals
    // are gone.
    zub_release_thread_data();
}
} // namespace vindle_fuzz

// libFuzzer calls this once before the first input; the replay main does the same. Sets the
// fixed locale and zone the tests use, a temporary folder of this process (removed at exit)
// as TMPDIR, and starts wxWidgets base, which the library's modules need.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The variables must be set before tzset and setlocale, which read them from the environment.
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_ALL, "");

    // mkdtemp replaces the X characters in place, so this must be a writable array. It is static
    // so that the captureless exit handler can still use it.
    static char scratch[] = "/tmp/vindle-fuzz-XXXXXX";
    if (mkdtemp(scratch) == nullptr)
    {
        std::perror("fuzz: cannot create the temporary folder");
        std::exit(2);
    }
    setenv("TMPDIR", scratch, 1);
    vindle_fuzz::g_scratch = scratch;
    std::atexit(
        []
        {
            // The error_code overload reports a failed removal without throwing, since an
            // exception leaving an exit handler would terminate the process.
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        });

    // Kept for the whole run; reachable, so the leak checker does not count it.
    static wxInitializer* wx_init = new wxInitializer;
    if (!wx_init->IsOk())
    {
        std::fprintf(stderr, "fuzz: wxWidgets base does not start\n");
        std::exit(2);
    }
    return 0;
}
