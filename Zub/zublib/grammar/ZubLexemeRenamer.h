// Zub::Compiler::GlobalObjectsScanner::UserInterfaceRenamer: follows the lexemes of a scan and
// tells its observer where the lexemes that matter to the user begin and end, under which
// renaming name, and which stretches are compared without regard to case. A token may open
// a region that lasts, with nesting, until a closing token; a renamable token (one with a
// second name) takes its first or second name by the character that follows it.
//
// Positions are 64-bit code-unit positions of the scanned text; ranges are [start, end).
// Tables, text and observer are borrowed and must outlive the renamer; one thread.
#pragma once

#include "Zub/zublib/grammar/ZubMultiStateLexer.h"
#include "Zub/zublib/grammar/ZubScannerDescriptions.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"

#include <cstdint>
#include <memory>

namespace Zub::Compiler::GlobalObjectsScanner
{
// The renaming tables of a description (borrowed arrays).
struct SRenamingView
{
    const SExecutableTokenRenaming* renamings = nullptr; // index = token number
    std::uint32_t renaming_count = 0;
    const std::uint32_t* tokens = nullptr; // indexed by the entries' bounds
    std::uint32_t token_count = 0;
    const LexicalAnalysis::STokenPartExtraction* parts = nullptr; // index = action value
    std::uint32_t part_count = 0;
};

class UserInterfaceRenamer
{
public:
    // Observer; every report defaults to nothing.
    class Dump
    {
    public:
        virtual ~Dump() = default;
        virtual void case_ignored_start(std::uint64_t) {}
        virtual void case_ignored_end(std::uint64_t) {}
        // A lexeme of renaming name `value` (an index into the description's names) runs from
        // the start position to the end position.
        virtual void ui_lexem_start_found(std::uint32_t /*value*/, std::uint64_t) {}
        virtual void ui_lexem_end_found(std::uint32_t /*value*/, std::uint64_t) {}
    };

    // `lexer` is the lexer description whose deterministic states decide renamable tokens;
    // `text` the scanned text. Null observer: nothing is reported.
    UserInterfaceRenamer(const SRenamingView& view, const LexicalAnalysis::SLexerDescription& lexer,
                         ZubTextEnumerator* text, Dump* dump);

    // An element the lexer reports (position after it, lexer state, matcher result word,
    // accepting value), before its token reaches token_found.
    void element_end_reached(std::uint64_t position, int state, int result, int value);
    // The token of the last element reported. Raises 1003 for a part extraction outside its
    // lexeme, 1024 on exhaustion.
    void token_found(std::int32_t token);

private:
    struct SElement
    {
        std::int32_t action = -1;
        std::int32_t token = -1; // -1: empty
        std::int32_t state = 0;
        std::int32_t result = -1;
        std::uint64_t end = 0;
    };

    const SExecutableTokenRenaming* entry_of(std::int32_t token) const;
    bool listed(std::int32_t token, std::uint16_t from, std::uint16_t to) const;
    void report_case_ignored(const SExecutableTokenRenaming& entry);
    void report_range(std::uint64_t start, std::uint64_t end);
    // Whether the pending element's deterministic lexer state can start with the character at
    // `position`.
    bool pending_accepts(std::uint64_t position);
    void emit(std::uint32_t value, std::uint64_t position);

    SRenamingView m_view;
    const LexicalAnalysis::SLexerDescription* m_lexer;
    ZubSmartPtr<ZubTextEnumerator> m_text;
    std::unique_ptr<ZubTextEnumerator::IterationContext> m_context;
    std::uint64_t m_length = 0;
    Dump* m_dump;
    bool m_inside = false;
    std::int32_t m_opening = -1;
    std::int32_t m_nesting = 0;
    SElement m_pending;
    SElement m_previous;
    SElement m_current;
    std::uint64_t m_last_boundary = 0;
};
} // namespace Zub::Compiler::GlobalObjectsScanner
