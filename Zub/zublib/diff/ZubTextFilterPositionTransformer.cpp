// ZubTextFilter::PositionTransformer: one pass over the packets of the filter, resolving the
// records in order with two character walks per packet.
#include "Zub/zublib/diff/ZubTextFilterPositionTransformer.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextCharReader.h"

#include <algorithm>

namespace
{
using SMatch = ZubTextFilter::PositionTransformer::SMatch;

// By position; at equal positions the records that end a range first, since a packet that
// ends there must resolve them before a record that belongs to the next packet stops the
// walk; then by address, so that distinct records never compare equal.
int compare_positions(std::uint64_t a, std::uint64_t b, const SMatch* ra, const SMatch* rb)
{
    // Differing positions decide alone; is_end and the address only break ties. With records at 5,
    // 8 and 8 (is_end), the order is 5, then the is_end record at 8, then the other one at 8.
    if (a != b)
        return a < b ? -1 : 1;
    if (ra->is_end != rb->is_end)
        return ra->is_end ? -1 : 1;
    if (ra == rb)
        return 0;
    // std::less gives a consistent order for pointers into different allocations, which the
    // built-in < does not promise.
    return std::less<const SMatch*>()(ra, rb) ? -1 : 1;
}

// A walk over the characters of one text, counting the units it covered; it stops at the
// text's end.
class Walk
{
public:
    // An empty text gets unit size 1, so that units() has a non-zero divisor without asking an
    // empty string for its unit size.
    explicit Walk(const ZubDescStr& text)
        : m_reader(text), m_unit(text.is_empty() ? 1 : text.get_unit_size())
    {
    }
    bool at_end() const { return m_at >= m_reader.end; }
    void step()
    {
        if (!at_end())
            m_at += m_reader.step(m_at);
    }
    // m_at is a byte offset, so it is divided by the unit size: 6 bytes of 2-byte units are 3
    // units.
    std::uint64_t units() const { return m_at / m_unit; }

private:
    ZubTextCharReader m_reader;
    std::uint32_t m_unit;
    std::uint32_t m_at = 0;
};

// Shares `text` as `into`, or appends it.
bool append(ZubDescStr& into, const ZubDescStr& text)
{
    if (text.is_empty())
        return true;
    if (into.is_empty())
    {
        into = text;
        return true;
    }
    return into += text;
}

constexpr const char* k_feed_description = "while transforming filtered positions";
} // namespace

int SMatch::order_by_original(const SMatch* a, const SMatch* b, void* context)
{
    (void)context;
    return compare_positions(a->original, b->original, a, b);
}

int SMatch::order_by_filtered(const SMatch* a, const SMatch* b, void* context)
{
    (void)context;
    return compare_positions(a->filtered, b->filtered, a, b);
}

void ZubTextFilter::PositionTransformer::setup(bool from_filtered)
{
    // The tree must be empty before its comparator changes, because records sorted by one field
    // would be out of order under the other. The filter set earlier is kept.
    clear();
    m_from_filtered = from_filtered;
    Order order;
    order.compare = from_filtered ? &SMatch::order_by_filtered : &SMatch::order_by_original;
    m_ordered.setup(order);
}

ZubTextFilter::PositionTransformer::Node*
ZubTextFilter::PositionTransformer::add_match(std::uint64_t position, bool is_end)
{
    SMatch* match = m_matches.new_top();
    if (!match)
        throw ZubError(1024, "in ZubTextFilter::PositionTransformer::add_match");
    *match = SMatch();
    (m_from_filtered ? match->filtered : match->original) = position;
    // Both sort keys are written before the insert, since the comparator reads them to place the
    // node; changing either one later would break the tree's order.
    match->is_end = is_end;
    return m_ordered.insert(match);
}

void ZubTextFilter::PositionTransformer::begin(std::uint64_t unfiltered_start,
                                               std::uint64_t filtered_start, bool at_text_end)
{
    // A missing filter is accepted here; feed answers 1003 for it once there are records to
    // resolve.
    if (m_filter)
        m_filter->reset_filtering_state(unfiltered_start);
    m_unfiltered_length = unfiltered_start;
    m_filtered_length = filtered_start;
    m_at_text_end = at_text_end;
    // The pass starts from the smallest record known now, so records have to be added before this
    // call: one sorting ahead of the current node would never be visited.
    m_next_match = m_ordered.Begin().node();
    m_uncovered = ZubDescStr();
    m_uncovered_start = unfiltered_start;
    m_remaining = ZubDescStr();
}

void ZubTextFilter::PositionTransformer::clear()
{
    // The tree goes first because its nodes point into the storage freed on the next line.
    m_ordered.empty();
    m_matches.empty();
    m_next_match = nullptr;
    m_uncovered = ZubDescStr();
    m_remaining = ZubDescStr();
}

int ZubTextFilter::PositionTransformer::resolve_at_text_end()
{
    // The filter has run dry when this is called, so the two running lengths are the totals of
    // both texts.
    const std::uint64_t known_total = m_from_filtered ? m_filtered_length : m_unfiltered_length;
    const std::uint64_t other_total = m_from_filtered ? m_unfiltered_length : m_filtered_length;
    for (; m_next_match; m_next_match = m_next_match->successor())
    {
        // With 10 unfiltered and 8 filtered units, a filtered position 8 maps to 10, while 9 lies
        // beyond the text and stops the pass with 1039.
        SMatch& match = *m_next_match->value;
        if ((m_from_filtered ? match.filtered : match.original) > known_total)
            return 1039;
        (m_from_filtered ? match.original : match.filtered) = other_total;
    }
    return 0;
}

