// ZubLexerTableRunner: runs a static, table-driven lexer with several modes over an
// encoded text, one chunk at a time, and reports each token's accept code.
#pragma once

#include "Zub/zublib/text/ZubMbcsTool.h"

#include <cstdint>

// The static description of a lexer: one deterministic automaton per mode. Read-only
// data shared by every thread; the tables are trusted (state numbers, column counts and
// class maps must agree).
//
// A mode's transition matrix holds one row of `column_counts[mode]` signed bytes per
// state (row 0 is the start state). Columns 0 .. count - 2 are character classes, the last
// column is the state's accept code (-1: not accepting). A class entry e means: e >= 0 go
// to state e; e == -1 no transition, the token ends before the character; e <= -2 the
// token ends after the character with accept code -e - 2. A mode's class map gives the
// column of each class-input byte.
struct SLexerTableSet
{
    // Per mode, that mode's transition matrix.
    const std::int8_t* const* transition_tables;
    // Per mode, that mode's 256-byte class map.
    const std::uint8_t* const* class_maps;
    // Per mode, its column count (classes plus the accept column).
    const int* column_counts;
    int initial_mode;
    int mode_count;
    int token_table_length;
    // `token_table_length` entries of two words; the meaning is the owner's, the runner
    // only keeps the pointer.
    const std::uint32_t (*token_table)[2];
};

// Maps a code point above the runner's threshold to a class-input byte. `user_data` is
// the value given to `init`.
using ZubLexerClassifier = std::uint8_t (*)(std::uint32_t code_point, void* user_data);

// One runner belongs to one owner (a script lexer context or a chunked tokenizer) and is
// used by one thread at a time. Before each token the owner calls `begin_token`; the
// runner itself never resets the token state. Positions and available positions count
// code units of the text (not bytes); the budget counts characters.
class ZubLexerTableRunner
{
public:
    // An empty encoding tool and no tables: `init` and `set_encoding_tool` come first.
    ZubLexerTableRunner() = default;

    // Takes the set's per-mode arrays and token table, makes its initial mode current,
    // and keeps the classifier (or null), its user data and the threshold: code points
    // up to the threshold use their low byte as class input, larger ones go through the
    // classifier (class input 128 without one).
    void init(const SLexerTableSet& set, ZubLexerClassifier classifier, void* user_data,
              std::uint32_t threshold);

    // Makes `mode` current when it differs from the current one. The automaton state in
    // progress is kept, so a token may continue under the new mode's matrix.
    void set_mode(int mode);

    // The encoding of the texts given to `step`.
    void set_encoding_tool(const ZubMbcsTool& tool) { m_tool = tool; }
    const ZubMbcsTool& encoding_tool() const { return m_tool; }

    // State 0, result -1, no pending units: what the owner sets before each token.
    void begin_token()
    {
        m_state = 0;
        m_result = -1;
        m_pending_units = 0;
    }

    // Follows the automaton from code unit `position` of the text at `base`, over at most
    // `available` code units (the rest of the current chunk), taking at most `budget`
    // characters (a negative budget is no limit; a positive one is decreased per
    // transition). True: the token is complete and `result()` is its accept code (-1:
    // nothing matched; a character with no transition from the start state leaves the
    // position where it was). False: the chunk ran out first; call again with the next
    // chunk, the token goes on from the state reached.
    //
    // A character is read only when all its units lie within the available ones: a
    // character cut by the chunk's end stops the step on its first unit. A token that
    // ends on a missing transition ends before the character, on its first unit. In
    // UTF-8 and UTF-16 an invalid sequence is one invalid character of one code unit,
    // classified as U+FFFD. Encodings without a decoder raise the tool's 1038.
    bool step(const std::uint8_t* base, std::uint32_t& position, std::uint32_t available,
              int& budget);

    int mode() const { return m_mode; }
    int initial_mode() const { return m_initial_mode; }
    int state() const { return m_state; }
    void set_state(int state) { m_state = state; }
    int result() const { return m_result; }
    void set_result(int result) { m_result = result; }
    // Characters are never split between calls, so this stays as `begin_token` set it.
    int pending_units() const { return m_pending_units; }
    const std::uint32_t (*token_table() const)[2] { return m_token_table; }
    ZubLexerClassifier classifier() const { return m_classifier; }
    void* classifier_user_data() const { return m_user_data; }
    std::uint32_t threshold() const { return m_threshold; }

private:
    void load_mode(int mode);
    int accept_code(int state) const { return m_matrix[state * m_columns + m_columns - 1]; }

    ZubMbcsTool m_tool;
    const std::int8_t* m_matrix = nullptr;
    const std::uint8_t* m_class_map = nullptr;
    int m_columns = 0;
    int m_mode = 0;
    int m_initial_mode = 0;
    int m_state = 0;
    int m_result = -1;
    int m_pending_units = 0;
    const std::int8_t* const* m_transition_tables = nullptr;
    const std::uint8_t* const* m_class_maps = nullptr;
    const int* m_column_counts = nullptr;
    int m_mode_count = 0;
    std::uint32_t m_threshold = 0;
    ZubLexerClassifier m_classifier = nullptr;
    void* m_user_data = nullptr;
    const std::uint32_t (*m_token_table)[2] = nullptr;
};
