/*
 * Strips version-control and backup decorations from the last component of a path. A small cursor
 * class holds the path by reference and a movable end; three passes, run in a fixed order, only
 * ever pull that end to the left, and the path is shortened once, when the result is built.
 * Positions are code units of the path, whereas extensions are examined as decoded code points, so
 * an index into an extension must be converted back before it can become a cut.
 */
#include "Zub/zublib/text/ZubMimeVersionControl.h"

#include <cstdint>
#include <cwctype>

namespace ZubMime
{

namespace
{

bool is_digit(std::uint32_t c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(std::uint32_t c)
{
    // The range test comes first so that a value above the Unicode range never reaches iswalpha.
    return c < 0x110000 && std::iswalpha(static_cast<wint_t>(c)) != 0;
}

std::uint32_t lower_ascii(std::uint32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The last component [start, end) of a path, cut from its end.
class Name
{
public:
    explicit Name(const CZUBFileName& path) : m_path(path), m_end(path.get_length())
    {
        // Without a "/", m_start stays 0 and the whole path is the name.
        std::uint64_t separator = 0;
        if (path.rfind_char('/', separator))
            m_start = separator + 1;
    }

    std::uint64_t end() const { return m_end; }
    void cut(std::uint64_t end) { m_end = end; }

    // Unit position of the last "." of the name, or false.
    bool last_dot(std::uint64_t& dot) const
    {
        // A name cut down to nothing answers false here, which ends the loops that call this.
        return m_end > m_start && m_path.rfind_char('.', dot, m_end, m_start);
    }
    bool last_semicolon(std::uint64_t& position) const
    {
        return m_end > m_start && m_path.rfind_char(';', position, m_end, m_start);
    }
    bool has_equals_before(std::uint64_t end) const
    {
        std::uint64_t position = 0;
        return end > m_start && m_path.find_char('=', position, m_start, end);
    }
    // The code points of [from, m_end).
    std::u32string chars(std::uint64_t from) const
    {
        std::u32string out;
        for (std::uint64_t i = from; i < m_end;)
        {
            std::int32_t width = 0;
            const std::uint32_t c = m_path.get_char_at(i, &width);
            // A zero width would leave i in place and loop forever.
            if (width <= 0)
                break;
            out.push_back(c);
            i += static_cast<std::uint64_t>(width);
        }
        return out;
    }
    // Unit position of the k-th code point from `from`.
    std::uint64_t advance(std::uint64_t from, std::size_t k) const
    {
        // Steps by the same widths as chars(), so k may be an index into the string that
        // chars(from) returned.
        std::uint64_t i = from;
        for (; k > 0 && i < m_end; --k)
        {
            std::int32_t width = 0;
            m_path.get_char_at(i, &width);
            if (width <= 0)
                break;
            i += static_cast<std::uint64_t>(width);
        }
        return i;
    }

    CZUBFileName result() const
    {
        CZUBFileName out(m_path);
        if (m_end != m_path.get_length())
            out.assign_left(m_path, m_end);
        return out;
    }

private:
    // Held by reference: the path must outlive this object.
    const CZUBFileName& m_path;
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
};

bool equals_ignoring_case(const std::u32string& text, const char* word)
{
    // Only `text` is folded, so `word` must be lower-case ASCII.
    std::size_t i = 0;
    for (; word[i] != 0; ++i)
        if (i >= text.size() || lower_ascii(text[i]) != static_cast<std::uint8_t>(word[i]))
            return false;
    // Rejects a longer text: "mines" is not "mine".
    return i == text.size();
}

bool is_revision(const std::u32string& text)
{
    if (text.size() < 2 || lower_ascii(text[0]) != 'r')
        return false;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (!is_digit(text[i]))
            return false;
    return true;
}

} // namespace

namespace
{
// ";" followed by one or more decimal digits up to the end of `extension`, from `from`.
bool is_version_number(const std::u32string& extension, std::size_t from)
{
    // Requires from < extension.size(); the caller tests this first.
    if (extension[from] != U';' || from + 1 == extension.size())
        return false;
    for (std::size_t i = from + 1; i < extension.size(); ++i)
    {
        if (extension[i] < U'0' || extension[i] > U'9')
            return false;
    }
    return true;
}
} // namespace

CZUBFileName strip_version_control_suffixes(const CZUBFileName& path)
{
    Name name(path);

    // "a=x;v=1;2" becomes "a=x;v=1", then "a=x", where no ";" is left.
    std::uint64_t position = 0;
    while (name.last_semicolon(position) && name.has_equals_before(position))
        name.cut(position);

    std::uint64_t dot = 0;
    while (name.last_dot(dot))
    {
        const std::u32string extension = name.chars(dot + 1);
        std::size_t run = 0;
        bool letter = false;
        while (run < extension.size() && (is_letter(extension[run]) || is_digit(extension[run])))
            letter |= is_letter(extension[run++]);
        // Also true of an empty extension and of one starting with a mark: "a.c.~3~" has an empty
        // run and becomes "a.c".
        if (!letter)
        {
            name.cut(dot);
            continue;
        }
        // What follows the run is a decoration when it is a backup mark ("~1") or a
        // version number (";3"); anything else (";v=1", "=x") belongs to the name.
        if (run < extension.size() &&
            (extension[run] == U'~' || is_version_number(extension, run)))
            name.cut(name.advance(dot + 1, run));
        // An extension with a letter ends this pass, cut or not. For "a.txt~1" the dot is at 1 and
        // the run is 3 long, so the cut falls at 5.
        break;
    }

    // Runs after the numeric pass, which is not repeated: "a.c.r12.mine" becomes "a.c", but
    // "a.c.3.mine" becomes "a.c.3".
    while (name.last_dot(dot))
    {
        const std::u32string extension = name.chars(dot + 1);
        if (!equals_ignoring_case(extension, "mine") &&
            !equals_ignoring_case(extension, "working") &&
            !equals_ignoring_case(extension, "merge-left") &&
            !equals_ignoring_case(extension, "merge-right") && !is_revision(extension))
            break;
        name.cut(dot);
    }
    return name.result();
}

} // namespace ZubMime
