// CZUBFileName: position cache, splitting, roots, components, joining, relative
// resolution, common parts and component-wise comparison of paths.
#include "Zub/zublib/core/CZUBFileName.h"

#include "Zub/zublib/core/ZubDescStrWalk.h"
#include "Zub/zublib/core/ZubError.h"

#include <algorithm>

namespace
{
// What splitting reads as a separator.
constexpr std::uint32_t kSeparators[] = {'/', '\\'};
constexpr std::size_t kSeparatorCount = 2;
// The platform separator, written by Append and ResolveRelative when none is given.
constexpr std::uint32_t kPathSeparator = '/';

bool is_any_separator(std::uint32_t c)
{
    return c == '/' || c == '\\';
}

bool is_ascii_letter(std::uint32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The code point at `index` of `text` and its width in units (at least 1).
std::uint32_t char_at(const ZubDescStr& text, std::uint64_t index, std::uint64_t& width)
{
    std::int32_t w = 0;
    const std::uint32_t c = text.get_char_at(index, &w);
    // A width of at least 1 lets callers add it to an index and always move forward, even when the
    // decoder reports none.
    width = w > 0 ? static_cast<std::uint64_t>(w) : 1;
    return c;
}

// True when the component is exactly `dots` dots (1 or 2).
bool is_dots(const ZubDescStr& component, std::uint64_t dots)
{
    // The exact length test keeps names such as "..." or ".a" ordinary components, which
    // ResolveRelative must not treat as steps.
    if (component.get_length() != dots)
        return false;
    for (std::uint64_t i = 0; i < dots; ++i)
    {
        if (component.get_char_at(i) != '.')
            return false;
    }
    return true;
}

// Appends one character (a Unicode code point) in the text's own encoding; ASCII goes
// in as its byte where the encoding takes ASCII bytes as they are.
bool append_char(ZubDescStr& text, std::uint32_t code_point)
{
    const EEncoding encoding = text.get_encoding();
    // UTF-7 is kept out of the byte shortcut because an ASCII byte there can be part of a shifted
    // sequence instead of standing for itself.
    if (code_point < 0x80 && encoding != ZubEnc::utf7 &&
        ZubMbcsTool::is_subset_of(ZubEnc::us_ascii, encoding))
    {
        const auto byte = static_cast<std::uint8_t>(code_point);
        return text.concatc_raw(&byte, 1, encoding);
    }
    try
    {
        return text.concatc_char(code_point, ZubEnc::wide);
    }
    catch (const ZubError&)
    {
        return false; // a code point no encoding can hold
    }
}

// The character as a string in `encoding`; false when that encoding cannot hold it.
bool encode_char(std::uint32_t code_point, EEncoding encoding, ZubDescStr& out)
{
    out = ZubDescStr(encoding);
    return append_char(out, code_point);
}
} // namespace

// ---- Construction and assignment ------------------------------------------------------

CZUBFileName& CZUBFileName::operator=(const CZUBFileName& other) noexcept
{
    // The cached separator and dot positions belong to the old text. Every assignment drops them
    // together with that text, or GetName and the other part getters would cut the new text at the
    // old places.
    reset_positions();
    ZubDescStr::operator=(other);
    return *this;
}

CZUBFileName& CZUBFileName::operator=(CZUBFileName&& other) noexcept
{
    reset_positions();
    ZubDescStr::operator=(std::move(other));
    return *this;
}

CZUBFileName& CZUBFileName::operator=(const ZubDescStr& text) noexcept
{
    reset_positions();
    ZubDescStr::operator=(text);
    return *this;
}

CZUBFileName& CZUBFileName::operator=(ZubDescStr&& text) noexcept
{
    reset_positions();
    ZubDescStr::operator=(std::move(text));
    return *this;
}

CZUBFileName& CZUBFileName::operator=(const ZubStaticStrS& literal) noexcept
{
    reset_positions();
    ZubDescStr::operator=(literal);
    return *this;
}

void CZUBFileName::Clear() noexcept
{
    ZubDesc::clear();
    // An empty text has neither a separator nor a dot, so the answer is stored at once instead of
    // being searched for on the next request.
    m_last_separator = -1;
    m_last_dot = -1;
    stamp_cache();
}

int CZUBFileName::ConvertToSystem()
{
    // Positions count code units of the current encoding. A conversion can change how many units a
    // character takes, so they cannot be carried over.
    reset_positions();
    return ZubDescStr::convert_to_system(true);
}

// ---- Cache and parts ------------------------------------------------------------------

void CZUBFileName::compute_positions() const
{
    std::int64_t separator = -1;
    std::int64_t dot = -1;
    if (!is_empty())
    {
        std::uint64_t p = 0;
        if (find_last_of(kSeparators, kSeparatorCount, p))
            separator = static_cast<std::int64_t>(p);
        // The dot is searched only after the last separator, so "a.b/c" has separator 3 and no
        // dot. Without a separator the start is -1 + 1 = 0, the whole text.
        if (rfind_char('.', p, ZUB_STR_END, static_cast<std::uint64_t>(separator + 1)))
            dot = static_cast<std::int64_t>(p);
    }
    m_last_separator = separator;
    m_last_dot = dot;
    stamp_cache();
}

CZUBFileName CZUBFileName::part(std::uint64_t start, std::uint64_t end) const
{
    CZUBFileName result(*this);
    // The full range needs no cutting, since the copy already holds it.
    if (start != 0 || end != get_length())
        result.assign_range(*this, start, end);
    return result;
}

ZubDescStr CZUBFileName::text_part(std::uint64_t start, std::uint64_t end) const
{
    ZubDescStr result(*this);
    if (start != 0 || end != get_length())
        result.assign_range(*this, start, end);
    return result;
}

// ---- Separators and roots -------------------------------------------------------------

bool CZUBFileName::FindNextSeparator(std::uint64_t& index, std::uint64_t start) const
{
    std::uint64_t found = 0;
    std::uint64_t after = 0;
    // The result is the index after the separator, ready to be the next start: "a/b" from 0 gives
    // 2. When none is found, index is left alone.
    if (is_empty() ||
        !find_first_of(kSeparators, kSeparatorCount, found, start, ZUB_STR_END, &after))
        return false;
    index = after;
    return true;
}

std::uint64_t CZUBFileName::GetRootLength(bool with_separator) const
{
    // Only a leading "/" counts as a root here; drive letters, "\" and network roots are handled
    // by GetWindowsRootLength.
    return with_separator && !is_empty() && get_char_at(0) == '/' ? 1 : 0;
}

std::uint64_t CZUBFileName::GetWindowsRootLength(bool with_separator) const
{
    const std::uint64_t length = get_length();
    if (length == 0)
        return 0;
    std::uint64_t w0 = 1;
    const std::uint32_t first = char_at(*this, 0, w0);
    // The separator that follows a root at `end`, when asked for and present.
    auto with_following = [&](std::uint64_t end)
    {
        std::uint64_t w = 1;
        if (with_separator && end < length && is_any_separator(char_at(*this, end, w)))
            return end + w;
        return end;
    };

    std::uint64_t w1 = 1;
    // A drive root: "C:\x" gives 2, or 3 with the separator. "C:x" gives 2 either way, as no
    // separator follows the colon.
    if (is_ascii_letter(first) && w0 < length && char_at(*this, w0, w1) == ':')
        return with_following(w0 + w1);

    if (!is_any_separator(first))
        return 0;
    std::uint64_t w2 = 1;
    // Exactly two leading separators are needed. With a third one the test fails and the text
    // falls through to the single-separator root at the end.
    if (w0 < length && is_any_separator(char_at(*this, w0, w1)) && w0 + w1 < length &&
        !is_any_separator(char_at(*this, w0 + w1, w2)))
    {
        // Network root: two separators, the server, a separator, the share.
        std::uint64_t server_end = 0;
        std::uint64_t share_start = 0;
        // A server without a share, or a share with nothing after it, is all root, so the full
        // length is returned. In "\\srv\share\x" the server ends at 5 and the share at 11, which
        // gives 11, or 12 with the separator.
        if (!find_first_of(kSeparators, kSeparatorCount, server_end, w0 + w1, ZUB_STR_END,
                           &share_start))
            return length;
        std::uint64_t share_end = 0;
        if (!find_first_of(kSeparators, kSeparatorCount, share_end, share_start))
            return length;
        return with_following(share_end);
    }
    // A single leading separator is itself the whole root, so nothing is left of it when
    // separators are not wanted.
    return with_separator ? w0 : 0;
}

std::uint64_t CZUBFileName::GetUrlRootLength() const
{
    std::uint64_t scheme_end = 0;
    // Text without "://" is treated as a plain path and gets the root of GetRootLength.
    if (is_empty() || !find("://", 3, ZubEnc::us_ascii, scheme_end))
        return GetRootLength(true);
    std::uint64_t slash = 0;
    if (find_char('/', slash, scheme_end + 3))
        return slash + 1;
    return get_length();
}

bool CZUBFileName::ReplaceSeparators(std::uint32_t separator)
{
    const std::uint64_t length = get_length();
    // Nothing to do unless some separator differs from the wanted one.
    std::uint64_t found = 0;
    std::uint64_t after = 0;
    std::uint64_t from = 0;
    bool differs = false;
    // This first pass only looks. It stops at the first separator that differs, so a text that is
    // already uniform is neither copied nor reassigned.
    while (!differs && from < length &&
           find_first_of(kSeparators, kSeparatorCount, found, from, ZUB_STR_END, &after))
    {
        differs = get_char_at(found) != separator;
        from = after;
    }
    if (!differs)
        return true;

    ZubDescStr replacement;
    // Encoded once, before any copying, so a separator that the text's encoding cannot hold fails
    // while the text is still untouched.
    if (!encode_char(separator, get_encoding(), replacement))
        return false;
    ZubDescStr result(get_encoding());
    if (!result.reserve(length, get_encoding()))
        return false;
    from = 0;
    while (from < length &&
           find_first_of(kSeparators, kSeparatorCount, found, from, ZUB_STR_END, &after))
    {
        const bool kept = get_char_at(found) == separator;
        // A separator that is already right is copied together with the text before it; another
        // one is left out and the replacement written instead. Turning "a/b\c" to "/" appends
        // "a/", then "b" and "/", and the tail "c" follows after the loop.
        if (!result.concatc_units(*this, from, (kept ? after : found) - from) ||
            (!kept && !result.concatc_whole(replacement)))
            return false;
        from = after;
    }
    if (from < length && !result.concatc_units(*this, from, length - from))
        return false;
    *this = result;
    return true;
}

// ---- Components -------------------------------------------------------------------------

std::uint64_t CZUBFileName::GetComponentCount() const
{
    // Counts "/" only, and empty components count too: "/a/b" gives 3 because an empty one stands
    // before the leading separator.
    return is_empty() ? 0 : count_char('/') + 1;
}

ZubDescStr CZUBFileName::GetComponentAt(std::uint64_t start, std::uint64_t extra) const
{
    const std::uint64_t length = get_length();
    if (start >= length)
        return text_part(0, 0);
    std::uint64_t found = 0;
    if (!find_first_of(kSeparators, kSeparatorCount, found, start))
        return text_part(start, length);
    // The extra units begin at the separator, so 1 adds the separator itself. They are capped at
    // the end of the text: for "a/b" from 0, extra 0 gives "a", 1 gives "a/" and 9 gives "a/b".
    return text_part(start, found + std::min(extra, length - found));
}

CZUBFileName CZUBFileName::GetComponents(std::uint64_t skip, std::uint64_t drop) const
{
    std::uint64_t start = 0;
    std::uint64_t found = 0;
    // Each skipped component must be closed by a separator. Skipping as many components as there
    // are, or more, therefore gives an empty result.
    for (std::uint64_t i = 0; i < skip; ++i)
    {
        std::uint64_t after = 0;
        if (!find_first_of(kSeparators, kSeparatorCount, found, start, ZUB_STR_END, &after))
            return part(0, 0);
        start = after;
    }
    std::uint64_t end = get_length();
    for (std::uint64_t i = 0; i < drop; ++i)
    {
        // Each round searches before the previous cut, so end moves left by one component. For
        // "a/b/c" with skip 1 and drop 1, start is 2 and end goes from 5 to 3, which leaves "b".
        if (end == 0 || !find_last_of(kSeparators, kSeparatorCount, found, end))
            return part(0, 0);
        end = found;
    }
    // Skip and drop are worked out independently and can cross: for "a/b/c", skip 2 and drop 1
    // give start 4 and end 3, so nothing is left.
    return end < start ? part(0, 0) : part(start, end);
}

ZubDescStr CZUBFileName::GetName(bool with_extension) const
{
    // With no separator the cached position is -1 and the name starts at 0. In "src/a.tar.gz" the
    // name starts at 4 and the last dot is at 9, so the name without extension is "a.tar".
    const auto start = static_cast<std::uint64_t>(last_separator() + 1);
    const std::int64_t dot = last_dot();
    const std::uint64_t end =
        !with_extension && dot >= 0 ? static_cast<std::uint64_t>(dot) : get_length();
    return text_part(start, end);
}

ZubDescStr CZUBFileName::GetExtension(bool with_dot) const
{
    const std::int64_t dot = last_dot();
    // A leading dot counts as the extension's dot here: ".profile" has the extension "profile" and
    // an empty name without it.
    if (dot < 0)
        return text_part(0, 0);
    return text_part(static_cast<std::uint64_t>(dot) + (with_dot ? 0 : 1), get_length());
}

ZubDescStr CZUBFileName::GetFullExtension(bool with_dot) const
{
    // A dot in the name also proves that the name has a first character, which is read and stepped
    // over below.
    if (last_dot() < 0)
        return text_part(0, 0);
    const auto name_start = static_cast<std::uint64_t>(last_separator() + 1);
    std::uint64_t width = 1;
    char_at(*this, name_start, width);
    std::uint64_t dot = 0;
    // Takes the first dot after the first character, so "a.tar.gz" gives "tar.gz" where
    // GetExtension gives "gz", and ".profile" gives nothing.
    if (!find_char('.', dot, name_start + width))
        return text_part(0, 0);
    return text_part(dot + (with_dot ? 0 : 1), get_length());
}

CZUBFileName CZUBFileName::GetFolder(bool with_separator) const
{
    const std::int64_t separator = last_separator();
    if (separator < 0)
        return part(0, 0);
    // For "/a" the folder is "/" with the separator but empty without it.
    return part(0, static_cast<std::uint64_t>(separator) + (with_separator ? 1 : 0));
}

CZUBFileName CZUBFileName::WithoutTrailingSeparator(std::int64_t root_length) const
{
    const std::uint64_t root =
        root_length < 0 ? GetRootLength(true) : static_cast<std::uint64_t>(root_length);
    const std::uint64_t length = get_length();
    const std::int64_t separator = last_separator();
    // One separator at most is removed, and never one inside the root: "/a/" gives "/a" and "a//"
    // gives "a/", but "/" stays because its length less 1 is below the root length 1. Pass the
    // root length for drive paths; by default "C:\" becomes "C:".
    if (length == 0 || separator != static_cast<std::int64_t>(length - 1) || length - 1 < root)
        return *this;
    return part(0, length - 1);
}

CZUBFileName CZUBFileName::WithoutFirstComponent() const
{
    std::uint64_t found = 0;
    std::uint64_t after = 0;
    // A leading separator closes an empty first component, so "/a/b" gives "a/b". A text with a
    // single component gives an empty one.
    if (is_empty() || !find_first_of(kSeparators, kSeparatorCount, found, 0, ZUB_STR_END, &after))
        return part(0, 0);
    return part(after, get_length());
}

CZUBFileName CZUBFileName::WithoutLeadingSeparator() const
{
    if (is_empty())
        return *this;
    std::uint64_t width = 1;
    // Only one separator goes: "//a" gives "/a".
    if (!is_any_separator(char_at(*this, 0, width)))
        return *this;
    return part(width, get_length());
}

// ---- Joining and resolving --------------------------------------------------------------

bool CZUBFileName::Append(const ZubDescStr& component, std::uint32_t separator)
{
    if (component.is_empty())
        return true;
    const std::uint64_t old_length = get_length();
    const EEncoding old_encoding = get_encoding();
    // An empty path takes over the encoding of the component; otherwise the component has to fit
    // into the path's own encoding.
    const EEncoding encoding = old_length == 0 ? component.get_encoding() : old_encoding;
    // Read before the cache is dropped and the text grows, since both the cache and the length
    // must still describe the old text.
    const bool ends_with_separator =
        old_length != 0 && last_separator() == static_cast<std::int64_t>(old_length - 1);
    reset_positions();
    // Reserves for the component and one separator up front.
    bool done = ZubDescStr::reserve_more(component.get_length() + 1, encoding);
    try
    {
        // No separator is added to an empty path, or "a" would turn into the rooted "/a", nor
        // after one that is already there: "x/" and "a" give "x/a".
        if (done && old_length != 0 && !ends_with_separator)
            done = append_char(*this, separator ? separator : kPathSeparator);
        if (done)
            done = ZubDescStr::operator+=(component);
    }
    catch (const ZubError&)
    {
        done = false;
    }
    if (!done)
    {
        // Back to the old text: its bytes lie unchanged before what was appended.
        ZubDescStr::assign_left(*this, old_length);
        // The encoding is restored as well, because an empty path may already have been switched
        // to the component's encoding.
        ZubDescStr::set_encoding(old_encoding);
    }
    // Dropped again on success and failure alike, so that the next part getter searches the final
    // text.
    reset_positions();
    return done;
}

bool CZUBFileName::ResolveRelative(const ZubDescStr& relative, std::int64_t root_length,
                                   std::uint32_t separator, bool allow_above_root)
{
    const std::uint64_t length = get_length();
    // Capped at the text's length, so a root length that is too large makes the whole text the
    // root instead of cutting beyond its end.
    const std::uint64_t root_units = std::min<std::uint64_t>(
        root_length < 0 ? GetRootLength(true) : static_cast<std::uint64_t>(root_length), length);

    CZUBList<ZubDescStr> components;
    // Adds the components of `text` to the list, resolving "." and ".." as they come.
    auto walk = [&](const ZubDescStr& text)
    {
        CZUBList<ZubDescStr> parts;
        text.split_on_chars(parts, kSeparators, kSeparatorCount);
        for (auto it = parts.Begin(); it != parts.End(); ++it)
        {
            // Empty pieces come from leading, trailing or doubled separators. Skipping them also
            // means that a relative text with a leading separator is still added below the current
            // path instead of replacing it.
            if (it->is_empty() || is_dots(*it, 1))
                continue;
            if (is_dots(*it, 2))
            {
                // A ".." removes a real component; above the root it is kept (when allowed)
                // together with every ".." kept before it.
                if (!components.is_empty() && !is_dots(*components.Last(), 2))
                {
                    // "/a/b" with "../c" first collects a and b, then ".." removes b and c is
                    // added, which gives "/a/c".
                    components.remove_node(components.Last().node());
                    continue;
                }
                // Only local lists have changed so far, so refusing here leaves the path as it
                // was. When allowed, "a" with "../../b" gives "../b".
                if (!allow_above_root)
                    return false;
            }
            components.AddTail(*it);
        }
        return true;
    };
    ZubDescStr rest;
    // The root is kept out of the walk, so a ".." can never remove a drive, a server or a share
    // from it.
    rest.assign_from(*this, root_units);
    if (!walk(rest) || !walk(relative))
        return false;

    ZubDescStr root;
    root.assign_left(*this, root_units);
    // Everything was cancelled out: the root stands alone and keeps its separator, so "/a" with
    // ".." gives "/".
    if (components.is_empty())
    {
        *this = root;
        return true;
    }
    // The root leads without its trailing separator; joined, the separator comes back
    // ("/" with a and b gives "/a/b").
    if (!root.is_empty())
    {
        const std::uint64_t last = root.get_length() - 1;
        std::uint64_t width = 1;
        if (is_any_separator(char_at(root, last, width)))
            root.assign_left(root, last);
        // Added after both walks, at the head. For "/" the shortened root is an empty string, and
        // this empty first item is what makes the join write the leading separator.
        components.AddHead(root);
    }

    try
    {
        ZubDescStr joint;
        if (!encode_char(separator ? separator : kPathSeparator, ZubEnc::utf8, joint))
            return false;
        // An empty path has no text whose encoding must be kept, so the relative text decides.
        const EEncoding encoding = !is_empty() ? get_encoding() : relative.get_encoding();
        // Built completely before the assignment, so a join that throws leaves the path unchanged.
        const ZubDescStr result = ZubDescStr::join(components, joint, encoding);
        *this = result;
    }
    catch (const ZubError&)
    {
        return false;
    }
    return true;
}

// ---- Common parts and comparison ------------------------------------------------------

std::uint64_t CZUBFileName::CommonPart(const ZubDescStr& other, int mode,
                                       std::uint64_t* other_length) const
{
    using namespace zub_str_walk;
    if (other_length)
        *other_length = 0;
    if (is_empty() || other.is_empty())
        return 0;
    const Text s = text_of(*this);
    const Text t = text_of(other);
    // Code points of the two texts are compared directly below, which needs a decoder for both and
    // code points with the same meaning on both sides.
    if (!ZubMbcsTool::are_code_points_compatible(get_encoding(), other.get_encoding()) ||
        !is_decodable(s.table) || !is_decodable(t.table))
        throw ZubError(1003, "in CZUBFileName::CommonPart, cannot compute common part of "
                             "strings with incompatible encoding");
    mode = normalise_mode(mode);

    // Byte positions: the walk, and the last "/" both texts had at the same step.
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    std::uint32_t common_s = 0;
    std::uint32_t common_t = 0;
    auto result = [&](std::uint32_t in_s, std::uint32_t in_t)
    {
        // The walk counts bytes but callers use code units, so each side is divided by its own
        // unit size: byte 8 of a text with two-byte units is unit 4.
        if (other_length)
            *other_length = in_t / static_cast<std::uint32_t>(t.table->code_unit_size);
        return static_cast<std::uint64_t>(in_s /
                                          static_cast<std::uint32_t>(s.table->code_unit_size));
    };
    while (i < s.length && j < t.length)
    {
        std::uint32_t i_next = 0;
        std::uint32_t j_next = 0;
        std::uint32_t a = decode(s, i, s.length, i_next);
        std::uint32_t b = decode(t, j, t.length, j_next);
        // Remembers the position before the separator, so a mismatch later in a component falls
        // back to the end of the last component both share. Only "/" ends a component here.
        if (a == '/' && b == '/')
        {
            common_s = i;
            common_t = j;
        }
        // Folding is needed only for characters that differ, and mode 0 compares them exactly.
        if (a != b && mode != 0)
        {
            a = fold(s.table, mode, a);
            b = fold(t.table, mode, b);
        }
        // For "/a/bc" and "/a/bd" the walk fails at 4, but the last shared "/" was at 2, so the
        // common part is "/a".
        if (a != b)
            return result(common_s, common_t);
        i = i_next;
        j = j_next;
    }
    // Both texts ended together, so all of each is common, even where folding hid a difference in
    // spelling.
    if (i >= s.length && j >= t.length)
        return result(s.length, t.length);
    // One text ended: a whole-component prefix when the other goes on with "/".
    std::uint32_t next = 0;
    // "a" against "a/b" gives 1 because "/" follows the shorter text. "a" against "ab" gives 0:
    // the component goes on, so the match is not a whole one.
    if (i >= s.length ? decode(t, j, t.length, next) == '/' : decode(s, i, s.length, next) == '/')
        return result(i, j);
    return result(common_s, common_t);
}

CZUBFileName CZUBFileName::CommonFolder(const CZUBList<CZUBFileName>& paths, bool use_folders,
                                        int mode)
{
    if (paths.is_empty())
        return CZUBFileName();
    auto it = paths.Begin();
    CZUBFileName common = use_folders ? it->GetFolder(false) : *it;
    // The common part can only shrink, so the loop stops once it is empty.
    for (++it; it != paths.End() && !common.is_empty(); ++it)
    {
        const CZUBFileName path = use_folders ? it->GetFolder(false) : *it;
        // Cuts the first path's own text, so the result keeps its spelling when the mode ignores
        // differences. "a/b/c", "a/b/d" and "a/x" shrink it from "a/b/c" to "a/b" and then to "a".
        common = common.part(0, common.CommonPart(path, mode));
    }
    return common;
}

int CZUBFileName::Compare(const ZubDescStr& other, int mode, bool partial,
                          std::uint64_t* matched) const
{
    std::uint64_t common_other = 0;
    const std::uint64_t common = CommonPart(other, mode, &common_other);
    std::uint64_t total = common;
    // Equal when both texts are used up, or, for a partial comparison, when other is a
    // whole-component prefix: "a/b" against "a" gives 0 with 1 matched.
    if (common_other == other.get_length() && (partial || common == get_length()))
    {
        if (matched)
            *matched = total;
        return 0;
    }
    ZubDescStr rest_s;
    rest_s.assign_from(*this, common);
    ZubDescStr rest_t;
    rest_t.assign_from(other, common_other);
    // CommonPart stops before the separator, so both rests can start with "/". It is stepped over
    // and counted as matched: "a/b" and "a/c" share 1 unit, the total becomes 2, and "b" is
    // compared with "c".
    if (!rest_s.is_empty() && !rest_t.is_empty() && rest_s.get_char_at(0) == '/' &&
        rest_t.get_char_at(0) == '/')
    {
        rest_s.assign_from(rest_s, 1);
        rest_t.assign_from(rest_t, 1);
        ++total;
    }
    std::uint64_t compared = 0;
    const int result = rest_s.compare(rest_t, mode, partial, &compared);
    // Adds what the rests still share inside the first differing component to the units already
    // matched by whole components.
    if (matched)
        *matched = total + compared;
    return result;
}
