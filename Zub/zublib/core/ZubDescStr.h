// ZubDescStr: the encoded string: a ZubDesc tagged with the encoding of its bytes, with
// its code-point iterator, comparison, search and editing operations.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDesc.h"
#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/ZubMbcsTable.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class ZubDescriptiveError;
class wxString;
template <class T>
class FixedStorage;

// "End of text" / "no position" / "measure the text": every unit position, length, count
// and maximum below takes it (callers may pass -1).
inline constexpr std::uint64_t ZUB_STR_END = ~std::uint64_t(0);

// Units: unless stated otherwise, positions, lengths and counts are code units of the
// string's encoding (u = 1, 2 or 4 bytes), 0-based, ranges half-open, and ZUB_STR_END (-1)
// as an end or length means the end of the text. Byte values are named so.
//
// Encoding tag: a word holding either an EEncoding number or the address of the
// encoding's ZubMbcsTable. 0xFFFF means "not chosen yet" (the default constructor's tag).
// The first operation that needs the encoding's properties replaces the number by the
// table address (a relaxed atomic store of an equivalent value, also done by readers).
//
// Nothing converts silently: operations combining texts in different encodings convert
// explicitly through the conversion contexts; appending to an empty string makes it
// adopt the encoding of what is appended (where stated).
//
// Threads: as ZubDesc: shared blocks are counted atomically; one string object is written
// by one thread at a time. Read-only (const) operations may run on shared strings from
// several threads.
//
// Failure: unless stated, writing operations return false (or an error code) and leave
// the string unchanged when memory runs out or a conversion fails; thrown errors are
// ZubError values (with the thread's pending description set or cleared as stated).
class ZubDescStr : public ZubDesc
{
public:
    class Iterator;
    struct Comparator;

    // The error code with its shared description (ZubDescriptiveError.h).
    using DescriptiveError = ZubDescriptiveError;

    // ---- Construction and assignment -------------------------------------------------

    // Empty, tag 0xFFFF.
    ZubDescStr() noexcept = default;
    // Empty with that tag.
    explicit ZubDescStr(EEncoding encoding) noexcept : m_encoding(encoding) {}
    // Copies `byte_length` bytes (-1: up to the first zero code unit of the encoding) into a
    // new block. Tag 0xFFFF becomes 1252 (the platform's single-byte encoding). Throws
    // ZubError 1024 when memory runs out.
    ZubDescStr(const char* bytes, std::uint64_t byte_length = ZUB_STR_END,
               EEncoding encoding = ZubEnc::unknown);
    // The same, keeping the given tag unchanged (0xFFFF stays).
    ZubDescStr(const std::uint8_t* bytes, std::uint64_t byte_length, EEncoding encoding);
    // Copies the wxString's UTF-8 bytes into a new block; tag 0xFFFF becomes 65001, any other
    // tag is kept as given. Throws ZubError 1024 when memory runs out.
    explicit ZubDescStr(const wxString& text, EEncoding encoding = ZubEnc::unknown);
    // Copies `count` 32-bit units (-1: up to the first zero unit); a null text or a count of
    // 0 gives an empty string; tag 65565. Any other encoding throws ZubError 1003 "wchar
    // version of ZubDescStr accepts only unicode encoding"; exhaustion throws 1024.
    ZubDescStr(const wchar_t* text, std::uint64_t count = ZUB_STR_END,
               EEncoding encoding = ZubEnc::wide);
    // Shares the block and copies the tag.
    ZubDescStr(const ZubDescStr& other) noexcept;
    // Takes the storage and the tag; the source is left empty (no block), tag kept.
    ZubDescStr(ZubDescStr&& other) noexcept;
    // Copies the tag, then shares the block (ZubDesc::operator=).
    ZubDescStr& operator=(const ZubDescStr& other) noexcept;
    ZubDescStr& operator=(ZubDescStr&& other) noexcept;
    // Borrows the literal (its zero count kept) and takes its tag.
    ZubDescStr& operator=(const ZubStaticStrS& literal) noexcept;
    // Borrows `byte_length` bytes (-1: up to the first zero code unit of the encoding) with
    // that tag; no zero byte is assumed after them (k = 0).
    void set_static(const void* bytes, std::uint64_t byte_length, EEncoding encoding) noexcept;
    // Borrows `count` 32-bit units (-1: up to the first zero unit), k = 0, tag 65565. An
    // encoding other than 65565 or 0xFFFF throws ZubError 1003 "in ZubDescStr::attach,
    // encoding inconsistent".
    void attach(const wchar_t* text, std::uint64_t count = ZUB_STR_END,
                EEncoding encoding = ZubEnc::wide);
    // The wxString's UTF-8 bytes (wxString keeps wide text here, so they are copied into
    // an owned block); tag 65001 for 0xFFFF, else the given tag. Throws ZubError 1024 when
    // memory runs out.
    void attach_wx(const wxString& text, EEncoding encoding = ZubEnc::unknown);
    // Length 0, then `concatc_raw` once.
    bool set_raw(const void* bytes, std::uint64_t byte_length, EEncoding encoding) noexcept;
    // Appends `byte_length` bytes (-1: measured in units of `encoding` up to a zero unit)
    // `count` times without conversion, reserving room for one more unit of `encoding`. An
    // empty string adopts `encoding`. False on exhaustion.
    bool concatc_raw(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
                     std::uint64_t count = 1) noexcept;

