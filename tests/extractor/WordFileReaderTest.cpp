// The wordfile reader: the records of a complete wordfile, defaults, messages and their
// levels, the errors that end reading, directives with continuation lines, line ends.
#include "extractor/WordFileReader.h"

#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace RadOrideDuve::WordFile;

namespace
{
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Turns a code point into its UTF-8 text, so 92 gives a backslash and descriptions can show
// characters instead of numbers.
std::string cp(std::uint32_t c)
{
    ZubDescStr text(ZubEnc::utf8);
    text.concatc_char(c, ZubEnc::utf8);
    return utf8_text(text);
}

// Keeps every report in order of arrival, converted to std::string at once, so that a test can
// compare level and wording after the read has ended.
class Recorder : public IWordFileObserver
{
public:
    std::vector<std::pair<int, std::string>> messages;
    void report(int level, const ZubDescStr& message) override
    {
        messages.emplace_back(level, utf8_text(message));
    }
};

// All that one read leaves behind. The languages are kept apart from the code because a failed
// read still leaves those it had stored, and ErrorsEndReading checks them.
struct Result
{
    int code = 0;
    std::string description;
    CZUBList<SLanguage> languages;
    Recorder observer;
};

void read_into(Result& result, const std::string& text, bool strict)
{
    // A new Reader for each call keeps the cases independent; only the last test uses one Reader
    // twice, on purpose.
    Reader reader;
    // The error description belongs to the thread and outlives a read, so it is cleared first.
    // Otherwise a text from an earlier case could pass for the one of this read.
    ZubError::clear_thread_description();
    result.code = reader.read(u8(text), result.languages, strict, &result.observer).code();
    // Fetched only when the read failed; after code 0 the description stays empty.
    result.description =
        result.code ? utf8_text(ZubError::get_thread_description().message) : std::string();
}

// Joins the items with single spaces inside brackets: two texts a and b give [<a> <b>], no items
// give []. The function passed as show must return std::string, because the separator before it is
// a plain literal.
template <class T, class F>
std::string list(const CZUBList<T>& items, F&& show)
{
    std::string out;
    for (auto it = items.Begin(); it != items.End(); ++it)
        out += (out.empty() ? "" : " ") + show(*it);
    return "[" + out + "]";
}

std::string text_of(const SText& item)
{
    // The angle brackets make the ends of a text visible: an empty one shows as <>, and a stray
    // space or carriage return inside would show up in the comparison.
    return "<" + utf8_text(item.text) + ">";
}

std::string char_of(const SCharacter& item)
{
    return "<" + cp(item.character) + ">";
}

// Every field of a language, one per line, lists in brackets, texts in angle brackets.
std::string describe(const SLanguage& l)
{
    std::string out;
    // Writes "name value" and a line end. Both the order of the calls below and the names are part
    // of the expected text: complete_records is compared as a whole, and field_of() looks a line
    // up by its name.
    auto field = [&](const char* name, const std::string& value)
    { out += std::string(name) + " " + value + "\n"; };
    field("number", std::to_string(l.number));
    field("name", "<" + utf8_text(l.name) + ">");
    field("tag", "<" + utf8_text(l.language_tag) + ">");
    field("case", std::to_string(l.case_sensitive));
    field("noquote", std::to_string(l.no_quote));
    field("mls", std::to_string(l.multi_line_strings));
    field("regexp", std::to_string(l.regexp_type));
    field("escape", std::to_string(l.escape_char));
    field("prefix", "<" + utf8_text(l.string_literal_prefix) + ">");
    field("spell", std::to_string(l.spell_as_you_type));
    field("nest", std::to_string(l.nest_block_comments));
    field("preceding", "<" + utf8_text(l.line_comment_preceding_chars) + ">");
    // Ranges are shown as {start,length}, not as start and end: [1-3,7] becomes {1,3}{7,1}. There
    // are no outer brackets, so a language without columns gives an empty value.
    std::string columns;
    for (std::uint32_t i = 0; i < l.line_comment_valid_columns.nb_elem(); ++i)
        columns += "{" + std::to_string(l.line_comment_valid_columns[i].start) + "," +
                   std::to_string(l.line_comment_valid_columns[i].length) + "}";
    field("columns", columns);
    field("line_comments", list(l.line_comments, [](const SLineComment& c)
                                { return "<" + utf8_text(c.text) + (c.alternate ? ">alt" : ">"); }));
    field("block_comments", list(l.block_comments, [](const SBlockComment& c)
                                 { return "<" + utf8_text(c.open) + "|" + utf8_text(c.close) + ">"; }));
    field("string_chars", list(l.string_chars, char_of));
    field("delimiters", list(l.delimiters, char_of));
    field("functions", list(l.function_strings, text_of));
    field("members", list(l.member_strings, text_of));
    field("labels", list(l.label_strings, text_of));
    field("variables", list(l.variable_strings, text_of));
    field("indentations", list(l.indentations, [](const SIndentation& i)
                               {
                                   // The kind comes first as a number: 0 for indent, 1 for
                                   // unindent and 2 for ignore strings, with "sol" added when the
                                   // text counts only at the line start, as in 2sol<#if>.
                                   return std::to_string(i.kind) + (i.at_line_start ? "sol" : "") +
                                          "<" + utf8_text(i.text) + ">";
                               }));
    field("folds", list(l.fold_strings, [](const SFoldString& f)
                        {
                            return std::to_string(f.kind) + "/" + std::to_string(f.code_fold) +
                                   "<" + utf8_text(f.text) + ">";
                        }));
    field("markers", list(l.marker_characters, [](const SMarkerCharacters& m)
                          { return cp(m.open) + cp(m.close); }));
    field("braces", list(l.brace_matchings, [](const SBraceMatching& b)
                         { return "<" + utf8_text(b.open) + "|" + utf8_text(b.close) + ">"; }));
    field("prefixes", list(l.keyword_prefixes, text_of));
    field("extensions", list(l.file_extensions, text_of));
    field("file_names", list(l.file_names, text_of));
    field("word_lists", list(l.word_lists, [](const SWordList& w)
                             {
                                 // A list within a list: number, name, then the words in their own
                                 // brackets, as in 2<Types>[int long].
                                 return std::to_string(w.number) + "<" + utf8_text(w.name) + ">" +
                                        list(w.words, [](const SWord& word)
                                             { return utf8_text(word.text); });
                             }));
    return out;
}

// One field's value in the description, e.g. field_of(l, "columns").
std::string field_of(const SLanguage& l, const std::string& name)
{
    std::istringstream lines(describe(l));
    std::string line;
    // The space after the name belongs to the comparison, so that "prefix" cannot pick the line of
    // "prefixes". A name that describe() does not write gives a text that no case expects, so a
    // misspelt field fails instead of passing as empty.
    while (std::getline(lines, line))
        if (line.rfind(name + " ", 0) == 0)
            return line.substr(name.size() + 1);
    return "(no field " + name + ")";
}

// Needs at least one language in the result, as it dereferences the beginning of the list.
const SLanguage& first(const Result& result)
{
    return *result.languages.Begin();
}

// Holds the settings that describe() shows, plus some forms that are easy to lose: CPP stands on a
// continuation line of the extensions, Colors and Font Style are accepted but leave no record, "**
// _ __" gives keyword prefixes instead of words, and the leading // of the last line is dropped
// while int and long remain words. An addition here needs its counterpart in complete_records.
const char* complete_wordfile =
    "/L10\"C Like\" C_LANG Line Comment = // Line Comment Alt = # Block Comment On = /* "
    "Block Comment Off = */ Block Comment On Alt = (* Block Comment Off Alt = *)\n"
    "/Escape Char = \\ String Chars = \"' Case Noquote EnableMLS String Literal Prefix = @ "
    "NestBlockComments EnableSpellasYouType\n"
    "/Line Comment Preceding Chars = [^]^[ ] Line Comment Valid Columns = [1-3,7] "
    "Line Comment Num = 2;; Colors = 0,255 Font Style = 0,1,2\n"
    "/File Names = makefile GNUmakefile\n"
    "/File Extensions = C H\n"
    " CPP\n"
    "/Regexp Type = Perl\n"
    "/Delimiters = ~!@%^&*()-+=|\\/{}[]:;\"'<> ,\t.?\n"
    "/Function String = \"%[a-z]*)[ ^t]++[a-z0-9_]+(\"\n"
    "/Function String 1 = \"^#define\"\n"
    "/Member String = \"->\"\n"
    "/Label String = \"^([a-z]+):\"\n"
    "/Variable String = \"$[a-z]+\"\n"
    "/Indent Strings = \"{\" \":\"\n"
    "/Unindent Strings = \"}\"\n"
    "/Ignore Strings SOL = \"#if\"\n"
    "/Open Fold Strings = \"{\"\n"
    "/Close Fold Strings = \"}\"\n"
    "/Open Comment Fold Strings = \"/*\"\n"
    "/Close Comment Fold Strings = \"*/\"\n"
    "/Ignore Fold Strings = \"#\"\n"
    "/Marker Characters = \"[]{}\"\n"
    "/Open Brace Strings = \"{\" \"(\"\n"
    "/Close Brace Strings = \"}\" \")\"\n"
    "/C1\"Keywords\"\n"
    "** _ __\n"
    "break case char\n"
    "\n"
    "/C2\"Types\" \"Std types\"\n"
    "// int long\n";

// The expected description of the text above, in the field order of describe(). Several values
// differ from their source: [^]^[ ] loses its carets and becomes "][ ", the function, member,
// label and variable strings keep their closing quote while the indent and fold strings lose both,
// and "/Function String 1" joins the same list as "/Function String". The name of word list 2 is
// Types alone; the second quoted text after the space is not taken.
const char* complete_records = "number 10\n"
                               "name <C Like>\n"
                               "tag <C_LANG>\n"
                               "case 1\n"
                               "noquote 1\n"
                               "mls 0\n"
                               "regexp 0\n"
                               "escape 92\n"
                               "prefix <@>\n"
                               "spell 1\n"
                               "nest 1\n"
                               "preceding <][ >\n"
                               "columns {1,3}{7,1}\n"
                               "line_comments [<//> <#>alt <;;>]\n"
                               "block_comments [</*|*/> <(*|*)>]\n"
                               "string_chars [<\"> <'>]\n"
                               "delimiters [<~> <!> <@> <%> <^> <&> <*> <(> <)> <-> <+> <=> <|> "
                               "<\\> </> <{> <}> <[> <]> <:> <;> <\"> <'> <<> <>> < > <,> <\t> "
                               "<.> <?>]\n"
                               "functions [<%[a-z]*)[ ^t]++[a-z0-9_]+(\"> <^#define\">]\n"
                               "members [<->\">]\n"
                               "labels [<^([a-z]+):\">]\n"
                               "variables [<$[a-z]+\">]\n"
                               "indentations [0<{> 0<:> 1<}> 2sol<#if>]\n"
                               "folds [0/1<{> 1/1<}> 0/0</*> 1/0<*/> 2/1<#>]\n"
                               "markers [[] {}]\n"
                               "braces [<{|}> <(|)>]\n"
                               "prefixes [<_> <__>]\n"
                               "extensions [<C> <H> <CPP>]\n"
                               "file_names [<makefile> <GNUmakefile>]\n"
                               "word_lists [1<Keywords>[break case char] 2<Types>[int long]]\n";
} // namespace

