/*
 * Compares two MIME types, either of which may have a wildcard subtype.
 */
#include "Zub/zublib/text/ZubMimeMatches.h"

namespace ZubMime
{

namespace
{

bool is_star(const ZubDescStr& text, std::uint64_t slash)
{
    return text.get_length() == slash + 2 && text.get_char_at(slash + 1) == '*';
}

} // namespace

bool matches(const ZubDescStr& pattern, const ZubDescStr& mime)
{
    if (pattern == mime)
        return true;
    std::uint64_t pattern_slash = 0;
    std::uint64_t mime_slash = 0;
    if (!pattern.find_char('/', pattern_slash) || !mime.find_char('/', mime_slash))
        return false;
    // Unequal texts without a star cannot match, even with equal major types.
    if (!is_star(pattern, pattern_slash) && !is_star(mime, mime_slash))
        return false;
    ZubDescStr pattern_major;
    ZubDescStr mime_major;
    pattern_major.assign_left(pattern, pattern_slash);
    mime_major.assign_left(mime, mime_slash);
    return pattern_major == mime_major;
}

} // namespace ZubMime
