// CZUBFileName: the path value: an encoded string that knows path syntax (name,
// extension and folder, components, joining, relative resolution, common parts, roots).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>
#include <utility>

// Units: positions, lengths and counts are code units of the path's encoding, 0-based,
// ranges half-open. "Separator" means "/" or "\" unless a declaration says otherwise:
// splitting reads both, writing uses "/", the platform separator.
//
// Cache: the index of the last separator and of the last "." after it (-1: none) are
// computed together on first need and kept; -2 means not computed. Construction,
// assignment and every change through this class reset them to -2. A change made through
// a ZubDescStr reference is noticed too, as long as it moves the bytes, changes their
// length or retags them.
//
// Threads: the const operations fill the cache, so one CZUBFileName object is used by one
// thread at a time; copies are cheap (they share the text) and independent.
//
// Failure: see each operation. Writing operations leave the path unchanged when they fail.
class CZUBFileName : public ZubDescStr
{
public:
    // ---- Construction and assignment (share the text, positions not computed) ---------

    CZUBFileName() noexcept = default;
    CZUBFileName(const ZubDescStr& text) noexcept : ZubDescStr(text) {}
    CZUBFileName(ZubDescStr&& text) noexcept : ZubDescStr(std::move(text)) {}
    CZUBFileName(const CZUBFileName& other) noexcept : ZubDescStr(other) {}
    CZUBFileName(CZUBFileName&& other) noexcept : ZubDescStr(std::move(other)) {}
    CZUBFileName& operator=(const CZUBFileName& other) noexcept;
    CZUBFileName& operator=(CZUBFileName&& other) noexcept;
    CZUBFileName& operator=(const ZubDescStr& text) noexcept;
    CZUBFileName& operator=(ZubDescStr&& text) noexcept;
    CZUBFileName& operator=(const ZubStaticStrS& literal) noexcept;

    // Empty text, both positions -1.
    void Clear() noexcept;
    // Converts the text to the file-system encoding (UTF-8), strictly; returns the
    // conversion's code (0, a warning, or 1000 and above with the path unchanged).
    int ConvertToSystem();

    // ---- Separators and roots ----------------------------------------------------------

    // True for "/" only, the platform separator.
    static bool IsSeparator(std::uint32_t code_point) noexcept { return code_point == '/'; }
    // The first separator at or after `start`: true and `index` set just after it; false
    // (index untouched) when there is none.
    bool FindNextSeparator(std::uint64_t& index, std::uint64_t start) const;
    // 1 when the text begins with "/" and `with_separator` is set, else 0.
    std::uint64_t GetRootLength(bool with_separator) const;
    // A drive root ("C:", 2) or a network root ("//server/share", up to the separator after
    // the share, or the end), followed by its separator (+1) when `with_separator` is set
    // and one follows. A text that begins with one separator otherwise gives 1 with the
    // flag, 0 without. 0 for any other text.
    std::uint64_t GetWindowsRootLength(bool with_separator) const;
    // For a text containing "://" (case-sensitive): up to and including the first "/" after
    // it, or the whole length when none follows. Otherwise GetRootLength (true).
    std::uint64_t GetUrlRootLength() const;
    // Replaces "/" by the platform separator: nothing to do here; true.
    bool ToSystemSeparators() noexcept { return true; }
    // Every separator other than `separator` (a Unicode code point) becomes that character
    // in the path's encoding. True when done or when nothing differs; false (unchanged)
    // when the character cannot be encoded or memory runs out.
    bool ReplaceSeparators(std::uint32_t separator);

    // ---- Components ----------------------------------------------------------------------

