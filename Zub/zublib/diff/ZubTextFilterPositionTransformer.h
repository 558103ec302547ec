// ZubTextFilter::PositionTransformer: maps positions between a text and its filtered form,
// in either direction, while the text is fed through the filter chunk by chunk.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/diff/ZubTextFilter.h"

#include <cstdint>

// Units: positions are unsigned 64-bit code units (of the unfiltered text's encoding on the
// unfiltered side, of the packets' on the filtered side); all bits set marks a position
// still to be found.
//
// Use: `setup` (direction), `add_match` for each known position, `set_filter`, `begin`,
// then `feed` consecutive chunks of the unfiltered text while it answers 1039; the records
// then hold both positions. Records are resolved in one pass, in order of their known
// position (at equal positions those with `is_end` first, then by record address). Inside a packet
// positions correspond character for character from the packet's start; both walks stay inside the
// packet's two ranges, so a packet whose ranges differ in length maps inside it.
//
// Ownership: the transformer owns its records (their addresses stay valid until `setup`,
// `clear` or destruction) and borrows the filter, which nobody else may drive meanwhile.
// The unfiltered text after the last packet's end is kept (shared) until a packet covers it.
// Threads: one thread.
class ZubTextFilter::PositionTransformer
{
public:
    struct SMatch
    {
        // Position in the unfiltered text.
        std::uint64_t original = ~std::uint64_t(0);
        // Position in the filtered text.
        std::uint64_t filtered = ~std::uint64_t(0);
        // A known position exactly at a packet's end belongs to that packet (maps to its end
        // on the other side); when false it belongs to the next packet (maps to its start).
        bool is_end = false;

        // Order by `original` (respectively `filtered`), then records with `is_end` first,
        // then by address: -1, 0 or 1; the context is ignored.
        static int order_by_original(const SMatch* a, const SMatch* b, void* context);
        static int order_by_filtered(const SMatch* a, const SMatch* b, void* context);
    };

    // The tree's comparator: one of the two orders.
    struct Order
    {
        int (*compare)(const SMatch*, const SMatch*, void*) = &SMatch::order_by_filtered;
        int operator()(const SMatch* a, const SMatch* b) const { return compare(a, b, nullptr); }
    };
    using Tree = ZubRBTree<SMatch*, Order>;
    using Node = Tree::Node;

    static constexpr std::uint64_t k_unknown = ~std::uint64_t(0);

    // No records, ordered by filtered positions, no filter.
    PositionTransformer() = default;
    PositionTransformer(const PositionTransformer&) = delete;
    PositionTransformer& operator=(const PositionTransformer&) = delete;

    // Frees every record and stores the direction: `from_filtered` true when the positions
    // given are filtered ones (the transformer finds `original`).
    void setup(bool from_filtered);
    // A record with `position` in the known field and all bits set in the other. Throws
    // ZubError 1024 when it cannot be stored.
    Node* add_match(std::uint64_t position, bool is_end);
    void set_filter(ZubTextFilter* filter) { m_filter = filter; }
    // Restarts the filter at `unfiltered_start`; the lengths take the two starts;
    // `at_text_end`: no text follows the chunks that will be fed.
    void begin(std::uint64_t unfiltered_start, std::uint64_t filtered_start, bool at_text_end);
    // Feeds the next chunk of the unfiltered text (units of its encoding). Returns 0 when
    // every record is resolved (at once when there is none), 1039 while more text is needed
    // (also, with `at_text_end`, for a record beyond the end of the text), or the filter's
    // failure; answers other than 0 carry the description "while transforming filtered
    // positions".
    int feed(const ZubDescStr& chunk);
    // Frees the records.
    void clear();

    bool is_from_filtered() const { return m_from_filtered; }
    const Tree& get_ordered() const { return m_ordered; }
    std::uint64_t get_unfiltered_length() const { return m_unfiltered_length; }
    std::uint64_t get_filtered_length() const { return m_filtered_length; }

private:
    // Every unresolved record whose known position lies within the text gets the other
    // text's total; 0 when all are resolved, else 1039.
    int resolve_at_text_end();

    bool m_from_filtered = true;
    bool m_at_text_end = false;
    CombStorage<SMatch> m_matches;
    Tree m_ordered;
    ZubTextFilter* m_filter = nullptr;
    std::uint64_t m_unfiltered_length = 0;
    std::uint64_t m_filtered_length = 0;
    Node* m_next_match = nullptr;
    // The unfiltered text from `m_uncovered_start` on that no packet has covered yet.
    ZubDescStr m_uncovered;
    std::uint64_t m_uncovered_start = 0;
    // Input the filter left unconsumed, handed back on the next packet request.
    ZubDescStr m_remaining;
};