TEST(WordFileReader, CompleteWordfile)
{
    Result result;
    read_into(result, complete_wordfile, false);
    ASSERT_EQ(result.code, 0) << result.description;
    // Must stop the test when it fails, since first() below needs an element.
    ASSERT_EQ(result.languages.Count(), 1);
    EXPECT_EQ(describe(first(result)), complete_records);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(result.observer.messages.empty()) << result.observer.messages.front().second;

    // Strict reading finds nothing to refuse in it.
    Result strict;
    read_into(strict, complete_wordfile, true);
    EXPECT_EQ(strict.code, 0) << strict.description;
}

TEST(WordFileReader, RecordsAndDefaults)
{
    // Each row is a small wordfile read leniently, of which a single field is checked. Rows with
    // nothing but a name fix the defaults: multi-line strings 2 (DisableMLS gives 1, EnableMLS 0
    // in the complete wordfile), and -1 for both the regexp type and the escape character when the
    // text sets none.
    struct Case
    {
        // Some rows are about where a value ends. "Line Comment Num = 3abcd" takes as many
        // characters as its digit says and gives abc. A word list name must follow the number
        // without a space, and of names set directly side by side the last one stays, so
        // "First""Last" "Apart" gives Last.
        const char* text;
        // One of the names written by describe(), since the lookup goes through field_of().
        const char* field;
        const char* expected;
    } cases[] = {
        {"/L1\"A\"\n/C1\nx\n", "case", "0"},
        {"/L1\"A\" Nocase\n", "case", "0"},
        {"/L1\"A\"\n", "mls", "2"},
        {"/L1\"A\" DisableMLS\n", "mls", "1"},
        {"/L1\"A\"\n", "regexp", "-1"},
        {"/L1\"A\"\n", "escape", "-1"},
        {"/L1\"A\"\n", "columns", ""},
        {"/L1 Line Comment Valid Columns = [1-3,7]\n", "columns", "{1,3}{7,1}"},
        {"/L1 Line Comment Valid Columns = [7,1-3]\n", "columns", "{1,3}{7,1}"},
        {"/L1 Block Comment Off Alt = */\n", "block_comments", "[<|> <|*/>]"},
        {"/L1 Block Comment On = {\n", "block_comments", "[<{|>]"},
        {"/L1\n/C25\n", "word_lists", "[25<>[]]"},
        {"/L1\n/C2 \"Not a name\"\n", "word_lists", "[2<>[]]"},
        {"/L1\n/C2\"First\"\"Last\" \"Apart\"\n", "word_lists", "[2<Last>[]]"},
        {"/L1\"A\" String Chars = 'x\n", "string_chars", "[<'> <x>]"},
        {"/L1\"A\" Escape Char = ~\n", "escape", "126"},
        {"/L1\"A\"\n/Regexp Type = Unix\n", "regexp", "2"},
        {"/L1\"A\"\n/Regexp Type = PERL\n", "regexp", "0"},
        {"/L1\"A\"\n**a b\n", "prefixes", "[<a> <b>]"},
        {"/L1\"A\"\n/Delimiters = a \tb\n", "delimiters", "[<a> < > <\t> <b>]"},
        {"/L1\"A\"\n/Function String = \n", "functions", "[]"},
        {"/L1\"A\" Line Comment Num = 3abcd\n", "line_comments", "[<abc>]"},
        {"/L2\"B\" File Extensions = A\n B C\n\n D\n", "extensions", "[<A> <B> <C> <D>]"},
        {"/L1 Tcl_lang\n", "tag", "<Tcl_lang>"},
        {"/L1 x.y-Z_LANGs A_LANG\n", "tag", "<A_LANG>"},
        {"/L1 _LANG\n", "tag", "<>"},
    };
    for (const Case& c : cases)
    {
        Result result;
        read_into(result, c.text, false);
        // The input text is streamed with each check because all rows share these lines; without
        // it a failure would not tell its row.
        ASSERT_EQ(result.code, 0) << c.text << result.description;
        ASSERT_EQ(result.languages.Count(), 1) << c.text;
        EXPECT_EQ(field_of(first(result), c.field), c.expected) << c.text;
    }

    // Words without any language setting: a language numbered -1.
    Result result;
    read_into(result, "/C1\nint main\n", false);
    ASSERT_EQ(result.languages.Count(), 1);
    EXPECT_EQ(field_of(first(result), "number"), "-1");
    EXPECT_EQ(field_of(first(result), "word_lists"), "[1<>[int main]]");
}