    // The number of "/" plus 1 ("\" is not counted here); 0 for an empty text.
    std::uint64_t GetComponentCount() const;
    // From `start` to the next separator plus `extra` units (1 includes the separator, cut
    // at the end), or to the end when no separator follows. Empty past the end.
    ZubDescStr GetComponentAt(std::uint64_t start, std::uint64_t extra) const;
    // The text after its first `skip` components (each ending at a separator) and before its
    // last `drop` components (each starting at a separator); empty when the text has too
    // few separators for both.
    CZUBFileName GetComponents(std::uint64_t skip, std::uint64_t drop) const;
    // The text after the last separator; without extension it stops before the last dot.
    ZubDescStr GetName(bool with_extension) const;
    // From the last dot (after the last separator), with or without the dot; empty when
    // there is none.
    ZubDescStr GetExtension(bool with_dot) const;
    // When there is a last dot: from the first "." found from the name's second character
    // on (a leading dot of the name does not count), with or without the dot; else empty.
    ZubDescStr GetFullExtension(bool with_dot) const;
    // The text before the last separator, with or without it; empty when there is none.
    CZUBFileName GetFolder(bool with_separator) const;
    // Without a final separator, unless it lies inside the first `root_length` units
    // (-1: GetRootLength (true)); otherwise an unchanged copy. Removes one separator.
    CZUBFileName WithoutTrailingSeparator(std::int64_t root_length = -1) const;
    // The text after the first separator; empty when there is none.
    CZUBFileName WithoutFirstComponent() const;
    // Without its first character when that is a separator; else an unchanged copy.
    CZUBFileName WithoutLeadingSeparator() const;

    // ---- Joining and resolving -------------------------------------------------------

    // Appends `component`, putting `separator` (a Unicode code point; 0: "/") in the path's
    // encoding before it unless the path is empty or ends with a separator. The component
    // is converted to the path's encoding (strictly); an empty path takes the component's
    // encoding. No cleaning: a component beginning with a separator may double it. An empty
    // component changes nothing. False (path unchanged) when memory or conversion fails.
    bool Append(const ZubDescStr& component, std::uint32_t separator = 0);
    // Applies `relative` to this path: the first `root_length` units (-1: GetRootLength
    // (true)) are the root, the rest and the relative path are split at separators; empty
    // and "." components are dropped, ".." removes itself and the component before it. A
    // ".." with nothing before it (or only kept ".." components) is kept when
    // `allow_above_root` is set, else the call fails. The result is the root (without its
    // trailing separator when components follow) and the components joined by `separator`
    // (a Unicode code point; 0: "/"), in this path's encoding (the relative path's when
    // this one is empty). False (path unchanged) when going above the root is refused or
    // joining fails.
    bool ResolveRelative(const ZubDescStr& relative, std::int64_t root_length = -1,
                         std::uint32_t separator = 0, bool allow_above_root = false);

    // ---- Common parts and comparison -----------------------------------------------------
    // Modes: 0 exact, 1 and 2 after the two case mappings, 3 the platform's file-name mode
    // (exact here); other values compare exactly. Only "/" separates here.

    // Length in this text of the longest common leading part that ends at a component
    // boundary: the whole lengths when both texts are equal, the shorter length when the
    // longer continues there with "/", else the position before the last "/" both share.
    // `other_length` (optional) receives the matching length in `other`. An empty text
    // gives 0. Texts whose code points mean different characters (or that cannot be walked)
    // throw ZubError 1003 "in CZUBFileName::CommonPart, cannot compute common part of
    // strings with incompatible encoding".
    std::uint64_t CommonPart(const ZubDescStr& other, int mode = 3,
                             std::uint64_t* other_length = nullptr) const;
    // The first path (its folder with `use_folders`), cut down to its CommonPart with each
    // following path (its folder with `use_folders`); empty for an empty list. Throws as
    // CommonPart does.
    static CZUBFileName CommonFolder(const CZUBList<CZUBFileName>& paths, bool use_folders,
                                     int mode = 3);
    // Negative, 0 or positive: component-wise order of this path against `other`. 0 when
    // `other` is entirely common and either `partial` is set or this path is entirely common
    // too; otherwise the string comparison of the remainders (after one shared leading "/").
    // `matched` (optional) receives the units of this path matched. Throws as CommonPart.
    int Compare(const ZubDescStr& other, int mode = 3, bool partial = false,
                std::uint64_t* matched = nullptr) const;

    // ---- Cache inspection ------------------------------------------------------------

