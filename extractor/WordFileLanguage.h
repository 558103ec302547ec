// The records of an UltraEdit wordfile (syntax-highlighting definitions): one SLanguage per
// language with its comment markers, strings, delimiters, folding, indentation and brace
// strings, file extensions and numbered keyword lists, as WordFile::Reader fills them.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/SZubRange.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// Plain aggregates: default construction gives the defaults below; lists own their elements
// and are appended in file order; texts are in the encoding of the wordfile text; characters
// are 32-bit code points. Numbers are what the file states, not range-checked.
namespace RadOrideDuve::WordFile
{
struct SWord
{
    ZubDescStr text; // one keyword: not empty, no space
};

struct SWordList
{
    CZUBList<SWord> words;
    std::int32_t number = 0; // the digits of the "/C" line
    ZubDescStr name;         // the last quoted name of the line; empty when none
};

struct SLineComment
{
    ZubDescStr text;
    bool alternate = false; // given by the alternate line-comment setting
};

struct SBlockComment
{
    ZubDescStr open;
    ZubDescStr close;
};

struct SFoldString
{
    std::int32_t kind = 0;      // 0 open, 1 close, 2 ignore
    std::int32_t code_fold = 0; // 0 for the comment fold strings, 1 for the others
    ZubDescStr text;
};

struct SIndentation
{
    std::int32_t kind = 0; // 0 indent, 1 unindent, 2 ignore
    ZubDescStr text;
    bool at_line_start = false; // the line carried SOL before its equals sign
};

// The i-th open and the i-th close brace string of a language.
struct SBraceMatching
{
    ZubDescStr open;
    ZubDescStr close;
};

struct SMarkerCharacters
{
    std::uint32_t open = 0;
    std::uint32_t close = 0;
};

struct SCharacter
{
    std::uint32_t character = 0;
};
using SDelimiter = SCharacter;
using SString = SCharacter;

struct SText
{
    ZubDescStr text;
};
using SFunctionString = SText;
using SMemberString = SText;
using SLabelString = SText;
using SVariableString = SText;
using SKeyWordBeginningWithASubstring = SText;
using SFileExtension = SText;
using SFileName = SText;

// {first column, number of columns}, both 1-based counts of the valid-columns setting.
using SColumnRange = SZubRange<std::int32_t, std::int32_t>;

struct SLanguage
{
    CZUBList<SFoldString> fold_strings;
    CZUBList<SDelimiter> delimiters;
    CZUBList<SKeyWordBeginningWithASubstring> keyword_prefixes;
    // Element 0 the main pair, element 1 the alternate pair (only after an "Alt" form).
    CZUBList<SBlockComment> block_comments;
    CZUBList<SIndentation> indentations;
    CZUBList<SFunctionString> function_strings;
    CZUBList<SMemberString> member_strings;
    CZUBList<SLabelString> label_strings;
    CZUBList<SLineComment> line_comments;
    CZUBList<SMarkerCharacters> marker_characters;
    CZUBList<SVariableString> variable_strings;
    CZUBList<SBraceMatching> brace_matchings;
    CZUBList<SWordList> word_lists;
    CZUBList<SString> string_chars;
    CZUBList<SFileExtension> file_extensions;
    CZUBList<SFileName> file_names;
    std::int32_t regexp_type = -1; // 0 perl, 2 any other type; -1 when never stated
    bool case_sensitive = false;
    bool no_quote = false;
    ZubDescStr string_literal_prefix; // one character
    std::int32_t multi_line_strings = 2; // 0 enabled, 1 disabled, 2 not stated
    ZubDescStr name;
    ZubDescStr language_tag; // a word ending in "_LANG"
    std::int32_t number = -1; // -1: begun without a language setting
    std::int32_t escape_char = -1; // a code point; -1 when none
    ZubDescStr line_comment_preceding_chars;
    FixedStorage<SColumnRange> line_comment_valid_columns; // ascending, none when not stated
    bool spell_as_you_type = false;
    bool nest_block_comments = false;
};
} // namespace RadOrideDuve::WordFile