    // ---- Encoding tag ------------------------------------------------------------------

    // The tag's encoding number (0xFFFF when not chosen).
    EEncoding get_encoding() const noexcept
    {
        return ZubMbcsTool::encoding_of_word(m_encoding.load(std::memory_order_relaxed));
    }
    // Retags without converting the bytes.
    void set_encoding(EEncoding encoding) noexcept
    {
        m_encoding.store(encoding, std::memory_order_relaxed);
    }
    // The encoding's table (never null); replaces a number tag by the table address.
    const ZubMbcsTable* get_table() const;
    // Bytes per code unit (1, 2 or 4).
    std::uint32_t get_unit_size() const
    {
        return static_cast<std::uint32_t>(get_table()->code_unit_size);
    }
    // True when the two tags have the same encoding number.
    bool has_same_encoding(const ZubDescStr& other) const noexcept
    {
        return get_encoding() == other.get_encoding();
    }

    // ---- Access and lengths ------------------------------------------------------------

    bool is_empty() const noexcept { return m_length == 0; }
    // `ZubDesc::get_data`: the data address (writable form: only after `get_buffer` or on
    // an unshared block).
    using ZubDesc::get_data;
    // `terminate` (1), then the data address; null when memory runs out. Only one zero
    // byte is guaranteed, also for wide text. Valid until the string is next written.
    const char* c_str() noexcept;
    // Length in units (byte length / u).
    std::uint64_t get_length() const;
    // Units before the first zero unit of a zero-terminated text whose unit size is that of
    // `encoding` (0 for null).
    static std::uint64_t get_length(const void* text, EEncoding encoding);
    // Number of code points, stepping with the iterator's `inc` until the byte length is
    // reached (a trailing incomplete character counts as one).
    std::uint64_t get_char_count() const;
    // An empty string adopts `encoding`; reserves (n + 2) x unit size of `encoding` bytes
    // (ZubDesc::reserve). False on exhaustion. Use ZubDesc::reserve for bytes.
    bool reserve(std::uint64_t n, EEncoding encoding);
    // An empty string adopts `encoding`; ZubDesc::reserve_more (n x unit size of `encoding`).
    bool reserve_more(std::uint64_t n, EEncoding encoding);
    // A new string holding units [start, length), sharing the bytes.
    ZubDescStr mid(std::uint64_t start) const;

