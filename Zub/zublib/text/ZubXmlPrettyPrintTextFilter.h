// ZubXmlPrettyPrintTextFilter: the text filter that re-lays out XML before it is compared:
// pretty printing (every tag on its own line, indented with tabs) or compacting
// (insignificant white space removed).
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/diff/ZubTextFilter.h"
#include "Zub/zublib/text/ZubXmlPrettyPrintStack.h"

#include <cstdint>

// The filter changes only white space around markup and text: every other character of the
// input survives in order, so each output piece maps back to an input range. Separators are
// always "\r\n" (in the input's encoding) followed by tabs, whatever the input's line ends.
// Elements named in the tag list (names taken exactly as split at ",", matched
// case-sensitively) keep their content and closing tag byte for byte; in pretty printing so
// do the elements whose first character data has content with white space around it
// (detected names apply to every element of that name). Elements inside an untouched
// element are untouched too.
//
// Protocol: the input is given in pieces to `get_next_packet` or
// `get_next_edition_operation` (each piece is taken over and left empty); until
// `set_end_of_file` both answer 1039 and keep what they got. The first call after it joins
// the pieces (encoding of the first non-empty piece), breaks the text with the XML breaker
// and lays it out in two linear passes; the result is then handed out.
//
// Packets: with n lines, 2n + 1 packets, then 1 (an empty input gives none):
//   2k      the separator before line k; input range from the end of line k - 1 (0 for
//           k = 0) to the start of line k; `identical` when that input text equals it;
//   2k + 1  line k, its input range, `identical` true; the text (the input range's text) is
//           produced only when the caller does not ask for both positions and `identical`;
//   2n      an empty text for the rest of the input after the last line, `identical` when
//           that rest is empty.
// `piece_produced` is ignored; `identical_again` is written false. Positions are offset by
// the position given to `reset_filtering_state`.
//
// Edition operations: the separator packets that are not identical, in order.
//
// Units: code units of the input's encoding. Ownership: the untouched output string is
// borrowed and must outlive the filter's formatting. Threads: one thread at a time.
// Failures: errors of the XML breaker and of joining the pieces (a conversion), 1024 when
// memory runs out; a failed formatting keeps the input, so asking again gives the same error.
class ZubXmlPrettyPrintTextFilter : public ZubTextFilter
{
public:
    // See `set_options`; ends with `reset_filtering_state` (0).
    ZubXmlPrettyPrintTextFilter(bool pretty_print, bool honour_tag_list, bool do_not_indent,
                                const ZubDescStr& tag_list, ZubDescStr* untouched_output);
    ZubXmlPrettyPrintTextFilter(const ZubXmlPrettyPrintTextFilter&) = delete;
    ZubXmlPrettyPrintTextFilter& operator=(const ZubXmlPrettyPrintTextFilter&) = delete;

    // pretty_print: true pretty printing, false compacting. honour_tag_list: elements of
    // `tag_list` (and, in pretty printing, the detected ones) are left untouched.
    // do_not_indent: pretty printing breaks lines without tabs. tag_list: names separated by
    // "," (empty names are skipped). untouched_output (borrowed, may be null): receives the
    // detected names joined with ",". Ends with `reset_filtering_state` (0).
    void set_options(bool pretty_print, bool honour_tag_list, bool do_not_indent,
                     const ZubDescStr& tag_list, ZubDescStr* untouched_output);

    // `reset_filtering_state` (position); the state is not read.
    void apply_restart_state(std::uint64_t position, const SRestartState& state) override;
    // The base position becomes `position`; input, layout and counters are dropped.
    void reset_filtering_state(std::uint64_t position) override;
    // See the class comment: 0 a packet, 1 none left, 1039 before `set_end_of_file`, or a
    // failure of the formatting.
    int get_next_packet(ZubDescStr& output, ZubDescStr& input, std::uint64_t* start,
                        std::uint64_t* end, bool* piece_produced, bool* identical,
                        bool* identical_again) override;
    void set_end_of_file() override { m_end_of_file = true; }
    bool is_editor_friend() const override { return true; }
    // From the current packet on, the next separator packet that is not identical: its
    // input range, its text as the replacement and the accumulated difference (signed) of
    // the operations returned before. 0, 1 when none is left, 1039 before
    // `set_end_of_file`, or a failure of the formatting.
    int get_next_edition_operation(std::uint64_t& start, std::uint64_t& end,
                                   ZubDescStr& replacement, ZubDescStr& input,
                                   std::int64_t& difference) override;

    // The whole filtered text: each line's separator (tabs only when `indent`) followed by
    // its input text. Empty before the formatting. Throws ZubError 1024 when memory runs
    // out.
    ZubDescStr build_output(bool indent) const;

    // Number of lines of the formatted text (0 before the formatting).
    std::uint32_t get_line_count() const { return m_lines.nb_elem(); }
    const ZubXmlPrettyPrint::Line& get_line(std::uint32_t index) const { return m_lines[index]; }

private:
    using NameDictionary = CZUBDictionary<ZubDescStr, bool>;

    // Takes over a non-empty `input`.
    void take_input(ZubDescStr& input);
    // Joins and formats on the first call after the end of the input; 0 or a failure.
    int ensure_formatted();
    void format_pretty(SXmlPrettyPrintStack& stack);
    void format_compact(SXmlPrettyPrintStack& stack);
    // The tag list (in the text's encoding) into the dictionary, each name true.
    void fill_tag_dictionary();
    bool is_untouched_name(const ZubDescStr& name) const;
    // Narrows line to its text trimmed of XML white space (empty at its start when
    // nothing else remains).
    void trim_line(ZubXmlPrettyPrint::Line& line) const;
    void build_prefix();
    // The separator before `line`: a part of the prefix (shared).
    ZubDescStr separator(const ZubXmlPrettyPrint::Line& line, bool indent) const;
    // Input range and text of separator packet `packet` (even); true when identical.
    bool separator_packet(std::uint64_t packet, std::uint64_t& start, std::uint64_t& end,
                          ZubDescStr& text) const;
    std::uint64_t packet_count() const;

    // Options.
    bool m_pretty_print = true;
    bool m_honour_tag_list = false;
    bool m_do_not_indent = false;
    ZubDescStr m_tag_list;
    ZubDescStr* m_untouched_output = nullptr;

    // State.
    CZUBList<ZubDescStr> m_input;
    bool m_end_of_file = false;
    bool m_formatted = false;
    // The joined input.
    ZubDescStr m_text;
    CombStorage<ZubXmlPrettyPrint::Line> m_lines{12, 16, 0};
    std::uint32_t m_max_depth = 0;
    // Untouched names: true from the tag list, false detected.
    NameDictionary m_untouched{false, 80, 4};
    // "\r\n" then m_max_depth tabs; units of "\r\n" and of one tab.
    ZubDescStr m_prefix;
    std::uint32_t m_line_break_units = 2;
    std::uint32_t m_tab_units = 1;
    std::uint64_t m_base_position = 0;
    std::uint64_t m_packet = 0;
    std::int64_t m_accumulated_difference = 0;
};
