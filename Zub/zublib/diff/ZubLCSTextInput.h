// ZubLCSTextInput: the line input of the LCS engine over one text. Holds the line-matching
// switches shared by every line comparison and the one decision on runs of white space
// that both the line cursor and the text comparison filter apply.
#pragma once

#include <cstdint>

class ZubLCSTextInput
{
public:
    // The six line-matching switches; a default record holds the values given. The member
    // names are also the keys the options are saved under.
    struct SOptions
    {
        // Spaces and tabs before the first other character of a line are compared.
        bool match_whitespaces_at_start = true;
        // Spaces and tabs between other characters are compared one for one.
        bool match_whitespaces_in_middle = true;
        // Spaces and tabs after the last other character (before the line end) are compared.
        bool match_whitespaces_at_end = true;
        // A line holding only spaces and tabs counts as an empty line.
        bool blank_lines_as_empty_lines = false;
        // Letters are compared with their case.
        bool match_case = true;
        // The line-end characters (CR, LF, CR LF) are compared as characters.
        bool match_line_endings = false;

        bool operator==(const SOptions& other) const = default;

        // Every run of white space takes part as it stands (all three whitespace switches
        // on, blank lines not as empty lines).
        bool keeps_all_whitespace() const
        {
            return match_whitespaces_at_start && match_whitespaces_in_middle &&
                   match_whitespaces_at_end && !blank_lines_as_empty_lines;
        }
    };

    // What becomes of a run of white space.
    enum class EWhitespaceRun : std::uint8_t
    {
        keep,     // every character takes part
        drop,     // no character takes part
        one_space // the run reads as one space (32)
    };

    // The decision on a maximal run of white space. `at_line_start`: nothing but white space
    // precedes it on its line. `followed_by_text`: a character other than white space and
    // line ends follows it (false before a line end and at the end of the text).
    //   at the start of a line, before text:     keep with match_whitespaces_at_start;
    //   at the start of a line, before its end:  a blank line, dropped with
    //                                            blank_lines_as_empty_lines;
    //   inside a line, before text:              keep with match_whitespaces_in_middle,
    //                                            else one space;
    //   inside a line, before its end:           keep with match_whitespaces_at_end.
    static EWhitespaceRun decide_whitespace_run(const SOptions& options, bool at_line_start,
                                                bool followed_by_text)
    {
        if (at_line_start)
        {
            if (followed_by_text)
                return options.match_whitespaces_at_start ? EWhitespaceRun::keep
                                                          : EWhitespaceRun::drop;
            return options.blank_lines_as_empty_lines ? EWhitespaceRun::drop : EWhitespaceRun::keep;
        }
        if (followed_by_text)
            return options.match_whitespaces_in_middle ? EWhitespaceRun::keep
                                                       : EWhitespaceRun::one_space;
        return options.match_whitespaces_at_end ? EWhitespaceRun::keep : EWhitespaceRun::drop;
    }
};