TEST(WordFileReader, MessagesAndLevels)
{
    // Thirty signs are well above the 21 repeats from which a lenient read takes a line for a
    // comment.
    const std::string equals(30, '=');
    // Each row is read twice. The lenient read must succeed, report exactly one message and still
    // store the rest; the strict read must report nothing and, except for the ignored lines, fail
    // with that same message as its description.
    struct Case
    {
        std::string text;
        // Unrecognized commands and ignored lines are reported with level 1, words before a word
        // list and a line comment that is too short with level 2.
        int level;
        // Lines are counted from 1 but positions from 0: in /L1"A" Nocase junk the slash is at 0,
        // Nocase begins at 7 and junk at 14. The quoted rest is not trimmed, hence the space after
        // XYZ, whereas a leading // is gone from the words reported.
        std::string message;
        const char* field; // what the lenient read still stores
        const char* expected;
    } cases[] = {
        {"/L1\"A\"\nint main\n/C1\nx\n", 2, "Found words before word list opening at line 2: int main",
         "word_lists", "[1<>[x]]"},
        {"/L1\"A\"\n// int main\n", 2, "Found words before word list opening at line 2: int main",
         "word_lists", "[]"},
        {"/XYZ Nocase\n", 1, "unrecognized commands at line 1 at position 1: XYZ ", "case", "0"},
        {"/L1\"A\" Nocase junk\n", 1, "unrecognized commands at line 1 at position 14: junk", "case",
         "0"},
        {"/L1\"A\"\n/C1\nx\n" + equals + "\n", 1, "ignored line 4 probably a comment: " + equals,
         "word_lists", "[1<>[x]]"},
        {"/L1\"A\"\n/C1\n= = = = = = = = = = = = = = = = = = = = =\n", 1,
         "ignored line 3 probably a comment: = = = = = = = = = = = = = = = = = = = = =", "word_lists",
         "[1<>[]]"},
        {"/L1 Line Comment Num = 3//\n", 2, "invalid line comment num at line 1(too small): //",
         "line_comments", "[<//>]"},
    };
    for (const Case& c : cases)
    {
        Result lenient;
        read_into(lenient, c.text, false);
        EXPECT_EQ(lenient.code, 0) << c.text;
        // Exactly one message, asserted before messages[0] is read.
        ASSERT_EQ(lenient.observer.messages.size(), 1u) << c.text;
        EXPECT_EQ(lenient.observer.messages[0].first, c.level) << c.text;
        EXPECT_EQ(lenient.observer.messages[0].second, c.message) << c.text;
        // A message does not cost the remaining settings: Nocase after the unknown XYZ still
        // counts, and "3//", which asks for three characters and finds two, still stores //. Words
        // found before a list are dropped, though, so only x is left in list 1.
        EXPECT_EQ(field_of(first(lenient), c.field), c.expected) << c.text;

        Result strict;
        read_into(strict, c.text, true);
        // Holds for the ignored lines too: a strict read passes nothing to the observer, and its
        // only way to tell of a problem is the returned error.
        EXPECT_TRUE(strict.observer.messages.empty()) << c.text;
        if (c.level == 1 && c.message.rfind("ignored", 0) == 0)
        {
            // Strict reading takes the line as words.
            EXPECT_EQ(strict.code, 0) << c.text;
            continue;
        }
        // 1090 is the code that every refused text in these tests gives, whatever the cause, so
        // only the description tells the causes apart.
        EXPECT_EQ(strict.code, 1090) << c.text;
        EXPECT_EQ(strict.description, c.message) << c.text;
    }

    Result strict;
    read_into(strict, "/L1\"A\"\n/C1\nx\n" + equals + "\n", true);
    // The row of signs that the lenient read skipped is stored here as an ordinary word after x.
    EXPECT_EQ(field_of(first(strict), "word_lists"), "[1<>[x " + equals + "]]");

    // A line without a number of 21 repeats is words.
    Result words;
    // Twenty dashes are one short of the limit, so even this lenient read keeps them as a word.
    read_into(words, "/C1\n" + std::string(20, '-') + " ab\n", false);
    EXPECT_EQ(field_of(first(words), "word_lists"), "[1<>[" + std::string(20, '-') + " ab]]");
}