    // Substrings: share the source's bytes and take its tag; positions in units of the
    // source; `source` may be this string. Ranges beyond the source's end are cut at it.
    // Units [start, start + n) (n = -1: to the end).
    void assign_mid(const ZubDescStr& source, std::uint64_t start, std::uint64_t n);
    // Units [start, end) (end = -1: the length); start not below end gives an empty string
    // that keeps its previous tag.
    void assign_range(const ZubDescStr& source, std::uint64_t start, std::uint64_t end);
    // The last n units.
    void assign_right(const ZubDescStr& source, std::uint64_t n);
    // The first n units.
    void assign_left(const ZubDescStr& source, std::uint64_t n);
    // Units [start, length).
    void assign_from(const ZubDescStr& source, std::uint64_t start);

    // ---- Conversion --------------------------------------------------------------------

    // Converts the text in place and retags it, in one pass (memory: the input and the
    // output). Returns 0, a warning (1..999: converted anyway) or a ZubError code of 1000
    // or more: 1097 no conversion between the two encodings, 1024 memory, 1003 the
    // measuring and converting passes disagree, and the conversion context's mapped
    // statuses. Strict conversions refuse with 1098 what the source encoding cannot hold
    // (over-long UTF-8 forms, surrogates, values above U+10FFFF, bytes above 7F in
    // US-ASCII). Equal tags, an empty text and US-ASCII into an encoding that holds its
    // bytes unchanged (`ZubMbcsTool::is_subset_of`) only retag (after that check when
    // strict). A failure
    // leaves text and tag unchanged. Does not throw.
    int convert_to(EEncoding encoding, bool strict);
    // `convert_to` (65001, the encoding of file names and system calls).
    int convert_to_system(bool strict);
    // A converted copy. A non-zero code clears the calling thread's pending description; a
    // code of 1000 or more is thrown as ZubError.
    ZubDescStr converted(EEncoding encoding, bool strict) const;
    // `converted` to 65001.
    ZubDescStr to_system(bool strict) const;
    // `converted` to the encoding of the user's locale.
    ZubDescStr to_locale(bool strict) const;
    // The text as a wxString: a copy converted to UTF-8 (strict clear, code ignored), then
    // decoded as UTF-8.
    wxString to_wx() const;
    // Unicode encodings: the bytes conform to the encoding; on failure `error` (optional)
    // receives 1098 and its description. Other encodings pass. On success `error` gets
    // code 0 and an empty description.
    bool check_encoding(DescriptiveError* error = nullptr) const;
    // False when code point 0 occurs; `error` (optional) then holds 1023 "The text contains
    // binary characters". A ZubError thrown while walking is caught, stored in `error`, and
    // gives false. On success `error` gets code 0.
    bool check_no_nul_char(DescriptiveError* error = nullptr) const;

    // ---- Comparison and search (ZubDescStrCompare.cpp) -------------------------------
    // Modes: 0 exact, 1 case-insensitive (to_lower), 2 case- and accent-insensitive
    // (to_lower_approximated), 3 the platform's file-name mode (resolved to 0 here); any
    // other value compares exactly. Mappings apply only to code points that differ.
    // Texts in code-point-incompatible encodings are compared/searched on converted copies
    // (strict); a conversion failure of 1000 or more is thrown where stated.