    // The cached index of the last separator / last dot: -2 when not computed (or stale),
    // -1 when there is none.
    std::int64_t GetCachedLastSeparator() const noexcept
    {
        return is_cache_current() ? m_last_separator : -2;
    }
    std::int64_t GetCachedLastDot() const noexcept { return is_cache_current() ? m_last_dot : -2; }

    // ---- Text changes (ZubDescStr's, each resetting the positions) -------------------

    template <class... A>
    void set_static(A&&... a) noexcept
    {
        reset_positions();
        ZubDescStr::set_static(std::forward<A>(a)...);
    }
    template <class... A>
    void attach(A&&... a)
    {
        reset_positions();
        ZubDescStr::attach(std::forward<A>(a)...);
    }
    template <class... A>
    void attach_wx(A&&... a)
    {
        reset_positions();
        ZubDescStr::attach_wx(std::forward<A>(a)...);
    }
    template <class... A>
    bool set_raw(A&&... a) noexcept
    {
        reset_positions();
        return ZubDescStr::set_raw(std::forward<A>(a)...);
    }
    template <class... A>
    bool concatc_raw(A&&... a) noexcept
    {
        reset_positions();
        return ZubDescStr::concatc_raw(std::forward<A>(a)...);
    }
    void set_encoding(EEncoding encoding) noexcept
    {
        reset_positions();
        ZubDescStr::set_encoding(encoding);
    }
    template <class... A>
    void assign_mid(A&&... a)
    {
        reset_positions();
        ZubDescStr::assign_mid(std::forward<A>(a)...);
    }
    template <class... A>
    void assign_range(A&&... a)
    {
        reset_positions();
        ZubDescStr::assign_range(std::forward<A>(a)...);
    }
    template <class... A>
    void assign_right(A&&... a)
    {
        reset_positions();
        ZubDescStr::assign_right(std::forward<A>(a)...);
    }
    template <class... A>
    void assign_left(A&&... a)
    {
        reset_positions();
        ZubDescStr::assign_left(std::forward<A>(a)...);
    }
    template <class... A>
    void assign_from(A&&... a)
    {
        reset_positions();
        ZubDescStr::assign_from(std::forward<A>(a)...);
    }
    template <class... A>
    int convert_to(A&&... a)
    {
        reset_positions();
        return ZubDescStr::convert_to(std::forward<A>(a)...);
    }
    template <class... A>
    int convert_to_system(A&&... a)
    {
        reset_positions();
        return ZubDescStr::convert_to_system(std::forward<A>(a)...);
    }
    bool operator+=(const ZubDescStr& other)
    {
        reset_positions();
        return ZubDescStr::operator+=(other);
    }
    template <class... A>
    bool concatc(A&&... a)
    {
        reset_positions();
        return ZubDescStr::concatc(std::forward<A>(a)...);
    }
    template <class... A>
    bool concatc_range(A&&... a)
    {
        reset_positions();
        return ZubDescStr::concatc_range(std::forward<A>(a)...);
    }
    template <class... A>
    bool concatc_converted(A&&... a)
    {
        reset_positions();
        return ZubDescStr::concatc_converted(std::forward<A>(a)...);
    }
    template <class... A>
    bool concatc_units(A&&... a)
    {
        reset_positions();
        return ZubDescStr::concatc_units(std::forward<A>(a)...);
    }
    template <class... A>
    bool concatc_whole(A&&... a)
    {
        reset_positions();
        return ZubDescStr::concatc_whole(std::forward<A>(a)...);
    }
    template <class... A>
    bool concatc_char(A&&... a)
    {
        reset_positions();
        return ZubDescStr::concatc_char(std::forward<A>(a)...);
    }
    template <class... A>
    bool insertc(A&&... a)
    {
        reset_positions();
        return ZubDescStr::insertc(std::forward<A>(a)...);
    }
    template <class... A>
    bool insertc_range(A&&... a)
    {
        reset_positions();
        return ZubDescStr::insertc_range(std::forward<A>(a)...);
    }
    template <class... A>
    bool insertc_char(A&&... a)
    {
        reset_positions();
        return ZubDescStr::insertc_char(std::forward<A>(a)...);
    }
    template <class... A>
    bool replace(A&&... a)
    {
        reset_positions();
        return ZubDescStr::replace(std::forward<A>(a)...);
    }
    template <class... A>
    bool trim_chars(A&&... a)
    {
        reset_positions();
        return ZubDescStr::trim_chars(std::forward<A>(a)...);
    }
    bool trim_line_end()
    {
        reset_positions();
        return ZubDescStr::trim_line_end();
    }
    template <class... A>
    bool trim_spaces(A&&... a)
    {
        reset_positions();
        return ZubDescStr::trim_spaces(std::forward<A>(a)...);
    }
    template <class... A>
    bool trim_set(A&&... a)
    {
        reset_positions();
        return ZubDescStr::trim_set(std::forward<A>(a)...);
    }
    bool to_upper()
    {
        reset_positions();
        return ZubDescStr::to_upper();
    }
    bool to_lower()
    {
        reset_positions();
        return ZubDescStr::to_lower();
    }
    bool fold_case(int mode)
    {
        reset_positions();
        return ZubDescStr::fold_case(mode);
    }
    void mirror()
    {
        reset_positions();
        ZubDescStr::mirror();
    }
    bool reverse()
    {
        reset_positions();
        return ZubDescStr::reverse();
    }
    template <class... A>
    bool remove_chars_if(A&&... a)
    {
        reset_positions();
        return ZubDescStr::remove_chars_if(std::forward<A>(a)...);
    }
    template <class... A>
    bool map_chars(A&&... a)
    {
        reset_positions();
        return ZubDescStr::map_chars(std::forward<A>(a)...);
    }
    // ZubDesc's byte-level changes.
    void empty() noexcept
    {
        reset_positions();
        ZubDesc::empty();
    }
    void clear() noexcept
    {
        reset_positions();
        ZubDesc::clear();
    }
    template <class... A>
    bool adopt(A&&... a) noexcept
    {
        reset_positions();
        return ZubDesc::adopt(std::forward<A>(a)...);
    }
    template <class... A>
    auto get_buffer(A&&... a) noexcept
    {
        reset_positions();
        return ZubDesc::get_buffer(std::forward<A>(a)...);
    }
    template <class... A>
    void assign_sub(A&&... a) noexcept
    {
        reset_positions();
        ZubDesc::assign_sub(std::forward<A>(a)...);
    }
    template <class... A>
    bool append(A&&... a) noexcept
    {
        reset_positions();
        return ZubDesc::append(std::forward<A>(a)...);
    }

private:
    // Fills both positions (and the stamp they were computed for) when they are not current.
    void compute_positions() const;
    std::int64_t last_separator() const
    {
        if (!is_cache_current() || m_last_separator == -2)
            compute_positions();
        return m_last_separator;
    }
    std::int64_t last_dot() const
    {
        if (!is_cache_current() || m_last_dot == -2)
            compute_positions();
        return m_last_dot;
    }
    void reset_positions() noexcept
    {
        m_last_separator = -2;
        m_last_dot = -2;
    }
    // The text is still the one the positions were computed for.
    bool is_cache_current() const noexcept
    {
        return m_stamp_data == get_data() && m_stamp_length == get_byte_length() &&
               m_stamp_encoding == get_encoding();
    }
    void stamp_cache() const noexcept
    {
        m_stamp_data = get_data();
        m_stamp_length = get_byte_length();
        m_stamp_encoding = get_encoding();
    }
    // Units [start, end) of this path, sharing the bytes (an empty result keeps the tag).
    CZUBFileName part(std::uint64_t start, std::uint64_t end) const;
    ZubDescStr text_part(std::uint64_t start, std::uint64_t end) const;

    mutable std::int64_t m_last_separator = -2;
    mutable std::int64_t m_last_dot = -2;
    mutable const std::uint8_t* m_stamp_data = nullptr;
    mutable std::uint32_t m_stamp_length = 0;
    mutable EEncoding m_stamp_encoding = ZubEnc::unknown;
};