TEST(WordFileReader, ErrorsEndReading)
{
    // The rows show what survives an error. 4294967296 is one more than 32 unsigned bits can hold:
    // as a language number it leaves no new language, as a word list number it leaves the list
    // opened before it. The markers "abc" are stored in pairs until the odd c is met, so [ab]
    // remains, while a faulty column list leaves no columns at all, not even the valid 1 of
    // [1,,2].
    struct Case
    {
        const char* text;
        const char* description;
        int languages;   // kept
        // Null where no field is to be checked. The row that keeps no language needs this, because
        // there is no last element to look at.
        const char* field;
        const char* expected;
    } cases[] = {
        {"/L1\"A\"\n/C1\n/C4294967296\nx\n", "Invalid text Number 3", 1, "word_lists", "[1<>[]]"},
        {"/L4294967296\"A\"\n", "Invalid text language at line 1", 0, nullptr, nullptr},
        {"/L1\"A\"\n/L2\"B\"\n/L99999999999\n", "Invalid text language at line 3", 2, nullptr, nullptr},
        {"/L1\"A\"\n\n\n\n/Marker Characters = \"abc\"\n",
         "Markers string abc does not contain an even number of markers, at line 5", 1, "markers",
         "[ab]"},
        {"/L1 Line Comment Valid Columns = [5-2]\n",
         "syntax error in colum list at line 1: in range '5-2', upper bound must be greater than or "
         "equal to lower bound",
         1, "columns", ""},
        {"/L1 Line Comment Valid Columns = [1,,2]\n",
         "syntax error in colum list at line 1: The data format was not recognized", 1, "columns", ""},
    };
    for (const Case& c : cases)
    {
        // These errors do not depend on strictness: both ways of reading must give the same code,
        // description and remaining records.
        for (bool strict : {false, true})
        {
            Result result;
            read_into(result, c.text, strict);
            EXPECT_EQ(result.code, 1090) << c.text;
            EXPECT_EQ(result.description, c.description) << c.text;
            ASSERT_EQ(result.languages.Count(), c.languages) << c.text;
            if (c.field)
            {
                // The last language is the one that was being filled when the error came.
                EXPECT_EQ(field_of(*result.languages.Last(), c.field), c.expected) << c.text;
            }
        }
    }
}