    // Mode 3 becomes the platform's file-name mode; every other mode is returned unchanged.
    static int resolve_compare_mode(int mode);
    // -1, 0 or 1: this text against `other`. With `partial`, 0 means `other` is a prefix of
    // this text under the mode. `matched` (optional) receives the units of this text (or of
    // its converted copy) matched before the decision. Throws a conversion code >= 1000.
    int compare(const ZubDescStr& other, int mode = 0, bool partial = false,
                std::uint64_t* matched = nullptr) const;
    // The same against `byte_length` bytes (-1: measured up to a zero unit of `encoding`).
    int compare(const void* bytes, std::uint64_t byte_length, EEncoding encoding, int mode = 0,
                bool partial = false, std::uint64_t* matched = nullptr) const;
    // compare (other, 0) == 0; the tags may differ.
    bool operator==(const ZubDescStr& other) const;
    bool operator!=(const ZubDescStr& other) const;
    // Same encoding number and compare (other, 0) == 0: the key equality of dictionaries.
    bool is_same(const ZubDescStr& other) const;
    // The stored bytes are equal, whatever the encodings (empty texts have no data).
    bool has_same_bytes(const ZubDescStr& other) const;
    // True when this text ends with `other` under the mode.
    bool ends_with(const ZubDescStr& other, int mode = 0) const;
    // 32-bit hash of the bytes and the tag's number (0 for an empty text): the key hash of
    // dictionaries; equal texts in different encodings hash differently. (ZubDescStr.cpp)
    std::uint32_t hash() const noexcept;
    // First match of `needle` in [start, end): true when found; `position` (set only when
    // found, 0 on a code-point-path miss) receives the match's unit position and `matched`
    // (optional) the units it covers in this text.
    bool find(const ZubDescStr& needle, std::uint64_t& position, int mode = 0,
              std::uint64_t start = 0, std::uint64_t end = ZUB_STR_END,
              std::uint64_t* matched = nullptr) const;
    bool find(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
              std::uint64_t& position, int mode = 0, std::uint64_t start = 0,
              std::uint64_t end = ZUB_STR_END, std::uint64_t* matched = nullptr) const;
    // Last match that starts before `end` (-1: the length) and at or after `lower_bound`,
    // lying entirely inside the text.
    bool rfind(const ZubDescStr& needle, std::uint64_t& position, int mode = 0,
               std::uint64_t end = ZUB_STR_END, std::uint64_t lower_bound = 0,
               std::uint64_t* matched = nullptr) const;
    bool rfind(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
               std::uint64_t& position, int mode = 0, std::uint64_t end = ZUB_STR_END,
               std::uint64_t lower_bound = 0, std::uint64_t* matched = nullptr) const;
    // First occurrence of the code point in [start, end).
    bool find_char(std::uint32_t code_point, std::uint64_t& position, std::uint64_t start = 0,
                   std::uint64_t end = ZUB_STR_END) const;
    // Last occurrence starting before `end` (-1: the length) and not before `lower_bound`.
    bool rfind_char(std::uint32_t code_point, std::uint64_t& position,
                    std::uint64_t end = ZUB_STR_END, std::uint64_t lower_bound = 0) const;
    // First code point in [start, end) (end -1 or beyond: the length) that is one of the
    // `set_size` code points of `set`. `position_after` (optional) receives the unit position
    // after it, `member_index` (optional) the index of the first matching member.
    bool find_first_of(const std::uint32_t* set, std::size_t set_size, std::uint64_t& position,
                       std::uint64_t start = 0, std::uint64_t end = ZUB_STR_END,
                       std::uint64_t* position_after = nullptr,
                       std::size_t* member_index = nullptr) const;
    // Last code point before `end` and not before `lower_bound` that belongs to the set.
    bool find_last_of(const std::uint32_t* set, std::size_t set_size, std::uint64_t& position,
                      std::uint64_t end = ZUB_STR_END, std::uint64_t lower_bound = 0,
                      std::size_t* member_index = nullptr) const;
    // Occurrences of the code point in [start, end).
    std::uint64_t count_char(std::uint32_t code_point, std::uint64_t start = 0,
                             std::uint64_t end = ZUB_STR_END) const;
    // Matches of `needle` in [start, end), at most `maximum` (-1: no limit); the next
    // search starts after a match, or one character after its start when `overlapping`.
    // An empty needle throws ZubError 1003 "in ZubDescStr::count, trying to count number of
    // occurrences of empty string".
    std::uint64_t count(const ZubDescStr& needle, bool overlapping = false,
                        std::uint64_t maximum = ZUB_STR_END, int mode = 0, std::uint64_t start = 0,
                        std::uint64_t end = ZUB_STR_END) const;
    std::uint64_t count(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
                        bool overlapping = false, std::uint64_t maximum = ZUB_STR_END, int mode = 0,
                        std::uint64_t start = 0, std::uint64_t end = ZUB_STR_END) const;
    // Code point at unit `index`; `width` (optional) receives its units. Past the end or
    // for a character cut by the end: 0 and width -1.
    std::uint32_t get_char_at(std::uint64_t index, std::int32_t* width = nullptr) const;
    // Unit position of the n-th code point (0-based); n equal to the number of code points
    // gives the length. False when the text has fewer; an empty text gives 0 and succeeds
    // only for n = 0.
    bool get_unit_of_char(std::uint64_t n, std::uint64_t& position) const;

