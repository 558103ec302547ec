// ZubTextFilter: the base of the restartable filters that rewrite a text before it is
// compared or shown, with the default answers of the operations a filter may leave out.
#pragma once

#include "Zub/zublib/core/StreamRestartableAlgorithm.h"
#include "Zub/zublib/core/ZubAmendedStr.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <cstdint>

// A filter works in one of three ways:
// - on a whole string (`filter`), recording amendments so that positions in the filtered
//   text map back to the unfiltered one;
// - on a stream (`get_next_packet`), one packet of input at a time;
// - for an editor-friendly filter (`is_editor_friend`), as replace operations applied in
//   order to an editor (`get_next_edition_operation`).
//
// Units: positions are unsigned 64-bit counts of code units of the input's encoding,
// counted from the position given to `reset_filtering_state`.
// Ownership: the creator owns the filter (no reference count). Input strings handed to the
// packet and edition operations are taken over: the filter leaves them empty.
// Threads: one thread uses a filter at a time; it keeps all its state in itself.
// Failures: ZubError codes, returned; the operations a filter does not support answer
// 1091 "The functionality is not supported".
class ZubTextFilter : public Zub::StreamRestartableAlgorithm
{
public:
    // The state a whole-string filter keeps between calls of `filter`: each amending filter
    // derives its own. Reference counted (atomic), held by ZubSmartPtr; deleted by the
    // release that brings the count to 0.
    struct SAmendingState
    {
        SAmendingState() = default;
        SAmendingState(const SAmendingState&) = delete;
        SAmendingState& operator=(const SAmendingState&) = delete;
        virtual ~SAmendingState() = default;

        // The argument is ignored; returns the new count.
        int add_ref(int n = 0)
        {
            (void)n;
            return m_ref_count.fetch_add(1, std::memory_order_relaxed) + 1;
        }
        bool release(int n = 0)
        {
            (void)n;
            if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
                return false;
            delete this;
            return true;
        }

    private:
        std::atomic<std::int32_t> m_ref_count{0};
    };

    // The working record of `filter_whole_text` (ZubTextFilterWholeText.h).
    class PieceCollector;
    // Maps positions between a text and its filtered form (ZubTextFilterPositionTransformer.h).
    class PositionTransformer;

    ~ZubTextFilter() override = default;

    // Runs `filter` over the whole of `text` through the packet protocol and returns the
    // filtered text. An identity filter gives `text` itself (its buffer shared) and runs no
    // packet. Otherwise: `reset_filtering_state` (0), packets from the text until the filter
    // answers something other than 0, `set_end_of_file`, packets from an empty input the
    // same way (what the filter held back), then the pieces joined with nothing between
    // them, in the encoding of the first non-empty piece (the text's encoding when there is
    // none). `collect_mode` 1 keeps the pieces as strings and merges every `group_size`
    // pieces into one (-1: 1000); 2 appends every piece to one string reserved for
    // `group_size` characters (-1: the text's length). A filter answer of 1000 or more
    // (other than 1039) is thrown as ZubError with the filter's description; 1, 1039 and
    // the warnings end the feeding normally.
    static ZubDescStr filter_whole_text(ZubTextFilter& filter, const ZubDescStr& text,
                                        int collect_mode = 1, std::int64_t group_size = -1);

    // is_restart_friendly, fill_restart_state and are_states_equal keep the defaults of
    // Zub::StreamRestartableAlgorithm; apply_restart_state stays abstract.

    // Whether the filter may change the order of the text. Base: false.
    virtual bool is_reordering() const { return false; }
    // Whether the filter leaves every text unchanged. Base: false.
    virtual bool is_identity() const { return false; }
    // Restarts filtering as if the input began at `position`: every pending input and
    // result is dropped.
    virtual void reset_filtering_state(std::uint64_t position) = 0;
    // Streaming: takes over `input` (left empty) and produces the next piece of the
    // filtered text in `output`. `start` and `end` (optional) receive the input range the
    // piece stands for; `piece_produced`, `identical` and `identical_again` (optional) are
    // flags whose meaning each filter states. Returns 0 with a piece, 1 when nothing
    // remains after `set_end_of_file`, 1039 when more input (or the end) is needed, or a
    // failure of 1000 or more.
    virtual int get_next_packet(ZubDescStr& output, ZubDescStr& input, std::uint64_t* start,
                                std::uint64_t* end, bool* piece_produced, bool* identical,
                                bool* identical_again) = 0;
    // Whole string: amends `text` in place so that it reads filtered; `state` carries what
    // the filter keeps between calls. Base: 1091, nothing changed.
    virtual int filter(ZubAmendedStr& text, ZubSmartPtr<SAmendingState>& state);
    // No more input will come.
    virtual void set_end_of_file() = 0;
    // Whether the filter can run as replace operations on an editor. Base: false.
    virtual bool is_editor_friend() const { return false; }
    // Editing: the next replace operation: replace input range [start, end) by
    // `replacement`. `input` is taken over (left empty) as in `get_next_packet`; the whole
    // text is given on the first call. `difference` receives the sum of (range length -
    // replacement length) of the operations returned before this one, so that the range
    // lies at [start - difference, end - difference) in the text edited so far. Returns 0
    // with an operation, 1 when none remains, 1039 when `set_end_of_file` must be called
    // first, or a failure of 1000 or more (the caller then undoes the operations applied).
    // Base: 1091, outputs untouched.
    virtual int get_next_edition_operation(std::uint64_t& start, std::uint64_t& end,
                                           ZubDescStr& replacement, ZubDescStr& input,
                                           std::int64_t& difference);
};