TEST(WordFileReader, ContinuationLinesAndItems)
{
    Result braces;
    read_into(braces, "/L1\"A\"\n/Open Brace Strings = \"{\" \"[\"\n/Close Brace Strings = \"}\"\n",
              false);
    // Open and close strings are paired by their place in the two settings. The second open string
    // has no partner here and stays with an empty close.
    EXPECT_EQ(field_of(first(braces), "braces"), "[<{|}> <[|>]");

    // Two continuation lines count: the error after them names line 5.
    Result folds;
    read_into(folds,
              "/L1\"A\"\n/Open Fold Strings = \"{\"\n\"begin\"\n  \"do\" \"then\"\n"
              "/Marker Characters = \"x\"\n",
              false);
    EXPECT_EQ(folds.code, 1090);
    EXPECT_EQ(folds.description,
              "Markers string x does not contain an even number of markers, at line 5");
    // All four strings carry 0/1 because the continuation lines belong to the setting before them,
    // and they stay although the later line ends the read.
    EXPECT_EQ(field_of(first(folds), "folds"), "[0/1<{> 0/1<begin> 0/1<do> 0/1<then>]");

    // Items end at the first text that is not one; commas may separate them.
    Result items;
    read_into(items, "/L1\"A\"\n/Indent Strings = \"a\",\"b\" c \"d\"\n", false);
    // The bare c ends the setting, so the quoted "d" behind it is not taken.
    EXPECT_EQ(field_of(first(items), "indentations"), "[0<a> 0<b>]");

    // The current word list stays across a later language setting.
    Result lists;
    read_into(lists, "/L1\"A\"\n/C1\na\n/L2\"B\"\nb\n", false);
    ASSERT_EQ(lists.languages.Count(), 2);
    // "/L2" opens no word list of its own, so b goes to list 1 of language A and the second
    // language stays without lists.
    EXPECT_EQ(field_of(first(lists), "word_lists"), "[1<>[a b]]");
    EXPECT_EQ(field_of(*lists.languages.Last(), "word_lists"), "[]");
}