    // ---- Editing (ZubDescStrEdit.cpp) --------------------------------------------------
    // Positions in units of this string. False (string unchanged) on exhaustion or a failed
    // conversion unless a thrown error is stated. Operations that walk or encode code points
    // also pass on the iterator's errors (1038 for an encoding without a decoder, 1023 for a
    // code point the encoding cannot hold or, walking backwards, an invalid sequence).

    // An empty string first takes the other's tag; then `concatc_range` of the whole other.
    bool operator+=(const ZubDescStr& other);
    // `operator+=` appending the other `count` times.
    bool concatc(const ZubDescStr& other, std::uint64_t count = 1);
    // Appends units [start, start + n) of the other `count` times via `concatc_converted`.
    bool concatc_range(const ZubDescStr& other, std::uint64_t start, std::uint64_t n,
                       std::uint64_t count = 1);
    // Same tag: `concatc_raw`; else the bytes are converted to this string's encoding
    // (strict) and appended `count` times (a code >= 1000 gives false). A tag still 0xFFFF
    // is not adopted here: the conversion to it fails.
    bool concatc_converted(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
                           std::uint64_t count = 1);
    // Append units of the other as bytes, no conversion, reserving one more unit; an empty
    // string adopts the other's tag. Only for texts already in this string's encoding.
    bool concatc_units(const ZubDescStr& other, std::uint64_t start, std::uint64_t n,
                       std::uint64_t count = 1);
    bool concatc_whole(const ZubDescStr& other, std::uint64_t count = 1);
    // Appends one character given in `encoding` (one byte when that encoding's characters
    // are single bytes, else encoded with its iterator) via `concatc_converted`.
    bool concatc_char(std::uint32_t code_point, EEncoding encoding, std::uint64_t count = 1);
    // A copy (an empty copy takes the other's tag) with the other appended. Throws ZubError
    // 1001 "in ZubDescStr::operator +" on failure.
    ZubDescStr operator+(const ZubDescStr& other) const;

    // Inserts `count` copies of the bytes (-1: measured up to a zero unit) before unit
    // `position`; at the length it appends as `concatc_converted` (an empty string takes
    // `encoding` first). Bytes that are not a subset of this string's encoding are converted
    // with the strict flag clear. A position past the length throws ZubError 1023 "in
    // ZubDescStr::insertc, inserting after end of string".
    bool insertc(std::uint64_t position, const void* bytes, std::uint64_t byte_length,
                 EEncoding encoding, std::uint64_t count = 1);
    // `insertc` with units [start, start + n) of the other.
    bool insertc_range(std::uint64_t position, const ZubDescStr& other, std::uint64_t start,
                       std::uint64_t n, std::uint64_t count = 1);
    // `insertc` with one character, formed as in `concatc_char`.
    bool insertc_char(std::uint64_t position, std::uint32_t code_point, EEncoding encoding,
                      std::uint64_t count = 1);

