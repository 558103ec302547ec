// The patterns of the wordfile reader, in the order it tries them. Each is compiled
// case-insensitive and searched anchored at the first character of the text.
#pragma once

namespace RadOrideDuve::WordFile::Patterns
{

// Line patterns, tried on a whole line in this order.
enum ELinePattern
{
    // Each enumerator is the index of its pattern in line_patterns and the case that
    // apply_line_directive switches on. A new kind of line therefore needs an enumerator and a
    // pattern at the same position; an enumerator without a pattern leaves a null pointer at the
    // end of the array.
    word_list_line,
    delimiters_line,
    function_string_line,
    member_string_line,
    label_string_line,
    variable_string_line,
    regexp_type_line,
    indent_strings_line,
    fold_strings_line,
    marker_characters_line,
    double_asterisk_line,
    brace_strings_line,
    line_pattern_count
};

// Setting patterns, tried on the rest of a settings line in this order.
enum ESettingPattern
{
    // The order decides between patterns that fit the same text: "Nocase_LANG" is taken by
    // case_setting, since language_tag_setting comes after it.
    language_setting,
    line_comment_setting,
    line_comment_alt_setting,
    preceding_chars_setting,
    valid_columns_setting,
    line_comment_num_setting,
    block_comment_setting,
    file_extensions_setting,
    file_names_setting,
    string_chars_setting,
    case_setting,
    no_quote_setting,
    multi_line_strings_setting,
    colours_setting,
    string_literal_prefix_setting,
    language_tag_setting,
    spell_setting,
    nest_block_comments_setting,
    escape_char_setting,
    setting_pattern_count
};

// The reader picks capture groups by number, so adding or removing a pair of parentheses here
// means changing apply_line_directive too.
inline constexpr const char* line_patterns[line_pattern_count] = {
    R"~(/C([0-9]+)("([^"]+)")*)~",
    R"~(/Delimiters ?= ?(.+)?)~",
    R"~(/Function String [1-9]*\s*= ?"?(.+)?"?)~",
    R"~(/Member String = ?"?(.+)"?)~",
    R"~(/Label String = ?"?(.+)?"?)~",
    R"~(/Variable String = ?"?(.+)?"?)~",
    R"~(/Regexp Type = ([^\s]+))~",
    R"~(((/Indent ?Strings)|(/Unindent ?Strings)|(/Ignore ?Strings))( SOL)? ?=)~",
    R"~(/Open (Comment) Fold Strings\s*= ?|/Close (Comment) Fold Strings\s*= ?|/Open Fold Strings\s*= ?|/Close Fold Strings\s*= ?|/Ignore Fold Strings\s*= ?)~",
    R"~(/Marker Characters = "([^"]*)")~",
    R"~(\*\*(.+))~",
    R"~(/Open Brace Strings = |/Close Brace Strings =)~",
};

// Before the opening quote either white space or one comma may stand, not both. In "a","b" both
// items are found, but a comma followed by a space ends the list, as does an empty pair of quotes.
inline constexpr const char* quoted_item_pattern = R"~((?:\s*|,)"([^"]+)")~";
inline constexpr const char* slash_non_letters_pattern = R"~((/[^A-Za-z]+))~";

// Group numbers are used by apply_setting in the same way.
inline constexpr const char* setting_patterns[setting_pattern_count] = {
    R"~(L([0-9]+)\s?("([^"]+)")?)~",
    R"~(Line Comment = (.[^\s]{0,18}))~",
    R"~(Line Comment Alt = ([^ ]{0,5}))~",
    R"~(Line Comment Preceding Chars = \[(([^^\]]|\^.)+)\])~",
    R"~(Line Comment Valid Columns =( \[(([0-9]|-|,)+)\])?)~",
    R"~(Line Comment Num = ([1-5]))~",
    R"~(Block Comment (On|Off) ?(Alt )?= ?([^ ]{0,19}))~",
    R"~(File Extensions = (.+)$)~",
    R"~(File Names = (.+)$)~",
    R"~(String ?Chars?\s?=\s?(.[^\s]{0,3}))~",
    R"~((Nocase)|case)~",
    R"~(Noquote)~",
    R"~((EnableMLS)|DisableMLS)~",
    R"~(((Colors ?(Back|Auto Back)?)|Font Style) = ([0-9]|,)+)~",
    R"~(String Literal Prefix = (.))~",
    R"~(([^\s]+_LANG))~",
    R"~((EnableSpellasYouType))~",
    R"~(NestBlockComments)~",
    R"~(Escape Char = ?(.))~",
};

// 12 line patterns, 2 helper patterns and 19 setting patterns.
inline constexpr int count = line_pattern_count + 2 + setting_pattern_count; // 33
} // namespace RadOrideDuve::WordFile::Patterns