TEST(WordFileReader, LineEndsAndRepeatedReads)
{
    std::string lf = complete_wordfile;
    // Builds the same wordfile with another line end. The single character is wrapped in a
    // std::string because both branches of the conditional need one type.
    auto replaced = [&](const std::string& end)
    {
        std::string out;
        for (char c : lf)
            out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    // A carriage return alone must end a line just as the pair does. If one were left over, it
    // would appear inside a text or word and the comparison with complete_records would fail.
    for (const std::string& end : {std::string("\r\n"), std::string("\r")})
    {
        Result result;
        read_into(result, replaced(end), false);
        ASSERT_EQ(result.code, 0);
        ASSERT_EQ(result.languages.Count(), 1);
        EXPECT_EQ(describe(first(result)), complete_records);
    }

    // A second read appends a new language from line 1 and leaves the first alone.
    Reader reader;
    CZUBList<SLanguage> languages;
    // A null observer is accepted; nobody listens to this read.
    ASSERT_EQ(reader.read(u8(complete_wordfile), languages, false, nullptr).code(), 0);
    Recorder recorder;
    // The first read ended inside word list 2. Were that list still current, "int" would be added
    // to it without a message; instead it has to be reported as found before any list.
    EXPECT_EQ(reader.read(u8("int\n/C3\n"), languages, false, &recorder).code(), 0);
    ASSERT_EQ(languages.Count(), 2);
    // Compared in full, so that a word or setting of the second text that went to the first
    // language would be noticed.
    EXPECT_EQ(describe(*languages.Begin()), complete_records);
    EXPECT_EQ(field_of(*languages.Last(), "number"), "-1");
    // Only the list opened by /C3 is there, still empty, because "int" came before it and was
    // dropped.
    EXPECT_EQ(field_of(*languages.Last(), "word_lists"), "[3<>[]]");
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].second, "Found words before word list opening at line 1: int");
}