    // The elements with the separator between them, in `encoding` (0xFFFF: chosen from the
    // elements, else the separator, else 65565). An empty list gives an empty string tagged
    // 0xFFFF; one element already in the encoding is returned shared. Throws conversion
    // codes >= 1000 and ZubError 1001 when appending fails.
    static ZubDescStr join(const CZUBList<ZubDescStr>& list, const ZubDescStr& separator,
                           EEncoding encoding = ZubEnc::unknown);
    // Empties `list`, then fills it with the parts between matches of the separator (n
    // separators give n + 1 parts, empty ones included; parts share this string's bytes).
    // An empty separator throws ZubError 1003 "in ZubDescStr::split, trying to split with
    // empty separator string"; conversion codes >= 1000 are thrown.
    void split(CZUBList<ZubDescStr>& list, const ZubDescStr& separator, int mode = 0) const;
    // Empties both lists, then fills `parts` with the texts between characters of the set
    // and `separators` (optional) with the characters met.
    void split_on_chars(CZUBList<ZubDescStr>& parts, const std::uint32_t* set, std::size_t set_size,
                        CZUBList<ZubDescStr>* separators = nullptr) const;

    // Replaces matches of `search` in [start, end), at most `maximum` (-1: all, 0: none).
    // True unless a conversion or an allocation failed. An empty search throws ZubError 1023
    // "in ZubDescStr::replace, searching empty string".
    bool replace(const ZubDescStr& search, const ZubDescStr& replacement, int mode = 0,
                 std::uint64_t maximum = ZUB_STR_END, std::uint64_t start = 0,
                 std::uint64_t end = ZUB_STR_END);
    // The same with search and replacement given as bytes (byte lengths) in encodings.
    bool replace(const void* search, std::uint64_t search_length, EEncoding search_encoding,
                 const void* replacement, std::uint64_t replacement_length,
                 EEncoding replacement_encoding, int mode = 0, std::uint64_t maximum = ZUB_STR_END,
                 std::uint64_t start = 0, std::uint64_t end = ZUB_STR_END);

    // Trims: each returns true when the text became shorter; the result shares the bytes.
    // Removes characters of the set from the start (leading) and/or the end (trailing).
    // Texts of one-byte units (UTF-8 included) compare bytes, so only members below 256
    // can match; other texts compare code points.
    bool trim_chars(bool leading, bool trailing, const std::uint32_t* set, std::size_t set_size);
    // Trailing CR and LF.
    bool trim_line_end();
    // The space set of the string's encoding: 32, 9, 13, 10, 11, 12; for Unicode encodings
    // those and U+1680, U+180E, U+2000..U+200A, U+202F, U+205F, U+3000 (not U+00A0).
    bool trim_spaces(bool leading = true, bool trailing = true);
    // The set is the code points of `set` (a set string longer than 512 units that is not
    // UTF-32 LE is converted to it first, strict flag clear; a failure gives false).
    bool trim_set(bool leading, bool trailing, const ZubDescStr& set);

    // Each code point through the character properties' to_upper / to_lower. An unchanged
    // text is not copied. False on exhaustion.
    bool to_upper();
    bool to_lower();
    // Mode 0 (after resolve_compare_mode) leaves the text, mode 1 is `to_lower`, any other
    // mode throws ZubError 1002 (pending description cleared). False on exhaustion.
    bool fold_case(int mode);
    // Every character replaced by its bidirectional mirror image. Throws conversion codes
    // >= 1000 and ZubError 1024 on exhaustion.
    void mirror();
    // The code points in reverse order. False on exhaustion.
    bool reverse();
    // Removes every code point c with predicate (c, user) true. False on exhaustion.
    bool remove_chars_if(bool (*predicate)(std::uint32_t code_point, void* user), void* user);
    // Replaces every code point c by function (c, user). False on exhaustion.
    bool map_chars(std::uint32_t (*function)(std::uint32_t code_point, void* user), void* user);
    // A new string of at least `width` units: the text with `fill` repeated after it (or
    // before it with `fill_before`) to exactly `width` units, the last repetition cut; a
    // copy when already as long or when `fill` is empty. A fill in another encoding is
    // converted first (strict flag clear; a code >= 1000 is thrown); an empty untagged
    // text takes the fill's tag. Exhaustion throws ZubError 1024.
    ZubDescStr padded(const ZubDescStr& fill, std::uint64_t width, bool fill_before) const;