// Each turn of the loop takes one packet from the filter and resolves the records that fall in it.
// The pending record, both lengths and the uncovered text live in members, so after 1039 the next
// call goes on where this one stopped.
int ZubTextFilter::PositionTransformer::feed(const ZubDescStr& chunk)
{
    // Once everything is resolved a further chunk is neither stored nor counted in the unfiltered
    // length.
    if (!m_next_match)
        return 0;
    if (!m_filter)
        return ZubError(1003, "in ZubTextFilter::PositionTransformer::feed, no filter").code();
    if (!chunk.is_empty())
    {
        // The chunk is kept twice: m_remaining is handed to the filter and used up, while
        // m_uncovered keeps the same text for the character walk until a packet covers it.
        if (!append(m_uncovered, chunk) || !append(m_remaining, chunk))
            return ZubError(1024, k_feed_description).code();
        m_unfiltered_length += chunk.get_length();
    }
    for (;;)
    {
        ZubDescStr packet;
        ZubDescStr input = m_remaining;
        std::uint64_t unfiltered_start = k_unknown;
        std::uint64_t unfiltered_end = k_unknown;
        int code = m_filter->get_next_packet(packet, input, &unfiltered_start, &unfiltered_end,
                                             nullptr, nullptr, nullptr);
        m_remaining = input;
        // An answer of 1 is final only when no text follows the chunks fed; otherwise it becomes
        // 1039, so that the caller brings more.
        if (code == 1)
        {
            code = m_at_text_end ? resolve_at_text_end() : 1039;
            if (code == 0)
                return 0;
        }
        if (code != 0)
            return ZubError(code, k_feed_description).code();

        // The packet's two ranges; a filter that reports no range stands where the last
        // packet ended.
        if (unfiltered_start == k_unknown)
            unfiltered_start = m_uncovered_start;
        // A missing or inverted end makes an empty range at the start, so no later length can wrap
        // below zero.
        if (unfiltered_end == k_unknown || unfiltered_end < unfiltered_start)
            unfiltered_end = unfiltered_start;
        // The filtered range needs no report from the filter: packets follow one another, so each
        // starts where the previous one ended.
        const std::uint64_t filtered_start = m_filtered_length;
        const std::uint64_t filtered_end =
            filtered_start + (packet.is_empty() ? 0 : packet.get_length());
        // The unfiltered text of the packet, as far as it was fed.
        const std::uint64_t uncovered_length =
            m_uncovered.is_empty() ? 0 : m_uncovered.get_length();
        // Turns an absolute position into an offset in m_uncovered, clamped at both ends. With
        // m_uncovered_start 100 and 20 units held, 90 gives 0, 105 gives 5 and 130 gives 20.
        auto local = [&](std::uint64_t position)
        {
            return position <= m_uncovered_start
                       ? 0
                       : std::min(position - m_uncovered_start, uncovered_length);
        };
        ZubDescStr source;
        if (local(unfiltered_end) > local(unfiltered_start))
            source.assign_range(m_uncovered, local(unfiltered_start), local(unfiltered_end));

        // From here on "known" is the side whose positions were given and "other" the side to
        // find, so one loop serves both directions.
        const ZubDescStr& known_text = m_from_filtered ? packet : source;
        const ZubDescStr& other_text = m_from_filtered ? source : packet;
        const std::uint64_t known_start = m_from_filtered ? filtered_start : unfiltered_start;
        const std::uint64_t known_end = m_from_filtered ? filtered_end : unfiltered_end;
        const std::uint64_t other_start = m_from_filtered ? unfiltered_start : filtered_start;
        const std::uint64_t other_end = m_from_filtered ? unfiltered_end : filtered_end;
        Walk known(known_text);
        Walk other(other_text);
        for (; m_next_match; m_next_match = m_next_match->successor())
        {
            SMatch& match = *m_next_match->value;
            const std::uint64_t position = m_from_filtered ? match.filtered : match.original;
            // For a packet covering 4 to 8 on the known side, position 8 is resolved here with
            // is_end and otherwise waits for the next packet.
            if (!(position < known_end || (position == known_end && match.is_end)))
                break;
            // Records come in ascending order, so the walks continue from the previous record and
            // never go back. A position inside a multi-unit character moves on to that character's
            // end.
            while (known_start + known.units() < position && !known.at_end())
            {
                known.step();
                other.step();
            }
            // If 2 known characters stand for 5 others starting at 10, an is_end record at the
            // known end maps to 15, not 12. In the opposite case the other walk stops at its own
            // end, and later known positions all map there.
            const std::uint64_t result = known.at_end() && match.is_end
                                             ? other_end
                                             : std::min(other_start + other.units(), other_end);
            (m_from_filtered ? match.original : match.filtered) = result;
        }
        m_filtered_length = filtered_end;
        // Text up to the packet's end is dropped and the start moves by the same amount, so
        // m_uncovered_start stays the position of the first unit held.
        if (local(unfiltered_end) > 0)
        {
            const std::uint64_t covered = local(unfiltered_end);
            m_uncovered.assign_from(m_uncovered, covered);
            m_uncovered_start += covered;
        }
        // The pass ends with the last record and does not drain the filter, so the filtered length
        // then stops at this packet's end.
        if (!m_next_match)
            return 0;
    }
}
