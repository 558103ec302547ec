// ZubRangeString: a numeric set filled from a list such as "1-3;7;10-" (closed ranges and
// single numbers; an omitted bound is the type's smallest or greatest value).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubNumericSet.h"

#include <cstdint>
#include <limits>

template <class K>
class ZubRangeString : public ZubNumericSet<K>
{
public:
    // Replaces the content by the set that `text` lists: pieces split at `separator` (not
    // empty), each trimmed of white space at both ends, "N", "A-B", "-B", "A-" or "-".
    // Returns 0; 1090 (no description) for a piece that is no number, 1093 with "in range
    // '$0', upper bound must be greater than or equal to lower bound" for a reversed range.
    // On failure the content is unchanged. Throws 1003 for an empty separator.
    int parse(const ZubDescStr& text, const ZubDescStr& separator)
    {
        ZubNumericSet<K> result;
        if (text.get_length() != 0)
        {
            CZUBList<ZubDescStr> pieces;
            text.split(pieces, separator);
            for (auto it = pieces.Begin(); it != pieces.End(); ++it)
            {
                ZubDescStr piece(*it);
                piece.trim_spaces(true, true);
                K first = std::numeric_limits<K>::min();
                K last = std::numeric_limits<K>::max();
                std::uint64_t dash = 0;
                if (!piece.find_char('-', dash))
                {
                    if (!read_number(piece, first))
                        return not_a_number();
                    last = first;
                }
                else
                {
                    ZubDescStr part;
                    if (dash != 0)
                    {
                        part.assign_left(piece, dash);
                        if (!read_number(part, first))
                            return not_a_number();
                    }
                    if (dash + 1 < piece.get_length())
                    {
                        part.assign_from(piece, dash + 1);
                        if (!read_number(part, last))
                            return not_a_number();
                    }
                }
                if (last < first)
                    return ZubError(1093,
                                    ZubDescStr("in range '$0', upper bound must be greater than "
                                               "or equal to lower bound",
                                               ZUB_STR_END, ZubEnc::utf8),
                                    piece);
                result.add(first, last);
            }
        }
        result.MoveTo(*this);
        return 0;
    }

private:
    static bool read_number(const ZubDescStr& text, K& value)
    {
        std::int64_t number = 0;
        if (!text.to_int64(10, number) || number < std::int64_t(std::numeric_limits<K>::min()) ||
            number > std::int64_t(std::numeric_limits<K>::max()))
            return false;
        value = K(number);
        return true;
    }
    static int not_a_number()
    {
        ZubError::clear_thread_description();
        return 1090;
    }
};