    // ---- Numbers (ZubDescStrNumbers.cpp) -----------------------------------------------
    // Digits: 0-9 are 0..9, a-z and A-Z are 10..35; a digit is valid below the radix (2..36).
    // Texts of one-byte units are read byte by byte, others by code point. Parsing never
    // throws; it returns false for an empty text and for any character that is not a valid
    // digit, and `value` is written only on success.

    // The whole text as an unsigned number; false also above 2^64 - 1.
    bool to_uint64(int radix, std::uint64_t& value) const;
    // `to_uint64`; false when the value needs more than 32 bits.
    bool to_uint32(int radix, std::uint32_t& value) const;
    // An optional "-" or "+", then digits. Blanks may follow the sign (never precede it):
    // space, tab, CR and LF for one-byte units, the encoding's space set (`trim_spaces`)
    // otherwise. The magnitude must be below 2^63, so -2^63 cannot be read.
    bool to_int64(int radix, std::int64_t& value) const;
    // `to_int64`; false outside the signed 32-bit range.
    bool to_int32(int radix, std::int32_t& value) const;
    // Reads digits from the start into `value` and stops at the first character that is
    // not a valid digit. With `position`, that character's unit position (the length when
    // the whole text is digits) is given and the result is true; without it, the result is
    // true only when the whole text is digits. An empty text gives false (position 0).
    bool to_double_integer(int radix, double& value, std::uint64_t* position = nullptr) const;

    // Appends the digits of `value` (upper-case letters above 9, no padding). An empty
    // string tagged 0xFFFF is first tagged 65001; an empty string of two-byte units takes
    // 65565 (the digits are made as wide text and appended through `concatc`). EBCDIC
    // strings get EBCDIC digits. False, with the string unchanged, for a radix outside
    // 2..36 or when memory or a conversion fails.
    bool concat_unsigned(std::uint64_t value, int radix);
    // A negative value appends "-" (given as UTF-16 LE, so an empty string becomes UTF-16 LE
    // text; 0x60 for EBCDIC) and then its magnitude, -2^63 included; others as
    // `concat_unsigned`. Failure as there.
    bool concat_signed(std::int64_t value, int radix);
    // A new string holding the digits (tagged 65001); empty (tag 0xFFFF) on failure.
    static ZubDescStr from_integer(std::uint64_t value, int radix);

    // ---- Placeholders (ZubDescStrParameterize.cpp) -------------------------------------
    // This string is a template: "$d" (d a digit or Latin letter of value 0..35) is replaced
    // by parameter d, or by "(missing parameter in ZubDescStr::parameterize)" when there is
    // no such parameter; "$$" gives "$"; "$" before any other character, and a final "$",
    // stay as they are. The result is in the template's encoding, or in UTF-8 when a
    // parameter cannot be represented in it (not an error). Throws ZubError 1002 "in
    // ZubDescStr::parameterize, EBCDIC not yet handled" for an EBCDIC template, 1024 on
    // exhaustion, and conversion codes >= 1000 (template text that cannot be converted).

    // `count` parameters from the array.
    ZubDescStr parameterize(const ZubDescStr* parameters, std::uint32_t count) const;
    // The first `count` (0..5) of the five parameters; a larger count throws ZubError 1003
    // (pending description cleared).
    ZubDescStr parameterize(std::uint32_t count, const ZubDescStr& p0 = no_parameter(),
                            const ZubDescStr& p1 = no_parameter(),
                            const ZubDescStr& p2 = no_parameter(),
                            const ZubDescStr& p3 = no_parameter(),
                            const ZubDescStr& p4 = no_parameter()) const;
    // One parameter.
    ZubDescStr parameterize(const ZubDescStr& parameter) const;
    // The elements in order.
    ZubDescStr parameterize(const FixedStorage<ZubDescStr>& parameters) const;
    ZubDescStr parameterize(const CZUBList<ZubDescStr>& parameters) const;

private:
    // The empty string that stands for the unused parameters of `parameterize`.
    static const ZubDescStr& no_parameter() noexcept;
    // Shares units [start, start + n) of `source` (cut at its end) and takes its tag word.
    void assign_units(const ZubDescStr& source, std::uint64_t start, std::uint64_t n);
    ZubEncodingWord get_encoding_word() const noexcept
    {
        return m_encoding.load(std::memory_order_acquire);
    }

