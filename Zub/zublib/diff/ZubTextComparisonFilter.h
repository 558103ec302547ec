// ZubTextComparisonFilter: the text filter that applies the six line-matching switches
// (white space at the start, in the middle and at the end of lines, blank lines, case,
// line ends) to a whole text, as amendments of a string or packet by packet.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/diff/ZubLCSTextInput.h"
#include "Zub/zublib/diff/ZubTextFilter.h"

#include <cstdint>

// Whole string (`filter`): reads the string line by line as the line cursor of the line
// comparison does (spaces are 32 and TAB, line ends CR and LF, runs of spaces decided by
// ZubLCSTextInput::decide_whitespace_run) and amends it so that it reads as the text the
// comparison sees: characters that take no part are removed (code 1), letters read
// lower-cased (code 2) without `match_case`, a run that counts as one space reads as one
// space (code 6, registered here) and, without `match_line_endings`, every line end reads
// as one LF (code 7, registered here; the LF of a CR LF is removed).
//
// Packets (`filter_packet`, bound to `get_next_packet`): characters are classified through
// the character table: general category Zs (space, TAB, no-break space) is white space,
// Zl and Zp (LF and CR among them) are line ends. Each produced piece is reported with the
// input range [start, end) it stands for; a run of white space is decided only when the
// character after it (or the end of the input) is known, and held back until then.
//
// Units: positions are unsigned 64-bit code units of the input's encoding, counted from the
// position given to `reset_filtering_state` (0 for a new filter).
// Ownership and threads as ZubTextFilter.
class ZubTextComparisonFilter : public ZubTextFilter
{
public:
    using SOptions = ZubLCSTextInput::SOptions;

    // Amendment codes registered by `filter`.
    static constexpr std::uint32_t k_amend_space = 6; // reads as a space (32)
    static constexpr std::uint32_t k_amend_lf = 7;    // reads as LF (10)

    // Line start, no pending input, position 0, no end of file, default switches.
    ZubTextComparisonFilter() = default;
    explicit ZubTextComparisonFilter(const SOptions& options) : m_options(options) {}

    const SOptions& get_options() const { return m_options; }
    // Takes effect for what is filtered next; pending input is decided with the new switches.
    void set_options(const SOptions& options) { m_options = options; }

    // `reset_filtering_state` (position); the state is not read.
    void apply_restart_state(std::uint64_t position, const SRestartState& state) override;
    // True when every switch leaves the text as it is: all whitespace switches on, blank
    // lines not as empty lines, case and line ends compared.
    bool is_identity() const override;
    // Forgets pending input and the pending run, sets the position, line start, end of file
    // cleared.
    void reset_filtering_state(std::uint64_t position) override;
    // Appends `input` to the input not yet consumed (leaving `input` empty) and runs
    // `filter_packet` on it; `identical` and `identical_again` (optional) are set false.
    int get_next_packet(ZubDescStr& output, ZubDescStr& input, std::uint64_t* start,
                        std::uint64_t* end, bool* piece_produced, bool* identical,
                        bool* identical_again) override;
    // Amends the whole of `text` (see above) and returns 0; `state` is left untouched.
    // Existing amendment values of the string are overwritten.
    int filter(ZubAmendedStr& text, ZubSmartPtr<SAmendingState>& state) override;
    void set_end_of_file() override;

    // Produces the next piece of the filtered text from the front of `input`, removing
    // what it consumed (the rest stays in `input` for the next call). `start` and `end`
    // (optional) receive the input range of the piece; `piece_produced` (optional) whether
    // a piece was produced. Returns 0 with a piece (possibly empty: a run of white space
    // dropped, reported over the run), 1039 when more input (or the end of file) is needed,
    // 1 when nothing is left after the end of file.
    int filter_packet(ZubDescStr& output, ZubDescStr& input, std::uint64_t* start,
                      std::uint64_t* end, bool* piece_produced);

private:
    // Values of `m_line_state`.
    enum ELineState : std::uint32_t
    {
        line_start = 0,
        line_inside = 1,
        // A CR ended the previous input: its line end is produced when the next character
        // (an LF joining it, or anything else) or the end of file is known.
        line_after_cr = 2
    };

    // Outputs `piece` for input [from, to), advancing the position to `to`.
    int produce(ZubDescStr& output, const ZubDescStr& piece, std::uint64_t from, std::uint64_t to,
                std::uint64_t* start, std::uint64_t* end, bool* piece_produced);
    // Outputs the decided run `run` of white space over [from, to).
    int produce_run(ZubLCSTextInput::EWhitespaceRun decision, ZubDescStr& output,
                    const ZubDescStr& run, std::uint64_t from, std::uint64_t to,
                    std::uint64_t* start, std::uint64_t* end, bool* piece_produced);
    // The pending pieces joined, and forgotten.
    ZubDescStr take_pending_run();
    // A one-character string in the filtered text's encoding.
    ZubDescStr single_char(std::uint32_t code_point) const;

    std::uint32_t m_line_state = line_start;
    // White space held back until it is decided, in input order.
    CZUBList<ZubDescStr> m_pending;
    // Input position of the next character to filter.
    std::uint64_t m_position = 0;
    // Input position where the pending run of white space began; -1 when none.
    std::int64_t m_pending_run_start = -1;
    bool m_end_of_file = false;
    SOptions m_options;
    // Input handed to `get_next_packet` and not consumed yet.
    ZubDescStr m_unconsumed;
    // The encoding of the last input seen (of produced line ends and spaces).
    EEncoding m_encoding = ZubEnc::utf8;
};
