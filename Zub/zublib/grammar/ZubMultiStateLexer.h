// Zub::Compiler::LexicalAnalysis: the multi-state lexer. A language is lexed in several
// lexer states, each its own automaton: deterministic tables (kind 0, longest match) or an
// NFA program (kind 1) whose placeholders and dynamic sets are filled from the lexeme that
// entered the state (here-documents, bracket-quoted strings). A lexeme's action can switch,
// push or pop the state, or schedule a change that fires when a later token arrives.
//
// Positions are 64-bit code-unit positions of the text enumerator (characters for one-unit
// encodings); a token's range is [start, end). Failures are ZubError codes (1003 for
// inconsistent descriptions, 1024 memory); one parser belongs to one thread.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/grammar/ZubNFAProgram.h"
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"
#include "Zub/zublib/grammar/ZubRegExprNode.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Zub::Compiler::LexicalAnalysis
{
// Placeholders and dynamic-set codes of NFA lexer states.
inline constexpr std::uint32_t k_lexeme_placeholder = 0xE001;
inline constexpr std::uint32_t k_part_placeholder = 0xE002;
inline constexpr std::uint32_t k_first_dynamic_code = 0xE003;
inline constexpr std::uint32_t k_first_negated_code = 0xE005;
// The codes that NFA lexer states compile as dynamic sets: both sets and both complements
// (a range ending at U+E005 would leave the complements plain characters).
inline constexpr RegExpr::NFA::SCodeRange k_dynamic_codes{0xE003, 0xE007};

// The part of a lexeme that an NFA state entered by an action captures. Offsets in
// characters: n >= 0 is start + n, a negative n is end + n + 1 (-1: the end).
struct STokenPartExtraction
{
    std::int32_t start = 0;
    std::int32_t end = -1;
    bool trim = false;
    // Trimmed at both ends when `trim` is set; white space when empty.
    ZubDescStr trim_characters;

    // The part of the text [start, end) of the enumerator.
    ZubDescStr extract(std::uint64_t lexeme_start, std::uint64_t lexeme_end, ZubTextEnumerator& text) const;
    // The part of a lexeme's text; an offset outside it raises 1003 "while extracting token
    // data".
    ZubDescStr extract_from_text(const ZubDescStr& lexeme) const;
    // The part's place in a lexeme's text: code-unit offsets [first, last) from its start,
    // after trimming. Raises as extract_from_text.
    void part_range(const ZubDescStr& lexeme, std::uint64_t& first, std::uint64_t& last) const;
    // The whole lexeme, untrimmed: no part at all.
    bool is_identity() const { return start == 0 && end == -1 && !trim; }
};

enum EActionKind : std::int32_t
{
    ak_now = 0,            // go to the next state now
    ak_deferred_back = 1,  // deferred change queued at the back
    ak_deferred_front = 2, // deferred change queued at the front
    ak_push = 3            // push the current state, then go to the next state
};

inline constexpr std::int32_t k_no_state_change = -1;
inline constexpr std::int32_t k_pop_state = -2;
inline constexpr std::int32_t k_skipped_token = -1;

struct STokenAction
{
    std::int32_t next_state = k_no_state_change; // a state, -1 none, -2 pop
    std::int32_t token = k_skipped_token;        // -1: the lexeme is skipped
    std::int32_t kind = ak_now;
    // Token numbers as the characters of a text.
    ZubDescStr trigger_tokens;
    ZubDescStr cancel_tokens;
    STokenPartExtraction part;
    bool flag = false;
    // The captured part is replaced by its mirror image.
    bool mirror = false;
};

// Actions chosen by character set in every state (the description builder compiles them
// into a table from character class to action index).
struct SGlobalStateActions
{
    struct SCharsetBasedAction
    {
        RegExpr::CharSetPtr set;
        std::uint8_t options[30] = {};
        std::int32_t action = -1;
    };
    std::vector<SCharsetBasedAction> actions;
};

struct SLexerErrorHandling
{
    std::int32_t error_token = -1; // -1: none
    bool accept_partial = false;
};

// The logical form of a lexer state (input of the description builder).
struct SLexerState
{
    int kind = 0; // 0 deterministic, 1 NFA
    ZubDescStr name;
    bool flag = false;
    RegExpr::NodePtr expression; // kind 0: accepting values are action indexes
    std::int32_t alphabet = 0;   // kind 0: passed to the table generator
    RegExpr::NodePtr lead_expression;
    RegExpr::NodePtr end_expression;
    bool no_publish = false;
    bool option = false;
    bool capture_lexeme = false;
    bool capture_part = false;
    std::int32_t body_value = -1;
    std::int32_t end_value = -1;
    bool further_flag = false;
    std::int32_t integers[3] = {};
};

struct SExecutableLexerState
{
    int kind = 0;
    ZubDescStr name;
    bool flag = false;
    RegExpr::AFD::AutomatonTables tables; // kind 0
    RegExpr::NFA::SProgram program;       // kind 1
    bool has_lead_expression = false;
    bool has_end_expression = false;
    bool no_publish = false;
    bool capture_lexeme = false;
    bool capture_part = false;
    std::int32_t body_value = -1;
    std::int32_t end_value = -1;
    bool option = false;
    bool further_flag = false;
    std::int32_t integers[3] = {};
};

// The lexer half of an executable language description. A value v of a state (accepting
// value, body or end value) is action v when below the number of actions, else token
// v - number of actions.
struct SLexerDescription
{
    SLexerErrorHandling error_handling;
    std::vector<SExecutableLexerState> states;
    std::vector<STokenAction> actions;
};

class MultiStateParser
{
public:
    enum EDumpable
    {
        d_state_changes = 0,
        d_elements = 1
    };
    // Observer; every report defaults to nothing.
    class Dump
    {
    public:
        virtual ~Dump() = default;
        virtual void lexer_state_changed(std::uint64_t, unsigned) {}
        virtual void element_certain_from(std::uint64_t, std::int32_t) {}
        // A character count after which certainty is reported, or -1 for never.
        virtual std::int64_t get_assert_certainty_after() { return -1; }
        // Position, state, matcher result word, accepting value (-1, -1 for NFA states).
        virtual void element_end_reached(std::uint64_t, int, int, int) {}
        virtual bool should_dump(EDumpable) { return false; }
    };

    enum ETokenKind
    {
        tk_lexeme = 0,
        tk_error = 1,
        tk_partial = 2
    };

    struct SStateEvent
    {
        const STokenAction* action;
        std::uint64_t start;
        std::uint64_t end;
    };

    MultiStateParser();
    ~MultiStateParser();
    MultiStateParser(const MultiStateParser&) = delete;
    MultiStateParser& operator=(const MultiStateParser&) = delete;

    // Binds the description (borrowed; it must outlive the parser) and the text, then
    // reset. Raises 1003 for a state kind other than 0 and 1 or an empty state list.
    void init(const SLexerDescription& description, ZubTextEnumerator* text);
    // Position 0, state 0, stack and pending events emptied, block buffers released.
    void reset();
    void set_dump(Dump* dump);
    // The next token and its kind (ETokenKind); false once the end was reported (the end
    // itself comes as token 0 with true). The token's range is [get_token_start (),
    // get_position ()).
    bool next_token(std::int32_t& token, std::int32_t& kind);

    std::uint64_t get_position() const { return m_position; }
    std::uint64_t get_token_start() const { return m_token_start; }
    // Resumes a scan stopped between two tokens: the next lexeme starts at `position` in the
    // current state.
    void set_position(std::uint64_t position);
    std::int32_t get_state() const { return m_state; }
    const std::vector<std::int32_t>& get_stack() const { return m_stack; }
    const std::deque<SStateEvent>& get_pending_events() const { return m_pending; }

private:
    struct SMatch
    {
        bool success = false;
        std::int32_t value = -1; // -1: no action
    };

    SMatch match_in_state();
    SMatch match_deterministic();
    SMatch match_nfa();
    void schedule_state_action(const STokenAction& action, std::uint64_t start, std::uint64_t end);
    void check_pending_events(std::int32_t token);
    void apply_state_action(const STokenAction& action, const std::uint64_t* start, const std::uint64_t* end);
    void enter_nfa_state(const SExecutableLexerState& state, const STokenAction& action, std::uint64_t start,
                         std::uint64_t end);
    // The token of a value (an action's token or value - number of actions) and its action.
    std::int32_t token_of(std::int32_t value, const STokenAction*& action) const;
    void report_element_end(int result, int value);

    const SLexerDescription* m_description = nullptr;
    ZubSmartPtr<ZubTextEnumerator> m_text;
    std::uint64_t m_length = 0;
    std::unique_ptr<ZubTextEnumerator::IterationContext> m_context;
    std::uint64_t m_position = 0;
    std::uint64_t m_token_start = 0;
    std::int32_t m_state = 0;
    std::vector<std::int32_t> m_stack;
    std::vector<RegExpr::AFD::Parser> m_matchers;

    // NFA states.
    RegExpr::NFA::SProgram m_expanded;
    RegExpr::NFA::Parser m_runner;
    RegExpr::NFA::Parser::SThreadLists m_lists;
    RegExpr::NFA::CaptureArray m_captures;
    RegExpr::NFA::TrivialDynamicCharSetTest m_dynamic;
    ZubDescStr m_captured[2]; // lexeme, part
    // The current NFA state's program was prepared from the lexeme that entered it.
    bool m_nfa_ready = false;
    bool m_nfa_called = false;
    std::uint64_t m_nfa_match_end = 0;

    std::deque<SStateEvent> m_pending;
    bool m_end_reported = false;

    Dump* m_dump = nullptr;
    bool m_dump_elements = false;
    std::int64_t m_certainty_after = -1;
};
} // namespace Zub::Compiler::LexicalAnalysis