    // EEncoding number or ZubMbcsTable address (see the class comment).
    mutable std::atomic<ZubEncodingWord> m_encoding{ZubEnc::unknown};
};

// Code-point cursor over one string's bytes: {table, data address, byte position}. Does
// not keep the string alive; valid while the string's bytes are unchanged. The cursor
// knows no end: the caller stops at the string's byte length.
class ZubDescStr::Iterator
{
public:
    Iterator() = default;
    // At unit `position` of `str` (resolves the string's table).
    explicit Iterator(const ZubDescStr& str, std::uint64_t position = 0)
        : m_table(str.get_table()), m_data(str.get_data()),
          m_position(static_cast<std::uint32_t>(position * str.get_unit_size()))
    {
    }
    Iterator(const ZubMbcsTable* table, const std::uint8_t* data, std::uint32_t byte_position)
        : m_table(table), m_data(data), m_position(byte_position)
    {
    }

    // Returns the old cursor and advances past the character (`inc`). Throws 1038 for an
    // encoding without a decoder.
    Iterator operator++(int)
    {
        Iterator old = *this;
        ++*this;
        return old;
    }
    Iterator& operator++()
    {
        m_position += m_table->iterator->inc(m_data + m_position);
        return *this;
    }
    // Returns the old cursor and moves to the start of the previous character (`dec`).
    // Throws as `dec` does (1005 before the start, 1023 invalid sequence, 1101).
    Iterator operator--(int)
    {
        Iterator old = *this;
        --*this;
        return old;
    }
    Iterator& operator--()
    {
        m_position = m_table->iterator->dec(m_data, m_position);
        return *this;
    }
    // The code point at the cursor (`at`, unvalidated).
    std::uint32_t operator*() const { return m_table->iterator->at(m_data + m_position); }

    const ZubMbcsTable* get_table() const { return m_table; }
    const std::uint8_t* get_data() const { return m_data; }
    std::uint32_t get_byte_position() const { return m_position; }
    void set_byte_position(std::uint32_t byte_position) { m_position = byte_position; }
    // Byte position / unit size.
    std::uint64_t get_unit_position() const
    {
        return m_position / static_cast<std::uint32_t>(m_table->code_unit_size);
    }

    bool operator==(const Iterator& other) const
    {
        return m_data + m_position == other.m_data + other.m_position;
    }

private:
    const ZubMbcsTable* m_table = nullptr;
    const std::uint8_t* m_data = nullptr;
    std::uint32_t m_position = 0;
};

// Ordering functor of sorting, trees and MRU lists: compare (a, b, mode, partial).
struct ZubDescStr::Comparator
{
    std::int32_t mode = 0;
    bool partial = false;

    int operator()(const ZubDescStr& a, const ZubDescStr& b) const
    {
        return a.compare(b, mode, partial);
    }
};

// The hash of `ZubDescStr::hash` over the wxString's UTF-8 bytes with the tag 0xFFFF.
std::uint32_t zub_hash_wx_string(const wxString& text);

// Dictionary keys: `hash` and `is_same`.
template <>
struct CZUBDictionaryHash<ZubDescStr>
{
    std::uint32_t operator()(const ZubDescStr& key) const noexcept { return key.hash(); }
};
template <>
struct CZUBDictionaryEqual<ZubDescStr>
{
    bool operator()(const ZubDescStr& a, const ZubDescStr& b) const { return a.is_same(b); }
};
