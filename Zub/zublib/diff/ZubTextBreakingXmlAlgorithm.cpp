// ZubTextBreaking::XmlAlgorithm: the state machine of the XML breaker.
#include "Zub/zublib/diff/ZubTextBreakingXmlAlgorithm.h"

#include "Zub/zublib/core/ZubError.h"

namespace ZubTextBreaking
{

namespace
{
constexpr std::uint32_t LT = '<';
constexpr std::uint32_t GT = '>';
constexpr std::uint32_t RSQB = ']';
constexpr std::uint32_t LSQB = '[';
constexpr std::uint32_t QUOTE = '\'';
constexpr std::uint32_t DQUOTE = '"';
constexpr std::uint32_t DASH = '-';

constexpr std::uint32_t TEXT_MEMBERS[] = {LT};
constexpr std::uint32_t TEXT_IN_SUBSET_MEMBERS[] = {LT, RSQB};
// Used while `m_depth` is not 0, when a "]" must stop the jump as well because it may begin a
// closer.
constexpr std::uint32_t TAG_MEMBERS[] = {GT, DQUOTE, QUOTE};
constexpr std::uint32_t DOCTYPE_MEMBERS[] = {GT, DQUOTE, QUOTE, LSQB};
constexpr std::uint32_t QUOTE_MEMBERS[] = {QUOTE};
constexpr std::uint32_t DQUOTE_MEMBERS[] = {DQUOTE};
constexpr std::uint32_t RSQB_MEMBERS[] = {RSQB};
constexpr std::uint32_t DASH_MEMBERS[] = {DASH};

constexpr char CDATA_LETTERS[] = "CDATA";
constexpr char DOCTYPE_LETTERS[] = "DOCTYPE";
} // namespace

ZubSmartPtr<Algorithm> XmlAlgorithm::clone() const
{
    return ZubSmartPtr<Algorithm>(new XmlAlgorithm(*this));
}

void XmlAlgorithm::reset(std::uint64_t position)
{
    BuiltInAlgorithm::reset(position);
    m_state = Text;
    m_saved_state = Text;
    m_depth = 0;
}

// The item ends at the cursor, so callers must have passed its last character with `forward`
// already. `m_depth` is not touched here: callers that open or close a level change it first.
int XmlAlgorithm::deliver(std::uint8_t item_type, std::uint64_t& start, std::uint64_t& end,
                          std::uint8_t& type)
{
    start = m_item_start;
    end = cursor_position();
    type = item_type;
    m_item_start = end;
    m_state = Text;
    return 0;
}

// Runs the state machine one character at a time until an item is complete or the chunk is used
// up. The first switch handles the states that can jump ahead or must look at a character before
// passing it; the second handles the states that always consume one. State, depth and item start
// live in members, so markup split between chunks resumes where it stopped.
int XmlAlgorithm::get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type)
{
    static constexpr CharSet text_set(TEXT_MEMBERS, 1);
    static constexpr CharSet text_in_subset_set(TEXT_IN_SUBSET_MEMBERS, 2);
    static constexpr CharSet tag_set(TAG_MEMBERS, 3);
    static constexpr CharSet doctype_set(DOCTYPE_MEMBERS, 4);
    static constexpr CharSet quote_set(QUOTE_MEMBERS, 1);
    static constexpr CharSet dquote_set(DQUOTE_MEMBERS, 1);
    static constexpr CharSet rsqb_set(RSQB_MEMBERS, 1);
    static constexpr CharSet dash_set(DASH_MEMBERS, 1);

    if (m_level != 0)
        return ZubError(1002, "XmlAlgorithm::get_next_item, breaking level not yet implemented");

    while (!at_chunk_end())
    {
        const std::uint32_t c = char_at_cursor();
        switch (m_state)
        {
        case Text:
            if (c == LT || (c == RSQB && m_depth != 0))
            {
                const std::uint64_t here = cursor_position();
                // Character data before the "<" or "]" has to go out first as its own item. For
                // "ab<c>" this call returns [0, 2) as text and the next returns [2, 5) as markup.
                const bool pending = here != m_item_start;
                if (pending)
                {
                    start = m_item_start;
                    end = here;
                    type = item_text;
                    m_item_start = here;
                }
                // Passed even when a text item is about to be returned: `m_item_start` already
                // marks this character, and the next call continues in `Open` or `Close1` just
                // after it.
                forward();
                m_state = c == LT ? Open : Close1;
                if (pending)
                    return 0;
            }
            else
                skip_to_any(true, m_depth != 0 ? text_in_subset_set : text_set);
            continue;
        case Tag:
        case Doctype:
            // Remembered before a quote can be entered, so the closing quote leads back to the
            // same set of stop characters: "[" matters in `Doctype` but not in `Tag`.
            m_saved_state = m_state;
            if (c == GT || (c == LSQB && m_state == Doctype))
            {
                // A DOCTYPE declaration opens a level only with its internal subset: one
                // that ends with ">" is complete, so a later "]" in character data is text.
                if (c == LSQB)
                    ++m_depth;
                forward();
                return deliver(item_markup, start, end, type);
            }
            if (c == QUOTE || c == DQUOTE)
            {
                forward();
                m_state = c == QUOTE ? SingleQuoted : DoubleQuoted;
            }
            else
                skip_to_any(true, m_state == Doctype ? doctype_set : tag_set);
            continue;
        case SingleQuoted:
        case DoubleQuoted:
        {
            // Only the quote kind that opened the value closes it, so the apostrophe in "it's"
            // inside double quotes is passed over.
            const std::uint32_t quote = m_state == SingleQuoted ? QUOTE : DQUOTE;
            if (c == quote)
            {
                forward();
                m_state = m_saved_state;
            }
            else
                skip_to_any(true, quote == QUOTE ? quote_set : dquote_set);
            continue;
        }
        case CdataBody:
            if (c == RSQB)
            {
                forward();
                m_state = CdataClose1;
            }
            else
                skip_to_any(true, rsqb_set);
            continue;
        case CommentBody:
            if (c == DASH)
            {
                forward();
                m_state = CommentDash1;
            }
            else
                skip_to_any(true, dash_set);
            continue;
        default:
            break;
        }

        // The remaining states consume the character, then move on.
        forward();
        // `c` is still the character read before `forward`, while the cursor now stands after it,
        // so `deliver` includes `c` in the item.
        switch (m_state)
        {
        case Open:
            if (c == '!')
                m_state = Bang;
            else if (c == GT)
                return deliver(item_markup, start, end, type);
            else
                m_state = Tag;
            break;
        // Decides on the character after "<!": "[" may lead to CDATA or a conditional section, "-"
        // to a comment, "D" to DOCTYPE. With "<!ELEMENT" the "E" leads to `Tag`, which runs to the
        // next unquoted ">".
        case Bang:
            if (c == LSQB)
                m_state = BangBracket;
            else if (c == DASH)
                m_state = BangDash;
            else if (c == 'D')
                m_state = Doctype1;
            else if (c == GT)
                return deliver(item_markup, start, end, type);
            else
                m_state = Tag;
            break;
        case BangBracket:
            if (c == 'C')
                m_state = Cdata1;
            else if (c == GT)
            {
                ++m_depth;
                return deliver(item_markup, start, end, type);
            }
            else
                m_state = Conditional;
            break;
        // `++m_state` and the index below rely on `Cdata1` to `Cdata5` having consecutive values.
        // `Cdata1` expects the "D" at index 1; `Cdata4` expects the last "A" at index 4 and moves
        // on to `Cdata5`.
        case Cdata1:
        case Cdata2:
        case Cdata3:
        case Cdata4:
        {
            // The letter after the first (at index state - Cdata1 + 1) of "CDATA".
            const std::uint32_t next =
                static_cast<unsigned char>(CDATA_LETTERS[m_state - Cdata1 + 1]);
            if (c == next)
                ++m_state;
            else if (c == GT)
                return deliver(item_markup, start, end, type);
            else
                m_state = Tag;
            break;
        }
        case Cdata5:
            if (c == LSQB)
                m_state = CdataBody;
            else if (c == GT)
                return deliver(item_markup, start, end, type);
            else
                m_state = Tag;
            break;
        // The two opening dashes are used up before `CommentBody`, so they do not count towards
        // the close: "<!-->" is still an open comment.
        case BangDash:
            if (c == DASH)
                m_state = CommentBody;
            else if (c == GT)
                return deliver(item_markup, start, end, type);
            else
                m_state = Tag;
            break;
        case Doctype1:
        case Doctype2:
        case Doctype3:
        case Doctype4:
        case Doctype5:
        case Doctype6:
        {
            const std::uint32_t next =
                static_cast<unsigned char>(DOCTYPE_LETTERS[m_state - Doctype1 + 1]);
            if (c == next)
                m_state = m_state == Doctype6 ? static_cast<std::uint32_t>(Doctype) : m_state + 1;
            else if (c == GT)
                return deliver(item_markup, start, end, type);
            else
                m_state = Tag;
            break;
        }
        // Consumes the rest of the section's head. In "<![INCLUDE[" the "I" led here, and the
        // second "[" delivers the whole head as markup and raises the depth by one.
        case Conditional:
            if (c == LSQB || c == GT)
            {
                ++m_depth;
                return deliver(item_markup, start, end, type);
            }
            break;
        case CdataClose1:
            // A single "]" inside the section is content, so any other character returns to the
            // body.
            m_state = c == RSQB ? CdataClose2 : CdataBody;
            break;
        case CdataClose2:
            // "]]]>" ends the section too: a further "]" keeps two pending.
            if (c == GT)
                return deliver(item_cdata, start, end, type);
            if (c != RSQB)
                m_state = CdataBody;
            break;
        case CommentDash1:
            m_state = c == DASH ? CommentDash2 : CommentBody;
            break;
        // Any character other than ">" leaves the state as it is, so "<!--a--b>" ends at its ">"
        // although a "b" follows the dashes.
        case CommentDash2:
            if (c == GT)
                return deliver(item_comment, start, end, type);
            break;
        // Entered only from `Text` with `m_depth` not 0, and the depth does not change on the way,
        // so the decrements here and in `Close2` cannot go below 0. When no closer follows, the
        // item start still stands at the "]", so "]x" becomes the beginning of a text item.
        case Close1:
            if (c == RSQB)
                m_state = Close2;
            else if (c == GT)
            {
                --m_depth;
                return deliver(item_markup, start, end, type);
            }
            else
                m_state = Text;
            break;
        case Close2:
            if (c == GT)
            {
                --m_depth;
                return deliver(item_markup, start, end, type);
            }
            m_state = Text;
            break;
        default:
            m_state = Text;
            break;
        }
    }
    // The chunk is used up but more text may follow; the pending item and its state are kept for
    // the next chunk.
    if (!m_end_added)
        return 1039;
    const std::uint64_t text_end = chunk_end_position();
    if (m_item_start == text_end)
        return 1;
    start = m_item_start;
    end = text_end;
    // Unfinished markup is delivered as text too: a text that is just "<a" gives [0, 2) with type
    // 0. Moving the item start to the end makes the next call return 1.
    type = item_text;
    m_item_start = text_end;
    return 0;
}

} // namespace ZubTextBreaking
